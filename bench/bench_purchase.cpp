// The purchase editor against the bare work it rests on.
//
// Goals:
// - a whole 50-line purchase save (checks, number, head and lines, new
//   products and supplier checked, stock and supplier totals rebuilt, log)
//   against inserting the same rows raw in one transaction
//   (BM_SavePurchaseVsRaw, pairs of bench_ab.h; its ratios printed): from
//   10,000 to 1,000,000 stored purchase lines it grows by at most 1.2x more
//   than the raw rows grow (growth_x), and commits once where they do;
// - the save takes at most 1.2x, wall and processor, the raw rows with, bare
//   in their transaction (bench_bare_rebuild.h), the exact rebuild of what it
//   rebuilds (its lines' stock keys, the supplier's totals) and the keys,
//   number's read, supplier read and log row its rules ask, at both sizes
//   (BM_SavePurchaseVsRawAndRebuild); against the rows and the bare rebuild
//   alone, printed beside it (BM_SavePurchaseVsRawRebuildOnly);
// - an edit of a stored purchase (its 50 lines replaced by 50 of other
//   products) and the list's delete of one take at most 1.2x, wall and
//   processor, the same change raw with the bare rebuild of the old and the
//   new keys and the rules' other work, at both sizes
//   (BM_EditPurchaseVsRawAndRebuild, BM_DeletePurchaseVsRawAndRebuild;
//   against the raw change alone: …VsRaw);
// - opening the editor with 50,000 products and 5,000 suppliers takes at
//   most 2x retrieving its two lookup lists bare;
// - Enter on a product code (the search over the loaded products, the code
//   from its start) takes at most 3x a plain loop of its four tests over the
//   same rows.
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/documents/document_editor.h"
#include "business/documents/document_store.h"
#include "business/purchases/purchase_store.h"
#include "business/purchases/w_bill_in_edit.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/window.h"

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
constexpr int kSuppliers = 5000;
constexpr int kLines = 50;

// Schema and seed, the products and suppliers, and `lines` stored purchase
// lines (heads of 50 lines each) with their stock rows, supplier totals and
// kept balances, as the delivery-note bench has them.
QString database(int lines)
{
    return benchdb::madeOnce(
        QStringLiteral("purchase-%1.db").arg(lines),
        [lines](rt::Transaction& t) {
            benchdb::fillProducts(t, kProducts);
            benchdb::fillSuppliers(t, kSuppliers);
            benchdb::fillNumbered(t,
                                  QStringLiteral("INSERT INTO T_BillIn (IID, BillNO, NYear, NMonth, NDate, SuppID, "
                                                 "YfMoney, PayMoney) SELECT i, 'H' || i, 2016, 1, '2016-01-01 "
                                                 "08:00:00', printf('G%05d', i % 5000 + 1), 125, 0 FROM n"),
                                  std::max(1, lines / kLines));
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, ProductID, Ck, Ph, Amount, "
                               "Price, BillMoney) SELECT i, 'H' || (i / 50 + 1), '2016-01-01 08:00:00', "
                               "printf('G%05d', (i / 50) % 5000 + 1), printf('%05d', i % 50000 + 1), '产品库', '', "
                               "1, 2.5, 2.5 FROM n"),
                lines);
            t.execute(QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT ROW_NUMBER() OVER (), "
                                     "Ck, ProductID, '', COUNT(*) FROM T_BillInDetail GROUP BY Ck, ProductID"));
        },
        false, [](const QString& file) { benchdb::recountStored(file, {bizcore::DocKind::Purchase}); });
}

int serial = 0;

QString productOf(int s, int i) { return QString::number((s * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }
QString product(int i) { return productOf(serial, i); }
QString supplier(int n) { return QStringLiteral("G%1").arg(n % kSuppliers + 1, 5, 10, QChar(u'0')); }

// The save against the rows one save stores, inserted again raw in one
// transaction, with the bare side `bare` in that transaction: the exact
// rebuild of what the save rebuilds (its lines' stock keys and the supplier's
// totals), and with it the rest of what the purchase's rules ask: the new
// rows' keys (each table's largest plus one), the number's read (the
// numbering options, then one above the greatest serial of the purchase's
// period), the supplier's address, telephone and contact read for the head
// (the read that also tells a new supplier), and the operation log's row
// ("新增进货单：" and the number).
void saveAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::StoreOutcome;
    // The rows inserted again take the round's supplier, as a save does.
    benchdb::RawWork bareSide = benchdb::bareAfter(
        t, bare,
        [] {
            benchdb::RebuildKeys k;
            for (int i = 0; i < kLines; ++i)
                k.stock.append({QStringLiteral("产品库"), product(i)});
            k.supplier = supplier(serial);
            k.dated = QStringLiteral("2017-12-08 00:00:00");
            return k;
        },
        [] {
            benchdb::RuleWork w;
            w.keyTables = {QStringLiteral("T_BillIn"), QStringLiteral("T_BillInDetail")};
            w.numberTable = QStringLiteral("T_BillIn");
            w.numberOptions = QStringList{"22", "23", "24", "25"};
            w.numberDate = QDate(2017, 12, 8);
            w.partnerSql = QStringLiteral("SELECT Address, Tel, LinkMan FROM T_Supplier WHERE SuppID = ?1");
            w.partnerOf = [] { return supplier(serial); };
            w.log = QStringLiteral("新增进货单：");
            return w;
        });
    bareSide.partnerColumn = QStringLiteral("SuppID");
    bareSide.partner = [] { return supplier(serial); };
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName("BM_SavePurchase", bare), t,
        {QStringLiteral("T_BillIn"), QStringLiteral("T_BillInDetail")}, serial, kLines, product,
        [] {
            std::shared_ptr<rt::DataStore> held =
                benchdb::editorLines(QStringLiteral("dw_bill_in_det"), kLines, product);
            bizcore::purchase::PurchaseHead h;
            h.date = QDate(2017, 12, 8);
            h.suppId = supplier(serial);
            h.suppName = QStringLiteral("供应商");
            h.ck = QStringLiteral("产品库");
            return std::function<Saved()>(
                [held, h] { return bizcore::purchase::savePurchase(h, *held, {}, rt::now()); });
        },
        bareSide);
    t.disconnect();
}

// A: the save; B: its rows raw.
void BM_SavePurchaseVsRaw(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Rows); }

// A: the save; B: its rows raw and the bare rebuild of what it rebuilds.
void BM_SavePurchaseVsRawRebuildOnly(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::RebuildOnly); }

// A: the save; B: its rows raw, the bare rebuild and the rules' other work.
void BM_SavePurchaseVsRawAndRebuild(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Complete); }

// The purchase of this round's products and supplier, as the change pairs
// store one before each round.
bizcore::purchase::PurchaseHead purchaseHead()
{
    bizcore::purchase::PurchaseHead h;
    h.date = QDate(2017, 12, 8);
    h.suppId = supplier(serial);
    h.suppName = QStringLiteral("供应商");
    h.ck = QStringLiteral("产品库");
    return h;
}

benchdb::StoredDoc storePurchase()
{
    std::unique_ptr<rt::DataStore> lines = benchdb::editorLines(QStringLiteral("dw_bill_in_det"), kLines, product);
    const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(purchaseHead(), *lines, {}, rt::now());
    return o.ok ? benchdb::StoredDoc{o.iid, o.billNo} : benchdb::StoredDoc{};
}

// What a change of the purchase stored before it rebuilds: the stock keys of
// its products (the serial before the round's) and, for an edit, of the
// ones it holds now, and its supplier's totals.
benchdb::RebuildKeys changedKeys(bool edited)
{
    benchdb::RebuildKeys k;
    for (int i = 0; i < kLines; ++i) {
        k.stock.append({QStringLiteral("产品库"), productOf(serial - 1, i)});
        if (edited)
            k.stock.append({QStringLiteral("产品库"), productOf(serial, i)});
    }
    k.supplier = supplier(serial - 1);
    k.dated = QStringLiteral("2017-12-08 00:00:00");
    return k;
}

// An edit of a stored purchase (its 50 lines replaced by 50 of other
// products, the supplier kept) against the same change raw with the bare
// rebuild of the old and the new keys, the new lines' keys, the supplier's
// read and the log row.
void editAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    const QStringList tables{QStringLiteral("T_BillIn"), QStringLiteral("T_BillInDetail")};
    const std::function<std::function<bizcore::StoreOutcome()>(const benchdb::StoredDoc&)> ready =
        [](const benchdb::StoredDoc& d) {
            std::shared_ptr<rt::DataStore> held =
                benchdb::editorLines(QStringLiteral("dw_bill_in_det"), kLines, product);
            bizcore::purchase::PurchaseHead h = purchaseHead();
            h.isNew = false;
            h.iid = d.iid;
            h.billNo = h.showNo = d.billNo;
            h.suppId = supplier(serial - 1);
            h.stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_BillIn"), rt::Value(d.iid));
            return std::function<bizcore::StoreOutcome()>(
                [held, h] { return bizcore::purchase::savePurchase(h, *held, {}, rt::now()); });
        };
    benchdb::RawWork bareSide = benchdb::bareAfter(
        t, bare, [] { return changedKeys(true); },
        [] {
            benchdb::RuleWork w;
            w.keyTables = {QStringLiteral("T_BillInDetail")};
            w.partnerSql = QStringLiteral("SELECT Address, Tel, LinkMan FROM T_Supplier WHERE SuppID = ?1");
            w.partnerOf = [] { return supplier(serial - 1); };
            w.log = QStringLiteral("修改进货单：");
            return w;
        });
    benchdb::changeAgainstRows<bizcore::StoreOutcome>(state, benchdb::pairName("BM_EditPurchase", bare), t, tables,
                                                      tables, serial, product, storePurchase, ready, bareSide);
    t.disconnect();
}

// The list's 删除 of a stored purchase against its rows deleted raw with the
// bare rebuild of its keys and its supplier's totals.
void deleteAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    const std::function<std::function<bizcore::StoreOutcome()>(const benchdb::StoredDoc&)> ready =
        [](const benchdb::StoredDoc& d) {
            const qint64 iid = d.iid;
            return std::function<bizcore::StoreOutcome()>([iid] { return bizcore::purchase::deletePurchase(iid); });
        };
    benchdb::changeAgainstRows<bizcore::StoreOutcome>(
        state, benchdb::pairName("BM_DeletePurchase", bare), t,
        {QStringLiteral("T_BillInDetail"), QStringLiteral("T_BillIn")}, {}, serial, product, storePurchase, ready,
        benchdb::bareAfter(t, bare, [] { return changedKeys(false); }, [] { return benchdb::RuleWork(); }));
    t.disconnect();
}

void BM_EditPurchaseVsRaw(benchmark::State& state) { editAgainstRaw(state, benchdb::Bare::Rows); }
void BM_EditPurchaseVsRawAndRebuild(benchmark::State& state) { editAgainstRaw(state, benchdb::Bare::Complete); }
void BM_DeletePurchaseVsRaw(benchmark::State& state) { deleteAgainstRaw(state, benchdb::Bare::Rows); }
void BM_DeletePurchaseVsRawAndRebuild(benchmark::State& state) { deleteAgainstRaw(state, benchdb::Bare::Complete); }

// The two lookup lists the editor loads whole, retrieved bare.
void BM_BareLookups(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kLines));
    for (auto _ : state) {
        rt::DataStore products, suppliers;
        products.setDataObject(QStringLiteral("dw_product_find"));
        products.setTransObject(t);
        suppliers.setDataObject(QStringLiteral("dw_supp"));
        suppliers.setTransObject(t);
        benchmark::DoNotOptimize(products.retrieve() + suppliers.retrieve());
    }
    t.disconnect();
}

void BM_OpenEditor(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kLines));
    startup::loadLanguageTable();
    startup::makeCaches();
    for (auto _ : state) {
        rt::message().clear();
        auto* w =
            rt::openWithParm(QStringLiteral("w_bill_in_edit"), rt::Value(QStringLiteral("0"))).as<w_bill_in_edit>();
        state.PauseTiming();
        rt::close(w);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    t.disconnect();
}

// Enter on a product code: the editor's filter over the loaded products.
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

BENCHMARK(BM_SavePurchaseVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SavePurchaseVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SavePurchaseVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditPurchaseVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditPurchaseVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeletePurchaseVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeletePurchaseVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_BareLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductEnter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdb::runShopBenches(argc, argv,
                                   {.year = 2017, .month = 12, .day = QDateTime(QDate(2017, 12, 8), QTime(9, 0))});
}
