// The change stamps of stored delivery notes: two clients saving one note at
// the same moment, each over the note as it loaded it (the second save waits
// for the first one's unit, then finds the note changed and stores nothing),
// and a database made before the stamps, which gains them at its connect.

#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;

namespace {

// The stored note saved again with one line of P1, over the stamp its
// editor loaded.
bizcore::delivery::SaveResult resave(qint64 iid, const QString& billNo, qint64 stamp, const QString& amount)
{
    const rt::Decimal money = *rt::Decimal::parse(amount) * rt::Decimal(10);
    bizcore::delivery::BillHead h = deliverytest::head("1001", "示例五金店", money);
    h.isNew = false;
    h.iid = iid;
    h.billNo = billNo;
    h.stamp = stamp;
    auto ls = deliverytest::lines({{"P1", "钢管", amount, "10"}});
    return bizcore::delivery::saveBill(h, *ls, {}, rt::now());
}

// The other client: connects, says "ready", saves when told to on its
// standard input and prints what the save said ("ok" when it stored).
int otherClient(const QString& db, const QStringList& args)
{
    if (!stocktest::loadBizcore() || rt::sqlca().connect(db) != 0)
        return 10;
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("管理员");
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 11;
    const auto r = resave(args.value(0).toLongLong(), args.value(1), args.value(2).toLongLong(), args.value(3));
    std::printf("%s\n", r.ok ? "ok" : r.message.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestBillStoreStamps : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', '根', 8, 10);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Zk, AccMoney, SellMoney, PayMoney) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', 0, 0, 0, 0)"));
    }
    void cleanup() { fx.tearDown(); }

    // The first save's unit stays open while the other client's save of
    // the same loaded note starts and waits for it; once it commits the
    // other save finds the note changed. On a server the wait is seen in
    // the server's own view of its sessions before the commit.
    void secondSaveWaitsAndIsRefused()
    {
        auto ls = deliverytest::lines({{"P1", "钢管", "3", "10"}});
        const auto stored = fx.save(deliverytest::head("1001", "示例五金店", rt::Decimal(30)), *ls);
        QVERIFY(stored.ok);
        const std::optional<qint64> stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_Bill"), stored.iid);
        QVERIFY(stamp);

        QProcess* other = tarvo::test::startChild(
            this, QStringLiteral("TARVO_RACE"),
            {QStringLiteral("resave"),
             tarvo::test::databaseParm(fx.dbPath()),
             {QString::number(stored.iid), stored.billNo, QString::number(*stamp), QStringLiteral("5")}});
        QVERIFY(other->waitForReadyRead(60000));
        QCOMPARE(other->readLine().trimmed(), QByteArray("ready"));
        {
            rt::UnitOfWork unit;
            QVERIFY(resave(stored.iid, stored.billNo, *stamp, QStringLiteral("2")).ok);
            other->write("go\n");
            QVERIFY(other->waitForBytesWritten(10000));
            if (tarvo::test::onServer()) {
                rt::Transaction watch;
                QCOMPARE(watch.connect(tarvo::test::databaseParm(fx.dbPath())), 0);
                QElapsedTimer waited;
                waited.start();
                QStringList waiting;
                while (waiting != QStringList{"1"} && waited.elapsed() < 30000) {
                    waiting = rows(watch,
                                   "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                   "AND wait_event_type = 'Lock'");
                    watch.commit();
                }
                QCOMPARE(waiting, QStringList{"1"});
            }
            QVERIFY(unit.commit());
        }
        QVERIFY(other->waitForFinished(60000));
        QCOMPARE(other->exitCode(), 0);
        QCOMPARE(QString::fromUtf8(other->readAllStandardOutput()).trimmed(), bizcore::DocumentStore::changedText());
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|2"});
        QCOMPARE(rows("SELECT BillMoney FROM T_Bill"), QStringList{"20"});
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-2"});
    }

    // A file or first-edition server made before the stamps gains them at
    // its next connect; a note stored before then reads stamp 0, and of two
    // editors that loaded it the first save goes through, the second not.
    void olderDatabaseGainsTheStamps()
    {
        auto ls = deliverytest::lines({{"P1", "钢管", "3", "10"}});
        const auto stored = fx.save(deliverytest::head("1001", "示例五金店", rt::Decimal(30)), *ls);
        QVERIFY(stored.ok);
        QStringList stamped = tarvo::test::tablesWithColumn(rt::sqlca(), QStringLiteral("EditStamp"));
        stamped.sort();
        QCOMPARE(stamped,
                 (QStringList{"t_bill", "t_bill_bj", "t_bill_dd", "t_bill_style", "t_bill_wx", "t_billdb", "t_billin",
                              "t_billpd", "t_billsy"}));
        for (const QString& table : stamped)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN EditStamp").arg(table)), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(rt::sqlca().disconnect(), 0);

        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        QStringList after = tarvo::test::tablesWithColumn(rt::sqlca(), QStringLiteral("EditStamp"));
        after.sort();
        QCOMPARE(after, stamped);
        const std::optional<qint64> stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_Bill"), stored.iid);
        QCOMPARE(stamp, std::optional<qint64>(0));
        QVERIFY(resave(stored.iid, stored.billNo, 0, QStringLiteral("2")).ok);
        QCOMPARE(resave(stored.iid, stored.billNo, 0, QStringLiteral("5")).message,
                 bizcore::DocumentStore::changedText());
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|2"});
    }
};

int main(int argc, char** argv)
{
    if (const std::optional<tarvo::test::ChildCall> c = tarvo::test::childCall(QStringLiteral("TARVO_RACE"))) {
        QCoreApplication app(argc, argv);
        return otherClient(c->db, c->args);
    }
    QApplication app(argc, argv);
    TestBillStoreStamps t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_bill_store_stamps.moc"
