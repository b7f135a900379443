/*
 * Builds menus from item tables, attaches them to a main window and checks the two sets of actions
 * that result: one on the menu bar, one on the toolbar. Both are looked up by item name, so a test
 * can change or trigger one side and see what the other does. A toolbar button comes from an
 * item's toolbar picture, its place from the toolbar order, and its key from the item, its name or
 * its caption. The flag for text under the icons is shared by all menus, so the test that clears
 * it sets it again.
 */
#include "runtime/ui/application.h"
#include "runtime/ui/menu.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Without a picture an item gets no toolbar button, which is how the separator and the plain items
// below stay off the toolbar.
rt::MenuItem item(const char* name, const char* text, const char* picture = "", int order = 0)
{
    rt::MenuItem i;
    i.name = QString::fromUtf8(name);
    i.text = QString::fromUtf8(text);
    i.toolbarPicture = QString::fromUtf8(picture);
    i.toolbarOrder = order;
    return i;
}

// The toolbar's row from left to right, with "|" for a separator, so that order and gaps compare
// in one go.
QStringList toolbarTexts(const rt::Menu& m)
{
    QStringList out;
    for (QAction* a : m.toolbar()->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

} // namespace

class TestToolbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The till's toolbar: one row in ascending order across the groups.
    void orderAcrossGroupsSpacesAndHiddenButtons()
    {
        rt::MenuItem goods = item("m_goods", "商品");
        goods.items = {item("m_in", "入库", "custom043!", 3), item("m_sep", "-"),
                       item("m_out", "出库", "custom033!", 2)};
        rt::MenuItem cash = item("m_cash", "收银");
        rt::MenuItem sale = item("m_sale", "销售", "formatdollar!", 2); // equal order: table order
        // Puts a separator in front of this button.
        sale.toolbarSpace = 1;
        rt::MenuItem hidden = item("m_hidden", "隐藏", "print!", 4);
        hidden.toolbarVisible = false;
        rt::MenuItem noPicture = item("m_plain", "无图");
        cash.items = {sale, hidden, noPicture};
        rt::MenuItem shop = item("m_shop", "门店设置", "preferences!", 1);
        rt::MenuItem quit = item("m_quit", "退出(&X)", "exit!", 99);
        quit.toolbarText = "退出";
        rt::MainWindow w;
        rt::Menu& menu = *new rt::Menu({quit, goods, cash, shop}, &w);
        menu.attach(&w);
        // The groups are flattened and sorted by order: 1 门店设置, 2 出库, 2 销售, 3 入库, 99 退出. The last
        // stands first in the table, so order beats table position. Its button shows toolbarText,
        // without the access letter of the menu caption.
        QCOMPARE(toolbarTexts(menu), (QStringList{"门店设置", "出库", "|", "销售", "入库", "退出"}));
        QVERIFY(!menu.toolbarAction("m_hidden"));
        QVERIFY(menu.menuAction("m_hidden")); // still on the menu
        QVERIFY(menu.menuAction("m_sep")->isSeparator());
        QCOMPARE(menu.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Hiding the button leaves the menu entry alone; the menu entry goes with setItemVisible()
        // below.
        menu.setToolbarItemVisible("m_sale", false);
        QVERIFY(!menu.toolbarAction("m_sale")->isVisible());
        QVERIFY(menu.menuAction("m_sale")->isVisible());
        menu.setItemVisible("m_sale", false);
        QVERIFY(!menu.menuAction("m_sale")->isVisible());
    }

    void toolbarTextFlagAppliesToEveryMenu()
    {
        rt::MainWindow wa, wb;
        rt::Menu& a = *new rt::Menu({item("m_a", "甲", "save!")}, &wa);
        rt::Menu& b = *new rt::Menu({item("m_b", "乙", "print!")}, &wb);
        a.attach(&wa);
        // Set between the two attach() calls: one toolbar already stands and has to change, the
        // other is built afterwards and has to start without text.
        rt::setToolbarText(false);
        b.attach(&wb);
        QCOMPARE(a.toolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(b.toolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Checks the way back, and leaves the shared flag on for the tests that follow.
        rt::setToolbarText(true);
        QCOMPARE(a.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(rt::toolbarText());
    }

    void clickHandlerCheckedAndShortcut()
    {
        int runs = 0;
        rt::MenuItem grid = item("m_grid", "网格", "listview!");
        grid.onClicked = [&] { ++runs; };
        grid.shortcut = "Ctrl+G";
        rt::MenuItem off = item("m_off", "禁用", "print!");
        off.enabled = false;
        // Adds 100, so that a run of the disabled item would stand out in the count from the runs
        // of the other one.
        off.onClicked = [&] { runs += 100; };
        rt::MainWindow w;
        rt::Menu& menu = *new rt::Menu({grid, off}, &w);
        menu.attach(&w);
        QCOMPARE(menu.menuAction("m_grid")->shortcut(), QKeySequence("Ctrl+G"));
        // Two active actions with the same key are ambiguous to Qt, and then neither is triggered
        // by it.
        QVERIFY(menu.toolbarAction("m_grid")->shortcut().isEmpty()); // one binding only
        menu.toolbarAction("m_grid")->trigger();
        QCOMPARE(runs, 1);
        menu.click("m_off"); // disabled: nothing
        QCOMPARE(runs, 1);

        // The check mark is the script's: a click does not toggle it.
        menu.setItemChecked("m_grid", true);
        QVERIFY(menu.menuAction("m_grid")->isChecked());
        QVERIFY(menu.toolbarAction("m_grid")->isChecked());
        // Qt toggles a checkable action when it is triggered, so the menu has to put the script's
        // mark back. The handler still runs, which makes runs 2.
        menu.menuAction("m_grid")->trigger();
        QVERIFY(menu.menuAction("m_grid")->isChecked());
        // Item names are found whatever their case.
        QVERIFY(menu.itemChecked("M_GRID"));
        QCOMPARE(runs, 2);
        menu.setItemChecked("m_grid", false);
        QVERIFY(!menu.toolbarAction("m_grid")->isChecked());
    }

    // Every toolbar command has a key, shown in its tooltip: its own, a named
    // one, its access letter, else Alt and a digit; never one key twice.
    void everyToolbarCommandHasAKey_data()
    {
        QTest::addColumn<QStringList>("captions"); // "name=caption[=own key]"
        QTest::addColumn<QStringList>("keys");
        // 新增, 删除, 保存 and 退出 have named keys. 增行 and 减行 have neither a named key nor an access
        // letter, so they take Alt+1 and Alt+2 in turn.
        QTest::newRow("the delivery editor's toolbar")
            << QStringList{"m_新增=新增", "m_删除=删除", "m_保存=保存", "m_增行=增行", "m_减行=减行", "m_退出=退出"}
            << QStringList{"Ctrl+N", "Ctrl+D", "Ctrl+S", "Alt+1", "Alt+2", "Ctrl+W"};
        // The captions are English but the item names are not, so the named keys are found through
        // the names.
        QTest::newRow("translated captions keep the named keys")
            << QStringList{"m_新增=New", "m_保存=Save", "m_查找=Find"} << QStringList{"Ctrl+N", "Ctrl+S", "Ctrl+F"};
        // 确定 takes Alt+O first; 打开 has the same letter and falls back to Alt+1. 退出 gets its named
        // Ctrl+W although its letter X is free.
        QTest::newRow("access letters, a letter given once")
            << QStringList{"m_ok=确定(&O)", "m_open=打开(&O)", "m_x=退出(&X)"}
            << QStringList{"Alt+O", "Alt+1", "Ctrl+W"};
        // 新增 brings Ctrl+S itself, in place of its named Ctrl+N, and 保存 keeps its own F2.
        QTest::newRow("the item's own key wins, and is not given again")
            << QStringList{"m_save=保存=F2", "m_new=新增=Ctrl+S", "m_p=打印"} << QStringList{"F2", "Ctrl+S", "Ctrl+P"};
    }
    void everyToolbarCommandHasAKey()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, keys);
        QList<rt::MenuItem> items;
        for (const QString& c : captions) {
            // "m_save=保存=F2" splits into name, caption and own key; with two parts the key is left
            // to the menu.
            const QStringList parts = c.split(u'=');
            rt::MenuItem i = item(parts.at(0).toUtf8().constData(), parts.at(1).toUtf8().constData(), "save!");
            i.visible = false; // a toolbar menu: off the menu bar
            if (parts.size() > 2)
                i.shortcut = parts.at(2);
            items << i;
        }
        rt::MainWindow w;
        rt::Menu& menu = *new rt::Menu(items, &w);
        menu.attach(&w);
        QStringList got, tips;
        for (const rt::MenuItem& i : items) {
            QAction* a = menu.toolbarAction(i.name);
            // Portable text reads the same on every platform, as the table needs; the tooltips
            // below are compared in the platform's native spelling.
            got << a->shortcut().toString(QKeySequence::PortableText);
            tips << a->toolTip();
        }
        QCOMPARE(got, keys);
        for (qsizetype n = 0; n < keys.size(); ++n)
            QVERIFY2(tips.at(n).endsWith(QStringLiteral(" (")
                                         + QKeySequence(keys.at(n)).toString(QKeySequence::NativeText) + u')'),
                     qPrintable(tips.at(n)));
    }

    // The older form's items stand on the menu bar and the toolbar: the bar
    // shows their captions, not a second row of bare pictures.
    void menuBarShowsCaptionsNotPictures()
    {
        // The toolbar picture and the menu picture are separate fields. Both are set here, so a
        // bare caption on the bar is the menu's doing and not a lack of pictures.
        rt::MenuItem add = item("m_新增", "新增", "save!");
        add.menuPicture = QStringLiteral("save!");
        rt::MenuItem group = item("m_file", "文件");
        rt::MenuItem inner = item("m_open", "打开", "print!");
        inner.menuPicture = QStringLiteral("print!");
        group.items = {inner};
        rt::MainWindow w;
        rt::Menu& menu = *new rt::Menu({add, group}, &w);
        menu.attach(&w);
        // One plain command and one group with a drop-down, both standing directly on the bar.
        for (const char* name : {"m_新增", "m_file"}) {
            QAction* onBar = menu.menuAction(QString::fromUtf8(name));
            QVERIFY(onBar->icon().isNull());
            QVERIFY(!onBar->text().isEmpty());
        }
        QVERIFY(!menu.toolbarAction("m_新增")->icon().isNull());
        QVERIFY(!menu.menuAction("m_open")->icon().isNull()); // in the drop-down it keeps its picture
    }

    // Ctrl+S in a field of the window runs the toolbar's 保存; a command
    // shown on the menu bar keeps its key there, once.
    void theKeyRunsTheCommand()
    {
        int saves = 0, news = 0;
        rt::MenuItem save = item("m_保存", "保存", "save!");
        // Off the menu bar, so Ctrl+S has to work from the toolbar action. The other item stays on
        // the bar, where Ctrl+N belongs to its menu action.
        save.visible = false;
        save.onClicked = [&] { ++saves; };
        rt::MenuItem add = item("m_新增", "新增", "icons/add.gif");
        add.onClicked = [&] { ++news; };
        rt::MainWindow w;
        auto* field = new QLineEdit(w.client());
        rt::Menu& menu = *new rt::Menu({save, add}, &w);
        menu.attach(&w);
        w.show();
        w.activateWindow();
        // Qt matches shortcuts against the active window, so the key presses have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        QCOMPARE(news, 1);
        QCOMPARE(menu.menuAction("m_新增")->shortcut(), QKeySequence("Ctrl+N"));
        // The button does not hold the key a second time; it just names it in the tooltip.
        QVERIFY(menu.toolbarAction("m_新增")->shortcut().isEmpty());
        QVERIFY(menu.toolbarAction("m_新增")->toolTip().contains(
            QKeySequence("Ctrl+N").toString(QKeySequence::NativeText)));
        // A translated caption keeps its key in the tooltip.
        menu.setToolbarItemText("m_保存", QStringLiteral("Save"));
        QCOMPARE(menu.toolbarAction("m_保存")->toolTip(),
                 QStringLiteral("Save (") + QKeySequence("Ctrl+S").toString(QKeySequence::NativeText) + u')');
    }

    void cascadeAsToolbarDropDown_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("plain list") << 0;
        QTest::newRow("palette in three columns") << 3;
    }
    void cascadeAsToolbarDropDown()
    {
        // 0 columns gives a plain list as the drop-down, a number above 1 a palette of buttons.
        QFETCH(int, columns);
        QStringList log;
        rt::MenuItem align = item("m_align", "对齐", "alignleft!", 5);
        align.dropDown = true;
        align.dropDownColumns = columns;
        for (const char* n : {"alignleft", "alignhcenter", "alignright", "aligntop"}) {
            // The picture's name is the item's name with "!" added, so "alignright" shows
            // "alignright!"; the check on the button's icon relies on this.
            rt::MenuItem i = item(n, n, (QByteArray(n) + "!").constData());
            const QString name = QString::fromLatin1(n);
            // The name is copied into the handler, since the loop's variable is gone by the time
            // it runs.
            i.onClicked = [&log, name] { log << name; };
            align.items << i;
        }
        rt::MainWindow w;
        rt::Menu& menu = *new rt::Menu({item("m_save", "保存", "save!", 1), align}, &w);
        menu.attach(&w);
        // One button for the cascade, none for its items.
        QCOMPARE(toolbarTexts(menu), (QStringList{"保存", "对齐"}));
        QAction* button = menu.toolbarAction("m_align");
        // The popup mode belongs to the toolbar's widget, not to the action, so the widget is
        // fetched.
        auto* tb = qobject_cast<QToolButton*>(menu.toolbar()->widgetForAction(button));
        QVERIFY(tb);
        QCOMPARE(tb->popupMode(), QToolButton::MenuButtonPopup);
        QVERIFY(button->menu());
        // Traced through the log: this trigger runs alignleft, the choice below runs alignright,
        // and the last trigger runs alignright again because the button now repeats the chosen
        // item.
        button->trigger(); // runs the first item until another is chosen
        QCOMPARE(log, QStringList{"alignleft"});
        QAction* right = menu.toolbarAction("alignright");
        QVERIFY(right);
        right->trigger(); // chosen from the drop-down
        QCOMPARE(log, (QStringList{"alignleft", "alignright"}));
        // The button takes over the chosen item's picture too; the icons are compared by their
        // pixels.
        QCOMPARE(button->icon().pixmap(24).toImage(), rt::stockPicture("alignright!").pixmap(24).toImage());
        button->trigger();
        QCOMPARE(log.last(), QString("alignright"));
        if (columns > 1) {
            // The palette holds one tool button for each of the four items.
            const auto buttons = button->menu()->findChildren<QToolButton*>();
            QCOMPARE(buttons.size(), 4);
        }
        // On the menu bar the cascade stays a sub-menu of all items.
        QCOMPARE(menu.menuAction("m_align")->menu()->actions().size(), 4);
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestToolbar test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toolbar.moc"
