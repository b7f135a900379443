/*
 * Shows the delivery notes as a document list and runs the commands on the current note. listSpec
 * tells the shared DocumentList which layout, table, rights and dialogs to use, and the overrides
 * here add the note's own tests and texts. The status commands follow one path: take the current
 * row, test the values in the grid, let a function of bizcore::delivery do the stored change, and
 * pass its outcome through told. The grid gets the new value after a successful outcome and not
 * before, so a refused or failed command leaves the row as it was shown.
 */
#include "business/delivery/w_bill_list.h"

#include "business/delivery/bill_status.h"
#include "business/delivery/bill_store.h"
#include "business/documents/authorisation.h"
#include "business/stock/stock.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/serverwait.h"

using rt::Value;

// These texts are data and not captions: setStatus compares them with the grid and hands them to
// the store as the value to write. A reworded text would no longer match the rows already stored.
const QString w_bill_list::kApproved = QStringLiteral("已审核");
const QString w_bill_list::kNotApproved = QStringLiteral("未审核");
const QString w_bill_list::kPaid = QStringLiteral("已收款");

namespace {

// The list reads a month by its year and month columns: an older database
// gains the index at its next connect.
const bool periodIndexRegistered = [] {
    // The constant exists for its initialiser, which registers the index while the program's
    // static data is set up, without a call from elsewhere. NYear leads the index, so a search by
    // year alone can use it too.
    rt::registerIndexAddition({QStringLiteral("ix_bill_period"), QStringLiteral("T_Bill"),
                               QStringLiteral("CREATE INDEX ix_bill_period ON T_Bill (NYear, NMonth)")});
    return true;
}();

bizcore::DocumentListSpec listSpec()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("送货单管理");
    s.menu = QStringLiteral("m_bill_list");
    s.listLayout = QStringLiteral("dw_bill_brow");
    s.headTable = QStringLiteral("T_Bill");
    s.dateColumn = QStringLiteral("SendDate");
    s.yearColumn = QStringLiteral("NYear");
    s.monthColumn = QStringLiteral("NMonth");
    s.ownerColumn = QStringLiteral("RcdMan");
    s.allRight = QStringLiteral("100102");
    s.editor = QStringLiteral("w_bill_edit");
    s.newParm = QString();
    s.findDialog = QStringLiteral("w_bill_find");
    s.spareFlag = QStringLiteral("1");
    s.spareColumns << QStringLiteral("OrderNO");
    // Adds Rem1 to Rem15 behind OrderNO, which makes sixteen spare columns.
    for (int i = 1; i <= 15; ++i)
        s.spareColumns << QStringLiteral("Rem%1").arg(i);
    s.quantityFlag = QStringLiteral("2");
    s.quantityColumn = QStringLiteral("billnum");
    s.enterAppendColumn = QStringLiteral("rem");
    s.translatedColumns = {QStringLiteral("billstatus"), QStringLiteral("ischeck")};
    s.exportTitle = QStringLiteral("送货单");
    return s;
}

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// A command on the current note with no note highlighted.
const QString kChooseNote = QStringLiteral("请先选择一张单据！");

} // namespace

const rt::EventTable<w_bill_list>& w_bill_list::userEvents()
{
    // Built at the first call and shared by all windows of this class afterwards; the entries are
    // member pointers, so the table holds no window.
    static const rt::EventTable<w_bill_list> table{
        {"ue_check", &w_bill_list::ue_check},   {"ue_uncheck", &w_bill_list::ue_uncheck},
        {"ue_sk", &w_bill_list::ue_sk},         {"ue_cancel", &w_bill_list::ue_cancel},
        {"ue_status", &w_bill_list::ue_status}, {"ue_exp", &w_bill_list::ue_exp},
        {"ue_print", &w_bill_list::ue_print},   {"ue_mprint", &w_bill_list::ue_mprint},
        {"ue_copy", &w_bill_list::ue_copy},     {"ue_import", &w_bill_list::ue_import},
    };
    return table;
}

w_bill_list::w_bill_list() : DocumentList(listSpec())
{
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Grid, "dw_print", "dw_print_001", 1733, 1116, 686, 400, 0, Hidden | NoFocus},
    };
    // bind fills dw_print, which is null until then, so the handler below has to be attached after
    // this line.
    rt::ControlSet(this, client(), controls).bind("dw_print", dw_print);
    // Each retrieve adds the note's rows after those held.
    dw_print->on(QStringLiteral("retrievestart"), []() { return 2; });
    frame::hideToolbarStrip(*this);
}

// The base open runs for every edition. Any edition but "3" returns right after it and keeps the
// title and columns that listSpec gave.
void w_bill_list::open()
{
    // Its notes print through the seeded templates: one still as an older
    // database was seeded takes the layout that holds every figure.
    bizcore::TemplateStore::upgradeSeededTemplatesOnce();
    DocumentList::open();
    if (gv_systype != QLatin1String("3"))
        return;
    // The receipt edition: its title in every language, no sign-back or
    // receipt column (the menu hides their commands itself).
    setTitle(QStringLiteral("收据管理"));
    dw_bill->modify(QStringLiteral("senddate_t.text=\"收费日期\""));
    // A column and its heading are separate objects: "issk" sends "issk.visible=0" and then
    // "issk_t.visible=0". Hiding one alone would leave the other on the grid.
    for (const char* c : {"billstatus", "issk"}) {
        dw_bill->modify(QString::fromLatin1(c) + QStringLiteral(".visible=0"));
        dw_bill->modify(QString::fromLatin1(c) + QStringLiteral("_t.visible=0"));
    }
    // One refresh serves the five modify calls above.
    dw_bill->refresh();
}

// gv_styleid is shared by the whole client, so it goes back to 0 here instead of keeping its value
// past this window.
void w_bill_list::close() { gv_styleid = 0; }

// Tests the right, then approval, then the cash-desk flag. The first that fails shows its text and
// ends the test, so the user gets one message at most. The values come from the grid as last
// retrieved, not from the database.
bool w_bill_list::mayEdit(int row)
{
    if (f_getright(Value(QStringLiteral("100202"))) == 0) {
        inform(QStringLiteral("您没有修改权限，请联系管理员授权！"));
        return false;
    }
    if (dw_bill->getItemString(row, QStringLiteral("ischeck")) == kApproved) {
        inform(QStringLiteral("该单据已经审核，请反审核后再进行修改！"));
        return false;
    }
    if (dw_bill->getItem(row, QStringLiteral("ispos")).toLong() == 1) {
        inform(QStringLiteral("前台收银单据不能进行修改操作！"));
        return false;
    }
    return true;
}

// --- delete -----------------------------------------------------------------

QString w_bill_list::deleteRefusal() const { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }
QString w_bill_list::deleteQuestion() const { return QStringLiteral("您确定要删除当前送货单吗？"); }
QString w_bill_list::deleteSuccess() const { return QStringLiteral("送货单删除成功！"); }

// Collects reads and neither sends nor deletes anything itself: each row's iid goes to deleteAhead
// with the caller's unit and read-ahead.
void w_bill_list::lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead)
{
    for (int row : rows)
        bizcore::delivery::deleteAhead(unit, ahead, dw_bill->getItem(row, QStringLiteral("iid")).toLong());
}

bool w_bill_list::deleteDocument(int row, QString* message)
{
    // The note with its lines and waybill, its arrears out of the later
    // notes, stock and totals rebuilt, its journal rows and its own log
    // entry; a note gone meanwhile has nothing left to delete.
    const bizcore::delivery::DeleteResult r =
        bizcore::delivery::deleteBill(dw_bill->getItem(row, QStringLiteral("iid")).toLong());
    // The text is written on failure only, so a caller must test the result before using it, and
    // must pass a valid pointer.
    if (!r.ok)
        *message = r.message;
    return r.ok;
}

// --- status commands ------------------------------------------------------------

void w_bill_list::setStatus(const StatusChange& c)
{
    const int row = currentRow();
    // Grid rows count from 1; a smaller number means that no note is current.
    if (row < 1) {
        inform(f_lang(kChooseNote));
        return;
    }
    // A row already showing the target is refused without going to the store. The same refusal
    // text is passed on to changeState, since the stored row may have changed after the grid was
    // read.
    if (dw_bill->getItemString(row, c.column) == c.target) {
        inform(c.refusal);
        return;
    }
    const bizcore::CommandOutcome r = bizcore::delivery::changeState(
        dw_bill->getItemString(row, QStringLiteral("billno")), {c.stored, c.target, c.approver, c.refusal, c.failure});
    if (!told(r, c.command))
        return;
    dw_bill->setItem(row, c.column, Value(c.target));
    // setItem marks the row as modified although the value is already stored. Clearing the marks
    // keeps a later update from writing it a second time.
    dw_bill->resetUpdate();
    inform(c.success);
}

bool w_bill_list::told(const bizcore::CommandOutcome& r, const QString& command)
{
    // The lost answer goes first, before the outcome itself is worded. An outcome that is neither
    // Refused nor Failed shows nothing further here and is judged by done() alone.
    bizcore::tellLostAnswer(bizcore::LostUnit::Command, r.lost, command);
    if (r.kind == bizcore::CommandOutcome::Kind::Refused)
        inform(r.refusal);
    else if (r.kind == bizcore::CommandOutcome::Kind::Failed)
        inform(r.reason);
    return r.done();
}

void w_bill_list::ue_check()
{
    setStatus({QStringLiteral("ischeck"), kApproved, QStringLiteral("IsCheck"), Value(gs_username),
               QStringLiteral("该单据已经审核，不能重复审核！"), QStringLiteral("审核成功！"),
               QStringLiteral("审核没有成功，请重试！"), QStringLiteral("审核")});
}

void w_bill_list::ue_uncheck()
{
    // The password comes before the row is looked at.
    if (!bizcore::askAuthorisationPassword()) {
        inform(QStringLiteral("您输入的反审核密码不正确，请重试！"));
        return;
    }
    // The null Value means there is no approver to record, unlike ue_check, which passes the
    // user's name.
    setStatus({QStringLiteral("ischeck"), kNotApproved, QStringLiteral("IsCheck"), Value(),
               QStringLiteral("该单据未经审核，不需要进行反审核！"), QStringLiteral("反审核成功！"),
               QStringLiteral("反审核没有成功，请重试！"), QStringLiteral("反审核")});
}

void w_bill_list::ue_sk()
{
    // Marking paid moves no amount: receipts are recorded elsewhere.
    setStatus({QStringLiteral("issk"), kPaid, QStringLiteral("IsSk"), Value(),
               QStringLiteral("该单据已经收款，不能重复收款！"), QStringLiteral("收款成功！"),
               QStringLiteral("收款没有成功，请重试！"), QStringLiteral("收款")});
}

void w_bill_list::ue_cancel()
{
    const int row = currentRow();
    if (row < 1) {
        inform(f_lang(kChooseNote));
        return;
    }
    // The same right as in mayEdit: a user who may not change a note may not void it either.
    if (f_getright(Value(QStringLiteral("100202"))) == 0) {
        inform(QStringLiteral("您没有作废操作的权限，请联系管理员授权！"));
        return;
    }
    if (dw_bill->getItem(row, QStringLiteral("iscancel")).toLong() == 1) {
        inform(QStringLiteral("该单据已经作废，不能重复作废！"));
        return;
    }
    if (dw_bill->getItemString(row, QStringLiteral("ischeck")) == kApproved) {
        inform(QStringLiteral("该单据已经审核，请取消审核后再作废！"));
        return;
    }
    // Answer 1 goes on; any other answer leaves the note untouched.
    if (rt::messageBox(gs_msgtitle, QStringLiteral("单据一经作废不可恢复，您确定要作废这张单据吗？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 2)
        != 1)
        return;
    const bizcore::CommandOutcome r = bizcore::delivery::cancelBill(
        dw_bill->getItem(row, QStringLiteral("iid")).toLong(), dw_bill->getItemString(row, QStringLiteral("billno")));
    if (!told(r, QStringLiteral("作废")))
        return;
    // The guard above tests for this 1, so a second attempt is refused from the grid without a new
    // retrieve.
    dw_bill->setItem(row, QStringLiteral("iscancel"), Value(1));
    dw_bill->resetUpdate();
    inform(QStringLiteral("作废成功！"));
}

void w_bill_list::ue_status()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    // The message object is shared by all windows. Without the clear, a text left by an earlier
    // one could be taken for this dialog's answer.
    rt::message().clear();
    rt::open(QStringLiteral("w_billstatus"));
    const QString status = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    // A null and an empty answer both mean that no state was chosen, and nothing is stored.
    if (status.isEmpty())
        return;
    const bizcore::CommandOutcome r = bizcore::delivery::signBack(billNo, status);
    if (!told(r, QStringLiteral("签回")))
        return;
    dw_bill->setItem(row, QStringLiteral("billstatus"), Value(status));
    dw_bill->resetUpdate();
}

// For three ticked notes whose waybills are 12, none and 15 the result is "12,0,15": the zero
// keeps each number in its note's place.
QString w_bill_list::waybillParm()
{
    const int current = currentRow();
    if (current < 1)
        return {};
    // MIN over no rows still returns one row, holding null, which the loop below turns into "0".
    // With several waybills for a note the lowest IID is taken.
    const QString sql = QStringLiteral("SELECT MIN(IID) FROM T_Bill_Exp WHERE SendBillID = ?");
    // Both loops build their parameter here, so the reads sent ahead and the later selectInto ask
    // exactly the same thing.
    auto noteOf = [this](int row) { return Value(dw_bill->getItem(row, QStringLiteral("iid")).toLong()); };
    QList<int> rows = tickedRows();
    if (rows.isEmpty())
        rows << current;
    // The notes' waybills read together.
    rt::ReadAhead ahead(rt::sqlca());
    for (int row : rows)
        ahead.add(sql, {noteOf(row)});
    ahead.send();
    QStringList numbers;
    for (int row : rows) {
        QList<Value> found;
        if (rt::sqlca().selectInto(sql, {noteOf(row)}, found) != 0 || found.isEmpty() || found.first().isNull())
            numbers << QStringLiteral("0");
        else
            numbers << QString::number(found.first().toLong());
    }
    return numbers.join(u',');
}

void w_bill_list::ue_exp()
{
    const QString parm = waybillParm();
    // The waybill window comes with the waybills' own library.
    if (parm.isEmpty() || !rt::ClassRegistry::global().findClass(QStringLiteral("w_bill_exp")))
        return;
    rt::openWithParm(QStringLiteral("w_bill_exp"), Value(parm));
}
