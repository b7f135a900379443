#pragma once

#include "business/stock/stock_document_list.h"

// The stocktaking list "盘点管理". Its print is always in simplified
// characters; the conversion functions are carried for whoever calls them.
class w_bill_pd_list : public bizcore::StockDocumentList {
    Q_OBJECT
public:
    w_bill_pd_list();

    // The print grid in traditional characters. 1.
    int fu_setbig();
    QString fu_gbtobig(const QString& ls_src);
};
