// The pickers' openings against the retrieves they rest on, in one run:
// - w_product_find on 20,000 products and 40,000 stock rows against
//   retrieving its two layouts (dw_product_find, dw_store) alone;
//   goal: at most 2x;
// - w_cust_select on 50,000 customers against the bare retrieve of
//   dw_cust_select; goal: at most 1.5x;
// - a page turn of w_cust_select: the "statements" counter must stay 0
//   (paging filters the rows already read).
//
// Links bizcore; the client libraries are loaded as the host loads them.

#include "business/masterdata/w_cust_select.h"
#include "business/masterdata/w_product_find.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/datawindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// A TARVO_SOURCE_DIR set in the environment wins over the path compiled in under the same name, so
// one binary can read its database scripts from another source tree without a rebuild.
QString sourceRoot()
{
    return qEnvironmentVariableIsSet("TARVO_SOURCE_DIR") ? qEnvironmentVariable("TARVO_SOURCE_DIR")
                                                         : QStringLiteral(TARVO_SOURCE_DIR);
}

// Runs once, before the benchmarks, and leaves rt::sqlca() connected, because they all read
// through that shared transaction and none connects by itself.
void setUpDatabase()
{
    // Static, so the directory and the database in it last until the process ends; a local one
    // would be removed on return, while the connection is still in use.
    static QTemporaryDir dir;
    const QString file = dir.filePath("bench.db");
    rt::createDatabase(file, rt::databaseScripts(QDir(sourceRoot()).absoluteFilePath("db"), false));
    rt::Transaction& t = rt::sqlca();
    t.connect(file);
    // One unit spans all 110,000 inserts (20,000 products, 40,000 stock rows, 50,000 customers),
    // so they are committed together at the end rather than row by row.
    rt::UnitOfWork unit(t);
    for (int i = 1; i <= 20000; ++i) {
        const QString code = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        // TypeCode cycles through 01 to 09: product 8 gets 09 and product 9 gets 01 again.
        t.execute("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, TypeCode, InPrice, Price) VALUES "
                  "(?, ?, ?, ?, ?, ?, 1.5, 2.5)",
                  {i, code, QStringLiteral("产品%1").arg(i), QStringLiteral("cp%1").arg(i), "500g",
                   QStringLiteral("0%1").arg(i % 9 + 1)});
        for (const char* store : {"总仓", "门市部"})
            t.execute("INSERT INTO T_Store (Ck, PID, Ph, InPrice, Price, Amount) VALUES (?, ?, '', 1.4, 2.4, 10)",
                      {QString::fromUtf8(store), code});
    }
    for (int i = 1; i <= 50000; ++i)
        t.execute("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Tel) VALUES (?, ?, ?, ?, ?)",
                  {i, QStringLiteral("%1").arg(100000 + i), QStringLiteral("客户%1").arg(i),
                   QStringLiteral("kh%1").arg(i), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
    unit.commit();
}

// Opens a picker modally and closes it as soon as it shows.
template <class W>
void openAndClose(const QString& className, const QString& parm, const std::function<void(W*)>& inside = {})
{
    // The timer has to be armed before the open call below, which blocks in the picker's modal
    // loop; that loop fires the timer, and closing the picker there lets the call return.
    QTimer::singleShot(0, [className, inside] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<W*>(w); p && p->isLive()) {
                // The callback runs on the open picker, before it is closed, so it may use the
                // picker's controls.
                if (inside)
                    inside(p);
                rt::close(p);
            }
    });
    rt::openWithParm(className, rt::Value(parm));
}

void BM_ProductFindLayouts(benchmark::State& state)
{
    // The data stores are built anew in each pass, so setting the layouts is timed along with the
    // retrieves.
    for (auto _ : state) {
        rt::DataStore products, stock;
        products.setDataObject("dw_product_find");
        stock.setDataObject("dw_store");
        products.setTransObject(rt::sqlca());
        stock.setTransObject(rt::sqlca());
        products.retrieve();
        stock.retrieve(rt::Value(QString()), rt::Value(QString()), rt::Value(QString()));
        benchmark::DoNotOptimize(products.rowCount() + stock.rowCount());
    }
}

// The time covers the closing as well as the opening, since openAndClose returns only after both.
void BM_ProductFindOpen(benchmark::State& state)
{
    for (auto _ : state)
        openAndClose<w_product_find>("w_product_find", "");
}

void BM_CustSelectRetrieve(benchmark::State& state)
{
    for (auto _ : state) {
        rt::DataStore ds;
        ds.setDataObject("dw_cust_select");
        ds.setTransObject(rt::sqlca());
        ds.retrieve();
        benchmark::DoNotOptimize(ds.rowCount());
    }
}

void BM_CustSelectOpen(benchmark::State& state)
{
    for (auto _ : state)
        openAndClose<w_cust_select>("w_cust_select", "");
}

void BM_CustSelectPageTurn(benchmark::State& state)
{
    int statements = 0;
    for (auto _ : state) {
        // Opening and closing stay outside the timing, and only the 20 page turns are measured.
        // Pause and resume must alternate, and the clock must run again when the pass ends.
        state.PauseTiming();
        openAndClose<w_cust_select>("w_cust_select", "", [&](w_cust_select* w) {
            // Hooked in once the picker is open, so the statements of its first retrieve are not
            // counted.
            w->dw_select->dataStore().setSqlPreview([&](const QString&, const QList<rt::Value>&) { ++statements; });
            state.ResumeTiming();
            for (int i = 0; i < 20; ++i)
                w->fu_next();
            state.PauseTiming();
        });
        state.ResumeTiming();
    }
    // A total over all passes, not an average: with 3 iterations it covers 60 page turns.
    state.counters["statements"] = statements;
}

} // namespace

BENCHMARK(BM_ProductFindLayouts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProductFindOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CustSelectRetrieve)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CustSelectOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CustSelectPageTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is constructed, so this has to
    // come first; it lets the windows open without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::Application app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* lib : {"delivo", "frame", "brix_public", "bizcore"})
        rt::loadLibrary(QString::fromLatin1(lib), bin);
    gs_userid = "admin";
    // Comes before the benchmark flags are parsed, so a run filtered to one benchmark still fills
    // the whole database.
    setUpDatabase();
    startup::loadLanguageTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
