// The band renderer on a document of 100 A4 pages (5,580 lines of a grid with
// header, page footer and total). Goals: pagination in under 50 ms; each
// page drawn into a 96-dpi image in under 20 ms, so that a preview turns
// pages without waiting; the whole report to PDF in at most twice the time
// QPainter takes to draw the same text boxes straight onto a PDF
// (BM_PdfRendererVsDirect reports the ratio it measured in one run).

#include "runtime/dw/renderer.h"

#include "runtime/core/units.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

// With 56 detail rows a page, 99 full pages take 5,544 rows and the last page gets the other 36
// and the summary, which gives the 100 pages of the goals. Another row count or band height can
// change that number; the pages counters show it.
constexpr int kRows = 5580;

// The column ids 1 to 5 follow the order of the table's columns, and Rows fills in its values in
// that same order. The color of billmoney depends on the row: at a price of 23.75, an amount of 42
// gives 997.50 and color 0, while 43 gives 1021.25 and color 255. The footer needs the page count
// of the whole document and the summary a sum over all rows, here 3372262.50.
const char* kLayout = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215 print.paper.size=9)
header(height=160 color="536870912")
detail(height=72 color="536870912")
summary(height=80 color="536870912")
footer(height=72 color="536870912")
table(column=(type=char(20) name=productid dbname="productid")
 column=(type=char(50) name=productname dbname="productname")
 column=(type=decimal(2) name=amount dbname="amount")
 column=(type=decimal(2) name=price dbname="price")
 column=(type=decimal(2) name=billmoney dbname="billmoney")
 retrieve="SELECT productid, productname, amount, price, billmoney FROM t")
text(name=t_title visible="1" band=header alignment="2" text="商品销售明细" x="0" y="4" height="84" width="3000" font.face="黑体" font.height="-14" font.weight="700")
text(name=productid_t visible="1" band=header alignment="2" text="产品编码" x="9" y="92" height="64" width="400" font.face="宋体" font.height="-10")
text(name=productname_t visible="1" band=header alignment="2" text="产品名称" x="420" y="92" height="64" width="1000" font.face="宋体" font.height="-10")
text(name=amount_t visible="1" band=header alignment="2" text="数量" x="1430" y="92" height="64" width="400" font.face="宋体" font.height="-10")
text(name=price_t visible="1" band=header alignment="2" text="单价" x="1840" y="92" height="64" width="400" font.face="宋体" font.height="-10")
text(name=billmoney_t visible="1" band=header alignment="2" text="金额" x="2250" y="92" height="64" width="540" font.face="宋体" font.height="-10")
column(name=productid visible="1" band=detail id=1 x="9" y="4" height="64" width="400" font.face="宋体" font.height="-10")
column(name=productname visible="1" band=detail id=2 x="420" y="4" height="64" width="1000" font.face="宋体" font.height="-10")
column(name=amount visible="1" band=detail id=3 alignment="1" x="1430" y="4" height="64" width="400" format="########" font.face="宋体" font.height="-10")
column(name=price visible="1" band=detail id=4 alignment="1" x="1840" y="4" height="64" width="400" format="########0.00" font.face="宋体" font.height="-10")
column(name=billmoney visible="1" band=detail id=5 alignment="1" color="0~tif(billmoney > 1000, 255, 0)" x="2250" y="4" height="64" width="540" format="########0.00;-########0.00; " font.face="宋体" font.height="-10")
compute(name=s_billmoney visible="1" band=summary alignment="1" expression="sum(billmoney for all)" format="########0.00" x="2250" y="8" height="64" width="540" font.face="宋体" font.height="-10")
compute(name=c_page visible="1" band=footer alignment="2" expression="'第' + string(page()) + '页  共' + string(pagecount()) + '页'" x="0" y="4" height="64" width="3000" font.face="宋体" font.height="-9")
)dwo";

// Keeps the rows in memory, so that no benchmark here times a database; this class does not run
// the layout's retrieve statement.
class Rows : public rt::RenderSource {
public:
    Rows() : m_layout(*rt::Layout::parse(QString::fromUtf8(kLayout)))
    {
        // Amounts run from 1 to 50 and start again: i = 49 gives code P10049, amount 50 and money
        // 1187.50.
        for (int i = 0; i < kRows; ++i) {
            const rt::Decimal amount(i % 50 + 1);
            const rt::Decimal price = *rt::Decimal::parse(u"23.75");
            m_rows.append({rt::Value(QStringLiteral("P%1").arg(10000 + i)),
                           rt::Value(QStringLiteral("不锈钢螺丝 规格%1").arg(i % 17)), rt::Value(amount),
                           rt::Value(price), rt::Value(amount * price)});
        }
    }
    const rt::Layout& layout() const override { return m_layout; }
    int rowCount() const override { return int(m_rows.size()); }
    // Rows and columns count from 1 here but from 0 in the lists. A column past the fifth yields a
    // default Value, while the row has to lie within 1 to rowCount(), since at() accepts no other
    // index.
    rt::Value item(int row, int column) const override { return m_rows.at(row - 1).value(column - 1); }

private:
    rt::Layout m_layout;
    QList<QList<rt::Value>> m_rows;
};

const Rows& rows()
{
    // Built on the first call and kept until the program ends, so a renderer can go on referring
    // to it. Every benchmark calls rows() before its loop, which keeps the building out of the
    // measured time.
    static const Rows r;
    return r;
}

void BM_Paginate(benchmark::State& state)
{
    // Worked out once, so that the loop times the division into pages alone.
    const rt::PageGeometry g = rt::PageGeometry::fromLayout(rows().layout());
    for (auto _ : state) {
        const rt::Pagination p = rt::Pagination::compute(rows(), g);
        benchmark::DoNotOptimize(p.pageCount());
    }
    state.counters["pages"] = rt::Pagination::compute(rows(), g).pageCount();
}
BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);

void BM_RenderPages(benchmark::State& state)
{
    rt::Renderer r(rows());
    const int pages = r.pageCount();
    QImage image(r.pageSizePixels(96, 96).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // One iteration draws the whole document: 20 ms a page means under 2,000 ms an iteration
        // for 100 pages.
        for (int i = 0; i < pages; ++i) {
            // The image is reused, so without the fill each page would be drawn over the earlier
            // ones. The fill counts towards the page's time.
            image.fill(Qt::white);
            QPainter p(&image);
            r.renderPage(p, i);
        }
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_RenderPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text boxes the report prints, page by page, with their fonts and
// alignment: what a hand-written QPainter report would draw.
struct TextBox {
    // In layout units; directToPdf maps them to the device when it draws.
    QRectF units;
    QString text;
    QFont font;
    int flags = 0;
};

// Resolves texts, fonts and alignment before any timing starts, so the direct side is left with
// only the mapping and drawing of finished boxes.
QList<QList<TextBox>> textBoxes(const rt::Renderer& r)
{
    QList<QList<TextBox>> pages;
    for (int i = 0; i < r.pageCount(); ++i) {
        QList<TextBox> boxes;
        for (const rt::PlacedObject& o : r.pageObjects(i)) {
            const QString text = r.objectText(o);
            if (text.isEmpty())
                continue;
            TextBox b;
            b.units = o.rect;
            b.text = text;
            const QString face = rt::propertyDefault(o.object->attrs.value(u"font.face"));
            b.font = QFont(face.isEmpty() ? QStringLiteral("宋体") : face);
            // The layout writes point sizes as negative heights, so "-10" becomes 10 points. Each
            // object needs a height, because setPointSizeF takes only sizes above 0.
            b.font.setPointSizeF(-rt::propertyDefault(o.object->attrs.value(u"font.height")).toDouble());
            b.font.setWeight(QFont::Weight(std::clamp(
                rt::propertyDefault(o.object->attrs.value(u"font.weight", QStringLiteral("400"))).toInt(), 100, 900)));
            // A missing alignment reads as 0 and so falls to the left, as does any value other
            // than 1 (right) or 2 (centre).
            const int a = rt::propertyDefault(o.object->attrs.value(u"alignment")).toInt();
            b.flags = Qt::AlignVCenter | (a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
            boxes.append(b);
        }
        pages.append(boxes);
    }
    return pages;
}

// Without margins the painter's origin is the corner of the paper.
QPageLayout a4() { return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)); }

qint64 directToPdf(const QList<QList<TextBox>>& pages)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter w(&out);
    // Set before the painter begins, so that the first page already has this layout.
    w.setPageLayout(a4());
    QPainter p(&w);
    const rt::UnitMapper m = rt::UnitMapper::forDevice(w.logicalDpiX(), w.logicalDpiY(), 100);
    for (int i = 0; i < pages.size(); ++i) {
        // The writer starts with a page open, so 100 pages need 99 calls; one before the first
        // page would leave a blank sheet.
        if (i > 0)
            w.newPage();
        for (const TextBox& b : pages[i]) {
            p.setFont(b.font);
            p.drawText(m.rect(b.units), b.flags, b.text);
        }
    }
    // Ending the painter finishes the PDF, so the size is read only afterwards.
    p.end();
    return out.size();
}

qint64 rendererToPdf(const rt::Renderer& r)
{
    // Written to memory, as in directToPdf, so that neither side times a disk. Page setup is left
    // to print(), which gets the bare writer.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter w(&out);
    r.print(w);
    return out.size();
}

void BM_ReportToPdf(benchmark::State& state)
{
    rt::Renderer r(rows());
    for (auto _ : state)
        benchmark::DoNotOptimize(rendererToPdf(r));
    state.counters["pages"] = r.pageCount();
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectTextToPdf(benchmark::State& state)
{
    const rt::Renderer r(rows());
    const QList<QList<TextBox>> pages = textBoxes(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(directToPdf(pages));
    state.counters["pages"] = pages.size();
}
BENCHMARK(BM_DirectTextToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both in turn, timed alike, so that the ratio compares runs on the same
// machine at the same moment.
void BM_PdfRendererVsDirect(benchmark::State& state)
{
    rt::Renderer r(rows());
    const QList<QList<TextBox>> pages = textBoxes(r);
    qint64 renderer = 0, direct = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        // The iteration time that the library reports covers both sides together; the separate
        // sums feed the counters below.
        t.start();
        benchmark::DoNotOptimize(rendererToPdf(r));
        renderer += t.nsecsElapsed();
        t.restart();
        benchmark::DoNotOptimize(directToPdf(pages));
        direct += t.nsecsElapsed();
    }
    // Nanoseconds to milliseconds, averaged over the iterations: 900,000,000 ns in 3 iterations
    // give 300 ms.
    state.counters["renderer_ms"] = renderer / 1e6 / state.iterations();
    state.counters["direct_ms"] = direct / 1e6 / state.iterations();
    // Both sums cover the same iterations, so they divide directly: 900 ms against 600 ms gives
    // 1.5, within the goal of 2. A ratio of 0 means that no direct time was measured.
    state.counters["ratio"] = direct > 0 ? double(renderer) / double(direct) : 0;
}
BENCHMARK(BM_PdfRendererVsDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
