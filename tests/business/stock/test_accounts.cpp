/*
 * Checks that f_custacc and f_suppacc rebuild a partner's stored totals from the documents under
 * its code, and what they do to the caller's transaction. Each data row starts from a fresh
 * database with the same partners, adds documents by script, calls the function and compares the
 * partner's row as one joined text. The last two tests leave a note uncommitted before the call,
 * so its presence afterwards tells a commit from a rollback. They run both alone and inside a unit
 * of work, where the unit decides the outcome.
 */
#include "business/stock/stock.h"

#include "tests/business/stock/stock_fixture.h"

using rt::Value;
using stocktest::rows;

namespace {

// C1 and G1 start with 9 in their totals, so a figure the call fails to write shows even where the
// right answer is 0.
const char* kPartners =
    "INSERT INTO T_Customer (IID, CustID, CustName, SellNum, SellMoney, PayMoney, AccMoney, FpMoney, Yszk, Jf) VALUES "
    "(1, 'C1', '甲', 9, 9, 9, 9, 9, 5, 7), (2, 'C2', '乙', 0, 0, 0, 0, 0, 0, 0);"
    "INSERT INTO T_Supplier (IID, SuppID, SuppName, SellNum, SellMoney, PayMoney, AccMoney) VALUES "
    "(1, 'G1', '丙', 9, 9, 9, 9), (2, 'G2', '丁', 0, 0, 0, 0)";

// Each prefix takes value groups in its column order: "(1, 'N1', 'C1', 100, 30, 70, 0, 0)" is
// YsMoney 100, PayMoney 30, QkMoney 70, not cancelled and not from the till.
const QString NOTE = "INSERT INTO T_Bill (IID, BillNO, CustID, YsMoney, PayMoney, QkMoney, IsCancel, IsPos) VALUES ";
const QString PAY = "INSERT INTO T_BillOutPay (IID, BillNO, CustID, PayMoney) VALUES ";
const QString FP = "INSERT INTO T_BillOutFp (IID, BillNO, CustID, PayMoney) VALUES ";
const QString IN = "INSERT INTO T_BillIn (IID, BillNO, SuppID, YfMoney, PayMoney, IsSk, IsPrint) VALUES ";
const QString INPAY = "INSERT INTO T_BillInPay (IID, BillNO, SuppID, PayMoney) VALUES ";

const QString kCustomer =
    "SELECT SellNum, SellMoney, PayMoney, AccMoney, FpMoney, Yszk, Jf FROM T_Customer WHERE CustID = 'C1'";
const QString kSupplier = "SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier WHERE SuppID = 'G1'";

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    // Runs before each data row, not just each test function, so rows can reuse the same IIDs and
    // numbers.
    void init()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kPartners));
    }
    void cleanup() { m_fx.tearDown(); }

    void customer_data();
    void customer();
    void supplier_data();
    void supplier();
    void unknownCodeIsNothingToUpdate_data();
    void unknownCodeIsNothingToUpdate();
    void failedUpdate_data();
    void failedUpdate();

private:
    stocktest::Fixture m_fx;
};

void TestAccounts::customer_data()
{
    QTest::addColumn<QString>("before");
    // SellNum|SellMoney|PayMoney|AccMoney|FpMoney, then Yszk and Jf untouched.
    QTest::addColumn<QString>("after");

    QTest::newRow("no documents") << QString() << "0|0|0|0|0|5|7";
    // PayMoney joins both sources, 30 + 20 = 50, and AccMoney is what remains: 100 - 50 = 50.
    QTest::newRow("paid on the note and by receipt")
        << NOTE + "(1, 'N1', 'C1', 100, 30, 70, 0, 0);" + PAY + "(1, 'SK1', 'C1', 20)"
        << "1|100|50|50|0|5|7";
    QTest::newRow("cancelled note left out")
        << NOTE + "(1, 'N1', 'C1', 100, 30, 70, 0, 0), (2, 'N2', 'C1', 80, 10, 70, 1, 0)"
        << "1|100|30|70|0|5|7";
    QTest::newRow("receipts above sales")
        << NOTE + "(1, 'N1', 'C1', 100, 0, 100, 0, 0);" + PAY + "(1, 'SK1', 'C1', 150)"
        << "1|100|150|-50|0|5|7";
    QTest::newRow("invoices outside the balance")
        << NOTE + "(1, 'N1', 'C1', 100, 0, 100, 0, 0);" + FP + "(1, '0001', 'C1', 60), (2, '0001', 'C2', 5)"
        << "1|100|0|100|60|5|7";
    // The receipt bears the till note's own number, T1, so its 100 is no payment towards the
    // balance; the note still counts in SellNum.
    QTest::newRow("till cash sale leaves the money as it was")
        << NOTE + "(1, 'T1', 'C1', 0, 100, 0, 0, 1);" + PAY + "(1, 'T1', 'C1', 100)"
        << "1|0|0|0|0|5|7";
    // A till note enters with its QkMoney: 60 + 10 = 70. Of the receipts only SK1's 5 counts,
    // which leaves 65.
    QTest::newRow("till credit sale raises the balance by the credit")
        << NOTE + "(1, 'T1', 'C1', 0, 40, 60, 0, 1), (2, 'N1', 'C1', 10, 0, 10, 0, 0);" + PAY
            + "(1, 'T1', 'C1', 40), (2, 'SK1', 'C1', 5)"
        << "2|70|5|65|0|5|7";
    // 0.1 + 0.2 must come out as exactly 0.3, which binary floating point would not give.
    QTest::newRow("null money counts as 0")
        << NOTE + "(1, 'N1', 'C1', NULL, NULL, NULL, 0, 0), (2, 'N2', 'C1', 50.25, 0.1, 50.15, 0, 0);" + PAY
            + "(1, 'SK1', 'C1', NULL), (2, 'SK2', 'C1', 0.2)"
        << "2|50.25|0.3|49.95|0|5|7";
    QTest::newRow("codes compare without regard to case") << NOTE + "(1, 'N1', 'c1', 100, 0, 100, 0, 0)"
                                                          << "1|100|0|100|0|5|7";
}

void TestAccounts::customer()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY(stocktest::run(before));
    QVERIFY(f_custacc("C1"));
    QCOMPARE(rows(kCustomer), QStringList{after});
    // A second connection sees only committed data, so this proves that the call commits by itself
    // when no unit is open.
    rt::Transaction other;
    QCOMPARE(other.connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    QCOMPARE(rows(other, kCustomer), QStringList{after});
    // Another customer's totals stay.
    QCOMPARE(rows("SELECT SellNum FROM T_Customer WHERE CustID = 'C2'"), QStringList{"0"});
}

void TestAccounts::supplier_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("no documents") << QString() << "0|0|0|0";
    // Both G1 purchases count: 100 + 50 = 150 bought, 30 + 50 + 20 = 100 paid. B3 belongs to G2
    // and stays out.
    QTest::newRow("purchases count whatever their flags") << IN
            + "(1, 'B1', 'G1', 100, 30, '未付款', NULL), (2, 'B2', 'G1', 50, 50, '已付款', '1'), (3, 'B3', 'G2', 7, 0, '', '');"
            + INPAY + "(1, 'FK1', 'G1', 20)"
                                                          << "2|150|100|50";
    QTest::newRow("payments above purchases")
        << IN + "(1, 'B1', 'G1', 10, NULL, '', '');" + INPAY + "(1, 'FK1', 'G1', 25.5)"
        << "1|10|25.5|-15.5";
}

void TestAccounts::supplier()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY(stocktest::run(before));
    QVERIFY(f_suppacc("G1"));
    QCOMPARE(rows(kSupplier), QStringList{after});
}

void TestAccounts::unknownCodeIsNothingToUpdate_data()
{
    QTest::addColumn<bool>("inUnit");
    QTest::newRow("alone") << false;
    QTest::newRow("in a unit of work") << true;
}

void TestAccounts::unknownCodeIsNothingToUpdate()
{
    QFETCH(bool, inUnit);
    std::optional<rt::UnitOfWork> unit;
    // Opened before the insert, so that the note belongs to the unit.
    if (inUnit)
        unit.emplace(rt::sqlca());
    QCOMPARE(rt::sqlca().execute(NOTE + "(1, 'N1', '0', 100, 100, 0, 0, 0)"), 0);
    // No matching partner is a success, not an error, so the pending note must survive both calls.
    QVERIFY(f_custacc("0"));
    QVERIFY(f_suppacc("nobody"));
    if (unit)
        QVERIFY(unit->commit());
    rt::Transaction other;
    QCOMPARE(other.connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    QCOMPARE(rows(other, "SELECT COUNT(*) FROM T_Bill"), QStringList{"1"});
}

void TestAccounts::failedUpdate_data()
{
    QTest::addColumn<bool>("inUnit");
    QTest::newRow("alone") << false;
    QTest::newRow("in a unit of work") << true;
}

void TestAccounts::failedUpdate()
{
    QFETCH(bool, inUnit);
    QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "refuse", "BEFORE UPDATE ON T_Customer", "no"));
    // Committed first, or the rollback under test would remove the refusal along with the note.
    QCOMPARE(rt::sqlca().commit(), 0);
    std::optional<rt::UnitOfWork> unit;
    if (inUnit)
        unit.emplace(rt::sqlca());
    QCOMPARE(rt::sqlca().execute(NOTE + "(1, 'N1', 'C1', 100, 0, 100, 0, 0)"), 0);
    QVERIFY(!f_custacc("C1"));
    // After a failure inside it the unit can no longer commit, even though the caller asks for it.
    if (unit)
        QVERIFY(!unit->commit());
    // Alone the rollback takes the caller's pending note too; in a unit the unit is lost.
    QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
    // The starting 9s are still there: a refused update leaves no total half rebuilt.
    QCOMPARE(rows(kCustomer), QStringList{"9|9|9|9|9|5|7"});
}

QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
