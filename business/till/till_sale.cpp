/*
 * Checks how a till sale is paid and stores it with its returns, payment record and member card
 * movements. checkPayment turns the typed fields into a Payment, and saveSale refuses one that is
 * not ok. saveSale then numbers and tests the grid lines, gathers the returns per sold line, and
 * hangs its own hooks on a copy of tillSpec before handing the sale to DocumentStore. The hooks
 * share the call's locals by reference, so what one reads, such as the customer's address, is used
 * by a later one.
 */
#include "business/till/till_sale.h"

#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "business/documents/number_service.h"
#include "business/stock/kept_balances.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "business/stock/stock_check.h"
#include "business/stock/stock_documents.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QList>

using rt::Decimal;
using rt::Value;

namespace bizcore::till {

namespace {

const QString kWayCredit = QStringLiteral("欠款");

// Blank or unreadable text counts as 0, so checkPayment does not refuse it as such; a payment
// typed wrongly shows up as too little paid.
Decimal number(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    return d ? *d : Decimal(0);
}

QString money(const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); }

// A product named in a message: "【name】".
QString marked(const QString& name) { return QStringLiteral("【") + name + QStringLiteral("】"); }

rt::Transaction& db() { return rt::sqlca(); }

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }
// Treating null as 0 lets the sums below run over unfilled cells, and makes a line without a
// quantity fail holdsGoods.
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

Value selectOne(const QString& sql, const QList<Value>& params, bool* ok = nullptr)
{
    QList<Value> row;
    const int rc = db().selectInto(sql, params, row);
    if (ok)
        *ok = rc == 0 || rc == 100;
    return rc == 0 ? row.value(0) : Value();
}

} // namespace

QString roundingOffWrong() { return QStringLiteral("抹零金额不正确！"); }

// For a total of 100, 5 is allowed, while -5 and 101 are refused; for a refund of -100, -5 is
// allowed. With a total of 0 any rounding-off but 0 fails, as the signs differ.
bool roundingOffAllowed(const Decimal& ml, const Decimal& total)
{
    if (ml.sign() == 0)
        return true;
    return ml.sign() == total.sign() && (total.sign() > 0 ? ml <= total : ml >= total);
}

// The other way of paying counts as money owed when it is the credit entry; under any other name
// it is money received.
Decimal Payment::credit() const { return qtWay == kWayCredit ? qt : Decimal(0); }

// Fills the Payment step by step and sets ok at the very end. A refused one carries the message
// and the figures worked out so far, so a caller has to look at ok before using them.
Payment checkPayment(const PaymentFields& f, const Decimal& kye, int lineCount, const QDate& today)
{
    Payment p;
    p.year = today.year();
    p.month = today.month();
    p.zlText = f.zl;
    // A sale without lines is turned away with silent set and no message, before any amount is
    // read.
    if (lineCount <= 0) {
        p.silent = true;
        return p;
    }
    p.zje = number(f.zje);
    p.ml = number(f.ml);
    // A total of 100 with tax 6 and rounding-off 1 leaves 105 due.
    p.yfje = number(f.zje) + number(f.tax) - p.ml;
    p.payxj = number(f.xj);
    p.yhk = number(f.yhk);
    p.yhq = number(f.yhq);
    p.wx = number(f.wx);
    p.zfb = number(f.zfb);
    p.hyk = number(f.hyk);
    p.qtWay = f.qtWay;
    p.qt = number(f.qt);
    p.taxRate = number(f.taxRate);
    p.tax = number(f.tax);
    p.cashTendered = p.payxj + p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    auto refuse = [&](const QString& m) {
        p.message = m;
        return p;
    };
    // The rounding-off takes off part of the total, never more, never a surcharge.
    if (!roundingOffAllowed(p.ml, p.zje))
        return refuse(roundingOffWrong());
    // The comparison is signed, so it also serves refunds: with -50 due, handing back 60 is
    // refused because -60 is less than -50.
    if (p.cashTendered < p.yfje)
        return refuse(QStringLiteral("支付金额小于应付金额，不能结账！"));
    // With 105 due and 120 in cash the change is "15.00". When the payment is exact, the change
    // text from the form stands and is the one read below.
    if (p.cashTendered > p.yfje)
        p.zlText = money(p.cashTendered - p.yfje);
    p.zl = number(p.zlText);
    // The cash that stays in the till: 120 tendered less 15 change is 105, and pay then equals
    // what is due.
    p.xj = p.payxj - p.zl;
    p.pay = p.xj + p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    p.kye = kye;
    // With a balance of 0, any positive card amount is refused here.
    if (p.kye < p.hyk)
        return refuse(QStringLiteral("会员卡余额不足！"));
    if (!p.qt.isZero() && p.qtWay.isEmpty())
        return refuse(QStringLiteral("请选择其他付款方式后再保存！"));
    // Change comes out of the cash only: the other ways together stay
    // within what is due (within what is refunded, for a sale of returns).
    const Decimal others = p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    // With 105 due, a card payment of 110 would need 5 in cash change and is refused. In a refund
    // of -50, a card amount of -60 balanced by 10 in cash is refused too.
    if (p.yfje.sign() >= 0 ? others > p.yfje : others < p.yfje)
        return refuse(f_lang(QStringLiteral("非现金支付金额不能大于应付金额！")));
    if (p.taxRate.sign() < 0)
        return refuse(f_lang(QStringLiteral("税率不能小于0！")));
    // Whole-number division gives the quarter: months 1 to 3 make 1, month 8 makes 7 / 3 + 1 = 3,
    // and month 12 makes 4.
    p.jd = (p.month - 1) / 3 + 1;
    p.ok = true;
    return p;
}

// What is still to be paid, held at 0 once the other ways cover it. Of 100 with 30 paid, 70
// remain, and with 120 paid, 0; of a refund of -50 with -20 given, -30 remain, and with -60 given,
// 0.
Decimal remainderOffered(const Decimal& payable, const Decimal& othersPaid)
{
    const Decimal rest = payable - othersPaid;
    if (payable.sign() >= 0)
        return rest.sign() < 0 ? Decimal(0) : rest;
    return rest.sign() > 0 ? Decimal(0) : rest;
}

QString changeShown(const Decimal& paid, const Decimal& payable)
{
    if (!(paid > payable))
        return QStringLiteral("0.00");
    // Exact, and to the cent at least, as the figures beside it read.
    const Decimal change = (paid - payable).normalized();
    // After normalized() a change of 5 has fewer than two decimals and is brought to two, while
    // 0.125 has three and is shown unrounded.
    return (change.scale() < 2 ? change.round(2) : change).toString();
}

// Lists the ways whose amount runs against the direction of the sale, each as a caption with its
// amount: negative ones when money is due, positive ones in a refund.
QStringList wrongSignWays(const Payment& p)
{
    // An amount of 0 has sign 0 and matches neither value, so unused ways are not listed.
    const int wrong = p.yfje.sign() >= 0 ? -1 : 1;
    const struct {
        const char* caption;
        const Decimal& amount;
    } ways[] = {{"现金支付", p.payxj}, {"银行卡付", p.yhk}, {"优惠券付", p.yhq}, {"微信支付", p.wx},
                {"支付宝", p.zfb},     {"会员卡付", p.hyk}, {"其他支付", p.qt}};
    QStringList out;
    for (const auto& w : ways) {
        if (w.amount.sign() != wrong)
            continue;
        // The address comparison picks out the entry for qt, which works because amount is a
        // reference into p. With copies in the table it would not match, and the chosen way's own
        // name would be lost.
        const QString caption = &w.amount == &p.qt && !p.qtWay.isEmpty() ? p.qtWay : QString::fromUtf8(w.caption);
        out << f_lang(caption) + QStringLiteral("：") + money(w.amount);
    }
    return out;
}

namespace {

// The till's columns of a line and the rest of its spec: the same on every
// save, made once.
QStringList tillLineColumns()
{
    QStringList c{"ProductID",  "ProductName", "ProductType", "TypeCode", "GG",         "Unit",    "GoodsLength",
                  "GoodsWidth", "GoodsHeigth", "GoodsArea",   "Amount",   "StorePrice", "Price",   "InPrice",
                  "InMoney",    "BillMoney",   "Lr",          "Rem",      "Zk",         "ZkMoney", "Bz",
                  "Ys",         "Size",        "Sl",          "Ph",       "HH",         "TM",      "Zl",
                  "Zzl",        "Js",          "Bzs"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("Rem%1").arg(i);
    c << QStringList{"CD", "Scrq", "Bzq", "Dqsj", "Jffs", "Jfbl", "Jf", "Tcfs", "Tcbl", "TcMoney", "SortID", "BackIID"};
    return c;
}

} // namespace

// Built on the first call and shared from then on. saveSale adds its hooks to a copy, so that
// references to one sale's locals do not stay behind in the shared spec.
const DocumentStoreSpec& tillSpec()
{
    static const DocumentStoreSpec spec = [] {
        // Starts from the delivery note's spec, so a setting added there applies to the till as
        // well unless it is reset below.
        DocumentStoreSpec s = delivery::storeSpec();
        s.name.clear();
        s.keptColumns.clear();
        s.linkedByKey.clear();
        s.lineColumns = tillLineColumns();
        s.emptyTextColumns = {"ProductID", "ProductType", "TypeCode", "GG", "Unit", "Ph"};
        s.trimmedColumns = {"CD", "Bzq"};
        s.generateCodes = false;
        s.requiredColumns = false;
        s.newProduct = nullptr;
        s.checkStored = nullptr;
        s.journal = true;
        // A lost answer is told as the till's sale, not a desk's document.
        s.lostUnit = LostUnit::Sale;
        s.steps = {};
        s.steps.start = s.steps.number = s.steps.head = s.steps.lines = s.steps.commit = 5;
        s.steps.partner = s.steps.read = 3;
        s.logText = [](const SaveContext&) { return QString(); };
        return s;
    }();
    return spec;
}

// Gives the code and name a sale is stored under. No card and no name is the walk-in customer "0";
// a card number is used as it stands; a name alone takes the trimmed phone number as its code.
// Without a phone the code stays empty and clockCode asks the caller to make one from its clock.
SaleCustomer saleCustomer(const QString& cardNo, const QString& name, const QString& tel)
{
    if (cardNo.isEmpty() && name.isEmpty())
        return {QStringLiteral("0"), QStringLiteral("零售"), false};
    if (!cardNo.isEmpty())
        return {cardNo, name, false};
    const QString byTel = tel.trimmed();
    return {byTel, name, byTel.isEmpty()};
}

namespace {

QString worded(const QString& text, Words words) { return words == Words::Translated ? f_lang(text) : text; }

} // namespace

// Return lines carry negative quantities, so each kind has to have its own sign; 0 fails for both.
bool holdsGoods(bool isReturn, const Decimal& amount) { return isReturn ? amount.sign() < 0 : amount.sign() > 0; }

QString noGoodsText(bool isReturn)
{
    return isReturn ? QStringLiteral("退货数量必须大于0！") : QStringLiteral("销售数量必须大于0！");
}

// An empty result means that the line may be sold; otherwise it is the message, led by the
// product's name.
std::optional<QString> lineRefusal(const QString& name, bool isReturn, const Decimal& amount, Words words)
{
    if (holdsGoods(isReturn, amount))
        return std::nullopt;
    return marked(name) + worded(noGoodsText(isReturn), words);
}

// Lines that give back the same sold line are added together: returns of 2 and 3 become one entry
// of 5, so they are tested against what is left as one. The map holds positions in the list, which
// stay right while the list grows, and the first line's name is kept.
void SaleReturns::add(const Value& backIid, const QString& name, const Decimal& quantity)
{
    const QString key = backIid.toString().trimmed();
    auto it = m_at.constFind(key);
    if (it == m_at.cend()) {
        it = m_at.insert(key, int(m_returns.size()));
        m_returns.append({backIid, name.trimmed(), Decimal(0)});
    }
    m_returns[*it].quantity += quantity;
}

// Reads what is left of a sold line, whether it or its sale is voided, and its salesman; refusal
// relies on this column order. The left join still returns a line whose head is not found.
rt::Transaction::Query SaleReturns::soldLineRead(const Return& r, const brix::ShopScope& shop)
{
    // A sale's number is its shop's own: its head is found within the shop.
    QList<Value> params;
    // The parameters follow the question marks in the text: the shop condition in the join comes
    // first, then the line's key, then the shop condition on the line.
    shop.bind(params);
    params << r.backIid;
    shop.bind(params);
    return {QStringLiteral("SELECT COALESCE(d.Amount, 0) - COALESCE(d.BackAmount, 0), CASE WHEN COALESCE(d.IsCancel, "
                           "0) <> 0 OR COALESCE(b.IsCancel, 0) <> 0 THEN 1 ELSE 0 END, d.SalesmanID FROM T_BillDetail "
                           "d LEFT JOIN T_Bill b ON b.BillNO = d.BillNO%1 WHERE d.IID = ?%2")
                .arg(shop.andCond(QStringLiteral("b")), shop.andCond(QStringLiteral("d"))),
            params};
}

// An empty soldLine stands for a line that was not found. With 5 sold and 2 already returned, 3
// are left, so a return of 4 is refused.
std::optional<QString> SaleReturns::refusal(const Return& r, const QList<Value>& soldLine, Words words)
{
    if (soldLine.isEmpty() || soldLine.value(1).toLong() != 0)
        return marked(r.name) + worded(QStringLiteral("原销售记录已作废或不存在，不能退货！"), words);
    if (dec(soldLine.value(0)) < r.quantity)
        return overText();
    return std::nullopt;
}

QString SaleReturns::overText() { return QStringLiteral("退货数量不能大于销售数量！"); }

// Adds the quantity and tests the room for it in one statement. When too little is left the update
// touches no row, which the caller sees from the row count.
rt::Transaction::Query SaleReturns::returnedWrite(const Return& r, const brix::ShopScope& shop)
{
    QList<Value> params = shop.bound({r.quantity, r.backIid});
    // The quantity is bound a second time for the closing guard, after the shop's parameters.
    params << r.quantity;
    return {QStringLiteral("UPDATE T_BillDetail SET BackAmount = COALESCE(BackAmount, 0) + ? WHERE IID = ?%1 AND "
                           "COALESCE(Amount, 0) - COALESCE(BackAmount, 0) >= ?")
                .arg(shop.andCond()),
            params};
}

// Takes the result of checkPayment and stores the sale in one run of DocumentStore. The grid
// itself is changed on the way (sort numbers, empty texts), and these changes stay when the sale
// is refused afterwards.
SaveResult saveSale(const Sale& sale, rt::DataStore& lines, const Payment& pay, const QDateTime& now)
{
    SaveResult res;
    auto refuse = [&](const QString& msg) {
        res.ok = false;
        res.message = msg;
        return res;
    };
    const QString kFailed5 = QStringLiteral("数据保存没有成功5！");
    const QString kFailed3 = QStringLiteral("数据保存没有成功3！");

    const int n = lines.rowCount();
    // For a payment marked silent the message is empty, so the caller gets a refusal without a
    // text.
    if (!pay.ok || n == 0)
        return refuse(pay.message);

    // The lines: numbered, empty texts made "", quantities bounded. Their
    // columns found by name once, not again on every line.
    const int phColumn = lines.columnNumber(QStringLiteral("ph"));
    const struct {
        int sortId, productId, productName, ph, amount, backIid, jf;
        int blanks[4];
    } col{lines.columnNumber(QStringLiteral("sortid")),
          lines.columnNumber(QStringLiteral("productid")),
          lines.columnNumber(QStringLiteral("productname")),
          phColumn,
          lines.columnNumber(QStringLiteral("amount")),
          lines.columnNumber(QStringLiteral("backiid")),
          lines.columnNumber(QStringLiteral("jf")),
          {lines.columnNumber(QStringLiteral("producttype")), lines.columnNumber(QStringLiteral("ys")),
           lines.columnNumber(QStringLiteral("size")), phColumn}};
    SaleReturns returns;
    for (int r = 1; r <= n; ++r) {
        // Sort numbers are given anew on each save, 1 to n in grid order, so gaps left by deleted
        // lines close.
        lines.setItem(r, col.sortId, r);
        for (const int c : col.blanks)
            if (lines.getItem(r, c).isNull())
                lines.setItem(r, c, QString());
        const QString name = lines.getItemString(r, col.productName).trimmed();
        const Decimal amount = dec(lines.getItem(r, col.amount));
        const Value back = lines.getItem(r, col.backIid);
        // A null or 0 in backiid marks an ordinary sale line.
        const bool isReturn = !back.isNull() && back.toLong() != 0;
        if (const std::optional<QString> wrong = lineRefusal(name, isReturn, amount, Words::Translated))
            return refuse(*wrong);
        // The grid holds a return as -2, while SaleReturns counts it as 2 going back.
        if (isReturn)
            returns.add(Value(back.toLong()), name, Decimal(0) - amount);
    }

    const SaleCustomer customer = saleCustomer(sale.cardno, sale.custname, sale.tel);
    QString custId = customer.clockCode ? now.toString(QStringLiteral("yyyyMMddHHmmss")) : customer.id;
    const QString custName = customer.name;
    const QDateTime day(now.date(), QTime(0, 0));
    // Whole seconds, so the milliseconds of the clock are not stored.
    const QDateTime billDate(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const Decimal credit = pay.credit();
    // The tax is included but the rounding-off is not taken off; the head holds the reduced figure
    // separately in YfMoney.
    const Decimal billMoney = sale.zje + pay.tax;
    // Copies, because prepareHead may replace them with the customer's stored address and phone
    // for the payment record, while the head keeps those of the sale.
    QString address = sale.address, tel = sale.tel;

    DocumentStoreSpec s = tillSpec();
    s.numbers = NumberRule::tillSale();

    // Returns: the sold line must still be there, not voided, and hold what
    // goes back, this sale's other returns of it counted. Then the stock,
    // when option 47 asks for the test: per stock row of the sale's store,
    // the lines summed, read now under the write lock.
    s.checkLines = [&](SaveContext& c) {
        for (const SaleReturns::Return& rk : returns.all()) {
            const rt::Transaction::Query read = SaleReturns::soldLineRead(rk, c.shop);
            QList<Value> row;
            const int rc = db().selectInto(read.sql, read.params, row);
            if (rc == -1)
                return c.fail(QStringLiteral("returns"), 5);
            // A read that finds no row is passed on as an empty list, which refusal answers with
            // its text for a voided or missing sale.
            if (const std::optional<QString> refused =
                    SaleReturns::refusal(rk, rc == 0 ? row : QList<Value>(), Words::Translated))
                return c.refuse(*refused);
        }
        if (!stockTested(f_getcs(QStringLiteral("47"))))
            return true;
        const StockTest stock = tillStockTest(lines, sale.ck, true);
        QHash<QString, StockRows> rows;
        if (!stockRows(testedKeys(stock), rows))
            return c.fail(QStringLiteral("stock"), 5);
        const std::optional<QString> shortOf = stock.byRow(rows).refusal();
        // refuse is called when something is short, and its result becomes the hook's own.
        return !shortOf || c.refuse(*shortOf);
    };

    s.prepareHead = [&](SaveContext& c) {
        // The code's sales so far and this one: every earlier row of the
        // code counts, the walk-in code "0" and a code no customer holds too.
        QList<Value> row;
        const int rc =
            db().selectInto(QStringLiteral("SELECT Address, Tel FROM T_Customer WHERE CustID = ?"), {custId}, row);
        // A code without a customer row is no failure: the address and phone given with the sale
        // then stand.
        if (rc == -1)
            return c.fail(QStringLiteral("partner"), 3);
        if (rc == 0) {
            address = text(row.value(0));
            tel = text(row.value(1));
        }
        // From the money kept by month: a walk-in sale does not read every
        // walk-in sale before it.
        Decimal before;
        if (!bizcore::detail::keptNoteMoney(db(), custId, before))
            return c.fail(QStringLiteral("head"), 5);
        // keptNoteMoney covers the earlier sales, so this one is added by hand: 300 before and 105
        // now make 1405 only if 1300 were kept, and here 405.
        const Decimal sales = billMoney + before;
        // Both sums are read from the first row, which exists because an empty grid was refused
        // above; 200 less 180 stores 20.
        const Decimal zkMoney =
            dec(lines.getItem(1, QStringLiteral("s_zqje"))) - dec(lines.getItem(1, QStringLiteral("s_zhje")));
        const Value billNum = lines.getItem(1, QStringLiteral("s_amount"));
        rt::RowWriter& h = c.head;
        h.set("NYear", pay.year).set("NMonth", pay.month).set("Jd", pay.jd);
        h.set("NDate", day).set("BillDate", billDate).set("SendDate", day);
        h.set("CustName", custName).set("Address", sale.address).set("SalesmanID", sale.yyy);
        h.set("SalesmanName", sale.yyy);
        for (const char* c : {"CarID", "PayType", "PayTypeName", "LinkMan", "OrderNO"})
            h.set(QString::fromLatin1(c), QString());
        h.set("Tel", sale.tel).set("Rem", sale.rem);
        for (int i = 1; i <= 15; ++i)
            h.set(QStringLiteral("Rem%1").arg(i), QString());
        h.set("BillNum", billNum.isNull() ? Decimal(0) : billNum.toDecimal()).set("BillMoney", billMoney);
        h.set("YsMoney", Decimal(0)).set("Zk", Decimal(0)).set("ZkMoney", zkMoney).set("YfMoney", pay.yfje);
        // Money owed is not money received: of 105 due with 60 in cash and 45 on credit, PayMoney
        // is 60 and QkMoney 45.
        h.set("TaxRate", pay.taxRate).set("Tax", pay.tax).set("PayMoney", pay.pay - credit);
        h.set("CashTendered", pay.cashTendered).set("Change", pay.zl).set("QkMoney", credit).set("Sales", sales);
        h.set("PreArrears", Decimal(0)).set("SumArrears", Decimal(0)).set("Ck", sale.ck).set("RcdMan", gs_username);
        h.set("BillStatus", QStringLiteral("已发货")).set("IsCheck", QStringLiteral("未审核"));
        // Any positive credit leaves the whole sale marked as not yet paid.
        h.set("IsSk", credit.sign() > 0 ? QStringLiteral("未收款") : QStringLiteral("已收款")).set("IsPos", 1);
        return true;
    };

    s.fillLine = [&](SaveContext&, int r, rt::RowWriter& line) {
        // A null product name is stored as one blank; the grid's own cell stays null.
        if (lines.getItem(r, col.productName).isNull())
            line.set("ProductName", QStringLiteral(" "));
        return true;
    };

    s.afterLines = [&](SaveContext& c) {
        Decimal points;
        // What goes back raises the sold lines' returned quantity, guarded so
        // that a line returned meanwhile by another till cannot go over:
        // a relative update, not a row of values.
        for (const SaleReturns::Return& rk : returns.all()) {
            const rt::Transaction::Query write = SaleReturns::returnedWrite(rk, c.shop);
            if (db().execute(write.sql, write.params) == -1)
                return c.fail(QStringLiteral("returns"), 5);
            // No row touched means that the guard in returnedWrite failed, so the line no longer
            // holds the quantity that checkLines saw.
            if (db().sqlNRows() != 1)
                return c.refuse(SaleReturns::overText());
        }

        // The payment record.
        const qint64 payIid = NumberService::nextKey(QStringLiteral("T_BillOutPay"));
        // A key of 0 or below means that none was given, so it is tested before the record is
        // built.
        if (payIid <= 0)
            return c.fail(QStringLiteral("payment"), 3);
        rt::RowWriter p(db(), QStringLiteral("T_BillOutPay"));
        p.set("IID", payIid).set("BillNO", c.billNo).set("NYear", int(gv_year)).set("NMonth", int(gv_month));
        p.set("Jd", pay.jd).set("NDate", day).set("BillDate", billDate).set("CustID", custId);
        p.set("CustName", custName).set("Address", address).set("SalesmanName", sale.yyy);
        p.set("PayTypeName", QString()).set("LinkMan", QString()).set("Tel", tel).set("RcdMan", gs_username);
        p.set("PayMoney", sale.zje - credit).set("Xj", pay.xj).set("Zl", pay.zl).set("Yhk", pay.yhk);
        p.set("Hyk", pay.hyk).set("Yhq", pay.yhq).set("Wxzf", pay.wx).set("Zfbzf", pay.zfb);
        p.set("Qtzffs", pay.qtWay).set("Qtzfje", pay.qt).set("Rem", sale.rem).set("PayBillNO", c.billNo);
        p.set("PayBillDate", day.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        c.shop.write(p);
        if (p.insert() != 0)
            return c.fail(QStringLiteral("payment"), 3);
        if (f_upload(QStringLiteral("t_billoutpay"), QStringLiteral("insert"), payIid) != 1)
            return c.fail(QStringLiteral("payment"), 3);

        // Null points add nothing, and negative ones lower the sum, so a sale of returns can take
        // points away.
        for (int r = 1; r <= c.lineCount; ++r)
            points += dec(lines.getItem(r, col.jf));
        // The member: the card pays, the sale earns points; both relative, the
        // card guarded against a balance spent meanwhile.
        if (sale.cardno.isEmpty())
            return true;
        if (!pay.hyk.isZero()) {
            // A refund to the card needs no guard.
            const bool spend = pay.hyk.sign() > 0;
            // Subtracting serves both directions: paying 20 lowers the balance by 20, and a refund
            // of -20 raises it by 20. The guarded form binds the amount twice, once to subtract it
            // and once to test the balance.
            if (db().execute(spend ? QStringLiteral("UPDATE T_Customer SET Ye = COALESCE(Ye, 0) - ? WHERE CustID = ? "
                                                    "AND COALESCE(Ye, 0) >= ?")
                                   : QStringLiteral("UPDATE T_Customer SET Ye = COALESCE(Ye, 0) - ? WHERE CustID = ?"),
                             spend ? QList<Value>{pay.hyk, custId, pay.hyk} : QList<Value>{pay.hyk, custId})
                == -1)
                return c.fail(QStringLiteral("card"), 3);
            if (db().sqlNRows() != 1)
                return c.refuse(QStringLiteral("会员卡余额不足！"));
        }
        // Points are kept in cents, as the customer's column holds them.
        points = points.round(2);
        // Points that round to 0 change nothing, so neither the customer nor the points record is
        // written.
        if (points.isZero())
            return true;
        if (db().execute(QStringLiteral("UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + ? WHERE CustID = ?")
                             + c.shop.andCond(),
                         c.shop.bound({points, custId}))
            == -1)
            return c.fail(QStringLiteral("points"), 3);
        // When no customer row matches, the points record is left out and the sale still goes
        // through.
        if (db().sqlNRows() != 1)
            return true;
        const qint64 jfIid = NumberService::nextKey(QStringLiteral("T_Cust_Jf"));
        rt::RowWriter jf(db(), QStringLiteral("T_Cust_Jf"));
        jf.set("IID", jfIid).set("NDate", billDate).set("CustID", custId).set("CustName", custName);
        jf.set("Jf", points).set("Rem", QStringLiteral("消费")).set("RcdName", gs_username);
        c.shop.write(jf);
        // The key is tested first, so insert does not run without one.
        if (jfIid <= 0 || jf.insert() != 0)
            return c.fail(QStringLiteral("points"), 3);
        return true;
    };

    // Words a failed recalculation: a failure named f_store... gets the text ending in 5, others
    // the one ending in 3. The database's error text is added when there is one, otherwise the
    // name of the failure.
    s.recalcFailed = [&](const SaveContext&, const RecalcSet& r) {
        const QString why = db().sqlErrText();
        return (r.failure().startsWith(QLatin1String("f_store")) ? kFailed5 : kFailed3)
            + (why.isEmpty() ? r.failure() : why);
    };

    StoredDocument doc;
    // Date and time come from the same moment as the head and the payment record, so a save
    // running across midnight does not split over two days.
    doc.date = now.date();
    doc.now = now;
    doc.partnerId = custId;
    doc.partnerName = custName;
    doc.lines = &lines;
    // The hooks hold references to locals of this function, so the spec copy must not outlive the
    // call.
    const StoreOutcome o = DocumentStore(s).save(doc);
    if (!o.ok)
        return refuse(o.message);
    res.ok = true;
    res.iid = o.iid;
    res.billNo = o.billNo;
    res.showNo = o.showNo;
    // Hands back the code really used, which may be the phone number or the clock's digits instead
    // of a card number.
    res.custId = custId;
    return res;
}

} // namespace bizcore::till
