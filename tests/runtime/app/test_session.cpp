/*
 * Drives one session through its life: start, running while a top-level window is open, normal
 * end, both kinds of halt, and idle events. App logs the events the session sends it, and
 * FakeWindow reports its own opening and closing, so no real window is needed. The session is a
 * single shared object, so init() resets it and installs a quit handler that collects exit codes,
 * and cleanup() resets it again. After the last top-level window closes, the end comes only once
 * the event loop turns, so the tests call processEvents() before checking for it.
 */
#include "runtime/app/events.h"
#include "runtime/app/session.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

namespace {

// Stands in for a window: the session only sees objects it is told about.
class FakeWindow : public QObject {
    Q_OBJECT
public:
    // Registers itself while being built, so creating one inside App::open is enough for the
    // session to count it. Only windows with topLevel set keep the session running.
    FakeWindow(const QString& cls, bool topLevel) { rt::Session::instance().windowOpened(this, cls, topLevel); }
    void closeIt()
    {
        // The session is told first, while the object is still whole. deleteLater() then needs an
        // object made with new, and the caller's pointer stays usable right after the call.
        rt::Session::instance().windowClosed(this);
        deleteLater();
    }
};

// Logs the events it receives and uses onOpen to choose how the open event finishes. Idle events
// are only counted, so they don't disturb comparisons of the log.
class App : public rt::ApplicationObject {
    Q_OBJECT
public:
    enum class OnOpen { OpenWindow, OpenNothing, Halt, HaltClose, Fail };
    OnOpen onOpen = OnOpen::OpenWindow;
    QStringList log;
    FakeWindow* window = nullptr;
    int idles = 0;

    void create() override { log << "create"; }
    void open(const QString& commandline) override
    {
        // Logged before the switch, so the entry is there even when open is left early.
        log << "open " + commandline;
        switch (onOpen) {
        case OnOpen::OpenWindow: window = new FakeWindow("w_frame", true); break;
        case OnOpen::OpenNothing: break;
        // These cases need no break: halt, haltClose and the throw all leave open without coming
        // back, so "open end" is missing from their logs.
        case OnOpen::Halt: rt::halt();
        case OnOpen::HaltClose: rt::haltClose();
        case OnOpen::Fail: throw rt::RuntimeError("连接失败", rt::RuntimeError::FailedCall);
        }
        log << "open end";
    }
    void idle() override { ++idles; }
    void close() override { log << "close"; }
    void destroy() override { log << "destroy"; }
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT
    QList<int> m_quits;

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before each test function and each data row, so every row starts
        // with a fresh session and an empty m_quits.
        rt::Session::instance().reset();
        m_quits.clear();
        rt::Session::instance().setQuitHandler([this](int code) { m_quits << code; });
    }
    // A failed check returns from the test at once, so the reset belongs here, where it still
    // runs.
    void cleanup() { rt::Session::instance().reset(); }

    void endings_data()
    {
        QTest::addColumn<int>("onOpen");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("state");
        using S = rt::Session::State;
        QTest::newRow("a window keeps it running")
            << int(App::OnOpen::OpenWindow) << true << QStringList{"create", "open pos", "open end"} << int(S::Running);
        // With no window open, start() itself runs close and destroy before it returns false.
        QTest::newRow("no window after open: normal end")
            << int(App::OnOpen::OpenNothing) << false
            << QStringList{"create", "open pos", "open end", "close", "destroy"} << int(S::Ended);
        QTest::newRow("end at once: no close, no destroy, nothing after")
            << int(App::OnOpen::Halt) << false << QStringList{"create", "open pos"} << int(S::Halted);
        // Close and destroy run as in a normal end, but the state is Halted, not Ended.
        QTest::newRow("halt with closing") << int(App::OnOpen::HaltClose) << false
                                           << QStringList{"create", "open pos", "close", "destroy"} << int(S::Halted);
        QTest::newRow("runtime error in open, no window: normal end")
            << int(App::OnOpen::Fail) << false << QStringList{"create", "open pos", "close", "destroy"}
            << int(S::Ended);
    }
    void endings()
    {
        QFETCH(int, onOpen);
        QFETCH(bool, running);
        QFETCH(QStringList, log);
        QFETCH(int, state);
        tarvo::test::ScriptedDialogs dialogs;
        App app;
        app.onOpen = App::OnOpen(onOpen);
        QCOMPARE(rt::Session::instance().start(&app, "pos"), running);
        QCOMPARE(app.log, log);
        QCOMPARE(int(rt::Session::instance().state()), state);
        // While running, no quit is requested. Otherwise there is exactly one, with code 0, even
        // after a runtime error.
        QCOMPARE(m_quits, running ? QList<int>{} : QList<int>{0});
    }

    void closingTheLastTopLevelWindowEndsNormally()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        // Stays open to the end of the test, which shows that a child window doesn't hold the
        // session.
        auto* child = new FakeWindow("w_child", false);
        auto* popup = new FakeWindow("w_popup", true);
        app.window->closeIt();
        QCoreApplication::processEvents();
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Running); // the popup is still open
        popup->closeIt();
        QVERIFY(app.log.endsWith("open end")); // not yet: the end comes after the current event
        QCoreApplication::processEvents();
        // Skips the first three entries: create, open and open end.
        QCOMPARE(app.log.mid(3), QStringList({"close", "destroy"}));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Ended);
        QCOMPARE(m_quits, QList<int>{0});
        delete child;
    }

    void aWindowOpenedWhileTheLastClosesKeepsItRunning()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        app.window->closeIt();
        auto* next = new FakeWindow("w_next", true); // the desk closes one module and opens the next
        QCoreApplication::processEvents();
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Running);
        QVERIFY(m_quits.isEmpty());
        // The class was registered as "w_next", so the lookup ignores case.
        QCOMPARE(rt::Session::instance().findOpenWindow("W_NEXT"), next);
        delete next; // a window deleted without closing counts as closed
        QCoreApplication::processEvents();
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Ended);
    }

    void haltInALaterEventEndsWithoutClose()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        QStringList steps;
        // The boundary absorbs the halt and returns normally, so the checks below still run.
        rt::runEventBoundary("w_login", "close", [&] {
            steps << "before";
            rt::halt();
            steps << "after";
        });
        QCOMPARE(steps, QStringList{"before"});
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QVERIFY(!app.log.contains("close"));
        QCOMPARE(m_quits, QList<int>{0});
        app.window->closeIt(); // windows closing afterwards do not run the close event either
        QCoreApplication::processEvents();
        QVERIFY(!app.log.contains("close"));
    }

    void idleFiresAfterQuietTime()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        rt::idle(1);
        QTest::qWait(300);
        QCOMPARE(app.idles, 0);
        QTRY_VERIFY_WITH_TIMEOUT(app.idles >= 1, 5000);
        // and again after a further quiet period
        QTRY_VERIFY_WITH_TIMEOUT(app.idles >= 2, 5000);
    }

    void inputRestartsTheIdleCount()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        rt::idle(2);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000) { // longer than the period, with input all along
            rt::Session::instance().inputHappened();
            QTest::qWait(200);
        }
        QCOMPARE(app.idles, 0);
        // Polling is much finer than the two-second period, so the count is seen at 1 before a
        // second idle can follow.
        QTRY_VERIFY_WITH_TIMEOUT(app.idles == 1, 6000);
    }

    void idleZeroDisarms()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        rt::idle(1);
        rt::idle(0);
        // Longer than the one second armed above, so a timer still running would have fired.
        QTest::qWait(1600);
        QCOMPARE(app.idles, 0);
    }
};

// The session's deferred end and idle timer need an event loop, but no GUI.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
