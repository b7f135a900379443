/*
 * Lists a period's purchases or purchase returns and lets the user pay, print or delete them. The
 * mode is gi_menuid copied into ii_menuid at opening; from then on returns() decides the sign of
 * the amounts listed and whether an opened editor is limited to returns. Paying and deleting go
 * through the purchase store, and after a payment or a print the grid row is patched in place
 * instead of being read again. The print request is built by functions outside the window, from a
 * bill number alone, and the window adds its template picker and the row update.
 */
#include "business/purchases/w_bill_in_list.h"

#include "business/documents/list_number.h"
#include "business/templates/column_settings.h"
#include "business/templates/template_store.h"

#include "business/purchases/purchase_store.h"
#include "business/purchases/w_bill_in_edit.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/options.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using rt::Value;

namespace {

// A free function, because the constructor hands the result to the base class before any member of
// this class exists.
bizcore::DocumentListSpec listSpec()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("进货管理");
    s.menu = QStringLiteral("m_bill_in_list");
    s.listLayout = QStringLiteral("dw_bill_in_brow");
    s.headTable = QStringLiteral("T_BillIn");
    s.dateColumn = QStringLiteral("NDate");
    s.yearColumn = QStringLiteral("NYear");
    s.monthColumn = QStringLiteral("NMonth");
    s.editor = QStringLiteral("w_bill_in_edit");
    s.newParm = QStringLiteral("0");
    s.dateRange = true;
    s.dateRangeCaption = QStringLiteral("开单日期：");
    s.dateRangeTo = QStringLiteral("至");
    s.headerSort = false;
    s.enterAppendColumn = QStringLiteral("rem");
    s.shortSetCol = true;
    s.doubleClickEdits = false;
    return s;
}

// ue_sk compares issk with this text and also writes it, so it has to match what the list delivers
// for a paid purchase.
const QString kPaid = QStringLiteral("已付款");

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text); }

} // namespace

namespace bizcore::purchase {

// Printing, reading ahead and the designer all start from this choice, so they work on the same
// kind of template.
PrintRequest templateChoice()
{
    PrintRequest rq;
    rq.kind = kinds::Purchase;
    rq.choice = TemplateChoice::OnlyOrPicker;
    return rq;
}

// Has to name the same company key, formats and option as printRequest reads; a setting added
// there belongs here too, or it is not part of the joint round trip.
void printAhead(rt::ReadAhead& ahead)
{
    keyAhead(ahead, Value(QStringLiteral("公司名称")));
    colFormatAhead(ahead, QStringLiteral("4"), QStringLiteral("Price"));
    colFormatAhead(ahead, QStringLiteral("4"), QStringLiteral("Amount"));
    optionAhead(ahead, Value(QStringLiteral("42")));
    PrintPipeline::readAhead(templateChoice(), ahead);
}

PrintRequest printRequest(const QString& billNo, bool big, const QString& printer)
{
    PrintRequest rq = templateChoice();
    rq.retrieveArgs = {Value(billNo)};
    rq.title = Value(f_getkey(Value(QStringLiteral("公司名称"))));
    rq.lineKey = QStringLiteral("t_billindetail_iid");
    rq.sortColumn = QStringLiteral("sortid");
    rq.filler = FillerRule::WholePages;
    rq.marginTop = 30;
    rq.formats = {
        {QStringLiteral("price"), documentFormat(QStringLiteral("4"), QStringLiteral("Price"), kPriceFormat)},
        {QStringLiteral("amount"), documentFormat(QStringLiteral("4"), QStringLiteral("Amount"), kAmountFormat)}};
    rq.traditional = big;
    rq.printer = printer.isEmpty() ? brix::printSetting(QStringLiteral("Printer"), QString()) : printer;
    rq.paper = QStringLiteral("入库单");
    rq.jobTitle = jobTitle(QStringLiteral("进货单"), billNo);
    rq.preview = f_getcs(Value(QStringLiteral("42"))) == u"是";
    // billNo is captured by copy, because the mark runs after this function has returned and its
    // reference argument may be gone.
    rq.markPrinted = [billNo] {
        return markDocumentPrinted(QStringLiteral("T_BillIn"), QStringLiteral("BillNO"), Value(billNo));
    };
    return rq;
}

} // namespace bizcore::purchase

const rt::EventTable<w_bill_in_list>& w_bill_in_list::userEvents()
{
    static const rt::EventTable<w_bill_in_list> table{
        {"ue_view", &w_bill_in_list::ue_view},
        {"ue_sk", &w_bill_in_list::ue_sk},
        {"ue_print", &w_bill_in_list::ue_print},
        {"ue_sj", &w_bill_in_list::ue_sj},
    };
    return table;
}

w_bill_in_list::w_bill_in_list() : DocumentList(listSpec())
{
    frame::hideToolbarStrip(*this);
    // The list opens as a window of its normal size, as the other stock
    // document lists.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    dw_bill_det = new rt::DataWindow(client());
    dw_bill_det->setObjectName(QStringLiteral("dw_bill_det"));
    dw_bill_det->setDataObject(QStringLiteral("dw_bill_in_det"));
    dw_bill_det->hide();
    dw_print = new rt::DataWindow(client());
    dw_print->setObjectName(QStringLiteral("dw_print"));
    dw_print->setDataObject(QStringLiteral("dw_bill_in_print"));
    dw_print->setFocusPolicy(Qt::NoFocus);
    dw_print->hide();
    using namespace rt::ctl;
    // "至" is wider than the dash of the other lists: the second picker makes room.
    static const rt::ControlRow wider[] = {
        {Text, "st_2", "", 997, 240, 70, 76, 0, Inherited | KeepFont},
        {Date, "dp_end", "", 1070, 224, 560, 92, 0, Inherited | KeepFont},
    };
    // Moves controls the base class has already created. st_2 ends at 997 + 70 = 1067, just left
    // of dp_end at 1070.
    rt::ControlSet(this, client(), wider);
}

void w_bill_in_list::open()
{
    // The desk's menu row decides the mode, never the caption it showed
    // (which the interface language changes).
    ii_menuid = gi_menuid;
    bizcore::TemplateStore::upgradeSeededTemplatesOnce();
    DocumentList::open();
    // Comes after the base open, so the menu's name stands whatever title was set before.
    setTitle(f_lang(gs_menuname));
}

// Sets the mode here as well as in open: while ii_menuid is still 0, returns() answers false, and
// reads prepared for the returns entry would be those of purchases.
void w_bill_in_list::listOpeningReads(rt::ReadAhead& ahead)
{
    // Purchases or returns, as the open settles it.
    ii_menuid = gi_menuid;
    DocumentList::listOpeningReads(ahead);
}

void w_bill_in_list::translateCaptions() { st_1->setText(f_lang(st_1->text())); }

// The two conditions split the period without overlap: -50 is a return, 0 and 50 are purchases,
// and a null amount counts as 0, so it appears among the purchases instead of in neither list.
void w_bill_in_list::ue_refresh()
{
    bizcore::ListStatement s(baseSql());
    s.where(periodCondition(rt::now().date()));
    if (returns())
        s.where(QStringLiteral("COALESCE(BillMoney, 0) < ?"), {Value(0)});
    else
        s.where(QStringLiteral("COALESCE(BillMoney, 0) >= ?"), {Value(0)});
    retrieveList(s, QString(), true);
}

// returnsOnly makes the editor's save refuse a line with an amount above 0. The cast gives null
// for another kind of window, which is then left alone.
void w_bill_in_list::editorOpened(QObject* editor)
{
    // The returns' right alone must not store a purchase.
    if (auto* e = qobject_cast<w_bill_in_edit*>(editor); e && returns())
        e->returnsOnly = true;
}

bool w_bill_in_list::deleteDocument(int row, QString* message)
{
    const bizcore::StoreOutcome out =
        bizcore::purchase::deletePurchase(dw_bill->getItem(row, QStringLiteral("iid")).toLong());
    if (!out.ok)
        *message = out.message;
    return out.ok;
}

void w_bill_in_list::lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead)
{
    for (int row : rows)
        bizcore::purchase::deleteAhead(unit, ahead, dw_bill->getItem(row, QStringLiteral("iid")).toLong());
}

// Marks the current purchase paid through the store and changes the row only once the outcome is
// known. The row may be out of date, so the store's own alreadyPaid answer is checked as well as
// the text on screen.
void w_bill_in_list::ue_sk()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    // Also corrects the row, for a purchase paid elsewhere since the list was read. resetUpdate
    // clears the modified state, so the patched text does not count as a pending edit.
    const auto paid = [&] {
        inform(QStringLiteral("该单据已经收款，不能重复收款！"));
        dw_bill->setItem(row, QStringLiteral("issk"), Value(kPaid));
        dw_bill->resetUpdate();
    };
    // What the list shows refuses before the lock is taken.
    if (dw_bill->getItemString(row, QStringLiteral("issk")) == kPaid) {
        paid();
        return;
    }
    const bizcore::purchase::PaidOutcome out = bizcore::purchase::payPurchase(billNo);
    bizcore::tellLostAnswer(bizcore::LostUnit::Command, out.unit.lost, QStringLiteral("付款"));
    // alreadyPaid together with a finished unit is not a refusal; it goes on to the success path
    // below.
    if (out.alreadyPaid && !out.unit.done()) {
        paid();
        return;
    }
    switch (out.unit.kind) {
    case bizcore::CommandOutcome::Kind::Done: break;
    case bizcore::CommandOutcome::Kind::Refused: inform(out.unit.refusal); return;
    case bizcore::CommandOutcome::Kind::Failed: inform(QStringLiteral("付款没有成功，请重试！")); return;
    // The outcome is open, so the row is neither marked paid nor reported as failed.
    case bizcore::CommandOutcome::Kind::NotKnown: return;
    }
    dw_bill->setItem(row, QStringLiteral("issk"), Value(kPaid));
    dw_bill->resetUpdate();
    inform(QStringLiteral("收款成功！"));
}

bizcore::PrintRequest w_bill_in_list::purchaseRequest(int row)
{
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    const qint64 iid = dw_bill->getItem(row, QStringLiteral("iid")).toLong();
    bizcore::PrintRequest rq = bizcore::purchase::printRequest(billNo, gi_isprintbig == 1, printChoice.printer);
    rq.pickTemplate = printChoice.pickTemplate;
    // The store's mark is copied out before rq.markPrinted is replaced, so that the new function
    // can call it. If it returns false, the grid row stays unmarked.
    const auto mark = rq.markPrinted;
    // Only a job that printed marks the purchase, in the database and its
    // row, found by its key: a preview may have let the list change.
    rq.markPrinted = [this, mark, iid] {
        if (!mark())
            return false;
        for (int r = 1; r <= dw_bill->rowCount(); ++r)
            if (dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid) {
                dw_bill->setItem(r, QStringLiteral("isprint"), Value(QStringLiteral("1")));
                dw_bill->resetUpdate();
            }
        return true;
    };
    return rq;
}

void w_bill_in_list::ue_print()
{
    const int row = currentRow();
    if (row < 1)
        return;
    // The request's options and formats and the kind's template, in one
    // round trip; the answers serve the run.
    rt::ReadAhead ahead(rt::sqlca());
    bizcore::purchase::printAhead(ahead);
    ahead.send();
    // The request is built only after the send, so its settings can come from the answers. ahead
    // must stay alive until run returns.
    lastPrint = bizcore::PrintPipeline::run(purchaseRequest(row), dw_print->dataStore());
}

void w_bill_in_list::ue_sj()
{
    bizcore::PrintRequest rq = bizcore::purchase::templateChoice();
    rq.pickTemplate = printChoice.pickTemplate;
    bizcore::PrintPipeline::design(rq);
}

int w_bill_in_list::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}
