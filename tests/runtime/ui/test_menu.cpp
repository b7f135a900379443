/*
 * Builds a menu from a table of items and checks its toolbar, the relay of its clicks, its style
 * sheets and the error for an unknown class. A click goes to the window that the relay target
 * returns, where the event name picks a handler from w_target's table, and the handlers write to
 * g_log for the tests to read. initTestCase registers the menu class and both hooks once; init
 * resets the shared globals before each test.
 */
#include "runtime/app/classregistry.h"
#include "runtime/core/colour.h"
#include "runtime/core/error.h"
#include "runtime/ui/application.h"
#include "runtime/ui/menu.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

namespace {

QStringList g_log;
// -1 means that no print item has set the flag since init.
int gi_isprintbig = -1;
// The window that clicks are relayed to. The reference turns invalid when that window closes, so a
// later click finds no target.
rt::WindowRef gv_window;

// The shape of a toolbar-only module menu: items hidden on the menu bar.
QList<rt::MenuItem> logItems()
{
    // An item whose printBig stays at -1 leaves the print flag alone.
    auto item = [](const char* name, const char* text, const char* picture, const char* event, int printBig = -1) {
        rt::MenuItem i;
        i.name = QString::fromUtf8(name);
        i.text = QString::fromUtf8(text);
        i.toolbarPicture = QString::fromUtf8(picture);
        i.event = QString::fromUtf8(event);
        i.printBig = printBig;
        i.visible = false;
        return i;
    };
    // Both print items send ue_Print and differ in printBig, 0 or 1. The (&X) in the last text
    // marks a shortcut key and is expected to be gone from the toolbar button.
    return {item("m_清除日志", "清除日志", "icons\\candle.gif", "ue_Del"),
            item("m_首条", "首条", "vcrfirst!", "ue_First"), item("m_打印", "打印", "print!", "ue_Print", 0),
            item("m_打印繁体", "打印繁体", "print!", "ue_Print", 1),
            item("m_退出", "退出(&X)", "icons\\logout.gif", "ue_Close")};
}

class m_log : public rt::Menu {
    Q_OBJECT
public:
    m_log() : rt::Menu(logItems()) {}
};

class w_target : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_target, rt::MainWindow)
public:
    void ue_del() { g_log << "ue_del"; }
    void ue_first() { g_log << "ue_first"; }
    // Logs the flag as it stands when the handler runs, so "ue_print 1" shows that it was set
    // before the event was sent.
    void ue_print() { g_log << QStringLiteral("ue_print %1").arg(gi_isprintbig); }
    void ue_close() { rt::close(this); }
};
const rt::EventTable<w_target>& w_target::userEvents()
{
    // These names are in lower case while the items say ue_Del or ue_First, so the match has to
    // ignore case.
    static const rt::EventTable<w_target> t{{"ue_del", &w_target::ue_del},
                                            {"ue_first", &w_target::ue_first},
                                            {"ue_print", &w_target::ue_print},
                                            {"ue_close", &w_target::ue_close}};
    return t;
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        rt::Registrar r(rt::ClassRegistry::global(), "frame");
        r.menu<m_log>("m_Log");
        // The lambda is asked at click time, so a test changes the target just by assigning
        // gv_window.
        rt::setMenuRelayTarget([] { return gv_window; });
        rt::setPrintFlagHandler([](int v) { gi_isprintbig = v; });
    }
    void init()
    {
        g_log.clear();
        gi_isprintbig = -1;
        gv_window.clear();
    }

    void toolbarOnlyMenuFromItsTable()
    {
        rt::MainWindow w;
        // Asked for in another case than registered; className must still give the registered
        // spelling.
        rt::Menu* menu = rt::createMenu("M_LOG", &w);
        QCOMPARE(menu->className(), QString("m_Log"));
        menu->attach(&w);
        QStringList texts;
        for (QAction* a : menu->toolbar()->actions())
            texts << a->text();
        QCOMPARE(texts, QStringList({"清除日志", "首条", "打印", "打印繁体", "退出"}));
        QVERIFY(!menu->menuAction("m_首条")->isVisible()); // hidden on the bar, still a toolbar button
        QVERIFY(menu->toolbarAction("m_首条")->isVisible());
        QVERIFY(!menu->toolbarAction("m_首条")->icon().isNull());
        menu->setToolbarItemText("m_首条", "First");
        QCOMPARE(menu->toolbarAction("M_首条")->text(), QString("First"));
    }

    void relay_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("printFlag");
        QTest::newRow("ue_Del reaches ue_del") << "m_清除日志" << QStringList{"ue_del"} << -1;
        QTest::newRow("ue_First reaches ue_first") << "m_首条" << QStringList{"ue_first"} << -1;
        QTest::newRow("print sets 0 first") << "m_打印" << QStringList{"ue_print 0"} << 0;
        QTest::newRow("traditional print sets 1 first") << "m_打印繁体" << QStringList{"ue_print 1"} << 1;
    }
    void relay()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, log);
        QFETCH(int, printFlag);
        rt::MainWindow owner;
        rt::Menu* menu = rt::createMenu("m_log", &owner);
        menu->attach(&owner);
        // No module window yet: nothing happens, the flag stays.
        menu->click(item);
        QVERIFY(g_log.isEmpty());
        // This holds for the print rows too, so a target has to be found before the flag is set.
        QCOMPARE(gi_isprintbig, -1);
        gv_window = rt::open(new w_target);
        menu->toolbarAction(item)->trigger(); // the toolbar button
        QCOMPARE(g_log, log);
        QCOMPARE(gi_isprintbig, printFlag);
        rt::close(gv_window.get());
    }

    void closeGoesToTheTargetNotTheMenusWindow()
    {
        rt::WindowRef owner = rt::open(new rt::MainWindow);
        rt::Menu* menu = rt::createMenu("m_log", owner.get());
        menu->attach(owner.get());
        gv_window = rt::open(new w_target);
        menu->click("m_退出");
        // The item runs ue_close on w_target, which closes itself; the window that owns the menu
        // stays open.
        QVERIFY(!gv_window.isValid());
        QVERIFY(owner.isValid());
        menu->click("m_退出"); // the target has closed: nothing
        QVERIFY(owner.isValid());
        rt::close(owner.get());
    }

    // The appearance's codes go through the one colour decoder: system
    // colours and the button face come from the palette.
    void appearanceStyles()
    {
        rt::MainWindow w;
        rt::Menu menu(logItems());
        QVERIFY(menu.menuStyleSheet().isEmpty());
        rt::MenuAppearance a;
        // Set before attach and with its defaults untouched, so the colours, font and gradient
        // checked below are MenuAppearance's own.
        menu.setAppearance(a);
        menu.attach(&w);
        const QPalette pal = QApplication::palette();
        const QString bar = w.menuBar()->styleSheet();
        // The expected colour is worked out at run time, because a fixed hex value would hold for
        // one palette only.
        QVERIFY2(bar.contains("{ color: " + rt::colorFromCode(134217735).name()), qPrintable(bar));
        QVERIFY(bar.contains("background: " + rt::colorFromCode(134217732).name()));
        QVERIFY(bar.contains("background: " + rt::colorFromCode(134217741).name()));
        QVERIFY(bar.contains("font-size: 9pt"));
        QVERIFY(bar.contains("\"宋体\""));
        const QString tools = menu.toolbar()->styleSheet();
        QVERIFY2(tools.contains(pal.color(QPalette::Button).name()), qPrintable(tools));
        QVERIFY(tools.contains("qlineargradient"));
        a.toolbarGradient = false;
        // 255 comes out as #ff0000, so the lowest byte of a code is red.
        a.toolbarBackColor = 255;
        rt::Menu plain(logItems());
        plain.setAppearance(a);
        QVERIFY(plain.toolbarStyleSheet().startsWith("QToolBar { background-color: #ff0000;"));
    }

    void unknownMenuClass()
    {
        try {
            rt::createMenu("m_nothing");
            // Reached only if createMenu returns; without it a missing exception would let the
            // test pass.
            QFAIL("no error");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.code(), int(rt::RuntimeError::UnknownClass));
        }
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_menu.moc"
