/*
 * Runs f_store against a database and compares the T_Store and T_UploadData rows it leaves with
 * expected text. Each case starts from the fixture's database with three products, writes bill
 * lines and perhaps an older stock row, then recalculates keys of store, product and batch. One
 * table of cases serves both f_store called key by key and a RecalcSet run over all the keys, so
 * the two paths must leave the same rows and journal. The failure tests install triggers or rename
 * a table to see what is kept, what is rolled back and what is returned. The last tests cover
 * f_upload and the product details that a newly made row carries, including one made through
 * StockMoves.
 */
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "business/stock/stock_moves.h"
#include "common/shop_unit.h"

#include "tests/business/stock/stock_fixture.h"

using rt::Value;
using stocktest::rows;

namespace {

// The three products differ where a new stock row has to choose: P1 has a category and both
// prices, P2 an empty category and a retail price of 0, P3 a null category. Changing a value here
// changes the expected rows of many cases.
const char* kProducts =
    "INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, InPrice, Price, Spell, GG, Unit) VALUES "
    "(1, 'P1', '矿泉水', '饮料', 1.5, 2, 'KQS', '550ml', '瓶'), "
    "(2, 'P2', '橙汁', '', 1, 0, 'CZ', '1L', '瓶'), "
    "(3, 'P3', '可乐', NULL, 1.2, 2.5, 'KL', '330ml', '罐')";

// Line tables with the columns the recalculation reads.
const QString IN =
    "INSERT INTO T_BillInDetail (IID, NDate, ProductID, Ck, Ph, Amount, InPrice, CD, Scrq, Bzq, Dqsj) VALUES ";
// A line with IsCancel 1 does not reduce stock; the cases set the flag explicitly on each line.
const QString OUT =
    "INSERT INTO T_BillDetail (IID, NDate, ProductID, Ck, Ph, Amount, IsCancel, InPrice, Price, CD, Scrq, Bzq, Dqsj) VALUES ";
// One transfer line counts twice: its Amount leaves the store in Ck and enters the one in Drck.
const QString DB = "INSERT INTO T_BillDbDetail (IID, ProductID, Ck, Drck, Ph, Amount) VALUES ";
// Loss and stocktaking amounts carry their own sign and are added as stored, so a loss of two is
// written as -2.
const QString SY = "INSERT INTO T_BillSyDetail (IID, ProductID, Ck, Ph, Amount) VALUES ";
const QString PD = "INSERT INTO T_BillPdDetail (IID, ProductID, Ck, Ph, Amount) VALUES ";
const QString WX = "INSERT INTO T_BillWxDetail (IID, NDate, ProductID, Ck, Ph, Amount) VALUES ";
// PrePrice, ProductType, GG, Unit and the origin columns are left out and stay null, so a "~" in
// an expected row shows that an update did not fill them in.
const QString ST = "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, PName, InPrice, Price) VALUES ";

// A purchase of P1 into A with origin data.
const QString kBought10 = IN
    + "(1, '2026-01-02 08:00:00', 'P1', 'A', '', 10, 1.4, '杭州', '2026-01-02 00:00:00', '12个月', "
      "'2027-01-02 00:00:00')";

// The order of these columns is the order of the fields in the expected strings, where "|"
// separates fields and "~" is a null. A column added here has to be added to every expected stock
// row.
const QString kStoreColumns =
    "SELECT IID, Ck, PID, Ph, Amount, InPrice, Price, PrePrice, ProductType, PName, GG, Unit, CD, "
    "Scrq, Bzq, Dqsj FROM T_Store ORDER BY IID";
const QString kJournal = "SELECT IID, TableName, UploadType, DataID FROM T_UploadData ORDER BY IID";

// "A,P1,B1": store, product, batch; "~" is a null batch.
QList<Value> callArgs(const QString& call)
{
    // The second comma is required even for an empty batch: "A,P1," splits into three parts, the
    // last one empty, while "A,P1" would have no part at index 2.
    const QStringList p = call.split(u',');
    return {Value(p.at(0)), Value(p.at(1)), p.at(2) == u"~" ? Value() : Value(p.at(2))};
}

} // namespace

class TestFStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void init()
    {
        // QtTest calls init before each test function and each data row. The expected keys start
        // at 1 in each case, so they rely on no stock or journal row being left from the case
        // before.
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kProducts));
    }
    void cleanup() { m_fx.tearDown(); }

    void secondRowOfOneKeyRefused();
    void scenario_data();
    void scenario();
    // A set rebuild writes each key's row as f_store does.
    void scenarioAsOneSet_data() { scenario_data(); }
    void scenarioAsOneSet();
    void failedInsertRollsBackAlone();
    void failedUpdateWritesNothing();
    void failedDeleteKeepsTheCommittedUpdateAlone();
    void unreadSumsLeaveTheStockAlone();
    void failedJournal_data();
    void failedJournal();
    void journalKeysAndTexts();
    void newRowCarriesTheProduct_data();
    void newRowCarriesTheProduct();

private:
    // Installs a trigger that refuses the change described by `when`, the trigger text from BEFORE
    // onwards. It commits, so anything pending at the call is committed too; call it before
    // opening a unit of work or writing rows that are meant to stay pending.
    static void refuse(const QString& when)
    {
        QVERIFY2(tarvo::test::refuseChanges(rt::sqlca(), "refuse", when, "refused"),
                 qPrintable(rt::sqlca().sqlErrText()));
        // Without the commit, the rollback in a failing f_store would remove the trigger along
        // with the rest.
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    stocktest::Fixture m_fx;
};

void TestFStore::scenario_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QStringList>("journal");

    // A key with neither a stock row nor lines still gets a row, with amount 0, and a null batch
    // is stored as empty text. Only a row that already exists is deleted at 0.
    QTest::newRow("no lines: new row with 0")
        << QString() << QStringList{"A,P1,~"} << QStringList{"1|A|P1||0|1.5|2|2|饮料|矿泉水|550ml|瓶||~||~"}
        << QStringList{"1|t_store|insert|1"};
    // The stored 3 is out of date: the only line gives 10. The update keeps key 7 and the row's
    // own cost of 1.5, although the purchase line says 1.4.
    const QString existing = ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2);" + kBought10;
    // A null and an empty batch have to find the same row, hence one case for each.
    for (const char* batch : {"~", ""})
        QTest::addRow("batch '%s' is the store-level row", batch)
            << existing << QStringList{QString("A,P1,") + batch}
            << QStringList{"7|A|P1||10|1.5|2|~|~|矿泉水|~|~|~|~|~|~"} << QStringList{"1|t_store|update|7"};
    // With no lines the sum is 0 and the row goes. The journal gets the delete alone, with no
    // entry for an update before it.
    QTest::newRow("0 deletes the row") << ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2)" << QStringList{"A,P1,"}
                                       << QStringList{} << QStringList{"1|t_store|delete|7"};
    // 2 bought less 5 delivered gives -3. Cost and origin come from the purchase line, and the
    // retail price of 2 from the product rather than the 2.2 on the delivery line.
    QTest::newRow("negative stock kept")
        << IN
            + "(1, '2026-01-02 08:00:00', 'P1', 'A', '', 2, 1.4, '杭州', '2026-01-02 00:00:00', '12个月', "
              "'2027-01-02 00:00:00');"
            + OUT + "(1, '2026-01-03 08:00:00', 'P1', 'A', '', 5, 0, 1.3, 2.2, '别处', NULL, NULL, NULL)"
        << QStringList{"A,P1,"}
        << QStringList{"1|A|P1||-3|1.4|2|2|饮料|矿泉水|550ml|瓶|杭州|2026-01-02 00:00:00|12个月|2027-01-02 00:00:00"}
        << QStringList{"1|t_store|insert|1"};
    // A has 10 - 5 = 5 and B gets 5. B has no purchase line of its own, so its cost is the
    // product's 1.5 and its origin data stays empty.
    QTest::newRow("transfer A to B")
        << kBought10 + ";" + DB + "(1, 'P1', 'A', 'B', '', 5)" << QStringList{"A,P1,", "B,P1,"}
        << QStringList{"1|A|P1||5|1.4|2|2|饮料|矿泉水|550ml|瓶|杭州|2026-01-02 00:00:00|12个月|2027-01-02 00:00:00",
                       "2|B|P1||5|1.5|2|2|饮料|矿泉水|550ml|瓶||~||~"}
        << QStringList{"1|t_store|insert|1", "2|t_store|insert|2"};
    // 10 - 2 + 3 = 11. The 50 of store B and the 40 of P2 would show at once if a sum missed its
    // store or product condition.
    QTest::newRow("signed loss and stocktaking, other stores and products apart")
        << kBought10 + ";" + SY + "(1, 'P1', 'A', '', -2), (2, 'P1', 'B', '', 50);" + PD
            + "(1, 'P1', 'A', '', 3), (2, 'P2', 'A', '', 40)"
        << QStringList{"A,P1,"}
        << QStringList{"1|A|P1||11|1.4|2|2|饮料|矿泉水|550ml|瓶|杭州|2026-01-02 00:00:00|12个月|2027-01-02 00:00:00"}
        << QStringList{"1|t_store|insert|1"};
    // The repair desk takes its parts out of stock as it saves them.
    QTest::newRow("repair parts taken, other stores apart")
        << kBought10 + ";" + WX
            + "('w1', '2026-01-04 00:00:00', 'P1', 'A', '', 1), ('w2', '2026-01-04 00:00:00', 'P1', 'B', '', 5)"
        << QStringList{"A,P1,"}
        << QStringList{"1|A|P1||9|1.4|2|2|饮料|矿泉水|550ml|瓶|杭州|2026-01-02 00:00:00|12个月|2027-01-02 00:00:00"}
        << QStringList{"1|t_store|insert|1"};
    // 10 - 1 = 9; counting the cancelled line of 4 as well would give 5.
    QTest::newRow("cancelled delivery lines, store-level form")
        << kBought10 + ";" + OUT
            + "(1, '2026-01-03 08:00:00', 'P1', 'A', '', 4, 1, 1.4, 2, NULL, NULL, NULL, NULL), "
              "(2, '2026-01-03 08:00:00', 'P1', 'A', '', 1, 0, 1.4, 2, NULL, NULL, NULL, NULL)"
        << QStringList{"A,P1,"}
        << QStringList{"1|A|P1||9|1.4|2|2|饮料|矿泉水|550ml|瓶|杭州|2026-01-02 00:00:00|12个月|2027-01-02 00:00:00"}
        << QStringList{"1|t_store|insert|1"};
    // The batch form sums batch B1 alone: 10 - 1 = 9, with the cancelled 4 and the 100 of B2 left
    // out.
    QTest::newRow("cancelled delivery lines and other batches, batch form")
        << IN
            + "(1, '2026-01-02 08:00:00', 'P1', 'A', 'B1', 10, 1.4, '', NULL, '', NULL), "
              "(2, '2026-01-02 08:00:00', 'P1', 'A', 'B2', 100, 1.4, '', NULL, '', NULL);"
            + OUT
            + "(1, '2026-01-03 08:00:00', 'P1', 'A', 'B1', 4, 1, 1.4, 2, NULL, NULL, NULL, NULL), "
              "(2, '2026-01-03 08:00:00', 'P1', 'A', 'B1', 1, 0, 1.4, 2, NULL, NULL, NULL, NULL)"
        << QStringList{"A,P1,B1"} << QStringList{"1|A|P1|B1|9|1.4|2|2|饮料|矿泉水|550ml|瓶||~||~"}
        << QStringList{"1|t_store|insert|1"};
    // The store-level row counts the lines of every batch, 6 + 4 = 10, while the row of B1 is
    // neither changed nor journalled.
    QTest::newRow("store-level form leaves the batch row")
        << ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2), (8, 'A', 'P1', 'B1', 4, '矿泉水', 1.5, 2);" + IN
            + "(1, '2026-01-02 08:00:00', 'P1', 'A', '', 6, 1.4, '', NULL, '', NULL), "
              "(2, '2026-01-02 08:00:00', 'P1', 'A', 'B1', 4, 1.4, '', NULL, '', NULL)"
        << QStringList{"A,P1,"}
        << QStringList{"7|A|P1||10|1.5|2|~|~|矿泉水|~|~|~|~|~|~", "8|A|P1|B1|4|1.5|2|~|~|矿泉水|~|~|~|~|~|~"}
        << QStringList{"1|t_store|update|7"};
    // With a retail price of 0 on the product and no purchase line, both prices and the origin
    // come from the delivery line, so the cost is 1.1 and not the product's 1. The empty category
    // becomes 无.
    QTest::newRow("retail price 0: prices from a delivery line")
        << OUT + "(1, '2026-01-03 08:00:00', 'P2', 'A', '', 1, 0, 1.1, 3.3, '宁波', NULL, NULL, NULL)"
        << QStringList{"A,P2,"} << QStringList{"1|A|P2||-1|1.1|3.3|3.3|无|橙汁|1L|瓶|宁波|~||~"}
        << QStringList{"1|t_store|insert|1"};
    // The sources are mixed: cost 1.2 and origin from the purchase line, retail price 3.3 from the
    // delivery line, amount 5 - 1 = 4.
    QTest::newRow("purchase line's cost before the delivery line's")
        << OUT + "(1, '2026-01-03 08:00:00', 'P2', 'A', '', 1, 0, 1.1, 3.3, '宁波', NULL, NULL, NULL);" + IN
            + "(1, '2026-01-02 08:00:00', 'P2', 'A', '', 5, 1.2, '杭州', '2026-01-01 00:00:00', '6个月', NULL)"
        << QStringList{"A,P2,"} << QStringList{"1|A|P2||4|1.2|3.3|3.3|无|橙汁|1L|瓶|杭州|2026-01-01 00:00:00|6个月|~"}
        << QStringList{"1|t_store|insert|1"};
    QTest::newRow("newest purchase line supplies the values")
        << IN
            + "(1, '2026-02-01 08:00:00', 'P1', 'A', '', 5, 1.3, '新', NULL, '', NULL), "
              "(2, '2026-01-01 08:00:00', 'P1', 'A', '', 5, 1.0, '旧', NULL, '', NULL)"
        << QStringList{"A,P1,"} << QStringList{"1|A|P1||10|1.3|2|2|饮料|矿泉水|550ml|瓶|新|~||~"}
        << QStringList{"1|t_store|insert|1"};
    // Without a product the row is still made: its prices are null, and its name, specification
    // and unit are empty text.
    QTest::newRow("missing product gives 无")
        << QString() << QStringList{"A,PX,"} << QStringList{"1|A|PX||0|~|~|~|无|||||~||~"}
        << QStringList{"1|t_store|insert|1"};
    QTest::newRow("null category gives 无")
        << QString() << QStringList{"A,P3,"} << QStringList{"1|A|P3||0|1.2|2.5|2.5|无|可乐|330ml|罐||~||~"}
        << QStringList{"1|t_store|insert|1"};
}

void TestFStore::secondRowOfOneKeyRefused()
{
    // A store, product, batch, colour and size has one stock row (the rows
    // of one colour and size a recount once wrote alike): a second one is
    // refused, a batch written without case or as null included.
    QVERIFY(!stocktest::run(ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2), (9, 'A', 'P1', '', 4, '矿泉水', 1.5, 2)"));
    rt::sqlca().rollback();
    // Null and empty batch count as one key here, though a plain SQL unique index would treat
    // nulls as distinct.
    QVERIFY(!stocktest::run(ST + "(7, 'A', 'P1', NULL, 3, '矿泉水', 1.5, 2), (9, 'A', 'P1', '', 4, '矿泉水', 1.5, 2)"));
    rt::sqlca().rollback();
    // The store-level row and a batch's row are different keys and may stand side by side.
    QVERIFY(stocktest::run(ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2), (9, 'A', 'P1', 'B1', 4, '矿泉水', 1.5, 2)"));
}

void TestFStore::scenario()
{
    QFETCH(QString, before);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, store);
    QFETCH(QStringList, journal);
    QVERIFY(stocktest::run(before));
    for (const QString& c : calls) {
        const QList<Value> a = callArgs(c);
        QVERIFY2(f_store(a[0], a[1], a[2]), qPrintable(c));
    }
    QCOMPARE(rows(kStoreColumns), store);
    QCOMPARE(rows(kJournal), journal);
    // Called alone it committed: a second connection sees the same.
    rt::Transaction other;
    // The second connection opens the same database and sees only what has been committed, which
    // the checks on the first connection could not tell.
    QCOMPARE(other.connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    QCOMPARE(rows(other, kStoreColumns), store);
    QVERIFY(m_fx.dialogs->messages().shown().isEmpty());
}

// Gathers the keys of a case first and recalculates them in one run. The transfer case expects the
// same row keys as separate calls, so new rows have to be numbered in the order the keys were
// added.
void TestFStore::scenarioAsOneSet()
{
    QFETCH(QString, before);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, store);
    QFETCH(QStringList, journal);
    QVERIFY(stocktest::run(before));
    bizcore::RecalcSet set;
    for (const QString& c : calls) {
        const QList<Value> a = callArgs(c);
        set.addStock(a[0], a[1], a[2]);
    }
    QVERIFY2(set.run(), qPrintable(set.failure()));
    QCOMPARE(rows(kStoreColumns), store);
    QCOMPARE(rows(kJournal), journal);
    QVERIFY(m_fx.dialogs->messages().shown().isEmpty());
}

void TestFStore::failedInsertRollsBackAlone()
{
    refuse("BEFORE INSERT ON T_Store WHEN NEW.PID = 'P1'");
    // The caller's pending row goes with the rollback, as alone it always did.
    QCOMPARE(rt::sqlca().execute("INSERT INTO T_Bill (IID, BillNO) VALUES (1, 'N1')"), 0);
    // Outside a unit of work a refused insert makes f_store roll back the whole transaction, so
    // the T_Bill row written just before is lost too.
    QVERIFY(!f_store("A", "P1", ""));
    QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
    QCOMPARE(rows(kStoreColumns), QStringList{});
    QCOMPARE(rows(kJournal), QStringList{});
}

// The lines give 10 but the update is refused, so the row keeps its 3 and no journal entry is left
// for a change that did not happen.
void TestFStore::failedUpdateWritesNothing()
{
    QVERIFY(stocktest::run(ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2);" + kBought10));
    refuse("BEFORE UPDATE ON T_Store");
    QVERIFY(!f_store("A", "P1", Value()));
    QCOMPARE(rows("SELECT IID, Amount FROM T_Store"), QStringList{"7|3"});
    QCOMPARE(rows(kJournal), QStringList{});
}

// Deleting takes two steps: the amount is first updated to 0 and committed, then the row is
// deleted. When the delete is refused, f_store returns false but the row stays at 0, without a
// journal entry.
void TestFStore::failedDeleteKeepsTheCommittedUpdateAlone()
{
    QVERIFY(stocktest::run(ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2)"));
    refuse("BEFORE DELETE ON T_Store");
    QVERIFY(!f_store("A", "P1", ""));
    QCOMPARE(rows("SELECT IID, Amount FROM T_Store"), QStringList{"7|0"});
    QCOMPARE(rows(kJournal), QStringList{});
}

// A quantity that could not be read must not be written as 0.
void TestFStore::unreadSumsLeaveTheStockAlone()
{
    QVERIFY(stocktest::run(ST + "(7, 'A', 'P1', '', 3, '矿泉水', 1.5, 2);" + kBought10));
    // Loss lines are one of the sources summed, so the missing table makes the quantity
    // unreadable. The commit that follows keeps a later rollback from bringing the table back.
    QCOMPARE(rt::sqlca().execute("ALTER TABLE T_BillSyDetail RENAME TO T_BillSyDetail_gone"), 0);
    QCOMPARE(rt::sqlca().commit(), 0);
    QVERIFY(!f_store("A", "P1", ""));
    QCOMPARE(rows("SELECT IID, Amount FROM T_Store"), QStringList{"7|3"});
    QCOMPARE(rows(kJournal), QStringList{});
}

void TestFStore::failedJournal_data()
{
    QTest::addColumn<bool>("inUnit");
    QTest::newRow("alone") << false;
    QTest::newRow("in a unit of work") << true;
}

void TestFStore::failedJournal()
{
    QFETCH(bool, inUnit);
    // Installed before the unit opens, because refuse commits.
    refuse("BEFORE INSERT ON T_UploadData");
    // The optional lets one body serve both cases and keeps the unit open until the checks at the
    // end.
    std::optional<rt::UnitOfWork> unit;
    if (inUnit)
        unit.emplace(rt::sqlca());
    // Alone the stock row stays written; in a unit the unit is lost, and the
    // result says so.
    QCOMPARE(f_store("A", "P1", ""), !inUnit);
    QCOMPARE(m_fx.dialogs->messages().texts(), QStringList{"保存上传数据没有成功！"});
    QCOMPARE(m_fx.dialogs->messages().shown().first().title, QString("送货单管理系统"));
    // The failed journal entry has already spoiled the unit, so its commit has to fail and the
    // stock row goes with it: 0 rows, against 1 when called alone.
    if (unit)
        QVERIFY(!unit->commit());
    QCOMPARE(rows("SELECT COUNT(*) FROM T_Store"), QStringList{inUnit ? "0" : "1"});
    QCOMPARE(rows(kJournal), QStringList{});
}

// Table name and change type are stored exactly as passed, in either case of letters, and a key of
// 0 is accepted. The second connection shows that f_upload commits when called alone.
void TestFStore::journalKeysAndTexts()
{
    QCOMPARE(f_upload("t_bill", "delete", 12), 1);
    QCOMPARE(f_upload("T_BillDetail", "Insert", 0), 1);
    QCOMPARE(rows(kJournal), (QStringList{"1|t_bill|delete|12", "2|T_BillDetail|Insert|0"}));
    rt::Transaction other;
    QCOMPARE(other.connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    QCOMPARE(rows(other, "SELECT COUNT(*) FROM T_UploadData"), QStringList{"2"});
}

// A row the rebuild adds tells its product's variant apart: colour, size,
// brand, article number, category code and barcode from the product, the
// supplier from the purchase line that gave its origin data.
void TestFStore::newRowCarriesTheProduct_data()
{
    // `how` picks the path that makes the row: "alone" for f_store, "set" for a RecalcSet,
    // "address" for StockMoves.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("expected");
    const QString bought = "INSERT INTO T_BillInDetail (IID, NDate, ProductID, Ck, Ph, Amount, SuppName) VALUES "
                           "(1, '2026-01-02 08:00:00', 'P1', 'A', '', 10, '清泉饮品')";
    // A delivery line has no supplier to give, so the last expected field is empty and the amount
    // is -4.
    const QString sold = OUT + "(1, '2026-01-02 08:00:00', 'P1', 'A', '', 4, 0, 1, 2, '', NULL, '', NULL)";
    QTest::newRow("purchased, alone") << "alone" << bought << "10|白色|XL|海牌|H-1|0101|6901|清泉饮品";
    QTest::newRow("purchased, in a set") << "set" << bought << "10|白色|XL|海牌|H-1|0101|6901|清泉饮品";
    QTest::newRow("only sold, alone") << "alone" << sold << "-4|白色|XL|海牌|H-1|0101|6901|";
    QTest::newRow("only sold, in a set") << "set" << sold << "-4|白色|XL|海牌|H-1|0101|6901|";
    // The till's and the repair desk's moves make an address's row: its own
    // colour and size, the rest as a rebuilt key's row.
    QTest::newRow("purchased, moved by address") << "address" << bought << "-2|红|L|海牌|H-1|0101|6901|清泉饮品";
}

void TestFStore::newRowCarriesTheProduct()
{
    QFETCH(QString, how);
    QFETCH(QString, lines);
    // The shared products leave these columns unset, so they are filled here before any row is
    // made.
    QVERIFY(stocktest::run("UPDATE T_Product SET Ys = '白色', Size = 'XL', PP = '海牌', HH = 'H-1', "
                           "TypeCode = '0101', TM = '6901' WHERE ProductID = 'P1'"));
    QVERIFY(stocktest::run(lines));
    if (how == u"set") {
        bizcore::RecalcSet set;
        set.addStock(Value("A"), Value("P1"), Value(""));
        QVERIFY2(set.run(), qPrintable(set.failure()));
    } else if (how == u"address") {
        // As a sale moves it: the address's rows read, then moved in the unit.
        bizcore::StockMoves moves;
        // The move adds its -2 to the address's own row and does not sum the lines, so the 10
        // bought does not show in the expected amount. Colour 红 and size L differ from the
        // product's 白色 and XL to show which of them is kept.
        moves.add({"A", "P1", "红", "L", "", rt::Decimal(-2), *rt::Decimal::parse(u"1.6"), rt::Decimal(3)});
        brix::ShopUnit unit(rt::sqlca());
        const bool moved = unit.run([&](brix::ShopUnit& u) {
            const std::optional<rt::Transaction::Query> read = moves.read(u.shop());
            if (!read)
                return false;
            const int at = u.read(*read);
            // The answer may be used only after send succeeds; the && keeps write from running on
            // an answer that never came.
            return u.send() && moves.write(u, moves.rowsIn(u.answer(at)), {.step = QStringLiteral("stock")});
        });
        QVERIFY2(moved, qPrintable(unit.refusal() + unit.failure() + rt::sqlca().sqlErrText()));
        // Cost 1.6 and price 3 are those given with the move, not the product's 1.5 and 2, and the
        // price also fills PrePrice.
        QCOMPARE(rows("SELECT PName, Unit, ProductType, InPrice, Price, PrePrice, NDate IS NOT NULL FROM T_Store"),
                 QStringList{"矿泉水|瓶|饮料|1.6|3|3|1"});
    } else {
        QVERIFY(f_store("A", "P1", ""));
    }
    // Joining the rows means that a second, unexpected stock row fails the comparison too.
    QTEST(rows("SELECT Amount, Ys, Size, PP, HH, TypeCode, TM, SuppName FROM T_Store").join(u'\n'), "expected");
}

QTEST_MAIN(TestFStore)
#include "test_f_store.moc"
