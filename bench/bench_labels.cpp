// The A4 label sheet of the product list (36 Code 128 barcodes of one code
// with their text lines) to PDF. Goal: at most 1.5 times the same sheet with
// plain rectangles for the barcodes, so that the symbol is encoded once per
// sheet and not once per label (BM_SheetVsRectangles reports the ratio).

#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/platform/barcode/barcode.h"
#include "runtime/ui/dwpreview.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

// One bar filling the symbol: the cost of a rectangle.
class Rectangles : public rt::BarcodeEncoder {
public:
    rt::BarcodeSymbol encode(const QString&, int) override
    {
        rt::BarcodeSymbol s;
        s.ok = true;
        s.size = QSizeF(100, 10);
        s.bars = {QRectF(0, 0, 100, 10)};
        return s;
    }
};

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_labels";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

struct Sheet {
    rt::DataStore ds;
    Sheet()
    {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/business/masterdata/layouts/dw_barcode_a4.dwo"));
        f.open(QIODevice::ReadOnly);
        ds.create(QString::fromUtf8(f.readAll()));
    }
    // Fills the sheet with a new code (so that no earlier encode is reused)
    // and prints it to a PDF in memory.
    void print(int n)
    {
        const QString code = QStringLiteral("%1").arg(n, 8, 10, QChar(u'0'));
        for (int i = 1; i <= 36; ++i)
            ds.modify(QStringLiteral("ole_%1.value='%2'").arg(i).arg(code));
        ds.reset();
        ds.insertRow(0);
        ds.setItem(1, QStringLiteral("productname"), QStringLiteral("纯棉毛巾"));
        ds.setItem(1, QStringLiteral("gg"), QStringLiteral("34x76cm"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter w(&out);
        rt::DataStoreRenderSource source(ds);
        rt::printSource(source, w);
        benchmark::DoNotOptimize(out.size());
    }
};

void BM_Sheet(benchmark::State& state)
{
    app();
    Sheet s;
    int n = 0;
    for (auto _ : state)
        s.print(++n);
}
BENCHMARK(BM_Sheet)->Unit(benchmark::kMillisecond);

void BM_SheetRectangles(benchmark::State& state)
{
    app();
    Rectangles r;
    rt::BarcodeEncoder* old = rt::BarcodeEncoder::setInstance(&r);
    Sheet s;
    int n = 0;
    for (auto _ : state)
        s.print(++n);
    rt::BarcodeEncoder::setInstance(old);
}
BENCHMARK(BM_SheetRectangles)->Unit(benchmark::kMillisecond);

void BM_SheetVsRectangles(benchmark::State& state)
{
    app();
    Sheet s;
    Rectangles r;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 5; ++i)
            s.print(++n);
        const qint64 real = t.nsecsElapsed();
        rt::BarcodeEncoder* old = rt::BarcodeEncoder::setInstance(&r);
        t.restart();
        for (int i = 0; i < 5; ++i)
            s.print(++n);
        const qint64 plain = t.nsecsElapsed();
        rt::BarcodeEncoder::setInstance(old);
        state.counters["ratio"] = double(real) / double(std::max<qint64>(plain, 1));
    }
}
BENCHMARK(BM_SheetVsRectangles)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
