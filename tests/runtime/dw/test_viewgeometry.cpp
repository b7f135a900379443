// What the screen page of a layout measures, and the layout edit of a
// heading dragged wider: engine work the control and the designer share.

#include "runtime/dw/layout.h"
#include "runtime/dw/viewgeometry.h"

#include <QtTest>

namespace {

// The headings and columns end at x 520 while the rule runs on to 900, so the two tests can tell
// content extent from column extent.
const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1)
header(height=80)
detail(height=70)
summary(height=30)
footer(height=40)
table(column=(type=char(10) name=cust dbname="cust")
 column=(type=char(10) name=qty dbname="qty"))
group(level=1 header.height=20 trailer.height=10 by=("cust"))
text(name=cust_t band=header text="Cust" x="10" y="4" height="64" width="300")
text(name=qty_t band=header text="Qty" x="320" y="4" height="64" width="200")
column(name=cust band=detail id=1 x="10" y="4" height="60" width="300")
column(name=qty band=detail id=2 x="320" y="4" height="60" width="200")
line(name=l_1 band=header x1="0" y1="78" x2="900" y2="78")
)dw";

} // namespace

class TestViewGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measuresBandsAndContent()
    {
        const auto l = rt::Layout::parse(QString::fromUtf8(kLayout));
        // QVERIFY leaves the test on failure, so the dereference below is reached only with a
        // parsed layout.
        QVERIFY(l);
        const rt::ViewGeometry g = rt::ViewGeometry::of(*l);
        QCOMPARE(g.header, 80.0);
        QCOMPARE(g.footer, 40.0);
        QCOMPARE(g.detail, 70.0);
        QCOMPARE(g.summary, 30.0);
        QCOMPARE(g.perRow, 100.0);       // detail and the group's header and trailer
        QCOMPARE(g.contentRight, 900.0); // the line reaches furthest
        QVERIFY(g.grid);
        // The page is 4 units wider than the content, 900 + 4, unless the width passed in is
        // larger, as 2000 is next.
        QCOMPARE(g.pageWidth(100), 904.0);
        QCOMPARE(g.pageWidth(2000), 2000.0);
        // Three rows of 100, the summary's 30 and 4 more make 334; header and footer stay out.
        // With no rows the 500 passed in wins.
        QCOMPARE(g.bodyHeight(3, 10), 334.0);
        QCOMPARE(g.bodyHeight(0, 500), 500.0);
    }

    void headingResizeMovesWhatStandsRightOfIt()
    {
        const auto l = rt::Layout::parse(QString::fromUtf8(kLayout));
        QVERIFY(l);
        // 350.4 is rounded to 350, which is 50 wider, so qty and its heading go from 320 to 370.
        QCOMPARE(rt::columnResizeCommand(*l, "cust_t", 350.4).value_or("none"),
                 QString("cust_t.width=350 cust.width=350 qty_t.x=370 qty.x=370"));
        // An unchanged width gives an empty command, not a missing one; "none" would show the
        // difference.
        QCOMPARE(rt::columnResizeCommand(*l, "cust_t", 300).value_or("none"), QString());
        QVERIFY(!rt::columnResizeCommand(*l, "nothing", 300));
    }
};

QTEST_MAIN(TestViewGeometry)
#include "test_viewgeometry.moc"
