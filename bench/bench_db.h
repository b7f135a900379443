#pragma once

// Databases of the benchmarks: a fresh file of schema and seed under a
// temporary folder (or TARVO_BENCH_DIR, which keeps them for a look
// afterwards), filled by the benchmark itself.

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace benchdb {

inline QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The project's db/ folder: the environment's TARVO_SOURCE_DIR, else the
// project folder the benchmark was built from, wherever the build folder lies.
inline QString sourceDb()
{
    const QString root = qEnvironmentVariableIsSet("TARVO_SOURCE_DIR") ? qEnvironmentVariable("TARVO_SOURCE_DIR")
                                                                       : QStringLiteral(TARVO_SOURCE_DIR);
    return QDir(root).absoluteFilePath(QStringLiteral("db"));
}

// A new database file of that name with schema and seed rows.
inline QString freshFile(const QString& name)
{
    const QString keep = qEnvironmentVariable("TARVO_BENCH_DIR");
    const QString file = (keep.isEmpty() ? folder().path() : keep) + u'/' + name;
    QFile::remove(file);
    rt::createDatabase(file, rt::databaseScripts(sourceDb(), false));
    return file;
}

// A database file just made, written through to the disk: left to the
// kernel, its pages would be flushed during the commits timed next, on it
// or on another file (the file system writes them before a later sync of
// any file completes), a cost that grows with the file and that no shop's
// database pays.
inline bool writtenThrough(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

// A working copy of a database file, written through to the disk.
inline bool copyForRun(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && writtenThrough(to);
}

// Connects t to a fresh working copy of file ("<file>.run"), so that every
// round of a timed delete starts from the same rows.
inline bool connectRunCopy(rt::Transaction& t, const QString& file)
{
    const QString copy = file + QStringLiteral(".run");
    if (!copyForRun(file, copy))
        return false;
    t.connect(copy);
    return true;
}

// A database of that name on the benchmarks' server, TARVO_BENCH_PG
// ("host=… port=… user=…", as scripts/start-postgres prints it).
inline rt::DataSource benchServer(const QString& database)
{
    rt::DataSource s;
    s.server = true;
    for (const QString& p : qEnvironmentVariable("TARVO_BENCH_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString k = p.section(QLatin1Char('='), 0, 0), v = p.section(QLatin1Char('='), 1);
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

} // namespace benchdb
