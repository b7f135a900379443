// The barcode label window against what it rests on:
// - opening on 50,000 products (the category tree and the product grid)
//   against the bare retrieve of the grid's layout; goal: at most 2x;
// - the copies from the stock over 200,000 stock rows against the bare
//   grouped query it runs; goal: at most 2x;
// - a label run of 2,000 products x 5 copies (pictures and 10,000 label
//   rows) with zint against the same run with the fake encoder; goal: at
//   most 1.5x, and one encode per barcode text (the "encodes" counter).
//
// Links bizcore; the client libraries are loaded as the host loads them.

#include "business/devices/label_run.h"
#include "business/devices/w_barcode_print.h"

#include "bench/bench_db.h"
#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/barcode/barcode.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 50000;
// Four times kProducts, because the stock fill gives every product's barcode four rows; change the
// two together.
constexpr int kStockRows = 200000;
constexpr int kLabelProducts = 2000;

// Fills a new file through rt::sqlca(), the connection the benchmarks below read from, so it has
// to run before any of them.
void setUpDatabase()
{
    const QString file = benchdb::freshFile(QStringLiteral("labels.db"));
    rt::Transaction& t = rt::sqlca();
    t.connect(file);
    rt::UnitOfWork unit(t);
    // Yields the numbers 1 to the bound count. Its ? comes first in each statement built on it, so
    // the row count is the first bound value.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    // 9 top categories with 9 below each, 90 rows: a = 3, b = 7 gives the codes 03 and 0307.
    for (int a = 1; a <= 9; ++a) {
        const QString top = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
        t.execute("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES (?, '0001', '商品类别', ?, ?)",
                  {"0001" + top, top, QStringLiteral("类别%1").arg(top)});
        for (int b = 1; b <= 9; ++b) {
            const QString sub = top + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            t.execute(
                "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES (?, '0001', '商品类别', ?, ?)",
                {"0001" + sub, sub, QStringLiteral("类别%1").arg(sub)});
        }
    }
    // TypeCode always hits a second-level category, both halves staying within 1 to 9: i = 50
    // gives 50 % 9 + 1 = 6 and 50 / 9 % 9 + 1 = 6, so 0606. Every product gets a barcode text of
    // its own, 13 characters long.
    t.execute(numbers
                  + "INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, Spell, GG, TM, TypeCode, Price, "
                    "Price2, Unit) SELECT i, printf('P%05d', i), '产品' || i, '类别', 'cp' || i, '500g', "
                    "printf('69%011d', i), printf('%02d%02d', i % 9 + 1, i / 9 % 9 + 1), 2.5, 2.2, '个' FROM n",
              {kProducts});
    // Four stock rows (stores and batches) per barcode.
    t.execute(numbers
                  + "INSERT INTO T_Store (IID, Ck, PID, Ph, TM, Amount) SELECT i, '仓库' || (i % 2), "
                    "printf('P%05d', (i - 1) / 4 + 1), 'B' || (i % 3), printf('69%011d', (i - 1) / 4 + 1), "
                    "(i % 7) + 0.5 FROM n",
              {kStockRows});
    unit.commit();
    // Run after the fill, so that the planner's statistics describe the full tables.
    t.execute("ANALYZE");
    t.commit();
}

void BM_OpenBareRetrieve(benchmark::State& state)
{
    for (auto _ : state) {
        // A new store each time, so creating it and loading its layout are timed along with the
        // retrieve.
        rt::DataStore ds;
        ds.setDataObject(QStringLiteral("dw_barcode_list"));
        ds.setTransObject(rt::sqlca());
        ds.retrieve();
        benchmark::DoNotOptimize(ds.rowCount());
    }
}

// The window as its callers open it: created, opened, its posted refresh
// run, then closed.
void BM_Open(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        // Queued before the open because the window is modal: the callback runs inside the
        // window's own event loop, and closing the window there is what lets the open below
        // return.
        QTimer::singleShot(0, QCoreApplication::instance(), [&rows] {
            // Delivers the posted refresh first; the rows would otherwise be counted before it had
            // run.
            QCoreApplication::sendPostedEvents();
            if (auto* w = qobject_cast<w_barcode_print*>(QApplication::activeModalWidget())) {
                rows = w->dw_product->rowCount();
                rt::close(w);
            }
        });
        rt::open(QStringLiteral("w_barcode_print"));
    }
    state.counters["rows"] = rows;
}

void BM_StockBareQuery(benchmark::State& state)
{
    // Gives one row per barcode, 50,000 in all. The first barcode's stock rows, i = 1 to 4, sum to
    // 1.5 + 2.5 + 3.5 + 4.5 = 12.
    for (auto _ : state) {
        rt::RowSet rs;
        rt::sqlca().select(QStringLiteral("SELECT TM, SUM(Amount) AS Amount FROM T_Store WHERE TM IS NOT NULL AND "
                                          "TM <> '' GROUP BY TM"),
                           {}, rs);
        benchmark::DoNotOptimize(rs.rowCount());
    }
}

void BM_StockCopies(benchmark::State& state)
{
    // Built directly and refreshed once outside the loop, so that only the click is timed.
    w_barcode_print w;
    w.ue_refresh();
    for (auto _ : state) {
        w.cb_kc_clicked();
        // Clearing the filter puts all rows back for the next click, and is kept out of the
        // measured time.
        state.PauseTiming();
        w.dw_product->setFilter(QString());
        w.dw_product->filter();
        state.ResumeTiming();
    }
    state.counters["shown"] = w.dw_product->rowCount();
}

// Counts what it encodes, with zint.
class Counting : public rt::ZintBarcodeEncoder {
public:
    rt::BarcodeSymbol encode(const QString& text, int type) override
    {
        ++calls;
        return rt::ZintBarcodeEncoder::encode(text, type);
    }
    int calls = 0;
};

// The first 2,000 products, 5 copies each.
rt::DataStore& labelProducts()
{
    // Built on the first call and kept for the life of the process, so the runs with either
    // encoder work on the same rows.
    static rt::DataStore* ds = [] {
        auto* p = new rt::DataStore;
        rt::DataStore& d = *p;
        d.setDataObject(QStringLiteral("dw_barcode_list"));
        d.setTransObject(rt::sqlca());
        d.retrieve();
        // Goes from the last row up, so a discard never shifts the numbers of the rows still to
        // go.
        for (int r = d.rowCount(); r > kLabelProducts; --r)
            d.rowsDiscard(r, r, rt::Buffer::Primary);
        for (int r = 1; r <= d.rowCount(); ++r)
            d.setItem(r, QStringLiteral("amount"), rt::Value(5));
        return p;
    }();
    return *ds;
}

// Returns the run's nanoseconds and puts the number of label rows in *labels. The encoder is
// installed for the whole process during the run.
qint64 labelRun(rt::BarcodeEncoder& encoder, int* labels)
{
    rt::BarcodeEncoder* old = rt::BarcodeEncoder::setInstance(&encoder);
    // A new folder for each run, so no run finds the pictures of an earlier one.
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    bizcore::LabelRun run(dir.path());
    run.prepare(labelProducts(), {8, 120, 20});
    rt::DataStore out;
    out.setDataObject(QStringLiteral("dw_pos_lable"));
    *labels = run.fill(out);
    // Read before the folder and the stores are destroyed, so their cleanup is not part of the
    // returned time.
    const qint64 ns = t.nsecsElapsed();
    // The encoder belongs to the caller and dies soon after, so the former one must be back before
    // returning.
    rt::BarcodeEncoder::setInstance(old);
    return ns;
}

void BM_LabelRun(benchmark::State& state)
{
    int labels = 0, encodes = 0;
    for (auto _ : state) {
        // A new counter for each run: 2,000 distinct barcode texts should give 2,000 encodes, not
        // 10,000, however many iterations there are.
        Counting zint;
        labelRun(zint, &labels);
        encodes = zint.calls;
    }
    state.counters["labels"] = labels;
    state.counters["encodes"] = encodes;
}

void BM_LabelRunFake(benchmark::State& state)
{
    int labels = 0;
    for (auto _ : state) {
        rt::FakeBarcodeEncoder fake;
        labelRun(fake, &labels);
    }
    state.counters["labels"] = labels;
}

// Runs both encoders back to back within one iteration, so a slow spell of the machine weighs less
// on their ratio. The benchmark's own time covers both runs; the counters keep the last
// iteration's values.
void BM_LabelRunVsFake(benchmark::State& state)
{
    int labels = 0;
    for (auto _ : state) {
        Counting zint;
        rt::FakeBarcodeEncoder fake;
        const qint64 real = labelRun(zint, &labels);
        const qint64 plain = labelRun(fake, &labels);
        // The floor of 1 ns keeps the division from meeting a zero.
        state.counters["ratio"] = double(real) / double(std::max<qint64>(plain, 1));
        state.counters["encodes"] = zint.calls;
    }
}

} // namespace

// The iteration counts are fixed, so the library does not repeat these slow cases to find a count
// of its own.
BENCHMARK(BM_OpenBareRetrieve)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockBareQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockCopies)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LabelRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LabelRunFake)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LabelRunVsFake)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::Application app(argc, argv);
    // Needs the application object above to exist.
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* lib : {"delivo", "frame", "brix_public", "bizcore"})
        rt::loadLibrary(QString::fromLatin1(lib), bin);
    gs_userid = QStringLiteral("admin");
    gv_lang = QStringLiteral("1");
    setUpDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
