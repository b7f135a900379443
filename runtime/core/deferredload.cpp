#include "runtime/core/deferredload.h"

#include <QMutex>

namespace rt {

namespace {

QMutex& mutex()
{
    static QMutex m;
    return m;
}

std::function<void()>& pending()
{
    static std::function<void()> p;
    return p;
}

} // namespace

void deferLoad(std::function<void()> load)
{
    QMutexLocker lock(&mutex());
    pending() = std::move(load);
}

bool finishDeferredLoad()
{
    std::function<void()> load;
    {
        QMutexLocker lock(&mutex());
        if (!pending())
            return false;
        // Taken out first: the load registers names, and a lookup it makes
        // meanwhile must not start it again.
        load.swap(pending());
    }
    load();
    return true;
}

} // namespace rt
