/*
 * Collects notes made while libraries load and passes them to a sink, which may be installed later
 * than the first notes. Name clashes between two libraries become notes too, unless a SharedNames
 * object has declared the pair and name as expected. All state sits in one mutex-guarded object.
 */
#include "runtime/core/loadnotes.h"

#include <QMutex>
#include <QSet>

namespace rt {

namespace {

struct Notes {
    QMutex lock;
    QStringList kept;
    std::function<void(const QString&)> sink;
    QSet<QString> shared; // "library/other/name", in small letters
};

QString sharedKey(const QString& library, const QString& other, const QString& name)
{
    return (library + u'/' + other + u'/' + name).toLower();
}

// Built at first use, so a SharedNames object constructed during static initialisation finds it
// ready.
Notes& notes()
{
    static Notes n;
    return n;
}

} // namespace

void loadNote(const QString& text)
{
    Notes& n = notes();
    std::function<void(const QString&)> sink;
    {
        const QMutexLocker locked(&n.lock);
        n.kept << text;
        sink = n.sink;
    }
    // Called on a copy outside the lock, so the sink may itself call loadNote or loadNotes without
    // a deadlock.
    if (sink)
        sink(text);
}

QStringList loadNotes()
{
    Notes& n = notes();
    const QMutexLocker locked(&n.lock);
    return n.kept;
}

void setLoadNoteSink(std::function<void(const QString&)> sink)
{
    Notes& n = notes();
    QStringList kept;
    {
        // Sink and copy change hands under one lock, so a concurrent note is either in the copy or
        // sent by loadNote, not both.
        const QMutexLocker locked(&n.lock);
        n.sink = sink;
        kept = n.kept;
    }
    if (sink)
        for (const QString& t : kept)
            sink(t);
}

SharedNames::SharedNames(const char* library, const char* other, std::initializer_list<const char*> names)
{
    Notes& n = notes();
    const QMutexLocker locked(&n.lock);
    for (const char* name : names)
        n.shared.insert(sharedKey(QString::fromUtf8(library), QString::fromUtf8(other), QString::fromUtf8(name)));
}

bool sharedByDesign(const QString& name, const QString& library, const QString& other)
{
    Notes& n = notes();
    const QMutexLocker locked(&n.lock);
    // Either order matches, as load order decides which library comes first.
    return n.shared.contains(sharedKey(library, other, name)) || n.shared.contains(sharedKey(other, library, name));
}

void noteTwoLibraries(const QString& name, const QString& library, const QString& other, const QString& text)
{
    if (!sharedByDesign(name, library, other))
        loadNote(text);
}

} // namespace rt
