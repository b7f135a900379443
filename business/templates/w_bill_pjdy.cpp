/*
 * Builds the cheque window, wires its events and reads its lists. Choosing a row in dw_pj calls
 * fu_setdw(), which lays out the form dw_zp; the tabs then switch between that form, the cheque
 * list and the payment list. openingReads() queues the queries that open() and ue_refresh() run,
 * and keeps the first template's query in m_pickedTemplate until fu_setdw() takes it. Both sides
 * build their arguments with the same two helpers, which keeps the queued reads and the later
 * retrieves alike.
 */
#include "business/templates/w_bill_pjdy.h"

#include "business/menus/m_bill_pjdy.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/money_words.h"
#include "frame/list_menu.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

// The table ties event names to methods; it is built on the first call and shared by all windows
// of the class. A new user event needs its row here.
const rt::EventTable<w_bill_pjdy>& w_bill_pjdy::userEvents()
{
    static const rt::EventTable<w_bill_pjdy> table{
        {"ue_refresh", &w_bill_pjdy::ue_refresh},
        {"ue_print", &w_bill_pjdy::ue_print},
        {"ue_sj", &w_bill_pjdy::ue_sj},
        {"ue_new", &w_bill_pjdy::ue_new},
    };
    return table;
}

w_bill_pjdy::w_bill_pjdy()
{
    frame::hideToolbarStrip(*this);
    setTitle(QStringLiteral("票据打印"));
    resizeUnits(5371, 2592);
    setCentered(true);
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    menu = new m_bill_pjdy;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Text, "st_1", "开单日期：", 23, 240, 398, 76},
        {Date, "dp_start", "", 398, 224, 567, 100, 0, KeepFont},
        {Text, "st_2", "-", 974, 240, 82, 76},
        {Date, "dp_end", "", 1070, 224, 567, 100, 0, KeepFont},
        {Text, "st_gys", "收款人：", 1673, 240, 311, 76},
        {Edit, "sle_supp", "", 1938, 224, 955, 100},
        {PictureButton, "pb_find", "Preview!", 2903, 228, 110, 96},
        {Line, "ln_1", "", 0, 192, 5321, 8, 0, FlatLine},
        {Grid, "dw_pj", "dw_bill_zp", 23, 352, 923, 2048},
        {Tab, "tab_1", "", 983, 356, 4320, 124, 0, 0, 12, "Tahoma"},
        {Page, "tabpage_1", "开票管理"},
        {Page, "tabpage_2", "票据查询"},
        {Page, "tabpage_3", "付款记录"},
        {Grid, "dw_back", "", 983, 476, 4306, 1924},
        {Grid, "dw_zp", "dw_zp_001", 1019, 504, 4242, 1860, 0, NoFrame},
        {Grid, "dw_list", "dw_pj_list", 1344, 584, 686, 400, 0, Hidden},
        {Grid, "dw_fkjl", "dw_bill_pj_fkjl", 1335, 1072, 686, 400, 0, Hidden},
        {Grid, "dw_supp", "dw_supp", 1326, 1548, 686, 400, 0, Hidden},
        {Grid, "dw_print", "dw_zp_001", 2679, 1504, 686, 400, 0, Hidden},
    };
    rt::ControlSet(this, c, controls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("dp_start", dp_start)
        .bind("st_2", st_2)
        .bind("dp_end", dp_end)
        .bind("st_gys", st_gys)
        .bind("sle_supp", sle_supp)
        .bind("pb_find", pb_find)
        .bind("ln_1", ln_1)
        .bind("dw_pj", dw_pj)
        .bind("tab_1", tab_1)
        .bind("dw_back", dw_back)
        .bind("dw_zp", dw_zp)
        .bind("dw_list", dw_list)
        .bind("dw_fkjl", dw_fkjl)
        .bind("dw_supp", dw_supp)
        .bind("dw_print", dw_print);
    ln_1->setLineWidth(2);
    // The list starts at the first day of the working month and ends today.
    const QDate today = rt::today();
    // The working month counts only when it makes a real date: year 2024 and month 5 give 1 May
    // 2024, while year 0 or month 13 falls back to the first of the current month.
    const QDate first = gv_year > 0 && gv_month >= 1 && gv_month <= 12 ? QDate(gv_year, gv_month, 1)
                                                                       : QDate(today.year(), today.month(), 1);
    dp_start->setValue(QDateTime(first, QTime(0, 0)));
    dp_end->setValue(QDateTime(today, QTime(0, 0)));
    sle_supp->onKey = [](int, int) {};
    pb_find->onClicked = [this] { ue_refresh(); };

    // Rows count from 1, so a click that hits no row changes nothing. fu_setdw() takes no row
    // number but reads the current row of dw_pj itself, and it starts a fresh form row: values
    // typed and not yet printed are gone once a template is chosen.
    auto choose = [this](int row) {
        if (row < 1)
            return;
        frame::highlightOnly(*dw_pj, row);
        fu_setdw();
    };
    dw_pj->on(QStringLiteral("clicked"), [choose](int, int, int row, const QString&) { choose(row); });
    dw_pj->on(QStringLiteral("rowfocuschanged"), [choose](int row) { choose(row); });
    tab_1->onSelectionChanged = [this](int, int) { fu_showtab(tab_1->selectedTab()); };
    dw_zp->on(QStringLiteral("itemchanged"),
              [this](int row, const QString& dwo, const QString& data) { dw_zp_itemchanged(row, dwo, data); });
    dw_zp->on(QStringLiteral("ue_keyenter"), [this]() { return dw_zp_keyenter(); });
    dw_zp->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString& dwo) { dw_zp_doubleclicked(dwo); });
    // Takes over the text still being edited when the focus leaves the form, so the last field
    // typed is not left out.
    dw_zp->on(QStringLiteral("losefocus"), [this]() { dw_zp->acceptText(); });

    // The handlers capture the pointer by value, since the loop variable is gone by the time an
    // event arrives.
    for (rt::DataWindow* dw : {dw_list, dw_fkjl}) {
        dw->on(QStringLiteral("clicked"), [dw](int, int, int row, const QString&) { frame::highlightOnly(*dw, row); });
        dw->on(QStringLiteral("rowfocuschanged"), [dw](int row) { frame::highlightOnly(*dw, row); });
    }
    dw_fkjl->on(QStringLiteral("doubleclicked"),
                [this](int, int, int row, const QString&) { dw_fkjl_doubleclicked(row); });
}

void w_bill_pjdy::open()
{
    setTitle(f_lang(title()));
    menu->translate();
    st_1->setText(f_lang(st_1->text()));
    st_gys->setText(f_lang(st_gys->text()));
    for (int i = 1; i <= 3; ++i)
        tab_1->setPageCaption(i, f_lang(tab_1->pageCaption(i)));
    dw_pj->setTransObject(rt::sqlca());
    dw_pj->retrieve();
    // Both lists are created small and hidden; here they take the place of dw_back, so the pages
    // of the tab cover the same area.
    dw_list->setGeometry(dw_back->geometry());
    dw_fkjl->setGeometry(dw_back->geometry());
    // The supplier list comes with the master-data library; without it the
    // payee lookup finds no name.
    dw_supp->setTransObject(rt::sqlca());
    if (dw_supp->dataStore().hasLayout())
        dw_supp->retrieve();
    ue_refresh();
}

// Runs no query itself: it only collects the reads. A change to what open() or ue_refresh()
// retrieves has to be made here too, or the two no longer match.
void w_bill_pjdy::openingReads(rt::ReadAhead& ahead)
{
    // The templates with the first one's text, the payees and both lists.
    rt::Transaction& t = rt::sqlca();
    dw_pj->setTransObject(t);
    dw_pj->dataStore().readAhead(ahead);
    // The first style name is not known before dw_pj has been read, so the query picks it by way
    // of that list's own SELECT.
    m_pickedTemplate = bizcore::TemplateStore().layoutByPickedStyleRead(
        bizcore::TemplateStore::firstStylePick(dw_pj->dataStore().getSQLSelect()), {});
    ahead.add(m_pickedTemplate.sql, m_pickedTemplate.params);
    dw_supp->setTransObject(t);
    if (dw_supp->dataStore().hasLayout())
        dw_supp->dataStore().readAhead(ahead);
    dw_list->setTransObject(t);
    dw_list->dataStore().readAhead(ahead, listArguments());
    dw_fkjl->setTransObject(t);
    dw_fkjl->dataStore().readAhead(ahead, paymentArguments());
}

// Covers whole days: 1 May to 3 May runs from 1 May 00:00:00 to 3 May 23:59:59, whatever time the
// pickers hold. With no payee typed the third argument is an empty string, not null.
QList<rt::Value> w_bill_pjdy::listArguments() const
{
    const rt::Value start(QDateTime(dp_start->value().toDate(), QTime(0, 0, 0)));
    const rt::Value end(QDateTime(dp_end->value().toDate(), QTime(23, 59, 59)));
    return {start, end, rt::Value(sle_supp->text().trimmed())};
}

// On 15 May this gives 1 May 00:00:00 to 15 May 23:59:59; the dates typed in the window have no
// part in it.
QList<rt::Value> w_bill_pjdy::paymentArguments()
{
    const QDate today = rt::today();
    const rt::Value monthStart(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 0)));
    const rt::Value todayEnd(QDateTime(today, QTime(23, 59, 59)));
    return {monthStart, todayEnd};
}

void w_bill_pjdy::activate() { gv_window = this; }

// Tabs count from 1. dw_back is the ground behind the form and so shows and hides with dw_zp.
void w_bill_pjdy::fu_showtab(int tab)
{
    dw_back->setVisible(tab == 1);
    dw_zp->setVisible(tab == 1);
    dw_list->setVisible(tab == 2);
    dw_fkjl->setVisible(tab == 3);
}

int w_bill_pjdy::fu_seek(int li_flag) { return frame::seekRow(*dw_list, li_flag); }

// The highlight is restored by row number, not by key: row 5 is marked again only if at least five
// rows came back. Redraw stays off meanwhile, so the list does not flicker.
void w_bill_pjdy::ue_refresh()
{
    dw_list->setTransObject(rt::sqlca());
    const int before = dw_list->getRow();
    dw_list->setRedraw(false);
    dw_list->retrieve(listArguments());
    if (before > 0 && before <= dw_list->rowCount())
        frame::highlightOnly(*dw_list, before);
    dw_fkjl->setTransObject(rt::sqlca());
    dw_fkjl->retrieve(paymentArguments());
    dw_list->setRedraw(true);
}

// Carries a payment's payee and amount into the form, which must already have its row. The figure
// and its wording are both set here, because bigmoney has to go on spelling out billmoney.
void w_bill_pjdy::dw_fkjl_doubleclicked(int row)
{
    if (row < 1)
        return;
    const QString supp = dw_fkjl->getItemString(row, QStringLiteral("suppname"));
    const rt::Value money = dw_fkjl->getItem(row, QStringLiteral("paymoney"));
    if (dw_zp->rowCount() < 1)
        return;
    dw_zp->setItem(1, QStringLiteral("skr"), rt::Value(supp));
    dw_zp->setItem(1, QStringLiteral("billmoney"), money);
    dw_zp->setItem(1, QStringLiteral("bigmoney"), rt::Value(f_chnmoney(money)));
    dw_zp->acceptText();
}
