// Row inserts and discards on a visible grid with an active cell editor:
// 1,000 rows inserted at the current row, then discarded one by one, then
// the grid drawn once. Each insert or discard should cost about the same
// whatever the number of rows, and far less than making a cell editor.
// Argument: the rows the grid holds before (0 or 1,000). Goal: with 1,000
// rows held, the run takes at most 1.5 times the run with none.

#include "runtime/ui/datawindow.h"
#include "runtime/dw/buffers.h"
#include "runtime/ui/dwedit.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kInserts = 1000;

const char* kGrid = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=0 color="536870912")
footer(height=72 color="536870912")
table(column=(type=char(10) name=code dbname="code")
 column=(type=char(40) name=name dbname="name")
 column=(type=decimal(2) name=qty dbname="qty")
 retrieve="SELECT code, name, qty FROM t")
text(name=code_t band=header alignment="2" text="编码" border="6" color="0" x="9" y="4" height="72" width="300" font.face="宋体" font.height="-10")
text(name=name_t band=header alignment="2" text="名称" border="6" color="0" x="319" y="4" height="72" width="600" font.face="宋体" font.height="-10")
text(name=qty_t band=header alignment="2" text="数量" border="6" color="0" x="929" y="4" height="72" width="300" font.face="宋体" font.height="-10")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="9" y="4" height="68" width="300" font.face="宋体" font.height="-10")
column(name=name band=detail id=2 tabsequence=20 border="0" color="0" x="319" y="4" height="68" width="600" font.face="宋体" font.height="-10")
column(name=qty band=detail id=3 tabsequence=30 alignment="1" border="0" color="0" x="929" y="4" height="68" width="300" format="0.00" font.face="宋体" font.height="-10")
compute(name=c_qty band=footer alignment="1" expression="sum(qty for all)" border="0" color="0" x="929" y="4" height="64" width="300" format="0.00" font.face="宋体" font.height="-10")
)dwo";

QApplication& app() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

std::unique_ptr<rt::DataWindow> makeGrid(int rows)
{
    app();
    auto dw = std::make_unique<rt::DataWindow>();
    dw->resize(800, 600);
    if (dw->create(QString::fromUtf8(kGrid)) != 1)
        return nullptr;
    QString text;
    for (int i = 1; i <= rows; ++i)
        text += QStringLiteral("P%1\t商品%1\t%2\n").arg(i).arg(i % 50);
    if (rows > 0 && dw->importString(text) != rows)
        return nullptr;
    dw->show();
    QApplication::processEvents();
    return dw;
}

void BM_InsertThenDiscard(benchmark::State& state)
{
    const int before = int(state.range(0));
    const std::unique_ptr<rt::DataWindow> dw = makeGrid(before);
    if (!dw) {
        state.SkipWithError("the grid could not be made");
        return;
    }
    QImage image(dw->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (dw->rowCount() == 0)
            dw->insertRow(0);
        dw->setRow(1);
        dw->setColumn(2);
        dw->setFocus();
        if (!dw->cellEditor())
            state.SkipWithError("no cell editor");
        for (int i = 0; i < kInserts; ++i) {
            // A new row at the current one, as a line editor does, and an
            // item written into it.
            const int r = dw->insertRow(dw->getRow());
            dw->setItem(r, 2, rt::Value(QStringLiteral("行")));
        }
        for (int i = 0; i < kInserts; ++i)
            dw->dataStore().rowsDiscard(1, 1, rt::Buffer::Primary);
        image.fill(Qt::white);
        dw->render(&image);
        QApplication::processEvents();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (dw->rowCount() != std::max(1, before))
        state.SkipWithError("rows left over");
    state.SetItemsProcessed(state.iterations() * 2 * kInserts);
}
BENCHMARK(BM_InsertThenDiscard)->Arg(0)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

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
