// A 50-line delivery note saved with its recalculation (insert the lines,
// RecalcSet over them, one commit) against inserting the same 50 lines raw
// in one transaction, on databases of 10,000, 1,000,000 and 10,000,000
// document lines of earlier months, in the same run. The note is dated
// today, as a shop saves it; BM_BackDatedNoteWithRecalcSet dates it in an
// earlier month, before balances already kept. Each bench starts from the
// database as the raw one found it (the raw notes are removed after it);
// the notes a bench saves stay for its own later iterations.
// Goals: the saved note takes at most 1.5x the raw insert at every size,
// and the largest database at most 1.2x the smallest (the recalculation
// starts from the kept balance of each key and reads only the lines dated
// since, through the line tables' product and date indexes).
//
// Links bizcore (RecalcSet, f_store).

#include "business/stock/recalcset.h"
#include "business/stock/reorganise.h"

#include "runtime/core/clock.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/bench_db.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int kProducts = 2000;
constexpr int kNoteLines = 50;

// Schema and seed, products, customers, and `lines` delivery and purchase
// lines spread over the products and two stores and over ten years (to May
// 2026), with stock rows.
QString database(int lines)
{
    static std::map<int, QString> made;
    if (made.count(lines))
        return made[lines];
    const QString file = benchdb::freshFile(QStringLiteral("stock-%1.db").arg(lines));
    rt::Transaction t;
    t.connect(file);
    // Product codes 00001..02000; line i is of product i mod 2000 + 1, in
    // either store.
    auto fill = [&](const char* table, const char* extraColumn, const char* extraValue) {
        t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "INSERT INTO ")
                      + QLatin1String(table)
                      + QStringLiteral(" (IID, BillNO, NDate, ProductID, Ck, Ph, Amount, InPrice, Price")
                      + QLatin1String(extraColumn)
                      + QStringLiteral(") SELECT i, 'B' || (i / 50), "
                                       "datetime('2016-01-01 08:00:00', '+' || (i / 50 % 3800) || ' days'), "
                                       "printf('%05d', i % ? + 1), "
                                       "CASE WHEN i % 3 = 0 THEN '门市部' ELSE '总仓' END, '', 1 + i % 7, 1.5, 2.5")
                      + QLatin1String(extraValue) + QStringLiteral(" FROM n"),
                  {rt::Value(lines / 2), rt::Value(kProducts)});
    };
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, InPrice, Price) "
                             "SELECT i, printf('%05d', i), '商品' || i, '类别', 1.5, 2.5 FROM n"),
              {rt::Value(kProducts)});
    t.execute(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '客户')"));
    fill("T_BillInDetail", "", "");
    fill("T_BillDetail", ", IsCancel", ", 0");
    t.execute(QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) "
                             "SELECT ROW_NUMBER() OVER (), Ck, ProductID, '', 0, 1.5, 2.5 FROM "
                             "(SELECT DISTINCT Ck, ProductID FROM T_BillInDetail)"));
    t.commit();
    t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    // The stock rows and the kept balances as a recount leaves them: the
    // state of a shop whose keys were each rebuilt once since the upgrade.
    rt::sqlca().connect(file);
    QString failure;
    if (!bizcore::reorganiseStock(failure))
        qFatal("recount: %s", qPrintable(failure));
    rt::sqlca().disconnect();
    benchdb::writtenThrough(file);
    made[lines] = file;
    return file;
}

// Numbers of the notes inserted: every run of a benchmark adds new ones.
int serial = 0;

// Inserts one note of 50 lines of different products into the open unit,
// dated today or (backDated) at the start of March.
void insertNote(rt::Transaction& t, int serial, bool backDated = false)
{
    const rt::Value date = backDated ? rt::Value(QDateTime(QDate(2026, 3, 1), QTime(9, 0))) : rt::Value(rt::now());
    const QString billNo = QStringLiteral("BENCH%1").arg(serial);
    const qint64 base = 10000000 + qint64(serial) * kNoteLines;
    t.execute(QStringLiteral("INSERT INTO T_Bill (IID, BillNO, CustID, YsMoney, PayMoney, QkMoney, IsCancel) "
                             "VALUES (?, ?, 'C1', 125, 0, 125, 0)"),
              {rt::Value(qint64(1000000 + serial)), rt::Value(billNo)});
    for (int i = 0; i < kNoteLines; ++i) {
        t.execute(QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, Ck, Ph, Amount, "
                                 "InPrice, Price, IsCancel) VALUES (?, ?, ?, 'C1', ?, '总仓', '', 1, 1.5, 2.5, 0)"),
                  {rt::Value(base + i), rt::Value(billNo), date,
                   rt::Value(QString::number((serial * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'))});
    }
}

void BM_RawNote(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    const int first = serial + 1;
    for (auto _ : state) {
        rt::UnitOfWork unit(t);
        insertNote(t, ++serial);
        unit.commit();
    }
    // The raw notes go again, untimed: the saves timed next on this database
    // meet it as this bench found it. Left there, they would be hundreds of
    // notes of today for the saves' customer and keys, read by the
    // recalculation as the month's movements, and the more of them the
    // faster the inserts ran.
    if (serial >= first) {
        rt::UnitOfWork unit(t);
        t.execute(QStringLiteral("DELETE FROM T_BillDetail WHERE IID >= ? AND IID < ?"),
                  {qint64(10000000) + qint64(first) * kNoteLines, qint64(10000000) + qint64(serial + 1) * kNoteLines});
        t.execute(QStringLiteral("DELETE FROM T_Bill WHERE IID >= ? AND IID <= ?"),
                  {qint64(1000000 + first), qint64(1000000 + serial)});
        unit.commit();
    }
    t.disconnect();
}

void noteWithRecalcSet(benchmark::State& state, bool backDated)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    for (auto _ : state) {
        rt::UnitOfWork unit(t);
        insertNote(t, ++serial, backDated);
        bizcore::RecalcSet set;
        set.addStored(bizcore::DocKind::Delivery, QStringLiteral("BENCH%1").arg(serial));
        if (!set.run())
            state.SkipWithError(qPrintable(set.failure() + QStringLiteral(": ") + t.sqlErrText()));
        unit.commit();
    }
    t.disconnect();
}

void BM_NoteWithRecalcSet(benchmark::State& state) { noteWithRecalcSet(state, false); }
void BM_BackDatedNoteWithRecalcSet(benchmark::State& state) { noteWithRecalcSet(state, true); }

BENCHMARK(BM_RawNote)->Arg(10000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteWithRecalcSet)->Arg(10000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackDatedNoteWithRecalcSet)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
