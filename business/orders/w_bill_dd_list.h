#pragma once

#include "business/documents/document_list.h"
#include "business/documents/print_pipeline.h"

namespace rt {
class CheckBox;
class DataWindow;
} // namespace rt

// The sales-order list: the document list over dw_bill_dd_brow. Orders
// already taken into a delivery note stay out unless cbx_all is ticked;
// delete and complete work on the ticked orders, each command in one unit
// of work.
class w_bill_dd_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_dd_list, bizcore::DocumentList)
public:
    w_bill_dd_list();

    // The order grid's configuration, which the order picker shares.
    static bizcore::DocumentListSpec orderListSpec();

    void ue_refresh() override;
    // Marks the ticked orders complete (IsOK 1).
    void ue_ok();
    // The template designer on the order print template.
    void ue_sj();
    void close() override;
    // The current order through template 71 to the preview, on the
    // template's own side margins, in traditional characters after
    // "打印繁体"; marked printed only when printed from the preview.
    void ue_print();
    // The ticked orders, one job each.
    void ue_mprint();

    rt::CheckBox* cbx_all = nullptr;
    rt::DataWindow* dw_print = nullptr;
    // What each print is told beyond options and settings (a printer, the
    // template picker in tests).
    struct PrintChoice {
        QString printer;
        std::function<int(const QString& kind)> pickTemplate;
    } printChoice;

protected:
    bizcore::PrintRequest orderRequest(int row);
    // What orderRequest reads and the run's reads of its template.
    void orderPrintAhead(rt::ReadAhead& ahead);
    bool mayEdit(int row) override;
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override;
    QString deleteQuestion() const override;
    QString deleteSuccess() const override;
    void lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead) override;
    bool deleteDocument(int row, QString* message) override;
    void translateCaptions() override;
};
