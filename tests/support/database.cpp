/*
 * Gives each file path a test database of its own and connects rt::sqlca() to it, copying one
 * built beforehand from the project's scripts. Without a server that is a file copy out of a
 * temporary folder of the process; with one it is CREATE DATABASE from a template that other test
 * programs share. On the server serverNames() links path and database: newServerName() fills it
 * and databaseParm() reads it, so a database must be made before its connect string is asked for.
 * The other helpers put triggers and catalogue queries into the words of the engine in use.
 */
#include "tests/support/database.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtDebug>

namespace tarvo::test {

namespace {

// The built databases of this process, one without and one with the demo firm.
QString builtDatabase(bool demo)
{
    // Static, so the folder and the built files last until the process ends and are removed then.
    static QTemporaryDir dir;
    static QString built[2];
    QString& path = built[demo ? 1 : 0];
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    const QString file = dir.filePath(demo ? QStringLiteral("demo.db") : QStringLiteral("plain.db"));
    // A build that failed earlier may have left a partial file under this name.
    QFile::remove(file);
    const QString db = QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/db");
    QString error;
    if (!rt::createDatabase(file, rt::databaseScripts(db, demo), &error)) {
        qWarning().noquote() << "freshDatabase:" << error;
        return {};
    }
    // Remembered only after success, so a failed build is tried again at the next call.
    path = file;
    return path;
}

// ---------------------------------------------------------------- server

// TARVO_TEST_PG: "host=… port=… user=…" (other keys are left to libpq's defaults).
rt::DataSource serverOf(const QString& database)
{
    rt::DataSource s;
    s.server = true;
    const QStringList parts = qEnvironmentVariable("TARVO_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        // The first "=" splits the part, so a value may itself contain one: "host=a=b" gives the
        // host "a=b".
        const int eq = p.indexOf(QLatin1Char('='));
        const QString k = p.left(eq), v = p.mid(eq + 1);
        if (k == QLatin1String("host"))
            s.host = v;
        else if (k == QLatin1String("port"))
            s.port = v;
        else if (k == QLatin1String("user"))
            s.user = v;
    }
    s.database = database;
    return s;
}

QString connectString(const rt::DataSource& s)
{
    return QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
        .arg(s.host, s.port, s.database, s.user);
}

// Statements on the server's maintenance database, each settling itself
// (CREATE and DROP DATABASE run outside transactions).
bool admin(const QString& sql, const QList<rt::Value>& params = {})
{
    rt::Transaction t;
    t.setAutoCommit(true);
    // A failed connect skips the statement, and sqlErrText() then tells of whichever of the two
    // failed.
    if (t.connect(connectString(serverOf(QStringLiteral("postgres")))) != 0 || t.execute(sql, params) == -1) {
        qWarning().noquote() << "test database server:" << t.sqlErrText();
        return false;
    }
    return true;
}

QHash<QString, QString>& serverNames()
{
    // The keys are absolute paths, so a relative and an absolute spelling of one file find the
    // same database.
    static QHash<QString, QString> names;
    return names;
}

// Drops what this process made, when the application object ends (the
// server itself is thrown away after the tests in any case).
void dropServerDatabases()
{
    // FORCE would cut this session off, so it is closed properly first; sessions other
    // transactions still hold are ended by the drop.
    rt::Transaction& t = rt::sqlca();
    if (t.isConnected())
        t.disconnect();
    for (const QString& name : std::as_const(serverNames()))
        admin(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    serverNames().clear();
}

// A new, empty name on the server for file; its database from before goes.
QString newServerName(const QString& file)
{
    static int counter = 0;
    // A static's initialiser runs once, so the clean-up is registered with the first database and
    // not again for each.
    static const bool cleanup = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(dropServerDatabases);
        return true;
    }();
    (void)cleanup;
    const QString key = QFileInfo(file).absoluteFilePath();
    const QString old = serverNames().value(key);
    if (!old.isEmpty())
        admin(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(old));
    // The counter never goes back, so a name is not reused even for the same file: t_4711_1 is
    // followed by t_4711_2.
    const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    serverNames().insert(key, name);
    return name;
}

// The schema-and-seed (or demo) database every test database on the server
// is copied from: built once for the scripts' current text, whichever test
// program comes first.
QString serverTemplate(bool demo)
{
    static QString built[2];
    QString& name = built[demo ? 1 : 0];
    if (!name.isEmpty())
        return name;
    const QString db = QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/db");
    const QStringList scripts = rt::databaseScripts(db, demo);
    // The scripts' bytes, in their order, make the name. An edited script therefore leads to a new
    // template, and one built from the old text is no longer picked up.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& s : scripts) {
        QFile f(s);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    const QString candidate =
        QStringLiteral("tpl_%1_%2").arg(demo ? 1 : 0).arg(QString::fromLatin1(hash.result().toHex().left(16)));

    rt::Transaction t;
    t.setAutoCommit(true);
    if (t.connect(connectString(serverOf(QStringLiteral("postgres")))) != 0) {
        qWarning().noquote() << "freshDatabase: server:" << t.sqlErrText();
        return {};
    }
    // One builder at a time; the others find it made.
    t.execute(QStringLiteral("SELECT pg_advisory_lock(7461727601)"));
    QList<rt::Value> row;
    const int found =
        t.selectInto(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {rt::Value(candidate)}, row);
    // 0 means the template is there and 100 that no row was found. Any other result is a failed
    // query: ok stays false and nothing is built.
    bool ok = found == 0;
    if (found == 100) {
        QString error;
        ok = rt::createServerDatabase(serverOf(candidate), scripts, &error);
        if (!ok)
            qWarning().noquote() << "freshDatabase:" << error;
    }
    // Held until the scripts have run. The name stands in pg_database as soon as the empty
    // database is made, so without the lock another program could copy one half filled.
    t.execute(QStringLiteral("SELECT pg_advisory_unlock(7461727601)"));
    if (ok)
        name = candidate;
    return name;
}

// A program folder's "System.ini" ("Database/Database.mdb" below it) gets
// the setting that moves a shop to the server, so that the start-up connects
// there as well.
void pointProgramFolderAt(const QString& file, const rt::DataSource& s)
{
    const QFileInfo info(file);
    if (info.fileName().compare(QLatin1String("Database.mdb"), Qt::CaseInsensitive) != 0)
        return;
    // For shop/Database/Database.mdb this is shop/System.ini.
    QFile ini(QDir::cleanPath(info.absolutePath() + QStringLiteral("/../System.ini")));
    // Opening for ReadWrite would create a missing file, hence the test for existence first.
    if (!ini.exists() || !ini.open(QIODevice::ReadWrite))
        return;
    QByteArray text = ini.readAll();
    // The tests' server has no login "admin": the client logs in as the tests do.
    const QByteArray line =
        QStringLiteral("DbServer=%1:%2/%3\r\nDbUser=%4").arg(s.host, s.port, s.database, s.user).toUtf8();
    // Takes the settings of an earlier call out together with the line break before them, so
    // repeated calls do not pile them up.
    static const QRegularExpression old(QStringLiteral("\\r?\\nDb(Server|User)=[^\\r\\n]*"));
    QString t = QString::fromUtf8(text);
    t.remove(old);
    const int server = t.indexOf(QLatin1String("[Server]"), 0, Qt::CaseInsensitive);
    // Without a [Server] section the file stays as it was: so far only the text in memory has
    // changed.
    if (server < 0)
        return;
    const int eol = t.indexOf(QLatin1Char('\n'), server);
    t.insert(eol < 0 ? t.size() : eol + 1, QString::fromUtf8(line) + QStringLiteral("\r\n"));
    // Emptied first, so that a shorter text leaves no old tail; the seek is needed because
    // readAll() left the position at the old end.
    ini.resize(0);
    ini.seek(0);
    ini.write(t.toUtf8());
}

} // namespace

QString serverConnectString(const QString& database) { return connectString(serverOf(database)); }

bool onServer() { return !qEnvironmentVariableIsEmpty("TARVO_TEST_PG"); }

bool refuseChanges(rt::Transaction& t, const QString& name, const QString& when, const QString& message)
{
    QString quoted = message;
    // The message stands inside a quoted SQL literal, where a quote is written twice: can't
    // becomes can''t.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    if (!onServer())
        return t.executeScript(
                   QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, '%3'); END;").arg(name, when, quoted))
            == 0;
    // Splits "BEFORE INSERT ON T_Store WHEN NEW.PID = 'BAD'" into BEFORE, INSERT, T_Store and the
    // condition, which is empty when there is no WHEN. A head of another form returns false before
    // any statement runs.
    static const QRegularExpression head(
        QStringLiteral("^\\s*(BEFORE|AFTER)\\s+(.+?)\\s+ON\\s+(\\w+)(?:\\s+WHEN\\s+(.*))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = head.match(when);
    if (!m.hasMatch())
        return false;
    const QString condition = m.captured(4).trimmed();
    // A PostgreSQL trigger can only call a function, so one named after the trigger is made first,
    // and its WHEN needs parentheses. The texts go in with a single arg() call, so a "%1" inside
    // one of them is not replaced in turn.
    return t.executeScript(
               QStringLiteral(
                   "CREATE FUNCTION %1_fn() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%2'; END $$;"
                   "CREATE TRIGGER %1 %3 %4 ON %5 FOR EACH ROW %6 EXECUTE FUNCTION %1_fn();")
                   .arg(name, quoted, m.captured(1), m.captured(2), m.captured(3),
                        condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition)))
        == 0;
}

QStringList tablesWithColumn(rt::Transaction& t, const QString& column)
{
    // Both queries leave views out and compare the column's name without regard to case.
    const QString sql = onServer()
        ? QStringLiteral("SELECT lower(c.table_name) FROM information_schema.columns c "
                         "JOIN information_schema.tables b ON b.table_schema = c.table_schema "
                         "AND b.table_name = c.table_name WHERE c.table_schema = current_schema() "
                         "AND b.table_type = 'BASE TABLE' AND lower(c.column_name) = lower(?) ORDER BY 1")
        : QStringLiteral("SELECT lower(m.name) FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                         "WHERE m.type = 'table' AND lower(c.name) = lower(?) ORDER BY 1");
    rt::RowSet r;
    QStringList out;
    // A failed query gives an empty list, the same as no match; t's status tells them apart.
    if (t.select(sql, {rt::Value(column)}, r) != 0)
        return out;
    // Rows and columns of a RowSet count from 1.
    for (int i = 1; i <= r.rowCount(); ++i)
        out << r.value(i, 1).toString();
    return out;
}

QString databaseParm(const QString& file)
{
    // Without a server no name is ever entered, so this falls through to the file's path.
    const QString name = serverNames().value(QFileInfo(file).absoluteFilePath());
    if (!name.isEmpty())
        return connectString(serverOf(name));
    return QFileInfo(file).absoluteFilePath();
}

bool createDatabase(const QString& file, const QStringList& scripts, QString* error, bool chain)
{
    if (!onServer())
        return rt::createDatabase(file, scripts, error, chain);
    // newServerName() drops what was made for this path before, so the scripts start on a new
    // database.
    return rt::createServerDatabase(serverOf(newServerName(file)), scripts, error, nullptr, chain);
}

bool createDatabaseOfText(const QString& file, const QByteArray& script, QString* error)
{
    const QString path = file + QStringLiteral(".sql");
    QFile f(path);
    // A short write counts as a failure too, so a script cut off midway is not run.
    if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // Closing writes out what is still buffered; the script is read again by its path next.
    f.close();
    return createDatabase(file, {path}, error);
}

bool freshDatabase(const QString& file, bool demo)
{
    rt::Transaction& t = rt::sqlca();
    // sqlca() may still be on the database this call replaces, so it lets go before the drop or
    // the removal below.
    if (t.isConnected())
        t.disconnect();
    if (onServer()) {
        const QString source = serverTemplate(demo);
        if (source.isEmpty())
            return false;
        const QString name = newServerName(file);
        // PostgreSQL refuses to copy a template that has sessions on it, so nothing may stay
        // connected to source.
        if (!admin(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" STRATEGY FILE_COPY").arg(name, source)))
            return false;
        pointProgramFolderAt(file, serverOf(name));
    } else {
        const QString source = builtDatabase(demo);
        if (source.isEmpty())
            return false;
        QDir().mkpath(QFileInfo(file).absolutePath());
        // QFile::copy() does not overwrite, so an existing file has to go first.
        QFile::remove(file);
        if (!QFile::copy(source, file)) {
            qWarning().noquote() << "freshDatabase: cannot copy the database to" << file;
            return false;
        }
        // The copy takes over the source's permissions; this makes sure that the owner can write
        // to it.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // On the server this finds the name that newServerName() entered above.
    if (t.connect(databaseParm(file)) != 0) {
        qWarning().noquote() << "freshDatabase: connect failed:" << t.sqlErrText();
        return false;
    }
    return true;
}

} // namespace tarvo::test
