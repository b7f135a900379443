/*
 * Shows what one cashier handed over in a period as a report of a single grid. The constructor
 * builds the window and sets the period, open() offers the logged-in user as the only cashier, and
 * ue_refresh() reads the sums for that name and period into dw_rpt. Printing takes the grid as it
 * stands and reads nothing, so it shows the last refresh.
 */
#include "pos/till/w_pos_rpt.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

namespace pos {

namespace {

using namespace rt::ctl;

// Only the first page is in use; the others stay declared and hidden.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 18, 4, 3400, 200},
    {Text, "st_1", "交班日期：", 46, 76, 380, 72},
    {Date, "dp_start", "", 430, 60, 500, 92, 10},
    {Text, "st_2", "-", 942, 76, 40, 72},
    {Date, "dp_end", "", 990, 60, 500, 92, 20},
    {Text, "st_3", "收银员：", 1520, 76, 300, 72, 0, AlignRight},
    {DropDown, "ddplb_syy", "", 1820, 60, 500, 92, 30},
    {Button, "cb_refresh", "刷新", 2380, 52, 300, 108, 40},
    {Button, "cb_print", "打印", 2720, 52, 300, 108, 50},
    {Button, "cb_close", "关闭", 3060, 52, 300, 108, 60},
    {Tab, "tab_1", "", 18, 220, 3400, 100},
    {Page, "tabpage_1", "日结报表"},
    {Page, "tabpage_2", "营业记录"},
    {Page, "tabpage_3", "中途入款"},
    {Page, "tabpage_4", "中途出款"},
    {Page, "tabpage_5", "充值记录"},
    {Page, "tabpage_6", "交班记录"},
    {Grid, "dw_rpt", "pos::dw_pos_rpt", 18, 330, 3400, 1500, 70},
};

} // namespace

const rt::EventTable<w_pos_rpt>& w_pos_rpt::userEvents()
{
    static const rt::EventTable<w_pos_rpt> table{{"ue_refresh", &w_pos_rpt::ue_refresh}};
    return table;
}

w_pos_rpt::w_pos_rpt()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("日报查询"), 3450, 1900);
    // The tab pages are not bound: they are reached by number through tab_1.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("dp_start", dp_start)
        .bind("st_2", st_2)
        .bind("dp_end", dp_end)
        .bind("st_3", st_3)
        .bind("ddplb_syy", ddplb_syy)
        .bind("cb_refresh", cb_refresh)
        .bind("cb_print", cb_print)
        .bind("cb_close", cb_close)
        .bind("tab_1", tab_1)
        .bind("dw_rpt", dw_rpt);
    // Pages count from 1, so starting at 2 leaves the day report visible and hides pages 2 to 6.
    for (int page = 2; page <= tab_1->totalPages(); ++page)
        tab_1->setPageVisible(page, false);
    for (rt::DatePicker* dp : {dp_start, dp_end})
        bizcore::report::setUpPicker(dp);
    bizcore::report::resetPeriod(dp_start, dp_end);
    cb_refresh->onClicked = [this] { ue_refresh(); };
    cb_print->onClicked = [this] { bizcore::report::printReport(dw_rpt->dataStore(), QStringLiteral("P"), false); };
    cb_close->onClicked = [this] { rt::close(this); };
}

// A cashier reports the shifts of their own name only.
void w_pos_rpt::open()
{
    // Emptied first, so that the user's name is the only entry; ue_refresh() takes the cashier
    // from this box.
    ddplb_syy->reset();
    ddplb_syy->addItem(gs_username);
    ddplb_syy->selectItem(1);
}

void w_pos_rpt::ue_refresh()
{
    // Taken once, so that the heading and the read below speak of the same period and cashier.
    const QDateTime from = periodStart(), to = periodEnd();
    const QString cashier = ddplb_syy->text();
    // Gives a heading such as "2026-03-01 至 2026-03-02". It is set before the read and so names
    // the period asked for even when the read fails.
    dw_rpt->modify(QStringLiteral("t_date.text=")
                   + rt::quoteLiteral(from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
                                      + to.toString(QStringLiteral("yyyy-MM-dd")))
                   + QStringLiteral(" t_user.text=") + rt::quoteLiteral(cashier));
    const Rows sums = ShopDataService().dayReport(cashier, from, to);
    // Unread takings are not none: the report is left empty.
    if (!sums.ok) {
        dw_rpt->reset();
        rt::messageBox(gs_msgtitle, ShopDataService::readFailedText(sums.error), rt::Icon::Exclamation);
        return;
    }
    rt::DataStore& ds = dw_rpt->dataStore();
    copyRows(sums, ds);
    // A read that succeeds without rows still gets one blank row, so that the form has a record to
    // show. This comes after the failure check, which keeps an unread report apart from an empty
    // one.
    if (ds.rowCount() == 0)
        ds.insertRow(0);
    dw_rpt->acceptText();
}

} // namespace pos

POS_REGISTER(w_pos_rpt) { r.window<pos::w_pos_rpt>(QStringLiteral("w_pos_rpt")); }
