/*
 * Shows one customer's account on a sheet whose left half holds deliveries summed by month and
 * whose right half holds the single receipts. A customer is taken by typing in the name box or by
 * the picker button; either way the code lands in the hidden sle_cust_id, from which the refresh
 * reads it. The refresh runs two queries into stores without a control and copies their rows side
 * by side into the visible grid. Where there are shops to choose from, the customer list and both
 * queries are narrowed to the chosen one. open() has to run first, since it keeps the unnarrowed
 * SELECT texts that each narrowing starts from.
 */
#include "business/reports/w_rpt_dzd_hkdz.h"

#include "business/accounts/partner_search.h"
#include "business/reports/report_base.h"
#include "business/stock/till_sales.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/f_print.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>

namespace bizcore {

namespace {
const QString kCust = QStringLiteral("客户：");
}

w_rpt_dzd_hkdz::w_rpt_dzd_hkdz()
{
    setTitle(QStringLiteral("货款对账单"));
    setFixedSizeUnits(3740, 2300);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    dw_fh.setDataObject(QStringLiteral("dw_rpt_dzd_fh"));
    dw_sk.setDataObject(QStringLiteral("dw_rpt_dzd_sk"));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 18, 0, 3685, 180},
        {Text, "st_1", "客户：", 50, 64, 210, 76, 0, AlignRight},
        {Edit, "sle_cust", "", 265, 52, 800, 100, 10, SelectOnFocus},
        {PictureButton, "pb_1", "Preview!", 1075, 56, 110, 96, 20},
        {Edit, "sle_cust_id", "", 1200, 52, 400, 100, 0, Hidden},
        {Text, "st_shop", "门店：", 1620, 64, 200, 76, 0, AlignRight},
        {DropDown, "ddlb_shop", "", 1830, 52, 560, 100, 25},
        {Button, "cb_refresh", "刷新(&R)", 2430, 48, 370, 108, 30},
        {Button, "cb_print", "打印(&P)", 2830, 48, 370, 108, 40},
        {Button, "cb_close", "关闭(&C)", 3230, 48, 370, 108, 50},
        {Grid, "dw_dz", "dw_rpt_dzd_hkdz", 18, 196, 3685, 2040, 60},
        {Grid, "dw_cust", "dw_cust", 0, 0, 0, 0, 0, Hidden | NoFocus},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("sle_cust", sle_cust)
        .bind("pb_1", pb_1)
        .bind("sle_cust_id", sle_cust_id)
        .bind("st_shop", st_shop)
        .bind("ddlb_shop", ddlb_shop)
        .bind("cb_refresh", cb_refresh)
        .bind("cb_print", cb_print)
        .bind("cb_close", cb_close)
        .bind("dw_dz", dw_dz)
        .bind("dw_cust", dw_cust);

    PartnerSearch::Kind customers = PartnerSearch::customers();
    customers.emptyOnNoMatch = true;
    customers.noMatchMessage = QStringLiteral("系统中没有该客户的资料！");
    // The search gets the hidden list and both boxes by reference or pointer, so it can be made no
    // earlier than the binding above.
    custSearch = std::make_unique<PartnerSearch>(customers, *dw_cust, *sle_cust, sle_cust_id);

    sle_cust->onKey = [this](int key, int flags) { ue_key(key, flags); };
    pb_1->onClicked = [this] { pb_1_clicked(); };
    cb_refresh->onClicked = [this] { cb_refresh_clicked(); };
    cb_print->onClicked = [this] { cb_print_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
    // Both stay hidden until open() finds shops to offer.
    st_shop->setVisible(false);
    ddlb_shop->setVisible(false);
}

w_rpt_dzd_hkdz::~w_rpt_dzd_hkdz() = default;

void w_rpt_dzd_hkdz::open()
{
    setTitle(f_lang(title()));
    // Kept before any shop condition is added, in the order customers, deliveries, receipts;
    // loadCustomers() and shopOnly() pick them by these positions.
    m_selects = {dw_cust->dataStore().getSQLSelect(), dw_fh.getSQLSelect(), dw_sk.getSQLSelect()};
    m_shops = report::officeShops();
    if (!m_shops.isEmpty())
        m_shops.removeFirst(); // 全部门店: one sheet is one shop's customer
    // The change handler is set after the list is filled, so filling it cannot set off a reload;
    // the first load is the plain call below.
    if (report::fillShopChoice(*ddlb_shop, m_shops)) {
        st_shop->setText(f_lang(st_shop->text()));
        st_shop->setVisible(true);
        ddlb_shop->setVisible(true);
        // Another shop's customers: the one taken was the other shop's.
        ddlb_shop->onSelectionChanged = [this](int) {
            loadCustomers();
            forget();
        };
    }
    loadCustomers();
    report::setLayoutText(dw_dz->dataStore(), QStringLiteral("t_title"), gv_reguser);
}

// The list counts from 1 and m_shops from 0: with the second entry chosen, at is 2 and the key
// comes from m_shops.at(1). No shops, or nothing selected, gives 0.
qint32 w_rpt_dzd_hkdz::chosenShop() const
{
    const int at = ddlb_shop->selectedIndex();
    return m_shops.isEmpty() || at < 1 ? 0 : m_shops.at(at - 1).key;
}

void w_rpt_dzd_hkdz::shopOnly(rt::DataStore& ds, const QString& select) const
{
    // The office's read of a shop shows the chain's own rows beside the
    // shop's: a customer's code and its notes are the chosen shop's alone.
    int marks = 0;
    // confineEach reports in marks how many places of the new text wait for the shop, and the
    // argument list repeats the shop's id text that many times: with marks = 2 it holds the same
    // id twice. The two counts must agree.
    const QString sql = brix::shopScope(chosenShop()).confineEach(select, &marks);
    ds.setSQLSelect(sql, QList<rt::Value>(marks, rt::Value(brix::regIdText(chosenShop()))));
}

void w_rpt_dzd_hkdz::loadCustomers()
{
    dw_cust->setTransObject(rt::sqlca());
    if (!m_shops.isEmpty()) {
        rt::DataStore& customers = dw_cust->dataStore();
        // The kept text goes back in first; otherwise a second choice of shop would add its
        // condition to the one of the first, and the list would have to match both.
        customers.setSQLSelect(m_selects.value(0));
        brix::shopScope(chosenShop()).confine(customers);
    }
    // A named object, so that it lives until the retrieve below is done.
    const brix::ReportRead read(chosenShop());
    dw_cust->retrieve();
}

QString w_rpt_dzd_hkdz::customerLine() const
{
    QString line = kCust + sle_cust->text();
    if (!m_shops.isEmpty())
        line += QStringLiteral("  门店：") + ddlb_shop->text();
    return line;
}

// The last second of today, to suit the queries' "NDate <= :ldt_End": a note of today at 18:30 is
// in, one dated tomorrow at 00:00:00 is out.
QDateTime w_rpt_dzd_hkdz::sheetEnd() { return QDateTime(rt::now().date(), QTime(23, 59, 59)); }

// Months run oldest first and have no lower bound, so the whole history is summed. A note with
// IsPos 1 and QkMoney 0 is left out, one with IsPos 1 and QkMoney 50 counts, and a note with IsPos
// 0 or null counts whatever its QkMoney. Cancelled notes are left out.
QString w_rpt_dzd_hkdz::deliveriesSql()
{
    // A cash till sale leaves the account as it was: no month shows it.
    return QStringLiteral("SELECT year(b.NDate) AS NYear, month(b.NDate) AS NMonth, COUNT(*) AS Hds, SUM(%1) AS "
                          "SumMoney FROM T_Bill b WHERE b.CustID = :ls_CustID AND COALESCE(b.IsCancel, 0) = 0 AND "
                          "b.NDate <= :ldt_End AND (COALESCE(b.IsPos, 0) <> 1 OR COALESCE(b.QkMoney, 0) <> 0) "
                          "GROUP BY year(b.NDate), month(b.NDate) ORDER BY year(b.NDate), month(b.NDate)")
        .arg(tillsale::due(QStringLiteral("b")));
}

// Joins two sources of receipts: payment records (Kind 1) and the amounts paid on the notes
// themselves (Kind 0), where a note with nothing paid gives no row. The ORDER BY goes by column
// position, so both halves must keep the same column order: newest date first, on equal dates
// payment records before notes, then the higher IID.
QString w_rpt_dzd_hkdz::paymentsSql()
{
    const QString paid = tillsale::paidOnNote(QStringLiteral("b"));
    return QStringLiteral("SELECT p.NDate AS NDate, p.LinkMan AS LinkMan, p.PayTypeName AS PayTypeName, "
                          "COALESCE(p.PayMoney, 0) AS PayMoney, 1 AS Kind, p.IID AS Iid FROM T_BillOutPay p WHERE "
                          "p.CustID = :ls_CustID AND p.NDate <= :ldt_End AND %1 UNION ALL SELECT b.NDate, b.LinkMan, "
                          "b.PayTypeName, %2, 0, b.IID FROM T_Bill b WHERE b.CustID = :ls_CustID AND "
                          "COALESCE(b.IsCancel, 0) = 0 AND b.NDate <= :ldt_End AND %2 <> 0 ORDER BY 1 DESC, 5 DESC, "
                          "6 DESC")
        .arg(tillsale::isCustomerPayment(QStringLiteral("p")), paid);
}

void w_rpt_dzd_hkdz::ue_key(int key, int)
{
    // 13 is the plain carriage return code, which differs from both Qt key values.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != 13)
        return;
    if (custSearch->search()) {
        cb_refresh_clicked();
        sle_cust->setFocus();
        return;
    }
    forget();
    sle_cust->setFocus();
}

// An empty choice and a code that the loaded list does not hold end alike: the customer is
// forgotten and the sheet emptied.
void w_rpt_dzd_hkdz::pb_1_clicked()
{
    const QString code = custSearch->choose(QString());
    if (!code.isEmpty()) {
        dw_cust->setFilter(QStringLiteral("CustID = ") + rt::quoteLiteral(code));
        dw_cust->filter();
        if (dw_cust->rowCount() >= 1) {
            take(1);
            cb_refresh_clicked();
            return;
        }
    }
    forget();
    sle_cust->setFocus();
}

// Row counts from 1 and must exist. Both boxes are filled before a refresh, which takes the code
// from one and the heading's name from the other.
void w_rpt_dzd_hkdz::take(int row)
{
    sle_cust_id->setText(dw_cust->getItemString(row, QStringLiteral("CustID")));
    sle_cust->setText(dw_cust->getItemString(row, QStringLiteral("CustName")));
}

void w_rpt_dzd_hkdz::forget()
{
    // Cleared first, because customerLine() below reads the name box as it then stands.
    custSearch->clear();
    dw_dz->reset();
    report::setLayoutText(dw_dz->dataStore(), QStringLiteral("t_cust"), customerLine());
}

void w_rpt_dzd_hkdz::cb_refresh_clicked()
{
    const rt::Value code(sle_cust_id->text());
    rt::DataStore& sheet = dw_dz->dataStore();
    report::setLayoutText(sheet, QStringLiteral("t_cust"), customerLine());
    dw_dz->setRedraw(false);
    // Emptied before the queries run, so a failed read leaves an empty sheet and not the rows of
    // the customer before.
    dw_dz->reset();
    const rt::Value end(sheetEnd());
    QString failed;
    bool ok = true;
    {
        if (!m_shops.isEmpty()) {
            shopOnly(dw_fh, m_selects.value(1));
            shopOnly(dw_sk, m_selects.value(2));
        }
        // Spans both retrieves and ends with this block, before a message box can hold things up.
        const brix::ReportRead read(chosenShop());
        for (rt::DataStore* ds : {&dw_fh, &dw_sk}) {
            ds->setTransObject(rt::sqlca());
            if (ds->retrieve(code, end) < 0) {
                ok = false;
                failed = ds->lastError();
                break;
            }
        }
    }
    if (!ok) {
        // Drawing was switched off above, so this early way out has to switch it on again.
        dw_dz->setRedraw(true);
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + failed, rt::Icon::Exclamation);
        return;
    }
    auto number = [](const rt::Value& v) { return v.isNull() ? qint64(0) : v.toLong(); };
    auto money = [](const rt::Value& v) { return v.isNull() ? rt::Value(rt::Decimal(0)) : rt::Value(v.toDecimal()); };
    auto text = [](const rt::Value& v) { return v.isNull() ? QString() : v.toString(); };
    const int months = dw_fh.rowCount(), receipts = dw_sk.rowCount();
    // The halves are paired by position alone, and a row's month has nothing to do with its
    // receipt. With 3 months and 5 receipts there are 5 rows; rows 4 and 5 get zeros in the month
    // half. With more months than receipts the right half gets empty texts and a zero amount.
    for (int i = 1; i <= std::max(months, receipts); ++i) {
        const int r = sheet.insertRow(0);
        const bool month = i <= months, receipt = i <= receipts;
        sheet.setItem(r, QStringLiteral("nyear"), month ? number(dw_fh.getItem(i, QStringLiteral("nyear"))) : 0);
        sheet.setItem(r, QStringLiteral("nmonth"), month ? number(dw_fh.getItem(i, QStringLiteral("nmonth"))) : 0);
        sheet.setItem(r, QStringLiteral("hds"), month ? number(dw_fh.getItem(i, QStringLiteral("hds"))) : 0);
        sheet.setItem(r, QStringLiteral("fhje"),
                      month ? money(dw_fh.getItem(i, QStringLiteral("summoney"))) : rt::Value(rt::Decimal(0)));
        // A missing receipt and a receipt without a date both come out as null here, and so as an
        // empty cell.
        const rt::Value day = receipt ? dw_sk.getItem(i, QStringLiteral("ndate")) : rt::Value();
        sheet.setItem(r, QStringLiteral("ndate"), day.isNull() ? QString() : day.toDateTime().toString(u"yyyy-MM-dd"));
        // The sheet's text cells hold 20 characters; a longer name is cut.
        sheet.setItem(r, QStringLiteral("fkr"),
                      receipt ? text(dw_sk.getItem(i, QStringLiteral("linkman"))).left(20) : QString());
        sheet.setItem(r, QStringLiteral("fkfs"),
                      receipt ? text(dw_sk.getItem(i, QStringLiteral("paytypename"))).left(20) : QString());
        sheet.setItem(r, QStringLiteral("fkje"),
                      receipt ? money(dw_sk.getItem(i, QStringLiteral("paymoney"))) : rt::Value(rt::Decimal(0)));
    }
    dw_dz->acceptText();
    dw_dz->setRedraw(true);
}

void w_rpt_dzd_hkdz::cb_print_clicked()
{
    rt::DataStore& sheet = dw_dz->dataStore();
    // The printer set up here takes this job alone; Cancel prints nothing.
    DataStorePrintGrid grid(sheet);
    if (askJobPrinter(grid) == 0)
        return;
    // Takes the grid's own store as the last refresh left it; nothing is queried again here.
    f_printview(rt::Value(QString()), sheet);
}

void register_w_rpt_dzd_hkdz(rt::Registrar& r) { r.window<w_rpt_dzd_hkdz>(QStringLiteral("w_rpt_dzd_hkdz")); }

} // namespace bizcore
