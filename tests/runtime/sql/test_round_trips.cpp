// How statements travel: queued writes, reads together, and on a server the
// round trips each costs. The program runs on the file database and, in the
// second test pass, on the database server.

#include "runtime/sql/engine.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <vector>

using rt::RowSet;
using rt::Transaction;
using rt::UnitOfWork;
using rt::Value;

namespace {

const char* kFixture = R"sql(
CREATE TABLE T_Thing (
  IID    INTEGER NOT NULL PRIMARY KEY,
  Code   VARCHAR(20) COLLATE NOCASE,
  Amount DECIMAL(18,2),
  NDate  DATETIME
);
INSERT INTO T_Thing (IID, Code, Amount) VALUES (1, 'P01', 12.50);
INSERT INTO T_Thing (IID, Code, Amount) VALUES (2, 'P02', 3);
)sql";

} // namespace

class TestRoundTrips : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    Transaction m_t;
    QList<Value> m_row;

    int count(const QString& where = QStringLiteral("1 = 1"))
    {
        QList<Value> row;
        if (m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Thing WHERE ") + where, {}, row) != 0)
            return -1;
        return int(row.value(0).toLong());
    }

private Q_SLOTS:
    void init()
    {
        m_db = m_dir.filePath(QStringLiteral("trips.db"));
        QFile::remove(m_db);
        QString error;
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, kFixture, &error), qPrintable(error));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
    }

    void cleanup() { m_t.disconnect(); }

    // A queued write that fails fails its unit whole, wherever the failure
    // comes to light, and names its step; one that changes other than the
    // rows it must is a failure too.
    void executeLaterFails_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("expectRows");
        QTest::addColumn<bool>("readAfter"); // a read follows the write before the commit
        QTest::newRow("key taken, at the commit") << "INSERT INTO T_Thing (IID, Code) VALUES (1, 'X')" << -1 << false;
        QTest::newRow("key taken, at the next read") << "INSERT INTO T_Thing (IID, Code) VALUES (1, 'X')" << -1 << true;
        QTest::newRow("no row where one must change")
            << "UPDATE T_Thing SET Amount = Amount - 1 WHERE IID = 99" << 1 << false;
        QTest::newRow("two rows where one must change")
            << "UPDATE T_Thing SET Amount = Amount - 1 WHERE IID IN (1, 2)" << 1 << true;
        QTest::newRow("a guard that refuses")
            << "UPDATE T_Thing SET Amount = Amount - 20 WHERE IID = 1 AND Amount >= 20" << 1 << false;
    }

    void executeLaterFails()
    {
        QFETCH(QString, sql);
        QFETCH(int, expectRows);
        QFETCH(bool, readAfter);
        bool committed = true;
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.executeLater(QStringLiteral("INSERT INTO T_Thing (IID, Code, Amount) VALUES (?, ?, ?)"),
                                      {Value(qint64(10)), Value(QStringLiteral("N10")), Value(QStringLiteral("1.5"))},
                                      4, 1),
                     0);
            m_t.executeLater(sql, {}, 5, expectRows);
            m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Code = 'P02b' WHERE IID = 2"), {}, 6, 1);
            // Found failed by the read on a server; the unit fails alike.
            if (readAfter) {
                RowSet rows;
                m_t.select(QStringLiteral("SELECT IID FROM T_Thing ORDER BY IID"), {}, rows);
            }
            committed = unit.commit();
        }
        QVERIFY(!committed);
        QCOMPARE(m_t.failedStep(), 5);
        QVERIFY(!m_t.sqlErrText().isEmpty());
        // Nothing of the unit is stored.
        QCOMPARE(count(), 2);
        QCOMPARE(count(QStringLiteral("Code = 'P02b' OR Amount <> 12.5 AND IID = 1")), 0);
    }

    void executeLaterStores()
    {
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.executeLater(QStringLiteral("INSERT INTO T_Thing (IID, Code, Amount) VALUES (?, ?, ?)"),
                                      {Value(qint64(10)), Value(QStringLiteral("N10")), Value(QStringLiteral(""))}, 1,
                                      1),
                     0);
            m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Amount = Amount - 2 WHERE IID = 1 AND Amount >= 2"), {},
                             2, 1);
            // A read in the unit sees the writes queued before it.
            QCOMPARE(count(QStringLiteral("IID = 10")), 1);
            m_t.executeLater(QStringLiteral("DELETE FROM T_Thing WHERE IID = ?"), {Value(qint64(2))}, 3, 1);
            QVERIFY2(unit.commit(), qPrintable(m_t.sqlErrText()));
        }
        QCOMPARE(m_t.failedStep(), 0);
        QCOMPARE(count(), 2);
        QCOMPARE(count(QStringLiteral("IID = 1 AND Amount = 10.5")), 1);
        // Outside a unit it runs at once.
        QCOMPARE(m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Code = 'P01b' WHERE IID = 1"), {}, 1, 1), 0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(count(QStringLiteral("Code = 'P01b'")), 1);
    }

    // A row writer's update queued with its guard: sent with the commit, and
    // a row gone meanwhile fails the unit with the guard's code and step.
    void rowWriterUpdateLater_data()
    {
        QTest::addColumn<qint64>("iid");
        QTest::addColumn<bool>("stored");
        QTest::newRow("the row there") << qint64(2) << true;
        QTest::newRow("the row gone") << qint64(99) << false;
    }
    void rowWriterUpdateLater()
    {
        QFETCH(qint64, iid);
        QFETCH(bool, stored);
        QVERIFY(m_t.tableColumns(QStringLiteral("T_Thing")));
        const qint64 before = m_t.roundTrips();
        bool committed = false;
        {
            UnitOfWork unit(m_t);
            rt::RowWriter w(m_t, QStringLiteral("T_Thing"));
            w.setLater(7, 1);
            // A blank text at the statement's first use: no trip to ask its type.
            w.set(QStringLiteral("Code"), QString()).where(QStringLiteral("IID"), iid);
            QCOMPARE(w.update(), m_t.onServer() || stored ? 0 : -1);
            committed = unit.commit();
        }
        QCOMPARE(committed, stored);
        // The commit's trip alone (a refused unit's rollback takes one more).
        if (m_t.onServer() && stored)
            QCOMPARE(m_t.roundTrips() - before, 1);
        QCOMPARE(m_t.failedStep(), stored ? 0 : 7);
        if (!stored)
            QCOMPARE(m_t.sqlDBCode(), rt::sqlengine::kCodeRefused);
        QCOMPARE(count(QStringLiteral("Code = ''")), stored ? 1 : 0);
    }

    // Reads together, each answered in order; the first failure names its
    // query and fails the unit it is part of.
    void selectMany()
    {
        QList<RowSet> out;
        QCOMPARE(
            m_t.selectMany({{QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {Value(qint64(2))}},
                            {QStringLiteral("SELECT IID FROM T_Thing WHERE IID > ? ORDER BY IID"), {Value(qint64(5))}},
                            {QStringLiteral("SELECT IID, Code FROM T_Thing ORDER BY IID"), {}}},
                           out),
            0);
        QCOMPARE(out.size(), 3);
        QCOMPARE(out.at(0).value(1, 1).toString(), QStringLiteral("P02"));
        QCOMPARE(out.at(1).rowCount(), 0);
        QCOMPARE(out.at(2).rowCount(), 2);
        QCOMPARE(out.at(2).columnNames().size(), 2);
        QCOMPARE(out.at(2).value(2, 2).toString(), QStringLiteral("P02"));
        QCOMPARE(m_t.failedQuery(), -1);

        bool committed = true;
        {
            UnitOfWork unit(m_t);
            m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Code = 'Q' WHERE IID = 1"), {}, 1, 1);
            QCOMPARE(m_t.selectMany({{QStringLiteral("SELECT Code FROM T_Thing WHERE IID = 1"), {}},
                                     {QStringLiteral("SELECT Nothing FROM T_Thing"), {}},
                                     {QStringLiteral("SELECT 1"), {}}},
                                    out),
                     -1);
            QCOMPARE(m_t.failedQuery(), 1);
            QVERIFY(m_t.sqlErrText().contains(QLatin1String("nothing"), Qt::CaseInsensitive));
            QVERIFY(out.isEmpty());
            committed = unit.commit();
        }
        QVERIFY(!committed);
        QCOMPARE(m_t.failedStep(), 0);
        QCOMPARE(count(QStringLiteral("Code = 'Q'")), 0);
    }

    // Reads together take what was read ahead, as a select does: the rest
    // go on their own, a failure named by its place in the call; an opening
    // learns them, and its next one (a new process too) sends them with
    // its other reads, answered as the server answers then.
    void selectManyTakesWhatWasReadAhead()
    {
        const bool server = tarvo::test::onServer();
        const Transaction::Query one{QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {Value(qint64(1))}};
        const Transaction::Query all{QStringLiteral("SELECT IID, Code FROM T_Thing ORDER BY IID"), {}};
        QList<RowSet> out;
        {
            rt::ReadAhead ahead(m_t);
            ahead.add(one.sql, one.params);
            QVERIFY(ahead.send());
            qint64 at = m_t.roundTrips();
            QCOMPARE(m_t.selectMany({one, all}, out), 0);
            QCOMPARE(out.size(), 2);
            QCOMPARE(out.at(0).value(1, 1).toString(), QStringLiteral("P01"));
            QCOMPARE(out.at(1).rowCount(), 2);
            if (server)
                QCOMPARE(m_t.roundTrips() - at, 1); // the list alone
            at = m_t.roundTrips();
            QCOMPARE(m_t.selectMany({one}, out), 0);
            QCOMPARE(out.at(0).value(1, 1).toString(), QStringLiteral("P01"));
            if (server)
                QCOMPARE(m_t.roundTrips() - at, 0);
            QCOMPARE(m_t.selectMany({one, {QStringLiteral("SELECT Nothing FROM T_Thing"), {}}}, out), -1);
            QCOMPARE(m_t.failedQuery(), 1);
            QVERIFY(out.isEmpty());
        }

        const QString file = m_dir.filePath(QStringLiteral("together.json"));
        QFile::remove(file);
        rt::OpeningReads::setFile(file);
        const auto fresh = qScopeGuard([] { rt::OpeningReads::setFile(QString()); });
        auto opening = [&](QList<RowSet>& seen) {
            rt::OpeningReads reads(m_t, QStringLiteral("w_together"));
            RowSet first;
            QCOMPARE(m_t.select(QStringLiteral("SELECT count(*) FROM T_Thing"), {}, first), 0);
            QCOMPARE(m_t.selectMany({one, all}, seen), 0);
        };
        QList<RowSet> first, later;
        qint64 at = m_t.roundTrips();
        opening(first);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 2);
        QCOMPARE(first.at(1).rowCount(), 2);

        rt::OpeningReads::forget();
        rt::sqlengine::forgetPostgresTypes();
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        QCOMPARE(other.execute(QStringLiteral("UPDATE T_Thing SET Code = 'P07' WHERE IID = 1")), 0);
        QCOMPARE(other.commit(), 0);
        other.disconnect();
        at = m_t.roundTrips();
        opening(later);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 1);
        QCOMPARE(later.at(0).value(1, 1).toString(), QStringLiteral("P07"));
        QCOMPARE(later.at(1).rowCount(), 2);
        QCOMPARE(later.at(1).value(1, 2).toString(), QStringLiteral("P07"));
    }

    // Reads together read in place: each answer to its reader, row by row,
    // its items whole or in parts; a reader that stops early leaves the
    // connection ready, and one that refuses its answer fails the call.
    void selectManyReaders()
    {
        QStringList codes;
        int counted = -1;
        QString firstName;
        const QList<Transaction::RowsReader> readers{
            [&](rt::RowSource& rows) {
                codes.clear();
                firstName = rows.columnName(2);
                while (rows.next()) {
                    const rt::RawItem raw = rows.raw(2);
                    codes << (raw.kind == rt::RawItem::Text ? QString::fromUtf8(raw.text, raw.size)
                                                            : rows.value(2).toString());
                }
                return true;
            },
            [&](rt::RowSource& rows) { return rows.next(); }, // stops after its first row
            [&](rt::RowSource& rows) {
                counted = rows.next() ? int(rows.value(1).toLong()) : -1;
                return true;
            },
        };
        QCOMPARE(m_t.selectMany({{QStringLiteral("SELECT IID, Code FROM T_Thing ORDER BY IID"), {}},
                                 {QStringLiteral("SELECT IID FROM T_Thing ORDER BY IID"), {}},
                                 {QStringLiteral("SELECT count(*) FROM T_Thing WHERE IID > ?"), {Value(qint64(1))}}},
                                readers),
                 0);
        QCOMPARE(codes, (QStringList{QStringLiteral("P01"), QStringLiteral("P02")}));
        QCOMPARE(firstName.toLower(), QStringLiteral("code"));
        QCOMPARE(counted, 1);
        QCOMPARE(m_t.failedQuery(), -1);
        QCOMPARE(count(), 2);

        const QList<Transaction::RowsReader> refusing{
            [](rt::RowSource&) { return true; },
            [](rt::RowSource&) { return false; },
            [&](rt::RowSource&) {
                counted = -2;
                return true;
            },
        };
        counted = 0;
        QCOMPARE(m_t.selectMany({{QStringLiteral("SELECT 1"), {}},
                                 {QStringLiteral("SELECT IID FROM T_Thing"), {}},
                                 {QStringLiteral("SELECT 2"), {}}},
                                refusing),
                 -1);
        QCOMPARE(m_t.failedQuery(), 1);
        QVERIFY(!m_t.sqlErrText().isEmpty());
        QCOMPARE(counted, 0);
        QCOMPARE(m_t.selectMany({{QStringLiteral("SELECT Nothing FROM T_Thing"), {}}}, readers.mid(0, 1)), -1);
        QCOMPARE(m_t.failedQuery(), 0);
        QVERIFY(m_t.sqlErrText().contains(QLatin1String("nothing"), Qt::CaseInsensitive));
        QCOMPARE(count(), 2);
    }

    // What each kind of call costs a server connection in round trips.
    // Reads sent with a unit's commit answer what it stored, in the
    // commit's round trip on a server; a unit that fails answers none, and
    // the read goes to the database by itself.
    void readsWithTheCommit_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("committed") << false;
        QTest::newRow("a guard refuses at the commit") << true;
    }
    void readsWithTheCommit()
    {
        QFETCH(bool, fails);
        const QString counted = QStringLiteral("SELECT count(*) FROM T_Thing");
        rt::ReadAhead after(m_t);
        const qint64 before = m_t.roundTrips();
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.executeLater(QStringLiteral("INSERT INTO T_Thing (IID, Code) VALUES (3, 'P03')"), {}), 0);
            if (fails)
                m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Amount = 0 WHERE IID = 99"), {}, 1, 1);
            after.add(counted);
            after.sendWithCommit();
            QCOMPARE(unit.commit(), !fails);
        }
        if (m_t.onServer() && !fails)
            QCOMPARE(m_t.roundTrips() - before, 1);
        const qint64 read = m_t.roundTrips();
        QList<Value> row;
        QCOMPARE(m_t.selectInto(counted, {}, row), 0);
        QCOMPARE(row.value(0).toLong(), fails ? 2 : 3);
        if (m_t.onServer())
            QCOMPARE(m_t.roundTrips() - read, fails ? 1 : 0);
    }

    // Reads sent with the next commit while they live, added before any
    // unit began (a list's re-read around a modal editor): the unit's
    // writes do not drop them, they answer what it stored, and without a
    // commit they go to the database by themselves.
    void readsWithTheNextCommit_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("committed") << 0;
        QTest::newRow("a guard refuses at the commit") << 1;
        QTest::newRow("no unit") << 2;
    }
    void readsWithTheNextCommit()
    {
        QFETCH(int, how);
        const QString counted = QStringLiteral("SELECT count(*) FROM T_Thing");
        // One text by two values: each its own answer.
        const QString code = QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?");
        rt::ReadAhead after(m_t);
        after.add(counted);
        after.add(code, {Value(qint64(1))});
        after.add(code, {Value(qint64(3))});
        after.sendWithNextCommit();
        const qint64 before = m_t.roundTrips();
        if (how != 2) {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.executeLater(QStringLiteral("INSERT INTO T_Thing (IID, Code) VALUES (3, 'P03')"), {}), 0);
            // A write waited for, inside the unit.
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Amount = 1 WHERE IID = 1"), {}), 0);
            if (how == 1)
                m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Amount = 0 WHERE IID = 99"), {}, 1, 1);
            QCOMPARE(unit.commit(), how == 0);
        }
        if (m_t.onServer() && how == 0)
            QCOMPARE(m_t.roundTrips() - before, 2);
        const qint64 read = m_t.roundTrips();
        QList<Value> row;
        QCOMPARE(m_t.selectInto(counted, {}, row), 0);
        QCOMPARE(row.value(0).toLong(), how == 0 ? 3 : 2);
        QCOMPARE(m_t.selectInto(code, {Value(qint64(1))}, row), 0);
        QCOMPARE(row.value(0).toString(), QStringLiteral("P01"));
        QCOMPARE(m_t.selectInto(code, {Value(qint64(3))}, row), how == 0 ? 0 : 100);
        if (how == 0)
            QCOMPARE(row.value(0).toString(), QStringLiteral("P03"));
        if (m_t.onServer())
            QCOMPARE(m_t.roundTrips() - read, how == 0 ? 0 : 3);
    }

    // Reads sent with the next trip a read ahead within makes (a list's
    // re-read with the opening of the editor it opened): one trip for both,
    // the outer read then answered from it, the inner ones not kept past
    // their own; a write first, or no trip at all, and it goes by itself.
    void readsWithTheNextTrip_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("with the inner trip") << 0;
        QTest::newRow("a write between") << 1;
        QTest::newRow("no inner trip") << 2;
    }
    void readsWithTheNextTrip()
    {
        QFETCH(int, how);
        const QString counted = QStringLiteral("SELECT count(*) FROM T_Thing");
        const QString code = QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?");
        const bool server = m_t.onServer();
        rt::ReadAhead after(m_t);
        after.add(counted);
        after.sendWithNextTrip();
        qint64 at = m_t.roundTrips();
        {
            rt::ReadAhead inner(m_t);
            if (how != 2) {
                inner.add(code, {Value(qint64(1))});
                QVERIFY(inner.send());
                if (server)
                    QCOMPARE(m_t.roundTrips() - at, 1);
            }
            if (how == 1)
                QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Thing (IID, Code) VALUES (3, 'P03')")), 0);
        }
        at = m_t.roundTrips();
        QList<Value> row;
        QCOMPARE(m_t.selectInto(counted, {}, row), 0);
        QCOMPARE(row.value(0).toLong(), how == 1 ? 3 : 2);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, how == 0 ? 0 : 1);
        // The inner answer ended with its own object.
        at = m_t.roundTrips();
        QCOMPARE(m_t.selectInto(code, {Value(qint64(1))}, row), 0);
        QCOMPARE(row.value(0).toString(), QStringLiteral("P01"));
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 1);
    }

    // A read sent with the next trip, then wanted again after a commit (a
    // modal editor over the list saves): it rides with the commit all the
    // same and answers what the unit stored, no trip of its own after it.
    void readWithTheNextTripThenTheCommit()
    {
        const QString counted = QStringLiteral("SELECT count(*) FROM T_Thing");
        rt::ReadAhead reread(m_t);
        reread.add(counted);
        reread.sendWithNextTrip();
        {
            rt::ReadAhead opening(m_t);
            opening.add(QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {Value(qint64(1))});
            QVERIFY(opening.send());
        }
        rt::ReadAhead after(m_t);
        after.sendWithNextCommit();
        after.add(counted);
        const qint64 at = m_t.roundTrips();
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.executeLater(QStringLiteral("INSERT INTO T_Thing (IID, Code) VALUES (3, 'P03')"), {}), 0);
            QVERIFY(unit.commit());
        }
        QList<Value> row;
        QCOMPARE(m_t.selectInto(counted, {}, row), 0);
        QCOMPARE(row.value(0).toLong(), 3);
        if (m_t.onServer())
            QCOMPARE(m_t.roundTrips() - at, 1);
    }

    // A server's set-up reads every table's columns: a writer inside a unit
    // reads none (its first use in the process included), declared as a
    // read of the table's own gives them; a schema change forgets them.
    void columnsWithTheSetUp()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file reads its columns without a round trip");
        const qint64 before = m_t.roundTrips();
        {
            UnitOfWork unit(m_t);
            rt::RowWriter row(m_t, QStringLiteral("T_Thing"));
            row.setLater(1);
            row.set(QStringLiteral("IID"), Value(qint64(3))).set(QStringLiteral("Code"), Value(QStringLiteral("P03")));
            QCOMPARE(row.insert(), 0);
            QVERIFY(unit.commit());
        }
        QCOMPARE(m_t.roundTrips() - before, 1);
        const rt::TableColumns* cols = m_t.tableColumns(QStringLiteral("t_thing"));
        QVERIFY(cols);
        QCOMPARE(m_t.roundTrips() - before, 1);
        QStringList names;
        for (const rt::TableColumn& c : cols->columns)
            names << c.name.toLower();
        QCOMPARE(names, QStringList({"iid", "code", "amount", "ndate"}));
        QCOMPARE(cols->find(QStringLiteral("Amount"))->type, QStringLiteral("DECIMAL(18,2)"));
        QCOMPARE(cols->find(QStringLiteral("Amount"))->scale, 2);
        QCOMPARE(cols->find(QStringLiteral("NDate"))->kind, rt::TableColumn::Kind::DateTime);
        QVERIFY(!cols->find(QStringLiteral("IID"))->defaulted);
        QCOMPARE(m_t.executeScript(QStringLiteral("ALTER TABLE T_Thing ADD COLUMN Extra VARCHAR(5) DEFAULT 'x';")), 0);
        cols = m_t.tableColumns(QStringLiteral("T_Thing"));
        QVERIFY(cols && cols->find(QStringLiteral("Extra")));
        QCOMPARE(cols->find(QStringLiteral("Extra"))->length, 5);
        QVERIFY(cols->find(QStringLiteral("Extra"))->defaulted);
    }

    void roundTripsOnServer()
    {
        if (!tarvo::test::onServer()) {
            QCOMPARE(m_t.roundTrips(), 0);
            QSKIP("a file has no round trips");
        }
        // The set-up in one; what a connect reads of the schema in one more.
        QCOMPARE(m_t.setUpRoundTrips(), 1);
        QCOMPARE(m_t.roundTrips(), 1);
        const QString kept = QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ? /* kept */");
        struct Case {
            const char* name;
            std::function<bool()> run;
            int trips;
        };
        const std::vector<Case> cases{
            {"a statement not kept",
             [&] {
                 rt::Cursor c = m_t.query(QStringLiteral("SELECT IID FROM T_Thing WHERE IID > ?"), {Value(qint64(0))});
                 return c.next() && c.next() && !c.next();
             },
             1},
            {"a kept statement's first use", [&] { return m_t.selectInto(kept, {Value(qint64(1))}, m_row) == 0; }, 1},
            {"a kept statement's next use", [&] { return m_t.selectInto(kept, {Value(qint64(2))}, m_row) == 0; }, 1},
            {"a blank the text casts to text, at first use: the empty text, no type asked",
             [&] {
                 return m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Thing WHERE Code <> CAST(? AS TEXT)"),
                                       {Value(QStringLiteral(""))}, m_row)
                     == 0
                     && m_row.value(0).toLong() == 2;
             },
             1},
            {"a blank for a text at a read's first use: its types with its answer",
             [&] {
                 return m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Thing WHERE Code <> ? /* learnt */"),
                                       {Value(QStringLiteral(""))}, m_row)
                     == 0
                     && m_row.value(0).toLong() == 2;
             },
             1},
            {"the same text again, its types kept",
             [&] {
                 return m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Thing WHERE Code <> ? /* learnt */"),
                                       {Value(QStringLiteral(" "))}, m_row)
                     == 0
                     && m_row.value(0).toLong() == 2;
             },
             1},
            {"a blank for a number at a read's first use: read again as no value",
             [&] {
                 return m_t.selectInto(
                            QStringLiteral("SELECT count(*) FROM T_Thing WHERE Amount > coalesce(?, 0) /* taught */"),
                            {Value(QStringLiteral(""))}, m_row)
                     == 0
                     && m_row.value(0).toLong() == 2;
             },
             2},
            {"reads together, blanks for texts at first use among them",
             [&] {
                 QList<RowSet> out;
                 return m_t.selectMany(
                            {{QStringLiteral("SELECT IID FROM T_Thing WHERE Code <> ? ORDER BY IID /* together */"),
                              {Value(QStringLiteral(""))}},
                             {QStringLiteral("SELECT count(*) FROM T_Thing"), {}},
                             {QStringLiteral("SELECT count(*) FROM T_Thing WHERE Code = ? /* together */"),
                              {Value(QStringLiteral(""))}}},
                            out)
                     == 0
                     && out.size() == 3 && out.at(0).rowCount() == 2 && out.at(2).value(1, 1).toLong() == 0;
             },
             1},
            {"reads together",
             [&] {
                 QList<RowSet> out;
                 return m_t.selectMany({{kept, {Value(qint64(1))}},
                                        {QStringLiteral("SELECT count(*) FROM T_Thing"), {}},
                                        {QStringLiteral("SELECT coalesce(max(IID), 0) + ? FROM T_Thing"), {Value(1)}},
                                        {kept, {Value(qint64(2))}}},
                                       out)
                     == 0
                     && out.size() == 4 && out.at(3).value(1, 1).toString() == QLatin1String("P02");
             },
             1},
            {"reads together, read in place",
             [&] {
                 int rows = 0;
                 const Transaction::RowsReader read = [&](rt::RowSource& r) {
                     while (r.next())
                         ++rows;
                     return true;
                 };
                 return m_t.selectMany({{kept, {Value(qint64(1))}},
                                        {QStringLiteral("SELECT IID, Code FROM T_Thing"), {}},
                                        {kept, {Value(qint64(2))}}},
                                       QList<Transaction::RowsReader>{read, read, read})
                     == 0
                     && rows == 4;
             },
             1},
            {"a unit: its first read, then its writes with the commit",
             [&] {
                 UnitOfWork unit(m_t);
                 bool ok = m_t.selectInto(kept, {Value(qint64(1))}, m_row) == 0;
                 for (int i = 0; i < 5; ++i)
                     ok = ok
                         && m_t.executeLater(QStringLiteral("INSERT INTO T_Thing (IID, Code) VALUES (?, ?)"),
                                             {Value(qint64(100 + i)), Value(QStringLiteral("W"))}, i + 1, 1)
                             == 0;
                 ok = ok
                     && m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Amount = ? WHERE IID = 1"),
                                         {Value(qint64(7))}, 6, 1)
                         == 0;
                 return unit.commit() && ok;
             },
             2},
            {"a unit's lock wait spent down",
             [&] {
                 rt::LockBudget budget(m_t);
                 QThread::msleep(300);
                 UnitOfWork unit(m_t);
                 bool ok = m_t.selectInto(kept, {Value(qint64(1))}, m_row) == 0;
                 QThread::msleep(300);
                 ok = ok && m_t.execute(QStringLiteral("UPDATE T_Thing SET Code = 'L' WHERE IID = 2")) == 0;
                 return unit.commit() && ok;
             },
             3},
            {"a unit that read nothing",
             [&] {
                 UnitOfWork unit(m_t);
                 return unit.commit();
             },
             0},
            {"a row writer's blank text at first use: the empty text, no type asked",
             [&] {
                 rt::RowWriter w(m_t, QStringLiteral("T_Thing"));
                 w.set(QStringLiteral("IID"), qint64(300)).set(QStringLiteral("Code"), QString());
                 w.set(QStringLiteral("Amount"), QStringLiteral(" "));
                 return w.insert() == 0 && m_t.commit() == 0;
             },
             2},
        };
        // The table's columns, which a row writer reads once, read before.
        QVERIFY(m_t.tableColumns(QStringLiteral("T_Thing")));
        for (const Case& c : cases) {
            const qint64 before = m_t.roundTrips();
            QVERIFY2(c.run(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), m_t.sqlErrText())));
            QVERIFY2(
                m_t.roundTrips() - before == c.trips,
                qPrintable(
                    QStringLiteral("%1: %2 round trips").arg(QLatin1String(c.name)).arg(m_t.roundTrips() - before)));
        }
        QCOMPARE(count(QStringLiteral("Code = 'W'")), 5);
        QCOMPARE(count(QStringLiteral("Code = 'L'")), 1);
        QCOMPARE(count(QStringLiteral("IID = 300 AND Code = '' AND Amount IS NULL")), 1);
    }

    // The trips a unit waits on while it holds the write lock, as the engine
    // tells them: from the trip that takes the lock to its commit or rollback.
    void lockedUnitTrips()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file has no round trips");
        const QString kept = QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ? /* kept */");
        rt::sqlengine::takeLockedUnits();
        {
            UnitOfWork unit(m_t);
            QVERIFY(m_t.selectInto(kept, {Value(qint64(1))}, m_row) == 0);
            QCOMPARE(m_t.executeLater(QStringLiteral("UPDATE T_Thing SET Amount = 1 WHERE IID = 2"), {}, 1, 1), 0);
            QVERIFY(unit.commit());
        }
        {
            UnitOfWork unit(m_t);
            QVERIFY(m_t.selectInto(kept, {Value(qint64(1))}, m_row) == 0);
            QVERIFY(m_t.selectInto(kept, {Value(qint64(2))}, m_row) == 0);
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Amount = 2 WHERE IID = 2")), 0);
            // Given up: its rollback is a trip the lock is held through too.
        }
        {
            UnitOfWork unit(m_t);
            QVERIFY(unit.commit()); // nothing sent: no lock taken
        }
        QVERIFY(m_t.selectInto(kept, {Value(qint64(1))}, m_row) == 0); // outside a unit
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(units.size(), size_t(2));
        QCOMPARE(units[0].trips, 2);
        QVERIFY2(units[0].first.startsWith(QLatin1String("SELECT Code FROM T_Thing")), qPrintable(units[0].first));
        QCOMPARE(units[1].trips, 4);
        QVERIFY(rt::sqlengine::takeLockedUnits().empty());
    }

    // A window's opening learns its reads: the next one (a new process too,
    // from the file) sends them together in one round trip, each answered
    // as the server answers it now; a read whose values came from an answer
    // that changed is not answered from what was sent ahead but goes itself.
    void openingReadsLearnt()
    {
        const QString file = m_dir.filePath(QStringLiteral("opening.json"));
        QFile::remove(file);
        rt::OpeningReads::setFile(file);
        const auto fresh = qScopeGuard([] { rt::OpeningReads::setFile(QString()); });
        struct Seen {
            QString code;
            int things = -1;
            double amount = -1;
        };
        // The code of thing 1, all things, then the amount of the thing of
        // that code: the last depends on the first.
        auto opening = [&](Seen& seen) {
            rt::OpeningReads reads(m_t, QStringLiteral("w_thing"));
            QList<Value> row;
            QCOMPARE(m_t.selectInto(QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {Value(qint64(1))}, row),
                     0);
            seen.code = row.value(0).toString();
            RowSet all;
            // Values of each kind the file keeps: a decimal, a moment.
            QCOMPARE(m_t.select(QStringLiteral("SELECT IID, Code FROM T_Thing WHERE Amount < ? AND (NDate IS NULL OR "
                                               "NDate < ?) ORDER BY IID"),
                                {Value(rt::Decimal::fromParts(10000, 2)),
                                 Value(QDateTime(QDate(2030, 1, 1), QTime(8, 0, 0, 250)))},
                                all),
                     0);
            seen.things = all.rowCount();
            QCOMPARE(
                m_t.selectInto(QStringLiteral("SELECT Amount FROM T_Thing WHERE Code = ?"), {Value(seen.code)}, row),
                0);
            seen.amount = row.value(0).toDouble();
        };
        const bool server = tarvo::test::onServer();
        Seen first, again, changed;
        qint64 at = m_t.roundTrips();
        opening(first);
        QCOMPARE(first.code, QStringLiteral("P01"));
        QCOMPARE(first.things, 2);
        QCOMPARE(first.amount, 12.5);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 3);
        QVERIFY(QFile::exists(file));

        // A new process: what it learnt is read from the file.
        rt::OpeningReads::forget();
        rt::sqlengine::forgetPostgresTypes();
        at = m_t.roundTrips();
        opening(again);
        QCOMPARE(again.code, first.code);
        QCOMPARE(again.things, first.things);
        QCOMPARE(again.amount, first.amount);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 1);

        // Another client changes thing 1's code and amount, and adds a thing.
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        QCOMPARE(other.execute(QStringLiteral("UPDATE T_Thing SET Code = 'P05', Amount = 7 WHERE IID = 1")), 0);
        QCOMPARE(other.execute(QStringLiteral("INSERT INTO T_Thing (IID, Code, Amount) VALUES (3, 'P01', 1)")), 0);
        QCOMPARE(other.commit(), 0);
        other.disconnect();
        // The amount is asked of code P05 now: not what was read for P01.
        at = m_t.roundTrips();
        opening(changed);
        QCOMPARE(changed.code, QStringLiteral("P05"));
        QCOMPARE(changed.things, 3);
        QCOMPARE(changed.amount, 7.0);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 2); // the learnt reads together, the amount by itself

        // An opening that writes first sends its reads with the write's
        // commit, answered after it; one that reads nothing sends nothing.
        at = m_t.roundTrips();
        {
            rt::OpeningReads reads(m_t, QStringLiteral("w_thing"));
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Amount = 8 WHERE IID = 1")), 0);
            QCOMPARE(m_t.commit(), 0);
            QList<Value> row;
            QCOMPARE(
                m_t.selectInto(QStringLiteral("SELECT Amount FROM T_Thing WHERE Code = ?"), {Value(changed.code)}, row),
                0);
            QCOMPARE(row.value(0).toDouble(), 8.0);
        }
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 2); // the write, its commit with the read
        at = m_t.roundTrips();
        {
            rt::OpeningReads reads(m_t, QStringLiteral("w_thing"));
        }
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 0);
    }

    // An opening on one thing among many, given the values it is opened on
    // (its key and its code): the next on another thing (a new process too,
    // from the file) sends the reads the last one made with its own values
    // in their places, in one round trip, each answered as the server
    // answers for that thing; a value not among them (the amount read)
    // stays as learnt, so that read goes by itself where it differs.
    void openingReadsOnAnotherThing()
    {
        const QString file = m_dir.filePath(QStringLiteral("another.json"));
        QFile::remove(file);
        rt::OpeningReads::setFile(file);
        const auto fresh = qScopeGuard([] { rt::OpeningReads::setFile(QString()); });
        struct Seen {
            QString code;
            qint64 others = -1;
            qint64 cheaper = -1;
        };
        auto opening = [&](qint64 iid, const QString& code, Seen& seen) {
            rt::OpeningReads reads(m_t, QStringLiteral("w_thing|one"), {Value(iid), Value(code)});
            QList<Value> row;
            QCOMPARE(
                m_t.selectInto(QStringLiteral("SELECT Code, Amount FROM T_Thing WHERE IID = ?"), {Value(iid)}, row), 0);
            seen.code = row.value(0).toString();
            const Value amount = row.value(1);
            QCOMPARE(
                m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Thing WHERE Code <> ?"), {Value(seen.code)}, row),
                0);
            seen.others = row.value(0).toLong();
            QCOMPARE(m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Thing WHERE Amount < ?"), {amount}, row), 0);
            seen.cheaper = row.value(0).toLong();
        };
        const bool server = tarvo::test::onServer();
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Thing (IID, Code, Amount) VALUES (3, 'P03', 12.50)")), 0);
        QCOMPARE(m_t.commit(), 0);
        struct Case {
            qint64 iid;
            const char* code;
            bool newProcess;
            qint64 others, cheaper, trips;
        };
        const Case cases[] = {
            {1, "P01", false, 2, 1, 3}, // learnt: each read by itself
            {3, "P03", false, 2, 1, 1}, // the same amount: all in one trip
            {2, "P02", true, 2, 0, 2},  // another amount: that read by itself
            {1, "P01", true, 2, 1, 1},
        };
        for (const Case& c : cases) {
            if (c.newProcess)
                rt::OpeningReads::forget();
            Seen seen;
            const qint64 at = m_t.roundTrips();
            opening(c.iid, QString::fromLatin1(c.code), seen);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(seen.code, QString::fromLatin1(c.code));
            QCOMPARE(seen.others, c.others);
            QCOMPARE(seen.cheaper, c.cheaper);
            if (server)
                QCOMPARE(m_t.roundTrips() - at, c.trips);
        }
    }

    // An opening whose reads come before and after a save: a later one (a
    // new process too) sends the reads before it in one round trip and those
    // after it with the save's commit, each answered as the server answers
    // then, the save's own change and another client's seen; a save that
    // rolls back leaves them to go together with the next read.
    void openingReadsAfterWrite()
    {
        const QString file = m_dir.filePath(QStringLiteral("after.json"));
        QFile::remove(file);
        rt::OpeningReads::setFile(file);
        const auto fresh = qScopeGuard([] { rt::OpeningReads::setFile(QString()); });
        const QString amountOf = QStringLiteral("SELECT Amount FROM T_Thing WHERE IID = ?");
        struct Seen {
            QString code;
            double amount = -1;
            int things = -1;
            QString layout;
        };
        // The save, in a unit of its own; saved false: rolled back.
        auto save = [&](bool saved) {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Amount = Amount + 1 WHERE IID = 1")), 0);
            if (saved)
                QVERIFY(unit.commit());
        };
        auto opening = [&](Seen& seen, bool saved) {
            rt::OpeningReads reads(m_t, QStringLiteral("w_saved"));
            QList<Value> row;
            QCOMPARE(m_t.selectInto(QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {Value(qint64(1))}, row),
                     0);
            seen.code = row.value(0).toString();
            save(saved);
            QCOMPARE(m_t.selectInto(amountOf, {Value(qint64(1))}, row), 0);
            seen.amount = row.value(0).toDouble();
            RowSet all;
            QCOMPARE(m_t.select(QStringLiteral("SELECT IID, Code FROM T_Thing ORDER BY IID"), {}, all), 0);
            seen.things = all.rowCount();
            QByteArray bytes;
            QCOMPARE(
                m_t.selectBlob(QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {Value(qint64(2))}, bytes), 0);
            seen.layout = QString::fromUtf8(bytes);
            // The same read again after the save answers as the first did.
            QCOMPARE(m_t.selectInto(amountOf, {Value(qint64(1))}, row), 0);
            QCOMPARE(row.value(0).toDouble(), seen.amount);
        };
        const bool server = tarvo::test::onServer();
        qint64 at = m_t.roundTrips();
        save(true);
        const qint64 saveTrips = m_t.roundTrips() - at;
        Seen first, later, changed, rolledBack;
        opening(first, true);
        QCOMPARE(first.amount, 14.5);
        QCOMPARE(first.layout, QStringLiteral("P02"));

        rt::OpeningReads::forget(); // a new process: from the file
        rt::sqlengine::forgetPostgresTypes();
        at = m_t.roundTrips();
        opening(later, true);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 1 + saveTrips);
        QCOMPARE(later.code, QStringLiteral("P01"));
        QCOMPARE(later.amount, 15.5);
        QCOMPARE(later.things, 2);
        QCOMPARE(later.layout, QStringLiteral("P02"));

        // Another client changes what the reads after the save find.
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        QCOMPARE(other.execute(QStringLiteral("UPDATE T_Thing SET Code = 'P07', Amount = Amount + 10 WHERE IID = 2")),
                 0);
        QCOMPARE(other.execute(QStringLiteral("INSERT INTO T_Thing (IID, Code, Amount) VALUES (3, 'P03', 1)")), 0);
        QCOMPARE(other.commit(), 0);
        other.disconnect();
        at = m_t.roundTrips();
        opening(changed, true);
        if (server)
            QCOMPARE(m_t.roundTrips() - at, 1 + saveTrips);
        QCOMPARE(changed.amount, 16.5);
        QCOMPARE(changed.things, 3);
        QCOMPARE(changed.layout, QStringLiteral("P07"));

        // Rolled back: nothing read with a commit; the reads after it in one
        // trip of their own, answered as they stand.
        at = m_t.roundTrips();
        opening(rolledBack, false);
        QCOMPARE(rolledBack.amount, 16.5);
        QCOMPARE(rolledBack.things, 3);
        QCOMPARE(rolledBack.layout, QStringLiteral("P07"));
        if (server)
            QVERIFY2(m_t.roundTrips() - at <= 2 + saveTrips, qPrintable(QString::number(m_t.roundTrips() - at)));
    }

    // A scope's setting goes with its first read and its reset with the
    // next read after it: no trip of their own. Nothing read ahead outside
    // it answers inside it, no opening learns what it read there, and a
    // connection that broke inside it is not opened again to read without it.
    void scopeTravelsWithTheReads()
    {
        if (!tarvo::test::onServer())
            QSKIP("a session's setting is a server's");
        rt::OpeningReads::setFile(QString());
        rt::OpeningReads::forget();
        const QString setting = QStringLiteral("SELECT current_setting('rt.trial', true)");
        auto seen = [&] {
            QList<Value> row;
            return m_t.selectInto(setting, {}, row) == 0 ? row.value(0).toString() : QStringLiteral("failed");
        };
        const Transaction::Query set{QStringLiteral("SELECT set_config('rt.trial', ?, false)"),
                                     {Value(QStringLiteral("in"))}};
        const Transaction::Query reset{QStringLiteral("SELECT set_config('rt.trial', '', false)"), {}};
        QVERIFY(seen().isEmpty());
        qint64 at = m_t.roundTrips();
        QString answered;
        QVERIFY(m_t.enterScope(set, [&](const QList<QByteArray>* row) {
            answered = row ? QString::fromUtf8(row->value(0)) : QStringLiteral("failed");
        }));
        QVERIFY(!m_t.enterScope(set));
        QCOMPARE(m_t.roundTrips() - at, 0);
        QCOMPARE(seen(), QStringLiteral("in"));
        QCOMPARE(answered, QStringLiteral("in"));
        QVERIFY(m_t.scopeIntact());
        m_t.leaveScope(reset);
        QVERIFY(!m_t.scopeIntact());
        QVERIFY(seen().isEmpty());
        QCOMPARE(m_t.roundTrips() - at, 2);

        {
            rt::ReadAhead ahead(m_t);
            ahead.add(setting);
            QVERIFY(ahead.send());
            QVERIFY(m_t.enterScope(set));
            QCOMPARE(seen(), QStringLiteral("in"));
            m_t.leaveScope(reset);
            QVERIFY(seen().isEmpty());
        }

        // The second opening takes nothing it read inside the scope for a
        // read outside it.
        for (int opening = 0; opening < 2; ++opening) {
            rt::OpeningReads reads(m_t, QStringLiteral("w_scoped"));
            QVERIFY(m_t.enterScope(set));
            QCOMPARE(seen(), QStringLiteral("in"));
            m_t.leaveScope(reset);
            QVERIFY(seen().isEmpty());
        }

        QList<Value> pid;
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid), 0);
        QVERIFY(m_t.enterScope(set));
        QCOMPARE(seen(), QStringLiteral("in"));
        {
            Transaction other;
            QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
            QList<Value> row;
            QCOMPARE(other.selectInto(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.value(0)}, row), 0);
            other.disconnect();
        }
        QCOMPARE(seen(), QStringLiteral("failed"));
        QCOMPARE(seen(), QStringLiteral("failed"));
        QVERIFY(!m_t.scopeIntact());
        m_t.leaveScope(reset);
        QVERIFY(seen().isEmpty());
    }

    // Inside an opening nothing answers other than the server would: not
    // another text or other values, not a read after a write (but what was
    // read after it), not a read inside a unit of work, not even one the
    // opening read before the unit; the same select twice is read once.
    void openingReadsNeverWrong()
    {
        rt::OpeningReads::setFile(QString());
        rt::OpeningReads::forget();
        const QString byId = QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?");
        const QString all = QStringLiteral("SELECT IID, Code FROM T_Thing ORDER BY IID");
        auto opening = [&] {
            rt::OpeningReads reads(m_t, QStringLiteral("w_other"));
            QList<Value> row;
            RowSet rows;
            QCOMPARE(m_t.selectInto(byId, {Value(qint64(1))}, row), 0);
            QCOMPARE(row.value(0).toString(), QStringLiteral("P01"));
            QCOMPARE(m_t.selectInto(byId, {Value(qint64(2))}, row), 0);
            QCOMPARE(row.value(0).toString(), QStringLiteral("P02"));
            QCOMPARE(m_t.selectInto(byId + QStringLiteral(" AND Amount > 100"), {Value(qint64(1))}, row), 100);
            const qint64 before = m_t.roundTrips();
            QCOMPARE(m_t.select(all, {}, rows), 0);
            QCOMPARE(m_t.select(all, {}, rows), 0);
            QCOMPARE(rows.rowCount(), 2);
            if (tarvo::test::onServer())
                QVERIFY(m_t.roundTrips() - before <= 1);
            {
                Transaction other;
                QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
                QCOMPARE(other.execute(QStringLiteral("UPDATE T_Thing SET Code = 'P22' WHERE IID = 2")), 0);
                QCOMPARE(other.commit(), 0);
                other.disconnect();
                UnitOfWork unit(m_t);
                QCOMPARE(m_t.selectInto(QStringLiteral("SELECT Amount FROM T_Thing WHERE IID = 2"), {}, row), 0);
                QCOMPARE(m_t.selectInto(byId, {Value(qint64(2))}, row), 0);
                QCOMPARE(row.value(0).toString(), QStringLiteral("P22"));
                QVERIFY(unit.commit());
            }
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Code = 'Z' WHERE IID = 1")), 0);
            QCOMPARE(m_t.commit(), 0);
            QCOMPARE(m_t.selectInto(byId, {Value(qint64(1))}, row), 0);
            QCOMPARE(row.value(0).toString(), QStringLiteral("Z"));
            QCOMPARE(m_t.select(all, {}, rows), 0);
            QCOMPARE(rows.value(1, 2).toString(), QStringLiteral("Z"));
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Code = 'P01' WHERE IID = 1")), 0);
            QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Code = 'P02' WHERE IID = 2")), 0);
            QCOMPARE(m_t.commit(), 0);
        };
        opening();
        // Learnt and sent ahead the second time: the same answers.
        const qint64 before = m_t.roundTrips();
        opening();
        if (tarvo::test::onServer()) {
            // Ahead: the three reads before the write; then the two units of
            // work and the reads after each write by themselves.
            QVERIFY(m_t.roundTrips() - before < 10);
        }
    }

    // Only plain reads are sent ahead of the code that makes them.
    void openingReadsLearnable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("learnable");
        QTest::newRow("select") << "SELECT IID FROM T_Thing WHERE Code = ?" << true;
        QTest::newRow("with") << " with x AS (SELECT 1) SELECT * FROM x" << true;
        QTest::newRow("a column named like a write") << "SELECT UpdateTime, IsDeleted FROM T_Thing" << true;
        QTest::newRow("for update") << "SELECT * FROM t_shoplogin WHERE id = ? FOR UPDATE" << false;
        QTest::newRow("for share") << "select * from T_Thing for  share" << false;
        QTest::newRow("a sequence") << "SELECT nextval('s')" << false;
        QTest::newRow("an advisory lock") << "SELECT pg_advisory_lock(1)" << false;
        QTest::newRow("a write in a with")
            << "WITH d AS (DELETE FROM T_Thing RETURNING 1) SELECT count(*) FROM d" << false;
        QTest::newRow("an update") << "UPDATE T_Thing SET Code = 'x'" << false;
        QTest::newRow("an insert") << "INSERT INTO T_Thing (IID) VALUES (9)" << false;
        QTest::newRow("a password") << "SELECT count(*) FROM T_User WHERE UserCode = ? AND UserPwd = ?" << false;
    }
    void openingReadsLearnable()
    {
        QFETCH(QString, sql);
        QFETCH(bool, learnable);
        QCOMPARE(rt::OpeningReads::learnable(sql), learnable);
    }

    // A blank for a number is no value on a server (a file keeps it as it
    // came), at the first use of a statement's text as at later ones.
    void blankIsNullAtFirstUse()
    {
        QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Thing SET Amount = ? /* blank at first use */ WHERE IID = ?"),
                             {Value(QStringLiteral("")), Value(qint64(1))}),
                 0);
        QList<RowSet> out;
        QCOMPARE(m_t.selectMany({{QStringLiteral("SELECT IID FROM T_Thing WHERE Amount = ? /* blank read */"),
                                  {Value(QStringLiteral(" "))}}},
                                out),
                 0);
        QCOMPARE(out.value(0).rowCount(), 0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(count(tarvo::test::onServer() ? QStringLiteral("IID = 1 AND Amount IS NULL")
                                               : QStringLiteral("IID = 1 AND Amount = ''")),
                 1);
        // The parameters' types are the process's: another connection's
        // first use of the text costs it one round trip.
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(m_db)), 0);
        const qint64 before = other.roundTrips();
        QCOMPARE(other.execute(QStringLiteral("UPDATE T_Thing SET Amount = ? /* blank at first use */ WHERE IID = ?"),
                               {Value(QStringLiteral("")), Value(qint64(2))}),
                 0);
        QCOMPARE(other.commit(), 0);
        if (tarvo::test::onServer())
            QCOMPARE(other.roundTrips() - before, 2); // the statement with its BEGIN and lock, the commit
        QCOMPARE(count(tarvo::test::onServer() ? QStringLiteral("IID = 2 AND Amount IS NULL")
                                               : QStringLiteral("IID = 2 AND Amount = ''")),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestRoundTrips)
#include "test_round_trips.moc"
