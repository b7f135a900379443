/*
 * Runs a takings query for a period and a cashier and shows the result in one grid. The
 * constructor builds the controls from a table and wires the four text links; open then fills the
 * cashier list. A click on 查询 and the ue_refresh event end in the same method, which hands the
 * period and the cashier to the grid.
 */
#include "business/till/w_pos_rpt.h"

#include "business/till/dialog_parts.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

const rt::EventTable<w_pos_rpt>& w_pos_rpt::userEvents()
{
    static const rt::EventTable<w_pos_rpt> table{{"ue_refresh", &w_pos_rpt::ue_refresh}};
    return table;
}

w_pos_rpt::w_pos_rpt()
{
    frameDialog(this, QStringLiteral("营业报表查询"), 4777, 2196);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 18, 4, 4727, 228, 0, 0, 12},
        {Date, "dp_start", "", 250, 80, 500, 92, 0, 0, 12},
        {Date, "dp_end", "", 810, 80, 500, 92, 0, 0, 12},
        {Grid, "dw_main", "dw_pos_rpt_sum", 18, 248, 4727, 1800},
        {Text, "st_1", "日期：", 46, 92, 200, 72, 0, 0, 12},
        {Text, "st_2", "-", 762, 92, 40, 72, 0, 0, 12},
        {Text, "st_4", "收银员：", 1360, 92, 270, 72, 0, 0, 12},
        {DropDown, "ddlb_ywy", "", 1630, 80, 500, 92, 0, 0, 12},
        {Text, "st_refresh", "查询", 2200, 92, 160, 72, 0, LinkLook | NoFocus, 12},
        {Text, "st_export", "导出", 2400, 92, 160, 72, 0, LinkLook | NoFocus, 12},
        {Text, "st_print", "打印", 2600, 92, 160, 72, 0, LinkLook | NoFocus, 12},
        {Text, "st_exit", "关闭", 2800, 92, 160, 72, 0, LinkLook | NoFocus, 12},
    };
    // gb_1, dp_start, dp_end and dw_main are inherited, the rest are declared here. The pointers
    // declared here are null until bound, so the handlers below must come after this.
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("st_4", st_4)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("st_refresh", st_refresh)
        .bind("st_export", st_export)
        .bind("st_print", st_print)
        .bind("st_exit", st_exit);
    useTableControls();
    st_refresh->onClicked = [this] { ue_refresh(); };
    st_export->onClicked = [this] { exportGrid(QStringLiteral("营业报表"), QString()); };
    st_print->onClicked = [this] { printGrid(); };
    st_exit->onClicked = [this] { rt::close(this); };
}

// Fills the list but retrieves nothing; rows come through ue_refresh.
void w_pos_rpt::open() { fillNames(*ddlb_ywy, Names::Cashiers); }

void w_pos_rpt::ue_refresh()
{
    // The grid needs its transaction before retrieve. The arguments go by position: start, end,
    // cashier.
    dw_main->setTransObject(rt::sqlca());
    // A chosen cashier is that cashier alone, not every name beginning so.
    dw_main->retrieve(rt::Value(periodStart()), rt::Value(periodEnd()), chosen(ddlb_ywy->text()));
}
