#pragma once

#include "business/documents/document_list.h"
#include "business/documents/print_pipeline.h"

#include <functional>

namespace rt {
class DataWindow;
}

// The purchase list "采购管理" and the purchase returns "采购退货": one
// window, the desk entry that opened it choosing the sign of the amounts
// it lists. New and view open the purchase editor; delete removes the
// ticked purchases with their stock and supplier totals rebuilt in one unit
// of work; 付款 marks the current one paid; print and design work on the
// purchase templates (kind "4").
class w_bill_in_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_in_list, bizcore::DocumentList)
public:
    // The desk entry of the purchase returns; any other lists purchases.
    static constexpr int kReturnsMenu = 2002;

    w_bill_in_list();

    void open() override;
    // The period's purchases, or returns: amounts of 0 or more, or below 0.
    void ue_refresh() override;
    void ue_view() { ue_edit(); }
    // Marks the current purchase paid ("已付款").
    void ue_sk();
    // The current purchase through its template; marked printed only once
    // the job printed.
    void ue_print();
    // The designer on the purchase template.
    void ue_sj();
    // The next delivery-note number, as every document list carries it.
    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);

    // Returns (BillMoney < 0) rather than purchases; fixed at opening by the
    // desk entry's menu row.
    bool returns() const { return ii_menuid == kReturnsMenu; }

    // What each print is told beyond options and settings (a printer, the
    // template picker in tests).
    struct PrintChoice {
        QString printer;
        std::function<int(const QString& kind)> pickTemplate;
    } printChoice;
    // The request ue_print runs for row (tests and the console read it).
    bizcore::PrintRequest purchaseRequest(int row);
    bizcore::PrintOutcome lastPrint;

    rt::DataWindow* dw_print = nullptr;    // hidden: the print grid
    rt::DataWindow* dw_bill_det = nullptr; // hidden: a purchase's lines
    int ii_menuid = 0;

protected:
    void editorOpened(QObject* editor) override;
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }
    QString deleteQuestion() const override { return QStringLiteral("您确定要删除当前单据吗？"); }
    QString deleteSuccess() const override { return QStringLiteral("进货单删除成功！"); }
    bool deleteDocument(int row, QString* message) override;
    void lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead) override;
    void listOpeningReads(rt::ReadAhead& ahead) override;
    void translateCaptions() override;
};

namespace bizcore::purchase {

// The print request of the stored purchase billNo as the list prints it
// (template by the kind's only one or the picker, company title, line
// numbers and filler lines to whole pages, the purchase formats, the
// "Printer" setting unless printer names one, option 42's preview,
// traditional characters when big); markPrinted sets IsPrint.
PrintRequest printRequest(const QString& billNo, bool big, const QString& printer = {});
// The purchase templates' choice (kind and how it is chosen).
PrintRequest templateChoice();
// What printRequest reads and the run's template reads, for a caller that
// sends them in one round trip and keeps them through the run.
void printAhead(rt::ReadAhead& ahead);

} // namespace bizcore::purchase
