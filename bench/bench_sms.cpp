// The SMS windows against the retrieves they rest on:
// - the address book w_txl on 20,000 customers with phones, opened and
//   closed, against the bare retrieve of dw_txl; goal: at most 2x;
// - the template list w_msgmode reloading 5,000 templates against the
//   bare retrieve of dw_sys_msgmode; goal: at most 1.5x.

#include "client/globals.h"
#include "client/startup.h"
#include "frame/w_msgmode.h"
#include "frame/w_txl.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCustomers = 20000;
constexpr int kTemplates = 5000;

void setUp()
{
    static bool done = [] {
        for (const char* lib : {"delivo", "frame", "brix_public"})
            rt::loadLibrary(QString::fromLatin1(lib), QCoreApplication::applicationDirPath());
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Database.mdb"));
        rt::createDatabase(file, rt::databaseScripts(QStringLiteral(TARVO_SOURCE_DIR "/db"), false));
        rt::Transaction& t = rt::sqlca();
        t.connect(file);
        rt::UnitOfWork unit(t);
        // Every tenth customer has no phone: the address book leaves it out.
        for (int i = 1; i <= kCustomers + kCustomers / 9; ++i)
            t.execute("INSERT INTO T_Customer (IID, CustID, CustName, Tel, Address) VALUES (?, ?, ?, ?, ?)",
                      {i, QStringLiteral("%1").arg(100000 + i), QStringLiteral("客户%1").arg(i),
                       i % 10 == 0 ? QString() : QStringLiteral("100%1").arg(i, 8, 10, QLatin1Char('0')),
                       QStringLiteral("某路%1号").arg(i)});
        for (int i = 1; i <= kTemplates; ++i)
            t.execute("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (?, ?)",
                      {i, QStringLiteral("您好，这是第%1条短信模板，谢谢！").arg(i)});
        unit.commit();
        gv_lang = QStringLiteral("1");
        startup::loadLanguageTable();
        return true;
    }();
    (void)done;
}

void bare(benchmark::State& state, const char* layout)
{
    setUp();
    rt::DataStore ds;
    ds.setDataObject(QString::fromLatin1(layout));
    ds.setTransObject(rt::sqlca());
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.retrieve());
    state.counters["rows"] = ds.rowCount();
}

void BM_TxlBareRetrieve(benchmark::State& state) { bare(state, "dw_txl"); }

void BM_TxlOpen(benchmark::State& state)
{
    setUp();
    int rows = 0;
    for (auto _ : state) {
        QTimer::singleShot(0, [&rows] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_txl*>(w); p && p->isLive()) {
                    rows = p->dw_txl->rowCount();
                    rt::close(p);
                }
        });
        rt::open(QStringLiteral("w_txl"));
    }
    state.counters["rows"] = rows;
}

void BM_MsgModeBareRetrieve(benchmark::State& state) { bare(state, "dw_sys_msgmode"); }

void BM_MsgModeRefresh(benchmark::State& state)
{
    setUp();
    static w_msgmode* w = rt::open(QStringLiteral("w_msgmode")).as<w_msgmode>();
    if (!w) {
        state.SkipWithError("w_msgmode did not open");
        return;
    }
    for (auto _ : state)
        w->ue_refresh();
    state.counters["rows"] = w->dw_list->rowCount();
}

} // namespace

BENCHMARK(BM_TxlBareRetrieve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxlOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MsgModeBareRetrieve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MsgModeRefresh)->Unit(benchmark::kMillisecond);

// The application lives on main's stack: a static one would be destroyed
// after Qt's own teardown and crash the program at exit.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::Application app(argc, argv); // deletes the windows still open before itself
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
