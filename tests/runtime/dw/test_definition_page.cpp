// A layout's definition page (every band once, a gap after each), its
// drawing in definition mode (hidden objects, column names, expressions, an
// expression too wide for its box read from its start), a field's text
// clear of its frame, and putting an object back at its place in the
// stacking order.

#include "runtime/dw/layout.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/renderer.h"

#include <QImage>
#include <QtTest>

namespace {

const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=0 color=1073741824)
header(height=100 color="536870912")
detail(height=80 color="536870912")
summary(height=0 color="536870912")
footer(height=50 color="536870912")
table(column=(type=char(20) name=billno dbname="t.BillNO")
 column=(type=decimal(2) name=amount dbname="t.Amount")
 retrieve="SELECT BillNO, Amount FROM t")
group(level=1 header.height=40 trailer.height=30 by=("billno") header.color='536870912' trailer.color='536870912' )
text(name=t_title visible="1" band=header text="标题" x="40" y="20" height="60" width="400")
column(name=billno visible="0" band=detail id=1 x="10" y="8" height="64" width="300")
compute(name=c_sum visible="1" band=trailer.1 expression="sum(amount for group 1)" x="10" y="4" height="20" width="300")
text(name=t_fore visible="1" band=foreground text="前" x="0" y="500" height="60" width="100")
)dw";

class Source : public rt::RenderSource {
public:
    explicit Source(const rt::Layout& l) : m_l(l) {}
    const rt::Layout& layout() const override { return m_l; }
    int rowCount() const override { return 0; }
    rt::Value item(int, int) const override { return {}; }

private:
    const rt::Layout& m_l;
};

// One row of one text column, in a form field of a border and alignment.
class FieldSource : public rt::RenderSource {
public:
    FieldSource(const QString& text, int border, int alignment, const QString& expression = {})
        : m_l(*rt::Layout::parse(QStringLiteral(R"dw(release 1;
rizazarori(units=0 processing=0 color=16777215)
header(height=0 color="536870912")
detail(height=100 color="536870912")
summary(height=0 color="536870912")
footer(height=0 color="536870912")
table(column=(type=char(30) name=name dbname="name"))
%1
)dw")
                                     .arg(expression.isEmpty()
                                              ? QStringLiteral(R"(column(name=name band=detail id=1 alignment="%1" border="%2" color="0" x="18" y="16" height="68" width="600" font.face="Arial" font.height="-9" background.mode="0" background.color="16777215"))")
                                                    .arg(alignment)
                                                    .arg(border)
                                              : QStringLiteral(R"(compute(name=c_sum band=detail alignment="%1" expression="%2" border="0" color="0" x="18" y="16" height="64" width="150" font.face="Arial" font.height="-9" background.mode="1" background.color="553648127"))")
                                                    .arg(alignment)
                                                    .arg(expression)))),
          m_text(text)
    {
    }
    const rt::Layout& layout() const override { return m_l; }
    int rowCount() const override { return 1; }
    rt::Value item(int, int) const override { return rt::Value(m_text); }

private:
    rt::Layout m_l;
    QString m_text;
};

QImage drawn(const rt::RenderSource& s, bool definition)
{
    rt::RenderOptions o;
    o.screen = true;
    o.definition = definition;
    rt::Renderer r(s, o);
    rt::PageGeometry g;
    g.width = 700;
    g.height = 200;
    r.setGeometry(g);
    return r.renderImage(0);
}

} // namespace

class TestDefinitionPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A framed field shows the underscore of "t_title": the text is drawn
    // inside the frame and after it, so the frame's lines do not hide it.
    void fieldTextClearOfItsFrame_data()
    {
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("frame");       // pixels of the frame beside the text
        QTest::addColumn<bool>("lightBelow"); // an underscore on the frame's foot would show
        QTest::newRow("3D lowered") << 5 << 2 << true;
        QTest::newRow("3D raised") << 6 << 2 << false;
        QTest::newRow("box") << 2 << 1 << false;
        QTest::newRow("none") << 0 << 0 << true;
    }
    void fieldTextClearOfItsFrame()
    {
        QFETCH(int, border);
        QFETCH(int, frame);
        QFETCH(bool, lightBelow);
        const QRect field(4, 4, 131, 17); // 18, 16; 600 × 68 units
        // Dark pixels of the field from a column on, from a row down.
        auto dark = [&](const QString& text, int fromX, int fromY) {
            const QImage img = drawn(FieldSource(text, border, 0), false);
            int n = 0;
            for (int y = field.top() + fromY; y <= field.bottom(); ++y)
                for (int x = field.left() + fromX; x <= field.right(); ++x)
                    n += qAlpha(img.pixel(x, y)) > 128 && qGray(img.pixel(x, y)) < 128;
            return n;
        };
        // The underscores of "t_title" show below the line (the frame's lines
        // are the same with text and without).
        if (lightBelow)
            QVERIFY2(dark(QStringLiteral("___"), 0, 11) - dark(QString(), 0, 11) >= 6,
                     qPrintable(QStringLiteral("%1 against %2").arg(dark(QStringLiteral("___"), 0, 11)).arg(dark({}, 0, 11))));
        // The first letter stands inside the frame, whole.
        QVERIFY(dark(QStringLiteral("l"), frame, 0) - dark(QString(), frame, 0) >= 6);
    }

    // In the design view a right-aligned expression wider than its box
    // reads from its start, as a left-aligned one does.
    void wideExpressionReadsFromItsStart()
    {
        const QString expression = QStringLiteral("sum(billmoney for all)");
        const QImage right = drawn(FieldSource({}, 0, 1, expression), true);
        const QImage left = drawn(FieldSource({}, 0, 0, expression), true);
        QCOMPARE(right, left);
        // One that fits keeps its alignment.
        QVERIFY(drawn(FieldSource({}, 0, 1, QStringLiteral("1")), true) != drawn(FieldSource({}, 0, 0, QStringLiteral("1")), true));
    }

    void bandsOnceWithGaps()
    {
        const rt::Layout l = *rt::Layout::parse(QString::fromUtf8(kLayout));
        const rt::Pagination p = rt::Pagination::definition(l, 2000);
        QCOMPARE(p.pageCount(), 1);
        QStringList bands;
        QList<qreal> tops;
        for (const rt::PageBand& b : p.page(0).bands) {
            bands << b.band;
            tops << b.rect.top();
        }
        QCOMPARE(bands,
                 (QStringList{"background", "header", "header.1", "detail", "trailer.1", "summary", "footer",
                              "foreground"}));
        QCOMPARE(tops, (QList<qreal>{0, 0, 160, 260, 400, 490, 550, 0}));
        QCOMPARE(p.geometry().height, 660.0);
        QCOMPARE(p.geometry().width, 2000.0);
    }

    void drawsTheDefinition()
    {
        const rt::Layout l = *rt::Layout::parse(QString::fromUtf8(kLayout));
        const Source s(l);
        rt::RenderOptions o;
        o.definition = true;
        rt::Renderer r(s, o);
        rt::PageGeometry g;
        g.width = 2000;
        r.setGeometry(g);
        QCOMPARE(r.pageCount(), 1);
        QStringList shown;
        for (const rt::PlacedObject& po : r.pageObjects(0))
            shown << po.object->name() + u'=' + r.objectText(po) + u'@' + QString::number(po.rect.top());
        QCOMPARE(shown,
                 (QStringList{"t_title=标题@20", "billno=billno@268", "c_sum=sum(amount for group 1)@404",
                              "t_fore=前@500"}));
        QCOMPARE(r.pageSizePixels(96, 96), QSizeF(438, 165));
        // A view may leave objects out for a while.
        o.leaveOut = [](const rt::LayoutObject& x) { return x.name() == u"t_title"; };
        rt::Renderer r2(s, o);
        r2.setGeometry(g);
        QCOMPARE(r2.pageObjects(0).size(), 3);
        QVERIFY(!r2.renderImage(0).isNull());
    }

    void reinsertAtItsPlace()
    {
        rt::Layout l = *rt::Layout::parse(QString::fromUtf8(kLayout));
        const QString before = l.syntax();
        const rt::LayoutObject billno = *l.object(u"billno");
        QCOMPARE(l.objectPosition(u"billno"), 1);
        QCOMPARE(l.modify("destroy billno"), QString());
        QCOMPARE(l.reinsert(billno, 1), QString());
        QCOMPARE(l.syntax(), before);
        QVERIFY(!l.reinsert(billno, 0).isEmpty()); // the name is taken
        QCOMPARE(l.syntax(), before);
        rt::LayoutObject other = billno;
        other.attrs.set("name", "billno2");
        other.attrs.set("band", "trailer.9");
        QVERIFY(!l.reinsert(other, 0).isEmpty()); // no such band
        other.attrs.set("band", "detail");
        QCOMPARE(l.reinsert(other, 99), QString()); // past the end: frontmost
        QCOMPARE(l.objectPosition(u"billno2"), 4);
        QCOMPARE(rt::objectStatement(*l.object(u"t_title")),
                 QStringLiteral("text(name=t_title visible=\"1\" band=header text=\"标题\" x=\"40\" y=\"20\" "
                                "height=\"60\" width=\"400\")"));
    }
};

QTEST_MAIN(TestDefinitionPage)
#include "test_definition_page.moc"
