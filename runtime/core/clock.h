#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace rt {

// The one clock of the runtime. Everything that reads the current moment goes
// through now()/today() so that tests can fix it. The moment is truncated to
// whole seconds: the runtime never showed fractions and the windows round-trip
// the moment through "yyyy-mm-dd hh:mm:ss" texts.
QDateTime now();
QDate today();
QTime currentTime();

// Fix the clock at a moment (tests); a null QDateTime returns to the system clock.
void setFixedClock(const QDateTime& moment);
// Move a fixed clock forward; no effect on the system clock.
void advanceClock(qint64 seconds);
bool clockIsFixed();

// Restores the previous clock when it goes out of scope.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& moment);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    QDateTime m_previous;
};

} // namespace rt
