// The repair tables of a chain's database: the head holds every column of
// the order layout, the lines every column the repair windows write, and
// numbers are unique within a shop while two shops may hold the same one.

#include "tests/pos/pos_fixture.h"

using namespace postest;

class TestRepairTables : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void tables()
    {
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

        const QString insert = QStringLiteral("INSERT INTO T_Bill_Wx (IID, RegID, BillNO) VALUES (?, ?, '2026110001')");
        QVERIFY(run(db(), insert, {QStringLiteral("a"), QStringLiteral("1")}));
        QVERIFY(run(db(), insert, {QStringLiteral("b"), QStringLiteral("2")}));
        QCOMPARE(db().commit(), 0);
        QCOMPARE(db().execute(insert, {QStringLiteral("c"), QStringLiteral("1")}), -1);
        db().rollback();
        QCOMPARE(rows(db(), "SELECT RegID, IID FROM T_Bill_Wx ORDER BY RegID"), QStringLiteral("1|a\n2|b"));
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairTables)
#include "test_repair_tables.moc"
