// Stock recounts on a chain's server database: a login sees its own shop's
// rows alone, so a recount rebuilds those and writes them under its shop. A
// key's first row is the shop's own on a file too, which holds every shop's.

#include "business/stock/reorganise.h"
#include "business/stock/stock.h"
#include "runtime/core/clock.h"
#include "runtime/sql/engine.h"

#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_fixture.h"

#include <QtTest>

using stocktest::rows;

namespace {

// The same store, product and note number in shop 1, shop 2 and the office;
// shop 2's stock row deliberately stale.
const char* kThreeBooks = R"SQL(
INSERT INTO T_Product (RegID, ProductID, ProductName) VALUES ('1', 'P1', '一'), ('2', 'P1', '一'), ('', 'P1', '一');
INSERT INTO T_BillIn (RegID, BillNO, NDate, Ck) VALUES
  ('1', '2026030001', '2026-03-02 00:00:00', '产品库'),
  ('2', '2026030001', '2026-03-02 00:00:00', '产品库'),
  ('',  '2026030001', '2026-03-02 00:00:00', '产品库');
INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, Ph, Amount) VALUES
  ('1', '2026030001', '2026-03-02 00:00:00', '产品库', 'P1', '', 5),
  ('2', '2026030001', '2026-03-02 00:00:00', '产品库', 'P1', '', 7),
  ('',  '2026030001', '2026-03-02 00:00:00', '产品库', 'P1', '', 11);
INSERT INTO T_Store (RegID, Ck, PID, Ph, Amount) VALUES ('2', '产品库', 'P1', '', 99);
)SQL";

} // namespace

class TestShopRecount : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    QStringList stock()
    {
        return rows(*chain.owner, QStringLiteral("SELECT RegID, Ck, PID, Amount FROM T_Store ORDER BY RegID"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
    }
    void init() { QVERIFY(chain.make(kThreeBooks)); }
    void cleanup() { gv_regid = 0; }

    void officeRecountLeavesTheShops()
    {
        if (!chain.db->onServer())
            QSKIP("a chain's file holds one shop; its logins are the server's");
        QVERIFY(chain.as(0));
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), (QStringList{"|产品库|P1|11", "2|产品库|P1|99"}));
    }

    void shopRecountIsItsOwn_data()
    {
        QTest::addColumn<int>("shop");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("shop 1") << 1 << QStringList{"1|产品库|P1|5", "2|产品库|P1|99"};
        QTest::newRow("shop 2") << 2 << QStringList{"2|产品库|P1|7"};
    }
    void shopRecountIsItsOwn()
    {
        if (!chain.db->onServer())
            QSKIP("a chain's file holds one shop; its logins are the server's");
        QFETCH(int, shop);
        QFETCH(QStringList, after);
        QVERIFY(chain.as(shop));
        QVERIFY2(f_store(QStringLiteral("产品库"), QStringLiteral("P1"), QString()),
                 qPrintable(rt::sqlca().sqlErrText()));
        QVERIFY2(f_custacc(QStringLiteral("M1")), qPrintable(rt::sqlca().sqlErrText()));
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), after);
    }

    // A shop's first stock row of a key, where the other shops and the
    // office hold a product of its code (a file holds them all): one row,
    // named from the shop's own product.
    void firstRowIsNamedFromTheShopsProduct()
    {
        QVERIFY(chain.owner->execute("UPDATE T_Product SET ProductName = '二' WHERE RegID = '2'") == 0
                && chain.owner->execute("UPDATE T_Product SET ProductName = '总' WHERE RegID = ''") == 0
                && chain.owner->execute("DELETE FROM T_BillInDetail WHERE RegID <> '1'") == 0
                && chain.owner->execute("DELETE FROM T_Store") == 0 && chain.owner->commit() == 0);
        QVERIFY(chain.as(1));
        QVERIFY2(f_store(QStringLiteral("产品库"), QStringLiteral("P1"), QString()),
                 qPrintable(rt::sqlca().sqlErrText()));
        QCOMPARE(rows(*chain.owner, QStringLiteral("SELECT RegID, PName, Amount FROM T_Store")).join(u' '),
                 QStringLiteral("1|一|5"));
    }

    // 整理 of a shop of 120 keys: set statements, the two round trips
    // inside the shop's lock every unit takes for them all, its rows
    // written the first time too (it held the lock for thousands of trips,
    // then 14).
    void reorganiseInFewTrips()
    {
        if (!chain.db->onServer())
            QSKIP("a chain's file holds one shop; its logins are the server's");
        QString many =
            QStringLiteral("INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, Ph, Amount) VALUES ");
        for (int i = 0; i < 120; ++i)
            many += QStringLiteral("%1('1', '2026030002', '2026-03-03 00:00:00', '产品库', 'Q%2', '', %2)")
                        .arg(i ? QStringLiteral(", ") : QString())
                        .arg(i + 1);
        QVERIFY(chain.owner->executeScript(many) == 0 && chain.owner->commit() == 0);
        QVERIFY(chain.as(1));
        QString failure;
        rt::sqlengine::takeLockedUnits();
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure)); // the connection's first use
        const std::vector<rt::sqlengine::LockedUnit> first = rt::sqlengine::takeLockedUnits();
        QCOMPARE(int(first.size()), 1);
        QVERIFY2(first.front().trips <= 2, qPrintable(QString::number(first.front().trips)));
        const qint64 before = rt::sqlca().roundTrips();
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        const qint64 trips = rt::sqlca().roundTrips() - before;
        QVERIFY2(trips <= 2, qPrintable(QString::number(trips)));
        QCOMPARE(rows(*chain.owner,
                      QStringLiteral("SELECT COUNT(*), SUM(Amount) FROM T_Store WHERE RegID = '1' AND "
                                     "PID LIKE 'Q%'")),
                 QStringList{"120|7260"});
    }
};

QTEST_MAIN(TestShopRecount)
#include "test_shop_recount.moc"
