// A shop's stock after its repair desk took a part: the delivery note of
// the same product that recounts it, and the full recount, keep the part
// taken, also where the order was booked in a month the stock's kept
// figures already stand after.

#include "business/delivery/bill_store.h"
#include "business/stock/reorganise.h"
#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_store.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/pos/repair_fixture.h"

#include <QtTest>

using stocktest::rows;

namespace {

// Shop 1 bought 10 cups into its shop store; its stock row says so.
const char* kBought = R"SQL(
INSERT INTO T_Product (RegID, ProductID, ProductName, Unit, InPrice, Price) VALUES ('1', '1003', '保温杯', '个', 30, 59);
INSERT INTO T_Customer (RegID, CustID, CustName) VALUES ('1', 'V0001', '张丽');
INSERT INTO T_BillIn (RegID, BillNO, NDate, Ck) VALUES ('1', '2026110001', '2026-11-02 09:00:00', '一店门市');
INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Ph, Amount, InPrice) VALUES
  ('1', '2026110001', '2026-11-02 09:00:00', '一店门市', '1003', '保温杯', '', 10, 30);
INSERT INTO T_Store (RegID, Ck, PID, PName, Ph, InPrice, Price, Amount) VALUES
  ('1', '一店门市', '1003', '保温杯', '', 30, 59, 10);
)SQL";

} // namespace

class TestChainRepairStock : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    QStringList stock()
    {
        // Every row: a service line's code is no product and gets none.
        return rows(*chain.owner, QStringLiteral("SELECT RegID, Ck, PID, Amount FROM T_Store ORDER BY IID"));
    }

    // An order booked in, then worked on at the desk: one cup taken and the
    // labour, saved as the processing window saves them.
    bool repairTakesACup(const QDate& booked, QString* why, QString* key = nullptr)
    {
        pos::RepairIntake in;
        in.sendDate = booked;
        in.now = QDateTime(in.sendDate, QTime(10, 0));
        in.custId = QStringLiteral("V0001");
        in.custName = QStringLiteral("张丽");
        in.linkMan = in.custName;
        in.tel = QStringLiteral("13800000211");
        in.ck = QStringLiteral("一店门市");
        in.rem1 = QStringLiteral("智能手机 A1");
        in.rem3 = QStringLiteral("不开机");
        in.recordedBy = QStringLiteral("admin");
        const bizcore::StoreOutcome intake = pos::RepairStore().saveIntake(in);
        if (!intake.ok) {
            *why = QStringLiteral("intake: ") + intake.message;
            return false;
        }
        pos::ProcessedOrder order;
        rt::DataStore lines;
        if (lines.setDataObject(QStringLiteral("dw_bill_wx_det")) != 1
            || !pos::readProcessedOrder(intake.key, order, lines)) {
            *why = QStringLiteral("the order did not load");
            return false;
        }
        lines.reset();
        const struct {
            const char *pid, *name, *price;
        } parts[] = {{"1003", "保温杯", "59"}, {"", "屏幕更换人工费", "80"}};
        for (const auto& p : parts) {
            const int r = lines.insertRow(0);
            lines.setItem(r, QStringLiteral("productid"), QString::fromUtf8(p.pid));
            lines.setItem(r, QStringLiteral("productname"), QString::fromUtf8(p.name));
            lines.setItem(r, QStringLiteral("amount"), rt::Value(rt::Decimal(1)));
            lines.setItem(r, QStringLiteral("price"), rt::Value(*rt::Decimal::parse(QString::fromLatin1(p.price))));
            lines.setItem(r, QStringLiteral("billmoney"), rt::Value(*rt::Decimal::parse(QString::fromLatin1(p.price))));
        }
        order.now = QDateTime(QDate(2026, 12, 15), QTime(15, 0));
        order.costHidden = true;
        order.lines = &lines;
        const bizcore::StoreOutcome saved = pos::saveProcessedOrder(order);
        if (key)
            *key = intake.key;
        if (!saved.ok)
            *why = QStringLiteral("processing: ") + saved.message;
        return saved.ok;
    }

    // Cups on a delivery note of the shop: its save recounts them.
    bool sellCups(const QDate& day, int cups, QString* why)
    {
        bizcore::delivery::BillHead h =
            deliverytest::head(QStringLiteral("V0001"), QStringLiteral("张丽"), rt::Decimal(59 * cups));
        h.date = day;
        h.ck = QStringLiteral("一店门市");
        auto note = deliverytest::lines({{"1003", "保温杯", QString::number(cups), "59"}});
        const auto saved = bizcore::delivery::saveBill(h, *note, {}, QDateTime(day, QTime(16, 0)));
        if (!saved.ok)
            *why = QStringLiteral("note: ") + saved.message;
        return saved.ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(postest::loadRepairLibraries());
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    }
    void init()
    {
        QVERIFY(chain.make(kBought));
        QVERIFY(chain.as(1));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        gv_regid = 0;
    }

    void noteAfterTheDeskKeepsThePartTaken_data()
    {
        QTest::addColumn<QDate>("booked");
        QTest::addColumn<bool>("soldBefore"); // a note recounted the cups before the desk took one
        QTest::newRow("booked this month") << QDate(2026, 12, 14) << false;
        QTest::newRow("booked last month, recounted since") << QDate(2026, 11, 20) << true;
    }
    void noteAfterTheDeskKeepsThePartTaken()
    {
        QFETCH(QDate, booked);
        QFETCH(bool, soldBefore);
        QString why;
        int left = 10;
        if (soldBefore) {
            QVERIFY2(sellCups(QDate(2026, 12, 10), 1, &why), qPrintable(why));
            --left;
            QCOMPARE(stock(), QStringList{"1|一店门市|1003|" + QString::number(left)});
        }
        QVERIFY2(repairTakesACup(booked, &why), qPrintable(why));
        --left;
        QCOMPARE(stock(), QStringList{"1|一店门市|1003|" + QString::number(left)});

        QVERIFY2(sellCups(QDate(2026, 12, 15), 2, &why), qPrintable(why));
        left -= 2;
        QCOMPARE(stock(), QStringList{"1|一店门市|1003|" + QString::number(left)});

        // Nothing was missed: the full recount finds the same.
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), QStringList{"1|一店门市|1003|" + QString::number(left)});
    }

    // An order of last month deleted after a note recounted its part: the
    // cup is back, and the next note's recount says so too.
    void deletedOrderGivesThePartBack()
    {
        QString why, key;
        QVERIFY2(repairTakesACup(QDate(2026, 11, 20), &why, &key), qPrintable(why));
        QVERIFY2(sellCups(QDate(2026, 12, 10), 1, &why), qPrintable(why));
        QCOMPARE(stock(), QStringList{"1|一店门市|1003|8"});
        const bizcore::StoreOutcome gone = pos::RepairStore().remove(key);
        QVERIFY2(gone.ok, qPrintable(gone.message));
        QCOMPARE(stock(), QStringList{"1|一店门市|1003|9"});
        QVERIFY2(sellCups(QDate(2026, 12, 15), 2, &why), qPrintable(why));
        QCOMPARE(stock(), QStringList{"1|一店门市|1003|7"});
    }
};

QTEST_MAIN(TestChainRepairStock)
#include "test_chain_repair_stock.moc"
