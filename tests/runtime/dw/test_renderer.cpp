/*
 * Tests how a parsed report layout and its rows become pages, placed objects, texts and pixels.
 * Most tests build a layout as text, parse it into an in-memory row source, hand that to a
 * Renderer or straight to Pagination, and compare band rectangles, object texts or single pixels
 * with figures worked out by hand. Those figures rest on one scale: at 96 dpi, 32 units across are
 * 7 pixels and 4 units down are 1 pixel. The source is built before the renderer that reads it,
 * and setGeometry comes before pages are asked for, except where the layout's own paper is wanted.
 * The last tests go through a real data store, a PDF file and a fixture layout.
 */
#include "runtime/core/error.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using rt::Layout;
using rt::PageBand;
using rt::PageGeometry;
using rt::Pagination;
using rt::Renderer;
using rt::Value;

namespace {

// Rows in memory over a parsed layout; a bad row is refused as a data
// store refuses it.
class FakeSource : public rt::RenderSource {
public:
    // The source owns its layout and rows. layout() hands out a reference into it, so the source
    // has to outlive whatever holds that reference; the tests declare it ahead of their renderer
    // for this reason.
    FakeSource(Layout layout, QList<QList<Value>> rows) : m_layout(std::move(layout)), m_rows(std::move(rows)) {}
    const Layout& layout() const override { return m_layout; }
    int rowCount() const override { return int(m_rows.size()); }
    Value item(int row, int column) const override
    {
        // Rows and columns count from 1, and the column limit is the layout's, not the length of
        // the stored row. With 3 rows, row 0 and row 4 both throw.
        if (row < 1 || row > rowCount() || column < 1 || column > m_layout.columnCount())
            throw rt::RuntimeError(QStringLiteral("row %1 column %2").arg(row).arg(column));
        const QList<Value>& r = m_rows.at(row - 1);
        // A stored row may be shorter than the layout's column list; the columns it lacks read as
        // null instead of failing.
        return column <= r.size() ? r.at(column - 1) : Value();
    }

private:
    Layout m_layout;
    QList<QList<Value>> m_rows;
};

// The result is taken without a check, so callers must pass text that parses as a decimal.
rt::Decimal dec(const QString& text) { return rt::Decimal::parse(text).value(); }

// Parses a layout or ends the whole test run: qFatal aborts the process, so callers use the result
// without a check. The message carries the full layout text, because most layouts here are put
// together at run time.
Layout parse(const QString& text)
{
    rt::SyntaxError e;
    const std::optional<Layout> l = Layout::parse(text, &e);
    if (!l)
        qFatal("layout does not parse: %s\n%s", qPrintable(e.message()), qPrintable(text));
    return *l;
}

// Reads a layout from the source tree through a path fixed at compile time, so the test finds it
// from whatever directory it is started in. The file is read as UTF-8, and a missing one ends the
// run just as a parse error does.
Layout fixture(const char* name)
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/runtime/dw/render_fixtures/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return parse(QString::fromUtf8(f.readAll()));
}

// Three columns: cust, amount, name; bands of the given heights.
QString layoutText(int header, int detail, int summary, int footer, const QString& objects = QString(),
                   const QString& root = QString(), const QString& groups = QString())
{
    // The four heights are filled in one after another, but objects, root and groups go in through
    // one arg() call, so a percent sign inside one of them is not taken for a place marker. The
    // groups (%7) stand before the objects (%5) in the result. Several tests later replace exact
    // pieces such as processing=0 or the detail line, so a change of spelling here would make
    // those replacements miss without an error.
    return QStringLiteral("release 1;\n"
                          "rizazarori(units=0 processing=0 color=16777215 print.margin.top=0 print.margin.bottom=0 "
                          "print.margin.left=0 print.margin.right=0 %6)\n"
                          "header(height=%1 color=\"536870912\")\n"
                          "detail(height=%2 color=\"536870912\")\n"
                          "summary(height=%3 color=\"536870912\")\n"
                          "footer(height=%4 color=\"536870912\")\n"
                          "table(column=(type=char(20) name=cust dbname=\"cust\")\n"
                          " column=(type=decimal(2) name=amount dbname=\"amount\")\n"
                          " column=(type=char(40) name=name dbname=\"name\")\n"
                          " retrieve=\"SELECT cust, amount, name FROM t\")\n"
                          "%7%5")
        .arg(header)
        .arg(detail)
        .arg(summary)
        .arg(footer)
        .arg(objects, root, groups);
}

// Row i holds "Ci", the decimal i and "ni", so an expected text tells which row it came from, and
// a sum over rows a to b is the sum of the numbers a to b. Zero gives an empty list.
QList<QList<Value>> amountRows(int n)
{
    QList<QList<Value>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(
            {Value(QStringLiteral("C%1").arg(i)), Value(dec(QString::number(i))), Value(QStringLiteral("n%1").arg(i))});
    return rows;
}

PageGeometry page(qreal width, qreal height)
{
    // Only the size is set; margins keep the defaults of PageGeometry. The expected figures count
    // on those being zero, as in 1000 - 100 - 100 = 800 units for the rows.
    PageGeometry g;
    g.width = width;
    g.height = height;
    return g;
}

// "1-10|11-20|-": the detail rows of each page.
QString rowsPerPage(const Pagination& p)
{
    QStringList out;
    // A first row of 0 marks a page without detail rows, such as one that holds only the summary,
    // and is written as a dash.
    for (const rt::Page& pg : p.pages())
        out.append(pg.firstRow ? QStringLiteral("%1-%2").arg(pg.firstRow).arg(pg.lastRow) : QStringLiteral("-"));
    return out.join(u'|');
}

// "H1:1 D1 T1:2 S": the body bands of all pages in order.
QString bodySequence(const Pagination& p)
{
    // Group headers are written with the first row of their group and trailers with the last, so
    // "H1:3 ... T1:5" is a level 1 group over rows 3 to 5. Page header, footer and other bands
    // fall to the default case and are left out; a slash closes each page, even an empty one.
    QStringList out;
    for (const rt::Page& pg : p.pages()) {
        for (const PageBand& b : pg.bands) {
            switch (b.kind) {
            case PageBand::GroupHeader: out.append(QStringLiteral("H%1:%2").arg(b.level).arg(b.row)); break;
            case PageBand::GroupTrailer: out.append(QStringLiteral("T%1:%2").arg(b.level).arg(b.row)); break;
            case PageBand::Detail: out.append(QStringLiteral("D%1").arg(b.row)); break;
            case PageBand::Summary: out.append(QStringLiteral("S")); break;
            default: break;
            }
        }
        out.append(QStringLiteral("/"));
    }
    return out.join(u' ');
}

// Returns the first object of that name, case ignored, and of that row unless row is negative. The
// pointer goes into the list passed in: using it within the same expression as a temporary list is
// fine, but keeping it needs a list that is kept too. With no match it is null, and callers that
// dereference at once rely on the object being placed.
const rt::PlacedObject* findPlaced(const QList<rt::PlacedObject>& objects, const QString& name, int row = -1)
{
    for (const rt::PlacedObject& o : objects) {
        if (o.object->name().compare(name, Qt::CaseInsensitive) == 0 && (row < 0 || o.row == row))
            return &o;
    }
    return nullptr;
}

// Drops the alpha byte so that a pixel compares with a plain 0xRRGGBB number whether or not the
// image format carries alpha.
QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// A device that keeps the texts painted on it, in order.
class TextRecorder : public QPaintDevice {
public:
    QStringList texts;
    // The method is const but has to return a writable engine, hence the mutable member.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // QPainter and the font metrics ask the device for its scale here. The figures agree with one
    // another: 2000 pixels at 96 dpi are 529 mm and 1000 pixels are 265 mm. Keeping 96 dpi means
    // that text widths measured on this device are in the same pixels as the boxes computed from
    // units.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2000;
        case PdmHeight: return 1000;
        case PdmWidthMM: return 529;
        case PdmHeightMM: return 265;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio multiplied by its fixed scale factor; a plain 1 would be read as a
        // ratio close to zero.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Claims support for every paint feature, so that QPainter passes text on as text items rather
    // than working around a missing feature with other drawing calls. Shapes and images are
    // swallowed; only text leaves a trace. begin() has to return true or the painter would not
    // become active.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* d) : QPaintEngine(AllFeatures), m_device(d) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // One drawn string may arrive in several items, which is why the reader of this list joins
        // them before comparing.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_device->texts << item.text(); }
        Type type() const override { return User; }

    private:
        TextRecorder* m_device;
    };
    // Handing over this while the device is still being constructed is fine because the engine
    // only stores the pointer.
    mutable Engine m_engine{this};
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// a table first, and the slot of the same name without the ending then runs once per table row,
// fetching its columns by name. The tests share no members, so each one builds its own source and
// renderer; those that change process-wide state, such as the palette or the current directory,
// put it back themselves.
class TestRenderer : public QObject {
    Q_OBJECT

private slots:
    void pagination_data();
    void pagination();
    void headerAndFooterOnEveryPage();
    void groups_data();
    void groups();
    void groupAggregatesCoverTheirGroup();
    void groupNewPage();
    void forGroupAggregates();
    void pagesAcross_data();
    void pagesAcross();
    void sheetEdges_data();
    void sheetEdges();
    void sheetsAcross();
    void pageNumbersCountTheSheets();
    void keptAggregatesUntilDropped();
    void pageNumbersInExpressions();
    void headerShowsFirstRowOfPage();
    void pageAggregates();
    void renderRangeDrawsOnlyVisibleBands();
    void detailRunsMatchTheBands_data();
    void detailRunsMatchTheBands();
    void pageGeometryFromLayout_data();
    void pageGeometryFromLayout();
    void objectGeometry_data();
    void objectGeometry();
    void objectPixels();
    void propertyExpressionsPerRow();
    void colourCodes_data();
    void colourCodes();
    void systemColoursOnPaper();
    void displayFormats_data();
    void displayFormats();
    void figuresTooWideShowHashes_data();
    void figuresTooWideShowHashes();
    void bitmaps();
    void textLayout_data();
    void textLayout();
    void wrappedLinesWhole_data();
    void wrappedLinesWhole();
    void underlineInABoxOneEmHigh_data();
    void underlineInABoxOneEmHigh();
    void borders_data();
    void borders();
    void foregroundOnEveryPage();
    void gridLines_data();
    void gridLines();
    void labels();
    void checkBoxAndLabelGoTogether_data();
    void checkBoxAndLabelGoTogether();
    void nestedReport();
    void zoom();
    void noRows();
    void dataStoreSource();
    void pdfText();
    void deliveryNotePicture();
};

void TestRenderer::pagination_data()
{
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("summary");
    QTest::addColumn<int>("footer");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("pages");
    // The page index counts from 0, and -1 says that no page has a summary band, which is expected
    // here when its height is 0.
    QTest::addColumn<int>("summaryPage"); // -1: no summary

    // 1000 - 100 - 100 leaves 800: ten rows of 80.
    QTest::newRow("ten per page") << 100 << 80 << 0 << 100 << 1000 << 25 << "1-10|11-20|21-25" << -1;
    // Ten rows of 80 use exactly the 800 units available. A comparison that treated "equal" as
    // "too much" would push row 10 to a second page.
    QTest::newRow("exact fit") << 100 << 80 << 0 << 100 << 1000 << 10 << "1-10" << -1;
    // Nine rows and the summary make 9 × 80 + 80 = 800, so the summary just fits under the last
    // row.
    QTest::newRow("summary after last row") << 100 << 80 << 80 << 100 << 1000 << 9 << "1-9" << 0;
    // Ten rows already fill the 800 units, so the summary moves on to a page without detail rows,
    // shown as a dash.
    QTest::newRow("summary to a page of its own") << 100 << 80 << 80 << 100 << 1000 << 10 << "1-10|-" << 1;
    QTest::newRow("no header or footer") << 0 << 100 << 0 << 0 << 1000 << 25 << "1-10|11-20|21-25" << -1;
    // A band of 1200 does not fit on an empty page of 1000 either. It is placed anyway, one to a
    // page; moving it on until it fits would go on for ever.
    QTest::newRow("band taller than the page") << 0 << 1200 << 0 << 0 << 1000 << 2 << "1-1|2-2" << -1;
    // Rows without height take no room, so all five stay on one page, and the summary follows them
    // there.
    QTest::newRow("zero-height detail") << 100 << 0 << 50 << 100 << 1000 << 5 << "1-5" << 0;
    // No rows still make one page, with the summary on it and no row range.
    QTest::newRow("no rows, summary kept") << 100 << 80 << 80 << 100 << 1000 << 0 << "-" << 0;
}

void TestRenderer::pagination()
{
    QFETCH(int, header);
    QFETCH(int, detail);
    QFETCH(int, summary);
    QFETCH(int, footer);
    QFETCH(int, height);
    QFETCH(int, rows);
    FakeSource s(parse(layoutText(header, detail, summary, footer)), amountRows(rows));
    const Pagination p = Pagination::compute(s, page(3000, height));
    // QTEST compares with the named column of the current table row.
    QTEST(rowsPerPage(p), "pages");
    int summaryPage = -1;
    for (int i = 0; i < p.pageCount(); ++i) {
        for (const PageBand& b : p.page(i).bands) {
            if (b.kind == PageBand::Summary)
                summaryPage = i;
        }
    }
    QTEST(summaryPage, "summaryPage");
}

// Checks that margins shift and shrink the bands alike on each page. The bands start at the left
// margin and are 3000 - 20 = 2980 wide; the footer is placed up from the bottom at 1000 - 30 - 60
// = 910, even on the last page, where the rows end far above it.
void TestRenderer::headerAndFooterOnEveryPage()
{
    FakeSource s(parse(layoutText(100, 80, 0, 60)), amountRows(25));
    PageGeometry g = page(3000, 1000);
    g.marginTop = 50;
    g.marginBottom = 30;
    g.marginLeft = 20;
    const Pagination p = Pagination::compute(s, g);
    // 1000 - 80 margins - 160 bands = 760: nine rows of 80.
    QCOMPARE(rowsPerPage(p), QStringLiteral("1-9|10-18|19-25"));
    for (const rt::Page& pg : p.pages()) {
        // Only the first detail band of a page is kept, since its top must meet the lower edge of
        // the header: 50 + 100 = 150.
        QRectF header, footer, firstDetail;
        for (const PageBand& b : pg.bands) {
            if (b.kind == PageBand::Header)
                header = b.rect;
            else if (b.kind == PageBand::Footer)
                footer = b.rect;
            else if (b.kind == PageBand::Detail && firstDetail.isNull())
                firstDetail = b.rect;
        }
        QCOMPARE(header, QRectF(20, 50, 2980, 100));
        QCOMPARE(footer, QRectF(20, 1000 - 30 - 60, 2980, 60));
        QCOMPARE(firstDetail.top(), 150.0);
    }
    // Row 10 is the first row of the second page, which has index 1. Row 26 does not exist and
    // gives -1 rather than the last page.
    QCOMPARE(p.pageOfRow(10), 1);
    QCOMPARE(p.pageOfRow(26), -1);
}

void TestRenderer::groups_data()
{
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QStringList>("custs");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sequence");

    // The bands differ in height per level, but this test compares only their order; the page is
    // tall enough for everything, so no page break gets into the sequence.
    const QString one = QStringLiteral(
        "group(level=1 header.height=40 trailer.height=30 by=(\"cust\" ) header.color='536870912' trailer.color='536870912'  )\n");
    const QString two =
        one
        + QStringLiteral(
            "group(level=2 header.height=20 trailer.height=20 by=(\"name\" ) header.color='536870912' trailer.color='536870912'  )\n");
    // Row 6 is a group of one: its header and trailer both carry row 6. The summary comes after
    // the last trailer, not before it.
    QTest::newRow("one level") << one << QStringList{"A", "A", "B", "B", "B", "C"}
                               << QStringList{"x", "x", "x", "x", "x", "x"}
                               << "H1:1 D1 D2 T1:2 H1:3 D3 D4 D5 T1:5 H1:6 D6 T1:6 S /";
    QTest::newRow("a single group") << one << QStringList{"A", "A"} << QStringList{"x", "y"} << "H1:1 D1 D2 T1:2 S /";
    // An outer break breaks the inner level too, though its value stays.
    QTest::newRow("two levels") << two << QStringList{"A", "A", "A", "B"} << QStringList{"x", "x", "y", "y"}
                                << "H1:1 H2:1 D1 D2 T2:2 H2:3 D3 T2:3 T1:3 H1:4 H2:4 D4 T2:4 T1:4 S /";
    // A group by two columns breaks when either changes. From row 1 to row 2 only the name
    // changes, from x to y, and that alone ends the group.
    QTest::newRow("comma-separated by list")
        << QStringLiteral("group(level=1 header.height=40 trailer.height=30 by=(\"cust\",\"name\") )\n")
        << QStringList{"A", "A", "A"} << QStringList{"x", "y", "y"} << "H1:1 D1 T1:1 H1:2 D2 D3 T1:3 S /";
}

void TestRenderer::groups()
{
    QFETCH(QString, groups);
    QFETCH(QStringList, custs);
    QFETCH(QStringList, names);
    // Rows have to arrive sorted by group, as a break is found by comparing neighbours; the
    // amounts are only there to fill the column.
    QList<QList<Value>> rows;
    for (int i = 0; i < custs.size(); ++i)
        rows.append({Value(custs[i]), Value(int64_t(i + 1)), Value(names[i])});
    FakeSource s(parse(layoutText(0, 50, 20, 0, QString(), QString(), groups)), rows);
    QTEST(bodySequence(Pagination::compute(s, page(3000, 100000))), "sequence");
}

// An aggregate without a range covers the rows its band stands for, so the same sum(amount) gives
// 1 + 2 = 3 and 10 in the two trailers and 13 in the summary. FOR ALL leaves the group: 13 in a
// trailer too.
void TestRenderer::groupAggregatesCoverTheirGroup()
{
    const QString groups = QStringLiteral("group(level=1 header.height=40 trailer.height=40 by=(\"cust\" ) )\n");
    const QString objects = QStringLiteral(
        "compute(name=g_sum visible=\"1\" band=trailer.1 expression=\"sum(amount)\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n"
        "compute(name=g_all visible=\"1\" band=trailer.1 expression=\"sum(amount for all)\" x=\"400\" y=\"0\" height=\"40\" width=\"300\")\n"
        "compute(name=g_first visible=\"1\" band=header.1 expression=\"cust + ':' + string(count(amount))\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n"
        "compute(name=s_sum visible=\"1\" band=summary expression=\"sum(amount)\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n");
    QList<QList<Value>> rows = {{Value("A"), Value(int64_t(1)), Value("x")},
                                {Value("A"), Value(int64_t(2)), Value("x")},
                                {Value("B"), Value(int64_t(10)), Value("x")}};
    FakeSource s(parse(layoutText(0, 50, 40, 0, objects, QString(), groups)), rows);
    Renderer r(s);
    r.setGeometry(page(3000, 100000));
    const QList<rt::PlacedObject> objs = r.pageObjects(0);
    QCOMPARE(r.objectText(*findPlaced(objs, "g_sum", 2)), QStringLiteral("3"));
    // Objects in a trailer carry the last row of their group, so row 3 picks the trailer of group
    // B, whose only row is 3.
    QCOMPARE(r.objectText(*findPlaced(objs, "g_sum", 3)), QStringLiteral("10"));
    QCOMPARE(r.objectText(*findPlaced(objs, "g_all", 2)), QStringLiteral("13"));
    // The header is placed ahead of its rows, yet its count already covers the whole group: "A:2"
    // on the header of row 1. The total therefore cannot be gathered while the rows are being
    // drawn.
    QCOMPARE(r.objectText(*findPlaced(objs, "g_first", 1)), QStringLiteral("A:2"));
    QCOMPARE(r.objectText(*findPlaced(objs, "g_first", 3)), QStringLiteral("B:1"));
    QCOMPARE(r.objectText(*findPlaced(objs, "s_sum")), QStringLiteral("13"));
}

void TestRenderer::forGroupAggregates()
{
    // FOR GROUP 1 in a detail band and in a trailer: the rows of the group
    // of the row drawn, even where the band's own rows are all rows.
    const QString groups = QStringLiteral("group(level=1 header.height=0 trailer.height=40 by=(\"cust\" ) )\n");
    const QString objects = QStringLiteral(
        "compute(name=d_share visible=\"1\" band=detail expression=\"string(amount) + '/' + string(sum(amount for group 1))\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n"
        "compute(name=t_max visible=\"1\" band=trailer.1 expression=\"max(amount for group 1)\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n"
        "compute(name=s_groups visible=\"1\" band=summary expression=\"sum(amount for group 1)\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n");
    QList<QList<Value>> rows = {{Value("A"), Value(int64_t(1)), Value("x")},
                                {Value("A"), Value(int64_t(2)), Value("x")},
                                {Value("B"), Value(int64_t(10)), Value("x")},
                                {Value("C"), Value(int64_t(5)), Value("x")},
                                {Value("C"), Value(int64_t(7)), Value("x")}};
    // The groups are A with 1 + 2 = 3, B with 10 and C with 5 + 7 = 12. A detail row divides its
    // own amount by the total of its group, so row 5 shows "7/12".
    FakeSource s(parse(layoutText(0, 50, 40, 0, objects, QString(), groups)), rows);
    Renderer r(s);
    r.setGeometry(page(3000, 100000));
    const QList<rt::PlacedObject> objs = r.pageObjects(0);
    QCOMPARE(r.objectText(*findPlaced(objs, "d_share", 1)), QStringLiteral("1/3"));
    QCOMPARE(r.objectText(*findPlaced(objs, "d_share", 2)), QStringLiteral("2/3"));
    QCOMPARE(r.objectText(*findPlaced(objs, "d_share", 3)), QStringLiteral("10/10"));
    QCOMPARE(r.objectText(*findPlaced(objs, "d_share", 5)), QStringLiteral("7/12"));
    // The trailers carry rows 2 and 5, the last of groups A and C, and the maximum is taken over
    // those groups only: 2 and 7, not 10.
    QCOMPARE(r.objectText(*findPlaced(objs, "t_max", 2)), QStringLiteral("2"));
    QCOMPARE(r.objectText(*findPlaced(objs, "t_max", 5)), QStringLiteral("7"));
    // The summary stands on the last row: its group.
    QCOMPARE(r.objectText(*findPlaced(objs, "s_groups")), QStringLiteral("12"));
    // A level the layout does not have is still refused.
    const QString bad = QStringLiteral(
        "compute(name=d_bad visible=\"1\" band=detail expression=\"sum(amount for group 2)\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n");
    FakeSource s2(parse(layoutText(0, 50, 0, 0, bad, QString(), groups)), rows);
    Renderer r2(s2);
    // The layout has one level, so level 2 cannot be evaluated. The object is still placed and its
    // text is empty; the error does not escape to the caller.
    QCOMPARE(r2.objectText(*findPlaced(r2.pageObjects(0), "d_bad", 1)), QString());
}

void TestRenderer::pagesAcross_data()
{
    QTest::addColumn<int>("right");     // right edge of the widest object, units
    QTest::addColumn<int>("printable"); // page width less margins
    QTest::addColumn<int>("across");
    // The count is the width in use divided by the printable width, rounded up: 3000 of 3000 is
    // one sheet, 3002 needs a second and 6100 a third. A page whose margins leave no width still
    // counts as one, which avoids a division by zero.
    QTest::newRow("narrow") << 1000 << 3000 << 1;
    QTest::newRow("exactly the width") << 3000 << 3000 << 1;
    QTest::newRow("a unit over") << 3002 << 3000 << 2;
    QTest::newRow("twice and a bit") << 6100 << 3000 << 3;
    QTest::newRow("no room") << 100 << 0 << 1;
}

void TestRenderer::pagesAcross()
{
    QFETCH(int, right);
    QFETCH(int, printable);
    QFETCH(int, across);
    // The line sets the right edge under test. The hidden text is 90000 wide and must not count,
    // otherwise the result would be far above the expected one to three sheets.
    const QString objects =
        QStringLiteral(
            "column(name=cust visible=\"1\" band=detail id=1 x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n"
            "line(name=l_1 visible=\"1\" band=header x1=\"0\" y1=\"0\" x2=\"%1\" y2=\"0\")\n"
            "text(name=t_hidden visible=\"0\" band=header text=\"x\" x=\"0\" y=\"0\" height=\"40\" width=\"90000\")\n")
            .arg(right);
    const Layout l = parse(layoutText(40, 50, 0, 0, objects));
    // The margins add up to 200, so the printable width is exactly the table's figure.
    PageGeometry g = page(printable + 200, 5000);
    g.marginLeft = 100;
    g.marginRight = 100;
    QCOMPARE(rt::pagesAcross(l, g), across);
}

void TestRenderer::sheetEdges_data()
{
    // Cells "x+width" in the band; the sheet 1,000 units wide.
    QTest::addColumn<QString>("band");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<qreal>>("edges");
    // Cells of 700 on sheets of 1000: the first sheet would cut the cell from 700 to 1400, so it
    // ends at 700. The next could reach 1700, which cuts the cell at 1400, and so on. The list
    // holds the left edge of each sheet and the right end of the last, one entry more than there
    // are sheets.
    QTest::newRow("columns of 700: each sheet ends before the one it would cut")
        << "detail" << QStringList{"0+700", "700+700", "1400+700", "2100+700"}
        << QList<qreal>{0, 700, 1400, 2100, 2800};
    // The edge at 1000 falls between two cells, so nothing is cut and the sheet keeps its full
    // width. The last sheet ends with the content at 1500, not at 2000.
    QTest::newRow("cells that meet the edge")
        << "detail" << QStringList{"0+500", "500+500", "1000+500"} << QList<qreal>{0, 1000, 1500};
    // Cells in the summary pull the edge back as those in the detail band do: the one from 600 to
    // 1200 would be cut at 1000.
    QTest::newRow("a total under its column")
        << "summary" << QStringList{"0+600", "600+600"} << QList<qreal>{0, 600, 1200};
    // The same two cells in the header leave the edge at 1000, so a heading may be split across
    // two sheets.
    QTest::newRow("a heading does not decide")
        << "header" << QStringList{"0+600", "600+600"} << QList<qreal>{0, 1000, 1200};
    // The cell from 300 to 1800 is wider than a sheet and would be cut wherever the edge is.
    // Moving the edge back to 300 would gain nothing, so it stays at 1000.
    QTest::newRow("a cell wider than a sheet is cut")
        << "detail" << QStringList{"0+300", "300+1500"} << QList<qreal>{0, 1000, 1800};
}

// A sheet across ends at the left edge of a cell it would cut, so that a
// column prints whole on the next.
void TestRenderer::sheetEdges()
{
    QFETCH(QString, band);
    QFETCH(QStringList, cells);
    QFETCH(QList<qreal>, edges);
    QString objects;
    // A cell "700+300" is split at the plus sign into its x and its width. All cells show column
    // 1; only their position matters here.
    for (int i = 0; i < cells.size(); ++i)
        objects += QStringLiteral("column(name=c%1 visible=\"1\" band=%2 id=1 x=\"%3\" y=\"0\" height=\"40\" "
                                  "width=\"%4\")\n")
                       .arg(i)
                       .arg(band, cells.at(i).section(u'+', 0, 0), cells.at(i).section(u'+', 1, 1));
    const Layout l = parse(layoutText(40, 50, 40, 0, objects));
    PageGeometry g = page(1200, 5000);
    g.marginLeft = 100;
    g.marginRight = 100;
    // The free function, the sheet count and the renderer's own answers must agree, since the last
    // of these decide what is drawn.
    QCOMPARE(rt::sheetEdges(l, g), edges);
    QCOMPARE(rt::pagesAcross(l, g), int(edges.size()) - 1);
    // Drawn: the second sheet starts with the cell after the first edge.
    FakeSource s(l, amountRows(1));
    Renderer r(s);
    r.setGeometry(g);
    QCOMPARE(r.pagesAcross(), int(edges.size()) - 1);
    QCOMPARE(r.sheetLeft(1), edges.at(1));
}

void TestRenderer::sheetsAcross()
{
    // Two columns on a page that holds one: two sheets a page, the second
    // showing the right column under the left margin.
    const QString objects = QStringLiteral(
        "column(name=cust visible=\"1\" band=detail id=1 x=\"0\" y=\"0\" height=\"40\" width=\"1000\")\n"
        "column(name=name visible=\"1\" band=detail id=3 x=\"1000\" y=\"0\" height=\"40\" width=\"1000\")\n");
    FakeSource s(parse(layoutText(0, 50, 0, 0, objects)), amountRows(30));
    Renderer r(s);
    PageGeometry g = page(1128, 1000); // 1,000 printable: 20 rows a page
    g.marginLeft = 64;
    g.marginRight = 64;
    r.setGeometry(g);
    // Thirty rows at 20 to a page make two pages, and two sheets across make four sheets. Sheets
    // are numbered page by page, left to right, so sheets 2 and 3 belong to page 1, counting from
    // 0.
    QCOMPARE(r.pageCount(), 2);
    QCOMPARE(r.pagesAcross(), 2);
    QCOMPARE(r.sheetCount(), 4);
    QCOMPARE(r.pageOfSheet(3), 1);
    // Sheet 2 (the right half of page 1) is ink where the second column
    // stands moved left by the printable width, and blank where the first
    // column would be drawn beyond the margin.
    auto sheet = [&](int i) {
        QImage img(r.pageSizePixels(96, 96).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        r.renderSheet(p, i);
        return img;
    };
    auto inkIn = [](const QImage& img, QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // Sheet 0 shows "C1" and sheet 1 "n1" at the same place, so both have ink there; the
    // inequality below makes sure it is not the same column twice.
    const QImage left = sheet(0), right = sheet(1);
    // Row 1's text: 14 px in from the margin (64 units), 10 px tall.
    const QRect firstCell(14, 0, 200, 10);
    QVERIFY(inkIn(left, firstCell));
    QVERIFY(inkIn(right, firstCell)); // "n1" moved to the left edge
    QVERIFY(left != right);
    // Nothing of the sheet's neighbour spills into the right margin.
    QVERIFY(!inkIn(left, QRect(int(1064 * 7 / 32.0) + 1, 0, 12, 200)));
}

// A layout wider than the paper prints two sheets a page: page() and
// pagecount() number the sheets as they print, on either half.
void TestRenderer::pageNumbersCountTheSheets()
{
    const QString number = QStringLiteral("expression=\"string(page()) + '/' + string(pagecount())\"");
    const QString objects =
        QStringLiteral(
            "column(name=cust visible=\"1\" band=detail id=1 x=\"0\" y=\"0\" height=\"40\" width=\"1000\")\n"
            "column(name=name visible=\"1\" band=detail id=3 x=\"1000\" y=\"0\" height=\"40\" width=\"1000\")\n"
            "compute(name=c_left visible=\"1\" band=footer %1 x=\"0\" y=\"0\" height=\"40\" width=\"400\")\n"
            "compute(name=c_right visible=\"1\" band=footer %1 x=\"1200\" y=\"0\" height=\"40\" width=\"400\")\n")
            .arg(number);
    // Thirty rows of 50 on a page with a 40 unit footer need two pages, 19 rows on the first, and
    // so four sheets. c_right starts at 1200 and falls on the right-hand sheets only.
    FakeSource s(parse(layoutText(0, 50, 0, 40, objects)), amountRows(30));
    Renderer r(s);
    PageGeometry g = page(1128, 1000);
    g.marginLeft = 64;
    g.marginRight = 64;
    r.setGeometry(g);
    QCOMPARE(r.pageCount(), 2);
    QCOMPARE(r.sheetCount(), 4);
    for (int sheet = 0; sheet < 4; ++sheet)
        for (const char* name : {"c_left", "c_right"})
            QCOMPARE(r.objectText(*findPlaced(r.sheetObjects(sheet), name)), QStringLiteral("%1/4").arg(sheet + 1));
    // On paper each sheet shows its own number: as drawn, the same as the
    // number written as a text.
    auto sheetImage = [](const Renderer& from, int sheet) {
        QImage img(from.pageSizePixels(96, 96).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        from.renderSheet(p, sheet);
        return img;
    };
    for (int sheet = 0; sheet < 4; ++sheet) {
        QString written = objects;
        // Turns each compute object into a text object with the number already written in it. The
        // name and the attributes ahead of the expression are kept by the two captures, and what
        // follows the expression is left as it stands. The expression holds only single quotes, so
        // matching up to the next double quote takes exactly the whole of it.
        written.replace(QRegularExpression(QStringLiteral("compute\\(name=(c_\\w+) (.*?) expression=\"[^\"]*\"")),
                        QStringLiteral("text(name=\\1 \\2 text=\"%1/4\"").arg(sheet + 1));
        FakeSource t(parse(layoutText(0, 50, 0, 40, written)), amountRows(30));
        Renderer literal(t);
        literal.setGeometry(g);
        // Compares whole images, so a number worked out with the page instead of the sheet would
        // show, even where objectText gave the right answer.
        QVERIFY(sheetImage(r, sheet) == sheetImage(literal, sheet));
    }
}

void TestRenderer::keptAggregatesUntilDropped()
{
    // A source that keeps aggregates answers the kept total until told the
    // rows changed; one that does not sees every change at once.
    class Editable : public FakeSource {
    public:
        using FakeSource::FakeSource;
        Value item(int row, int column) const override
        {
            // Only the amount of row 1 can be replaced, and only once first holds a value; until
            // then the four rows are those of amountRows.
            if (row == 1 && column == 2 && !first.isNull())
                return first;
            return FakeSource::item(row, column);
        }
        Value first;
    };
    const QString objects = QStringLiteral(
        "compute(name=f_all visible=\"1\" band=footer expression=\"sum(amount for all)\" x=\"0\" y=\"0\" height=\"40\" width=\"300\")\n");
    for (const bool keep : {false, true}) {
        Editable s(parse(layoutText(0, 50, 0, 40, objects)), amountRows(4)); // 1+2+3+4
        s.setKeepAggregates(keep);
        Renderer r(s);
        r.setGeometry(page(3000, 100000));
        // A copy of the placed object, so it stays usable after the list it came from is gone.
        const rt::PlacedObject footer = *findPlaced(r.pageObjects(0), "f_all");
        QCOMPARE(r.objectText(footer), QStringLiteral("10"));
        s.first = Value(int64_t(101));
        // The first row goes from 1 to 101, so the true sum is 101 + 2 + 3 + 4 = 110. A source
        // that keeps aggregates still answers 10 here, which is why whoever changes rows has to
        // call dropCaches() afterwards.
        QCOMPARE(r.objectText(footer), keep ? QStringLiteral("10") : QStringLiteral("110"));
        s.dropCaches();
        QCOMPARE(r.objectText(footer), QStringLiteral("110"));
    }
}

// The page has room for far more than three rows, so the break before row 3 comes from newpage
// alone. It comes between groups and not ahead of the first one, or the result would start with a
// page without rows.
void TestRenderer::groupNewPage()
{
    const QString groups =
        QStringLiteral("group(level=1 header.height=40 trailer.height=0 by=(\"cust\" ) newpage=yes )\n");
    QList<QList<Value>> rows = {{Value("A"), Value(int64_t(1)), Value("x")},
                                {Value("A"), Value(int64_t(2)), Value("x")},
                                {Value("B"), Value(int64_t(3)), Value("x")}};
    FakeSource s(parse(layoutText(0, 50, 0, 0, QString(), QString(), groups)), rows);
    QCOMPARE(rowsPerPage(Pagination::compute(s, page(3000, 100000))), QStringLiteral("1-2|3-3"));
}

void TestRenderer::pageNumbersInExpressions()
{
    const QString objects = QStringLiteral(
        "compute(name=c_page visible=\"1\" band=footer expression=\"string(page()) + '/' + string(pagecount())\" x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n");
    FakeSource s(parse(layoutText(100, 80, 0, 100, objects)), amountRows(25));
    Renderer r(s);
    r.setGeometry(page(3000, 1000));
    // Ten rows a page give 1-10, 11-20 and 21-25. The layout fits on one sheet across, so sheet
    // numbers and page numbers are the same.
    QCOMPARE(r.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(r.objectText(*findPlaced(r.pageObjects(i), "c_page")), QStringLiteral("%1/3").arg(i + 1));
}

void TestRenderer::headerShowsFirstRowOfPage()
{
    const QString objects = QStringLiteral(
        "column(name=cust visible=\"1\" band=header id=1 x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n"
        "column(name=name visible=\"1\" band=footer id=3 x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n");
    FakeSource s(parse(layoutText(100, 80, 0, 100, objects)), amountRows(25));
    Renderer r(s);
    r.setGeometry(page(3000, 1000));
    // A column in the header takes its value from the first row of the page and one in the footer
    // from the last. Page index 1 holds rows 11 to 20, hence "C11" above and "n20" below.
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(0), "cust")), QStringLiteral("C1"));
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(1), "cust")), QStringLiteral("C11"));
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(1), "name")), QStringLiteral("n20"));
}

void TestRenderer::pageAggregates()
{
    // Each row is a group of its own, so the trailer's rows (one) differ
    // from its page's rows.
    const QString groups = QStringLiteral("group(level=1 header.height=0 trailer.height=20 by=(\"cust\" ))\n");
    const QString objects = QStringLiteral(
        "compute(name=c_psum visible=\"1\" band=footer expression=\"sum(amount for page)\" x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n"
        "compute(name=c_pcount visible=\"1\" band=header expression=\"count(amount for page)\" x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n"
        "compute(name=c_tsum visible=\"1\" band=trailer.1 expression=\"sum(amount for page)\" x=\"0\" y=\"0\" height=\"20\" width=\"300\")\n");
    // 1000 - 100 - 100 leaves 800: eight rows of 80 + 20.
    FakeSource s(parse(layoutText(100, 80, 0, 100, objects, QString(), groups)), amountRows(20));
    Renderer r(s);
    r.setGeometry(page(3000, 1000));
    QCOMPARE(rowsPerPage(r.pagination()), QStringLiteral("1-8|9-16|17-20"));
    // 1 to 8 add up to 36, 9 to 16 to 100, and 17 to 20 to 74.
    const QStringList sums = {QStringLiteral("36"), QStringLiteral("100"), QStringLiteral("74")};
    const QStringList counts = {QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("4")};
    for (int i = 0; i < 3; ++i) {
        const QList<rt::PlacedObject> objs = r.pageObjects(i);
        QCOMPARE(r.objectText(*findPlaced(objs, "c_psum")), sums.at(i));
        QCOMPARE(r.objectText(*findPlaced(objs, "c_pcount")), counts.at(i));
    }
    // The trailer of row 3 covers that row only, so a plain sum there would be 3; FOR PAGE makes
    // it 36, the total of the page the trailer stands on.
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(0), "c_tsum", 3)), QStringLiteral("36"));
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(2), "c_tsum", 18)), QStringLiteral("74"));
}

void TestRenderer::renderRangeDrawsOnlyVisibleBands()
{
    const QString objects = QStringLiteral(
        "column(name=cust visible=\"1\" band=detail id=1 x=\"0\" y=\"0\" height=\"60\" width=\"300\" color=\"0\")\n");
    // Row n lies between (n - 1) × 80 and n × 80 units, on one page of 16000 units or 4000 pixels.
    FakeSource s(parse(layoutText(0, 80, 0, 0, objects)), amountRows(200));
    Renderer r(s);
    r.setGeometry(page(400, 200 * 80));
    QCOMPARE(r.pageCount(), 1);
    const QImage full = r.renderImage(0);

    // Rows 11 to 15 and the edges of 10 and 16.
    const QRectF visible(0, 790, 400, 420);
    QImage part(full.size(), QImage::Format_ARGB32_Premultiplied);
    // A painter takes its dpi from the image it draws on. Without the same dots per metre,
    // point-sized text could come out at another size than in the full picture and the comparison
    // would fail.
    part.setDotsPerMeterX(full.dotsPerMeterX());
    part.setDotsPerMeterY(full.dotsPerMeterY());
    part.fill(Qt::transparent); // what the range leaves alone stays clear
    // The counter is static and the full picture has already raised it, so it is set back just
    // before the draw that is to be measured.
    Renderer::resetPaintedDetailBands();
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&part);
        r.renderRange(p, 0, visible);
    }
    // The range runs from 790 to 1210 units. Row 10 covers 720 to 800 and row 16 covers 1200 to
    // 1280, so both are touched: rows 10 to 16 are seven bands out of 200.
    QCOMPARE(Renderer::paintedDetailBands(), 7);
    // Compares only the range itself, turned into pixels by the mapper at 100 percent, the scale
    // at which the full picture was drawn.
    const QRect px = rt::UnitMapper::forDevice(96, 96, 100).rect(visible).toRect();
    QCOMPARE(part.copy(px), full.copy(px));
    QImage white(px.size(), part.format());
    white.fill(Qt::white);
    QVERIFY(part.copy(px) != white); // the rows' texts are there
    // Rows 10 and 16 are drawn whole; nothing above row 10 (180 px) nor
    // below row 16 (320 px).
    QImage clear(QSize(full.width(), 180), part.format());
    clear.fill(Qt::transparent);
    QCOMPARE(part.copy(QRect(0, 0, full.width(), 180)), clear);
    QCOMPARE(part.copy(QRect(0, 320, full.width(), 180)), clear);
}

void TestRenderer::detailRunsMatchTheBands_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("run"); // whether the rows are kept as a run
    const QString cust = QStringLiteral(
        "column(name=cust band=detail id=1 x=\"0\" y=\"4\" height=\"60\" width=\"300\" color=\"0\")\n"
        "compute(name=c_sum band=summary expression=\"sum(amount for all)\" x=\"0\" y=\"0\" height=\"40\" "
        "width=\"300\" color=\"0\")\n"
        "compute(name=c_page band=footer expression=\"sum(amount for page)\" x=\"0\" y=\"0\" height=\"40\" "
        "width=\"300\" color=\"0\")\n");
    // A run is expected when the rows and the summary all stand on one page and each row has one
    // plain detail band: 200 rows of 80 are 16000 units on a page of 200000.
    QTest::newRow("summary and footer") << layoutText(100, 80, 50, 60, cust) << 200 << 200000 << true;
    QTest::newRow("no summary") << layoutText(100, 80, 0, 60, cust) << 50 << 10000 << true;
    QTest::newRow("one row") << layoutText(0, 80, 0, 0, cust) << 1 << 1000 << true;
    // With margins of 30 and 10 the room is 1000 - 40 - 160 = 800 units. The ten rows fill it
    // exactly and the summary needs another page, so no run is kept although the rows themselves
    // would fit.
    QTest::newRow("summary does not fit") << layoutText(100, 80, 50, 60, cust) << 10 << 1000 << false;
    QTest::newRow("rows do not fit") << layoutText(100, 80, 50, 60, cust) << 100 << 1000 << false;
    QTest::newRow("no rows") << layoutText(100, 80, 50, 60, cust) << 0 << 1000 << false;
    QTest::newRow("no detail height") << layoutText(100, 0, 50, 60, cust) << 20 << 1000 << false;
    // Group headers and trailers come between the rows, so the position of a row no longer follows
    // from its number alone.
    QTest::newRow("groups") << layoutText(100, 80, 50, 60, cust, QString(),
                                          QStringLiteral("group(level=1 header.height=20 trailer.height=20 "
                                                         "by=(\"cust\"))\n"))
                            << 20 << 100000 << false;
    // Labels stand side by side in columns, which the straight sum of row heights does not
    // describe.
    QTest::newRow("labels") << layoutText(0, 80, 0, 0, cust, QStringLiteral("label.width=300 label.columns=2"))
                                   .replace(QStringLiteral("processing=0"), QStringLiteral("processing=2"))
                            << 20 << 100000 << false;
}

// A run is arithmetic in place of bands: the same bands, objects and pixels
// as the pages laid out band by band.
void TestRenderer::detailRunsMatchTheBands()
{
    QFETCH(QString, layout);
    QFETCH(int, rows);
    QFETCH(int, height);
    FakeSource s(parse(layout), amountRows(rows));
    // Both renderers read the same source and get the same geometry; they differ in the detailRuns
    // option only, so a difference between them must come from the run.
    Renderer full(s);
    rt::RenderOptions o;
    o.detailRuns = true;
    Renderer lazy(s, o);
    PageGeometry g = page(400, height);
    g.marginTop = 30;
    g.marginLeft = 20;
    g.marginBottom = 10;
    full.setGeometry(g);
    lazy.setGeometry(g);
    QCOMPARE(lazy.pageCount(), full.pageCount());
    // Makes sure that the shortcut was taken where it is expected, and only there. Without this
    // check the comparisons below could pass with both renderers laying out band by band.
    QTEST(lazy.pagination().page(0).run.count > 0, "run");
    for (int i = 0; i < full.pageCount(); ++i) {
        const rt::Page& a = full.pagination().page(i);
        const rt::Page& b = lazy.pagination().page(i);
        QCOMPARE(b.firstRow, a.firstRow);
        QCOMPARE(b.lastRow, a.lastRow);
        QCOMPARE(a.run.count, 0);
        // bandCount() and band() give one view of both forms of a page. Reading the bands list
        // directly would not do for a page with a run.
        QCOMPARE(b.bandCount(), a.bandCount());
        for (int k = 0; k < a.bandCount(); ++k) {
            const PageBand x = a.band(k), y = b.band(k);
            QCOMPARE(y.kind, x.kind);
            QCOMPARE(y.band, x.band);
            QCOMPARE(y.row, x.row);
            QCOMPARE(y.firstRow, x.firstRow);
            QCOMPARE(y.lastRow, x.lastRow);
            QCOMPARE(y.rect, x.rect);
        }
        const QList<rt::PlacedObject> pa = full.pageObjects(i), pb = lazy.pageObjects(i);
        QCOMPARE(pb.size(), pa.size());
        for (qsizetype k = 0; k < pa.size(); ++k) {
            QCOMPARE(pb.at(k).row, pa.at(k).row);
            QCOMPARE(pb.at(k).rect, pa.at(k).rect);
            // Objects placed by the lazy renderer are evaluated by the full one, so the two texts
            // can differ only if the placed objects do.
            QCOMPARE(full.objectText(pb.at(k)), full.objectText(pa.at(k)));
        }
    }
    // Ranges at the top, across a band's edge, at the end and past it.
    const qreal bottom = full.geometry().height;
    // The range of no height at 1180 lies inside a row for these heights and margins, and the last
    // one ends 100 units above the page. In both cases the two renderers have to agree on how many
    // bands they paint, whether that is none or more.
    for (const QRectF& visible : {QRectF(0, 0, 400, 300), QRectF(0, 1000, 400, 400), QRectF(0, 1180, 400, 0),
                                  QRectF(0, bottom - 500, 400, 500), QRectF(0, -200, 400, 100)}) {
        QImage a(QSize(100, 40) * 4, QImage::Format_ARGB32_Premultiplied), b = a;
        // Moves the top of the range to the first row of a small image; rounding the shift to
        // whole pixels keeps edges on the same pixels as on the full page. The static counter is
        // set back first and returned, so the caller can compare work done as well as the picture.
        auto draw = [&](const Renderer& r, QImage& image) {
            image.fill(Qt::white);
            QPainter p(&image);
            p.translate(0, -std::round(rt::UnitMapper::forDevice(96, 96, 100).y(visible.top())));
            Renderer::resetPaintedDetailBands();
            r.renderRange(p, 0, visible);
            return Renderer::paintedDetailBands();
        };
        const qint64 painted = draw(full, a);
        QCOMPARE(draw(lazy, b), painted);
        QVERIFY(a == b);
    }
}

void TestRenderer::pageGeometryFromLayout_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QSizeF>("millimetres");
    QTest::addColumn<QRectF>("margins"); // left, top, right, bottom in units

    // A quarter inch is 24 pixels at 96 dpi: 24 × 32 / 7 = 109.7, rounded to 110 units across, and
    // 24 × 4 = 96 down. The rectangle serves as four plain numbers, so its width is the right
    // margin and its height the bottom one.
    const QRectF quarterInch(110, 96, 110, 96);
    QTest::newRow("A4 by code") << "print.paper.size=9" << QSizeF(210, 297) << quarterInch;
    QTest::newRow("no paper is A4") << "" << QSizeF(210, 297) << quarterInch;
    // Landscape swaps the sides of the paper, so 148 × 210 becomes 210 wide and 148 high.
    QTest::newRow("A5 landscape") << "print.paper.size=11 print.orientation=1" << QSizeF(210, 148) << quarterInch;
    QTest::newRow("A4 portrait") << "print.paper.size=9 print.orientation=2" << QSizeF(210, 297) << quarterInch;
    // The custom page is given in millimetres while the margins are in layout units and are taken
    // over as they are. A margin written as 0 stays 0 and does not fall back to the quarter inch.
    QTest::newRow("custom page and template margins")
        << "print.paper.size=256 print.custompage.width=210 print.custompage.length=140 print.margin.top=152 "
           "print.margin.left=261 print.margin.bottom=0 print.margin.right=0"
        << QSizeF(210, 140) << QRectF(261, 152, 0, 0);
    // Without a width and a length the custom code falls back to A4 instead of a page of no size.
    QTest::newRow("custom code without a size") << "print.paper.size=256" << QSizeF(210, 297) << quarterInch;
}

void TestRenderer::pageGeometryFromLayout()
{
    QFETCH(QString, root);
    QFETCH(QSizeF, millimetres);
    QFETCH(QRectF, margins);
    const Layout l =
        parse(QStringLiteral("release 1;\nrizazarori(units=0 processing=0 %1)\ndetail(height=80)\n").arg(root));
    const PageGeometry g = PageGeometry::fromLayout(l);
    // mm -> 96 dpi pixels -> units (32 across = 7 px, 4 down = 1 px).
    QVERIFY(qAbs(g.width - millimetres.width() / 25.4 * 96 * 32 / 7) < 0.5);
    QVERIFY(qAbs(g.height - millimetres.height() / 25.4 * 96 * 4) < 0.5);
    QCOMPARE(qRound(g.marginLeft), qRound(margins.x()));
    QCOMPARE(qRound(g.marginTop), qRound(margins.y()));
    QCOMPARE(qRound(g.marginRight), qRound(margins.width()));
    QCOMPARE(qRound(g.marginBottom), qRound(margins.height()));
}

void TestRenderer::objectGeometry_data()
{
    QTest::addColumn<int>("marginLeft");
    QTest::addColumn<int>("marginTop");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<QRect>("pixels");

    // x=9 y=8 width=370 height=64 in the header band.
    QTest::newRow("96 dpi") << 0 << 0 << 96.0 << 100.0 << QRect(2, 2, 81, 16);
    QTest::newRow("96 dpi, 200 %") << 0 << 0 << 96.0 << 200.0 << QRect(4, 4, 162, 32);
    // At 30 percent the top is 0.6 and the bottom 5.4, rounded to 1 and 5, so the height is 4
    // although 64 units alone would be 4.8 pixels.
    QTest::newRow("96 dpi, 30 %") << 0 << 0 << 96.0 << 30.0 << QRect(1, 1, 24, 4);
    QTest::newRow("300 dpi") << 0 << 0 << 300.0 << 100.0 << QRect(6, 6, 253, 50);
    QTest::newRow("with margins") << 110 << 96 << 96.0 << 100.0 << QRect(26, 26, 81, 16);
}

void TestRenderer::objectGeometry()
{
    QFETCH(int, marginLeft);
    QFETCH(int, marginTop);
    QFETCH(qreal, dpi);
    QFETCH(qreal, zoom);
    FakeSource s(
        parse(layoutText(
            100, 80, 0, 0,
            "text(name=t_1 visible=\"1\" band=header text=\"x\" x=\"9\" y=\"8\" height=\"64\" width=\"370\")\n")),
        {});
    Renderer r(s);
    PageGeometry g = page(3000, 2000);
    g.marginLeft = marginLeft;
    g.marginTop = marginTop;
    r.setGeometry(g);
    const QList<rt::PlacedObject> placed = r.pageObjects(0); // o points into it
    const rt::PlacedObject* o = findPlaced(placed, "t_1");
    QVERIFY(o);
    // The placed rectangle is in units and holds the margins already; dpi and zoom come in only
    // with the mapper.
    QCOMPARE(o->rect, QRectF(9 + marginLeft, 8 + marginTop, 370, 64));
    QTEST(rt::UnitMapper::forDevice(dpi, dpi, zoom).rect(o->rect).toRect(), "pixels");
}

void TestRenderer::objectPixels()
{
    FakeSource s(
        parse(layoutText(
            100, 80, 0, 0,
            "rectangle(name=r_1 visible=\"1\" band=header x=\"9\" y=\"8\" height=\"64\" width=\"370\" "
            "brush.hatch=\"6\" brush.color=\"0\" pen.style=\"5\")\n"
            "line(name=l_1 visible=\"1\" band=header x1=\"0\" y1=\"96\" x2=\"3000\" y2=\"96\" pen.style=\"0\" pen.width=\"5\" pen.color=\"255\")\n")),
        {});
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // 3000 × 7 / 32 = 656.25 pixels, cut to whole ones, by 2000 / 4 = 500.
    QCOMPARE(img.size(), QSize(656, 500));
    // The rectangle covers pixels 2 to 82 across and 2 to 17 down. The two corners inside must be
    // black and their diagonal neighbours outside white, which catches a shift by a single pixel
    // in either direction.
    QCOMPARE(pixel(img, 2, 2), 0x000000u);
    QCOMPARE(pixel(img, 82, 17), 0x000000u);
    QCOMPARE(pixel(img, 1, 1), 0xFFFFFFu);
    QCOMPARE(pixel(img, 83, 18), 0xFFFFFFu);
    // The line at y=96 units is one red pixel row at 24.
    QCOMPARE(pixel(img, 300, 24), 0xFF0000u);
    QCOMPARE(pixel(img, 300, 23), 0xFFFFFFu);
    QCOMPARE(pixel(img, 300, 25), 0xFFFFFFu);
}

void TestRenderer::propertyExpressionsPerRow()
{
    // An attribute of the form "value~texpression" is evaluated for each row, and the part before
    // ~t is the plain value. The amounts 5, -3 and 7 give a visible, a hidden and a moved object
    // out of one definition.
    const QString objects = QStringLiteral(
        "column(name=amount visible=\"1~tif(amount > 0, 1, 0)\" band=detail id=2 x=\"10~tif(getrow() = 3, 500, 10)\" y=\"0\" height=\"40\" width=\"300\")\n"
        "rectangle(name=r_sign visible=\"1\" band=detail x=\"1000\" y=\"0\" height=\"40\" width=\"100\" brush.hatch=\"6\" "
        "brush.color=\"0~tif(amount < 0, 255, 65280)\" pen.style=\"5\")\n"
        "text(name=t_sign visible=\"1\" band=detail text=\"?~tif(amount > 0, '正', '负')\" x=\"1200\" y=\"0\" height=\"40\" width=\"100\")\n");
    QList<QList<Value>> rows = {{Value("a"), Value(int64_t(5)), Value("x")},
                                {Value("b"), Value(int64_t(-3)), Value("x")},
                                {Value("c"), Value(int64_t(7)), Value("x")}};
    FakeSource s(parse(layoutText(0, 40, 0, 0, objects)), rows);
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QList<rt::PlacedObject> objs = r.pageObjects(0);
    QVERIFY(findPlaced(objs, "amount", 1));
    // An object whose visible expression gives 0 is left out of the list altogether, not placed
    // and skipped in drawing.
    QVERIFY(!findPlaced(objs, "amount", 2));
    QCOMPARE(findPlaced(objs, "amount", 1)->rect.x(), 10.0);
    QCOMPARE(findPlaced(objs, "amount", 3)->rect.x(), 500.0);
    QCOMPARE(r.objectText(*findPlaced(objs, "t_sign", 1)), QStringLiteral("正"));
    QCOMPARE(r.objectText(*findPlaced(objs, "t_sign", 2)), QStringLiteral("负"));
    const QImage img = r.renderImage(0);
    // The middle of the rectangle between 1000 and 1100 units, pixel 229. Rows are 40 units or 10
    // pixels high, so the samples at 5 and 15 fall in the middle of rows 1 and 2.
    const int x = 1050 * 7 / 32;
    QCOMPARE(pixel(img, x, 5), 0x00FF00u);  // row 1: positive
    QCOMPARE(pixel(img, x, 15), 0xFF0000u); // row 2: negative
}

void TestRenderer::colourCodes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<uint>("expected");

    // The detail band is green, so a background that is not painted shows green.
    QTest::newRow("opaque red") << "background.mode=\"0\" background.color=\"255\"" << 0xFF0000u;
    // The low byte is red and the third byte blue, the reverse of QRgb: 16711680 is 0xFF0000 and
    // comes out as pure blue.
    QTest::newRow("opaque blue") << "background.mode=\"0\" background.color=\"16711680\"" << 0x0000FFu;
    QTest::newRow("transparent background code") << "background.mode=\"0\" background.color=\"553648127\"" << 0x00FF00u;
    QTest::newRow("transparent code") << "background.mode=\"0\" background.color=\"536870912\"" << 0x00FF00u;
    QTest::newRow("transparent mode") << "background.mode=\"1\" background.color=\"255\"" << 0x00FF00u;
    // 33354732 is 0x01FCF3EC. The top byte is dropped, and the low bytes read EC for red, F3 for
    // green and FC for blue, so the pixel is 0xECF3FC.
    QTest::newRow("high byte 1: low 24 bits") << "background.mode=\"0\" background.color=\"33354732\"" << 0xECF3FCu;
    QTest::newRow("colour by expression")
        << "background.mode=\"0\" background.color=\"255~trgb(0,0,255)\"" << 0x0000FFu;
    QTest::newRow("no background") << "" << 0x00FF00u;
}

void TestRenderer::colourCodes()
{
    QFETCH(QString, attributes);
    QFETCH(uint, expected);
    QString text = layoutText(
        0, 80, 0, 0,
        QStringLiteral(
            "text(name=t_1 visible=\"1\" band=detail text=\"\" x=\"0\" y=\"0\" height=\"80\" width=\"320\" %1)\n")
            .arg(attributes));
    // 65280 is 0x00FF00, green in either byte order. The replaced piece must match the text of
    // layoutText letter for letter, or the band would stay uncoloured and the rows that expect
    // green would fail.
    text.replace(QStringLiteral("detail(height=80 color=\"536870912\")"),
                 QStringLiteral("detail(height=80 color=\"65280\")"));
    FakeSource s(parse(text), amountRows(1));
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    QCOMPARE(uint(pixel(img, 30, 10)), expected);
}

void TestRenderer::systemColoursOnPaper()
{
    // A dark desktop: window background black, window text white.
    const QPalette saved = QGuiApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    const QString objects = QStringLiteral(
        "text(name=t_1 visible=\"1\" band=detail text=\"\" background.mode=\"0\" background.color=\"1073741824\" "
        "x=\"0\" y=\"0\" height=\"80\" width=\"320\")\n");
    FakeSource s(parse(layoutText(0, 80, 0, 0, objects)), amountRows(1));
    Renderer paper(s);
    paper.setGeometry(page(3000, 2000));
    // The two renderers differ only in this option: a system colour follows the desktop on screen,
    // while paper gets white whatever the desktop looks like.
    rt::RenderOptions screen;
    screen.screen = true;
    Renderer window(s, screen);
    window.setGeometry(page(3000, 2000));
    const QImage onPaper = paper.renderImage(0);
    const QImage onScreen = window.renderImage(0);
    // Put back before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the dark palette to the tests that follow.
    QGuiApplication::setPalette(saved);
    QCOMPARE(pixel(onPaper, 30, 10), 0xFFFFFFu);
    QCOMPARE(pixel(onScreen, 30, 10), 0x000000u);
}

void TestRenderer::displayFormats_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("expected");

    const rt::Decimal d = dec(QStringLiteral("1234.5"));
    QTest::newRow("two decimals") << "decimal(2)" << Value(d) << "########0.00"
                                  << ""
                                  << "1234.50";
    QTest::newRow("thousands") << "decimal(2)" << Value(d) << "###,###,##0.00"
                               << ""
                               << "1,234.50";
    // The sections of a number format are split by semicolons: positive, negative, zero. A value
    // of -5 uses the second, which writes its own minus sign.
    QTest::newRow("negative section") << "decimal(2)" << Value(dec(QStringLiteral("-5")))
                                      << "########0.00;-########0.00; "
                                      << ""
                                      << "-5.00";
    // The zero section is a single blank, and the expected text is empty, so the value shows
    // nothing rather than "0.00".
    QTest::newRow("zero section blank") << "decimal(2)" << Value(dec(QStringLiteral("0")))
                                        << "########0.00;-########0.00; "
                                        << ""
                                        << "";
    QTest::newRow("zero padding") << "long" << Value(int64_t(5)) << "0000"
                                  << ""
                                  << "0005";
    QTest::newRow("date") << "datetime" << Value(QDateTime(QDate(2017, 12, 1), QTime(8, 30))) << "yyyy-mm-dd"
                          << ""
                          << "2017-12-01";
    QTest::newRow("chinese date") << "datetime" << Value(QDateTime(QDate(2017, 2, 5), QTime(8, 30))) << "YYYY年M月D日"
                                  << ""
                                  << "2017年2月5日";
    // Null gives an empty text before the format matters; it is not shown as "0.00".
    QTest::newRow("null shows empty") << "decimal(2)" << Value() << "########0.00"
                                      << ""
                                      << "";
    // The format itself may depend on the row: 1234.5 is above 100, so the expression picks the
    // pattern with two decimals and separators, not the plain one ahead of ~t.
    QTest::newRow("format by expression")
        << "decimal(2)" << Value(d) << "########~tif(amount > 100, '#,##0.00', '########')"
        << ""
        << "1,234.50";
    // A code table is a list of "shown text~tcode/" pairs. Code 1 shows the tick.
    QTest::newRow("code table") << "char(1)" << Value("1") << ""
                                << "√~t1/~t0/"
                                << "√";
    // Code 0 is in the table with an empty text. The result is therefore empty and not the raw
    // "0".
    QTest::newRow("code table, other code") << "char(1)" << Value("0") << ""
                                            << "√~t1/~t0/"
                                            << "";
    // The value is a number while the codes in the table are text, so the lookup has to compare
    // across the two types.
    QTest::newRow("code table of numbers") << "long" << Value(int64_t(1)) << ""
                                           << "已打印~t1/未打印~t0/"
                                           << "已打印";
}

void TestRenderer::displayFormats()
{
    QFETCH(QString, type);
    QFETCH(Value, value);
    QFETCH(QString, format);
    QFETCH(QString, values);
    // Empty columns of the table leave the attribute out entirely, since an attribute present but
    // empty need not mean the same. The format goes to the column object, the code table to the
    // column's entry in the table section.
    const QString formatAttr = format.isEmpty() ? QString() : QStringLiteral(" format=\"%1\"").arg(format);
    const QString valuesAttr = values.isEmpty() ? QString() : QStringLiteral(" values=\"%1\"").arg(values);
    const QString text =
        QStringLiteral(
            "release 1;\nrizazarori(units=0 processing=0)\ndetail(height=80)\n"
            "table(column=(type=%1 name=amount dbname=\"amount\"%2)\n retrieve=\"SELECT amount FROM t\")\n"
            "column(name=amount visible=\"1\" band=detail id=1 x=\"0\" y=\"0\" height=\"64\" width=\"400\"%3)\n")
            .arg(type, valuesAttr, formatAttr);
    FakeSource s(parse(text), {{value}});
    Renderer r(s);
    const QList<rt::PlacedObject> placed = r.pageObjects(0); // o points into it
    const rt::PlacedObject* o = findPlaced(placed, "amount", 1);
    QVERIFY(o);
    QTEST(r.objectText(*o), "expected");
}

// A figure too wide for its box shows "###", never its digits cut off; a
// text keeps its letters. Boxes are made a pixel wider or narrower than the
// text in the renderer's face.
void TestRenderer::figuresTooWideShowHashes_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<Value>("amount");
    QTest::addColumn<QString>("text"); // what the object shows when it fits
    QTest::addColumn<int>("spare");    // pixels the box has beyond the text
    QTest::addColumn<QString>("drawn");

    const Value big(dec(QStringLiteral("9999999999.99")));
    const Value negative(dec(QStringLiteral("-1234567.89")));
    QTest::newRow("fits") << "amount" << Value(dec(QStringLiteral("1234.5"))) << "1,234.50" << 40 << "1,234.50";
    // A spare of 0 leaves a box of just the text's width rounded up, so the limit itself still
    // counts as fitting.
    QTest::newRow("exactly fits") << "amount" << big << "9,999,999,999.99" << 0 << "9,999,999,999.99";
    QTest::newRow("too wide") << "amount" << big << "9,999,999,999.99" << -1 << "###";
    QTest::newRow("negative too wide") << "amount" << negative << "-1,234,567.89" << -1 << "###";
    QTest::newRow("negative fits") << "amount" << negative << "-1,234,567.89" << 0 << "-1,234,567.89";
    // A computed number is treated like a column of numbers.
    QTest::newRow("computed too wide") << "c_total" << big << "9,999,999,999.99" << -1 << "###";
    // The expression returns a string, so the same digits are kept even with a box four pixels too
    // narrow: the type of the value decides, not what it looks like.
    QTest::newRow("computed text") << "c_text" << big << "9999999999.99" << -4 << "9999999999.99";
    QTest::newRow("text column") << "name" << big << "ABCDEFGHIJKLMNOP" << -4 << "ABCDEFGHIJKLMNOP";
}

void TestRenderer::figuresTooWideShowHashes()
{
    QFETCH(QString, object);
    QFETCH(Value, amount);
    QFETCH(QString, text);
    QFETCH(int, spare);
    TextRecorder device;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(rt::fontPointsFromHeight(-12));
    // The font has to be set up like the renderer's, strategy included, because shaping may change
    // the advance widths. A box that is one pixel too narrow by another font's widths would prove
    // nothing.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    const qreal needed = QFontMetricsF(font, &device).horizontalAdvance(text);
    // The box starts on a whole pixel (64 units = 14 px); its right edge
    // rounds to a whole pixel too.
    const int pixels = spare >= 0 ? int(std::ceil(needed)) + spare : int(std::floor(needed)) + spare;
    // Back from pixels to units: 100 pixels are 457.14, stored as 457, which maps to 99.97 and
    // rounds to 100 again. The error is at most half a unit, about a tenth of a pixel.
    const int width = int(std::round(pixels * 32.0 / 7.0));
    const QString box = QStringLiteral(" band=detail x=\"64\" y=\"0\" height=\"64\" width=\"%1\" font.face=\"宋体\" "
                                       "font.height=\"-12\" alignment=\"1\"")
                            .arg(width);
    QString objects;
    if (object == u"amount")
        objects = QStringLiteral("column(name=amount id=2 format=\"#,##0.00\"%1)\n").arg(box);
    else if (object == u"c_total")
        objects = QStringLiteral("compute(name=c_total expression=\"amount\" format=\"#,##0.00\"%1)\n").arg(box);
    else if (object == u"c_text")
        objects = QStringLiteral("compute(name=c_text expression=\"string(amount, '0.00')\"%1)\n").arg(box);
    else
        objects = QStringLiteral("column(name=name id=3%1)\n").arg(box);
    FakeSource s(parse(layoutText(0, 80, 0, 0, objects)), {{Value(QStringLiteral("C1")), amount, Value(text)}});
    Renderer r(s);
    const QList<rt::PlacedObject> placed = r.pageObjects(0);
    const rt::PlacedObject* o = findPlaced(placed, object, 1);
    QVERIFY(o);
    // The text of the object stays complete in the cases that draw hashes as well. The replacement
    // belongs to drawing only, where the width of the box in pixels is known.
    QCOMPARE(r.objectText(*o), text);
    QPainter p(&device);
    r.renderPage(p, 0);
    p.end();
    QTEST(device.texts.join(QString()), "drawn");
}

void TestRenderer::bitmaps()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // The files are found relative to the current directory, so the test moves into a directory of
    // its own and must move back afterwards.
    QVERIFY(QDir().mkpath(dir.filePath("Image")));
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    QVERIFY(blue.save(dir.filePath("Image/blue.png")));
    QVERIFY(QDir::setCurrent(dir.path()));
    // The paths use backslashes, and the expression spells the name in another case than the file
    // on disk. Both have to be resolved on a file system that tells upper and lower case apart.
    const QString objects = QStringLiteral(
        "bitmap(name=p_1 visible=\"1\" band=detail filename=\"Image\\blue.png\" invert=\"0\" x=\"0\" y=\"0\" height=\"64\" width=\"320\")\n"
        "compute(name=c_image visible=\"1\" band=detail expression=\"bitmap('image\\BLUE.png')\" x=\"640\" y=\"0\" height=\"64\" width=\"320\")\n"
        "bitmap(name=p_inv visible=\"1\" band=detail filename=\"Image\\blue.png\" invert=\"1\" x=\"1280\" y=\"0\" height=\"64\" width=\"320\")\n"
        "bitmap(name=p_missing visible=\"1\" band=detail filename=\"Image\\none.png\" x=\"1920\" y=\"0\" height=\"64\" width=\"320\")\n");
    FakeSource s(parse(layoutText(0, 80, 0, 0, objects)), amountRows(1));
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // The current directory is shared by the process. It is put back before the comparisons, since
    // a failing one would leave the function and later tests would run in a removed directory.
    QDir::setCurrent(previous);
    // The 8 × 8 picture is stretched to its box of 70 × 16 pixels, so the middle at 35 is blue.
    // The boxes start 640 units or 140 pixels apart.
    QCOMPARE(pixel(img, 35, 8), 0x0000FFu);
    QCOMPARE(pixel(img, 140 + 35, 8), 0x0000FFu);
    // The inverted picture turns blue into its complement, yellow.
    QCOMPARE(pixel(img, 280 + 35, 8), 0xFFFF00u);
    // A picture that is not found leaves its box blank and does not stop the drawing of the rest.
    QCOMPARE(pixel(img, 420 + 35, 8), 0xFFFFFFu);
    QCOMPARE(pixel(img, 35, 17), 0xFFFFFFu); // below the 16-pixel picture
}

namespace {

// Whether any pixel of the image in the rectangle is darker than mid grey.
bool inked(const QImage& img, const QRect& r)
{
    // Both bounds are inclusive, as QRect counts them, and the rectangle has to lie inside the
    // image. An empty rectangle gives false.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

void TestRenderer::textLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("top");    // ink in the top quarter of the box
    QTest::addColumn<bool>("bottom"); // ink in the bottom quarter
    QTest::addColumn<bool>("left");   // ink in the left quarter
    QTest::addColumn<bool>("right");  // ink in the right quarter

    // A box 140 × 32 px; one line of 10 points is centred, two lines start at the top.
    QTest::newRow("one line, left") << "田田" << 0 << false << false << true << false;
    QTest::newRow("one line, right") << "田田" << 1 << false << false << false << true;
    // Two characters of 13.3 pixels are about 27 wide, centred in 140, and so leave both outer
    // quarters blank.
    QTest::newRow("one line, centre") << "田田" << 2 << false << false << false << false;
    QTest::newRow("line break") << "田田~r~n田田" << 0 << true << true << true << false;
    // Twenty characters need about 267 pixels. Ten fit in a line of 140, so there are two lines
    // that reach both sides.
    QTest::newRow("wraps when too wide") << "田田田田田田田田田田田田田田田田田田田田" << 0 << true << true << true
                                         << true;
}

void TestRenderer::textLayout()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    const QString objects =
        QStringLiteral("text(name=t_1 visible=\"1\" band=detail text=\"%1\" alignment=\"%2\" x=\"0\" y=\"0\" "
                       "height=\"128\" width=\"640\" font.face=\"宋体\" font.height=\"-10\")\n")
            .arg(text)
            .arg(alignment);
    FakeSource s(parse(layoutText(0, 128, 0, 0, objects)), amountRows(1));
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // The strips stop short of a full quarter: a single centred line of about 13 pixels starts
    // some 9 pixels down, clear of rows 0 to 5, and ends above row 25.
    QTEST(inked(img, QRect(0, 0, 140, 6)), "top");
    QTEST(inked(img, QRect(0, 25, 140, 7)), "bottom");
    QTEST(inked(img, QRect(0, 0, 35, 32)), "left");
    QTEST(inked(img, QRect(105, 0, 35, 32)), "right");
    // Guards the rows that expect blank strips, which a text not drawn at all would pass.
    QVERIFY(inked(img, QRect(0, 0, 140, 32)));
    QVERIFY(!inked(img, QRect(0, 32, 200, 20))); // clipped to its box
}

void TestRenderer::wrappedLinesWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");  // units; 9 points are 12 px, a line 13.8 px
    QTest::addColumn<int>("inkedTo"); // the last pixel row with ink
    // Two lines' box a little taller than two lines: the third line's
    // characters would show their tops at the box's bottom.
    QTest::newRow("a name of five lines in two")
        << "田田田田田田田田田田田田田田田田田田田田田田田田田田田田田田" << 132 << 27;
    QTest::newRow("two lines in two") << "田田田田田田田田田田田田" << 132 << 27;
    // 176 units are 44 pixels and three lines take 41.4, so here the third line is kept.
    QTest::newRow("three lines in three") << "田田田田田田田田田田田田田田田田田田" << 176 << 41;
}

// A wrapped text shows the lines whose characters fit whole in its box,
// none cut at its bottom.
void TestRenderer::wrappedLinesWhole()
{
    QFETCH(QString, text);
    QFETCH(int, height);
    QFETCH(int, inkedTo);
    const QString objects =
        QStringLiteral("text(name=t_1 visible=\"1\" band=detail text=\"%1\" alignment=\"0\" x=\"0\" y=\"0\" "
                       "height=\"%2\" width=\"368\" font.face=\"宋体\" font.height=\"-9\")\n")
            .arg(text)
            .arg(height);
    FakeSource s(parse(layoutText(0, 200, 0, 0, objects)), amountRows(1));
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    const int bottom = height / 4;
    // The seven rows up to inkedTo must hold ink, so the last whole line is there; the rows from
    // there to the bottom of the box must not. For 33 pixels that is rows 28 to 32.
    QVERIFY(inked(img, QRect(0, inkedTo - 6, 80, 7)));
    QVERIFY2(!inked(img, QRect(0, inkedTo + 1, 80, bottom - inkedTo - 1)), qPrintable(QString::number(bottom)));
}

void TestRenderer::underlineInABoxOneEmHigh_data()
{
    QTest::addColumn<int>("underline");
    QTest::newRow("underlined") << 1;
    QTest::newRow("plain") << 0;
}

void TestRenderer::underlineInABoxOneEmHigh()
{
    // 10 points are 13.3 px; the box is 54 units = 13.5 px high. "一" inks
    // only the middle rows, so ink in the lowest rows is the underline.
    QFETCH(int, underline);
    const QString objects =
        QStringLiteral("text(name=t_1 visible=\"1\" band=detail text=\"一一一\" x=\"0\" y=\"0\" height=\"54\" "
                       "width=\"640\" font.face=\"宋体\" font.height=\"-10\" font.underline=\"%1\")\n")
            .arg(underline);
    FakeSource s(parse(layoutText(0, 80, 0, 0, objects)), amountRows(1));
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // The strokes are looked for first, so that the plain case cannot pass on an empty picture.
    QVERIFY(inked(img, QRect(0, 4, 40, 6)));
    QCOMPARE(inked(img, QRect(0, 11, 40, 3)), underline == 1);
}

void TestRenderer::borders_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("topEdge");
    QTest::addColumn<bool>("bottomEdge");
    QTest::addColumn<bool>("shadow");

    QTest::newRow("none") << 0 << false << false << false;
    QTest::newRow("shadow") << 1 << true << true << true;
    QTest::newRow("box") << 2 << true << true << false;
    QTest::newRow("underline") << 4 << false << true << false;
    // The two 3D borders are told apart by the side that is dark: the top for a lowered box and
    // the bottom for a raised one. The lighter side stays above the grey limit used below.
    QTest::newRow("3D lowered") << 5 << true << false << false;
    QTest::newRow("3D raised") << 6 << false << true << false;
}

void TestRenderer::borders()
{
    QFETCH(int, border);
    // x=320 y=40 width=320 height=80: pixels 70..140 across, 10..30 down.
    const QString objects =
        QStringLiteral("text(name=t_1 visible=\"1\" band=detail text=\"\" border=\"%1\" x=\"320\" y=\"40\" "
                       "height=\"80\" width=\"320\")\n")
            .arg(border);
    FakeSource s(parse(layoutText(0, 200, 0, 0, objects)), amountRows(1));
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // Row 10 is the first row of the box and 29 the last one. Column 141 lies just outside its
    // right edge at 140, where only a shadow can be. The limit of 160 is above mid grey so that a
    // grey line counts as well.
    QTEST(qGray(img.pixel(100, 10)) < 160, "topEdge");
    QTEST(qGray(img.pixel(100, 29)) < 160, "bottomEdge");
    QTEST(qGray(img.pixel(141, 20)) < 160, "shadow");
    // The inside stays white, so a border drawn as a filled box would fail.
    QCOMPARE(pixel(img, 100, 20), 0xFFFFFFu);
}

void TestRenderer::foregroundOnEveryPage()
{
    const QString objects = QStringLiteral(
        "text(name=t_mark visible=\"1\" band=foreground text=\"副本\" x=\"100\" y=\"20\" height=\"60\" width=\"300\")\n");
    FakeSource s(parse(layoutText(100, 80, 0, 100, objects)), amountRows(25));
    Renderer r(s);
    PageGeometry g = page(3000, 1000);
    g.marginLeft = 50;
    g.marginTop = 40;
    r.setGeometry(g);
    QCOMPARE(r.pageCount(), 3);
    for (int i = 0; i < r.pageCount(); ++i) {
        const QList<rt::PlacedObject> placed = r.pageObjects(i); // o points into it
        const rt::PlacedObject* o = findPlaced(placed, "t_mark");
        QVERIFY(o);
        // Foreground objects are placed from the corner of the margins, 100 + 50 and 20 + 40, and
        // not from a band. With 760 units for the rows there are nine to a page, and the mark is
        // at the same spot on all three pages.
        QCOMPARE(o->rect, QRectF(150, 60, 300, 60));
    }
}

void TestRenderer::gridLines_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("screen");
    QTest::addColumn<bool>("lines");

    QTest::newRow("grid") << "processing=1" << false << true;
    QTest::newRow("tabular has none") << "processing=0" << false << false;
    QTest::newRow("grid.lines=1: none") << "processing=1 grid.lines=1" << false << false;
    // The value 2 is tested on screen and on paper with the same layout, so only the screen option
    // can make the difference; 3 is tested for paper.
    QTest::newRow("grid.lines=2 on screen") << "processing=1 grid.lines=2" << true << true;
    QTest::newRow("grid.lines=2 not on paper") << "processing=1 grid.lines=2" << false << false;
    QTest::newRow("grid.lines=3 on paper") << "processing=1 grid.lines=3" << false << true;
}

void TestRenderer::gridLines()
{
    QFETCH(QString, root);
    QFETCH(bool, screen);
    QFETCH(bool, lines);
    const QString objects = QStringLiteral(
        "text(name=cust_t visible=\"1\" band=header text=\"客户\" x=\"9\" y=\"8\" height=\"64\" width=\"370\")\n"
        "column(name=cust visible=\"1\" band=detail id=1 x=\"9\" y=\"4\" height=\"68\" width=\"370\")\n"
        "column(name=amount visible=\"1\" band=detail id=2 x=\"389\" y=\"4\" height=\"68\" width=\"300\")\n");
    QString text = layoutText(80, 76, 0, 0, objects);
    // Swaps the whole attribute for the one under test; the further grid attributes ride along in
    // the same text.
    text.replace(QStringLiteral("processing=0"), root);
    FakeSource s(parse(text), amountRows(2));
    rt::RenderOptions options;
    options.screen = screen;
    Renderer r(s, options);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // Between the two columns: (379 + 389) / 2 = 384 units = 84 px, in row 1 (20..39 px).
    const bool grey = pixel(img, 84, 30) == 0x808080u;
    // Compared as a bool, so one check serves both cases. A cell background or text that happened
    // to be this exact grey would upset it, which is why the points are chosen away from the
    // texts.
    QCOMPARE(grey, lines);
    // The line under row 1 at 38 px, inside a cell.
    QCOMPARE(pixel(img, 60, 38) == 0x808080u, lines);
}

void TestRenderer::labels()
{
    const QString root = QStringLiteral("label.columns=3 label.rows=2 label.width=1000 label.height=200 "
                                        "label.columns.spacing=50 label.rows.spacing=40");
    QString text = layoutText(
        0, 200, 0, 0,
        "column(name=cust visible=\"1\" band=detail id=1 x=\"10\" y=\"10\" height=\"64\" width=\"600\")\n", root);
    text.replace(QStringLiteral("processing=0"), QStringLiteral("processing=2"));
    FakeSource s(parse(text), amountRows(7));
    Pagination p = Pagination::compute(s, page(4000, 2000));
    // Three columns by two rows are six labels a page, so the seventh starts a second page.
    QCOMPARE(rowsPerPage(p), QStringLiteral("1-6|7-7"));
    // Looks through the pages in order and returns the band of the row, or an empty rectangle if
    // the row is not placed, which then fails the comparison.
    auto rectOf = [&](const Pagination& pg, int row) {
        for (const rt::Page& page : pg.pages())
            for (const PageBand& b : page.bands)
                if (b.kind == PageBand::Detail && b.row == row)
                    return b.rect;
        return QRectF();
    };
    // Across first: row 5 is the second label of the second line. Its x is 1000 + 50 and its y is
    // 200 + 40, one label and one gap each way.
    QCOMPARE(rectOf(p, 5), QRectF(1050, 240, 1000, 200));
    // Positions start over on the new page, so row 7 is at the corner again.
    QCOMPARE(rectOf(p, 7), QRectF(0, 0, 1000, 200));
    text.replace(QStringLiteral("label.columns=3"), QStringLiteral("label.columns=3 label.topdown=yes"));
    FakeSource down(parse(text), amountRows(7));
    p = Pagination::compute(down, page(4000, 2000));
    // Down first: row 2 goes below row 1, and row 3 starts the second column, as there are two
    // lines to a page.
    QCOMPARE(rectOf(p, 2), QRectF(0, 240, 1000, 200));
    QCOMPARE(rectOf(p, 3), QRectF(1050, 0, 1000, 200));
}

void TestRenderer::nestedReport()
{
    const QString outer = layoutText(
        0, 100, 0, 0,
        "report(name=dw_1 visible=\"1\" band=detail dataobject=\"dw_inner\" x=\"640\" y=\"0\" height=\"100\" width=\"1000\" "
        "border=\"0\" height.autosize=yes)\n");
    const QString inner = layoutText(
        0, 50, 0, 0,
        "rectangle(name=r_1 visible=\"1~tif(amount = 3, 1, 0)\" band=detail x=\"0\" y=\"0\" height=\"50\" width=\"320\" "
        "brush.hatch=\"6\" brush.color=\"0\" pen.style=\"5\")\n");
    FakeSource outerSource(parse(outer), amountRows(1));
    QStringList asked;
    rt::RenderOptions options;
    // The renderer asks for the nested rows with the report object and the row of the outer
    // report. The callback records the question and builds a fresh source, shared with the caller.
    // It captures asked and inner by reference, so both have to live as long as the renderer.
    options.nestedSource = [&](const rt::LayoutObject& report, int row) -> std::shared_ptr<rt::RenderSource> {
        asked.append(QStringLiteral("%1@%2").arg(report.attrs.value(u"dataobject")).arg(row));
        return std::make_shared<FakeSource>(parse(inner), amountRows(4));
    };
    Renderer r(outerSource, options);
    r.setGeometry(page(3000, 2000));
    // Four inner rows of 50 need 200: the detail band grows by 100.
    QCOMPARE(r.pagination().page(0).bands.at(2).kind, PageBand::Detail);
    QCOMPARE(r.pagination().page(0).bands.at(2).rect.height(), 200.0);
    const QImage img = r.renderImage(0);
    // Only the first question is compared; how often the renderer asks is left open.
    QCOMPARE(asked.value(0), QStringLiteral("dw_inner@1"));
    // Inner row 3 is at 100..150 units (25..37 px), x from 640 units (140 px).
    QCOMPARE(pixel(img, 150, 30), 0x000000u);
    QCOMPARE(pixel(img, 150, 20), 0xFFFFFFu);

    // Without a callback the nested report has no rows, so the detail band keeps its own height of
    // 100 in spite of the autosize attribute.
    Renderer plain(outerSource);
    plain.setGeometry(page(3000, 2000));
    QCOMPARE(plain.pagination().page(0).bands.at(2).rect.height(), 100.0);
    plain.renderImage(0); // no source: nothing to draw, and no crash
}

void TestRenderer::zoom()
{
    FakeSource s(parse(layoutText(100, 80, 0, 0)), {});
    Renderer r(s);
    r.setGeometry(page(3200, 2000));
    // 3200 × 7 / 32 = 700 and 2000 / 4 = 500.
    QCOMPARE(r.pageSizePixels(96, 96, 100), QSizeF(700, 500));
    QCOMPARE(r.pageSizePixels(96, 96, 50), QSizeF(350, 250));
    QCOMPARE(r.pageSizePixels(96, 96, 200), QSizeF(1400, 1000));
    // 1200 dpi is 12.5 times 96 dpi, and so is the size: 700 × 12.5 = 8750. The dpi and the zoom
    // are both plain factors, so 125 percent gives 875 × 625 below.
    QCOMPARE(r.pageSizePixels(1200, 1200, 100), QSizeF(8750, 6250));
    QCOMPARE(r.renderImage(0, 125).size(), QSize(875, 625));
}

void TestRenderer::noRows()
{
    // Columns in header and detail with no row to show, a summary total.
    const QString objects = QStringLiteral(
        "column(name=cust visible=\"1\" band=header id=1 x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n"
        "column(name=amount visible=\"1~tif(amount > 0, 1, 0)\" band=detail id=2 x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n"
        "compute(name=s_sum visible=\"1\" band=summary expression=\"sum(amount for all)\" format=\"0.00\" x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n");
    FakeSource s(parse(layoutText(100, 80, 80, 0, objects)), {});
    Renderer r(s);
    r.setGeometry(page(3000, 1000));
    QCOMPARE(r.pageCount(), 1);
    // The header wants the first row of its page and there is none. The text is empty; a read of
    // row 0 would be refused by the source with an error.
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(0), "cust")), QString());
    // The sum over no rows is zero and not null, as null would show an empty text and leave the
    // format unused.
    QCOMPARE(r.objectText(*findPlaced(r.pageObjects(0), "s_sum")), QStringLiteral("0.00"));
    // Drawing must get through too, although the detail column has a visible expression with no
    // row to evaluate it for.
    QVERIFY(!r.renderImage(0).isNull());
}

void TestRenderer::dataStoreSource()
{
    const QString objects = QStringLiteral(
        "column(name=amount visible=\"1\" band=detail id=2 format=\"0.00\" x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n"
        "compute(name=s_sum visible=\"1\" band=summary expression=\"sum(amount for all)\" x=\"0\" y=\"0\" height=\"60\" width=\"300\")\n");
    rt::DataStore store;
    QCOMPARE(store.create(layoutText(0, 80, 80, 0, objects)), 1);
    for (int i = 1; i <= 3; ++i) {
        // Inserting with row 0 adds at the end: the returned number has to go 1, 2, 3, and setItem
        // below relies on it.
        QCOMPARE(store.insertRow(0), i);
        QCOMPARE(store.setItem(i, QStringLiteral("amount"), Value(int64_t(i * 10))), 1);
    }
    // The adapter is made after the store has been filled. The texts must come out as from the
    // in-memory source: the second amount formatted as "20.00" and the total 10 + 20 + 30 = 60.
    rt::DataStoreRenderSource source(store);
    Renderer r(source);
    r.setGeometry(page(3000, 1000));
    const QList<rt::PlacedObject> objs = r.pageObjects(0);
    QCOMPARE(r.objectText(*findPlaced(objs, "amount", 2)), QStringLiteral("20.00"));
    QCOMPARE(r.objectText(*findPlaced(objs, "s_sum")), QStringLiteral("60"));
}

namespace {

// Builds n rows of nine values in the order of the fixture's columns. The quantity runs through
// 10, 20, 30, 40 and the price is fixed at 12.5, so four rows add 100 to the quantity and 1250 to
// the amount. The last three values repeat in each row.
QList<QList<Value>> deliveryRows(int n)
{
    const QStringList names = {QStringLiteral("不锈钢螺丝 M6×20"), QStringLiteral("镀锌角钢"),
                               QStringLiteral("铝合金型材"), QStringLiteral("PVC 管件")};
    const QStringList units = {QStringLiteral("盒"), QStringLiteral("根"), QStringLiteral("米"), QStringLiteral("个")};
    QList<QList<Value>> rows;
    for (int i = 0; i < n; ++i) {
        const rt::Decimal amount = dec(QString::number(i % 4 + 1) + QStringLiteral("0"));
        const rt::Decimal price = dec(QStringLiteral("12.5"));
        rows.append({Value(QStringLiteral("P%1").arg(1001 + i)), Value(names[i % 4]), Value(units[i % 4]),
                     Value(amount), Value(price), Value(amount * price), Value(QStringLiteral("宏达五金商行")),
                     Value(QDateTime(QDate(2026, 12, 18), QTime(9, 0))), Value(QStringLiteral("XS20261218001"))});
    }
    return rows;
}

// The text a PDF reader gets back for a text printed in a face. The PDF's
// character map gives each glyph the lowest code point that has it, and the
// CJK fonts draw many ideographs with their radical's glyph (金 and ⾦).
QString asExtracted(const QString& text, const QString& face)
{
    const QRawFont font = QRawFont::fromFont(QFont(face));
    QString out;
    for (QChar c : text) {
        const QList<quint32> g = font.glyphIndexesForString(QString(c));
        // Starts with the character itself and replaces it only when a lower code point of the
        // radical blocks has the same glyph. The search goes upwards and stops at the first hit,
        // which is the lowest. Glyph 0 means that the face lacks the character; it is skipped, or
        // the first radical that is missing as well would seem to match.
        QChar mapped = c;
        for (char16_t u = 0x2E80; u < 0x2FE0 && u < c.unicode() && !g.isEmpty() && g[0] != 0; ++u) {
            if (font.glyphIndexesForString(QString(QChar(u))).value(0) == g[0]) {
                mapped = QChar(u);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

} // namespace

void TestRenderer::pdfText()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test needs an outside program to read the file back, so it is skipped, not failed, where
    // that is not installed.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The geometry is not set here, so the paper and margins come from the fixture layout itself.
    FakeSource s(fixture("delivery_note.dwo"), deliveryRows(24));
    Renderer r(s);
    QCOMPARE(r.pageCount(), 2);
    const QString pdf = dir.filePath("note.pdf");
    {
        // The writer has its own block because the PDF is complete only once it is finished and
        // closed, and the program below opens the file by name.
        QPdfWriter writer(pdf);
        QVERIFY(r.print(writer));
    }
    QProcess p;
    p.start(pdftotext,
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // Up to a minute is allowed. A program that hangs fails the test here instead of blocking the
    // run.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The program ends each page with a form feed, also the last one; without dropping empty parts
    // there would be a third, empty page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    const QString song = QStringLiteral("宋体");
    // This text is printed in another face than the rest, and which characters share a glyph
    // depends on the face, so it is mapped with its own.
    QVERIFY(pages[0].contains(asExtracted(QStringLiteral("恒远贸易有限公司"), QStringLiteral("黑体"))));
    for (const QString& text :
         {QStringLiteral("[送货单]"), QStringLiteral("产品名称"), QStringLiteral("宏达五金商行"),
          QStringLiteral("2026-12-18"), QStringLiteral("XS20261218001"), QStringLiteral("第1页 共2页"),
          QStringLiteral("P1001"), QStringLiteral("不锈钢螺丝 M6×20"), QStringLiteral("125.00")}) {
        // The mapping is needed on the expected side, as what was extracted cannot be turned back
        // with certainty. The amount "125.00" is the first row: 10 × 12.5.
        const QString expected = asExtracted(text, song);
        QVERIFY2(pages[0].contains(expected), qPrintable(expected + QStringLiteral(" is not in:\n") + pages[0]));
    }
    // Header on page 2 as well; the summary after the last row.
    QVERIFY(pages[1].contains(asExtracted(QStringLiteral("产品名称"), song)));
    QVERIFY(pages[1].contains(asExtracted(QStringLiteral("第2页 共2页"), song)));
    QVERIFY(pages[1].contains(asExtracted(QStringLiteral("合计"), song)));
    // The summary must stand only after the last row, so its caption may not show on page 1.
    QVERIFY(!pages[0].contains(asExtracted(QStringLiteral("合计"), song)));
    QVERIFY(pages[1].contains(QStringLiteral("600"))); // 6 × (10+20+30+40)
    // 24 rows are six rounds of four, 600 pieces at 12.5 each.
    QVERIFY(pages[1].contains(QStringLiteral("7500.00")));
}

void TestRenderer::deliveryNotePicture()
{
    FakeSource s(fixture("delivery_note.dwo"), deliveryRows(5));
    Renderer r(s);
    // Five rows fit on one page of the fixture's own paper.
    QCOMPARE(r.pageCount(), 1);
    const QImage img = r.renderImage(0);
    // 210 × 140 mm at 96 dpi.
    QCOMPARE(img.size(), QSize(794, 529));
    // The heading row's grey box and its frame.
    QCOMPARE(pixel(img, 200, 20 + 75 + 8), 0xF0F0F0u);
    // TARVO_RENDER_PNG=file [TARVO_RENDER_ZOOM=percent] keeps the page to look at.
    const QString out = qEnvironmentVariable("TARVO_RENDER_PNG");
    // Without the variable nothing is written and the test ends here. A zoom that is unset, not a
    // number or not positive becomes 100.
    if (!out.isEmpty())
        QVERIFY(r.renderImage(0,
                              qEnvironmentVariableIntValue("TARVO_RENDER_ZOOM") > 0
                                  ? qEnvironmentVariableIntValue("TARVO_RENDER_ZOOM")
                                  : 100)
                    .save(out));
}

void TestRenderer::checkBoxAndLabelGoTogether_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("centred") << 2;
    QTest::newRow("right") << 1;
}

// A check box column with a label: the pair is centred or put right as one,
// so the label stays inside the column (a column just wide enough for both).
void TestRenderer::checkBoxAndLabelGoTogether()
{
    QFETCH(int, alignment);
    const QString objects =
        QStringLiteral("column(name=cust visible=\"1\" band=detail id=1 alignment=\"%1\" x=\"0\" y=\"0\" height=\"64\" "
                       "width=\"306\" checkbox.text=\"默认\" checkbox.on=\"1\" checkbox.off=\"0\" font.face=\"宋体\" "
                       "font.height=\"-9\")\n")
            .arg(alignment);
    // The value "1" equals checkbox.on, so the box is drawn ticked.
    FakeSource s(parse(layoutText(0, 64, 0, 0, objects)), {{Value("1"), Value(int64_t(0)), Value("x")}});
    Renderer r(s);
    r.setGeometry(page(3000, 2000));
    const QImage img = r.renderImage(0);
    // 306 × 7 / 32 = 66.9, cut to 66.
    const int right = 306 * 7 / 32; // the column's last pixel column + 1
    int first = -1, last = -1;
    // Looks 40 pixels past the column, so that a label running over its right edge is found.
    // Columns are visited left to right, so first keeps the leftmost one with ink and last ends at
    // the rightmost.
    for (int x = 0; x < right + 40; ++x)
        for (int y = 0; y < 16; ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
    QVERIFY(first >= 0);
    QVERIFY2(last < right, qPrintable(QStringLiteral("ink up to %1, the column ends at %2").arg(last).arg(right)));
    if (alignment == 2)
        QVERIFY2(qAbs(first - (right - 1 - last)) <= 3, qPrintable(QStringLiteral("%1 | %2").arg(first).arg(last)));
    else
        QVERIFY(right - 1 - last <= 3);
}

// Creates the application object that fonts, palette and images need, then runs the slots. The
// class with Q_OBJECT is in a .cpp file, so the output of moc has to be included below, after the
// class is complete.
QTEST_MAIN(TestRenderer)
#include "test_renderer.moc"
