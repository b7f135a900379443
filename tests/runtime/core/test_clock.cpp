/*
 * Checks that a clock fixed for one scope drops milliseconds, moves on by seconds and lets go when
 * the scope ends.
 */
#include "runtime/core/clock.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedClockIsSeenAndRestored()
    {
        QVERIFY(!rt::clockIsFixed());
        {
            rt::FixedClock fixed(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31, 700)));
            QCOMPARE(rt::now(), QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
            QCOMPARE(rt::today(), QDate(2017, 12, 9));
            rt::advanceClock(30);
            // Thirty seconds after 08:05:31 carries into the minute, giving 08:06:01.
            QCOMPARE(rt::currentTime(), QTime(8, 6, 1));
        }
        QVERIFY(!rt::clockIsFixed());
        QCOMPARE(rt::now().time().msec(), 0);
    }
};

QTEST_APPLESS_MAIN(TestClock)
#include "test_clock.moc"
