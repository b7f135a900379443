#pragma once

#include "business/documents/document_list.h"
#include "business/documents/print_pipeline.h"

#include <functional>

namespace rt {
class DataWindow;
}

// The quotation list "报价管理": the quotations recorded (NDate) between two
// days, opened read-only in the quotation editor, printed through template
// 72 (the built-in layout while that holds none) and deleted when ticked,
// all of them in one unit of work.
class w_bill_bj_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_bj_list, bizcore::DocumentList)
public:
    w_bill_bj_list();

    static bizcore::DocumentListSpec listSpec();

    void open() override;
    // The editor on the current row's quotation, by its IID.
    void ue_view() { ue_edit(); }
    // The current quotation through the pipeline; marked printed only when
    // the job printed.
    void ue_print();
    // The designer on the quotation template.
    void ue_sj();

    rt::DataWindow* dw_print = nullptr;
    // What a print is told beyond settings (a printer and no preview in tests).
    struct PrintChoice {
        QString printer;
        int preview = -1; // -1: the preview, as the list always shows one; 0 none
    } printChoice;
    // The request ue_print runs for a row (tests look at it).
    bizcore::PrintRequest quotationRequest(int row);
    bizcore::PrintOutcome lastPrint;

protected:
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override;
    QString deleteQuestion() const override;
    void lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead) override;
    bool deleteDocument(int row, QString* message) override;
    void translateCaptions() override;
};
