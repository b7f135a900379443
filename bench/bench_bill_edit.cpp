// The delivery-note editor against the bare work it rests on.
//
// Goals:
// - a whole 50-line save through the document store (checks, number, head
//   and lines, new-product checks, stock and totals rebuilt, log) takes at
//   most 1.5x inserting the same rows raw in one transaction, wall and
//   processor (BM_SaveBillVsRaw, pairs of bench_ab.h), at every size from
//   10,000 to 10,000,000 stored lines, grows from the smallest by at most
//   1.2x more than the raw rows grow (growth_x), and commits once where
//   they do;
// - opening the editor with 50,000 products and 20,000 customers takes at
//   most 2x retrieving its two lookup lists bare;
// - Enter on a product code (the search over the loaded products) takes at
//   most 3x a plain loop of its four substring tests over the same rows.
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_edit.h"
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

QString product(int i) { return QString::number((serial * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }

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
// in one transaction; with `figures`, also the least any save of it writes
// besides: each line's stock figure (the row updated, or made where the key
// has none), the customer's totals and the log. That is a floor for the
// save, not a goal.
void saveAgainstRaw(benchmark::State& state, bool figures)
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
        state, figures ? "BM_SaveBillVsFloor" : "BM_SaveBillVsRaw", t,
        {QStringLiteral("T_Bill"), QStringLiteral("T_BillDetail")}, serial, kNoteLines, product, ready,
        [&](const QString& billNo) {
            if (!figures)
                return true;
            for (int i = 0; i < kNoteLines; ++i) {
                // 100: the key has no row yet
                if (t.execute(QStringLiteral("UPDATE T_Store SET Amount = Amount - 1 WHERE Ck = "
                                             "'产品库' AND PID = ? AND Ph = ''"),
                              {product(i)})
                    == -1)
                    return false;
                if (t.sqlNRows() == 0
                    && t.execute(QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) "
                                                "SELECT COALESCE(MAX(IID), 0) + 1, '产品库', ?, "
                                                "'', -1 FROM T_Store"),
                                 {product(i)})
                        != 0)
                    return false;
            }
            return t.execute(QStringLiteral("UPDATE T_Customer SET SellMoney = "
                                            "COALESCE(SellMoney, 0) + 125 WHERE CustID = '000001'"))
                == 0
                && t.execute(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) "
                                            "VALUES (?, '2017-12-08 00:00:00', 'bench', ?)"),
                             {QStringLiteral("2999%1").arg(serial, 10, 10, QChar(u'0')), billNo})
                == 0;
        });
    t.disconnect();
}

// A: the save; B: its rows raw.
void BM_SaveBillVsRaw(benchmark::State& state) { saveAgainstRaw(state, false); }

// A: the save; B: its rows raw with the least a save writes besides.
void BM_SaveBillVsFloor(benchmark::State& state) { saveAgainstRaw(state, true); }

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
BENCHMARK(BM_SaveBillVsFloor)->Arg(10000)->Arg(1000000)->Arg(10000000)->Apply(benchab::pairs);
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
