// A shop's unit of work in few round trips (brix::ShopUnit): its reads,
// keys and clock seconds in the trip that takes the lock, its writes with
// the commit, and what it says when a rule, a guard or a write stops it.

#include "common/shop_unit.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QTemporaryDir>
#include <QtTest>

using rt::Value;

namespace {

const char* const kFixture = R"(
CREATE TABLE T_Thing (
  IID INTEGER NOT NULL PRIMARY KEY,
  Code VARCHAR(20),
  Amount DECIMAL(18,2) NOT NULL
);
INSERT INTO T_Thing (IID, Code, Amount) VALUES (1, '20260302173000', 5);
INSERT INTO T_Thing (IID, Code, Amount) VALUES (2, '20260302173001', 7);
)";

const QDateTime kAt(QDate(2026, 3, 2), QTime(17, 30));

} // namespace

class TestShopUnit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    rt::Transaction m_t;

    QString things()
    {
        rt::RowSet rows;
        if (m_t.select(QStringLiteral("SELECT IID, Code, Amount FROM T_Thing ORDER BY IID"), {}, rows) != 0)
            return m_t.sqlErrText();
        QStringList out;
        for (int r = 1; r <= rows.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3")
                       .arg(rows.value(r, 1).toString(), rows.value(r, 2).toString(),
                            rows.value(r, 3).toDecimal().normalized().toString());
        return out.join(u' ');
    }

private slots:
    void init()
    {
        m_db = m_dir.filePath(QStringLiteral("unit.db"));
        QFile::remove(m_db);
        QString error;
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, kFixture, &error), qPrintable(error));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
    }
    void cleanup() { m_t.disconnect(); }

    // The unit reads the amount of row 1, the clock seconds and a key, then
    // writes rows under the two free seconds it is given and moves row 1;
    // how it ends, and what it says.
    void outcomes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("stored");
        QTest::newRow("committed") << ""
                                   << ""
                                   << "" << 0
                                   << "1|20260302173000|4 2|20260302173001|7 3|20260302173002|1 "
                                      "4|20260302173003|2";
        QTest::newRow("a rule refuses") << "rule"
                                        << "不够！"
                                        << "" << 0 << "";
        QTest::newRow("a guard is not met") << "guard"
                                            << "已被修改！"
                                            << "" << 3 << "";
        QTest::newRow("a write fails") << "write"
                                       << ""
                                       << "写入没有成功2！" << 2 << "";
    }
    void outcomes()
    {
        QFETCH(QString, how);
        QFETCH(QString, refusal);
        QFETCH(QString, failure);
        QFETCH(int, number);
        QFETCH(QString, stored);
        const QString before = things();
        rt::sqlengine::takeLockedUnits();
        brix::ShopUnit unit(m_t, brix::ShopScope());
        const bool done = unit.run([&](brix::ShopUnit& u) {
            u.failing(QStringLiteral("读取没有成功！"), 1);
            const int amount = u.read(QStringLiteral("SELECT Amount FROM T_Thing WHERE IID = ?"), {Value(qint64(1))});
            const int codes = u.clockCodes(QStringLiteral("T_Thing"), QStringLiteral("Code"), kAt);
            u.keys(QStringLiteral("T_Thing"), 2);
            u.writes({QStringLiteral("T_Thing")});
            if (!u.send())
                return false;
            if (how == u"rule")
                return u.refuse(QStringLiteral("不够！"));
            u.failing(QStringLiteral("写入没有成功2！"), 2);
            rt::RowWriter w(m_t, QStringLiteral("T_Thing"));
            for (int i = 1; i <= 2; ++i) {
                w.clear();
                w.set("IID", u.key(QStringLiteral("T_Thing"))).set("Code", u.clockCode(codes));
                w.set("Amount", how == u"write" && i == 2 ? Value() : Value(qint64(i)));
                if (!u.insertLater(w))
                    return false;
            }
            u.failing(QStringLiteral("修改没有成功3！"), 3);
            const Value left = u.first(amount).value(0);
            return u.later(QStringLiteral("UPDATE T_Thing SET Amount = Amount - 1 WHERE IID = ? AND Amount = ?"),
                           {Value(qint64(1)), how == u"guard" ? Value(qint64(99)) : left}, 1,
                           QStringLiteral("已被修改！"));
        });
        QCOMPARE(done, how.isEmpty());
        QCOMPARE(unit.refusal(), refusal);
        QCOMPARE(unit.failure(), failure);
        QCOMPARE(unit.failureNumber(), number);
        QCOMPARE(things(), stored.isEmpty() ? before : stored);
        // The reads in the trip that takes the lock, the writes with the
        // commit; here the keys are read one by one (a chain's come with the
        // reads), and a unit given up ends with its rollback.
        if (tarvo::test::onServer()) {
            const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
            QCOMPARE(units.size(), size_t(1));
            const qint64 most = how.isEmpty() || how == u"rule" ? 3 : 4;
            QVERIFY2(units.front().trips <= most, qPrintable(QString::number(units.front().trips)));
            QVERIFY2(units.front().first.startsWith(QLatin1String("SELECT Amount FROM T_Thing")),
                     qPrintable(units.front().first));
        }
    }

    // How a unit ended, told once after it: whether one of its queued writes
    // stopped it and which (a rule of the work's own is none), and a
    // refusal worded from what is committed once the unit is rolled back,
    // not from the unit's own writes.
    void toldOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stepFailed");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a rule refuses") << "rule" << false << ""
                                        << "不够！";
        QTest::newRow("a guard, worded afresh") << "afresh" << true << "修改"
                                                << "剩7";
        QTest::newRow("a guard, nothing afresh") << "nothing" << true << "修改"
                                                 << "已被修改！";
        QTest::newRow("a write fails") << "write" << true << "写入"
                                       << "";
    }
    void toldOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, stepFailed);
        QFETCH(QString, step);
        QFETCH(QString, refusal);
        const QString before = things();
        brix::ShopUnit unit(m_t, brix::ShopScope());
        const bool done = unit.run([&](brix::ShopUnit& u) {
            u.failing(QStringLiteral("写入"), 2);
            if (!u.later(QStringLiteral("UPDATE T_Thing SET Amount = 100 WHERE IID = 2"), {})
                || !u.later(how == u"write" ? QStringLiteral("UPDATE T_Thing SET Amount = NULL WHERE IID = 1")
                                            : QStringLiteral("UPDATE T_Thing SET Amount = 1 WHERE IID = 1"),
                            {}))
                return false;
            if (how == u"rule")
                return u.refuse(QStringLiteral("不够！"));
            u.failing(QStringLiteral("修改"), 3);
            return u.later(QStringLiteral("UPDATE T_Thing SET Amount = 0 WHERE IID = 1 AND Amount = 99"), {}, 1,
                           QStringLiteral("已被修改！"), [&]() -> QString {
                               if (how != u"afresh")
                                   return {};
                               QList<Value> row;
                               m_t.selectInto(QStringLiteral("SELECT Amount FROM T_Thing WHERE IID = 2"), {}, row);
                               return QStringLiteral("剩") + row.value(0).toDecimal().normalized().toString();
                           });
        });
        QVERIFY(!done);
        QCOMPARE(unit.stepFailed(), stepFailed);
        QCOMPARE(unit.failedStep(), step);
        QCOMPARE(unit.refused(), !refusal.isEmpty());
        QCOMPARE(unit.refusal(), refusal);
        QCOMPARE(unit.failure(), refusal.isEmpty() ? step : QString());
        QCOMPARE(things(), before);
    }

    // A unit run inside another (a document deleted by a list's unit) is
    // part of it: one commit, and a write of either that fails is told by
    // its own step, whichever unit queued it (each id is the transaction's
    // one); the outer's writes kept until it sends them stay in order.
    void withinAUnit_data()
    {
        QTest::addColumn<QString>("fails");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("stored");
        QTest::newRow("both written") << ""
                                      << ""
                                      << "1|20260302173000|3 2|20260302173001|4";
        QTest::newRow("the inner's write fails") << "inner"
                                                 << "乙"
                                                 << "";
        QTest::newRow("the outer's after it fails") << "outer"
                                                    << "丙"
                                                    << "";
    }
    void withinAUnit()
    {
        QFETCH(QString, fails);
        QFETCH(QString, step);
        QFETCH(QString, stored);
        const QString before = things();
        brix::ShopUnit outer(m_t, brix::ShopScope());
        const bool done = outer.run([&](brix::ShopUnit& u) {
            u.keepWrites();
            u.failing(QStringLiteral("甲"));
            if (!u.later(QStringLiteral("UPDATE T_Thing SET Amount = 3 WHERE IID = 1"), {}))
                return false;
            brix::ShopUnit inner(m_t, brix::ShopScope());
            const bool in = inner.run([&](brix::ShopUnit& v) {
                v.failing(QStringLiteral("乙"));
                return v.later(fails == u"inner" ? QStringLiteral("UPDATE T_Thing SET Amount = NULL WHERE IID = 2")
                                                 : QStringLiteral("UPDATE T_Thing SET Amount = 4 WHERE IID = 2"),
                               {});
            });
            if (!in)
                return false;
            u.failing(QStringLiteral("丙"));
            return u.sendWrites()
                && u.later(fails == u"outer" ? QStringLiteral("UPDATE T_Thing SET Amount = NULL WHERE IID = 1")
                                             : QStringLiteral("UPDATE T_Thing SET Code = Code WHERE IID = 1"),
                           {});
        });
        QCOMPARE(done, fails.isEmpty());
        QCOMPARE(outer.stepFailed(), !fails.isEmpty());
        QCOMPARE(outer.failedStep(), step);
        QCOMPARE(things(), stored.isEmpty() ? before : stored);
    }

    // One clock rule for every code made from the clock: the hour read is
    // [at, at + 3600) so that a code with a tail at its last second is
    // seen, and codes compare without case as their columns do.
    void clockCodes_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("onlyFree"); // the one second of the hour not given before; -1: none given
        QTest::addColumn<QString>("code");
        QTest::newRow("fixture's seconds held") << QString() << QString() << -1 << QStringLiteral("20260302173002");
        QTest::newRow("held in capitals")
            << QStringLiteral("20260302173000AB") << QStringLiteral("ab") << -1 << QStringLiteral("20260302173001ab");
        QTest::newRow("tail at the hour's last second, hour full")
            << QStringLiteral("20260302182959x") << QStringLiteral("x") << 3599 << QStringLiteral("20260302183000x");
    }
    void clockCodes()
    {
        QFETCH(QString, held);
        QFETCH(QString, tail);
        QFETCH(int, onlyFree);
        QFETCH(QString, code);
        if (!held.isEmpty())
            QCOMPARE(
                m_t.execute(QStringLiteral("INSERT INTO T_Thing (IID, Code, Amount) VALUES (10, ?, 0)"), {Value(held)}),
                0);
        QSet<QString> given;
        for (int i = 0; onlyFree >= 0 && i < 3600; ++i)
            if (i != onlyFree)
                given.insert(kAt.addSecs(i).toString(QStringLiteral("yyyyMMddhhmmss")) + tail);
        const brix::ClockColumns columns{{QStringLiteral("T_Thing"), QStringLiteral("Code")}};
        QList<rt::RowSet> answers;
        QCOMPARE(m_t.selectMany(brix::clockCodeReads(brix::ShopScope(), columns, kAt), answers), 0);
        const std::optional<QString> free = brix::freeClockCode(kAt, answers, given, tail);
        const QString made = free ? *free : brix::laterClockCode(m_t, brix::ShopScope(), columns, kAt, given, tail);
        QCOMPARE(made, code);
    }
};

QTEST_MAIN(TestShopUnit)
#include "test_shop_unit.moc"
