#pragma once

#include "business/stock/stock_document_editor.h"

// The transfer editor "调拔管理": goods from a sending store (ddlb_ck) to a
// receiving store (ddlb_drck).
class w_bill_db_edit : public bizcore::StockDocumentEditor {
    Q_OBJECT
public:
    w_bill_db_edit();

    rt::StaticText* st_1 = nullptr;           // "收货仓库："
    rt::DropDownListBox* ddlb_drck = nullptr; // the receiving store
};
