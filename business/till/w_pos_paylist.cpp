/*
 * Shows the payment rows of a period in an upper grid and the lines of the clicked sale in a lower
 * one. open() fits the lower grid's headings to the configured names and fills the two name lists.
 * ue_refresh() turns the filter fields into the arguments of the upper grid, and a click there
 * passes the row's billno on to the lower grid.
 */
#include "business/till/w_pos_paylist.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

const rt::EventTable<w_pos_paylist>& w_pos_paylist::userEvents()
{
    static const rt::EventTable<w_pos_paylist> table{{"ue_refresh", &w_pos_paylist::ue_refresh}};
    return table;
}

w_pos_paylist::w_pos_paylist()
{
    frameDialog(this, QStringLiteral("营业报表查询"), 5458, 2196);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 18, 4, 5408, 228, 0, 0, 12},
        {Date, "dp_start", "", 250, 80, 500, 92, 0, 0, 12},
        {Date, "dp_end", "", 810, 80, 500, 92, 0, 0, 12},
        {Grid, "dw_main", "dw_pos_paylist", 18, 248, 5408, 1480},
        {Text, "st_1", "日期：", 46, 92, 200, 72, 0, 0, 12},
        {Text, "st_2", "-", 762, 92, 40, 72, 0, 0, 12},
        {Text, "st_3", "会员卡号：", 1350, 92, 330, 72, 0, 0, 12},
        {Edit, "sle_hykh", "", 1680, 80, 460, 92, 0, SelectOnFocus, 12},
        {Text, "st_6", "营业员：", 2180, 92, 270, 72, 0, 0, 12},
        {DropDown, "ddlb_xsy", "", 2450, 80, 460, 92, 0, 0, 12},
        {Text, "st_4", "收银员：", 2950, 92, 270, 72, 0, 0, 12},
        {DropDown, "ddlb_ywy", "", 3220, 80, 460, 92, 0, 0, 12},
        {Text, "st_refresh", "查询", 3740, 92, 160, 72, 0, LinkLook, 12},
        {Grid, "dw_det", "dw_pos_paylist_det", 18, 1728, 5408, 340},
    };
    // dp_start, dp_end and dw_main are inherited members, so the report base works with the
    // controls created here.
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("st_3", st_3)
        .bind("sle_hykh", sle_hykh)
        .bind("st_6", st_6)
        .bind("ddlb_xsy", ddlb_xsy)
        .bind("st_4", st_4)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("st_refresh", st_refresh)
        .bind("dw_det", dw_det);
    useTableControls();
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_followers << dw_det;
    m_fillsHeight = dw_det;
    st_refresh->onClicked = [this] { ue_refresh(); };
    dw_main->on(QStringLiteral("clicked"),
                [this](int, int, int row, const QString& dwo) { dw_main_clicked(row, dwo); });
    // Rows count from 1; a click outside the rows is ignored.
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_det, row);
    });
    setWindowState(Qt::WindowMaximized);
}

void w_pos_paylist::open()
{
    // The configured names go in as quoted literals, so a quote inside a name cannot break the
    // modify text.
    QString m = QStringLiteral("ph_t.text=") + rt::quoteLiteral(gv_phname) + QStringLiteral(" size_t.text=")
        + rt::quoteLiteral(gv_sizename) + QStringLiteral(" rem.visible=1 rem_t.visible=1");
    // The ph column is switched on here only when its configured heading is 串号.
    if (gv_phname == QStringLiteral("串号"))
        m += QStringLiteral(" ph.visible=1 ph_t.visible=1");
    dw_det->modify(m);
    fillNames(*ddlb_xsy, Names::Salesmen);
    fillNames(*ddlb_ywy, Names::Cashiers);
}

void w_pos_paylist::ue_refresh()
{
    dw_main->setTransObject(rt::sqlca());
    // The arguments go by position: start, end, cashier, salesman, card. ddlb_ywy holds the
    // cashiers and ddlb_xsy the salesmen, so swapping the two would filter by the wrong person.
    dw_main->retrieve(rt::Value(periodStart()), rt::Value(periodEnd()), chosen(ddlb_ywy->text()),
                      chosen(ddlb_xsy->text()), prefix(sle_hykh->text()));
}

void w_pos_paylist::dw_main_clicked(int row, const QString& dwo)
{
    // A heading is named after its column with "_t" added: a click on billno_t cuts two characters
    // and sorts by "billno A", ascending each time.
    if (dwo.endsWith(QLatin1String("_t"))) {
        dw_main->setSort(dwo.left(dwo.size() - 2) + QStringLiteral(" A"));
        dw_main->sort();
    }
    // A heading click has no row and ends here, leaving the lower grid as it was.
    if (row <= 0)
        return;
    frame::highlightOnly(*dw_main, row);
    dw_det->setTransObject(rt::sqlca());
    dw_det->retrieve(rt::Value(dw_main->getItemString(row, QStringLiteral("billno"))));
}
