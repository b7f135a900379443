/*
 * Drives a DataWindow inside a shown main window with synthetic mouse, key and focus events, then
 * checks the events it raises, the values it stores and where its cell editor stands. A Grid
 * fixture builds the window, loads a layout, optionally imports three rows and records raised
 * events in order, so a test acts on the grid and then reads back calls, items, geometry or
 * pixels. Typed text waits in the cell editor as a pending edit until the cell is left or
 * acceptText() runs; only then do itemchanged or itemerror and the write to the row follow. Tests
 * that send input check the fixture's active flag first, because keyboard focus depends on it.
 * Grids are built per test, while the temporary directory, the layout registry, the message title
 * and the beep and error counters outlive a single test.
 */
#include "runtime/app/dialogs.h"
#include "runtime/core/decimal.h"
#include "runtime/core/error.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/runtime/ui/datawindow_kinds_layout.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QComboBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using rt::DataWindow;
using rt::Value;

namespace {

// A detail grid: code (upper case, 10), name, qty (edit mask), kind (drop-down
// list), flag (check box Y/N), price (plain decimal), c_find (a picture cell).
const char* kGrid = R"(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=0 color="536870912")
footer(height=0 color="536870912")
table(column=(type=char(10) name=code dbname="t_line.code")
 column=(type=char(20) name=name dbname="t_line.name")
 column=(type=decimal(2) name=qty dbname="t_line.qty")
 column=(type=char(1) name=kind dbname="t_line.kind" values="零售~tR/批发~tW/")
 column=(type=char(1) name=flag dbname="t_line.flag")
 column=(type=decimal(2) name=price dbname="t_line.price")
 retrieve="SELECT code, name, qty, kind, flag, price FROM t_line ORDER BY code")
text(name=code_t band=header alignment="2" text="编码" border="6" color="0" x="9" y="4" height="72" width="300" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
text(name=name_t band=header alignment="2" text="名称" border="6" color="0" x="319" y="4" height="72" width="400" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
text(name=qty_t band=header alignment="2" text="数量" border="6" color="0" x="729" y="4" height="72" width="300" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
text(name=kind_t band=header alignment="2" text="类别" border="6" color="0" x="1039" y="4" height="72" width="300" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
text(name=flag_t band=header alignment="2" text="标记" border="6" color="0" x="1349" y="4" height="72" width="150" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
text(name=price_t band=header alignment="2" text="单价" border="6" color="0" x="1509" y="4" height="72" width="300" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="9" y="4" height="68" width="300" edit.limit=10 edit.case=upper font.face="宋体" font.height="-10")
column(name=name band=detail id=2 tabsequence=20 border="0" color="0" x="319" y="4" height="68" width="400" font.face="宋体" font.height="-10")
column(name=qty band=detail id=3 tabsequence=30 alignment="1" border="0" color="0" x="729" y="4" height="68" width="300" format="0.00" editmask.mask="###,##0.00" font.face="宋体" font.height="-10")
column(name=kind band=detail id=4 tabsequence=40 border="0" color="0" x="1039" y="4" height="68" width="300" ddlb.limit=0 ddlb.allowedit=no font.face="宋体" font.height="-10")
column(name=flag band=detail id=5 tabsequence=50 alignment="2" border="0" color="0" x="1349" y="4" height="68" width="150" checkbox.on="Y" checkbox.off="N" font.face="宋体" font.height="-10")
column(name=price band=detail id=6 tabsequence=60 alignment="1" border="0" color="0" x="1509" y="4" height="68" width="300" format="0.00" font.face="宋体" font.height="-10")
)";

// Tab-separated in the order of the table's columns: code, name, qty, kind, flag, price. The kind
// field holds the data value (R or W), not the display text (零售 or 批发). Many expectations rest on
// these exact values: row 2 is B2 with name 螺母, flag N and price 0.80, so a 7 typed after its
// price gives 0.807. A changed row or order means going through the tests' numbers as well.
const char* kRows = "A1\t螺丝\t5\tR\tY\t1.50\n"
                    "B2\t螺母\t12\tW\tN\t0.80\n"
                    "C3\t垫片\t100\tR\tN\t0.05\n";

// One raised event with its arguments in the order the grid passed them. Tests pick arguments by
// position: for clicked, index 2 is the row and index 3 the object's name.
struct Call {
    QString event;
    QList<Value> args;
};

// Member order matters here. The handlers set by record() write into calls through this, and the
// grid is a child of the window, so calls is declared before window and is destroyed after it. The
// dialogs member is built before the window too and outlives it, so messages raised during a test
// find it in place.
struct Grid {
    tarvo::test::ScriptedDialogs dialogs;
    QList<Call> calls;
    rt::MainWindow window;
    DataWindow* dw = nullptr;
    // Stored for the test to check instead of being checked in the constructor: a QVERIFY there
    // would only leave the constructor, and the test would go on with a window that has no
    // keyboard focus.
    bool active = false;

    // With rows false the grid starts empty, for tests that retrieve or insert their own rows. The
    // steps run in a fixed order: create the layout, import the rows, set the recorders, then
    // show, activate and focus. Because the recorders come after the import, nothing the import
    // may raise ends up in calls.
    explicit Grid(const QString& layout = QString::fromUtf8(kGrid), bool rows = true)
    {
        dw = new DataWindow(window.client());
        dw->setObjectName("dw_det");
        dw->setGeometry(0, 0, 520, 200);
        // The qualified call picks QWidget's own resize in pixels, whatever MainWindow declares
        // under that name. The window is 20 pixels taller than the grid; several tests place a
        // second line edit in that strip, at y 205, to take the focus away from the grid.
        window.QWidget::resize(540, 220);
        QString error;
        if (dw->create(layout, &error) != 1)
            qWarning("layout: %s", qPrintable(error));
        if (rows)
            dw->importString(QString::fromUtf8(kRows));
        for (const char* e : {"clicked", "doubleclicked", "itemchanged", "itemerror", "itemfocuschanged",
                              "rowfocuschanged", "retrievestart", "retrieveend"})
            record(e);
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
        dw->setFocus();
    }
    // Sets a handler that notes the call and answers with a fixed result; the default empty Value
    // leaves the grid to its usual handling. Recording an event again replaces its handler:
    // clickedReturningOneKeepsTheFocus records clicked a second time and still counts one call. A
    // test that needs another answer must therefore record it before the action that raises the
    // event.
    void record(const QString& e, Value result = Value())
    {
        dw->setEvent(e, [this, e, result](const QList<Value>& args) {
            calls.append({e, args});
            return result;
        });
    }
    // Returns the calls of one event in the order they were raised. Callers often read value(0),
    // which gives an empty Call when the event was not raised, so the comparison fails in the
    // usual way instead of stopping at an index assertion.
    QList<Call> of(const QString& e) const
    {
        QList<Call> out;
        for (const Call& c : calls)
            if (c.event == e)
                out.append(c);
        return out;
    }
    // Asked anew at each use, because moving to another cell can change or remove the editor; null
    // when the grid has none. A pointer kept from before a move may no longer be the current
    // input.
    QWidget* input() const { return dw->cellEditor() ? dw->cellEditor()->input() : nullptr; }
    // Sends the click straight to the viewport, even where an editor widget lies over that point.
    // Tests that need the click to land on the editor send it to the window handle instead, so
    // that Qt finds the widget under the point.
    void click(const QPoint& p) { QTest::mouseClick(dw->viewport(), Qt::LeftButton, {}, p); }
    void clickCell(int row, const QString& column) { click(dw->cellRect(row, column).center()); }
    // Replaces the current cell's text as a user would.
    void type(const QString& text)
    {
        // Selects from the first character over a range longer than the columns here hold (at most
        // 20), so the first key typed replaces the whole text. Needs a current cell with an
        // editor.
        dw->selectText(1, 100);
        // Key by key, with the text Chinese input would deliver.
        for (QChar c : text) {
            // Qt's key codes for letters and digits equal the upper-case ASCII code, so 'a' is
            // sent as key 65 with the text "a". Characters beyond ASCII get key 0 and carry only
            // their text, which the char overload of QTest::keyClick could not deliver. sendEvent
            // is synchronous, so each key has been handled before the next one is built.
            const int key = c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(input(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(input(), &release);
        }
    }
};

// Joins a call's arguments with bars so that one comparison covers values, count and order: an
// itemchanged on row 2 reads "2|name|垫圈".
QString args(const Call& c)
{
    QStringList out;
    for (const Value& v : c.args)
        out << v.toString();
    return out.join(u'|');
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name, which runs once per row with a new Grid where it needs one. QtTest runs all of them
// on this one object, so files in m_dir stay there between tests; the tests use different file
// names to keep apart.
class TestDataWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The cell editor left on row 1 shows what a retrieve brought there,
    // not the text of the row it replaced.
    void retrieveReloadsTheEditor()
    {
        const QString db = m_dir.filePath("again.db");
        const QString script = m_dir.filePath("again.sql");
        {
            // The inner block closes the file at its end, which flushes the script to disk before
            // createDatabase() reads it.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("CREATE TABLE t_line(code TEXT, name TEXT, qty NUMERIC, kind TEXT, flag TEXT, price NUMERIC);\n"
                    "INSERT INTO t_line VALUES ('A1', '螺丝', 5, 'R', 'Y', 1.5);\n");
        }
        QString error;
        QVERIFY2(rt::createDatabase(db, {script}, &error), qPrintable(error));
        rt::Transaction t;
        QCOMPARE(t.connect(db), 0);
        Grid g(QString::fromUtf8(kGrid), false);
        QVERIFY(g.active);
        // Row 0 means append. The row is empty, so the editor on its code cell starts with no
        // text. The retrieve then puts A1 in the same place, row 1 and column code, so no change
        // of row or column prompts the editor to reload; the retrieve itself has to do it.
        g.dw->insertRow(0);
        g.dw->setRow(1);
        g.dw->setColumn("code");
        QVERIFY(g.dw->cellEditor());
        QCOMPARE(g.dw->getText(), QString());
        g.dw->setTransObject(t);
        QCOMPARE(g.dw->retrieve(), 1);
        QCOMPARE(g.dw->getText(), QString("A1"));
    }

    // A label's new text shows, and typing goes on where the caret was: the
    // editor and its pending text stay.
    void labelTextKeepsTheEditor()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(2, "name");
        g.type("垫圈");
        auto* edit = qobject_cast<QLineEdit*>(g.input());
        QVERIFY(edit);
        // Between the two characters typed. Neither a fresh select-all nor the end of typing would
        // leave the caret there, so an editor rebuilt by modify() would show in the position as
        // well as in the pointer compared below.
        edit->setCursorPosition(1);
        const QImage before = g.dw->grab().toImage();
        // modify() answers with an empty string when it succeeds, so comparing with QString()
        // checks for success and prints the answer otherwise.
        QCOMPARE(g.dw->modify("name_t.text='品名'"), QString());
        QCOMPARE(g.dw->describe("name_t.text"), QString("品名"));
        QCOMPARE(qobject_cast<QLineEdit*>(g.input()), edit);
        QCOMPARE(edit->cursorPosition(), 1);
        QCOMPARE(g.dw->getText(), QString("垫圈"));
        QVERIFY(g.dw->grab().toImage() != before);
        QCOMPARE(g.dw->getItemString(2, "name"), QString("螺母")); // still pending
    }

    void retrievesAndDrawsAGrid()
    {
        const QString db = m_dir.filePath("lines.db");
        const QString script = m_dir.filePath("lines.sql");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("CREATE TABLE t_line(code TEXT, name TEXT, qty NUMERIC, kind TEXT, flag TEXT, price NUMERIC);\n"
                    "INSERT INTO t_line VALUES ('A1', '螺丝', 5, 'R', 'Y', 1.5);\n"
                    "INSERT INTO t_line VALUES ('B2', '螺母', 12, 'W', 'N', 0.8);\n"
                    "INSERT INTO t_line VALUES ('C3', '垫片', 100, 'R', 'N', 0.05);\n");
        }
        QString error;
        QVERIFY2(rt::createDatabase(db, {script}, &error), qPrintable(error));
        rt::Transaction t;
        QCOMPARE(t.connect(db), 0);

        Grid g(QString::fromUtf8(kGrid), false);
        QVERIFY(g.active);
        QStringList previews;
        // The handler takes the statement as a typed parameter; on() fits the event's arguments to
        // the lambda's signature, while setEvent() in the fixture hands over the raw list. Exactly
        // one statement is expected for one retrieve.
        g.dw->on("sqlpreview", [&](QString sql) { previews << sql; });
        g.dw->setTransObject(t);
        QCOMPARE(g.dw->retrieve(), 3);
        QCOMPARE(g.of("retrievestart").size(), 1);
        QCOMPARE(args(g.of("retrieveend").value(0)), QString("3"));
        QCOMPARE(previews.size(), 1);
        QVERIFY(previews.first().startsWith("SELECT code"));
        QCOMPARE(g.dw->getRow(), 1);
        QCOMPARE(g.dw->getColumnName(), QString("code"));
        QCOMPARE(g.dw->getItemString(2, "name"), QString("螺母"));
        // Row 3 is selected while row 1 stays current, so the picture tells selection apart from
        // focus. Row 2, neither selected nor current, serves as the white reference further down.
        g.dw->selectRow(3, true);
        g.dw->setRowFocusIndicator(DataWindow::RowFocusIndicator::Hand);

        const QImage shot = g.dw->grab().toImage();
        // Needs a writable /tmp, since save() returns false when it cannot create the file.
        QVERIFY(shot.save("/tmp/dw_grid.png"));
        // The heading band is grey (12632256 = 192,192,192); the rows are white.
        QCOMPARE(shot.pixelColor(g.dw->objectRect("name_t", 0).center() + QPoint(30, 0)), QColor(192, 192, 192));
        // The colours are sampled two pixels inside the right edge, at mid height. The name column
        // is left-aligned and its texts are short, so that spot shows the row's background and no
        // glyphs.
        const QRect third = g.dw->cellRect(3, "name");
        QVERIFY(!third.isEmpty());
        QVERIFY(shot.pixelColor(third.right() - 2, third.center().y()) != QColor(Qt::white)); // selected
        QCOMPARE(shot.pixelColor(g.dw->cellRect(2, "name").right() - 2, g.dw->cellRect(2, "name").center().y()),
                 QColor(Qt::white));
    }

    // The row the event reports and the row that ends up current are separate columns. A click on
    // a heading or below the rows reports row 0 and leaves row 1 current, while a click between
    // two cells of row 3 names no object but still makes row 3 current.
    void clickReportsRowAndObject_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("dwo");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("cell") << "cell" << 2 << "name" << 2;
        QTest::newRow("heading") << "heading" << 0 << "price_t" << 1;
        QTest::newRow("below the rows") << "empty" << 0 << "" << 1;
        QTest::newRow("row, between cells") << "gap" << 3 << "" << 3;
    }
    void clickReportsRowAndObject()
    {
        QFETCH(QString, where);
        QFETCH(int, row);
        QFETCH(QString, dwo);
        QFETCH(int, currentRow);
        Grid g;
        QVERIFY(g.active);
        QPoint p;
        // The gap case relies on the layout: name ends at 319 + 400 = 719 units and qty starts at
        // 729. At 160 units to 35 pixels, those 10 units are about 2 pixels, so one pixel left of
        // qty is still on the row but on no object. Bringing the columns closer would move the
        // click onto name.
        if (where == "cell")
            p = g.dw->cellRect(2, "name").center();
        else if (where == "heading")
            p = g.dw->objectRect("price_t", 0).center();
        else if (where == "empty")
            p = QPoint(40, g.dw->cellRect(3, "code").bottom() + 30);
        else
            p = QPoint(g.dw->cellRect(3, "qty").left() - 1, g.dw->cellRect(3, "name").center().y());
        g.click(p);
        const QList<Call> clicked = g.of("clicked");
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().args.value(2).toLong(), row);
        QCOMPARE(clicked.first().args.value(3).toString(), dwo);
        QCOMPARE(g.dw->getRow(), currentRow);
        QCOMPARE(g.dw->clickedRow(), row);
        // The first itemfocuschanged recorded already names both the new row and the new column.
        // The grid goes from 1|code to 2|name in one step and raises nothing for 2|code on the
        // way.
        if (where == "cell") {
            QCOMPARE(g.dw->getColumnName(), QString("name"));
            QCOMPARE(args(g.of("rowfocuschanged").value(0)), QString("2"));
            QCOMPARE(args(g.of("itemfocuschanged").value(0)), QString("2|name"));
            QCOMPARE(g.dw->objectAt(p), QString("name"));
        }
    }

    void clickedReturningOneKeepsTheFocus()
    {
        Grid g;
        QVERIFY(g.active);
        // An answer of 1 from clicked stops the grid's own handling of the click, so row and
        // column stay where the grid opened, on row 1 and code.
        g.record("clicked", Value(1));
        g.clickCell(3, "price");
        QCOMPARE(g.of("clicked").size(), 1);
        QCOMPARE(g.dw->getRow(), 1);
        QCOMPARE(g.dw->getColumnName(), QString("code"));
    }

    // A cell entered shows its whole text selected, so that what is typed
    // replaces it, whichever way it was entered; a column whose edit style
    // says no autoselect takes the typing at the end.
    void typingReplacesTheTextOfACellEntered_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("autoselect"); // empty: the layout's (unstated)
        QTest::addColumn<QString>("text");
        QTest::newRow("click") << "click" << "" << "7";
        QTest::newRow("click on the current cell, from another field") << "click current" << "" << "7";
        QTest::newRow("double click") << "double click" << "" << "7";
        QTest::newRow("Tab") << "tab" << "" << "7";
        QTest::newRow("Shift+Tab") << "backtab" << "" << "7";
        QTest::newRow("Enter") << "enter" << "" << "7";
        QTest::newRow("arrow down") << "down" << "" << "7";
        QTest::newRow("arrow up") << "up" << "" << "7";
        QTest::newRow("focus set by code") << "code" << "" << "7";
        QTest::newRow("autoselect yes, click") << "click" << "yes" << "7";
        // The cell shows 0.80 with the caret at its end, so typing 7 gives the text 0.807. Only
        // the text is checked for these rows; the stored decimal is compared just for the cases
        // that replace the text with 7.
        QTest::newRow("autoselect no, click") << "click" << "no" << "0.807";
        QTest::newRow("autoselect no, Tab") << "tab" << "no" << "0.807";
    }
    void typingReplacesTheTextOfACellEntered()
    {
        QFETCH(QString, way);
        QFETCH(QString, autoselect);
        QFETCH(QString, text);
        Grid g;
        // Lies in the strip under the grid and exists only to hold the focus, so that coming back
        // to the grid is a real focus change.
        auto* other = new QLineEdit(g.window.client());
        other->setGeometry(0, 205, 100, 14);
        other->show();
        QVERIFY(g.active);
        if (!autoselect.isEmpty())
            QCOMPARE(g.dw->modify(QString("price.edit.autoselect=%1").arg(autoselect)), QString());
        // Clicks go where the window system sends them: to the editor where
        // it stands over the cell.
        const auto windowPoint = [&] { return g.dw->viewport()->mapTo(&g.window, g.dw->cellRect(2, "price").center()); };
        // Clicks sent to the QWindow pass through Qt's own hit test and reach the widget under the
        // point, as real ones do. The handle is there because the fixture has already shown the
        // window.
        QWindow* window = g.window.windowHandle();
        if (way == "click") {
            QTest::mouseClick(window, Qt::LeftButton, {}, windowPoint());
        } else if (way == "click current") {
            // Makes the target cell current first and then takes the focus away. The click that
            // follows changes neither row nor column, so the text has to be selected on the return
            // of the focus alone.
            g.dw->setRow(2);
            g.dw->setColumn("price");
            other->setFocus();
            QCoreApplication::processEvents();
            QTest::mouseClick(window, Qt::LeftButton, {}, windowPoint());
        } else if (way == "double click") {
            QTest::mouseDClick(window, Qt::LeftButton, {}, windowPoint());
        } else if (way == "code") {
            g.dw->setRow(2);
            g.dw->setColumn("price");
            other->setFocus();
            QCoreApplication::processEvents();
            g.dw->setFocus();
        } else {
            // Start cells from which one key leads to price on row 2. Tab comes from flag, the
            // column before it; Shift+Tab from code on row 3 wraps back to the last column of the
            // row above; Enter and Down come from row 1 and Up from row 3, all in the same column.
            // Enter moves down because no enter action has been set.
            const QMap<QString, QPair<int, QString>> from{{"tab", {2, "flag"}}, {"backtab", {3, "code"}},
                                                          {"enter", {1, "price"}}, {"down", {1, "price"}},
                                                          {"up", {3, "price"}}};
            g.dw->setRow(from.value(way).first);
            g.dw->setColumn(from.value(way).second);
            QCoreApplication::processEvents();
            const QMap<QString, Qt::Key> key{{"tab", Qt::Key_Tab}, {"backtab", Qt::Key_Backtab}, {"enter", Qt::Key_Return},
                                             {"down", Qt::Key_Down}, {"up", Qt::Key_Up}};
            QTest::keyClick(QApplication::focusWidget(), key.value(way),
                            way == "backtab" ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QCOMPARE(g.dw->getRow(), 2);
        QCOMPARE(g.dw->getColumnName(), QString("price"));
        QVERIFY(g.input());
        QCOMPARE(QApplication::focusWidget(), g.input());
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QCOMPARE(g.dw->getText(), text);
        // Leaving the cell accepts the text. No earlier step typed anything, so the first
        // itemchanged recorded belongs to this Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(g.of("itemchanged").value(0).args.value(2).toString(), text);
        if (text == "7")
            QCOMPARE(g.dw->getItem(2, "price").toDecimal(), rt::Decimal(7));
    }

    void typingThenTabRaisesItemChanged()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(2, "name");
        // Drops the itemfocuschanged raised by the click itself, so that the first one found at
        // the end is the move to qty made by Tab.
        g.calls.clear();
        g.type("垫圈");
        QVERIFY(g.dw->hasPendingEdit());
        QCOMPARE(g.dw->getItemString(2, "name"), QString("螺母")); // not stored before it is accepted
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.of("itemchanged").size(), 1);
        QCOMPARE(args(g.of("itemchanged").first()), QString("2|name|垫圈"));
        QCOMPARE(g.dw->getItemString(2, "name"), QString("垫圈"));
        QCOMPARE(g.dw->getColumnName(), QString("qty"));
        QCOMPARE(args(g.of("itemfocuschanged").value(0)), QString("2|qty"));
    }

    // The stored column is the item after Tab, column is where the focus ends up, and shown is the
    // editor's text, with an empty string meaning not checked. Answer 1 keeps both the focus and
    // the typed text, while answer 2 gives the typed text up and lets the focus move on; in both
    // cases the item keeps 螺母.
    void itemChangedResult_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 accepts") << 0 << "垫圈"
                                   << "qty"
                                   << "";
        QTest::newRow("1 refuses, focus stays") << 1 << "螺母"
                                                << "name"
                                                << "垫圈";
        QTest::newRow("2 refuses, old value back") << 2 << "螺母"
                                                   << "qty"
                                                   << "";
    }
    void itemChangedResult()
    {
        QFETCH(int, result);
        QFETCH(QString, stored);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        Grid g;
        QVERIFY(g.active);
        g.record("itemchanged", Value(result));
        g.clickCell(2, "name");
        g.type("垫圈");
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.of("itemchanged").size(), 1);
        QCOMPARE(g.dw->getItemString(2, "name"), stored);
        QCOMPARE(g.dw->getColumnName(), column);
        if (!shown.isEmpty())
            QCOMPARE(g.dw->getText(), shown);
        // Shift+Tab goes from qty back to name. The editor is filled from the row again, which
        // shows that the refused text was not kept as pending.
        if (result == 2) {
            // Back on the cell, the editor shows the value kept.
            QTest::keyClick(g.input(), Qt::Key_Backtab);
            QCOMPARE(g.dw->getText(), QString("螺母"));
        }
    }

    void acceptTextInsideItemChangedStoresWithoutRaisingAgain()
    {
        Grid g;
        QVERIFY(g.active);
        int raised = 0;
        QString seenInside;
        // The handler accepts the text while the grid is already accepting it. The inner call
        // writes the value at once, so it can be read back inside the event, and does not raise
        // itemchanged again; otherwise the handler would call itself without end. Returning 0 then
        // lets the outer acceptText() finish with 1.
        g.dw->on("itemchanged", [&](int row, QString dwo, QString data) {
            ++raised;
            g.dw->acceptText();
            seenInside = g.dw->getItemString(row, dwo);
            return 0;
        });
        g.clickCell(1, "name");
        g.type("新名");
        QCOMPARE(g.dw->acceptText(), 1);
        QCOMPARE(raised, 1);
        QCOMPARE(seenInside, QString("新名"));
        QCOMPARE(g.dw->getItemString(1, "name"), QString("新名"));
    }

    void dropDownListStoresDataShowsDisplay()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(1, "kind");
        auto* combo = qobject_cast<QComboBox*>(g.input());
        QVERIFY(combo);
        // The layout's values attribute lists display and data pairs, "零售~tR/批发~tW/". Row 1 stores
        // R, so the list shows 零售 and has two entries.
        QCOMPARE(combo->currentText(), QString("零售")); // R
        QCOMPARE(combo->count(), 2);
        // Setting the index by code does not emit activated, which Qt keeps for a choice made by
        // the user, so the signal is emitted by hand. The event and the item then carry the data
        // value W, while the editor goes on showing the display text.
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1);
        QCOMPARE(g.dw->getItemString(1, "kind"), QString("W"));
        QCOMPARE(args(g.of("itemchanged").value(0)), QString("1|kind|W"));
        QCOMPARE(g.dw->getText(), QString("批发"));
    }

    // Typed into a list that takes no typed text: a beginning of an entry
    // picks it, what begins none stays as typed (Backspace taking back its
    // last character) and is refused once, whole, when the cell is left,
    // under the program's title; the cell keeps it and the focus.
    // itemerror answers as for any refused value.
    void typedIntoAList_data()
    {
        QTest::addColumn<QString>("keys");  // '<' is Backspace
        QTest::addColumn<int>("answer");    // itemerror's
        QTest::addColumn<QString>("shown"); // after Tab
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("an entry's beginning") << "批" << 0 << ""
                                              << "W"
                                              << "flag" << QStringList();
        // The first character already picked 批发, so W is stored before the x makes the text match
        // no entry. Refusing the whole text on Tab does not take that pick back, hence W together
        // with a message.
        QTest::newRow("then more that begins none")
            << "批x" << 0 << "批x"
            << "W"
            << "kind" << QStringList{QStringLiteral("“批x”不是 类别 允许的值。")};
        QTest::newRow("none's, taken back") << "批x<" << 0 << ""
                                            << "W"
                                            << "flag" << QStringList();
        // With the only character taken back nothing is left to refuse, so R stays and Tab moves
        // on without a message.
        QTest::newRow("all taken back") << "x<" << 0 << ""
                                        << "R"
                                        << "flag" << QStringList();
        // Here itemerror's answer decides: 1 keeps the typed text and the focus without a message,
        // 3 in the next row drops the text and lets the focus go on. The item is R in both cases,
        // since no beginning of an entry was typed.
        QTest::newRow("none's, no message asked") << "xy" << 1 << "xy"
                                                  << "R"
                                                  << "kind" << QStringList();
        QTest::newRow("none's, dropped") << "xy" << 3 << ""
                                         << "R"
                                         << "flag" << QStringList();
    }
    void typedIntoAList()
    {
        QFETCH(QString, keys);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, column);
        QFETCH(QStringList, said);
        // The title source is shared by the whole process. The scope guard clears it on every way
        // out, including the early return of a failed check, so later tests do not inherit it.
        rt::setMessageTitle([] { return QStringLiteral("五金店"); });
        auto untitled = qScopeGuard([] { rt::setMessageTitle({}); });
        Grid g;
        QVERIFY(g.active);
        g.record("itemerror", Value(answer));
        g.clickCell(1, "kind");
        QVERIFY(qobject_cast<QComboBox*>(g.input()));
        for (const QChar c : keys) {
            if (c == u'<') {
                QTest::keyClick(g.input(), Qt::Key_Backspace);
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(g.input(), &press);
        }
        QCOMPARE(g.dialogs.messages().texts(), QStringList()); // nothing said while typing
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.dialogs.messages().texts(), said);
        if (!said.isEmpty())
            QCOMPARE(g.dialogs.messages().shown().first().title, QStringLiteral("五金店"));
        QCOMPARE(g.dw->getItemString(1, "kind"), stored);
        QCOMPARE(g.dw->getColumnName(), column);
        // Only the cases that stay on the cell can check the editor. A second Tab repeats the
        // refusal, so the count doubles: from one message to two where one is shown, and zero
        // stays zero for the silent answer.
        if (column == u"kind") {
            QCOMPARE(g.dw->getText(), shown);
            QVERIFY(g.input()->hasFocus());
            // Left again: said again, once.
            QTest::keyClick(g.input(), Qt::Key_Tab);
            QCOMPARE(g.dialogs.messages().texts().size(), 2 * said.size());
        }
    }

    void checkBoxClickTogglesOnOffValues()
    {
        Grid g;
        QVERIFY(g.active);
        // One click on the viewport both enters the cell and toggles it, turning N into Y, and
        // itemchanged carries the stored value instead of a checked state.
        g.clickCell(2, "flag");
        QCOMPARE(g.dw->getItemString(2, "flag"), QString("Y"));
        QCOMPARE(args(g.of("itemchanged").value(0)), QString("2|flag|Y"));
        g.clickCell(1, "flag"); // Y -> N
        QCOMPARE(g.dw->getItemString(1, "flag"), QString("N"));
        // The current cell's box clicked where it stands, the focus coming
        // from another field: the box takes the click.
        auto* other = new QLineEdit(g.window.client());
        other->setGeometry(0, 205, 100, 14);
        other->show();
        other->setFocus();
        QCoreApplication::processEvents();
        auto* box = qobject_cast<QCheckBox*>(g.input());
        QVERIFY(box);
        // The box is centred in its cell, so the middle of the widget lies on its indicator. The
        // item goes from N back to Y, which also shows that the click counted once: a second
        // toggle from the grid would have ended on N.
        const QPoint on = box->mapTo(&g.window, box->rect().center());
        QTest::mouseClick(g.window.windowHandle(), Qt::LeftButton, {}, on);
        QCOMPARE(g.dw->getItemString(1, "flag"), QString("Y"));
    }

    void editMaskRefusesLetters()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(1, "qty");
        // The mask keeps only what fits a number: of "1a2b.5x" the characters 1, 2, the point and
        // 5 remain. The column is decimal(2), so 12.5 is stored as 12.50.
        g.type("1a2b.5x");
        QCOMPARE(g.dw->getText(), QString("12.5"));
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.dw->getItemDecimal(1, "qty").toString(), QString("12.50"));
    }

    // A key the mask refuses leaves the cell's text as it was and beeps,
    // once a key; what the mask takes goes in without a sound.
    void keyPastTheMaskBeeps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        // The mask ###,##0.00 has six whole digits and two decimals. A seventh whole digit is
        // refused with one beep; of "12.3456" the 5 and the 6 are refused, giving two. A refused
        // key does not end the typing: in "1.2.3" the second point is dropped and the 3 still goes
        // in, giving 1.23.
        QTest::newRow("a seventh whole digit") << "1234567"
                                               << "123456" << 1;
        QTest::newRow("a third decimal, then two more") << "12.3456"
                                                        << "12.34" << 2;
        QTest::newRow("a letter") << "1a2"
                                  << "12" << 1;
        QTest::newRow("a second point") << "1.2.3"
                                        << "1.23" << 1;
        QTest::newRow("every place of the mask") << "123,456.78"
                                                 << "123,456.78" << 0;
    }
    void keyPastTheMaskBeeps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        Grid g;
        QVERIFY(g.active);
        g.clickCell(1, "qty");
        // The counter runs for the whole process, so only the difference across the typing counts.
        const int before = rt::beepCount();
        g.type(typed);
        QCOMPARE(g.dw->getText(), shown);
        QCOMPARE(rt::beepCount() - before, beeps);
    }

    void caseAndLimitOfAPlainEdit()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(1, "code");
        // Thirteen letters against a limit of ten: the first ten stay, turned to upper case as
        // they are typed, and the last three are not taken.
        g.type("abcdefghijklm");
        QCOMPARE(g.dw->getText(), QString("ABCDEFGHIJ"));
    }

    // Covers the answers of itemerror: 3 drops the text and lets Tab go on, 1 keeps the focus in
    // silence, and 0 keeps the focus and shows the message.
    void refusedValueRaisesItemError_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("messages");
        QTest::newRow("3 drops it silently, focus moves") << 3 << "code" << 0;
        QTest::newRow("1 keeps the focus, no message") << 1 << "price" << 0;
        QTest::newRow("0 shows the message") << 0 << "price" << 1;
    }
    void refusedValueRaisesItemError()
    {
        QFETCH(int, result);
        QFETCH(QString, column);
        QFETCH(int, messages);
        Grid g;
        QVERIFY(g.active);
        g.record("itemerror", Value(result));
        g.clickCell(1, "price");
        // The price column has no edit mask, so the letter gets into the text and is found only
        // when the cell is left. The text cannot become a decimal, so itemerror is raised in place
        // of itemchanged and the item keeps 1.50.
        g.type("x1");
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.of("itemerror").size(), 1);
        QCOMPARE(args(g.of("itemerror").first()), QString("1|price|x1"));
        QCOMPARE(g.of("itemchanged").size(), 0);
        QCOMPARE(g.dw->getItemDecimal(1, "price").toString(), QString("1.50"));
        QCOMPARE(g.dw->getColumnName(), column); // Tab from the last column goes to row 2's first
        QCOMPARE(int(g.dialogs.messages().shown().size()), messages);
        if (messages) // the column as the user knows it: its heading
            QCOMPARE(g.dialogs.messages().texts().first(), QStringLiteral("“x1”不是 单价 允许的值。"));
    }

    void columnHeadingNamesTheColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("heading");
        QTest::newRow("heading") << "price"
                                 << "单价";
        QTest::newRow("another") << "code"
                                 << "编码";
        QTest::newRow("no heading object: the name") << "nameless"
                                                     << "nameless";
    }
    void columnHeadingNamesTheColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, heading);
        QString layout = QString::fromUtf8(kGrid);
        // Adds a table column that has no heading and no cell on a band. It goes in as the
        // seventh, after the existing ones, because the column objects refer to table columns by
        // position (id 1 to 6) and an earlier place would shift them.
        layout.replace(QStringLiteral(" retrieve="),
                       QStringLiteral(" column=(type=char(5) name=nameless dbname=\"t_line.nameless\")\n retrieve="));
        Grid g(layout, false);
        QCOMPARE(rt::columnHeading(g.dw->dataStore(), g.dw->dataStore().columnNumber(column)), heading);
    }

    // A number is edited as the column shows it, never cut at its front.
    void cellEditorShowsTheColumnsFormat_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("price under 0.00") << "1.800000"
                                          << "0.00"
                                          << "1.80";
        QTest::newRow("10.40 keeps its first digit") << "10.400000"
                                                     << "########0.00"
                                                     << "10.40";
        // The format has two places but the value needs four, so the exact value is shown without
        // its trailing zeros. Rounding to 1.23 here would put a different number in front of the
        // user to edit.
        QTest::newRow("more places than the format: exact") << "1.234500"
                                                            << "0.00"
                                                            << "1.2345";
        // The third section of this format is blank, so the grid paints nothing for zero. The
        // editor shows 0 all the same, so that there is a number to edit.
        QTest::newRow("quantity under a blank-zero format") << "0.000000"
                                                            << "########;-########; "
                                                            << "0";
        QTest::newRow("group separators dropped") << "12345.5"
                                                  << "#,##0.00"
                                                  << "12345.50";
        QTest::newRow("negative") << "-3.5"
                                  << "0.00;-0.00"
                                  << "-3.50";
        QTest::newRow("no format: shortest exact") << "3.000000"
                                                   << ""
                                                   << "3";
        QTest::newRow("general") << "2.500000"
                                 << "[general]"
                                 << "2.5";
        // The decimals of this mask are optional. Zero and whole numbers come out without a
        // trailing point, as 0 and 3, and 1.5 keeps just the one place it needs.
        QTest::newRow("quantity mask of the settings") << "0.000000"
                                                       << "#,##0.##"
                                                       << "0";
        QTest::newRow("a whole quantity under that mask") << "3.000000"
                                                          << "#,##0.##"
                                                          << "3";
        QTest::newRow("a part under that mask") << "1.500000"
                                                << "#,##0.##"
                                                << "1.5";
    }
    void cellEditorShowsTheColumnsFormat()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Calls the formatting function directly, without a grid. The result of parse() is
        // dereferenced unchecked, so each value in the table must be a valid decimal.
        QCOMPARE(rt::cellEditText(Value(*rt::Decimal::parse(value)), format), text);
    }
    void cellEditorTakesTheColumnsAlignment()
    {
        Grid g(QString::fromUtf8(kGrid));
        QVERIFY(g.active);
        // Enters the cell and reads the horizontal part of the line edit's alignment; the mask
        // removes the vertical flags, which would upset the comparison. An input that is not a
        // line edit gives an empty alignment, which matches none of the expected ones.
        const auto alignmentAt = [&](int row, const char* column) {
            g.clickCell(row, column);
            auto* line = qobject_cast<QLineEdit*>(g.input());
            return line ? line->alignment() & Qt::AlignHorizontal_Mask : Qt::Alignment();
        };
        QCOMPARE(alignmentAt(1, "price"), Qt::AlignRight);
        QCOMPARE(alignmentAt(2, "price"), Qt::AlignRight); // the editor reused on another row
        QCOMPARE(alignmentAt(2, "qty"), Qt::AlignRight);   // an edit mask
        QCOMPARE(alignmentAt(2, "name"), Qt::AlignLeft);
        // A centred check box stays where it was painted once the cell is entered.
        g.clickCell(1, "flag");
        auto* box = qobject_cast<QCheckBox*>(g.input());
        QVERIFY(box);
        // The style gives the indicator's rectangle in the box's own coordinates, so its centre is
        // mapped to the cell editor before it is compared with half the editor's width. Two pixels
        // of difference are allowed for rounding.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const int mid = box->mapTo(g.dw->cellEditor(), indicator.center()).x();
        QVERIFY2(qAbs(mid - g.dw->cellEditor()->width() / 2) <= 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(mid).arg(g.dw->cellEditor()->width())));
    }
    // The text typed stands in the cell's own font, as the grid draws it.
    void cellEditorTakesTheColumnsFont()
    {
        Grid g(QString::fromUtf8(kGrid));
        QVERIFY(g.active);
        // One call makes several changes, separated by spaces. A negative font height counts in
        // points, so -14 is expected back as 14, and weight 700 as bold. The qty column is left
        // alone as a reference, and price changes only its face and stays at 10 points.
        QCOMPARE(g.dw->modify(QStringLiteral("name.font.height='-14' name.font.weight='700' "
                                             "price.font.face='黑体'")),
                 QString());
        const auto fontAt = [&](int row, const char* column) {
            g.clickCell(row, column);
            auto* line = qobject_cast<QLineEdit*>(g.input());
            if (!line)
                return QStringLiteral("no editor");
            // QFont reports the family that was asked for, not the one the system substitutes, so
            // the comparison does not need these Chinese fonts to be installed.
            const QFont f = line->font();
            return QStringLiteral("%1|%2|%3").arg(f.family()).arg(f.pointSizeF()).arg(f.bold() ? "bold" : "");
        };
        QCOMPARE(fontAt(1, "qty"), QStringLiteral("宋体|10|")); // an edit mask
        QCOMPARE(fontAt(2, "qty"), QStringLiteral("宋体|10|")); // the editor reused on another row
        QCOMPARE(fontAt(2, "name"), QStringLiteral("宋体|14|bold"));
        QCOMPARE(fontAt(2, "price"), QStringLiteral("黑体|10|"));
    }
    void cellEditorOfADecimalColumn()
    {
        QString layout = QString::fromUtf8(kGrid);
        // Six decimal places in the column against two in its format: the cell must offer 10.40
        // for editing and neither 10.400000 nor 10.4.
        layout.replace(QStringLiteral("type=decimal(2) name=price"), QStringLiteral("type=decimal(6) name=price"));
        Grid g(layout);
        QVERIFY(g.active);
        g.dw->setItem(1, QStringLiteral("price"), Value(*rt::Decimal::parse(QStringLiteral("10.4"))));
        g.clickCell(1, "price");
        auto* line = qobject_cast<QLineEdit*>(g.input());
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("10.40"));
        // A numeric edit mask is the picture the number is typed in.
        g.clickCell(2, "qty");
        QVERIFY(qobject_cast<QLineEdit*>(g.input()));
        QCOMPARE(qobject_cast<QLineEdit*>(g.input())->text(), QStringLiteral("12.00"));
        g.clickCell(1, "price");
        line = qobject_cast<QLineEdit*>(g.input());
        // Left as it was, the value stays exact.
        QTest::keyClick(line, Qt::Key_Tab);
        // Tab without typing must leave the stored value as it was. normalized() strips trailing
        // zeros, so the comparison is about the number and not about how many places it carries.
        QCOMPARE(g.dw->getItemDecimal(1, "price").normalized().toString(), QStringLiteral("10.4"));
    }

    // The action column is 0 for the next row and 1 for the next column. From price, the last
    // column, the next one is code on the row below. In the last case ue_keyenter answers 1, so
    // the grid leaves the key alone: the cursor stays and the typed text is not accepted.
    void enterMovesAsConfigured_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("keyEnterResult");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::newRow("next row") << 0 << 0 << "name" << 2 << "name";
        QTest::newRow("next column") << 1 << 0 << "name" << 1 << "qty";
        QTest::newRow("next column wraps") << 1 << 0 << "price" << 2 << "code";
        QTest::newRow("ue_keyenter handled") << 1 << 1 << "name" << 1 << "name";
    }
    void enterMovesAsConfigured()
    {
        QFETCH(int, action);
        QFETCH(int, keyEnterResult);
        QFETCH(QString, from);
        QFETCH(int, row);
        QFETCH(QString, column);
        Grid g;
        QVERIFY(g.active);
        g.dw->setEnterAction(action ? DataWindow::EnterAction::NextColumn : DataWindow::EnterAction::NextRow);
        int keyEnter = 0;
        QList<int> keys;
        g.dw->on("ue_keyenter", [&] {
            ++keyEnter;
            return keyEnterResult;
        });
        g.dw->on("ue_key", [&](int key, int) { keys << key; });
        QCOMPARE(g.dw->setColumn(from), 1);
        // A single 7 is valid text for name and for price alike, so accepting it raises
        // itemchanged whichever column the case starts from.
        g.type("7");
        QTest::keyClick(g.input(), Qt::Key_Return);
        QCOMPARE(keyEnter, 1);
        // ue_key receives 13 for Return, which is not Qt's own code for that key. Only the last
        // entry is looked at, because the list also holds whatever was reported while the 7 was
        // typed.
        QCOMPARE(keys.last(), 13);
        QCOMPARE(g.dw->getRow(), row);
        QCOMPARE(g.dw->getColumnName(), column);
        // Enter accepts the cell unless ue_keyenter took the key.
        QCOMPARE(g.of("itemchanged").size(), keyEnterResult == 1 ? 0 : 1);
    }

    void headerDragChangesTheColumnWidth()
    {
        Grid g;
        QVERIFY(g.active);
        QCOMPARE(g.dw->describe("code.width"), QString("300"));
        const QRect h = g.dw->objectRect("code_t", 0);
        // One pixel to the right of the heading, in the gap before the next one, is where a column
        // can be taken hold of.
        const QPoint edge(h.right() + 1, h.center().y());
        QTest::mousePress(g.dw->viewport(), Qt::LeftButton, {}, edge);
        // Built by hand because QTest::mouseMove has no parameter for a held button: the event
        // names no button as its cause but lists the left one as down, which is what makes the
        // move a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(35, 0)),
                         g.dw->viewport()->mapToGlobal(QPointF(edge + QPoint(35, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(g.dw->viewport(), &move);
        QTest::mouseRelease(g.dw->viewport(), Qt::LeftButton, {}, edge + QPoint(35, 0));
        QCOMPARE(g.of("clicked").size(), 0);
        // 35 pixels are 160 units, so the width goes from 300 to about 460; one pixel is nearly 5
        // units, hence the tolerance. The heading takes the same width, and the next column shifts
        // by the same amount: at a width of 460, name moves from 319 to 479.
        const int width = g.dw->describe("code.width").toInt();
        QVERIFY2(std::abs(width - 460) <= 5, qPrintable(g.dw->describe("code.width"))); // 35 px = 160 units
        QCOMPARE(g.dw->describe("code_t.width").toInt(), width);
        QCOMPARE(g.dw->describe("name.x").toInt(), 319 + width - 300);
        QCOMPARE(g.dw->describe("name_t.x").toInt(), 319 + width - 300);
    }

    void postedWriteWinsOverPendingText()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(1, "name");
        g.type("typed");
        // The write is queued, so the item read next is still the old one. When the events run,
        // the pending text is accepted first, raising itemchanged with "typed", and then the
        // posted value replaces it. In the other order the pending text would overwrite the posted
        // value later.
        g.dw->postSetItem(1, "name", Value("posted"));
        QCOMPARE(g.dw->getItemString(1, "name"), QString("螺丝"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(g.of("itemchanged").size(), 1);
        QCOMPARE(args(g.of("itemchanged").first()), QString("1|name|typed"));
        QCOMPARE(g.dw->getItemString(1, "name"), QString("posted"));
        QCOMPARE(g.dw->getText(), QString("posted"));
        QVERIFY(!g.dw->hasPendingEdit());
    }

    void writePostedFromEnterRunsAfterTheGridsOwnHandling()
    {
        Grid g;
        QVERIFY(g.active);
        // Posts the write from inside the key handler. The grid first completes its own work on
        // Enter, storing XYZ in upper case and moving to row 2; the empty value arrives once the
        // event loop runs. Written at once, it would have been replaced by the text accepted right
        // after it.
        g.dw->on("ue_keyenter", [&] {
            g.dw->postSetItem(1, "code", Value(""));
            return 0; // the grid goes on: accepts the cell and moves down
        });
        QCOMPARE(g.dw->setColumn("code"), 1);
        g.type("xyz");
        QTest::keyClick(g.input(), Qt::Key_Enter);
        QCOMPARE(g.dw->getRow(), 2);
        QCOMPARE(args(g.of("itemchanged").value(0)), QString("1|code|XYZ"));
        QCOMPARE(g.dw->getItemString(1, "code"), QString("XYZ"));
        QCoreApplication::processEvents();
        QCOMPARE(g.dw->getItemString(1, "code"), QString(""));
    }

    void rowFocusChangingCanKeepTheRow()
    {
        Grid g;
        QVERIFY(g.active);
        // This event asks before the row changes. The answer 1 holds the row for a click and for
        // setRow() alike; setRow() reports it with -1, and rowfocuschanged is not raised.
        g.record("rowfocuschanging", Value(1));
        g.clickCell(3, "name");
        QCOMPARE(g.dw->getRow(), 1);
        QCOMPARE(g.dw->setRow(2), -1);
        QCOMPARE(g.of("rowfocuschanged").size(), 0);
    }

    void ctrlHomeAndEndTakeTheFirstAndLastRow()
    {
        Grid g;
        QVERIFY(g.active);
        // Importing adds to the rows already there: 3 + 30 = 33. That is more than the grid's
        // height can show, so reaching the last row means scrolling.
        for (int i = 0; i < 30; ++i)
            g.dw->importString(QString("Z%1\t行%1\t1\tR\tN\t1\n").arg(i));
        g.clickCell(2, "name");
        QTest::keyClick(g.input(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g.dw->getRow(), 33);
        QCOMPARE(g.dw->getColumnName(), QString("name"));
        QVERIFY(g.dw->cellEditor()->isVisible());
        QVERIFY(g.dw->viewport()->rect().contains(g.dw->cellRect(33, "name")));
        QTest::keyClick(g.input(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(g.dw->getRow(), 1);
        // Home alone moves in the cell's text.
        auto* line = qobject_cast<QLineEdit*>(g.input());
        QVERIFY(line);
        line->setCursorPosition(line->text().size());
        QTest::keyClick(line, Qt::Key_Home);
        QCOMPARE(g.dw->getRow(), 1);
        QCOMPARE(line->cursorPosition(), 0);
    }
    // A focused box of a form keeps the frame its border draws: the editor
    // takes only the inside.
    void editorLeavesTheBorderShown_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("inset"); // left, top, right
        QTest::addColumn<int>("below");
        // The inset applies to the left, top and right, and below to the bottom edge. An underline
        // takes only the bottom pixel, so its cell gives up nothing on the other three sides.
        QTest::newRow("3D lowered") << "lowered" << 2 << 2;
        QTest::newRow("box") << "boxed" << 1 << 1;
        QTest::newRow("underline") << "underlined" << 0 << 1;
        QTest::newRow("none") << "plain" << 0 << 0;
    }
    void editorLeavesTheBorderShown()
    {
        QFETCH(QString, column);
        QFETCH(int, inset);
        QFETCH(int, below);
        // Four boxes that differ in border (5, 2, 4 and 0) and in their place on a single tall
        // detail band. The column names are the ones the data rows use, so a renamed column has to
        // change in both places.
        const QString form = QStringLiteral(R"(release 1;
rizazarori(units=0 processing=0 color=16777215)
header(height=0 color="536870912")
detail(height=400 color="536870912")
summary(height=0 color="536870912")
footer(height=0 color="536870912")
table(column=(type=char(20) name=lowered dbname="lowered")
 column=(type=char(20) name=boxed dbname="boxed")
 column=(type=char(20) name=underlined dbname="underlined")
 column=(type=char(20) name=plain dbname="plain"))
column(name=lowered band=detail id=1 tabsequence=10 alignment="0" border="5" color="0" x="20" y="8" height="72" width="600" font.face="宋体" font.height="-10" background.mode="0" background.color="16777215")
column(name=boxed band=detail id=2 tabsequence=20 alignment="0" border="2" color="0" x="20" y="100" height="72" width="600" font.face="宋体" font.height="-10" background.mode="0" background.color="16777215")
column(name=underlined band=detail id=3 tabsequence=30 alignment="0" border="4" color="0" x="20" y="192" height="72" width="600" font.face="宋体" font.height="-10" background.mode="0" background.color="16777215")
column(name=plain band=detail id=4 tabsequence=40 alignment="0" border="0" color="0" x="20" y="284" height="72" width="600" font.face="宋体" font.height="-10" background.mode="0" background.color="16777215")
)");
        Grid g(form, false);
        QVERIFY(g.active);
        g.dw->insertRow(0);
        g.dw->setColumn(column);
        g.dw->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(g.dw->cellEditor() && g.dw->cellEditor()->isVisible());
        QVERIFY(g.input()->hasFocus());
        const QRect cell = g.dw->cellRect(1, column);
        QCOMPARE(g.dw->cellEditor()->geometry(), cell.marginsRemoved(QMargins(inset, inset, inset, below)));
        if (column == QStringLiteral("lowered")) {
            // The frame's outer dark line still shows beside the focused editor.
            const QImage shot = g.dw->viewport()->grab().toImage();
            QCOMPARE(shot.pixelColor(cell.left(), cell.center().y()), QColor(128, 128, 128));
            // Written only when the variable names a directory; unset or empty, no picture is
            // saved and the test is otherwise the same.
            if (const QString out = qEnvironmentVariable("TARVO_SCREENS"); !out.isEmpty())
                shot.save(out + QStringLiteral("/focused_box_keeps_its_frame.png"));
        }
    }

    void scrollingKeepsTheHeadingAndShowsTheCurrentRow()
    {
        Grid g;
        QVERIFY(g.active);
        for (int i = 0; i < 30; ++i)
            g.dw->importString(QString("Z%1\t行%1\t1\tR\tN\t1\n").arg(i));
        QCOMPARE(g.dw->rowCount(), 33);
        // Row 30 has to end up entirely between the heading and the lower edge of the viewport.
        // Scrolling so far that the heading covers the row would fail the check on its top.
        QCOMPARE(g.dw->scrollToRow(30), 1);
        QVERIFY(g.dw->verticalScrollBar()->value() > 0);
        const QRect cell = g.dw->cellRect(30, "name");
        QVERIFY(cell.top() >= g.dw->objectRect("name_t", 0).bottom());
        QVERIFY(cell.bottom() < g.dw->viewport()->height());
        // The heading stays where it was.
        QCOMPARE(g.dw->objectAt(g.dw->objectRect("code_t", 0).center()), QString("code_t"));
        QTest::keyClick(g.dw, Qt::Key_PageDown);
        QVERIFY(g.dw->getRow() > 1);
        g.clickCell(30, "name");
        QCOMPARE(g.dw->getRow(), 30);
        QVERIFY(g.dw->cellEditor()->isVisible());
        QCOMPARE(g.dw->cellEditor()->geometry(), g.dw->cellRect(30, "name"));

        // The columns end at 1509 + 300 = 1809 units, about 396 pixels, so they fit in the
        // fixture's 520 pixels but not in 200. That gives the horizontal bar a range well beyond
        // the 50 used next, and its value counts in pixels, so the heading moves left by exactly
        // 50.
        g.dw->resize(200, 200);
        QVERIFY(g.dw->horizontalScrollBar()->maximum() > 0);
        const int x0 = g.dw->objectRect("price_t", 0).left();
        g.dw->horizontalScrollBar()->setValue(50);
        QCOMPARE(g.dw->objectRect("price_t", 0).left(), x0 - 50);
        QCOMPARE(g.dw->objectAt(g.dw->objectRect("price_t", 0).center()), QString("price_t"));
    }

    void objectAtPointerNamesObjectAndRow()
    {
        Grid g;
        QVERIFY(g.active);
        QCursor::setPos(g.dw->viewport()->mapToGlobal(g.dw->cellRect(2, "price").center()));
        // Some platforms do not let a program place the pointer. Reading the position back finds
        // that out, and the test is skipped instead of failing for a reason outside the grid.
        if (QCursor::pos() != g.dw->viewport()->mapToGlobal(g.dw->cellRect(2, "price").center()))
            QSKIP("the platform does not move the pointer");
        QCOMPARE(g.dw->objectAtPointer(), QString("price\t2"));
        QCursor::setPos(g.dw->viewport()->mapToGlobal(QPoint(10, 190)));
        QCOMPARE(g.dw->objectAtPointer(), QString());
    }

    void insertAndDeleteKeepSelectionOnTheirRows()
    {
        Grid g;
        QVERIFY(g.active);
        // The selection belongs to the row and not to its number: B2 goes from 2 to 3 when a row
        // is inserted above it and back to 2 when that row is deleted. getSelectedRow(0) searches
        // from the top, and insertRow(0) appends and returns the new row's number.
        g.dw->selectRow(2, true);
        QCOMPARE(g.dw->insertRow(1), 1);
        QCOMPARE(g.dw->rowCount(), 4);
        QVERIFY(g.dw->isSelected(3));
        QVERIFY(!g.dw->isSelected(2));
        QCOMPARE(g.dw->getSelectedRow(0), 3);
        QCOMPARE(g.dw->deleteRow(1), 1);
        QCOMPARE(g.dw->getSelectedRow(0), 2);
        QCOMPARE(g.dw->getItemString(2, "code"), QString("B2"));
        QCOMPARE(g.dw->insertRow(0), 4);
        QVERIFY(!g.dw->cellRect(4, "name").isEmpty());
    }

    // The editor of the current cell after the rows change around it: on
    // the row now current, with that row's value (or the pending text when
    // its row stayed), its protection, its place and the focus; typing goes
    // to that row. Row 3 (C3) protects its name.
    void editorFollowsRowChanges_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("readOnly");
        // The current row starts as row 2, with 改 typed but not accepted. An insert or delete
        // above it moves it to another number and gives up the pending text, so the editor shows
        // the stored 螺母 again. Changes below it made through the grid leave both the number and
        // the pending text.
        QTest::newRow("insert above") << "insert 1" << 3 << "螺母" << false << false;
        QTest::newRow("insert at the current row") << "insert 2" << 3 << "螺母" << false << false;
        QTest::newRow("insert below") << "insert 3" << 2 << "改" << true << false;
        QTest::newRow("append") << "insert 0" << 2 << "改" << true << false;
        QTest::newRow("delete above") << "delete 1" << 1 << "螺母" << false << false;
        QTest::newRow("delete the current row") << "delete 2" << 2 << "垫片" << false << true;
        QTest::newRow("delete below") << "delete 3" << 2 << "改" << true << false;
        // A discard on the data store keeps the current row's number instead of following the row.
        // With row 1 gone, number 2 is C3, whose name is protected, so the editor turns read-only.
        // Even a discard below gives up the pending text, unlike a delete below.
        QTest::newRow("discard above") << "discard 1" << 2 << "垫片" << false << true;
        QTest::newRow("discard the current row") << "discard 2" << 2 << "垫片" << false << true;
        QTest::newRow("discard below") << "discard 3" << 2 << "螺母" << false << false;
        // Discards row 3 and then row 2. Only one row is left, so the current number falls back
        // from 2 to 1.
        QTest::newRow("discard the last row") << "discard 3 2" << 1 << "螺丝" << false << false;
    }

    void editorFollowsRowChanges()
    {
        QFETCH(QString, op);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(bool, pending);
        QFETCH(bool, readOnly);
        Grid g;
        QVERIFY(g.active);
        // The value before ~t is the default and the expression after it is worked out for each
        // row: 1 protects the cell, 0 leaves it open. Only the row whose code is C3 is closed.
        QCOMPARE(g.dw->modify("name.protect=\"0~tif(code = 'C3', 1, 0)\""), QString());
        g.clickCell(2, "name");
        g.type("改");
        const QStringList words = op.split(u' ');
        // The numbers are applied one after another, each meaning the row as numbered after the
        // step before. Discards go to the data store directly, so the grid has to notice a change
        // that did not pass through its own methods.
        for (const QString& n : words.mid(1)) {
            if (words.first() == "insert")
                QVERIFY(g.dw->insertRow(n.toInt()) > 0);
            else if (words.first() == "delete")
                QCOMPARE(g.dw->deleteRow(n.toInt()), 1);
            else
                QCOMPARE(g.dw->dataStore().rowsDiscard(n.toInt(), n.toInt(), rt::Buffer::Primary), 1);
        }
        QCOMPARE(g.dw->getRow(), row);
        QVERIFY(g.dw->cellEditor());
        QCOMPARE(g.dw->getText(), text);
        QCOMPARE(g.dw->hasPendingEdit(), pending);
        QCOMPARE(qobject_cast<QLineEdit*>(g.input())->isReadOnly(), readOnly);
        QVERIFY(g.dw->cellEditor()->isVisible());
        QCOMPARE(g.dw->cellEditor()->geometry(), g.dw->cellRect(row, "name"));
        QVERIFY(g.input()->hasFocus());
        if (readOnly)
            return;
        g.type("新");
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.dw->getItemString(row, "name"), QString("新"));
    }

    void resetAndEmptyGridLeaveNoEditor()
    {
        Grid g;
        QVERIFY(g.active);
        g.clickCell(2, "name");
        g.dw->reset();
        QCOMPARE(g.dw->rowCount(), 0);
        QVERIFY(!g.dw->cellEditor());
        QCOMPARE(g.dw->verticalScrollBar()->maximum(), 0);
        // The first row inserted into the empty grid is not current until set.
        QCOMPARE(g.dw->insertRow(0), 1);
        // The column is still name, as before the reset, so the new editor is expected on the name
        // cell. Discarding this only row then leaves the current row at 0, with the editor either
        // gone or hidden.
        QCOMPARE(g.dw->setRow(1), 1);
        QVERIFY(g.dw->cellEditor());
        QCOMPARE(g.dw->cellEditor()->geometry(), g.dw->cellRect(1, "name"));
        QCOMPARE(g.dw->dataStore().rowsDiscard(1, 1, rt::Buffer::Primary), 1);
        QCOMPARE(g.dw->getRow(), 0);
        QVERIFY(!g.dw->cellEditor() || !g.dw->cellEditor()->isVisibleTo(g.dw));
    }

    // Many rows inserted and discarded above the current one, on a shown and
    // on a hidden grid: once shown and the events run, the scroll range
    // covers the rows and the editor stands on its cell.
    void longRunsOfRowChangesEndPlaced_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden") << true;
    }

    void longRunsOfRowChangesEndPlaced()
    {
        QFETCH(bool, hidden);
        Grid g;
        QVERIFY(g.active);
        g.clickCell(2, "name");
        if (hidden)
            g.dw->hide();
        // Worked through: 40 inserts at the top move the current row from 2 to 42 of 43. Ten
        // discards at the top then keep that number until the rows run short, and at 33 rows it
        // has come down to 33. C3 was row 3, became 43 and ends as 33, so the editor shows 垫片.
        for (int i = 0; i < 40; ++i)
            g.dw->insertRow(1);
        for (int i = 0; i < 10; ++i)
            g.dw->dataStore().rowsDiscard(1, 1, rt::Buffer::Primary);
        QCOMPARE(g.dw->rowCount(), 33);
        if (hidden) {
            QCoreApplication::processEvents();
            // isVisibleTo(g.dw) is used because isVisible() is false for any child of a hidden
            // widget and would say nothing about the editor itself.
            QVERIFY(!g.dw->cellEditor()->isVisibleTo(g.dw));
            g.dw->show();
        }
        QCoreApplication::processEvents();
        QVERIFY(g.dw->verticalScrollBar()->maximum() > 0);
        // Inserts above move the current row with its row, discards keep
        // its number: it ends on the last row.
        const int row = g.dw->getRow();
        QCOMPARE(row, 33);
        QCOMPARE(g.dw->getText(), QString("垫片"));
        QVERIFY(!g.dw->cellEditor()->isVisibleTo(g.dw)); // below the rows in view
        QCOMPARE(g.dw->scrollToRow(row), 1);
        QCOMPARE(g.dw->cellEditor()->geometry(), g.dw->cellRect(row, "name"));
        QVERIFY(g.dw->cellEditor()->isVisibleTo(g.dw));
        // Scrolled out of view, the editor goes; back in view, it returns.
        QCOMPARE(g.dw->scrollToRow(1), 1);
        QVERIFY(!g.dw->cellEditor()->isVisibleTo(g.dw));
        QCOMPARE(g.dw->scrollToRow(row), 1);
        QCOMPARE(g.dw->cellEditor()->geometry(), g.dw->cellRect(row, "name"));
        QVERIFY(g.dw->cellEditor()->isVisibleTo(g.dw));
    }

    // The editor's text may wait while rows change under it. Whoever comes
    // to the line itself, without asking the grid, finds the current row's
    // text: once the events run, when it is painted, when a key is typed.
    void editorTextCaughtUpWithoutAsking_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("events run") << "events";
        QTest::newRow("painted") << "paint";
        QTest::newRow("typed into") << "key";
    }

    void editorTextCaughtUpWithoutAsking()
    {
        QFETCH(QString, way);
        Grid g;
        QVERIFY(g.active);
        g.clickCell(2, "name");
        // The line edit is kept and read directly throughout. Reading through getText() would be
        // asking the grid, which is just what this test has to avoid.
        auto* line = qobject_cast<QLineEdit*>(g.input());
        QVERIFY(line);
        QCOMPARE(line->text(), QString("螺母"));
        // A discard above keeps the current row's number: row 2 is C3 now.
        QCOMPARE(g.dw->dataStore().rowsDiscard(1, 1, rt::Buffer::Primary), 1);
        QCOMPARE(g.dw->getRow(), 2);
        if (way == "events") {
            QCoreApplication::processEvents();
            QCOMPARE(line->text(), QString("垫片"));
        } else if (way == "paint") {
            const QImage shot = g.dw->grab().toImage();
            QVERIFY(!shot.isNull());
            QCOMPARE(line->text(), QString("垫片"));
        } else {
            // End is the first key to reach the line after the rows changed, so the text must be
            // brought up to date before that key is handled. Then 9 follows the current row's 垫片;
            // a late update would show 螺母9 or lose the 9.
            QTest::keyClick(line, Qt::Key_End);
            QTest::keyClicks(line, "9");
            QCOMPARE(line->text(), QString("垫片9"));
            QTest::keyClick(line, Qt::Key_Tab);
            QCOMPARE(g.dw->getItemString(2, "name"), QString("垫片9"));
        }
        QCOMPARE(g.dw->getItemString(1, "name"), QString("螺母"));
    }

    void freeFormPictureAndClickedText()
    {
        // One solid colour saved as PNG, which is lossless, so scaling the picture to its box
        // leaves the middle pixel exactly as filled.
        QImage pic(40, 40, QImage::Format_RGB32);
        pic.fill(QColor(200, 0, 0));
        const QString file = m_dir.filePath("desk1.png");
        QVERIFY(pic.save(file));
        const QString layout = QString(R"(release 1;
rizazarori(units=0 processing=0 color=16777215)
header(height=0)
detail(height=600)
summary(height=0)
footer(height=0)
table(column=(type=char(10) name=dummy dbname="dummy"))
bitmap(name=p_1 band=detail filename="%1" x="265" y="80" height="224" width="274" border="0" tag="w_log")
text(name=t_1 band=detail text="日志" tag="w_log" alignment="2" border="0" color="0" x="165" y="340" height="140" width="466" font.face="幼圆" font.height="-12")
)")
                                   .arg(file);
        Grid g(layout, false);
        QVERIFY(g.active);
        g.dw->insertRow(0);
        const QRect t = g.dw->objectRect("t_1", 1);
        QVERIFY(!t.isEmpty());
        g.click(t.center());
        g.click(g.dw->objectRect("p_1", 1).center());
        // This point is to the right of the text and above the picture: inside the form but on
        // neither object, so clicked is raised with an empty name.
        g.click(QPoint(t.right() + 30, 10));
        const QList<Call> clicked = g.of("clicked");
        QCOMPARE(clicked.size(), 3);
        QCOMPARE(clicked.at(0).args.value(3).toString(), QString("t_1"));
        QCOMPARE(clicked.at(0).args.value(2).toLong(), 1);
        QCOMPARE(clicked.at(1).args.value(3).toString(), QString("p_1"));
        QCOMPARE(clicked.at(2).args.value(3).toString(), QString());
        QCOMPARE(g.dw->describe(clicked.at(0).args.value(3).toString() + ".tag"), QString("w_log"));
        const QImage shot = g.dw->grab().toImage();
        shot.save("/tmp/dw_desk.png");
        QCOMPARE(shot.pixelColor(g.dw->objectRect("p_1", 1).center()), QColor(200, 0, 0));
    }

    void dropDownDataWindowStoresDataShowsDisplay()
    {
        // The drop-down refers to its list by name, so the layout is registered before modify()
        // sets that name. The registry belongs to the process, and the entry stays after this
        // test.
        QVERIFY(rt::LayoutRegistry::instance().registerLayout("d_kind_list", QString::fromUtf8(kKindsLayout)));
        Grid g;
        QVERIFY(g.active);
        QCOMPARE(g.dw->modify("kind.dddw.name=d_kind_list kind.dddw.displaycolumn=kname kind.dddw.datacolumn=kcode"),
                 QString());
        g.clickCell(2, "kind");
        auto* combo = qobject_cast<QComboBox*>(g.input());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        // The text 批发价 comes from the list layout, while the grid's own values attribute would
        // show 批发 for the same W. That tells the two sources apart.
        QCOMPARE(g.dw->getText(), QString("批发价"));
        combo->setCurrentIndex(0);
        Q_EMIT combo->activated(0);
        QCOMPARE(g.dw->getItemString(2, "kind"), QString("R"));
        QCOMPARE(args(g.of("itemchanged").value(0)), QString("2|kind|R"));
    }

    void radioButtonsPickAValue()
    {
        Grid g;
        QVERIFY(g.active);
        // Turns the drop-down list into two columns of buttons and doubles the cell's width to
        // make room for them. The buttons come in the order of the values list, so the first is R
        // and the second W.
        QCOMPARE(g.dw->modify("kind.radiobuttons.columns=2 kind.width=600"), QString());
        g.clickCell(1, "kind");
        const QList<QRadioButton*> radios = g.dw->cellEditor()->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        QVERIFY(radios.at(0)->isChecked()); // R
        radios.at(1)->click();
        QCOMPARE(g.dw->getItemString(1, "kind"), QString("W"));
    }

    void protectAndTabSequenceDecideWhatIsEditable()
    {
        Grid g;
        QVERIFY(g.active);
        // Two different locks. A tab sequence of 0 takes qty out of reach, for setColumn() as well
        // as for Tab. Protection, worked out per row, still lets the cell become current but takes
        // no typing, so the name on row 2 refuses what the name on row 1 accepts.
        QCOMPARE(g.dw->modify("qty.tabsequence=0 name.protect=\"0~tif(code = 'B2', 1, 0)\""), QString());
        QCOMPARE(g.dw->setColumn("qty"), -1);
        g.clickCell(1, "name");
        QTest::keyClick(g.input(), Qt::Key_Tab);
        QCOMPARE(g.dw->getColumnName(), QString("kind")); // qty is skipped
        g.clickCell(2, "name");
        QCOMPARE(g.dw->getColumnName(), QString("name"));
        g.type("改");
        QCOMPARE(g.dw->getText(), QString("螺母")); // protected on this row
        g.clickCell(1, "name");
        g.type("改");
        QCOMPARE(g.dw->getText(), QString("改"));
    }

    void readOnlyWindowShowsButTakesNoTyping()
    {
        Grid g;
        QVERIFY(g.active);
        // Set on the whole grid and switched while it runs. Rows and cells can still be reached,
        // but typing changes neither the editor's text nor the item. Once it is set back to no, a
        // cell entered again takes typing.
        QCOMPARE(g.dw->modify("rizazarori.readonly=yes"), QString());
        g.clickCell(1, "name");
        g.type("改");
        QCOMPARE(g.dw->getText(), g.dw->getItemString(1, "name"));
        g.clickCell(2, "name"); // the rows are still reached
        QCOMPARE(g.dw->getRow(), 2);
        g.type("改");
        QCOMPARE(g.dw->getItemString(2, "name"), QString("螺母"));
        QCOMPARE(g.dw->modify("rizazarori.readonly=no"), QString());
        g.clickCell(1, "name");
        g.type("改");
        QCOMPARE(g.dw->getText(), QString("改"));
    }

    void focusEventsOnEnteringAndLeaving()
    {
        Grid g;
        auto* other = new QLineEdit(g.window.client());
        other->setGeometry(0, 205, 100, 20);
        other->show();
        QVERIFY(g.active);
        g.record("getfocus");
        g.record("losefocus");
        // The fixture gives the grid the focus, so it is moved away and the calls are cleared
        // before counting; the click is then a real entry from outside. Tab afterwards moves from
        // one cell's input to the next, which must not count as leaving the grid.
        other->setFocus();
        QCoreApplication::processEvents();
        g.calls.clear();
        g.clickCell(1, "name");
        QCOMPARE(g.of("getfocus").size(), 1);
        QTest::keyClick(g.input(), Qt::Key_Tab); // moving inside the grid is no focus change
        QCOMPARE(g.of("losefocus").size(), 0);
        other->setFocus();
        QCOMPARE(g.of("losefocus").size(), 1);
        QCOMPARE(g.of("getfocus").size(), 1);
    }

    void databaseErrorRaisesDbError_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("messages");
        QTest::newRow("1: no message") << 1 << 0;
        QTest::newRow("0: the engine's message") << 0 << 1;
    }
    void databaseErrorRaisesDbError()
    {
        QFETCH(int, result);
        QFETCH(int, messages);
        const QString db = m_dir.filePath("empty.db");
        const QString script = m_dir.filePath("empty.sql");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The database holds only another table, so the layout's SELECT from t_line fails in
            // the engine when retrieve() runs.
            f.write("CREATE TABLE t_other(x TEXT);\n");
        }
        // Both data rows use the same file names, so the database left by the first is removed and
        // the second begins with a new one.
        QFile::remove(db);
        QString error;
        QVERIFY2(rt::createDatabase(db, {script}, &error), qPrintable(error));
        rt::Transaction t;
        QCOMPARE(t.connect(db), 0);
        Grid g(QString::fromUtf8(kGrid), false);
        QVERIFY(g.active);
        g.record("dberror", Value(result));
        g.dw->setTransObject(t);
        // A failed retrieve returns -1 and raises dberror once, with a non-empty text as its
        // second argument; retrieveend is not raised. An answer of 1 from dberror suppresses the
        // message, and 0 shows it.
        QCOMPARE(g.dw->retrieve(), -1);
        QCOMPARE(g.of("dberror").size(), 1);
        QVERIFY(!g.of("dberror").first().args.value(1).toString().isEmpty());
        QCOMPARE(g.of("retrieveend").size(), 0);
        QCOMPARE(int(g.dialogs.messages().shown().size()), messages);
    }

    void runtimeErrorInAnEventStopsThatEventOnly()
    {
        Grid g;
        QVERIFY(g.active);
        // The exception thrown by the handler is caught by the runtime and counted, so it does not
        // travel up through Qt's event delivery. The click goes on as if the handler had given no
        // answer, and row 2 becomes current.
        g.dw->on("clicked", [](const QList<Value>&) -> Value { throw rt::RuntimeError("boom"); });
        const int before = rt::runtimeErrorCount();
        g.clickCell(2, "name");
        QCOMPARE(rt::runtimeErrorCount(), before + 1);
        QCOMPARE(g.dw->getRow(), 2); // the grid goes on with its own handling
    }
};

// The application object must exist before any widget is made and must outlive them, so it is
// created first and destroyed last. qExec() returns the number of failed checks, which makes the
// exit code 0 only when everything passed.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestDataWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_datawindow.moc"
