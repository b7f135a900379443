// The designer's menu from the colours to 返回: every item's name, caption,
// toolbar picture and text, its place, the requests a click sends in their
// order and where the marks stand while and after it; the groups' own
// settings, the shared appearance and mf_check_me.

#include "designer/window/m_dwdyntax.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/error.h"
#include "runtime/ui/application.h"
#include "runtime/ui/menu.h"
#include "tests/support/scripted_dialogs.h"

#include <QMenuBar>
#include <QtTest>

namespace {

// The designer window as the menu sees it: the two functions by name.
class w_standin : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_standin, rt::MainWindow)
public:
    // Filled in by standin() once the window is open. wf_dwdyntax_modify reads it without a null
    // check, so an item may be clicked only after that.
    m_dwdyntax* menu = nullptr;
    // Name of the item being clicked, whose mark the log reports. A test sets it before
    // menu->click, because the requests arrive while the click is still running.
    QString clicking;
    // Requests in the order they arrive. Tests compare the whole list, so an extra, missing or
    // swapped request fails.
    QStringList log;
    int closeQueries = 0;
    // False at first, so a close is refused until a test, or done(), allows it.
    bool mayClose = false;
    // Records one request as five fields split by bars, the last being the mark at the moment of
    // the call. That field tells whether the menu moves the mark before or after it sends: m_red
    // logs "|.color|255|true|marked", its first field empty, while a first click on m_bold ends in
    // "unmarked".
    void wf_dwdyntax_modify(const QString& s, const QString& m, const QString& v, bool b)
    {
        // The arg call with several strings replaces all places in one pass, so a value that
        // itself held a percent sign and a digit would be logged as it came.
        log << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(s, m, v, b ? QStringLiteral("true") : QStringLiteral("false"),
                        menu->itemChecked(clicking) ? QStringLiteral("marked") : QStringLiteral("unmarked"));
    }
    // Logs the context alone, without the state of the mark. The "multi|" prefix tells these
    // entries from the five-field ones.
    void wf_multi_modify(const QString& context) { log << QStringLiteral("multi|") + context; }
    // Counts each question and answers 1 to refuse the close, 0 to let it go on.
    int closeQuery() override
    {
        ++closeQueries;
        return mayClose ? 0 : 1;
    }
};
// Ties the two names the menu sends to the member functions above. The table is built on the first
// call and is static, so the returned reference stays valid.
const rt::EventTable<w_standin>& w_standin::userEvents()
{
    static const rt::EventTable<w_standin> t{{"wf_dwdyntax_modify", &w_standin::wf_dwdyntax_modify},
                                             {"wf_multi_modify", &w_standin::wf_multi_modify}};
    return t;
}

// What one menu item should look like and do when clicked. Each Row becomes one data row of
// items().
struct Row {
    QString group;
    // Counted from 1 within the group; items() subtracts 1 to index the list.
    int position;
    QString name, text, picture, toolbarText;
    QStringList calls; // what the stand-in logs, "|marked" when the item is checked at the call
    int markedAfter;   // the item of the group marked after the click; 0 none
};

// Builds the expected items group by group, 103 rows in all, with p restarting at each group so
// that it follows the item's place. The order of the tables below is therefore itself under test:
// moving an entry changes the position it is looked for at.
QList<Row> rows()
{
    QList<Row> out;
    // One colour as both colour groups offer it: the two item names differ, while caption, picture
    // and value are shared. A null value stands for the transparent entry.
    struct C {
        const char *fore, *back, *text, *picture, *value;
    };
    // The values hold red in the low byte, then green, then blue: 255 is red, 65280 (255 * 256)
    // green, 16711680 (255 * 65536) blue, and yellow's 65535 is red plus green. The names are
    // compared letter for letter with the menu's.
    const C colours[] = {
        {"m_black", "m_black1", "黑", "image\\black.bmp", "0"},
        {"m_white", "m_white1", "白", "image\\white.bmp", "16777215"},
        {"m_light_oray", "m_light_gray1", "浅灰", "image\\light_gray.bmp", "12632256"},
        {"m_dark_oray", "m_dark_gray1", "深灰", "image\\dark_gray.bmp", "8421504"},
        {"m_red", "m_red1", "红", "red.bmp", "255"},
        {"m_dark_red", "m_dark_red1", "深红", "dark_red.bmp", "128"},
        {"m_green", "m_green1", "绿", "green.bmp", "65280"},
        {"m_dark_green", "m_dark_green1", "深绿", "image\\dark_green.bmp", "32768"},
        {"m_blue", "m_blue1", "兰", "blue.bmp", "16711680"},
        {"m_dark_blue", "m_dark_blue1", "深兰", "dark_blue.bmp", "8388608"},
        {"m_magenta", "m_magenta1", "亮紫", "image\\magenta.bmp", "16711935"},
        {"m_dark_magenta", "m_dark_magenta1", "深紫", "dark_magenta.bmp", "8388736"},
        {"m_cyan", "m_cyan1", "亮兰", "cyan.bmp", "16776960"},
        {"m_dark_cyan", "m_dark_cyan1", "兰绿", "image\\dark_cyan.bmp", "8421376"},
        {"m_yellow", "m_yellow1", "黄", "image\\yellow.bmp", "65535"},
        {"m_brown", "m_brown1", "棕", "image\\brown.bmp", "328896"},
        {"m_empty", "m_empty1", "透明", "image\\empty.bmp", nullptr},
    };
    // Sent by m_empty and m_empty1 alike: a transparent entry sets the background mode to 1 and
    // sends no colour, in the foreground group too.
    const QString transparent = QStringLiteral("|.background.mode|1|true|marked");
    int p = 0;
    for (const C& c : colours) {
        ++p;
        const QString v = QString::fromLatin1(c.value ? c.value : "");
        out << Row{"m_forecolor",
                   p,
                   c.fore,
                   QString::fromUtf8(c.text),
                   c.picture,
                   "",
                   {c.value ? "|.color|" + v + "|true|marked" : transparent},
                   p};
        // A real background colour takes two requests, in this order: mode 0 first, then the
        // colour. For m_red1 that is "|.background.mode|0|true|marked", then
        // "|.background.color|255|true|marked".
        out << Row{"m_backgroundcolor",
                   p,
                   c.back,
                   QString::fromUtf8(c.text),
                   c.picture,
                   "",
                   c.value ? QStringList{"|.background.mode|0|true|marked", "|.background.color|" + v + "|true|marked"}
                           : QStringList{transparent},
                   p};
    }
    // Item name, caption (which is also the toolbar text), picture, and the word handed to
    // wf_multi_modify.
    const char* inline_[][4] = {
        {"m_left", "左对齐", "alignleft!", "x"},
        {"m_right", "右对齐", "alignright!", "xpos"},
        {"m_center_v", "水平居中", "alignhcenter!", "xcenter"},
        {"m_center_h", "垂直居中", "alignvcenter!", "ycenter"},
        {"m_up", "上对齐", "aligntop!", "y"},
        {"m_down", "下对齐", "alignbottom!", "ypos"},
        {"m_mid_h", "垂直间距", "spacevertical!", "ymid"},
        {"m_mid_v", "水平间距", "spacehorizontal!", "xmid"},
        {"m_width", "宽对齐", "sizehorizontal!", "width"},
        {"m_height", "高对齐", "sizevertical!", "height"},
    };
    p = 0;
    for (const auto& r : inline_) {
        ++p;
        // These items act once and keep no mark, hence the 0 at the end. m_left logs just
        // "multi|x".
        out << Row{"m_allinline",
                   p,
                   r[0],
                   QString::fromUtf8(r[1]),
                   r[2],
                   QString::fromUtf8(r[1]),
                   {QStringLiteral("multi|") + r[3]},
                   0};
    }
    // The last column is compared as text, so the quotes around the 6 of m_3d_raised are part of
    // what must arrive; the other values come bare.
    const char* borders[][4] = {
        {"m_none", "无边框", "bordernone!", "0"},
        {"m_shadow", "带阴影边框", "bordershadowbox!", "1"},
        {"m_rectangle", "方框", "borderbox!", "2"},
        {"m_resize", "可变大小边框", "borderresize!", "3"},
        {"m_line1", "带下划线边框", "borderunderline!", "4"},
        {"m_3d_lowered", "立体凹进边框", "border3dlowered!", "5"},
        {"m_3d_raised", "立体凸出边框", "border3draised!", "'6'"},
    };
    p = 0;
    for (const auto& r : borders) {
        ++p;
        out << Row{"m_border",
                   p,
                   r[0],
                   QString::fromUtf8(r[1]),
                   r[2],
                   QString::fromUtf8(r[1]),
                   {QStringLiteral("|.border|") + r[3] + "|true|marked"},
                   p};
    }
    // m_left1 and m_right1 share their captions with m_left and m_right of m_allinline. Since
    // click and itemChecked take a name without its group, the names have to differ.
    const char* aligns[][4] = {{"m_left1", "左对齐", "left!", "0"},
                               {"m_right1", "右对齐", "right!", "1"},
                               {"m_center", "居中", "center!", "2"},
                               {"m_justified", "两端对齐", "justify!", "3"}};
    p = 0;
    for (const auto& r : aligns) {
        ++p;
        out << Row{"m_alignment",
                   p,
                   r[0],
                   QString::fromUtf8(r[1]),
                   r[2],
                   QString::fromUtf8(r[1]),
                   {QStringLiteral("|.alignment|") + r[3] + "|true|marked"},
                   p};
    }
    // Unmarked at first: the style turns on and the item gets its mark after.
    out << Row{"m_style", 1, "m_bold", "粗体", "bold!", "粗体", {"|.font.weight|'700'|true|unmarked"}, 1};
    out << Row{"m_style", 2, "m_italic", "斜体", "italic!", "斜体", {"|.font.italic|'1'|true|unmarked"}, 2};
    out << Row{"m_style", 3, "m_underline1", "下划线", "underline!", "下划线", {"|.font.underline|'1'|true|unmarked"},
               3};
    // Item name, caption, and the value sent as .font.family ahead of the face.
    const char* faces[][3] = {
        {"m_arial", "Arial", "2"},       {"m_couriernew", "Courier New", "1"},
        {"m_system", "System", "0"},     {"m_timesnewroman", "Times New Roman", "0"},
        {"m_fst", "仿宋体_GB2312", "1"}, {"m_st", "宋体", "0"},
        {"m_ht", "黑体", "0"},           {"m_kt", "楷体_GB2312", "1"},
        {"m_条码", "Code 128", "1"},     {"m_方正等线", "方正等线", "1"},
        {"m_0", "方正舒体", "1"},        {"m_方正姚体", "方正姚体", "1"},
        {"m_仿宋", "仿宋", "1"},         {"m_2", "华文彩云", "1"},
        {"m_华文仿宋", "华文仿宋", "1"}, {"m_华文行楷", "华文行楷", "1"},
        {"m_华文琥珀", "华文琥珀", "1"}, {"m_华文楷体", "华文楷体", "1"},
        {"m_华文", "华文隶书", "1"},     {"m_华文宋体", "华文宋体", "1"},
        {"m_华文细黑", "华文细黑", "1"}, {"m_华文新魏", "华文新魏", "1"},
        {"m_华文中宋", "华文中宋", "1"}, {"m_楷体", "楷体", "1"},
        {"m_隶书", "隶书", "1"},         {"m_微软雅黑", "微软雅黑", "1"},
        {"m_幼圆", "幼圆", "1"},         {"m_综简", "综简", "1"},
    };
    p = 0;
    for (const auto& r : faces) {
        ++p;
        const QString caption = QString::fromUtf8(r[1]);
        // The caption doubles as the face name sent, except for 综简, whose face has a longer name.
        const QString face = caption == u"综简" ? QStringLiteral("汉仪综艺体简") : caption;
        // Faces are sent before the mark moves.
        QStringList calls{QStringLiteral("|.font.family|") + r[2] + "|true|unmarked",
                          "|.font.face|'" + face + "'|true|unmarked"};
        // The one face with a third request, which sets the charset after family and face.
        if (caption == u"Code 128")
            calls << "|.font.charset|0|true|unmarked";
        out << Row{"m_font", p, QString::fromUtf8(r[0]), caption, "", "", calls, p};
    }
    p = 0;
    // Heights go out negative: m_8 sends "|.font.height|-8". Names follow the size except for 6,
    // which is m_1.
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
        ++p;
        const QString s = QString::number(size);
        out << Row{"m_fontsize", p,  size == 6 ? QStringLiteral("m_1") : "m_" + s, s,
                   "",           "", {"|.font.height|-" + s + "|true|marked"},     p};
    }
    return out;
}

// An open stand-in carrying the menu.
w_standin* standin()
{
    // The window is opened first and the menu attached to it afterwards; w->menu must be set
    // before a click, as the log asks it for marks.
    auto* w = static_cast<w_standin*>(rt::open(new w_standin).get());
    w->menu = new m_dwdyntax;
    w->menu->setParent(w);
    w->menu->attach(w);
    return w;
}

void done(w_standin* w)
{
    w->mayClose = true;
    rt::close(w);
}

} // namespace

// Each test builds its own menu or window, so marks and logs do not carry over. Only the scripted
// dialogs are shared, and cleanup() requires them to be empty after each test and data row.
class TestDesignerMenu : public QObject {
    Q_OBJECT
    tarvo::test::ScriptedDialogs dialogs;
private Q_SLOTS:
    // A test that brings up a message on purpose must check and clear it itself, as hiddenFileMenu
    // does, or it fails here.
    void cleanup()
    {
        // A runtime error would have been shown.
        QCOMPARE(dialogs.messages().texts(), QStringList());
    }

    void menuOrderAndGroups()
    {
        // The top level only, fourteen entries. The first, 文件[&F], is the hidden menu and the
        // second, 文件, the visible one.
        const QList<rt::MenuItem> t = m_dwdyntax::table();
        QStringList captions;
        for (const rt::MenuItem& i : t)
            captions << i.text;
        QCOMPARE(captions,
                 QStringList({"文件[&F]", "文件", "记录", "编辑", "创建对象", "前景色", "背景色", "多对齐方式", "边框", "对齐",
                              "字型", "字体", "字号", "返回"}));
        struct G {
            const char* name;
            int space, columns, count;
            const char* picture;
        };
        // The counts equal the number of rows that rows() gives for each group, so items() visits
        // every item of these eight groups. An item added to the menu needs both places changed.
        const G groups[] = {{"m_forecolor", 2, 3, 17, ""}, {"m_backgroundcolor", 0, 3, 17, ""},
                            {"m_allinline", 2, 2, 10, ""}, {"m_border", 2, 0, 7, "bordernone!"},
                            {"m_alignment", 2, 0, 4, ""},  {"m_style", 0, 0, 3, ""},
                            {"m_font", 0, 0, 28, ""},      {"m_fontsize", 0, 0, 17, ""}};
        m_dwdyntax menu;
        for (const G& g : groups) {
            const rt::MenuItem* i = menu.item(QString::fromLatin1(g.name));
            // Stops before the pointer is used, and names the group that was not found.
            QVERIFY2(i, g.name);
            QCOMPARE(i->toolbarSpace, g.space);
            QCOMPARE(i->dropDownColumns, g.columns);
            QCOMPARE(i->items.size(), g.count);
            QCOMPARE(i->toolbarPicture, QString::fromLatin1(g.picture));
            QVERIFY(i->visible);
            for (const rt::MenuItem& child : i->items)
                QVERIFY2(!child.checked, qPrintable(child.name));
        }
        // Faces and sizes are menus only; 返回 has its button after a gap.
        QVERIFY(!menu.item("m_font")->dropDown);
        QVERIFY(!menu.item("m_fontsize")->dropDown);
        const rt::MenuItem* back = menu.item("m_return");
        QCOMPARE(back->toolbarPicture, QStringLiteral("exit!"));
        QCOMPARE(back->toolbarSpace, 2);
        QVERIFY(back->items.isEmpty());
        // The gap before the style buttons belongs to the first of them, as the group m_style
        // itself has a space of 0.
        QCOMPARE(menu.item("m_bold")->toolbarSpace, 2);
        QCOMPARE(menu.item("m_italic")->toolbarSpace, 0);
    }

    // The twelve settings every item carries, the toolbar's 67108864 the
    // button face of the palette.
    void sharedAppearance()
    {
        m_dwdyntax menu;
        QVERIFY(menu.appearance());
        const rt::MenuAppearance& a = *menu.appearance();
        QCOMPARE(a.menuTextColor, 134217735);
        QCOMPARE(a.menuBackColor, 134217732);
        QCOMPARE(a.menuHighlightColor, 134217741);
        QCOMPARE(a.textSize, -9);
        QCOMPARE(a.weight, 400);
        QCOMPARE(a.faceName, QStringLiteral("宋体"));
        QCOMPARE(a.titleBackColor, 134217730);
        QCOMPARE(a.bitmapBackColor, 12632256);
        QCOMPARE(a.toolbarTextColor, 134217746);
        QCOMPARE(a.toolbarBackColor, 67108864);
        QCOMPARE(a.toolbarHighlightColor, 134217741);
        QVERIFY(a.toolbarGradient);
        // The colour is taken from the running palette, not written out, so the check follows the
        // desktop's theme.
        QVERIFY(menu.toolbarStyleSheet().contains(QApplication::palette().color(QPalette::Button).name()));
    }

    // Column names and types must match the QFETCH lines in items(), which look the values up by
    // name. A row is labelled by group and item, such as "m_forecolor m_red".
    void items_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("toolbarText");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("markedAfter");
        for (const Row& r : rows())
            QTest::newRow(qPrintable(r.group + u' ' + r.name))
                << r.group << r.position << r.name << r.text << r.picture << r.toolbarText << r.calls << r.markedAfter;
    }
    // Checks the item's looks at its position, plants marks in its own group and in another one,
    // clicks it, then compares the requests sent and the marks left behind.
    void items()
    {
        QFETCH(QString, group);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, picture);
        QFETCH(QString, toolbarText);
        QFETCH(QStringList, calls);
        QFETCH(int, markedAfter);
        w_standin& w = *standin();
        m_dwdyntax* menu = w.menu;
        const rt::MenuItem* g = menu->item(group);
        QVERIFY(g);
        // Guards the index below, so a group that is too short fails the row instead of reading
        // past its end.
        QVERIFY(position <= g->items.size());
        const rt::MenuItem& i = g->items.at(position - 1);
        QCOMPARE(i.name, name);
        QCOMPARE(i.text, caption);
        QCOMPARE(i.toolbarPicture, picture);
        // Blanks around the toolbar text are ignored here; the caption above must match exactly.
        QCOMPARE(i.toolbarText.trimmed(), toolbarText);
        // A mark elsewhere in the group goes; the one of the colour groups'
        // twin stays.
        const QString other = g->items.at(position % g->items.size()).name;
        // The item after the clicked one, wrapping at the end: position 3 takes index 3, the
        // fourth item, and position 17 of 17 takes index 0. It stays unmarked in m_style and
        // m_allinline, where a click is not asked to clear other marks.
        menu->setItemChecked(other, group != u"m_style" && group != u"m_allinline");
        // Rows outside the two colour groups use m_forecolor as the group that must stay
        // untouched.
        const QString twin = group == u"m_forecolor" ? "m_backgroundcolor" : "m_forecolor";
        menu->setItemChecked(menu->item(twin)->items.at(0).name, true);
        w.clicking = name;
        menu->click(name);
        QCOMPARE(w.log, calls);
        // k counts from 0 and markedAfter from 1, so a markedAfter of 0 matches no item and
        // expects the group to be unmarked. Style items are matched by name.
        for (qsizetype k = 0; k < g->items.size(); ++k) {
            const QString n = g->items.at(k).name;
            const bool expected = group == u"m_style" ? n == name : k + 1 == markedAfter;
            QVERIFY2(menu->itemChecked(n) == expected, qPrintable(n));
        }
        QVERIFY(menu->itemChecked(menu->item(twin)->items.at(0).name));
        done(&w);
    }

    // A style item sends by its own mark: a second click turns it off.
    void styleToggles()
    {
        // The first click finds m_bold unmarked, sends 700 and marks it; the second finds the
        // mark, sends 400 and takes it off.
        w_standin& w = *standin();
        m_dwdyntax* menu = w.menu;
        w.clicking = QStringLiteral("m_bold");
        menu->click("m_bold");
        menu->click("m_bold");
        QCOMPARE(w.log, QStringList({"|.font.weight|'700'|true|unmarked", "|.font.weight|'400'|true|marked"}));
        QVERIFY(!menu->itemChecked("m_bold"));
        done(&w);
    }

    // The hidden file menu: hidden with its open, data source and close;
    // open and data source do nothing, 产品说明 shows the product note, 关闭
    // ends the application (here a stand-in for the halt).
    void hiddenFileMenu()
    {
        m_dwdyntax probe;
        const rt::MenuItem* f = probe.item("m_f");
        QVERIFY(f);
        QVERIFY(!f->visible);
        QStringList names, hidden;
        for (const rt::MenuItem& i : f->items) {
            names << i.name + u' ' + i.text;
            if (!i.visible)
                hidden << i.name;
            QVERIFY(i.toolbarPicture.isEmpty());
        }
        QCOMPARE(names, QStringList({"m_o 打开[&O]", "m_d 数据源[&D]", "m_r 产品说明[&R]", "m_x 关闭[&X]"}));
        QCOMPARE(hidden, QStringList({"m_o", "m_d", "m_x"}));

        w_standin& w = *standin();
        // The bar shows thirteen entries, from 文件 to 返回.
        QStringList bar;
        // The fourteen top-level entries less the hidden one leave thirteen.
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible() && !a->isSeparator())
                bar << a->text();
        QCOMPARE(bar.size(), 13);
        QCOMPARE(bar.first(), QStringLiteral("文件"));
        int ends = 0;
        // endApplication is static and so shared by all menus; the old handler is kept to be put
        // back after the click on m_x.
        const auto previous = m_dwdyntax::endApplication;
        m_dwdyntax::endApplication = [&ends] { ++ends; };
        w.menu->click("m_o");
        w.menu->click("m_d");
        QCOMPARE(dialogs.messages().texts(), QStringList());
        QVERIFY(w.log.isEmpty());
        w.menu->click("m_r");
        QCOMPARE(dialogs.messages().texts(), QStringList{m_dwdyntax::aboutText()});
        // Without this, cleanup() would take the product note for an unexpected message.
        dialogs.messages().clear();
        QCOMPARE(ends, 0);
        w.menu->click("m_x");
        m_dwdyntax::endApplication = previous;
        QCOMPARE(ends, 1);
        // m_x goes to endApplication alone and does not close the window itself.
        QVERIFY(w.isLive());
        done(&w);
    }

    // m_return asks closeQuery each time: the first click is refused and the window lives on, the
    // second is allowed and closes it. That is why done() is not needed here.
    void returnClosesThroughTheQuestion()
    {
        w_standin& w = *standin();
        w.menu->click("m_return");
        QCOMPARE(w.closeQueries, 1);
        QVERIFY(w.isLive());
        w.mayClose = true;
        w.menu->click("m_return");
        QCOMPARE(w.closeQueries, 2);
        QVERIFY(!w.isLive());
    }

    // m_border has seven items, so 7 is the last valid index and 8 the first beyond it. Indexes
    // out of range mark nothing and raise no error.
    void checkMe_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("marked");
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("third") << 3 << 3;
        QTest::newRow("last") << 7 << 7;
        QTest::newRow("0: none") << 0 << 0;
        QTest::newRow("negative: none") << -2 << 0;
        QTest::newRow("past the end: none") << 8 << 0;
    }
    void checkMe()
    {
        QFETCH(int, index);
        QFETCH(int, marked);
        m_dwdyntax menu;
        // All items start marked, so mf_check_me has to clear as well as set: index 3 must leave
        // only the third, and 0, -2 or 8 none.
        for (const rt::MenuItem& i : menu.item("m_border")->items)
            menu.setItemChecked(i.name, true);
        menu.mf_check_me("m_border", index);
        menu.mf_check_me("m_border", index); // again: the same single mark
        const QList<rt::MenuItem> items = menu.item("m_border")->items;
        for (qsizetype k = 0; k < items.size(); ++k)
            QCOMPARE(menu.itemChecked(items[k].name), k + 1 == marked);
        // An unknown group, unlike an index out of range, is a runtime error.
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, menu.mf_check_me("m_nogroup", 1));
    }
};

// The application object is created before the test object, because the tests open windows, and
// widgets need a running application. The result of qExec is the exit code, non-zero when a test
// failed.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestDesignerMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_designer_menu.moc"
