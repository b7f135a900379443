#include "runtime/sql/create_database.h"

#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/pg_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace rt {

QStringList databaseScripts(const QString& dbFolder, bool demo)
{
    QStringList out;
    const QDir dir(dbFolder);
    if (QFileInfo(dir.filePath(QStringLiteral("schema.sql"))).isFile())
        out << dir.filePath(QStringLiteral("schema.sql"));
    QStringList folders{QStringLiteral("seed")};
    if (demo)
        folders << QStringLiteral("demo");
    for (const QString& f : folders) {
        const QDir sub(dir.filePath(f));
        const QStringList names = sub.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& n : names)
            out << sub.filePath(n);
    }
    return out;
}

namespace {

// Runs the script files in order; the failure's text, or "".
QString runScripts(sqlengine::Engine& engine, const QStringList& scriptFiles)
{
    for (const QString& script : scriptFiles) {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(script, f.errorString());
        QByteArray bytes = f.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        int line = 0;
        if (!engine.executeScript(QString::fromUtf8(bytes), &line))
            return QStringLiteral("%1:%2: %3").arg(script).arg(line).arg(engine.error().text);
    }
    return {};
}

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace

bool createDatabase(const QString& file, const QStringList& scriptFiles, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(file);
    if (target.exists())
        return fail(QStringLiteral("%1 already exists").arg(file));
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));

    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".XXXXXX.new"));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), temp.errorString()));
    temp.close();

    QString failure;
    {
        std::unique_ptr<sqlengine::Engine> engine = sqlengine::createSqliteEngine();
        if (!engine->open(temp.fileName(), true))
            return fail(engine->error().text);
        // Nothing of a half-built file is kept, so it needs no journal.
        engine->executeScript(QStringLiteral("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;"));
        failure = runScripts(*engine, scriptFiles);
        if (failure.isEmpty() && engine->inTransaction())
            failure = QStringLiteral("%1: a transaction was left open").arg(scriptFiles.value(scriptFiles.size() - 1));
        engine->close();
    }
    if (!failure.isEmpty())
        return fail(failure);
    // The temporary file is private to us; the database is shared by every
    // client that uses the program folder, so it gets ordinary file rights.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    if (!QFile::rename(temp.fileName(), target.absoluteFilePath()))
        return fail(QStringLiteral("Cannot rename %1 to %2").arg(temp.fileName(), target.absoluteFilePath()));
    temp.setAutoRemove(false);
    return true;
}

namespace {

const QRegularExpression& plainName()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re;
}

// The server's maintenance database, as the login of server.
std::unique_ptr<sqlengine::Engine> maintenance(const DataSource& server, QString* error)
{
    DataSource m = server;
    m.database = QStringLiteral("postgres");
    std::unique_ptr<sqlengine::Engine> admin = sqlengine::createPostgresEngine();
    if (!admin->open(serverConnectionInfo(m), false)) {
        if (error)
            *error = admin->error().text;
        return nullptr;
    }
    return admin;
}

// Whether a row of the catalogue query exists for name; false with *error on a failure.
bool exists(sqlengine::Engine& admin, const QString& sql, const QString& name, bool* found, QString* error)
{
    std::unique_ptr<sqlengine::Statement> st = admin.prepare(sql);
    if (!st || !st->bind({Value(name)})) {
        *error = st ? st->error().text : admin.error().text;
        return false;
    }
    const sqlengine::Statement::Step s = st->step();
    if (s == sqlengine::Statement::Step::Error) {
        *error = st->error().text;
        return false;
    }
    *found = s == sqlengine::Statement::Step::Row;
    return true;
}

} // namespace

QString generatePassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const int n = int(sizeof alphabet) - 1;
    QString out;
    // The system generator reads the operating system's secure source.
    for (int i = 0; i < 24; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]);
    return out;
}

bool dropServerDatabase(const DataSource& server, const QString& ownerUser, QString* error)
{
    std::unique_ptr<sqlengine::Engine> admin = maintenance(server, error);
    if (!admin)
        return false;
    bool ok = admin->executeScript(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(server.database)));
    if (ok && !ownerUser.isEmpty())
        ok = admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(ownerUser)));
    if (!ok && error)
        *error = admin->error().text;
    return ok;
}

bool createServerDatabase(const DataSource& server, const QStringList& scriptFiles, QString* error,
                          const ServerLogin* owner)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!plainName().match(server.database).hasMatch())
        return fail(QStringLiteral("The database name \"%1\" must be letters, digits and _").arg(server.database));
    if (owner && !plainName().match(owner->user).hasMatch())
        return fail(QStringLiteral("The login name \"%1\" must be letters, digits and _").arg(owner->user));

    QString why;
    std::unique_ptr<sqlengine::Engine> admin = maintenance(server, &why);
    if (!admin)
        return fail(why);
    {
        std::unique_ptr<sqlengine::Statement> exists =
            admin->prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        if (!exists || !exists->bind({Value(server.database)}))
            return fail(admin->error().text);
        const sqlengine::Statement::Step s = exists->step();
        if (s == sqlengine::Statement::Step::Error)
            return fail(exists->error().text);
        if (s == sqlengine::Statement::Step::Row)
            return fail(QStringLiteral("The database %1 already exists on the server").arg(server.database));
    }
    DataSource loader = server;
    if (owner) {
        bool found = false;
        if (!exists(*admin, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), owner->user, &found, &why))
            return fail(why);
        if (found)
            return fail(QStringLiteral("The login %1 already exists on the server").arg(owner->user));
        const QString verifier = admin->passwordVerifier(owner->user, owner->password);
        if (verifier.isEmpty())
            return fail(QStringLiteral("The server gave no password verifier: %1").arg(admin->error().text));
        // The maker becomes a member, so that it may give the login the
        // database (a superuser needs it not, and it does no harm).
        if (!admin->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE "
                                                 "NOREPLICATION PASSWORD '%2'; GRANT %1 TO CURRENT_USER")
                                      .arg(quotedName(owner->user), verifier))) {
            const QString e = admin->error().text;
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(owner->user)));
            return fail(e);
        }
        loader.user = owner->user;
        loader.password = owner->password;
    }
    // Byte order and ASCII-only case folding, as the file databases compare texts.
    if (!admin->executeScript(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'%2")
                .arg(quotedName(server.database),
                     owner ? QStringLiteral(" OWNER %1").arg(quotedName(owner->user)) : QString()))
        || (owner
            && !admin->executeScript(
                QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(quotedName(server.database))))) {
        const QString e = admin->error().text;
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(server.database)));
        if (owner)
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(owner->user)));
        return fail(e);
    }

    QString failure;
    {
        std::unique_ptr<sqlengine::Engine> engine = sqlengine::createPostgresEngine();
        if (!engine->open(serverConnectionInfo(loader), false)) {
            failure = engine->error().text;
        } else if (!engine->beginWrite()) {
            failure = engine->error().text;
        } else if (int line = 0; !engine->executeScript(QString::fromUtf8(sqlengine::pg::functionsScript()), &line)) {
            failure = QStringLiteral("functions:%1: %2").arg(line).arg(engine->error().text);
        } else {
            failure = runScripts(*engine, scriptFiles);
        }
        if (failure.isEmpty() && !engine->commit())
            failure = engine->error().text;
        engine->close();
    }
    if (!failure.isEmpty()) {
        admin->executeScript(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(server.database)));
        if (owner)
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(owner->user)));
        return fail(failure);
    }
    return true;
}

} // namespace rt
