/*
 * Stores repair orders at intake, takes them back on delete, and answers questions about their
 * costs, products and payments. The document store does the work of a save or delete: spec()
 * describes the tables and the delete's hook, intakeSpec() adds what an intake needs, and
 * saveIntake() binds the rules that fill head, line and payment. A delete goes through
 * takeBackPartsAndPayments(), which queues the parts' return and the removal of the payment rows
 * in the delete's own unit. Several reads come as a query and a separate reading of its answer, so
 * a caller can send the query along with others. Parameter order in those queries follows the
 * order of the marks in the SQL text, so the two must be changed together.
 */
#include "pos/repair/repair_store.h"

#include "business/accounts/payment_book.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock_moves.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "pos/repair/repair_order_rules.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <algorithm>

using bizcore::DeleteContext;
using bizcore::SaveContext;
using bizcore::StoreOutcome;
using rt::Value;

namespace pos {

namespace {

// The lines as the store reads them: the intake's placeholder line only here.
const char* kLines = R"(release 1;
table(column=(type=char(50) name=productid dbname="ProductID")
 column=(type=char(50) name=productname dbname="ProductName")
 column=(type=char(255) name=producttype dbname="ProductType")
 column=(type=char(50) name=gg dbname="GG")
 column=(type=char(50) name=ph dbname="Ph")
 column=(type=char(50) name=ys dbname="Ys")
 column=(type=char(50) name=size dbname="Size")
 column=(type=char(50) name=unit dbname="Unit")
 column=(type=decimal(6) name=amount dbname="Amount")
 column=(type=decimal(6) name=inprice dbname="InPrice")
 column=(type=decimal(6) name=price dbname="Price")
 column=(type=decimal(2) name=billmoney dbname="BillMoney")
 column=(type=decimal(2) name=lr dbname="Lr")
 column=(type=char(255) name=rem dbname="Rem")
 column=(type=long name=sortid dbname="SortID"))
)";

// The names match the dbname entries of kLines; a column added to one list belongs in the other as
// well.
const QStringList kTextColumns{"ProductID", "ProductName", "ProductType", "GG", "Ph", "Ys", "Size", "Unit", "Rem"};
// saveIntake also walks this list in lower case to zero the placeholder line, so each name here
// needs a column of that lower-case name in kLines.
const QStringList kNumberColumns{"Amount", "InPrice", "Price", "BillMoney", "Lr", "SortID"};

// Integer division puts months 1 to 3 in quarter 1: month 5 gives (5 - 1) / 3 + 1 = 2, month 12
// gives 11 / 3 + 1 = 4.
int quarter(int month) { return (month - 1) / 3 + 1; }

rt::Transaction& db() { return rt::sqlca(); }

} // namespace

// The base for intake and delete alike. It is built afresh on each call, so intakeSpec can change
// its copy without touching the delete's.
bizcore::DocumentStoreSpec RepairStore::spec()
{
    bizcore::DocumentStoreSpec s;
    s.name = QStringLiteral("维修单");
    s.headTable = QStringLiteral("T_Bill_Wx");
    s.lineTable = QStringLiteral("T_BillWxDetail");
    s.textKeys = true;
    s.numbers = bizcore::NumberRule::repair();
    s.partner = bizcore::PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    s.newPartner = bizcore::writeHeadCustomer;
    // takeBackPartsAndPayments asks for these two by storedValue: the shown number finds the
    // payment rows, the customer says whose totals to rebuild.
    s.storedColumns = {QStringLiteral("ShowNO"), QStringLiteral("CustID")};
    s.lineColumns = kTextColumns + kNumberColumns;
    s.emptyTextColumns = kTextColumns;
    s.lineHeadColumns = {"NDate", "Ck", "CustName"};
    s.emptyMessage.clear();
    // Stock: a save that moves parts moves them by address, each line's
    // change in its stock hook (RepairOrderSave, ProcessedOrderSave), and
    // says so; the delete gives them back in beforeRemove, the intake's
    // placeholder line moves none. A recount counts the same parts. Totals:
    // the order counts in no customer's, its payment rows do; the store
    // rebuilds the customers they add.
    s.stockRule = bizcore::DocumentStoreSpec::StockRule::None;
    s.rebuilds = false;
    s.partnerTotals = true;
    // Here the reason is appended to the message, while failMessage below gives the bare sentence
    // whatever the step or error was.
    s.recalcFailed = [](const SaveContext&, const bizcore::RecalcSet& totals) {
        return QStringLiteral("数据保存失败！") + totals.failure();
    };
    s.failMessage = [](const SaveContext&, const QString&, int) { return QStringLiteral("数据保存失败！"); };
    s.logText = [](const SaveContext&) { return QString(); };
    s.deleteLogText = [](const DeleteContext&) { return QString(); };
    s.deleteShowsError = true;
    // The stored lines' parts go back to their store, the order's payments
    // go: read with the stored head (before the lock, where a list sent
    // them ahead with its question), written with the commit.
    s.deleteTogether = true;
    s.beforeRemove = takeBackPartsAndPayments;
    return s;
}

// Runs inside the delete's unit: reads the lines with what stock holds at their addresses, queues
// the parts' return, then the payment rows' removal, then marks the customer for a rebuild. A
// refusal at any step ends the hook before the later ones are queued.
bool RepairStore::takeBackPartsAndPayments(DeleteContext& c)
{
    const rt::Transaction::Query read = removalLinesRead(Value(c.key), c.shop);
    rt::RowSet lines;
    // Just -1 counts as failure: an order without lines passes on, so its payments are still
    // removed.
    if (db().select(read.sql, read.params, lines) == -1)
        return c.refuse(QString());
    // Counts the stored lines as read, the intake's placeholder line included, not the parts that
    // go back.
    c.lines = lines.rowCount();
    // The read's columns by name (removalLinesRead).
    const auto at = [&lines](const char* name) { return lines.column(QString::fromLatin1(name)); };
    const int ck = at("Ck"), pid = at("ProductID"), ys = at("Ys"), size = at("Size"), ph = at("Ph"),
              quantity = at("Amount"), known = at("ProductKnown"), first = at("StockRowKey"),
              count = at("StockRowCount"), held = at("StockHeld"), lowest = at("StockLowest");
    // Columns are counted from 1, so a smallest index below 1 means that some name was not found
    // in the answer. It is checked before any value is read, and with no rows there is nothing to
    // read.
    if (lines.rowCount() > 0 && std::min({ck, pid, ys, size, ph, quantity, known, first, count, held, lowest}) < 1)
        return c.refuse(QString());
    // An address without a stock row gives null for the sum and for the lowest row's stock; both
    // count as 0 here, next to a row count of 0.
    const auto decimal = [](const Value& v) { return v.isNull() ? rt::Decimal(0) : v.toDecimal(); };
    // The parts go back by the one rule of the desk's stock, each
    // address's rows as the lines' read found them.
    bizcore::StockMoves back;
    // Pairs each change with the stock rows the lines' query already found, so that rowsOf can
    // hand them to the write without another read per address.
    QList<std::pair<StockChange, bizcore::StockMoves::Rows>> found;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        const QString product = lines.value(r, pid).toString();
        const rt::Decimal amount = lines.value(r, quantity).toDecimal();
        // Skips lines that moved no stock: no product, the intake's placeholder code "0", a zero
        // amount, or a code that is not one of the shop's products. Giving such a line back would
        // put stock where none was taken.
        if (product.isEmpty() || product == QLatin1String("0") || amount.isZero()
            || lines.value(r, known).toLong() == 0)
            continue;
        // The store is the line's own Ck, as stored, not one taken from the head. The amount keeps
        // its sign, so a line of 3 is added back as 3.
        const StockChange part{lines.value(r, ck).toString(),
                               product,
                               lines.value(r, ys).toString(),
                               lines.value(r, size).toString(),
                               lines.value(r, ph).toString(),
                               amount,
                               {},
                               {}};
        back.add(part);
        // The values go in as row count, lowest row's key, lowest row's stock, all stock. The
        // query returns the last two the other way round, so the order here must not be copied
        // from it.
        found.append({part,
                      {lines.value(r, count).toLong(), lines.value(r, first), decimal(lines.value(r, lowest)),
                       decimal(lines.value(r, held))}});
    }
    // An order with nothing to give back, such as a plain intake, skips the stock write, because
    // an empty set of moves is no failure.
    if (!back.isEmpty()
        && !back.write(c.unit, back.rowsOf(found),
                       {.step = QStringLiteral("stock"), .madeFailure = [](const QString&) { return QString(); }},
                       c.refusing()))
        return c.refuse(c.out.message);
    // The same paymentKey of the shown number that paymentEntry writes as the row's bill number;
    // if one side changed alone, the delete would miss the order's payments.
    const QString key = paymentKey(c.storedValue(QStringLiteral("ShowNO")).toString());
    if (!c.unit.later(QStringLiteral("DELETE FROM T_BillOutPay WHERE BillNO = ?") + c.shop.andCond(),
                      c.shop.bound({key})))
        return c.refuse(QString());
    // The payments counted in the order's customer's totals: rebuilt with
    // the commit, by the server, nothing more read inside the lock.
    if (const QString customer = c.storedValue(QStringLiteral("CustID")).toString().trimmed();
        !customer.isEmpty() && customer != QLatin1String("0")) {
        // Added after the payment rows' removal is queued, so the rebuilt totals no longer count
        // them. A customer that is blank or "0" has no totals to rebuild and is passed over.
        c.recalc.addCustomer(Value(customer));
        bizcore::UnitWrites::of(c.unit).partnersAtCommit();
    }
    return true;
}

// Takes spec() and adds what the intake's save needs to know ahead: which further tables need
// keys, whether a clock code may be wanted, and how a new customer is written.
bizcore::DocumentStoreSpec RepairStore::intakeSpec(const RepairIntake& in)
{
    // A blank customer code falls back to the phone number: code "  " with phone "5550100" gives
    // "5550100". saveIntake derives the same value for the document, so both places must keep the
    // same rule.
    const QString custId = in.custId.trimmed().isEmpty() ? in.tel : in.custId.trimmed();
    bizcore::DocumentStoreSpec s = spec();
    s.together = true;
    // With no code given the save may have to add a customer, so a key for T_Customer is asked for
    // too. The clock code is prepared just where the phone is empty as well, the case in which
    // checkHead calls clockCode.
    if (in.custId.trimmed().isEmpty()) {
        s.alsoKeys << QStringLiteral("T_Customer");
        if (custId.isEmpty())
            s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
    }
    // saveIntake's afterLines takes the payment row's key with newKey; it is asked for here under
    // the same condition, that a payment was given.
    if (in.payment)
        s.alsoKeys << QStringLiteral("T_BillOutPay");
    // The advance's customer totals planned with the lock, written with the commit.
    s.planPartner = in.payment.has_value();
    // The desk keeps a new customer's search code in small letters.
    s.newPartner = [](SaveContext& c, rt::RowWriter& customer) {
        bizcore::writeHeadCustomer(c, customer);
        customer.set("Spell", f_getpy(c.head.value(QStringLiteral("CustName"))).toLower());
    };
    return s;
}

// Refuses a blank customer name at once, then binds the intake's rules to the spec, builds a
// one-line document and hands both to the store. The hooks hold references to the intake and the
// local spec's data, which is sound because save() runs before this method returns.
StoreOutcome RepairStore::saveIntake(const RepairIntake& in) const
{
    // Checked before anything is read or numbered.
    if (in.custName.trimmed().isEmpty()) {
        StoreOutcome refused;
        refused.message = QStringLiteral("客户名称不能为空！");
        refused.translate = true;
        refused.focus = QStringLiteral("sle_cust");
        refused.step = QStringLiteral("check");
        return refused;
    }
    // Its rules, each a step of the store's save of two trips: the number,
    // the customer and its kept totals, the keys and the clock's hour for a
    // new code read with the lock; every write with the commit.
    const QString custId = in.custId.trimmed().isEmpty() ? in.tel : in.custId.trimmed();
    bizcore::DocumentStoreSpec s = intakeSpec(in);
    // Settles the customer before the head and line are filled: both the line and the payment row
    // take c.partnerId, which may be a clock code made here.
    s.checkHead = [&](SaveContext& c) {
        if (c.billNo.isEmpty())
            return c.refuse(QStringLiteral("单号不能为空！"), true, QStringLiteral("sle_cust"));
        if (c.partnerId.isEmpty())
            c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
        return !c.partnerId.isEmpty() || c.fail(QStringLiteral("partner"), 0);
    };
    // Period and quarter come from the send date, not from the moment of saving: a send date of 31
    // May gives NMonth 5 and Jd 2, even if saved in June.
    s.prepareHead = [&](SaveContext& c) {
        const QDateTime day(in.sendDate, QTime(0, 0));
        // Drops the milliseconds, so 10:15:30.250 is stored as 10:15:30. The payment row gets
        // in.now as it came.
        const QDateTime at = in.now.addMSecs(-in.now.time().msec());
        c.head.set("NYear", in.sendDate.year())
            .set("NMonth", in.sendDate.month())
            .set("Jd", quarter(in.sendDate.month()));
        c.head.set("NDate", day).set("SendDate", day).set("BillDate", at);
        c.head.set("CustName", in.custName).set("Address", in.address).set("LinkMan", in.linkMan).set("Tel", in.tel);
        c.head.set("Ck", in.ck).set("SalesManname", QString()).set("PayType", QString()).set("PayTypeName", QString());
        c.head.set("OrderNO", in.orderNo).set("Rem", in.rem).set("Config", in.config);
        c.head.set("Rem1", in.rem1).set("Rem2", in.rem2).set("Rem3", in.rem3).set("Rem4", QString());
        c.head.set("Rem5", in.rem5).set("Rem6", in.rem6).set("Rem7", in.rem7).set("Rem8", in.rem8);
        c.head.set("Rem9", in.rem9).set("Rem10", QString()).set("Rem11", QString()).set("Rem12", in.rem12);
        c.head.set("Rem13", QString()).set("Rem14", QString());
        // The order has no parts yet, so its total is 0; the advance stands by itself in YfMoney
        // and does not enter BillMoney.
        c.head.set("BillNum", 1).set("BillMoney", 0).set("YfMoney", Value(in.advance));
        c.head.set("RcdMan", in.recordedBy).set("IsSk", QStringLiteral("未结账"));
        // The status text begins with the day of saving, for example "2024-05-31 等待维修", which can
        // differ from the send date written above.
        c.head.set("BillStatus", at.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 等待维修"));
        return true;
    };
    // The customer is read from the save's context and not from the intake, since checkHead may
    // have given a code that the intake does not have.
    s.fillLine = [&](SaveContext& c, int, rt::RowWriter& line) {
        line.set("CustID", c.partnerId).set("SalesmanID", QString()).set("RcdMan", in.linkMan);
        return true;
    };
    // Without a payment the save ends with head and line. With one, the row is written in the same
    // unit, so a failure here refuses the whole intake.
    s.afterLines = [&](SaveContext& c) {
        if (!in.payment)
            return true;
        // Gathers the payment's place in the books: the number and customer as the save settled
        // them, the period from the send date as on the head.
        RepairPaymentAt where;
        where.custId = c.partnerId;
        where.showNo = c.showNo;
        where.ck = in.ck;
        where.recordedBy = in.recordedBy;
        where.at = in.now;
        where.year = in.sendDate.year();
        where.month = in.sendDate.month();
        where.iid = c.newKey(QStringLiteral("T_BillOutPay"));
        // A customer this save adds is as its head names it.
        if (c.partnerAdded)
            where.customer = QStringList{in.custName, in.address, in.tel};
        const bizcore::PaymentWritten w = writePayment(c, where, *in.payment);
        if (!w.ok)
            return c.refuse(QStringLiteral("数据保存失败！") + w.error);
        return true;
    };

    // Local to this call; the document below holds just a pointer to it, so it must live until
    // save() has returned.
    rt::DataStore lines;
    QString error;
    if (lines.create(QString::fromUtf8(kLines), &error) != 1) {
        StoreOutcome failed;
        failed.message = QStringLiteral("数据保存失败！") + error;
        failed.step = QStringLiteral("line 1");
        return failed;
    }
    // The intake stores one placeholder line with product "0" and every number column 0. The
    // delete recognises it by that code and moves no stock for it.
    const int r = lines.insertRow(0);
    lines.setItem(r, QStringLiteral("productid"), QStringLiteral("0"));
    for (const QString& col : kNumberColumns)
        lines.setItem(r, col.toLower(), 0);

    // The customer code may still be empty at this point; checkHead then fills it from the clock.
    bizcore::StoredDocument doc;
    doc.date = in.sendDate;
    doc.now = in.now;
    doc.partnerId = custId;
    doc.partnerName = in.custName;
    doc.lines = &lines;
    return bizcore::DocumentStore(s).save(doc);
}

// Looks for the cost at the exact address first, then on the product, and gives 0 when neither has
// one. The key is product, colour, size, batch, in that order, and must hold all four. Of several
// stock rows the one with the lowest IID counts.
rt::Decimal RepairStore::stockCost(const QString& store, const QStringList& key, const brix::ShopScope& shop)
{
    QList<Value> row;
    if (db().selectInto(
            QStringLiteral("SELECT InPrice FROM T_Store WHERE Ck = ? AND PID = ? AND COALESCE(Ys, ?) = ? "
                           "AND COALESCE(Size, ?) = ? AND COALESCE(Ph, ?) = ?%1 ORDER BY IID LIMIT 1")
                .arg(shop.andCond()),
            shop.bound({store, key.at(0), QString(), key.at(1), QString(), key.at(2), QString(), key.at(3)}), row)
            == 0
        && !row.isEmpty() && !row.first().isNull())
        return row.first().toDecimal();
    // Emptied before reuse, so that a null or leftover value of the first query cannot pass for
    // the product's cost.
    row.clear();
    if (db().selectInto(QStringLiteral("SELECT InPrice FROM T_Product WHERE ProductID = ?%1").arg(shop.andCond()),
                        shop.bound({key.at(0)}), row)
            == 0
        && !row.isEmpty() && !row.first().isNull())
        return row.first().toDecimal();
    return rt::Decimal(0);
}

// The rule of stockCost for many addresses in one query, each answer row holding the address's
// number, its stock cost and its product cost. There must be at least one address, as VALUES
// cannot be empty. PostgreSQL names the columns of the list column1 to column7.
rt::Transaction::Query RepairStore::costsRead(const QString& store, const QList<QStringList>& keys,
                                              const brix::ShopScope& shop)
{
    QStringList marks;
    QList<Value> params;
    // Bound twice ahead of the addresses, because the shop conditions on T_Store and T_Product
    // stand in the select list, before the VALUES marks.
    shop.bind(params);
    shop.bind(params);
    for (const QStringList& k : keys) {
        marks << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS CITEXT), CAST(? AS CITEXT), "
                                "CAST(? AS CITEXT), CAST(? AS CITEXT), CAST(? AS CITEXT))");
        // Seven values per address, in the order of the casts. The size is taken after the mark
        // was added, so numbering starts at 1; sorting by it returns the rows in the order of the
        // keys.
        params << Value(qint64(marks.size())) << store << k.at(0) << k.at(1) << k.at(2) << k.at(3) << QString();
    }
    return {QStringLiteral("SELECT k.column1, (SELECT s.InPrice FROM T_Store s WHERE s.Ck = k.column2 AND s.PID = "
                           "k.column3 AND COALESCE(s.Ys, k.column7) = k.column4 AND COALESCE(s.Size, k.column7) = "
                           "k.column5 AND COALESCE(s.Ph, k.column7) = k.column6%1 ORDER BY s.IID LIMIT 1), (SELECT "
                           "p.InPrice FROM T_Product p WHERE p.ProductID = k.column3%2 ORDER BY p.IID LIMIT 1) FROM "
                           "(VALUES %3) k ORDER BY k.column1")
                .arg(shop.andCond(QStringLiteral("s")), shop.andCond(QStringLiteral("p")),
                     marks.join(QStringLiteral(", "))),
            params};
}

// Matches answer row i + 1 to key i, so it must get the same list in the same order as costsRead.
// A key beyond the answer's rows gets no entry.
QHash<QStringList, rt::Decimal> RepairStore::costsFrom(const QList<QStringList>& keys, const rt::RowSet& answer)
{
    QHash<QStringList, rt::Decimal> costs;
    for (int i = 0; i < keys.size() && i < answer.rowCount(); ++i) {
        const Value store = answer.value(i + 1, 2), product = answer.value(i + 1, 3);
        // Just a null falls through to the product: a stock cost of 0 stays 0 even if the product
        // says 12.50, while null in stock gives 12.50, and null in both gives 0.
        costs.insert(keys.at(i),
                     !store.isNull() ? store.toDecimal() : (!product.isNull() ? product.toDecimal() : rt::Decimal(0)));
    }
    return costs;
}

// A service has no cost, so all its money is profit: 80.00 billed gives InPrice 0 and Lr 80.00.
// InMoney is set on request, for lines that carry that column.
void RepairStore::writeServiceProfit(rt::RowWriter& line, const rt::Decimal& billMoney, bool withInMoney)
{
    line.set("InPrice", Value(rt::Decimal(0))).set("Lr", Value(billMoney));
    if (withInMoney)
        line.set("InMoney", Value(rt::Decimal(0)));
}

// Takes the codes by value because it thins them out. Codes that differ just in case both stay in
// the list, which does no harm, as the CITEXT comparison finds the same product for either.
rt::Transaction::Query RepairStore::heldProductsRead(QStringList codes, const brix::ShopScope& shop)
{
    codes.removeDuplicates();
    // No code: a read that finds none.
    if (codes.isEmpty())
        codes << QString();
    QList<Value> params;
    for (const QString& code : std::as_const(codes))
        params << code;
    // Each code's type said: a blank one (a line the save names) asks the
    // server nothing.
    return {QStringLiteral("SELECT ProductID FROM T_Product WHERE ProductID IN (%1)%2")
                .arg(QStringList(codes.size(), QStringLiteral("CAST(? AS CITEXT)")).join(QStringLiteral(", ")),
                     shop.andCond()),
            shop.bound(params)};
}

// The codes are trimmed and put in lower case, so a caller must do the same to a line's code
// before looking it up: " AB1 " is held as "ab1".
QSet<QString> RepairStore::heldFrom(const rt::RowSet& answer)
{
    QSet<QString> held;
    for (int r = 1; r <= answer.rowCount(); ++r)
        held.insert(answer.value(r, 1).toString().trimmed().toLower());
    return held;
}

// False means the query failed, and held is then empty; it must not be read as "no product is
// held". An empty list of codes is answered without asking the database.
bool RepairStore::heldProducts(QStringList codes, const brix::ShopScope& shop, QSet<QString>& held)
{
    held.clear();
    codes.removeDuplicates();
    if (codes.isEmpty())
        return true;
    const rt::Transaction::Query q = heldProductsRead(codes, shop);
    rt::RowSet known;
    if (db().select(q.sql, q.params, known) != 0)
        return false;
    held = heldFrom(known);
    return true;
}

// Builds the receipt without writing anything: where, when and for whom from the first argument,
// how much and by what means from the second.
bizcore::PaymentEntry RepairStore::paymentEntry(const RepairPaymentAt& where, const RepairPayment& payment)
{
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::Receipt;
    e.partnerId = where.custId;
    e.at = where.at;
    e.billDate = where.billDate;
    e.year = where.year;
    e.month = where.month;
    e.salesman = payment.salesman;
    e.payType = payment.payTypeName;
    e.rem = payment.rem;
    e.amount = payment.amount;
    e.recordedBy = where.recordedBy;
    e.billNo = paymentKey(where.showNo);
    e.iid = where.iid;
    e.partnerRow = where.customer;
    // The till's columns of the row say how it was received.
    const RepairPaymentRow pay = repairReceiptRow(payment.payTypeName, payment.amount);
    // The full amount goes to Zje and Yfje, while repairReceiptRow decides from the pay type's
    // name and the amount what stands in Xj, PayXj, Yhk and Qtzfje.
    e.columns = {{QStringLiteral("Ck"), where.ck},
                 {QStringLiteral("Zje"), Value(payment.amount)},
                 {QStringLiteral("Ml"), Value(rt::Decimal(0))},
                 {QStringLiteral("Yfje"), Value(payment.amount)},
                 {QStringLiteral("Xj"), Value(pay.xj)},
                 {QStringLiteral("PayXj"), Value(pay.payXj)},
                 {QStringLiteral("Zl"), Value(rt::Decimal(0))},
                 {QStringLiteral("Yhk"), Value(pay.yhk)},
                 {QStringLiteral("Hyk"), Value(rt::Decimal(0))},
                 {QStringLiteral("Yhq"), Value(rt::Decimal(0))},
                 {QStringLiteral("Qtzffs"), pay.qtzffs},
                 {QStringLiteral("Qtzfje"), Value(pay.qtzfje)},
                 {QStringLiteral("PayFlag"), Value(qint64(0))}};
    return e;
}

// Names the unit's step before writing, so that a failure is reported as the payment's. The
// customer's change in totals is collected in the save's own recalc set.
bizcore::PaymentWritten RepairStore::writePayment(SaveContext& c, const RepairPaymentAt& where,
                                                  const RepairPayment& payment)
{
    bizcore::PaymentEntry e = paymentEntry(where, payment);
    c.unit.failing(QStringLiteral("payment"));
    e.laterStep = c.unit.queued();
    return bizcore::PaymentBook::write(e, c.recalc);
}

// Uses the plain spec(): the intake's extra keys and hooks matter to a save alone.
StoreOutcome RepairStore::remove(const QString& iid) const { return bizcore::DocumentStore(spec()).remove(iid); }

// One query for an order's lines, whether each product is known, and the state of each line's
// stock address. takeBackPartsAndPayments finds its columns by name, so the names given here must
// stay as that method asks for them.
rt::Transaction::Query RepairStore::removalLinesRead(const Value& iid, const brix::ShopScope& shop)
{
    // A line's stock rows: those of its address (a missing colour, size or
    // batch the empty one).
    const QString rowsOf =
        QStringLiteral("FROM T_Store s WHERE s.Ck = d.Ck AND s.PID = d.ProductID AND COALESCE(s.Ys, CAST(? AS TEXT)) = "
                       "COALESCE(d.Ys, CAST(? AS TEXT)) AND COALESCE(s.Size, CAST(? AS TEXT)) = COALESCE(d.Size, "
                       "CAST(? AS TEXT)) AND COALESCE(s.Ph, CAST(? AS CITEXT)) = COALESCE(d.Ph, CAST(? AS CITEXT))")
        + shop.andCond(QStringLiteral("s"));
    QList<Value> params;
    shop.bind(params);
    // The stock condition stands four times in the select list: for the lowest key, the count, the
    // sum and the lowest row's stock. Each time it needs its six empty texts and then the shop.
    for (int read = 0; read < 4; ++read) {
        for (int i = 0; i < 6; ++i)
            params << QString();
        shop.bind(params);
    }
    // The order's key comes after the select list's values and before the shop conditions of head
    // and lines. Leaving the shop's values aside, that is 4 × 6 + 1 = 25 parameters.
    params << iid;
    shop.bind(params);
    shop.bind(params);
    // A line's product is the shop's when its code, trimmed, names one; its
    // address's rows as StockMoves reads them: the lowest's key (the row a
    // move changes), how many, all their stock, the lowest's.
    return {QStringLiteral("SELECT d.Ck, d.ProductID, d.Ys, d.Size, d.Ph, d.Amount, CASE WHEN EXISTS (SELECT 1 FROM "
                           "T_Product p WHERE p.ProductID = CAST(TRIM(d.ProductID) AS CITEXT)%1) THEN 1 ELSE 0 END AS "
                           "ProductKnown, (SELECT MIN(s.IID) %2) AS StockRowKey, (SELECT COUNT(s.IID) %2) AS "
                           "StockRowCount, (SELECT SUM(s.Amount) %2) AS StockHeld, (SELECT s.Amount %2 ORDER BY s.IID "
                           "LIMIT 1) AS StockLowest FROM T_BillWxDetail d WHERE d.BillNO = (SELECT h.BillNO FROM "
                           "T_Bill_Wx h WHERE h.IID = ?%3)%4")
                .arg(shop.andCond(QStringLiteral("p")), rowsOf, shop.andCond(QStringLiteral("h")),
                     shop.andCond(QStringLiteral("d"))),
            params};
}

// Sends the store's own reads and the lines' read ahead of the delete. The query comes from the
// same removalLinesRead that the delete's hook uses, so the two cannot drift apart.
void RepairStore::removeAhead(rt::ReadAhead& ahead, const QString& iid)
{
    bizcore::DocumentStore(spec()).removeAhead(ahead, Value(iid));
    const rt::Transaction::Query lines = removalLinesRead(Value(iid), brix::shopScope());
    ahead.add(lines.sql, lines.params);
}

// Sums the payments of several orders in one query. The list must not be empty, since IN needs at
// least one mark; received() answers that case itself.
rt::Transaction::Query RepairStore::receivedRead(const QStringList& iids)
{
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> params;
    for (const QString& iid : iids)
        params << iid;
    // The first is for the orders' shop condition, the second for the payments', both after the
    // keys, as in the text.
    shop.bind(params);
    shop.bind(params);
    // The rows the delete removes with the orders: those under their shown numbers.
    return {QStringLiteral("SELECT COALESCE(SUM(p.PayMoney), 0) FROM T_BillOutPay p WHERE p.BillNO IN "
                           "(SELECT h.ShowNO FROM T_Bill_Wx h WHERE h.IID IN (%1)%2)%3")
                .arg(QStringList(iids.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                     shop.andCond(QStringLiteral("h")), shop.andCond(QStringLiteral("p"))),
            params};
}

// No value means that the sum could not be read, which differs from 0, the answer for no orders or
// no payments; a caller has to keep the two apart.
std::optional<rt::Decimal> RepairStore::received(const QStringList& iids)
{
    if (iids.isEmpty())
        return rt::Decimal(0);
    const rt::Transaction::Query read = receivedRead(iids);
    QList<Value> sum;
    if (db().selectInto(read.sql, read.params, sum) != 0 || sum.isEmpty())
        return std::nullopt;
    return sum.first().isNull() ? rt::Decimal(0) : sum.first().toDecimal();
}

} // namespace pos
