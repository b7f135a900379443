/*
 * Three till windows that query ShopDataService and show the rows in grids: cash movements of a
 * period, the current user's open takings, and past handovers with their takings. The constructors
 * lay out controls from the row tables, bind them to members and hook up the buttons; open then
 * prepares the data, and ue_refresh reruns the query. The first two windows query as soon as they
 * open. The handover window only fills its drop-downs then, and its lower grid follows the row
 * clicked in the upper one, through chooseHandover. The shop chosen in m_shops decides where its
 * cashiers and handovers are read.
 */
#include "pos/cash/cash_lists.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "pos/cash/cash_parts.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/message.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

namespace pos {

namespace {

using namespace rt::ctl;

// 16711680 is 255 * 65536: the blue part sits in the highest of the three colour bytes, not the
// lowest.
constexpr qint64 kBlue = 16711680;

// A list of the drawer: fixed size, the grid below a strip of 228.
void frameList(bizcore::TillReport* w, const QString& title, rt::DataWindow* grid)
{
    bizcore::tillui::frameDialog(w, title, 4347, 2124);
    cash::highlightOnClick(grid);
}

// The grid starts at 248, just below the group box, which ends at 4 + 228 = 232; a taller strip
// means moving the grid too.
const rt::ControlRow kXjcrList[] = {
    {Group, "gb_1", "", 18, 4, 4293, 228, 0, NoFocus},
    {Text, "st_1", "日期：", 46, 96, 220, 80},
    {Text, "st_2", "至", 800, 96, 80, 80, 0, AlignCenter},
    {Button, "cb_ok", "查询", 1500, 72, 400, 128, 30},
    {Button, "cb_close", "关闭", 1950, 72, 400, 128, 40},
    {Date, "dp_start", "", 220, 80, 560, 116},
    {Date, "dp_end", "", 890, 80, 560, 116},
    {Grid, "dw_main", "dw_pos_xjcr_list", 18, 248, 4293, 1760},
};

const rt::ControlRow kCaseList[] = {
    {Group, "gb_1", "", 18, 4, 4293, 228, 0, NoFocus},
    {Button, "cb_ok", "查询", 60, 72, 400, 128, 10},
    {Button, "cb_export", "导出", 500, 72, 400, 128, 20},
    {Button, "cb_close", "关闭", 940, 72, 400, 128, 30},
    // No period here: every open payment counts.
    {Date, "dp_start", "", 0, 0, 0, 0, 0, Hidden},
    {Date, "dp_end", "", 0, 0, 0, 0, 0, Hidden},
    {Grid, "dw_main", "dw_pos_case_list", 18, 248, 4293, 1760},
};

// The shop label and drop-down start hidden and are handed to m_shops.offer in open. The upper
// grid ends at 252 + 744 = 996 and the lower one starts at 1028; the lower one's height of 1020 is
// only a starting value, since resize works it out again.
const rt::ControlRow kAccendRpt[] = {
    {Group, "gb_1", "", 18, 4, 5422, 228, 0, NoFocus, 12, "Tahoma"},
    {Text, "st_1", "日期：", 32, 96, 247, 80, 0, 0, 12, "Tahoma"},
    {Text, "st_2", "-", 805, 96, 82, 80, 0, AlignCenter, 12, "Tahoma"},
    {Text, "st_4", "收银员：", 1513, 100, 293, 84},
    {DropDown, "ddlb_ywy", "", 1783, 92, 562, 100, 30},
    {Text, "st_shop", "门店：", 2400, 100, 260, 84, 0, Hidden},
    {DropDown, "ddlb_shop", "", 2670, 92, 800, 100, 35, Hidden},
    {Text, "st_refresh", "查询", 3913, 104, 288, 80, 0, LinkLook, 0, nullptr, 400, kBlue},
    {Text, "st_print", "报表打印", 4219, 104, 361, 80, 0, LinkLook, 0, nullptr, 400, kBlue},
    {Text, "st_export", "导出报表", 4617, 104, 361, 80, 0, LinkLook, 0, nullptr, 400, kBlue},
    {Date, "dp_start", "", 229, 80, 576, 116},
    {Date, "dp_end", "", 882, 80, 576, 116},
    {Grid, "dw_main", "dw_user_account_date", 23, 252, 5371, 744},
    {Grid, "dw_det", "dw_pos_paylist_print", 23, 1028, 5371, 1020},
};

// A null amount counts as zero, so a handover without a figure shows 0.00 in the summary rather
// than a gap.
QString money(const rt::Value& v) { return cash::money(v.isNull() ? rt::Decimal(0) : v.toDecimal(), "########0.00"); }

} // namespace

// Ties the event name to the method, so raising ue_refresh by name runs the same code as the query
// button. The table is a static local: built on the first call and shared by all windows of this
// class.
const rt::EventTable<w_pos_xjcr_list>& w_pos_xjcr_list::userEvents()
{
    static const rt::EventTable<w_pos_xjcr_list> table{{"ue_refresh", &w_pos_xjcr_list::ue_refresh}};
    return table;
}

w_pos_xjcr_list::w_pos_xjcr_list()
{
    QWidget* c = client();
    // The binding has to come before frameList and the click handlers below, which use dw_main,
    // cb_ok and cb_close through the bound members.
    rt::ControlSet(this, c, kXjcrList, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main);
    useTableControls();
    frameList(this, QStringLiteral("中途出入记录"), dw_main);
    m_followers.clear();
    cb_ok->onClicked = [this] { ue_refresh(); };
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_pos_xjcr_list::open()
{
    // A caller may pass an st_movements object with flag and period, or just a string with the
    // flag. In the second case the date fields are left as they are.
    if (const st_movements* m = rt::message().object<st_movements>()) {
        is_payflag = m->payflag;
        dp_start->setValue(QDateTime(m->from, QTime(0, 0)));
        dp_end->setValue(QDateTime(m->to, QTime(0, 0)));
    } else {
        const rt::Value parm = rt::message().stringParm;
        // A null parameter becomes an empty string, which ue_refresh turns into flag 0.
        is_payflag = parm.isNull() ? QString() : parm.toString();
    }
    ue_refresh();
}

void w_pos_xjcr_list::ue_refresh()
{
    // Empty gives 0, "1" gives 1 and any other text gives 2, so "0" is 2 and not the same as no
    // flag.
    const int flag = is_payflag.isEmpty() ? 0 : is_payflag == QLatin1String("1") ? 1 : 2;
    cash::load(dw_main->dataStore(), ShopDataService().cashMovements(periodStart(), periodEnd(), flag));
}

const rt::EventTable<w_pos_case_list>& w_pos_case_list::userEvents()
{
    static const rt::EventTable<w_pos_case_list> table{{"ue_refresh", &w_pos_case_list::ue_refresh}};
    return table;
}

w_pos_case_list::w_pos_case_list()
{
    QWidget* c = client();
    rt::ControlSet(this, c, kCaseList, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("cb_ok", cb_ok)
        .bind("cb_export", cb_export)
        .bind("cb_close", cb_close)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main);
    useTableControls();
    frameList(this, QStringLiteral("本期交易现金"), dw_main);
    m_followers.clear();
    cb_ok->onClicked = [this] { ue_refresh(); };
    cb_export->onClicked = [this] { exportGrid(QStringLiteral("本期现金收入清单"), QString()); };
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_pos_case_list::openingReads(rt::ReadAhead& ahead)
{
    // Uses the same gs_username as ue_refresh; the two must stay alike, or the query read ahead is
    // not the one the opening needs.
    const rt::Transaction::Query q = ShopDataService::openTakingsQuery(gs_username);
    ahead.add(q.sql, q.params);
}

void w_pos_case_list::open() { ue_refresh(); }

void w_pos_case_list::ue_refresh() { cash::load(dw_main->dataStore(), ShopDataService().openTakings(gs_username)); }

const rt::EventTable<w_pos_accend_rpt>& w_pos_accend_rpt::userEvents()
{
    static const rt::EventTable<w_pos_accend_rpt> table{{"ue_refresh", &w_pos_accend_rpt::ue_refresh}};
    return table;
}

w_pos_accend_rpt::w_pos_accend_rpt()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("营业报表查询"), 5458, 2176);
    QWidget* c = client();
    rt::ControlSet(this, c, kAccendRpt, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("st_4", st_4)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("st_shop", st_shop)
        .bind("ddlb_shop", ddlb_shop)
        .bind("st_refresh", st_refresh)
        .bind("st_print", st_print)
        .bind("st_export", st_export)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main)
        .bind("dw_det", dw_det);
    useTableControls();
    m_followers << dw_det;
    dw_main->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { chooseHandover(row); });
    cash::highlightOnClick(dw_det);
    st_refresh->onClicked = [this] { ue_refresh(); };
    st_print->onClicked = [this] { st_print_clicked(); };
    st_export->onClicked = [this] { st_export_clicked(); };
}

// The shops offered, and an administrator's cashiers, go with the
// opening's first trip.
void w_pos_accend_rpt::openingReads(rt::ReadAhead& ahead)
{
    OfficeShops::readAhead(ahead);
    // The same login test as in fillCashiers, which reads the cashiers for this login alone;
    // others would fetch a list they never use.
    if (gs_userid == QLatin1String("admin"))
        ShopDataService(m_shops.chosen()).cashiersAhead(ahead);
}

void w_pos_accend_rpt::open()
{
    dw_det->dataStore().modify(QStringLiteral("rem.visible=1 rem_t.visible=1"));
    // The handler is attached after offer has filled the drop-down, so a selection made while
    // filling does not start a refresh.
    if (m_shops.offer(*st_shop, *ddlb_shop))
        ddlb_shop->onSelectionChanged = [this](int) { ddlb_shop_selectionchanged(); };
    fillCashiers();
}

void w_pos_accend_rpt::ddlb_shop_selectionchanged()
{
    // Comes before ue_refresh, which filters by the text of ddlb_ywy: the old shop's cashier must
    // be gone from the list by then.
    fillCashiers();
    // The takings shown were a shop's no longer chosen: their date, summary
    // and shop's name go with them.
    dw_det->reset();
    rt::DataStore& takings = dw_det->dataStore();
    bizcore::report::setLayoutText(takings, QStringLiteral("t_date"), QString());
    bizcore::report::setLayoutText(takings, QStringLiteral("t_rem"), QString());
    // chooseHandover makes t_shop visible again with the next handover picked.
    takings.modify(QStringLiteral("t_shop.visible=0"));
    ue_refresh();
}

void w_pos_accend_rpt::fillCashiers()
{
    m_shops.showShopColumn(dw_main->dataStore());
    ddlb_ywy->reset();
    // The one who may see every cashier's handovers is known by login id.
    if (gs_userid == QLatin1String("admin")) {
        // The blank entry comes first and is selected at the end, so an administrator starts with
        // an empty cashier name passed to handovers.
        ddlb_ywy->addItem(QString());
        ddlb_ywy->addItem(QStringLiteral("admin"));
        const Rows names = ShopDataService(m_shops.chosen()).cashiers();
        // A failed read is reported but does not end the method: the blank entry and admin are
        // already in the list, and the selection below still happens.
        if (!names.ok)
            cash::tell(ShopDataService::readFailedText(names.error));
        for (int i = 1; i <= names.count(); ++i) {
            const QString name = names.value(i, QStringLiteral("UserName")).toString();
            // Items count from 1, so a result of 0 or less means not found. This keeps a name that
            // comes twice, or admin among the rows, from being listed again.
            if (ddlb_ywy->findItem(name) <= 0)
                ddlb_ywy->addItem(name);
        }
    } else {
        // Other logins get their own name as the one choice, which limits ue_refresh to their own
        // handovers.
        ddlb_ywy->addItem(gs_username);
    }
    ddlb_ywy->selectItem(1);
}

void w_pos_accend_rpt::resize(int sizeType, int newWidth, int newHeight)
{
    // The base class goes first, because the geometry read below must be what it leaves behind.
    bizcore::TillReport::resize(sizeType, newWidth, newHeight);
    const QRect takings = rt::geometryUnits(dw_det);
    // The lower grid gets the height left over. With a strip of 228 and an upper grid of 744, a
    // window height of 2176 gives 2176 - 228 - 744 - 300 = 904; below 1272 the result would be
    // negative and is held at 0.
    rt::resizeUnits(
        dw_det, takings.width(),
        std::max(0, newHeight - rt::geometryUnits(gb_1).height() - rt::geometryUnits(dw_main).height() - 300));
}

void w_pos_accend_rpt::ue_refresh()
{
    cash::load(dw_main->dataStore(),
               ShopDataService(m_shops.chosen()).handovers(periodStart(), periodEnd(), ddlb_ywy->text().trimmed()));
    dw_main->setFocus(Qt::OtherFocusReason);
}

void w_pos_accend_rpt::chooseHandover(int row)
{
    // Rows count from 1; a click that hits no row must not reach getItem.
    if (row <= 0 || row > dw_main->rowCount())
        return;
    frame::highlightOnly(*dw_main, row);
    rt::DataStore& h = dw_main->dataStore();
    // The handover's moment is the key for its takings, so it is passed on with its time; only the
    // heading t_date is cut to the day.
    const QDateTime at = h.getItem(row, QStringLiteral("ndate")).toDateTime();
    auto figure = [&](const char* column) { return money(h.getItem(row, QString::fromLatin1(column))); };
    const QString summary = QStringLiteral("上期余额：") + figure("premoney") + QStringLiteral(" 本期现金：")
        + figure("cash") + QStringLiteral(" 中途入款：") + figure("inmoney") + QStringLiteral(" 中途出款：")
        + figure("outmoney") + QStringLiteral(" 本期缴款：") + figure("submitmoney") + QStringLiteral(" 余额：")
        + figure("balance");
    // The takings are the handover's own shop's: every shop closes at its own moments.
    const qint32 shop = m_shops.rowShop(h, row);
    // Uses the row's shop and not the chosen one, unlike ue_refresh.
    cash::load(dw_det->dataStore(), ShopDataService(shop).handoverTakings(at));
    bizcore::report::setLayoutText(dw_det->dataStore(), QStringLiteral("t_date"),
                                   at.date().toString(QStringLiteral("yyyy-MM-dd")));
    bizcore::report::setLayoutText(dw_det->dataStore(), QStringLiteral("t_rem"), summary);
    // The label becomes part of a modify expression, so it is quoted: a quote mark in a shop's
    // name would otherwise end the text early.
    if (m_shops.offered())
        dw_det->dataStore().modify(QStringLiteral("t_shop.visible=1 t_shop.text=")
                                   + rt::quoteLiteral(QStringLiteral("店名：") + m_shops.labelOf(shop)));
}

void w_pos_accend_rpt::st_print_clicked()
{
    // With no takings loaded the click does nothing.
    if (dw_det->rowCount() > 0)
        bizcore::report::printReport(dw_det->dataStore(), QString(), false);
}

void w_pos_accend_rpt::st_export_clicked()
{
    // A title counts only while its visible property reads "1"; a hidden one is exported as an
    // empty string, so the file carries the headings the screen shows.
    auto shownTitle = [this](const char* name) {
        const QString object = QString::fromLatin1(name);
        return dw_det->dataStore().describe(object + QStringLiteral(".visible")) == QLatin1String("1")
            ? bizcore::report::layoutText(dw_det->dataStore(), object)
            : QString();
    };
    bizcore::report::exportReport(*dw_det, shownTitle("t_title"), shownTitle("t_title2"));
}

} // namespace pos
