// The delivery-note editor against the bare work it rests on.
//
// Goals:
// - a whole 50-line save through the document store (checks, number, head
//   and lines, new-product checks, stock and totals rebuilt, log) against
//   inserting the same rows raw in one transaction (BM_SaveBillVsRaw, pairs
//   of bench_ab.h; its ratios printed): from 10,000 to 10,000,000 stored
//   lines it grows by at most 1.2x more than the raw rows grow (growth_x),
//   and it commits once where they do;
// - the save takes at most 1.2x, wall and processor, the raw rows with, bare
//   in their transaction (bench_bare_rebuild.h), the exact rebuild of what it
//   rebuilds (its lines' stock keys, the customer's totals) and the keys,
//   number's read, customer count and log row its rules ask, at 10,000 and at
//   1,000,000 lines (BM_SaveBillVsRawAndRebuild); against the rows and the
//   bare rebuild alone, printed beside it (BM_SaveBillVsRawRebuildOnly);
//   the note is one of the clock's month, as a shop's saves are;
// - an edit of a stored note (its 50 lines replaced by 50 of other products)
//   and the list's delete of one take at most 1.2x, wall and processor, the
//   same change raw with the bare rebuild of the old and the new keys and
//   the rules' other work, at both sizes (BM_EditBillVsRawAndRebuild,
//   BM_DeleteBillVsRawAndRebuild; against the raw change alone, printed
//   beside them: …VsRaw);
// - opening the editor with 50,000 products and 20,000 customers takes at
//   most 2x retrieving its two lookup lists bare;
// - Enter on a product code (the search over the loaded products) takes at
//   most 3x a plain loop of its four substring tests over the same rows.
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_store.h"
#include "business/documents/document_editor.h"
#include "business/stock/recalcset.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "bench/bench_ab.h"
#include "bench/bench_bare_rebuild.h"
#include "bench/bench_db.h"
#include "bench/bench_recount.h"
#include "bench/bench_same_rows.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kProducts = 50000;
constexpr int kCustomers = 20000;
constexpr int kNoteLines = 50;

// Schema and seed, 50,000 products, 20,000 customers and `lines` stored
// delivery-note lines (heads of 50 lines each) with their stock rows,
// customer totals and kept balances.
QString database(int lines)
{
    return benchdb::madeOnce(
        QStringLiteral("bill-%1.db").arg(lines),
        [lines](rt::Transaction& t) {
            benchdb::fillProducts(t, kProducts);
            benchdb::fillCustomers(t, kCustomers);
            benchdb::fillNumbered(t,
                                  QStringLiteral("INSERT INTO T_Bill (IID, BillNO, NDate, CustID, QkMoney, IsCancel, "
                                                 "IsPos) SELECT i, 'H' || i, '2016-01-01 08:00:00', printf('%06d', "
                                                 "i % 20000 + 1), 1, 0, 0 FROM n"),
                                  std::max(1, lines / kNoteLines));
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, Ck, Ph, Amount, "
                               "Price, BillMoney, IsCancel) SELECT i, 'H' || (i / 50 + 1), '2016-01-01 08:00:00', "
                               "printf('%06d', (i / 50) % 20000 + 1), printf('%05d', i % 50000 + 1), '产品库', '', "
                               "1, 2.5, 2.5, 0 FROM n"),
                lines);
            t.execute(QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT ROW_NUMBER() OVER (), "
                                     "Ck, ProductID, '', -COUNT(*) FROM T_BillDetail GROUP BY Ck, ProductID"));
        },
        false, [](const QString& file) { benchdb::recountStored(file, {bizcore::DocKind::Delivery}); });
}

int serial = 0;

QString productOf(int s, int i) { return QString::number((s * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }
QString product(int i) { return productOf(serial, i); }

// The editor's 50 lines and head, as the save bench saves them.
std::unique_ptr<rt::DataStore> billLines()
{
    return benchdb::editorLines(QStringLiteral("dw_bill_det"), kNoteLines, product);
}

bizcore::delivery::BillHead billHead()
{
    bizcore::delivery::BillHead h;
    h.date = QDate(2017, 12, 8);
    h.custId = QStringLiteral("000001");
    h.custName = QStringLiteral("客户1");
    h.ck = QStringLiteral("产品库");
    h.qkMoney = h.sumArrears = rt::Decimal(125);
    return h;
}

// The save against the rows one save of the note stores, inserted again raw
// in one transaction, with the bare side `bare` in that transaction: the
// exact rebuild of what the save rebuilds (its lines' stock keys and the
// customer's totals), and with it the rest of what the note's rules ask: the
// new rows' keys (each table's largest plus one), the number's read (the
// numbering options, then one above the greatest serial of the note's
// period), the count of the customer's row that decides whether the customer
// is new, and the operation log's row ("新增送货单：" and the number).
void saveAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::delivery::SaveResult;
    const std::function<std::function<Saved()>()> ready = [] {
        std::shared_ptr<rt::DataStore> lines = billLines();
        const bizcore::delivery::BillHead h = billHead();
        return std::function<Saved()>([lines, h] { return bizcore::delivery::saveBill(h, *lines, {}, rt::now()); });
    };
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName("BM_SaveBill", bare), t, {QStringLiteral("T_Bill"), QStringLiteral("T_BillDetail")},
        serial, kNoteLines, product, ready,
        benchdb::bareAfter(
            t, bare,
            [] {
                benchdb::RebuildKeys k;
                for (int i = 0; i < kNoteLines; ++i)
                    k.stock.append({QStringLiteral("产品库"), product(i)});
                k.customer = billHead().custId;
                k.dated = QStringLiteral("2017-12-08 00:00:00");
                return k;
            },
            [] {
                benchdb::RuleWork w;
                w.keyTables = {QStringLiteral("T_Bill"), QStringLiteral("T_BillDetail")};
                w.numberTable = QStringLiteral("T_Bill");
                w.numberOptions = QStringList{"6", "7", "8", "9"};
                w.numberDate = billHead().date;
                w.partnerSql = QStringLiteral("SELECT COUNT(*) FROM T_Customer WHERE CustID = ?1");
                w.partner = billHead().custId;
                w.log = QStringLiteral("新增送货单：");
                return w;
            }));
    t.disconnect();
}

// A: the save; B: its rows raw.
void BM_SaveBillVsRaw(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Rows); }

// A: the save; B: its rows raw and the bare rebuild of what it rebuilds.
void BM_SaveBillVsRawRebuildOnly(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::RebuildOnly); }

// A: the save; B: its rows raw, the bare rebuild and the rules' other work.
void BM_SaveBillVsRawAndRebuild(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Complete); }

// A new note of this round's products, as the change pairs store one
// before each round.
benchdb::StoredDoc storeNote()
{
    std::unique_ptr<rt::DataStore> lines = billLines();
    const bizcore::delivery::SaveResult r = bizcore::delivery::saveBill(billHead(), *lines, {}, rt::now());
    return r.ok ? benchdb::StoredDoc{r.iid, r.billNo} : benchdb::StoredDoc{};
}

// What a change of the note stored before it rebuilds: the stock keys of the
// products it held (the serial before the round's) and of the ones its edit
// holds, the customer's totals.
benchdb::RebuildKeys changedKeys(bool edited)
{
    benchdb::RebuildKeys k;
    for (int i = 0; i < kNoteLines; ++i) {
        k.stock.append({QStringLiteral("产品库"), productOf(serial - 1, i)});
        if (edited)
            k.stock.append({QStringLiteral("产品库"), productOf(serial, i)});
    }
    k.customer = billHead().custId;
    k.dated = QStringLiteral("2017-12-08 00:00:00");
    return k;
}

// An edit (修改 → 保存) of a stored note: its 50 lines replaced by 50 lines of
// other products, over the change stamp its editor loaded, against the same
// change raw: the note's rows gone and the edited ones written again, with
// the bare rebuild of the old and the new keys and the rules' other work
// (the new lines' keys, the customer's row, the log row "修改送货单：").
void editAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::delivery::SaveResult;
    const QStringList tables{QStringLiteral("T_Bill"), QStringLiteral("T_BillDetail")};
    const std::function<std::function<Saved()>(const benchdb::StoredDoc&)> ready = [](const benchdb::StoredDoc& d) {
        std::shared_ptr<rt::DataStore> lines = billLines();
        bizcore::delivery::BillHead h = billHead();
        h.isNew = false;
        h.iid = d.iid;
        h.billNo = h.showNo = d.billNo;
        h.stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_Bill"), rt::Value(d.iid));
        return std::function<Saved()>([lines, h] { return bizcore::delivery::saveBill(h, *lines, {}, rt::now()); });
    };
    benchdb::changeAgainstRows<Saved>(state, benchdb::pairName("BM_EditBill", bare), t, tables, tables, serial,
                                      product, storeNote, ready,
                                      benchdb::bareAfter(
                                          t, bare, [] { return changedKeys(true); },
                                          [] {
                                              benchdb::RuleWork w;
                                              w.keyTables = {QStringLiteral("T_BillDetail")};
                                              w.partnerSql = QStringLiteral(
                                                  "SELECT COUNT(*) FROM T_Customer WHERE CustID = ?1");
                                              w.partner = billHead().custId;
                                              w.log = QStringLiteral("修改送货单：");
                                              return w;
                                          }));
    t.disconnect();
}

// The list's 删除 of a stored note against its rows deleted raw with the bare
// rebuild of its keys and the customer's totals.
void deleteAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Deleted = bizcore::delivery::DeleteResult;
    const std::function<std::function<Deleted()>(const benchdb::StoredDoc&)> ready = [](const benchdb::StoredDoc& d) {
        const qint64 iid = d.iid;
        return std::function<Deleted()>([iid] { return bizcore::delivery::deleteBill(iid); });
    };
    benchdb::changeAgainstRows<Deleted>(
        state, benchdb::pairName("BM_DeleteBill", bare), t,
        {QStringLiteral("T_BillDetail"), QStringLiteral("T_Bill")}, {}, serial,
        product, storeNote, ready,
        benchdb::bareAfter(t, bare, [] { return changedKeys(false); }, [] { return benchdb::RuleWork(); }));
    t.disconnect();
}

void BM_EditBillVsRaw(benchmark::State& state) { editAgainstRaw(state, benchdb::Bare::Rows); }
void BM_EditBillVsRawAndRebuild(benchmark::State& state) { editAgainstRaw(state, benchdb::Bare::Complete); }
void BM_DeleteBillVsRaw(benchmark::State& state) { deleteAgainstRaw(state, benchdb::Bare::Rows); }
void BM_DeleteBillVsRawAndRebuild(benchmark::State& state) { deleteAgainstRaw(state, benchdb::Bare::Complete); }

// The two lookup lists the editor loads whole, retrieved bare.
void BM_BareLookups(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kNoteLines));
    for (auto _ : state) {
        rt::DataStore products, customers;
        products.setDataObject(QStringLiteral("dw_product_find"));
        products.setTransObject(t);
        customers.setDataObject(QStringLiteral("dw_cust"));
        customers.setTransObject(t);
        benchmark::DoNotOptimize(products.retrieve() + customers.retrieve());
    }
    t.disconnect();
}

void BM_OpenEditor(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kNoteLines));
    startup::loadLanguageTable();
    startup::makeCaches();
    for (auto _ : state) {
        rt::message().clear();
        auto* w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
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
    t.connect(database(kNoteLines));
    rt::DataStore products;
    products.setDataObject(QStringLiteral("dw_product_find"));
    products.setTransObject(t);
    products.retrieve();
    const QString filter = bizcore::DocumentEditor::productSearchFilter(QStringLiteral("4999"));
    for (auto _ : state) {
        products.setFilter(filter);
        products.filter();
        benchmark::DoNotOptimize(products.rowCount());
    }
    t.disconnect();
}

// The same four substring tests as a plain loop over the rows in memory.
void BM_PlainSubstringLoop(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kNoteLines));
    rt::RowSet rows;
    t.select(QStringLiteral("SELECT ProductID, ProductName, Spell, GG FROM T_Product"), {}, rows);
    const QString text = QStringLiteral("4999");
    for (auto _ : state) {
        int hits = 0;
        for (int r = 1; r <= rows.rowCount(); ++r) {
            hits += rows.value(r, 1).toString().contains(text) || rows.value(r, 2).toString().contains(text)
                || rows.value(r, 3).toString().toLower().contains(text.toLower())
                || rows.value(r, 4).toString().toLower().contains(text.toLower());
        }
        benchmark::DoNotOptimize(hits);
    }
    t.disconnect();
}

BENCHMARK(BM_SaveBillVsRaw)->Arg(10000)->Arg(1000000)->Arg(10000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveBillVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveBillVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditBillVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_EditBillVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteBillVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_DeleteBillVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_BareLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductEnter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSubstringLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdb::runShopBenches(argc, argv,
                                   {.year = 2017, .month = 12, .day = QDateTime(QDate(2017, 12, 8), QTime(9, 0))});
}
