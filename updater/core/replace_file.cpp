#include "updater/core/replace_file.h"

#include "updater/core/manifest.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace upd {

namespace {

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QFileDevice::Permissions modeFor(const QString& target, bool executable)
{
    const QFileInfo old(target);
    QFileDevice::Permissions p = old.isFile() ? old.permissions()
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return p;
}

// Copies in pieces; "" when every byte reached the copy.
QString copyBytes(const QString& source, const QString& to)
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
    QFile::remove(staged);
    QString fault = copyBytes(source, staged);
    if (fault.isEmpty()) {
        if (entry)
            fault = checkFile(staged, *entry);
        else if (QFileInfo(staged).size() != QFileInfo(source).size())
            fault = QStringLiteral("复制后大小不符");
    }
    if (fault.isEmpty() && !QFile::setPermissions(staged, modeFor(target, executable)))
        fault = QStringLiteral("不能设定文件权限");
    if (!fault.isEmpty())
        QFile::remove(staged);
    return fault;
}

QString commitStaged(const QString& target)
{
    const QString staged = stagedPath(target);
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0)
        return systemReason(errno);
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
