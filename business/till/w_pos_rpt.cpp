#include "business/till/w_pos_rpt.h"

#include "business/till/dialog_parts.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

namespace {

rt::StaticText* link(QWidget* parent, const char* name, const QString& caption, int x)
{
    auto* t = text(parent, name, caption, x, 92, 160, 72, -12);
    t->setLinkLook(true);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

} // namespace

const rt::EventTable<w_pos_rpt>& w_pos_rpt::userEvents()
{
    static const rt::EventTable<w_pos_rpt> table{{"ue_refresh", &w_pos_rpt::ue_refresh}};
    return table;
}

w_pos_rpt::w_pos_rpt()
{
    frameDialog(this, QStringLiteral("营业报表查询"), 4777, 2196);
    QWidget* c = client();
    gb_1 = groupBox(c, "gb_1", 18, 4, 4727, 228);
    makePickers(c);
    st_1 = text(c, "st_1", QStringLiteral("日期："), 46, 92, 200, 72, -12);
    rt::setGeometryUnits(dp_start, 250, 80, 500, 92);
    st_2 = text(c, "st_2", QStringLiteral("-"), 762, 92, 40, 72, -12);
    rt::setGeometryUnits(dp_end, 810, 80, 500, 92);
    st_4 = text(c, "st_4", QStringLiteral("收银员："), 1360, 92, 270, 72, -12);
    ddlb_ywy = new rt::DropDownListBox(c);
    ddlb_ywy->setObjectName(QStringLiteral("ddlb_ywy"));
    rt::setControlFont(ddlb_ywy, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(ddlb_ywy, 1630, 80, 500, 92);
    st_refresh = link(c, "st_refresh", QStringLiteral("查询"), 2200);
    st_export = link(c, "st_export", QStringLiteral("导出"), 2400);
    st_print = link(c, "st_print", QStringLiteral("打印"), 2600);
    st_exit = link(c, "st_exit", QStringLiteral("关闭"), 2800);
    dw_main->setDataObject(QStringLiteral("dw_pos_rpt_sum"));
    rt::setGeometryUnits(dw_main, 18, 248, 4727, 1800);
    st_refresh->onClicked = [this] { ue_refresh(); };
    st_export->onClicked = [this] { exportGrid(QStringLiteral("营业报表"), QString()); };
    st_print->onClicked = [this] { printGrid(); };
    st_exit->onClicked = [this] { rt::close(this); };
}

void w_pos_rpt::open() { fillNames(*ddlb_ywy, Names::Cashiers); }

void w_pos_rpt::ue_refresh()
{
    dw_main->setTransObject(rt::sqlca());
    // A chosen cashier is that cashier alone, not every name beginning so.
    dw_main->retrieve(rt::Value(periodStart()), rt::Value(periodEnd()), chosen(ddlb_ywy->text()));
}
