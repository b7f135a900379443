// The sales-order editor against the bare work it rests on.
//
// Goals:
// - a whole 50-line saveOrder (checks, number, head and lines, new-product
//   and customer checks, log) takes at most 1.5x inserting the same rows raw
//   in one transaction, wall and processor (BM_SaveOrderVsRaw, pairs of
//   bench_ab.h), at 10,000 and at 1,000,000 stored lines, grows by at most
//   1.2x more than the raw rows grow (growth_x), and commits once where they
//   do;
// - opening the editor with 50,000 products and 20,000 customers takes at
//   most 2x retrieving its two lookup lists bare;
// - filling a line from a product (search, stock row, last order price,
//   member level) stays flat from 10,000 to 1,000,000 stored order lines.
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/orders/order_store.h"
#include "business/orders/w_bill_dd_edit.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>

#include "bench/bench_db.h"
#include "bench/bench_same_rows.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProducts = 50000;
constexpr int kCustomers = 20000;
constexpr int kOrderLines = 50;

// Schema and seed, 50,000 products, 20,000 customers and `lines` stored
// order lines (heads of 50 lines each).
QString database(int lines)
{
    return benchdb::madeOnce(
        QStringLiteral("order-%1.db").arg(lines),
        [lines](rt::Transaction& t) {
            benchdb::fillProducts(t, kProducts, true);
            benchdb::fillCustomers(t, kCustomers, QStringLiteral("高级会员"));
            benchdb::fillNumbered(t,
                                  QStringLiteral("INSERT INTO T_Bill_Dd (IID, BillNO, NYear, NMonth, NDate, CustID) "
                                                 "SELECT i, 'H' || i, 2016, 1, '2016-01-01 08:00:00', "
                                                 "printf('%06d', i % 20000 + 1) FROM n"),
                                  std::max(1, lines / kOrderLines));
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillDdDetail (IID, BillNO, NDate, CustID, ProductID, Ck, Ph, Amount, "
                               "Price, BillMoney) SELECT i, 'H' || (i / 50 + 1), '2016-01-01 08:00:00', "
                               "printf('%06d', (i / 50) % 20000 + 1), printf('%05d', i % 50000 + 1), '产品库', '', "
                               "1, 2.4, 2.4 FROM n"),
                lines);
        },
        true);
}

int serial = 0;

QString product(int i) { return QString::number((serial * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }

// The editor's 50 lines and head, as the save bench saves them.
std::unique_ptr<rt::DataStore> orderLines()
{
    return benchdb::editorLines(QStringLiteral("dw_bill_dd_det"), kOrderLines, product);
}

bizcore::orders::OrderHead orderHead()
{
    bizcore::orders::OrderHead h;
    h.sendDate = QDate(2017, 12, 8);
    h.custId = QStringLiteral("000001");
    h.custName = QStringLiteral("客户1");
    h.ck = QStringLiteral("产品库");
    return h;
}

// A: the save; B: the rows one save stores, inserted again raw in one
// transaction.
void BM_SaveOrderVsRaw(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::orders::OrderSaved;
    benchdb::saveAgainstRows<Saved>(
        state, "BM_SaveOrderVsRaw", t, {QStringLiteral("T_Bill_Dd"), QStringLiteral("T_BillDdDetail")}, serial,
        kOrderLines, product, [] {
            std::shared_ptr<rt::DataStore> lines = orderLines();
            const bizcore::orders::OrderHead h = orderHead();
            return std::function<Saved()>([lines, h] { return bizcore::orders::saveOrder(h, *lines, {}, rt::now()); });
        });
    t.disconnect();
}

// The two lookup lists the editor loads whole, retrieved bare.
void BM_BareLookups(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kOrderLines));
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
    t.connect(database(kOrderLines));
    startup::loadLanguageTable();
    startup::makeCaches();
    for (auto _ : state) {
        rt::message().clear();
        auto* w = rt::open(QStringLiteral("w_bill_dd_edit")).as<w_bill_dd_edit>();
        state.PauseTiming();
        rt::close(w);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    t.disconnect();
}

// Enter on a product code that one product has: the line is filled from it.
void BM_LineFill(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    startup::loadLanguageTable();
    startup::makeCaches();
    rt::message().clear();
    auto* w = rt::open(QStringLiteral("w_bill_dd_edit")).as<w_bill_dd_edit>();
    w->sle_cust->setText(QStringLiteral("000002"));
    for (auto _ : state) {
        ++serial;
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setItem(1, QStringLiteral("productid"), QStringLiteral("04999"));
        w->dw_det->triggerEvent(QStringLiteral("ue_keyenter"));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w->dw_det->getItemString(1, QStringLiteral("price")));
    }
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

BENCHMARK(BM_SaveOrderVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_BareLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFill)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchdb::runShopBenches(argc, argv, {.year = 2017, .month = 12}); }
