// The networked till's sale through the shop data service on a chain's
// server database, against the same rows written by bare libpq in one
// transaction under the same shop lock (the shop's row of T_ShopLogin).
//
// Goals: a 30-line sale through saveSale (number within the shop, head,
// lines, payment row, stock of each line's address, customer totals, one
// unit of work) takes at most 1.5x the bare work; the session's product
// cache of the shop's 50,000 products (of 100,000 in two shops) fills in at
// most 1.5x retrieving the same rows by bare libpq.
//
// Needs a server: TARVO_BENCH_PG="host=… port=… user=…" (scripts/start-postgres
// prints one). Without it the cases are skipped with a message.

#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_db.h"
#include "bench/bench_same_rows.h"

#include <QCoreApplication>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace {

constexpr int kSaleLines = 30;
constexpr int kProducts = 50000;

bool haveServer() { return !qEnvironmentVariableIsEmpty("TARVO_BENCH_PG"); }

rt::DataSource server()
{
    return benchdb::benchServer(QStringLiteral("bench_shop_%1").arg(QCoreApplication::applicationPid()));
}

bool loadLibraries()
{
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore"})
        if (!rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded)
            return false;
    return true;
}

// A chain's database with shop "1": 30 products, each with stock in its store.
QString serverParm()
{
    static const QString parm = [] {
        const rt::DataSource s = server();
        QString error;
        if (!loadLibraries()
            || !rt::createServerDatabase(s, rt::databaseScripts(benchdb::sourceDb(), false, true), &error, nullptr,
                                         true))
            return QString();
        const QString p = QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
                              .arg(s.host, s.port, s.database, s.user);
        rt::Transaction& t = rt::sqlca();
        t.connect(p);
        t.execute(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', '')"));
        t.execute(QStringLiteral("INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Unit, InPrice, Price) "
                                 "SELECT i, '1', 'P' || i, '商品' || i, '个', 1.5, 2.5 FROM generate_series(1, ?) i"),
                  {kSaleLines});
        t.execute(QStringLiteral("INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, "
                                 "Amount) SELECT i, '1', '门店', 'P' || i, '商品' || i, '', '', '', 1.5, 2.5, "
                                 "1000000 FROM generate_series(1, ?) i"),
                  {kSaleLines});
        // The shop's products beyond the sale's, and as many of another shop.
        for (const char* shop : {"1", "2"})
            t.execute(QStringLiteral("INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Spell, GG, Unit, "
                                     "InPrice, Price) SELECT ? + i, ?, 'Q' || i, '商品' || i, 'sp' || i, "
                                     "(i % 90) || 'mm', '个', 1.5, 2.5 FROM generate_series(1, ?) i"),
                      {shop[0] == '1' ? 100000 : 200000, QString::fromLatin1(shop),
                       shop[0] == '1' ? kProducts - kSaleLines : kProducts});
        t.commit();
        return p;
    }();
    return parm;
}

std::unique_ptr<rt::DataStore> saleLines()
{
    auto g = std::make_unique<rt::DataStore>();
    g->setDataObject(QStringLiteral("dw_pos_det"));
    for (int i = 1; i <= kSaleLines; ++i) {
        const int r = g->insertRow(0);
        g->setItem(r, "productid", QStringLiteral("P%1").arg(i));
        g->setItem(r, "productname", QStringLiteral("商品%1").arg(i));
        g->setItem(r, "amount", rt::Decimal(1));
        g->setItem(r, "price", *rt::Decimal::parse(u"2.5"));
        g->setItem(r, "storeprice", *rt::Decimal::parse(u"2.5"));
        g->setItem(r, "inprice", *rt::Decimal::parse(u"1.5"));
        g->setItem(r, "billmoney", *rt::Decimal::parse(u"2.5"));
        g->setItem(r, "ys", QString());
        g->setItem(r, "size", QString());
        g->setItem(r, "ph", QString());
    }
    return g;
}

pos::Sale sale(rt::DataStore& lines)
{
    pos::Sale s;
    s.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.ck = QStringLiteral("门店");
    s.yyy = QStringLiteral("营业员");
    s.zje = s.pay.zje = s.pay.yfje = s.pay.payxj = *rt::Decimal::parse(u"75");
    s.lines = &lines;
    s.now = QDateTime::currentDateTime();
    return s;
}

bool connectShop()
{
    if (!haveServer() || serverParm().isEmpty())
        return false;
    gv_regid = 1;
    gs_username = QStringLiteral("收银员");
    return rt::sqlca().isConnected() || rt::sqlca().connect(serverParm()) == 0;
}

void BM_SaleThroughService(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    auto lines = saleLines();
    const pos::ShopDataService service;
    for (auto _ : state) {
        const pos::SaleOutcome o = service.saveSale(sale(*lines));
        if (!o.ok) {
            state.SkipWithError(o.message.toUtf8().constData());
            return;
        }
    }
}

std::string text(const rt::Value& v)
{
    if (v.type() == rt::Type::DateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
    return v.toString().toStdString();
}

// The rows of one sale the service stored, written again by bare libpq: the
// shop's lock, the shop's largest number, head, lines and payment row one
// statement each, each line's stock row moved, one commit.
void BM_SaleBareLibpq(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    auto lines = saleLines();
    const pos::SaleOutcome one = pos::ShopDataService().saveSale(sale(*lines));
    const QList<benchdb::SavedTable> saved =
        benchdb::savedRows(rt::sqlca(), {"T_Bill", "T_BillDetail", "T_BillOutPay"}, one.billNo);
    if (!one.ok || saved.size() != 3) {
        state.SkipWithError("the sale to write again was not stored");
        return;
    }
    PGconn* c = PQconnectdb(rt::serverConnectionInfo(server()).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        state.SkipWithError("no connection");
        return;
    }
    std::vector<std::string> inserts;
    for (const benchdb::SavedTable& t : saved) {
        int n = 0;
        inserts.push_back(rt::sqlengine::pg::adaptStatement(t.insertSql, &n, nullptr).toStdString());
    }
    static qint64 key = 100000000;
    static int number = 0;
    for (auto _ : state) {
        PQclear(PQexec(c, "BEGIN; SELECT 1 FROM T_ShopLogin WHERE RegID = '1' FOR UPDATE"));
        PQclear(PQexec(c, "SELECT MAX(BillNO) FROM T_Bill WHERE RegID = '1' AND NDate >= CURRENT_DATE"));
        const std::string billNo = "B" + std::to_string(++number);
        for (qsizetype t = 0; t < saved.size(); ++t) {
            const benchdb::SavedTable& table = saved.at(t);
            const qsizetype iidAt = benchdb::columnAt(table.columns, QStringLiteral("IID"));
            const qsizetype noAt = benchdb::columnAt(table.columns, QStringLiteral("BillNO"));
            const qsizetype keyAt = benchdb::columnAt(table.columns, QStringLiteral("SaveKey"));
            for (const QList<rt::Value>& row : table.rows) {
                std::vector<std::string> values;
                for (qsizetype i = 0; i < row.size(); ++i)
                    values.push_back(i == iidAt       ? std::to_string(++key)
                                         : i == noAt  ? billNo
                                         : i == keyAt ? billNo
                                                      : text(row.at(i)));
                std::vector<const char*> p;
                for (qsizetype i = 0; i < row.size(); ++i)
                    p.push_back(row.at(i).isNull() ? nullptr : values[size_t(i)].c_str());
                PQclear(
                    PQexecParams(c, inserts[size_t(t)].c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0));
            }
        }
        for (int i = 1; i <= kSaleLines; ++i) {
            const std::string id = std::to_string(i);
            const char* v[] = {id.c_str()};
            PQclear(PQexecParams(c, "UPDATE T_Store SET Amount = Amount - 1 WHERE IID = $1 AND RegID = '1'", 1, nullptr,
                                 v, nullptr, nullptr, 0));
        }
        PQclear(PQexec(c, "COMMIT"));
    }
    PQfinish(c);
}

void BM_SessionProducts(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    for (auto _ : state) {
        QString why;
        if (!pos::ShopSession::loadProducts(&why) || gds_product->rowCount() != kProducts) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}

// The same rows of the same statement, each value taken out as text.
void BM_ProductsBareLibpq(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::DataStore layout;
    layout.setDataObject(QStringLiteral("dw_product_find"));
    QString sql = layout.getSQLSelect();
    sql.insert(sql.lastIndexOf(QStringLiteral(" ORDER BY "), -1, Qt::CaseInsensitive),
               QStringLiteral(" WHERE t_product.RegID = ?"));
    int n = 0;
    const QByteArray text = rt::sqlengine::pg::adaptStatement(sql, &n, nullptr);
    PGconn* c = PQconnectdb(rt::serverConnectionInfo(server()).toUtf8().constData());
    const char* shop[] = {"1"};
    for (auto _ : state) {
        PGresult* r = PQexecParams(c, text.constData(), 1, nullptr, shop, nullptr, nullptr, 0);
        std::string value;
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < PQnfields(r); ++col)
                value.assign(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
        if (PQntuples(r) != kProducts)
            state.SkipWithError(PQerrorMessage(c));
        PQclear(r);
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
    PQfinish(c);
}

} // namespace

BENCHMARK(BM_SaleThroughService)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaleBareLibpq)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SessionProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsBareLibpq)->Unit(benchmark::kMillisecond);
