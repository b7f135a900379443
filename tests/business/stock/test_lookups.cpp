/*
 * Checks the stock lookup functions against a small seeded database, calling them directly, by
 * name through rt::callGlobalFunction and inside a layout expression. Qt Test runs init and
 * cleanup around every test function and data row, so the fixture is set up and the same notes,
 * customer and products are inserted each time, and tests may change rows freely. The expected
 * sums and texts in the data functions are worked out from those seeds, so a change to a seed row
 * means recalculating them. The last two tests cover the writers called by name and the field
 * order of st_readcard.
 */
#include "business/stock/st_readcard.h"
#include "business/stock/stock.h"

#include "runtime/app/classregistry.h"
#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

using rt::Value;

namespace {

// Each note isolates one condition. For C1, N1 (100), N2 (40) and N7 (0.5) are owed, while N3 is
// paid and N5 is cancelled; N5's 1000 would stand out in any sum that let it in. C2 owes 7 on N4,
// and N6 has a NULL amount that must not turn the sum into NULL. N7 lies one second before N2, to
// test the edge at midnight on the 20th.
const char* kNotes = "INSERT INTO T_Bill (IID, BillNO, CustID, SendDate, QkMoney, IsSk, IsCancel) VALUES "
                     "(1, 'N1', 'C1', '2026-01-10 00:00:00', 100, '未收款', 0), "
                     "(2, 'N2', 'C1', '2026-01-20 00:00:00', 40, '未收款', 0), "
                     "(3, 'N3', 'C1', '2026-01-15 00:00:00', 25, '已收款', 0), "
                     "(4, 'N4', 'C2', '2026-01-10 00:00:00', 7, '未收款', 0), "
                     "(5, 'N5', 'C1', '2026-01-05 00:00:00', 1000, '未收款', 1), "
                     "(6, 'N6', 'C2', '2026-01-12 00:00:00', NULL, '未收款', 0), "
                     "(7, 'N7', 'C1', '2026-01-19 23:59:59', 0.5, '未收款', 0)";

// Two statements in one string, separated by a semicolon. SellNum 5 and AccMoney 12.5 deliberately
// differ from what f_custacc writes later, so the update is visible. Rem and the picture of P2 are
// NULL for the null cases.
const char* kMaster = "INSERT INTO T_Customer (IID, CustID, CustName, Tel, SellNum, AccMoney, Rem) VALUES "
                      "(1, 'C1', '杭州清泉超市', '13800000001', 5, 12.5, NULL);"
                      "INSERT INTO T_Product (IID, ProductID, ProductName, ImageFile) VALUES "
                      "(1, 'P1', '矿泉水', 'ProductImg/P1.jpg'), (2, 'P2', '橙汁', NULL)";

// The text must match the format exactly, seconds included; otherwise QDateTime::fromString gives
// an invalid moment.
Value at(const char* moment)
{
    return Value(QDateTime::fromString(QString::fromLatin1(moment), "yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TestLookups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void init()
    {
        // The tables must be ready before the inserts. A failing QVERIFY leaves init at once, and
        // Qt Test then skips the test body.
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run(kNotes));
        QVERIFY(stocktest::run(kMaster));
    }
    void cleanup() { m_fx.tearDown(); }

    void arrears_data();
    void arrears();
    void getcust_data();
    void getcust();
    void getcustInALayoutExpression();
    void product_data();
    void product();
    void writersAndLookupsByName();
    void readcardFieldsInOrder();

private:
    stocktest::Fixture m_fx;
};

void TestLookups::arrears_data()
{
    QTest::addColumn<QList<Value>>("args");
    QTest::addColumn<QString>("expected");
    // An empty text and a null Value are different inputs here: f_qqqk and the three-argument
    // f_bqqk take the empty text as all customers, while null gives 0.
    const Value c1("C1"), all(""), none;
    // Unpaid, not cancelled notes before the start (f_qqqk, f_bqqk with two
    // arguments) or from start to end (f_bqqk with three).
    QTest::newRow("qqqk: all, before every note") << QList<Value>{all, at("2026-01-01 00:00:00")} << "0";
    // N1 + N7 = 100.5; N2 falls exactly on the start and is left out.
    QTest::newRow("qqqk: one customer, start not counted") << QList<Value>{c1, at("2026-01-20 00:00:00")} << "100.5";
    QTest::newRow("qqqk: all customers") << QList<Value>{all, at("2026-01-20 00:00:00")} << "107.5";
    QTest::newRow("qqqk: null customer") << QList<Value>{none, at("2026-01-20 00:00:00")} << "0";
    QTest::newRow("qqqk: null start") << QList<Value>{all, none} << "0";
    // One second past midnight brings N2 in: 100 + 40 + 0.5 = 140.5.
    QTest::newRow("bqqk 2: one customer") << QList<Value>{c1, at("2026-01-20 00:00:01")} << "140.5";
    QTest::newRow("bqqk 2: empty customer is no customer") << QList<Value>{all, at("2026-02-01 00:00:00")} << "0";
    QTest::newRow("bqqk 2: nothing owed is 0") << QList<Value>{Value("C9"), at("2026-02-01 00:00:00")} << "0";
    QTest::newRow("bqqk 3: start counted, end not")
        << QList<Value>{c1, at("2026-01-10 00:00:00"), at("2026-01-20 00:00:00")} << "100.5";
    // N1 now lies one second before the start and drops out, while N2 comes in: 40 + 0.5 = 40.5.
    QTest::newRow("bqqk 3: just after start, end just after")
        << QList<Value>{c1, at("2026-01-10 00:00:01"), at("2026-01-20 00:00:01")} << "40.5";
    QTest::newRow("bqqk 3: all customers")
        << QList<Value>{all, at("2026-01-01 00:00:00"), at("2026-02-01 00:00:00")} << "147.5";
    QTest::newRow("bqqk 3: null customer")
        << QList<Value>{none, at("2026-01-01 00:00:00"), at("2026-02-01 00:00:00")} << "0";
    // A text without a time counts as midnight, so N2 stays out and the sum is again 100.5.
    QTest::newRow("bqqk 3: dates as texts")
        << QList<Value>{c1, Value("2026-01-10 00:00:00"), Value("2026-01-20")} << "100.5";
}

void TestLookups::arrears()
{
    QFETCH(QList<Value>, args);
    QFETCH(QString, expected);
    // The row's tag picks the function: a new row for f_qqqk must start with "qqqk", since any
    // other tag goes to f_bqqk.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).startsWith("qqqk") ? "f_qqqk" : "f_bqqk";
    // By name, as layouts call them; the two forms of f_bqqk by argument count.
    const Value byName = rt::callGlobalFunction(name, args);
    // With nothing to add up the answer must be 0, not null.
    QVERIFY(!byName.isNull());
    QCOMPARE(byName.toDecimal().toShortString(), expected);
    const rt::Decimal direct = name == u"f_qqqk" ? f_qqqk(args[0], args[1])
        : args.size() == 2                       ? f_bqqk(args[0], args[1])
                                                 : f_bqqk(args[0], args[1], args[2]);
    QCOMPARE(direct.toShortString(), expected);
}

void TestLookups::getcust_data()
{
    QTest::addColumn<QString>("custid");
    QTest::addColumn<Value>("flag");
    QTest::addColumn<Value>("expected");
    QTest::newRow("flag 1 is the name") << "C1" << Value("1") << Value("杭州清泉超市");
    QTest::newRow("column by name") << "C1" << Value("TEL") << Value("13800000001");
    QTest::newRow("number column as text") << "C1" << Value("sellnum") << Value("5");
    // A NULL in an existing column comes back as null, whereas an unknown column, flag or customer
    // gives an empty text.
    QTest::newRow("null value") << "C1" << Value("rem") << Value();
    QTest::newRow("no such column") << "C1" << Value("nosuch") << Value("");
    QTest::newRow("null flag") << "C1" << Value() << Value("");
    QTest::newRow("unknown customer") << "C9" << Value("custname") << Value("");
    QTest::newRow("unknown customer, flag 1") << "C9" << Value("1") << Value("");
}

void TestLookups::getcust()
{
    QFETCH(QString, custid);
    QFETCH(Value, flag);
    QFETCH(Value, expected);
    const Value v = f_getcust(custid, flag);
    // Nullness is compared separately, because the texts alone may not tell null from empty.
    QCOMPARE(v.isNull(), expected.isNull());
    QCOMPARE(v.toString(), expected.toString());
}

void TestLookups::getcustInALayoutExpression()
{
    rt::DataStore ds;
    QString why;
    QCOMPARE(ds.create("release 1;\n"
                       "rizazarori(units=0 processing=1)\n"
                       "detail(height=72)\n"
                       "table(column=(type=char(20) name=custid dbname=\"T_Bill.CustID\")\n"
                       " retrieve=\"SELECT CustID FROM T_Bill WHERE BillNO = 'N1'\")\n"
                       "column(name=custid band=detail id=1 x=\"9\" y=\"4\" height=\"64\" width=\"300\")\n"
                       "compute(name=cust band=detail expression=\"'客户名称：' + f_getcust(custid, '1')\" x=\"320\" "
                       "y=\"4\" height=\"64\" width=\"600\")\n",
                       &why),
             1);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The connection must be set before retrieve. Only N1 matches the layout's query, hence one
    // row, and rows count from 1.
    ds.setTransObject(rt::sqlca());
    QCOMPARE(ds.retrieve(), 1);
    QCOMPARE(ds.getItemString(1, "cust"), QString("客户名称：杭州清泉超市"));
    // A fresh view per call: the name follows the database.
    QVERIFY(stocktest::run("UPDATE T_Customer SET CustName = '新名' WHERE CustID = 'C1'"));
    // The row is not retrieved again; custid is still C1, and only the lookup inside the
    // expression reads the changed name.
    QCOMPARE(ds.evaluateValue("f_getcust(custid, '1')", 1).toString(), QString("新名"));
}

void TestLookups::product_data()
{
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("picture file") << "P1"
                                  << "1"
                                  << "ProductImg/P1.jpg";
    QTest::newRow("no picture") << "P2"
                                << "1"
                                << "";
    QTest::newRow("unknown product") << "P9"
                                     << "1"
                                     << "";
    // Only flag 1 yields the picture; P1 has one, yet flag 2 gives an empty text.
    QTest::newRow("other flag") << "P1"
                                << "2"
                                << "";
}

void TestLookups::product()
{
    QFETCH(QString, pid);
    QFETCH(QString, flag);
    QFETCH(QString, expected);
    QCOMPARE(f_product(pid, flag), expected);
    QCOMPARE(rt::callGlobalFunction("f_product", {Value(pid), Value(flag)}).toString(), expected);
}

void TestLookups::writersAndLookupsByName()
{
    // What scripts of other libraries reach: the writers answer as called directly.
    QCOMPARE(rt::callGlobalFunction("F_STORE", {Value("A"), Value("P1"), Value()}).toBool(), true);
    QCOMPARE(rt::callGlobalFunction("f_custacc", {Value("C1")}).toBool(), true);
    QCOMPARE(rt::callGlobalFunction("f_suppacc", {Value("G9")}).toBool(), true);
    QCOMPARE(rt::callGlobalFunction("f_upload", {Value("t_bill"), Value("delete"), Value(3)}).toLong(), 1);
    QCOMPARE(rt::callGlobalFunction("f_getcust", {Value("C1"), Value("1")}).toString(), QString("杭州清泉超市"));
    // Exactly two rows: f_store queues its own insert and f_upload the delete, while the two
    // account functions queue nothing.
    QCOMPARE(stocktest::rows("SELECT TableName, UploadType, DataID FROM T_UploadData ORDER BY IID"),
             (QStringList{"t_store|insert|1", "t_bill|delete|3"}));
    // SellNum goes from 5 to 4, matching C1's four notes that are not cancelled (N1, N2, N3, N7),
    // and AccMoney from 12.5 to 0.
    QCOMPARE(stocktest::rows("SELECT SellNum, AccMoney FROM T_Customer WHERE CustID = 'C1'"), QStringList{"4|0"});
}

void TestLookups::readcardFieldsInOrder()
{
    // The values are given by position and are all texts, so swapped fields would still compile;
    // the fifth and the last are checked by name.
    const st_readcard card{"张三",   "男",           "汉",       "19800101", "330100198001010000",
                           "杭州市", "杭州市公安局", "20200101", "20400101", "杭州市西湖区"};
    QCOMPARE(card.idno, QString("330100198001010000"));
    QCOMPARE(card.newaddr, QString("杭州市西湖区"));
}

QTEST_MAIN(TestLookups)
#include "test_lookups.moc"
