// A desk's save on the server whose commit answer is lost on the way (the
// commit carried out, or never seen): the store does not say it stored
// nothing. Connected again, it asks by the head key its attempt took (an
// edit by the change stamp it wrote) under the shop's lock, and answers the
// stored note or stores it once; the user is told which, and the note, its
// lines and its stock are there once.

#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/database.h"
#include "tests/support/lossy_link.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using bizcore::DocumentStore;
using bizcore::StoreOutcome;
using deliverytest::rows;
using deliverytest::run;

class TestStoreLostAnswer : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

    QStringList other(const QString& sql)
    {
        rt::Transaction t;
        if (t.connect(tarvo::test::databaseParm(fx.dbPath())) != 0)
            return {QStringLiteral("no second connection: ") + t.sqlErrText()};
        return stocktest::rows(t, sql);
    }

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', '根', 8, 10);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Zk, AccMoney, SellMoney, PayMoney) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', 0, 0, 0, 0)"));
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        fx.tearDown();
    }

    void noteSettled_data()
    {
        QTest::addColumn<bool>("edit");      // a stored note saved again, else a new one
        QTest::addColumn<bool>("delivered"); // the commit reached the server
        QTest::newRow("new, stored") << false << true;
        QTest::newRow("new, never committed") << false << false;
        QTest::newRow("edit, stored") << true << true;
        QTest::newRow("edit, never committed") << true << false;
    }
    void noteSettled()
    {
        QFETCH(bool, edit);
        QFETCH(bool, delivered);
        bizcore::delivery::BillHead h = deliverytest::head("1001", "示例五金店", rt::Decimal(50));
        std::optional<qint64> stamp;
        if (edit) {
            auto three = deliverytest::lines({{"P1", "钢管", "3", "10"}});
            const auto stored = fx.save(deliverytest::head("1001", "示例五金店", rt::Decimal(30)), *three);
            QVERIFY2(stored.ok, qPrintable(stored.message));
            stamp = DocumentStore::storedStamp(QStringLiteral("T_Bill"), stored.iid);
            QVERIFY(stamp);
            h.isNew = false;
            h.iid = stored.iid;
            h.billNo = stored.billNo;
            h.showNo = stored.showNo;
            h.stamp = stamp;
        }
        tarvo::test::LossyLink link;
        const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
        if (viaLink.isEmpty())
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(viaLink), 0);

        tarvo::test::ScriptedDialogs dialogs;
        auto five = deliverytest::lines({{"P1", "钢管", "5", "10"}});
        link.loseNextCommitAnswer(delivered);
        const auto saved = bizcore::delivery::saveBill(h, *five, {}, rt::now());
        QVERIFY(link.lost());
        QVERIFY2(saved.ok, qPrintable(saved.message));
        const QString told = DocumentStore::settledText(delivered ? StoreOutcome::Settled::WasStored
                                                                  : StoreOutcome::Settled::StoredNow);
        QCOMPARE(dialogs.messages().texts(), QStringList{told});
        QCOMPARE(told, delivered ? QStringLiteral("保存时网络中断，重新连接后查明：这张单据已经保存。")
                                 : QStringLiteral("保存时网络中断，重新连接后查明这张单据没有保存，现已保存一次。"));

        // Once: one note with its line, the stock moved by it alone.
        QCOMPARE(other("SELECT IID, BillNO FROM T_Bill"),
                 QStringList{QStringLiteral("%1|%2").arg(saved.iid).arg(saved.billNo)});
        QCOMPARE(other("SELECT BillNO, ProductID, Amount FROM T_BillDetail"),
                 QStringList{saved.billNo + QStringLiteral("|P1|5")});
        QCOMPARE(other("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-5"});
        if (edit)
            QCOMPARE(DocumentStore::storedStamp(QStringLiteral("T_Bill"), saved.iid), std::optional<qint64>(*stamp + 1));
    }
};

QTEST_MAIN(TestStoreLostAnswer)
#include "test_store_lost_answer.moc"
