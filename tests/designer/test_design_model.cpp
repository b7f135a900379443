// The designer's document and design page without a window: band records,
// bar positions and drags, handles, rubber bands, moves across bars, the
// clipboard, undo and its trimming, the popup's states, the text functions
// and the progress meter.

#include "designer/model/bands.h"
#include "designer/model/document.h"
#include "designer/model/geometry.h"
#include "designer/model/interaction.h"
#include "designer/model/meter.h"
#include "designer/model/text_functions.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace designer;

namespace {

// Header 100, detail 80, summary 0, footer 50; one text per band, a line in
// the detail, a hidden column.
const char* kPlain = R"dw(release 1;
rizazarori(units=0 processing=0 color=1073741824)
header(height=100 color="536870912")
detail(height=80 color="16777215")
summary(height=0 color="1073741824")
footer(height=50 color="?")
table(column=(type=char(20) name=billno dbname="t.BillNO")
 column=(type=decimal(2) name=amount dbname="t.Amount")
 retrieve="SELECT BillNO, Amount FROM t")
text(name=t_title visible="1" band=header alignment="2" text="送货单" border="0" color="0" x="40" y="20" height="60" width="400" font.face="宋体" font.height="-12")
column(name=billno visible="0" band=detail id=1 alignment="0" tabsequence=10 border="0" color="0" x="10" y="8" height="64" width="300" font.face="宋体" font.height="-10")
column(name=amount visible="1" band=detail id=2 alignment="1" tabsequence=20 border="0" color="0" x="320" y="8" height="64" width="200" font.face="宋体" font.height="-10")
line(name=l_1 visible="1" band=detail x1="0" y1="76" x2="600" y2="76" pen.style="0" pen.width="4" pen.color="0")
text(name=t_sum visible="1" band=footer alignment="0" text="合计" border="0" color="0" x="10" y="4" height="40" width="200" font.face="宋体" font.height="-10")
)dw";

// Puts one group into kPlain by replacing the start of the t_title line, a text that occurs there
// once, so the group stands before the objects. Its header of 40 and trailer of 30 push the later
// bars down. The sort text ends in a blank, which groupRecords depends on.
QString grouped()
{
    QString t = QString::fromUtf8(kPlain);
    t.replace(
        QStringLiteral("text(name=t_title"),
        QStringLiteral("group(level=1 header.height=40 trailer.height=30 by=(\"billno\") header.color='1073741824' "
                       "trailer.color='536870912' sort=\"billno A amount D \" )\r\ntext(name=t_title"));
    return t;
}

// Aborts the whole run when the text does not parse: QVERIFY leaves its function with a plain
// return, so it cannot stand in one that returns a Document.
Document loaded(const QString& text)
{
    Document d;
    QString err;
    if (!d.load(text, &err))
        qFatal("fixture does not parse: %s", qPrintable(err));
    return d;
}

Document plain() { return loaded(QString::fromUtf8(kPlain)); }

} // namespace

// The numbers are design units on one page that runs down through the bands: a band's area, its
// bar of 60, then the next band. In plain() the bars stand at 100, 240, 300 and 410, so the bands
// start at 0, 160, 300 and 360. Object positions in the syntax count from the start of their band,
// while pointer positions, handles and frames count from the top of the page; many expected values
// are one turned into the other. Interaction changes the Document it was built on, so tests read
// the outcome from d.
class TestDesignModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bandList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QStringList>("colours");
        // A bar's top is the sum of what lies above it: 100 + 60 + 80 = 240 for the detail, 240 +
        // 60 + 0 = 300 for the summary, 300 + 60 + 50 = 410 for the footer. The footer's colour ?
        // comes out as 536870912.
        QTest::newRow("no groups") << QString::fromUtf8(
            kPlain) << QStringList{"sz__bandheader", "sz__banddetail", "sz__bandsummary", "sz__bandfooter"}
                                   << QList<int>{100, 240, 300, 410}
                                   << QStringList{"536870912", "16777215", "1073741824", "536870912"};
        // The group header's bar is at 160 + 40 = 200 and the trailer's at 400 + 30 = 430. The
        // 1073741824 given for the group header comes out as 536870912, while the summary keeps
        // that same value.
        QTest::newRow("one group") << grouped()
                                   << QStringList{"sz__bandheader",    "sz__bandheader_1", "sz__banddetail",
                                                  "sz__bandtrailer_1", "sz__bandsummary",  "sz__bandfooter"}
                                   << QList<int>{100, 200, 340, 430, 490, 600}
                                   << QStringList{"536870912", "536870912",  "16777215",
                                                  "536870912", "1073741824", "536870912"};
    }
    void bandList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, tops);
        QFETCH(QStringList, colours);
        const QList<BandRecord> bands = loaded(text).bands();
        QStringList n, c;
        QList<int> t;
        for (const BandRecord& b : bands) {
            n << b.bname;
            t << b.bbpos;
            c << b.bcolor;
        }
        // Comparing whole lists also checks the number of bands and their order.
        QCOMPARE(n, names);
        QCOMPARE(t, tops);
        QCOMPARE(c, colours);
    }
    void groupRecords()
    {
        const QList<BandRecord> bands = loaded(grouped()).bands();
        // Records 1 and 3 are the header and trailer of group 1, on either side of the detail.
        QCOMPARE(bands[1].bcname, QStringLiteral("↑1:分组之组头区 \"billno\"↑"));
        QCOMPARE(bands[3].bcname, QStringLiteral("↑1:分组之组尾区 \"billno\"↑"));
        // A blank after a name and its direction becomes a comma and a blank, so the trailing
        // blank of the sort text gives a trailing comma. The text passed to bandSortText below has
        // none and ends at its last A.
        QCOMPARE(bands[1].bsort, QStringLiteral("billno A, amount D, "));
        QCOMPARE(bands[3].bsort, QString());
        QCOMPARE(bandSortText(QStringLiteral("a D b A")), QStringLiteral("a D, b A"));
    }

    // A design y belongs to the band whose area or bar holds it; above the
    // page the first band, below the last bar the last.
    void placeAt_data()
    {
        QTest::addColumn<int>("designY");
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("y");
        QTest::newRow("header") << 40 << "header" << 40;
        // A y on a bar counts on past the band's height: 130 is beyond the header's 100 but still
        // belongs to it.
        QTest::newRow("on the header bar") << 130 << "header" << 130;
        QTest::newRow("detail top") << 160 << "detail" << 0;
        // 299 is the last unit of the detail's bar, and 299 - 160 = 139; at 300 the summary
        // begins.
        QTest::newRow("on the detail bar") << 299 << "detail" << 139;
        // A band of height 0 can still be hit through its bar, which covers 300 to 359.
        QTest::newRow("summary, height 0, its bar") << 300 << "summary" << 0;
        QTest::newRow("footer") << 400 << "footer" << 40;
        // The footer starts at 360, so 600 gives 240; y is not clamped to the page.
        QTest::newRow("below the last bar") << 600 << "footer" << 240;
        QTest::newRow("above the page") << -30 << "header" << -30;
    }
    void placeAt()
    {
        QFETCH(int, designY);
        QFETCH(QString, band);
        QFETCH(int, y);
        // The qualified name is needed because this slot has the same name and hides the
        // designer's function.
        const BandPlace p = designer::placeAt(plain().bands(), designY);
        QCOMPARE(p.band, band);
        QCOMPARE(p.y, y);
    }

    void bars()
    {
        const QList<BandRecord> bands = plain().bands();
        // The first bar has no bar above it and stops at 2.
        QCOMPARE(barDragTop(bands, 0, 1), 2);
        QCOMPARE(barDragTop(bands, 1, 100), 160); // the header bar's bottom
        QCOMPARE(barDragTop(bands, 1, 900), 900);
        // The height is the bar's top less the start of its band: 900 - 160 = 740.
        QCOMPARE(barBandHeight(bands, 1, 900), 740);
        // Turns bar tops back into heights, taking off the bar above as well: 900 - 260 = 640,
        // 1000 - 960 = 40, 1100 - 1060 = 40.
        QCOMPARE(heightsFromBars({200, 900, 1000, 1100}), (QList<int>{200, 640, 40, 40}));
        QCOMPARE(bandHeightCommand(QStringLiteral("header.1"), 0), QStringLiteral("RizaZarori.header.1.height=0"));
    }

    void handles_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QList<QPoint>>("points");
        // The left and upper handles start 10 units outside the box, the right and lower ones at
        // its edge: 40 - 10 = 30 and 40 + 400 = 440. The presses in resizeByHandle rely on these
        // places.
        QTest::newRow("text in the header") << "t_title" << QList<QPoint>{{30, 10}, {440, 10}, {30, 80}, {440, 80}};
        // The box's top on the page is 160 + 8 = 168, so the handles are at 158 and, with the
        // height of 64, at 232.
        QTest::newRow("column, lowered by the header and its bar")
            << "amount" << QList<QPoint>{{310, 158}, {520, 158}, {310, 232}, {520, 232}};
        // A line gets no offset: its y is 160 + 76 = 236, and the four points are its two ends
        // repeated.
        QTest::newRow("line: its ends twice") << "l_1" << QList<QPoint>{{0, 236}, {0, 236}, {600, 236}, {600, 236}};
    }
    void handles()
    {
        QFETCH(QString, object);
        QFETCH(QList<QPoint>, points);
        const Document d = plain();
        QCOMPARE(handlePoints(designShape(d.bands(), *d.layout().object(object))), points);
    }

    void rubberBand_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QStringList>("names");
        // The lower right corner is given first. l_1 at y 236 lies below the band's 200 and stays
        // out.
        QTest::newRow("corners either way")
            << QPoint(500, 200) << QPoint(0, 0) << QStringList{"t_title", "billno", "amount"};
        // t_title ends at 40 + 400 = 440. Sharing an edge is not enough for a box, but for a line,
        // two rows down, a point on the border counts.
        QTest::newRow("touching the right edge only") << QPoint(440, 0) << QPoint(460, 100) << QStringList{};
        QTest::newRow("one unit into it") << QPoint(439, 0) << QPoint(460, 100) << QStringList{"t_title"};
        QTest::newRow("a line end on the border") << QPoint(600, 236) << QPoint(700, 300) << QStringList{"l_1"};
        // Neither end lies in the band, so a test of the ends alone would miss the line. The
        // band's y starts at 233 because billno and amount reach down to 232.
        QTest::newRow("a line crossing side to side") << QPoint(100, 233) << QPoint(200, 240) << QStringList{"l_1"};
        QTest::newRow("hidden objects are on the page") << QPoint(20, 170) << QPoint(30, 180) << QStringList{"billno"};
    }
    void rubberBand()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QStringList, names);
        const Document d = plain();
        QCOMPARE(rubberBandSelection(d.layout(), d.bands(), a, b), names);
    }
    // A line whose first end lies right of the band counts too.
    void rubberBandLineEitherWay()
    {
        QString t = QString::fromUtf8(kPlain);
        t.replace(QStringLiteral("x1=\"0\" y1=\"76\" x2=\"600\""), QStringLiteral("x1=\"600\" y1=\"76\" x2=\"0\""));
        const Document d = loaded(t);
        QCOMPARE(rubberBandSelection(d.layout(), d.bands(), {100, 233}, {200, 240}), QStringList{"l_1"});
    }

    void resort_data()
    {
        QTest::addColumn<QPoint>("begin");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<QStringList>("order");
        // The left edges are 10, 40 and 320. l_1 starts at 0 and yet comes last: the line follows
        // the boxes in both directions.
        QTest::newRow("to the right: smallest left edge first")
            << QPoint(0, 0) << QPoint(500, 300) << QStringList{"billno", "t_title", "amount", "l_1"};
        // The right edges are 520 for amount, 440 for t_title and 310 for billno; l_1 reaches 600
        // and still stays last.
        QTest::newRow("to the left: greatest right edge first")
            << QPoint(500, 300) << QPoint(0, 0) << QStringList{"amount", "t_title", "billno", "l_1"};
        QTest::newRow("straight down counts as right")
            << QPoint(10, 0) << QPoint(10, 300) << QStringList{"billno", "t_title", "amount", "l_1"};
    }
    void resort()
    {
        QFETCH(QPoint, begin);
        QFETCH(QPoint, end);
        QFETCH(QStringList, order);
        const Document d = plain();
        QCOMPARE(resortSelection(d.layout(), {"t_title", "billno", "amount", "l_1"}, dragDirection(begin, end)), order);
    }

    // A move lands each object in the band its new top shows, with its y in
    // that band; lines by both ends; negative places stay as dragged.
    void moveAcrossBars_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QString>("command");
        // The command names the band when it changes, so a move within the detail has x and y
        // alone.
        QTest::newRow("inside its band") << QStringList{"amount"} << 5 << 10 << "amount.x=325 amount.y=18";
        // The new top on the page is 168 + 150 = 318; the summary starts at 300, so y is 18.
        QTest::newRow("down across the detail bar")
            << QStringList{"amount"} << 0 << 150 << "amount.x=320 amount.y=18 amount.band=summary";
        // 168 - 100 = 68 lies in the header, which starts at 0.
        QTest::newRow("up into the header")
            << QStringList{"amount"} << 0 << -100 << "amount.x=320 amount.y=68 amount.band=header";
        QTest::newRow("a line by its ends")
            << QStringList{"l_1"} << 10 << -10 << "l_1.x1=10 l_1.y1=66 l_1.x2=610 l_1.y2=66";
        QTest::newRow("left of the page") << QStringList{"t_title"} << -50 << 0 << "t_title.x=-10 t_title.y=20";
    }
    void moveAcrossBars()
    {
        QFETCH(QStringList, names);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(QString, command);
        Document d = plain();
        QCOMPARE(moveCommand(d.layout(), d.bands(), names, dx, dy), command);
        // The command is compared before this call, because the move changes the positions it is
        // built from.
        QVERIFY(d.move(names, dx, dy, titles::GroupMove));
        QVERIFY(d.isModified());
    }

    // Cut, paste and delete come back by undo, one object per step, each
    // where it stood in the stacking order, to the byte.
    void undoRestoresText()
    {
        Document d = plain();
        const QString start = d.layout().syntax();
        // amount comes first here although t_title stands earlier in the layout; the undo record
        // and the pasted selection follow this order.
        d.setSelection({"amount", "t_title"});
        d.cut();
        QCOMPARE(d.clipboard().size(), 2);
        QVERIFY(!d.layout().object(u"amount"));
        QStringList refused;
        d.setRefusalHandler([&](const QString& t, const QString& x) { refused << t + x; });
        // The function passed in supplies the number for a new name. The cut freed both names, so
        // this paste keeps them; the next one finds them taken and appends _7.
        d.paste([] { return 7; }); // the names are free again
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n') + d.clipboard().join('\n')));
        QVERIFY(d.layout().object(u"amount"));
        QCOMPARE(d.selection(), (QStringList{"amount", "t_title"}));
        d.paste([] { return 7; });
        QCOMPARE(d.selection(), (QStringList{"amount_7", "t_title_7"}));
        // Pasting under a new name also changes the name in the clipboard's text.
        QVERIFY(d.clipboard().first().contains(u"name=amount_7 "));
        d.setSelection({"l_1", "billno"});
        d.deleteSelection();
        QStringList actions;
        for (const Document::UndoEntry& e : d.undoRecord())
            actions << e.action;
        // Four actions leave eight entries, oldest first: an action on two objects records two, so
        // one undo takes back one object.
        QCOMPARE(actions,
                 (QStringList{"剪切对象amount", "剪切对象t_title", "粘贴对象amount", "粘贴对象t_title",
                              "粘贴对象amount_7", "粘贴对象t_title_7", "删除对象l_1", "删除对象billno"}));
        // undo returns false once nothing is left to take back, which ends the loop.
        while (d.undo()) {}
        QCOMPARE(d.layout().syntax(), start);
    }

    // A refused step changes nothing, records nothing and is shown under the
    // action's title.
    void refusalChangesNothing()
    {
        Document d = plain();
        QStringList shown;
        d.setRefusalHandler([&](const QString& title, const QString& text) { shown << title + u'|' + text; });
        const QString before = d.layout().syntax();
        // amount.x=10 comes before the bad band in the same command, so the comparison of the full
        // syntax also shows that no first half stays applied.
        QVERIFY(!d.apply(Step::modify(QStringLiteral("amount.x=10 amount.band=nowhere")), titles::GroupMove));
        QCOMPARE(d.layout().syntax(), before);
        QVERIFY(!d.isModified());
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].startsWith(u"移动多选对象结束|系统未能充分理解你的操作"));
        // A paste whose band is gone is refused whole and records nothing.
        Document g = loaded(grouped());
        g.setRefusalHandler([&](const QString& title, const QString&) { shown << title; });
        // Puts t_sum into the group's header, so that its copy names the band header.1, which the
        // text loaded later does not have.
        QVERIFY(g.apply(Step::modify(QStringLiteral("t_sum.band=header.1"))));
        g.select(QStringLiteral("t_sum"));
        g.copy();
        // Without this the layout would still hold an object in header.1 once the group line is
        // cut out.
        g.apply(Step::modify(QStringLiteral("destroy t_sum")));
        g.setSelection({});
        rt::Layout noGroup = g.layout();
        QString text = noGroup.syntax();
        // Cuts from the start of the group to the end of its line, which the syntax closes with a
        // carriage return and a line feed.
        text.remove(QRegularExpression(QStringLiteral("group\\(level=1[^\\r]*\\r\\n")));
        QStringList clip = g.clipboard();
        QVERIFY(g.load(text));
        // The clipboard outlives the load, so there is a text to paste, and its band is what gets
        // it refused.
        g.paste([] { return 1; });
        QVERIFY(!g.layout().object(u"t_sum"));
        // The steps applied before the load are not in the record either.
        QVERIFY(g.undoRecord().isEmpty());
        QCOMPARE(shown.last(), titles::Paste);
    }

    // More than 40 entries: a move with no drag drops the 20 oldest.
    void undoTrimming_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("after");
        // 45 - 20 = 25, which is not above 40, so the second move drops nothing.
        QTest::newRow("45") << 45 << QList<int>{25, 25};
        // One move drops 20 at the most, so 70 takes two: 50, then 30.
        QTest::newRow("70") << 70 << QList<int>{50, 30, 30};
        // 40 is the limit itself and is kept.
        QTest::newRow("40") << 40 << QList<int>{40};
    }
    void undoTrimming()
    {
        QFETCH(int, entries);
        QFETCH(QList<int>, after);
        Document d = plain();
        // The objects x0, x1 and so on do not exist, which does not matter as the steps are
        // recorded here and not run.
        for (int i = 0; i < entries; ++i)
            d.pushUndo(QStringLiteral("粘贴对象x%1").arg(i), Step::modify(QStringLiteral("destroy x%1").arg(i)));
        Interaction in(d);
        for (int n : after) {
            in.move({10, 10});
            QCOMPARE(int(d.undoRecord().size()), n);
        }
        // The newest entry is still the last one, so the cut came from the old end.
        QCOMPARE(d.undoRecord().last().action, QStringLiteral("粘贴对象x%1").arg(entries - 1));
    }

    // Presses, moves and releases: a drag changes the layout only when it
    // ends, as one step.
    void drags()
    {
        Document d = plain();
        Interaction in(d);
        int statuses = 0;
        in.onStatus = [&] { ++statuses; };
        // Select two with Ctrl, drag both.
        in.press({100, 40}, false);
        QCOMPARE(d.selection(), QStringList{"t_title"});
        QCOMPARE(in.pressed(), QStringLiteral("t_title"));
        in.release({100, 40}, false);
        in.press({400, 180}, true);
        QCOMPARE(d.selection(), (QStringList{"t_title", "amount"}));
        // A press with Ctrl changes the selection but names no pressed object, both here when it
        // adds and further down when it takes out.
        QCOMPARE(in.pressed(), QString());
        in.release({400, 180}, true);
        // A plain press on an object that is already selected keeps the others selected; without
        // that the two could not be dragged together.
        in.press({100, 40}, false);
        QCOMPARE(in.pressed(), QStringLiteral("t_title")); // what the status bar names
        in.move({120, 60});
        // The frame spans both boxes: 520 - 40 = 480 wide and 232 - 20 = 212 high.
        QCOMPARE(*in.selectionFrame(), QRect(40, 20, 480, 212)); // first drawn where the box stands
        in.move({130, 90});
        // The offset counts from the press, not from the last move: 130 - 100 = 30 and 90 - 40 =
        // 50.
        QCOMPARE(*in.selectionFrame(), QRect(70, 70, 480, 212));
        QVERIFY(!d.isModified());
        in.release({130, 90}, false);
        // amount's y becomes 8 + 50 = 58; its top on the page, 218, is still in the detail.
        QCOMPARE(d.layout().describe("t_title.x t_title.y amount.x amount.y amount.band"),
                 QStringLiteral("70\n70\n350\n58\ndetail"));
        // Ctrl on a selected object takes it out.
        in.press({400, 220}, true);
        QCOMPARE(d.selection(), QStringList{"t_title"});
        QCOMPARE(in.pressed(), QString());
        // A rubber band from the lower right.
        in.press({700, 230}, false);
        QCOMPARE(in.pressed(), QStringLiteral("rizazarori"));
        QVERIFY(d.selection().isEmpty());
        in.move({300, 150});
        QCOMPARE(*in.selectionFrame(), QRect(QPoint(300, 150), QPoint(700, 230)));
        in.release({300, 150}, false);
        // The band covers 300 to 700 by 150 to 230. amount now reaches 550 and billno 310, so the
        // drag to the left puts amount first. t_title ends at 130 after its move and stays out.
        QCOMPARE(d.selection(), (QStringList{"amount", "billno"}));
        // A click on empty space is no rubber band.
        in.press({700, 200}, false);
        in.release({700, 200}, false);
        QVERIFY(d.selection().isEmpty());
        QVERIFY(statuses > 5);
    }

    // A handle of the selected object pulls its corner; the others stay.
    void resizeByHandle()
    {
        Document d = plain();
        Interaction in(d);
        in.press({100, 40}, false); // t_title: 40, 20, 400 × 60
        in.release({100, 40}, false);
        // This handle starts at 440, 80, so the press at 445, 85 is on it.
        in.press({445, 85}, false); // its lower right handle
        in.move({520, 100});
        // The corner goes to the pointer itself, without keeping the 5 units by which the press
        // was off: 520 - 40 = 480 and 100 - 20 = 80.
        QCOMPARE(*in.selectionFrame(), QRect(40, 20, 480, 80));
        in.release({520, 100}, false);
        QCOMPARE(d.layout().describe("t_title.x t_title.y t_title.width t_title.height"),
                 QStringLiteral("40\n20\n480\n80"));
        in.press({35, 15}, false); // the upper left one, pulled past the other corner
        // The lower right corner at 520, 100 stays in place and becomes the upper left one, so the
        // sizes remain positive: 600 - 520 = 80 and 200 - 100 = 100. The release counts in full
        // even with no move before it.
        in.release({600, 200}, false);
        QCOMPARE(d.layout().describe("t_title.x t_title.y t_title.width t_title.height"),
                 QStringLiteral("520\n100\n80\n100"));
        QCOMPARE(d.selection(), QStringList{"t_title"});
    }

    void lineDrag()
    {
        Document d = plain();
        Interaction in(d);
        in.press({300, 236}, false);
        QCOMPARE(d.selection(), QStringList{"l_1"});
        in.move({320, 230});
        // The marker is in page units, shifted by 20 and -6 from the press; the layout then gets y
        // 230 - 160 = 70.
        QCOMPARE(*in.lineMarker(), QLine(20, 230, 620, 230));
        in.release({320, 230}, false);
        QCOMPARE(d.layout().describe("l_1.x1 l_1.y1 l_1.x2 l_1.y2"), QStringLiteral("20\n70\n620\n70"));
        // Ctrl at the release leaves the line.
        in.press({320, 230}, false);
        QCOMPARE(d.selection(), QStringList{"l_1"});
        in.move({400, 260});
        in.release({400, 260}, true);
        QCOMPARE(d.layout().describe("l_1.x1"), QStringLiteral("20"));
    }

    // A bar stops at its floor; the band takes the height; objects of the
    // part a band gives up are hidden in the view and come back when it grows.
    void barDrag()
    {
        Document d = plain();
        Interaction in(d);
        // The detail's bar covers 240 to 299.
        in.press({1000, 250}, false);
        QCOMPARE(in.pressed(), QStringLiteral("sz__banddetail"));
        in.move({1000, 100});
        // 160 is the bottom of the header's bar, the same floor that barDragTop gives.
        QCOMPARE(in.draggedBarTop(), 160);
        in.move({1000, 200});
        // The bar's top goes to the pointer although the press was 10 below it, so the height is
        // 200 - 160 = 40.
        in.release({1000, 200}, false);
        QCOMPARE(in.pressed(), QStringLiteral("rbutton_sz__banddetail"));
        QCOMPARE(d.layout().describe("rizazarori.detail.height"), QStringLiteral("40"));
        QCOMPARE(d.bands()[2].bbpos, 260); // the bars below follow
        // l_1 at y 76 lies beyond the new height of 40. billno and amount start at 8 and reach
        // past it, but they stay in view.
        QCOMPARE(in.hiddenInView().keys().size(), 1);
        QVERIFY(in.hiddenInView().contains("l_1"));
        // The hiding is kept in the Interaction; the layout's own visible value does not change
        // with it.
        QCOMPARE(d.layout().describe("l_1.visible"), QStringLiteral("1"));
        in.press({1000, 205}, false);
        in.move({1000, 260});
        in.release({1000, 260}, false);
        QVERIFY(in.hiddenInView().isEmpty());
        QCOMPARE(d.layout().describe("rizazarori.detail.height"), QStringLiteral("100"));
        // Losing the focus ends a bar drag where the bar stands.
        in.press({1000, 265}, false);
        in.move({1000, 300});
        // The height is 300 - 160 = 140, from the last move; the point given to focusLost has no
        // part in it.
        in.focusLost({2, 2});
        QCOMPARE(d.layout().describe("rizazarori.detail.height"), QStringLiteral("140"));
        QVERIFY(!in.dragging());
    }

    void popup_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QString>("states"); // properties editing paste undo
        // A single object has both properties and editing; paste is off because the clipboard is
        // empty.
        QTest::newRow("one object, empty record") << 1 << "t_1"
                                                  << "" << false << "1100";
        QTest::newRow("several selected") << 3 << "t_1"
                                          << "" << true << "0110";
        // With nothing selected editing is off, but properties stay on.
        QTest::newRow("empty space") << 0 << "rizazarori"
                                     << "粘贴对象t_1" << true << "1011";
        // One object is selected, yet what lies under the pointer decides: on a bar neither
        // editing nor paste is offered, even with a full clipboard.
        QTest::newRow("a bar, full clipboard") << 1 << "sz__banddetail"
                                               << "" << true << "1000";
        // A handle turns editing off as a bar does, but leaves paste on.
        QTest::newRow("a handle") << 1 << "sz__dot_t_1_1"
                                  << "" << true << "1010";
    }
    void popup()
    {
        QFETCH(int, selected);
        QFETCH(QString, under);
        QFETCH(QString, undo);
        QFETCH(bool, clipboard);
        QFETCH(QString, states);
        const PopupState s = popupState(selected, under, undo, clipboard);
        QCOMPARE(QString("%1%2%3%4").arg(int(s.properties)).arg(int(s.editing)).arg(int(s.paste)).arg(int(s.undo)),
                 states);
        QCOMPARE(s.undoCaption, undo.isEmpty() ? QString() : QStringLiteral("取消") + undo);
    }
    void rightPress()
    {
        Document d = plain();
        Interaction in(d);
        d.setSelection({"t_title", "amount"});
        // The press is on amount, which is already selected, so both stay selected; the next
        // press, on empty space, clears them.
        PopupState s = in.rightPress({400, 180}, false);
        QCOMPARE(d.selection().size(), 2);
        QVERIFY(!s.properties && s.editing);
        s = in.rightPress({700, 600}, false);
        QVERIFY(d.selection().isEmpty());
        QVERIFY(!s.editing);
        QCOMPARE(in.popupObject(), QStringLiteral("rizazarori"));
        // The header's bar covers 100 to 159.
        s = in.rightPress({50, 110}, false);
        QCOMPARE(in.pressed(), QStringLiteral("rbutton_sz__bandheader"));
    }

    void textFunctions()
    {
        QCOMPARE(f_sys_replace("a_b__c", "_", "."), QStringLiteral("a.b..c"));
        // Replaced text is not searched again; with the searched letter inside its own
        // replacement, that would not end.
        QCOMPARE(f_sys_replace("aXa", "a", "aa"), QStringLiteral("aaXaa"));
        QCOMPARE(f_sys_replace("abc", "", "x"), QStringLiteral("abc"));
        QCOMPARE(f_sys_replace(QString(), "a", "b"), QString());
        QString s = QStringLiteral("a\tb");
        // f_get_token shortens s: it returns the part before the separator and leaves the rest in
        // s. With no separator left it returns the whole and empties s.
        QCOMPARE(f_get_token(s, "\t"), QStringLiteral("a"));
        QCOMPARE(f_get_token(s, "\t"), QStringLiteral("b"));
        QCOMPARE(s, QString(""));
        QCOMPARE(f_get_token(s, "\t"), QString(""));
        s = QStringLiteral("a, b");
        // One character goes after the token even though the separator has two, so the blank stays
        // in s.
        QCOMPARE(f_get_token(s, ", "), QStringLiteral("a"));
        QCOMPARE(s, QStringLiteral(" b"));
        QString text;
        for (int i = 1; i <= 400; ++i)
            text += QChar(u'A' + i % 26);
        const QString m = f_get_err(text, QStringLiteral("Column 250: expected ')'"));
        // For column 250 these are 99 letters from index 149, the arrow where index 248 stood, and
        // 100 letters from index 249. Neighbouring letters differ, so a window shifted by one
        // would not match.
        QVERIFY(m.contains(text.mid(149, 99) + QChar(0x2192) + text.mid(249, 100) + "...建议"));
        // With no number after the word Column there is no place to show, and the result is empty.
        QCOMPARE(f_get_err(text, "no column here"), QString());
        QCOMPARE(f_get_err(text, "Column x: oops"), QString());
        QTemporaryDir dir;
        for (int n : {32765, 32766, 65531}) {
            const QByteArray bytes(n, 'z');
            const QString f = dir.filePath(QString::number(n));
            // A longer file of another letter is written first; if the second write did not
            // replace it whole, ten y would remain at the end.
            QVERIFY(f_sys_blobto_file(QByteArray(n + 10, 'y'), f));
            QVERIFY(f_sys_blobto_file(bytes, f));
            QFile in(f);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), bytes);
        }
        QVERIFY(!f_sys_blobto_file("x", dir.filePath("no/such/folder/f")));
    }

    void meter()
    {
        const PromptBox box = promptBox(PromptBoxWidth, PromptBoxHeight);
        QCOMPARE(box.enableLines, 3);
        QCOMPARE(box.enableChars, 40);
        PromptPlace p = placePrompt(box, QString(41, u'x'));
        // 41 letters at 40 to a line make two lines of 48 units.
        QCOMPARE(p.textHeight, 96);
        QCOMPARE(p.textY, 44);
        const PromptBox m = meterBox(MeterWidth, MeterHeight);
        QCOMPARE(m.enableLines, 2);
        QCOMPARE(m.enableChars, 47);
        p = placePrompt(m, QStringLiteral("正在进行预处理..."));
        QCOMPARE(p.textHeight, 48);
        // One line at 52 and, below, two lines at 28 have the same middle, 76: the text is centred
        // in its height.
        QCOMPARE(p.textY, 52);
        p = placePrompt(m, QString(100, u'x'));
        // 100 letters at 47 to a line would need three lines, but the box holds two, so the height
        // stops at 96.
        QCOMPARE(p.textHeight, 96);
        QCOMPARE(p.textY, 28);
        QCOMPARE(promptLines("A\r\nB", 47), 2);
        // Empty lines are not counted, be they in the middle, at the end or alone.
        QCOMPARE(promptLines("A\r\n\r\nB", 47), 2);
        QCOMPARE(promptLines("A\r\n", 47), 1);
        QCOMPARE(promptLines("\r\n", 47), 0);
        QCOMPARE(promptLines("abc", 0), 3); // a box too narrow divides by one
        QVERIFY(!meterState(m, QStringLiteral("初始化结束"), 0).visible);
        QVERIFY(!meterState(m, QStringLiteral("x"), 0.4).visible);
        QCOMPARE(meterState(m, "x", 45).labelColour, 0);
        QCOMPARE(meterState(m, "x", 46).labelColour, 3248341240LL);
        // Half of the full 1335 is 667.5, cut down to 667.
        QCOMPARE(meterState(m, "x", 50).barWidth, 667);
        QCOMPARE(meterState(m, "x", 100).barWidth, 1335);
        QCOMPARE(meterState(m, "x", 12.5).label, QStringLiteral("12.5%"));
        const MeterState empty = meterState(m, QString(), 50);
        // An empty text hides the prompt, while the meter itself stays visible.
        QVERIFY(empty.visible && !empty.prompt.visible);
        QCOMPARE(centred(2103, MeterWidth), 361);
        QCOMPARE(centred(1092, MeterHeight), 428);
    }
};

// This form of the macro makes no GUI application object, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDesignModel)
#include "test_design_model.moc"
