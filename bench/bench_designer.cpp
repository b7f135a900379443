// The designer's page with 200 objects over header, group, detail, summary
// and footer. Goals: moving 50 of them (one step) and drawing the page again
// takes at most twice as long as drawing that page once; opening a template
// (document, band records, first drawing) at most twice one parse of its
// text plus one drawing; an arrow key moving 50 of them, and a formatting
// command of the menu on 50, each with the page drawn again, at most twice
// one drawing. BM_MoveVsPaint, BM_OpenVsParse, BM_KeyVsPaint and
// BM_FormatVsPaint report the ratio measured as "ratio".

#include "designer/model/document.h"
#include "designer/surface/uo_report.h"
#include "runtime/dw/renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Builds the text of a layout with 200 text objects dealt round the six bands in turn, so header
// and header.1 get 34 each and the other four 33. Nothing in it varies, so the benchmarks all
// start from the same page.
QString layoutText()
{
    // The level 1 group provides the bands header.1 and trailer.1 that a third of the objects
    // name; the band names used below must stay in step with the bands declared here.
    QString t = QStringLiteral(
        "release 1;\r\nrizazarori(units=0 processing=0 color=1073741824)\r\nheader(height=600 color=\"536870912\")\r\n"
        "detail(height=400 color=\"536870912\")\r\nsummary(height=300 color=\"536870912\")\r\n"
        "footer(height=200 color=\"536870912\")\r\ntable(column=(type=char(20) name=c1 dbname=\"t.c1\")\r\n"
        " retrieve=\"SELECT c1 FROM t\")\r\n"
        "group(level=1 header.height=200 trailer.height=200 by=(\"c1\") header.color='536870912' "
        "trailer.color='536870912' )\r\n");
    const char* bands[] = {"header", "header.1", "detail", "trailer.1", "summary", "footer"};
    // Within a band the objects stand ten to a row, 320 apart across and 70 down. Object 75: 75 %
    // 6 = 3 puts it in trailer.1, 75 / 6 = 12 and 12 % 10 = 2 give x = 640, and 75 / 60 = 1 gives
    // y = 74.
    for (int i = 0; i < 200; ++i)
        t += QStringLiteral("text(name=t_%1 visible=\"1\" band=%2 alignment=\"0\" text=\"对象%1\" border=\"0\" "
                            "color=\"0\" x=\"%3\" y=\"%4\" height=\"60\" width=\"300\" font.face=\"宋体\" "
                            "font.height=\"-10\")\r\n")
                 .arg(i)
                 .arg(QLatin1String(bands[i % 6]))
                 .arg((i / 6) % 10 * 320)
                 .arg((i / 60) * 70 + 4);
    return t;
}

// A surface opened on that layout plus an image to draw it into. Benchmarks build it ahead of
// their loop, so loading and ue_init stay out of the measured time.
struct Page {
    uo_report surface;
    QImage image{1400, 1200, QImage::Format_ARGB32_Premultiplied};
    Page()
    {
        surface.doc.load(layoutText());
        surface.resize(1400, 1200);
        surface.ue_init();
    }
    // Draws over whatever the last call left in the image, as the pixels are not looked at. The
    // area is the one the bare renderer gets in BM_OpenVsParse; change both together or that ratio
    // compares different work.
    void paint()
    {
        QPainter p(&image);
        surface.page()->paintPage(p, QRect(0, 0, 6400, 4800));
    }
};

double seconds(const std::function<void()>& f, int n)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        f();
    return double(t.nsecsElapsed()) / 1e9 / n;
}

void BM_PaintOnce(benchmark::State& state)
{
    Page page;
    for (auto _ : state)
        page.paint();
}
BENCHMARK(BM_PaintOnce)->Unit(benchmark::kMillisecond);

void BM_MoveFiftyAndRedraw(benchmark::State& state)
{
    Page page;
    QStringList fifty;
    // The names run t_0, t_4 … t_196. A multiple of 4 leaves 0, 2 or 4 when divided by 6, so the
    // fifty are spread over header, detail and summary.
    for (int i = 0; i < 50; ++i)
        fifty << QStringLiteral("t_%1").arg(i * 4);
    // The step changes sign after each move, so the objects swing between two places and do not
    // drift off the page however many iterations run.
    int d = 5;
    for (auto _ : state) {
        page.surface.doc.move(fifty, d, 0, designer::titles::GroupMove);
        d = -d;
        page.paint();
    }
}
BENCHMARK(BM_MoveFiftyAndRedraw)->Unit(benchmark::kMillisecond);

void BM_MoveVsPaint(benchmark::State& state)
{
    Page page;
    QStringList fifty;
    for (int i = 0; i < 50; ++i)
        fifty << QStringLiteral("t_%1").arg(i * 4);
    int d = 5;
    for (auto _ : state) {
        // Both batches run on the same page within one iteration, so the ratio compares like with
        // like. The time the benchmark itself prints covers both batches and says little; the
        // counter is the result.
        const double once = seconds([&] { page.paint(); }, 20);
        const double moved = seconds(
            [&] {
                page.surface.doc.move(fifty, d, 0, designer::titles::GroupMove);
                d = -d;
                page.paint();
            },
            20);
        // The moved batch includes its own drawing: 4 ms for a drawing and 6 ms for a move with
        // drawing give 1.5, of which 0.5 is the move. A later iteration would overwrite the
        // counter, hence Iterations(1).
        state.counters["ratio"] = moved / once;
    }
}
BENCHMARK(BM_MoveVsPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same fifty names as in the move benchmarks, here made the selection, since the key call is
// given no object names.
QStringList fiftyOf200()
{
    QStringList fifty;
    for (int i = 0; i < 50; ++i)
        fifty << QStringLiteral("t_%1").arg(i * 4);
    return fifty;
}

// The arrow key as the page receives it (Right, then Left back).
void BM_KeyVsPaint(benchmark::State& state)
{
    Page page;
    page.surface.doc.setSelection(fiftyOf200());
    bool right = true;
    // Stands in for the keyboard: only the key being sent counts as held. It reads `right` by
    // reference, so it follows each flip without being set again.
    page.surface.keyState = [&right](int code) { return code == (right ? 39 : 37); };
    for (auto _ : state) {
        const double once = seconds([&] { page.paint(); }, 20);
        const double keyed = seconds(
            [&] {
                page.surface.ue_dwnkey(right ? 39 : 37, 0);
                // Flipped only after the call, so that during it keyState agrees with the code
                // passed. Twenty calls are ten steps each way.
                right = !right;
                page.paint();
            },
            20);
        state.counters["ratio"] = keyed / once;
    }
}
BENCHMARK(BM_KeyVsPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// A colour of the menu (red, then black back) on the 50.
void BM_FormatVsPaint(benchmark::State& state)
{
    Page page;
    page.surface.doc.setSelection(fiftyOf200());
    bool red = true;
    for (auto _ : state) {
        const double once = seconds([&] { page.paint(); }, 20);
        const double formatted = seconds(
            [&] {
                // The colour alternates so that each call sets a value other than the current one;
                // the layout starts with 0, so the first call sets 255.
                page.surface.uf_dwsyntax_modify(QString(), QStringLiteral(".color"),
                                                red ? QStringLiteral("255") : QStringLiteral("0"), true);
                red = !red;
                page.paint();
            },
            20);
        state.counters["ratio"] = formatted / once;
    }
}
BENCHMARK(BM_FormatVsPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenVsParse(benchmark::State& state)
{
    const QString text = layoutText();
    QImage image(1400, 1200, QImage::Format_ARGB32_Premultiplied);
    uo_report surface;
    surface.resize(1400, 1200);
    for (auto _ : state) {
        const double parseAndPaint = seconds(
            [&] {
                // The yardstick: one parse and one drawing with no document or surface around
                // them. What the ratio shows above 1 is the cost those two add.
                const rt::Layout l = *rt::Layout::parse(text);
                // The least a renderer can be given: the layout and no rows. It holds only a
                // reference, so l has to be declared before it and outlive it.
                struct Source : rt::RenderSource {
                    const rt::Layout& l;
                    explicit Source(const rt::Layout& x) : l(x) {}
                    const rt::Layout& layout() const override { return l; }
                    int rowCount() const override { return 0; }
                    rt::Value item(int, int) const override { return {}; }
                } s(l);
                rt::RenderOptions o;
                o.definition = true;
                rt::Renderer r(s, o);
                rt::PageGeometry g;
                g.width = 6400;
                r.setGeometry(g);
                QPainter p(&image);
                r.renderRange(p, 0, QRectF(0, 0, 6400, 4800));
            },
            20);
        // The surface is kept between rounds, so each load replaces the document of the one
        // before; its construction and sizing are not counted.
        const double open = seconds(
            [&] {
                surface.doc.load(text);
                surface.ue_init();
                QPainter p(&image);
                surface.page()->paintPage(p, QRect(0, 0, 6400, 4800));
            },
            20);
        state.counters["ratio"] = open / parseAndPaint;
    }
}
BENCHMARK(BM_OpenVsParse)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is constructed, because Qt picks its platform plugin there. It
    // replaces a value from the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
