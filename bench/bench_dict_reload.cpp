// Reloading the dictionary window over 20,000 entries against the bare
// retrieves of its two grids. Goal: the reload (redraw off, both retrieves,
// the type filter, the rows put back) takes at most 1.5 times the two bare
// retrieves into data stores.

#include "client/globals.h"
#include "client/startup.h"
#include "frame/w_dict.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 20000;

w_dict* window()
{
    static w_dict* w = [] {
        for (const char* lib : {"delivo", "frame", "brix_public"})
            rt::loadLibrary(QString::fromLatin1(lib), QCoreApplication::applicationDirPath());
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Database.mdb"));
        rt::createDatabase(file, rt::databaseScripts(QStringLiteral(TARVO_SOURCE_DIR "/db"), false));
        rt::Transaction& t = rt::sqlca();
        t.connect(file);
        // Twenty lists of a thousand entries each.
        t.executeScript(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19)"
                " INSERT INTO T_Sys_Dict (IID, DictType, DictName) SELECT printf('%04d', 100 + i), printf('%04d', 100 + i),"
                " '列表' || i FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                " INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name, Spell)"
                " SELECT printf('%04d%04d', 100 + i / 1000, 1 + i % 1000), printf('%04d', 100 + i / 1000), '列表' || (i / 1000),"
                " printf('%04d%04d', 100 + i / 1000, 1 + i % 1000), '项目' || i, 'xm' || i FROM n")
                .arg(kEntries - 1));
        t.commit();
        gv_lang = QStringLiteral("1");
        startup::loadLanguageTable();
        return rt::open(QStringLiteral("w_dict")).as<w_dict>();
    }();
    return w;
}

void BM_BareRetrieves(benchmark::State& state)
{
    window();
    rt::DataStore types, entries;
    types.setDataObject(QStringLiteral("dw_dict_type"));
    entries.setDataObject(QStringLiteral("dw_dict_brow"));
    types.setTransObject(rt::sqlca());
    entries.setTransObject(rt::sqlca());
    for (auto _ : state) {
        benchmark::DoNotOptimize(types.retrieve());
        benchmark::DoNotOptimize(entries.retrieve());
    }
    state.counters["entries"] = entries.rowCount();
}

void BM_Reload(benchmark::State& state)
{
    w_dict* w = window();
    if (!w) {
        state.SkipWithError("w_dict did not open");
        return;
    }
    w->dw_type->setRow(5);
    w->dw_list->setRow(10);
    for (auto _ : state)
        w->ue_refresh();
    state.counters["entries"] = w->dw_list->rowCount() + w->dw_list->dataStore().filteredCount();
}

} // namespace

BENCHMARK(BM_BareRetrieves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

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
