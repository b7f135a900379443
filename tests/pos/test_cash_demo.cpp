// The chain demo's drawer, made as the console makes it (each shop as its
// own login): shop 1's cashier has one closed shift whose handover counted
// every row it closed, and one open shift; shop 2 has no drawer rows.

#include "pos/service/shop_data_service.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/chain_demo.h"

using namespace postest;

class TestCashDemo : public QObject {
    Q_OBJECT

private slots:
    void shiftsOfTheDemo();
};

void TestCashDemo::shiftsOfTheDemo()
{
    ChainDemo demo;
    QString why;
    QVERIFY2(demo.make(&why), qPrintable(why));
    rt::Transaction& t = demo.owner;
    // The handover's total is what the rows it closed add up to, the
    // balance it carried included in none of them (the first handover).
    QCOMPARE(rows(t,
                  "SELECT u.RegID, u.NDate, u.TotalMoney, u.SubmitMoney, u.Balance, "
                  "(SELECT SUM(Xj) FROM T_BillOutPay p WHERE p.RegID = u.RegID AND p.EndDayTime = u.NDate "
                  "AND p.PayFlag <> 3) + (SELECT SUM(CzMoney) FROM T_Recharge r WHERE r.RegID = u.RegID "
                  "AND r.EndDayTime = u.NDate) FROM T_UserAccount u"),
             QStringLiteral("1|2026-03-02 18:00:00|1197|997|200|1197"));
    // The open shift: a deposit and a top-up of the next day, the advance
    // the repair desk took on one of its demo orders, and the cash the
    // repair editor's paid demo order took.
    QCOMPARE(rows(t,
                  "SELECT (SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND IsEndDay = 0), "
                  "(SELECT COUNT(*) FROM T_Recharge WHERE RegID = '1' AND IsEndDay = 0), "
                  "(SELECT COUNT(*) FROM T_Cust_Jf WHERE RegID = '1'), "
                  "(SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '2' AND PayFlag <> 0)"),
             QStringLiteral("3|1|1|0"));
}

QTEST_MAIN(TestCashDemo)
#include "test_cash_demo.moc"
