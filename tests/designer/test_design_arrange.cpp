// Arranging and formatting the selection without a window: the key table,
// moves by keys and their limits, Shift resizing, Ctrl and an arrow taking
// a row or column, the ten alignment words, formatting requests by kind,
// the menu marks and the status-bar texts.

#include "designer/model/arrange.h"
#include "designer/model/document.h"
#include "designer/model/geometry.h"

#include <QSet>
#include <QtTest>

using namespace designer;

namespace {

// One tall header holding the objects, so that page and band positions
// agree; a detail band below it for the moves that cross a bar.
QString layoutWith(const QString& objects)
{
    // The header must reach past the largest position a key move may give. An object at y 32557
    // moved down by 5 lands on 32562, still inside 32700; with a shorter header the same move
    // would cross the bar and change the band as well. keyMoveExample searches for the text
    // "header(height=32700)" to shrink it, so the two spellings have to stay the same.
    return QStringLiteral("release 1;\r\nrizazarori(units=0 processing=0)\r\nheader(height=32700)\r\n"
                          "detail(height=80)\r\nsummary(height=0)\r\nfooter(height=0)\r\n"
                          "table(column=(type=char(20) name=billno dbname=\"t.BillNO\") retrieve=\"SELECT BillNO FROM "
                          "t\")\r\n")
        + objects + QStringLiteral("\r\n");
}

// The name doubles as the object's text. Further attributes go in last, so a percent sign followed
// by a digit in them is not taken for a placeholder.
QString text(const char* name, int x, int y, int w, int h, const QString& more = QString())
{
    return QStringLiteral("text(name=%1 band=header text=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" %6)\r\n")
        .arg(QLatin1String(name))
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(more);
}

// Both ends are given as they are stored, with no ordering: x2 may be less than x1 and y2 less
// than y1. Many alignment rows depend on that direction, so the ends must not be sorted here.
QString line(const char* name, int x1, int y1, int x2, int y2)
{
    return QStringLiteral("line(name=%1 band=header x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\" pen.width=\"4\")\r\n")
        .arg(QLatin1String(name))
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2);
}

// A fixture that does not parse ends the whole run with the parser's message. QVERIFY could not be
// used for this, since it returns without a value and this function has to return a document.
Document doc(const QString& objects)
{
    Document d;
    QString err;
    if (!d.load(layoutWith(objects), &err))
        qFatal("fixture does not parse: %s", qPrintable(err));
    return d;
}

// Empty parts are dropped, so an empty string gives an empty list and not a list holding one empty
// name.
QStringList names(const char* list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); }

} // namespace

// Qt Test runs each private slot as a test and pairs it by name with the slot ending in _data,
// which fills its rows first. Renaming one of a pair breaks the link, and each QFETCH must use the
// name and type given to addColumn. A failed QVERIFY or QCOMPARE returns from the slot it stands
// in, so the steps after it are skipped for that row.
class TestDesignArrange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the key just pressed and every key down at that moment, the pressed one
    // included. Several keys can be down at once, so most rows settle which combination wins.
    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<int>("command");
        using K = KeyCommand;
        // The command is stored as an int to fit its column; keyTable casts the answer in the same
        // way before comparing.
        auto row = [](const char* name, int key, QList<int> held, K c) {
            QTest::newRow(name) << key << held << int(c);
        };
        row("Right with Ctrl and Shift held", 39, {17, 16, 39}, K::MoveRight100);
        // The order of pressing does not matter: Shift coming last gives the same command as Right
        // coming last, because the whole held set is looked at.
        row("Shift pressed while Ctrl and Right are held", 16, {17, 39, 16}, K::MoveRight100);
        row("another key while the three are down", 66, {17, 16, 39, 66}, K::MoveRight100);
        // The pressed key does not decide between two arrows. Left (37) is pressed here, yet Right
        // (39), still held, wins.
        row("Ctrl, Shift, Right and Left: Right", 37, {17, 16, 39, 37}, K::MoveRight100);
        row("Ctrl+Shift+Up", 38, {17, 16, 38}, K::MoveUp100);
        // Shift does not block the Ctrl letters; it makes a difference to Ctrl when an arrow is
        // down as well.
        row("Ctrl+Shift+C copies", 67, {17, 16, 67}, K::Copy);
        row("Ctrl+X", 88, {17, 88}, K::Cut);
        // Cut comes before the row command: with Ctrl, X and Right all down the answer is Cut,
        // where Ctrl and Right alone would give RowRight.
        row("Ctrl+X held while Right is pressed cuts", 39, {17, 88, 39}, K::Cut);
        row("Ctrl+V", 86, {17, 86}, K::Paste);
        row("Delete held while Right is pressed", 39, {46, 39}, K::Delete);
        row("Ctrl+Right", 39, {17, 39}, K::RowRight);
        // Select all ranks the other way round from Cut: it gives way to an arrow held with Ctrl.
        // Moving this test ahead of the arrows in keyCommand would break the row.
        row("Ctrl+A held, Right pressed: the row", 39, {17, 65, 39}, K::RowRight);
        // These three rows fix the order among arrows held together: Right before Left, Left
        // before Up, Up before Down.
        row("Ctrl with Right and Left: Right", 37, {17, 39, 37}, K::RowRight);
        row("Ctrl with Left and Up: Left", 38, {17, 37, 38}, K::RowLeft);
        row("Ctrl with Up and Down: Up", 40, {17, 38, 40}, K::ColumnUp);
        row("Ctrl pressed while Down is held", 17, {40, 17}, K::ColumnDown);
        row("Shift+Right", 39, {16, 39}, K::Widen);
        row("Shift with Right and Up: Right", 38, {16, 39, 38}, K::Widen);
        row("Shift and Right held, a letter pressed", 66, {16, 39, 66}, K::Widen);
        row("Shift+Left", 37, {16, 37}, K::Narrow);
        row("Shift+Up", 38, {16, 38}, K::Shorten);
        row("Shift+Down", 40, {16, 40}, K::Heighten);
        row("Right", 39, {39}, K::MoveRight);
        row("Up", 38, {38}, K::MoveUp);
        // A key already released is absent from the held set and has no say, whatever was pressed
        // before.
        row("Left released already, Down pressed", 40, {40}, K::MoveDown);
        row("Ctrl+A", 65, {17, 65}, K::SelectAll);
        row("Ctrl pressed while A is held", 17, {65, 17}, K::SelectAll);
        row("Ctrl+A and Ctrl+Z: select all", 90, {17, 65, 90}, K::SelectAll);
        row("Ctrl+Z", 90, {17, 90}, K::Undo);
        row("A without Ctrl", 65, {65}, K::None);
        row("Shift alone", 16, {16}, K::None);
    }
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(QList<int>, held);
        QFETCH(int, command);
        const QSet<int> down(held.begin(), held.end());
        // keyCommand asks about keys through a callback, so the test can answer from a plain set
        // with no keyboard or window behind it.
        QCOMPARE(int(keyCommand(key, [&](int c) { return down.contains(c); })), command);
    }

    // Moves are all or nothing within 0 to 32562; lines test x1 only across
    // and both ends up and down.
    void keyMoves_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QString>("after"); // "" refused; else name.attr=value pairs
        auto row = [](const char* name, QString objects, int dx, int dy, const char* after) {
            QTest::newRow(name) << objects << dx << dy << QString::fromLatin1(after);
        };
        row("x 0 left: refused", text("t_1", 0, 10, 50, 20), -5, 0, "");
        row("x 5 left: 0", text("t_1", 5, 10, 50, 20), -5, 0, "t_1.x=0");
        // The limit applies to the object's position, not its far edge. At x 32562 and width 50
        // the right edge is 32612, and the move is still allowed.
        row("x 32557 right: 32562", text("t_1", 32557, 10, 50, 20), 5, 0, "t_1.x=32562");
        // One unit over: 32558 + 5 = 32563, so the move is refused and not cut down to 32562.
        row("x 32558 right: refused", text("t_1", 32558, 10, 50, 20), 5, 0, "");
        row("y 0 up: refused", text("t_1", 10, 0, 50, 20), 0, -5, "");
        row("y 32557 down: 32562", text("t_1", 10, 32557, 50, 20), 0, 5, "t_1.y=32562");
        row("y 32558 down: refused", text("t_1", 10, 32558, 50, 20), 0, 5, "");
        row("line x1 3 left: refused", line("l_1", 3, 10, 100, 10), -5, 0, "");
        // x2 goes to 3 - 5 = -2 and the move still stands, because x1 goes to 95, within the
        // range. With x1 and x2 exchanged, as in the row above, the move is refused.
        row("line x1 100 x2 3 left: x2 -2", line("l_1", 100, 10, 3, 10), -5, 0, "l_1.x1=95 l_1.x2=-2");
        row("line to 32560 right: x2 32565", line("l_1", 32000, 10, 32560, 10), 5, 0, "l_1.x1=32005 l_1.x2=32565");
        // Up and down the second end counts too: y1 would be 45, but y2 would be 2 - 5 = -3.
        row("line y2 2 up: refused", line("l_1", 10, 50, 10, 2), 0, -5, "");
        row("x 0 left by 100: refused", text("t_1", 0, 10, 50, 20), -100, 0, "");
        row("x 100 left by 100: 0", text("t_1", 100, 10, 50, 20), -100, 0, "t_1.x=0");
        row("x 32462 right by 100: 32562", text("t_1", 32462, 10, 50, 20), 100, 0, "t_1.x=32562");
        row("x 32463 right by 100: refused", text("t_1", 32463, 10, 50, 20), 100, 0, "");
        row("line x1 30 left by 100: refused", line("l_1", 30, 10, 500, 10), -100, 0, "");
        row("line x1 500 x2 30 left by 100", line("l_1", 500, 10, 30, 10), -100, 0, "l_1.x1=400 l_1.x2=-70");
        row("line to 32500 right by 100", line("l_1", 32000, 10, 32500, 10), 100, 0, "l_1.x1=32100 l_1.x2=32600");
        row("line y2 50 up by 100: refused", line("l_1", 10, 500, 10, 50), 0, -100, "");
        // t_a could go to 95 by itself. t_b would go to -5, and that holds back both.
        row("one refused: none moves", text("t_a", 100, 10, 50, 20) + text("t_b", 0, 40, 50, 20), -5, 0, "");
    }
    void keyMoves()
    {
        QFETCH(QString, objects);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(QString, after);
        Document d = doc(objects);
        d.selectAll();
        const std::optional<QString> c = keyMoveCommand(d.layout(), d.bands(), d.selection(), dx, dy);
        // A refused move is an absent value, not an empty command; an empty command means there
        // was nothing to move. Callers have to keep the two apart.
        if (after.isEmpty()) {
            QVERIFY2(!c, qPrintable(c.value_or(QString())));
            return;
        }
        QVERIFY(c);
        QVERIFY(d.apply(Step::modify(*c)));
        // The numbers are read back from the layout after the command is applied, so the test does
        // not depend on how the command is worded, only on its effect.
        for (const QString& pair : after.split(u' ')) {
            const QStringList kv = pair.split(u'=');
            QCOMPARE(d.layout().describe(kv[0]), kv[1]);
        }
    }

    void keyMoveExample()
    {
        Document d = doc(text("t_1", 100, 10, 50, 20) + line("l_1", 10, 30, 200, 30));
        // The middle name belongs to no object in the fixture. It must be passed over without
        // refusing the move, and t_1 must still move once, to 105.
        const QStringList sel{QStringLiteral("t_1"), QStringLiteral("sz__dot_t_1_1"), QStringLiteral("l_1")};
        const std::optional<QString> c = keyMoveCommand(d.layout(), d.bands(), sel, 5, 0);
        QVERIFY(c && d.apply(Step::modify(*c)));
        QCOMPARE(d.layout().describe("t_1.x"), QStringLiteral("105"));
        QCOMPARE(d.layout().describe("l_1.x1"), QStringLiteral("15"));
        QCOMPARE(d.layout().describe("l_1.x2"), QStringLiteral("205"));
        // With nothing selected the result is present but empty, which is not a refusal.
        QCOMPARE(keyMoveCommand(d.layout(), d.bands(), {}, 5, 0), std::optional<QString>(QString()));
        // Down past the header's bar: the text goes to the detail band.
        Document b;
        QString t = layoutWith(text("t_1", 10, 90, 50, 20));
        // With the header at 100 the object starts at 90, just above the bar, so a move of 100
        // carries it across.
        t.replace(QStringLiteral("header(height=32700)"), QStringLiteral("header(height=100)"));
        QVERIFY(b.load(t));
        b.selectAll();
        const std::optional<QString> down = keyMoveCommand(b.layout(), b.bands(), b.selection(), 0, 100);
        QVERIFY(down && b.apply(Step::modify(*down)));
        QCOMPARE(b.layout().describe("t_1.band"), QStringLiteral("detail"));
        // The new page position is 90 + 100 = 190. Taking off the header's 100 and the 60 of its
        // bar leaves y 30 within the detail band, so the band and y have to change together.
        QCOMPARE(b.layout().describe("t_1.y"), QString::number(190 - 100 - 60));
    }

    void resize()
    {
        Document d =
            doc(text("t_title", 10, 10, 100, 20) + line("l_1", 400, 10, 300, 10) + text("t_thin", 10, 40, 3, 3));
        // A line is resized by its second end whichever way it runs. l_1 goes from x 400 back to
        // 300, so x2 becoming 305 makes it shorter, not longer. Only the dimension with a non-zero
        // change is written.
        QCOMPARE(resizeCommand(d.layout(), names("t_title l_1"), 5, 0),
                 QStringLiteral("t_title.width=105 l_1.x2=305 "));
        QCOMPARE(resizeCommand(d.layout(), names("t_title l_1"), 0, -5), QStringLiteral("t_title.height=15 l_1.y2=5 "));
        // Never smaller than 1.
        QCOMPARE(resizeCommand(d.layout(), names("t_thin"), -5, 0), QStringLiteral("t_thin.width=1 "));
        // A name that is no object in the layout adds nothing to the command.
        QCOMPARE(resizeCommand(d.layout(), names("sz__x"), 5, 0), QString());
    }

    void rowAndColumn_data()
    {
        QTest::addColumn<int>("eHeight");
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("right") << 20 << int(KeyCommand::RowRight) << names("A B C E");
        // E was selected beforehand but is missing here: the result replaces the old selection and
        // is not added to it.
        QTest::newRow("left") << 20 << int(KeyCommand::RowLeft) << names("A D");
        // Touching edges count as the same row. A spans y 50 to 70; E, starting at 30, ends at 50
        // when 20 high and is taken, but ends at 49 when 19 high and is left out. C, starting at
        // 70, is taken for the same reason.
        QTest::newRow("right, E 19 high") << 19 << int(KeyCommand::RowRight) << names("A B C");
        // D spans x 50 to 100 and touches A's left edge at 100, so it is in the column. Its top at
        // 55 is under A's top at 50, and that is enough for it to count as down, though it does
        // not lie below A's bottom at 70.
        QTest::newRow("down") << 20 << int(KeyCommand::ColumnDown) << names("A D");
        QTest::newRow("up") << 20 << int(KeyCommand::ColumnUp) << names("A");
    }
    void rowAndColumn()
    {
        QFETCH(int, eHeight);
        QFETCH(int, command);
        QFETCH(QStringList, selected);
        Document d = doc(text("A", 100, 50, 50, 20) + text("B", 300, 60, 50, 10) + text("C", 300, 70, 50, 5)
                         + text("D", 50, 55, 50, 10) + text("E", 400, 30, 50, eHeight));
        // The row or column is reckoned from A, the last name in the selection, not from E.
        const std::optional<QStringList> s =
            rowColumnSelection(d.layout(), d.bands(), names("E A"), KeyCommand(command));
        QVERIFY(s);
        QCOMPARE(*s, selected);
        // With nothing selected there is nothing to reckon from, so there is no value at all.
        QVERIFY(!rowColumnSelection(d.layout(), d.bands(), {}, KeyCommand(command)));
    }

    void align_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("command");
        auto row = [](const char* name, QString objects, const char* sel, const char* word, const char* command) {
            QTest::newRow(name) << objects << QString::fromLatin1(sel) << QString::fromLatin1(word)
                                << QString::fromLatin1(command);
        };
        const QString widthCase =
            text("t_title", 100, 10, 300, 20) + line("l_1", 40, 10, 240, 10) + text("c_amount", 10, 40, 80, 20);
        // The first selected object is the reference and gets no entry of its own. A line takes a
        // width by moving its second end: 40 + 300 = 340.
        row("width", widthCase, "t_title l_1 c_amount", "width", "l_1.x2=340 c_amount.width=300 ");
        row("x", widthCase, "t_title l_1 c_amount", "x", "l_1.x1=100 l_1.x2=300 c_amount.x=100 ");
        // The end aligned is x1, even when it is the right-hand one. It goes from 300 to 40, and
        // x2 follows by the same -260, from 100 to -160, so length and direction are kept.
        row("x: right-to-left line", text("t_r", 40, 10, 10, 10) + line("l_1", 300, 20, 100, 20), "t_r l_1", "x",
            "l_1.x1=40 l_1.x2=-160 ");
        // Up and down the upper end is aligned, whichever it is. Here that is y2, going from 20 to
        // 50, and y1 follows from 80 to 110. This differs from x, which goes by x1.
        row("y: upward line", text("t_r", 40, 50, 10, 10) + line("l_1", 10, 80, 10, 20), "t_r l_1", "y",
            "l_1.y2=50 l_1.y1=110 ");
        row("y: horizontal line", text("t_r", 40, 100, 10, 10) + line("l_1", 10, 40, 90, 40), "t_r l_1", "y",
            "l_1.y1=100 l_1.y2=100 ");
        // A box takes a reference line's length, never a width that hides it.
        row("width from a right-to-left line", line("l_r", 300, 10, 100, 10) + text("t_1", 10, 40, 80, 20), "l_r t_1",
            "width", "t_1.width=200 ");
        // Between two lines the signed length is passed on: 100 - 300 = -200, so x2 becomes 50 -
        // 200 = -150 and the line turns round.
        row("width from a right-to-left line to a line: its direction",
            line("l_r", 300, 10, 100, 10) + line("l_1", 50, 40, 90, 40), "l_r l_1", "width", "l_1.x2=-150 ");
        // A horizontal line has height 0, which a box takes as 1.
        row("height from a horizontal line", line("l_r", 10, 10, 100, 10) + text("t_1", 10, 40, 80, 20), "l_r t_1",
            "height", "t_1.height=1 ");
        row("width on a vertical line", text("t_r", 10, 10, 200, 20) + line("l_1", 60, 30, 60, 90), "t_r l_1", "width",
            "l_1.x2=260 ");
        // The words are matched by case, and one that is not known gives an empty command.
        row("a word in capitals", widthCase, "t_title c_amount", "X", "");
        row("one object", widthCase, "t_title", "x", "");
        // The right edge is brought into line: 100 + 200 = 300, so a box 50 wide goes to 250.
        row("xpos", text("t_title", 100, 10, 200, 20) + text("c_amount", 10, 40, 50, 20) + line("l_1", 20, 70, 120, 70),
            "t_title c_amount l_1", "xpos", "c_amount.x=250 l_1.x2=300 l_1.x1=200 ");
        // The end aligned here is x2, even when it lies to the left: it goes from 100 to 400, and
        // x1 follows by 300 to 600.
        row("xpos: right-to-left line", text("t_r", 300, 10, 100, 20) + line("l_1", 300, 40, 100, 40), "t_r l_1",
            "xpos", "l_1.x2=400 l_1.x1=600 ");
        // A reference line also gives its x2, 100, and not its right-hand end at 300: 100 - 30 =
        // 70.
        row("xpos: a line as the reference", line("l_r", 300, 10, 100, 10) + text("t_1", 10, 40, 30, 20), "l_r t_1",
            "xpos", "t_1.x=70 ");
        row("xpos: wider than the edge", text("t_r", 10, 10, 40, 20) + text("t_1", 10, 40, 300, 20), "t_r t_1", "xpos",
            "t_1.x=-250 ");
        // The lower end counts both for the reference and for each line moved. l_top gives 90; l_2
        // brings y2 there and l_3, which runs upward, brings y1.
        row("ypos",
            line("l_top", 10, 90, 10, 30) + text("t_a", 10, 10, 50, 20) + line("l_2", 10, 10, 80, 50)
                + line("l_3", 10, 60, 80, 0),
            "l_top t_a l_2 l_3", "ypos", "t_a.y=70 l_2.y2=90 l_2.y1=50 l_3.y1=90 l_3.y2=30 ");
        row("ypos: horizontal line", text("t_r", 10, 80, 10, 20) + line("l_1", 10, 40, 90, 40), "t_r l_1", "ypos",
            "l_1.y2=100 l_1.y1=100 ");
        row("ypos: upward line", text("t_r", 10, 180, 10, 20) + line("l_1", 10, 80, 10, 20), "t_r l_1", "ypos",
            "l_1.y1=200 l_1.y2=140 ");
        const QString mid = text("t_a", 100, 10, 50, 20) + line("l_1", 10, 90, 80, 90) + text("t_b", 200, 10, 30, 20)
            + text("t_c", 10, 40, 40, 20) + text("t_d", 10, 70, 20, 20);
        // The gap between the first two boxes is repeated after them: 200 - 150 = 50, so t_c goes
        // to 230 + 50 = 280 and t_d to 320 + 50 = 370. The line between them is skipped and does
        // not break the chain.
        row("xmid", mid, "t_a l_1 t_b t_c t_d", "xmid", "t_c.x=280 t_d.x=370 ");
        row("xmid: two objects and a line", mid, "t_a l_1 t_b", "xmid", "");
        // A second box lying to the left gives a negative gap: 100 - 350 = -250, and 120 - 250 =
        // -130. It is used as it is, without a lower limit.
        row("xmid: the -250 gap",
            text("t_a", 300, 10, 50, 20) + text("t_b", 100, 10, 20, 20) + text("t_c", 10, 40, 40, 20), "t_a t_b t_c",
            "xmid", "t_c.x=-130 ");
        row("ymid: touching", text("t_a", 10, 100, 50, 20) + text("t_b", 10, 120, 50, 30) + text("t_c", 10, 10, 50, 5),
            "t_a t_b t_c", "ymid", "t_c.y=150 ");
        const QString centre = text("t_a", 100, 10, 51, 20) + text("t_b", 10, 40, 30, 20) + text("t_c", 10, 70, 31, 20)
            + text("t_d", 10, 100, 251, 20);
        // Halves are rounded down twice. The centre of t_a is 125.5, taken as 125; t_c then goes
        // to 125 - 15.5 = 109.5, taken as 109, and t_d to -0.5, taken as -1. Cutting toward zero
        // would give 0 for t_d.
        row("ycenter: brought down, -0.5 to -1", centre, "t_a t_b t_c t_d", "ycenter", "t_b.x=110 t_c.x=109 t_d.x=-1 ");
        // Lines are left out before the reference is chosen, which leaves a single box and nothing
        // to align.
        row("ycenter: a line first and one object", line("l_1", 10, 10, 90, 10) + text("t_a", 100, 10, 51, 20),
            "l_1 t_a", "ycenter", "");
        // The two centre words name the axis the centres end up on, so xcenter changes y and
        // ycenter changes x.
        row("xcenter moves y", text("t_a", 10, 100, 50, 51) + text("t_b", 10, 10, 50, 30), "t_a t_b", "xcenter",
            "t_b.y=110 ");
        row("centres beyond 16 bits", text("t_a", 40000, 10, 100, 20) + text("t_b", 10, 40, 20, 20), "t_a t_b",
            "ycenter", "t_b.x=40040 ");
        row("spacing beyond 16 bits",
            text("t_a", 30000, 10, 100, 20) + text("t_b", 31000, 10, 100, 20) + text("t_c", 10, 40, 20, 20),
            "t_a t_b t_c", "xmid", "t_c.x=32000 ");
    }
    void align()
    {
        QFETCH(QString, objects);
        QFETCH(QString, selection);
        QFETCH(QString, word);
        QFETCH(QString, command);
        Document d = doc(objects);
        // The text is compared exactly, so the order of the entries and the space after each are
        // part of what is expected.
        QCOMPARE(alignCommand(d.layout(), d.bands(), selection.split(u' '), word), command);
    }

    // An object aligned to the top of one in the detail band goes there.
    void alignAcrossBands()
    {
        Document d = doc(
            text("t_a", 10, 32690, 50, 20)
            + QStringLiteral("text(name=t_d band=detail text=\"d\" x=\"10\" y=\"8\" width=\"50\" height=\"20\")\r\n"));
        // The reference sits at y 8 of the detail band. Since y is counted within a band, t_a
        // needs the new band along with the number, or it would land near the top of the header.
        const QString c = alignCommand(d.layout(), d.bands(), names("t_d t_a"), QStringLiteral("y"));
        QCOMPARE(c, QStringLiteral("t_a.y=8 t_a.band=detail "));
        QVERIFY(d.apply(Step::modify(c)));
    }

    // Found by fuzzing: even spacing after a height of three billion puts
    // the third object below -2e9; the page reckons with it at its bound,
    // and a move takes each stored number on by the move, never wrapped
    // round or cut to that bound.
    void farPositionsStayInRange()
    {
        // The height is above 2147483647, the largest 32-bit signed number. The gap from t_a's
        // bottom to t_b's top is then about minus three billion, and t_c is sent there.
        Document d = doc(QStringLiteral("text(name=t_a band=header text=\"a\" x=\"10\" y=\"10\" width=\"50\" "
                                        "height=\"3000000000\")\r\n")
                         + text("t_b", 10, 20, 50, 20) + text("t_c", 10, 30, 50, 20));
        QVERIFY(
            d.apply(Step::modify(alignCommand(d.layout(), d.bands(), names("t_a t_b t_c"), QStringLiteral("ymid")))));
        QVERIFY(d.layout().describe(QStringLiteral("t_c.y")).toDouble() < -2.5e9);
        const DesignShape s = designShape(d.bands(), *d.layout().object(u"t_c"));
        // Only the shape used for the page is held to the bound of 536870912; the number in the
        // layout keeps its full size, as the checks before and after this show.
        QCOMPARE(s.box.top(), -(1 << 29));
        const double y = d.layout().describe(QStringLiteral("t_c.y")).toDouble();
        d.setSelection(names("t_a t_b t_c"));
        QVERIFY(d.move(d.selection(), 5, 5, QStringLiteral("移动失败")));
        QCOMPARE(d.layout().describe(QStringLiteral("t_c.y")).toDouble(), y + 5);
        QCOMPARE(d.layout().describe(QStringLiteral("t_c.x")), QStringLiteral("15"));
        QCOMPARE(d.layout().describe(QStringLiteral("t_a.height")), QStringLiteral("3000000000"));
    }

    void format_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("command");
        auto row = [](const char* name, const char* p, const char* v, const char* sel, const char* c) {
            QTest::newRow(name) << QString::fromLatin1(p) << QString::fromLatin1(v) << QString::fromLatin1(sel)
                                << QString::fromLatin1(c);
        };
        // A rectangle's colour belongs to its brush. The fixture's rectangle starts with hatch 7,
        // the value a transparent request writes, so a colour request has to write hatch 6 as
        // well.
        row("colour: text, rectangle, line", ".color", "255", "t_1 r_1 l_1",
            "t_1.color=255 r_1.brush.hatch=6 r_1.brush.color=255 ");
        row("weight: picture and line take none", ".font.weight", "'700'", "p_1 l_1", "");
        row("transparent: rectangle, text, line", ".background.mode", "1", "r_1 t_1 l_1",
            "r_1.brush.hatch=7 t_1.background.mode=1 ");
        // Opaque is not the reverse of transparent for a rectangle: its hatch is left alone and
        // the plain attribute is written. A line, passed over when the request is transparent,
        // gets the attribute here too.
        row("opaque: line and rectangle as they are", ".background.mode", "0", "l_1 r_1",
            "l_1.background.mode=0 r_1.background.mode=0 ");
        row("alignment: group box none, button and text", ".alignment", "2", "g_1 b_1 t_1",
            "b_1.alignment=2 t_1.alignment=2 ");
        row("background colour: line pen, picture none", ".background.color", "255", "l_1 p_1 t_1",
            "l_1.pen.color=255 t_1.background.color=255 ");
        row("border: shapes none, picture and group box", ".border", "'6'", "r_1 l_1 p_1 g_1 t_1",
            "p_1.border='6' g_1.border='6' t_1.border='6' ");
        row("barcode: colour is its bars", ".color", "255", "bc_1", "bc_1.color=255 ");
        row("barcode: background is its ground", ".background.color", "65535", "bc_1", "bc_1.background.color=65535 ");
        row("barcode: no font", ".font.face", "'黑体'", "bc_1", "");
        row("barcode: no alignment", ".alignment", "1", "bc_1", "");
        row("face on a column and a text", ".font.face", "'黑体'", "c_1 t_1",
            "c_1.font.face='黑体' t_1.font.face='黑体' ");
        row("nothing selected", ".color", "255", "", "");
    }
    void format()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, selection);
        QFETCH(QString, command);
        Document d =
            doc(text("t_1", 10, 10, 50, 20)
                + QStringLiteral(
                    "rectangle(name=r_1 band=header x=\"10\" y=\"40\" width=\"50\" height=\"20\" brush.hatch=\"7\")\r\n"
                    "bitmap(name=p_1 band=header x=\"10\" y=\"70\" width=\"50\" height=\"20\" filename=\"a.bmp\")\r\n"
                    "groupbox(name=g_1 band=header text=\"g\" x=\"10\" y=\"100\" width=\"50\" height=\"20\")\r\n"
                    "button(name=b_1 band=header text=\"b\" x=\"10\" y=\"130\" width=\"50\" height=\"20\")\r\n"
                    "column(name=c_1 band=header id=1 x=\"10\" y=\"160\" width=\"50\" height=\"20\")\r\n"
                    "barcode(name=bc_1 band=header value=\"123\" x=\"10\" y=\"190\" width=\"200\" height=\"60\")\r\n")
                + line("l_1", 10, 250, 90, 250));
        // Without dropping empty parts, the row with nothing selected would ask about one object
        // with an empty name.
        const QStringList sel = selection.split(u' ', Qt::SkipEmptyParts);
        const QString c = formatCommand(d.layout(), sel, property, value);
        QCOMPARE(c, command);
        // What is sent, the layout takes whole.
        QVERIFY(d.apply(Step::modify(c)));
    }

    void quotedBorderReadsAsItsNumber()
    {
        Document d = doc(text("t_1", 10, 10, 50, 20));
        QVERIFY(d.apply(Step::modify(formatCommand(d.layout(), names("t_1"), ".border", "'6'"))));
        const std::optional<Marks> m = marksFor(d.layout(), names("t_1"));
        QVERIFY(m);
        // The border mark is the stored number plus one, here 6 + 1 = 7. The quotes kept in the
        // attribute must not stop it from being read as a number.
        QCOMPARE(m->border, 7);
    }

    void marks_data()
    {
        QTest::addColumn<QString>("attrs");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("face");
        QTest::newRow("bold, lowered, right")
            << "font.weight=\"700\" border=\"5\" alignment=\"1\" font.height=\"-48\" font.face=\"综简\"" << true << 6
            << 2 << "48"
            << "综简";
        QTest::newRow("600 is bold") << "font.weight=\"600\" border=\"0\"" << true << 1 << 1 << ""
                                     << "?";
        // Border 9 gives mark 0, while a border that is absent, as in the row below, gives 1 just
        // like border 0.
        QTest::newRow("400 is not") << "font.weight=\"400\" border=\"9\"" << false << 0 << 1 << ""
                                    << "?";
        QTest::newRow("a weight that is no number") << "font.weight=\"abc\"" << false << 1 << 1 << ""
                                                    << "?";
    }
    void marks()
    {
        QFETCH(QString, attrs);
        QFETCH(bool, bold);
        QFETCH(int, border);
        QFETCH(int, alignment);
        QFETCH(QString, size);
        QFETCH(QString, face);
        // t_0 is italic and no row makes t_1 italic, so an italic mark would show that the two
        // objects had been mixed. Selecting them in the other order below must turn it on.
        Document d = doc(text("t_0", 10, 40, 50, 20, QStringLiteral("font.weight=\"400\" font.italic=\"1\""))
                         + text("t_1", 10, 10, 50, 20, attrs));
        // The last selected object decides.
        const std::optional<Marks> m = marksFor(d.layout(), names("t_0 t_1"));
        QVERIFY(m);
        QCOMPARE(m->bold, bold);
        QVERIFY(!m->italic);
        QCOMPARE(m->border, border);
        QCOMPARE(m->alignment, alignment);
        QCOMPARE(m->size, size);
        QCOMPARE(m->face, face);
        QVERIFY(marksFor(d.layout(), names("t_1 t_0"))->italic);
        QVERIFY(!marksFor(d.layout(), {}));
    }

    void statusBar_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("text") << "t_1"
                              << QStringList{"对象类型:文本", "名称:t_1", "X轴:120", "Y轴:10", "宽度:50", "高度:20"};
        // A line uses the last two places for its second end, where the others show width and
        // height.
        QTest::newRow("line") << "l_1"
                              << QStringList{"对象类型:线", "名称:l_1", "X1轴:10", "Y1轴:250", "X2轴:90", "Y2轴:250"};
        QTest::newRow("barcode shows as OLE")
            << "bc_1" << QStringList{"对象类型:OLE", "名称:bc_1", "X轴:10", "Y轴:190", "宽度:200", "高度:60"};
        QTest::newRow("empty space") << "" << QStringList();
        QTest::newRow("a band bar") << "sz__bandheader" << QStringList();
        QTest::newRow("the layout itself") << "rizazarori" << QStringList();
    }
    void statusBar()
    {
        QFETCH(QString, pressed);
        QFETCH(QStringList, texts);
        Document d = doc(text("t_1", 120, 10, 50, 20) + line("l_1", 10, 250, 90, 250)
                         + QStringLiteral("barcode(name=bc_1 band=header value=\"1\" x=\"10\" y=\"190\" width=\"200\" "
                                          "height=\"60\")\r\n"));
        const StatusTexts s = statusTexts(d.layout(), pressed);
        // An empty result becomes an empty list; listing its members regardless would give six
        // strings and never match the rows that expect none.
        const QStringList got = s.isEmpty() ? QStringList() : QStringList{s.type, s.name, s.x, s.y, s.width, s.height};
        QCOMPARE(got, texts);
    }
};

// No application object is created, so nothing tested here may depend on one. The include after it
// brings in the meta-object code that a Q_OBJECT class defined in a source file needs.
QTEST_APPLESS_MAIN(TestDesignArrange)
#include "test_design_arrange.moc"
