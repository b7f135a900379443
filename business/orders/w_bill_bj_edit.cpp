#include "business/orders/w_bill_bj_edit.h"

#include "business/documents/document_saved.h"
#include "business/orders/quotation_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

const rt::EventTable<w_bill_bj_edit>& w_bill_bj_edit::userEvents()
{
    static const rt::EventTable<w_bill_bj_edit> table{
        {"ue_new", &w_bill_bj_edit::ue_new},     {"ue_save", &w_bill_bj_edit::ue_save},
        {"ue_del", &w_bill_bj_edit::ue_del},     {"ue_print", &w_bill_bj_edit::ue_print},
        {"ue_close", &w_bill_bj_edit::ue_close},
    };
    return table;
}

bizcore::LineEntrySpec w_bill_bj_edit::lineEntry()
{
    const Value empty{QString()}, zero{Decimal(0)};
    bizcore::LineEntrySpec s;
    // A code found nowhere stays in its line; what the line held of another
    // product goes.
    s.missed = {{"productname", empty}, {"gg", empty},   {"unit", empty},    {"amount", zero},
                {"inprice", zero},      {"price", zero}, {"billmoney", zero}};
    // A pick cancelled keeps the line and the code typed into it.
    s.fillColumns = {"productid", "productname", "gg", "unit", "amount", "bzs", "inprice", "price", "zk", "billmoney"};
    s.appendFurtherItems = true;
    s.backToEnteredLine = true;
    s.scanStaysInCode = true;
    s.scanColumns = {"productid", "productname", "gg", "unit", "amount", "inprice", "price", "zk", "billmoney"};
    s.scanPricedAsTyped = true;
    // Stock rows of every store, of the chosen product only.
    s.exactStockRows = true;
    s.emptyCodeDropped = true;
    return s;
}

bizcore::DocumentSpec w_bill_bj_edit::quotationSpec()
{
    bizcore::DocumentSpec s;
    s.headTable = QStringLiteral("T_Bill_Bj");
    s.lineTable = QStringLiteral("T_BillBjDetail");
    s.numbers = bizcore::NumberRule::quotation();
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    // The price last quoted to the customer, newest first, whatever its batch.
    s.lastPriceAlways = true;
    s.lastPriceByBatch = false;
    s.codeFromStart = true;
    s.lines = lineEntry();
    s.navigateLines = true;
    s.salesmanEmpty = true;
    return s;
}

namespace {

using namespace rt::ctl;

constexpr unsigned kCaption = AlignRight;
constexpr unsigned kEntry = SelectOnFocus;
constexpr unsigned kMoney = SelectOnFocus | AllowNegative;

const rt::ControlRow kHead[] = {
    {Line, "ln_1", "", 0, 100, 4219, 8},
    {Text, "suppid_t", "客户编码：", 5, 152, 400, 64, 0, kCaption},
    {Edit, "sle_cust", "", 411, 140, 471, 88, 10, kEntry},
    {PictureButton, "pb_search", "Preview!", 887, 140, 110, 92, 20},
    {Text, "suppname_t", "客户名称：", 1030, 152, 390, 64, 0, kCaption},
    {Edit, "sle_custname", "", 1422, 140, 1582, 88, 30, kEntry},
    {Text, "billno_t", "NO：", 3058, 152, 366, 64, 0, kCaption},
    {Edit, "sle_showno", "", 3429, 140, 690, 88, 0, kEntry | DisplayOnly},
    {Text, "senddate_t", "报价日期：", 5, 276, 400, 64, 0, kCaption},
    {Date, "dp_date", "", 411, 264, 581, 96, 40},
    {Text, "salesmanname_t", "经办人：", 1030, 276, 390, 64, 0, kCaption},
    {DropDown, "ddlb_ywy", "", 1422, 264, 590, 92, 50},
    {Text, "rem_t", "备 注：", 2030, 276, 390, 64, 0, kCaption},
    {Edit, "sle_rem", "", 2423, 264, 1696, 88, 60, kEntry},
};

const rt::ControlRow kMoneyFoot[] = {
    {Text, "st_inbillno", "应付金额：", 5, 2008, 400, 64, 0, kCaption},
    {Masked, "em_billmoney", "########0.00", 411, 1996, 581, 92, 10, kMoney | DisplayOnly},
    {Text, "st_1", "实付金额：", 1030, 2008, 390, 64, 0, kCaption},
    {Masked, "em_paymoney", "########0.00", 1422, 1996, 590, 92, 30, kMoney},
    {Text, "st_3", "优惠金额：", 2030, 2008, 390, 64, 0, kCaption},
    {Masked, "em_yhmoney", "########0.00", 2427, 1996, 590, 92, 20, kMoney},
    {Text, "st_qkje", "欠款金额：", 3040, 2008, 384, 64, 0, kCaption},
    {Masked, "em_qkmoney", "########0.00", 3429, 1996, 690, 92, 0, kMoney | DisplayOnly},
};

} // namespace

w_bill_bj_edit::w_bill_bj_edit()
    : bizcore::DocumentEditor(
        quotationSpec(),
        {QStringLiteral("报价管理"), QSize(4219, 2260), QStringLiteral("dw_bill_bj_det"), QRect(18, 392, 4110, 1560)})
{
    menu = attachMenu(new m_bill_in_edit);
    buildHeader();
    makeDetailGrid();
    buildMoney();
    using namespace rt::ctl;
    // What the window only works through.
    static const rt::ControlRow hidden[] = {
        {Edit, "sle_iid", "", 1271, 20, 242, 80, 0, Hidden | SelectOnFocus, 10},
        {Edit, "sle_billno", "", 1573, 20, 517, 84, 0, Hidden | DisplayOnly | SelectOnFocus},
        {Grid, "dw_bill_m", "dw_billbj", 0, 0, 0, 0, 0, Hidden},
    };
    rt::ControlSet(this, client(), hidden, {"宋体", 12})
        .bind("sle_iid", sle_iid)
        .bind("sle_billno", sle_billno)
        .bind("dw_bill_m", dw_bill_m);

    wireHeader();
    wireLineEntry();
    setLineExit(em_paymoney);
}

void w_bill_bj_edit::buildHeader()
{
    rt::ControlSet(this, client(), kHead, {"宋体", 12})
        .bind("suppid_t", suppid_t)
        .bind("sle_cust", sle_cust)
        .bind("pb_search", pb_search)
        .bind("suppname_t", suppname_t)
        .bind("sle_custname", sle_custname)
        .bind("billno_t", billno_t)
        .bind("sle_showno", sle_showno)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("salesmanname_t", salesmanname_t)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem);
}

void w_bill_bj_edit::buildMoney()
{
    rt::ControlSet(this, client(), kMoneyFoot, {"宋体", 12})
        .bind("st_inbillno", st_inbillno)
        .bind("em_billmoney", em_billmoney)
        .bind("st_1", st_1)
        .bind("em_paymoney", em_paymoney)
        .bind("st_3", st_3)
        .bind("em_yhmoney", em_yhmoney)
        .bind("st_qkje", st_qkje)
        .bind("em_qkmoney", em_qkmoney);
}

void w_bill_bj_edit::open()
{
    menu->translate();
    for (rt::StaticText* t :
         {suppid_t, suppname_t, senddate_t, salesmanname_t, rem_t, st_inbillno, st_1, st_qkje, st_3})
        t->setText(f_lang(t->text()));
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    is_isscan = f_getoption(spec().scanOption);
    setTitle(gs_menuname);
    ii_show = 0;
    ii_isnew = 1;
    fu_getno();
    // A new quotation is dated today.
    dp_date->setValue(Value(rt::now()));
    loadLookups(nullptr, nullptr, ddlb_ywy);
    dw_det->setTransObject(rt::sqlca());
    dw_bill_m->setTransObject(rt::sqlca());
    em_billmoney->setText(money(Decimal(0)));
    em_paymoney->setText(money(Decimal(0)));
    em_yhmoney->setText(money(Decimal(0)));
    em_qkmoney->setText(money(Decimal(0)));

    const Value parm = rt::message().stringParm;
    if (!parm.isNull() && parm.toString() != QStringLiteral("0")) {
        ii_show = 1;
        bool ok = false;
        const qint64 iid = parm.toString().trimmed().toLongLong(&ok);
        fu_loadbill(ok ? iid : 0);
        // A document shown takes no typing; an empty view stays as it opened.
        if (ii_isnew == 0)
            showOnly();
    }
    sle_cust->setFocus(Qt::OtherFocusReason);
    markUnchanged();
}

void w_bill_bj_edit::activate() { gv_window = this; }

void w_bill_bj_edit::ue_close() { rt::close(this); }

QString w_bill_bj_edit::linePartner() const { return sle_cust->text(); }

// Every opening proposes one, a stored quotation's too.
QDate w_bill_bj_edit::openingNumberDate() const { return rt::now().date(); }

int w_bill_bj_edit::fu_getno()
{
    // The clock's month, as the save numbers it again.
    const bizcore::ProposedNumber n = bizcore::NumberService::propose(spec().numbers, rt::now().date());
    sle_billno->setText(n.billNo);
    sle_showno->setText(n.showNo);
    return 1;
}

int w_bill_bj_edit::fu_loadbill(qint64 ll_iid)
{
    const std::optional<qint64> stamp = readStamp(ll_iid);
    headRead(ll_iid).retrieve();
    if (dw_bill_m->rowCount() < 1)
        return 0;
    keepStamp(stamp);
    sle_iid->setText(QString::number(ll_iid));
    auto s = [this](const char* c) { return dw_bill_m->getItemString(1, QString::fromLatin1(c)); };
    const QString billNo = s("billno");
    sle_billno->setText(billNo);
    sle_showno->setText(s("showno"));
    // A stored quotation shows its own date.
    const Value sendDate = dw_bill_m->getItem(1, QStringLiteral("senddate"));
    if (!sendDate.isNull())
        dp_date->setValue(sendDate);
    sle_cust->setText(s("custid"));
    sle_custname->setText(s("custname"));
    em_billmoney->setText(money(dw_bill_m->getItemDecimal(1, QStringLiteral("billmoney"))));
    em_paymoney->setText(money(Decimal(0)));
    em_yhmoney->setText(money(Decimal(0)));
    showOwed();
    const QString salesman = s("salesmanname");
    for (int i = 1; i <= ddlb_ywy->totalItems(); ++i)
        if (ddlb_ywy->text(i) == salesman)
            ddlb_ywy->setText(ddlb_ywy->text(i));
    sle_rem->setText(s("rem"));
    linesRead(billNo).retrieve();
    lockHead({sle_cust, sle_custname, sle_showno, em_billmoney, em_paymoney, em_yhmoney, sle_rem, dp_date, ddlb_ywy,
              pb_search, dw_det});
    ii_isnew = 0;
    return 0;
}

void w_bill_bj_edit::wireHeader()
{
    // Code from its start, name and pinyin anywhere, pinyin in either case.
    bizcore::PartnerSearch::Kind kind = bizcore::PartnerSearch::customers();
    m_customers = std::make_unique<bizcore::PartnerSearch>(kind, *dw_cust, *sle_cust);
    m_customers->setNameBox(sle_custname, QStringLiteral("T_Customer"));
    m_customers->choose = [this](const QString& text) {
        const Value code = openPicker(QStringLiteral("w_cust_select"), text);
        return code.isNull() ? QString() : code.toString();
    };
    chain(sle_cust, {}, [this] { sle_cust_enter(); });
    pb_search->onClicked = [this] { pb_search_clicked(); };
    chain(sle_custname, [this] { return dp_date; });
    chain(dp_date, [this] { return ddlb_ywy; });
    chain(ddlb_ywy, [this] { return sle_rem; });
    chain(
        sle_rem, [this] { return dw_det; },
        [this] {
            // The first line starts here.
            if (dw_det->rowCount() == 0 && ii_show != 1)
                dw_det->insertRow(0);
            if (dw_det->rowCount() > 0) {
                dw_det->setRow(1);
                dw_det->setColumn(QStringLiteral("productid"));
            }
        });
    chain(em_billmoney, [this] { return em_paymoney; });
    // What is still owed follows the paid amount and the discount as they
    // are typed: on Enter and when the box is left changed.
    chainRecomputing(
        em_paymoney, [this] { return em_yhmoney; }, [this] { showOwed(); });
    // After the discount the lines again.
    chainRecomputing(
        em_yhmoney, [this] { return dw_det; }, [this] { showOwed(); });
}

void w_bill_bj_edit::sle_cust_enter()
{
    // Also on a stored quotation shown: only its search button is inert.
    m_customers->search();
}

void w_bill_bj_edit::pb_search_clicked()
{
    if (ii_show == 1)
        return;
    // The button lists every customer, whatever the box holds, and asks
    // also when only one would match.
    m_customers->pick(QString());
}

Value w_bill_bj_edit::lineMoney(const Value& amount, const Value& price)
{
    if (amount.isNull() || price.isNull())
        return Value();
    return Value((amount.toDecimal() * price.toDecimal()).round(2));
}

int w_bill_bj_edit::lineItemChanged(int row, const QString& dwo)
{
    if (row < 1 || linesFixed())
        return 0;
    noteTypedCode(row, dwo);
    dw_det->acceptText();
    const QString col = dwo.toLower();
    if (lineScanMode() && col == QLatin1String("productid")) {
        QList<Value> before;
        for (int r = 1; r <= dw_det->rowCount(); ++r)
            before << dw_det->getItem(r, QStringLiteral("amount"));
        scanLine(row);
        // The filled or raised line's amount follows its quantity and price.
        for (int r = 1; r <= before.size(); ++r) {
            const Value amount = dw_det->getItem(r, QStringLiteral("amount"));
            if (r == row || amount != before.at(r - 1))
                dw_det->setItem(r, QStringLiteral("billmoney"),
                                lineMoney(amount, dw_det->getItem(r, QStringLiteral("price"))));
        }
        fu_js();
        return 0;
    }
    // Only quantity and price make the amount; cost, discount and remarks do not.
    if (col == QLatin1String("amount") || col == QLatin1String("price"))
        dw_det->setItem(
            row, QStringLiteral("billmoney"),
            lineMoney(dw_det->getItem(row, QStringLiteral("amount")), dw_det->getItem(row, QStringLiteral("price"))));
    fu_js();
    return 0;
}

int w_bill_bj_edit::fu_js()
{
    Decimal total;
    for (int r = 1; r <= dw_det->rowCount(); ++r) {
        const Value v = dw_det->getItem(r, QStringLiteral("billmoney"));
        if (!v.isNull())
            total += v.toDecimal();
    }
    em_billmoney->setText(money(total));
    showOwed();
    return 1;
}

void w_bill_bj_edit::showOwed()
{
    // 应付 less 优惠 less 实付, as the save checks the paid amount; a box
    // that holds no number counts 0.
    auto amount = [](rt::MaskedEdit* e) {
        const auto d = Decimal::parse(e->text().trimmed());
        return d ? *d : Decimal(0);
    };
    em_qkmoney->setText(money(amount(em_billmoney) - amount(em_yhmoney) - amount(em_paymoney)));
}

void w_bill_bj_edit::ue_new()
{
    if (linesFixed())
        return;
    ue_addrow();
}

void w_bill_bj_edit::ue_del()
{
    if (linesFixed())
        return;
    const int row = dw_det->getRow();
    if (row < 1 || row > dw_det->rowCount())
        return;
    dw_det->deleteRow(row);
    // The payable amount follows the lines that are left.
    fu_js();
}

void w_bill_bj_edit::ue_save()
{
    if (refusedInView())
        return;
    dw_det->acceptText();
    const QString shown = ii_isnew == 1 ? sle_showno->text() : QString();
    // The number shown goes to the save, which tells whether another took it.
    const QString shownNo = sle_billno->text();
    // Lines whose code was emptied go; a line never given a code stays. A
    // line never typed into (the one added after a save) is no line: it is
    // neither stored nor checked.
    dropLines(
        [](const rt::DataStore& lines, int r) {
            const Value code = lines.getItem(r, QStringLiteral("productid"));
            const bool untouched = lines.getItemStatus(r, 0) == rt::RowStatus::New;
            return untouched || (!code.isNull() && code.toString().trimmed().isEmpty());
        },
        Drop::Delete);
    if (dw_det->rowCount() < 1 || refusedLineCode())
        return;
    // The shown number is a proposal: the save draws the number in its unit.

    auto amount = [](rt::MaskedEdit* e) {
        const auto d = Decimal::parse(e->text().trimmed());
        return d ? Value(*d) : Value();
    };
    bizcore::quotations::QuotationHead h;
    h.isNew = ii_isnew == 1;
    h.iid = sle_iid->text().trimmed().toLongLong();
    h.stamp = loadedStamp();
    h.billNo = ii_isnew == 1 ? shownNo : sle_billno->text();
    h.showNo = sle_showno->text();
    h.sendDate = dp_date->value().toDateTime().date();
    h.custId = sle_cust->text().trimmed();
    h.custName = sle_custname->text().trimmed();
    h.salesman = ddlb_ywy->text();
    h.rem = sle_rem->text().trimmed();
    h.payable = amount(em_billmoney);
    h.discount = amount(em_yhmoney);
    h.paid = amount(em_paymoney);

    // The list that opened the editor re-reads with the save's commit.
    rt::RereadAfterCommit after({});
    bizcore::DocumentSaved::saving(this, after.ahead());
    const bizcore::StoreOutcome o = bizcore::quotations::saveQuotation(h, dw_det->dataStore(), rt::now());
    if (!o.ok) {
        showRefusal(o.translate ? f_lang(o.message) : o.message, o.focus, o.markRow);
        return;
    }
    sle_iid->setText(QString::number(o.iid));
    sle_billno->setText(o.billNo);
    sle_showno->setText(o.showNo);
    tellStoredNumber(shown, o.showNo, o.numberTaken);
    ii_isnew = 0;
    ue_new();
    documentSaved();
    inform(QStringLiteral("报价单保存成功！"));
}
