/*
 * Checks the rebuild of stock rows from document lines against a small database holding wrong,
 * surplus, missing and already correct rows. Each test sets up the fixture, loads the same stock
 * and lines where it needs them, calls the rebuild or the recount of listed keys, and compares
 * T_Store as joined text rows. The tests share one fixture object, so its set-up has to come
 * before any SQL is run.
 */
#include "business/stock/reorganise.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/database.h"

using stocktest::rows;

namespace {

// Stock of three keys: A/P1 stored with a wrong amount and the editor's
// columns, A/P2 stored but without documents, C/P3 documented but missing;
// B/P1 is a transfer's receiving store.
const char* kStock =
    "INSERT INTO T_Store (IID, Ck, PID, Ph, PName, Amount, PP, TypeCode, HH, Ys, Size, TM, SuppName) VALUES "
    "(1, 'A', 'P1', '', '一', 99, '牌', '01', 'H1', '红', 'L', '690', '东方'), "
    "(2, 'A', 'P2', NULL, '二', 5, '牌', '01', '', '', '', '', ''), "
    "(3, 'X', 'P9', 'B1', '九', 7, '', '', '', '', '', '', '');"
    "INSERT INTO T_BillInDetail (IID, BillNO, ProductID, Ck, Ph, Amount) VALUES "
    "(1, 'I1', 'P1', 'A', '', 10), (2, 'I1', 'P3', 'C', '', 5), (3, 'I1', 'P9', 'X', 'B1', 7);"
    "INSERT INTO T_BillDetail (IID, BillNO, ProductID, Ck, Ph, Amount, IsCancel) VALUES "
    "(1, 'N1', 'P1', 'A', '', 4, 0), (2, 'N2', 'P1', 'A', '', 50, 1);"
    "INSERT INTO T_BillDbDetail (IID, BillNO, ProductID, Ck, Drck, Ph, Amount) VALUES (1, 'D1', 'P1', 'A', 'B', '', 2)";

// A NULL batch reads as empty text here, and the order by store and product is what lets the tests
// address rows by position.
const QString kTable =
    "SELECT Ck, PID, COALESCE(Ph, ''), Amount, PP, TypeCode, HH, Ys, Size, TM, SuppName FROM T_Store "
    "ORDER BY Ck, PID, Ph";

} // namespace

class TestReorganise : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    // QtTest calls this after each test, a failed one too, so no test starts on another's rows.
    void cleanup() { m_fx.tearDown(); }

    void rebuildsEveryKeyInPlace()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kStock));
        QString failure;
        QList<int> steps;
        QVERIFY2(bizcore::reorganiseStock(failure, [&](int done, int) { steps << done; }), qPrintable(failure));
        // P1 in A: 10 in, 4 out, 2 sent to B, the cancelled sale not counted;
        // its descriptive columns stay. P2 has no documents: it goes.
        const QStringList got = rows(kTable);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.at(0), QStringLiteral("A|P1||4|牌|01|H1|红|L|690|东方"));
        QVERIFY(got.at(1).startsWith("B|P1||2|"));
        // B/P1 and C/P3 had no row before, so only their key and amount are held to a value, not
        // the descriptive columns.
        QVERIFY(got.at(2).startsWith("C|P3||5|"));
        QCOMPARE(got.at(3), QStringLiteral("X|P9|B1|7|||||||"));
        // Five keys are counted: A/P1, A/P2, B/P1, C/P3 and X/P9, so the one whose row goes is a
        // step too.
        QCOMPARE(steps.last(), 5);
        // Twice gives the same table.
        QVERIFY(bizcore::reorganiseStock(failure));
        QCOMPARE(rows(kTable), got);
    }

    void failureMidwayChangesNothing()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kStock));
        // C/P3 has lines but no row, so the rebuild must insert it and meets this trigger.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "refuse", "BEFORE INSERT ON T_Store WHEN NEW.PID = 'P3'",
                                           "refused"));
        // Committed first, so that undoing the failed rebuild cannot take the trigger away with
        // it.
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = rows(kTable);
        QString failure;
        QVERIFY(!bizcore::reorganiseStock(failure));
        QVERIFY2(failure.contains("P3"), qPrintable(failure));
        // A second connection sees committed rows only, so a half-done rebuild left open on the
        // first could not pass for a stored one.
        rt::Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
        QCOMPARE(rows(other, kTable), before);
    }

    void recountListedKeysOnly()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kStock));
        QString failure;
        // The key is listed twice yet counted once: 10 - 4 - 2 = 4. A/P2 keeps its 5 without any
        // documents, and B/P1 and C/P3 get no row, as they are not listed.
        QVERIFY(bizcore::recountStock({{"A", "P1", ""}, {"A", "P1", ""}}, failure));
        QCOMPARE(rows("SELECT Ck, PID, Amount FROM T_Store ORDER BY IID"), QStringList({"A|P1|4", "A|P2|5", "X|P9|7"}));
    }

    void maintenanceCodeIsASetting()
    {
        QVERIFY(m_fx.setUp());
        QCOMPARE(bizcore::stockMaintenanceCode(), QStringLiteral("71430"));
    }

private:
    stocktest::Fixture m_fx;
};

QTEST_MAIN(TestReorganise)
#include "test_reorganise.moc"
