// The networked checkout on a chain's server database: F5 in w_pos_pay to
// the window closed, a 30-line sale without a receipt, against saveSale
// alone on the same lines; and the receipt of a stored 30-line sale built
// (and, for what a print adds, printed to a file), against the three reads
// it needs by themselves.
//
// Goals: F5 to closed at most 1.2x saveSale alone (the window adds no
// round trip); the receipt built at most 2x its bare retrieves
// (BM_Receipt30BuiltVsReads, wall_x and cpu_x).
//
// Needs a server: TARVO_BENCH_PG="host=… port=… user=…" (scripts/start-postgres
// prints one). Without it the cases are skipped with a message.

#include "business/till/till_settings.h"
#include "client/globals.h"
#include "pos/checkout/shop_receipt.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/service/shop_data_service.h"
#include "runtime/ui/application.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"

#include "bench/bench_ab.h"
#include "bench/bench_db.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSaleLines = 30;

bool ready = false;
QString storedSale; // a stored 30-line sale for the receipt cases

void fill(rt::DataStore& g)
{
    g.reset();
    for (int i = 1; i <= kSaleLines; ++i) {
        const int r = g.insertRow(0);
        g.setItem(r, "productid", QStringLiteral("P%1").arg(i));
        g.setItem(r, "productname", QStringLiteral("商品%1").arg(i));
        g.setItem(r, "amount", rt::Decimal(1));
        g.setItem(r, "price", *rt::Decimal::parse(u"2.5"));
        g.setItem(r, "storeprice", *rt::Decimal::parse(u"2.5"));
        g.setItem(r, "inprice", *rt::Decimal::parse(u"1.5"));
        g.setItem(r, "billmoney", *rt::Decimal::parse(u"2.5"));
        for (const char* c : {"ys", "size", "ph"})
            g.setItem(r, c, QString());
    }
}

// A chain's database with shop "1": the sale's 30 products with stock, the
// receipt template named in the till settings.
bool setUp()
{
    if (qEnvironmentVariableIsEmpty("TARVO_BENCH_PG"))
        return false;
    const rt::DataSource s =
        benchdb::benchServer(QStringLiteral("bench_checkout_%1").arg(QCoreApplication::applicationPid()));
    QString error;
    if (!rt::createServerDatabase(s, rt::databaseScripts(benchdb::sourceDb(), false, true), &error, nullptr, true))
        return false;
    rt::Transaction& t = rt::sqlca();
    if (t.connect(QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
                      .arg(s.host, s.port, s.database, s.user))
        != 0)
        return false;
    QFile layout(benchdb::sourceDb() + QStringLiteral("/../pos/checkout/layouts/dw_pos_bill.dwo"));
    if (!layout.open(QIODevice::ReadOnly))
        return false;
    t.execute(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', '')"));
    t.execute(QStringLiteral("INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) "
                             "SELECT i, '1', '门店', 'P' || i, '商品' || i, '', '', '', 1.5, 2.5, 1000000 "
                             "FROM generate_series(1, ?) i"),
              {kSaleLines});
    t.execute(QStringLiteral("INSERT INTO T_Bill_Style (IID, RegID, ReportDw, StyleName, BillType, DwSyntax, Row) "
                             "VALUES (9001, '1', '收银小票', '收银小票', '1', ?, '0')"),
              {QString::fromUtf8(layout.readAll())});
    t.execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    if (t.commit() != 0)
        return false;
    gv_regid = 1;
    gs_username = QStringLiteral("收银员");
    gs_userid = QStringLiteral("admin");
    rt::DataStore& set = bizcore::TillSettings::store();
    bizcore::TillSettings::setValue(set, QStringLiteral("modelname"), QStringLiteral("收银小票"));
    bizcore::TillSettings::setValue(set, QStringLiteral("printer"), QStringLiteral("PDF"));
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_pos_det"));
    fill(lines);
    pos::Sale sale;
    sale.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sale.ck = QStringLiteral("门店");
    sale.zje = sale.pay.zje = sale.pay.yfje = sale.pay.payxj = rt::Decimal(75);
    sale.lines = &lines;
    sale.now = QDateTime::currentDateTime();
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(sale);
    storedSale = o.billNo;
    return o.ok;
}

void BM_CheckoutF5(benchmark::State& state)
{
    if (!ready) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::DataWindow grid;
    grid.setDataObject(QStringLiteral("dw_pos_det"));
    for (auto _ : state) {
        state.PauseTiming();
        fill(grid.dataStore());
        auto* w = new pos::w_pos_pay;
        w->st_data.ck = QStringLiteral("门店");
        w->st_data.yyy = QStringLiteral("营业员");
        w->st_data.dw_det = &grid;
        w->st_data.zje = rt::Decimal(75);
        w->st_zje->setText(QStringLiteral("75.00"));
        w->st_yfje->setText(QStringLiteral("75.00"));
        w->em_xj->setText(QStringLiteral("100"));
        w->cbx_print->setChecked(false);
        state.ResumeTiming();
        w->ue_save();
        state.PauseTiming();
        if (w->is_save != QLatin1String("1"))
            state.SkipWithError("the sale was not stored");
        delete w;
        state.ResumeTiming();
    }
}

void BM_SaveSaleAlone(benchmark::State& state)
{
    if (!ready) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_pos_det"));
    for (auto _ : state) {
        state.PauseTiming();
        fill(lines);
        pos::Sale s;
        s.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        s.ck = QStringLiteral("门店");
        s.yyy = QStringLiteral("营业员");
        s.zje = s.pay.zje = s.pay.yfje = rt::Decimal(75);
        s.pay.payxj = rt::Decimal(100);
        s.pay.zl = rt::Decimal(25);
        s.lines = &lines;
        s.now = QDateTime::currentDateTime();
        state.ResumeTiming();
        if (!pos::ShopDataService().saveSale(s).ok)
            state.SkipWithError("the sale was not stored");
    }
}

void BM_Receipt30(benchmark::State& state)
{
    if (!ready) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    const QString pdf = benchdb::freshFile(QStringLiteral("receipt.pdf"));
    rt::DataStore print, pay, member;
    for (auto _ : state) {
        rt::PrintFileScope toFile(pdf);
        if (pos::printShopReceipt(storedSale, print, pay, member, false).lines != kSaleLines)
            state.SkipWithError("the receipt was not built");
    }
}

// The receipt built without its output (the sale read, the template read
// and chosen, built and filled, the lines in order and the texts written),
// against the three reads of the sale it needs by themselves; each round
// builds kRounds receipts. The template is read for every receipt, its text
// parsed once while it stays the same.
constexpr int kRounds = 20;

void BM_Receipt30BuiltVsReads(benchmark::State& state)
{
    if (!ready) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::DataStore print, pay, member;
    benchab::Side built;
    built.round = [&]() -> QString {
        for (int i = 0; i < kRounds; ++i) {
            const pos::ShopReceipt r = pos::shopReceipt(storedSale, pay, member, false);
            int rows = 0, isShowSort = 0;
            if (!r.ok
                || !bizcore::PrintPipeline::loadTemplate(r.request, r.request.templateId, print, &rows, &isShowSort))
                return QStringLiteral("the receipt was not built");
            bizcore::PrintPipeline::fillLines(print, r.request.filler, rows, isShowSort, r.request.sortColumn,
                                              r.request.lineKey);
            r.request.prepare(print);
            if (print.rowCount() != kSaleLines)
                return QStringLiteral("the receipt was not built");
        }
        return {};
    };
    const pos::ShopDataService shop;
    benchab::Side reads;
    reads.round = [&]() -> QString {
        for (int i = 0; i < kRounds; ++i) {
            const pos::Rows a = shop.salePayment(storedSale);
            const pos::Rows b = shop.sale(storedSale);
            const pos::Rows c = shop.saleLines(storedSale);
            if (c.count() != kSaleLines || !a.found() || !b.found())
                return QStringLiteral("the sale's rows were not read");
        }
        return {};
    };
    benchab::compare(state, "BM_Receipt30BuiltVsReads", built, reads);
}

} // namespace

BENCHMARK(BM_CheckoutF5)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveSaleAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Receipt30)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Receipt30BuiltVsReads)->Apply(benchab::pairs);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::Application app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* lib : {"delivo", "frame", "brix_public", "bizcore", "pos"})
        rt::loadLibrary(QString::fromLatin1(lib), bin);
    gv_lang = QStringLiteral("1");
    ready = setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
