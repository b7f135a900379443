// The repair list's page moves against the bare page query they rest on.
//
// Goal: moving to the first, a middle and the last page of a month of
// 200,000 repair orders (statement, retrieve of fifteen, the label) takes
// at most 1.5x the bare SELECT of the same page with the same LIMIT and
// OFFSET, in the pairs of bench_ab.h (BM_PageMoveVsBare: rounds of page
// moves against as many bare retrieves); BM_BarePage and BM_PageMove show
// each alone.
//
// Links pos; its layouts come with loading it as the client does.

#include "pos/repair/w_bill_wx_list.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QCoreApplication>

#include "bench/bench_ab.h"
#include "bench/bench_db.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrders = 200000;

QString database()
{
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString file = benchdb::freshFile(QStringLiteral("repairs-%1.db").arg(kOrders));
    rt::Transaction t;
    t.connect(file);
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_Bill_Wx (IID, BillNO, ShowNO, NYear, NMonth, SendDate, NDate, CustID, "
                             "CustName, Ck, LinkMan, RcdMan, BillStatus, BillMoney, YfMoney, PayMoney, IsSk) "
                             "SELECT 'K' || i, '202603' || printf('%06d', i), 'WX202603' || printf('%06d', i), 2026, 3, "
                             "'2026-03-05 00:00:00', '2026-03-05 00:00:00', printf('%06d', i % 2000 + 1), "
                             "'客户' || (i % 2000 + 1), '门店', '送修人', 'bench', '2026-03-05 等待维修', 100, 0, 0, "
                             "'未结账' FROM n"),
              {kOrders});
    t.commit();
    t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    benchdb::writtenThrough(file);
    made = file;
    return file;
}

// The list's own statement for one month's page, LIMIT and OFFSET bound.
QString barePageSql(const rt::DataStore& ds)
{
    return ds.getSQLSelect().replace(QStringLiteral(" ORDER BY"), QStringLiteral(" WHERE NYear = ? AND NMonth = ? ORDER BY"))
        + QStringLiteral(" LIMIT ? OFFSET ?");
}

// The page of the list for range(0): 0 first, 1 middle, 2 last.
int pageOf(int which, int pages) { return which == 0 ? 1 : which == 1 ? pages / 2 : pages; }

void BM_BarePage(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_bill_wx_brow"));
    ds.setTransObject(t);
    const int pages = kOrders / 15 + (kOrders % 15 ? 1 : 0);
    const qint64 upTo = std::min<qint64>(qint64(pageOf(int(state.range(0)), pages)) * 15, kOrders);
    const QString sql = barePageSql(ds);
    for (auto _ : state) {
        ds.setSQLSelect(sql, {2026, 3, 15, std::max<qint64>(0, upTo - 15)});
        benchmark::DoNotOptimize(ds.retrieve());
    }
    if (ds.rowCount() != 15)
        state.SkipWithError("no full page was read");
    t.disconnect();
}

// The list on the bench's month, as the desk opens it; nullptr (the bench
// skipped) when it does not open.
pos::w_bill_wx_list* openList(benchmark::State& state)
{
    rt::sqlca().connect(database());
    startup::loadLanguageTable();
    startup::makeCaches();
    auto* w = rt::open(QStringLiteral("w_bill_wx_list")).as<pos::w_bill_wx_list>();
    if (!w)
        state.SkipWithError("no list");
    return w;
}

void BM_PageMove(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    auto* w = openList(state);
    if (!w)
        return;
    const int page = pageOf(int(state.range(0)), w->ii_pagecnt);
    for (auto _ : state) {
        w->ii_curpage = page;
        w->loadPage();
        benchmark::DoNotOptimize(w->dw_bill->rowCount());
        // What the event loop does between two clicks: widgets let go are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (w->dw_bill->rowCount() != 15)
        state.SkipWithError("no full page was shown");
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

// A round of page moves against as many bare retrieves of the same page.
void BM_PageMoveVsBare(benchmark::State& state)
{
    // The first page is read in a tenth of a millisecond: many moves a round.
    const int kMoves = state.range(0) == 0 ? 50 : 1;
    rt::Transaction& t = rt::sqlca();
    auto* w = openList(state);
    if (!w)
        return;
    const int page = pageOf(int(state.range(0)), w->ii_pagecnt);
    benchab::Side move;
    move.round = [w, page, kMoves] {
        for (int i = 0; i < kMoves; ++i) {
            w->ii_curpage = page;
            w->loadPage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return w->dw_bill->rowCount() == 15 ? QString() : QStringLiteral("no full page was shown");
    };
    auto ds = std::make_shared<rt::DataStore>();
    ds->setDataObject(QStringLiteral("dw_bill_wx_brow"));
    ds->setTransObject(t);
    const qint64 upTo = std::min<qint64>(qint64(page) * 15, kOrders);
    const QString sql = barePageSql(*ds);
    benchab::Side bare;
    bare.round = [ds, sql, upTo, kMoves] {
        for (int i = 0; i < kMoves; ++i) {
            ds->setSQLSelect(sql, {2026, 3, 15, std::max<qint64>(0, upTo - 15)});
            ds->retrieve();
        }
        return ds->rowCount() == 15 ? QString() : QStringLiteral("no full page was read");
    };
    benchab::compare(state, "BM_PageMoveVsBare", move, bare, {3, 21});
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

BENCHMARK(BM_PageMoveVsBare)->Arg(0)->Arg(1)->Arg(2)->Apply(benchab::pairs);
BENCHMARK(BM_BarePage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageMove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchdb::ShopDesk desk;
    desk.year = 2026;
    desk.month = 3;
    desk.loadsPos = true;
    return benchdb::runShopBenches(argc, argv, desk);
}
