#include "business/till/w_pos_hycz_list.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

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
    gb_1 = groupBox(c, "gb_1", 18, 4, 5111, 228);
    makePickers(c);
    st_1 = text(c, "st_1", QStringLiteral("充值日期："), 46, 92, 330, 72, -12);
    rt::setGeometryUnits(dp_start, 380, 80, 500, 92);
    st_2 = text(c, "st_2", QStringLiteral("-"), 892, 92, 40, 72, -12);
    rt::setGeometryUnits(dp_end, 940, 80, 500, 92);
    st_4 = text(c, "st_4", QStringLiteral("卡号："), 1480, 92, 200, 72, -12);
    sle_kh = edit(c, "sle_kh", 1680, 80, 500, 92, -12);
    st_3 = text(c, "st_3", QStringLiteral("经办人："), 2220, 92, 270, 72, -12);
    sle_jbr = edit(c, "sle_jbr", 2490, 80, 460, 92, -12);
    pb_refresh = new rt::PictureButton(QStringLiteral("Preview!"), c);
    pb_refresh->setObjectName(QStringLiteral("pb_refresh"));
    rt::setGeometryUnits(pb_refresh, 2990, 76, 110, 100);
    cb_print = button(c, "cb_print", QStringLiteral("打印(&P)"), 3160, 76, 340, 100);
    cb_export = button(c, "cb_export", QStringLiteral("导出"), 3540, 76, 340, 100);
    cb_exit = button(c, "cb_exit", QStringLiteral("退出"), 3920, 76, 340, 100);
    dw_main->setDataObject(QStringLiteral("dw_pos_hyczjl"));
    rt::setGeometryUnits(dw_main, 18, 248, 5111, 1788);
    dw_main->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_main, row);
    });
    pb_refresh->onClicked = [this] { ue_refresh(); };
    cb_print->onClicked = [this] { printGrid(); };
    cb_export->onClicked = [this] { cb_export_clicked(); };
    cb_exit->onClicked = [this] { rt::close(this); };
    setTabOrder(dp_start, dp_end);
    setTabOrder(dp_end, cb_export);
    setTabOrder(cb_export, sle_kh);
    setTabOrder(sle_kh, pb_refresh);
    setTabOrder(pb_refresh, sle_jbr);
    setTabOrder(sle_jbr, dw_main);
    setTabOrder(dw_main, cb_print);
    setTabOrder(cb_print, cb_exit);
}

void w_pos_hycz_list::ue_refresh()
{
    dw_main->setTransObject(rt::sqlca());
    dw_main->retrieve(rt::Value(periodStart()), rt::Value(periodEnd()), prefix(sle_kh->text()),
                      prefix(sle_jbr->text()));
    dw_main->setFocus(Qt::OtherFocusReason);
}

QString w_pos_hycz_list::exportTitle2() const { return exportTitle2(periodStart(), periodEnd()); }

QString w_pos_hycz_list::exportTitle2(const QDateTime& start, const QDateTime& end)
{
    return QStringLiteral("时间：") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" - ")
        + end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" 收银员：") + gs_username;
}

void w_pos_hycz_list::cb_export_clicked() { exportGrid(QStringLiteral("会员充值记录"), exportTitle2()); }
