// A chain that ran on one server (made by scripts/start-postgres, its
// superuser named otherwise than postgres, its socket in a folder of its
// own, fsync off) moved onto two servers by the steps of the set-up's page:
// every table's rows and number sums are on both nodes as they were, and
// neither node keeps the throw-away server's settings. Skipped where
// pg_auto_failover is not installed.

#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/pg_formation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QtTest>

namespace {

const QString kChain = QStringLiteral("chain");

// Port 0 lets the system choose. The probe closes on return, which leaves the number for the
// server to bind; an empty string means that listening failed.
QString freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0) ? QString::number(probe.serverPort()) : QString();
}

// Each table of the chain, "name: rows, the sum of each number column", as
// the server's superuser reads it (every shop's rows).
QStringList figures(const rt::DataSource& s, QString* why)
{
    // The first query writes an SQL expression for each table, the second runs it. Number columns
    // a and b give their two sums joined by a comma, so a line may read "t_x 12: 340,7"; a table
    // without number columns gets an empty text. Summing as numeric keeps the result independent
    // of the order in which rows are read, which floating-point sums are not.
    rt::Transaction t;
    rt::RowSet tables;
    if (t.connect(rt::dbParmOf(s)) != 0
        || t.select(QStringLiteral(
                        "SELECT c.table_name::text, coalesce(string_agg(format('coalesce(sum(%I::numeric), 0)::text', "
                        "c.column_name), ' || '','' || ' ORDER BY c.ordinal_position) FILTER (WHERE c.data_type IN "
                        "('smallint', 'integer', 'bigint', 'numeric', 'real', 'double precision')), '''''') "
                        "FROM information_schema.columns c JOIN information_schema.tables b "
                        "ON b.table_schema = c.table_schema AND b.table_name = c.table_name "
                        "WHERE c.table_schema = 'public' AND b.table_type = 'BASE TABLE' GROUP BY 1 ORDER BY 1"),
                    {}, tables)
            != 0) {
        *why = t.sqlErrText();
        // An empty list means failure, with the reason in why. The caller checks for it before it
        // compares anything.
        return {};
    }
    QStringList out;
    for (int r = 1; r <= tables.rowCount(); ++r) {
        rt::RowSet one;
        const QString table = tables.value(r, 1).toString();
        // Both values go in with one arg() call, so a percent sign inside the generated expression
        // is not taken for a placeholder.
        if (t.select(QStringLiteral("SELECT count(*)::text || ': ' || %1 FROM public.\"%2\"")
                         .arg(tables.value(r, 2).toString(), table),
                     {}, one)
            != 0) {
            *why = t.sqlErrText();
            return {};
        }
        out << table + QLatin1Char(' ') + one.value(1, 1).toString();
    }
    t.rollback();
    return out;
}

QString setting(const rt::DataSource& s, const QString& name)
{
    // An error comes back as text in angle brackets, so a failed comparison shows its cause in
    // place of a bare mismatch.
    rt::Transaction t;
    rt::RowSet rows;
    if (t.connect(rt::dbParmOf(s)) != 0
        || t.select(QStringLiteral("SELECT current_setting(?)"), {rt::Value(name)}, rows) != 0)
        return QStringLiteral("<%1>").arg(t.sqlErrText());
    return rows.value(1, 1).toString();
}

bool asPostgres(const QStringList& args, QString* why)
{
    // The server's tools refuse to run as root, so the command runs as the postgres user. Both
    // output channels are merged so that why holds the error text too.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + args);
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *why = args.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(p.readAll());
    return false;
}

// The file's lines that match none of the patterns, and the replacements.
bool rewrite(const QString& path, const QRegularExpression& dropped, const QRegularExpression& from, const QString& to)
{
    // A line is tested against dropped as it stood, before any replacement. Callers pass (?!),
    // which matches nothing, to switch off either half.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QStringList kept;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!dropped.match(line).hasMatch())
            kept << QString(line).replace(from, to);
    f.close();
    // The same file is emptied and written again, not replaced by a new one, so it keeps its owner
    // and the server's user can still read it.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(kept.join(u'\n').toUtf8()) >= 0;
}

} // namespace

class TestChainMove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("the database server pass only (TARVO_TEST_PG)");
        if (const QString why = tarvo::test::Formation::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
        // The chain is made by running this program, so without it there is nothing to move.
        if (!QFileInfo::exists(QString::fromUtf8(TARVO_BINARY_DIR) + QStringLiteral("/bin/tarvo-dw")))
            QSKIP("tarvo-dw is not built");
    }

    void aChainOnOneServerMovesOntoTwo()
    {
        tarvo::test::Formation formation;
        QString why;
        QVERIFY2(formation.prepare(&why), qPrintable(why));
        const QString one = formation.folder() + QStringLiteral("/one");
        const QString port = freePort();
        QProcess made;
        made.start(QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/scripts/start-postgres"),
                   {QStringLiteral("start"), one, QStringLiteral("--tcp"), port});
        QVERIFY(made.waitForFinished(120000));
        QVERIFY2(made.exitCode() == 0, made.readAllStandardError().constData());
        // Covers a failure at any step before the move. Once the server is stopped or its folder
        // renamed, the pid file is no longer there and nothing is done. Immediate mode is enough
        // because the data is thrown away. Declared after the formation, the guard runs before the
        // formation is destroyed.
        const auto stopped = qScopeGuard([&] {
            if (QFileInfo::exists(one + QStringLiteral("/data/postmaster.pid")))
                QProcess::execute(QStringLiteral("runuser"),
                                  {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                   QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"), QStringLiteral("-D"),
                                   one + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
                                   QStringLiteral("stop")});
        });

        // The chain with its demo's sales, as the console makes it.
        rt::DataSource alone;
        alone.server = true;
        // A folder as host makes the client connect through the Unix socket in it, where SSL is
        // not used.
        alone.host = one;
        alone.port = port;
        alone.database = kChain;
        alone.user = QStringLiteral("tarvo_test");
        alone.sslMode = QStringLiteral("disable");
        QProcess newdb;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program's registry into the test's folder, so it does not use the one of the
        // machine's user.
        env.insert(QStringLiteral("TARVO_REGISTRY"), formation.folder() + QStringLiteral("/registry.ini"));
        newdb.setProcessEnvironment(env);
        newdb.start(QString::fromUtf8(TARVO_BINARY_DIR) + QStringLiteral("/bin/tarvo-dw"),
                    {QStringLiteral("newdb"), QStringLiteral("--server"), rt::dbParmOf(alone),
                     QStringLiteral("--chain"), QStringLiteral("--demo")});
        QVERIFY(newdb.waitForFinished(300000));
        QVERIFY2(newdb.exitCode() == 0, newdb.readAllStandardError().constData());
        const QStringList before = figures(alone, &why);
        QVERIFY2(!before.isEmpty(), qPrintable(why));
        // Guards against comparing empty tables: "t_bill 12: ..." passes and "t_bill 0: ..." does
        // not, and the space keeps other tables whose names start the same out of the match.
        QVERIFY2(before.filter(QRegularExpression("^t_bill [1-9]")).size() == 1, qPrintable(before.join('\n')));

        // The steps: the keeper's own login, the server stopped, the
        // throw-away server's settings out of what the standby copies, and
        // (tests only) every login on 127.0.0.1 trusted, as the formation's.
        rt::Transaction t;
        QCOMPARE(t.connect(rt::dbParmOf(alone)), 0);
        // Has to happen while the old server still runs, as its superuser goes by another name.
        QCOMPARE(t.executeScript(QStringLiteral("CREATE ROLE postgres SUPERUSER LOGIN")), 0);
        QCOMPARE(t.commit(), 0);
        t.disconnect();
        // Waits until the server is down, so the files are complete and at rest before they are
        // edited and moved.
        QVERIFY2(asPostgres({QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"), QStringLiteral("-D"),
                             one + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("fast"),
                             QStringLiteral("-w"), QStringLiteral("stop")},
                            &why),
                 qPrintable(why));
        // Only drops lines. The anchor spares commented ones: "fsync = off" goes, "#fsync = on"
        // stays, and the server falls back to its default.
        QVERIFY(rewrite(one + QStringLiteral("/data/postgresql.conf"),
                        QRegularExpression("^(unix_socket_directories|fsync|synchronous_commit|full_page_writes|"
                                           "listen_addresses|port)\\s*="),
                        QRegularExpression("(?!)"), QString()));
        // The reverse case: no line is dropped, and only the login method at the end of a line
        // changes.
        QVERIFY(rewrite(one + QStringLiteral("/data/pg_hba.conf"), QRegularExpression("(?!)"),
                        QRegularExpression("scram-sha-256$"), QStringLiteral("trust")));
        // The data becomes node a's folder, so this must come before the adoption. Both paths lie
        // under the formation's folder, which makes it a plain rename.
        QVERIFY(QDir().rename(one + QStringLiteral("/data"), formation.folder() + QStringLiteral("/a")));
        QVERIFY2(formation.adopt(port, &why, {}), qPrintable(why));

        for (const char* node : {"a", "b"}) {
            const rt::DataSource s = formation.one(QString::fromLatin1(node), kChain, QStringLiteral("tarvo_test"));
            const QStringList after = figures(s, &why);
            // The lists are sorted by table name, so equality covers the set of tables, their row
            // counts and their sums at once. If the read failed, the message shows its reason
            // instead.
            QVERIFY2(after == before,
                     qPrintable(QStringLiteral("%1: %2").arg(node, why.isEmpty() ? after.join('\n') : why)));
            QCOMPARE(setting(s, QStringLiteral("fsync")), QString("on"));
            QCOMPARE(setting(s, QStringLiteral("synchronous_commit")), QString("on"));
            QCOMPARE(setting(s, QStringLiteral("unix_socket_directories")), QString("/var/run/postgresql"));
        }
        // A name here means that commits on node a wait for a standby, so the pair replicates
        // synchronously.
        QVERIFY(!setting(formation.one("a", kChain, "tarvo_test"), "synchronous_standby_names").isEmpty());
    }
};

// No windows are involved, so the test runs without a display.
QTEST_GUILESS_MAIN(TestChainMove)
#include "test_chain_move.moc"
