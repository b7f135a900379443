// The chain shop's till against the bare work it rests on, on a chain's
// database file with shop "1" (50,000 products with a stock row each,
// 100,000 members) and as many rows of shop "2".
//
// Goals:
// - a scan (Enter on a barcode in the entry field to the line drawn) takes
//   at most 5 ms (median of 300: BM_ShopScanToLine's ms) with 50,000
//   products loaded, in the till of the session the client's own start-up
//   opens: the barcode and size lookups answer from memory, the new line's
//   stock row from the database;
// - opening that session takes at most 1.5x its statements run bare through
//   SQLite's own API (BM_OpenSessionVsBareReads, pairs of bench_ab.h);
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
#include "runtime/core/files.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>
#include <QKeyEvent>

#include "bench/bench_ab.h"
#include "bench/bench_db.h"

#include <sqlite3.h>

#include <chrono>
#include <vector>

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

// Connected as the client is after its login: the shop key read from the
// program folder's settings and the shop's session opened by the start-up's
// own call, not filled here.
bool connectShop()
{
    if (!rt::sqlca().isConnected() && rt::sqlca().connect(database()) != 0)
        return false;
    startup::readCompany();
    return gv_regid == 1 && startup::openShopSession();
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

// Enter on a product's barcode in the entry field until its line is drawn,
// in the till the client opens on the session it opened: "ms" is the median
// of 300 scans.
void BM_ShopScanToLine(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    auto* w = rt::open(QStringLiteral("pos::w_bill_pos")).as<pos::w_bill_pos>();
    if (!w) {
        state.SkipWithError("no till");
        return;
    }
    int i = 0;
    std::vector<double> each;
    for (auto _ : state) {
        each.clear();
        for (int n = 0; n < 300; ++n) {
            if (w->dw_det->rowCount() > 200)
                w->ue_scqbsp();
            w->sle_tm->setText(QStringLiteral("69") + QString::number(++i % kProducts + 1).rightJustified(8, u'0'));
            const int before = w->dw_det->rowCount();
            const auto start = std::chrono::steady_clock::now();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w->sle_tm, &enter);
            w->dw_det->repaint();
            each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (w->dw_det->rowCount() != before + 1) {
                state.SkipWithError("the scan drew no line");
                break;
            }
        }
        state.SetIterationTime(benchab::median(each) / 1000);
    }
    state.counters["ms"] = benchab::median(each);
    rt::close(w);
}

// A: the shop's session as the client opens it after a login (salesmen,
// dictionary, the user's stores, products, sizes, column settings); B: the
// same statements run bare through SQLite's own API on the same connection,
// every column of every row read.
void BM_OpenSessionVsBareReads(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("no shop");
        return;
    }
    auto* db = static_cast<sqlite3*>(rt::sqlca().nativeHandle());
    rt::DataStore layout;
    layout.setDataObject(QStringLiteral("dw_product_find"));
    QString products = layout.getSQLSelect();
    const qsizetype order = products.lastIndexOf(QStringLiteral(" ORDER BY "), -1, Qt::CaseInsensitive);
    products.insert(order < 0 ? products.size() : order, QStringLiteral(" WHERE t_product.RegID = ?"));
    const QList<std::pair<QString, QStringList>> reads{
        {QStringLiteral("SELECT IID, Ck, Code, Name, Spell, Tel FROM T_SaleMan WHERE 1 = 1 AND RegID = ? ORDER BY Code"),
         {QStringLiteral("1")}},
        {QStringLiteral("SELECT Code, Name, DictType, DictName FROM T_Sys_Dict WHERE 1 = 1 AND RegID = ? ORDER BY Code"),
         {QStringLiteral("1")}},
        {QStringLiteral("SELECT Ck FROM T_UserStore WHERE LoginID = ? AND RegID = ? ORDER BY IID"),
         {gs_userid, QStringLiteral("1")}},
        {products, {QStringLiteral("1")}},
        {QStringLiteral("SELECT ProductID, ProductName, Ys, Size, TM, SortID FROM T_Product_Size WHERE 1 = 1 AND "
                        "RegID = ? ORDER BY ProductID, SortID"),
         {QStringLiteral("1")}},
        {QStringLiteral("SELECT IID, ColName, CnName, ColLen, ColType, Bt, ShowFormat, DictName, Attribute, SortID, "
                        "TableFlag, Exp, ColDefault, EditType FROM T_Bill_Col WHERE TableFlag = ? AND RegID = ? "
                        "ORDER BY SortID, IID"),
         {QStringLiteral("1"), QStringLiteral("0")}},
        {QStringLiteral("SELECT IID, ColName, CnName, ColLen, ColType, Bt, ShowFormat, DictName, Attribute, SortID, "
                        "TableFlag, Exp, ColDefault, EditType FROM T_Bill_Col WHERE TableFlag = ? AND RegID = ? "
                        "ORDER BY SortID, IID"),
         {QStringLiteral("2"), QStringLiteral("0")}},
    };
    benchab::Side session;
    session.round = [] {
        return startup::openShopSession() && gds_product && gds_product->rowCount() == kProducts
            ? QString()
            : QStringLiteral("the session was not opened");
    };
    benchab::Side bare;
    bare.round = [db, &reads]() -> QString {
        long long rows = 0;
        for (const auto& [sql, params] : reads) {
            sqlite3_stmt* st = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
                return QString::fromUtf8(sqlite3_errmsg(db));
            for (int i = 0; i < params.size(); ++i) {
                const QByteArray v = params.at(i).toUtf8();
                sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                        break;
                    case SQLITE_FLOAT:
                        benchmark::DoNotOptimize(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        benchmark::DoNotOptimize(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
                    }
            }
            sqlite3_finalize(st);
        }
        return rows >= kProducts ? QString() : QStringLiteral("the bare reads found no products");
    };
    benchab::compare(state, "BM_OpenSessionVsBareReads", session, bare);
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
BENCHMARK(BM_ShopScanToLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSessionVsBareReads)->Apply(benchab::pairs);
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
    // The program folder's settings name the shop, as a shop's client has them.
    QFile ini(gs_path + QStringLiteral("/System.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Server]\r\nRegID=1\r\n") < 0)
        return 1;
    ini.close();
    rt::changeDirectory(gs_path);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
