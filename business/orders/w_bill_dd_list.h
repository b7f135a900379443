#pragma once

#include "business/documents/document_list.h"

namespace rt {
class CheckBox;
}

// The sales-order list: the document list over dw_bill_dd_brow. Orders
// already taken into a delivery note stay out unless cbx_all is ticked;
// delete and complete work on the ticked orders, each command in one unit
// of work.
class w_bill_dd_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_dd_list, bizcore::DocumentList)
public:
    w_bill_dd_list();

    void ue_refresh() override;
    // Marks the ticked orders complete (IsOK 1).
    void ue_ok();
    // The template designer on the order print template.
    void ue_sj();
    void ue_print();
    void ue_mprint();

    rt::CheckBox* cbx_all = nullptr;

protected:
    bool mayEdit(int row) override;
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override;
    QString deleteQuestion() const override;
    QString deleteSuccess() const override;
    bool deleteDocument(int row, QString* message) override;
    void translateCaptions() override;
};
