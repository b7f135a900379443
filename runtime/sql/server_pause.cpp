/*
 * Sleeps for ms in slices, waking to call the server wait signal when it asks to be called, and
 * tells it at the end that the wait is over.
 */
#include "runtime/sql/server_pause.h"

#include "runtime/sql/transaction.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace rt {

void pauseAsAServerWait(int ms)
{
    const ServerWaitSignal tell = serverWaitSignal();
    QElapsedTimer clock;
    clock.start();
    qint64 next = tell ? tell(true, 0) : -1;
    while (clock.elapsed() < ms) {
        qint64 step = ms - clock.elapsed();
        if (next >= 0)
            step = std::clamp<qint64>(next - clock.elapsed(), 1, step);
        QThread::msleep(quint64(step));
        if (next >= 0 && clock.elapsed() >= next) {
            // The answer counts from now, next from the clock's start: 200 answered at 300 ms
            // makes 500. A negative answer stops further calls until the closing one.
            const int again = tell(true, int(clock.elapsed()));
            next = again < 0 ? -1 : clock.elapsed() + again;
        }
    }
    if (tell)
        tell(false, int(clock.elapsed()));
}

} // namespace rt
