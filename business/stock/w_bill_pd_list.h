#pragma once

#include "business/stock/stock_document_list.h"

// The stocktaking list "盘点管理".
class w_bill_pd_list : public bizcore::StockDocumentList {
    Q_OBJECT
public:
    w_bill_pd_list();
};
