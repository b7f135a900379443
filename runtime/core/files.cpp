/*
 * Implements the file and folder calls on top of Qt, with failures reported as result codes or
 * empty results. Each path given by a caller is passed through resolvePath() before it reaches Qt.
 */
#include "runtime/core/files.h"

#include "runtime/core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rt {

bool fileExists(const QString& path)
{
    const QFileInfo info(resolvePath(path));
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool fileDelete(const QString& path)
{
    if (!fileExists(path))
        return false;
    return QFile::remove(resolvePath(path));
}

int fileCopy(const QString& source, const QString& target)
{
    if (!fileExists(source))
        return -1;
    QFile in(resolvePath(source));
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    // The target is looked at only once the source is open, so -1 wins when both are unusable.
    const QString to = resolvePath(target);
    if (to.isEmpty())
        return -2;
    QFile out(to);
    // NewOnly fails on an existing target in the same step that creates it,
    // so a target made meanwhile by another process is not replaced either.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return -2;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // A short write counts as a failed write. Either failure removes the target, which this
        // call created itself.
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            out.close();
            out.remove();
            return n < 0 ? -1 : -2;
        }
        if (n == 0)
            break;
    }
    // Written data may still sit in QFile's buffer, so a write error can first show up here.
    if (!out.flush()) {
        out.close();
        out.remove();
        return -2;
    }
    return 1;
}

qint64 fileLength(const QString& path)
{
    if (!fileExists(path))
        return -1;
    return QFileInfo(resolvePath(path)).size();
}

bool directoryExists(const QString& path) { return !path.isEmpty() && QFileInfo(resolvePath(path)).isDir(); }

int createDirectory(const QString& path)
{
    const QString dir = resolvePath(path);
    // An existing file of that name also gives -1, and so does a missing parent folder, since
    // mkdir() makes one level only.
    if (dir.isEmpty() || QFileInfo::exists(dir))
        return -1;
    return QDir().mkdir(dir) ? 1 : -1;
}

QString currentDirectory() { return QDir::currentPath(); }

int changeDirectory(const QString& path)
{
    const QString dir = resolvePath(path);
    if (dir.isEmpty())
        return -1;
    return QDir::setCurrent(dir) ? 1 : -1;
}

QStringList directoryList(const QString& pattern)
{
    const QString resolved = resolvePath(pattern);
    if (resolved.isEmpty())
        return {};
    // The last component serves as the name filter, the rest as the folder to list.
    const QFileInfo info(resolved);
    const QDir dir(info.path());
    if (!dir.exists())
        return {};
    return dir.entryList({info.fileName()}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace rt
