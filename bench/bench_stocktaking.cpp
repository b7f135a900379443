// Stocktakings against the bare work they rest on.
//
// Goals:
// - a 50-line stocktaking save (checks, number, head and lines, the stock of
//   every counted key rebuilt, log) against inserting the same rows raw in
//   one transaction (BM_SaveStocktakingVsRaw, pairs of bench_ab.h; its
//   ratios printed): from 10,000 to 1,000,000 stored stocktaking lines it
//   grows by at most 1.2x more than the raw rows grow (growth_x), and
//   commits once where they do;
// - the save takes at most 1.2x, wall and processor, the raw rows with, bare
//   in their transaction (bench_bare_rebuild.h), the exact rebuild of the
//   counted keys and the keys, number's read and log row its rules ask, at
//   both sizes (BM_SaveStocktakingVsRawAndRebuild); against the rows and the
//   bare rebuild alone, printed beside it
//   (BM_SaveStocktakingVsRawRebuildOnly);
// - an edit of a stored stocktaking (its 50 lines replaced by 50 of other
//   products) and the list's delete of one take at most 1.2x, wall and
//   processor, the same change raw with the bare rebuild of the old and the
//   new keys and the rules' other work, at both sizes
//   (BM_EditStocktakingVsRawAndRebuild, BM_DeleteStocktakingVsRawAndRebuild;
//   against the raw change alone: …VsRaw);
// - refreshing the stocktaking list over a month of 20,000 documents takes
//   at most 1.5x retrieving the same statement bare.
// "Flat": the largest size takes at most 1.2x the smallest.

#include "business/documents/document_list.h"
#include "business/documents/document_store.h"
#include "business/stock/stock_documents.h"
#include "business/stock/w_bill_pd_list.h"

#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>

#include "bench/bench_bare_rebuild.h"
#include "bench/bench_db.h"
#include "bench/bench_recount.h"
#include "bench/bench_same_rows.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProducts = 50000;
constexpr int kLines = 50;
const QString kStore = QStringLiteral("产品库");

// 50,000 products with stock in 产品库 and `lines` stored stocktaking lines
// (one line per document): for the list, a month of them in December 2017;
// else history, recorded in January 2016, with the stock rows and kept
// balances a shop's database holds since.
QString database(int lines, bool december = false)
{
    const QString month = december ? QStringLiteral("2017-12") : QStringLiteral("2016-01");
    return benchdb::madeOnce(
        QStringLiteral("stocktaking-%1%2.db").arg(lines).arg(december ? QStringLiteral("-dec") : QString()),
        [&](rt::Transaction& t) {
            benchdb::fillProducts(t, kProducts);
            benchdb::fillNumbered(t,
                                  QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, ProductID, Ck, Ph, Amount) "
                                                 "SELECT i, 'IN1', printf('%05d', i), '产品库', '', 1000 FROM n"),
                                  kProducts);
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillPd (IID, BillNO, ShowNO, NYear, NMonth, NDate, BillDate, Ck, "
                               "BillNum, BillMoney) SELECT i, 'H' || i, 'PDH' || i, CAST(substr(?, 1, 4) AS INTEGER), "
                               "CAST(substr(?, 6, 2) AS INTEGER), ? || '-' || printf('%02d', i % 28 + 1) || "
                               "' 08:00:00', ? || '-01 08:00:00', '产品库', -1, -2.5 FROM n"),
                lines, {month, month, month, month});
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillPdDetail (IID, BillNO, NDate, Ck, ProductID, ProductName, Ph, "
                               "AccAmount, PdAmount, Amount, Price, BillMoney) SELECT i, 'H' || i, "
                               "? || '-01 08:00:00', '产品库', printf('%05d', i % 50000 + 1), '商品', '', 1000, "
                               "999, -1, 2.5, -2.5 FROM n"),
                lines, {month});
            t.execute(QStringLiteral(
                "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT ROW_NUMBER() OVER (), Ck, PID, '', SUM(Qty) FROM ("
                "SELECT Ck, ProductID AS PID, Amount AS Qty FROM T_BillInDetail UNION ALL "
                "SELECT Ck, ProductID, Amount FROM T_BillPdDetail) GROUP BY Ck, PID"));
        },
        true,
        [&](const QString& file) {
            if (!december)
                benchdb::recountStored(file, {bizcore::DocKind::Purchase, bizcore::DocKind::Stocktaking});
        });
}

int serial = 0;

QString productOf(int s, int i) { return QString::number((s * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }
QString product(int i) { return productOf(serial, i); }

// The editor's lines and document, as the save bench saves them.
std::unique_ptr<rt::DataStore> stocktakingLines()
{
    auto lines = std::make_unique<rt::DataStore>();
    lines->setDataObject(QStringLiteral("dw_bill_pd_det"));
    for (int i = 0; i < kLines; ++i) {
        const int r = lines->insertRow(0);
        lines->setItem(r, QStringLiteral("productid"), product(i));
        lines->setItem(r, QStringLiteral("productname"), QStringLiteral("商品"));
        lines->setItem(r, QStringLiteral("accamount"), rt::Decimal(10));
        lines->setItem(r, QStringLiteral("pdamount"), rt::Decimal(9));
        lines->setItem(r, QStringLiteral("amount"), rt::Decimal(-1));
        lines->setItem(r, QStringLiteral("price"), rt::Decimal::fromParts(25, 1));
        lines->setItem(r, QStringLiteral("billmoney"), rt::Decimal::fromParts(-25, 1));
    }
    return lines;
}

bizcore::StockDocument stocktakingDocument(rt::DataStore& lines)
{
    bizcore::StockDocument d;
    d.ck = kStore;
    d.sendDate = QDate(2017, 12, 8);
    d.year = 2017;
    d.month = 12;
    d.now = rt::now();
    d.lines = &lines;
    return d;
}

// A: the save; B: the rows one save stores, inserted again raw in one
// transaction, with the bare side `bare` in that transaction: the exact
// rebuild of the store's keys the lines touch, and with it the new rows' keys
// (each table's largest plus one), the number's read (the month and four
// digits, one above the month's greatest) and the operation log's row
// ("新增盘点单：" and the number) the rules ask.
void saveAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::StoreOutcome;
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName("BM_SaveStocktaking", bare), t,
        {QStringLiteral("T_BillPd"), QStringLiteral("T_BillPdDetail")}, serial, kLines, product,
        [] {
            std::shared_ptr<rt::DataStore> lines = stocktakingLines();
            const bizcore::StockDocument d = stocktakingDocument(*lines);
            return std::function<Saved()>([lines, d] { return saveStockDocument(bizcore::StockKind::stocktaking(), d); });
        },
        benchdb::bareAfter(
            t, bare,
            [] {
                benchdb::RebuildKeys k;
                for (int i = 0; i < kLines; ++i)
                    k.stock.append({kStore, product(i)});
                k.dated = QStringLiteral("2017-12-08 00:00:00");
                return k;
            },
            [] {
                benchdb::RuleWork w;
                w.keyTables = {QStringLiteral("T_BillPd"), QStringLiteral("T_BillPdDetail")};
                w.numberTable = QStringLiteral("T_BillPd");
                w.numberHead = QStringLiteral("201712");
                w.log = QStringLiteral("新增盘点单：");
                return w;
            }));
    t.disconnect();
}

void BM_SaveStocktakingVsRaw(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Rows); }
void BM_SaveStocktakingVsRawRebuildOnly(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::RebuildOnly); }
void BM_SaveStocktakingVsRawAndRebuild(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Complete); }

// A change of a stored stocktaking (A) against the same change raw (B): an
// edit (its 50 lines replaced by 50 of other products) or the list's
// delete, the raw side with the bare rebuild of the old keys (for an edit
// the new ones too), and for an edit the new lines' keys and the log row.
void changeAgainstRaw(benchmark::State& state, benchdb::Bare bare, bool edit)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    const bizcore::StockKind kind = bizcore::StockKind::stocktaking();
    const std::function<benchdb::StoredDoc()> store = [kind] {
        std::unique_ptr<rt::DataStore> lines = stocktakingLines();
        const bizcore::StoreOutcome o = saveStockDocument(kind, stocktakingDocument(*lines));
        return o.ok ? benchdb::StoredDoc{o.iid, o.billNo} : benchdb::StoredDoc{};
    };
    const std::function<std::function<bizcore::StoreOutcome()>(const benchdb::StoredDoc&)> ready =
        [kind, edit](const benchdb::StoredDoc& d) {
            if (!edit)
                return std::function<bizcore::StoreOutcome()>(
                    [kind, iid = d.iid] { return removeStockDocument(kind, iid); });
            std::shared_ptr<rt::DataStore> lines = stocktakingLines();
            bizcore::StockDocument doc = stocktakingDocument(*lines);
            doc.isNew = false;
            doc.iid = d.iid;
            doc.billNo = doc.showNo = d.billNo;
            doc.stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_BillPd"), rt::Value(d.iid));
            return std::function<bizcore::StoreOutcome()>([kind, lines, doc] { return saveStockDocument(kind, doc); });
        };
    const QStringList tables{QStringLiteral("T_BillPd"), QStringLiteral("T_BillPdDetail")};
    benchdb::changeAgainstRows<bizcore::StoreOutcome>(
        state, benchdb::pairName(edit ? "BM_EditStocktaking" : "BM_DeleteStocktaking", bare), t, tables,
        edit ? tables : QStringList{}, serial, product, store, ready,
        benchdb::bareAfter(
            t, bare,
            [edit] {
                benchdb::RebuildKeys k;
                for (int i = 0; i < kLines; ++i) {
                    k.stock.append({kStore, productOf(serial - 1, i)});
                    if (edit)
                        k.stock.append({kStore, productOf(serial, i)});
                }
                k.dated = QStringLiteral("2017-12-08 00:00:00");
                return k;
            },
            [edit] {
                benchdb::RuleWork w;
                if (edit) {
                    w.keyTables = {QStringLiteral("T_BillPdDetail")};
                    w.log = QStringLiteral("修改盘点单：");
                }
                return w;
            }));
    t.disconnect();
}

void BM_EditStocktakingVsRaw(benchmark::State& state) { changeAgainstRaw(state, benchdb::Bare::Rows, true); }
void BM_EditStocktakingVsRawAndRebuild(benchmark::State& state) { changeAgainstRaw(state, benchdb::Bare::Complete, true); }
void BM_DeleteStocktakingVsRaw(benchmark::State& state) { changeAgainstRaw(state, benchdb::Bare::Rows, false); }
void BM_DeleteStocktakingVsRawAndRebuild(benchmark::State& state)
{
    changeAgainstRaw(state, benchdb::Bare::Complete, false);
}

// The list's statement over December retrieved into its layout, bare.
void BM_BareMonth(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(20000, true));
    rt::DataStore list;
    list.setDataObject(QStringLiteral("dw_bill_pd_brow"));
    bizcore::ListStatement s(list.getSQLSelect());
    s.where(QStringLiteral("NDate >= ? AND NDate <= ?"),
            {rt::Value(QDateTime(QDate(2017, 12, 1), QTime(0, 0))),
             rt::Value(QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59)))});
    for (auto _ : state) {
        list.setSQLSelect(s.sql(), s.params());
        list.setTransObject(t);
        benchmark::DoNotOptimize(list.retrieve());
    }
    t.disconnect();
}

void BM_RefreshMonth(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(20000, true));
    auto* w = rt::open(QStringLiteral("w_bill_pd_list")).as<w_bill_pd_list>();
    w->dp_start->setValue(QDateTime(QDate(2017, 12, 1), QTime(0, 0)));
    w->dp_end->setValue(QDateTime(QDate(2017, 12, 31), QTime(0, 0)));
    for (auto _ : state) {
        w->ue_refresh();
        if (w->dw_bill->rowCount() != 20000)
            state.SkipWithError("not the month's rows");
    }
    rt::close(w);
    t.disconnect();
}

BENCHMARK(BM_SaveStocktakingVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveStocktakingVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveStocktakingVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditStocktakingVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditStocktakingVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteStocktakingVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteStocktakingVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_BareMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMonth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdb::runShopBenches(argc, argv,
                                   {.year = 2017, .month = 12, .day = QDateTime(QDate(2017, 12, 8), QTime(9, 0))});
}
