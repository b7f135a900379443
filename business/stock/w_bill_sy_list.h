#pragma once

#include "business/stock/stock_document_list.h"

// The loss and overflow list "损溢管理".
class w_bill_sy_list : public bizcore::StockDocumentList {
    Q_OBJECT
public:
    w_bill_sy_list();
};
