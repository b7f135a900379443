// A 20-line delivery note printed to PDF through print template 1 (blob read
// of its layout, parse, create, retrieve, render) against the same layout
// taken by name from the library, in one run.
// Goal: the template path takes at most 1.3x the path by name
// (BM_TemplateVsNamed reports the ratio it measured).
//
// Links bizcore (TemplateStore) and loads the client libraries for the
// layouts' global functions.

#include "business/templates/template_store.h"
#include "common/f_print.h"

#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString sourceDb()
{
    const QString root = qEnvironmentVariableIsSet("TARVO_SOURCE_DIR")
        ? qEnvironmentVariable("TARVO_SOURCE_DIR")
        : QStringLiteral(TARVO_SOURCE_DIR);
    return QDir(root).absoluteFilePath(QStringLiteral("db"));
}

// Schema and seed, and one delivery note of 20 lines.
bool prepare()
{
    static const bool ready = [] {
        for (const char* lib : {"delivo", "frame", "brix_public", "bizcore"})
            if (!rt::loadLibrary(QString::fromLatin1(lib), QCoreApplication::applicationDirPath()).loaded)
                return false;
        const QString file = folder().filePath(QStringLiteral("templates.db"));
        rt::createDatabase(file, rt::databaseScripts(sourceDb(), false));
        rt::Transaction& t = rt::sqlca();
        if (t.connect(file) != 0)
            return false;
        t.execute(QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, CustName, Address, SendDate) VALUES "
                                 "(1, 'B1', 'XS-0001', '客户', '地址', '2026-03-01 00:00:00')"));
        t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                                 "INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, GG, Unit, Amount, "
                                 "Price, BillMoney) SELECT i, 'B1', printf('P%03d', i), '商品' || i, '规格', '箱', i, "
                                 "12.5, i * 12.5 FROM n"));
        return t.commit() == 0;
    }();
    return ready;
}

bool printNote(rt::DataStore& ds, const QString& pdf)
{
    ds.setTransObject(rt::sqlca());
    if (ds.retrieve(rt::Value(QStringLiteral("B1"))) != 20)
        return false;
    rt::PrintFileScope toFile(pdf);
    return printDataStore(ds) == PrintResult::Printed;
}

bool throughTemplate()
{
    rt::DataStore ds;
    bizcore::TemplateStore store;
    return bizcore::TemplateStore::createView(ds, store.layoutById(1)) == 1
        && printNote(ds, folder().filePath(QStringLiteral("template.pdf")));
}

bool byName()
{
    rt::DataStore ds;
    return ds.setDataObject(QStringLiteral("dw_print_001")) == 1
        && printNote(ds, folder().filePath(QStringLiteral("named.pdf")));
}

void BM_NoteThroughTemplate(benchmark::State& state)
{
    if (!prepare())
        state.SkipWithError("no database");
    for (auto _ : state)
        if (!throughTemplate())
            state.SkipWithError("template print failed");
}

void BM_NoteByName(benchmark::State& state)
{
    if (!prepare())
        state.SkipWithError("no database");
    for (auto _ : state)
        if (!byName())
            state.SkipWithError("print failed");
}

// Both paths alternately, 20 times each; the ratio of their totals.
void BM_TemplateVsNamed(benchmark::State& state)
{
    if (!prepare())
        state.SkipWithError("no database");
    double ratio = 0;
    for (auto _ : state) {
        qint64 t1 = 0, t2 = 0;
        QElapsedTimer timer;
        for (int i = 0; i < 20; ++i) {
            timer.start();
            throughTemplate();
            t1 += timer.nsecsElapsed();
            timer.start();
            byName();
            t2 += timer.nsecsElapsed();
        }
        ratio = double(t1) / double(t2);
    }
    state.counters["ratio"] = ratio;
}

BENCHMARK(BM_NoteThroughTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateVsNamed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
