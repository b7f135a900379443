// The till's member lookup and takings report against the bare queries they
// rest on:
// - the member lookup (card, mobile, name) on 100,000 customers against the
//   single select of the three columns joined by OR that it replaces, and
//   against one indexed select by the matching column; goal: at most 2x;
// - the takings report over a year of 200,000 payments (five cashiers)
//   retrieved into dw_pos_rpt_sum against the bare grouped query;
//   goal: at most 2x.
//
// Links bizcore; the client libraries are loaded as the host loads them.

#include "bench/bench_db.h"
#include "business/till/member_account.h"

#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

const char* kGrouped =
    "SELECT RcdMan, MIN(NDate), SUM(COALESCE(Xj, 0)), SUM(COALESCE(Yhk, 0)), SUM(COALESCE(Hyk, 0)), "
    "SUM(COALESCE(Yhq, 0)), SUM(COALESCE(Wxzf, 0)), SUM(COALESCE(Zfbzf, 0)), SUM(COALESCE(Qtzfje, 0)) "
    "FROM T_BillOutPay WHERE NDate >= ? AND NDate <= ? GROUP BY RcdMan, year(NDate), month(NDate), day(NDate)";

void setUpDatabase()
{
    rt::Transaction& t = rt::sqlca();
    t.connect(benchdb::freshFile("till.db"));
    rt::UnitOfWork unit(t);
    for (int i = 1; i <= 100000; ++i)
        t.execute("INSERT INTO T_Customer (IID, CustID, CustName, Tel, Jf, Ye) VALUES (?, ?, ?, ?, 10, 20)",
                  {i, QStringLiteral("%1").arg(800000 + i), QStringLiteral("会员%1").arg(i),
                   QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 1; i <= 200000; ++i)
        t.execute("INSERT INTO T_BillOutPay (IID, BillNO, NDate, BillDate, RcdMan, Xj, Yhk, Wxzf) VALUES "
                  "(?, ?, ?, ?, ?, 10, 2, 1)",
                  {i, QStringLiteral("XS%1").arg(i), start.addSecs(qint64(i) * 157), start.addSecs(qint64(i) * 157),
                   QStringLiteral("收银%1").arg(i % 5)});
    unit.commit();
}

const char* kValues[] = {"850000", "会员50000", "13900050000"};

void BM_MemberLookup(benchmark::State& state)
{
    const QString value = QString::fromUtf8(kValues[state.range(0)]);
    for (auto _ : state) {
        const auto l = bizcore::MemberAccount::find(value, rt::sqlca());
        benchmark::DoNotOptimize(l.member.custId);
    }
}

void BM_MemberBareQuery(benchmark::State& state)
{
    static const char* columns[] = {"CustID", "CustName", "Tel"};
    const QString sql = QStringLiteral("SELECT CustID, CustName, CustLevel, Zk, Jf, Ye FROM T_Customer WHERE %1 = ?")
                            .arg(QString::fromLatin1(columns[state.range(0)]));
    const QString value = QString::fromUtf8(kValues[state.range(0)]);
    for (auto _ : state) {
        QList<rt::Value> row;
        rt::sqlca().selectInto(sql, {value}, row);
        benchmark::DoNotOptimize(row);
    }
}

// The one statement the lookup replaces: the three columns joined by OR,
// which cannot tell a card number from another member's mobile number.
void BM_MemberOrQuery(benchmark::State& state)
{
    const QString value = QString::fromUtf8(kValues[state.range(0)]);
    for (auto _ : state) {
        QList<rt::Value> row;
        rt::sqlca().selectInto("SELECT CustID, CustName, CustLevel, Zk, Jf, Ye FROM T_Customer WHERE CustID = ? OR "
                               "CustName = ? OR Tel = ?",
                               {value, value, value}, row);
        benchmark::DoNotOptimize(row);
    }
}

const QDateTime kFrom(QDate(2025, 1, 1), QTime(0, 0));
const QDateTime kTo(QDate(2025, 12, 31), QTime(23, 59, 59));

void BM_TakingsReport(benchmark::State& state)
{
    for (auto _ : state) {
        rt::DataStore ds;
        ds.setDataObject("dw_pos_rpt_sum");
        ds.setTransObject(rt::sqlca());
        ds.retrieve(rt::Value(kFrom), rt::Value(kTo), rt::Value(QString()));
        benchmark::DoNotOptimize(ds.rowCount());
    }
}

void BM_TakingsBareQuery(benchmark::State& state)
{
    for (auto _ : state) {
        rt::RowSet rs;
        rt::sqlca().select(QString::fromLatin1(kGrouped), {kFrom, kTo}, rs);
        benchmark::DoNotOptimize(rs.rowCount());
    }
}

} // namespace

BENCHMARK(BM_MemberLookup)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberBareQuery)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberOrQuery)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TakingsReport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TakingsBareQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::Application app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* lib : {"delivo", "frame", "brix_public", "bizcore"})
        rt::loadLibrary(QString::fromLatin1(lib), bin);
    setUpDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
