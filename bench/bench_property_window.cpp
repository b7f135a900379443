// The property window opened on an object of a template of 200 objects:
// the working copy of the document, the set-up by the object's kind, its
// form and rows filled. Goal: at most twice one parse of that layout's text.
// BM_OpenVsParse reports the ratio measured as "ratio".

#include "designer/window/w_dwdyn_properties.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

QString layoutText()
{
    QString t = QStringLiteral(
        "release 1;\r\nrizazarori(units=0 processing=0 color=1073741824)\r\nheader(height=600 color=\"536870912\")\r\n"
        "detail(height=400 color=\"536870912\")\r\nsummary(height=300 color=\"536870912\")\r\n"
        "footer(height=200 color=\"536870912\")\r\ntable(column=(type=char(20) name=c1 dbname=\"t.c1\")\r\n"
        " column=(type=decimal(2) name=c2 dbname=\"t.c2\")\r\n retrieve=\"SELECT c1, c2 FROM t\")\r\n"
        "group(level=1 header.height=200 trailer.height=200 by=(\"c1\") header.color='536870912' "
        "trailer.color='536870912' )\r\n");
    const char* bands[] = {"header", "header.1", "detail", "trailer.1", "summary", "footer"};
    // `%1` fills both the name and the expression, so each field multiplies by its own number. Six
    // neighbours share one position, one per band; x moves 320 for each six over ten columns, then
    // y drops 70. Field 150 lands in band "header" (150 % 6 = 0) at x = 25 % 10 * 320 = 1600 and y
    // = 2 * 70 + 4 = 144.
    for (int i = 0; i < 200; ++i)
        t +=
            QStringLiteral("compute(name=c_%1 visible=\"1\" band=%2 alignment=\"0\" expression=\"c2 * %1\" "
                           "border=\"0\" color=\"0\" x=\"%3\" y=\"%4\" height=\"60\" width=\"300\" format=\"#,##0.00\" "
                           "font.face=\"宋体\" font.height=\"-10\")\r\n")
                .arg(i)
                .arg(QLatin1String(bands[i % 6]))
                .arg((i / 6) % 10 * 320)
                .arg((i / 60) * 70 + 4);
    return t;
}

// Mean wall time of one call, in seconds. n must be above zero, as it is the divisor.
double seconds(const std::function<void()>& f, int n)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        f();
    return double(t.nsecsElapsed()) / 1e9 / n;
}

// The request only points at `doc` as its opener, so `doc` must outlive the call. The window is a
// local, so its destruction falls within the caller's timing too.
void openOn(designer::Document& doc, const QString& object)
{
    auto request = std::make_shared<PropertyRequest>();
    request->opener = &doc;
    request->working = doc;
    request->is_mouse = object;
    rt::message().setObject(request);
    w_dwdyn_properties w;
    w.open();
    benchmark::DoNotOptimize(w.dw_6->rowCount());
}

void BM_OpenPropertyWindow(benchmark::State& state)
{
    designer::Document doc;
    // Loaded once ahead of the loop, which keeps this parse out of the measured time.
    doc.load(layoutText());
    for (auto _ : state)
        openOn(doc, QStringLiteral("c_150"));
}
BENCHMARK(BM_OpenPropertyWindow)->Unit(benchmark::kMillisecond);

void BM_OpenVsParse(benchmark::State& state)
{
    const QString text = layoutText();
    designer::Document doc;
    doc.load(text);
    for (auto _ : state) {
        const double parse = seconds([&] { benchmark::DoNotOptimize(rt::Layout::parse(text)); }, 20);
        const double open = seconds([&] { openOn(doc, QStringLiteral("c_150")); }, 20);
        // Both means come from 20 runs, so the ratio has no unit: 3 ms against 2 ms gives 1.5.
        // Each pass overwrites the counter, hence the single iteration registered below.
        state.counters["ratio"] = open / parse;
    }
}
BENCHMARK(BM_OpenVsParse)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first; it
    // lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // applicationDirPath() needs the application object to exist.
    rt::loadLibrary(QStringLiteral("repdesign"), QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
