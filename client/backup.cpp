#include "client/backup.h"

#include "runtime/core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

QString errorOf(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

QString firstText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

enum class Copied { Done, Failed, NotPossible };

// A descriptor this process has open for reading on the database file,
// found by the file's identity; -1 when there is none. It belongs to SQLite
// and must not be closed: closing any descriptor of a file drops all the
// process's locks on it.
int openDescriptorOf(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    struct stat want {};
    if (!name || ::stat(name, &want) != 0)
        return -1;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        struct stat st {};
        if (!ok || ::fstat(fd, &st) != 0 || st.st_dev != want.st_dev || st.st_ino != want.st_ino)
            continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_WRONLY)
            return fd;
    }
    return -1;
}

// A rollback-journal database file is consistent while a read lock is held
// on it: writers change the file only under an exclusive lock. The file is
// then copied as it is, which costs about a plain copy instead of a pass
// through SQLite's page cache for every page. No descriptor of the file is
// opened or closed for it (closing one would drop every lock this process
// holds on the file, sqlca's too): the copy reads through one SQLite has
// open. A database in WAL mode keeps committed pages outside the file and
// takes the online backup instead.
Copied copyUnderReadLock(sqlite3* src, const QString& temp, QString* why)
{
    if (firstText(src, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return Copied::NotPossible;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return Copied::NotPossible;
    // The read lock: a writer that holds the file (or a hot journal being
    // rolled back) is waited for by the busy timeout.
    if (sqlite3_exec(src, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *why = errorOf(src);
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
        return Copied::Failed;
    }
    Copied result = Copied::Done;
    sqlite3_int64 size = 0;
    const int out = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        *why = QString::fromLocal8Bit(strerror(errno));
        result = Copied::Failed;
    } else if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *why = errorOf(src);
        result = Copied::Failed;
    } else {
        // In the kernel from a descriptor already open on the file (SQLite's
        // or sqlca's, never closed here), else read through SQLite into a
        // buffer.
        const int in = openDescriptorOf(src);
        sqlite3_int64 offset = 0;
        while (in >= 0 && offset < size) {
            loff_t from = offset;
            const ssize_t n = ::copy_file_range(in, &from, out, nullptr, size_t(size - offset), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // not possible here (another file system, …): the rest by reading
            offset += n;
        }
        std::vector<char> buffer(offset < size ? 4 << 20 : 0);
        for (; offset < size && result == Copied::Done;) {
            const int n = int(std::min<sqlite3_int64>(sqlite3_int64(buffer.size()), size - offset));
            if (file->pMethods->xRead(file, buffer.data(), n, offset) != SQLITE_OK) {
                *why = QStringLiteral("数据库文件读取失败");
                result = Copied::Failed;
                break;
            }
            if (::pwrite(out, buffer.data(), size_t(n), offset) != n) {
                *why = QString::fromLocal8Bit(strerror(errno ? errno : EIO));
                result = Copied::Failed;
                break;
            }
            offset += n;
        }
        // Synced before it is named the backup.
        if (result == Copied::Done && ::fsync(out) != 0) {
            *why = QString::fromLocal8Bit(strerror(errno));
            result = Copied::Failed;
        }
    }
    if (out >= 0 && ::close(out) != 0 && result == Copied::Done) {
        *why = QString::fromLocal8Bit(strerror(errno));
        result = Copied::Failed;
    }
    sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    return result;
}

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
        const Copied copied = copyUnderReadLock(src.db, temp, &why);
        if (copied == Copied::NotPossible) {
            if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst.db,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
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
            sqlite3_close(dst.db);
            dst.db = nullptr;
            // The temporary file needs no journal: it becomes the backup only
            // once complete, and is synced once before that instead of at
            // every step.
            if (why.isEmpty()) {
                QFile written(temp);
                if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
                    why = QString::fromLocal8Bit(strerror(errno));
            }
        }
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
