/*
 * Keeps layout texts in one append-only list of entries, with two hash maps that hold indexes into
 * it: one by plain name, one by library and name. Both the caller-facing add and the folder scan
 * in loadLibrary register through Private::add, which settles duplicates and shadowing under the
 * mutex. Lookups try the maps first and, on a miss, finish deferred loading, read resource folders
 * if the store allows it, and try once more. The mutex is not recursive, so it is released before
 * any step that can register layouts.
 */
#include "runtime/core/layoutstore.h"

#include "runtime/core/deferredload.h"
#include "runtime/core/loadnotes.h"
#include "runtime/core/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <cstdio>

namespace rt {

struct LayoutStore::Private {
    struct Entry {
        QString name;
        QString library;
        QString text;
        QString file;
        // A compiled-in file whose text is read at its first use: a library
        // holds many layouts and the start-up needs few of them.
        bool unread = false;
    };
    bool resourcesOnMiss = false;
    mutable QMutex mutex;
    QList<Entry> entries;
    // Indexes rather than pointers, so they stay right when the list grows; entries are only
    // appended, or cleared together with both maps.
    QHash<QString, int> byName;      // lower-case name → first entry
    QHash<QString, int> byQualified; // lower-case "library/name" → entry
    QSet<QString> loaded;            // lower-case "root/library" folders read

    static QString qualified(const QString& library, const QString& key) { return library.toLower() + u'/' + key; }

    // When libraries a and b both register "d_x", the first call stores entry 0 and returns New.
    // The second stores entry 1 under "b/d_x" and returns Shadowed, while the plain name keeps
    // pointing at 0. A repeat from a returns Duplicate before anything is appended.
    LayoutStore::Added add(const QString& name, const QString& text, const QString& library, const QString& file,
                           bool unread)
    {
        const QString key = name.trimmed().toLower();
        if (key.isEmpty())
            return Added::Invalid;
        QMutexLocker lock(&mutex);
        const QString q = qualified(library, key);
        if (byQualified.contains(q))
            return Added::Duplicate;
        entries.append({name.trimmed(), library, text, file, unread});
        const int i = int(entries.size()) - 1;
        byQualified.insert(q, i);
        if (byName.contains(key))
            return Added::Shadowed;
        byName.insert(key, i);
        return Added::New;
    }

    // The entry's text; the mutex is held.
    const QString& textOf(int i)
    {
        Entry& e = entries[i];
        if (e.unread) {
            // Cleared before the read, so a file that fails is reported once and not opened again
            // at each lookup.
            e.unread = false;
            QFile f(e.file);
            bool ok = false;
            if (f.open(QIODevice::ReadOnly))
                e.text = decodeText(f.readAll(), &ok);
            if (!ok) {
                // Leaves a null string, so find answers for this entry as it does for an unknown
                // name.
                e.text.clear();
                std::fprintf(stderr, "rt: layout %s of %s is no text\n", qPrintable(e.name), qPrintable(e.library));
            }
        }
        return e.text;
    }
};

LayoutStore& LayoutStore::global()
{
    // Never destroyed: libraries may ask for layouts while they unload.
    static LayoutStore* store = new LayoutStore(true);
    return *store;
}

LayoutStore::LayoutStore(bool resourcesOnMiss) : d(std::make_unique<Private>())
{
    d->resourcesOnMiss = resourcesOnMiss;
}

LayoutStore::~LayoutStore() = default;

// The "::" form is tried first, then the last slash: "a/b/c" gives library "a/b" and name "c". A
// separator at position 0 has no library before it and does not split, so "/x" stays a plain name.
void LayoutStore::split(const QString& qualified, QString* library, QString* name)
{
    if (const qsizetype colons = qualified.indexOf(QLatin1String("::")); colons > 0) {
        *library = qualified.left(colons);
        *name = qualified.mid(colons + 2);
    } else if (const qsizetype slash = qualified.lastIndexOf(u'/'); slash > 0) {
        *library = qualified.left(slash);
        *name = qualified.mid(slash + 1);
    } else {
        library->clear();
        *name = qualified;
    }
}

LayoutStore::Added LayoutStore::add(const QString& name, const QString& text, const QString& library,
                                    const QString& file)
{
    return d->add(name, text, library, file, false);
}

QString LayoutStore::find(const QString& name) const
{
    QString library, bare;
    split(name, &library, &bare);
    if (!library.isEmpty())
        return find(bare, library);
    const QString key = bare.trimmed().toLower();
    // The inner block ends the lock before the loading below, which takes the same mutex through
    // loadLibrary and add. The second pass runs only if the deferred load reported true or the
    // resources brought a new name; otherwise a second look is skipped.
    for (int pass = 0; pass < 2; ++pass) {
        {
            QMutexLocker lock(&d->mutex);
            const auto it = d->byName.constFind(key);
            if (it != d->byName.cend())
                return d->textOf(*it);
        }
        if (pass == 0) {
            const bool loaded = finishDeferredLoad();
            if (!(d->resourcesOnMiss && const_cast<LayoutStore*>(this)->loadResources() > 0) && !loaded)
                break;
        }
    }
    return QString();
}

QString LayoutStore::find(const QString& name, const QString& library) const
{
    // The key is built just as add builds it, so the library's case and blanks around the name
    // make no difference.
    const QString q = Private::qualified(library, name.trimmed().toLower());
    for (int pass = 0; pass < 2; ++pass) {
        {
            QMutexLocker lock(&d->mutex);
            const auto it = d->byQualified.constFind(q);
            if (it != d->byQualified.cend())
                return d->textOf(*it);
        }
        if (pass == 0) {
            const bool loaded = finishDeferredLoad();
            // Reads just the folder of the library asked for, where a plain name has to try them
            // all.
            if (!(d->resourcesOnMiss && const_cast<LayoutStore*>(this)->loadLibrary(library) > 0) && !loaded)
                break;
        }
    }
    return QString();
}

QString LayoutStore::libraryOf(const QString& name) const
{
    // Runs before the mutex is taken, so that layouts can be registered during it. Unlike find, a
    // miss here does not read the resource folders.
    finishDeferredLoad();
    QMutexLocker lock(&d->mutex);
    const auto it = d->byName.constFind(name.trimmed().toLower());
    return it == d->byName.cend() ? QString() : d->entries.at(*it).library;
}

QStringList LayoutStore::names(const QString& library) const
{
    finishDeferredLoad();
    QMutexLocker lock(&d->mutex);
    QStringList out;
    for (const Private::Entry& e : d->entries) {
        if (library.isEmpty() || e.library.compare(library, Qt::CaseInsensitive) == 0)
            out.append(e.name);
    }
    return out;
}

QList<LayoutStore::Source> LayoutStore::sources() const
{
    finishDeferredLoad();
    QMutexLocker lock(&d->mutex);
    QList<Source> out;
    out.reserve(d->entries.size());
    for (const Private::Entry& e : d->entries)
        out.append({e.name, e.library, e.file});
    return out;
}

int LayoutStore::loadLibrary(const QString& library, const QString& root)
{
    if (library.isEmpty())
        return 0;
    // The root is part of the mark, so the same library can be read once from each of several
    // roots.
    const QString mark = root.toLower() + u'/' + library.toLower();
    {
        QMutexLocker lock(&d->mutex);
        if (d->loaded.contains(mark))
            return 0;
    }
    // Resource folders keep the library's own spelling.
    QString folder;
    for (const QString& f : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.compare(library, Qt::CaseInsensitive) == 0)
            folder = f;
    }
    if (folder.isEmpty())
        return 0;
    {
        QMutexLocker lock(&d->mutex);
        // Checked again because the folder was searched without the lock. Test and insert share
        // one lock, so of two threads only one reads the files. A folder that was not found leaves
        // no mark and is searched for again at the next call.
        if (d->loaded.contains(mark))
            return 0;
        d->loaded.insert(mark);
    }
    // Sorted, so that of two same-named files in sub-folders the same one wins every time.
    QStringList paths;
    QDirIterator it(root + u'/' + folder, {QStringLiteral("*.dwo")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort(Qt::CaseInsensitive);
    int added = 0;
    // Paths starting with ':' are Qt resources. Their entries are added with no text and marked
    // unread, so textOf decodes them at first use; files from disk are decoded here.
    const bool compiledIn = root.startsWith(u':');
    for (const QString& path : paths) {
        // Only the last suffix is cut: "d_a.b.dwo" registers as "d_a.b".
        const QString name = QFileInfo(path).completeBaseName();
        QString text;
        if (!compiledIn) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            bool ok = false;
            text = decodeText(f.readAll(), &ok);
            if (!ok)
                continue;
        }
        // The mutex is free again when add returns, which libraryOf below relies on, as it locks
        // too.
        const Added a = d->add(name, text, library, path, compiledIn);
        if (a == Added::New)
            ++added;
        else if (a == Added::Shadowed)
            // One name, two libraries: noted at load, so that the one that
            // answers is no surprise.
            noteTwoLibraries(name, library, libraryOf(name),
                             QStringLiteral("rt: layout %1 registered by %2 and by %3; %2's answers")
                                 .arg(name, libraryOf(name), library));
    }
    return added;
}

int LayoutStore::loadResources()
{
    int added = 0;
    // The name order decides which library answers a plain name found in several folders, since
    // the first registration wins.
    for (const QString& f : QDir(QStringLiteral(":/layouts")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        added += loadLibrary(f);
    return added;
}

void LayoutStore::clear()
{
    QMutexLocker lock(&d->mutex);
    d->entries.clear();
    d->byName.clear();
    d->byQualified.clear();
    // Forgetting the marks lets loadLibrary read the same folders again.
    d->loaded.clear();
}

} // namespace rt
