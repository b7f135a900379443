// The invoicing status over 20,000 customers (a quarter of them owing
// nothing) and a month of 20,000 courier waybills, each retrieved through its
// layout against the bare retrieve of its SELECT through sqlca; and a waybill
// template applied to a form (parsed, built, its fields tinted) against
// parsing its layout alone. Goals, in the same run (counter "ratio"): the two
// lists at most 1.5x, the template at most 2x.
//
// Links bizcore (its layouts are registered as the host registers them).

#include "bench/bench_db.h"
#include "business/delivery/w_bill_exp.h"
#include "business/templates/template_store.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Keep both counts multiples of 500: prepare() sends rows only at each 500th, so a remainder of
// customers would stay in the buffer and the waybill rows would be appended to that statement.
constexpr int kCustomers = 20000;
constexpr int kWaybills = 20000;

// The bare side of BM_StatusList. The ratio means something only while this returns the rows and
// columns that the layout dw_rpt_fpqk retrieves; its one parameter is the start of the customer
// name.
const QString kStatusSql =
    QStringLiteral("SELECT CustID, CustName, Address, LinkMan, Tel, ZipCode, AccMoney, SellNum, SellMoney, "
                   "COALESCE(FpMoney, 0) AS FpMoney FROM T_Customer WHERE AccMoney <> 0 AND CustName LIKE ? || '%' "
                   "ORDER BY CustName, CustID");

// Loads bizcore and fills the database on the first call, through the connection the benchmarks
// then read with. The outcome is kept in a static, so later calls cost nothing, and after a
// failure every benchmark here is skipped without another try.
bool prepare()
{
    static const bool ok = [] {
        if (!rt::loadLibrary(QStringLiteral("bizcore"), QCoreApplication::applicationDirPath()).loaded)
            return false;
        rt::Transaction& t = rt::sqlca();
        if (t.connect(benchdb::freshFile(QStringLiteral("invoices.db"))) != 0)
            return false;
        QString sql;
        for (int i = 1; i <= kCustomers; ++i) {
            if (sql.isEmpty())
                sql = QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, SellNum, "
                                     "SellMoney, AccMoney, FpMoney) VALUES ");
            else
                sql += u',';
            // Customer 12 gets SellNum 5, SellMoney 120, AccMoney 0 and FpMoney NULL; customer 7
            // gets 0, 70, 7 and 14. The zeros are dropped by the status list's filter, and the
            // NULLs exercise its COALESCE.
            sql += QStringLiteral("(%1, 'C%1', '客户%1', 'kh', '地址%1', '1370000%1', %2, %3, %4, %5)")
                       .arg(i)
                       .arg(i % 7)
                       .arg(i * 10)
                       .arg(i % 4 == 0 ? 0 : i)
                       .arg(i % 3 == 0 ? QStringLiteral("NULL") : QString::number(i * 2));
            // Five hundred rows go in one statement, 40 statements for each table. Clearing the
            // buffer makes the next row start a new INSERT instead of a comma.
            if (i % 500 == 0) {
                if (t.execute(sql) != 0)
                    return false;
                sql.clear();
            }
        }
        for (int i = 1; i <= kWaybills; ++i) {
            if (sql.isEmpty())
                sql = QStringLiteral("INSERT INTO T_Bill_Exp (IID, BillType, BillNO, NDate, Rec_Name, Rec_Unit, "
                                     "Rec_Address, Goods, Send_Name, fee) VALUES ");
            else
                sql += u',';
            // Days run from 01 to 28, padded to two digits so the date text is well formed:
            // waybill 27 falls on the 28th and waybill 28 on the 1st.
            sql += QStringLiteral("(%1, '顺丰速运', 'SF%1', '2026-03-%2 10:00:00', '收件人%1', '单位%1', '地址%1', "
                                  "'货物%1', '王五', '12')")
                       .arg(i)
                       .arg(1 + i % 28, 2, 10, QChar(u'0'));
            if (i % 500 == 0) {
                if (t.execute(sql) != 0)
                    return false;
                sql.clear();
            }
        }
        return t.commit() == 0;
    }();
    return ok;
}

// The layout's retrieve, then the bare one, alternately.
void compare(benchmark::State& state, const QString& layout, const QList<rt::Value>& args, const QString& bareSql)
{
    if (!prepare()) {
        state.SkipWithError("no database");
        return;
    }
    rt::DataStore ds;
    if (ds.setDataObject(layout) != 1) {
        state.SkipWithError("no layout");
        return;
    }
    ds.setTransObject(rt::sqlca());
    // Sums over all rounds, so the ratio is one of totals. Taking the two sides in turn spreads a
    // slow spell of the machine over both.
    qint64 viaLayout = 0, bare = 0;
    int rows = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        rows = ds.retrieve(args);
        viaLayout += timer.nsecsElapsed();
        timer.start();
        // A new row set each round, released at the end of the iteration, after the bare time has
        // been read.
        rt::RowSet rs;
        rt::sqlca().select(bareSql, args, rs);
        bare += timer.nsecsElapsed();
        benchmark::DoNotOptimize(rs.rowCount());
    }
    state.counters["rows"] = rows;
    // Nanoseconds to milliseconds per round: 300,000,000 ns over 10 iterations give 30. The
    // benchmark's own time is both sides together.
    state.counters["layout_ms"] = viaLayout / 1e6 / state.iterations();
    state.counters["bare_ms"] = bare / 1e6 / state.iterations();
    state.counters["ratio"] = bare > 0 ? double(viaLayout) / double(bare) : 0;
}

void BM_StatusList(benchmark::State& state)
{
    // The one argument goes to the layout's retrieve and to the `?` of the bare SELECT alike.
    compare(state, QStringLiteral("dw_rpt_fpqk"), {rt::Value(QString())}, kStatusSql);
}

void BM_WaybillMonth(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database");
        return;
    }
    // The list's SELECT narrowed to the month, as the list narrows it.
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_bill_exp_brow"));
    const QString select = ds.getSQLSelect();
    // The condition goes in ahead of the last ORDER BY: "SELECT … FROM t ORDER BY x" becomes
    // "SELECT … FROM t WHERE (…) ORDER BY x". This relies on the layout's SELECT ending in an
    // upper-case ORDER BY and having no WHERE of its own.
    const int order = select.lastIndexOf(QStringLiteral(" ORDER BY"));
    const QString narrowed = select.left(order) + QStringLiteral(" WHERE (NDate >= ? AND NDate <= ?)") + select.mid(order);
    // Both ends are included. The waybills filled in lie on 1 to 28 March at 10:00, so the period
    // takes in all 20,000.
    const QList<rt::Value> period{rt::Value(QDateTime(QDate(2026, 3, 1), QTime(0, 0))),
                                  rt::Value(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)))};
    // The period is handed over with the SELECT, which is why retrieve() below takes no arguments.
    // The bare side runs the same text with the same values.
    ds.setSQLSelect(narrowed, period);
    ds.setTransObject(rt::sqlca());
    qint64 viaLayout = 0, bare = 0;
    int rows = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        rows = ds.retrieve();
        viaLayout += timer.nsecsElapsed();
        timer.start();
        rt::RowSet rs;
        rt::sqlca().select(narrowed, period, rs);
        bare += timer.nsecsElapsed();
        benchmark::DoNotOptimize(rs.rowCount());
    }
    state.counters["rows"] = rows;
    state.counters["layout_ms"] = viaLayout / 1e6 / state.iterations();
    state.counters["bare_ms"] = bare / 1e6 / state.iterations();
    state.counters["ratio"] = bare > 0 ? double(viaLayout) / double(bare) : 0;
}

// A stored waybill template applied as the waybill window applies it,
// against parsing its text.
void BM_ApplyTemplate(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database");
        return;
    }
    const bizcore::StoredLayout layout = bizcore::TemplateStore().layoutByStyle(QStringLiteral("dw_exp_05"));
    if (!layout.ok()) {
        state.SkipWithError("no template");
        return;
    }
    qint64 apply = 0, parse = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // The clock covers making the store, parsing, formLayout and create. The form is destroyed
        // at the end of the iteration, outside both timings.
        timer.start();
        rt::DataStore form;
        form.create(*w_bill_exp::formLayout(*rt::Layout::parse(layout.text)));
        apply += timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(rt::Layout::parse(layout.text));
        parse += timer.nsecsElapsed();
    }
    state.counters["apply_ms"] = apply / 1e6 / state.iterations();
    state.counters["parse_ms"] = parse / 1e6 / state.iterations();
    // Applying contains a parse of its own, so about 1 is the floor: a 2 ms parse and a 3 ms apply
    // give 1.5. The goal of 2 leaves building and tinting as much time as one parse.
    state.counters["ratio"] = parse > 0 ? double(apply) / double(parse) : 0;
}

// The fill happens in prepare(), before the loop of whichever benchmark runs first, and so is not
// in its time.
BENCHMARK(BM_StatusList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WaybillMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ApplyTemplate)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    // True for an unset variable as well as an empty one; a platform named in the environment is
    // kept. It has to come before the application object, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the benchmarks run, as prepare() asks it for the folder to load bizcore
    // from. It also takes Qt's own options out of argv before the benchmark library parses the
    // rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
