// Adding objects, columns and group levels to the designer's document, and
// the property window's model: its modes, rows per kind, the change it
// hands back and its command, applied as one step; the expression builder's
// functions and caret.

#include "designer/model/add_object.h"
#include "designer/model/document.h"
#include "designer/model/interaction.h"
#include "designer/model/properties.h"
#include "designer/model/script.h"

#include <QtTest>

using namespace designer;

namespace {

// Columns of every type the totals tell apart; header 100, detail 80.
const char* kBase = R"dw(release 1;
rizazarori(units=0 processing=0 color=1073741824)
header(height=100 color="536870912")
detail(height=80 color="16777215")
summary(height=40 color="536870912")
footer(height=50 color="536870912")
table(column=(type=char(20) name=billno dbname="t.BillNO")
 column=(type=decimal(2) name=amount dbname="t.Amount")
 column=(type=long name=qty dbname="t.Qty")
 column=(type=int name=lines dbname="t.Lines")
 column=(type=real name=rate dbname="t.Rate")
 column=(type=datetime name=billdate dbname="t.BillDate")
 column=(type=number name=price dbname="t.Price")
 column=(type=char(10) name=unit dbname="t.Unit")
 retrieve="SELECT BillNO, Amount, Qty, Lines, Rate, BillDate, Price, Unit FROM t")
text(name=t_title visible="1" band=header alignment="2" text="送货单" border="0" color="0" x="40" y="20" height="60" width="400")
column(name=billno visible="1" band=detail id=1 x="10" y="8" height="64" width="300")
column(name=amount visible="1" band=detail id=2 x="320" y="8" height="64" width="200" format="#,##0.00")
column(name=qty visible="1" band=detail id=3 x="530" y="8" height="64" width="100")
column(name=lines visible="1" band=detail id=4 x="640" y="8" height="64" width="100")
column(name=rate visible="1" band=detail id=5 x="750" y="8" height="64" width="100")
column(name=billdate visible="1" band=detail id=6 x="860" y="8" height="64" width="100")
column(name=price visible="1" band=detail id=7 x="970" y="8" height="64" width="100")
line(name=l_1 visible="1" band=detail x1="0" y1="76" x2="600" y2="76" pen.width="4")
compute(name=c_total visible="1" band=summary expression="sum(amount for all)" x="320" y="4" height="30" width="200")
rectangle(name=r_1 visible="1" band=footer x="10" y="4" height="40" width="200" brush.color="255")
barcode(name=bc_1 visible="1" band=footer value="6901234567892" barcodetype="1" x="300" y="4" height="40" width="300")
)dw";

// Parses the given layout text into a fresh Document, or kBase when none is given, so one test's
// edits cannot reach another. Takes the text as an argument by const reference and returns the
// Document by value.
Document loaded(const QString& text = QString::fromUtf8(kBase))
{
    Document d;
    QString err;
    // qFatal aborts the whole run instead of failing one test: with a fixture that does not parse,
    // no later result would mean anything.
    if (!d.load(text, &err))
        qFatal("fixture does not parse: %s", qPrintable(err));
    return d;
}

// Draws from a fixed list, then counts on.
std::function<int()> draws(QList<int> list)
{
    // The state lives behind shared pointers because std::function copies its target. A copy
    // passed to addObject goes on from where the last one stopped instead of starting the list
    // again. With {7, 7, 9} the calls give 7, 7, 9, then 101, 102 and so on; with an empty list
    // the first is 101.
    auto rest = std::make_shared<QList<int>>(std::move(list));
    auto next = std::make_shared<int>(100);
    return [rest, next] { return rest->isEmpty() ? ++*next : rest->takeFirst(); };
}

// The detail band's top on the page: header 100 and its bar.
constexpr int DetailTop = 160;

} // namespace

// Qt Test runs a slot such as totals() once for each row that totals_data() adds. A row's values
// must be streamed in the order of the addColumn calls, and QFETCH finds them by column name and
// exact type. The tests share kBase and the helpers above but no Document, so each can be run
// alone or in a different order.
class TestDesignAdd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each kind's statement, piece by piece as the layout text has it.
    void statements_data()
    {
        // The expected statements are compared character for character, so the doubled blanks, the
        // order of the attributes and the blank that ends the text statement all count. Tidying
        // the spacing here makes the comparison fail.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("statement");
        QTest::newRow("text")
            << "text"
            << "create text(name=n visible='1' band=detail font.charset='134' font.face='宋体' "
               "font.family='0' font.height='-9' font.pitch='2' font.weight='400' background.mode='2' "
               "background.color='16777215' color='0' alignment='0' border='0' x='100' y='200' "
               "height='80' width='300' text='文本' moveable=1 resizeable=1 ) ";
        QTest::newRow("button") << "button"
                                << "create button(name=n band=detail text='按钮' filename='' action='0' border='1' "
                                   "color='0' x='100' y='200' height='100' width='300' vtextalign='0' htextalign='0'  "
                                   "font.face='宋体' font.height='-9' font.weight='400' font.family='0' font.pitch='2' "
                                   "font.charset='134' background.mode='2' background.color='12632256' moveable=1 "
                                   "resizeable=1 )";
        QTest::newRow("compute")
            << "compute"
            << "create compute(name=n band=detail alignment='0' expression='' border='0' color='0' "
               "x='100' y='200' height='80' width='300' format='[general]' font.face='宋体' "
               "font.height='-9' font.weight='400'  font.family='0' font.pitch='2' "
               "font.charset='134' background.mode='1' background.color='553648127' moveable=1 "
               "resizeable=1 )";
        QTest::newRow("bitmap") << "bitmap"
                                << "create bitmap(name=n band=detail filename='' x='100' y='200' height='80' "
                                   "width='300' border='0' moveable=1 resizeable=1 )";
        QTest::newRow("groupbox") << "groupbox"
                                  << "create groupbox(name=n band=detail text='none' border='2' color='0' x='100' "
                                     "y='200' height='80' width='300' font.face='宋体' font.height='-9' "
                                     "font.weight='400'  font.family='0' font.pitch='2' font.charset='134' "
                                     "background.mode='2' background.color='126322561' moveable=1 resizeable=1 )";
        // Starts with the apostrophe that closes y2, which is why the three line rows below stop
        // right after the digits of y2.
        const QString lineTail = QStringLiteral(
            "' pen.style='0' pen.width='5' pen.color='0' background.mode='2' background.color='12632256' )");
        // Horizontal: y2 stays at 200 and x2 is 100 + 500 = 600.
        QTest::newRow("lineh") << "lineh"
                               << "create line(name=n band=detail x1='100' y1='200' x2='600' y2='200" + lineTail;
        // Vertical: x2 stays at 100 and y2 is 200 + 300 = 500.
        QTest::newRow("linev") << "linev"
                               << "create line(name=n band=detail x1='100' y1='200' x2='100' y2='500" + lineTail;
        // Slanting: x2 is 100 + 300 = 400 and y2 is 200 + 250 = 450. The three kinds differ in
        // their end point alone; the statement made is a plain line each time.
        QTest::newRow("linex") << "linex"
                               << "create line(name=n band=detail x1='100' y1='200' x2='400' y2='450" + lineTail;
        // Its height is 250, where the rectangle kinds below have 80, and its background colour
        // differs from theirs too.
        QTest::newRow("ellipse") << "ellipse"
                                 << "create ellipse(name=n band=detail x='100' y='200' height='250' width='300' "
                                    "brush.hatch='6' brush.color='16777215' pen.style='0' pen.width='5' pen.color='0' "
                                    "background.mode='2' background.color='0' moveable=1 resizeable=1 )";
        QTest::newRow("rectangle") << "rectangle"
                                   << "create rectangle(name=n band=detail x='100' y='200' height='80' width='300' "
                                      "brush.hatch='6' brush.color='16777215' pen.style='0' pen.width='5' "
                                      "pen.color='0' background.mode='2' background.color='16777215' moveable=1 "
                                      "resizeable=1 )";
        QTest::newRow("roundrectangle")
            << "roundrectangle"
            << "create roundrectangle(name=n band=detail ellipseheight='36' ellipsewidth='41' x='100' y='200' "
               "height='80' width='300' brush.hatch='6' brush.color='16777215' pen.style='0' pen.width='5' "
               "pen.color='0'  background.mode='2' background.color='16777215' moveable=1 resizeable=1 )";
        // A page number is a compute with a ready expression. That expression holds apostrophes
        // round its words, so it is the one value here put in double quotes; in single quotes it
        // would end at its first apostrophe.
        QTest::newRow("page") << "page"
                              << "create compute(name=n band=detail alignment='0' expression=\"'共 ' + pageCount() + "
                                 "' 页 第 ' + page() + ' 页'\" border='0' color='0' x='100' y='200' height='80' "
                                 "width='300' format='[general]' font.face='宋体' font.height='-9' font.weight='400'  "
                                 "font.family='0' font.pitch='2' font.charset='134' background.mode='1' "
                                 "background.color='553648127' moveable=1 resizeable=1 )";
        // Also a compute, but with its own date format in place of the '[general]' that the other
        // compute rows carry.
        QTest::newRow("date") << "date"
                              << "create compute(name=n band=detail alignment='0' expression='today()' border='0' "
                                 "color='0' x='100' y='200' height='80' width='300' format='YYYY年M月D日'  "
                                 "font.face='宋体' font.height='-9' font.weight='400' font.family='0' font.pitch='2' "
                                 "font.charset='134' background.mode='1' background.color='553648127' moveable=1 "
                                 "resizeable=1 )";
        // The one row whose statement uses the column passed as the last argument: amount ends up
        // inside sum(... for all).
        QTest::newRow("sum") << "sum"
                             << "create compute(name=n band=detail alignment='0' expression='sum(amount for all)' "
                                "border='0' color='0' x='100' y='200' height='80' width='300' format='[general]' "
                                "font.face='宋体' font.height='-9' font.weight='400'  font.family='0' font.pitch='2' "
                                "font.charset='134' background.mode='1' background.color='553648127' moveable=1 "
                                "resizeable=1 )";
    }
    void statements()
    {
        QFETCH(QString, kind);
        QFETCH(QString, statement);
        // Every row passes the same name, position, band and column, so what differs between the
        // statements comes from the kind. Kinds that need no column leave "amount" out of their
        // text.
        const QString made =
            createStatement(kind, QStringLiteral("n"), 100, 200, QStringLiteral("detail"), QStringLiteral("amount"));
        QCOMPARE(made, statement);
        // The layout takes each as it stands.
        Document d = loaded();
        // An exact match alone would not show that the text can be parsed, so the statement is
        // also run on a loaded layout, where the name n is still free.
        QVERIFY2(d.apply(Step::modify(made)), qPrintable(made));
        QVERIFY(d.layout().object(u"n"));
    }
    void columnStatement()
    {
        // The designer:: is needed: inside this member function the bare name would find the test
        // slot itself, which hides the namespace function.
        QCOMPARE(designer::columnStatement(3, QStringLiteral("qty"), 400, 200),
                 QStringLiteral("create column(band=detail id=3 alignment='1' tabsequence=0 border='5' color='0' "
                                "x='400' y='200' height='80' width='300' format='[general]'  name=qty edit.limit=0 "
                                "edit.case=any edit.autoselect=yes edit.autohscroll=yes  font.face='Arial' "
                                "font.height='-9' font.weight='400'  font.family='2' font.pitch='2' font.charset='0' "
                                "background.mode='1' background.color='536870912' moveable=1 resizeable=1 ) "));
    }

    // A name no object or column bears: drawn again while taken.
    void names()
    {
        Document d = loaded();
        // The three line kinds share one word for their names, so a lineh and a linex compete for
        // the same numbers, as the next two adds show.
        QCOMPARE(nameWord(QStringLiteral("linev")), QStringLiteral("line"));
        QCOMPARE(d.addObject(QStringLiteral("linex"), {10, 10}, draws({7})), QStringLiteral("line_7"));
        // 7 is taken now: the same draw again gives the next.
        QCOMPARE(d.addObject(QStringLiteral("lineh"), {10, 10}, draws({7, 7, 9})), QStringLiteral("line_9"));
        // Asks for a name without adding an object, so the layout stays as it was and the draw of
        // 1 is taken at once.
        QCOMPARE(freeName(d.layout(), QStringLiteral("text"), draws({1})), QStringLiteral("text_1"));
        // A column's own name when free, else numbered.
        QCOMPARE(freeColumnName(d.layout(), QStringLiteral("unit"), draws({4})), QStringLiteral("unit"));
        // amount is already the name of an object in the detail band, so the drawn number is
        // appended. unit above is a table column that no object shows, and its draw of 4 goes
        // unused.
        QCOMPARE(freeColumnName(d.layout(), QStringLiteral("amount"), draws({4})), QStringLiteral("amount_4"));
    }

    // The press lands where the page shows it: scroll offsets added, band
    // and y inside it from the bars.
    void placedWhereClicked()
    {
        Document d = loaded();
        Interaction in(d);
        QString placed;
        // Stands in for the window: a press with a kind pending calls back with the page point.
        // The kind has to be read by addObject before pendingAdd is cleared, and clearing it is
        // what lets the second press below select instead of place.
        in.placeObject = [&](QPoint p) {
            placed = d.addObject(in.pendingAdd, p, draws({5}));
            in.pendingAdd.clear();
        };
        in.pendingAdd = QStringLiteral("text");
        // The point (10, 20) plus the scroll offsets (100, 170) gives (110, 190) on the page. The
        // detail band starts at 160, so the object is stored with x 110 and y 190 - 160 = 30.
        const QPoint page = Interaction::toPage(QPoint(10, 20), QPoint(100, DetailTop + 10), false);
        in.press(page, false);
        QCOMPARE(placed, QStringLiteral("text_5"));
        QCOMPARE(d.layout().describe(QStringLiteral("text_5.band")), QStringLiteral("detail"));
        QCOMPARE(d.layout().describe(QStringLiteral("text_5.x")), QStringLiteral("110"));
        QCOMPARE(d.layout().describe(QStringLiteral("text_5.y")), QStringLiteral("30"));
        QCOMPARE(d.selection(), QStringList{"text_5"});
        // The undo label ends in the drawn name, so it can be checked only after the name is
        // settled.
        QCOMPARE(d.lastUndoAction(), QStringLiteral("创建文本对象text_5"));
        // The next press is an ordinary one.
        in.press(QPoint(45, 45), false);
        QCOMPARE(d.selection(), QStringList{"t_title"});
    }

    // A total needs exactly one selected column of a numeric type.
    void totals_data()
    {
        // An empty expression in a row means that the add must be refused; totals() branches on
        // it.
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expression");
        QTest::newRow("decimal(2)") << QStringList{"amount"} << "sum"
                                    << "sum(amount for all)";
        QTest::newRow("long") << QStringList{"qty"} << "avg"
                              << "avg(qty for all)";
        QTest::newRow("int") << QStringList{"lines"} << "count"
                             << "count(lines for all)";
        QTest::newRow("real") << QStringList{"rate"} << "sum"
                              << "sum(rate for all)";
        // Refused although counting would not need numbers: the type test applies to count just as
        // to sum and avg.
        QTest::newRow("char(20)") << QStringList{"billno"} << "count"
                                  << "";
        QTest::newRow("datetime") << QStringList{"billdate"} << "sum"
                                  << "";
        // A column declared as number is refused as well, so the accepted types are those of the
        // four rows at the top and not whatever sounds numeric.
        QTest::newRow("number") << QStringList{"price"} << "sum"
                                << "";
        QTest::newRow("no selection") << QStringList{} << "sum"
                                      << "";
        // Both columns would do on their own; it is the count of two that rules them out.
        QTest::newRow("two selected") << QStringList{"amount", "qty"} << "sum"
                                      << "";
        // c_total shows a number, but it is a compute object and not a table column, so there is
        // no column to total.
        QTest::newRow("a computed field") << QStringList{"c_total"} << "sum"
                                          << "";
    }
    void totals()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, kind);
        QFETCH(QString, expression);
        Document d = loaded();
        // The column to total is taken from the selection, so this has to come before addObject;
        // the kind and the point say nothing about it.
        d.setSelection(selection);
        const QString before = d.layout().syntax();
        const QString name = d.addObject(kind, {50, DetailTop + 20}, draws({3}));
        // A refusal has to leave no trace: no name returned, the same syntax, no undo record, and
        // the selection still as the user had it.
        if (expression.isEmpty()) {
            QCOMPARE(name, QString());
            QCOMPARE(d.layout().syntax(), before);
            QVERIFY(d.undoRecord().isEmpty());
            QCOMPARE(d.selection(), selection);
        } else {
            // On success the selected column's name has gone into the expression, and the undo
            // label has wording of its own for totals.
            QCOMPARE(d.layout().describe(name + QStringLiteral(".expression")), expression);
            QCOMPARE(d.lastUndoAction(), QStringLiteral("创建累计值对象") + name);
        }
    }

    // Columns a (3) and b (5) at (100, 200) of the page: a row from 400.
    void columns()
    {
        Document d = loaded();
        // The pairs are column name and id. The row starts 300 to the right of the point, at 100 +
        // 300 = 400, and the second column follows one width of 300 later, at 700. The page y of
        // 200 becomes 200 - 160 = 40 inside the detail band.
        const QStringList names = d.addColumns({{QStringLiteral("qty"), 3}, {QStringLiteral("rate"), 5}},
                                               {100, DetailTop + 40}, draws({8, 9}));
        // qty takes the 8 and rate the 9: names are drawn in the order of the list.
        QCOMPARE(names, (QStringList{"qty_8", "rate_9"})); // both shown already
        QCOMPARE(d.layout().describe("qty_8.x"), QStringLiteral("400"));
        QCOMPARE(d.layout().describe("rate_9.x"), QStringLiteral("700"));
        QCOMPARE(d.layout().describe("rate_9.y"), QStringLiteral("40"));
        QCOMPARE(d.layout().describe("rate_9.width"), QStringLiteral("300"));
        QCOMPARE(d.selection(), names);
        // Each column is its own undo record, in the order added, and the inverse names the object
        // as it was finally called. One undo therefore takes back rate_9 and leaves qty_8.
        QCOMPARE(d.undoRecord().size(), 2);
        QCOMPARE(d.undoRecord()[0].action, QStringLiteral("创建数据列对象qty_8"));
        QCOMPARE(d.undoRecord()[1].inverse.command, QStringLiteral("destroy rate_9"));
        // A column not on the page keeps its name; none chosen empties the selection.
        QCOMPARE(d.addColumns({{QStringLiteral("unit"), 8}}, {0, 0}, draws({})), QStringList{"unit"});
        // An empty choice is no error. It returns no names, yet it still drops the selection left
        // by the add before it.
        QCOMPARE(d.addColumns({}, {0, 0}, draws({})), QStringList{});
        QVERIFY(d.selection().isEmpty());
    }

    // A refused statement records nothing.
    void refusedAddRecordsNothing()
    {
        Document d = loaded();
        QStringList shown;
        // Collects the titles of refusals in place of a message box. The lambda refers to the
        // local list, so the list has to live as long as the document can refuse something.
        d.setRefusalHandler([&](const QString& title, const QString&) { shown << title; });
        // The checker answers with a message to refuse an expression and with an empty string to
        // accept it. A date object's expression is today(), so it is turned down here.
        d.setExpressionChecker(
            [](const QString& e) { return e.contains(u"today") ? QStringLiteral("no") : QString(); });
        const QString before = d.layout().syntax();
        QCOMPARE(d.addObject(QStringLiteral("date"), {0, 0}, draws({2})), QString());
        // The title already carries date_2: the name is drawn before the statement is tried, so a
        // refused add still uses up a number.
        QCOMPARE(shown, QStringList{"新建对象date_2"});
        QCOMPARE(d.layout().syntax(), before);
        QVERIFY(d.undoRecord().isEmpty());
    }

    // Every kind added, then undone one by one: the text as it started.
    void undoAllReturnsTheStart()
    {
        Document d = loaded();
        const QString start = d.layout().syntax();
        // One source for all the adds below. Its copies share their count, so the numbers run on
        // from 101 instead of starting again for each object.
        auto random = draws({});
        for (const QString& kind : {"text", "button", "groupbox", "lineh", "linev", "linex", "ellipse", "rectangle",
                                    "roundrectangle", "page", "date"})
            QVERIFY2(!d.addObject(kind, {20, 30}, random).isEmpty(), qPrintable(kind));
        // Each add selects what it made, so the last date object is selected at this point. The
        // sum needs amount selected instead, or it would be refused.
        d.select(QStringLiteral("amount"));
        QVERIFY(!d.addObject(QStringLiteral("sum"), {20, 400}, random).isEmpty());
        d.addColumns({{QStringLiteral("unit"), 8}, {QStringLiteral("qty"), 3}}, {20, 200}, random);
        // Adds a compute from two pieces, the create statement and an assignment that fills in its
        // expression. The name compute_1 cannot meet a drawn one, since those start at 101.
        QVERIFY(d.addCompleted(createStatement("compute", "compute_1", 5, 5), "compute_1.expression=\"1+1\"",
                               "compute_1", "compute_1", undoLabel("compute")));
        // 11 kinds, 1 sum, 2 columns and 1 completed compute make 15. The compute counts once
        // although it came in two pieces, so a single undo removes it whole.
        QCOMPARE(d.undoRecord().size(), 15);
        // undo() returns false once nothing is left, which ends the loop.
        while (d.undo()) {}
        // Compares the whole text, so an attribute left behind or a changed order would show as
        // well as a leftover object.
        QCOMPARE(d.layout().syntax(), start);
    }

    // Groups through the document: the page's bars follow; not undone.
    void groups()
    {
        Document d = loaded();
        // addGroup returns the new level, counted from 1; 0 stands for a refusal, as further down.
        QCOMPARE(d.addGroup({QStringLiteral("unit")}), 1);
        // The four bands of the fixture plus a header and a trailer for the group. The list runs
        // down the page: header, group header, detail, group trailer, summary, footer.
        QCOMPARE(d.bands().size(), 6);
        QCOMPARE(d.bands()[1].bname, QStringLiteral("sz__bandheader_1"));
        QCOMPARE(d.bands()[1].bcname, QStringLiteral("↑1:分组之组头区 \"unit\"↑"));
        QCOMPARE(d.bands()[1].bbpos, d.bands()[0].bbpos + BarHeight); // no height of its own
        // A second group goes inside the first, which moves the indexes: 0 header, 1 and 2 the
        // group headers, 3 detail, 4 trailer of level 2, 5 trailer of level 1, then summary and
        // footer.
        QCOMPARE(d.addGroup({QStringLiteral("billno")}), 2);
        // Level 2's header right under level 1's, its trailer right under the detail.
        QCOMPARE(d.bands()[2].bname, QStringLiteral("sz__bandheader_2"));
        QCOMPARE(d.bands()[4].bname, QStringLiteral("sz__bandtrailer_2"));
        QCOMPARE(d.bands()[4].bbpos, d.bands()[3].bbpos + BarHeight);
        // Neither addGroup left an undo record, so undo cannot bring back the layout from before a
        // group.
        QVERIFY(d.undoRecord().isEmpty());
        // Gives the band of level 1 an object of its own, selected next, so that removing the
        // group has something to take along.
        QVERIFY(d.apply(Step::modify("create text(name=t_g band=header.1 text='x' x=0 y=0 height=20 width=50)")));
        d.select(QStringLiteral("t_g"));
        QVERIFY(d.removeGroup(1));
        // The objects in a removed band go with it, and the selection must not keep the name of
        // one that is gone.
        QVERIFY(!d.layout().object(u"t_g"));
        QVERIFY(d.selection().isEmpty());
        // The levels close up: the group by billno was level 2 and is level 1 now.
        QCOMPARE(d.layout().group(1)->by, QStringList{"billno"});
        QStringList refused;
        d.setRefusalHandler([&](const QString&, const QString& t) { refused << t; });
        // One level is left, so 2 names no group, and an empty column list makes none. Both calls
        // report through the handler, which gives the two entries counted below.
        QVERIFY(!d.removeGroup(2));
        QCOMPARE(d.addGroup({}), 0);
        QCOMPARE(refused.size(), 2);
    }

    // The mode and pages from the name the window is opened on.
    void modes_data()
    {
        // The mode column is an int, with the enum cast on both sides, so PropertyMode need not be
        // made known to Qt's meta-type system.
        QTest::addColumn<QString>("mouse");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("pages");
        // The chooser borrows tabpage_4, the page a group header uses for its columns, which is
        // why modes() also checks the caption it is given.
        QTest::newRow("chooser") << "sz__addcolumn" << int(PropertyMode::Chooser) << "" << QStringList{"tabpage_4"};
        // The rbutton_ prefix is a mark on the name and not part of it: modes() expects the target
        // without it.
        QTest::newRow("group header, marked")
            << "rbutton_sz__bandheader_1" << int(PropertyMode::GroupHeader) << "d_color"
            << QStringList{"tabpage_1", "tabpage_4", "tabpage_5", "tabpage_6"};
        // No number at the end means the page's own header. It gets the plain band mode, while a
        // numbered header also has its columns and sort order to edit.
        QTest::newRow("page header's bar")
            << "sz__bandheader" << int(PropertyMode::Band) << "d_color" << QStringList{"tabpage_1", "tabpage_6"};
        // A trailer belongs to a group too, but its bar offers the band pages alone; the group's
        // columns are edited from its header.
        QTest::newRow("group trailer's bar")
            << "sz__bandtrailer_1" << int(PropertyMode::Band) << "d_color" << QStringList{"tabpage_1", "tabpage_6"};
        QTest::newRow("the layout") << "rizazarori" << int(PropertyMode::Layout) << "d_color"
                                    << QStringList{"tabpage_1"};
        QTest::newRow("a text") << "t_title" << int(PropertyMode::Object) << "d_dwdyn_text_1"
                                << QStringList{"tabpage_1", "tabpage_6"};
        QTest::newRow("a line") << "l_1" << int(PropertyMode::Object) << "d_dwdyn_line_1"
                                << QStringList{"tabpage_1", "tabpage_6"};
        QTest::newRow("a computed field")
            << "c_total" << int(PropertyMode::Object) << "d_dwdyn_compute_1" << QStringList{"tabpage_1", "tabpage_6"};
        // A kind without a form of its own falls back on the text form.
        QTest::newRow("a barcode: any other kind")
            << "bc_1" << int(PropertyMode::Object) << "d_dwdyn_text_1" << QStringList{"tabpage_1", "tabpage_6"};
    }
    void modes()
    {
        QFETCH(QString, mouse);
        QFETCH(int, mode);
        QFETCH(QString, form);
        QFETCH(QStringList, pages);
        Document d = loaded();
        // The rows that name level 1 need this group to exist before the setup is built. The
        // others are not affected by it.
        d.addGroup({QStringLiteral("unit")});
        const PropertySetup s = propertySetup(d, mouse);
        QCOMPARE(int(s.mode), mode);
        QCOMPARE(s.form, form);
        QCOMPARE(s.pages, pages);
        if (s.mode == PropertyMode::Chooser) {
            QCOMPARE(s.groupPageCaption, QStringLiteral("选择创建数据列"));
            // Lists all 8 table columns, whether or not an object shows them, and onLayout tells
            // the two apart. unit is the one column of the fixture without an object.
            QCOMPARE(s.columns.size(), 8);
            QCOMPARE(s.columns[7].name, QStringLiteral("unit"));
            QVERIFY(!s.columns[7].onLayout); // no object shows it
            QVERIFY(s.columns[0].onLayout);
        }
        if (s.mode == PropertyMode::GroupHeader) {
            QCOMPARE(s.target, QStringLiteral("sz__bandheader_1"));
            QCOMPARE(s.groupLevel, 1);
            QCOMPARE(s.by.size(), 1);
            // The id is the column's place in the table, counted from 1: unit is the eighth.
            QCOMPARE(s.by[0].id, 8);
        }
    }

    // The grid's rows per kind.
    void rows_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("paths");
        // The order matters, because rows() compares whole lists: it is the order in which the
        // grid shows the rows.
        const QStringList common{"background.color", "visible", "height", "width", "x", "y"};
        QTest::newRow("text") << "t_title" << common;
        QTest::newRow("barcode") << "bc_1" << common;
        QTest::newRow("column") << "amount"
                                << common + QStringList{"edit.AutoVScroll", "edit.AutoHScroll", "format", "protect"};
        // A line has two end points instead of a corner and a size, so x1 to y2 replace x, y,
        // height and width.
        QTest::newRow("line")
            << "l_1"
            << QStringList{
                   "background.color", "visible", "pen.color", "pen.style", "pen.width", "x1", "x2", "y1", "y2"};
        QTest::newRow("rectangle") << "r_1"
                                   << common
                + QStringList{"brush.color", "brush.hatch", "pen.color", "pen.style", "pen.width"};
        // Named by its bar and not by an object, so nothing but the colour remains.
        QTest::newRow("band bar") << "sz__banddetail" << QStringList{"background.color"};
    }
    void rows()
    {
        QFETCH(QString, object);
        QFETCH(QStringList, paths);
        // The document is a temporary that is gone after this statement, so the setup must hold
        // its values itself and not refer back into the layout.
        const PropertySetup s = propertySetup(loaded(), object);
        QStringList got;
        for (const PropertyRow& r : s.rows)
            got << r.path;
        QCOMPARE(got, paths);
    }
    void rowValues()
    {
        const PropertySetup s = propertySetup(loaded(), QStringLiteral("amount"));
        // Returns a copy of the row, or an empty one when the path is missing, so a missing row
        // fails the comparison instead of reading past the list.
        auto row = [&](const char* path) {
            for (const PropertyRow& r : s.rows)
                if (r.path == QLatin1String(path))
                    return r;
            return PropertyRow{};
        };
        QCOMPARE(row("y").value, QStringLiteral("8")); // y inside its band
        QCOMPARE(row("format").value, QStringLiteral("#,##0.00"));
        // The kind of quote is kept per row, since a change is written back with it. Here format
        // has double quotes and background.color single ones.
        QCOMPARE(row("format").quote, rt::Quote::Double);
        QCOMPARE(row("background.color").quote, rt::Quote::Single);
        QCOMPARE(s.basic.value(QStringLiteral("name")), QStringLiteral("amount"));
        // A column object has no text of its own to edit.
        QVERIFY(s.textHidden);
        const PropertySetup band = propertySetup(loaded(), QStringLiteral("sz__banddetail"));
        // The band's colour is found under background_color, with an underscore, as a basic field.
        // The grid's rows use the dotted path background.color.
        QCOMPARE(band.basic.value(QStringLiteral("background_color")), QStringLiteral("16777215"));
    }

    // Values holding either quote, ~, CR LF come back as typed.
    void changeValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("double quote") << "say \"hi\"";
        // The pairs ~t and ~~ must come back as two characters each and not be read as escapes.
        QTest::newRow("tilde") << "a~tb~~";
        QTest::newRow("CR LF") << "line 1\r\nline 2";
        // Ends with an apostrophe followed by what looks like another attribute. If the quote were
        // written unescaped, the value would stop there and x=1 would be parsed as a setting of
        // the object.
        QTest::newRow("all") << "'\"~\r\n' x=1 ";
    }
    void changeValues()
    {
        QFETCH(QString, value);
        Document d = loaded();
        const PropertySetup s = propertySetup(d, QStringLiteral("t_title"));
        // The first list holds the basic fields by name and the second the grid's rows, none here.
        // The same value goes to text and tag, so both ways of storing it are tried.
        const PropertyChange c = buildChange(s, {{QStringLiteral("text"), value}, {QStringLiteral("tag"), value}}, {});
        QVERIFY(applyChange(d, s, c));
        QCOMPARE(d.layout().describe(QStringLiteral("t_title.text")), value);
        QCOMPARE(d.layout().describe(QStringLiteral("t_title.tag")), value);
        // describe() above reads the layout in memory. Parsing the written text again shows that
        // the escaping also survives saving and loading, and the comparison shows that nothing
        // else in the layout was disturbed.
        const std::optional<rt::Layout> again = rt::Layout::parse(d.layout().syntax());
        QVERIFY(again);
        QVERIFY(*again == d.layout());
        QCOMPARE(again->describe(QStringLiteral("t_title.text")), value);
    }

    // Rename, colour and visibility in one step; the rename keeps the object
    // selected and its undo entry follows it.
    void renameAndRecolour()
    {
        Document d = loaded();
        const QString made = d.addObject(QStringLiteral("text"), {10, DetailTop + 10}, draws({1}));
        const PropertySetup s = propertySetup(d, made);
        // Grid changes are given by row index and not by path, so the rows have to be looked up
        // first. -1 stands for a row that was not found.
        int colour = -1, visible = -1;
        for (int i = 0; i < s.rows.size(); ++i) {
            if (s.rows[i].path == u"background.color")
                colour = i;
            if (s.rows[i].path == u"visible")
                visible = i;
        }
        const PropertyChange c = buildChange(s, {{QStringLiteral("name"), QStringLiteral("t_unit")}},
                                             {{colour, QStringLiteral("255")}, {visible, QStringLiteral("0")}});
        // The name and the visibility are kept apart from the other changes; visible is an
        // optional that is read here as set.
        QCOMPARE(c.rename, QStringLiteral("t_unit"));
        QCOMPARE(*c.visible, QStringLiteral("0"));
        // The rename comes last because the assignments before it still address the object as
        // text_1. With the rename first they would name an object that no longer exists.
        QCOMPARE(changeCommand(s, c),
                 QStringLiteral("text_1.background.color='255' text_1.visible=\"0\" text_1.name=t_unit "));
        QVERIFY(applyChange(d, s, c));
        QVERIFY(!d.layout().object(made));
        QCOMPARE(d.layout().describe(QStringLiteral("t_unit.background.color")), QStringLiteral("255"));
        QCOMPARE(d.layout().describe(QStringLiteral("t_unit.visible")), QStringLiteral("0"));
        QCOMPARE(d.selection(), QStringList{"t_unit"});
        // The newest record is still the creation, so the rename has added none of its own, and
        // the label now carries the new name.
        QCOMPARE(d.lastUndoAction(), QStringLiteral("创建文本对象t_unit"));
        // The record's inverse has to follow the rename too: a destroy aimed at text_1 would find
        // nothing and leave t_unit on the page.
        QVERIFY(d.undo());
        QVERIFY(!d.layout().object(u"t_unit"));
    }

    // The layout's and a band's colour; "带区透明" is no colour of its own.
    void colours()
    {
        Document d = loaded();
        // The setup is built again before each change, since it describes one target as it stood
        // at that moment.
        PropertySetup s = propertySetup(d, QStringLiteral("sz__banddetail"));
        QVERIFY(
            applyChange(d, s, buildChange(s, {{QStringLiteral("background_color"), QStringLiteral("12632255")}}, {})));
        // The chosen 12632255 is stored as 536870912, the value that the fixture's header, summary
        // and footer bands carry.
        QCOMPARE(d.layout().describe(QStringLiteral("rizazarori.detail.color")), QStringLiteral("536870912"));
        s = propertySetup(d, QStringLiteral("rizazarori"));
        QVERIFY(applyChange(d, s, buildChange(s, {{QStringLiteral("background_color"), QStringLiteral("255")}}, {})));
        QCOMPARE(d.layout().describe(QStringLiteral("rizazarori.color")), QStringLiteral("255"));
        // A refused change changes nothing.
        const QString before = d.layout().syntax();
        s = propertySetup(d, QStringLiteral("t_title"));
        // amount already names another object, so the rename is turned down and the syntax stays
        // equal to the text taken just before.
        QVERIFY(!applyChange(d, s, buildChange(s, {{QStringLiteral("name"), QStringLiteral("amount")}}, {})));
        QCOMPARE(d.layout().syntax(), before);
    }

    // A group header's by list and sort, with its bars' captions.
    void groupChange()
    {
        Document d = loaded();
        d.addGroup({QStringLiteral("unit")});
        const PropertySetup s = propertySetup(d, QStringLiteral("sz__bandheader_1"));
        // The third list replaces the group's columns and the fourth its sort order. A ColumnRow
        // is id, name and a flag; in the sort list the flag means ascending, so true for billno
        // gives "billno A" and false for amount gives "amount D".
        const PropertyChange c = buildChange(s, {}, {}, QList<ColumnRow>{{1, "billno", true}, {8, "unit", true}},
                                             QList<ColumnRow>{{1, "billno", true}, {2, "amount", false}});
        QCOMPARE(*c.sort, QStringLiteral("billno A, amount D"));
        QVERIFY(applyChange(d, s, c));
        // The new list replaces the old one in the order given: unit was the only column and now
        // comes second.
        QCOMPARE(d.layout().group(1)->by, (QStringList{"billno", "unit"}));
        QCOMPARE(d.layout().group(1)->attrs.value(u"sort"), QStringLiteral("billno A, amount D"));
        // Both captions list the columns, so both have to be rebuilt. With one group, index 1 is
        // its header's bar, 2 the detail and 3 its trailer's bar.
        QCOMPARE(d.bands()[1].bcname, QStringLiteral("↑1:分组之组头区 \"billno\" \"unit\"↑"));
        QCOMPARE(d.bands()[3].bcname, QStringLiteral("↑1:分组之组尾区 \"billno\" \"unit\"↑"));
        const std::optional<rt::Layout> again = rt::Layout::parse(d.layout().syntax());
        QVERIFY(again && *again == d.layout());
        // Reads the order back from the layout, to show that the written sort text turns into the
        // same two rows.
        const PropertySetup back = propertySetup(d, QStringLiteral("sz__bandheader_1"));
        QCOMPARE(back.sort.size(), 2);
        QVERIFY(!back.sort[1].onLayout); // descending
    }

    void nameCheck_data()
    {
        QTest::addColumn<QString>("name");
        // An empty message means that the name is accepted.
        QTest::addColumn<QString>("message");
        // Keeping the name is no duplicate, so the object's present name is passed along with the
        // new one.
        QTest::newRow("its own name") << "t_title"
                                      << "";
        QTest::newRow("free") << "t_new"
                              << "";
        QTest::newRow("a blank") << "t new"
                                 << "名称中不能有空格,逗号,引号!";
        // The blank is not trimmed away but refused like one in the middle.
        QTest::newRow("a trailing blank") << "t_new "
                                          << "名称中不能有空格,逗号,引号!";
        QTest::newRow("a comma") << "t,new"
                                 << "名称中不能有空格,逗号,引号!";
        QTest::newRow("an apostrophe") << "t'new"
                                       << "名称中不能有空格,逗号,引号!";
        // A full stop is refused as well, with the same message, though the message does not list
        // it. In a path such as t_title.text it parts the object from its attribute.
        QTest::newRow("a full stop") << "t.new"
                                     << "名称中不能有空格,逗号,引号!";
        QTest::newRow("another object's") << "l_1"
                                          << "名称不允许重复!";
        // No object is called unit, but the table has a column of that name, and that is enough to
        // refuse it.
        QTest::newRow("a column's") << "unit"
                                    << "名称不允许重复!";
    }
    void nameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(checkObjectName(loaded(), QStringLiteral("t_title"), name), message);
    }

    // The builder's functions and where the caret goes after one.
    void expressionBuilder_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        // In "a+ABS(x)" the x is at index 6, counted from 0, and is selected so that typing
        // replaces it.
        QTest::newRow("ABS(x): the x") << "a+" << 2 << "ABS(x)" << 6 << 1;
        // Nothing to replace, so the caret stands before the closing parenthesis, at index 4, with
        // no selection.
        QTest::newRow("NOW(): between the parentheses") << "" << 0 << "NOW()" << 4 << 0;
        // The # belongs to the placeholder: in "1+COUNT(#x)" the selection starts at 8 and is 2
        // long.
        QTest::newRow("COUNT(#x): the #x") << "1+" << 2 << "COUNT(#x)" << 8 << 2;
        QTest::newRow("a #x after it is not taken") << "" << 0 << "IF()" << 3 << 0;
    }
    void expressionBuilder()
    {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(QString, inserted);
        QFETCH(int, start);
        QFETCH(int, length);
        // Builds the text as it stands after the insertion, with a further COUNT(#x) at the end.
        // The search for a placeholder must stay inside the inserted piece, or the IF() row would
        // select that later #x instead of stopping at 3.
        const QString whole = before.left(at) + inserted + before.mid(at) + QStringLiteral(" COUNT(#x)");
        const auto [s, l] = caretAfterInsert(whole, at, inserted);
        QCOMPARE(s, start);
        QCOMPARE(l, length);
    }
    void functionRows()
    {
        const QList<FunctionRow>& f = expressionFunctions();
        // The size, the first, the fifth and the last row pin the list, so adding or moving a
        // function means changing this test too.
        QCOMPARE(f.size(), 41);
        QCOMPARE(f.first().text, QStringLiteral("ABS(x)"));
        QCOMPARE(f[4].text, QStringLiteral("COUNT(#x)"));
        // What the list shows and what it inserts are separate: this row's label differs from the
        // text put into the expression.
        QCOMPARE(f.last().label, QStringLiteral("大小写转换()"));
        QCOMPARE(f.last().text, QStringLiteral("f_sys_chineseamount()"));
    }

    // A barcode is placed by no item, but moves, copies and reads back like
    // any other object.
    void barcodeLikeAnyOther()
    {
        Document d = loaded();
        d.select(QStringLiteral("bc_1"));
        // Moves by a distance and not to a place: 300 + 40 = 340, with the y unchanged.
        QVERIFY(d.move(d.selection(), 40, 0, titles::GroupMove));
        QCOMPARE(d.layout().describe(QStringLiteral("bc_1.x")), QStringLiteral("340"));
        d.copy();
        d.paste(draws({6}));
        // The copy is named after its source with the drawn number appended, and it becomes the
        // selection in place of the original.
        QCOMPARE(d.selection(), QStringList{"bc_1_6"});
        QCOMPARE(d.layout().describe(QStringLiteral("bc_1_6.value")), QStringLiteral("6901234567892"));
        const std::optional<rt::Layout> again = rt::Layout::parse(d.layout().syntax());
        QVERIFY(again && *again == d.layout());
        // Checked on the parsed text, so the kind is known to survive writing and reading as well
        // as pasting.
        QCOMPARE(again->object(u"bc_1_6")->kind, QStringLiteral("barcode"));
    }

    // A placed text, button or group box shows the words the step gives;
    // a kind without text refuses them.
    void placeTakesItsWords_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text"); // of the new object; "" for the kind's own
        // A step gives the kind, the band, x and y inside the band, and then the words.
        QTest::newRow("text") << "place text summary 10 4 合计：" << true << "合计：";
        // Everything after y is one text, with its blanks and parentheses, and it needs no quotes.
        QTest::newRow("words with blanks") << "place text header 10 4 送货 单 (门店)" << true << "送货 单 (门店)";
        QTest::newRow("button") << "place button summary 10 4 打印" << true << "打印";
        QTest::newRow("no words") << "place text summary 10 4" << true << "";
        QTest::newRow("a rectangle takes none") << "place rectangle summary 10 4 合计" << false << "";
    }
    void placeTakesItsWords()
    {
        QFETCH(QString, step);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        Document d = loaded();
        // A second, untouched document, used for the row without words to find what the kind shows
        // by itself.
        Document plainText = loaded();
        QString error;
        QCOMPARE(runScript(d, step + u'\n', &error), ok);
        if (!ok) {
            // The step must fail for this reason and not for another, such as an unknown band or
            // kind.
            QVERIFY2(error.contains(QStringLiteral("takes no text")), qPrintable(error));
            return;
        }
        QCOMPARE(d.selection().size(), 1);
        const QString name = d.selection().first();
        // The expected text is read from the second document after the same step, so the default
        // wording is not repeated here. QFETCH made text a local variable, which is why it can be
        // filled in.
        if (text.isEmpty()) {
            QVERIFY(runScript(plainText, step + u'\n', &error));
            text = plainText.layout().describe(plainText.selection().first() + QStringLiteral(".text"));
        }
        QCOMPARE(d.layout().describe(name + QStringLiteral(".text")), text);
    }

    // The console's steps for all of it.
    void script()
    {
        Document d = loaded();
        QString error;
        // The steps build on one another: the group must exist before header.1 and trailer.1 can
        // be used, amount must be selected before the sum is placed, and unit is renamed last
        // because earlier steps use its old name. An expression takes the rest of its line, blanks
        // included.
        QVERIFY2(runScript(d,
                           QStringLiteral("group add unit\nband header.1 80\nband trailer.1 60\n"
                                          "columns header.1 10 4 unit\nselect amount\nplace sum trailer.1 320 4\n"
                                          "property sum_1 expression sum(amount for group 1)\n"
                                          "place date footer 10 4\nplace page footer 600 4\n"
                                          "place compute summary 10 4 'x' + 'y'\n"
                                          "property sz__bandheader_1 sort unit:A billno:D\n"
                                          "property unit name u_unit\n"),
                           &error),
                 qPrintable(error));
        QCOMPARE(d.layout().describe("u_unit.band"), QStringLiteral("header.1"));
        QCOMPARE(d.layout().describe("sum_1.band"), QStringLiteral("trailer.1"));
        QCOMPARE(d.layout().describe("sum_1.expression"), QStringLiteral("sum(amount for group 1)"));
        // The number runs on across kinds: sum is 1, then date, page and compute follow, so the
        // compute is 4. The column unit used none, as its own name was free.
        QCOMPARE(d.layout().describe("compute_4.expression"), QStringLiteral("'x' + 'y'"));
        // The step writes unit:A billno:D, and the layout stores it with blanks and a comma.
        QCOMPARE(d.layout().group(1)->attrs.value(u"sort"), QStringLiteral("unit A, billno D"));
        // billno is a char(20) column, so the sum is refused. The select before it succeeds, and
        // the error names the failing line, counted from 1.
        QVERIFY(!runScript(d, QStringLiteral("select billno\nplace sum detail 0 0\n"), &error));
        QVERIFY(error.startsWith(QStringLiteral("line 2:")));
        QVERIFY(!runScript(d, QStringLiteral("group delete 5\n"), &error));
        // The group deleted here is the one made by the first script: a script that fails leaves
        // the document usable for the next. Its header held u_unit, which goes with it.
        QVERIFY(runScript(d, QStringLiteral("group delete 1\n"), &error));
        QVERIFY(!d.layout().object(u"u_unit"));
    }
};

// Supplies main() and runs the slots of the class. The .moc file has to be included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDesignAdd)
#include "test_design_add.moc"
