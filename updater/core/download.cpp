#include "updater/core/download.h"

#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "updater/core/package_list.h"
#include "updater/core/path_rule.h"
#include "updater/core/replace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace upd {

namespace {

QString partPath(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/.") + name + QStringLiteral(".tarvo-part");
}

} // namespace

QString clockTime() { return rt::now().time().toString(QStringLiteral("hh:mm:ss")); }

PackageDownload::PackageDownload(const QString& programFolder, const QByteArray& publicKey, rt::DataStore& list,
                                 rt::DataStore& fetched, std::function<void(const QString&)> progress)
    : m_gv(programFolder), m_key(publicKey), m_list(list), m_fetched(fetched), m_progress(std::move(progress))
{
}

void PackageDownload::say(const QString& line)
{
    if (m_progress)
        m_progress(line);
}

int PackageDownload::run()
{
    m_list.reset();
    m_fetched.reset();
    const QString folder = entryPath(m_gv, QStringLiteral("UpGrade"));
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    const QString fileTxt = entryPath(folder, QStringLiteral("file.txt"));
    if (!QFileInfo(fileTxt).isFile())
        return 0;
    if (loadList(m_list, fileTxt) <= 0)
        return 0;
    const QString upgradeTxt = entryPath(folder, QStringLiteral("upgrade.txt"));
    if (QFileInfo(upgradeTxt).isFile())
        loadList(m_fetched, upgradeTxt);
    if (findFileName(m_fetched, QLatin1String(EndMarker)) > 0)
        return 0;

    if (const QString twice = repeatedFileName(packageRows(m_list)); !twice.isEmpty()) {
        say(QStringLiteral("升级文件清单不对：") + twice + QStringLiteral("，不下载升级包！"));
        return 0;
    }
    say(QStringLiteral("开始下载升级包！") + clockTime());
    const QString base = packageRow(m_list, m_list.rowCount()).url;
    if (!fetchManifest(folder, base))
        return 0;

    bool complete = true;
    for (int r = 1; r <= m_list.rowCount(); ++r)
        complete = fetchRow(folder, r) && complete;

    say(QStringLiteral("正在下载文件：upgrade ") + clockTime());
    refreshUpdater(folder, base);

    if (!complete) {
        say(QStringLiteral("升级包下载没有完成！ ") + clockTime());
        return 0;
    }
    say(QStringLiteral("升级包下载完成！ ") + clockTime());
    appendRow(m_fetched, {QString(), QLatin1String(EndMarker), QString(), QString()});
    if (!saveList(m_fetched, upgradeTxt)) {
        say(QStringLiteral("升级包清单保存没有成功！"));
        return 0;
    }
    QFile::remove(fileTxt);
    return 1;
}

bool PackageDownload::fetchManifest(const QString& folder, const QString& base)
{
    FetchLimits limits;
    limits.maxBytes = MaxManifestBytes;
    limits.stallMs = m_stallMs;
    const QString names[2] = {QLatin1String(ManifestName), QLatin1String(SignatureName)};
    for (const QString& name : names) {
        const FetchResult r = m_fetcher.fetch(QUrl(base + name), partPath(folder, name), limits);
        if (!r.ok) {
            say(QStringLiteral("升级包清单下载没有成功：") + name + QStringLiteral("，") + r.error);
            for (const QString& n : names)
                QFile::remove(partPath(folder, n));
            return false;
        }
    }
    const auto bytes = readManifestFile(partPath(folder, names[0]));
    const auto sig = readManifestFile(partPath(folder, names[1]));
    QString error;
    std::optional<Manifest> m;
    if (bytes && sig)
        m = verifiedManifest(*bytes, *sig, m_key, &error);
    if (!m) {
        say(QStringLiteral("升级包签名校验没有通过！"));
        for (const QString& n : names)
            QFile::remove(partPath(folder, n));
        return false;
    }
    // The updater checks the package against the same two files.
    for (const QString& n : names) {
        const QString target = folder + u'/' + n;
        QFile::remove(target);
        QFile::rename(partPath(folder, n), target);
    }
    m_manifest = *m;
    return true;
}

QString PackageDownload::fetchChecked(const QString& url, const QString& temp, const ManifestEntry& entry)
{
    FetchLimits limits;
    limits.maxBytes = entry.size;
    limits.stallMs = m_stallMs;
    const FetchResult r = m_fetcher.fetch(QUrl(url), temp, limits);
    if (!r.ok)
        return r.error;
    QString fault;
    if (r.bytes != entry.size)
        fault = QStringLiteral("大小不符（应为%1字节，实为%2字节）").arg(entry.size).arg(r.bytes);
    else if (r.sha256 != entry.sha256)
        fault = QStringLiteral("校验值不符");
    if (!fault.isEmpty())
        QFile::remove(temp);
    return fault;
}

bool PackageDownload::fetchRow(const QString& folder, int row)
{
    const PackageRow p = packageRow(m_list, row);
    say(QStringLiteral("正在下载文件：") + p.fileName + u' ' + clockTime());
    QString fault = fileNameFault(p.fileName);
    if (fault.isEmpty() && p.fileName == QLatin1String(EndMarker))
        fault = QStringLiteral("“end”是清单的结束标记，不能作文件名");
    if (fault.isEmpty())
        fault = filePathFault(p.filePath);
    if (fault.isEmpty())
        fault = resolveTarget(m_gv, p.filePath, p.fileName).fault;
    const ManifestEntry* entry = fault.isEmpty() ? m_manifest.find(p.fileName, p.filePath, p.ver) : nullptr;
    if (fault.isEmpty() && !entry)
        fault = QStringLiteral("签名清单中没有此文件");
    if (!fault.isEmpty()) {
        say(QStringLiteral("跳过文件：") + p.fileName + QStringLiteral("，") + fault);
        return false;
    }

    // The whole name, dots and all: the updater looks for it under its FileName.
    const QString target = folder + u'/' + p.fileName;
    const QString upgradeTxt = entryPath(folder, QStringLiteral("upgrade.txt"));
    const int recorded = findFileName(m_fetched, p.fileName);
    if (QFileInfo::exists(target) && recorded > 0 && checkFile(target, *entry).isEmpty())
        return true;
    if (recorded > 0) {
        // A record of a file that is missing or not what the manifest says.
        m_fetched.deleteRow(recorded);
        saveList(m_fetched, upgradeTxt);
    }
    QFile::remove(target);

    const QString temp = partPath(folder, p.fileName);
    fault = fetchChecked(p.url + p.fileName, temp, *entry);
    if (fault.isEmpty() && !QFile::rename(temp, target)) {
        QFile::remove(temp);
        fault = QStringLiteral("不能存为%1").arg(p.fileName);
    }
    if (!fault.isEmpty()) {
        say(QStringLiteral("文件下载没有成功：") + p.fileName + QStringLiteral("，") + fault);
        return false;
    }
    appendRow(m_fetched, {QString(), p.fileName, p.filePath, p.ver});
    if (!saveList(m_fetched, upgradeTxt)) {
        say(QStringLiteral("升级包清单保存没有成功！"));
        return false;
    }
    return true;
}

void PackageDownload::refreshUpdater(const QString& folder, const QString& base)
{
    const QString name = QStringLiteral("upgrade");
    const QString installed = entryPath(m_gv, name);
    if (!QFileInfo(installed).isFile())
        return;
    const ManifestEntry* entry = m_manifest.findProgram(name);
    if (!entry) {
        say(QStringLiteral("签名清单中没有upgrade，升级程序不更新"));
        return;
    }
    if (checkFile(installed, *entry).isEmpty())
        return;
    const QString temp = partPath(folder, name);
    QString fault = fetchChecked(base + name, temp, *entry);
    if (fault.isEmpty())
        fault = replaceFile(temp, installed, entry, true);
    QFile::remove(temp);
    if (!fault.isEmpty())
        say(QStringLiteral("升级程序更新没有成功：") + fault);
}

} // namespace upd
