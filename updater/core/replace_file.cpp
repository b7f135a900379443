#include "updater/core/replace_file.h"

#include "updater/core/manifest.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {

namespace {

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QFileDevice::Permissions modeFor(const QString& target, bool executable, bool targetMissing = false)
{
    const QFileInfo old(targetMissing ? QString() : target);
    QFileDevice::Permissions p = !targetMissing && old.isFile() ? old.permissions()
                                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return p;
}

mode_t toMode(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner)
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

// Copies in pieces and gives the copy its mode; "" when every byte
// reached the copy.
QString copyBytes(const QString& source, const QString& to, QFileDevice::Permissions mode)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("不能读：%1").arg(in.errorString());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("不能写：%1").arg(out.errorString());
    QByteArray buf(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return QStringLiteral("不能读：%1").arg(in.errorString());
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n)
            return QStringLiteral("不能写：%1").arg(out.errorString());
    }
    if (!out.flush())
        return QStringLiteral("不能写：%1").arg(out.errorString());
    if (!out.setPermissions(mode))
        return QStringLiteral("不能设定文件权限");
    out.close();
    if (out.error() != QFileDevice::NoError)
        return QStringLiteral("不能写：%1").arg(out.errorString());
    return {};
}

} // namespace

QString stagedPath(const QString& target)
{
    const QFileInfo fi(target);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".tarvo-new");
}

QString stageFile(const QString& source, const QString& target, const ManifestEntry* entry, bool executable)
{
    const QString staged = stagedPath(target);
    QString fault = copyBytes(source, staged, modeFor(target, executable));
    if (fault.isEmpty()) {
        if (entry)
            fault = checkFile(staged, *entry);
        else if (QFileInfo(staged).size() != QFileInfo(source).size())
            fault = QStringLiteral("复制后大小不符");
    }
    if (!fault.isEmpty())
        QFile::remove(staged);
    return fault;
}

bool stageLink(const QString& source, const QString& target, bool executable, const LinkHints& hints)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(stagedPath(target));
    if (::link(from.constData(), to.constData()) != 0) {
        if (errno != EEXIST || ::unlink(to.constData()) != 0 || ::link(from.constData(), to.constData()) != 0)
            return false;
    }
    const mode_t mode = toMode(modeFor(target, executable, hints.targetMissing));
    mode_t now = hints.sourceMode;
    struct stat st {};
    if (now == mode_t(-1)) {
        if (::stat(to.constData(), &st) != 0) {
            ::unlink(to.constData());
            return false;
        }
        now = st.st_mode & 07777;
    }
    if (now != mode && ::chmod(to.constData(), mode) != 0) {
        ::unlink(to.constData());
        return false;
    }
    return true;
}

QString commitStaged(const QString& target)
{
    const QString staged = stagedPath(target);
    const QByteArray from = QFile::encodeName(staged);
    if (std::rename(from.constData(), QFile::encodeName(target).constData()) != 0)
        return systemReason(errno);
    // Two names of one file (a package installed by links once already):
    // the rename leaves both.
    ::unlink(from.constData());
    return {};
}

QString replaceFile(const QString& source, const QString& target, const ManifestEntry* entry, bool executable)
{
    QString fault = stageFile(source, target, entry, executable);
    if (fault.isEmpty()) {
        fault = commitStaged(target);
        if (!fault.isEmpty())
            QFile::remove(stagedPath(target));
    }
    return fault;
}

} // namespace upd
