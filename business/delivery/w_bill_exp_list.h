#pragma once

#include "business/documents/document_list.h"

namespace rt {
class DataWindow;
}

// The waybills "快递单管理" made in a period of whole days (the working
// month's first day to today at opening): new and edit in the waybill
// window, each ticked waybill printed in its own template as a job of its
// own on the waybill printer, the ticked ones deleted.
class w_bill_exp_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_exp_list, bizcore::DocumentList)
public:
    w_bill_exp_list();

    void ue_print();
    // The current waybill in the waybill window, as edit opens it.
    void ue_view() { ue_edit(); }
    // Declared beside the menu's events; reached from no item, they do nothing.
    void ue_sj() {}
    void ue_sk() {}

    // What the document lists carry: the next delivery-note number and the
    // traditional form of a text. Waybills take the courier's number and
    // print as stored: nothing here calls them, and fu_setbig does nothing.
    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);
    QString fu_gbtobig(const QString& ls_src);
    int fu_setbig() { return 1; }

    rt::DataWindow* dw_print = nullptr;
    // The templates the last print used, one per job, in order.
    QList<int> printedTemplates;

protected:
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override;
    QString deleteQuestion() const override;
    bool deleteDocument(int row, QString* message) override;
    void translateCaptions() override;
};
