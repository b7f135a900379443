// Scrolling a grid of 100,000 rows: the data window is moved to 100
// positions from top to bottom and painted into an image at each. The time
// per paint should stay near that of a short grid, since only the rows in
// view are drawn; so should an edit of one cell and the paint after it.
// Goals: a paint and an edit with its paint each under 16 ms (one frame),
// and with the footer total (argument 1) at most 1.5 times without it.

#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kPositions = 100;

const char* kGrid = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=0 color="536870912")
footer(height=72 color="536870912")
table(column=(type=char(10) name=code dbname="code")
 column=(type=char(40) name=name dbname="name")
 column=(type=decimal(2) name=qty dbname="qty")
 column=(type=decimal(2) name=price dbname="price")
 retrieve="SELECT code, name, qty, price FROM t")
text(name=code_t band=header alignment="2" text="编码" border="6" color="0" x="9" y="4" height="72" width="300" font.face="宋体" font.height="-10")
text(name=name_t band=header alignment="2" text="名称" border="6" color="0" x="319" y="4" height="72" width="600" font.face="宋体" font.height="-10")
text(name=qty_t band=header alignment="2" text="数量" border="6" color="0" x="929" y="4" height="72" width="300" font.face="宋体" font.height="-10")
text(name=price_t band=header alignment="2" text="单价" border="6" color="0" x="1239" y="4" height="72" width="300" font.face="宋体" font.height="-10")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="9" y="4" height="68" width="300" font.face="宋体" font.height="-10")
column(name=name band=detail id=2 tabsequence=20 border="0" color="0" x="319" y="4" height="68" width="600" font.face="宋体" font.height="-10")
column(name=qty band=detail id=3 tabsequence=30 alignment="1" border="0" color="0" x="929" y="4" height="68" width="300" format="0.00" font.face="宋体" font.height="-10")
column(name=price band=detail id=4 tabsequence=40 alignment="1" border="0" color="0" x="1239" y="4" height="68" width="300" format="0.00" font.face="宋体" font.height="-10")
)dwo";

// A footer total: an aggregate over every row, evaluated on each paint.
const char* kTotal =
    R"dwo(compute(name=c_qty band=footer alignment="1" expression="sum(qty for all)" border="0" color="0" x="929" y="4" height="64" width="300" format="0.00" font.face="宋体" font.height="-10")
)dwo";

QApplication& app() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

std::unique_ptr<rt::DataWindow> makeGrid(bool total)
{
    app();
    auto dw = std::make_unique<rt::DataWindow>();
    dw->resize(800, 600);
    if (dw->create(QString::fromUtf8(kGrid) + (total ? QString::fromUtf8(kTotal) : QString())) != 1)
        return nullptr;
    QString rows;
    rows.reserve(kRows * 32);
    for (int i = 1; i <= kRows; ++i)
        rows += QStringLiteral("P%1\t商品%1\t%2\t%3.50\n").arg(i).arg(i % 50).arg(i % 300);
    if (dw->importString(rows) != kRows)
        return nullptr;
    dw->show();
    QApplication::processEvents();
    return dw;
}

void BM_ScrollAndPaint(benchmark::State& state)
{
    const std::unique_ptr<rt::DataWindow> dw = makeGrid(state.range(0) != 0);
    if (!dw) {
        state.SkipWithError("the grid could not be made");
        return;
    }
    QImage image(dw->size(), QImage::Format_ARGB32_Premultiplied);
    dw->render(&image); // the view is laid out once, outside the timing
    QScrollBar* bar = dw->verticalScrollBar();
    const int max = bar->maximum();
    int position = 0;
    for (auto _ : state) {
        bar->setValue(int(qint64(max) * position / (kPositions - 1)));
        position = (position + 1) % kPositions;
        image.fill(Qt::white);
        dw->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["paints"] = double(state.iterations());
}
// Each iteration is one paint; 100 of them walk through the whole grid.
// Argument 1 adds the footer total.
BENCHMARK(BM_ScrollAndPaint)->Arg(0)->Arg(1)->Iterations(kPositions)->Unit(benchmark::kMillisecond);

// An edit of one cell of the 100,000 rows and the paint after it, the row in
// view: the cost should not grow with the rows the view does not show.
// Argument 1 adds the footer total, which the edit changes.
void BM_EditAndPaint(benchmark::State& state)
{
    const std::unique_ptr<rt::DataWindow> dw = makeGrid(state.range(0) != 0);
    if (!dw) {
        state.SkipWithError("the grid could not be made");
        return;
    }
    QImage image(dw->size(), QImage::Format_ARGB32_Premultiplied);
    dw->scrollToRow(kRows / 2);
    dw->render(&image);
    int n = 0;
    for (auto _ : state) {
        dw->setItem(kRows / 2 + n % 10, QStringLiteral("qty"), rt::Value(n % 97));
        ++n;
        image.fill(Qt::white);
        dw->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditAndPaint)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

// The application lives on main's stack: a static one would be destroyed
// after Qt's own teardown and crash the program at exit.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
