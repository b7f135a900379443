#pragma once

#include "business/stock/stock_document_list.h"

// The transfer list "调拔管理".
class w_bill_db_list : public bizcore::StockDocumentList {
    Q_OBJECT
public:
    w_bill_db_list();
};
