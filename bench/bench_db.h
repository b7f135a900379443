#pragma once

// Databases of the benchmarks: a fresh file of schema and seed under a
// temporary folder (or TARVO_BENCH_DIR, which keeps them for a look
// afterwards), filled by the benchmark itself.

#include "runtime/sql/create_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace benchdb
