/*
 * Lists the member top-ups of a period in a grid and lets the user print or export them. The date
 * pickers and the grid are inherited from TillReport; this class lays them out and adds the card
 * number and user filters. The refresh button and the ue_refresh event share one method, which
 * reads the filters anew at each run, so a changed filter has no effect on the grid until then.
 */
#include "business/till/w_pos_hycz_list.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

// Ties the event name to its method, so a refresh can be raised by name as well as by the button.
// The table is built at the first call and shared by all windows of this class.
const rt::EventTable<w_pos_hycz_list>& w_pos_hycz_list::userEvents()
{
    static const rt::EventTable<w_pos_hycz_list> table{{"ue_refresh", &w_pos_hycz_list::ue_refresh}};
    return table;
}

w_pos_hycz_list::w_pos_hycz_list()
{
    frameDialog(this, QStringLiteral("会员充值查询"), 5161, 2176);
    setFixedSizeUnits(5161, 2176);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 18, 4, 5111, 228, 0, 0, 12},
        {Date, "dp_start", "", 380, 80, 500, 92, 1, 0, 12},
        {Date, "dp_end", "", 940, 80, 500, 92, 2, 0, 12},
        {Grid, "dw_main", "dw_pos_hyczjl", 18, 248, 5111, 1788, 7},
        {Text, "st_1", "充值日期：", 46, 92, 330, 72, 0, 0, 12},
        {Text, "st_2", "-", 892, 92, 40, 72, 0, 0, 12},
        {Text, "st_4", "卡号：", 1480, 92, 200, 72, 0, 0, 12},
        {Edit, "sle_kh", "", 1680, 80, 500, 92, 4, SelectOnFocus, 12},
        {Text, "st_3", "经办人：", 2220, 92, 270, 72, 0, 0, 12},
        {Edit, "sle_jbr", "", 2490, 80, 460, 92, 6, SelectOnFocus, 12},
        {PictureButton, "pb_refresh", "Preview!", 2990, 76, 110, 100, 5},
        {Button, "cb_print", "打印(&P)", 3160, 76, 340, 100, 8, 0, 12},
        {Button, "cb_export", "导出", 3540, 76, 340, 100, 3, 0, 12},
        {Button, "cb_exit", "退出", 3920, 76, 340, 100, 9, 0, 12},
    };
    // Controls are matched by name, so a name in bind() has to be the same as in the rows above.
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("st_4", st_4)
        .bind("sle_kh", sle_kh)
        .bind("st_3", st_3)
        .bind("sle_jbr", sle_jbr)
        .bind("pb_refresh", pb_refresh)
        .bind("cb_print", cb_print)
        .bind("cb_export", cb_export)
        .bind("cb_exit", cb_exit);
    useTableControls();
    // Rows count from 1. A click that hits no row leaves the highlight where it was.
    dw_main->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_main, row);
    });
    pb_refresh->onClicked = [this] { ue_refresh(); };
    cb_print->onClicked = [this] { printGrid(); };
    cb_export->onClicked = [this] { cb_export_clicked(); };
    cb_exit->onClicked = [this] { rt::close(this); };
}

void w_pos_hycz_list::ue_refresh()
{
    // The grid needs its transaction before it can retrieve. The arguments are positional: start,
    // end, card number prefix, user name prefix.
    dw_main->setTransObject(rt::sqlca());
    dw_main->retrieve(rt::Value(periodStart()), rt::Value(periodEnd()), prefix(sle_kh->text()),
                      prefix(sle_jbr->text()));
    dw_main->setFocus(Qt::OtherFocusReason);
}

QString w_pos_hycz_list::exportTitle2() const { return exportTitle2(periodStart(), periodEnd()); }

// The start is written as a bare date but the end down to the second, so a period that runs to
// 23:59:59 shows that time after its second date. Being static, it needs no open window, only the
// period and gs_username.
QString w_pos_hycz_list::exportTitle2(const QDateTime& start, const QDateTime& end)
{
    return QStringLiteral("时间：") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" - ")
        + end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" 收银员：") + gs_username;
}

void w_pos_hycz_list::cb_export_clicked() { exportGrid(QStringLiteral("会员充值记录"), exportTitle2()); }
