// 系统初始化 on a database whose stock and partner balances were kept: the
// kept balances go with the documents, and a customer's points and top-ups
// with the customers, so that a product, store and customer code used again
// starts from nothing.

#include "frame/w_init.h"
#include "runtime/ui/controls.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/client/client_fixture.h"

#include <QtTest>

using deliverytest::rows;
using deliverytest::run;

class TestInitialisation : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private slots:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void initialisationClearsTheKeptBalances()
    {
        // An old product, store and customer with balances kept at the
        // start of the month.
        QVERIFY(
            run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Price) VALUES (1, 'P1', '钢管', '根', 5);"
                "INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '甲');"
                "INSERT INTO T_Store (IID, PID, PName, Ck, Ph, Amount) VALUES (1, 'P1', '钢管', '产品库', '', 40);"
                "INSERT INTO T_StoreKept (PID, Ck, Ph, KeptDate, Amount) VALUES "
                "('P1', '产品库', '', '2017-12-01 00:00:00', 40);"
                "INSERT INTO T_PartnerKept (Side, Code, KeptDate, SellNum, SellMoney, PayMoney, ReceiptMoney, "
                "FpMoney) VALUES ('C', 'C1', '2017-12-01 00:00:00', 1, 300, 0, 0, 0);"
                "INSERT INTO T_Cust_Jf (IID, CustID, CustName, Jf) VALUES (1, 'C1', '甲', 30);"
                "INSERT INTO T_Recharge (IID, CustID, CustName, CzMoney, YeMoney) VALUES (1, 'C1', '甲', 100, 100)"));

        gs_userid = QStringLiteral("admin");
        fx.dialogs->messages().answer(1);
        clienttest::whenModal([] {
            if (auto* w = clienttest::openWindow<w_init>(QStringLiteral("w_init"))) {
                w->cb_ok->triggerClicked();
                rt::close(w);
            }
        });
        rt::open(QStringLiteral("w_init"));
        QCOMPARE(fx.dialogs->messages().texts().value(1), QStringLiteral("系统初始化成功，欢迎使用！"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_StoreKept"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_PartnerKept"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Cust_Jf"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Recharge"), QStringList{"0"});

        // The same codes made again and a note of two delivered.
        QVERIFY(
            run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Price) VALUES (2, 'P1', '钢管', '根', 5);"
                "INSERT INTO T_Customer (IID, CustID, CustName) VALUES (2, 'C1', '甲')"));
        auto grid = deliverytest::lines({{"P1", "钢管", "2", "5"}});
        const auto saved = fx.save(deliverytest::head("C1", "甲", rt::Decimal(10)), *grid);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-2"});
        QCOMPARE(rows("SELECT AccMoney FROM T_Customer WHERE CustID = 'C1'"), QStringList{"10"});
    }
};

QTEST_MAIN(TestInitialisation)
#include "test_initialisation.moc"
