// The chain shop's till against the bare work it rests on, on a chain's
// database file with shop "1" (50,000 products with a stock row each,
// 100,000 members) and as many rows of shop "2".
//
// Goals:
// - a scan (Enter on a barcode in the entry field to the line drawn) takes
//   at most 5 ms (median) with 50,000 products loaded: the barcode and size
//   lookups answer from memory, the new line's stock row from the database;
// - opening the till takes at most 2x retrieving the shop's stock and
//   products bare;
// - the member lookup by phone among 100,000 customers (the card field's
//   Enter to the strip filled) takes at most 2x the bare member query of
//   the card field (card number or phone beginning with the text, name or
//   pinyin containing it). BM_BareMemberByPhone is the least any lookup
//   costs: one indexed statement, no window.

#include "business/till/member_account.h"
#include "client/globals.h"
#include "client/startup.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>
#include <QKeyEvent>

#include "bench/bench_db.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 50000;
constexpr int kMembers = 100000;

QString database()
{
    static const QString file = [] {
        const QString keep = qEnvironmentVariable("TARVO_BENCH_DIR");
        const QString f = (keep.isEmpty() ? benchdb::folder().path() : keep) + QStringLiteral("/till-shop.db");
        QFile::remove(f);
        rt::createDatabase(f, rt::databaseScripts(benchdb::sourceDb(), false, true), nullptr, true);
        rt::Transaction t;
        t.connect(f);
        const QString rec =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
        t.execute(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', ''), ('2', '')"));
        for (const char* shop : {"1", "2"}) {
            const QString reg = QString::fromLatin1(shop);
            const int base = shop[0] == '1' ? 0 : 1000000;
            t.execute(rec
                          + QStringLiteral("INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Spell, TM, GG, "
                                           "Unit, InPrice, Price, Jffs, Jf) SELECT ? + i, ?, printf('%05d', i), "
                                           "'商品' || i, 'sp' || i, '69' || printf('%08d', i), (i % 90) || 'mm', "
                                           "'个', 1.5, 2.5, 1, 1 FROM n"),
                      {kProducts, base, reg});
            t.execute(rec
                          + QStringLiteral("INSERT INTO T_Store (IID, RegID, Ck, PID, PName, ProductType, Ys, Size, "
                                           "Ph, InPrice, Price, Amount) SELECT ? + i, ?, '门店', printf('%05d', i), "
                                           "'商品' || i, '百货', '', '', '', 1.5, 2.5, 1000 FROM n"),
                      {kProducts, base, reg});
            t.execute(rec
                          + QStringLiteral("INSERT INTO T_Customer (IID, RegID, CustID, CustName, Spell, Tel, Jf, "
                                           "CardMoney, Zk) SELECT ? + i, ?, 'V' || printf('%06d', i), '会员' || i, "
                                           "'hy' || i, '139' || printf('%08d', i), 10, 100, 1 FROM n"),
                      {kMembers, base, reg});
            t.execute(QStringLiteral("INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                                     "('00990009', ?, '0099', '仓库', '0009', '门店')"),
                      {reg});
        }
        t.commit();
        t.disconnect();
        benchdb::writtenThrough(f);
        return f;
    }();
    return file;
}

bool connectShop()
{
    gv_regid = 1;
    if (!rt::sqlca().isConnected() && rt::sqlca().connect(database()) != 0)
        return false;
    startup::makeCaches();
    return pos::ShopSession::open();
}

// The shop's stock and products, retrieved bare: what the opening reads.
void BM_BareStockAndProducts(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    for (auto _ : state) {
        rt::RowSet stock;
        rt::sqlca().select(QStringLiteral("SELECT IID, Ck, PID, PName, Spell, GG, Ys, Size, Unit, ProductType, Ph, "
                                          "InPrice, Price, PrePrice, Amount FROM T_Store WHERE RegID = ?"),
                           {QStringLiteral("1")}, stock);
        rt::DataStore products;
        products.setDataObject(QStringLiteral("dw_product_find"));
        products.setTransObject(rt::sqlca());
        products.setSQLSelect(QStringLiteral("SELECT 0 AS CheckIT, '' AS Ph, 0 AS Amount, * FROM T_Product WHERE "
                                             "RegID = ?"),
                              {QStringLiteral("1")});
        benchmark::DoNotOptimize(products.retrieve());
        benchmark::DoNotOptimize(stock.rowCount());
    }
}

void BM_OpenTill(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    for (auto _ : state) {
        auto* w = rt::open(QStringLiteral("pos::w_bill_pos")).as<pos::w_bill_pos>();
        state.PauseTiming();
        if (!w)
            state.SkipWithError("no till");
        else
            rt::close(w);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Enter on a product's barcode in the entry field until its line is drawn.
void BM_ScanToLine(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    auto* w = rt::open(QStringLiteral("pos::w_bill_pos")).as<pos::w_bill_pos>();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (w->dw_det->rowCount() > 200)
            w->ue_scqbsp();
        w->sle_tm->setText(QStringLiteral("69") + QString::number(++i % kProducts + 1).rightJustified(8, u'0'));
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->sle_tm, &enter);
        w->dw_det->repaint();
    }
    rt::close(w);
}

// The member of a phone number, queried bare.
void BM_BareMemberByPhone(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        QList<rt::Value> row;
        rt::sqlca().selectInto(
            QStringLiteral("SELECT CustID, CustName, Tel, Address, Birthday, CustLevel, Zk, "
                           "CardMoney, Jf FROM T_Customer WHERE Tel = ? AND RegID = ?"),
            {QStringLiteral("139") + QString::number(++i % kMembers + 1).rightJustified(8, u'0'), QStringLiteral("1")},
            row);
        benchmark::DoNotOptimize(row.size());
    }
}

// The card field's member query, bare.
void BM_BareMemberSearch(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const QString typed = QStringLiteral("139") + QString::number(++i % kMembers + 1).rightJustified(8, u'0');
        rt::RowSet rows;
        rt::sqlca().select(QStringLiteral("SELECT CustID, CustName, Tel, Address, Birthday, CustLevel, Zk, CardMoney, "
                                          "Jf FROM T_Customer WHERE RegID = ? AND (CustID LIKE ? OR CustName LIKE ? "
                                          "OR LOWER(Spell) LIKE ? OR Tel LIKE ?)"),
                           {QStringLiteral("1"), typed + u'%', u'%' + typed + u'%', u'%' + typed + u'%', typed + u'%'},
                           rows);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

// The card field's Enter on a phone number until the strip shows the member.
void BM_MemberByPhone(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    auto* w = rt::open(QStringLiteral("pos::w_bill_pos")).as<pos::w_bill_pos>();
    // A sale without lines: a member read recomputes every line of the sale.
    w->ue_scqbsp();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->sle_card->setText(QStringLiteral("139") + QString::number(++i % kMembers + 1).rightJustified(8, u'0'));
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->sle_card, &enter);
        if (w->st_card->text().isEmpty())
            state.SkipWithError("no member");
    }
    rt::close(w);
}

BENCHMARK(BM_BareStockAndProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareMemberByPhone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMemberSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberByPhone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore", "pos"})
        rt::loadLibrary(QString::fromLatin1(name), QCoreApplication::applicationDirPath());
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("bench");
    gv_lang = QStringLiteral("1");
    gs_path = benchdb::folder().path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
