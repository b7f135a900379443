#pragma once

#include "business/stock/stock_document_editor.h"

// The loss and overflow editor "损益管理": goods written off a store
// ("报损") or booked into it ("报溢").
class w_bill_sy_edit : public bizcore::StockDocumentEditor {
    Q_OBJECT
public:
    w_bill_sy_edit();

    rt::StaticText* st_1 = nullptr;           // "损益类型："
    rt::DropDownListBox* ddlb_sylx = nullptr; // the type

protected:
    void fillSecond() override;
};
