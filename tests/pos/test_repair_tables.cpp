// The repair tables of a chain's database: the head holds every column of
// the order layout, the lines every column the repair windows write, and
// numbers are unique within a shop while two shops may hold the same one.
// The production-order tables likewise, and the last price charged that the
// repair lines read from them.

#include "pos/service/shop_data_service.h"
#include "tests/pos/pos_fixture.h"

using namespace postest;

// Checks the repair and production-order tables on a real database, then the last-price lookup
// that reads one of them. The two table tests select long column lists under a condition that is
// never true, so a missing column fails the statement while no data is needed, and then insert the
// same number for two shops and again for the first. The price test is data-driven: the same ten
// lines are stored for each case, and ShopDataService is asked for one customer, product and
// batch. All tests share the fixture, which is set up before and torn down after each test
// function and each data row, so stored rows do not carry over.
class TestRepairTables : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void tables()
    {
        // These names are joined into the SQL unquoted, so their letter case does not matter but
        // their spelling must match the table.
        const QStringList layout{
            "iid",       "billno",    "showno",      "nyear",    "nmonth",       "ndate",      "senddate",
            "custid",    "custname",  "address",     "salesmanid", "salesmanname", "carid",    "paytype",
            "linkman",   "orderno",   "tel",         "billnum",  "billmoney",    "zk",         "zkmoney",
            "yfmoney",   "ysmoney",   "paymoney",    "qkmoney",  "prearrears",   "sumarrears", "billstatus",
            "rem",       "jd",        "billdate",    "paytypename", "isprint",   "ck",         "rem1",
            "rem2",      "rem3",      "rem4",        "rem5",     "rem6",         "rem7",       "rem8",
            "rem9",      "rem10",     "rem11",       "rem12",    "rem13",        "rem14",      "rem15",
            "rcdman",    "ischeck",   "issk",        "checkman", "sales",        "sctype",     "config",
            "returnfactory", "recefactory", "regid"};
        // Every column is there by name, on both engines.
        rt::RowSet head;
        // WHERE 1 = 0 returns no rows, yet the database must still resolve each name; an unknown
        // column makes select return non-zero, and the failure prints the database's error text.
        QVERIFY2(db().select(QStringLiteral("SELECT %1 FROM T_Bill_Wx WHERE 1 = 0").arg(layout.join(u',')), {}, head)
                     == 0,
                 qPrintable(db().sqlErrText()));
        rt::RowSet line;
        QCOMPARE(db().select(QStringLiteral("SELECT IID, BillNO, NDate, CustID, CustName, SalesmanID, ProductID, "
                                            "ProductName, ProductType, GG, Unit, Amount, InPrice, InMoney, Price, "
                                            "BillMoney, Lr, Ys, Size, Ph, Rem, Ck, SortID, RegID, RcdMan "
                                            "FROM T_BillWxDetail WHERE 1 = 0"),
                             {}, line),
                 0);

        // The bill number is fixed in the statement, so the inserts differ in IID and shop alone.
        const QString insert = QStringLiteral("INSERT INTO T_Bill_Wx (IID, RegID, BillNO) VALUES (?, ?, '2026110001')");
        QVERIFY(run(db(), insert, {QStringLiteral("a"), QStringLiteral("1")}));
        QVERIFY(run(db(), insert, {QStringLiteral("b"), QStringLiteral("2")}));
        // Committed before the duplicate is tried, so that the rollback below cannot take these
        // two rows with it.
        QCOMPARE(db().commit(), 0);
        // The IID "c" is new, so the refusal must come from shop 1 already holding this number,
        // not from a repeated key.
        QCOMPARE(db().execute(insert, {QStringLiteral("c"), QStringLiteral("1")}), -1);
        // Ends the transaction in which the insert failed, before the table is read again.
        db().rollback();
        QCOMPARE(rows(db(), "SELECT RegID, IID FROM T_Bill_Wx ORDER BY RegID"), QStringLiteral("1|a\n2|b"));
    }

    // Every column the import writes and the exports and prints read, by
    // name on both engines; one number per shop.
    void productionOrderTables()
    {
        const QString head = QStringLiteral(
            "IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, CustName, Address, "
            "SalesmanID, SalesmanName, CarID, PayType, PayTypeName, LinkMan, OrderNO, Tel, Rem, Rem1, Rem2, Rem3, "
            "Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, Rem13, Rem14, Rem15, BillNum, BillMoney, Sales, "
            "PreArrears, SumArrears, Zk, ZkMoney, YfMoney, YsMoney, PayMoney, QkMoney, BillStatus, IsPrint, IsCheck, "
            "IsSk, RcdMan, CheckMan, Ck, RegID");
        const QString line = QStringLiteral(
            "IID, BillNO, NDate, CustID, SalesmanID, ProductID, ProductName, ProductType, GG, Unit, GoodsLength, "
            "GoodsWidth, GoodsHeigth, GoodsArea, Amount, Price, InPrice, InMoney, BillMoney, Lr, Rem, Zk, ZkMoney, "
            "Bz, Ys, Sl, Ph, Zl, Zzl, Js, Bzs, Ck, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, "
            "Rem11, Rem12, Rem13, Rem14, Rem15, Rem16, Rem17, Rem18, Rem19, Rem20, SortID, RegID");
        // One row set serves both selects, since just their return codes matter.
        rt::RowSet r;
        QVERIFY2(db().select(QStringLiteral("SELECT %1 FROM t_bill_sc WHERE 1 = 0").arg(head), {}, r) == 0,
                 qPrintable(db().sqlErrText()));
        QVERIFY2(db().select(QStringLiteral("SELECT %1 FROM t_billscdetail WHERE 1 = 0").arg(line), {}, r) == 0,
                 qPrintable(db().sqlErrText()));

        // Same check as for the repair head, but the IIDs bound here are integers where that table
        // was given text.
        const QString insert = QStringLiteral("INSERT INTO t_bill_sc (IID, RegID, BillNO) VALUES (?, ?, '20261201001')");
        QVERIFY(run(db(), insert, {1, QStringLiteral("1")}));
        QVERIFY(run(db(), insert, {2, QStringLiteral("2")}));
        QCOMPARE(db().commit(), 0);
        QCOMPARE(db().execute(insert, {3, QStringLiteral("1")}), -1);
        db().rollback();
        QCOMPARE(rows(db(), "SELECT RegID, IID FROM t_bill_sc ORDER BY RegID"), QStringLiteral("1|1\n2|2"));
    }

    // The last price charged: the shop's newest line of exactly that
    // customer, product and batch; shop 2's newer and dearer lines, other
    // batches and customers never answer.
    void lastPrice_data()
    {
        QTest::addColumn<QString>("cust");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("price"); // "" when no line answers
        // Shop 1 has 10 on day 1, 12 on day 3 and 11 on day 2, so 12 wins by date although the 11
        // has the higher IID. The 12 is stored with a null batch, so an empty batch asked for must
        // match null as well as ''.
        QTest::newRow("newest of two") << "C1" << "P1" << "" << "12";
        QTest::newRow("same moment: the later line") << "C1" << "P2" << "" << "21";
        QTest::newRow("its batch") << "C1" << "P1" << "B7" << "9.5";
        QTest::newRow("a batch never sold") << "C1" << "P1" << "B8" << "";
        // As a LIKE pattern B% would match batch B7 and give 9.5; an empty answer shows the batch
        // is compared literally.
        QTest::newRow("a batch as a pattern") << "C1" << "P1" << "B%" << "";
        QTest::newRow("another customer's") << "C2" << "P1" << "" << "15";
        QTest::newRow("only shop 2 sold it") << "C1" << "P3" << "" << "";
        // The apostrophe must reach the query as data; pasted raw into the SQL it would end the
        // string early.
        QTest::newRow("a quote in the code") << "O'Neil" << "P1" << "" << "7";
        QTest::newRow("quote as a pattern") << "O'%" << "P1" << "" << "";
    }
    void lastPrice()
    {
        QFETCH(QString, cust);
        QFETCH(QString, product);
        QFETCH(QString, batch);
        QFETCH(QString, price);
        const QString insert = QStringLiteral(
            "INSERT INTO t_billscdetail (IID, RegID, BillNO, NDate, CustID, ProductID, Ph, Price) VALUES "
            "(?, ?, 'N', ?, ?, ?, ?, ?)");
        struct Line {
            int iid;
            const char* reg;
            int day;
            const char* cust;
            const char* product;
            const char* ph; // nullptr: no batch stored
            // Kept as text and parsed to a decimal when bound, so 9.5 never passes through
            // floating point. The parse result is dereferenced unchecked, so each entry must be a
            // valid number.
            const char* price;
        };
        // The order is deliberately not by date, and shop 2's lines fall on day 9, later than any
        // of shop 1's, so a lookup that ignored the shop would return 99 for C1 and P1.
        const Line lines[] = {
            {1, "1", 1, "C1", "P1", "", "10"},      {2, "1", 3, "C1", "P1", nullptr, "12"},
            {3, "1", 2, "C1", "P1", "", "11"},      {4, "2", 9, "C1", "P1", "", "99"},
            {5, "1", 2, "C1", "P1", "B7", "9.5"},   {6, "1", 4, "C2", "P1", "", "15"},
            {7, "2", 9, "C1", "P3", "", "30"},      {8, "1", 1, "O'Neil", "P1", "", "7"},
            {9, "1", 5, "C1", "P2", "", "20"},      {10, "1", 5, "C1", "P2", "", "21"},
        };
        for (const Line& l : lines)
            QVERIFY(run(db(), insert,
                        {l.iid, QString::fromLatin1(l.reg), QDateTime(QDate(2026, 12, l.day), QTime(9, 0)),
                         QString::fromUtf8(l.cust), QString::fromLatin1(l.product),
                         l.ph ? rt::Value(QString::fromLatin1(l.ph)) : rt::Value(rt::Value()), rt::Value(*rt::Decimal::parse(QString::fromLatin1(l.price)))}));
        QCOMPARE(db().commit(), 0);
        const pos::Rows r = pos::ShopDataService().lastPrice(cust, product, batch);
        // Finding no line is still a successful query: ok must hold even in the cases that expect
        // no price.
        QVERIFY2(r.ok, qPrintable(r.error));
        // Normalizing drops trailing zeros, so a price read back as 12.00 compares equal to "12";
        // no row found becomes the empty string the data uses.
        QCOMPARE(r.found() ? r.first(QStringLiteral("Price")).toDecimal().normalized().toString() : QString(), price);
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairTables)
#include "test_repair_tables.moc"
