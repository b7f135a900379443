#include "runtime/dw/layoutregistry.h"

#include "runtime/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace rt {

struct LayoutRegistry::Private {
    struct Entry {
        QString name;
        QString library;
        QString text;
    };
    mutable QMutex mutex;
    QList<Entry> entries;
    QHash<QString, int> byName;      // lower-case name → first entry
    QHash<QString, int> byQualified; // lower-case "library/name" → entry
    QSet<QString> loaded;            // lower-case library folders read
};

LayoutRegistry& LayoutRegistry::instance()
{
    static LayoutRegistry registry;
    return registry;
}

LayoutRegistry::Private* LayoutRegistry::d() const
{
    static Private p;
    return &p;
}

bool LayoutRegistry::registerLayout(const QString& name, const QString& text, const QString& library)
{
    Private* p = d();
    QMutexLocker lock(&p->mutex);
    const QString key = name.trimmed().toLower();
    if (key.isEmpty())
        return false;
    const QString qualified = library.toLower() + u'/' + key;
    if (p->byQualified.contains(qualified))
        return false;
    p->entries.append({name.trimmed(), library, text});
    const int i = int(p->entries.size()) - 1;
    p->byQualified.insert(qualified, i);
    if (p->byName.contains(key))
        return false;
    p->byName.insert(key, i);
    return true;
}

std::optional<QString> LayoutRegistry::find(const QString& name) const
{
    // "library/name", or "library::name" as the class registry writes it.
    if (const qsizetype colons = name.indexOf(QLatin1String("::")); colons > 0)
        return find(name.mid(colons + 2), name.left(colons));
    if (const qsizetype slash = name.lastIndexOf(u'/'); slash > 0)
        return find(name.mid(slash + 1), name.left(slash));
    Private* p = d();
    {
        QMutexLocker lock(&p->mutex);
        const auto it = p->byName.constFind(name.trimmed().toLower());
        if (it != p->byName.cend())
            return p->entries.at(*it).text;
    }
    if (const_cast<LayoutRegistry*>(this)->loadResources() == 0)
        return std::nullopt;
    QMutexLocker lock(&p->mutex);
    const auto it = p->byName.constFind(name.trimmed().toLower());
    if (it != p->byName.cend())
        return p->entries.at(*it).text;
    return std::nullopt;
}

std::optional<QString> LayoutRegistry::find(const QString& name, const QString& library) const
{
    Private* p = d();
    const QString key = library.toLower() + u'/' + name.trimmed().toLower();
    for (int pass = 0; pass < 2; ++pass) {
        {
            QMutexLocker lock(&p->mutex);
            const auto it = p->byQualified.constFind(key);
            if (it != p->byQualified.cend())
                return p->entries.at(*it).text;
        }
        if (pass == 0 && const_cast<LayoutRegistry*>(this)->loadLibrary(library) == 0)
            break;
    }
    return std::nullopt;
}

QString LayoutRegistry::libraryOf(const QString& name) const
{
    Private* p = d();
    QMutexLocker lock(&p->mutex);
    const auto it = p->byName.constFind(name.trimmed().toLower());
    return it == p->byName.cend() ? QString() : p->entries.at(*it).library;
}

QStringList LayoutRegistry::names(const QString& library) const
{
    Private* p = d();
    QMutexLocker lock(&p->mutex);
    QStringList out;
    for (const Private::Entry& e : p->entries) {
        if (library.isEmpty() || e.library.compare(library, Qt::CaseInsensitive) == 0)
            out.append(e.name);
    }
    return out;
}

int LayoutRegistry::loadLibrary(const QString& library)
{
    Private* p = d();
    {
        QMutexLocker lock(&p->mutex);
        if (p->loaded.contains(library.toLower()))
            return 0;
    }
    // Resource folder names keep the library's spelling.
    QString folder;
    for (const QString& f : QDir(QStringLiteral(":/layouts")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.compare(library, Qt::CaseInsensitive) == 0)
            folder = f;
    }
    if (folder.isEmpty())
        return 0;
    {
        QMutexLocker lock(&p->mutex);
        p->loaded.insert(library.toLower());
    }
    const QDir dir(QStringLiteral(":/layouts/") + folder);
    int added = 0;
    for (const QString& file : dir.entryList({QStringLiteral("*.dwo")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = decodeText(f.readAll());
        if (registerLayout(file.chopped(4), text, folder))
            ++added;
    }
    return added;
}

int LayoutRegistry::loadResources()
{
    int added = 0;
    for (const QString& f : QDir(QStringLiteral(":/layouts")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        added += loadLibrary(f);
    return added;
}

void LayoutRegistry::clear()
{
    Private* p = d();
    QMutexLocker lock(&p->mutex);
    p->entries.clear();
    p->byName.clear();
    p->byQualified.clear();
    p->loaded.clear();
}

} // namespace rt
