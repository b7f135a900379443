#include "pos/repair/repair_order_save.h"

#include "business/accounts/payment_book.h"
#include "business/documents/number_service.h"
#include "business/stock/stock_moves.h"
#include "pos/repair/repair_order_rules.h"
#include "pos/repair/repair_store.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/transaction.h"

#include <QMap>

using bizcore::SaveContext;
using bizcore::StoreOutcome;
using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

// A row is a line when it names something: a part, or a service typed by
// name alone (its code is made at the save).
bool isLine(const rt::DataStore& lines, int row)
{
    return !lines.getItemString(row, QStringLiteral("productname")).trimmed().isEmpty();
}

StoreOutcome refused(const QString& message, const QString& focus)
{
    StoreOutcome o;
    o.message = message;
    o.translate = true;
    o.focus = focus;
    o.step = QStringLiteral("check");
    return o;
}

} // namespace

std::optional<StoreOutcome> RepairOrderSave::taken()
{
    const RepairOrder& in = m_in;
    // The number first, then the name; either sends the user to the customer.
    if (in.numberTyped && in.billNo.isEmpty())
        return refused(QStringLiteral("单号不能为空！"), QStringLiteral("sle_cust"));
    if (in.custName.trimmed().isEmpty())
        return refused(QStringLiteral("客户名称不能为空！"), QStringLiteral("sle_cust"));

    // Only rows with a name are lines; the grid's empty rows are not.
    rt::DataStore& lines = m_lines;
    if (!in.lines || !in.lines->layout() || lines.create(*in.lines->layout()) != 1)
        return refused(bizcore::noLinesText(), QString());
    for (int r = 1; r <= in.lines->rowCount(); ++r) {
        if (!isLine(*in.lines, r))
            continue;
        const int to = lines.insertRow(0);
        for (int col = 1; col <= in.lines->columnCount(); ++col)
            lines.setItem(to, col, in.lines->getItem(r, col));
        // A line's number is its place among the lines, from 1.
        if (lines.columnNumber(QStringLiteral("sortid")) > 0)
            lines.setItem(to, QStringLiteral("sortid"), Value(qint64(to)));
    }
    if (lines.rowCount() == 0)
        return refused(bizcore::noLinesText(), QString());
    for (int r = 1; r <= lines.rowCount(); ++r)
        m_total += lines.getItemDecimal(r, QStringLiteral("billmoney"));
    m_pay = repairPaymentRow(in.payWay, m_total);

    m_shop = brix::shopScope();
    m_custId = in.custId.trimmed();
    // The parts leave the order's store, one change per stock address.
    for (int r = 1; r <= lines.rowCount(); ++r) {
        auto cell = [&](const char* col) { return lines.getItemString(r, QString::fromLatin1(col)); };
        m_codes << cell("productid").trimmed();
        const QStringList address{cell("productid").trimmed(), cell("ys").trimmed(), cell("size").trimmed(),
                                  cell("ph").trimmed()};
        if (in.costHidden && !m_costed.contains(address))
            m_costed << address;
        m_stock.add({in.ck,
                     cell("productid").trimmed(),
                     cell("ys"),
                     cell("size"),
                     cell("ph"),
                     Decimal() - lines.getItemDecimal(r, QStringLiteral("amount")),
                     {},
                     {}});
    }
    return std::nullopt;
}

namespace {

const QString kHeld = QStringLiteral("held"), kStock = QStringLiteral("stock"), kCosts = QStringLiteral("costs"),
              kPayer = QStringLiteral("payer");

} // namespace

// Its rules, each a step of the store's save of two trips: the reads with
// the lock (the number, the products the shop holds, the stock rows, the
// customer's kept totals, the clock's hour for a new code, the keys), then
// every write with the commit.
bizcore::DocumentStoreSpec RepairOrderSave::spec()
{
    bizcore::DocumentStoreSpec s = RepairStore::spec();
    s.numbers = editorNumberRule();
    s.lineHeadColumns = {"NDate", "Ck", "CustName"};
    s.generateCodes = true;
    s.requiredColumns = true;
    // Each line's required columns ask the server nothing: checked before
    // the shop's lock too, a code the unit makes counting as given.
    s.eachLineFirst = true;
    s.together = true;
    if (m_custId.isEmpty()) {
        s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
        s.alsoKeys << QStringLiteral("T_Customer");
    }
    if (m_pay.write)
        s.alsoKeys << QStringLiteral("T_BillOutPay");
    // A payment's step fails with its own text, and so do the totals it moves.
    s.failMessage = [](const SaveContext&, const QString& step, int) {
        return step == QLatin1String("payment") || step == QLatin1String("recalculation")
            ? QStringLiteral("支付数据保存没有成功！")
            : QStringLiteral("数据保存失败！");
    };
    s.recalcFailed = [](const SaveContext&, const bizcore::RecalcSet& totals) {
        return QStringLiteral("支付数据保存没有成功！") + totals.failure();
    };
    // The parts move by address (stock); the order counts in no customer's
    // totals, its payment does (RepairStore::spec), the payer's planned
    // with the lock and written with the commit.
    s.stockRule = bizcore::DocumentStoreSpec::StockRule::ByAddress;
    s.planPartner = m_pay.write;

    s.reads = [this](SaveContext& c) { return reads(c); };
    s.checkHead = [this](SaveContext& c) { return number(c) && customerCode(c); };
    s.checkLines = [this](SaveContext& c) { return heldAndCosts(c); };
    s.prepareHead = [this](SaveContext& c) { return head(c); };
    s.fillLine = [this](SaveContext& c, int row, rt::RowWriter& l) { return line(c, row, l); };
    s.stock = [this](SaveContext& c) { return stock(c); };
    s.afterLines = [this](SaveContext& c) { return payment(c); };
    return s;
}

// ---------------------------------------------------------------- reads

QList<bizcore::SaveRead> RepairOrderSave::reads(SaveContext&)
{
    QList<bizcore::SaveRead> reads;
    // The payment's customer row, read with the lock: read after the
    // order's writes it held the payment a trip of its own.
    if (m_pay.write && !m_custId.isEmpty())
        reads.append(
            {QStringLiteral("payment"),
             {QStringLiteral("SELECT CustName, Address, Tel FROM T_Customer WHERE CustID = ?") + m_shop.andCond(),
              m_shop.bound({m_custId})},
             0,
             kPayer});
    reads.append({QStringLiteral("lines"), RepairStore::heldProductsRead(m_codes, m_shop), 0, kHeld});
    if (const std::optional<rt::Transaction::Query> q = m_stock.read(m_shop))
        reads.append({QStringLiteral("stock"), *q, 0, kStock});
    if (!m_costed.isEmpty())
        reads.append({QStringLiteral("lines"), RepairStore::costsRead(m_in.ck, m_costed, m_shop), 0, kCosts});
    return reads;
}

// ---------------------------------------------------------------- decisions

bool RepairOrderSave::number(SaveContext& c)
{
    if (c.billNo.isEmpty())
        return c.refuse(QStringLiteral("单号不能为空！"), true, QStringLiteral("sle_cust"));
    return true;
}

// A customer named without a code is one of its own, not one shared row.
bool RepairOrderSave::customerCode(SaveContext& c)
{
    if (c.partnerId.isEmpty())
        c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
    return !c.partnerId.isEmpty() || c.fail(QStringLiteral("partner"), 0);
}

bool RepairOrderSave::heldAndCosts(SaveContext& c)
{
    if (c.answered(kCosts))
        m_costs = RepairStore::costsFrom(m_costed, c.answer(kCosts));
    if (c.answered(kHeld))
        m_held = RepairStore::heldFrom(c.answer(kHeld));
    else if (!RepairStore::heldProducts(m_codes, c.shop, m_held))
        return c.refuse(QStringLiteral("数据保存失败！") + db().sqlErrText());
    return true;
}

// ---------------------------------------------------------------- writes

bool RepairOrderSave::head(SaveContext& c)
{
    const RepairOrder& in = m_in;
    const QDateTime day(in.date, QTime(0, 0));
    const QDateTime at = in.now.addMSecs(-in.now.time().msec());
    c.head.set("NYear", in.date.year()).set("NMonth", in.date.month()).set("Jd", (in.date.month() - 1) / 3 + 1);
    c.head.set("NDate", day).set("SendDate", day).set("BillDate", at);
    c.head.set("CustName", in.custName).set("Address", in.address).set("LinkMan", in.linkMan).set("Tel", in.tel);
    c.head.set("Ck", in.ck).set("SalesManname", in.salesman);
    c.head.set("PayType", in.payWay.right(10).trimmed()).set("PayTypeName", m_pay.way);
    c.head.set("OrderNO", in.orderNo).set("Rem", in.rem);
    for (int i = 0; i < 14; ++i)
        c.head.set(QStringLiteral("Rem%1").arg(i + 1), in.rems[static_cast<size_t>(i)]);
    // An order is one device, whatever its parts.
    c.head.set("BillNum", 1).set("BillMoney", Value(m_total)).set("YfMoney", 0);
    c.head.set("PayMoney", Value(m_pay.received)).set("IsSk", m_pay.isSk);
    c.head.set("BillStatus", QStringLiteral("未领机")).set("IsCheck", QStringLiteral("未审核"));
    c.head.set("IsPrint", QStringLiteral("未打印")).set("RcdMan", in.recordedBy);
    return true;
}

bool RepairOrderSave::line(SaveContext& c, int row, rt::RowWriter& line)
{
    const RepairOrder& in = m_in;
    line.set("CustID", c.partnerId).set("SalesmanID", in.salesman).set("RcdMan", in.linkMan);
    if (!m_held.contains(c.lines.getItemString(row, QStringLiteral("productid")).trimmed().toLower()))
        RepairStore::writeServiceProfit(line, c.lines.getItemDecimal(row, QStringLiteral("billmoney")), false);
    else if (in.costHidden) {
        auto cell = [&](const char* col) { return c.lines.getItemString(row, QString::fromLatin1(col)).trimmed(); };
        const QStringList address{cell("productid"), cell("ys"), cell("size"), cell("ph")};
        const Decimal cost =
            c.answered(kCosts) ? m_costs.value(address, Decimal(0)) : RepairStore::stockCost(in.ck, address, c.shop);
        const Decimal inMoney = (c.lines.getItemDecimal(row, QStringLiteral("amount")) * cost).round(2);
        line.set("InPrice", Value(cost));
        line.set("Lr", Value(c.lines.getItemDecimal(row, QStringLiteral("billmoney")) - inMoney));
    } else if (c.lines.getItem(row, QStringLiteral("lr")).isNull())
        line.set("Lr", Value(Decimal(0)));
    return true;
}

// A service or a code of no product on file is no stock.
bool RepairOrderSave::stock(SaveContext& c)
{
    if (!c.answered(kStock))
        return true;
    return m_stock.write(
        c.unit, m_stock.rowsIn(c.answer(kStock)),
        {.step = QStringLiteral("stock"), .refusal = QStringLiteral("调整库存失败！"), .products = &m_held},
        c.refusing());
}

bool RepairOrderSave::payment(SaveContext& c)
{
    if (!m_pay.write)
        return true;
    const RepairOrder& in = m_in;
    RepairPaymentAt where;
    where.custId = c.partnerId;
    where.showNo = c.showNo;
    where.ck = in.ck;
    where.recordedBy = in.recordedBy;
    where.at = QDateTime(in.date, QTime(0, 0));
    where.billDate = in.now;
    where.year = in.date.year();
    where.month = in.date.month();
    where.iid = c.newKey(QStringLiteral("T_BillOutPay"));
    // A customer this save adds is as its head names it.
    if (c.madeCode(QStringLiteral("T_Customer"), c.partnerId) || c.partnerAdded) {
        where.customer = QStringList{in.custName, in.address, in.tel};
    } else if (c.answered(kPayer)) {
        // A code no customer row holds is written with an empty name.
        const rt::RowSet& payer = c.answer(kPayer);
        const QList<Value> row = payer.rowCount() > 0 ? payer.row(1) : QList<Value>{};
        where.customer = QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
    }
    const bizcore::PaymentWritten w = RepairStore::writePayment(c, where, RepairPayment{m_total, in.payWay, {}, {}});
    if (!w.ok)
        return c.refuse(QStringLiteral("支付数据保存没有成功！") + w.error);
    return true;
}

// ---------------------------------------------------------------- the save

bizcore::StoredDocument RepairOrderSave::document()
{
    bizcore::StoredDocument doc;
    doc.date = m_in.date;
    doc.now = m_in.now;
    doc.numberTyped = m_in.numberTyped;
    doc.billNo = m_in.billNo;
    doc.showNo = m_in.showNo;
    doc.partnerId = m_custId;
    doc.partnerName = m_in.custName;
    doc.lines = &m_lines;
    doc.columns = m_in.columns;
    return doc;
}

StoreOutcome saveRepairOrder(const RepairOrder& in)
{
    RepairOrderSave unit(in);
    if (const std::optional<StoreOutcome> refusal = unit.taken())
        return *refusal;
    const bizcore::DocumentStoreSpec s = unit.spec();
    return bizcore::DocumentStore(s).save(unit.document());
}

} // namespace pos
