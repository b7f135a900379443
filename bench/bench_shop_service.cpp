// The networked till's sale through the shop data service on a chain's
// server database, against the same rows written by bare libpq in one
// transaction under the same shop lock (the shop's row of T_ShopLogin).
//
// Goals: a 30-line sale through saveSale (number within the shop, head,
// lines, payment row, stock of each line's address, customer totals, one
// unit of work) takes at most 1.5x the bare work, and no more than 1.2x with
// 1,000,000 lines stored in each of two shops than with 10,000 (the
// argument: stored lines a shop); the session's product cache of the shop's
// 50,000 products (of 100,000 in two shops) fills in at most 1.5x
// retrieving the same rows by bare libpq. Everything runs as shop 1's own
// login, row-level security on.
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

#include "bench/bench_ab.h"
#include "bench/bench_chain.h"
#include "bench/bench_db.h"
#include "bench/bench_same_rows.h"

#include <QCoreApplication>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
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

// A chain's database of shops 1 and 2 with the sale's 30 products in stock
// and 50,000 products each; what shop 1's login connects with.
QString serverParm()
{
    static const QString parm = [] {
        const rt::DataSource s = server();
        QString error;
        if (!loadLibraries() || !benchchain::makeChain(s, 2, kSaleLines, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return QString();
        }
        rt::Transaction t;
        t.connect(benchchain::parm(benchchain::asOwner(s)));
        const bool ok = t.execute(QStringLiteral("INSERT INTO T_Product (RegID, ProductID, ProductName, Spell, GG, "
                                                 "Unit, InPrice, Price) SELECT CAST(s AS TEXT), 'Q' || i, '商品' || i, "
                                                 "'sp' || i, (i % 90) || 'mm', '个', 1.5, 2.5 FROM generate_series(1, "
                                                 "2) s, generate_series(1, ?) i"),
                                  {kProducts - kSaleLines})
                == 0
            && t.commit() == 0;
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(t.sqlErrText()));
            return QString();
        }
        return benchchain::parm(benchchain::asShop(s, 1));
    }();
    return parm;
}

// Walk-ins' 30-line sales of earlier days stored in each of the two shops
// until each holds lines; the new ones get keys of the chain's sequences.
// False with the server's text on stderr.
bool storedLines(qint64 lines)
{
    static qint64 heads = 0; // each shop's so far
    const qint64 wanted = (lines + kSaleLines - 1) / kSaleLines;
    if (wanted <= heads)
        return true;
    rt::Transaction t;
    t.connect(benchchain::parm(benchchain::asOwner(server())));
    // A day of 1,000 numbers after another from 2020-01-01.
    const QString day = QStringLiteral("(DATE '2020-01-01' + CAST(h / 1000 AS INTEGER))");
    const QString number =
        QStringLiteral("to_char(%1, 'YYYYMMDD') || lpad(CAST(h % 1000 + 1 AS TEXT), 4, '0')").arg(day);
    const QString keys = QStringLiteral("(SELECT rt_next_key(?, CAST(? AS BIGINT)) AS first) k, "
                                        "generate_series(CAST(? AS BIGINT), CAST(? AS BIGINT)) h");
    bool ok = true;
    // A shop and 2,000 sales at a time: each statement well within the
    // server's time-out.
    for (qint64 from = heads + 1; ok && from <= wanted; from += 2000)
        for (const QString& shop : {QStringLiteral("1"), QStringLiteral("2")}) {
            const qint64 to = std::min(wanted, from + 1999);
            auto key = [&](qint64 per) { return QStringLiteral("k.first + (h - %1) * %2").arg(from).arg(per); };
            ok = ok
                && t.execute(
                       QStringLiteral("INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, NYear, NMonth, NDate, "
                                      "BillDate, CustID, CustName, Ck, BillMoney, PayMoney, YfMoney, IsPos) SELECT "
                                      "%1, ?, %2, %2, 2020, 1, %3, %3, '0', '零售', '门店', 75, 75, 75, 1 FROM %4")
                           .arg(key(1), number, day, keys),
                       {shop, QStringLiteral("T_Bill"), to - from + 1, from, to})
                    == 0
                && t.execute(
                       QStringLiteral("INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, CustID, CustName, Ck, "
                                      "ProductID, ProductName, Amount, Price, InPrice, BillMoney, Ys, Size, Ph, "
                                      "SortID) SELECT %1 + l - 1, ?, %2, %3, '0', '零售', '门店', 'P' || l, "
                                      "'商品' || l, 1, 2.5, 1.5, 2.5, '', '', '', l FROM %4, generate_series(1, %5) l")
                           .arg(key(kSaleLines), number, day, keys)
                           .arg(kSaleLines),
                       {shop, QStringLiteral("T_BillDetail"), (to - from + 1) * kSaleLines, from, to})
                    == 0
                && t.execute(
                       QStringLiteral("INSERT INTO T_BillOutPay (IID, RegID, BillNO, PayBillNO, NDate, BillDate, "
                                      "CustID, CustName, Ck, PayMoney, Xj, PayXj, Zje, Yfje, PayFlag) SELECT %1, ?, "
                                      "%2, %2, %3, %3, '0', '零售', '门店', 75, 75, 75, 75, 75, 0 FROM %4")
                           .arg(key(1), number, day, keys),
                       {shop, QStringLiteral("T_BillOutPay"), to - from + 1, from, to})
                    == 0;
        }
    ok = ok && t.commit() == 0
        && t.executeScript(QStringLiteral("ANALYZE T_Bill; ANALYZE T_BillDetail; ANALYZE T_BillOutPay")) == 0;
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(t.sqlErrText()));
        return false;
    }
    heads = wanted;
    return true;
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
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("收银员");
    return rt::sqlca().isConnected() || rt::sqlca().connect(serverParm()) == 0;
}

// What bare libpq connects with as shop 1's login.
QByteArray shopInfo() { return rt::serverConnectionInfo(benchchain::asShop(server(), 1)).toUtf8(); }

// The shop's stored lines for the argument's run, as a counter.
bool withStoredLines(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return false;
    }
    if (!storedLines(state.range(0))) {
        state.SkipWithError("the stored lines were not made");
        return false;
    }
    QList<rt::Value> n;
    rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_BillDetail"), {}, n);
    rt::sqlca().commit();
    state.counters["stored_lines"] = double(n.value(0).toLong());
    return true;
}

void BM_SaleThroughService(benchmark::State& state)
{
    if (!withStoredLines(state))
        return;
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
    if (!withStoredLines(state))
        return;
    auto lines = saleLines();
    const pos::SaleOutcome one = pos::ShopDataService().saveSale(sale(*lines));
    const QList<benchdb::SavedTable> saved =
        benchdb::savedRows(rt::sqlca(), {"T_Bill", "T_BillDetail", "T_BillOutPay"}, one.billNo);
    if (!one.ok || saved.size() != 3) {
        state.SkipWithError("the sale to write again was not stored");
        return;
    }
    PGconn* c = PQconnectdb(shopInfo().constData());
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
            const std::string id = "P" + std::to_string(i);
            const char* v[] = {id.c_str()};
            PQclear(
                PQexecParams(c,
                             "UPDATE T_Store SET Amount = Amount - 1 WHERE RegID = '1' AND Ck = '门店' AND PID = $1 "
                             "AND Ys = '' AND Size = '' AND Ph = ''",
                             1, nullptr, v, nullptr, nullptr, 0));
        }
        PQclear(PQexec(c, "COMMIT"));
    }
    PQfinish(c);
}

// A: the session's product cache filled through the layout's own statement;
// B: the same rows of the same statement by bare libpq, each value taken
// out as text.
void BM_SessionProductsVsBare(benchmark::State& state)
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
    PGconn* c = PQconnectdb(shopInfo().constData());
    benchab::Side cache;
    cache.round = [] {
        QString why;
        if (!pos::ShopSession::loadProducts(&why))
            return why;
        return gds_product->rowCount() == kProducts ? QString() : QStringLiteral("products missing");
    };
    benchab::Side bare;
    bare.round = [&] {
        const char* shop[] = {"1"};
        PGresult* r = PQexecParams(c, text.constData(), 1, nullptr, shop, nullptr, nullptr, 0);
        std::string value;
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < PQnfields(r); ++col)
                value.assign(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
        const bool all = PQntuples(r) == kProducts;
        PQclear(r);
        return all ? QString() : QString::fromUtf8(PQerrorMessage(c));
    };
    benchab::compare(state, "BM_SessionProductsVsBare", cache, bare);
    PQfinish(c);
}

} // namespace

// The stored lines only grow: each size's pair runs before the next size is made.
BENCHMARK(BM_SaleThroughService)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(10000);
BENCHMARK(BM_SaleBareLibpq)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(10000);
BENCHMARK(BM_SaleThroughService)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(1000000);
BENCHMARK(BM_SaleBareLibpq)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(1000000);
BENCHMARK(BM_SessionProductsVsBare)->Apply(benchab::pairs);
