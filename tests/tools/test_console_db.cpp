// The console's --db: every command takes a file or a connect string
// through one function, and no failure shows a password.

#include "runtime/core/registry.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The passwords in these tests begin with this text, so one search for its start finds any of
// them, even one cut off at a special character.
const QString kSecret = QStringLiteral("s3cret-Pa55");

QString tool() { return QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw"; }

struct Run {
    // Stays -1 when the program did not start, crashed or ran out of time. Tests of a failure ask
    // for a code above 0, so none of these passes for a reported error.
    int code = -1;
    QString out, err;
};

Run run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool(), args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The commands that take --db, with DB and FILE to fill in.
QList<QPair<QString, QStringList>> commands(const QString& out)
{
    // An absolute path, because the tests make a temporary folder the current one before the
    // program starts.
    const QString layout = tarvo::test::sourcePath("client/layouts/dw_lang.dwo");
    return {
        {"sql", {"sql", "--db", "DB", "SELECT count(*) FROM T_Sys_Option"}},
        {"number", {"number", "--db", "DB", "--kind", "delivery", "--date", "2024-03-05"}},
        {"eval", {"eval", "1 + 2", "--db", "DB"}},
        {"eval with layout", {"eval", "rowcount()", "--layout", layout, "--db", "DB"}},
        {"retrieve", {"retrieve", "--layout", layout, "--db", "DB"}},
        {"saveas", {"saveas", "--layout", layout, "--db", "DB", "--type", "csv", "--out", out + "/x.csv"}},
        {"render", {"render", "--layout", layout, "--db", "DB", "--pdf", out + "/x.pdf"}},
        {"shot", {"shot", "--layout", layout, "--db", "DB", "--png", out + "/x.png"}},
        {"print", {"print", "--db", "DB", "--note", "XS-none"}},
    };
}

QStringList with(QStringList args, const QString& db)
{
    // Anchored and with case, so only the argument that is exactly DB is replaced; "--db" and the
    // text of a statement stay.
    args.replaceInStrings(QRegularExpression("^DB$"), db);
    return args;
}

} // namespace

// Runs the built console program as a child process and judges it by its exit code and its two
// output streams. The child inherits the current folder and the environment, so a ProgramFolder
// made in a test gives it the same registry file the test writes to. Most tests take their cases
// from the _data function of the same name.
class TestConsoleDb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every test of the class.
        if (!QFileInfo::exists(tool()))
            QSKIP("tarvo-dw is not built");
    }

    // A server that cannot be reached: every command fails, says why with
    // the password as ***, and nothing it prints holds the password, given
    // in the connect string or in PGPASSWORD.
    void failingConnectShowsNoPassword_data()
    {
        QTest::addColumn<QStringList>("args");
        QTemporaryDir scratch;
        // A server name starting with a slash is a folder of Unix sockets to PostgreSQL's client
        // library, so the connect fails without any network. The password holds a semicolon, which
        // would end a plain value in a connect string; connectStringValue writes it as a value.
        const QString db = rt::dbParmOf("Driver=PostgreSQL;Server=/nonexistent-socket-folder;Port=5432;"
                                        "Database=shop;UID=shop;PWD="
                                        + rt::connectStringValue(kSecret + ";x"));
        for (const auto& [name, args] : commands(QDir::tempPath()))
            QTest::newRow(qPrintable(name)) << with(args, db);
    }
    void failingConnectShowsNoPassword()
    {
        QFETCH(QStringList, args);
        // Made before the environment is copied, so that the copy holds this folder's
        // TARVO_REGISTRY.
        tarvo::test::ProgramFolder folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Differs from the password in the connect string but starts alike, so the search below
        // covers both sources.
        env.insert("PGPASSWORD", kSecret + "-env");
        const Run r = run(args, env);
        QVERIFY2(r.code > 0, qPrintable(r.err));
        // The reason has to be on the error stream, while the password is looked for on both
        // streams.
        QVERIFY2(r.err.contains("cannot connect to ") && r.err.contains("PWD=***"), qPrintable(r.err));
        QVERIFY2(r.err.contains("/nonexistent-socket-folder"), qPrintable(r.err));
        QVERIFY(!r.out.contains("s3cret") && !r.err.contains("s3cret"));
    }

    // A failure names the settings the connect was tried with, as the
    // reader took them: a data source's own keys, the TLS keys after a
    // password written in braces with a quote in it.
    void failureShowsTheSettingsUsed_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QStringList>("shown");
        // The string names only the source and the user; server, database and SslMode can be shown
        // only if they were read from the registry entry the test writes.
        QTest::newRow("data source") << "ConnectString='DSN=shopdsn;UID=shop'"
                                     << QStringList{"Server=/nonexistent-socket-folder", "Database=shop", "UID=shop",
                                                    "SslMode=require"};
        // The quote within the braces must not end the quoted ConnectString. If it did, the TLS
        // keys after the password would be lost; expected is PWD=*** followed by both keys and the
        // closing quote.
        QTest::newRow("quote in a braced password")
            << "ConnectString='Driver=PostgreSQL;Server=/nonexistent-socket-folder;Database=shop;PWD={" + kSecret
                + "'x};SslMode=verify-full;SslRootCert=ca.crt'"
            << QStringList{"PWD=***;SslMode=verify-full;SslRootCert=ca.crt'"};
    }
    void failureShowsTheSettingsUsed()
    {
        QFETCH(QString, db);
        QFETCH(QStringList, shown);
        tarvo::test::ProgramFolder folder;
        using V = rt::RegistryValue;
        // Goes into the registry file of the temporary folder, where the child finds it through
        // TARVO_REGISTRY; the user's own data sources are not touched.
        rt::Registry::user().setValues(rt::dataSourceKey("shopdsn"),
                                       {V::string("Driver", "PostgreSQL"),
                                        V::string("Server", "/nonexistent-socket-folder"),
                                        V::string("Database", "shop"), V::string("SslMode", "require")});
        const Run r = run({"sql", "--db", db, "SELECT 1"});
        QVERIFY2(r.code > 0, qPrintable(r.err));
        for (const QString& part : shown)
            QVERIFY2(r.err.contains(part), qPrintable(part + " in " + r.err));
        QVERIFY(!r.out.contains("s3cret") && !r.err.contains("s3cret"));
    }

    // A connect string works wherever a file does: a file named by one, or
    // the tests' server.
    void connectStringEverywhere_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected"); // a part of stdout
        // The condition is false for every row, so the count is 0 whatever a fresh database holds.
        // A result prints as a line of column names and then a line for each row.
        QTest::newRow("sql") << QStringList{"sql", "--db", "DB", "SELECT count(*) AS n FROM T_Sys_Option WHERE 1 = 0"}
                             << "n\n0\n";
        // Only the date within the number is checked, as 2024-03-05 appears in it as 20240305.
        QTest::newRow("number") << QStringList{"number", "--db", "DB", "--kind", "delivery", "--date", "2024-03-05"}
                                << "20240305";
        QTest::newRow("eval") << QStringList{"eval", "1 + 2", "--db", "DB"} << "3\n";
    }
    void connectStringEverywhere()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        tarvo::test::ProgramFolder folder;
        const QString file = folder.filePath("Database/Database.mdb");
        QVERIFY(tarvo::test::freshDatabase(file, true));
        // On the server the same path leads to the database through databaseParm; otherwise it is
        // named as the file in DBQ.
        const QString db = tarvo::test::onServer() ? tarvo::test::databaseParm(file) : rt::dbParmOf("DBQ=" + file);
        const Run r = run(with(args, db));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(expected), qPrintable(r.out));
    }

    // sql runs its statement once, on a file as on a server: what it
    // prints and what the table holds afterwards. t1 starts with one row.
    void statementRunsOnce_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("check"); // a query of one value afterwards
        QTest::addColumn<QString>("value");
        // Run twice, this would leave 3 rows instead of 2.
        QTest::newRow("insert") << "INSERT INTO t1 VALUES (2)"
                                << "SQLCode=0\nSQLNRows=1\n"
                                << "SELECT count(*) FROM t1"
                                << "2";
        QTest::newRow("insert of two rows") << "INSERT INTO t1 VALUES (2), (3)"
                                            << "SQLCode=0\nSQLNRows=2\n"
                                            << "SELECT count(*) FROM t1"
                                            << "3";
        // Adding to the old value shows a second run: 1 becomes 2 once, but 3 twice.
        QTest::newRow("update") << "UPDATE t1 SET a = a + 1"
                                << "SQLCode=0\nSQLNRows=1\n"
                                << "SELECT a FROM t1"
                                << "2";
        // Here the table is empty after one run or two, so the printed lines tell: a second run
        // would find no row to delete.
        QTest::newRow("delete") << "DELETE FROM t1 WHERE a = 1"
                                << "SQLCode=0\nSQLNRows=1\n"
                                << "SELECT count(*) FROM t1"
                                << "0";
        // A statement that meets no row prints 100, yet the program still has to exit with 0.
        QTest::newRow("update of none") << "UPDATE t1 SET a = 5 WHERE a = 9"
                                        << "SQLCode=100\nSQLNRows=0\n"
                                        << "SELECT a FROM t1"
                                        << "1";
        // No rows are counted here either, but the code is 0, unlike an update that meets none.
        QTest::newRow("create table") << "CREATE TABLE t2 (b INTEGER)"
                                      << "SQLCode=0\nSQLNRows=0\n"
                                      << "SELECT count(*) FROM t2"
                                      << "0";
        // RETURNING makes the insert give a result, so its rows are printed in place of the
        // SQLCode lines. The count afterwards shows that it also stored its row, and once.
        QTest::newRow("insert returning") << "INSERT INTO t1 VALUES (7) RETURNING a"
                                          << "a\n7\n"
                                          << "SELECT count(*) FROM t1"
                                          << "2";
        QTest::newRow("select") << "SELECT a FROM t1"
                                << "a\n1\n"
                                << "SELECT count(*) FROM t1"
                                << "1";
    }
    void statementRunsOnce()
    {
        QFETCH(QString, statement);
        QFETCH(QString, printed);
        QFETCH(QString, check);
        QFETCH(QString, value);
        tarvo::test::ProgramFolder folder;
        const QString file = folder.filePath("Database/Database.mdb");
        QVERIFY(tarvo::test::freshDatabase(file));
        rt::Transaction& t = rt::sqlca();
        QCOMPARE(t.executeScript("CREATE TABLE t1 (a INTEGER); INSERT INTO t1 VALUES (1)"), 0);
        // The child has a connection of its own and sees t1 only once it is committed; an open
        // transaction could also keep it from writing.
        QCOMPARE(t.commit(), 0);
        const QString db = tarvo::test::onServer() ? tarvo::test::databaseParm(file) : rt::dbParmOf("DBQ=" + file);
        const Run r = run({"sql", "--db", db, statement});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // The whole output is compared, so a result printed twice or a stray line fails the test.
        QCOMPARE(r.out, printed);
        QList<rt::Value> row;
        // Read on the test's connection, so the child's change counts only if it was committed
        // before the child ended.
        QCOMPARE(t.selectInto(check, {}, row), 0);
        QCOMPARE(row.value(0).toString(), value);
        // Closes the connection before the folder, and the database file in it, goes at the end of
        // the test.
        t.disconnect();
    }
};

// Runs with a QCoreApplication and no display; any drawing is done in the child process.
QTEST_GUILESS_MAIN(TestConsoleDb)
#include "test_console_db.moc"
