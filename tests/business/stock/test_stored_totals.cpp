// The stock rows and partner totals a mixed run of saves leaves: purchases,
// notes, till sales, receipts, invoices, supplier payments, transfers,
// losses and stocktakings over three months, some dated back before kept
// balances, one note saved again dated back and one deleted. They are held
// against the table the same run left when it was first written
// (stored_totals.txt beside this file), and against a recount from nothing.

#include "business/accounts/payment_book.h"
#include "business/delivery/bill_store.h"
#include "business/stock/recalcset.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QFile>

using rt::Decimal;
using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

namespace till = bizcore::till;

// What the run stores, in the order of the table's lines: one statement a
// kind, since a server will not unite codes and figures in one column, and
// ordered here field by field, as the engines' collations differ.
QStringList storedTotals()
{
    // All three statements return seven columns, padded with '' where a kind has fewer figures, so
    // the lines share one shape. COALESCE turns a null batch into ''. Stock rows at zero are left
    // out, so a row emptied to zero and a row that was never written look the same here.
    QStringList lines =
        rows("SELECT 'customer', CustID, SellNum, SellMoney, PayMoney, AccMoney, FpMoney FROM T_Customer")
        + rows("SELECT 'stock', Ck, PID, COALESCE(Ph, ''), Amount, '', '' FROM T_Store WHERE Amount <> 0")
        + rows("SELECT 'supplier', SuppID, SellNum, SellMoney, PayMoney, AccMoney, '' FROM T_Supplier");
    // Comparing whole strings would let the separator take part: '|' sorts after digits, so "P10|"
    // would come before "P1|". Split into fields, "P1" is a prefix of "P10" and comes first.
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split(u'|'), y = b.split(u'|');
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    return lines;
}

// The lines are returned in file order, unsorted, so the file has to be kept in the order
// storedTotals() gives.
QStringList tableOnFile()
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/business/stock/stored_totals.txt"));
    // An unreadable file yields one line that no stored row can equal, so the comparison fails and
    // shows the reason.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("(stored_totals.txt not read)")};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& l) { return l.startsWith(u'#'); });
    return lines;
}

// The text has to parse as a decimal, since the result is dereferenced at once; the literals of
// this run do.
Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// The working period follows the clock, as a user signs in each month.
void onDay(const QDate& day, int hour = 10)
{
    // The savers are handed rt::now(), while payment() copies gv_year and gv_month, so clock and
    // period have to move together.
    rt::setFixedClock(QDateTime(day, QTime(hour, 0)));
    gv_year = day.year();
    gv_month = day.month();
}

// Keeps the first failure and lets the run go on; later steps may fail just because an earlier one
// did, and their messages would hide the cause.
struct Run {
    QString failure; // the first step that failed, and why
    bool step(const QString& what, bool ok, const QString& message = {})
    {
        // The SQL error text is read at the moment of failure, so step() has to come straight
        // after the save it reports on.
        if (!ok && failure.isEmpty())
            failure = what + QStringLiteral(": ") + message + QStringLiteral(" ") + rt::sqlca().sqlErrText();
        return ok;
    }
};

bizcore::StoreOutcome purchase(const QString& supplier, const QDate& date, const QList<purchasetest::Line>& ls,
                               const char* paid)
{
    auto grid = purchasetest::lines(ls);
    bizcore::purchase::PurchaseHead h = purchasetest::head(supplier, supplier == QLatin1String("S1") ? "丙" : "丁",
                                                           money(paid));
    // The document's date is separate from the rt::now() passed to the save below. That is how a
    // purchase gets dated back: S2's carries 20 October while the clock stands at 3 November.
    h.date = date;
    return bizcore::purchase::savePurchase(h, *grid, {}, rt::now());
}

// With `stored` null a new note is saved; otherwise the note it identifies is saved again with the
// lines and date given here.
bizcore::delivery::SaveResult note(const QString& customer, const QDate& date, const QList<deliverytest::Line>& ls,
                                   const char* paid, const bizcore::delivery::SaveResult* stored = nullptr)
{
    auto grid = deliverytest::lines(ls);
    // Each line is rounded to two places before it is added. C1's first note gives 5 × 12.5 + 3 ×
    // 30 = 62.50 + 90.00 = 152.50.
    Decimal total(0);
    for (const deliverytest::Line& l : ls)
        total += (*Decimal::parse(l.amount) * *Decimal::parse(l.price)).round(2);
    bizcore::delivery::BillHead h =
        deliverytest::head(customer, customer == QLatin1String("C1") ? "甲" : "乙", total, money(paid));
    h.date = date;
    // The key and both numbers come from the earlier save, so the changed note keeps its identity.
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
    }
    return bizcore::delivery::saveBill(h, *grid, {}, rt::now());
}

// A till sale of one of each product at its price; a member's when a card
// is given, on credit of `owed` paid "欠款".
till::SaveResult sale(const QString& card, const QList<std::pair<QString, int>>& items, int owed = 0)
{
    rt::DataStore g;
    g.setDataObject(QStringLiteral("dw_pos_det"));
    for (const auto& [pid, price] : items) {
        const int r = g.insertRow(0);
        g.setItem(r, "productid", pid);
        g.setItem(r, "productname", pid);
        g.setItem(r, "amount", Decimal(1));
        g.setItem(r, "price", Decimal(price));
        g.setItem(r, "storeprice", Decimal(price));
        bizcore::TillLine::applyRow(g, r);
    }
    // The total is read from row 1 after applyRow has run on the inserted rows, so `items` must
    // hold at least one product.
    const Decimal total = g.getItem(1, "s_zhje").toDecimal();
    till::PaymentFields f;
    f.zje = total.toString();
    f.tax = QStringLiteral("0");
    f.taxRate = QStringLiteral("0");
    f.zl = QStringLiteral("0.00");
    // This field and the owed part below add up to the total: of 49 with 20 owed, 29 goes here and
    // 20 there.
    f.xj = (total - Decimal(owed)).toString();
    if (owed > 0) {
        f.qtWay = QStringLiteral("欠款");
        f.qt = QString::number(owed);
    }
    const till::Payment p = till::checkPayment(f, Decimal(0), int(items.size()), rt::now().date());
    till::Sale s;
    s.ck = kFrom;
    s.yyy = QStringLiteral("张三");
    s.zje = total;
    // An empty card leaves the card number and customer name unset, which makes it a walk-in sale.
    if (!card.isEmpty()) {
        s.cardno = card;
        s.custname = card == QLatin1String("C1") ? QStringLiteral("甲") : QStringLiteral("乙");
    }
    return till::saveSale(s, g, p, rt::now());
}

// Date, year and month all come from onDay(), so a payment falls in the current period and cannot
// be dated back from here. `typed` is a bill number given by hand; just the invoice passes one.
bizcore::StoreOutcome payment(bizcore::PaymentEntry::Kind kind, const QString& partner, const char* amount,
                              const QString& typed = {})
{
    bizcore::PaymentEntry e;
    e.kind = kind;
    e.partnerId = partner;
    e.at = rt::now();
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = QStringLiteral("张三");
    e.payType = QStringLiteral("现金");
    e.amount = money(amount);
    e.recordedBy = QStringLiteral("管理员");
    e.billNo = typed;
    return bizcore::PaymentBook::save(e);
}

// What `second` means depends on the kind: the other store for a transfer, the word 报损 or 报溢 for a
// loss, empty for a stocktaking. `layout` has to be the one belonging to the kind.
bizcore::StoreOutcome stockDocument(const bizcore::StockKind& kind, const QString& layout, const QString& second,
                                    const QList<stockdoctest::Line>& ls)
{
    auto grid = stockdoctest::lines(ls, layout);
    bizcore::StockDocument d = stockdoctest::transfer(*grid, kFrom, second);
    return bizcore::saveStockDocument(kind, d);
}

// The run, step by step; "" when every save went through.
QString mixedRun()
{
    using K = bizcore::PaymentEntry::Kind;
    Run r;
    onDay(QDate(2017, 10, 9));
    // Worth 40 × 8 + 30 × 20 + 12 × 25 = 1220, with 100 paid now and 150 more by the payment
    // below.
    auto o = purchase(QStringLiteral("S1"), QDate(2017, 10, 9),
                      {{"P1", "钢管", "40", "8"}, {"P2", "角钢", "30", "20", "B7"}, {"P3", "角钢二号", "12", "25"}},
                      "100");
    r.step("purchase S1", o.ok, o.message);
    // The result is kept because December saves this same note again.
    const auto first =
        note(QStringLiteral("C1"), QDate(2017, 10, 10), {{"P1", "钢管", "5", "12.5"}, {"P2", "角钢", "3", "30", "B7"}},
             "20");
    r.step("note C1", first.ok, first.message);
    auto s = sale(QStringLiteral("C2"), {{"P1", 13}, {"P3", 36}}, 20);
    r.step("till sale C2", s.ok, s.message);
    o = payment(K::Receipt, QStringLiteral("C1"), "80");
    r.step("receipt C1", o.ok, o.message);
    o = payment(K::SupplierPayment, QStringLiteral("S1"), "150");
    r.step("payment S1", o.ok, o.message);

    onDay(QDate(2017, 11, 3));
    o = stockDocument(bizcore::StockKind::transfer(), QStringLiteral("dw_bill_db_det"), kTo, {{"P1", "10"}});
    r.step("transfer", o.ok, o.message);
    o = stockDocument(bizcore::StockKind::loss(), QStringLiteral("dw_bill_sy_det"), QStringLiteral("报损"),
                      {{"P2", "1", "B7"}});
    r.step("loss", o.ok, o.message);
    // The same kind and layout as the loss above, with a positive quantity too; the word 报溢 alone
    // marks it as a surplus.
    o = stockDocument(bizcore::StockKind::loss(), QStringLiteral("dw_bill_sy_det"), QStringLiteral("报溢"),
                      {{"P3", "4"}});
    r.step("overflow", o.ok, o.message);
    o = payment(K::Invoice, QStringLiteral("C1"), "50", QStringLiteral("FP0001"));
    r.step("invoice C1", o.ok, o.message);
    // Kept for its iid, by which December deletes this note of 86, made up of 50 and 36.
    const auto second =
        note(QStringLiteral("C2"), QDate(2017, 11, 3), {{"P1", "钢管", "4", "12.5"}, {"P3", "角钢二号", "1", "36"}},
             "0");
    r.step("note C2", second.ok, second.message);
    // Dated back into October, whose balances the November rebuilds keep.
    o = purchase(QStringLiteral("S2"), QDate(2017, 10, 20), {{"P3", "角钢二号", "6", "24"}}, "0");
    r.step("purchase S2 dated back", o.ok, o.message);

    onDay(QDate(2017, 12, 8));
    o = stockDocument(bizcore::StockKind::stocktaking(), QStringLiteral("dw_bill_pd_det"), QString(),
                      {{"P1", "-2", {}, "2", "21"}});
    r.step("stocktaking", o.ok, o.message);
    // Changes everything a rebuild has to follow: the date moves from 10 to 25 October, P1 goes
    // from 5 to 6, P2 of batch B7 drops out, P3 comes in, and the total falls from 152.50 to 147.
    const auto again = note(QStringLiteral("C1"), QDate(2017, 10, 25),
                            {{"P1", "钢管", "6", "12.5"}, {"P3", "角钢二号", "2", "36"}}, "20", &first);
    r.step("note C1 saved again dated back", again.ok, again.message);
    s = sale(QString(), {{"P1", 13}});
    r.step("walk-in sale", s.ok, s.message);
    o = payment(K::Receipt, QStringLiteral("C2"), "30");
    r.step("receipt C2", o.ok, o.message);
    o = payment(K::SupplierPayment, QStringLiteral("S2"), "40");
    r.step("payment S2", o.ok, o.message);
    // The deleted note is dated in November, a month already past on this clock.
    const auto gone = bizcore::delivery::deleteBill(second.iid);
    r.step("note C2 deleted", gone.ok, gone.message);
    // The whole price is owed, so the paid part is 0. The sale names no batch, though P2 was
    // bought under B7.
    s = sale(QStringLiteral("C1"), {{"P2", 30}}, 30);
    r.step("till sale C1 on credit", s.ok, s.message);
    return r.failure;
}

// Every figure rebuilt from nothing: no kept balance, no stock row's or
// partner's figure left to start from.
bool recountFromNothing()
{
    // Documents stay, as they are what the recount reads. Stock rows are zeroed rather than
    // deleted; one the recount misses stays at zero, drops out of storedTotals() and shows up as a
    // missing line.
    if (!run("DELETE FROM T_StoreKept; DELETE FROM T_PartnerKept; UPDATE T_Store SET Amount = 0; "
             "UPDATE T_Customer SET SellNum = 0, SellMoney = 0, PayMoney = 0, AccMoney = 0, FpMoney = 0; "
             "UPDATE T_Supplier SET SellNum = 0, SellMoney = 0, PayMoney = 0, AccMoney = 0"))
        return false;
    rt::UnitOfWork unit;
    bizcore::RecalcSet all;
    // All kinds are gathered first and rebuilt in one run(). A document kind newly added to the
    // mixed run has to be listed here as well, or the recount may fall short. commit() is reached
    // only if run() succeeds.
    for (bizcore::DocKind k : {bizcore::DocKind::Purchase, bizcore::DocKind::Delivery, bizcore::DocKind::Transfer,
                               bizcore::DocKind::Loss, bizcore::DocKind::Stocktaking, bizcore::DocKind::Receipt,
                               bizcore::DocKind::Invoice, bizcore::DocKind::SupplierPayment})
        all.addEveryStored(k);
    return all.run() && unit.commit();
}

} // namespace

class TestStoredTotals : public QObject {
    Q_OBJECT

    stockdoctest::Fixture m_fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    // Qt Test calls this after a test function even when it failed, so the fixture is torn down
    // after a broken run too.
    void cleanup() { m_fx.tearDown(); }

    void mixedRunLeavesTheTableAndTheRecount()
    {
        QVERIFY(m_fx.setUp());
        // These names have to match the ones purchase(), note() and sale() pick for the same IDs.
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '甲'), (2, 'C2', '乙');"
                    "INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (1, 'S1', '丙'), (2, 'S2', '丁')"));
        const QString failed = mixedRun();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The run kept balances of closed months, and read them.
        QVERIFY(!rows("SELECT 1 FROM T_StoreKept WHERE KeptDate < '2017-12-01'").isEmpty());
        // Without these two checks the comparisons below could pass on a run that never kept a
        // balance.
        QVERIFY(!rows("SELECT 1 FROM T_PartnerKept WHERE KeptDate < '2017-12-01'").isEmpty());
        // Has to come before the recount, which empties both kept tables.
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
        QVERIFY2(stocktest::keptTotalsWrong().isEmpty(), qPrintable(stocktest::keptTotalsWrong().join(u'\n')));

        const QStringList stored = storedTotals();
        const QStringList table = tableOnFile();
        // QCOMPARE reports just the first difference between lists, so the full set is printed, in
        // the same form as the table's lines.
        if (stored != table)
            qWarning().noquote() << "stored:\n" + stored.join(u'\n');
        QCOMPARE(stored, table);

        QVERIFY2(recountFromNothing(), qPrintable(rt::sqlca().sqlErrText()));
        QCOMPARE(storedTotals(), stored);
    }
};

QTEST_MAIN(TestStoredTotals)
#include "test_stored_totals.moc"
