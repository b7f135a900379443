#include "runtime/sql/create_database.h"

#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/pg_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

bool createServerDatabase(const DataSource& server, const QStringList& scriptFiles, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plainName.match(server.database).hasMatch())
        return fail(QStringLiteral("The database name \"%1\" must be letters, digits and _").arg(server.database));

    DataSource maintenance = server;
    maintenance.database = QStringLiteral("postgres");
    std::unique_ptr<sqlengine::Engine> admin = sqlengine::createPostgresEngine();
    if (!admin->open(serverConnectionInfo(maintenance), false))
        return fail(admin->error().text);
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
    // Byte order and ASCII-only case folding, as the file databases compare texts.
    if (!admin->executeScript(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                .arg(quotedName(server.database))))
        return fail(admin->error().text);

    QString failure;
    {
        std::unique_ptr<sqlengine::Engine> engine = sqlengine::createPostgresEngine();
        if (!engine->open(serverConnectionInfo(server), false)) {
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
        return fail(failure);
    }
    return true;
}

} // namespace rt
