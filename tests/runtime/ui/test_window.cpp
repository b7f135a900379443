/*
 * Drives the window runtime end to end with small probe windows and checks what it did through one
 * shared log. The probes append a line to g_log from their events, and the tests compare that list
 * with the expected order. Windows are registered by name once in initTestCase and then opened by
 * that name, so a test steers a probe through static members or the shared rt::message(), not
 * through a constructor. init and cleanup reset the log, the message, the session and the leftover
 * windows around each test, because all of these are process-wide. The App object adds the
 * session's life cycle: start, login, idle, halt and normal end.
 */
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/error.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "tests/support/scripted_dialogs.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Event trace shared by all probes; init clears it before each test. Entries stand in call order,
// so a comparison with a whole list also proves that nothing else was logged in between.
QStringList g_log;

// A plain structure handed back by value from w_pick. It needs no registration: the receiver names
// the type in object<st_parm>().
struct st_parm {
    QString value01;
    QString value02;
};

class w_probe : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_probe, rt::MainWindow)
public:
    // Logs null apart from text, since the runtime distinguishes them: an open without a parameter
    // gives "open null", while "B0001" gives "open text:B0001". Tests that count openings of this
    // class filter on both prefixes.
    void open() override
    {
        g_log << QStringLiteral("open %1%2")
                     .arg(rt::message().stringParm.isNull() ? "null" : "text:", rt::message().stringParm.toString());
    }
    void activate() override { g_log << "activate"; }
    void deactivate() override { g_log << "deactivate"; }
    void close() override { g_log << "close " + className(); }
    void resize(int sizeType, int w, int h) override
    {
        g_log << QStringLiteral("resize %1 %2 %3").arg(sizeType).arg(w).arg(h);
    }
    void key(int key, int flags) override { g_log << QStringLiteral("key %1 %2").arg(key).arg(flags); }

    void ue_close() { rt::close(this); }
    // Lets an error leave the handler, so the caller can check that the runtime reports it and
    // that the window survives.
    void ue_fail() { throw rt::RuntimeError("对象为空", rt::RuntimeError::NullObject); }
    void ue_open_unknown()
    {
        rt::open("w_nothing");
        g_log << "after unknown"; // must not run
    }
};
// Maps event names to handlers for triggerEvent, postEvent and relayEvent. Names match without
// regard to case: a test relays "ue_Close" and reaches ue_close. The table is a function-local
// static, so the returned reference stays valid after the call.
const rt::EventTable<w_probe>& w_probe::userEvents()
{
    static const rt::EventTable<w_probe> t{
        {"ue_close", &w_probe::ue_close},
        {"ue_fail", &w_probe::ue_fail},
        {"ue_open_unknown", &w_probe::ue_open_unknown},
    };
    return t;
}

// Registered with OpenMode::NewInstance, so two opens by name give two windows and two "open
// multi" entries, unlike w_probe.
class w_multi : public rt::MainWindow {
    Q_OBJECT
public:
    void open() override { g_log << "open multi"; }
};

// Shares one registered name with w_same_b, in another library. The different log text shows which
// of the two a name resolved to.
class w_same_a : public rt::MainWindow {
    Q_OBJECT
public:
    void open() override { g_log << "open A"; }
};
class w_same_b : public rt::MainWindow {
    Q_OBJECT
public:
    void open() override { g_log << "open B"; }
};

class w_keep : public rt::MainWindow {
    Q_OBJECT
public:
    // Returned as the answer of closeQuery: 1 refuses the close, 0 allows it. It starts at 1, so a
    // test that wants the window gone has to set it to 0 first.
    int keep = 1;
    int closeQuery() override { return keep; }
    void close() override { g_log << "close keep"; }
};

// A picker: what it hands back depends on the mode; its close is posted
// from its open, as a user would click later.
class w_pick : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_pick, rt::ResponseWindow)
public:
    // Static because rt::open creates the picker by name and blocks until it closes, which leaves
    // the test no instance to configure beforehand. Both members must be set before the picker
    // opens.
    static QString mode;
    static QObject* grid;
    void open() override
    {
        g_log << "pick open " + rt::message().stringParm.toString();
        // Posted, not called, so it runs from the dialog's event loop after open has returned. The
        // spelling differs from the table's "ue_finish" and still matches.
        postEvent("ue_Finish");
    }
    void ue_finish()
    {
        // One branch for each way a dialog can hand back a result. A mode that matches none of
        // them closes nothing, and the opener's modal call would then not return.
        if (mode == "text")
            rt::closeWithReturn(this, "P001");
        else if (mode == "number")
            rt::closeWithReturn(this, 42);
        else if (mode == "object")
            rt::closeWithObject(this, grid);
        else if (mode == "structure")
            rt::closeWithObject(this, st_parm{"张三", "13800000000"});
        else if (mode == "close box")
            QWidget::close(); // as the title bar's close box does
    }
    // Runs on each way of closing, so it sets the result just for the close box, where no
    // closeWithReturn or closeWithObject has supplied one.
    void close() override
    {
        g_log << "pick close";
        if (mode == "close box")
            rt::message().setParm(""); // "" = cancelled
    }
};
QString w_pick::mode;
QObject* w_pick::grid = nullptr;

class w_opens_pick : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_opens_pick, rt::MainWindow)
public:
    // The open blocks until the picker has closed, and its result is then read from the shared
    // message. In mode "text" the logged line is "after pick P001"; the "from opener" sent in must
    // not show up there.
    void ue_pick()
    {
        rt::openWithParm("w_pick", "from opener");
        g_log << "after pick " + rt::message().stringParm.toString();
    }
};
const rt::EventTable<w_opens_pick>& w_opens_pick::userEvents()
{
    static const rt::EventTable<w_opens_pick> t{{"ue_pick", &w_opens_pick::ue_pick}};
    return t;
}

const rt::EventTable<w_pick>& w_pick::userEvents()
{
    static const rt::EventTable<w_pick> t{{"ue_finish", &w_pick::ue_finish}};
    return t;
}

// Open events that fail or close the window at once.
class w_odd_open : public rt::MainWindow {
    Q_OBJECT
public:
    static QString mode;
    // With mode "fail" the event ends in an error; with another value the window closes itself
    // before it was ever shown. Both cases run inside rt::open, whose returned reference the tests
    // then check.
    void open() override
    {
        if (mode == "fail")
            throw rt::RuntimeError("数据窗口不存在", rt::RuntimeError::NullObject);
        rt::close(this);
    }
    void close() override { g_log << "odd close"; }
};
QString w_odd_open::mode;

class w_child_probe : public rt::ChildWindow {
    Q_OBJECT
public:
    void close() override { g_log << "child close"; }
};

class w_popup_probe : public rt::PopupWindow {
    Q_OBJECT
public:
    void close() override { g_log << "popup close"; }
};

// A widget of no runtime window whose handler fails: only the
// application's own boundary stands between it and the toolkit.
class Thrower : public QWidget {
    Q_OBJECT
protected:
    void mousePressEvent(QMouseEvent*) override { throw rt::RuntimeError("越界", rt::RuntimeError::BadIndex); }
};

// A login-like dialog: closing it without a confirmed login ends at once.
class w_login_probe : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_login_probe, rt::ResponseWindow)
public:
    // Read by open when the dialog comes up, so it has to be set before Session::start. Its value
    // carries over from test to test, which is why each test that starts the session assigns it.
    static bool confirm;
    int ii_ok = 0;
    void open() override { postEvent(confirm ? "ue_ok" : "ue_cancel"); }
    void ue_ok()
    {
        // Must be set before rt::close, because close() runs within that call and takes 0 as a
        // login that was not confirmed.
        ii_ok = 1;
        rt::close(this);
    }
    void ue_cancel() { rt::close(this); }
    void close() override
    {
        g_log << "login close";
        // With ii_ok at 0, halt does not come back here: the "login closed" entry is missing from
        // the log, and the App::open that is waiting on this dialog goes no further either.
        if (ii_ok == 0)
            rt::halt();
        g_log << "login closed"; // only after a confirmed login
    }
};
bool w_login_probe::confirm = false;
const rt::EventTable<w_login_probe>& w_login_probe::userEvents()
{
    static const rt::EventTable<w_login_probe> t{{"ue_ok", &w_login_probe::ue_ok},
                                                 {"ue_cancel", &w_login_probe::ue_cancel}};
    return t;
}

// The application under Session::start. Its open shows a modal login first and opens the main
// window after that, so the log tells whether a halt in the login stopped the rest: "after login"
// and the w_probe entry appear just when the login was confirmed.
class App : public rt::ApplicationObject {
    Q_OBJECT
public:
    int idles = 0;
    void open(const QString&) override
    {
        rt::open("w_login_probe");
        g_log << "after login";
        rt::open("w_probe");
    }
    void idle() override { ++idles; }
    void close() override { g_log << "app close"; }
    void destroy() override { g_log << "app destroy"; }
};

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
    QList<int> m_quits;

private Q_SLOTS:
    // Runs once for the whole class, since the registry is global and the session's reset between
    // tests leaves these names usable. Windows registered without a mode are activated when opened
    // again; NewInstance gives a new window each time.
    void initTestCase()
    {
        rt::Registrar test(rt::ClassRegistry::global(), "testlib");
        test.window<w_probe>("w_probe");
        test.window<w_multi>("w_multi", rt::OpenMode::NewInstance);
        test.window<w_keep>("w_keep");
        test.window<w_pick>("w_pick");
        test.window<w_opens_pick>("w_opens_pick");
        test.window<w_popup_probe>("w_popup_probe");
        test.window<w_child_probe>("w_child_probe");
        test.window<w_login_probe>("w_login_probe");
        test.window<w_odd_open>("w_odd_open", rt::OpenMode::NewInstance);
        rt::Registrar a(rt::ClassRegistry::global(), "libA");
        a.window<w_same_a>("w_same");
        rt::Registrar b(rt::ClassRegistry::global(), "libB");
        // The same name as in libA but for its case. A bare "w_same" resolves to libA's window in
        // these tests, and "libB::w_same" reaches this one.
        b.window<w_same_b>("W_SAME");
    }

    void init()
    {
        g_log.clear();
        rt::Session::instance().reset();
        m_quits.clear();
        // Collects the exit code in m_quits, so a test can check how the session ended.
        rt::Session::instance().setQuitHandler([this](int code) { m_quits << code; });
    }

    void cleanup()
    {
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        // Closed windows wait for a deferred delete, which is delivered here by hand so that they
        // do not live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rt::message().clear();
        rt::Session::instance().reset();
    }

    void openByNameRunsOpenWithTheParameter()
    {
        rt::WindowRef ref = rt::openWithParm("W_Probe", "B0001");
        QVERIFY(ref.isValid());
        QCOMPARE(ref->className(), QString("w_probe")); // the registered spelling
        // Looks at the first entry alone, because showing the window may add resize or activate
        // entries after it.
        QCOMPARE(g_log.first(), QString("open text:B0001"));
        QVERIFY(ref->isVisible());
        // Leaves a value behind from outside, as an earlier call would. The opens that follow pass
        // no parameter and must not let their windows see "stale".
        rt::message().setParm("stale");
        rt::open("w_multi");
        rt::WindowRef second = rt::open("w_same");
        QVERIFY(rt::message().stringParm.isNull()); // an open without parameter clears it
    }

    void unknownClassIsTheRuntimesErrorNotACrash()
    {
        tarvo::test::ScriptedDialogs dialogs;
        // Outside an event there is no handler to stop, so the caller gets an invalid reference,
        // and the error is shown in one message that carries both the code and the class name.
        const rt::WindowRef ref = rt::open("w_nothing");
        QVERIFY(!ref.isValid());
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QVERIFY(dialogs.messages().shown().first().text.contains("20506"));
        QVERIFY(dialogs.messages().shown().first().text.contains("w_nothing"));
        // Inside an event, it stops the event.
        rt::WindowRef probe = rt::open("w_probe");
        probe->triggerEvent("ue_open_unknown");
        QVERIFY(!g_log.contains("after unknown"));
        // One message from the open above and one from the event. The probe stays open: the error
        // ended its handler, not the window.
        QCOMPARE(dialogs.messages().shown().size(), 2);
        QVERIFY(probe.isValid());
    }

    void sameNameInTwoLibraries()
    {
        rt::open("w_same");
        QCOMPARE(g_log, QStringList{"open A"});
        rt::WindowRef b = rt::open("libB::w_same");
        QCOMPARE(g_log, QStringList({"open A", "open B"}));
        QVERIFY(qobject_cast<w_same_b*>(b.get()));
        // Each library's instance is its own: opening either again activates it.
        rt::open("w_same");
        rt::open("LIBB::W_SAME");
        QCOMPARE(g_log.size(), 2);
        // A qualified name finds an open window without regard to case, in the library part as
        // well as in the class part.
        QCOMPARE(rt::Session::instance().findOpenWindow("libb::w_same"), b.get());
    }

    // Each row gives the string and the number the opener must find in the message. A number comes
    // back in both forms, 42 as "42" and 42.0, while a text such as "P001" leaves the number at 0.
    // Objects and structures leave both empty.
    void modalResults_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("text") << "text"
                              << "P001" << 0.0;
        QTest::newRow("number") << "number"
                                << "42" << 42.0;
        QTest::newRow("object") << "object"
                                << "" << 0.0;
        QTest::newRow("structure") << "structure"
                                   << "" << 0.0;
        QTest::newRow("close box") << "close box"
                                   << "" << 0.0;
    }
    void modalResults()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(double, number);
        QObject grid;
        w_pick::mode = mode;
        w_pick::grid = &grid;
        rt::WindowRef opener = rt::open("w_opens_pick");
        // Returns after the whole exchange: ue_pick opens the picker, the picker's posted event
        // closes it, and the opener logs the result. This gives three entries in that order.
        opener->triggerEvent("ue_pick");
        // open returned only once the picker had closed
        QCOMPARE(g_log, QStringList({"pick open from opener", "pick close", "after pick " + text}));
        const rt::Message& m = rt::message();
        QCOMPARE(m.stringParm.toString(), text);
        QCOMPARE(m.doubleParm.toDouble(), number);
        if (mode == "object") {
            QVERIFY(m.object<QObject*>());
            // object<T>() gives a pointer to the held value. The held value is itself a QObject*,
            // so one dereference yields the pointer to compare with grid.
            QCOMPARE(*m.object<QObject*>(), &grid);
        } else if (mode == "structure") {
            QVERIFY(m.object<st_parm>());
            QCOMPARE(m.object<st_parm>()->value02, QString("13800000000"));
        } else {
            QVERIFY(!m.powerObjectParm.has_value()); // the opener's parameter does not come back as a result
        }
        QVERIFY(!rt::Session::instance().findOpenWindow("w_pick"));
    }

    void closeQueryOneKeepsTheWindowOpen()
    {
        rt::WindowRef ref = rt::open("w_keep");
        // closeQuery answers 1, so the close is refused and reported as -1. The later close with
        // keep at 0 gives 1, and closing the closed window once more gives -1 again.
        QCOMPARE(rt::close(ref.get()), -1);
        ref->QWidget::close(); // the close box asks too
        QVERIFY(ref.isValid());
        QVERIFY(ref->isVisible());
        QVERIFY(!g_log.contains("close keep"));
        ref.as<w_keep>()->keep = 0;
        QCOMPARE(rt::close(ref.get()), 1);
        QVERIFY(!ref.isValid());
        QCOMPARE(g_log, QStringList{"close keep"});
        QCOMPARE(rt::close(ref.get()), -1);
    }

    // Covers a global reference through which a menu sends events to whichever window it names.
    // relayEvent tells by its result whether there was a window, and runs the callback just in
    // that case, so flagSet stays at 1 after one relay to a live window and two to none.
    void menuRelayFollowsTheReference()
    {
        rt::WindowRef log = rt::open("w_probe");
        rt::WindowRef module = rt::open("w_multi");
        rt::WindowRef gv_window; // no window yet
        int flagSet = 0;
        QVERIFY(!rt::relayEvent(gv_window, "ue_Close", [&] { ++flagSet; }));
        // Both references now name the same window, so its closing has to invalidate log as well
        // as gv_window.
        gv_window = log;
        QVERIFY(rt::relayEvent(gv_window, "ue_Close", [&] { ++flagSet; }));
        QCOMPARE(flagSet, 1);
        QVERIFY(!log.isValid());
        QVERIFY(!gv_window.isValid()); // invalid at once, before the window is deleted
        QVERIFY(!rt::relayEvent(gv_window, "ue_Close", [&] { ++flagSet; }));
        QCOMPARE(flagSet, 1);
        gv_window = module;
        QVERIFY(rt::relayEvent(gv_window, "ue_Del")); // undeclared: nothing happens
        QVERIFY(module.isValid());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!log.get());
        try {
            // After the deferred delete the reference is null, and using it raises the runtime's
            // NullObject error where a plain pointer would crash.
            log->triggerEvent("ue_close");
            QFAIL("no error");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.code(), int(rt::RuntimeError::NullObject));
        }
    }

    void openingAnOpenClassActivatesIt()
    {
        rt::WindowRef first = rt::open("w_probe");
        rt::WindowRef again = rt::open("W_PROBE");
        QCOMPARE(again.get(), first.get());
        QCOMPARE(g_log.filter("open").size(), 1);
        rt::WindowRef m1 = rt::open("w_multi");
        rt::WindowRef m2 = rt::open("w_multi");
        QVERIFY(m1.get() != m2.get());
        QCOMPARE(g_log.filter("open multi").size(), 2);
        rt::close(first.get());
        rt::WindowRef third = rt::open("w_probe");
        QVERIFY(third.get() != first.get());
        // A plain filter on "open" would also count the two "open multi" entries, so the w_probe
        // openings are counted by their own two prefixes: one for first, one for third.
        QCOMPARE(g_log.filter("open text").size() + g_log.filter("open null").size(), 2);
    }

    void windowEvents()
    {
        rt::WindowRef ref = rt::open("w_probe");
        // Activation comes from the window system some time after the open, hence the wait. The
        // log is cleared afterwards, so that the next comparison sees the resize alone.
        QTRY_VERIFY(g_log.contains("activate"));
        g_log.clear();
        // Goes to the toolkit's resize in pixels, as a user's drag would. The event reports layout
        // units: 700 * 32 / 7 = 3200 across and 400 * 4 = 1600 down.
        ref->QWidget::resize(700, 400);
        QCOMPARE(g_log, QStringList{"resize 0 3200 1600"});
        QCOMPARE(ref->widthUnits(), 3200);
        g_log.clear();
        QTest::keyClick(ref.get(), Qt::Key_Return);
        // The test library presses Shift itself before Return, so this one click gives two
        // entries: key 16 and then key 13, both with flag 1.
        QTest::keyClick(ref.get(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(ref.get(), Qt::Key_F2);
        // Shift is a key of its own, as the runtime reported it.
        QCOMPARE(g_log, QStringList({"key 13 0", "key 16 1", "key 13 1", "key 113 0"}));
        g_log.clear();
        rt::open("w_multi");
        QTRY_VERIFY(g_log.contains("deactivate"));
        rt::open("w_probe"); // already open: comes to the front
        QTRY_VERIFY(g_log.contains("activate"));
        QVERIFY(!g_log.filter("open text").size() && !g_log.filter("open null").size());
    }

    void geometryInLayoutUnits()
    {
        // Opened from an instance, not by name, so that its geometry can be set first. The open
        // window then belongs to the session's list, and cleanup deletes it from there.
        auto* w = new w_multi;
        w->setGeometryUnits(320, 40, 3200, 1600);
        rt::open(w);
        // The reverse of the conversion in windowEvents: 3200 * 7 / 32 = 700 pixels wide and 1600
        // / 4 = 400 high.
        QCOMPARE(w->size(), QSize(700, 400));
        QCOMPARE(w->widthUnits(), 3200);
        QCOMPARE(w->heightUnits(), 1600);
    }

    void runtimeErrorInAnEventLeavesTheApplicationRunning()
    {
        tarvo::test::ScriptedDialogs dialogs;
        rt::WindowRef ref = rt::open("w_probe");
        auto* button = new QPushButton("cb_ok", ref->client());
        button->show();
        int clicks = 0;
        rt::connectEvent(button, &QPushButton::clicked, ref.get(), "clicked", [&] {
            // Counted before the throw, so a count of 2 shows that the button still reached its
            // handler after the first failure.
            ++clicks;
            throw rt::RuntimeError("第 0 行", rt::RuntimeError::BadIndex);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        ref->postEvent("ue_fail");
        // Two messages from the clicks and one from the posted event, which arrives when the event
        // loop runs. Each names the event that failed.
        QTRY_COMPARE(dialogs.messages().shown().size(), 3);
        QVERIFY(dialogs.messages().shown().at(0).text.contains("clicked"));
        QVERIFY(dialogs.messages().shown().at(2).text.contains("ue_fail"));
        QVERIFY(ref.isValid());
        // The toolkit's own delivery into a widget that fails.
        Thrower thrower;
        thrower.resize(50, 50);
        thrower.show();
        QTest::mouseClick(&thrower, Qt::LeftButton);
        QCOMPARE(dialogs.messages().shown().size(), 4);
        QVERIFY(dialogs.messages().shown().at(3).text.contains("20503"));
        ref->triggerEvent("ue_close");
        QVERIFY(!ref.isValid());
    }

    void openEventThatFailsStillOpensTheWindow()
    {
        tarvo::test::ScriptedDialogs dialogs;
        w_odd_open::mode = "fail";
        rt::WindowRef ref = rt::open("w_odd_open");
        QVERIFY(ref.isValid());
        QVERIFY(ref->isVisible()); // the user can still close it, and the session sees it
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QVERIFY(dialogs.messages().shown().first().text.contains("open"));
        // A failed open event does not take the window out of the session, so it can still be
        // found and closed by name.
        QCOMPARE(rt::Session::instance().findOpenWindow("w_odd_open"), ref.get());
    }

    void windowClosingItselfInOpenIsNotShown()
    {
        w_odd_open::mode = "close";
        rt::WindowRef ref = rt::open("w_odd_open");
        QVERIFY(!ref.isValid());
        QCOMPARE(g_log, QStringList{"odd close"});
        QVERIFY(!rt::Session::instance().findOpenWindow("w_odd_open"));
    }

    void childWindowLivesInItsParent()
    {
        rt::WindowRef owner = rt::open("w_probe");
        const int topLevel = rt::Session::instance().openTopLevelCount();
        rt::WindowRef child = rt::open("w_child_probe", owner.get());
        QCOMPARE(child->parentWidget(), owner->client());
        QVERIFY(!child->isWindow());
        QCOMPARE(rt::Session::instance().openTopLevelCount(), topLevel); // does not keep the program alive
        rt::close(owner.get());
        QVERIFY(!child.isValid());
        // The child's close event runs before the owner's. Closing the owner first would leave the
        // child's handler without the window it lives in.
        QCOMPARE(g_log.filter("close"), QStringList({"child close", "close w_probe"}));
    }

    void popupClosesWithItsOwner()
    {
        rt::WindowRef owner = rt::open("w_probe");
        rt::WindowRef popup = rt::open("w_popup_probe", owner.get());
        QVERIFY(popup.isValid());
        rt::close(owner.get());
        QVERIFY(!popup.isValid());
        QCOMPARE(g_log.filter("close"), QStringList({"popup close", "close w_probe"}));
    }

    void endAtOnceFromTheLoginStopsTheOpener()
    {
        w_login_probe::confirm = false;
        App app;
        // start reports false because the halt came while App::open was still running. The log
        // holds one entry, so neither the application's close nor its destroy event ran on this
        // path.
        QVERIFY(!rt::Session::instance().start(&app, ""));
        QCOMPARE(g_log, QStringList{"login close"});
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(m_quits, QList<int>{0});
        QVERIFY(!rt::Session::instance().findOpenWindow("w_probe"));
    }

    void normalEndAfterTheLastWindow()
    {
        w_login_probe::confirm = true;
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        // Between the login's closing and the opening of w_probe no window is open, yet the
        // session must not end there. Just the first four entries are compared, as activation and
        // resizing may add more.
        QCOMPARE(g_log.mid(0, 4), QStringList({"login close", "login closed", "after login", "open null"}));
        rt::WindowRef main(qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_probe")));
        QVERIFY(main.isValid());
        g_log.clear();
        main->QWidget::close();
        // Waited for, since the end of the session may follow the last window's close through the
        // event loop. Its close and destroy events must then have run in that order.
        QTRY_COMPARE(m_quits, QList<int>{0});
        QCOMPARE(g_log.filter("app"), QStringList({"app close", "app destroy"}));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Ended);
    }

    void idleIsReArmedByKeyboardAndMouse()
    {
        w_login_probe::confirm = true;
        App app;
        QVERIFY(rt::Session::instance().start(&app, ""));
        QWidget* main = qobject_cast<QWidget*>(rt::Session::instance().findOpenWindow("w_probe"));
        rt::idle(1);
        QElapsedTimer t;
        t.start();
        int i = 0;
        // Sends a key click or a mouse move about every 150 ms for 2500 ms, starting with a key.
        // Any idle event in that time would mean that one kind of input did not re-arm the timer.
        // The x position grows with i, so each move is to a new place.
        while (t.elapsed() < 2500) {
            if (++i % 2)
                QTest::keyClick(main, Qt::Key_A);
            else
                QTest::mouseMove(main, QPoint(10 + i, 10));
            QTest::qWait(150);
        }
        QCOMPARE(app.idles, 0);
        // Once the input stops, the idle event has to come by itself; the long limit allows for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(app.idles >= 1, 5000);
    }
};

int main(int argc, char** argv)
{
    // The runtime's own application class is needed here: the test with Thrower relies on its
    // boundary to catch an error thrown from a plain widget.
    rt::Application app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
