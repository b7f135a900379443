// The drawer's reads on a chain's database file: shop 1's cashier with a
// month of 20,000 payment rows (sales, deposits, withdrawals; the first
// half closed by handovers) and top-ups, beside as many rows of other
// cashiers and of shop 2, and a year of handovers.
//
// Goals: the handover's opening (ShopDataService::shiftFigures: the last
// handover and the drawer) takes at most 2x the bare sums over the same
// rows; the handover report's year (the service's read into the report's
// grid layout) at most 2x the bare query.

#include "client/globals.h"
#include "pos/cash/cash_parts.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_ab.h"
#include "bench/bench_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kPayments = 20000;

bool loadLibraries()
{
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore", "pos"})
        if (!rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded)
            return false;
    return true;
}

QString databaseFile()
{
    static const QString file = []() -> QString {
        const QString f = benchdb::folder().path() + QStringLiteral("/cash.mdb");
        QFile::remove(f);
        if (!loadLibraries()
            || !rt::createDatabase(f, rt::databaseScripts(benchdb::sourceDb(), false, true), nullptr, true))
            return {};
        rt::Transaction t;
        if (t.connect(f) != 0)
            return {};
        // December 2026: one row every two minutes; a tenth deposits or
        // withdrawals; rows before the 16th closed.
        const QString rows = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, RcdMan, Xj, PayFlag, IsEndDay) "
            "SELECT i + %2, '%3', 'B' || i, datetime('2026-12-01', '+' || (i * 2) || ' minutes'), "
            "datetime('2026-12-01', '+' || (i * 2) || ' minutes'), '%4', (i % 97) + 0.5, "
            "CASE i % 10 WHEN 1 THEN 1 WHEN 2 THEN 2 ELSE 0 END, CASE WHEN i < %1 / 2 THEN 1 ELSE 0 END FROM n");
        const QString tops = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO T_Recharge (IID, RegID, NDate, CustID, CzMoney, RcdMan, IsEndDay) "
            "SELECT i + %1, '%2', datetime('2026-12-01', '+' || (i * 80) || ' minutes'), 'C' || i, 100, '%3', "
            "CASE WHEN i < 250 THEN 1 ELSE 0 END FROM n");
        // A handover each day of the year for each of three cashiers.
        const QString handovers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1095) "
            "INSERT INTO T_UserAccount (IID, RegID, UserID, UserName, NDate, Zh, PreMoney, InMoney, OutMoney, Cash, "
            "TotalMoney, SubmitMoney, Balance) SELECT i + %1, '%2', 'u' || (i % 3), '收银员' || (i % 3), "
            "datetime('2026-01-01 18:00:00', '+' || (i / 3) || ' days', '+' || (i % 3) || ' seconds'), '现金账户', "
            "100, 10, 5, 900, 1005, 900, 105 FROM n");
        const bool ok =
            t.execute(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', ''), ('2', '')")) == 0
            && t.execute(rows.arg(kPayments).arg(0).arg("1", "收银员")) == 0
            && t.execute(rows.arg(kPayments).arg(kPayments).arg("1", "收银员乙")) == 0
            && t.execute(rows.arg(kPayments).arg(2 * kPayments).arg("2", "收银员")) == 0
            && t.execute(tops.arg(0).arg("1", "收银员")) == 0 && t.execute(tops.arg(1000).arg("2", "收银员")) == 0
            && t.execute(handovers.arg(0).arg("1")) == 0 && t.execute(handovers.arg(2000).arg("2")) == 0
            && t.commit() == 0;
        t.disconnect();
        return ok && benchdb::writtenThrough(f) ? f : QString();
    }();
    return file;
}

bool session()
{
    const QString f = databaseFile();
    if (f.isEmpty())
        return false;
    rt::Transaction& t = rt::sqlca();
    if (!t.isConnected() && t.connect(f) != 0)
        return false;
    gv_regid = 1;
    gs_userid = QStringLiteral("u1");
    gs_username = QStringLiteral("收银员");
    return true;
}

struct Sqlite {
    sqlite3* db = nullptr;
    explicit Sqlite(const QString& f) { sqlite3_open_v2(f.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Sqlite() { sqlite3_close(db); }
    // Runs sql with its text parameters, stepping every row; the rows seen.
    int rows(const char* sql, std::initializer_list<const char*> params)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int i = 0;
        for (const char* p : params)
            sqlite3_bind_text(st, ++i, p, -1, SQLITE_STATIC);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }
};

void BM_HandoverOpening(benchmark::State& state)
{
    if (!session()) {
        state.SkipWithError("no database");
        return;
    }
    const pos::ShopDataService s;
    for (auto _ : state) {
        const pos::ShiftFigures f = s.shiftFigures(gs_userid, gs_username);
        if (!f.drawer.ok)
            state.SkipWithError(f.drawer.error.toUtf8().constData());
        benchmark::DoNotOptimize(f.total());
    }
}
BENCHMARK(BM_HandoverOpening)->Unit(benchmark::kMillisecond);

void BM_HandoverOpeningBareSums(benchmark::State& state)
{
    const QString f = databaseFile();
    if (f.isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    Sqlite db(f);
    const QByteArray name = QStringLiteral("收银员").toUtf8();
    for (auto _ : state) {
        db.rows("SELECT NDate, Balance FROM T_UserAccount WHERE UserID = 'u1' AND RegID = '1' "
                "ORDER BY NDate DESC LIMIT 1",
                {});
        for (const char* flag : {"1", "2", "0"})
            db.rows("SELECT SUM(COALESCE(Xj, 0)) FROM T_BillOutPay WHERE RegID = '1' AND RcdMan = ? "
                    "AND COALESCE(IsEndDay, 0) = 0 AND PayFlag = ?",
                    {name.constData(), flag});
        db.rows("SELECT SUM(CzMoney) FROM T_Recharge WHERE RegID = '1' AND RcdMan = ? AND IsEndDay = 0",
                {name.constData()});
    }
}
BENCHMARK(BM_HandoverOpeningBareSums)->Unit(benchmark::kMillisecond);

// A: the service's read of a year of handovers into the report's grid;
// B: the same statement's rows stepped by bare SQLite, each value as text.
void BM_HandoverReportYearVsBare(benchmark::State& state)
{
    if (!session()) {
        state.SkipWithError("no database");
        return;
    }
    const pos::ShopDataService s;
    rt::DataStore grid;
    grid.setDataObject(QStringLiteral("dw_user_account_date"));
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0)), to(QDate(2026, 12, 31), QTime(23, 59, 59));
    benchab::Side report;
    report.round = [&] {
        pos::cash::load(grid, s.handovers(from, to, QString()));
        return grid.rowCount() >= 1000 ? QString() : QStringLiteral("rows missing");
    };
    Sqlite db(databaseFile());
    benchab::Side bare;
    bare.round = [&] {
        const int n = db.rows("SELECT IID, UserID, UserName, NDate, Zh, PreMoney, InMoney, OutMoney, Cash, TotalMoney, "
                              "SubmitMoney, Balance FROM T_UserAccount WHERE NDate >= '2026-01-01 00:00:00' "
                              "AND NDate <= '2026-12-31 23:59:59' AND RegID = '1' ORDER BY NDate DESC, IID DESC",
                              {});
        return n >= 1000 ? QString() : QStringLiteral("rows missing");
    };
    benchab::compare(state, "BM_HandoverReportYearVsBare", report, bare);
}
BENCHMARK(BM_HandoverReportYearVsBare)->Apply(benchab::pairs);

} // namespace
