// The first-edition till against the bare work it rests on.
//
// Goals:
// - a scan (Enter in the entry box to the line drawn) takes at most 5 ms
//   (median) with 50,000 products loaded;
// - a 30-line checkout save through the document store (payment check,
//   number, head, lines, payment record, journal, stock and totals rebuilt)
//   against inserting the same rows raw in one transaction
//   (BM_SaveSaleVsRaw, pairs of bench_ab.h; its ratios printed): from
//   10,000 to 1,000,000 stored lines it grows by at most 1.2x more than the
//   raw rows grow (growth_x; a walk-in's Sales adds the walk-in's money
//   kept by month, not a sum over every earlier walk-in sale), and commits
//   once where they do;
// - the save takes at most 1.2x, wall and processor, the raw rows with, bare
//   in their transaction (bench_bare_rebuild.h), the exact rebuild of what it
//   rebuilds (its lines' stock keys, the walk-in's totals) and the keys,
//   number's read and customer read its rules ask, at both sizes
//   (BM_SaveSaleVsRawAndRebuild); against the rows and the bare rebuild
//   alone, printed beside it (BM_SaveSaleVsRawRebuildOnly);
// - opening the till takes at most 2x retrieving its product list bare.
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/stock/recalcset.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "business/till/w_pos.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>
#include <QKeyEvent>

#include "bench/bench_bare_rebuild.h"
#include "bench/bench_db.h"
#include "bench/bench_recount.h"
#include "bench/bench_same_rows.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kProducts = 50000;
constexpr int kSaleLines = 30;
const QString kStore = QStringLiteral("产品库");

// Schema and seed, 50,000 products with one stock row each in the store,
// and `lines` stored till lines (sales of 30 lines).
QString database(int lines)
{
    static std::map<int, QString> made;
    if (made.count(lines))
        return made[lines];
    const QString file = benchdb::freshFile(QStringLiteral("till-%1.db").arg(lines));
    rt::Transaction t;
    t.connect(file);
    const QString rec = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, TM, GG, Unit, InPrice, "
                                   "Price, Price2, Zk) SELECT i, printf('%05d', i), '商品' || i, 'sp' || i, "
                                   "'69' || printf('%08d', i), (i % 90) || 'mm', '个', 1.5, 2.5, 2.4, 1 FROM n"),
              {kProducts});
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_Bill (IID, BillNO, NDate, CustID, IsCancel, IsPos) "
                                   "SELECT i, 'H' || i, '2016-01-01 08:00:00', '0', 0, 1 FROM n"),
              {std::max(1, lines / kSaleLines)});
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, Ck, Ph, Amount, "
                                   "Price, BillMoney, IsCancel) SELECT i, 'H' || (i / 30 + 1), '2016-01-01 08:00:00', "
                                   "'0', printf('%05d', i % 50000 + 1), '产品库', '', 1, 2.5, 2.5, 0 FROM n"),
              {lines});
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT i, '产品库', "
                                   "printf('%05d', i), '', 1000 FROM n"),
              {kProducts});
    t.commit();
    t.disconnect();
    benchdb::recountStored(file, {bizcore::DocKind::Delivery});
    benchdb::writtenThrough(file);
    made[lines] = file;
    return file;
}

int serial = 0;

QString product(int i) { return QString::number((serial * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }

// The till's lines, payment and sale, as the save bench saves them.
std::unique_ptr<rt::DataStore> saleLines()
{
    auto lines = std::make_unique<rt::DataStore>();
    lines->setDataObject(QStringLiteral("dw_pos_det"));
    for (int i = 0; i < kSaleLines; ++i) {
        const int r = lines->insertRow(0);
        lines->setItem(r, QStringLiteral("productid"), product(i));
        lines->setItem(r, QStringLiteral("productname"), QStringLiteral("商品"));
        lines->setItem(r, QStringLiteral("amount"), rt::Decimal(1));
        lines->setItem(r, QStringLiteral("price"), rt::Decimal::fromParts(25, 1));
        lines->setItem(r, QStringLiteral("storeprice"), rt::Decimal::fromParts(25, 1));
        bizcore::TillLine::applyRow(*lines, r);
    }
    return lines;
}

bizcore::till::Payment salePayment()
{
    bizcore::till::PaymentFields f;
    f.zje = QStringLiteral("75");
    f.xj = QStringLiteral("80");
    f.zl = QStringLiteral("0.00");
    return bizcore::till::checkPayment(f, rt::Decimal(0), kSaleLines, QDate(2017, 12, 8));
}

bizcore::till::Sale sale()
{
    bizcore::till::Sale s;
    s.ck = kStore;
    s.yyy = QStringLiteral("张三");
    s.zje = rt::Decimal(75);
    return s;
}

const QDateTime kSaleMoment(QDate(2017, 12, 8), QTime(10, 0));

// A: the sale's save; B: the rows one sale stores (head, lines, payment
// record), inserted again raw in one transaction, with the bare side `bare`
// in that transaction: the exact rebuild of what the sale rebuilds (its
// lines' stock keys, the walk-in's totals), and with it the rest of what the
// sale's rules ask: the new rows' keys (each table's largest plus one), the
// number's read (the numbering options, then one above the greatest serial of
// the sale's period) and the customer's address and telephone read for the
// payment record. A till sale writes no log row.
void saveAgainstRaw(benchmark::State& state, benchdb::Bare bare)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::till::SaveResult;
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName("BM_SaveSale", bare), t,
        {QStringLiteral("T_Bill"), QStringLiteral("T_BillDetail"), QStringLiteral("T_BillOutPay")}, serial, kSaleLines,
        product,
        [] {
            std::shared_ptr<rt::DataStore> lines = saleLines();
            const bizcore::till::Payment p = salePayment();
            const bizcore::till::Sale s = sale();
            return std::function<Saved()>([lines, p, s] { return bizcore::till::saveSale(s, *lines, p, kSaleMoment); });
        },
        benchdb::bareAfter(
            t, bare,
            [] {
                benchdb::RebuildKeys k;
                for (int i = 0; i < kSaleLines; ++i)
                    k.stock.append({kStore, product(i)});
                k.customer = QStringLiteral("0"); // a walk-in
                k.dated = QStringLiteral("2017-12-08 00:00:00");
                return k;
            },
            [] {
                benchdb::RuleWork w;
                w.keyTables = {QStringLiteral("T_Bill"), QStringLiteral("T_BillDetail"),
                               QStringLiteral("T_BillOutPay")};
                w.numberTable = QStringLiteral("T_Bill");
                w.numberOptions = QStringList{"6", QString(), "8", "9"};
                w.numberDate = kSaleMoment.date();
                w.partnerSql = QStringLiteral("SELECT Address, Tel FROM T_Customer WHERE CustID = ?1");
                w.partner = QStringLiteral("0");
                return w;
            }));
    t.disconnect();
}

void BM_SaveSaleVsRaw(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Rows); }
void BM_SaveSaleVsRawRebuildOnly(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::RebuildOnly); }
void BM_SaveSaleVsRawAndRebuild(benchmark::State& state) { saveAgainstRaw(state, benchdb::Bare::Complete); }

// The product list the till loads whole, retrieved bare.
void BM_BareProducts(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kSaleLines));
    for (auto _ : state) {
        rt::DataStore products;
        products.setDataObject(QStringLiteral("dw_product_find"));
        products.setTransObject(t);
        benchmark::DoNotOptimize(products.retrieve());
    }
    t.disconnect();
}

void BM_OpenTill(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kSaleLines));
    for (auto _ : state) {
        rt::message().clear();
        auto* w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
        state.PauseTiming();
        rt::close(w);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    t.disconnect();
}

// Enter on a product code in the entry box until its line is drawn.
void BM_ScanToLine(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(kSaleLines));
    auto* w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (w->dw_pos->rowCount() > 200)
            w->ue_delall();
        w->sle_tm->setText(QString::number(++i % kProducts + 1).rightJustified(5, u'0'));
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->sle_tm, &enter);
        w->dw_pos->repaint();
    }
    rt::close(w);
    t.disconnect();
}

BENCHMARK(BM_SaveSaleVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveSaleVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveSaleVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_BareProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rt::loadLibrary(QStringLiteral("delivo"), QCoreApplication::applicationDirPath());
    rt::loadLibrary(QStringLiteral("bizcore"), QCoreApplication::applicationDirPath());
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("bench");
    gv_lang = QStringLiteral("1");
    // The shop's day is the sale's: a sale of today, not one dated years
    // before the kept balances of every month since.
    rt::setFixedClock(QDateTime(QDate(2017, 12, 8), QTime(9, 0)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
