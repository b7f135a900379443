/*
 * Checks how databases are built from a folder of SQL scripts, both through direct library calls
 * and by running the tarvo-dw console as a child process. Small tests write their own db/ folder
 * under a temporary directory, while the larger ones use the db/ folder of the source tree. File
 * tests inspect the resulting file and its folder. Server tests read the console's output line by
 * line, then compare it with the registry and with PostgreSQL's own catalogs. They skip when the
 * server or the console is absent, and put the process id in database and role names because the
 * server is shared between runs.
 */
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the missing parent folders first, since QFile::open does not make them, so callers may
// pass nested paths. The result is false when the open fails or fewer bytes than given were
// accepted; an existing file is overwritten.
bool write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A small db/ folder: schema, two seed files (named out of order), demo.
QString makeDbFolder(const QString& root, const QByteArray& seedB = "INSERT INTO T_Unit VALUES (2, '个');\n")
{
    const QString db = root + "/db";
    write(db + "/schema.sql", "CREATE TABLE T_Unit (IID INTEGER, Name TEXT);\n");
    // The file b.sql is written before a.sql, so a listing in order of creation would differ from
    // the order by name that scriptsInOrder expects.
    write(db + "/seed/b.sql", seedB);
    // The three leading bytes are a UTF-8 byte order mark. The script reader has to drop them, or
    // they would reach the database as part of the first statement.
    write(db + "/seed/a.sql", "\xEF\xBB\xBFINSERT INTO T_Unit VALUES (1, '箱');\n");
    write(db + "/demo/x.sql", "INSERT INTO T_Unit VALUES (3, '演示');\n");
    return db;
}

// Paths are made relative to root, so expected lists can be written as plain literals whatever
// name the temporary directory gets.
QStringList names(const QStringList& paths, const QString& root)
{
    QStringList out;
    for (const QString& p : paths)
        out << QDir(root).relativeFilePath(p);
    return out;
}

// The select's return code is dropped here; the caller checks the result by comparing the count.
int units(rt::Transaction& t)
{
    QList<rt::Value> row;
    t.selectInto("SELECT count(*) FROM T_Unit", {}, row);
    return int(row.value(0).toLong());
}

// The console, for a test of it on the tests' database server; "" with
// what is missing when there is no server or no console.
QString consoleOnServer(QString* missing)
{
    const QString tool = QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw";
    // The server is tested first, so when both are missing the message names the server. The
    // string must be empty on entry, because the return below takes an empty one to mean that
    // nothing is missing.
    if (!tarvo::test::onServer())
        *missing = QStringLiteral("needs the tests' database server");
    else if (!QFileInfo::exists(tool))
        *missing = QStringLiteral("tarvo-dw is not built");
    return missing->isEmpty() ? tool : QString();
}

// Where the console keeps the passwords of a database of the tests' server
// for the user who ran it: one value per login.
QString keptPasswords(const QString& database)
{
    // The connect string is cut at "port=" and "host=", each value running up to the next space.
    // For "host=db1 port=5433 user=u" and database shop, the key ends in Logins\db1:5433/shop;
    // without a port the number is 5432, PostgreSQL's default.
    const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
    const QString port = pg.section("port=", 1).section(' ', 0, 0);
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01\\Logins\\%1:%2/%3")
        .arg(pg.section("host=", 1).section(' ', 0, 0), port.isEmpty() ? QStringLiteral("5432") : port, database);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it supplies the rows for the slot of the same name, which runs once per
// row.
class TestCreateDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The schema must come first, because the seeds insert into its table. Seeds follow by name,
    // and the demo script comes last, and only when the flag asks for it.
    void scriptsInOrder()
    {
        QTemporaryDir dir;
        const QString db = makeDbFolder(dir.path());
        QCOMPARE(names(rt::databaseScripts(db, false), db), QStringList({"schema.sql", "seed/a.sql", "seed/b.sql"}));
        QCOMPARE(names(rt::databaseScripts(db, true), db),
                 QStringList({"schema.sql", "seed/a.sql", "seed/b.sql", "demo/x.sql"}));
    }

    void createsTheDatabase_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<int>("rows");
        // The row counts follow from the scripts: seeds a and b insert one row each, which makes
        // 2, and the demo script adds a third.
        QTest::newRow("schema and seed") << false << 2;
        QTest::newRow("with the demo firm") << true << 3;
    }

    void createsTheDatabase()
    {
        QFETCH(bool, demo);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString db = makeDbFolder(dir.path());
        // Neither Prog nor Prog/Database exists yet, so createDatabase has to make the folders on
        // the way to the file.
        const QString file = dir.filePath("Prog/Database/Database.mdb");
        QString error;
        QVERIFY2(rt::createDatabase(file, rt::databaseScripts(db, demo), &error), qPrintable(error));
        rt::Transaction t;
        QCOMPARE(t.connect(file), 0);
        QCOMPARE(units(t), rows);
        QList<rt::Value> row;
        // Row 1 comes from the script with the byte order mark. Reading its name back shows both
        // that the mark did no harm and that the text was taken as UTF-8.
        QCOMPARE(t.selectInto("SELECT Name FROM T_Unit WHERE IID = 1", {}, row), 0);
        QCOMPARE(row.value(0).toString(), QString("箱"));
        // The folder must hold the database and no other visible file, so a working file left
        // behind by the build would fail here.
        QCOMPARE(QDir(dir.filePath("Prog/Database")).entryList(QDir::Files), QStringList({"Database.mdb"}));
    }

    void failureLeavesNothing()
    {
        QTemporaryDir dir;
        const QString db =
            makeDbFolder(dir.path(), "INSERT INTO T_Unit VALUES (2, 'a');\n\nINSERT INTO T_Nope VALUES (1);\n");
        const QString file = dir.filePath("Database/Database.mdb");
        QString error;
        QVERIFY(!rt::createDatabase(file, rt::databaseScripts(db, false), &error));
        QVERIFY2(error.contains("seed/b.sql:3:") && error.contains("T_Nope"), qPrintable(error));
        // By the time of the failure the schema, a.sql and the first insert of b.sql have already
        // run, so an empty folder means that the half-built database was removed or never put in
        // place. A folder that does not exist gives an empty list too.
        QCOMPARE(QDir(dir.filePath("Database")).entryList(QDir::Files), QStringList());
    }

    void existingFileIsKept()
    {
        QTemporaryDir dir;
        const QString db = makeDbFolder(dir.path());
        const QString file = dir.filePath("Database.mdb");
        // The content is not a database at all, so the comparison at the end would notice any
        // write to the file, not just a lost table.
        QVERIFY(write(file, "keep me"));
        QString error;
        QVERIFY(!rt::createDatabase(file, rt::databaseScripts(db, false), &error));
        QVERIFY(error.contains("exists"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void freshDatabaseConnectsSqlca()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Database/Database.mdb");
        QVERIFY(tarvo::test::freshDatabase(file));
        // This is the application's shared transaction, which freshDatabase connects. The
        // reference stays in use across the second call below, so that call has to reconnect the
        // same object.
        rt::Transaction& t = rt::sqlca();
        QVERIFY(t.isConnected());
        QList<rt::Value> row;
        // PostgreSQL and SQLite list their tables in different catalogs. Both texts end in a WHERE
        // clause, so the later check can append a further condition with AND.
        const QString tables = tarvo::test::onServer()
            ? "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"
            : "SELECT count(*) FROM sqlite_master WHERE type = 'table'";
        QCOMPARE(t.selectInto(tables, {}, row), 0);
        // In a source tree without db/schema.sql the database is expected to have no tables, so
        // the test holds in both cases.
        const bool haveSchema = QFileInfo::exists(QString(TARVO_SOURCE_DIR) + "/db/schema.sql");
        QCOMPARE(row.value(0).toLong() > 0, haveSchema);

        // A second call starts again from the scripts' result.
        QCOMPARE(t.execute("CREATE TABLE T_Scratch (a INTEGER)"), 0);
        // The commit makes T_Scratch a lasting part of the database. Without it, a rollback on
        // reconnecting could explain its absence, and the second call would prove nothing.
        QCOMPARE(t.commit(), 0);
        QVERIFY(tarvo::test::freshDatabase(file));
        // PostgreSQL folds unquoted names to lower case, so its catalog holds t_scratch, while
        // SQLite keeps the name as it was written.
        QCOMPARE(t.selectInto(
                     tables + (tarvo::test::onServer() ? " AND table_name = 't_scratch'" : " AND name = 'T_Scratch'"),
                     {}, row),
                 0);
        QCOMPARE(row.value(0).toLong(), 0);
        // The shared transaction outlives this test, but the temporary directory is deleted on
        // return, so the connection is closed while the file still exists.
        t.disconnect();
    }

    void demoDatabaseReadsTypedValues()
    {
        if (!QFileInfo::exists(QString(TARVO_SOURCE_DIR) + "/db/demo"))
            QSKIP("no demo data in db/");
        QTemporaryDir dir;
        QVERIFY(tarvo::test::freshDatabase(dir.filePath("Database/Database.mdb"), true));
        rt::Transaction& t = rt::sqlca();
        rt::RowSet rows;
        QCOMPARE(t.select("SELECT BillNO, BillMoney, NDate FROM T_Bill ORDER BY BillNO", {}, rows), 0);
        // Without this check an empty result would pass, since the loop below would compare
        // nothing.
        QVERIFY(rows.rowCount() > 0);
        // Rows and columns of a RowSet count from 1: column 1 is BillNO, 2 is BillMoney and 3 is
        // NDate.
        for (int r = 1; r <= rows.rowCount(); ++r) {
            QCOMPARE(rows.value(r, 1).type(), rt::Type::String);
            QCOMPARE(rows.value(r, 2).type(), rt::Type::Decimal);
            QCOMPARE(rows.value(r, 3).type(), rt::Type::DateTime);
        }
        t.disconnect();
    }

    void consoleCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");

        QTest::newRow("select") << QStringList{"SELECT IID, Name FROM T_Unit WHERE IID >= ? ORDER BY IID", "--arg", "1"}
                                << 0 << "IID\tName\n1\t箱\n2\t个\n";
        // The argument is bound as one value, so the whole text is compared with Name and matches
        // no row. Pasted between quotes into the statement, its OR would be true for both rows and
        // the count would be 2.
        QTest::newRow("bound quote") << QStringList{"SELECT count(*) AS n FROM T_Unit WHERE Name = ?", "--arg",
                                                    "x' OR '1'='1"}
                                     << 0 << "n\n0\n";
        QTest::newRow("update") << QStringList{"UPDATE T_Unit SET Name = ? WHERE IID = 1", "--arg", "件"} << 0
                                << "SQLCode=0\nSQLNRows=1\n";
        // A statement that touches no row reports SQLCode 100, yet the console still exits with 0;
        // the exit code 1 is for an error, as in the next row.
        QTest::newRow("update no row") << QStringList{"UPDATE T_Unit SET Name = 'x' WHERE IID = 99"} << 0
                                       << "SQLCode=100\nSQLNRows=0\n";
        QTest::newRow("error") << QStringList{"SELECT * FROM T_Nope"} << 1 << "SQLCode=-1\n";
    }

    void consoleCommands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        const QString tool = QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw";
        if (!QFileInfo::exists(tool))
            QSKIP("tarvo-dw is not built");
        QTemporaryDir dir;
        makeDbFolder(dir.path());
        QProcess newdb;
        // The value of --source is the folder that contains db/, not db/ itself. The demo is not
        // asked for, so the new database holds the two seed rows that the expected outputs count
        // on.
        newdb.start(tool, {"newdb", dir.filePath("Prog"), "--source", dir.path()});
        QVERIFY(newdb.waitForFinished(30000));
        QCOMPARE(newdb.exitCode(), 0);
        const QString file = dir.filePath("Prog/Database/Database.mdb");
        QVERIFY(QFileInfo::exists(file));

        // Each data row gets its own directory and database, so the update row cannot change what
        // the others read.
        QProcess p;
        p.start(tool, QStringList{"sql", "--db", file} + args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), output);
        // Standard output carries only the code on an error; the database's message, here in
        // SQLite's wording, goes to standard error.
        if (exitCode != 0)
            QVERIFY(p.readAllStandardError().contains("no such table"));
        // A new connection from this process reads the changed name, which shows that the console
        // committed the update before it ended.
        if (QByteArray(QTest::currentDataTag()) == "update") {
            rt::Transaction t;
            QCOMPARE(t.connect(file), 0);
            QList<rt::Value> row;
            QCOMPARE(t.selectInto("SELECT Name FROM T_Unit WHERE IID = 1", {}, row), 0);
            QCOMPARE(row.value(0).toString(), QString("件"));
        }
    }

    // A shop's file database moves to the server whole, into a database
    // of its own login: a new password printed once and kept protected for
    // the user, no superuser, the owner of this database only, which no
    // other login may connect to.
    void consoleMovesAFileToTheServer()
    {
        QString missing;
        const QString tool = consoleOnServer(&missing);
        if (tool.isEmpty())
            QSKIP(qPrintable(missing));
        tarvo::test::ProgramFolder folder;
        QTemporaryDir dir;
        const QString file = dir.filePath("shop.db");
        const QString db = QString(TARVO_SOURCE_DIR) + "/db";
        QString error;
        QVERIFY2(rt::createDatabase(file, rt::databaseScripts(db, true), &error), qPrintable(error));
        {
            // The inner scope ends this transaction object before the console opens the same file
            // from another process.
            rt::Transaction shop;
            QCOMPARE(shop.connect(file), 0);
            // Both entries have the same IID and time, and no RowKey is given. Their order after
            // the move can therefore be told only by the keys the database assigned, which the
            // query on RowKey further down relies on.
            for (const char* text : {"登录系统", "新增送货单：1"})
                QCOMPARE(shop.execute("INSERT INTO T_Sys_Log (IID, NDate, Log) VALUES ('20260302173000', ?, ?)",
                                      {rt::Value(QDateTime(QDate(2026, 3, 2), QTime(17, 30))),
                                       rt::Value(QString::fromUtf8(text))}),
                         0);
            QCOMPARE(shop.commit(), 0);
        }
        const QString name = QStringLiteral("moved_%1").arg(QCoreApplication::applicationPid());
        const QString target = tarvo::test::serverConnectString(name);
        QProcess p;
        p.start(tool, {"newdb", "--server", target, "--from", file, "--source", QString(TARVO_SOURCE_DIR)});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        // The console prints the database, the login and the password on the first three lines.
        // The database and its login share one name here.
        QCOMPARE(out.value(0), name);
        QCOMPARE(out.value(1), "login: " + name);
        QVERIFY(out.value(2).startsWith("password: "));
        // The prefix "password: " is 10 characters long. The size check after it would also notice
        // a stray line end or blank.
        const QString password = out.value(2).mid(10);
        QCOMPARE(password.size(), 24);
        QString kept;
        // The registry key names the server and the database, and the value under it is named by
        // the login. The stored text must be the protected form, which turns back into the printed
        // password.
        QVERIFY(rt::Registry::user().getString(keptPasswords(name), name, kept));
        QVERIFY(rt::isProtectedText(kept));
        QCOMPARE(rt::unprotectText(kept), password);
        QVERIFY(!folder.readFile(".registry/registry.ini").contains(password.toUtf8()));

        // One row of counts and sums stands for the whole content, so file and server can be
        // compared column by column.
        const QString sums =
            "SELECT (SELECT count(*) FROM T_Bill), (SELECT sum(BillMoney) FROM T_Bill), "
            "(SELECT count(*) FROM T_BillDetail), (SELECT sum(Amount) FROM T_Store), (SELECT count(*) FROM T_Sys_Option)";
        rt::Transaction from, to;
        QCOMPARE(from.connect(file), 0);
        QCOMPARE(to.connect(target), 0);
        QList<rt::Value> a, b;
        QCOMPARE(from.selectInto(sums, {}, a), 0);
        QCOMPARE(to.selectInto(sums, {}, b), 0);
        QCOMPARE(b.size(), a.size());
        // Both sides are turned into decimals first, since the two databases need not return a
        // count or a sum as the same type.
        for (int i = 0; i < a.size(); ++i)
            QCOMPARE(b.at(i).toDecimal(), a.at(i).toDecimal());
        // The log's rows came with their keys: the next row takes one after them.
        QCOMPARE(to.execute("INSERT INTO T_Sys_Log (IID, NDate, Log) VALUES ('20260302173000', ?, '退出系统')",
                            {rt::Value(QDateTime(QDate(2026, 3, 2), QTime(17, 30)))}),
                 0);
        QCOMPARE(to.commit(), 0);
        QList<rt::Value> logged;
        // The new entry comes last only if its RowKey is greater than those of the two copied
        // rows.
        QCOMPARE(to.selectInto("SELECT string_agg(Log, ',' ORDER BY RowKey) FROM T_Sys_Log", {}, logged), 0);
        QCOMPARE(logged.value(0).toString(), QStringLiteral("登录系统,新增送货单：1,退出系统"));
        QCOMPARE(to.selectInto("SELECT r.rolsuper, r.rolcreatedb, r.rolcreaterole, "
                               "(SELECT pg_get_userbyid(d.datdba) FROM pg_database d WHERE d.datname = ?), "
                               "(SELECT tableowner FROM pg_tables WHERE tablename = 't_bill') "
                               "FROM pg_roles r WHERE r.rolname = ?",
                               {rt::Value(name), rt::Value(name)}, b),
                 0);
        // The three flags are superuser, may create databases and may create roles. Each reads as
        // 0 or 1, so a sum of 0 means that none is set.
        QCOMPARE(b.value(0).toLong() + b.value(1).toLong() + b.value(2).toLong(), 0);
        QCOMPARE(b.value(3).toString(), name);
        QCOMPARE(b.value(4).toString(), name);
        to.disconnect();
        rt::Transaction admin;
        // PostgreSQL refuses CREATE DATABASE and DROP DATABASE inside a transaction block, so this
        // connection commits each statement by itself.
        admin.setAutoCommit(true);
        QCOMPARE(admin.connect(tarvo::test::serverConnectString("postgres")), 0);
        const QString outsider = name + "_outsider";
        // The new role is granted nothing, so it could connect only through a right given to
        // PUBLIC. The answer 0 shows that this database gives PUBLIC none.
        QCOMPARE(admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(outsider)), 0);
        QCOMPARE(admin.selectInto("SELECT has_database_privilege(?, ?, 'CONNECT')",
                                  {rt::Value(outsider), rt::Value(name)}, b),
                 0);
        QCOMPARE(b.value(0).toLong(), 0);
        // FORCE ends sessions that are still connected. The database goes before its login,
        // because PostgreSQL does not drop a role that still owns a database.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(outsider));
    }

    // Two shops' databases made from one machine: each login is kept under
    // its server and database, which the console names; and the server's other
    // databases that any login may still enter are named, with the way to
    // close them.
    void consoleKeepsEachLoginAndNamesOpenDatabases()
    {
        QString missing;
        const QString tool = consoleOnServer(&missing);
        if (tool.isEmpty())
            QSKIP(qPrintable(missing));
        tarvo::test::ProgramFolder folder;
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString open = "by_hand_" + pid;
        const QStringList shops{"shopa_" + pid, "shopb_" + pid};
        rt::Transaction admin;
        admin.setAutoCommit(true);
        QCOMPARE(admin.connect(tarvo::test::serverConnectString("postgres")), 0);
        // A plain CREATE DATABASE lets PUBLIC connect by default, so this one must turn up in the
        // console's warning.
        QCOMPARE(admin.execute("CREATE DATABASE " + open), 0);
        QStringList passwords;
        for (const QString& name : shops) {
            QProcess p;
            p.start(
                tool,
                {"newdb", "--server", tarvo::test::serverConnectString(name), "--source", QString(TARVO_SOURCE_DIR)});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
            passwords << out.value(2).mid(10);
            QCOMPARE(out.value(3),
                     "The password is shown only this once; it is kept protected for this user as the "
                     "login of the database \""
                         + name + "\".");
            const QString warning = out.value(4);
            QVERIFY2(warning.startsWith("Every login may connect to these other databases of the server: ")
                         && warning.contains(open) && warning.contains("postgres")
                         && warning.contains("REVOKE CONNECT ON DATABASE <name> FROM PUBLIC"),
                     qPrintable(warning));
            // When the second shop is made the first already exists, so its absence from the
            // warning shows that the console closed that database to other logins.
            for (const QString& shop : shops)
                QVERIFY2(!warning.contains(shop), qPrintable(warning));
        }
        for (int i = 0; i < shops.size(); ++i) {
            // This key holds the login's name under the database name alone, while the password is
            // kept under the key that also has host and port.
            const QString key = "HKEY_CURRENT_USER\\Software\\tarvosoft01\\Logins\\" + shops.at(i);
            QString user, kept;
            QVERIFY(rt::Registry::user().getString(key, "DbUser", user));
            QVERIFY(rt::Registry::user().getString(keptPasswords(shops.at(i)), shops.at(i), kept));
            QCOMPARE(user, shops.at(i));
            QCOMPARE(rt::unprotectText(kept), passwords.at(i));
        }
        QVERIFY(passwords.at(0) != passwords.at(1));
        for (const QString& name : shops + QStringList{open}) {
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
        }
    }

    // A chain's database and a shop of it from the console: each login
    // printed once and kept protected under the server, the database and its
    // name; the shop's login belongs to its shop. --shop on a database that is no chain's is refused.
    void consoleMakesAChainAndAShop()
    {
        if (!tarvo::test::onServer())
            QSKIP("needs the tests' database server");
        const QString tool = QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw";
        if (!QFileInfo::exists(tool))
            QSKIP("tarvo-dw is not built");
        tarvo::test::ProgramFolder folder;
        const QString name = QStringLiteral("chainc_%1").arg(QCoreApplication::applicationPid());
        const QString target = tarvo::test::serverConnectString(name);
        // Gives the exit code, or -1 when the process did not finish in time. The output lines are
        // filled in even when the command fails, and the error text then goes to the test log,
        // also for the calls that are meant to be refused.
        auto console = [&](const QStringList& args, QStringList* out) {
            QProcess p;
            p.start(tool, args);
            if (!p.waitForFinished(120000))
                return -1;
            *out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
            if (p.exitCode() != 0)
                qWarning("%s", p.readAllStandardError().constData());
            return p.exitCode();
        };
        QStringList out;
        QCOMPARE(console({"newdb", "--server", target, "--chain", "--source", QString(TARVO_SOURCE_DIR)}, &out), 0);
        QCOMPARE(out.value(1), "login: " + name);
        QCOMPARE(out.value(4), "login: " + name + "_office");
        QCOMPARE(console({"newdb", "--server", target, "--shop", "3"}, &out), 0);
        QStringList shop;
        QCOMPARE(console({"newdb", "--server", target, "--shop", "4"}, &shop), 0);
        QCOMPARE(shop.value(0), name + " shop 4");
        QCOMPARE(shop.value(1), "login: " + name + "_shop4");
        const QString password = shop.value(2).mid(10);
        QCOMPARE(password.size(), 24);
        // The tests' server leaves its own databases open to every login, as a new server does.
        // Other tests' databases may be there too.
        const QString open = shop.join('\n');
        QVERIFY2(open.contains(QRegularExpression("Every login may connect to these other databases of the server: "
                                                  "([^\\n]*, )?postgres[,.]")),
                 qPrintable(open));
        QString kept;
        QVERIFY(rt::Registry::user().getString(keptPasswords(name), name + "_shop4", kept));
        QCOMPARE(rt::unprotectText(kept), password);
        // The till's settings for its program folder (by default one named
        // after its login): the chain's receipt, titled with the shop's name,
        // no address or telephone of another firm.
        const QString settings = QString::fromUtf8(folder.readFile(name + "_shop4/PosSet.txt"));
        QVERIFY2(shop.join('\n').contains(QDir::cleanPath(folder.filePath(name + "_shop4/PosSet.txt"))),
                 qPrintable(shop.join('\n')));
        // The \r\n is part of what is searched for, so Rem1 and Rem2 match only with nothing after
        // the tab, and the title must end right after the shop's name.
        for (const char* line : {"ModelName\t收银小票", "Title\t4店\r\n", "Rem1\t\r\n", "Rem2\t\r\n"})
            QVERIFY2(settings.contains(QString::fromUtf8(line)), qPrintable(settings));
        QVERIFY(rt::Registry::user().getString(keptPasswords(name), name + "_office", kept));
        QVERIFY(!folder.readFile(".registry/registry.ini").contains(password.toUtf8()));
        QStringList again;
        // Shop 4 already exists, so asking for it again must fail.
        QVERIFY(console({"newdb", "--server", target, "--shop", "4"}, &again) != 0);
        // A code written with a leading zero is the shop of its number.
        QCOMPARE(console({"newdb", "--server", target, "--shop", "05", "--name", "东门店", folder.filePath("till5")},
                         &again),
                 0);
        QCOMPARE(again.value(0), name + " shop 5");
        QCOMPARE(again.value(1), "login: " + name + "_shop5");
        QVERIFY(folder.readFile("till5/PosSet.txt").contains("Title\t东门店\r\n"));
        QVERIFY(console({"newdb", "--server", target, "--chain", "--name", "x"}, &again) != 0);

        QString error;
        rt::DataSource chain;
        QVERIFY(rt::resolveDataSource(target, &chain, &error));
        // Copies the chain's data source and changes only the user, so each login connects to the
        // same server and database.
        auto as = [&](const QString& user) {
            rt::DataSource s = chain;
            s.user = user;
            return rt::dbParmOf(s);
        };
        rt::Transaction t;
        QCOMPARE(t.connect(as(name + "_shop4")), 0);
        QVERIFY(t.isChainDatabase());
        // The fallback "?" tells a login without any shop value apart from one whose value is the
        // empty string, which is what the office has below.
        QCOMPARE(t.loginShop().value_or("?"), QString("4"));
        // Its stores, as the chain demo's shops have theirs: the sales floor first.
        QList<rt::Value> stores;
        QCOMPARE(t.selectInto("SELECT string_agg(Name, ',' ORDER BY Code) FROM T_Sys_Dict WHERE DictType = '0006' "
                              "AND Code IS NOT NULL",
                              {}, stores),
                 0);
        QCOMPARE(stores.value(0).toString(), QString("4店门市,4店仓库"));
        t.disconnect();
        QCOMPARE(t.connect(as(name + "_office")), 0);
        QCOMPARE(t.loginShop().value_or("?"), QString(""));
        // The office reads every shop by its code and name, given or its stores'.
        QList<rt::Value> shops;
        QCOMPARE(
            t.selectInto("SELECT string_agg(RegID || '=' || ShopName, ',' ORDER BY RegID) FROM T_ShopLogin", {}, shops),
            0);
        // The first entry has neither code nor name, which leaves a bare "=". Shop 3 was given no
        // name and is called 3店, while 5 carries the name from --name and has lost its leading
        // zero.
        QCOMPARE(shops.value(0).toString(), QString("=,3=3店,4=4店,5=东门店"));
        t.disconnect();

        // A first-edition database gets no shop.
        const QString plain = name + "_plain";
        rt::DataSource server;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(plain), &server, &error));
        // Built straight from the scripts and without the chain step, so it is an ordinary
        // database on the same server.
        QVERIFY2(
            rt::createServerDatabase(server, rt::databaseScripts(QString(TARVO_SOURCE_DIR) + "/db", false), &error),
            qPrintable(error));
        QVERIFY(console({"newdb", "--server", tarvo::test::serverConnectString(plain), "--shop", "1"}, &again) != 0);

        rt::dropServerDatabase(server);
        rt::dropServerDatabase(chain, name);
        // The roles go last, since PostgreSQL refuses to drop a role while a database still
        // depends on it.
        QVERIFY2(rt::dropChainRoles(chain, &error), qPrintable(error));
    }

    // A copy that fails leaves neither the database nor its login: the next
    // try, with the file mended, starts clean.
    void failedMoveLeavesNothing()
    {
        QString missing;
        const QString tool = consoleOnServer(&missing);
        if (tool.isEmpty())
            QSKIP(qPrintable(missing));
        tarvo::test::ProgramFolder folder;
        QTemporaryDir dir;
        const QString file = dir.filePath("shop.db");
        QString error;
        QVERIFY2(rt::createDatabase(file, rt::databaseScripts(QString(TARVO_SOURCE_DIR) + "/db", false), &error),
                 qPrintable(error));
        // A text longer than its column, as the file takes it and the server does not.
        rt::Transaction f;
        QCOMPARE(f.connect(file), 0);
        QCOMPARE(f.execute("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '1'", {rt::Value(QString(300, 'x'))}), 0);
        // The console reads the file from another process and sees committed data only, so the
        // long text has to be committed before the move starts.
        QCOMPARE(f.commit(), 0);
        const QString name = QStringLiteral("failed_%1").arg(QCoreApplication::applicationPid());
        const QString target = tarvo::test::serverConnectString(name);
        rt::Transaction admin;
        admin.setAutoCommit(true);
        QCOMPARE(admin.connect(tarvo::test::serverConnectString("postgres")), 0);
        // Counts the database and the role of that name together: 0 means both are gone, 1 that
        // one was left behind, and 2 that both exist.
        auto left = [&] {
            QList<rt::Value> row;
            admin.selectInto("SELECT (SELECT count(*) FROM pg_database WHERE datname = ?) + "
                             "(SELECT count(*) FROM pg_roles WHERE rolname = ?)",
                             {rt::Value(name), rt::Value(name)}, row);
            return row.value(0).toLong();
        };
        // Both attempts run exactly the same command, so the content of the file is the only
        // difference between them. The result says just that the process ended; the exit code is
        // checked by the caller.
        auto move = [&](QProcess& p) {
            p.start(tool, {"newdb", "--server", target, "--from", file, "--source", QString(TARVO_SOURCE_DIR)});
            return p.waitForFinished(120000);
        };
        QProcess first;
        QVERIFY(move(first));
        QCOMPARE(first.exitCode(), 1);
        QVERIFY(first.readAllStandardError().contains("dropped again"));
        // The login is dropped with the database, so no password may be printed for it.
        QVERIFY(!first.readAllStandardOutput().contains("password"));
        QCOMPARE(left(), 0);

        QCOMPARE(f.execute("UPDATE T_Sys_Option SET KeyData = '' WHERE IID = '1'"), 0);
        QCOMPARE(f.commit(), 0);
        QProcess second;
        QVERIFY(move(second));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(left(), 2);
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
    }
};

// Starts a QCoreApplication without a GUI, which the process calls and the application's pid need.
// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestCreateDatabase)
#include "test_create_database.moc"
