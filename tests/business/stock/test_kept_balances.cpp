// Kept stock balances against the full recount: a generated year of
// documents saved, re-saved, voided and deleted, many of them dated before
// balances already kept, with the clock moving through the months.

#include "business/stock/kept_balances.h"
#include "business/stock/recalcset.h"
#include "business/stock/reorganise.h"
#include "business/stock/stock.h"

#include "runtime/core/clock.h"
#include "runtime/sql/schema_additions.h"
#include "tests/business/stock/stock_fixture.h"

#include <QFile>
#include <QRandomGenerator>

using bizcore::DocKind;
using bizcore::RecalcSet;
using rt::Value;
using stocktest::rows;

namespace {

struct Kind {
    DocKind kind;
    const char* head;
    const char* lines;   // nullptr: a payment row
    const char* partner; // its partner column; nullptr: none
    const char* money;   // the head's money columns
};
const Kind kKinds[] = {{DocKind::Purchase, "T_BillIn", "T_BillInDetail", "SuppID", "YfMoney, PayMoney"},
                       {DocKind::Delivery, "T_Bill", "T_BillDetail", "CustID", "YsMoney, PayMoney"},
                       {DocKind::Transfer, "T_BillDb", "T_BillDbDetail", nullptr, nullptr},
                       {DocKind::Loss, "T_BillSy", "T_BillSyDetail", nullptr, nullptr},
                       {DocKind::Stocktaking, "T_BillPd", "T_BillPdDetail", nullptr, nullptr},
                       {DocKind::Receipt, "T_BillOutPay", nullptr, "CustID", "PayMoney"},
                       {DocKind::SupplierPayment, "T_BillInPay", nullptr, "SuppID", "PayMoney"},
                       {DocKind::Invoice, "T_BillOutFp", nullptr, "CustID", "PayMoney"}};
constexpr int kKindCount = int(std::size(kKinds));

const char* kPartners = "INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '甲'), (2, 'C2', '乙');"
                        "INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (1, 'S1', '丙'), (2, 'S2', '丁')";

// Partner totals as stored.
const QString kPartnerTotals =
    "SELECT 'C', CustID, SellNum, SellMoney, PayMoney, AccMoney, FpMoney FROM T_Customer UNION ALL "
    "SELECT 'S', SuppID, SellNum, SellMoney, PayMoney, AccMoney, 0 FROM T_Supplier ORDER BY 1, 2";

const QStringList kStores{QStringLiteral("总仓"), QStringLiteral("门市部")};
const QStringList kProducts{"P1", "P2", "P3", "P4", "P5"};
const QStringList kBatches{"B1", "b2", "B3"};

// Stock rows without those of no stock, which a recount may drop or keep.
QStringList stock()
{
    QStringList l = rows("SELECT Ck, PID, COALESCE(Ph, ''), Amount FROM T_Store ORDER BY Ck, PID, Ph");
    l.removeIf([](const QString& r) { return r.endsWith(QLatin1String("|0")); });
    return l;
}

struct Doc {
    int kind = 0;
    QString billNo;
};

class Year {
public:
    explicit Year(quint32 seed) : rng(seed), planPick(seed ^ 0x5eedu) {}

    QRandomGenerator rng;
    QRandomGenerator planPick; // apart, so that the year stays the seed's
    QList<Doc> docs;
    int serial = 0;
    qint64 lineKey = 0;

    // A date for a document: mostly today, often weeks or months back, now
    // and then none.
    Value date()
    {
        const int pick = int(rng.bounded(10));
        if (pick == 0)
            return Value();
        const QDateTime now = rt::now();
        if (pick < 5)
            return now;
        return now.addDays(-qint64(rng.bounded(1, 150))).addSecs(-qint64(rng.bounded(0, 3600)));
    }

    // Writes the document's lines dated `when`, noting their keys; with
    // plan, their stock read ahead first, as a new document's save does.
    bool writeLines(const Doc& d, const Value& when, RecalcSet& r, bool plan = false)
    {
        const Kind& k = kKinds[d.kind];
        const bool transfer = k.kind == DocKind::Transfer;
        struct Line {
            QString ck, drck, pid, ph;
            rt::Decimal amount;
        };
        QList<Line> lines;
        const int n = int(rng.bounded(1, 5));
        for (int i = 0; i < n; ++i) {
            const QString ck = kStores.at(int(rng.bounded(kStores.size())));
            const QString drck = kStores.at(1 - kStores.indexOf(ck));
            const QString pid = kProducts.at(int(rng.bounded(kProducts.size())));
            // Products of batches have lines of batches only (their
            // store-level rows are rebuilt only where they exist, as the
            // recount does). Batch codes compare without regard to case.
            QString ph = kProducts.indexOf(pid) < 2 ? QString() : kBatches.at(int(rng.bounded(kBatches.size())));
            if (rng.bounded(4) == 0)
                ph = ph.toUpper();
            lines.append({ck, drck, pid, ph, rt::Decimal::fromParts(rng.bounded(-2000, 90000), 3)});
        }
        if (plan) {
            QList<bizcore::detail::StockChange> keys;
            QSet<QString> seen;
            auto want = [&](const QString& ck, const QString& pid, const QString& ph, bool existingOnly) {
                if (!seen.contains(ck + u'|' + pid + u'|' + ph.toLower())) {
                    seen.insert(ck + u'|' + pid + u'|' + ph.toLower());
                    keys.append({ck, pid, ph, QDateTime(), existingOnly});
                }
            };
            for (const Line& l : std::as_const(lines))
                for (const QString& store : transfer ? QStringList{l.ck, l.drck} : QStringList{l.ck}) {
                    want(store, l.pid, l.ph, false);
                    if (!l.ph.isEmpty())
                        want(store, l.pid, QString(), true);
                }
            const bizcore::detail::StockPlan read = bizcore::detail::plannedStockRead(rt::sqlca(), keys);
            rt::RowSet answer;
            if (read.sql.isEmpty() || rt::sqlca().select(read.sql, read.params, answer) != 0)
                return false;
            r.planStock(read, answer, 0);
        }
        for (const Line& l : std::as_const(lines)) {
            const QString sql = QStringLiteral("INSERT INTO %1 (IID, BillNO, NDate, ProductID, Ck, Ph, Amount%2) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?%3)")
                                    .arg(QLatin1String(k.lines), transfer ? QStringLiteral(", Drck") : QString(),
                                         transfer ? QStringLiteral(", ?") : QString());
            QList<Value> params{++lineKey, d.billNo, when, l.pid, l.ck, l.ph, l.amount};
            if (transfer)
                params << l.drck;
            if (rt::sqlca().execute(sql, params) != 0)
                return false;
            r.addStock(l.ck, l.pid, l.ph, when);
            if (transfer)
                r.addStock(l.drck, l.pid, l.ph, when);
        }
        return true;
    }

    bool removeLines(const Doc& d)
    {
        const Kind& k = kKinds[d.kind];
        return !k.lines
            || rt::sqlca().execute(QStringLiteral("DELETE FROM %1 WHERE BillNO = ?").arg(QLatin1String(k.lines)),
                                   {d.billNo})
            != -1;
    }

    rt::Decimal money() { return rt::Decimal::fromParts(rng.bounded(-500, 200000), 2); }

    // The head dated `when`, with a partner and amounts, its partner noted.
    bool writeHead(const Doc& d, const Value& when, RecalcSet& r, bool isNew)
    {
        const Kind& k = kKinds[d.kind];
        QStringList cols{"NDate"};
        QList<Value> params{when};
        QString code;
        if (k.partner) {
            const bool supplier = QLatin1String(k.partner) == QLatin1String("SuppID");
            code = (supplier ? QStringLiteral("S%1") : QStringLiteral("C%1")).arg(rng.bounded(1, 3));
            cols << QLatin1String(k.partner);
            params << code;
            // About half the new customer documents plan the totals ahead,
            // as a till's sale does; those not of this month fall back.
            if (isNew && !supplier && planPick.bounded(2) == 0) {
                const bizcore::detail::CustomerPlan plan = RecalcSet::customerPlanRead(code);
                rt::RowSet answer;
                if (plan.sql.isEmpty() || rt::sqlca().select(plan.sql, plan.params, answer) != 0)
                    return false;
                r.planCustomer(plan, answer);
            }
            for (const QString& m : QString::fromLatin1(k.money).split(QStringLiteral(", "))) {
                cols << m;
                params << money();
            }
            supplier ? r.addSupplier(code, when) : r.addCustomer(code, when);
        }
        if (k.kind == DocKind::Delivery) {
            // Now and then a till sale, whose credit alone counts.
            const bool till = rng.bounded(4) == 0;
            cols << "IsPos" << "QkMoney";
            params << (till ? 1 : 0) << money();
        }
        QString sql;
        if (isNew) {
            cols << "IID" << "BillNO";
            params << serial << d.billNo;
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QLatin1String(k.head), cols.join(QStringLiteral(", ")),
                           QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        } else {
            sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE BillNO = ?")
                      .arg(QLatin1String(k.head), cols.join(QStringLiteral(" = ?, ")));
            params << d.billNo;
        }
        return rt::sqlca().execute(sql, params) == 0;
    }

    // One change as a save or delete makes it: the stored copy noted, the
    // rows written, the set run, all in one unit.
    bool step(QString& what)
    {
        const int pick = docs.isEmpty() ? 0 : int(rng.bounded(10));
        rt::UnitOfWork unit;
        RecalcSet r;
        bool ok = true;
        if (pick < 5) {
            Doc d{int(rng.bounded(kKindCount)), QStringLiteral("K%1").arg(++serial)};
            what = QStringLiteral("new %1").arg(d.billNo);
            const Value when = date();
            // About half of them plan their stock ahead; those not of
            // this month, or of keys without a stock row, fall back.
            ok = writeHead(d, when, r, true)
                && (!kKinds[d.kind].lines || writeLines(d, when, r, planPick.bounded(2) == 0));
            docs.append(d);
        } else {
            const int at = int(rng.bounded(docs.size()));
            const Doc d = docs.at(at);
            const Kind& k = kKinds[d.kind];
            r.addStored(k.kind, d.billNo);
            if (pick < 8) {
                what = QStringLiteral("re-save %1").arg(d.billNo);
                const Value when = date();
                ok = removeLines(d) && writeHead(d, when, r, false) && (!k.lines || writeLines(d, when, r));
            } else if (pick == 8 && k.kind == DocKind::Delivery) {
                what = QStringLiteral("void %1").arg(d.billNo);
                ok = rt::sqlca().execute(QStringLiteral("UPDATE T_BillDetail SET IsCancel = 1 WHERE BillNO = ?"),
                                         {d.billNo})
                        != -1
                    && rt::sqlca().execute(QStringLiteral("UPDATE T_Bill SET IsCancel = 1 WHERE BillNO = ?"),
                                           {d.billNo})
                        != -1;
            } else {
                what = QStringLiteral("delete %1").arg(d.billNo);
                ok = removeLines(d)
                    && rt::sqlca().execute(
                           QStringLiteral("DELETE FROM %1 WHERE BillNO = ?").arg(QLatin1String(k.head)), {d.billNo})
                        != -1;
                docs.removeAt(at);
            }
        }
        if (!ok || !r.run()) {
            what += QStringLiteral(": ") + r.failure() + QStringLiteral(" ") + rt::sqlca().sqlErrText();
            return false;
        }
        return unit.commit();
    }
};

// Every partner's totals rebuilt from nothing.
bool recountPartners()
{
    rt::UnitOfWork unit;
    for (const char* c : {"C1", "C2"})
        if (!f_custacc(c))
            return false;
    for (const char* s : {"S1", "S2"})
        if (!f_suppacc(s))
            return false;
    return unit.commit();
}

bool dropKeptTable()
{
    QStringList drops{QStringLiteral("DROP TABLE T_StoreKept")};
    for (const QString& s : bizcore::detail::keptStockSchema())
        if (s.startsWith(QLatin1String("CREATE INDEX ")))
            drops << QStringLiteral("DROP INDEX ") + s.section(u' ', 2, 2);
    return stocktest::run(drops.join(QLatin1Char(';')));
}

} // namespace

class TestKeptBalances : public QObject {
    Q_OBJECT

    stocktest::Fixture m_fx;

    // A year of changes; every so often the stock rows and kept balances are
    // compared with what the lines give, and with the full recount.
    void generatedYear(quint32 seed)
    {
        rt::FixedClock clock(QDateTime(QDate(2025, 1, 3), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kPartners));
        Year year(seed);
        for (int i = 1; i <= 600; ++i) {
            QString what;
            QVERIFY2(year.step(what), qPrintable(QStringLiteral("step %1, %2").arg(i).arg(what)));
            rt::advanceClock(qint64(year.rng.bounded(8 * 3600, 30 * 3600)));
            if (i % 150 != 0)
                continue;
            QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
            const QStringList kept = stock();
            QString failure;
            QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
            if (stock() != kept)
                qWarning().noquote() << "before:" << kept.join(" ; ") << "\nafter:" << stock().join(" ; ");
            QCOMPARE(stock(), kept);
            QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
            QVERIFY2(stocktest::keptTotalsWrong().isEmpty(), qPrintable(stocktest::keptTotalsWrong().join(u'\n')));
            const QStringList totals = rows(kPartnerTotals);
            QVERIFY(recountPartners());
            QCOMPARE(rows(kPartnerTotals), totals);
            QVERIFY2(stocktest::keptTotalsWrong().isEmpty(), qPrintable(stocktest::keptTotalsWrong().join(u'\n')));
        }
        // The balances of many months were kept and read.
        QVERIFY(rows("SELECT COUNT(DISTINCT KeptDate) FROM T_StoreKept").first().toInt() >= 10);
        QVERIFY(rows("SELECT COUNT(DISTINCT KeptDate) FROM T_PartnerKept").first().toInt() >= 10);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void cleanup() { m_fx.tearDown(); }

    void yearOfBackDatedChangesAgreesWithTheRecount_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("1") << 1u;
        QTest::newRow("2") << 2u;
    }
    void yearOfBackDatedChangesAgreesWithTheRecount()
    {
        QFETCH(quint32, seed);
        generatedYear(seed);
    }

    // Totals planned before a sale of this month is written: the same
    // totals and kept rows as the rebuild that reads the sale back, from
    // every state of the kept rows; a kept row after the month's start
    // leaves the plan to the rebuild.
    void plannedTotalsAgreeWithTheRebuild_data()
    {
        QTest::addColumn<QString>("keptAt"); // when the totals were kept before; empty: never
        QTest::addColumn<bool>("held");
        QTest::newRow("none kept") << QString() << true;
        QTest::newRow("kept months back") << "2025-03-10" << true;
        QTest::newRow("kept this month") << "2025-06-05" << true;
        QTest::newRow("kept after this month") << "2025-07-02" << false;
    }
    void plannedTotalsAgreeWithTheRebuild()
    {
        QFETCH(QString, keptAt);
        QFETCH(bool, held);
        rt::FixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kPartners));
        // Notes, a till sale, receipts and invoices over the months, one
        // undated; those of this month dated before the sale.
        QVERIFY(stocktest::run(
            "INSERT INTO T_Bill (IID, BillNO, NDate, CustID, YsMoney, PayMoney, IsPos, QkMoney, IsCancel) VALUES "
            "(1, 'N1', '2025-01-15 10:00:00', 'C1', 100.10, 20, 0, 0, 0), "
            "(2, 'N2', NULL, 'C1', 7.05, 0, 0, 0, 0), "
            "(3, 'N3', '2025-03-05 10:00:00', 'C1', 50, 50, 0, 0, 0), "
            "(4, 'N4', '2025-04-20 10:00:00', 'C1', 30.30, 0, 1, 12.34, 0), "
            "(5, 'N5', '2025-05-02 10:00:00', 'C1', 999, 0, 0, 0, 1), "
            "(6, 'N6', '2025-06-01 00:00:00', 'C1', 11.11, 1.01, 0, 0, 0), "
            "(7, 'N7', '2025-06-03 10:00:00', 'C2', 5, 0, 0, 0, 0);"
            "INSERT INTO T_BillOutPay (IID, BillNO, NDate, CustID, PayMoney) VALUES "
            "(1, 'R1', '2025-02-11 10:00:00', 'C1', 40.40), (2, 'N4', '2025-04-20 10:00:00', 'C1', 18), "
            "(3, 'R3', '2025-06-02 10:00:00', 'C1', 3.33);"
            "INSERT INTO T_BillOutFp (IID, BillNO, NDate, CustID, PayMoney) VALUES "
            "(1, 'F1', '2025-05-30 10:00:00', 'C1', 60.06)"));
        QVERIFY(f_custacc("C2"));
        if (!keptAt.isEmpty()) {
            rt::FixedClock then(QDateTime(QDate::fromString(keptAt, Qt::ISODate), QTime(9, 0)));
            QVERIFY(f_custacc("C1"));
        }
        const QString kept = "SELECT Side, Code, year(KeptDate), month(KeptDate), SellNum, SellMoney, PayMoney, "
                             "ReceiptMoney, FpMoney FROM T_PartnerKept ORDER BY Side, Code, KeptDate";
        const QStringList before = rows(kPartnerTotals) + rows(kept);
        // The sale: a note of this month and its receipt.
        const QDateTime when(QDate(2025, 6, 10), QTime(0, 0));
        const QString sale = "INSERT INTO T_Bill (IID, BillNO, NDate, CustID, YsMoney, PayMoney, IsPos, QkMoney, "
                             "IsCancel) VALUES (8, 'N8', '2025-06-10 00:00:00', 'C1', 80.80, 0, 1, 25.25, 0);"
                             "INSERT INTO T_BillOutPay (IID, BillNO, NDate, CustID, PayMoney) VALUES "
                             "(4, 'N8', '2025-06-10 00:00:00', 'C1', 55.55)";

        QStringList planned;
        {
            const bizcore::detail::CustomerPlan plan = RecalcSet::customerPlanRead("C1");
            QVERIFY(!plan.sql.isEmpty());
            rt::RowSet answer;
            QCOMPARE(rt::sqlca().select(plan.sql, plan.params, answer), 0);
            rt::UnitOfWork unit;
            QCOMPARE(rt::sqlca().executeScript(sale), 0);
            const auto p = bizcore::detail::rebuildCustomerPlanned(rt::sqlca(), plan, answer, when);
            QCOMPARE(p == bizcore::detail::Planned::Done, held);
            planned = rows(kPartnerTotals) + rows(kept);
        } // not committed: undone
        if (!held) {
            QCOMPARE(planned, before);
            return;
        }
        QCOMPARE(rows(kPartnerTotals) + rows(kept), before);
        {
            rt::UnitOfWork unit;
            QCOMPARE(rt::sqlca().executeScript(sale), 0);
            QVERIFY(bizcore::detail::rebuildCustomer("C1", when));
            QVERIFY(unit.commit());
        }
        QCOMPARE(planned, rows(kPartnerTotals) + rows(kept));
        QVERIFY2(stocktest::keptTotalsWrong().isEmpty(), qPrintable(stocktest::keptTotalsWrong().join(u'\n')));
        const QStringList totals = rows(kPartnerTotals);
        QVERIFY(recountPartners());
        QCOMPARE(rows(kPartnerTotals), totals);
    }

    // Stock planned before a change of this month is written: the same
    // stock rows, kept balances and journal as the rebuild that reads the
    // change back, from each state of the kept balances and the stock rows
    // (one, one per colour and size, a batch's with its store-level row, a
    // key left with nothing; a second row of one colour and size is refused
    // by the stock rows' key, and the first planned as one); a key without a
    // row, or with a balance kept after the month's start, is the rebuild's.
    void plannedStockAgreesWithTheRebuild_data()
    {
        QTest::addColumn<QString>("keptAt"); // when the balances were kept; empty: never
        QTest::addColumn<QString>("stockRows");
        QTest::addColumn<int>("taken"); // by the change, of the 18 held
        QTest::addColumn<bool>("held");
        QTest::newRow("none kept") << QString() << "one" << 3 << true;
        QTest::newRow("kept months back") << "2025-04-10"
                                          << "one" << 3 << true;
        QTest::newRow("kept this month") << "2025-06-05"
                                         << "one" << 3 << true;
        QTest::newRow("kept after this month") << "2025-07-02"
                                               << "one" << 3 << false;
        QTest::newRow("colours and sizes") << "2025-04-10"
                                           << "variants" << 3 << true;
        QTest::newRow("one colour and size twice") << "2025-06-05"
                                                   << "twice" << 3 << true;
        QTest::newRow("a batch and its store") << "2025-04-10"
                                               << "batch" << 3 << true;
        QTest::newRow("left with nothing") << "2025-04-10"
                                           << "one" << 18 << true;
        QTest::newRow("colours left with nothing") << "2025-04-10"
                                                   << "variants" << 18 << true;
        QTest::newRow("no stock row") << "2025-04-10"
                                      << "none" << 3 << false;
    }
    void plannedStockAgreesWithTheRebuild()
    {
        QFETCH(QString, keptAt);
        QFETCH(QString, stockRows);
        QFETCH(int, taken);
        QFETCH(bool, held);
        using bizcore::detail::StockChange;
        rt::FixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        const QString ph = stockRows == u"batch" ? QStringLiteral("B1") : QString();
        // 18 in all: lines of two colours and sizes over the months, one undated.
        QVERIFY(stocktest::run(
            QStringLiteral(
                "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Ys, Size, Amount) VALUES "
                "(1, 'I1', '2025-01-15 10:00:00', 'P1', 'A', '%1', '红', 'M', 10), "
                "(2, 'I1', '2025-03-15 10:00:00', 'P1', 'A', '%1', '蓝', 'L', 5), "
                "(3, 'I2', '2025-06-02 10:00:00', 'P1', 'A', '%1', '红', 'M', 2), "
                "(4, 'I3', NULL, 'P1', 'A', '%1', '红', 'M', 1)")
                .arg(ph)));
        if (stockRows == u"twice") {
            QVERIFY(!stocktest::run("INSERT INTO T_Store (IID, Ck, PID, Ys, Size, Amount) VALUES (1, 'A', 'P1', '红', "
                                    "'M', 0), (2, 'A', 'P1', '红', 'M', 0)"));
            rt::sqlca().rollback();
            QVERIFY(stocktest::run("INSERT INTO T_Store (IID, Ck, PID, Ys, Size, Amount) VALUES (1, 'A', 'P1', '红', "
                                   "'M', 0)"));
        }
        if (stockRows == u"variants")
            QVERIFY(stocktest::run(
                QStringLiteral(
                    "INSERT INTO T_Store (IID, Ck, PID, Ys, Size, Amount) VALUES (1, 'A', 'P1', '红', 'M', 0), "
                    "(2, 'A', 'P1', '%1', '%2', 0)")
                    .arg("蓝", "L")));
        auto recount = [&] {
            return stockRows == u"none" || (f_store("A", "P1", ph) && (ph.isEmpty() || f_store("A", "P1", "")));
        };
        if (keptAt.isEmpty()) {
            QVERIFY(recount());
            QVERIFY(stocktest::run("DELETE FROM T_StoreKept"));
        } else {
            rt::FixedClock then(QDateTime(QDate::fromString(keptAt, Qt::ISODate), QTime(9, 0)));
            QVERIFY(recount());
        }
        QVERIFY(stocktest::run("DELETE FROM T_UploadData"));
        auto recorded = [] {
            return rows("SELECT IID, Ck, PID, COALESCE(Ph, ''), COALESCE(Ys, ''), COALESCE(Size, ''), Amount FROM "
                        "T_Store ORDER BY IID")
                + rows("SELECT Ck, PID, Ph, KeptDate, Amount FROM T_StoreKept ORDER BY Ck, PID, Ph, KeptDate")
                + rows("SELECT TableName, UploadType, DataID FROM T_UploadData ORDER BY IID");
        };
        const QStringList before = recorded();
        // The change: a note of this month taking `taken` of the blue.
        const QDateTime when(QDate(2025, 6, 10), QTime(9, 0));
        const QString change = QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Ys, "
                                              "Size, Amount, IsCancel) VALUES (1, 'N1', '2025-06-10 09:00:00', "
                                              "'P1', 'A', '%1', '蓝', 'L', %2, 0)")
                                   .arg(ph)
                                   .arg(taken);
        QList<StockChange> keys{{"A", "P1", ph, when, false}};
        if (!ph.isEmpty())
            keys.append({"A", "P1", QString(), when, true});

        QStringList planned;
        {
            const bizcore::detail::StockPlan plan = bizcore::detail::plannedStockRead(rt::sqlca(), keys);
            QVERIFY(!plan.sql.isEmpty());
            rt::RowSet answer;
            QCOMPARE(rt::sqlca().select(plan.sql, plan.params, answer), 0);
            rt::UnitOfWork unit;
            QVERIFY(stocktest::run(change));
            QList<StockChange> rest = keys;
            QVERIFY(bizcore::detail::rebuildStocksPlanned(rt::sqlca(), plan, answer, rest, 0, 0));
            QCOMPARE(rest.isEmpty(), held);
            QVERIFY(bizcore::detail::rebuildStocks(rest, nullptr));
            planned = recorded();
        } // not committed: undone
        QCOMPARE(recorded(), before);
        {
            rt::UnitOfWork unit;
            QVERIFY(stocktest::run(change));
            QVERIFY(bizcore::detail::rebuildStocks(keys, nullptr));
            QVERIFY(unit.commit());
        }
        QCOMPARE(planned, recorded());
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
    }

    // A line dated before a kept balance takes it and those after it away;
    // the ones before stay, and the rebuild writes the later ones again.
    void backDatedLineRebuildsTheBalancesAfterIt()
    {
        rt::FixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(
            "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Amount) VALUES "
            "(1, 'I1', '2025-01-15 10:00:00', 'P1', 'A', '', 10), (2, 'I1', '2025-03-15 10:00:00', 'P1', 'A', '', 5), "
            "(3, 'I2', '2025-06-02 10:00:00', 'P1', 'A', 'B1', 1)"));
        QVERIFY(f_store("A", "P1", ""));
        const QString keptRows = "SELECT Ph, year(KeptDate), month(KeptDate), Amount FROM T_StoreKept ORDER BY Ph, KeptDate";
        QCOMPARE(rows(keptRows), QStringList({"|2025|2|10", "|2025|4|15", "|2025|6|15"}));
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE Ck = 'A' AND PID = 'P1'"), QStringList{"16"});

        // A batch line of February: the store-level balances after it go, and
        // the store-level row, which counts every batch, is rebuilt with it.
        QVERIFY(stocktest::run("INSERT INTO T_BillDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Amount, IsCancel) "
                               "VALUES (1, 'N1', '2025-02-20 08:00:00', 'P1', 'A', 'b1', 4, 0)"));
        RecalcSet r;
        r.addStock("A", "P1", "B1", QDateTime(QDate(2025, 2, 20), QTime(8, 0)));
        QVERIFY(r.run());
        QCOMPARE(rows(keptRows), QStringList({"|2025|2|10", "|2025|3|6", "|2025|4|11", "|2025|6|11", "B1|2025|3|-4",
                                              "B1|2025|6|-4"}));
        QCOMPARE(rows("SELECT Ph, Amount FROM T_Store WHERE Ck = 'A' AND PID = 'P1' ORDER BY Ph"),
                 QStringList({"|12", "B1|-3"}));

        RecalcSet level;
        level.addStock("A", "P1", "", QDateTime(QDate(2025, 6, 9), QTime(8, 0)));
        QVERIFY(level.run());
        QCOMPARE(rows("SELECT Ph, Amount FROM T_Store WHERE Ck = 'A' AND PID = 'P1' ORDER BY Ph"),
                 QStringList({"|12", "B1|-3"}));
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
    }

    // A batch line rebuilds the store-level row where the product has one,
    // and makes none where it has not.
    void batchLineKeepsTheStoreLevelRow()
    {
        rt::FixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run("INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Amount) VALUES "
                               "(1, 'I1', '2025-05-15 10:00:00', 'P1', 'A', '', 10), "
                               "(2, 'I1', '2025-05-15 10:00:00', 'P2', 'A', 'B1', 3)"));
        QVERIFY(f_store("A", "P1", ""));
        QVERIFY(f_store("A", "P2", "B1"));
        QVERIFY(stocktest::run("INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Amount) VALUES "
                               "(3, 'I2', '2025-06-02 10:00:00', 'P1', 'A', 'B7', 2), "
                               "(4, 'I2', '2025-06-02 10:00:00', 'P2', 'A', 'B2', 5)"));
        RecalcSet r;
        r.addStored(DocKind::Purchase, "I2");
        QVERIFY2(r.run(), qPrintable(r.failure()));
        QCOMPARE(rows("SELECT PID, Ph, Amount FROM T_Store ORDER BY PID, Ph"),
                 QStringList({"P1||12", "P1|B7|2", "P2|B1|3", "P2|B2|5"}));
        // The reorganisation finds the same.
        const QStringList kept = stock();
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), kept);
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
    }

    // More keys than one statement of the set takes (and batches mixed in):
    // back-dated changes of them all agree with the full recount.
    void manyKeysAgreeWithTheRecount()
    {
        rt::FixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        // 750 lines of 250 products in two stores, a third of them in batches.
        auto lines = [](int key, const char* date, const char* amount) {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 750) "
                                  "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Amount) "
                                  "SELECT %1 + i, 'I', '%2', 'P' || (i % 250), CASE WHEN i % 7 < 3 THEN 'A' ELSE 'B' "
                                  "END, CASE WHEN i % 3 = 0 THEN 'B' || (i % 4) ELSE '' END, %3 FROM n")
                .arg(key)
                .arg(QLatin1String(date), QLatin1String(amount));
        };
        QVERIFY(stocktest::run(lines(0, "2025-01-15 10:00:00", "i")));
        QVERIFY(stocktest::run(lines(1000, "2025-04-15 10:00:00", "i - 7")));
        RecalcSet first;
        first.addEveryStored(DocKind::Purchase);
        QVERIFY(first.stockCount() > 400);
        QVERIFY2(first.run(), qPrintable(first.failure()));
        QVERIFY(stocktest::run(lines(2000, "2025-02-20 08:00:00", "i * 2")));
        RecalcSet back;
        back.addEveryStored(DocKind::Purchase);
        QVERIFY2(back.run(), qPrintable(back.failure()));
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
        const QStringList kept = stock();
        QVERIFY(kept.size() > 300);
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), kept);
    }

    // A database made before the table existed gains it at its next connect.
    void olderDatabaseGainsTheTable()
    {
        rt::FixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
        QVERIFY(m_fx.setUp());
        QVERIFY(rt::sqlca().hasAddedTable(bizcore::detail::keptStockTable));
        QVERIFY(dropKeptTable());
        QVERIFY(stocktest::run("INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Amount) VALUES "
                               "(1, 'I1', '2025-01-15 10:00:00', 'P1', 'A', '', 10)"));
        const QString parm = rt::sqlca().dbParm();
        QCOMPARE(rt::sqlca().disconnect(), 0);
        QCOMPARE(rt::sqlca().connect(parm), 0);
        QVERIFY(rt::sqlca().hasAddedTable(bizcore::detail::keptStockTable));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_StoreKept"), QStringList{"0"});
        RecalcSet r;
        r.addStock("A", "P1", "", Value(QDateTime(QDate(2025, 1, 15), QTime(10, 0))));
        QVERIFY(r.run());
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE Ck = 'A' AND PID = 'P1'"), QStringList{"10"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_StoreKept"), QStringList{"2"});
    }

    // The schema of a new database holds the statements a connect adds.
    void schemaHoldsTheAddition()
    {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/db/schema.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString schema = QString::fromUtf8(f.readAll()).simplified().remove(u' ');
        for (const QString& s : bizcore::detail::keptStockSchema())
            QVERIFY2(schema.contains(QString(s).simplified().remove(u' ')), qPrintable(s));
        bool found = false;
        for (const rt::SchemaAddition& a : rt::schemaAdditions())
            found = found || a.table == bizcore::detail::keptStockTable;
        QVERIFY(found);
    }
};

QTEST_GUILESS_MAIN(TestKeptBalances)
#include "test_kept_balances.moc"
