#include "runtime/core/loadnotes.h"

#include <QMutex>

namespace rt {

namespace {

struct Notes {
    QMutex lock;
    QStringList kept;
    std::function<void(const QString&)> sink;
};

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
        const QMutexLocker locked(&n.lock);
        n.sink = sink;
        kept = n.kept;
    }
    if (sink)
        for (const QString& t : kept)
            sink(t);
}

} // namespace rt
