// The delivery-note list against the bare work it rests on.
//
// Goals:
// - refreshing a month of 20,000 notes (statement, retrieve, statuses, the
//   row kept) takes at most 2x the bare retrieve of the same SELECT;
// - a header sort of 100,000 listed rows takes at most 3x std::sort of the
//   same keys;
// - a filter of 100,000 listed rows to a third and back through the grid
//   takes at most 1.5x the data store's own filter of the same rows;
// - deleting 200 ticked notes with everything they carry rebuilt, in one
//   commit, stays flat from 1,000 to 100,000 stored notes.
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/delivery/w_bill_list.h"
#include "business/documents/document_list.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>

#include "bench/bench_db.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// `notes` notes of December 2017 and as many of earlier months (or, with
// `month` given, that many of December and the rest earlier), one line each,
// spread over 2,000 customers and 500 products, with their stock rows.
QString database(int notes, int month = 0)
{
    // Every other note is of December unless a December count is given;
    // then the other notes are of customers and products of their own, so
    // that only unrelated rows grow with the database.
    const QString december = month > 0 ? QStringLiteral("i <= %1").arg(month) : QStringLiteral("i % 2 = 0");
    const QString own =
        month > 0 ? QStringLiteral("CASE WHEN i <= %1 THEN 0 ELSE 2000 END").arg(month) : QStringLiteral("0");
    return benchdb::madeOnce(
        QStringLiteral("list-%1-%2.db").arg(notes).arg(month),
        [&](rt::Transaction& t) {
            benchdb::fillNumbered(t,
                                  QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName) "
                                                 "SELECT i, printf('%06d', i), '客户' || i FROM n"),
                                  2000);
            benchdb::fillNumbered(
                t,
                QStringLiteral(
                    "INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, NDate, SendDate, CustID, CustName, BillNum, "
                    "BillMoney, QkMoney, PreArrears, SumArrears, RcdMan, IsCheck, IsSk, IsCancel, IsPos, BillStatus, Ck) "
                    "SELECT i, 'B' || printf('%08d', i), 'S' || i, 2017, CASE WHEN ")
                    + december
                    + QStringLiteral(
                        " THEN 12 ELSE 11 END, datetime('2017-11-01 08:00:00', '+' || (i % 50) || ' days', '+' || i || ' seconds'), "
                        "'2017-12-01 00:00:00', printf('%06d', i % 2000 + 1 + ")
                    + own
                    + QStringLiteral(
                        "), '客户' || (i % 2000 + 1), 1, 10, 10, 0, 10, "
                        "'bench', CASE WHEN i % 3 = 0 THEN '已审核' ELSE '未审核' END, '未收款', 0, 0, '未发货', '产品库' FROM n"),
                notes * 2);
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, Ck, Ph, Amount, "
                               "Price, BillMoney, IsCancel) SELECT i, 'B' || printf('%08d', i), "
                               "'2017-11-01 08:00:00', printf('%06d', i % 2000 + 1 + ")
                    + own + QStringLiteral("), printf('%05d', i % 500 + 1 + ") + own
                    + QStringLiteral(" / 4), '产品库', '', 1, 10, 10, 0 FROM n"),
                notes * 2);
            t.execute(QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT ROW_NUMBER() OVER (), Ck, "
                                     "ProductID, '', -COUNT(*) FROM T_BillDetail GROUP BY Ck, ProductID"));
        },
        true);
}

// The same SELECT and values that the list sends for the working month.
void BM_BareRetrieve(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_bill_brow"));
    ds.setTransObject(t);
    // The month's condition goes before the layout's own ORDER BY, as the
    // list places it.
    const QString sql = bizcore::withWhere(ds.getSQLSelect(), QStringLiteral("(NYear = ?) AND (NMonth = ?)"));
    for (auto _ : state) {
        ds.setSQLSelect(sql, {2017, 12});
        if (ds.retrieve() != state.range(0)) {
            state.SkipWithError(qPrintable(QStringLiteral("the bare retrieve failed: %1").arg(t.sqlErrText())));
            break;
        }
    }
    t.disconnect();
}

void BM_ListRefresh(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    startup::loadLanguageTable();
    startup::makeCaches();
    auto* w = rt::open(QStringLiteral("w_bill_list")).as<w_bill_list>();
    w->dw_bill->setRow(5);
    for (auto _ : state) {
        w->ue_refresh();
        benchmark::DoNotOptimize(w->dw_bill->rowCount());
    }
    if (w->dw_bill->rowCount() != state.range(0))
        state.SkipWithError("the month's notes were not all listed");
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

// 100,000 listed notes sorted by a header click on the customer name.
void BM_HeaderSort(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(50000));
    auto* w = rt::open(QStringLiteral("w_bill_list")).as<w_bill_list>();
    w->rb_all->click();
    for (auto _ : state) {
        w->dw_bill->triggerEvent(QStringLiteral("clicked"), {0, 0, 0, QStringLiteral("custname_t")});
        benchmark::DoNotOptimize(w->dw_bill->getRow());
    }
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

// The data store's own sort of the same rows, without the grid.
void BM_StoreSort(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(50000));
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_bill_brow"));
    ds.setTransObject(t);
    ds.retrieve();
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        ds.setSort(descending ? QStringLiteral("custname D") : QStringLiteral("custname A"));
        benchmark::DoNotOptimize(ds.sort());
    }
    t.disconnect();
}

// 100,000 listed notes filtered to the checked third and back, through the
// grid: what the list's own filter boxes do.
void BM_ListFilter(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(50000));
    auto* w = rt::open(QStringLiteral("w_bill_list")).as<w_bill_list>();
    w->rb_all->click();
    rt::DataWindow* dw = w->dw_bill;
    dw->setFilter(QString());
    dw->filter();
    const int all = dw->rowCount();
    for (auto _ : state) {
        dw->setFilter(QStringLiteral("ischeck = '已审核'"));
        dw->filter();
        benchmark::DoNotOptimize(dw->getRow());
        dw->setFilter(QString());
        dw->filter();
        benchmark::DoNotOptimize(dw->getRow());
    }
    if (all != 100000 || dw->rowCount() != all)
        state.SkipWithError("the notes were not all listed again");
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

// The data store's own filter of the same rows, without the grid.
void BM_StoreFilter(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(50000));
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_bill_brow"));
    ds.setTransObject(t);
    ds.retrieve();
    for (auto _ : state) {
        ds.setFilter(QStringLiteral("ischeck = '已审核'"));
        benchmark::DoNotOptimize(ds.filter());
        ds.setFilter(QString());
        benchmark::DoNotOptimize(ds.filter());
    }
    t.disconnect();
}

void BM_StdSortKeys(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(50000));
    rt::RowSet rows;
    t.select(QStringLiteral("SELECT CustName FROM T_Bill"), {}, rows);
    std::vector<QString> keys;
    for (int r = 1; r <= rows.rowCount(); ++r)
        keys.push_back(rows.value(r, 1).toString());
    bool descending = false;
    for (auto _ : state) {
        std::vector<QString> k = keys;
        descending = !descending;
        if (descending)
            std::sort(k.begin(), k.end(), std::greater<>());
        else
            std::sort(k.begin(), k.end());
        benchmark::DoNotOptimize(k.data());
    }
    t.disconnect();
}

// Answers Yes to the question; the success message is taken as read.
void BM_DeleteTicked(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    // The working month holds the same 1,000 notes whatever the database's size.
    const QString file = database(int(state.range(0)), 1000);
    for (auto _ : state) {
        state.PauseTiming();
        if (!benchdb::connectRunCopy(t, file)) {
            state.SkipWithError("no working copy");
            return;
        }
        auto* w = rt::open(QStringLiteral("w_bill_list")).as<w_bill_list>();
        for (int r = 1; r <= 200 && r <= w->dw_bill->rowCount(); ++r)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        state.ResumeTiming();
        w->ue_del();
        state.PauseTiming();
        QList<rt::Value> left;
        t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill"), {}, left);
        if (left.value(0).toLong() != state.range(0) * 2 - 200)
            state.SkipWithError("the ticked notes were not deleted");
        rt::close(w);
        QCoreApplication::processEvents();
        t.disconnect();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_BareRetrieve)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRefresh)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteTicked)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchdb::runShopBenches(argc, argv, {.year = 2017, .month = 12, .answersYes = true});
}
