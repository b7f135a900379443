/*
 * Opens the main window on test installations and checks its layout, menu and desk, rights, module
 * launching, status line, reminder and ways of closing. A test writes menu rows and rights to the
 * database, sets the login and language globals, and only then calls openFrame, because the window
 * builds its content from them while opening. Probe classes registered under the real window names
 * note each opening in g_opened or g_reminders, which the tests compare with what a click should
 * have started. ScriptedDialogs answers and records the message boxes.
 */
#include "runtime/core/clock.h"
#include "runtime/core/units.h"
#include "tests/frame/test_w_frame_support.h"

#include <QWindow>

using frametest::Installation;
using frametest::MenuRow;

namespace {

// Stands in for the module windows, the help window, the till and the
// delivery reminder: records what it saw when it opened and, like a module
// window, makes itself the target of the next launch.
struct Opened {
    // The menu id and name are the globals as they stood at the moment of opening, so they show
    // what the launcher had set before it opened the window.
    QString className;
    int menuId = 0;
    QString menuName;
    bool frameShownMaximized = false;
};
QList<Opened> g_opened;
// The delivery reminder apart: the shipped option 44 asks for it at every start.
QList<Opened> g_reminders;

// Called first in the open event of both probe classes. The reminder goes to its own list, so that
// tests on g_opened see only what a click opened.
void recordOpen(rt::Window* w)
{
    Opened o;
    o.className = w->className();
    o.menuId = gi_menuid;
    o.menuName = gs_menuname;
    // If no main window is found, frameShownMaximized stays false.
    if (auto* f = clienttest::openWindow<w_frame>("w_frame"))
        o.frameShownMaximized = f->isVisible() && f->isMaximized();
    (o.className == QLatin1String("w_fhtx") ? g_reminders : g_opened) << o;
}

// One class stands behind several registered names, and className() tells them apart in the
// records. It stays open after recording, so that a later launch has a window to close.
class ProbeModule : public rt::MainWindow {
    Q_OBJECT
public:
    void open() override
    {
        recordOpen(this);
        gv_window = this;
    }
};

// Modal, and gone again at once (the reminder list with nothing to remind).
class ProbeDialog : public rt::ResponseWindow {
    Q_OBJECT
public:
    void open() override
    {
        recordOpen(this);
        rt::close(this);
    }
};

// The class names in order of opening, without the reminder.
QStringList openedClasses()
{
    QStringList out;
    for (const Opened& o : g_opened)
        out << o.className;
    return out;
}

// The launcher's exact message for a module without the run right. Tests compare the whole text.
const QString kRefusal = QStringLiteral("您没有运行本模块的权限，请联系管理员授权！");

// Four groups across the editions, one without modules; modules of each edition.
QList<MenuRow> editionMenu()
{
    // A row reads: id, parent id (0 for a group), three captions, window class, sort number, then
    // one flag per edition. Only the flag 1 shows a row, while 0, 2 and NULL hide it. Group 40
    // with NULL, 2, 1 therefore appears in the third edition alone, and module 1004 with 1, NULL,
    // 1 is missing only in the second.
    return {
        {10, 0, "甲一", "甲二", "甲三", {}, 1, "1", "1", "1"},
        {20, 0, "乙一", "乙二", "乙三", {}, 2, "0", "1", "0"},
        {30, 0, "丙一", "丙二", "丙三", {}, 3, "0", "0", "1"},
        {40, 0, "丁一", "丁二", "丁三", {}, 4, "NULL", "2", "1"},
        {1001, 10, "模甲一", "模甲二", "模甲三", "w_probe", 1, "1", "1", "1"},
        {1002, 10, "只二一", "只二二", "只二三", "w_probe", 2, "0", "1", "0"},
        {1003, 10, "只三一", "只三二", "只三三", "w_probe", 3, "0", "0", "1"},
        {1004, 10, "空二一", "空二二", "空二三", "w_probe", 4, "1", "NULL", "1"},
    };
}

} // namespace

// Each test builds its own Installation, and init and cleanup reset the session around it, so no
// test depends on what another left behind. The order inside a test does matter: database rows and
// globals first, then openFrame.
class TestWFrame : public QObject {
    Q_OBJECT
    QList<int> m_quits;

private Q_SLOTS:
    void initTestCase()
    {
        // Registered ahead of the client libraries, so that these win over
        // any same-named class they bring.
        rt::Registrar r(rt::ClassRegistry::global(), QStringLiteral("frametest"));
        // Two names for one class let a test see which module was launched. NewInstance makes a
        // repeated open a new window with its own record, which the tests for the till and the
        // help window count on.
        r.window<ProbeModule>(QStringLiteral("w_probe"), rt::OpenMode::NewInstance);
        r.window<ProbeModule>(QStringLiteral("w_probe2"), rt::OpenMode::NewInstance);
        r.window<ProbeModule>(QStringLiteral("w_pos"), rt::OpenMode::NewInstance);
        r.window<ProbeDialog>(QStringLiteral("w_help"), rt::OpenMode::NewInstance);
        r.window<ProbeDialog>(QStringLiteral("w_fhtx"), rt::OpenMode::NewInstance);
        QVERIFY(clienttest::loadClientLibraries());
    }
    void init()
    {
        // Runs before each data row as well, so the sizes of both lists count from zero in every
        // row.
        clienttest::resetSession(&m_quits);
        g_opened.clear();
        g_reminders.clear();
    }
    void cleanup() { clienttest::resetSession(nullptr); }

    // --- layout -------------------------------------------------------------

    void layoutRule_data()
    {
        // Widths and x positions are W less a constant, heights and dw_bottom's y are H less a
        // constant. For 4110 by 1936, dw_top is 4110 - 20 = 4090 wide, p_exit stands at 4110 - 480
        // = 3630, and dw_menu is 1936 - 530 = 1406 high.
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<QList<int>>("expected");
        // dw_top width, ln_top x2, p_exit x, st_exit x, dw_local width, dw_desk
        // width, dw_menu height, dw_desk height, dw_bottom width, dw_bottom y,
        // p_help x, st_help x, st_date x
        QTest::newRow("restored size") << 4110 << 1936 << QList<int>{4090, 4110, 3630, 3710, 4090, 4090, 1406,
                                                                     1266, 4110, 1696, 3110, 3210, 3480};
        QTest::newRow("narrower") << 3000 << 1500 << QList<int>{2980, 3000, 2520, 2600, 2980, 2980, 970,
                                                                830,  3000, 1260, 2000, 2100, 2370};
        // dw_desk's height would be 600 - 670 = -70 and is cut to 0. Positions are not cut: p_help
        // goes to 500 - 1000 = -500.
        QTest::newRow("below the constants: sizes stop at 0")
            << 500 << 600 << QList<int>{480, 500, 20, 100, 480, 480, 70, 0, 500, 360, -500, -400, -130};
    }
    void layoutRule()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(QList<int>, expected);
        const frame::FrameLayout l = frame::frameLayout(W, H);
        // The order must match the expected lists, since the values are compared by index alone.
        const QList<int> got{l.dw_top_width,  l.ln_top_x2,      l.p_exit_x,       l.st_exit_x,       l.dw_local_width,
                             l.dw_desk_width, l.dw_menu_height, l.dw_desk_height, l.dw_bottom_width, l.dw_bottom_y,
                             l.p_help_x,      l.st_help_x,      l.st_date_x};
        QCOMPARE(got, expected);
        // From a width of 1000 the help picture starts at 0 or further right.
        if (W >= 1000) // help picture, help text, exit picture, exit text
            QVERIFY(l.p_help_x < l.st_help_x && l.st_help_x < l.p_exit_x && l.p_exit_x < l.st_exit_x);
        // The difference of 140 holds only while dw_desk's height isn't cut to 0. At H = 600 the
        // heights are 70 and 0.
        if (H >= 670)
            QCOMPARE(l.dw_menu_height - l.dw_desk_height, 140);
    }

    // The open window follows the rule for its own size, maximized or not.
    void windowFollowsItsSize()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        QVERIFY(w->isMaximized());
        // The first pass checks the maximized window, the second the restored one at the size set
        // at the end of the first.
        for (int pass = 0; pass < 2; ++pass) {
            // The rule takes the outer size including the window's borders and title bar,
            // converted from pixels to units. Using the inner size would shift each expected
            // value.
            const QSize outer = w->frameGeometry().size();
            const frame::FrameLayout l = frame::frameLayout(rt::pixelsToUnits(outer.width(), rt::Axis::X),
                                                            rt::pixelsToUnits(outer.height(), rt::Axis::Y));
            // The rule works in units and the widgets in pixels. The axis must be given because
            // the two directions convert separately.
            const auto px = [](int units, rt::Axis a) { return rt::unitsToPixels(units, a); };
            QCOMPARE(w->dw_bottom->y(), px(l.dw_bottom_y, rt::Axis::Y));
            QCOMPARE(w->dw_desk->height(), px(l.dw_desk_height, rt::Axis::Y));
            QCOMPARE(w->dw_menu->height(), px(l.dw_menu_height, rt::Axis::Y));
            QCOMPARE(w->st_exit->x(), px(l.st_exit_x, rt::Axis::X));
            QCOMPARE(w->st_date->x(), px(l.st_date_x, rt::Axis::X));
            QCOMPARE(w->dw_top->width(), px(l.dw_top_width, rt::Axis::X));
            // Nothing else moves.
            QCOMPARE(w->dw_desk->x(), px(818, rt::Axis::X));
            QCOMPARE(w->st_1->pos(), QPoint(px(421, rt::Axis::X), px(68, rt::Axis::Y)));
            // The window has to leave the maximized state before a new size can count. The
            // qualified call picks Qt's own resize, which takes pixels, and processEvents delivers
            // the resize before the next pass measures.
            w->showNormal();
            w->QMainWindow::resize(600, 420);
            QCoreApplication::processEvents();
        }
    }

    // --- top menu and desk by edition -----------------------------------------

    void editionFilter_data()
    {
        // The text "1" selects by the first flag and "2" by the second. The other texts here,
        // including 0 and the empty one, select by the third. For "1" that leaves group 10 with
        // modules 1001 and 1004.
        QTest::addColumn<QString>("systype");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("desk");
        QTest::newRow("1") << "1" << QList<int>{10} << QStringList{"甲一"} << QStringList{"模甲一", "空二一"};
        QTest::newRow("2") << "2" << QList<int>{10, 20} << QStringList{"甲二", "乙二"}
                           << QStringList{"模甲二", "只二二"};
        QTest::newRow("3") << "3" << QList<int>{10, 30, 40} << QStringList{"甲三", "丙三", "丁三"}
                           << QStringList{"模甲三", "只三三", "空二三"};
        QTest::newRow("0") << "0" << QList<int>{10, 30, 40} << QStringList{"甲三", "丙三", "丁三"}
                           << QStringList{"模甲三", "只三三", "空二三"};
        QTest::newRow("empty") << "" << QList<int>{10, 30, 40} << QStringList{"甲三", "丙三", "丁三"}
                               << QStringList{"模甲三", "只三三", "空二三"};
        // The rows follow the text, the top menu's captions its number.
        QTest::newRow("01") << "01" << QList<int>{10, 30, 40} << QStringList{"甲一", "丙一", "丁一"}
                            << QStringList{"模甲三", "只三三", "空二三"};
    }
    void editionFilter()
    {
        QFETCH(QString, systype);
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, desk);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(db, editionMenu()));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin", systype);
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        QCOMPARE(frametest::menuIds(w), groups);
        QCOMPARE(frametest::menuCaptions(w), captions);
        bool leading = false;
        // deskCaptions also reports through the pointer, so leading can be checked only after this
        // call.
        QCOMPARE(frametest::deskCaptions(w, &leading), desk);
        QVERIFY(leading);
        // The heading names the group by MenuName in every edition.
        QCOMPARE(frametest::dwText(w->dw_local, "t_local"), QStringLiteral("        甲一"));
        // The picture's file name is built from the module id, and its tag holds the window class
        // the launcher will open. Module 1001 comes first in each edition, so one expected value
        // fits every row.
        QCOMPARE(frametest::dwText(w->dw_desk, "p_1", "filename"), QStringLiteral("image\\m1001.png"));
        QCOMPARE(frametest::dwText(w->dw_desk, "p_1", "tag"), QStringLiteral("w_probe"));
    }

    // Captions and the heading pass through the caption translation.
    void captionsTranslated()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(db,
                                     {{10, 0, "销售管理", "销售管理", "销售管理", {}, 1},
                                      {1001, 10, "送货单开单", "销售开单", "收据开单", "w_probe", 1}}));
        // The language must be set before the window opens, because the captions are translated
        // while it is built. The edition "2" passed to loggedIn is a separate setting: it selects
        // the second caption, which is then translated, so the desk shows 銷售開單 and not the first
        // caption.
        gv_lang = QStringLiteral("2");
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin", "2");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        QCOMPARE(frametest::menuCaptions(w), QStringList{"銷售管理"});
        QCOMPARE(frametest::dwText(w->dw_local, "t_local"), QStringLiteral("        銷售管理"));
        QCOMPARE(frametest::deskCaptions(w), QStringList{"銷售開單"});
        QCOMPARE(w->st_exit->text(), QStringLiteral("退出系統"));
        QCOMPARE(w->st_help->text(), QStringLiteral("使用说明"));
        QCOMPARE(w->st_1->text(), QStringLiteral("Kelmora送貨單管理系統"));
        QCOMPARE(w->title(), QStringLiteral("Kelmora送貨單管理系統"));
    }

    // --- rights -------------------------------------------------------------

    void rightsFilter_data()
    {
        // A right is a four-digit module id followed by a two-digit action: 100201 is action 01 on
        // module 1002. Any action on a module is enough to show it and its group, while starting
        // it needs 01, as the launcher tests check.
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QStringList>("desk");
        // The menu lets the display name admin see everything without rights, even group 50, which
        // has no modules. The desk shows group 10, the first one.
        QTest::newRow("display name admin, other login id")
            << "boss"
            << "admin" << QStringList{} << QList<int>{10, 20, 30, 40, 50} << QStringList{"开单", "列表"};
        QTest::newRow("run right of one module")
            << "u1"
            << "张三" << QStringList{"100201"} << QList<int>{10} << QStringList{"列表"};
        QTest::newRow("action code other than 01")
            << "u1"
            << "张三" << QStringList{"100105"} << QList<int>{10} << QStringList{"开单"};
        // Modules 300 and 30001 don't have four digits, so none of these spellings of a right
        // brings up group 30.
        QTest::newRow("three- and five-digit modules never match")
            << "u1"
            << "张三" << QStringList{"300", "300101", "3000101", "30001"} << QList<int>{} << QStringList{};
        // The group is chosen by rights alone, without a look at the module's edition. Group 40
        // therefore appears through module 4001, but its desk stays empty in edition 1.
        QTest::newRow("only module of the group is of another edition")
            << "u1"
            << "张三" << QStringList{"400101"} << QList<int>{40} << QStringList{};
        QTest::newRow("rights of another login id") << "u1"
                                                    << "张三" << QStringList{} << QList<int>{} << QStringList{};
    }
    void rightsFilter()
    {
        QFETCH(QString, userid);
        QFETCH(QString, username);
        QFETCH(QStringList, rights);
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, desk);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(db,
                                     {
                                         {10, 0, "销售", "销售", "销售", {}, 1},
                                         {20, 0, "采购", "采购", "采购", {}, 2},
                                         {30, 0, "位数", "位数", "位数", {}, 3},
                                         {40, 0, "二版", "二版", "二版", {}, 4},
                                         {50, 0, "空组", "空组", "空组", {}, 5},
                                         {1001, 10, "开单", "开单", "开单", "w_probe", 1},
                                         {1002, 10, "列表", "列表", "列表", "w_probe", 2},
                                         {2001, 20, "进货", "进货", "进货", "w_probe", 1},
                                         {300, 30, "三位", "三位", "三位", "w_probe", 1},
                                         {30001, 30, "五位", "五位", "五位", "w_probe", 2},
                                         {4001, 40, "只在二版", "只在二版", "只在二版", "w_probe", 1, "0", "1", "0"},
                                     }));
        QVERIFY(frametest::grant(db, userid, rights));
        // These rights belong to someone else. If the filter ignored the login id, groups 10, 20
        // and 40 would appear for u1.
        QVERIFY(frametest::grant(db, "someone", {"100101", "200101", "400101"}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn(userid, username, "1");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        QCOMPARE(frametest::menuIds(w), groups);
        QCOMPARE(frametest::deskCaptions(w), desk);
        // Without any group the heading stays empty; the log line and the
        // status line are written all the same.
        if (groups.isEmpty())
            QCOMPARE(frametest::dwText(w->dw_local, "t_local"), QString());
        // Opening the window writes exactly one login line to the log, whatever the rights.
        QCOMPARE(frametest::logCount(db, "登录系统"), 1);
        QVERIFY(frametest::dwText(w->dw_bottom, "t_title").contains(username));
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    // --- desk -----------------------------------------------------------------

    void twentySlotsAndSwitching()
    {
        // Group 10 has 25 modules for 20 slots, so the last five must not show. Groups 20 and 30
        // have 12 and 3, so each switch also has to clear slots that the group before had filled.
        Installation db;
        QVERIFY(db.ok);
        QList<MenuRow> rows{{10, 0, "大组", "大组", "大组", {}, 1},
                            {20, 0, "中组", "中组", "中组", {}, 2},
                            {30, 0, "小组", "小组", "小组", {}, 3}};
        // Stored out of order: the desk follows sortid.
        for (int i = 25; i >= 1; --i)
            rows << MenuRow{1000 + i, 10, QStringLiteral("大%1").arg(i), {}, {}, "w_probe", i};
        for (int i = 1; i <= 12; ++i)
            rows << MenuRow{2000 + i, 20, QStringLiteral("中%1").arg(i), {}, {}, "w_probe", i};
        for (int i = 1; i <= 3; ++i)
            rows << MenuRow{3000 + i, 30, QStringLiteral("小%1").arg(i), {}, {}, "w_probe2", i};
        QVERIFY(frametest::writeMenu(db, rows));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);

        QStringList first20;
        for (int i = 1; i <= 20; ++i)
            first20 << QStringLiteral("大%1").arg(i);
        QCOMPARE(frametest::deskCaptions(w), first20);

        // The arguments are x, y, row and the object hit. The row picks the group, and the next
        // click on another object of the row must work just as well.
        w->dw_menu->triggerEvent("clicked", {rt::Value(10), rt::Value(10), rt::Value(2), rt::Value("c_menu")});
        QCOMPARE(frametest::deskCaptions(w).size(), 12);
        w->dw_menu->triggerEvent("clicked", {rt::Value(10), rt::Value(10), rt::Value(3), rt::Value("c_image")});
        QCOMPARE(frametest::deskCaptions(w), (QStringList{"小1", "小2", "小3"}));
        QCOMPARE(frametest::dwText(w->dw_local, "t_local"), QStringLiteral("        小组"));
        // Slots 4 to 12 were filled by the group before. Their tag is now "0", which marks a slot
        // with nothing to launch.
        for (int n = 4; n <= 12; ++n) {
            QCOMPARE(frametest::dwText(w->dw_desk, QStringLiteral("p_%1").arg(n), "tag"), QStringLiteral("0"));
            QCOMPARE(frametest::dwText(w->dw_desk, QStringLiteral("t_%1").arg(n), "tag"), QStringLiteral("0"));
        }
        // Where slot 7 was, a click does nothing; so does the background.
        w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value("p_7")});
        w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value("")});
        QVERIFY(g_opened.isEmpty());
        // A click on an empty slot or the background stops before the menu id is set, so it is
        // still 0 from the reset session.
        QCOMPARE(gi_menuid, qint16(0));

        // A click outside the rows of the top menu leaves the desk alone.
        w->dw_menu->triggerEvent("clicked", {rt::Value(10), rt::Value(10), rt::Value(0), rt::Value("t_back")});
        QCOMPARE(frametest::deskCaptions(w).size(), 3);
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    // --- launcher -----------------------------------------------------------

    void launcher()
    {
        // Modules 2001 and 2002 share the class w_probe, so the launcher can't find the id by the
        // class alone. u1 holds action 01 on both, but on module 1003 only action 02, which shows
        // it without letting it run.
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(db,
                                     {{10, 0, "销售管理", "销售管理", "销售管理", {}, 1},
                                      {2001, 10, "采购管理", "采购管理", "采购管理", "w_probe", 1},
                                      {2002, 10, "采购退货", "采购退货", "采购退货", "w_probe", 2},
                                      {1003, 10, "客户对账单", "客户对账单", "客户对账单", "w_probe2", 3}}));
        QVERIFY(frametest::grant(db, "u1", {"200101", "200201", "100302"}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("u1", "张三");
        gv_lang = QStringLiteral("3");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        // Errors are compared with this starting count, so only those raised by the clicks matter.
        const int errors = rt::runtimeErrorCount();
        // The desk's slots are told apart by the object name and not by a row, so the row is 0:
        // p_2 is the picture and t_2 the caption of slot 2.
        const auto click = [w](const QString& dwo) {
            w->dw_desk->triggerEvent("clicked", {rt::Value(100), rt::Value(100), rt::Value(0), rt::Value(dwo)});
        };

        // The picture and its caption both launch; the caption shown (in
        // English here) becomes gs_menuname; each module its own number,
        // though both name one class.
        click("p_2");
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened.last().className, QStringLiteral("w_probe"));
        QCOMPARE(g_opened.last().menuId, 2002);
        QCOMPARE(g_opened.last().menuName, QStringLiteral("Purchase Returns"));
        // A WindowRef can still be asked whether its window exists after that window has closed,
        // which a plain pointer can't.
        rt::WindowRef first = gv_window;
        QVERIFY(first.isValid());

        click("t_1");
        QCOMPARE(g_opened.size(), 2);
        QCOMPARE(g_opened.last().menuId, 2001);
        QCOMPARE(g_opened.last().menuName, QStringLiteral("Purchasing"));
        QVERIFY(!first.isValid()); // the previous module window closed first
        rt::WindowRef second = gv_window;

        // Only a right of another action: shown, refused, and the previous
        // window is closed all the same.
        click("p_3");
        QCOMPARE(g_opened.size(), 2);
        QCOMPARE(dialogs.messages().texts(), QStringList{kRefusal});
        QCOMPARE(dialogs.messages().shown().first().title, gs_msgtitle);
        QCOMPARE(dialogs.messages().shown().first().icon, QStringLiteral("information"));
        QCOMPARE(dialogs.messages().shown().first().buttons, QStringLiteral("ok"));
        QVERIFY(!second.isValid());
        // The id and the name are set before the right is checked, so they name the refused
        // module.
        QCOMPARE(gi_menuid, qint16(1003));
        QCOMPARE(gs_menuname, QStringLiteral("Customer Statement"));

        // Granted while the client runs: the next click opens the module.
        QVERIFY(frametest::grant(db, "u1", {"100301"}));
        click("t_3");
        QCOMPARE(openedClasses().last(), QStringLiteral("w_probe2"));
        // Still the one refusal from before: the successful launch showed no message.
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QCOMPARE(rt::runtimeErrorCount(), errors);
    }

    // Mouse clicks reach the top menu and the launcher with the object hit.
    void mouseClicks()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(db,
                                     {{10, 0, "甲组", "甲组", "甲组", {}, 1},
                                      {20, 0, "乙组", "乙组", "乙组", {}, 2},
                                      {1001, 10, "甲模块", "甲模块", "甲模块", "w_probe", 1},
                                      {2001, 20, "乙模块一", "乙模块一", "乙模块一", "w_probe", 1},
                                      {2002, 20, "乙模块二", "乙模块二", "乙模块二", "w_probe2", 2}}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        // The rectangle is checked before use, because the center of an empty one would put the
        // click somewhere else. Rows count from 1 in the menu, while the desk's objects are asked
        // for with row 0.
        const QRect group2 = w->dw_menu->objectRect("c_image", 2);
        QVERIFY(!group2.isEmpty());
        // The click goes to the viewport, the child widget that receives the mouse events in a Qt
        // scroll area.
        QTest::mouseClick(w->dw_menu->viewport(), Qt::LeftButton, {}, group2.center());
        QCOMPARE(frametest::deskCaptions(w), (QStringList{"乙模块一", "乙模块二"}));
        const QRect caption2 = w->dw_desk->objectRect("t_2", 0);
        QVERIFY(!caption2.isEmpty());
        QTest::mouseClick(w->dw_desk->viewport(), Qt::LeftButton, {}, caption2.center());
        QCOMPARE(openedClasses(), QStringList{"w_probe2"});
        QCOMPARE(gi_menuid, qint16(2002));
        // Slot 3 is empty: a click where it would be opens nothing.
        QTest::mouseClick(w->dw_desk->viewport(), Qt::LeftButton, {}, w->dw_desk->objectRect("p_3", 0).center());
        QCOMPARE(openedClasses(), QStringList{"w_probe2"});
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void launcherAdminIdentity_data()
    {
        // The menu and the launcher use different names. The menu shows everything to the display
        // name admin, while the launcher skips its check only for the login id admin, compared
        // with case. A user boss with the display name admin thus sees the module but is refused
        // when starting it.
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("opens");
        QTest::newRow("login id admin, never checked") << "admin"
                                                       << "管理员" << true;
        QTest::newRow("display name admin, checked by login id") << "boss"
                                                                 << "admin" << false;
        QTest::newRow("login id Admin is not admin") << "Admin"
                                                     << "admin" << false;
    }
    void launcherAdminIdentity()
    {
        QFETCH(QString, userid);
        QFETCH(QString, username);
        QFETCH(bool, opens);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(
            db, {{10, 0, "组", "组", "组", {}, 1}, {1001, 10, "模块", "模块", "模块", "w_probe", 1}}));
        // login id admin sees the module by its rights; it holds only another action
        QVERIFY(frametest::grant(db, userid, {"100102"}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn(userid, username);
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        QCOMPARE(frametest::deskCaptions(w), QStringList{"模块"});
        w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value("p_1")});
        QCOMPARE(g_opened.size(), opens ? 1 : 0);
        QCOMPARE(dialogs.messages().texts(), opens ? QStringList{} : QStringList{kRefusal});
        // The id is set in both outcomes, before the check decides.
        QCOMPARE(gi_menuid, qint16(1001));
    }

    // A tag naming no module row: module id 0, refused for all but admin.
    void launcherWithoutMenuRow()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(
            db, {{10, 0, "组", "组", "组", {}, 1}, {1001, 10, "模块", "模块", "模块", "w_probe", 1}}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        // The row is deleted only after the desk has been drawn, so the picture still carries the
        // tag w_probe but no menu row matches it.
        QVERIFY(db.exec("DELETE FROM T_Menu WHERE IID = 1001"));
        // A value other than 0 beforehand proves that the launcher itself writes the 0.
        gi_menuid = 77;
        w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value("t_1")});
        QCOMPARE(gi_menuid, qint16(0));
        QCOMPARE(openedClasses(), QStringList{"w_probe"});
    }

    // --- opening: status line, title lines, help, option 44 --------------------

    void statusLine_data()
    {
        // The support line comes from Help in the ini file, or from kDefaultHelp when that is
        // missing. The help link shows for the default line and for a line with kSupportMark.
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("support");
        QTest::addColumn<bool>("helpShown");
        QTest::addColumn<QString>("title2");
        const QString base = QString::fromLatin1(clienttest::kLocalIni);
        QTest::newRow("defaults") << base << "1" << frame::kDefaultHelp << true << "Tarvo Manage System Ver 6.0";
        QTest::newRow("the installation's support line")
            << base + QStringLiteral("Title2=恒远第二行\r\nHelp=%1 电话：0000-000000\r\n").arg(frame::kSupportMark)
            << "1" << QStringLiteral("%1 电话：0000-000000").arg(frame::kSupportMark) << true << "恒远第二行";
        // A support line without the mark hides the help link, and the Title2 given in the ini
        // file is not shown either.
        QTest::newRow("another line") << base + QStringLiteral("Title2=恒远第二行\r\nHelp=客服 QQ:12345\r\n") << "1"
                                      << QStringLiteral("客服 QQ:12345") << false
                                      << "Vazuvera Rura Rozera Ruvoda Zod 6.0";
        QTest::newRow("English") << base << "3" << frame::kDefaultHelp << true << "Tarvo Manage System Ver 6.0";
    }
    void statusLine()
    {
        QFETCH(QString, ini);
        QFETCH(QString, lang);
        QFETCH(QString, support);
        QFETCH(bool, helpShown);
        QFETCH(QString, title2);
        Installation db(ini);
        QVERIFY(db.ok);
        // The clock must be fixed before the window opens, because the date label is filled at
        // that point.
        rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
        frametest::loggedIn("u7", "张三");
        gv_reguser = QStringLiteral("恒远贸易");
        gv_lang = lang;
        tarvo::test::ScriptedDialogs dialogs;
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        // The labels follow the language, but the support line is appended unchanged in both. The
        // fields are separated by two spaces, and the full-width colon stays in English too.
        const QString status = lang == "1"
            ? QStringLiteral("  使用单位：恒远贸易  当前用户：张三  版本：6.0  ") + support
            : QStringLiteral("  Licensed to：恒远贸易  User：张三  Version：6.0  ") + support;
        QCOMPARE(frametest::dwText(w->dw_bottom, "t_title"), status);
        QCOMPARE(w->st_date->text(),
                 lang == "1" ? QStringLiteral("日期:2017-12-09") : QStringLiteral("Date:2017-12-09"));
        QCOMPARE(w->st_2->text(), title2);
        // isVisibleTo asks whether the label itself is hidden within the window, so the result
        // doesn't depend on the window being on screen.
        QCOMPARE(w->st_help->isVisibleTo(w), helpShown);
        QCOMPARE(w->p_help->isVisibleTo(w), helpShown);
        QCOMPARE(w->title(), lang == "1" ? gs_msgtitle : QStringLiteral("Kelmora Delivery Notes"));
        QVERIFY(w->isVisible() && w->isMaximized());
        // A user without rights still gets an empty menu, not an error.
        QCOMPARE(w->dw_menu->rowCount(), 0);

        // The picture and the text both open the help window. The probe closes itself at once, so
        // each call returns and the two openings follow one another.
        if (helpShown) {
            w->p_help->onClicked();
            w->st_help->onClicked();
            QCOMPARE(openedClasses(), (QStringList{"w_help", "w_help"}));
        }
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void reminderAtOpen_data()
    {
        // Only the value 是 asks for the reminder. An empty value counts as no.
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("opens");
        QTest::newRow("是") << "是" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("empty") << "" << false;
    }
    void reminderAtOpen()
    {
        QFETCH(QString, option);
        QFETCH(bool, opens);
        Installation db;
        QVERIFY(db.ok);
        // The option has to be written before openFrame, which reads it while starting.
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '44'", {rt::Value(option)}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        QVERIFY(frametest::openFrame());
        QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(g_reminders.size(), opens ? 1 : 0);
        QVERIFY(g_opened.isEmpty());
        // The reminder is modal, so opening it before the main window is shown would keep the user
        // waiting in front of an empty screen. The probe recorded the state of the main window at
        // that moment.
        if (opens) // over the main window, already shown maximized
            QVERIFY(g_reminders.first().frameShownMaximized);
    }

    // --- exit, close, till shortcut -------------------------------------------

    void exitLink_data()
    {
        QTest::addColumn<QString>("lang");
        // The answer is the number of the button in the yes/no box: 1 is Yes and 2 is No.
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << "1" << 1;
        QTest::newRow("No") << "1" << 2;
        QTest::newRow("Yes, traditional interface") << "2" << 1;
    }
    void exitLink()
    {
        QFETCH(QString, lang);
        QFETCH(int, answer);
        Installation db;
        QVERIFY(db.ok);
        frametest::loggedIn("admin", "admin");
        gv_lang = lang;
        tarvo::test::ScriptedDialogs dialogs;
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        rt::WindowRef ref(w);
        // The answer must be set before the click, because the question is asked and answered
        // inside onClicked().
        dialogs.messages().answer(answer);
        w->st_exit->onClicked();
        // The question is the same text in the traditional interface.
        QCOMPARE(dialogs.messages().texts(), QStringList{"您确定要退出《Kelmora送货单管理系统》吗？"});
        const tarvo::test::ShownMessage& m = dialogs.messages().shown().first();
        QCOMPARE(m.title, gs_msgtitle);
        QCOMPARE(m.icon, QStringLiteral("question"));
        QCOMPARE(m.buttons, QStringLiteral("yesno"));
        QCOMPARE(ref.isValid(), answer != 1);
        // The exit line belongs to the actual closing, so No leaves the log without one.
        QCOMPARE(frametest::logCount(db, "退出系统"), answer == 1 ? 1 : 0);
    }

    void closeBoxAsksNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        frametest::loggedIn("admin", "admin");
        tarvo::test::ScriptedDialogs dialogs;
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        rt::WindowRef ref(w);
        // The exit picture is no link.
        QTest::mouseClick(w->p_exit, Qt::LeftButton);
        QVERIFY(ref.isValid());
        QVERIFY(dialogs.messages().shown().isEmpty());
        // The cast picks QWidget::close(), the way Qt itself closes a window from its close box.
        // The exit line is still written once, so it comes from the closing and not from the
        // question behind the exit link.
        static_cast<QWidget*>(w)->close();
        QVERIFY(!ref.isValid());
        QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(frametest::logCount(db, "退出系统"), 1);
        QCOMPARE(db.value("SELECT UserName FROM T_Sys_Log WHERE Log = '退出系统'").toString(), QStringLiteral("admin"));
    }

    // A window closed after the program has ended (the client closes them
    // after a cancelled re-login) writes nothing to the closed database.
    void closedAfterTheEnd()
    {
        Installation db;
        QVERIFY(db.ok);
        frametest::loggedIn("admin", "admin");
        tarvo::test::ScriptedDialogs dialogs;
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        rt::WindowRef ref(w);
        // The order is the point: the session is marked as ended, then the connection goes, and
        // only then does the window close. The window must still close fully and show no database
        // message.
        rt::Session::instance().endNormally();
        QVERIFY(rt::Session::instance().ended());
        rt::sqlca().disconnect();
        rt::close(w);
        QVERIFY(!ref.isValid());
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void tillShortcut_data()
    {
        // Only the exact text 1 switches the shortcut on. It is not compared as a number, since 01
        // fails, and a blank inside the quotes counts, so "1 " fails too.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("opened");
        QTest::newRow("1") << "Debug=1\r\n" << 2;
        QTest::newRow("quoted 1 and a blank") << "Debug=\"1 \"\r\n" << 0;
        QTest::newRow("01") << "Debug=01\r\n" << 0;
        QTest::newRow("true") << "Debug=true\r\n" << 0;
        QTest::newRow("missing") << "" << 0;
    }
    void tillShortcut()
    {
        QFETCH(QString, line);
        QFETCH(int, opened);
        Installation db(QString::fromLatin1(clienttest::kLocalIni) + line);
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        // The setting is read from gs_path, not from the current folder.
        const QString path = gs_path;
        // The current folder is changed so that a lookup relative to it would miss the ini file.
        // It is set back before the comparison, because a failing QCOMPARE leaves the function at
        // once and the later tests would run in the wrong folder.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        for (int i = 0; i < 2; ++i)
            w->dw_top->triggerEvent("doubleclicked", {rt::Value(5), rt::Value(5), rt::Value(0), rt::Value("")});
        QVERIFY(QDir::setCurrent(path));
        // Two double-clicks open two windows when the shortcut is on. The list holds the class
        // name that many times and is empty for 0.
        QCOMPARE(openedClasses(), QStringList(opened, QStringLiteral("w_pos")));
    }
};

// The moc output has to be included below because the classes with Q_OBJECT are defined in this
// .cpp and not in a header.
QTEST_MAIN(TestWFrame)
#include "test_w_frame.moc"
