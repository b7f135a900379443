/*
 * Shows the sales orders of a period in a grid with ticks and hands back the numbers of the ticked
 * ones. Grid, period row and query come from ListGrid, set up with the order list's specification;
 * ue_refresh adds this window's own conditions. cb_ok_clicked fills m_result, close copies it into
 * the message as joined text and as an object, and pickSalesOrders reads both once the window has
 * closed.
 */
#include "business/delivery/w_bill_dd_select.h"

#include "business/orders/w_bill_dd_list.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/shop_scope.h"
#include "common/text_utils.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>

namespace {

bizcore::DocumentListSpec pickerSpec()
{
    // A copy of the order list's specification, so the picker follows changes made there, while
    // the fields cleared below stay as they are for the list itself.
    bizcore::DocumentListSpec s = w_bill_dd_list::orderListSpec();
    // A picker opens nothing and exports nothing.
    s.menu.clear();
    s.editor.clear();
    s.exportTitle.clear();
    return s;
}

} // namespace

const rt::EventTable<w_bill_dd_select>& w_bill_dd_select::userEvents()
{
    static const rt::EventTable<w_bill_dd_select> table{
        {"ue_find", &w_bill_dd_select::ue_find},
        {"ue_refresh", &w_bill_dd_select::ue_refresh},
    };
    return table;
}

w_bill_dd_select::w_bill_dd_select() : ListGrid(pickerSpec())
{
    setTitle(QStringLiteral("订单选择"));
    resizeUnits(3803, 2272);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    QWidget* c = client();
    buildPeriodRow(c, 44);
    static const rt::ControlRow head[] = {
        {Group, "gb_2", "", 18, 0, 3749, 140, 0, KeepFont},
        {Check, "cbx_all", "显示已开单记录", 2900, 44, 700, 76, 0, 0, 12, "Tahoma"},
    };
    rt::ControlSet(this, c, head).bind("gb_2", gb_2).bind("cbx_all", cbx_all);
    gb_2->lower(); // the frame lies behind the period row
    cbx_all->onClicked = [this] { ue_refresh(); };

    // Comes before the foot, whose dw_bill row is marked Inherited, and before the double-click
    // handler, which needs the grid to exist.
    buildGrid(c);
    static const rt::ControlRow foot[] = {
        {Grid, "dw_bill", "", 18, 156, 3749, 1800, 0, Inherited},
        {Group, "gb_1", "", 2700, 1964, 1067, 196, 0, KeepFont},
        {Button, "cb_1", "查找(&S)", 2760, 2016, 457, 112, 0, KeepFont},
        {Button, "cb_ok", "确定(&O)", 3260, 2016, 457, 112, 0, KeepFont},
    };
    rt::ControlSet(this, c, foot).bind("gb_1", gb_1).bind("cb_1", cb_1).bind("cb_ok", cb_ok);
    cb_1->onClicked = [this] { ue_find(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    // A double click on a row ticks it and confirms with every ticked row.
    dw_bill->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
        // A double click outside the rows neither ticks nor confirms.
        if (row < 1 || row > dw_bill->rowCount())
            return;
        dw_bill->setItem(row, spec().tickColumn, rt::Value(qint64(1)));
        cb_ok_clicked();
    });
}

void w_bill_dd_select::openingReads(rt::ReadAhead& ahead)
{
    // The orders open reads, by the layout's statement as prepareGrid keeps it.
    dw_bill->setTransObject(rt::sqlca());
    is_sql = dw_bill->dataStore().getSQLSelect();
    refreshAhead(ahead);
}

void w_bill_dd_select::open()
{
    // A fresh result counts as cancelled, so the close box needs no code of its own: only
    // cb_ok_clicked turns the flag.
    m_result = DdPickResult();
    // Must come before ue_refresh, which builds its query on the statement kept here.
    prepareGrid();
    setTitle(f_lang(title()));
    translatePeriodRow();
    for (rt::CommandButton* b : {cb_1, cb_ok})
        b->setText(f_lang(b->text()));
    cbx_all->setText(f_lang(cbx_all->text()));
    ue_refresh();
}

void w_bill_dd_select::activate() { gv_window = this; }

void w_bill_dd_select::ue_refresh()
{
    // Every query clears the ticks: they live only in the grid.
    bizcore::ListStatement s(baseSql());
    s.where(periodCondition(rt::now().date()));
    // An order that no delivery note was made from is known by its null BillStatus. With the box
    // ticked the condition is left out and both kinds are listed.
    if (!cbx_all->checked())
        s.where(QStringLiteral("BillStatus IS NULL"));
    addOwnRecords(s);
    // A shop picks among its own orders only.
    if (const brix::ShopScope shop = brix::shopScope(); shop.active)
        s.where(shop.cond(), shop.bound({}));
    retrieveList(s, QString(), true);
}

void w_bill_dd_select::ue_find() { findByDialog(); }

void w_bill_dd_select::cb_ok_clicked()
{
    // Takes over an edit still open in the grid; without it a tick just made could be missing from
    // tickedRows().
    dw_bill->acceptText();
    QStringList ticked;
    for (int r : tickedRows())
        ticked << dw_bill->getItemString(r, QStringLiteral("billno"));
    m_result.billNos = ticked;
    // OK with nothing ticked is not a cancel, but its text is empty, so pickSalesOrders returns an
    // empty list all the same.
    m_result.cancelled = false;
    rt::close(this);
}

void w_bill_dd_select::close()
{
    const QString text = m_result.billNos.join(u',');
    // Has to come before both setters, as it would wipe the answer after them.
    rt::message().clear();
    rt::message().setParm(rt::Value(text));
    rt::message().setObject(m_result);
}

QStringList pickSalesOrders(rt::Window* parent)
{
    const QString className = QStringLiteral("w_bill_dd_select");
    if (!brix::windowClassOrSay(className))
        return {};
    // Empties the message first, so that an answer left by an earlier window is not taken for a
    // pick.
    rt::message().clear();
    rt::open(className, parent);
    const DdPickResult* pick = rt::message().object<DdPickResult>();
    const rt::Value answer = rt::message().stringParm;
    const QString ls_result = answer.isNull() ? QString() : answer.toString();
    // The object may be missing, in which case the text alone decides; when it is there, its
    // cancelled flag overrules any text.
    if ((pick && pick->cancelled) || ls_result.isEmpty())
        return {};
    return f_split(rt::Value(ls_result), rt::Value(QStringLiteral(",")));
}
