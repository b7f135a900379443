// The chain demo's return and exchange: made after each shop's demo sales
// as that shop's login, through the till's save and the exchange unit.

#include "client/globals.h"
#include "runtime/core/decimal.h"
#include "runtime/sql/transaction.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/chain_database.h"

extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);
extern "C" int tarvo_console_chain_demo_returns(const char* connect, const char* shop, char* error, int size);

using namespace postest;

class TestReturnsDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }
    void returnAndExchange()
    {
        tarvo::test::ProgramFolder folder;
        gs_path = folder.path();
        gs_userid = QStringLiteral("admin");
        tarvo::test::ChainDatabase chainDb;
        QString why;
        QVERIFY2(chainDb.create(true, &why), qPrintable(why));
        for (const char* shop : {"1", "2"}) {
            const QByteArray parm = chainDb.shopParm(QString::fromLatin1(shop)).toUtf8();
            char error[2048] = {0};
            QVERIFY2(tarvo_console_chain_demo_sales(parm.constData(), shop, error, int(sizeof error)), error);
            QVERIFY2(tarvo_console_chain_demo_returns(parm.constData(), shop, error, int(sizeof error)), error);
        }
        rt::Transaction t;
        QCOMPARE(t.connect(chainDb.ownerParm()), 0);
        // Each shop: the cup back on the sold line, one exchange numbered in
        // its own shop, the sold line now the next serial, both serials' stock.
        QCOMPARE(rows(t,
                      "SELECT d.RegID, d.Amount, d.BackIID = s.IID, s.BackAmount FROM T_BillDetail d "
                      "JOIN T_BillDetail s ON s.RegID = d.RegID AND s.ProductID = 'P003' AND s.Amount > 0 "
                      "WHERE d.ProductID = 'P003' AND d.Amount < 0 ORDER BY d.RegID"),
                 QStringLiteral("1|-1|1|1\n2|-1|1|1"));
        QCOMPARE(rows(t, "SELECT RegID, BillNO, NDate, Ph, New_Ph FROM T_Bill_Hh ORDER BY RegID"),
                 QStringLiteral("1|HH2026030001|2026-03-02 17:40:00|SN26030001|SN26030002\n"
                                "2|HH2026030001|2026-03-02 17:40:00|SN26030001|SN26030002"));
        QCOMPARE(rows(t,
                      "SELECT RegID, COUNT(*) FROM T_BillDetail WHERE Ph = 'SN26030002' AND Amount > 0 "
                      "GROUP BY RegID ORDER BY RegID"),
                 QStringLiteral("1|1\n2|1"));
        QCOMPARE(rows(t,
                      "SELECT RegID, Ph, Amount FROM T_Store WHERE Ph IN ('SN26030001', 'SN26030002') "
                      "ORDER BY RegID, Ph"),
                 QStringLiteral("1|SN26030001|1\n1|SN26030002|0\n2|SN26030001|1\n2|SN26030002|0"));
        QCOMPARE(gv_regid, 0);
    }
};

QTEST_MAIN(TestReturnsDemo)
#include "test_returns_demo.moc"
