// Shared by the fuzz targets.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run: libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* target, const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n%s\n", target, what, detail.toUtf8().constData());
    std::abort();
}

// A folder of this process for the files a target writes; in memory where
// the system has one, since the registry and profile writers sync to disk.
inline const QTemporaryDir& scratch()
{
    static const QTemporaryDir* dir = [] {
        auto* d = QDir(QStringLiteral("/dev/shm")).exists()
            ? new QTemporaryDir(QStringLiteral("/dev/shm/tarvo-fuzz-XXXXXX"))
            : new QTemporaryDir;
        if (!d->isValid())
            std::abort();
        return d;
    }();
    return *dir;
}

} // namespace fuzz
