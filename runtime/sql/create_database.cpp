#include "runtime/sql/create_database.h"

#include "runtime/sql/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        for (const QString& script : scriptFiles) {
            QFile f(script);
            if (!f.open(QIODevice::ReadOnly)) {
                failure = QStringLiteral("%1: %2").arg(script, f.errorString());
                break;
            }
            QByteArray bytes = f.readAll();
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            int line = 0;
            if (!engine->executeScript(QString::fromUtf8(bytes), &line)) {
                failure = QStringLiteral("%1:%2: %3").arg(script).arg(line).arg(engine->error().text);
                break;
            }
        }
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

} // namespace rt
