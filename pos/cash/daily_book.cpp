/*
 * Lists the shop's daily income or expense entries and lets the user add, change, delete and print
 * them. One list class serves both kinds: the kind picks the title and the dictionary type,
 * filters the rows, and travels to the entry dialog as the text "K1" or "K2". The dialog receives
 * either that text or an entry's key, fills its lists from the dictionary and the session's
 * stores, and saves through the shop data service. After a save it sends a notice and closes, and
 * the list is set to refresh when the dialog returns.
 */
#include "pos/cash/daily_book.h"

#include "business/documents/document_saved.h"
#include "business/reports/report_base.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "frame/list_menu.h"
#include "pos/registration.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Value;

namespace pos {

namespace {

QString kindTitle(int kind) { return kind == 2 ? QStringLiteral("日常支出") : QStringLiteral("日常收入"); }
// The dictionary type of a kind's items.
QString itemDict(int kind) { return kind == 2 ? QStringLiteral("支出项目") : QStringLiteral("收入项目"); }

bizcore::DocumentListSpec listSpec(int kind)
{
    bizcore::DocumentListSpec s;
    s.title = kindTitle(kind);
    s.menu = QStringLiteral("m_pos_rcsz");
    s.listLayout = QStringLiteral("dw_pos_rcsz");
    s.headTable = QStringLiteral("T_DailyBook");
    s.dateColumn = QStringLiteral("NDate");
    s.dateRange = true;
    s.headerSort = false;
    s.editor = QStringLiteral("pos::w_rcsz_edit");
    // Kind 1 gives "K1" and kind 2 gives "K2"; w_rcsz_edit::open reads this text back, so the two
    // must change together.
    s.newParm = QStringLiteral("K%1").arg(kind);
    s.exportTitle = kindTitle(kind);
    // The entry dialog is modal: its save has been made when it returns.
    s.refreshAfterEdit = true;
    return s;
}

// The entries of one type of the shop's dictionary r, trimmed, in code
// order; none when it could not be read.
QStringList dictNames(const Rows& r, const QString& dictName)
{
    QStringList names;
    // Rows count from 1, so the last one is r.count() itself.
    for (int i = 1; i <= r.count(); ++i) {
        const QString name = r.value(i, QStringLiteral("Name")).toString().trimmed();
        if (r.value(i, QStringLiteral("DictName")).toString().trimmed() == dictName
            && !r.value(i, QStringLiteral("Code")).isNull() && !name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

void fill(rt::DropDownListBox* box, const QStringList& items)
{
    box->reset();
    for (const QString& i : items)
        box->addItem(i);
}

// The list's rows as stored, whatever a list names them.
void choose(rt::DropDownListBox* box, const QString& value)
{
    if (value.isEmpty())
        return;
    // findItem gives a position from 1, and zero or less means absent. A stored value that has
    // since left the dictionary is added here, so opening an old entry and saving it does not lose
    // that value.
    if (box->findItem(value) <= 0)
        box->addItem(value);
    box->selectItem(value);
}

} // namespace

// ---------------------------------------------------------------- the list

const rt::EventTable<DailyBook>& DailyBook::userEvents()
{
    static const rt::EventTable<DailyBook> table{
        {"ue_refresh", &DailyBook::ue_refresh},
        {"ue_print", &DailyBook::ue_print},
        {"ue_edit", &DailyBook::ue_edit},
    };
    return table;
}

DailyBook::DailyBook(int kind) : DocumentList(listSpec(kind)), ii_kind(kind)
{
    // The maximized state is cleared first, so that the size set next is the one the window takes.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    resizeUnits(4000, 2000);
    // Its design's toolbar strip lies under the frame's toolbar.
    frame::hideToolbarStrip(*this);
    // A failed read is said once, by the refresh.
    dw_bill->on(QStringLiteral("dberror"), [](int, const QString&) { return 1; });
}

// Composes the list's statement from is_sql with conditions for the period, the kind and the shop.
// Without the kind condition the income and expense windows would show the same rows.
void DailyBook::ue_refresh()
{
    bizcore::ListStatement s(is_sql);
    s.where(periodCondition(rt::today()));
    s.equals(QStringLiteral("Kind"), Value(ii_kind));
    const brix::ShopScope shop = brix::shopScope();
    // When no shop scope is active, no RegID condition is added and the list is not narrowed to
    // one shop.
    if (shop.active)
        s.equals(QStringLiteral("RegID"), Value(shop.regId));
    // A negative result is a failed read. This is the one place it is told, since the
    // constructor's dberror handler only returns 1 and shows nothing.
    if (retrieveList(s, QString(), true) < 0)
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + rt::sqlca().sqlErrText());
}

// Adds nothing to the base handler; it gives userEvents a DailyBook member to list.
void DailyBook::ue_edit() { DocumentList::ue_edit(); }

void DailyBook::ue_print()
{
    bizcore::report::PeriodLine period;
    period.start = bizcore::report::pickerDate(dp_start);
    period.end = bizcore::report::pickerDate(dp_end);
    // Prints the rows dw_bill already holds, without reading them again; the heading joins the
    // pickers' period and the shop's name.
    bizcore::report::printList(dw_bill->dataStore(), title(), period.text() + QStringLiteral("  店名：") + gv_reguser);
}

bool DailyBook::deleteDocument(int row, QString* message)
{
    // The row's iid is the entry's key, the same number the dialog takes to change it. The outcome
    // and the message are passed on as the service gives them.
    return ShopDataService().deleteDailyEntry(dw_bill->getItem(row, QStringLiteral("iid")).toLong(), message);
}

// Items carry event names rather than calls. The edit, refresh and print events have their
// handlers in DailyBook::userEvents, so renaming an event means changing both places.
m_pos_rcsz::m_pos_rcsz()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_pos_rcsz"),
        {{.caption = "新增", .picture = "icons/add.gif", .event = "ue_New", .menuImage = "icons\\add.gif"},
         {.caption = "修改", .picture = "custom072!", .event = "ue_Edit"},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "刷新",
          .picture = "icons\\refresh.gif",
          .event = "ue_Refresh",
          .downPicture = "icons\\refresh.gif"},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .printBig = 0, .menuImage = "Print!"},
         {.caption = "导出", .picture = "custom043!", .event = "ue_export", .downPicture = "Custom043!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        bizcore::ItemTableMenu::Form{})
{
}

// ---------------------------------------------------------------- the entry

namespace {

using namespace rt::ctl;

constexpr qint64 kNavy = 8388608;

// The second column is the key the constructor binds by: a control renamed here must be renamed in
// its bind call too, and a new row needs its own bind before code can reach it through a member.
const rt::ControlRow kEntry[] = {
    {Text, "st_date", "日期：", 60, 60, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {Date, "dp_date", "", 480, 48, 700, 108, 10},
    {Text, "st_item", "项目：", 60, 200, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {DropDown, "ddlb_item", "", 480, 188, 700, 108, 20},
    {Text, "st_money", "金额：", 60, 340, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {Masked, "em_money", "########0.00", 480, 328, 700, 108, 30, SelectOnFocus},
    {Text, "st_paytype", "支付方式：", 60, 480, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {DropDown, "ddlb_paytype", "", 480, 468, 700, 108, 40},
    {Text, "st_ck", "门店：", 60, 620, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {DropDown, "ddlb_ck", "", 480, 608, 700, 108, 50},
    {Text, "st_handler", "经手人：", 60, 760, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {Edit, "sle_handler", "", 480, 748, 700, 108, 60},
    {Text, "st_rem", "备注：", 60, 900, 400, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {Edit, "sle_rem", "", 480, 888, 1300, 108, 70},
    {Button, "cb_ok", "确定", 560, 1080, 400, 120, 80},
    {Button, "cb_cancel", "取消", 1060, 1080, 400, 120, 90},
};

} // namespace

w_rcsz_edit::w_rcsz_edit()
{
    setFixedSizeUnits(1980, 1360);
    setCentered(true);
    setBackColor(rt::windowBackColour());
    // The member pointers are null until these binds fill them, so the picker setup and the click
    // handlers must come after.
    rt::ControlSet(this, client(), kEntry, {"宋体", 12})
        .bind("st_date", st_date)
        .bind("dp_date", dp_date)
        .bind("st_item", st_item)
        .bind("ddlb_item", ddlb_item)
        .bind("st_money", st_money)
        .bind("em_money", em_money)
        .bind("st_paytype", st_paytype)
        .bind("ddlb_paytype", ddlb_paytype)
        .bind("st_ck", st_ck)
        .bind("ddlb_ck", ddlb_ck)
        .bind("st_handler", st_handler)
        .bind("sle_handler", sle_handler)
        .bind("st_rem", st_rem)
        .bind("sle_rem", sle_rem)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    bizcore::report::setUpPicker(dp_date);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_rcsz_edit::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

void w_rcsz_edit::open()
{
    // Holds the two free-text fields to the lengths of the columns they are stored in, before any
    // text is put into them.
    limitToColumns(QStringLiteral("T_DailyBook"), {{sle_handler, "Handler"}, {sle_rem, "Rem"}});
    const Value parm = rt::message().stringParm;
    const QString p = parm.isNull() ? QString() : parm.toString().trimmed();
    Rows entry;
    // No key: a new entry (income unless "K2" says otherwise).
    if (p.startsWith(QLatin1Char('K')) || p.toLongLong() <= 0) {
        // Text that is no number converts to 0 and so also lands here. "K2" opens a new expense;
        // "K1", an empty text and "0" open a new income; "37" takes the other branch and loads
        // entry 37.
        ii_kind = p == QLatin1String("K2") ? 2 : 1;
    } else {
        il_iid = p.toLongLong();
        entry = ShopDataService().dailyEntry(il_iid);
        // found() is false both for a deleted entry and for a failed read; ok tells them apart for
        // the message. Either way the dialog closes before any field is filled, so nothing can be
        // saved over a missing entry.
        if (!entry.found()) {
            say(entry.ok ? QStringLiteral("该记录已被删除！") : QStringLiteral("数据读取没有成功！") + entry.error);
            rt::close(this);
            return;
        }
        // A stored kind other than 2 is treated as income, so ii_kind is 1 or 2 from here on.
        ii_kind = int(entry.first(QStringLiteral("Kind")).toLong()) == 2 ? 2 : 1;
    }
    setTitle(f_lang(kindTitle(ii_kind)) + (il_iid > 0 ? QStringLiteral(" - 修改") : QStringLiteral(" - 新增")));
    for (rt::StaticText* t : {st_date, st_item, st_money, st_paytype, st_ck, st_handler, st_rem})
        t->setText(f_lang(t->text()));
    // One read of the dictionary for both lists; its failure said once.
    const Rows dict = ShopDataService().dictionary();
    // A failed dictionary read does not close the dialog. Both lists start empty, but for an
    // existing entry choose() still adds its stored item and payment type.
    if (!dict.ok)
        rt::messageBox(gs_msgtitle, ShopDataService::readFailedText(dict.error));
    // Needs ii_kind settled above, since income and expenses draw their items from different
    // dictionary types.
    fill(ddlb_item, dictNames(dict, itemDict(ii_kind)));
    fill(ddlb_paytype, dictNames(dict, QStringLiteral("支付方式")));
    fill(ddlb_ck, ShopSession::stores());

    if (il_iid > 0) {
        auto t = [&](const char* c) {
            const Value v = entry.first(QString::fromLatin1(c));
            return v.isNull() ? QString() : v.toString().trimmed();
        };
        // The full moment is kept apart from the picker, because cb_ok_clicked takes only the day
        // from the picker and would otherwise lose the time.
        idt_entered = entry.first(QStringLiteral("NDate")).toDateTime();
        dp_date->setValue(entry.first(QStringLiteral("NDate")));
        choose(ddlb_item, t("ItemName"));
        em_money->setValue(entry.first(QStringLiteral("Money")));
        choose(ddlb_paytype, t("PayType"));
        choose(ddlb_ck, t("Ck"));
        sle_handler->setText(t("Handler"));
        sle_rem->setText(t("Rem"));
    } else {
        dp_date->setValue(rt::now());
        // Cash is preselected only when the dictionary offers it; otherwise nothing is chosen and
        // the check on OK asks for a payment type.
        if (ddlb_paytype->findItem(QStringLiteral("现金")) > 0)
            ddlb_paytype->selectItem(QStringLiteral("现金"));
        const QString store = gv_ck.trimmed();
        // The session's own store comes first, then the first in the list. With no stores at all
        // the field stays empty, which OK accepts.
        if (!store.isEmpty() && ddlb_ck->findItem(store) > 0)
            ddlb_ck->selectItem(store);
        else if (ddlb_ck->totalItems() > 0)
            ddlb_ck->selectItem(1);
        sle_handler->setText(gs_username);
    }
    ddlb_item->setFocus(Qt::OtherFocusReason);
}

// Collects the fields, settles the entry's moment, checks the required fields and saves. Each
// failed check returns with the dialog open and the focus on the field concerned.
void w_rcsz_edit::cb_ok_clicked()
{
    DailyEntry e;
    e.iid = il_iid;
    e.kind = ii_kind;
    e.item = ddlb_item->text().trimmed();
    e.money = em_money->decimal();
    e.payType = ddlb_paytype->text().trimmed();
    e.store = ddlb_ck->text().trimmed();
    e.handler = sle_handler->text().trimmed();
    e.rem = sle_rem->text().trimmed();
    // The clock is read once, so the day compared below and the time stored come from the same
    // instant.
    e.now = rt::now();
    // Example, with today 3 March: an entry stamped 2 March 14:05 keeps 14:05 while its date stays
    // 2 March. Moved to 1 March it becomes 1 March 00:00, and moved to 3 March it takes the
    // current time, cut to whole seconds.
    const QDate day = bizcore::report::pickerDate(dp_date);
    // A changed entry keeps its moment on its own day; entered today: at
    // this moment; another day: at its start.
    if (il_iid > 0 && idt_entered.isValid() && day == idt_entered.date())
        e.ndate = idt_entered;
    else if (day == e.now.date())
        e.ndate = QDateTime(day, QTime(e.now.time().hour(), e.now.time().minute(), e.now.time().second()));
    else
        e.ndate = QDateTime(day, QTime(0, 0));
    if (e.item.isEmpty()) {
        say(QStringLiteral("请选择项目后再确定！"));
        ddlb_item->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Zero and negative amounts are both refused; the direction of the money lies in the kind, not
    // in a sign.
    if (e.money.sign() <= 0) {
        say(QStringLiteral("请填写正确的金额后再确定！"));
        em_money->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (e.payType.isEmpty()) {
        say(QStringLiteral("请选择支付方式后再确定！"));
        ddlb_paytype->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString message;
    qint64 iid = 0;
    // After a failed save the dialog stays open with everything typed, so the user can try again.
    if (!ShopDataService().saveDailyEntry(e, &iid, &message)) {
        say(message);
        return;
    }
    // Takes the key the save reported before the notice goes out, and the notice goes out before
    // the window closes.
    il_iid = iid;
    bizcore::DocumentSaved::notify(this);
    rt::close(this);
}

POS_REGISTER(daily_book)
{
    // listSpec refers to the menu and the entry dialog by name as text, so a name changed here
    // must be changed there as well.
    r.window<w_rcsr>(QStringLiteral("w_rcsr"));
    r.window<w_rczc>(QStringLiteral("w_rczc"));
    r.window<w_rcsz_edit>(QStringLiteral("w_rcsz_edit"));
    r.menu<m_pos_rcsz>(QStringLiteral("m_pos_rcsz"));
}

} // namespace pos
