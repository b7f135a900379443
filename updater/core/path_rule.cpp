#include "updater/core/path_rule.h"

#include <QDir>
#include <QFileInfo>

namespace upd {

namespace {

bool inside(const QString& folder, const QString& root)
{
    return folder == root || folder.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// The entry of dir named name, matched exactly first, then without regard
// to case; "" when there is none.
QString findEntry(const QString& dir, const QString& name)
{
    if (QFileInfo::exists(dir + u'/' + name) || QFileInfo(dir + u'/' + name).isSymLink())
        return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

} // namespace

QString FolderLookup::find(const QString& dir, const QString& name)
{
    auto it = m_folders.find(dir);
    if (it == m_folders.end()) {
        Folder f;
        const QStringList entries =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            f.exact.insert(e);
            f.lower.insert(e.toLower(), e);
        }
        it = m_folders.insert(dir, f);
    }
    if (it->exact.contains(name))
        return name;
    return it->lower.value(name.toLower());
}

QString FolderLookup::canonical(const QString& path)
{
    auto it = m_canonical.find(path);
    if (it == m_canonical.end())
        it = m_canonical.insert(path, QFileInfo(path).canonicalFilePath());
    return *it;
}

QString fileNameFault(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("文件名为空");
    if (name == u"." || name == u"..")
        return QStringLiteral("文件名不能是“.”或“..”");
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == QChar(0))
            return QStringLiteral("文件名不能含“/”、“\\”、“:”");
    return {};
}

QString filePathFault(const QString& filePath)
{
    if (filePath.isEmpty() || filePath == u"\\")
        return {};
    if (filePath.size() >= 2 && filePath.at(1) == u':')
        return QStringLiteral("路径不能含盘符");
    if (filePath.startsWith(QStringLiteral("\\\\")) || filePath.startsWith(QStringLiteral("//")))
        return QStringLiteral("路径不能是网络路径");
    if (filePath.startsWith(u'/') || filePath.contains(u'/'))
        return QStringLiteral("路径须写作“\\目录\\”");
    if (!filePath.startsWith(u'\\') || !filePath.endsWith(u'\\'))
        return QStringLiteral("路径须写作“\\目录\\”");
    const QStringList parts = filePath.mid(1, filePath.size() - 2).split(u'\\');
    for (const QString& p : parts) {
        if (p == u"..")
            return QStringLiteral("路径不能含“..”");
        if (p.isEmpty() || p == u"." || p.contains(u':') || p.contains(QChar(0)))
            return QStringLiteral("路径须写作“\\目录\\”");
    }
    return {};
}

Target resolveTarget(const QString& programFolder, const QString& filePath, const QString& fileName,
                     FolderLookup* lookup)
{
    FolderLookup own;
    FolderLookup& look = lookup ? *lookup : own;
    Target t;
    const QString root = look.canonical(programFolder);
    if (root.isEmpty()) {
        t.fault = QStringLiteral("程序目录不存在");
        return t;
    }
    QStringList parts;
    if (filePath.size() > 1)
        parts = filePath.mid(1, filePath.size() - 2).split(u'\\');
    QString dir = root;
    bool missing = false;
    for (const QString& p : parts) {
        if (missing) {
            dir += u'/' + p;
            t.missing.append(dir);
            continue;
        }
        const QString found = look.find(dir, p);
        if (found.isEmpty()) {
            missing = true;
            dir += u'/' + p;
            t.missing.append(dir);
            continue;
        }
        const QString canonical = look.canonical(dir + u'/' + found);
        if (canonical.isEmpty() || !inside(canonical, root)) {
            t.fault = QStringLiteral("路径越出程序目录");
            return t;
        }
        if (!QFileInfo(canonical).isDir()) {
            t.fault = QStringLiteral("路径中的“%1”不是文件夹").arg(p);
            return t;
        }
        dir = canonical;
    }
    const QString name = missing ? QString() : look.find(dir, fileName);
    t.path = dir + u'/' + (name.isEmpty() ? fileName : name);
    t.exists = !name.isEmpty();
    return t;
}

QString entryPath(const QString& folder, const QString& name)
{
    const QString found = findEntry(folder, name);
    return folder + u'/' + (found.isEmpty() ? name : found);
}

QString rowFault(const QString& programFolder, const QString& filePath, const QString& fileName)
{
    QString fault = fileNameFault(fileName);
    if (fault.isEmpty())
        fault = filePathFault(filePath);
    if (fault.isEmpty())
        fault = resolveTarget(programFolder, filePath, fileName).fault;
    return fault;
}

} // namespace upd
