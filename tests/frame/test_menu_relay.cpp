/*
 * Checks how a named menu event reaches the window held in the global gv_window. Small probe
 * windows log what arrives into g_calls, and the tests compare that log, the print flag
 * gi_isprintbig and the relay's return value. A relay returns false without a live window and true
 * with one, whether or not that window declares the event. The last test clicks a real toolbar
 * button, to show that the target is gv_window and not the toolbar's own window. The globals
 * outlive a test, so init and cleanup set them again around each one.
 */
#include "client/globals.h"
#include "client/startup.h"
#include "frame/list_nav.h"
#include "frame/m_log.h"
#include "frame/menu_relay.h"
#include "frame/w_log.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Log of the calls that reached a probe window, in order. Tests compare the whole list, so an
// extra or repeated call fails as well as a missing one.
QStringList g_calls;

// A list window of another subsystem: the shared navigation and close
// events, its own fu_seek, and a print event that reports the print flag.
class w_probe : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_probe, frame::ListNav<rt::MainWindow>)
public:
    // The shared navigation events end here, and the logged number tells which one came: 1 for
    // ue_First, 2 for ue_Prev, 3 for ue_Next, 4 for ue_End.
    int fu_seek(int li_flag) override
    {
        g_calls << QStringLiteral("fu_seek %1").arg(li_flag);
        return 7;
    }
    // Logs the flag as it stands during the call. A relay that set it after the event would log
    // the 5 from init instead of the new value.
    void ue_print() { g_calls << QStringLiteral("ue_print %1").arg(gi_isprintbig); }
    void ue_view() { g_calls << QStringLiteral("ue_view %1").arg(gi_isprintbig); }
};
const rt::EventTable<w_probe>& w_probe::userEvents()
{
    // Names only the window's own two events; the navigation events are handled through the
    // ListNav base. ue_Del and ue_refresh must stay out, as missingEventIsSilent depends on their
    // absence.
    static const rt::EventTable<w_probe> t{{"ue_print", &w_probe::ue_print}, {"ue_view", &w_probe::ue_view}};
    return t;
}

// A window that declares only the close event.
class w_closer : public frame::CloseEvent<rt::MainWindow> {
    Q_OBJECT
public:
    void close() override { g_calls << QStringLiteral("close"); }
};

} // namespace

class TestMenuRelay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init()
    {
        g_calls.clear();
        gv_window.clear();
        // Neither 0 nor 1, the values the tests relay, so an untouched flag can be told from one
        // that was set.
        gi_isprintbig = 5;
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    void emptyOrClosedWindowDoesNothing()
    {
        tarvo::test::ScriptedDialogs dialogs;
        const int errors = rt::runtimeErrorCount();
        QVERIFY(!frame::relayToWindow("ue_Close"));
        QVERIFY(!frame::relayPrintToWindow("ue_Print", 1));
        QCOMPARE(gi_isprintbig, qint16(5)); // the flag is set only for a window

        auto* w = new w_probe;
        rt::open(w);
        gv_window = w;
        // gv_window still names the window after this close, so the next relays meet a closed
        // window rather than an empty reference.
        QCOMPARE(rt::close(w), 1);
        QVERIFY(!frame::relayToWindow("ue_First"));
        QVERIFY(!frame::relayPrintToWindow("ue_Print", 0));
        QCOMPARE(gi_isprintbig, qint16(5));
        QVERIFY(g_calls.isEmpty());
        QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(rt::runtimeErrorCount(), errors);
    }

    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("call");
        QTest::newRow("ue_First") << "ue_First"
                                  << "fu_seek 1";
        QTest::newRow("UE_PREV") << "UE_PREV"
                                 << "fu_seek 2";
        QTest::newRow("ue_next") << "ue_next"
                                 << "fu_seek 3";
        QTest::newRow("Ue_End") << "Ue_End"
                                << "fu_seek 4";
        // relayToWindow leaves the print flag alone, hence the 5 from init in the logged call.
        QTest::newRow("ue_Print") << "ue_Print"
                                  << "ue_print 5";
    }
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, event);
        QFETCH(QString, call);
        auto* w = new w_probe;
        rt::open(w);
        gv_window = w;
        QVERIFY(frame::relayToWindow(event));
        QCOMPARE(g_calls, QStringList{call});
    }

    void missingEventIsSilent()
    {
        tarvo::test::ScriptedDialogs dialogs;
        const int errors = rt::runtimeErrorCount();
        auto* w = new w_probe;
        rt::open(w);
        gv_window = w;
        // True means that a live window was there, not that it handled the event.
        QVERIFY(frame::relayToWindow("ue_Del"));
        QVERIFY(frame::relayToWindow("ue_refresh"));
        QVERIFY(g_calls.isEmpty());
        QVERIFY(w->isLive());
        QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(rt::runtimeErrorCount(), errors);
    }

    void printVariantSetsTheFlagFirst_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("call");
        QTest::newRow("打印") << "ue_Print" << 0 << "ue_print 0";
        QTest::newRow("打印繁体") << "ue_Print" << 1 << "ue_print 1";
        QTest::newRow("查看") << "ue_View" << 0 << "ue_view 0";
    }
    void printVariantSetsTheFlagFirst()
    {
        QFETCH(QString, event);
        QFETCH(int, flag);
        QFETCH(QString, call);
        auto* w = new w_probe;
        rt::open(w);
        gv_window = w;
        QVERIFY(frame::relayPrintToWindow(event, flag));
        QCOMPARE(g_calls, QStringList{call});
        QCOMPARE(gi_isprintbig, qint16(flag));
    }

    // The toolbar of w_log acts on gv_window, not on the window it sits in.
    void logToolbarReachesTheWindowInGvWindow()
    {
        clienttest::Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        rt::WindowRef log = rt::open(QStringLiteral("w_log"));
        QVERIFY(log.as<w_log>());
        auto* other = new w_closer;
        rt::open(other);
        gv_window = other;
        log.as<w_log>()->menu->click(QStringLiteral("m_退出"));
        QCOMPARE(g_calls, QStringList{"close"});
        QVERIFY(other->isClosed());
        QVERIFY(log.isValid());
        // Now gv_window names a closed window: a click does nothing.
        log.as<w_log>()->menu->click(QStringLiteral("m_退出"));
        QVERIFY(log.isValid());
        // With the log window itself as the target, the same click now closes it.
        gv_window = log.get();
        log.as<w_log>()->menu->click(QStringLiteral("m_退出"));
        QVERIFY(!log.isValid());
    }
};

// Written out instead of QTEST_MAIN because the tests run under rt::Application, which must exist
// before a window is opened.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestMenuRelay test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_menu_relay.moc"
