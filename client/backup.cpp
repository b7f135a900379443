#include "client/backup.h"

#include "runtime/core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <algorithm>
#include <climits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

// A descriptor this process has open for reading (or for reading and
// writing) on the database file, found by the file's identity; -1 when
// there is none. It belongs to SQLite and must not be closed: closing any
// descriptor of a file drops all the process's locks on it.
int openDescriptorOf(sqlite3* db, bool writable = false)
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
        const int mode = flags & O_ACCMODE;
        if (flags >= 0 && (mode == O_RDWR || (!writable && mode == O_RDONLY)))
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


namespace {

quint32 get32(const unsigned char* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

void put32(unsigned char* p, quint32 v)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

// preadv or pwritev until all of the parts are done; the parts are used up.
bool allParts(ssize_t (*io)(int, const iovec*, int, off_t), int fd, iovec* parts, int count, off_t offset)
{
    for (;;) {
        while (count > 0 && parts->iov_len == 0) {
            ++parts;
            --count;
        }
        if (count == 0)
            return true;
        const ssize_t done = io(fd, parts, count, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        offset += done;
        for (size_t left = size_t(done); left > 0 && count > 0;) {
            const size_t n = std::min(left, parts->iov_len);
            parts->iov_base = static_cast<char*>(parts->iov_base) + n;
            parts->iov_len -= n;
            left -= n;
            if (parts->iov_len == 0) {
                ++parts;
                --count;
            }
        }
    }
}

bool writeAllParts(int fd, iovec* parts, int count, off_t offset)
{
    return allParts(::pwritev, fd, parts, count, offset);
}

bool readAll(int fd, void* buffer, size_t n, off_t offset)
{
    iovec part{buffer, n};
    return allParts(::preadv, fd, &part, 1, offset);
}

bool writeAll(int fd, const void* buffer, size_t n, off_t offset)
{
    iovec part{const_cast<void*>(buffer), n};
    return allParts(::pwritev, fd, &part, 1, offset);
}

// Copies n bytes at offset from one file to the other, in the kernel where
// the file systems allow it.
bool copyRange(int in, int out, off_t offset, size_t n)
{
    while (n > 0) {
        loff_t from = offset, to = offset;
        const ssize_t done = ::copy_file_range(in, &from, out, &to, n, 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        offset += done;
        n -= size_t(done);
    }
    std::vector<char> buffer(n > 0 ? std::min<size_t>(n, 4 << 20) : 0);
    while (n > 0) {
        const size_t part = std::min(n, buffer.size());
        if (!readAll(in, buffer.data(), part, offset) || !writeAll(out, buffer.data(), part, offset))
            return false;
        offset += off_t(part);
        n -= part;
    }
    return true;
}

// Has the disk start on what was just written while the next part is
// prepared, so that the sync that follows finds little left to do.
void startWriteback(int fd, off_t offset, off_t n)
{
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, offset, n, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)offset, (void)n;
#endif
}

bool syncFolderOf(const QString& file)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

// The page size of a database file's header, 0 when the header is no
// rollback-journal database's.
int rollbackPageSize(const unsigned char* header)
{
    if (std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1)
        return 0;
    const int size = header[16] << 8 | header[17];
    return size == 1 ? 65536 : size;
}

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int kJournalSector = 4096;

} // namespace

Overwrite overwriteDatabase(const QString& source, const QString& target, QString* error,
                            const std::function<bool()>& afterStep)
{
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return Overwrite::Failed;
    };
    auto systemError = [] { return QString::fromLocal8Bit(strerror(errno)); };
    Db dst;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return failed(errorOf(dst.db));
    sqlite3_busy_timeout(dst.db, 10000);
    if (firstText(dst.db, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return Overwrite::NotPossible;
    // No other connection reads or writes from here on; one that is busy
    // is waited for by the busy timeout.
    if (sqlite3_exec(dst.db, "BEGIN EXCLUSIVE; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        const QString why = errorOf(dst.db);
        sqlite3_exec(dst.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed(why);
    }
    auto release = [&] { sqlite3_exec(dst.db, "ROLLBACK", nullptr, nullptr, nullptr); };

    const int out = openDescriptorOf(dst.db, true);
    struct stat live {};
    unsigned char header[100];
    if (out < 0 || ::fstat(out, &live) != 0 || !readAll(out, header, sizeof header, 0)) {
        release();
        return Overwrite::NotPossible;
    }
    const int pageSize = rollbackPageSize(header);
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat chosen {};
    unsigned char newHeader[100];
    if (in < 0 || pageSize == 0 || live.st_size % pageSize != 0 || ::fstat(in, &chosen) != 0
        || chosen.st_size % pageSize != 0 || chosen.st_size == 0 || !readAll(in, newHeader, sizeof newHeader, 0)
        || rollbackPageSize(newHeader) != pageSize) {
        if (in >= 0)
            ::close(in);
        release();
        return Overwrite::NotPossible;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeIn{in};

    // The journal: a header of one sector, then each old page as its number,
    // its bytes and a checksum of the header's random start and every 200th
    // byte. Its record count is written only once the records are synced,
    // as SQLite does with synchronous FULL.
    const QString journal = QString::fromUtf8(sqlite3_filename_journal(sqlite3_db_filename(dst.db, "main")));
    const quint32 oldPages = quint32(live.st_size / pageSize);
    const int j = ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                         live.st_mode & 0777);
    if (j < 0) {
        const QString why = systemError();
        release();
        return failed(why);
    }
    quint32 nonce = 0;
    sqlite3_randomness(sizeof nonce, &nonce);
    bool ok = true;
    {
        std::vector<unsigned char> head(kJournalSector, 0);
        std::memcpy(head.data(), kJournalMagic, sizeof kJournalMagic);
        put32(&head[12], nonce);
        put32(&head[16], oldPages);
        put32(&head[20], kJournalSector);
        put32(&head[24], quint32(pageSize));
        ok = writeAll(j, head.data(), head.size(), 0);
    }
    // The old pages are read through a mapping of the file and written to
    // the journal straight from it, between their numbers and checksums.
    void* mapped = ::mmap(nullptr, size_t(live.st_size), PROT_READ, MAP_SHARED, out, 0);
    if (mapped == MAP_FAILED) {
        const QString why = systemError();
        ::close(j);
        ::unlink(QFile::encodeName(journal).constData());
        release();
        return failed(why);
    }
    const auto* old = static_cast<const unsigned char*>(mapped);
    const quint32 pagesPerPart = quint32(std::clamp((4 << 20) / pageSize, 1, (IOV_MAX - 1) / 2));
    const size_t recordSize = size_t(pageSize) + 8;
    std::vector<unsigned char> tags(size_t(pagesPerPart) * 8 + 4);
    std::vector<iovec> parts(size_t(pagesPerPart) * 2 + 1);
    for (quint32 first = 1; ok && first <= oldPages; first += pagesPerPart) {
        const quint32 count = std::min(pagesPerPart, oldPages - first + 1);
        for (quint32 k = 0; k < count; ++k) {
            const unsigned char* page = old + size_t(first + k - 1) * size_t(pageSize);
            quint32 sum = nonce;
            for (int i = pageSize - 200; i > 0; i -= 200)
                sum += page[i];
            // Each record's number follows the checksum of the one before.
            put32(&tags[size_t(k) * 8 + 4], first + k);
            put32(&tags[size_t(k) * 8 + 8], sum);
            parts[size_t(k) * 2] = {k == 0 ? &tags[4] : &tags[size_t(k) * 8], size_t(k == 0 ? 4 : 8)};
            parts[size_t(k) * 2 + 1] = {const_cast<unsigned char*>(page), size_t(pageSize)};
        }
        parts[size_t(count) * 2] = {&tags[size_t(count) * 8], 4};
        const off_t at = off_t(kJournalSector) + off_t(first - 1) * off_t(recordSize);
        ok = writeAllParts(j, parts.data(), int(count) * 2 + 1, at);
        startWriteback(j, at, off_t(count) * off_t(recordSize));
    }
    ::munmap(mapped, size_t(live.st_size));
    unsigned char recordCount[4];
    put32(recordCount, oldPages);
    ok = ok && ::fsync(j) == 0;
    // The folder too, so that the journal's name outlasts a power cut; a
    // file system that cannot sync a folder is let be, as SQLite does.
    if (ok)
        syncFolderOf(journal);
    ok = ok && writeAll(j, recordCount, 4, 8) && ::fsync(j) == 0;
    const QString journalError = ok ? QString() : systemError();
    ok = ::close(j) == 0 && ok;
    if (!ok) {
        ::unlink(QFile::encodeName(journal).constData());
        release();
        return failed(journalError.isEmpty() ? systemError() : journalError);
    }

    // The new content, then its header as a commit of SQLite writes it: a
    // change counter other connections see differ from the one they cached.
    const off_t newSize = chosen.st_size;
    bool abandoned = false;
    const off_t part = afterStep ? off_t(8) * pageSize : off_t(32) << 20;
    for (off_t offset = 0; ok && offset < newSize; offset += part) {
        ok = copyRange(in, out, offset, size_t(std::min(part, newSize - offset)));
        startWriteback(out, offset, std::min(part, newSize - offset));
        if (ok && afterStep && offset + part < newSize && !afterStep()) {
            abandoned = true;
            break;
        }
    }
    if (ok && !abandoned) {
        const quint32 counter = get32(header + 24) + 1;
        put32(newHeader + 24, counter);
        put32(newHeader + 28, quint32(newSize / pageSize));
        put32(newHeader + 92, counter);
        put32(newHeader + 96, SQLITE_VERSION_NUMBER);
        ok = (newSize >= live.st_size || ::ftruncate(out, newSize) == 0) && writeAll(out, newHeader, 100, 0)
            && ::fdatasync(out) == 0;
    }
    QString why = ok ? QString() : systemError();
    if (ok && !abandoned) {
        // The commit: without the journal the new content stands.
        if (::unlink(QFile::encodeName(journal).constData()) != 0) {
            why = systemError();
        } else {
            syncFolderOf(journal);
            sqlite3_exec(dst.db, "COMMIT", nullptr, nullptr, nullptr);
            return Overwrite::Done;
        }
    }
    // Stopped with the file partly written: the journal is hot once the
    // lock is given up, and the next connection rolls it back.
    release();
    sqlite3_close(dst.db);
    dst.db = nullptr;
    Db recover;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &recover.db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(recover.db, 10000);
        sqlite3_exec(recover.db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    return failed(abandoned ? QStringLiteral("复制中断") : why);
}

} // namespace backup
