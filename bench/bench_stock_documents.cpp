// Transfers and losses against the bare work they rest on.
//
// Goals:
// - a 50-line transfer save (checks, the stock test of the sending store,
//   number, head and lines, stock of both stores rebuilt, log) against
//   inserting the same rows raw in one transaction (BM_SaveTransferVsRaw,
//   pairs of bench_ab.h; its ratios printed): from 10,000 to 1,000,000
//   stored lines it grows by at most 1.2x more than the raw rows grow
//   (growth_x), and commits once where they do; a 50-line loss alike
//   (BM_SaveLossVsRaw, over stored loss lines);
// - each takes at most 1.2x, wall and processor, its raw rows with, bare in
//   their transaction (bench_bare_rebuild.h), the exact rebuild of the stock
//   keys it rebuilds and the keys, number's read and log row its rules ask,
//   at both sizes (BM_SaveTransferVsRawAndRebuild,
//   BM_SaveLossVsRawAndRebuild); against the rows and the bare rebuild alone,
//   printed beside them (…VsRawRebuildOnly);
// - an edit of a stored transfer or loss (its 50 lines replaced by 50 of
//   other products) and the list's delete of one each take at most 1.2x,
//   wall and processor, the same change raw with the bare rebuild of the old
//   and the new keys and the rules' other work, at both sizes
//   (BM_EditTransferVsRawAndRebuild, BM_DeleteTransferVsRawAndRebuild and the
//   loss's; against the raw change alone: …VsRaw);
// - refreshing the list over a month of 20,000 transfers takes at most 1.5x
//   retrieving the same statement bare;
// - deleting 200 ticked transfers (the receiving stores' test, heads, lines,
//   stock, log) is one commit whose time stays flat from 10,000 to 1,000,000
//   stored lines;
// - Enter on a product code over 50,000 products takes at most 3x a plain
//   loop of its four tests (code from its start, name, pinyin and
//   dimensions inside) over the same rows.
// "Flat": the largest size takes at most 1.2x the smallest.

#include "business/documents/document_editor.h"
#include "business/documents/document_list.h"
#include "business/documents/document_store.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock_documents.h"
#include "business/stock/w_bill_db_list.h"
#include "common/shop_unit.h"

#include "client/globals.h"
#include "client/startup.h"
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
#include <tuple>

namespace {

constexpr int kProducts = 50000;
constexpr int kLines = 50;
const QString kFrom = QStringLiteral("产品库");
const QString kTo = QStringLiteral("二号库");

// 50,000 products with stock in 产品库 and `lines` stored transfer lines
// (one line per transfer) from 产品库 to 二号库, or with `loss`, loss lines
// (one 报损 of one per document) of 产品库: for the list, a month of them in
// December 2017; else history, dated in January 2016, with the stock rows
// and kept balances a shop's database holds since.
QString database(int lines, bool december = false, bool loss = false)
{
    const QString month = december ? QStringLiteral("2017-12") : QStringLiteral("2016-01");
    const QString head = loss ? QStringLiteral("T_BillSy") : QStringLiteral("T_BillDb");
    const QString line = loss ? QStringLiteral("T_BillSyDetail") : QStringLiteral("T_BillDbDetail");
    const QString second = loss ? QStringLiteral("Sylx") : QStringLiteral("Drck");
    const QString secondValue = loss ? QStringLiteral("报损") : kTo;
    const int amount = loss ? -1 : 1; // as stored: a loss's amount takes stock away
    return benchdb::madeOnce(
        QStringLiteral("%1-%2%3.db")
            .arg(loss ? QStringLiteral("loss") : QStringLiteral("transfer"))
            .arg(lines)
            .arg(december ? QStringLiteral("-dec") : QString()),
        [&](rt::Transaction& t) {
            benchdb::fillProducts(t, kProducts);
            benchdb::fillNumbered(t,
                                  QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, ProductID, Ck, Ph, Amount) "
                                                 "SELECT i, 'IN1', printf('%05d', i), '产品库', '', 1000000000 FROM n"),
                                  kProducts);
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO %1 (IID, BillNO, ShowNO, NYear, NMonth, NDate, BillDate, Ck, %2, "
                               "BillNum, BillMoney) SELECT i, 'H' || i, 'DBH' || i, CAST(substr(?, 1, 4) AS "
                               "INTEGER), CAST(substr(?, 6, 2) AS INTEGER), ? || '-' || printf('%02d', i % 28 + "
                               "1) || ' 08:00:00', ? || '-01 08:00:00', '产品库', ?, ?, 2.5 * ? FROM n")
                    .arg(head, second),
                lines, {month, month, month, month, secondValue, amount, amount});
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO %1 (IID, BillNO, NDate, Ck, Drck, ProductID, ProductName, "
                               "Ph, Amount, Price, BillMoney) SELECT i, 'H' || i, ? || '-01 08:00:00', '产品库', "
                               "?, printf('%05d', i % 50000 + 1), '商品', '', ?, 2.5, 2.5 * ? FROM n")
                    .arg(line),
                lines, {month, secondValue, amount, amount});
            t.execute(
                loss ? QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT ROW_NUMBER() OVER (), Ck, "
                                      "PID, '', SUM(Qty) FROM (SELECT Ck, ProductID AS PID, Amount AS Qty FROM "
                                      "T_BillInDetail UNION ALL SELECT Ck, ProductID, Amount FROM T_BillSyDetail) "
                                      "GROUP BY Ck, PID")
                     : QStringLiteral(
                         "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT ROW_NUMBER() OVER (), Ck, PID, '', "
                         "SUM(Qty) FROM (SELECT Ck, ProductID AS PID, Amount AS Qty FROM T_BillInDetail UNION ALL "
                         "SELECT Ck, ProductID, -Amount FROM T_BillDbDetail UNION ALL SELECT Drck, ProductID, Amount "
                         "FROM T_BillDbDetail) GROUP BY Ck, PID"));
        },
        true,
        [&](const QString& file) {
            if (!december)
                benchdb::recountStored(
                    file, {bizcore::DocKind::Purchase, loss ? bizcore::DocKind::Loss : bizcore::DocKind::Transfer});
        });
}

int serial = 0;

QString productOf(int s, int i) { return QString::number((s * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }
QString product(int i) { return productOf(serial, i); }

// The editor's lines and document, as the save bench saves them.
std::unique_ptr<rt::DataStore> transferLines()
{
    return benchdb::editorLines(QStringLiteral("dw_bill_db_det"), kLines, product);
}

bizcore::StockDocument transferDocument(rt::DataStore& lines)
{
    bizcore::StockDocument d;
    d.ck = kFrom;
    d.second = kTo;
    d.sendDate = QDate(2017, 12, 8);
    d.year = 2017;
    d.month = 12;
    d.now = rt::now();
    d.lines = &lines;
    return d;
}

// The bare side `bare` after the rows one save stores, in their
// transaction: the exact rebuild of the stock keys of `stores` for each
// line, and with it the rest of what the document's rules ask: the new
// rows' keys (each table's largest plus one), the number's read (its month
// and four digits, one above the month's greatest in `table`) and the
// operation log's row (`log` and the number).
benchdb::RawWork bareOf(rt::Transaction& t, benchdb::Bare bare, const QStringList& stores, const QString& table,
                        const QString& log)
{
    return benchdb::bareAfter(
        t, bare,
        [stores] {
            benchdb::RebuildKeys k;
            for (int i = 0; i < kLines; ++i)
                for (const QString& store : stores)
                    k.stock.append({store, product(i)});
            k.dated = QStringLiteral("2017-12-08 00:00:00");
            return k;
        },
        [table, log] {
            benchdb::RuleWork w;
            w.keyTables = {table, table + QStringLiteral("Detail")};
            w.numberTable = table;
            w.numberHead = QStringLiteral("201712");
            w.log = log;
            return w;
        });
}

// A: the save; B: the rows one save stores and the bare side `bare` (the
// rebuild of both stores' keys).
void saveTransfer(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::StoreOutcome;
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName("BM_SaveTransfer", bare), t,
        {QStringLiteral("T_BillDb"), QStringLiteral("T_BillDbDetail")}, serial, kLines, product,
        [] {
            std::shared_ptr<rt::DataStore> lines = transferLines();
            const bizcore::StockDocument d = transferDocument(*lines);
            return std::function<Saved()>([lines, d] { return saveStockDocument(bizcore::StockKind::transfer(), d); });
        },
        bareOf(t, bare, {kFrom, kTo}, QStringLiteral("T_BillDb"), QStringLiteral("新增调拔单：")));
    t.disconnect();
}

void BM_SaveTransferVsRaw(benchmark::State& state) { saveTransfer(state, benchdb::Bare::Rows); }
void BM_SaveTransferVsRawRebuildOnly(benchmark::State& state) { saveTransfer(state, benchdb::Bare::RebuildOnly); }
void BM_SaveTransferVsRawAndRebuild(benchmark::State& state) { saveTransfer(state, benchdb::Bare::Complete); }

// A: a 50-line loss's save (checks, number, head and lines, the store's
// stock rebuilt, log); B: the rows it stored, inserted again raw in one
// transaction, and the bare side `bare` (the rebuild of the store's keys).
void saveLoss(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0)), false, true));
    using Saved = bizcore::StoreOutcome;
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName("BM_SaveLoss", bare), t,
        {QStringLiteral("T_BillSy"), QStringLiteral("T_BillSyDetail")}, serial, kLines, product,
        [] {
            std::shared_ptr<rt::DataStore> lines =
                benchdb::editorLines(QStringLiteral("dw_bill_sy_det"), kLines, product);
            bizcore::StockDocument d = transferDocument(*lines);
            d.second = QStringLiteral("报损");
            return std::function<Saved()>([lines, d] { return saveStockDocument(bizcore::StockKind::loss(), d); });
        },
        bareOf(t, bare, {kFrom}, QStringLiteral("T_BillSy"), QStringLiteral("新增损溢单：")));
    t.disconnect();
}

void BM_SaveLossVsRaw(benchmark::State& state) { saveLoss(state, benchdb::Bare::Rows); }
void BM_SaveLossVsRawRebuildOnly(benchmark::State& state) { saveLoss(state, benchdb::Bare::RebuildOnly); }
void BM_SaveLossVsRawAndRebuild(benchmark::State& state) { saveLoss(state, benchdb::Bare::Complete); }

// A change of a stored transfer or loss (A) against the same change raw
// (B): an edit (its 50 lines replaced by 50 of other products) or the list's
// delete, the raw side with the bare rebuild of the old keys (and for an
// edit the new ones) of each of the kind's stores, and for an edit the new
// lines' keys and the log row.
void changeStock(benchmark::State& state, benchdb::Bare bare, bool loss, bool edit)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0)), false, loss));
    const bizcore::StockKind kind = loss ? bizcore::StockKind::loss() : bizcore::StockKind::transfer();
    const QString table = loss ? QStringLiteral("T_BillSy") : QStringLiteral("T_BillDb");
    const QString layout = loss ? QStringLiteral("dw_bill_sy_det") : QStringLiteral("dw_bill_db_det");
    const QStringList stores = loss ? QStringList{kFrom} : QStringList{kFrom, kTo};
    auto document = [loss](rt::DataStore& lines) {
        bizcore::StockDocument d = transferDocument(lines);
        if (loss)
            d.second = QStringLiteral("报损");
        return d;
    };
    const std::function<benchdb::StoredDoc()> store = [kind, layout, document] {
        std::unique_ptr<rt::DataStore> lines = benchdb::editorLines(layout, kLines, product);
        const bizcore::StoreOutcome o = saveStockDocument(kind, document(*lines));
        return o.ok ? benchdb::StoredDoc{o.iid, o.billNo} : benchdb::StoredDoc{};
    };
    const std::function<std::function<bizcore::StoreOutcome()>(const benchdb::StoredDoc&)> ready =
        [kind, layout, table, document, edit](const benchdb::StoredDoc& d) {
            if (!edit)
                return std::function<bizcore::StoreOutcome()>(
                    [kind, iid = d.iid] { return removeStockDocument(kind, iid); });
            std::shared_ptr<rt::DataStore> lines = benchdb::editorLines(layout, kLines, product);
            bizcore::StockDocument doc = document(*lines);
            doc.isNew = false;
            doc.iid = d.iid;
            doc.billNo = doc.showNo = d.billNo;
            doc.stamp = bizcore::DocumentStore::storedStamp(table, rt::Value(d.iid));
            return std::function<bizcore::StoreOutcome()>([kind, lines, doc] { return saveStockDocument(kind, doc); });
        };
    const QStringList tables{table, table + QStringLiteral("Detail")};
    benchdb::changeAgainstRows<bizcore::StoreOutcome>(
        state, benchdb::pairName(std::string(edit ? "BM_Edit" : "BM_Delete") + (loss ? "Loss" : "Transfer"), bare), t,
        tables, edit ? tables : QStringList{}, serial, product, store, ready,
        benchdb::bareAfter(
            t, bare,
            [stores, edit] {
                benchdb::RebuildKeys k;
                for (int i = 0; i < kLines; ++i)
                    for (const QString& store : stores) {
                        k.stock.append({store, productOf(serial - 1, i)});
                        if (edit)
                            k.stock.append({store, productOf(serial, i)});
                    }
                k.dated = QStringLiteral("2017-12-08 00:00:00");
                return k;
            },
            [table, edit, loss] {
                benchdb::RuleWork w;
                if (edit) {
                    w.keyTables = {table + QStringLiteral("Detail")};
                    w.log = loss ? QStringLiteral("修改损溢单：") : QStringLiteral("修改调拔单：");
                }
                return w;
            }));
    t.disconnect();
}

void BM_EditTransferVsRaw(benchmark::State& state) { changeStock(state, benchdb::Bare::Rows, false, true); }
void BM_EditTransferVsRawAndRebuild(benchmark::State& state)
{
    changeStock(state, benchdb::Bare::Complete, false, true);
}
void BM_DeleteTransferVsRaw(benchmark::State& state) { changeStock(state, benchdb::Bare::Rows, false, false); }
void BM_DeleteTransferVsRawAndRebuild(benchmark::State& state)
{
    changeStock(state, benchdb::Bare::Complete, false, false);
}
void BM_EditLossVsRaw(benchmark::State& state) { changeStock(state, benchdb::Bare::Rows, true, true); }
void BM_EditLossVsRawAndRebuild(benchmark::State& state) { changeStock(state, benchdb::Bare::Complete, true, true); }
void BM_DeleteLossVsRaw(benchmark::State& state) { changeStock(state, benchdb::Bare::Rows, true, false); }
void BM_DeleteLossVsRawAndRebuild(benchmark::State& state) { changeStock(state, benchdb::Bare::Complete, true, false); }

// The list's statement over December retrieved into its layout, bare.
void BM_BareMonth(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(20000, true));
    rt::DataStore list;
    list.setDataObject(QStringLiteral("dw_bill_db_brow"));
    // The list's own statement: its period joined before the layout's order.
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
    auto* w = rt::open(QStringLiteral("w_bill_db_list")).as<w_bill_db_list>();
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

// 200 transfers deleted together, as the list deletes its ticked rows.
void BM_Delete200(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        QList<qint64> keys;
        QStringList numbers;
        const qint64 base = 9000000 + qint64(serial) * 1000;
        ++serial;
        rt::UnitOfWork make(t);
        for (int k = 0; k < 200; ++k) {
            const qint64 iid = base + k;
            const QString no = QStringLiteral("D%1").arg(iid);
            t.execute(QStringLiteral("INSERT INTO T_BillDb (IID, BillNO, Ck, Drck) VALUES (?, ?, ?, ?)"),
                      {iid, no, kFrom, kTo});
            t.execute(QStringLiteral("INSERT INTO T_BillDbDetail (IID, BillNO, Ck, Drck, ProductID, ProductName, Ph, "
                                     "Amount) VALUES (?, ?, ?, ?, ?, '商品', '', 0)"),
                      {iid, no, kFrom, kTo, product(k)});
            keys << iid;
            numbers << no;
        }
        make.commit();
        state.ResumeTiming();
        brix::ShopUnit unit(t);
        QString message;
        const bool ok = unit.run([&](brix::ShopUnit& u) {
            if (!bizcore::testStockDelete(bizcore::StockKind::transfer(), numbers, bizcore::UnitWrites::of(u),
                                          &message))
                return false;
            for (qint64 iid : keys)
                if (!removeStockDocument(bizcore::StockKind::transfer(), iid).ok)
                    return false;
            return true;
        });
        if (!ok)
            state.SkipWithError(qPrintable(QStringLiteral("delete failed ") + message + unit.refusal()));
    }
    t.disconnect();
}

// Enter on a product code: the filter over the loaded products.
void BM_ProductEnter(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kLines));
    rt::DataStore products;
    products.setDataObject(QStringLiteral("dw_product_find"));
    products.setTransObject(t);
    products.retrieve();
    const QString filter = bizcore::DocumentEditor::productSearchFilter(QStringLiteral("4999"), true);
    for (auto _ : state) {
        products.setFilter(filter);
        products.filter();
        benchmark::DoNotOptimize(products.rowCount());
    }
    t.disconnect();
}

// The same four tests as a plain loop over the rows in memory.
void BM_PlainLoop(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kLines));
    rt::RowSet rows;
    t.select(QStringLiteral("SELECT ProductID, ProductName, Spell, GG FROM T_Product"), {}, rows);
    const QString text = QStringLiteral("4999");
    for (auto _ : state) {
        int hits = 0;
        for (int r = 1; r <= rows.rowCount(); ++r) {
            hits += rows.value(r, 1).toString().startsWith(text) || rows.value(r, 2).toString().contains(text)
                || rows.value(r, 3).toString().toLower().contains(text.toLower())
                || rows.value(r, 4).toString().toLower().contains(text.toLower());
        }
        benchmark::DoNotOptimize(hits);
    }
    t.disconnect();
}

BENCHMARK(BM_SaveTransferVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveLossVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveTransferVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveTransferVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveLossVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveLossVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditTransferVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditTransferVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteTransferVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteTransferVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditLossVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditLossVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteLossVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteLossVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_BareMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete200)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductEnter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdb::runShopBenches(argc, argv,
                                   {.year = 2017, .month = 12, .day = QDateTime(QDate(2017, 12, 8), QTime(9, 0))});
}
