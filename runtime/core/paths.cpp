#include "runtime/core/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace rt {

QString programFolder() { return QDir::currentPath(); }

namespace {

bool isDrivePath(const QString& p)
{
    return p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter() && p.at(0).unicode() < 128;
}

// The entry of dir that names the same file as component: the exact spelling
// when it exists, else the first (in name order) that matches without case.
QString findEntry(const QString& dir, const QString& component)
{
    if (QFileInfo::exists(dir + QLatin1Char('/') + component))
        return component;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(component, Qt::CaseInsensitive) == 0)
            return e;
    }
    return {};
}

// Appends the components to base, finding each without case while the path
// exists. With clampAtBase, ".." stops at base; otherwise base is "" (the
// root) and ".." works as usual.
QString walk(const QString& base, const QStringList& parts, bool clampAtBase)
{
    QStringList stack;
    const QString root = clampAtBase ? base : QString();
    auto current = [&] {
        QString p = root;
        for (const QString& s : stack)
            p += QLatin1Char('/') + s;
        return p.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(p);
    };
    bool existing = true;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!stack.isEmpty())
                stack.removeLast();
            // Climbing back may land in an existing folder again.
            existing = QFileInfo::exists(current());
            continue;
        }
        if (existing) {
            const QString found = findEntry(current(), part);
            if (!found.isEmpty()) {
                stack << found;
                continue;
            }
            existing = false;
        }
        stack << part;
    }
    return current();
}

} // namespace

QString resolvePath(const QString& windowsPath)
{
    QString p = windowsPath;
    if (p.trimmed().isEmpty())
        return {};
    const QString folder = QDir::cleanPath(programFolder());

    if (isDrivePath(p)) {
        QString rest = p.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString name;
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            if (*it != QLatin1String(".") && *it != QLatin1String("..")) {
                name = *it;
                break;
            }
        }
        if (name.isEmpty())
            return folder;
        return walk(folder, {name}, true);
    }

    const bool posixAbsolute = p.startsWith(QLatin1Char('/'));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (posixAbsolute)
        return walk(QString(), parts, false);
    return walk(folder, parts, true);
}

} // namespace rt
