#include "business/till/w_pos_paylist.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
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
    gb_1 = groupBox(c, "gb_1", 18, 4, 5408, 228);
    makePickers(c);
    st_1 = text(c, "st_1", QStringLiteral("日期："), 46, 92, 200, 72, -12);
    rt::setGeometryUnits(dp_start, 250, 80, 500, 92);
    st_2 = text(c, "st_2", QStringLiteral("-"), 762, 92, 40, 72, -12);
    rt::setGeometryUnits(dp_end, 810, 80, 500, 92);
    st_3 = text(c, "st_3", QStringLiteral("会员卡号："), 1350, 92, 330, 72, -12);
    sle_hykh = edit(c, "sle_hykh", 1680, 80, 460, 92, -12);
    st_6 = text(c, "st_6", QStringLiteral("营业员："), 2180, 92, 270, 72, -12);
    ddlb_xsy = new rt::DropDownListBox(c);
    ddlb_xsy->setObjectName(QStringLiteral("ddlb_xsy"));
    rt::setGeometryUnits(ddlb_xsy, 2450, 80, 460, 92);
    st_4 = text(c, "st_4", QStringLiteral("收银员："), 2950, 92, 270, 72, -12);
    ddlb_ywy = new rt::DropDownListBox(c);
    ddlb_ywy->setObjectName(QStringLiteral("ddlb_ywy"));
    rt::setGeometryUnits(ddlb_ywy, 3220, 80, 460, 92);
    for (auto* l : {ddlb_xsy, ddlb_ywy})
        rt::setControlFont(l, QStringLiteral("宋体"), -12);
    st_refresh = text(c, "st_refresh", QStringLiteral("查询"), 3740, 92, 160, 72, -12);
    st_refresh->setLinkLook(true);
    dw_main->setDataObject(QStringLiteral("dw_pos_paylist"));
    rt::setGeometryUnits(dw_main, 18, 248, 5408, 1480);
    dw_det = new rt::DataWindow(c);
    dw_det->setObjectName(QStringLiteral("dw_det"));
    dw_det->setDataObject(QStringLiteral("dw_pos_paylist_det"));
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_det, 18, 1728, 5408, 340);
    m_followers << dw_det;
    m_fillsHeight = dw_det;
    st_refresh->onClicked = [this] { ue_refresh(); };
    dw_main->on(QStringLiteral("clicked"),
                [this](int, int, int row, const QString& dwo) { dw_main_clicked(row, dwo); });
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_det, row);
    });
    setWindowState(Qt::WindowMaximized);
}

void w_pos_paylist::open()
{
    QString m = QStringLiteral("ph_t.text=") + rt::quoteLiteral(gv_phname) + QStringLiteral(" size_t.text=")
        + rt::quoteLiteral(gv_sizename) + QStringLiteral(" rem.visible=1 rem_t.visible=1");
    if (gv_phname == QStringLiteral("串号"))
        m += QStringLiteral(" ph.visible=1 ph_t.visible=1");
    dw_det->modify(m);
    fillNames(*ddlb_xsy, Names::Salesmen);
    fillNames(*ddlb_ywy, Names::Cashiers);
}

void w_pos_paylist::ue_refresh()
{
    dw_main->setTransObject(rt::sqlca());
    dw_main->retrieve(rt::Value(periodStart()), rt::Value(periodEnd()), chosen(ddlb_ywy->text()),
                      chosen(ddlb_xsy->text()), prefix(sle_hykh->text()));
}

void w_pos_paylist::dw_main_clicked(int row, const QString& dwo)
{
    if (dwo.endsWith(QLatin1String("_t"))) {
        dw_main->setSort(dwo.left(dwo.size() - 2) + QStringLiteral(" A"));
        dw_main->sort();
    }
    if (row <= 0)
        return;
    frame::highlightOnly(*dw_main, row);
    dw_det->setTransObject(rt::sqlca());
    dw_det->retrieve(rt::Value(dw_main->getItemString(row, QStringLiteral("billno"))));
}
