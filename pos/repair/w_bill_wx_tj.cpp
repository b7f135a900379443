#include "pos/repair/w_bill_wx_tj.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 18, 0, 5198, 256},
    {Text, "st_rq", "日期：", 78, 104, 219, 76},
    {Date, "dp_start", "", 288, 88, 558, 100, 10},
    {Text, "st_rq2", "-", 869, 104, 105, 76},
    {Date, "dp_end", "", 992, 88, 558, 100, 20},
    {Text, "st_3", "送修人：", 1595, 108, 315, 72},
    {Edit, "sle_kdy", "", 1847, 96, 416, 112, 50},
    {Text, "st_1", "维修员：", 2295, 108, 315, 72},
    {Edit, "sle_wxy", "", 2565, 96, 416, 112, 40},
    {Text, "st_2", "维修项目：", 3026, 124, 384, 72},
    {Edit, "sle_xm", "", 3374, 96, 663, 112, 30},
    {Button, "cb_ok", "查询", 4078, 92, 357, 116, 40},
    {Button, "cb_print", "打印", 4448, 92, 357, 116, 30},
    {Button, "cb_close", "关闭", 4818, 92, 357, 116, 50},
    {Grid, "dw_rpt", "dw_bill_wx_tj", 32, 280, 5189, 1860, 50},
    {Text, "st_shop", "门店：", 78, 284, 219, 76, 0, Hidden},
    {DropDown, "ddlb_shop", "", 288, 268, 800, 100, 45, Hidden},
};

} // namespace

const rt::EventTable<w_bill_wx_tj>& w_bill_wx_tj::userEvents()
{
    static const rt::EventTable<w_bill_wx_tj> table{{"ue_refresh", &w_bill_wx_tj::ue_refresh}};
    return table;
}

w_bill_wx_tj::w_bill_wx_tj()
{
    setTitle(QStringLiteral("维修统计"));
    setFixedSizeUnits(5275, 2272);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    const rt::ControlSet set(this, client(), kControls, {"宋体", 12});
    set.bind("gb_1", gb_1)
        .bind("st_rq", st_rq)
        .bind("dp_start", dp_start)
        .bind("st_rq2", st_rq2)
        .bind("dp_end", dp_end)
        .bind("st_3", st_3)
        .bind("sle_kdy", sle_kdy)
        .bind("st_1", st_1)
        .bind("sle_wxy", sle_wxy)
        .bind("st_2", st_2)
        .bind("sle_xm", sle_xm)
        .bind("cb_ok", cb_ok)
        .bind("cb_print", cb_print)
        .bind("cb_close", cb_close)
        .bind("dw_rpt", dw_rpt)
        .bind("st_shop", st_shop)
        .bind("ddlb_shop", ddlb_shop);
    for (rt::DatePicker* dp : {dp_start, dp_end}) {
        dp->setMinimumDate(QDate(1800, 1, 1));
        dp->setMaximumDate(QDate(2999, 12, 31));
        dp->setCalendarPopup(true);
    }
    // Not the layout's design date: the working month's first day to today.
    bizcore::report::resetPeriod(dp_start, dp_end);
    for (QWidget* t : {static_cast<QWidget*>(st_rq), static_cast<QWidget*>(st_rq2), static_cast<QWidget*>(st_1),
                       static_cast<QWidget*>(st_2), static_cast<QWidget*>(st_3)})
        t->setAttribute(Qt::WA_TranslucentBackground);
    dw_rpt->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_rpt->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cb_ok->onClicked = [this] { ue_refresh(); };
    cb_print->onClicked = [this] { cb_print_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
}

// The shops offered go with the opening's first trip.
void w_bill_wx_tj::openingReads(rt::ReadAhead& ahead) { OfficeShops::readAhead(ahead); }

void w_bill_wx_tj::open()
{
    setTitle(f_lang(title()));
    for (rt::StaticText* t : {st_rq, st_3, st_1, st_2})
        t->setText(f_lang(t->text()));
    for (rt::CommandButton* b : {cb_ok, cb_print, cb_close})
        b->setText(f_lang(b->text()));
    if (m_shops.offer(*st_shop, *ddlb_shop)) {
        // The office's choice of shops is a row of its own under the filters.
        st_shop->setAttribute(Qt::WA_TranslucentBackground);
        rt::setGeometryUnits(gb_1, 18, 0, 5198, 384);
        rt::setGeometryUnits(dw_rpt, 32, 408, 5189, 1732);
        m_select = dw_rpt->dataStore().getSQLSelect();
        ddlb_shop->onSelectionChanged = [this](int) { ue_refresh(); };
    }
}

void w_bill_wx_tj::ue_refresh()
{
    rt::DataStore& ds = dw_rpt->dataStore();
    // The shop's condition is bound into the layout's statement once; the
    // filters are arguments and keep their case. The office's choice binds
    // its shop's anew, and every shop's lines none: the report read holds
    // them to the chain's.
    if (m_shops.offered()) {
        const qint32 shop = m_shops.chosen();
        m_confined = ds.setSQLSelect(m_select) == 1 && (shop == brix::kEveryShop || brix::shopScope(shop).confine(ds));
        m_shops.showShopColumn(ds);
    } else if (!m_confined) {
        m_confined = brix::shopScope().confine(ds);
    }
    if (!m_confined) {
        dw_rpt->reset();
        return;
    }
    dw_rpt->setTransObject(rt::sqlca());
    // On the office's report connection: the standby's where there is one.
    brix::retrieveReport(*dw_rpt, m_shops.chosen(),
                         {rt::Value(periodStart()), rt::Value(periodEnd()), prefix(sle_kdy->text()),
                          prefix(sle_wxy->text()), prefix(sle_xm->text())});
}

void w_bill_wx_tj::cb_print_clicked()
{
    // As the other lists print, one page wide, on the paper named "P"; the
    // preview opens at once and its 打印 asks for the printer.
    bizcore::report::PeriodLine period;
    period.start = bizcore::report::pickerDate(dp_start);
    period.end = bizcore::report::pickerDate(dp_end);
    const QString shop = m_shops.offered() ? m_shops.printedName() : QStringLiteral("店名：") + gv_reguser;
    bizcore::report::printList(dw_rpt->dataStore(), title(), period.text() + QStringLiteral("  ") + shop,
                               QStringLiteral("P"), false);
}

} // namespace pos
