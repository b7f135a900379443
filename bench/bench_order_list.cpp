// The sales-order list and the order picker against the bare work they rest
// on.
//
// Goals:
// - refreshing a month of 20,000 orders (statement, retrieve, the row kept)
//   takes at most 1.5x the bare retrieve of the same SELECT, in the list and
//   in the picker;
// - deleting 200 ticked orders with their lines and log entries, in one
//   commit, stays flat from 1,000 to 100,000 stored orders.
// "Flat": the largest size takes at most 1.2x the smallest. The bare
// delete of the same rows beside it shows how much of any growth is the
// engine's own; what the list adds is the difference of the two.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/delivery/w_bill_dd_select.h"
#include "business/orders/w_bill_dd_list.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>
#include <QFile>

#include "bench/bench_db.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>


namespace {

// `month` orders of March 2026, not yet delivered, and `orders - month`
// of earlier months, two lines each.
QString database(int orders, int month)
{
    return benchdb::madeOnce(
        QStringLiteral("orders-%1-%2.db").arg(orders).arg(month),
        [&](rt::Transaction& t) {
            benchdb::fillNumbered(
                t,
                QStringLiteral(
                    "INSERT INTO T_Bill_Dd (IID, BillNO, ShowNO, NYear, NMonth, NDate, BillDate, SendDate, CustID, "
                    "CustName, BillNum, BillMoney, PreArrears, RcdMan, Ck) "
                    "SELECT i, 'D' || printf('%08d', i), 'DD' || i, 2026, CASE WHEN i <= ? THEN 3 ELSE 2 END, "
                    "datetime('2026-02-01 08:00:00', '+' || (i % 40) || ' days'), '2026-03-01 00:00:00', "
                    "'2026-03-05 00:00:00', printf('%06d', i % 2000 + 1), '客户' || (i % 2000 + 1), 2, 20, 0, "
                    "'bench', '产品库' FROM n"),
                orders, {month});
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillDdDetail (IID, BillNO, NDate, CustID, ProductID, ProductName, "
                               "Amount, Price, BillMoney) SELECT i, 'D' || printf('%08d', (i + 1) / 2), "
                               "'2026-03-01 08:00:00', printf('%06d', i % 2000 + 1), printf('%05d', i % 500 + 1), "
                               "'产品' || (i % 500 + 1), 1, 10, 10 FROM n"),
                orders * 2);
        },
        true);
}

// The SELECT and values the list sends for the working month.
void BM_BareRetrieve(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(40000, int(state.range(0))));
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_bill_dd_brow"));
    ds.setTransObject(t);
    const QString sql = ds.getSQLSelect().replace(QStringLiteral(" ORDER BY"),
                                                  QStringLiteral(" WHERE (NYear = ?) AND (NMonth = ?) AND "
                                                                 "(BillStatus IS NULL) ORDER BY"));
    for (auto _ : state) {
        ds.setSQLSelect(sql, {2026, 3});
        benchmark::DoNotOptimize(ds.retrieve());
    }
    if (ds.rowCount() != state.range(0))
        state.SkipWithError("the month's orders were not all read");
    t.disconnect();
}

void BM_ListRefresh(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(40000, int(state.range(0))));
    startup::loadLanguageTable();
    startup::makeCaches();
    auto* w = rt::open(QStringLiteral("w_bill_dd_list")).as<w_bill_dd_list>();
    w->dw_bill->setRow(5);
    for (auto _ : state) {
        w->ue_refresh();
        benchmark::DoNotOptimize(w->dw_bill->rowCount());
    }
    if (w->dw_bill->rowCount() != state.range(0))
        state.SkipWithError("the month's orders were not all listed");
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

// The picker's own refresh, on a picker not shown (its modal loop would
// hold the benchmark).
void BM_PickerRefresh(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(40000, int(state.range(0))));
    {
        w_bill_dd_select d;
        d.open();
        d.dw_bill->setRow(5);
        for (auto _ : state) {
            d.ue_refresh();
            benchmark::DoNotOptimize(d.dw_bill->rowCount());
        }
        if (d.dw_bill->rowCount() != state.range(0))
            state.SkipWithError("the month's orders were not all listed");
    }
    QCoreApplication::processEvents();
    t.disconnect();
}

// Answers Yes to the question; the success message is taken as read.
void BM_DeleteTicked(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    // The working month holds the same 1,000 orders whatever the database's size.
    const QString file = database(int(state.range(0)), 1000);
    for (auto _ : state) {
        state.PauseTiming();
        if (!benchdb::connectRunCopy(t, file)) {
            state.SkipWithError("no working copy");
            return;
        }
        auto* w = rt::open(QStringLiteral("w_bill_dd_list")).as<w_bill_dd_list>();
        for (int r = 1; r <= 200 && r <= w->dw_bill->rowCount(); ++r)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        state.ResumeTiming();
        w->ue_del();
        state.PauseTiming();
        QList<rt::Value> left;
        t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Dd"), {}, left);
        if (left.value(0).toLong() != state.range(0) - 200)
            state.SkipWithError("the ticked orders were not deleted");
        rt::close(w);
        QCoreApplication::processEvents();
        t.disconnect();
        state.ResumeTiming();
    }
}

// The floor of the delete: the same rows deleted by the same statements,
// with as many log rows written, in one commit, and nothing else. Its own
// growth with the database is the engine's: the 200 orders' index entries
// (by customer, product, date) lie among every other order's, so the larger
// the tables, the more distinct B-tree pages the deletes change and the
// commit writes.
void BM_BareDelete(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    const QString file = database(int(state.range(0)), 1000);
    for (auto _ : state) {
        state.PauseTiming();
        if (!benchdb::connectRunCopy(t, file)) {
            state.SkipWithError("no working copy");
            return;
        }
        // The rows the list ticks: its first 200, in its order.
        rt::DataStore ds;
        ds.setDataObject(QStringLiteral("dw_bill_dd_brow"));
        ds.setTransObject(t);
        ds.setSQLSelect(ds.getSQLSelect().replace(
                            QStringLiteral(" ORDER BY"),
                            QStringLiteral(" WHERE (NYear = ?) AND (NMonth = ?) AND (BillStatus IS NULL) ORDER BY")),
                        {2026, 3});
        ds.retrieve();
        QList<std::pair<rt::Value, rt::Value>> rows;
        for (int r = 1; r <= 200 && r <= ds.rowCount(); ++r)
            rows.append({ds.getItem(r, QStringLiteral("iid")), ds.getItem(r, QStringLiteral("billno"))});
        QList<rt::Value> top;
        t.selectInto(QStringLiteral("SELECT COALESCE(MAX(IID), 0) FROM T_Sys_Log"), {}, top);
        const qint64 logFrom = top.value(0).toLong() + 1;
        state.ResumeTiming();
        bool ok = true;
        {
            rt::UnitOfWork unit(t);
            for (qsizetype i = 0; ok && i < rows.size(); ++i)
                ok = t.execute(QStringLiteral("DELETE FROM T_BillDdDetail WHERE BillNO = ?"), {rows[i].second}) == 0
                    && t.execute(QStringLiteral("DELETE FROM T_Bill_Dd WHERE IID = ?"), {rows[i].first}) == 0
                    && t.execute(
                           QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) VALUES (?, ?, ?, ?)"),
                           {logFrom + i, rt::Value(QDateTime::currentDateTime()), rt::Value(QStringLiteral("bench")),
                            rt::Value(QStringLiteral("删除订单") + rows[i].second.toString())})
                        == 0;
            ok = ok && unit.commit();
        }
        state.PauseTiming();
        QList<rt::Value> left;
        t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Dd"), {}, left);
        if (!ok || rows.size() != 200 || left.value(0).toLong() != state.range(0) - 200)
            state.SkipWithError("the orders were not deleted");
        t.disconnect();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_BareRetrieve)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRefresh)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerRefresh)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteTicked)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareDelete)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchdb::runShopBenches(argc, argv, {.year = 2026, .month = 3, .answersYes = true});
}
