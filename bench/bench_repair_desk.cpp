// The repair desk's statistics and sales-history lookup against the bare
// queries they rest on.
//
// Goals: the statistics of a month over 100,000 repair lines (retrieve with
// the three filters bound, totals) and the lookup of a name over 1,000,000
// sale lines (the 500 newest) each take at most 1.5x the bare SELECT of the
// same statement and values on the same connection.
//
// Links pos; its layouts come with loading it as the client does.

#include "pos/repair/w_bill_wx_find.h"
#include "pos/repair/w_bill_wx_tj.h"

#include "client/globals.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"


#include "bench/bench_db.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

namespace {

// At a line a minute this reaches into March 2026, so the month asked for is only part of the
// table. February has 40,320 of the lines, and 4,032 of them are by "zhang".
constexpr int kRepairLines = 100000;
constexpr int kSaleLines = 1000000;

// Returns the file that all four benchmarks share. The first call fills it, before that
// benchmark's loop and so untimed; later calls return the stored path. The tables must already
// exist in what freshFile gives, as only rows are added here.
QString database()
{
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString file = benchdb::freshFile(QStringLiteral("repair-desk-%1-%2.db").arg(kRepairLines).arg(kSaleLines));
    rt::Transaction t;
    t.connect(file);
    // A line a minute from 1 January; every tenth repairer "zhang".
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_BillWxDetail (IID, BillNO, NDate, Ck, CustID, CustName, SalesmanID, RcdMan, "
                             "ProductID, ProductName, GG, Unit, Amount, InPrice, Price, InMoney, BillMoney, Lr, Rem) "
                             "SELECT 'L' || i, 'WX' || (i / 3), datetime('2026-01-01', '+' || i || ' minutes'), '门店', "
                             "'C' || (i % 500), '客户' || (i % 500), CASE WHEN i % 10 = 0 THEN 'zhang' ELSE 'li' END, "
                             "'送修人', 'X' || (i % 50), '换屏' || (i % 50), 'G', '次', 1.5, 5, 20, 7.5, 30, 22.5, '' "
                             "FROM n"),
              {kRepairLines});
    // Every thousandth line is named as a phone, which makes 1,000 matches for the lookup, twice
    // its limit of 500. The Ph values are all "SN" and a number, so the lookup matches by name
    // alone.
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, CustName, ProductID, ProductName, "
                             "Ph, Amount, Price, Ys, Size) SELECT i, 'B' || (i / 2), datetime('2025-01-01', '+' || i || "
                             "' seconds'), 'C' || (i % 500), '客户' || (i % 500), 'P' || (i % 300), CASE WHEN i % 1000 = 0 "
                             "THEN '手机 ' || (i % 7) ELSE '配件 ' || (i % 300) END, 'SN' || i, 1, 1999, '黑', '' FROM n"),
              {kSaleLines});
    t.commit();
    // Run after the inserts, so that the query planner's statistics describe the full tables.
    t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    benchdb::writtenThrough(file);
    made = file;
    return file;
}

// Both ends are inclusive in the query, so the end is the last second of the day; the last
// February line falls at 23:59:00.
const QDateTime kFrom(QDate(2026, 2, 1), QTime(0, 0)), kTo(QDate(2026, 2, 28), QTime(23, 59, 59));

void BM_BareStatistics(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    rt::RowSet rs;
    for (auto _ : state) {
        // Each of the three filters binds its value twice, first for the test whether it is empty,
        // then as a prefix: "ZH" finds "zhang" because both sides are lowered. This is a copy of
        // the statement, so a change to the window's query or filters has to be made here too, or
        // the two times no longer compare.
        t.select(QStringLiteral("SELECT Ck, NDate, BillNO, CustID, CustName, SalesmanID, ProductID, ProductName, GG, "
                                "Unit, Amount, InPrice, Price, InMoney, BillMoney, Lr, Rem FROM T_BillWxDetail WHERE "
                                "NDate >= ? AND NDate <= ? AND (? = '' OR LOWER(RcdMan) LIKE LOWER(?) || '%') AND "
                                "(? = '' OR LOWER(SalesmanID) LIKE LOWER(?) || '%') AND (? = '' OR LOWER(ProductName) "
                                "LIKE LOWER(?) || '%') ORDER BY NDate, IID"),
                 {kFrom, kTo, QString(""), QString(""), QStringLiteral("ZH"), QStringLiteral("ZH"), QString(""),
                  QString("")},
                 rs);
        benchmark::DoNotOptimize(rs.rowCount());
    }
    state.counters["rows"] = rs.rowCount();
    t.disconnect();
}

void BM_Statistics(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    // The benchmarks share this one connection object, so each connects before its window exists
    // and disconnects at its end.
    t.connect(database());
    pos::w_bill_wx_tj w;
    w.dp_start->setValue(kFrom);
    w.dp_end->setValue(kTo);
    w.sle_wxy->setText(QStringLiteral("ZH"));
    for (auto _ : state) {
        w.ue_refresh();
        // Reading the total makes it part of the timed work. With 4,032 lines at 30 each it comes
        // to 120960.
        benchmark::DoNotOptimize(w.dw_rpt->dataStore().getItemDecimal(1, QStringLiteral("s_billmoney")));
    }
    state.counters["rows"] = w.dw_rpt->rowCount();
    // An empty result would look very fast, so it is reported as an error instead of a time.
    if (w.dw_rpt->rowCount() == 0)
        state.SkipWithError("no lines");
    t.disconnect();
}

void BM_BareFind(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    rt::RowSet rs;
    for (auto _ : state) {
        // The pattern begins with a wildcard, so no ordinary index on the name can narrow the
        // search. Lines without a date sort last, and IID settles equal dates, which keeps the
        // choice of the 500 newest fixed.
        t.select(QStringLiteral("SELECT CustID, CustName, NDate, ProductID, ProductName, Ph, Amount, Price, Ys, Size "
                                "FROM T_BillDetail WHERE Ph = ? OR LOWER(ProductName) LIKE '%' || LOWER(?) || '%' ORDER BY "
                                "NDate IS NULL, NDate DESC, IID DESC LIMIT 500"),
                 {QStringLiteral("手机"), QStringLiteral("手机")}, rs);
        benchmark::DoNotOptimize(rs.rowCount());
    }
    state.counters["rows"] = rs.rowCount();
    t.disconnect();
}

void BM_Find(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    pos::w_bill_wx_find w;
    w.sle_value->setText(QStringLiteral("手机"));
    for (auto _ : state) {
        w.ue_refresh();
        benchmark::DoNotOptimize(w.dw_find->rowCount());
    }
    state.counters["rows"] = w.dw_find->rowCount();
    // With 1,000 matching lines the limit must be reached exactly; any other count means that the
    // window did not do the same work as the bare query.
    if (w.dw_find->rowCount() != 500)
        state.SkipWithError("not 500 lines");
    t.disconnect();
}

BENCHMARK(BM_BareStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchdb::ShopDesk desk;
    // The same month as kFrom to kTo.
    desk.year = 2026;
    desk.month = 2;
    desk.loadsPos = true;
    return benchdb::runShopBenches(argc, argv, desk);
}
