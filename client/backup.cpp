#include "client/backup.h"

#include "runtime/core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace backup {

Files backupFiles(const QString& server, const QString& currentDirectory, const QDateTime& moment)
{
    const QString name = QStringLiteral("\\Backup\\DB") + moment.date().toString(QStringLiteral("yyyyMMdd"))
        + moment.time().toString(QStringLiteral("HHmmss")) + QStringLiteral(".mdb");
    if (server.isEmpty() || server == QLatin1String("localhost"))
        return {currentDirectory + QStringLiteral("\\DataBase\\DataBase.mdb"), currentDirectory + name};
    return {server + QStringLiteral("\\DataBase.mdb"), server + name};
}

namespace {

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

} // namespace

bool backupDatabase(const QString& source, const QString& target, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString from = rt::resolvePath(source);
    const QString to = rt::resolvePath(target);
    if (!QFileInfo(from).isFile())
        return fail(QStringLiteral("数据库文件不存在：%1").arg(from));
    if (QFileInfo::exists(to))
        return fail(QStringLiteral("备份文件已存在：%1").arg(to));
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法建立备份文件夹：%1").arg(folder));

    // Written under a temporary name and then linked to the target, so that
    // the target appears complete or not at all and a file made meanwhile
    // by another client is not replaced.
    const QString temp = to + QStringLiteral(".part");
    QFile::remove(temp);
    QString why;
    {
        Db src, dst;
        if (sqlite3_open_v2(QFile::encodeName(from).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return fail(QString::fromUtf8(sqlite3_errmsg(src.db)));
        sqlite3_busy_timeout(src.db, 10000);
        if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            why = QString::fromUtf8(sqlite3_errmsg(dst.db));
        } else if (sqlite3_backup* b = (sqlite3_exec(dst.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF",
                                                     nullptr, nullptr, nullptr),
                                        sqlite3_backup_init(dst.db, "main", src.db, "main"))) {
            // A writer of another client may hold the file for a moment;
            // wait up to about ten seconds for it.
            int rc;
            int waits = 0;
            do {
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits < 200));
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE || sqlite3_errcode(dst.db) != SQLITE_OK)
                why = QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : sqlite3_errcode(dst.db)));
        } else {
            why = QString::fromUtf8(sqlite3_errmsg(dst.db));
        }
    }
    // The temporary file needs no journal: it becomes the backup only once
    // complete, and is synced once before that instead of at every step.
    if (why.isEmpty()) {
        QFile written(temp);
        if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
            why = QString::fromLocal8Bit(strerror(errno));
    }
    if (why.isEmpty() && ::link(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0)
        why = QFileInfo::exists(to) ? QStringLiteral("备份文件已存在：%1").arg(to)
                                    : QString::fromLocal8Bit(strerror(errno));
    QFile::remove(temp);
    if (!why.isEmpty())
        return fail(why);
    return true;
}

} // namespace backup
