// A database server as shops meet it: it restarts between two refreshes, a
// backend freezes in the middle of a statement, a statement runs too long,
// and clients reach it through TLS. Each test starts a server of its own.

#include "runtime/sql/data_source.h"
#include "runtime/sql/pg_nodes.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "tests/support/pg_server.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <QtEndian>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using rt::Transaction;
using rt::UnitOfWork;
using rt::Value;

namespace {

const char* kList = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80)
detail(height=80)
summary(height=0)
footer(height=0)
table(column=(type=char(10) name=code dbname="code")
 column=(type=long name=qty dbname="qty")
 retrieve="SELECT code, qty FROM t ORDER BY code")
column(name=code band=detail id=1 x="0" y="0" height="80" width="400")
column(name=qty band=detail id=2 x="420" y="0" height="80" width="400")
)dwo";

const QString kSecret = QStringLiteral("Sh0p;pw'x{y}");

QString scalar(Transaction& t, const QString& sql)
{
    QList<Value> row;
    return t.selectInto(sql, {}, row) == 0 ? row.value(0).toString() : QStringLiteral("<%1>").arg(t.sqlErrText());
}

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT

    tarvo::test::TestServer m_server;
    bool m_up = false;

    QString parm(int timeout = rt::DataSource::kDefaultStatementTimeout) const
    {
        rt::DataSource s = m_server.superuser(QStringLiteral("faults"));
        s.statementTimeout = timeout;
        return rt::dbParmOf(s);
    }

    void restartServer()
    {
        QString why;
        QVERIFY2(m_server.restart(&why), qPrintable(why));
    }

    // Ends t's backend from another connection, and waits until it is gone.
    void endBackend(Transaction& t)
    {
        const QString pid = scalar(t, "SELECT pg_backend_pid()");
        Transaction other;
        QCOMPARE(other.connect(parm()), 0);
        QCOMPARE(scalar(other, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)), QStringLiteral("1"));
        for (int i = 0; i < 500 && scalar(other, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0";
             ++i)
            QThread::msleep(10);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        bool missing = false;
        m_up = m_server.start(false, false, &why, &missing);
        if (!m_up && missing)
            QSKIP("the PostgreSQL server packages are not installed");
        QVERIFY2(m_up, qPrintable(why));
        QVERIFY2(m_server.admin(QStringLiteral("CREATE DATABASE faults"), &why), qPrintable(why));
    }

    void init()
    {
        if (!m_up)
            QSKIP("no server");
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        QCOMPARE(t.executeScript("DROP TABLE IF EXISTS t; CREATE TABLE t (code VARCHAR(10) PRIMARY KEY, qty INTEGER); "
                                 "INSERT INTO t VALUES ('a', 1), ('b', 2), ('c', 3);"),
                 0);
        QCOMPARE(t.commit(), 0);
    }

    // The second refresh after a restart works: the data window's statement
    // finds the connection gone, connects again and runs once more.
    void serverRestartedBetweenRefreshes()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        rt::DataWindow dw;
        QString error;
        QCOMPARE(dw.create(QString::fromUtf8(kList), &error), 1);
        dw.setTransObject(t);
        QCOMPARE(dw.retrieve(), 3);
        restartServer();
        QCOMPARE(dw.retrieve(), 3);
        QCOMPARE(dialogs.messages().shown().size(), 0);
        QCOMPARE(dw.getItemString(3, "code"), QStringLiteral("c"));

        // A change outside a unit, with nothing pending, too.
        restartServer();
        QCOMPARE(t.execute("UPDATE t SET qty = 7 WHERE code = 'a'"), 0);
        QCOMPARE(t.commit(), 0);
        QCOMPARE(scalar(t, "SELECT qty FROM t WHERE code = 'a'"), QStringLiteral("7"));
    }

    // A unit in flight when the server goes fails whole; the next one
    // connects again. The user reads the system's text and the reason.
    void unitInFlightFailsWhole()
    {
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        {
            UnitOfWork unit(t);
            QCOMPARE(t.execute("INSERT INTO t VALUES ('half', 1)"), 0);
            restartServer();
            QCOMPARE(t.execute("UPDATE t SET qty = 9 WHERE code = 'b'"), -1);
            QVERIFY2(t.sqlErrText().startsWith(QStringLiteral("与数据库服务器的连接已中断：")),
                     qPrintable(t.sqlErrText()));
            QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeLost);
            QVERIFY(!unit.commit());
        }
        QVERIFY(t.isConnected());
        {
            UnitOfWork unit(t);
            QCOMPARE(t.execute("UPDATE t SET qty = 4 WHERE code = 'c'"), 0);
            QVERIFY(unit.commit());
        }
        QCOMPARE(scalar(t, "SELECT count(*) FROM t WHERE code = 'half'"), QStringLiteral("0"));
        QCOMPARE(scalar(t, "SELECT qty FROM t WHERE code = 'b'"), QStringLiteral("2"));
        QCOMPARE(scalar(t, "SELECT qty FROM t WHERE code = 'c'"), QStringLiteral("4"));
    }

    // A unit whose connection broke goes no further: no statement of it
    // opens a new connection and goes on there, in a transaction of its
    // own, on what the lost one read. Each fails with the network's text
    // and touches nothing (the key column's sequence would count a try).
    void lostUnitGoesNoFurther()
    {
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        QCOMPARE(t.executeScript("DROP SEQUENCE IF EXISTS tries; CREATE SEQUENCE tries; "
                                 "ALTER TABLE t ADD COLUMN n INTEGER DEFAULT nextval('tries')"),
                 0);
        QCOMPARE(t.commit(), 0);
        {
            UnitOfWork unit(t);
            const QString proposal = scalar(t, "SELECT max(qty) + 1 FROM t");
            endBackend(t);
            QCOMPARE(t.execute("UPDATE t SET qty = qty WHERE code = 'a'"), -1);
            QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeLost);
            // Its failure unheeded, the work writes on with the old proposal.
            QCOMPARE(t.execute("INSERT INTO t (code, qty) VALUES ('a', ?)", {Value(proposal)}), -1);
            QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeLost);
            QVERIFY2(t.sqlErrText().startsWith(QStringLiteral("与数据库服务器的连接已中断：")),
                     qPrintable(t.sqlErrText()));
            QVERIFY(!unit.commit());
            QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeLost);
        }
        QCOMPARE(scalar(t, "SELECT nextval('tries')"), QStringLiteral("4"));
        QCOMPARE(scalar(t, "SELECT count(*) FROM t"), QStringLiteral("3"));
    }

    // A unit whose connection broke before its first change runs again
    // from its beginning on a new one: what it read is read again, and
    // another client's work meanwhile counts. A change that met the broken
    // connection did nothing (the server keeps nothing of a transaction it
    // lost), so it counts as none. One that broke after a change is not run
    // again.
    void lostBeforeTheFirstWriteRunsAgain_data()
    {
        QTest::addColumn<QString>("breaks");
        QTest::newRow("before the first write") << "before";
        QTest::newRow("in the first write") << "in";
        QTest::newRow("after a write") << "after";
    }
    void lostBeforeTheFirstWriteRunsAgain()
    {
        QFETCH(QString, breaks);
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        QCOMPARE(t.executeScript("CREATE UNIQUE INDEX ux_t_qty ON t (qty)"), 0);
        // The backend ends itself as the first attempt's row goes in.
        if (breaks == "in")
            QCOMPARE(
                t.executeScript("DROP SEQUENCE IF EXISTS once; CREATE SEQUENCE once; "
                                "CREATE OR REPLACE FUNCTION end_once() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                "BEGIN IF nextval('once') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                                "PERFORM pg_sleep(5); END IF; RETURN NEW; END $$; "
                                "CREATE TRIGGER end_once BEFORE INSERT ON t FOR EACH ROW WHEN (NEW.code = 'mine') "
                                "EXECUTE FUNCTION end_once()"),
                0);
        QCOMPARE(t.commit(), 0);
        Transaction other;
        other.setAutoCommit(true); // no unit: it waits for no lock of t's
        QCOMPARE(other.connect(parm()), 0);
        int attempts = 0;
        QStringList proposals;
        const bool saved = UnitOfWork::run(t, [&] {
            ++attempts;
            if (breaks == "after" && t.execute("UPDATE t SET qty = qty WHERE code = 'a'") != 0)
                return false;
            const QString proposal = scalar(t, "SELECT max(qty) + 1 FROM t");
            proposals << proposal;
            if (attempts == 1) {
                // Another client takes the proposal, and the connection breaks.
                if (other.execute("INSERT INTO t (code, qty) VALUES ('other', ?)", {Value(proposal)}) != 0)
                    return false;
                if (breaks != "in")
                    endBackend(t);
            }
            return t.execute("INSERT INTO t (code, qty) VALUES ('mine', ?)", {Value(proposal)}) == 0;
        });
        if (breaks == "after") {
            QVERIFY(!saved);
            QCOMPARE(attempts, 1);
            QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeLost);
            QVERIFY2(t.sqlErrText().startsWith(QStringLiteral("与数据库服务器的连接已中断：")),
                     qPrintable(t.sqlErrText()));
            QCOMPARE(scalar(t, "SELECT count(*) FROM t WHERE code = 'mine'"), QStringLiteral("0"));
            return;
        }
        QVERIFY2(saved, qPrintable(t.sqlErrText()));
        QCOMPARE(attempts, 2);
        QCOMPARE(proposals, QStringList({"4", "5"}));
        QCOMPARE(scalar(t, "SELECT qty FROM t WHERE code = 'mine'"), QStringLiteral("5"));
        QCOMPARE(scalar(t, "SELECT qty FROM t WHERE code = 'other'"), QStringLiteral("4"));
    }

    // A unit begun again on a new connection reads under its lock, as on
    // the first: its reads are what its checks and keys stand on. Broken
    // while idle, the unit's first trip (its reads together) finds it so;
    // broken before a write, the unit runs again whole.
    void unitRunAgainReadsUnderItsLock_data()
    {
        QTest::addColumn<QString>("breaks");
        QTest::newRow("idle, found by the first reads") << "idle";
        QTest::newRow("before the first write") << "write";
    }
    void unitRunAgainReadsUnderItsLock()
    {
        QFETCH(QString, breaks);
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        if (breaks == "idle")
            endBackend(t);
        int attempts = 0;
        QStringList held;
        const bool saved = UnitOfWork::run(t, [&] {
            ++attempts;
            QList<rt::RowSet> answers;
            if (t.selectMany({{QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                              "AND pid = pg_backend_pid() AND granted"),
                               {}},
                              {QStringLiteral("SELECT max(qty) + 1 FROM t"), {}}},
                             answers)
                != 0)
                return false;
            held << answers.at(0).value(1, 1).toString();
            if (breaks == "write" && attempts == 1)
                endBackend(t);
            return t.execute("INSERT INTO t (code, qty) VALUES ('mine', ?)", {answers.at(1).value(1, 1)}) == 0;
        });
        QVERIFY2(saved, qPrintable(t.sqlErrText()));
        QCOMPARE(held, breaks == "idle" ? QStringList{"1"} : QStringList({"1", "1"}));
        QCOMPARE(scalar(t, "SELECT qty FROM t WHERE code = 'mine'"), QStringLiteral("4"));
    }

    // Work pending outside a unit goes with the connection: the statement
    // that finds it gone is not run again, and the commit says it saved nothing.
    void pendingWorkIsNotReportedSaved()
    {
        Transaction t;
        QCOMPARE(t.connect(parm()), 0);
        QCOMPARE(t.execute("UPDATE t SET qty = 8 WHERE code = 'a'"), 0);
        restartServer();
        QCOMPARE(t.execute("UPDATE t SET qty = 8 WHERE code = 'b'"), -1);
        QCOMPARE(t.commit(), -1);
        QVERIFY2(t.sqlErrText().contains(QStringLiteral("没有保存")), qPrintable(t.sqlErrText()));
        QCOMPARE(scalar(t, "SELECT sum(qty) FROM t"), QStringLiteral("6"));
    }

    // A backend stopped in the middle of a statement: the statement ends
    // a little after the time-out with the system's text, the window still
    // answers, and its next refresh works on a new connection.
    void frozenBackendEndsWithinTheTimeout()
    {
        tarvo::test::ScriptedDialogs dialogs;
        const int timeout = 2;
        Transaction t;
        QCOMPARE(t.connect(parm(timeout)), 0);
        rt::DataWindow dw;
        QString error;
        QCOMPARE(dw.create(QString::fromUtf8(kList), &error), 1);
        dw.setTransObject(t);
        dw.resize(300, 200);
        dw.show();
        QCOMPARE(dw.retrieve(), 3);
        const pid_t backend = pid_t(scalar(t, "SELECT pg_backend_pid()").toLongLong());
        QVERIFY(backend > 0);
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        struct Resume {
            pid_t pid;
            ~Resume() { ::kill(pid, SIGCONT); }
        } resume{backend};

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(dw.retrieve(), -1);
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= timeout * 1000 && took < timeout * 1000 + 10000, qPrintable(QString::number(took)));
        QCOMPARE(dialogs.messages().shown().size(), 1);
        const QString shown = dialogs.messages().shown().first().text;
        QVERIFY2(shown.contains(QStringLiteral("没有答复")), qPrintable(shown));

        // Still answering: events run, it paints, and it refreshes anew.
        QApplication::processEvents();
        QVERIFY(!dw.grab().isNull());
        QCOMPARE(dw.retrieve(), 3);
        QVERIFY(scalar(t, "SELECT pg_backend_pid()").toLongLong() != backend);
    }

    // A unit whose backend stops answering: its first statement fails with
    // the time-out, and nothing more of the unit runs, on a new connection
    // least of all (there it would read outside its transaction and lock).
    void frozenUnitGoesNoFurther_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::newRow("a table's columns asked (one the set-up did not read)") << true;
        QTest::newRow("a read") << false;
    }
    void frozenUnitGoesNoFurther()
    {
        QFETCH(bool, columns);
        Transaction t;
        QCOMPARE(t.connect(parm(2)), 0);
        const pid_t backend = pid_t(scalar(t, "SELECT pg_backend_pid()").toLongLong());
        QVERIFY(backend > 0);
        {
            UnitOfWork unit(t);
            QCOMPARE(::kill(backend, SIGSTOP), 0);
            struct Resume {
                pid_t pid;
                ~Resume() { ::kill(pid, SIGCONT); }
            } resume{backend};
            // The set-up read the tables there were: one made since is asked.
            if (columns)
                QVERIFY(!t.tableColumns(QStringLiteral("t_made_since")));
            else
                QCOMPARE(scalar(t, "SELECT count(*) FROM t").left(1), QStringLiteral("<"));
            QCOMPARE(t.sqlCode(), -1);
            QVERIFY2(t.sqlErrText().contains(QStringLiteral("没有答复")), qPrintable(t.sqlErrText()));
            QCOMPARE(t.execute("INSERT INTO t (code, qty) VALUES ('mine', 9)"), -1);
            QVERIFY(!unit.commit());
        }
        QCOMPARE(scalar(t, "SELECT count(*) FROM t WHERE code = 'mine'"), QStringLiteral("0"));
        QVERIFY(scalar(t, "SELECT pg_backend_pid()").toLongLong() != backend);
    }

    // A statement larger than the server's socket takes, sent to a backend
    // stopped before it reads it: the send waits no longer than an
    // answer's wait; the next statement, as large, goes through whole on a
    // new connection.
    void frozenBackendEndsALargeSendWithinTheTimeout()
    {
        const int timeout = 2;
        Transaction t;
        QCOMPARE(t.connect(parm(timeout)), 0);
        const QString large(8 * 1024 * 1024, QLatin1Char('x'));
        const QString sql = QStringLiteral("SELECT length(?)");
        QList<Value> row;
        QCOMPARE(t.selectInto(sql, {Value(QStringLiteral("x"))}, row), 0);
        const pid_t backend = pid_t(scalar(t, "SELECT pg_backend_pid()").toLongLong());
        QVERIFY(backend > 0);
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        // A send without an end would hold the test: the backend goes on by
        // itself well after the deadline.
        std::thread resume([backend] {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            ::kill(backend, SIGCONT);
        });
        QElapsedTimer clock;
        clock.start();
        const int rc = t.selectInto(sql, {Value(large)}, row);
        const qint64 took = clock.elapsed();
        ::kill(backend, SIGCONT);
        resume.detach();
        QCOMPARE(rc, -1);
        QVERIFY2(took >= timeout * 1000 && took < timeout * 1000 + 10000, qPrintable(QString::number(took)));
        QVERIFY2(t.sqlErrText().contains(QStringLiteral("没有答复")), qPrintable(t.sqlErrText()));
        QCOMPARE(t.selectInto(sql, {Value(large)}, row), 0);
        QCOMPARE(qsizetype(row.value(0).toLong()), large.size());
        QVERIFY(scalar(t, "SELECT pg_backend_pid()").toLongLong() != backend);
    }

    // A pair whose node hangs (its backend stopped, its kernel still taking
    // what is sent) while a statement larger than its socket takes is being
    // sent: the send, as an answer's wait, tries the other node 5 s into it
    // and leaves the hung one as soon as that node takes writes, long
    // before the statement's deadline, and the statement runs there. Both
    // nodes are one server here, named once by name and once by address.
    void hungNodeIsLeftDuringALargeSend()
    {
        static tarvo::test::TestServer server;
        QString why;
        QVERIFY2(server.start(true, true, &why)
                     && server.admin(QStringLiteral("CREATE ROLE sender LOGIN PASSWORD 'Send3r-pw'"), &why)
                     && server.admin(QStringLiteral("CREATE DATABASE sender OWNER sender"), &why),
                 qPrintable(why));
        rt::DataSource s = server.overTcp(QStringLiteral("localhost"), "sender", "sender", "Send3r-pw", "require");
        s.host = QStringLiteral("localhost,127.0.0.1");
        s.port = s.port + QLatin1Char(',') + s.port;
        s.statementTimeout = 60;
        Transaction t;
        QVERIFY2(t.connect(rt::dbParmOf(s)) == 0, qPrintable(t.sqlErrText()));
        const pid_t backend = pid_t(scalar(t, "SELECT pg_backend_pid()").toLongLong());
        QVERIFY(backend > 0);
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        struct Resume {
            pid_t pid;
            ~Resume() { ::kill(pid, SIGCONT); }
        } resume{backend};
        const QString large(64 * 1024 * 1024, QLatin1Char('x'));
        QElapsedTimer clock;
        clock.start();
        QList<Value> row;
        const int rc = t.selectInto(QStringLiteral("SELECT length(?)"), {Value(large)}, row);
        const qint64 took = clock.elapsed();
        // Outside a unit the statement runs once more, on the other node.
        QVERIFY2(rc == 0, qPrintable(t.sqlErrText()));
        QCOMPARE(qsizetype(row.value(0).toLong()), large.size());
        QVERIFY2(took >= 5000 && took < 20000, qPrintable(QString::number(took)));
        QVERIFY(scalar(t, "SELECT pg_backend_pid()").toLongLong() != backend);
        QCOMPARE(scalar(t, "SELECT inet_server_addr()"), QStringLiteral("127.0.0.1"));
    }

    // The end of a wait on the server says what happened in the user's
    // words, the server's own text after them: a backend that stopped
    // answering, one that ended mid-statement, a server that refuses the
    // new connection a read asks for.
    void waitEndsSayingWhatHappened_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("detail");
        QTest::newRow("frozen") << "frozen"
                                << "数据库服务器没有答复："
                                << "";
        QTest::newRow("ended") << "ended"
                               << "与数据库服务器的连接已中断："
                               << "terminating connection";
        QTest::newRow("refused") << "refused"
                                 << "没有连上数据库服务器："
                                 << "not currently accepting connections";
    }

    void waitEndsSayingWhatHappened()
    {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        QFETCH(QString, detail);
        Transaction t;
        QCOMPARE(t.connect(parm(1)), 0);
        const pid_t backend = pid_t(scalar(t, "SELECT pg_backend_pid()").toLongLong());
        QVERIFY(backend > 0);
        int rc = 0;
        if (fault == u"frozen") {
            QCOMPARE(::kill(backend, SIGSTOP), 0);
            rc = t.execute("UPDATE t SET qty = qty + 1 WHERE code = 'a'");
            ::kill(backend, SIGCONT);
        } else if (fault == u"ended") {
            rc = t.execute("UPDATE t SET qty = 1 WHERE pg_terminate_backend(pg_backend_pid())");
        } else {
            endBackend(t);
            QString why;
            QVERIFY2(m_server.admin(QStringLiteral("ALTER DATABASE faults ALLOW_CONNECTIONS false"), &why),
                     qPrintable(why));
            QList<Value> row;
            rc = t.selectInto(QStringLiteral("SELECT qty FROM t WHERE code = 'a'"), {}, row);
            QVERIFY2(m_server.admin(QStringLiteral("ALTER DATABASE faults ALLOW_CONNECTIONS true"), &why),
                     qPrintable(why));
        }
        QCOMPARE(rc, -1);
        const QString text = t.sqlErrText();
        QVERIFY2(text.startsWith(said) && text.size() > said.size() + 2 && text.contains(detail), qPrintable(text));
    }

    // A commit that waits for a synchronous standby that never answers is
    // given up at the engine's deadline, never cancelled: a cancelled one
    // answers "COMMIT" (with a warning alone) for a transaction no standby
    // holds. The unit is not said stored; the standby let go, the commit
    // completes, and the row is there once, for a save's retry to find by
    // its key.
    void commitWaitingForTheStandbyIsNeverCancelled()
    {
        auto setting = [this](const QString& sql) {
            QString why;
            QVERIFY2(m_server.admin(sql, &why), qPrintable(why));
            QVERIFY2(m_server.admin(QStringLiteral("SELECT pg_reload_conf()"), &why), qPrintable(why));
        };
        setting("ALTER SYSTEM SET synchronous_commit = on");
        setting("ALTER SYSTEM SET synchronous_standby_names = 'nobody'");
        struct Reset {
            const tarvo::test::TestServer& server;
            ~Reset()
            {
                server.admin(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
                server.admin(QStringLiteral("ALTER SYSTEM RESET synchronous_commit"));
                server.admin(QStringLiteral("SELECT pg_reload_conf()"));
            }
        } reset{m_server};
        const int timeout = 1;
        Transaction t;
        QCOMPARE(t.connect(parm(timeout)), 0);
        QElapsedTimer clock;
        clock.start();
        {
            UnitOfWork unit(t);
            QCOMPARE(t.execute("INSERT INTO t (code, qty) VALUES ('waited', 1)"), 0);
            QVERIFY(!unit.commit());
        }
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= timeout * 1000 + 2000 && took < timeout * 1000 + 10000, qPrintable(QString::number(took)));
        QVERIFY2(t.sqlErrText().contains(QStringLiteral("没有答复")), qPrintable(t.sqlErrText()));

        setting("ALTER SYSTEM RESET synchronous_standby_names");
        Transaction other;
        QCOMPARE(other.connect(parm()), 0);
        QString count;
        for (int i = 0; i < 500 && (count = scalar(other, "SELECT count(*) FROM t WHERE code = 'waited'")) != "1"; ++i)
            QThread::msleep(10);
        QCOMPARE(count, QStringLiteral("1"));
        QCOMPARE(other.execute("DELETE FROM t WHERE code = 'waited'"), 0);
        QCOMPARE(other.commit(), 0);
    }

    // A pair whose first node takes the call and never answers: the first
    // connect waits that node's connect_timeout and goes on to the other,
    // the interface told of the wait all along as of a statement's (its
    // windows repaint: a till reconnecting does not freeze); the
    // connections after it try the node that answered first, at once.
    void pairTriesTheNodeThatAnsweredFirst()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        rt::DataSource s = m_server.superuser(QStringLiteral("faults"));
        s.host = QStringLiteral("127.0.0.1,") + s.host;
        s.port = QString::number(silent.serverPort()) + QLatin1Char(',') + (s.port.isEmpty() ? "5432" : s.port);
        static int longestTold = 0;
        longestTold = 0;
        rt::setServerWaitSignal([](bool waiting, int waited) {
            if (waiting)
                longestTold = std::max(longestTold, waited);
            return waiting ? 100 : -1;
        });
        QElapsedTimer clock;
        clock.start();
        Transaction t;
        const int connected = t.connect(rt::dbParmOf(s));
        rt::setServerWaitSignal(nullptr);
        QCOMPARE(connected, 0);
        const qint64 first = clock.elapsed();
        QVERIFY2(first >= rt::kPairTimeouts.connectSeconds * 1000 - 500, qPrintable(QString::number(first)));
        QVERIFY2(longestTold >= rt::kPairTimeouts.connectSeconds * 1000 - 700,
                 qPrintable(QString::number(longestTold)));
        QCOMPARE(scalar(t, "SELECT count(*) FROM t"), QStringLiteral("3"));
        for (int i = 0; i < 2; ++i) {
            clock.restart();
            Transaction again;
            QCOMPARE(again.connect(rt::dbParmOf(s)), 0);
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(scalar(again, "SELECT count(*) FROM t"), QStringLiteral("3"));
        }
    }

    // A pair whose first node takes the call and refuses the session: a
    // server starting up (or shutting down) says so, a relay whose server
    // is gone closes it. libpq tries no further host after that; the
    // connect goes on to the other node, and that node is tried first after.
    void nodeThatRefusesTheSessionIsPassed_data()
    {
        QTest::addColumn<bool>("says");
        QTest::newRow("starting up") << true;
        QTest::newRow("closed") << false;
    }
    void nodeThatRefusesTheSessionIsPassed()
    {
        QFETCH(bool, says);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener, 8) == 0
                && ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0);
        std::atomic<int> calls{0};
        std::thread refusing([&] {
            for (int c; (c = ::accept(listener, nullptr, nullptr)) >= 0; ::close(c)) {
                ++calls;
                char packet[512];
                // Its TLS request declined, then the start-up packet answered.
                for (qsizetype n; says && (n = ::read(c, packet, sizeof packet)) > 0;) {
                    if (n == 8 && packet[4] == 0x04 && packet[5] == char(0xd2)) {
                        [[maybe_unused]] const ssize_t w = ::write(c, "N", 1);
                        continue;
                    }
                    const QByteArray fields =
                        QByteArrayLiteral("SFATAL\0VFATAL\0C57P03\0Mthe database system is starting up\0\0");
                    QByteArray e("E");
                    const quint32 size = qToBigEndian(quint32(fields.size() + 4));
                    e.append(reinterpret_cast<const char*>(&size), 4).append(fields);
                    [[maybe_unused]] const ssize_t w = ::write(c, e.constData(), size_t(e.size()));
                    break;
                }
            }
        });
        rt::DataSource s = m_server.superuser(QStringLiteral("faults"));
        const QString port = s.port.isEmpty() ? QStringLiteral("5432") : s.port;
        const QString refuser = QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port));
        s.host = QStringLiteral("127.0.0.1,") + s.host;
        s.port = QString::number(ntohs(a.sin_port)) + QLatin1Char(',') + port;
        const QStringList nodes{refuser, m_server.superuser(QString()).host + QLatin1Char(':') + port};
        Transaction t;
        const int connected = t.connect(rt::dbParmOf(s));
        const QString said = t.sqlErrText();
        const QStringList order = rt::sqlengine::pg::orderedNodes(nodes);
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        refusing.join();
        QVERIFY2(connected == 0, qPrintable(said));
        QCOMPARE(calls.load(), 1);
        QCOMPARE(scalar(t, "SELECT count(*) FROM t"), QStringLiteral("3"));
        QCOMPARE(order, (QStringList{nodes.at(1), nodes.at(0)}));
    }

    // A node whose backend leaves an answer past the deadline (one that
    // takes connections and commits nothing would) goes last: the next
    // connection tries the other first. Here both name one server, its
    // socket folder spelt two ways.
    void nodeThatTimedOutGoesLast()
    {
        rt::DataSource s = m_server.superuser(QStringLiteral("faults"));
        const QString port = s.port.isEmpty() ? QStringLiteral("5432") : s.port;
        const QStringList nodes{s.host + ":" + port, s.host + "/.:" + port};
        s.host = s.host + "," + s.host + "/.";
        s.port = port;
        s.statementTimeout = 1;
        Transaction t;
        QCOMPARE(t.connect(rt::dbParmOf(s)), 0);
        QCOMPARE(rt::sqlengine::pg::orderedNodes(nodes), nodes);
        const pid_t backend = pid_t(scalar(t, "SELECT pg_backend_pid()").toLongLong());
        QVERIFY(backend > 0);
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        QCOMPARE(scalar(t, "SELECT count(*) FROM t").left(1), QStringLiteral("<"));
        ::kill(backend, SIGCONT);
        QCOMPARE(rt::sqlengine::pg::orderedNodes(nodes), (QStringList{nodes.at(1), nodes.at(0)}));
        // The other answers, and stays first.
        QCOMPARE(scalar(t, "SELECT count(*) FROM t"), QStringLiteral("3"));
        QCOMPARE(rt::sqlengine::pg::orderedNodes(nodes), (QStringList{nodes.at(1), nodes.at(0)}));
    }

    // A connection left idle past its wait for an answer: the next
    // statements are answered as usual, on the same connection.
    void idlePastTheWaitAnswersOn()
    {
        Transaction t;
        QCOMPARE(t.connect(parm(1)), 0);
        const QString pid = scalar(t, "SELECT pg_backend_pid()");
        QThread::sleep(4); // the wait is the time-out and 2 s
        QCOMPARE(scalar(t, "SELECT sum(qty) FROM t"), QStringLiteral("6"));
        QCOMPARE(scalar(t, "SELECT count(*) FROM t"), QStringLiteral("3"));
        QCOMPARE(scalar(t, "SELECT pg_backend_pid()"), pid);
    }

    // The server's own time-out ends a long statement; the connection stays.
    void longStatementTimesOut()
    {
        Transaction t;
        QCOMPARE(t.connect(parm(1)), 0);
        const QString pid = scalar(t, "SELECT pg_backend_pid()");
        QCOMPARE(t.execute("SELECT pg_sleep(4)"), -1);
        QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeInterrupted);
        QVERIFY2(t.sqlErrText().contains(QStringLiteral("超过 1 秒")), qPrintable(t.sqlErrText()));
        QCOMPARE(scalar(t, "SELECT pg_backend_pid()"), pid);
    }

    // TLS on the server's port: required, verified against the authority by
    // host name, and refused with the reason for a name the certificate
    // does not carry. No text shows the password.
    void tls_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ssl"); // "t"/"f", or the reason the connect fails with
        QTest::newRow("require") << "require"
                                 << "127.0.0.1" << kSecret << "t";
        QTest::newRow("verify-full, good host") << "verify-full"
                                                << "localhost" << kSecret << "t";
        QTest::newRow("verify-full, wrong host")
            << "verify-full"
            << "127.0.0.1" << kSecret << "127.0.0.1:PORT 服务器证书上的名字与这台服务器不符";
        // The server takes passwords over TLS only.
        QTest::newRow("disable") << "disable"
                                 << "127.0.0.1" << kSecret << "no encryption";
        QTest::newRow("wrong password") << "require"
                                        << "127.0.0.1"
                                        << "Sh0p;pw'y"
                                        << "password authentication";
    }
    void tls()
    {
        QFETCH(QString, mode);
        QFETCH(QString, host);
        QFETCH(QString, password);
        QFETCH(QString, ssl);
        tarvo::test::TestServer* server = tlsServer();
        QVERIFY(server);
        const rt::DataSource source = server->overTcp(host, "shop", "shop", password, mode);
        // Also as a person writes it: braces round the password, its quote
        // as it is, the TLS keys after it.
        QString byHand = "ConnectString='Driver=PostgreSQL;Server=" + host + ";Port=" + source.port
            + ";Database=shop;UID=shop;PWD=" + rt::connectStringValue(password) + ";SslMode=" + mode;
        if (!source.sslRootCert.isEmpty())
            byHand += ";SslRootCert=" + source.sslRootCert;
        byHand += "'";
        ssl.replace("PORT", source.port);
        for (const QString& parm : {rt::dbParmOf(source), byHand}) {
            Transaction t;
            const int rc = t.connect(parm);
            if (ssl.size() > 1) {
                QCOMPARE(rc, -1);
                QVERIFY2(t.sqlErrText().contains(ssl), qPrintable(t.sqlErrText()));
                QVERIFY(!t.sqlErrText().contains(password));
                QVERIFY(!t.isConnected());
                // One attempt, with TLS: an attempt again without it would
                // be the reason told (the server's last word for the node),
                // "no encryption". The server named once, in the system's
                // words.
                QVERIFY2(
                    t.sqlErrText().startsWith(QStringLiteral("没有连上数据库服务器：127.0.0.1:%1 ").arg(source.port))
                        && t.sqlErrText().count("127.0.0.1:") == 1 && !t.sqlErrText().contains("connection to server"),
                    qPrintable(t.sqlErrText()));
                continue;
            }
            QVERIFY2(rc == 0, qPrintable(t.sqlErrText()));
            QCOMPARE(scalar(t, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), ssl == "t" ? "1" : "0");
        }
    }

    // A pair whose reachable server shows a certificate made out to another
    // name (a standby promoted under a name its certificate lacks): each
    // node once, in the system's words, none of libpq's English.
    void tlsOnAPairInOwnWords()
    {
        tarvo::test::TestServer* server = tlsServer();
        QVERIFY(server);
        QString dead;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
            dead = QString::number(closed.serverPort());
        }
        rt::DataSource source = server->overTcp("127.0.0.1", "shop", "shop", kSecret, "verify-full");
        const QString port = source.port;
        source.host = QStringLiteral("127.0.0.1,127.0.0.1");
        source.port = dead + u',' + port;
        Transaction t;
        QCOMPARE(t.connect(rt::dbParmOf(source)), -1);
        QVERIFY2(t.sqlErrText().contains(QStringLiteral("没有连上数据库服务器：127.0.0.1:%1 拒绝连接；127.0.0.1:%2 "
                                                        "服务器证书上的名字与这台服务器不符")
                                             .arg(dead, port)),
                 qPrintable(t.sqlErrText()));
        QVERIFY2(!t.sqlErrText().contains(QStringLiteral("connection to server")), qPrintable(t.sqlErrText()));
    }

private:
    // A server on TLS, its certificate for "localhost", with the login
    // "shop"; null when it could not start.
    static tarvo::test::TestServer* tlsServer()
    {
        static tarvo::test::TestServer server;
        static bool up = [] {
            QString why;
            QString quoted = kSecret;
            quoted.replace('\'', "''");
            const bool ok = server.start(true, true, &why)
                && server.admin(QStringLiteral("CREATE ROLE shop LOGIN PASSWORD '%1'").arg(quoted), &why)
                && server.admin(QStringLiteral("CREATE DATABASE shop OWNER shop"), &why);
            if (!ok)
                qWarning().noquote() << "TLS server:" << why;
            return ok;
        }();
        return up ? &server : nullptr;
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestServerFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_faults.moc"
