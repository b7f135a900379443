// What every engine behind the transaction must give alike. The program runs
// on the file database and, in the second test pass, on the database server.

#include "bench/link_relay.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/long_reads.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <future>
#include <optional>
#include <thread>

using rt::Decimal;
using rt::Transaction;
using rt::UnitOfWork;
using rt::Value;

namespace {

const char* kFixture = R"sql(
CREATE TABLE T_Thing (
  IID    INTEGER NOT NULL PRIMARY KEY,
  Code   VARCHAR(20) COLLATE NOCASE,
  Name   VARCHAR(50),
  Amount DECIMAL(18,2),
  Qty    DECIMAL(18,6),
  NDate  DATETIME,
  Data   BLOB
);
CREATE UNIQUE INDEX ux_thing_code ON T_Thing (Code);
INSERT INTO T_Thing (IID, Code, Name, Amount, Qty, NDate) VALUES (1, 'P01', '螺丝', 12.50, 3.000001, '2026-03-05 10:20:30');
)sql";

// A value as text, so that both engines' kinds compare: null is "<null>".
QString shown(const Value& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

// The link's count once it stopped moving: a loaded machine hands the
// relay a trip's answer later than the client took it.
long long quietTrips(const benchlink::LinkRelay& link)
{
    long long seen = link.roundTrips();
    for (int i = 0; i < 40; ++i) {
        QThread::msleep(75);
        const long long now = link.roundTrips();
        if (now == seen)
            break;
        seen = now;
    }
    return seen;
}

} // namespace

class TestEngines : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    Transaction m_t;

    Value scalar(const QString& sql, const QList<Value>& params = {})
    {
        QList<Value> row;
        if (m_t.selectInto(sql, params, row) != 0)
            return Value(QStringLiteral("<error %1: %2>").arg(m_t.sqlCode()).arg(m_t.sqlErrText()));
        return row.value(0);
    }

    // The cursors the session holds on the server (the asking statement's
    // own portal has no name).
    qint64 openCursors() { return scalar("SELECT count(*) FROM pg_cursors WHERE name <> ''").toLong(); }

private Q_SLOTS:
    void init()
    {
        m_db = m_dir.filePath(QStringLiteral("engines.db"));
        QFile::remove(m_db);
        QString error;
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, kFixture, &error), qPrintable(error));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
    }

    void cleanup() { m_t.disconnect(); }

    // The catalogue's answer, letter case aside, on the engine connected;
    // a pending change and the last status stay as they were.
    void tableExists()
    {
        QCOMPARE(m_t.onServer(), tarvo::test::onServer());
        QVERIFY(m_t.execute(QStringLiteral("UPDATE T_Thing SET Name = ? WHERE IID = 1"), {Value(QStringLiteral("钉"))})
                >= 0);
        QVERIFY(m_t.tableExists(QStringLiteral("T_Thing")));
        QVERIFY(m_t.tableExists(QStringLiteral("t_thing")));
        QVERIFY(!m_t.tableExists(QStringLiteral("T_None")));
        QVERIFY(!m_t.tableExists(QStringLiteral("ux_thing_code"))); // an index is no table
        QVERIFY(!m_t.tableExists(QString()));
        QCOMPARE(m_t.sqlCode(), 0);
        QCOMPARE(m_t.rollback(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM T_Thing WHERE IID = 1")).toString(), QStringLiteral("螺丝"));
        Transaction none;
        QVERIFY(!none.tableExists(QStringLiteral("T_Thing")));
        QVERIFY(!none.onServer());
    }

    void functions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left") << "left('abcdef', 2)"
                              << "ab";
        QTest::newRow("left of Chinese") << "left('送货单管理', 2)"
                                         << "送货";
        QTest::newRow("left 0") << "left('abc', 0)"
                                << "";
        QTest::newRow("left negative") << "left('abc', -1)"
                                       << "";
        QTest::newRow("left past the end") << "left('abc', 9)"
                                           << "abc";
        QTest::newRow("left of null") << "left(NULL, 2)"
                                      << "<null>";
        QTest::newRow("right") << "right('abcdef', 2)"
                               << "ef";
        QTest::newRow("right negative") << "right('abc', -2)"
                                        << "";
        QTest::newRow("mid to the end") << "mid('abcdef', 2)"
                                        << "bcdef";
        QTest::newRow("mid with length") << "mid('abcdef', 2, 3)"
                                         << "bcd";
        QTest::newRow("mid from 0") << "mid('abc', 0)"
                                    << "";
        QTest::newRow("mid past the end") << "mid('abc', 4)"
                                          << "";
        QTest::newRow("mid length 0") << "mid('abc', 2, 0)"
                                      << "";
        QTest::newRow("len") << "len('送货单')"
                             << "3";
        QTest::newRow("len empty") << "len('')"
                                   << "0";
        QTest::newRow("len null") << "len(NULL)"
                                  << "<null>";
        QTest::newRow("year of a moment") << "year('2026-03-05 10:20:30')"
                                          << "2026";
        QTest::newRow("month with slashes") << "month('2026/03/05')"
                                            << "3";
        QTest::newRow("day of a date") << "day('2026-03-05')"
                                       << "5";
        QTest::newRow("year with T") << "year('2026-03-05T08:00')"
                                     << "2026";
        QTest::newRow("no such day") << "year('2026-02-30')"
                                     << "<null>";
        QTest::newRow("no date") << "year('abc')"
                                 << "<null>";
        QTest::newRow("year of a column") << "(SELECT year(NDate) FROM T_Thing WHERE IID = 1)"
                                          << "2026";
        QTest::newRow("month of a column") << "(SELECT month(NDate) FROM T_Thing WHERE IID = 1)"
                                           << "3";
        QTest::newRow("int down") << "int(12.7)"
                                  << "12";
        QTest::newRow("int of negative") << "int(-1.5)"
                                         << "-2";
        QTest::newRow("int of text") << "int('3.9')"
                                     << "3";
        QTest::newRow("int of no number") << "int('abc')"
                                          << "0";
        QTest::newRow("int of whole") << "int(7)"
                                      << "7";
        QTest::newRow("int of null") << "int(NULL)"
                                     << "<null>";
        QTest::newRow("int of a column") << "(SELECT int(Amount) FROM T_Thing WHERE IID = 1)"
                                         << "12";
        QTest::newRow("isnull of null") << "isnull(NULL)"
                                        << "1";
        QTest::newRow("isnull of a value") << "isnull(5)"
                                           << "0";
        QTest::newRow("isnull with default") << "isnull(NULL, 'x')"
                                             << "x";
        QTest::newRow("isnull keeps value") << "isnull('a', 'x')"
                                            << "a";
        QTest::newRow("nz of null") << "nz(NULL)"
                                    << "";
        QTest::newRow("nz of text") << "nz('a')"
                                    << "a";
        QTest::newRow("nz with default") << "nz(NULL, 0)"
                                         << "0";
        QTest::newRow("nz of a column") << "(SELECT nz(Name, '-') FROM T_Thing WHERE IID = 1)"
                                        << "螺丝";
        QTest::newRow("now") << "now()"
                             << "2026-04-01 09:30:00";
        QTest::newRow("getdate") << "getdate()"
                                 << "2026-04-01 09:30:00";
        QTest::newRow("year of now") << "year(now())"
                                     << "2026";
        QTest::newRow("case-insensitive like") << "(SELECT count(*) FROM T_Thing WHERE Code LIKE 'p%')"
                                               << "1";
    }

    void functions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        rt::FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0)));
        QCOMPARE(shown(scalar("SELECT " + expr)), expected);
    }

    void parametersReachTheFunctions()
    {
        QCOMPARE(shown(scalar("SELECT left(?, ?)", {Value("abcdef"), Value(3)})), QStringLiteral("abc"));
        QCOMPARE(shown(scalar("SELECT mid(?, ?, ?)", {Value("abcdef"), Value(2), Value(2)})), QStringLiteral("bc"));
        QCOMPARE(shown(scalar("SELECT count(*) FROM T_Thing WHERE NDate < now() AND Code = ?", {Value("p01")})),
                 QStringLiteral("1"));
    }

    void keysAndCodesIgnoreCase()
    {
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE Code = 'p01'")), QStringLiteral("螺丝"));
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE Code = ?", {Value("p01")})), QStringLiteral("螺丝"));
        // The unique code refuses the same code in other letters.
        QCOMPARE(m_t.execute("INSERT INTO T_Thing (IID, Code) VALUES (2, 'p01')"), -1);
        QVERIFY(!m_t.sqlErrText().isEmpty());
        QCOMPARE(m_t.rollback(), 0);
        // Names keep their case.
        QCOMPARE(shown(scalar("SELECT count(*) FROM T_Thing WHERE Name = ?", {Value("螺丝")})), QStringLiteral("1"));
    }

    void valuesReadBackByType()
    {
        const Decimal amount = *Decimal::parse(u"1234567890123.45");
        const Decimal qty = *Decimal::parse(u"0.000001");
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5));
        QCOMPARE(m_t.execute("INSERT INTO T_Thing (IID, Code, Amount, Qty, NDate, Data) VALUES (?, ?, ?, ?, ?, ?)",
                             {Value(2), Value("X"), Value(amount), Value(qty), Value(moment), Value::blob(bytes)}),
                 0);
        QCOMPARE(m_t.commit(), 0);
        QList<Value> row;
        QCOMPARE(m_t.selectInto("SELECT Amount, Qty, NDate, Data, IID, Code FROM T_Thing WHERE IID = 2", {}, row), 0);
        QCOMPARE(row.at(0).type(), rt::Type::Decimal);
        QCOMPARE(row.at(0).asDecimal(), amount);
        QCOMPARE(row.at(1).asDecimal(), qty);
        QCOMPARE(row.at(2).type(), rt::Type::DateTime);
        QCOMPARE(row.at(2).asDateTime(), moment);
        QCOMPARE(row.at(3).type(), rt::Type::Blob);
        QCOMPARE(row.at(3).asBlob(), bytes);
        QCOMPARE(row.at(4).type(), rt::Type::Long);
        QCOMPARE(row.at(5).type(), rt::Type::String);
        QByteArray blob;
        QCOMPARE(m_t.selectBlob("SELECT Data FROM T_Thing WHERE IID = 2", {}, blob), 0);
        QCOMPARE(blob, bytes);
        // A decimal reads as its value without the column's trailing zeros,
        // as the file engine gives it: the text shown is the same on both.
        QCOMPARE(m_t.execute("UPDATE T_Thing SET Amount = 12, Qty = 3.5 WHERE IID = 2"), 0);
        QCOMPARE(m_t.selectInto("SELECT Amount, Qty, Amount + Qty FROM T_Thing WHERE IID = 2", {}, row), 0);
        QCOMPARE(QStringList({shown(row.at(0)), shown(row.at(1)), shown(row.at(2))}),
                 QStringList({"12", "3.5", "15.5"}));
        QCOMPARE(m_t.commit(), 0);
        // Money keeps its cents through arithmetic on the stored value.
        QCOMPARE(shown(scalar("SELECT Amount * 2 FROM T_Thing WHERE IID = 1")).toDouble(), 25.0);
    }

    // A kept statement bound again with texts of other lengths, moments
    // among them: every value reads back as bound, none from the run before.
    void textsBoundTogetherReadBack()
    {
        const QString sql =
            QStringLiteral("INSERT INTO T_Thing (IID, Code, Name, NDate) VALUES (?, ?, ?, ?), (?, ?, ?, ?), "
                           "(?, ?, ?, ?)");
        const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5));
        // Within the column's 50 characters, and more bytes in the last run than in the first.
        const QString longText = QString(38, u'螺') + QStringLiteral("😀x");
        const QList<QStringList> runs{
            {"A1", longText, "B22", "", "C333", "x"},
            {"D", "名", "E55555", QString(50, u'w'), "F", "😀"},
            {"G7", QString(), "H8", "短", "I9", QString(45, u'长') + QStringLiteral("😀")},
        };
        qint64 iid = 10;
        QStringList expected;
        for (const QStringList& run : runs) {
            QList<Value> params;
            for (int r = 0; r < 3; ++r) {
                const QString name = run.at(r * 2 + 1);
                params << Value(iid + r) << Value(run.at(r * 2)) << (name.isNull() ? Value() : Value(name))
                       << Value(moment.addDays(iid + r));
                expected << QStringLiteral("%1|%2|%3|%4")
                                .arg(iid + r)
                                .arg(run.at(r * 2), name.isNull() ? QStringLiteral("<null>") : name,
                                     moment.addDays(iid + r).toString(Qt::ISODate));
            }
            QCOMPARE(m_t.execute(sql, params), 0);
            iid += 3;
        }
        QCOMPARE(m_t.commit(), 0);
        rt::RowSet got;
        QCOMPARE(m_t.select("SELECT IID, Code, Name, NDate FROM T_Thing WHERE IID >= 10 ORDER BY IID", {}, got), 0);
        QStringList stored;
        for (int r = 1; r <= got.rowCount(); ++r)
            stored << QStringLiteral("%1|%2|%3|%4")
                          .arg(got.value(r, 1).toLong())
                          .arg(shown(got.value(r, 2)), shown(got.value(r, 3)),
                               got.value(r, 4).toDateTime().toString(Qt::ISODate));
        QCOMPARE(stored, expected);
        // The codes compare as stored, without regard to case.
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE Code = ?", {Value("d")})), QStringLiteral("名"));
    }

    // Each kind of value bound beside a text and read back: no value runs
    // into the next one's text; an empty text where a number goes is taken.
    void valuesOfEveryKindBindBesideOthers_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("negative integer") << "Qty" << Value(qint64(-123456789012)) << "-123456789012";
        QTest::newRow("small negative decimal") << "Qty" << Value(Decimal::fromParts(-5, 3)) << "-0.005";
        QTest::newRow("decimal of 15 digits")
            << "Qty" << Value(*Decimal::parse(u"-123456789.012345")) << "-123456789.012345";
        QTest::newRow("whole decimal") << "Amount" << Value(Decimal::fromParts(1200, 2)) << "12";
        QTest::newRow("tenth") << "Qty" << Value(Decimal::fromParts(1, 1)) << "0.1";
        QTest::newRow("whole decimal past 64 bits of coefficient")
            << "Amount" << Value(Decimal::fromParts(__int128(5) * 100000000000000000 * 1000, 20)) << "5";
        QTest::newRow("real") << "Qty" << Value(2.5) << "2.5";
        QTest::newRow("boolean") << "Amount" << Value(true) << "1";
        // No value on the server, an empty text in the file: both read as "".
        QTest::newRow("empty text into a decimal") << "Amount" << Value("") << "";
        QTest::newRow("null") << "Amount" << Value() << "";
        QTest::newRow("date into a moment") << "NDate" << Value(QDate(2026, 1, 2)) << "2026-01-02 00:00:00";
        QTest::newRow("moment of year 1")
            << "NDate" << Value(QDateTime(QDate(1, 1, 1), QTime(23, 59, 58))) << "0001-01-01 23:59:58";
        QTest::newRow("moment of year 9999")
            << "NDate" << Value(QDateTime(QDate(9999, 12, 31), QTime(0, 0, 1, 999))) << "9999-12-31 00:00:01";
        QTest::newRow("blanks in a text") << "Name" << Value(" \t ") << " \t ";
        QTest::newRow("text beyond ASCII") << "Name" << Value("a螺😀") << "a螺😀";
    }
    void valuesOfEveryKindBindBesideOthers()
    {
        QFETCH(QString, column);
        QFETCH(Value, value);
        QFETCH(QString, stored);
        const QString sql = QStringLiteral("INSERT INTO T_Thing (IID, Code, %1, Data) VALUES (?, ?, ?, ?)").arg(column);
        QCOMPARE(m_t.execute(sql, {Value(-7), Value("after"), value, Value::blob("tail")}), 0);
        QCOMPARE(m_t.commit(), 0);
        QList<Value> row;
        QCOMPARE(
            m_t.selectInto(QStringLiteral("SELECT %1, Code, Data FROM T_Thing WHERE IID = -7").arg(column), {}, row),
            0);
        QCOMPARE(row.at(0).toString(), stored);
        QCOMPARE(shown(row.at(1)), QStringLiteral("after"));
        QCOMPARE(row.at(2).asBlob(), QByteArray("tail"));
    }

    void statusCodes()
    {
        QCOMPARE(m_t.execute("UPDATE T_Thing SET Name = 'x' WHERE IID = ?", {Value(99)}), 100);
        QCOMPARE(m_t.execute("UPDATE T_Thing SET Name = 'x' WHERE IID = ?", {Value(1)}), 0);
        QCOMPARE(m_t.sqlNRows(), qint64(1));
        QList<Value> row;
        QCOMPARE(m_t.selectInto("SELECT Name FROM T_Thing WHERE IID = 99", {}, row), 100);
        QCOMPARE(m_t.execute("SELECT * FROM T_Nope"), -1);
        QVERIFY(!m_t.sqlErrText().isEmpty());
        QVERIFY(m_t.sqlDBCode() != 0);
        m_t.rollback();
    }

    void databaseAssignsTheKey()
    {
        QCOMPARE(m_t.execute("INSERT INTO T_Thing (Code) VALUES ('A')"), 0);
        QCOMPARE(shown(scalar("SELECT last_insert_rowid()")), QStringLiteral("2"));
        QCOMPARE(m_t.execute("INSERT INTO T_Thing (IID, Code) VALUES (10, 'B')"), 0);
        QCOMPARE(m_t.execute("INSERT INTO T_Thing (Code) VALUES ('C')"), 0);
        QCOMPARE(shown(scalar("SELECT IID FROM T_Thing WHERE Code = 'C'")), QStringLiteral("11"));
        QCOMPARE(m_t.commit(), 0);
    }

    // A unit holds the write lock; readers go on and see what was committed.
    void readersDoNotWaitForAUnit()
    {
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.execute("UPDATE T_Thing SET Name = 'new' WHERE IID = 1"), 0);
            QElapsedTimer clock;
            clock.start();
            QList<Value> row;
            QCOMPARE(other.selectInto("SELECT Name FROM T_Thing WHERE IID = 1", {}, row), 0);
            QCOMPARE(row.value(0).toString(), QStringLiteral("螺丝"));
            QVERIFY(clock.elapsed() < 5000);
            QVERIFY(unit.commit());
        }
        QList<Value> row;
        QCOMPARE(other.selectInto("SELECT Name FROM T_Thing WHERE IID = 1", {}, row), 0);
        QCOMPARE(row.value(0).toString(), QStringLiteral("new"));
    }

    // A second writer waits for the first one's unit as long as SQLite's
    // busy time-out, then fails with the same error.
    void secondWriterWaitsThenFails()
    {
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        UnitOfWork unit(m_t);
        QCOMPARE(m_t.execute("UPDATE T_Thing SET Name = 'first' WHERE IID = 1"), 0);
        QElapsedTimer clock;
        clock.start();
        {
            UnitOfWork second(other);
            // A server asks for the lock with the unit's first statement.
            QCOMPARE(other.sqlCode() == 0, tarvo::test::onServer());
            if (tarvo::test::onServer())
                QCOMPARE(other.execute("UPDATE T_Thing SET Name = 'other' WHERE IID = 1"), -1);
            QCOMPARE(other.sqlCode(), -1);
            QCOMPARE(other.sqlDBCode(), 5);
            QVERIFY2(other.sqlErrText().contains("database is locked"), qPrintable(other.sqlErrText()));
            QVERIFY(!second.commit());
        }
        QVERIFY(clock.elapsed() >= 9000);
        QVERIFY(unit.commit());
        // The lock went with the first unit.
        UnitOfWork third(other);
        QCOMPARE(other.sqlCode(), 0);
        QCOMPARE(other.execute("UPDATE T_Thing SET Name = 'second' WHERE IID = 1"), 0);
        QVERIFY(third.commit());
    }

    // Another client holds the write lock past the wait: a unit run gives up
    // after the one wait in all, however many attempts it may take, and says
    // that another client held it. (The lock is let go after 12 s: a second
    // attempt with a wait of its own would get it.)
    void unitRunWaitsOnceInAll()
    {
        std::promise<bool> held;
        std::promise<void> done;
        std::thread holder([&, parm = tarvo::test::databaseParm(m_db)] {
            Transaction other;
            bool ok = other.connect(parm) == 0;
            {
                UnitOfWork unit(other);
                ok = ok && other.execute("UPDATE T_Thing SET Name = 'holder' WHERE IID = 1") == 0;
                held.set_value(ok);
                done.get_future().wait_for(std::chrono::seconds(12));
            }
        });
        const bool locked = held.get_future().get();
        int called = 0;
        auto work = [&] {
            ++called;
            return m_t.execute("UPDATE T_Thing SET Name = 'second' WHERE IID = 1") == 0;
        };
        const bool saved = locked && UnitOfWork::run(m_t, work);
        done.set_value();
        holder.join();
        QVERIFY(locked);
        QVERIFY(!saved);
        // A server asks for the lock with the work's first statement.
        QCOMPARE(called, tarvo::test::onServer() ? 1 : 0);
        QVERIFY(rt::isBusyCode(m_t.sqlDBCode()));
        QVERIFY2(m_t.sqlErrText().startsWith(QStringLiteral("另一个客户端占用着数据库（")),
                 qPrintable(m_t.sqlErrText()));
        // Once the lock is free, the next unit goes through.
        QVERIFY(
            UnitOfWork::run(m_t, [&] { return m_t.execute("UPDATE T_Thing SET Name = 'third' WHERE IID = 1") == 0; }));
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE IID = 1")), QStringLiteral("third"));
    }

    // An action that spent a fifth of a second of its budget inside its unit
    // still waits for another session's row lock as long as the budget has
    // left: the other session lets go half a second later and the write
    // goes through. (The session's own wait was read back as its text,
    // "10s", and every wait the budget gave afterwards was 1 ms.)
    void unitWaitsWhatTheBudgetLeft()
    {
        if (!tarvo::test::onServer())
            QSKIP("a row's lock held by another session is a server's");
        std::promise<bool> held;
        std::promise<void> letGo;
        std::thread holder([&, parm = tarvo::test::databaseParm(m_db)] {
            Transaction other;
            held.set_value(other.connect(parm) == 0
                           && other.executeScript("BEGIN; UPDATE T_Thing SET Amount = 2 WHERE IID = 1") == 0);
            letGo.get_future().wait();
            QThread::msleep(500);
            other.rollback();
        });
        QVERIFY(held.get_future().get());
        bool wrote = false, committed = false;
        {
            const rt::LockBudget budget(m_t);
            UnitOfWork unit(m_t);
            QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE IID = 1")), QStringLiteral("螺丝"));
            QThread::msleep(300);
            QCOMPARE(shown(scalar("SELECT Code FROM T_Thing WHERE IID = 1")), QStringLiteral("P01"));
            letGo.set_value();
            wrote = m_t.execute("UPDATE T_Thing SET Name = 'waited' WHERE IID = 1") == 0;
            committed = wrote && unit.commit();
        }
        holder.join();
        QVERIFY2(wrote, qPrintable(m_t.sqlErrText()));
        QVERIFY(committed);
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE IID = 1")), QStringLiteral("waited"));
    }

    // A layout's number argument is bound by its declared type, alike on
    // every engine: a value no integer column holds matches nothing (a
    // server would read it as the column's type and refuse it), and a value
    // the type does not take is refused with the argument named.
    void numberArgumentsBindAlike_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("rows"); // -1: refused
        QTest::newRow("number, whole") << "number" << Value("1") << 1;
        QTest::newRow("number, decimal text") << "number" << Value("1.5") << 0;
        QTest::newRow("number, decimal") << "number" << Value(Decimal::fromParts(15, 1)) << 0;
        QTest::newRow("number, 1.0") << "number" << Value("1.0") << 1;
        QTest::newRow("number, 20 digits") << "number" << Value("12345678901234567890") << 0;
        QTest::newRow("number, past 32 bits") << "number" << Value("3000000000") << 0;
        QTest::newRow("number, no number") << "number" << Value("abc") << -1;
        QTest::newRow("long, whole") << "long" << Value("1") << 1;
        QTest::newRow("long, past 32 bits") << "long" << Value("3000000000") << 0;
        QTest::newRow("long, decimal") << "long" << Value("1.5") << -1;
        QTest::newRow("long, 20 digits") << "long" << Value("12345678901234567890") << -1;
        QTest::newRow("ulong, negative") << "ulong" << Value("-1") << -1;
    }
    void numberArgumentsBindAlike()
    {
        QFETCH(QString, type);
        QFETCH(Value, value);
        QFETCH(int, rows);
        const QString layout = QStringLiteral(R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80)
detail(height=80)
summary(height=0)
footer(height=0)
table(column=(type=long name=iid dbname="IID")
 retrieve="SELECT IID FROM T_Thing WHERE IID = :ll_id ORDER BY IID" arguments=(("ll_id", %1)))
column(name=iid band=detail id=1 x="0" y="0" height="80" width="400")
)dwo")
                                   .arg(type);
        rt::DataStore ds;
        QCOMPARE(ds.create(layout), 1);
        ds.setTransObject(m_t);
        QCOMPARE(ds.retrieve({value}), rows);
        if (rows < 0)
            QVERIFY2(ds.lastError().contains(":ll_id (" + type + ")") && ds.lastError().contains(value.toString()),
                     qPrintable(ds.lastError()));
        else
            QVERIFY2(m_t.sqlCode() != -1, qPrintable(m_t.sqlErrText()));
    }

    // A unit lost because another client held the lock too long runs again
    // when its owner started it; a caller's unit, or a refused change, fails.
    void unitRunsAgainAfterBusy_data()
    {
        QTest::addColumn<bool>("callerUnit");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("name");
        QTest::newRow("busy in its own unit") << false << true << true << 2 << "retried";
        QTest::newRow("busy in the caller's unit") << true << true << false << 1 << "螺丝";
        QTest::newRow("refused change") << false << false << false << 1 << "螺丝";
    }

    void unitRunsAgainAfterBusy()
    {
        QFETCH(bool, callerUnit);
        QFETCH(bool, busy);
        QFETCH(bool, committed);
        QFETCH(int, calls);
        QFETCH(QString, name);
        const bool server = tarvo::test::onServer();
        // Waits short enough for a test; the other connection holds what
        // this one needs: a row lock on the server, a reader that keeps a
        // file database from committing.
        QCOMPARE(m_t.executeScript(server ? "SET lock_timeout = '100ms'" : "PRAGMA busy_timeout = 100"), 0);
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        rt::Cursor reader;
        if (busy) {
            if (server) {
                QCOMPARE(other.executeScript("BEGIN; UPDATE T_Thing SET Amount = 2 WHERE IID = 1"), 0);
            } else {
                reader = other.query("SELECT IID FROM T_Thing");
                QVERIFY(reader.next());
            }
        }
        auto release = [&] {
            reader.close();
            other.rollback();
        };
        int called = 0;
        auto work = [&] {
            if (++called > 1)
                release();
            if (!busy)
                return m_t.execute("INSERT INTO T_Thing (IID, Code) VALUES (1, 'X')") == 0;
            return m_t.execute("UPDATE T_Thing SET Name = 'retried' WHERE IID = 1") == 0;
        };
        bool done = false;
        if (callerUnit) {
            UnitOfWork outer(m_t);
            // The file database notices only at the outer commit.
            done = UnitOfWork::run(m_t, work);
            done = outer.commit() && done;
        } else {
            done = UnitOfWork::run(m_t, work);
        }
        QCOMPARE(done, committed);
        QCOMPARE(called, calls);
        if (!committed)
            QCOMPARE(rt::isBusyCode(m_t.sqlDBCode()), busy);
        release();
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE IID = 1")), name);
    }

    // The server ends the connection in the middle of a unit: the unit fails
    // whole with the system's text, and the next statement connects again.
    void connectionLostInAUnit()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no connection to lose");
        const qint64 pid = scalar("SELECT pg_backend_pid()").toLong();
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.execute("UPDATE T_Thing SET Name = 'half' WHERE IID = 1"), 0);
            Transaction killer;
            QCOMPARE(killer.connect(tarvo::test::databaseParm(m_db)), 0);
            QCOMPARE(killer.execute("SELECT pg_terminate_backend(?)", {Value(pid)}), 0);
            QCOMPARE(m_t.execute("UPDATE T_Thing SET Amount = 1 WHERE IID = 1"), -1);
            QVERIFY2(m_t.sqlErrText().startsWith(QStringLiteral("与数据库服务器的连接已中断")),
                     qPrintable(m_t.sqlErrText()));
            QVERIFY(!unit.commit());
        }
        QCOMPARE(m_t.execute("SELECT 1"), 0);
        QVERIFY(scalar("SELECT pg_backend_pid()").toLong() != pid);
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE IID = 1")), QStringLiteral("螺丝"));
    }

    // A server's cursor takes its rows in batches as the server makes them,
    // inside a transaction and outside one: the batch before the one with a
    // row that fails is read, then the failure ends the cursor (a whole
    // answer would have failed before its first row), and the connection
    // goes on, no cursor left open.
    void cursorRowsComeAsTheServerSendsThem_data()
    {
        QTest::addColumn<bool>("inUnit");
        QTest::addColumn<int>("before");
        QTest::newRow("outside a transaction") << false << 10000;
        QTest::newRow("inside one") << true << 10000;
    }
    void cursorRowsComeAsTheServerSendsThem()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database steps its statement itself");
        QFETCH(bool, inUnit);
        QFETCH(int, before);
        std::optional<UnitOfWork> unit;
        if (inUnit)
            unit.emplace(m_t);
        rt::Cursor c = m_t.query("SELECT 60 / (15001 - g) AS q FROM generate_series(1, 30000) g");
        QCOMPARE(c.isValid(), before > 0);
        int read = 0;
        while (c.isValid() && c.next())
            ++read;
        QCOMPARE(read, before);
        QCOMPARE(m_t.sqlCode(), -1);
        QVERIFY2(m_t.sqlErrText().contains(QStringLiteral("division by zero")), qPrintable(m_t.sqlErrText()));
        if (unit)
            unit.reset();
        QVERIFY(!m_t.transactionOpen());
        QCOMPARE(shown(scalar("SELECT Name FROM T_Thing WHERE IID = 1")), QStringLiteral("螺丝"));
        QCOMPARE(openCursors(), 0);
    }

    // A cursor's read outside a transaction whose rows end in its first
    // batch: one round trip as the link sees it (its transaction ended in
    // the same trip, no COMMIT sent after the answer), one that goes on
    // past its first batch a trip a batch; no cursor left once the next
    // statement has gone.
    void cursorOutsideATransactionNoTripAfter_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("trips");
        QTest::newRow("one batch") << 5 << 1;
        QTest::newRow("three batches") << 25000 << 3;
    }
    void cursorOutsideATransactionNoTripAfter()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no link");
        QFETCH(int, rows);
        QFETCH(int, trips);
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString port = pg.section(QStringLiteral("port="), 1).section(u' ', 0, 0);
        benchlink::LinkRelay link;
        QVERIFY(link.start(pg.section(QStringLiteral("host="), 1).section(u' ', 0, 0).toStdString(),
                           port.isEmpty() ? 5432 : port.toInt(), 0));
        QString parm = tarvo::test::databaseParm(m_db);
        parm.replace(QRegularExpression(QStringLiteral("Server=[^;]*;Port=[^;]*;")),
                     QStringLiteral("Server=127.0.0.1;Port=%1;").arg(link.port()));
        Transaction t;
        QCOMPARE(t.connect(parm), 0);
        QCOMPARE(t.execute(QStringLiteral("SELECT 1")), 0);
        auto quiet = [&] { return quietTrips(link); };
        const long long before = quiet();
        rt::Cursor c = t.query(QStringLiteral("SELECT g FROM generate_series(1, %1) g").arg(rows));
        QVERIFY(c.isValid());
        int read = 0;
        while (c.next())
            ++read;
        QCOMPARE(read, rows);
        // What the client would send unwaited has reached the link.
        QCOMPARE(quiet() - before, trips);
        QVERIFY(!t.transactionOpen());
        QList<Value> open;
        QCOMPARE(t.selectInto(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE name <> ''"), {}, open), 0);
        QCOMPARE(open.value(0).toLong(), 0);
        t.disconnect();
    }

    // A cursor's rows in batches, read to their end, left in the middle and
    // given up at once, outside a unit and inside one: every row once and in
    // order, the unit's writes seen by its reads, and no cursor left on the
    // server once the next statement has gone.
    void cursorBatchesEndClosed_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("taken");
        QTest::addColumn<bool>("inUnit");
        for (const bool unit : {false, true}) {
            const char* in = unit ? " in a unit" : "";
            QTest::addRow("none%s", in) << 0 << 0 << unit;
            QTest::addRow("one batch%s", in) << 9999 << 9999 << unit;
            QTest::addRow("a full batch%s", in) << 10000 << 10000 << unit;
            QTest::addRow("three batches%s", in) << 25000 << 25000 << unit;
            QTest::addRow("left after the first batch%s", in) << 25000 << 10001 << unit;
            QTest::addRow("left at once%s", in) << 25000 << 0 << unit;
        }
    }
    void cursorBatchesEndClosed()
    {
        if (!tarvo::test::onServer())
            QSKIP("the file database's cursors are its own statements");
        QFETCH(int, rows);
        QFETCH(int, taken);
        QFETCH(bool, inUnit);
        std::optional<UnitOfWork> unit;
        if (inUnit) {
            unit.emplace(m_t);
            QCOMPARE(m_t.execute("INSERT INTO T_Thing (IID, Code) VALUES (2, 'P02')"), 0);
        }
        {
            rt::Cursor c = m_t.query("SELECT g, (SELECT count(*) FROM T_Thing) AS things FROM generate_series(1, ?) g "
                                     "ORDER BY g",
                                     {Value(rows)});
            QVERIFY2(c.isValid(), qPrintable(m_t.sqlErrText()));
            for (int seen = 0; seen < taken;) {
                QVERIFY(c.next());
                QCOMPARE(c.value(1).toLong(), ++seen);
                QCOMPARE(c.value(2).toLong(), inUnit ? 2 : 1);
            }
            if (taken == rows) {
                QVERIFY(!c.next());
                QCOMPARE(m_t.sqlCode(), 100);
            }
        }
        QCOMPARE(m_t.transactionOpen(), inUnit);
        if (unit)
            QVERIFY(unit->commit());
        QVERIFY(!m_t.transactionOpen());
        QCOMPARE(openCursors(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM T_Thing").toLong(), inUnit ? 2 : 1);
    }

    // A read whose reader went past its cursor's first batch comes the next
    // time by COPY, in one round trip: every kind of column a window reads
    // gives the same values and items as the cursor gave, none as none,
    // texts with tabs, line ends, backslashes and quotes as they are, its
    // values (a quote and a backslash among them) bound as before. A row that
    // fails ends it with the server's error after the rows before it; one
    // left early leaves the connection free.
    void copyReadsAsTheCursorRead()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no COPY");
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString port = pg.section(QStringLiteral("port="), 1).section(u' ', 0, 0);
        benchlink::LinkRelay link;
        QVERIFY(link.start(pg.section(QStringLiteral("host="), 1).section(u' ', 0, 0).toStdString(),
                           port.isEmpty() ? 5432 : port.toInt(), 0));
        QString parm = tarvo::test::databaseParm(m_db);
        parm.replace(QRegularExpression(QStringLiteral("Server=[^;]*;Port=[^;]*;")),
                     QStringLiteral("Server=127.0.0.1;Port=%1;").arg(link.port()));
        Transaction t;
        QCOMPARE(t.connect(parm), 0);
        const QString sql = QStringLiteral(
            "SELECT g AS i4, CAST(g AS bigint) * 1000000007 AS i8, CAST(g % 300 AS smallint) AS i2, "
            "CAST(g AS numeric(18,4)) / 7 AS num, CAST(g * 25 AS numeric(12,2)) / 100 AS money, "
            "CASE WHEN g % 5 = 0 THEN NULL ELSE 'a' || chr(9) || 'b' || chr(10) || 'c\\d' || chr(13) || '''q\"' "
            "|| chr(8) || chr(11) || chr(12) || '五金' || g END AS txt, "
            "CAST('x' || g AS varchar(20)) AS vc, CAST('\\N' AS text) AS backslash_n, '' AS empty, "
            "DATE '2026-01-01' + g % 365 AS d, TIMESTAMP '2026-01-01 08:00:00' + g * INTERVAL '61.5 second' AS ts, "
            "TIME '08:00' + g * INTERVAL '1 second' AS tm, g % 2 = 0 AS b, CAST('\\x005c09ff' AS bytea) AS raw, "
            "g / CAST(3 AS float8) AS f8, CAST(NULL AS integer) AS ni, CAST(NULL AS text) AS nt, "
            "CAST(? AS text) AS p, ? || '|' AS p2 "
            "FROM generate_series(1, 12000) g WHERE g >= ? AND DATE '2026-01-01' + g % 365 >= ? ORDER BY g");
        const QList<Value> params{Value(QStringLiteral("O'Brien \\ \t 五金")), Value(QStringLiteral("it's")),
                                  Value(qint64(2)), Value(QDate(2025, 12, 31))};
        struct Read {
            QList<QList<Value>> values;
            QList<QList<QByteArray>> items;
            long long trips = 0;
        };
        auto quiet = [&] { return quietTrips(link); };
        auto read = [&](Read& r) {
            const long long before = quiet();
            rt::Cursor c = t.query(sql, params);
            QVERIFY2(c.isValid(), qPrintable(t.sqlErrText()));
            while (c.next()) {
                QList<Value> row;
                QList<QByteArray> items;
                for (int col = 1; col <= c.columnCount(); ++col) {
                    row << c.value(col);
                    const rt::RawItem i = c.raw(col);
                    items << QByteArray::number(int(i.kind)) + ' ' + QByteArray::number(qint64(i.i)) + ' '
                            + QByteArray::number(i.ms) + ' ' + QByteArray::number(i.d, 'g', 17) + ' '
                            + i.dec.toString().toUtf8() + ' ' + QByteArray(i.text ? i.text : "", i.size);
                }
                r.values << row;
                r.items << items;
            }
            QCOMPARE(t.sqlCode(), 100);
            r.trips = quiet() - before;
        };
        Read cursor, copied;
        read(cursor);
        // What the cursor's end left to send (its close) goes first.
        QList<Value> flushed;
        QCOMPARE(t.selectInto(QStringLiteral("SELECT 1"), {}, flushed), 0);
        read(copied);
        QCOMPARE(cursor.values.size(), 11999);
        QCOMPARE(cursor.trips, 2);
        QCOMPARE(copied.trips, 1);
        QCOMPARE(copied.values.size(), cursor.values.size());
        for (qsizetype r = 0; r < cursor.values.size(); ++r) {
            QCOMPARE(copied.values.at(r), cursor.values.at(r));
            QCOMPARE(copied.items.at(r), cursor.items.at(r));
        }
        const QList<Value>& first = copied.values.first();
        QCOMPARE(first.value(5).toString(), QStringLiteral("a\tb\nc\\d\r'q\"\b\v\f五金2"));
        QCOMPARE(first.value(7).toString(), QStringLiteral("\\N"));
        QVERIFY(copied.values.at(3).value(5).isNull());
        QVERIFY(first.value(15).isNull() && first.value(16).isNull());
        QCOMPARE(first.value(17).toString(), params.first().toString());
        QCOMPARE(first.value(18).toString(), QStringLiteral("it's|"));
        QCOMPARE(first.value(13).asBlob(), QByteArray("\x00\x5c\x09\xff", 4));

        // A row that fails: the rows before it, then the server's error.
        const QString failing = QStringLiteral("SELECT g, 60 / (? - g) AS q FROM generate_series(1, 30000) g");
        for (const qint64 at : {qint64(40000), qint64(15001)}) {
            rt::Cursor c = t.query(failing, {Value(at)});
            QVERIFY2(c.isValid(), qPrintable(t.sqlErrText()));
            int rows = 0;
            while (c.next())
                QCOMPARE(c.value(1).toLong(), ++rows);
            if (at == 40000) {
                QCOMPARE(rows, 30000);
                continue;
            }
            QVERIFY(rows < 15001);
            QCOMPARE(t.sqlCode(), -1);
            QVERIFY2(t.sqlErrText().contains(QStringLiteral("division by zero")), qPrintable(t.sqlErrText()));
        }
        QVERIFY(!t.transactionOpen());
        {
            // Another statement part way through: the rest read ahead, every
            // row still once and in order.
            rt::Cursor c = t.query(sql, params);
            QVERIFY(c.next() && c.next());
            QCOMPARE(c.value(1).toLong(), 3);
            QList<Value> other;
            QCOMPARE(t.selectInto(QStringLiteral("SELECT 40"), {}, other), 0);
            QCOMPARE(other.value(0).toLong(), 40);
            int rows = 2;
            while (c.next())
                QCOMPARE(c.value(1).toLong(), ++rows + 1);
            QCOMPARE(rows, 11999);
        }
        {
            // Left after a few rows.
            rt::Cursor c = t.query(sql, params);
            QVERIFY(c.next() && c.next());
            QCOMPARE(c.value(1).toLong(), 3);
        }
        QList<Value> one;
        QCOMPARE(t.selectInto(QStringLiteral("SELECT 41"), {}, one), 0);
        QCOMPARE(one.value(0).toLong(), 41);
        QVERIFY(!t.transactionOpen());
        t.disconnect();
    }

    // What a process learnt of its long reads outlives it: a later process
    // on the same folder reads such a text by COPY from its first read on
    // (one round trip, the rows as the cursor gave them), a blank meant for
    // a number among its values as well; one on a folder that never learnt
    // it, or a text changed since, starts with the cursor.
    void learntCopyOutlivesTheProcess()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no COPY");
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString port = pg.section(QStringLiteral("port="), 1).section(u' ', 0, 0);
        benchlink::LinkRelay link;
        QVERIFY(link.start(pg.section(QStringLiteral("host="), 1).section(u' ', 0, 0).toStdString(),
                           port.isEmpty() ? 5432 : port.toInt(), 0));
        QString parm = tarvo::test::databaseParm(m_db);
        parm.replace(QRegularExpression(QStringLiteral("Server=[^;]*;Port=[^;]*;")),
                     QStringLiteral("Server=127.0.0.1;Port=%1;").arg(link.port()));
        QTemporaryDir folder;
        const QString learnt = folder.filePath(QStringLiteral("LongReads.json"));
        const QString never = folder.filePath(QStringLiteral("never.json"));
        // As the report's "every product": a blank text, its type to learn.
        const QString sql = QStringLiteral(
            "SELECT g, 'x' || g AS t, DATE '2026-01-01' + g % 365 AS d, CAST(g AS numeric(12,2)) / 4 AS m "
            "FROM generate_series(1, 12000) g WHERE (? = '' OR g = 0) AND g >= ? ORDER BY g");
        const QList<Value> params{Value(QString()), Value(qint64(2))};
        // A blank bound for a number is none.
        const QString number =
            QStringLiteral("SELECT g FROM generate_series(1, 12000) g WHERE g > COALESCE(?, 0) ORDER BY g");
        struct Read {
            QList<QList<Value>> rows;
            long long trips = 0;
        };
        auto read = [&](Transaction& t, const QString& text, const QList<Value>& values, bool known = false) {
            Read r;
            const long long before = quietTrips(link);
            rt::Cursor c = known ? t.queryLong(text, values) : t.query(text, values);
            if (!c.isValid())
                return r;
            while (c.next()) {
                QList<Value> row;
                for (int col = 1; col <= c.columnCount(); ++col)
                    row << c.value(col);
                r.rows << row;
            }
            r.trips = t.sqlCode() == 100 ? quietTrips(link) - before : -1;
            return r;
        };
        // A process of its own: nothing learnt in memory, its own connection.
        auto process = [&](const QString& file, Transaction& t) {
            rt::LongReads::setFile(file);
            rt::sqlengine::forgetPostgresTypes();
            return t.connect(parm) == 0;
        };
        Read cursor;
        {
            Transaction t;
            QVERIFY(process(learnt, t));
            cursor = read(t, sql, params);
            QCOMPARE(cursor.rows.size(), 11999);
            QCOMPARE(cursor.trips, 2);
            QCOMPARE(read(t, number, {Value(QString())}).rows.size(), 12000);
            QCOMPARE(read(t, sql, params).trips, 1);
        }
        {
            Transaction t;
            QVERIFY(process(learnt, t));
            const Read copied = read(t, sql, params);
            QCOMPARE(copied.trips, 1);
            QCOMPARE(copied.rows, cursor.rows);
            QCOMPARE(read(t, number, {Value(QString())}).rows.size(), 12000);
        }
        {
            Transaction t;
            QVERIFY(process(never, t));
            QCOMPARE(read(t, sql, params).trips, 2);
        }
        // Known long by its caller (a report's read), a folder that learnt
        // nothing reads it by COPY from its first read on, its columns and
        // values' types learnt in the same trip, the rows as the cursor's.
        {
            Transaction t;
            QVERIFY(process(folder.filePath(QStringLiteral("new.json")), t));
            const Read known = read(t, sql, params, true);
            QCOMPARE(known.trips, 1);
            QCOMPARE(known.rows, cursor.rows);
            QCOMPARE(read(t, number, {Value(QString())}, true).rows.size(), 12000);
            QCOMPARE(read(t, sql, params, true).trips, 1);
        }
        {
            Transaction t;
            QVERIFY(process(learnt, t));
            const Read changed =
                read(t, QString(sql).replace(QStringLiteral("AS m "), QStringLiteral("AS n ")), params);
            QCOMPARE(changed.rows, cursor.rows);
            QCOMPARE(changed.trips, 2);
        }
        rt::LongReads::setFile(QString());
        rt::sqlengine::forgetPostgresTypes();
    }

    // What a long read's reader held of its rows is learnt with it: a later
    // process's COPY of the text with the same values makes that much ready
    // while the server has not yet sent its first rows; other values, or a
    // folder that never learnt it, make nothing ready.
    void aLearntReadMakesItsRowsReady()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no COPY");
        QTemporaryDir folder;
        const QString learnt = folder.filePath(QStringLiteral("LongReads.json"));
        // The server thinks a moment before its first row.
        const QString sql = QStringLiteral("WITH pause AS (SELECT pg_sleep(0.3) AS p) "
                                           "SELECT g FROM pause, generate_series(1, 25000) g WHERE g > ? ORDER BY g");
        static qint64 asked = 0;
        static int slices = 0;
        const rt::LongReads::Readier kept = rt::LongReads::readier();
        rt::LongReads::setReadier([](qint64 bytes) {
            asked = bytes;
            return ++slices < 3;
        });
        // tell: what the reader says it held (0: nothing).
        auto run = [&](const QString& file, qint64 tell, qint64 above = 0) {
            rt::LongReads::setFile(file);
            rt::sqlengine::forgetPostgresTypes();
            Transaction t;
            if (t.connect(tarvo::test::databaseParm(m_db)) != 0)
                return qint64(-1);
            asked = 0;
            slices = 0;
            rt::Cursor c = t.query(sql, {Value(above)});
            qint64 n = 0;
            while (c.next())
                ++n;
            if (tell > 0)
                c.readerHeld(tell);
            return t.sqlCode() == 100 ? n : -1;
        };
        QCOMPARE(run(learnt, 7 << 20), 25000); // by the cursor: nothing known yet
        QCOMPARE(asked, 0);
        QCOMPARE(run(learnt, 0), 25000); // by COPY, ready for what it held
        QCOMPARE(asked, qint64(7 << 20));
        QCOMPARE(slices, 3);
        // Read with other values, the same text makes nothing ready, and
        // what it held leaves the first values' as they were.
        QCOMPARE(run(learnt, 1 << 20, 24000), 1000);
        QCOMPARE(asked, 0);
        QCOMPARE(run(learnt, 0), 25000);
        QCOMPARE(asked, qint64(7 << 20));
        QCOMPARE(run(learnt, 0, 24000), 1000);
        QCOMPARE(asked, qint64(1 << 20));
        QCOMPARE(run(folder.filePath(QStringLiteral("never.json")), 0), 25000);
        QCOMPARE(asked, 0);
        rt::LongReads::setReadier(kept);
        rt::LongReads::setFile(QString());
        rt::sqlengine::forgetPostgresTypes();
    }

    // Other statements run while a cursor is part way through its rows (a
    // read, a unit that writes and commits, another cursor; the cursor left
    // in the middle): every cursor still gives each of its rows once, in
    // order, and the connection is free after.
    void statementsBesideAnOpenCursor()
    {
        if (!tarvo::test::onServer())
            QSKIP("the file database's cursors are its own statements");
        const QString rows = QStringLiteral("SELECT g FROM generate_series(1, 30000) g ORDER BY g");
        rt::Cursor c = m_t.query(rows);
        QVERIFY2(c.isValid(), qPrintable(m_t.sqlErrText()));
        qint64 seen = 0, sum = 0;
        auto take = [&](int n) {
            for (int i = 0; i < n && c.next(); ++i) {
                ++seen;
                QCOMPARE(c.value(1).toLong(), seen);
                sum += c.value(1).toLong();
            }
        };
        take(10);
        QCOMPARE(scalar("SELECT count(*) FROM T_Thing").toLong(), 1);
        take(10);
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.execute("INSERT INTO T_Thing (IID, Code) VALUES (2, 'P02')"), 0);
            QVERIFY(unit.commit());
        }
        take(10);
        {
            // A second cursor left in the middle, then closed.
            rt::Cursor other = m_t.query(rows);
            QVERIFY(other.next() && other.next());
            QCOMPARE(other.value(1).toLong(), 2);
        }
        while (c.next()) {
            ++seen;
            sum += c.value(1).toLong();
        }
        QCOMPARE(m_t.sqlCode(), 100);
        QCOMPARE(seen, 30000);
        QCOMPARE(sum, qint64(30000) * 30001 / 2);
        QVERIFY(!m_t.transactionOpen());
        QCOMPARE(scalar("SELECT count(*) FROM T_Thing").toLong(), 2);
        // A retrieve through a store reads them whole.
        rt::DataStore ds;
        QCOMPARE(ds.create(QStringLiteral(R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80)
detail(height=80)
summary(height=0)
footer(height=0)
table(column=(type=long name=g dbname="g")
 retrieve="SELECT g FROM generate_series(1, 3000) g ORDER BY g")
column(name=g band=detail id=1 x="0" y="0" height="80" width="400")
)dwo")),
                 1);
        ds.setTransObject(m_t);
        QCOMPARE(ds.retrieve(), 3000);
        QCOMPARE(ds.getItem(3000, QStringLiteral("g")).toLong(), 3000);
    }

    // The interface, told that a wait ended, may run a statement of its own
    // before the cursor that waited has taken its first row (a repaint that
    // reads): the cursor still gives every row.
    void statementWhileTheCursorsWaitEnds()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no waits to tell of");
        static Transaction* other = nullptr;
        static int ran = 0;
        other = &m_t;
        ran = 0;
        rt::setServerWaitSignal([](bool waiting, int) {
            if (!waiting && ran++ == 0) {
                QList<Value> row;
                other->selectInto(QStringLiteral("SELECT count(*) FROM T_Thing"), {}, row);
            }
            return -1;
        });
        rt::Cursor c = m_t.query("SELECT g FROM generate_series(1, 25000) g ORDER BY g");
        rt::setServerWaitSignal(nullptr);
        QVERIFY2(c.isValid(), qPrintable(m_t.sqlErrText()));
        QVERIFY(ran >= 1);
        qint64 seen = 0;
        while (c.next())
            QCOMPARE(c.value(1).toLong(), ++seen);
        QCOMPARE(seen, 25000);
        QCOMPARE(m_t.sqlCode(), 100);
        // The same when the server pauses in the middle of the rows and the
        // interface reads as that wait begins.
        ran = 0;
        rt::setServerWaitSignal([](bool waiting, int) {
            if (waiting && ++ran == 2) {
                QList<Value> row;
                other->selectInto(QStringLiteral("SELECT count(*) FROM T_Thing"), {}, row);
            }
            return -1;
        });
        rt::Cursor paused = m_t.query("SELECT g, CASE WHEN g = 15000 THEN pg_sleep(0.3) END AS s "
                                      "FROM generate_series(1, 30000) g");
        QVERIFY2(paused.isValid(), qPrintable(m_t.sqlErrText()));
        seen = 0;
        while (paused.next())
            QCOMPARE(paused.value(1).toLong(), ++seen);
        rt::setServerWaitSignal(nullptr);
        QVERIFY(ran >= 2);
        QCOMPARE(seen, 30000);
        QCOMPARE(m_t.sqlCode(), 100);
        QCOMPARE(scalar("SELECT count(*) FROM T_Thing").toLong(), 1);
        // And when the interface reads in the middle of the wait for the
        // first batch of more than one (a repaint past a second), before
        // the next batch is asked for.
        ran = 0;
        rt::setServerWaitSignal([](bool waiting, int) {
            if (waiting && ++ran == 2) {
                QList<Value> row;
                other->selectInto(QStringLiteral("SELECT count(*) FROM T_Thing"), {}, row);
            }
            return waiting ? 100 : -1;
        });
        rt::Cursor slow = m_t.query("SELECT g, CASE WHEN g = 1 THEN pg_sleep(0.3) END AS s "
                                    "FROM generate_series(1, 30000) g");
        QVERIFY2(slow.isValid(), qPrintable(m_t.sqlErrText()));
        seen = 0;
        while (slow.next())
            QCOMPARE(slow.value(1).toLong(), ++seen);
        rt::setServerWaitSignal(nullptr);
        QVERIFY(ran >= 2);
        QCOMPARE(seen, 30000);
        QCOMPARE(m_t.sqlCode(), 100);
        QCOMPARE(scalar("SELECT count(*) FROM T_Thing").toLong(), 1);
    }

    // A timer that fires while a slow statement's answer is awaited (the
    // interface services its events during a long wait) reads on the same
    // connection: each statement still gets its own rows.
    void statementFromATimerDuringAWait_data()
    {
        QTest::addColumn<bool>("cursor");
        QTest::newRow("a cursor's first row awaited") << true;
        QTest::newRow("a whole answer awaited") << false;
    }

    void statementFromATimerDuringAWait()
    {
        QFETCH(bool, cursor);
        if (!tarvo::test::onServer())
            QSKIP("a file database has no waits to tell of");
        static Transaction* on = nullptr;
        static qint64 timerRows = 0, timerSum = 0;
        static int fired = 0;
        on = &m_t;
        timerRows = timerSum = 0;
        fired = 0;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            ++fired;
            rt::Cursor c = on->query(QStringLiteral("SELECT g FROM generate_series(1, 7) g"));
            while (c.isValid() && c.next()) {
                ++timerRows;
                timerSum += c.value(1).toLong();
            }
        });
        // As the interface does past its delay: the events, timers among
        // them, every 50 ms while the answer is awaited.
        rt::setServerWaitSignal([](bool waiting, int waited) {
            if (waiting && waited >= 100)
                QCoreApplication::processEvents();
            return waiting ? 50 : -1;
        });
        timer.start(150);
        const QString slow = QStringLiteral("FROM generate_series(1, 2000) g, (SELECT pg_sleep(0.6)) s");
        qint64 rows = 0, sum = 0;
        if (cursor) {
            rt::Cursor c = m_t.query(QStringLiteral("SELECT g ") + slow + QStringLiteral(" ORDER BY g"));
            QVERIFY2(c.isValid(), qPrintable(m_t.sqlErrText()));
            while (c.next()) {
                ++rows;
                sum += c.value(1).toLong();
            }
            QCOMPARE(m_t.sqlCode(), 100);
        } else {
            QList<Value> row;
            QCOMPARE(m_t.selectInto(QStringLiteral("SELECT count(*), sum(g) ") + slow, {}, row), 0);
            rows = row.value(0).toLong();
            sum = row.value(1).toLong();
        }
        rt::setServerWaitSignal(nullptr);
        QCOMPARE(fired, 1);
        QCOMPARE(rows, 2000);
        QCOMPARE(sum, qint64(2000) * 2001 / 2);
        QCOMPARE(timerRows, 7);
        QCOMPARE(timerSum, 28);
        QCOMPARE(scalar("SELECT count(*) FROM T_Thing").toLong(), 1);
    }

    // A server source that cannot be reached fails the connect with the
    // server's reason, never the password.
    void unreachableServerSources_data()
    {
        QTest::addColumn<QString>("dbParm");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no database named") << "ConnectString='Driver=PostgreSQL;Server=localhost;PWD=s3cret'"
                                           << "no Database";
        QTest::newRow("server down")
            << "ConnectString='Driver=PostgreSQL;Server=/nonexistent-folder;Database=x;PWD=s3cret'"
            << "/nonexistent-folder";
        QTest::newRow("undefined data source") << "ConnectString='DSN=nowhere;PWD=s3cret'"
                                               << "not defined";
    }

    void unreachableServerSources()
    {
        QFETCH(QString, dbParm);
        QFETCH(QString, reason);
        Transaction t;
        QCOMPARE(t.connect(dbParm), -1);
        QVERIFY2(t.sqlErrText().contains(reason), qPrintable(t.sqlErrText()));
        QVERIFY(!t.sqlErrText().contains("s3cret"));
        QVERIFY(!t.isConnected());
    }

    void missingServerDatabase()
    {
        if (!tarvo::test::onServer())
            QSKIP("needs the tests' database server");
        Transaction t;
        QCOMPARE(t.connect(tarvo::test::serverConnectString("no_such_database_here")), -1);
        QVERIFY2(t.sqlErrText().contains("no_such_database_here"), qPrintable(t.sqlErrText()));
    }

    // The schema's words in the server's.
    void ddlTranslation_data()
    {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("no case") << "CREATE TABLE T (a VARCHAR(50) COLLATE NOCASE, b TEXT)"
                                 << "CREATE TABLE T (a CITEXT, b TEXT)"
                                 << "";
        QTest::newRow("moments and bytes") << "CREATE TABLE T (d DATETIME, b BLOB, r DOUBLE)"
                                           << "CREATE TABLE T (d TIMESTAMP, b BYTEA, r DOUBLE PRECISION)"
                                           << "";
        QTest::newRow("key by the database")
            << "CREATE TABLE T_X (IID INTEGER NOT NULL PRIMARY KEY, -- the key's comment\n n TEXT)"
            << "CREATE TABLE T_X (IID INTEGER NOT NULL PRIMARY KEY,  \n n TEXT)"
            << "CREATE TRIGGER t_x_rt_key BEFORE INSERT ON t_x FOR EACH ROW EXECUTE FUNCTION rt_assign_key('iid')";
        QTest::newRow("shop's key by the database")
            << "CREATE TABLE T_X (IID INTEGER NOT NULL, n TEXT\n  , RegID VARCHAR(50) COLLATE NOCASE NOT NULL "
               "DEFAULT ''\n  , PRIMARY KEY (RegID, IID))"
            << "CREATE TABLE T_X (IID INTEGER NOT NULL, n TEXT\n  , RegID CITEXT NOT NULL DEFAULT ''\n  , PRIMARY "
               "KEY (RegID, IID))"
            << "CREATE TRIGGER t_x_rt_key BEFORE INSERT ON t_x FOR EACH ROW EXECUTE FUNCTION rt_assign_key('iid')";
        QTest::newRow("shop's text key") << "CREATE TABLE T_X (IID VARCHAR(50) NOT NULL, RegID VARCHAR(50), "
                                            "PRIMARY KEY (RegID, IID))"
                                         << "CREATE TABLE T_X (IID VARCHAR(50) NOT NULL, RegID VARCHAR(50), "
                                            "PRIMARY KEY (RegID, IID))"
                                         << "";
        QTest::newRow("UTC default") << "CREATE TABLE T (d DATETIME DEFAULT CURRENT_TIMESTAMP)"
                                     << "CREATE TABLE T (d TIMESTAMP DEFAULT (CURRENT_TIMESTAMP(0) AT TIME ZONE 'UTC'))"
                                     << "";
        QTest::newRow("other statements alone") << "INSERT INTO T VALUES ('DATETIME')"
                                                << "INSERT INTO T VALUES ('DATETIME')"
                                                << "";
    }

    void ddlTranslation()
    {
        QFETCH(QString, ddl);
        QFETCH(QString, expected);
        QFETCH(QString, trigger);
        QStringList after;
        QCOMPARE(rt::sqlengine::pg::translateDdl(ddl, &after), expected);
        QCOMPARE(after, trigger.isEmpty() ? QStringList() : QStringList{trigger});
    }

    void statementAdaptation_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("params");
        QTest::addColumn<int>("nowParam");
        QTest::newRow("placeholders") << "SELECT a FROM t WHERE b = ? AND c = '?' AND d = ?"
                                      << "SELECT a FROM t WHERE b = $1 AND c = '?' AND d = $2" << 2 << 0;
        QTest::newRow("functions") << "SELECT left(a, 2), isnull(b, 0), int(c) FROM t LEFT JOIN u ON 1 = 1"
                                   << "SELECT rt_left(a, 2), rt_isnull(b, 0), rt_int(c) FROM t LEFT JOIN u ON 1 = 1"
                                   << 0 << 0;
        QTest::newRow("clock") << "UPDATE t SET d = getdate() WHERE k = ?"
                               << "UPDATE t SET d = $2 WHERE k = $1" << 1 << 2;
        QTest::newRow("like") << "SELECT 1 FROM t WHERE a NOT LIKE ?"
                              << "SELECT 1 FROM t WHERE a NOT ILIKE $1" << 1 << 0;
        QTest::newRow("comments and names") << "SELECT [a b] -- left(?)\nFROM t"
                                            << "SELECT \"a b\" -- left(?)\nFROM t" << 0 << 0;
    }

    // The marks a statement casts to text itself, whose blanks need no type
    // from the server.
    void textParams_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<bool>>("text");
        QTest::newRow("cast and plain") << "SELECT CAST(? AS TEXT), ?" << QList<bool>{true, false};
        QTest::newRow("spaces and case") << "SELECT 1 WHERE a = cast( ? as citext )" << QList<bool>{true};
        QTest::newRow("lengths") << "VALUES (CAST(? AS VARCHAR(255)), CAST(? AS DECIMAL(18,6)), CAST(? AS CHAR(2)))"
                                 << QList<bool>{true, false, true};
        QTest::newRow("not text") << "SELECT CAST(? AS INTEGER)" << QList<bool>{false};
        QTest::newRow("an expression") << "SELECT CAST(? || 'x' AS TEXT)" << QList<bool>{false};
        QTest::newRow("another word") << "SELECT RECAST(? AS TEXT)" << QList<bool>{false};
        QTest::newRow("quoted") << "SELECT 'CAST(', ? AS TEXT" << QList<bool>{false};
    }

    void textParams()
    {
        QFETCH(QString, sql);
        QFETCH(QList<bool>, text);
        int p = -1, n = -1;
        QVector<bool> found;
        rt::sqlengine::pg::adaptStatement(sql, &p, &n, &found);
        QCOMPARE(found, text);
    }

    // A statement's values written into its text for a COPY: each $n that is
    // a parameter, none inside quotes, quoted names, comments or $tag$
    // bodies, nor one that is part of a name.
    void inlinedParams_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "SELECT a FROM t WHERE b = $1 AND c = $2"
                               << "SELECT a FROM t WHERE b = <1> AND c = <2>";
        QTest::newRow("two digits") << "SELECT $10, $1"
                                    << "SELECT <10>, <1>";
        QTest::newRow("quoted") << "SELECT '$1', 'it''s $2', $3"
                                << "SELECT '$1', 'it''s $2', <3>";
        QTest::newRow("escapes") << "SELECT E'\\' $1', $2"
                                 << "SELECT E'\\' $1', <2>";
        QTest::newRow("names") << "SELECT \"a$1\", x$1, $1"
                               << "SELECT \"a$1\", x$1, <1>";
        QTest::newRow("comments") << "SELECT $1 -- $2\n/* $3 /* $4 */ $5 */ FROM t"
                                  << "SELECT <1> -- $2\n/* $3 /* $4 */ $5 */ FROM t";
        QTest::newRow("dollar bodies") << "SELECT $$ $1 $$, $q$ $2 $q$, $3"
                                       << "SELECT $$ $1 $$, $q$ $2 $q$, <3>";
        QTest::newRow("no parameter") << "SELECT 1"
                                      << "SELECT 1";
    }

    void inlinedParams()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QByteArray out =
            rt::sqlengine::pg::inlineParams(text.toUtf8(), [](int n) { return "<" + QByteArray::number(n) + ">"; });
        QCOMPARE(QString::fromUtf8(out), expected);
    }

    void statementAdaptation()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(int, params);
        QFETCH(int, nowParam);
        int p = -1, n = -1;
        QCOMPARE(QString::fromUtf8(rt::sqlengine::pg::adaptStatement(sql, &p, &n)), expected);
        QCOMPARE(p, params);
        QCOMPARE(n, nowParam);
    }
};

QTEST_GUILESS_MAIN(TestEngines)
#include "test_engines.moc"
