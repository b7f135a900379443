// The repair desk's saves and deletes on a chain's server wait on at most
// two round trips inside the shop's lock (the engine's own count), every
// other till of the shop waiting with them: the processing save of an
// order of this month and of an earlier one, with a customer who paid, and
// the list's delete of several orders at once; after each the stock rows
// and the customers' totals are what the documents give.

#include "business/documents/document_removal.h"
#include "business/stock/recalcset.h"
#include "common/shop_unit.h"
#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_store.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/engine.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/pos/repair_fixture.h"

#include <QtTest>

using stocktest::rows;

namespace {

// Shop 1 holds 10 cups in its shop store, bought in November; a customer
// who paid 20 in October.
const char* kShop = R"SQL(
INSERT INTO T_Product (RegID, ProductID, ProductName, Unit, InPrice, Price) VALUES ('1', '1003', '保温杯', '个', 30, 59);
INSERT INTO T_Customer (RegID, CustID, CustName) VALUES ('1', 'V0001', '张丽');
INSERT INTO T_BillIn (RegID, BillNO, NDate, Ck) VALUES ('1', '2026110001', '2026-11-02 09:00:00', '一店门市');
INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Ph, Amount, InPrice) VALUES
  ('1', '2026110001', '2026-11-02 09:00:00', '一店门市', '1003', '保温杯', '', 10, 30);
INSERT INTO T_Store (RegID, Ck, PID, PName, Ph, InPrice, Price, Amount) VALUES
  ('1', '一店门市', '1003', '保温杯', '', 30, 59, 10);
INSERT INTO T_BillOutPay (RegID, IID, BillNO, NDate, CustID, PayMoney, PayFlag) VALUES
  ('1', 900, 'SK1', '2026-10-05 10:00:00', 'V0001', 20, 0);
)SQL";

} // namespace

class TestChainRepairLock : public QObject {
    Q_OBJECT
    chaintest::Chain chain;
    QStringList table;

    // The units run since the last call, each within two trips inside the
    // lock; false when none ran.
    bool lockedWithin(const QString& road)
    {
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        bool ok = !units.empty();
        for (const rt::sqlengine::LockedUnit& u : units) {
            table << QStringLiteral("%1\t%2\t%3").arg(road).arg(u.trips).arg(u.first.left(80));
            if (u.trips > 2) {
                qWarning().noquote() << road << u.trips << "round trips inside the lock, the first" << u.first;
                ok = false;
            }
        }
        return ok;
    }

    // A device booked in on `booked` with an advance of 15 from the
    // customer, its key.
    QString bookIn(const QDate& booked)
    {
        pos::RepairIntake in;
        in.sendDate = booked;
        in.now = QDateTime(booked, QTime(10, 0));
        in.custId = QStringLiteral("V0001");
        in.custName = QStringLiteral("张丽");
        in.linkMan = in.custName;
        in.tel = QStringLiteral("13800000211");
        in.ck = QStringLiteral("一店门市");
        in.recordedBy = QStringLiteral("admin");
        in.advance = rt::Decimal(15);
        in.payment = pos::RepairPayment{rt::Decimal(15), QStringLiteral("现金"), {}, {}};
        const bizcore::StoreOutcome o = pos::RepairStore().saveIntake(in);
        if (!o.ok)
            qWarning().noquote() << "intake:" << o.message;
        return o.ok ? o.key : QString();
    }

    // The order as the processing window loads it, `cups` cups and the
    // labour on it, saved.
    bool process(const QString& key, int cups, QString* why, const QString& custId = {})
    {
        pos::ProcessedOrder order;
        rt::DataStore lines;
        if (lines.setDataObject(QStringLiteral("dw_bill_wx_det")) != 1 || !pos::readProcessedOrder(key, order, lines)) {
            *why = QStringLiteral("the order did not load");
            return false;
        }
        lines.reset();
        const struct {
            QString pid, name;
            int amount, price;
        } parts[] = {{QStringLiteral("1003"), QStringLiteral("保温杯"), cups, 59},
                     {QString(), QStringLiteral("屏幕更换人工费"), 1, 80}};
        for (const auto& p : parts) {
            const int r = lines.insertRow(0);
            lines.setItem(r, QStringLiteral("productid"), p.pid);
            lines.setItem(r, QStringLiteral("productname"), p.name);
            lines.setItem(r, QStringLiteral("amount"), rt::Value(rt::Decimal(p.amount)));
            lines.setItem(r, QStringLiteral("price"), rt::Value(rt::Decimal(p.price)));
            lines.setItem(r, QStringLiteral("billmoney"), rt::Value(rt::Decimal(p.amount * p.price)));
        }
        if (!custId.isEmpty()) {
            order.custId = custId;
            order.custName = custId;
        }
        order.now = rt::now();
        order.lines = &lines;
        rt::sqlengine::takeLockedUnits();
        const bizcore::StoreOutcome saved = pos::saveProcessedOrder(order);
        if (!saved.ok)
            *why = QStringLiteral("processing: ") + saved.message;
        return saved.ok;
    }

    QString cups()
    {
        return rows(*chain.owner, "SELECT Amount FROM T_Store WHERE RegID = '1' AND PID = '1003'").join(u',');
    }
    // The cups the documents leave: bought less what the repair lines hold.
    QString cupsByDocuments()
    {
        return rows(*chain.owner,
                    "SELECT 10 - COALESCE(SUM(Amount), 0) FROM T_BillWxDetail WHERE RegID = '1' AND "
                    "ProductID = '1003'")
            .join(u',');
    }
    QString totals(const char* custId = "V0001")
    {
        return rows(*chain.owner,
                    QStringLiteral("SELECT PayMoney, AccMoney FROM T_Customer WHERE RegID = '1' AND CustID = '%1'")
                        .arg(QLatin1String(custId)))
            .join(u',');
    }
    // What the customer's receipts give.
    QString totalsByDocuments(const char* custId = "V0001")
    {
        return rows(*chain.owner,
                    QStringLiteral("SELECT COALESCE(SUM(PayMoney), 0), -COALESCE(SUM(PayMoney), 0) FROM T_BillOutPay "
                                   "WHERE RegID = '1' AND CustID = '%1'")
                        .arg(QLatin1String(custId)))
            .join(u',');
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(postest::loadRepairLibraries());
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    }
    void init()
    {
        QVERIFY(chain.make(kShop));
        QVERIFY(chain.as(1));
        if (!rt::sqlca().onServer())
            QSKIP("the lock's round trips are a server's");
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        gv_regid = 0;
    }
    void cleanupTestCase()
    {
        if (!table.isEmpty())
            qInfo().noquote() << "\nround trips inside the lock\n" + table.join(u'\n');
    }

    void processingSave_data()
    {
        QTest::addColumn<QDate>("booked");
        QTest::newRow("this month") << QDate(2026, 12, 14);
        // The customer's totals kept at November's and December's start stand.
        QTest::newRow("an earlier month") << QDate(2026, 10, 20);
    }
    void processingSave()
    {
        QFETCH(QDate, booked);
        const QString key = bookIn(booked);
        QVERIFY(!key.isEmpty());
        QCOMPARE(totals(), totalsByDocuments());
        QString why;
        QVERIFY2(process(key, 2, &why), qPrintable(why));
        QVERIFY(lockedWithin(QStringLiteral("维修处理 保存, first")));
        QCOMPARE(cups(), QStringLiteral("8"));
        // Again over the stored parts: one cup back.
        QVERIFY2(process(key, 1, &why), qPrintable(why));
        QVERIFY(lockedWithin(QStringLiteral("维修处理 保存, again")));
        QCOMPARE(cups(), QStringLiteral("9"));
        QCOMPARE(cups(), cupsByDocuments());
        QCOMPARE(totals(), totalsByDocuments());
        // A recount from nothing finds the same.
        QVERIFY(rt::callGlobalFunction(QStringLiteral("f_custacc"), {QStringLiteral("V0001")}).toBool()
                && rt::sqlca().commit() == 0);
        QCOMPARE(totals(), totalsByDocuments());
    }

    // Saved under another customer, the order has both customers' totals
    // planned with the lock: the stored one's as the desk loaded it.
    void processingSaveToAnotherCustomer()
    {
        QVERIFY(chain.owner->execute("INSERT INTO T_Customer (RegID, CustID, CustName) VALUES ('1', 'V0002', 'V0002')")
                    == 0
                && chain.owner->commit() == 0);
        const QString key = bookIn(QDate(2026, 12, 14));
        QVERIFY(!key.isEmpty());
        QString why;
        QVERIFY2(process(key, 1, &why, QStringLiteral("V0002")), qPrintable(why));
        QVERIFY(lockedWithin(QStringLiteral("维修处理 保存, another customer")));
        QCOMPARE(rows(*chain.owner, "SELECT CustID FROM T_Bill_Wx WHERE RegID = '1'"), QStringList{"V0002"});
        QCOMPARE(totals(), totalsByDocuments());
        QCOMPARE(totals("V0002"), totalsByDocuments("V0002"));
    }

    // A stored copy other than the one loaded (lines written without the
    // stamp raised) refuses the save, nothing written.
    void processingSaveOverAnotherCopy()
    {
        const QString key = bookIn(QDate(2026, 12, 14));
        QVERIFY(!key.isEmpty());
        QString why;
        QVERIFY2(process(key, 2, &why), qPrintable(why));
        pos::ProcessedOrder order;
        rt::DataStore lines;
        QVERIFY(lines.setDataObject(QStringLiteral("dw_bill_wx_det")) == 1
                && pos::readProcessedOrder(key, order, lines));
        QVERIFY(chain.owner->execute("UPDATE T_BillWxDetail SET Amount = 3 WHERE RegID = '1' AND ProductID = '1003'")
                    == 0
                && chain.owner->commit() == 0);
        order.now = rt::now();
        const bizcore::StoreOutcome saved = pos::saveProcessedOrder(order);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.message, bizcore::DocumentStore::changedText());
        QCOMPARE(cups(), QStringLiteral("8"));
    }

    // The list's 收款 on an order: the receipt row, the order's paid
    // amount and the customer's totals in one unit of two trips.
    void paymentTaken_data() { processingSave_data(); }
    void paymentTaken()
    {
        QFETCH(QDate, booked);
        const QString key = bookIn(booked);
        QVERIFY(!key.isEmpty());
        QString why;
        QVERIFY2(process(key, 1, &why), qPrintable(why));
        rt::sqlengine::takeLockedUnits();
        QVERIFY2(pos::RepairStore().takePayment(key, QStringLiteral("V0001"),
                                                pos::RepairPayment{rt::Decimal(30), QStringLiteral("现金"), {}, {}},
                                                rt::now(), &why),
                 qPrintable(why));
        QVERIFY(lockedWithin(QStringLiteral("维修管理 收款")));
        // Shown as another customer's, the order is refused as changed and
        // nothing is written.
        QVERIFY(!pos::RepairStore().takePayment(key, QStringLiteral("V0002"),
                                                pos::RepairPayment{rt::Decimal(5), QStringLiteral("现金"), {}, {}},
                                                rt::now(), &why));
        QCOMPARE(why, bizcore::DocumentStore::changedText());
        QCOMPARE(rows(*chain.owner, "SELECT PayMoney, IsSk FROM T_Bill_Wx WHERE RegID = '1'"),
                 (QStringList{"30|未结账"}));
        QCOMPARE(rows(*chain.owner,
                      "SELECT COUNT(*), SUM(PayMoney) FROM T_BillOutPay WHERE RegID = '1' AND BillNO LIKE "
                      "'WX%'"),
                 QStringList{"2|45"});
        QCOMPARE(totals(), totalsByDocuments());
        QVERIFY(rt::callGlobalFunction(QStringLiteral("f_custacc"), {QStringLiteral("V0001")}).toBool()
                && rt::sqlca().commit() == 0);
        QCOMPARE(totals(), totalsByDocuments());
    }

    // Three orders with parts deleted at once, as the list deletes its
    // ticked rows: their reads before the question, their writes with the
    // commit.
    void severalDeleted()
    {
        QStringList keys;
        QString why;
        for (const QDate& d : {QDate(2026, 12, 14), QDate(2026, 11, 20), QDate(2026, 12, 1)}) {
            keys << bookIn(d);
            QVERIFY(!keys.last().isEmpty());
            QVERIFY2(process(keys.last(), 1, &why), qPrintable(why));
        }
        QCOMPARE(cups(), QStringLiteral("7"));
        rt::ReadAhead ahead(rt::sqlca());
        for (const QString& k : std::as_const(keys))
            pos::RepairStore::removeAhead(ahead, k);
        ahead.send();
        rt::sqlengine::takeLockedUnits();
        // The list's one unit, as its 删除 runs it after the question.
        bizcore::Removal removal;
        removal.remove = [&](brix::ShopUnit&, QString* message) {
            for (const QString& k : std::as_const(keys))
                if (const bizcore::StoreOutcome gone = pos::RepairStore().remove(k); !gone.ok) {
                    *message = gone.message;
                    return false;
                }
            return true;
        };
        removal.failedText = QStringLiteral("删除没有成功！");
        rt::ReadAhead after(rt::sqlca());
        QVERIFY2(bizcore::removeTogether(removal, after, &why) == bizcore::RemovalOutcome::Removed, qPrintable(why));
        QVERIFY(lockedWithin(QStringLiteral("维修管理 删除, three")));
        QCOMPARE(cups(), QStringLiteral("10"));
        QCOMPARE(rows(*chain.owner, "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringList{"0"});
    }
};

QTEST_MAIN(TestChainRepairLock)
#include "test_chain_repair_lock.moc"
