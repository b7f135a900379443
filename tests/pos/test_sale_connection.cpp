// A sale's save on the server whose connection breaks (the backend ended by
// pg_terminate_backend) before, during and after its commit: the sale is
// whole or absent, the retry of the checkout stores it once, the next call
// connects again, and the till is told why.

#include "tests/pos/sale_fixture.h"

using namespace postest;
using rt::Decimal;

class TestSaleConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
    }
    void init()
    {
        QVERIFY(fx.setUp());
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
    }
    void cleanup()
    {
        clock.reset();
        fx.tearDown();
    }

    void endedBeforeTheSale();
    void endedDuringTheSale_data();
    void endedDuringTheSale();
    void answerLostAfterTheCommit();

private:
    // Ends sqlca's backend from another connection.
    void endSession()
    {
        QList<rt::Value> pid;
        QCOMPARE(db().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid), 0);
        QCOMPARE(db().commit(), 0);
        auto t = fx.other();
        QCOMPARE(rows(*t, "SELECT pg_terminate_backend(?)", {pid.value(0)}), QStringLiteral("1"));
    }
    QString sales(rt::Transaction& t, const QString& key)
    {
        return rows(t,
                    "SELECT COUNT(*), (SELECT COUNT(*) FROM T_BillOutPay p WHERE p.BillNO = MAX(b.BillNO) AND "
                    "p.RegID = '1'), (SELECT COUNT(*) FROM T_BillDetail d WHERE d.BillNO = MAX(b.BillNO) AND "
                    "d.RegID = '1') FROM T_Bill b WHERE b.RegID = '1' AND b.SaveKey = ?",
                    {key});
    }

    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

namespace {

std::unique_ptr<rt::DataStore> twoLines()
{
    return tillLines({{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(2), {}},
                      {"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(1), {}}});
}

pos::Sale memberSale(rt::DataStore& lines)
{
    pos::Sale s = sale(lines, Decimal(40), Decimal(10));
    s.cardno = QStringLiteral("C1");
    s.pay.hyk = Decimal(30);
    return s;
}

} // namespace

void TestSaleConnection::endedBeforeTheSale()
{
    endSession();
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.message));
    auto t = fx.other();
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70"));
}

void TestSaleConnection::endedDuringTheSale_data()
{
    QTest::addColumn<QString>("table"); // the session ends as a row goes into it
    QTest::newRow("head") << "T_Bill";
    QTest::newRow("payment") << "T_BillOutPay";
    QTest::newRow("points") << "T_Cust_Jf";
}

void TestSaleConnection::endedDuringTheSale()
{
    QFETCH(QString, table);
    QCOMPARE(db().executeScript(QStringLiteral("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                               "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                                               "PERFORM pg_sleep(5); RETURN NEW; END $$;"
                                               "CREATE TRIGGER end_session BEFORE INSERT ON %1 FOR EACH ROW "
                                               "EXECUTE FUNCTION end_session();")
                                    .arg(table)),
             0);
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY(!o.ok);
    QVERIFY2(o.message.startsWith(QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！")),
             qPrintable(o.message));
    QVERIFY2(o.message.size() > QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！").size(),
             qPrintable(o.message));
    QCOMPARE(shopState(*t, QStringLiteral("1")), before);

    // The network is back: the cashier saves again and the sale is stored once.
    QCOMPARE(t->execute(QStringLiteral("DROP TRIGGER end_session ON %1").arg(table)), 0);
    QCOMPARE(t->commit(), 0);
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY2(again.ok, qPrintable(again.message));
    QVERIFY(!again.repeated);
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney, Jf FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70|13"));
}

void TestSaleConnection::answerLostAfterTheCommit()
{
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome first = pos::ShopDataService().saveSale(s);
    QVERIFY2(first.ok, qPrintable(first.message));
    // The commit went through but its answer did not reach the till; the
    // connection is gone as well.
    endSession();
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY2(again.ok, qPrintable(again.message));
    QVERIFY(again.repeated);
    QCOMPARE(again.billNo, first.billNo);
    auto t = fx.other();
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70"));
    // And the next call works on the new connection.
    QVERIFY(pos::ShopDataService().memberByCard(QStringLiteral("C1")).found());
}

QTEST_MAIN(TestSaleConnection)
#include "test_sale_connection.moc"
