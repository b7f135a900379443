/*
 * Serves the current moment from one mutex-guarded override, or from the system clock while that
 * override is null.
 */
#include "runtime/core/clock.h"

#include <atomic>
#include <mutex>

namespace rt {

namespace {
std::mutex g_mutex;
QDateTime g_fixed; // null: the system clock
} // namespace

QDateTime now()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed.isValid())
            return g_fixed;
    }
    QDateTime t = QDateTime::currentDateTime();
    // Omitted milliseconds default to 0, so 10:15:42.987 becomes 10:15:42.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// Reads the clock afresh, so a separate currentTime() call can fall past midnight; one now() keeps
// both parts consistent.
QDate today() { return now().date(); }

QTime currentTime() { return now().time(); }

void setFixedClock(const QDateTime& moment)
{
    std::lock_guard lock(g_mutex);
    if (moment.isValid()) {
        g_fixed = moment;
        g_fixed.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    } else {
        g_fixed = QDateTime();
    }
}

void advanceClock(qint64 seconds)
{
    std::lock_guard lock(g_mutex);
    if (g_fixed.isValid())
        g_fixed = g_fixed.addSecs(seconds);
}

bool clockIsFixed()
{
    std::lock_guard lock(g_mutex);
    return g_fixed.isValid();
}

FixedClock::FixedClock(const QDateTime& moment)
{
    {
        // Must be released before setFixedClock() locks the same non-recursive mutex, or the
        // thread deadlocks.
        std::lock_guard lock(g_mutex);
        m_previous = g_fixed;
    }
    setFixedClock(moment);
}

// A null m_previous brings back the system clock; nested instances must end in reverse order.
FixedClock::~FixedClock() { setFixedClock(m_previous); }

} // namespace rt
