// The stock query and the movement query against what they rest on, in one
// run, on 20,000 products, 100,000 stock rows and 1,000,000 movement lines:
// - w_store's refresh over every stock row against the bare retrieve of its
//   layout's statement; goal: at most 2x;
// - a click on a category of w_store's tree and an Enter in its name field
//   (one product found, then the refresh for it) against plain loops doing
//   their tests over the same rows (the category code's prefix over the
//   stock rows, the four containment tests over the products); goal: at
//   most 3x (the Enter through the pairs of bench_ab.h, wall and processor:
//   BM_SearchEnterVsLoop);
// - w_store_acc's refresh for one product against the bare union of its
//   lines from the five line tables; goal: at most 2x.
//
// Links bizcore; the client libraries are loaded as the host loads them.

#include "business/stock/w_store.h"
#include "business/stock/w_store_acc.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/treeview.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench/bench_ab.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 20000;
constexpr int kStores = 5;             // 5 stock rows per product: 100,000
constexpr int kLinesPerTable = 200000; // five line tables: 1,000,000 lines
const QString kProduct = QStringLiteral("P10001");

QString sourceRoot()
{
    return qEnvironmentVariableIsSet("TARVO_SOURCE_DIR") ? qEnvironmentVariable("TARVO_SOURCE_DIR")
                                                         : QStringLiteral(TARVO_SOURCE_DIR);
}

void setUpDatabase()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath("bench.db");
    rt::createDatabase(file, rt::databaseScripts(QDir(sourceRoot()).absoluteFilePath("db"), false));
    rt::Transaction& t = rt::sqlca();
    t.connect(file);
    rt::UnitOfWork unit(t);
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    // Categories 01..09, each with sub-categories 0101..0109 and so on.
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
    t.execute(numbers
                  + "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, TypeCode, InPrice, Price, MinNum, "
                    "MaxNum) SELECT i, printf('P%05d', i), '产品' || i, 'cp' || i, '500g', "
                    "printf('%02d%02d', i % 9 + 1, i / 9 % 9 + 1), 1.5, 2.5, 5, 100 FROM n",
              {kProducts});
    t.execute(numbers
                  + "INSERT INTO T_Store (IID, Ck, PID, PName, Spell, TypeCode, PP, Ph, InPrice, Price, Amount, Dqsj) "
                    "SELECT i, '仓库' || (i % ?), printf('P%05d', (i - 1) / ? + 1), '产品' || i, 'cp', "
                    "printf('%02d%02d', ((i - 1) / ? + 1) % 9 + 1, ((i - 1) / ? + 1) / 9 % 9 + 1), '', '', 1.4, 2.4, "
                    "i % 120, '2027-01-01 00:00:00' FROM n",
              {kProducts * kStores, kStores, kStores, kStores, kStores});
    // Line i is of product i mod 20,000 + 1, in one of the stores.
    for (const char* table : {"T_BillInDetail", "T_BillDetail", "T_BillDbDetail", "T_BillSyDetail", "T_BillPdDetail"})
        t.execute(
            numbers + "INSERT INTO " + QLatin1String(table)
                + " (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, Amount, InPrice, Price) SELECT i, "
                  "'B' || (i / 50), '2026-01-01 08:00:00', printf('P%05d', i % ? + 1), '产品', '仓库' || (i % ?), "
                  "'', 1 + i % 7, 1.5, 2.5 FROM n",
            {kLinesPerTable, kProducts, kStores});
    t.execute("UPDATE T_BillDbDetail SET Drck = '仓库9'");
    t.execute("UPDATE T_BillDetail SET IsCancel = 0");
    unit.commit();
    t.execute("ANALYZE");
    t.commit();
}

w_store* g_store = nullptr;
w_store_acc* g_acc = nullptr;

void BM_StoreRetrieveBare(benchmark::State& state)
{
    for (auto _ : state) {
        rt::DataStore ds;
        ds.setDataObject("dw_store_query");
        ds.setTransObject(rt::sqlca());
        ds.retrieve(rt::Value(QString()), rt::Value(QStringLiteral("%")), rt::Value(QString()), rt::Value(1),
                    rt::Value(1));
        benchmark::DoNotOptimize(ds.rowCount());
    }
}

void BM_StoreRefresh(benchmark::State& state)
{
    g_store->sle_name->setText(QString());
    for (auto _ : state)
        g_store->ue_refresh();
    state.counters["rows"] = g_store->dw_bill->rowCount();
}

long firstCategory()
{
    return g_store->tv_1->findItem(rt::TreeNavigation::ChildTreeItem,
                                   g_store->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0));
}

void BM_TreeClickLoop(benchmark::State& state)
{
    rt::TreeViewItem item;
    g_store->tv_1->getItem(firstCategory(), item);
    const QString code = item.data.toString();
    const rt::DataStore& ds = g_store->dw_bill->dataStore();
    QStringList codes;
    for (int r = 1; r <= ds.rowCount(); ++r)
        codes << ds.getItemString(r, QStringLiteral("typecode"));
    for (auto _ : state) {
        int hits = 0;
        for (const QString& c : codes)
            hits += c == code || c.left(code.size()) == code;
        benchmark::DoNotOptimize(hits);
    }
}

void BM_TreeClick(benchmark::State& state)
{
    g_store->dw_bill->setFilter(QString());
    g_store->dw_bill->filter();
    const long handle = firstCategory();
    const long root = g_store->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
    for (auto _ : state) {
        g_store->tv_1->onClicked(handle);
        state.PauseTiming();
        g_store->tv_1->onClicked(root); // all rows again for the next click
        state.ResumeTiming();
    }
    state.counters["rows"] = g_store->dw_bill->rowCount();
}

// A: Enter in the name field (the product found, then the refresh for it);
// B: the plain loop of its four containment tests over the loaded products.
void BM_SearchEnterVsLoop(benchmark::State& state)
{
    const rt::DataStore& ds = g_store->dw_product->dataStore();
    struct P {
        QString id, name, spell, gg;
    };
    std::vector<P> products;
    for (int r = 1; r <= ds.rowCount(); ++r)
        products.push_back({ds.getItemString(r, "productid"), ds.getItemString(r, "productname"),
                            ds.getItemString(r, "spell"), ds.getItemString(r, "gg")});
    const QString text = QStringLiteral("产品10001"), lower = text.toLower();
    benchab::Side enter, loop;
    enter.round = [&] {
        g_store->sle_name->setText(text);
        g_store->sle_name_enter();
        return g_store->dw_bill->rowCount() > 0 ? QString() : QStringLiteral("the product's stock rows were not shown");
    };
    loop.round = [&] {
        int hits = 0;
        for (const P& p : products)
            hits += p.id.contains(text) || p.name.contains(text) || p.spell.toLower().contains(lower)
                || p.gg.toLower().contains(lower);
        benchmark::DoNotOptimize(hits);
        return hits > 0 ? QString() : QStringLiteral("the loop found nothing");
    };
    benchab::compare(state, "BM_SearchEnterVsLoop", enter, loop);
    state.counters["rows"] = g_store->dw_bill->rowCount();
}

void BM_MovementsBareUnion(benchmark::State& state)
{
    QStringList parts;
    for (const char* table : {"T_BillInDetail", "T_BillDetail", "T_BillDbDetail", "T_BillSyDetail", "T_BillPdDetail"})
        parts << QStringLiteral("SELECT NDate, BillNO, ProductName, Ck, Amount, InPrice FROM %1 WHERE ProductID = ?")
                     .arg(QLatin1String(table));
    parts << QStringLiteral("SELECT NDate, BillNO, ProductName, Drck, Amount, InPrice FROM T_BillDbDetail WHERE "
                            "ProductID = ?");
    const QString sql = parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
    QList<rt::Value> args;
    for (int i = 0; i < parts.size(); ++i)
        args << rt::Value(kProduct);
    for (auto _ : state) {
        rt::RowSet rs;
        rt::sqlca().select(sql, args, rs);
        benchmark::DoNotOptimize(rs.rowCount());
    }
}

void BM_MovementsRefresh(benchmark::State& state)
{
    g_acc->sle_pid->setText(kProduct);
    g_acc->sle_name->setText(QStringLiteral("产品10001"));
    g_acc->ue_refresh(); // lets go of the rows the opening read, outside the timing
    for (auto _ : state)
        g_acc->ue_refresh();
    state.counters["rows"] = g_acc->dw_bill->rowCount();
}

// The filter a tree click sets, on the data store alone: where the click's
// time goes.
void BM_TreeFilterAlone(benchmark::State& state)
{
    rt::DataStore ds;
    ds.setDataObject("dw_store_query");
    ds.setTransObject(rt::sqlca());
    ds.retrieve(rt::Value(QString()), rt::Value(QStringLiteral("%")), rt::Value(QString()), rt::Value(1), rt::Value(1));
    for (auto _ : state) {
        ds.setFilter("(TypeCode = '01') OR (Left(TypeCode,2) = '01')");
        ds.filter();
        state.PauseTiming();
        ds.setFilter("");
        ds.filter();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_StoreRetrieveBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TreeClickLoop)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TreeClick)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TreeFilterAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchEnterVsLoop)->Apply(benchab::pairs);
BENCHMARK(BM_MovementsBareUnion)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MovementsRefresh)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::Application app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* lib : {"delivo", "frame", "brix_public", "bizcore"})
        rt::loadLibrary(QString::fromLatin1(lib), bin);
    gs_userid = "admin";
    setUpDatabase();
    startup::loadLanguageTable();
    g_store = rt::open(QStringLiteral("w_store")).as<w_store>();
    g_acc = rt::open(QStringLiteral("w_store_acc")).as<w_store_acc>();
    if (!g_store || !g_acc)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
