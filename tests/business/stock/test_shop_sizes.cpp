// A chain's shop keeps a product's stock by colour and size, one row each:
// a delivery note that recounts the product, and the full recount, leave
// each row its own quantity and the product its total. A line that names
// no size of a row (the delivery note's grid has no size) moves the
// product's lowest row.

#include "business/delivery/bill_store.h"
#include "business/stock/reorganise.h"
#include "runtime/core/clock.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/documents/chain_fixture.h"

#include <QtTest>

using stocktest::rows;

namespace {

// Shop 1 bought 5 white S and 3 white M last month, and its till sold a
// white M this month; its rows say so.
const char* kTwoSizes = R"SQL(
INSERT INTO T_Product (RegID, ProductID, ProductName, Unit, InPrice, Price) VALUES ('1', 'T1', 'T恤', '件', 35, 79);
INSERT INTO T_Customer (RegID, CustID, CustName) VALUES ('1', 'V0001', '张丽');
INSERT INTO T_BillIn (RegID, BillNO, NDate, Ck) VALUES ('1', '2026110001', '2026-11-02 09:00:00', '一店门市');
INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Ys, Size, Ph, Amount, InPrice) VALUES
  ('1', '2026110001', '2026-11-02 09:00:00', '一店门市', 'T1', 'T恤', '白', 'S', '', 5, 35),
  ('1', '2026110001', '2026-11-02 09:00:00', '一店门市', 'T1', 'T恤', '白', 'M', '', 3, 35);
INSERT INTO T_Bill (RegID, BillNO, NDate, Ck, CustID) VALUES ('1', '2026120001', '2026-12-01 10:00:00', '一店门市', '0');
INSERT INTO T_BillDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Ys, Size, Ph, Amount, Price) VALUES
  ('1', '2026120001', '2026-12-01 10:00:00', '一店门市', 'T1', 'T恤', '白', 'M', '', 1, 79);
INSERT INTO T_Store (RegID, IID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) VALUES
  ('1', 1, '一店门市', 'T1', 'T恤', '白', 'S', '', 35, 79, 5),
  ('1', 2, '一店门市', 'T1', 'T恤', '白', 'M', '', 35, 79, 2);
)SQL";

} // namespace

class TestShopSizes : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    QStringList stock()
    {
        return rows(*chain.owner, QStringLiteral("SELECT Ys, Size, Amount FROM T_Store WHERE PID = 'T1' ORDER BY IID"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    }
    void init()
    {
        QVERIFY(chain.make(kTwoSizes));
        QVERIFY(chain.as(1));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        gv_regid = 0;
    }

    void eachSizeKeepsItsOwn()
    {
        // A first recount writes the kept figures the note's starts from.
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), (QStringList{"白|S|5", "白|M|2"}));

        bizcore::delivery::BillHead h =
            deliverytest::head(QStringLiteral("V0001"), QStringLiteral("张丽"), rt::Decimal(79));
        h.date = QDate(2026, 12, 15);
        h.ck = QStringLiteral("一店门市");
        auto note = deliverytest::lines({{"T1", "T恤", "1", "79"}});
        note->setItem(1, QStringLiteral("ys"), QStringLiteral("白"));
        const auto saved = bizcore::delivery::saveBill(h, *note, {}, QDateTime(h.date, QTime(16, 0)));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(stock(), (QStringList{"白|S|4", "白|M|2"}));

        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), (QStringList{"白|S|4", "白|M|2"}));
    }
};

QTEST_MAIN(TestShopSizes)
#include "test_shop_sizes.moc"
