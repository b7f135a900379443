/*
 * Edits the column settings of one document kind in two grids, one for the head and one for the
 * lines, and writes both in one transaction. The kind arrives as the message parameter: open keeps
 * it in is_type, flagsOf turns it into a pair of table flags, and ue_refresh reads each grid by
 * its flag. The other user events move a line column, have its expression edited in
 * w_bill_set_exp, or save. That dialog looks this window up and reads is_type from it, so the
 * field must be set before the dialog opens. A refused or failed save leaves the window open.
 */
#include "business/templates/w_bill_set.h"

#include "business/menus/m_bill_set.h"
#include "business/templates/w_bill_set_exp.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "frame/office_kept.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

const rt::EventTable<w_bill_set>& w_bill_set::userEvents()
{
    static const rt::EventTable<w_bill_set> table{
        {"ue_save", &w_bill_set::ue_save}, {"ue_up", &w_bill_set::ue_up},           {"ue_down", &w_bill_set::ue_down},
        {"ue_exp", &w_bill_set::ue_exp},   {"ue_refresh", &w_bill_set::ue_refresh},
    };
    return table;
}

// The first flag is the head grid's, the second the line grid's: "OUT" gives "1" for dw_main and
// "2" for dw_det. The comparison is exact, so "out" is an unknown kind.
QPair<QString, QString> w_bill_set::flagsOf(const QString& kind)
{
    if (kind == QLatin1String("OUT"))
        return {QStringLiteral("1"), QStringLiteral("2")};
    if (kind == QLatin1String("IN"))
        return {QStringLiteral("3"), QStringLiteral("4")};
    if (kind == QLatin1String("DD"))
        return {QStringLiteral("5"), QStringLiteral("6")};
    if (kind == QLatin1String("CUSTER"))
        return {QStringLiteral("0"), QStringLiteral("9")};
    // The repair order's head and lines.
    if (kind == QLatin1String("SC"))
        return {QStringLiteral("13"), QStringLiteral("14")};
    // Two empty strings. Callers test only the first, so a kind must have a head flag for either
    // grid to be read.
    return {};
}

w_bill_set::w_bill_set()
{
    setTitle(QStringLiteral("项目设置"));
    resizeUnits(3419, 1900);
    // Wherever its opener stands, the whole window on the screen.
    setCentered(true);
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    menu = new m_bill_set;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        frame::backgroundRow(3419, 1780),
        {Tab, "tab_1", "", 14, 12, 3369, 110, 0, KeepFont},
        {Page, "tabpage_1", "主信息"},
        {Page, "tabpage_2", "商品信息"},
        // The lines' grid takes the head's place when its page is chosen.
        {Grid, "dw_main", "dw_col", 14, 124, 3369, 1640},
        {Grid, "dw_det", "dw_col", 40, 300, 1000, 600},
    };
    rt::ControlSet(this, c, controls)
        .bind("dw_bg", dw_bg)
        .bind("tab_1", tab_1)
        .bind("dw_main", dw_main)
        .bind("dw_det", dw_det);
    // The tab control is only a strip above the grids: both grids lie on the same area below it,
    // and the chosen page decides which one shows. Pages count from 1.
    tab_1->onSelectionChanged = [this](int, int) {
        const bool first = tab_1->selectedTab() == 1;
        dw_main->setVisible(first);
        dw_det->setVisible(!first);
    };
    for (rt::DataWindow* dw : {dw_main, dw_det})
        frame::useListGridRules(*dw);
}

void w_bill_set::open()
{
    // Kept above the main window, as a window of the main window's own:
    // a click on the desk behind it would otherwise hide the settings
    // being edited. Not modal: the desk and editors stay usable.
    if (auto* frame = qobject_cast<QWidget*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_frame"))))
        setParent(frame,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                      | Qt::WindowCloseButtonHint);
    // The constructor's title is the untranslated text and serves as the key for the translation.
    setTitle(f_lang(title()));
    menu->applyWindowChanges();
    // Kept in a field because the message is shared: the expression dialog later overwrites its
    // parameter with the expression text.
    is_type = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    // The line grid is created at a size of its own and takes the head grid's place here, before
    // either is shown by the tab.
    dw_det->setGeometry(dw_main->geometry());
    dw_main->setVisible(true);
    dw_det->setVisible(false);
    ue_refresh();
    frame::keepForOffice(*this,
                         {.grids = {dw_main, dw_det},
                          .menu = menu,
                          .menuItems = {QStringLiteral("m_保存"), QStringLiteral("m_向上"), QStringLiteral("m_向下"),
                                        QStringLiteral("m_表达式")}});
}

void w_bill_set::activate() { gv_window = this; }

// Both openingReads and ue_refresh call this, in either order; m_confined makes the later call do
// nothing. It turns true only when both grids were confined.
void w_bill_set::confineToChain()
{
    // The settings are the chain's: every shop reads the chain's rows.
    if (!m_confined)
        m_confined =
            brix::shopScope(0).confine(dw_main->dataStore()) && brix::shopScope(0).confine(dw_det->dataStore());
}

// Starts the two reads that ue_refresh makes, with the same confinement and the same flags. A
// change to the arguments there belongs here too.
void w_bill_set::openingReads(rt::ReadAhead& ahead)
{
    // Taken from the message and not from is_type, which is filled only in open.
    const rt::Value parm = rt::message().stringParm;
    const auto [head, lines] = flagsOf(parm.isNull() ? QString() : parm.toString());
    if (head.isEmpty())
        return;
    confineToChain();
    dw_main->setTransObject(rt::sqlca());
    dw_det->setTransObject(rt::sqlca());
    dw_main->dataStore().readAhead(ahead, {rt::Value(head)});
    dw_det->dataStore().readAhead(ahead, {rt::Value(lines)});
}

// Reads both grids anew; open calls it once is_type is set. With an unknown kind the grids get
// their transaction, but nothing is retrieved.
void w_bill_set::ue_refresh()
{
    confineToChain();
    dw_main->setTransObject(rt::sqlca());
    dw_det->setTransObject(rt::sqlca());
    const auto [head, lines] = flagsOf(is_type);
    if (head.isEmpty())
        return;
    dw_main->retrieve(rt::Value(head));
    dw_det->retrieve(rt::Value(lines));
    // For this kind the second page lists customer columns, so its goods caption is replaced.
    if (is_type == QLatin1String("CUSTER"))
        tab_1->setPageCaption(2, QStringLiteral("客户信息"));
}

// Exchanges two neighbouring rows by writing each one's new row number into sortid and sorting
// again. Moving row 3 up calls move(3, 2): row 3 gets sortid 2, row 2 gets 3. Both rows count as
// modified, and the new order reaches the database only with ue_save.
void w_bill_set::move(int from, int to)
{
    // No drawing until the end, so that the half-done exchange and the sort are not seen.
    dw_det->setRedraw(false);
    dw_det->setItem(from, QStringLiteral("sortid"), rt::Value(to));
    dw_det->setItem(to, QStringLiteral("sortid"), rt::Value(from));
    dw_det->acceptText();
    dw_det->sort();
    // After the sort the moved column stands at row "to". Selecting it there lets a repeated
    // command carry the same column further.
    dw_det->setRow(to);
    dw_det->scrollToRow(to);
    frame::highlightOnly(*dw_det, to);
    dw_det->setRedraw(true);
}

void w_bill_set::ue_up()
{
    // Only line columns have an order to change, so the command does nothing on the head page.
    if (tab_1->selectedTab() == 1 || frame::officeKeeps())
        return;
    const int r = dw_det->getRow();
    // Covers no current row (0) as well as the first row, which has none above it.
    if (r <= 1)
        return;
    move(r, r - 1);
}

void w_bill_set::ue_down()
{
    if (tab_1->selectedTab() == 1 || frame::officeKeeps())
        return;
    const int r = dw_det->getRow();
    // The last row has none below it: of 5 rows, row 4 becomes move(4, 5) and row 5 stops here.
    if (r <= 0 || r == dw_det->rowCount())
        return;
    move(r, r + 1);
}

void w_bill_set::ue_exp()
{
    if (tab_1->selectedTab() == 1 || frame::officeKeeps())
        return;
    const int r = dw_det->getRow();
    if (r <= 0)
        return;
    // The dialog is a response window, so the call comes back after its close has put the text and
    // the outcome into the message.
    rt::openWithParm(QStringLiteral("w_bill_set_exp"), rt::Value(dw_det->getItemString(r, QStringLiteral("colname"))));
    // A cancelled dialog changes nothing.
    const auto* outcome = rt::message().object<ExpDialogOutcome>();
    // A missing outcome counts as cancelled, since the parameter may then still hold something
    // else.
    if (!outcome || outcome->cancelled)
        return;
    // OK in the dialog has already updated the matching T_Bill_Col row. Setting the cell keeps the
    // grid in step, and for a kind without such a row it is what lets ue_save store the text.
    dw_det->setItem(r, QStringLiteral("exp"), rt::message().stringParm);
}

void w_bill_set::ue_save()
{
    rt::Transaction& t = rt::sqlca();
    // A shop's login reads the chain's settings; only the office writes them.
    if (frame::officeKeeps()) {
        rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("项目设置由总部统一维护，分店不能保存！")));
        return;
    }
    // The flags of both grids stay until the unit commits, so that a save
    // after a failed one writes both grids again.
    rt::UnitOfWork unit(t);
    // Takes over the cell still being typed in; without it the last edit would be missing from the
    // update.
    dw_main->acceptText();
    if (dw_main->dataStore().update(false) != 1 || t.sqlCode() == -1) {
        // Read before the rollback, so that the text is the one of the failed write. The data
        // store's own error stands in when the transaction has none.
        const QString error = t.sqlErrText().isEmpty() ? dw_main->dataStore().lastError() : t.sqlErrText();
        t.rollback();
        rt::messageBox(gs_msgtitle, QStringLiteral("主数据保存失败！") + error);
        return;
    }
    dw_det->acceptText();
    if (dw_det->dataStore().update(false) != 1 || t.sqlCode() == -1) {
        const QString error = t.sqlErrText().isEmpty() ? dw_det->dataStore().lastError() : t.sqlErrText();
        t.rollback();
        rt::messageBox(gs_msgtitle, QStringLiteral("明细数据保存失败！") + error);
        return;
    }
    if (!unit.commit()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("明细数据保存失败！") + t.sqlErrText());
        return;
    }
    // Both writes are committed, so the change marks can go.
    dw_main->resetUpdate();
    dw_det->resetUpdate();
    rt::close(this);
}
