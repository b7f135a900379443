// The load run of a chain's server: tills in shops, each a process with a
// connection of its own, selling 30-line sales through the shop data
// service for a while; then as many bare libpq clients writing the same
// rows under the same per-shop row lock, their keys taken as the service
// takes them (one rt_next_key call per table a sale writes). Prints sales per second, the 50th
// and 99th percentile of a save, and checks that every sale is stored once
// (no number twice in a shop) and each shop's stock equals its sales. One
// more shop's login, as a modified client, takes a million keys of each
// table of a sale at a time without end beside both runs.
//
//   TARVO_BENCH_PG="host=… port=… user=… [password=…] [sslmode=… [sslrootcert=…]]" \
//     bench_shop_load [tills [shops [seconds]]]
//
// Defaults: 50 tills in 10 shops for 60 s. Goal: the service's sales per
// second at least 0.9 of the bare clients'. Exits 1 when a check fails.

#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_chain.h"
#include "bench/bench_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 30;

rt::DataSource server(const QString& database) { return benchchain::server(database); }

// A till's or the modified client's shop login, with the password the run
// passed it (a child of the run has none of makeChain's).
rt::DataSource asShop(const QString& database, int shop)
{
    rt::DataSource s = benchchain::asShop(server(database), shop);
    s.password = qEnvironmentVariable("TARVO_BENCH_LOGIN_PASSWORD");
    return s;
}

// A child of the run as a shop's login: its password in its environment,
// not on its command line.
void startAsShop(QProcess& p, int shop, const QString& database, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_BENCH_LOGIN_PASSWORD"),
               benchchain::passwords().value(rt::chainShopLogin(database, QString::number(shop))));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
}

using benchchain::kStock;
using benchchain::parm;

// A bare statement's result: false (and the server's text on stderr) when it failed.
bool done(PGresult* r, PGconn* c)
{
    const ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return true;
    std::fprintf(stderr, "bare: %s\n", PQerrorMessage(c));
    return false;
}

// One till: sells until the time is up; prints "sales N" and each save's
// milliseconds, one a line.
int till(const QString& database, int shop, int seconds, bool bare)
{
    const rt::DataSource s = asShop(database, shop);
    std::vector<double> ms;
    QElapsedTimer clock;
    clock.start();
    if (!bare) {
        for (const char* name : {"delivo", "frame", "brix_public", "bizcore"})
            rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        if (rt::sqlca().connect(parm(s)) != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(rt::sqlca().sqlErrText()));
            return 1;
        }
        gv_regid = shop;
        gs_username = QStringLiteral("收银员");
        rt::DataStore lines;
        lines.setDataObject(QStringLiteral("dw_pos_det"));
        for (int i = 1; i <= kLines; ++i) {
            const int r = lines.insertRow(0);
            lines.setItem(r, "productid", QStringLiteral("P%1").arg(i));
            lines.setItem(r, "productname", QStringLiteral("商品%1").arg(i));
            lines.setItem(r, "amount", rt::Decimal(1));
            lines.setItem(r, "price", *rt::Decimal::parse(u"2.5"));
            lines.setItem(r, "inprice", *rt::Decimal::parse(u"1.5"));
            lines.setItem(r, "billmoney", *rt::Decimal::parse(u"2.5"));
        }
        const pos::ShopDataService service;
        while (clock.elapsed() < seconds * 1000) {
            pos::Sale sale;
            sale.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            sale.ck = QStringLiteral("门店");
            sale.zje = sale.pay.zje = sale.pay.yfje = sale.pay.payxj = *rt::Decimal::parse(u"75");
            sale.lines = &lines;
            sale.now = QDateTime::currentDateTime();
            QElapsedTimer one;
            one.start();
            const pos::SaleOutcome o = service.saveSale(sale);
            if (!o.ok) {
                std::fprintf(stderr, "shop %d: %s\n", shop, qPrintable(o.message));
                return 1;
            }
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
    } else {
        PGconn* c = PQconnectdb(rt::serverConnectionInfo(s).toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "bare: %s\n", PQerrorMessage(c));
            return 1;
        }
        const std::string reg = std::to_string(shop);
        const std::string lines = std::to_string(kLines);
        int n = 0;
        while (clock.elapsed() < seconds * 1000) {
            QElapsedTimer one;
            one.start();
            const std::string no =
                "R" + reg + "-" + std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++n);
            const char* shopOnly[] = {reg.c_str()};
            if (!done(PQexec(c, "BEGIN"), c))
                return 1;
            if (!done(PQexecParams(c, "SELECT 1 FROM T_ShopLogin WHERE RegID = $1 FOR UPDATE", 1, nullptr, shopOnly,
                                   nullptr, nullptr, 0),
                      c))
                return 1;
            // The sale's keys as the service takes them: one call per table.
            const char* counts[] = {lines.c_str()};
            PGresult* k = PQexecParams(c,
                                       "SELECT rt_next_key('T_Bill', 1), rt_next_key('T_BillDetail', $1::bigint), "
                                       "rt_next_key('T_BillOutPay', 1)",
                                       1, nullptr, counts, nullptr, nullptr, 0);
            if (PQresultStatus(k) != PGRES_TUPLES_OK || PQntuples(k) != 1) {
                done(k, c);
                return 1;
            }
            const std::string billKey = PQgetvalue(k, 0, 0), payKey = PQgetvalue(k, 0, 2);
            const long long lineKey = std::stoll(PQgetvalue(k, 0, 1));
            PQclear(k);
            const char* head[] = {reg.c_str(), no.c_str(), billKey.c_str()};
            if (!done(PQexecParams(c,
                                   "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, NDate, BillDate, CustID, CustName, "
                                   "Ck, BillMoney, PayMoney, IsPos) VALUES ($3, $1, $2, $2, now(), now(), '0', '零售', "
                                   "'门店', 75, 75, 1)",
                                   3, nullptr, head, nullptr, nullptr, 0),
                      c))
                return 1;
            for (int i = 1; i <= kLines; ++i) {
                const std::string pid = "P" + std::to_string(i);
                const std::string name = "商品" + std::to_string(i);
                const std::string key = std::to_string(lineKey + i - 1);
                const char* line[] = {reg.c_str(), no.c_str(), pid.c_str(), name.c_str(), key.c_str()};
                if (!done(
                        PQexecParams(c,
                                     "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, ProductID, ProductName, "
                                     "Amount, Price, InPrice, BillMoney, Ck, Ys, Size, Ph) VALUES ($5, $1, $2, now(), "
                                     "$3, $4, 1, 2.5, 1.5, 2.5, '门店', '', '', '')",
                                     5, nullptr, line, nullptr, nullptr, 0),
                        c))
                    return 1;
                const char* address[] = {reg.c_str(), pid.c_str()};
                if (!done(PQexecParams(c,
                                       "UPDATE T_Store SET Amount = Amount - 1 WHERE RegID = $1 AND Ck = '门店' "
                                       "AND PID = $2",
                                       2, nullptr, address, nullptr, nullptr, 0),
                          c))
                    return 1;
            }
            const char* pay[] = {reg.c_str(), no.c_str(), payKey.c_str()};
            if (!done(PQexecParams(c,
                                   "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustID, PayMoney, "
                                   "Xj, PayFlag) VALUES ($3, $1, $2, now(), now(), '0', 75, 75, 0)",
                                   3, nullptr, pay, nullptr, nullptr, 0),
                      c))
                return 1;
            if (!done(PQexec(c, "COMMIT"), c))
                return 1;
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        PQfinish(c);
    }
    std::printf("sales %zu\n", ms.size());
    for (double m : ms)
        std::printf("%.3f\n", m);
    return 0;
}

// The modified client: takes keys until the time is up; prints "calls N".
int takeKeys(const QString& database, int shop, int seconds)
{
    PGconn* c = PQconnectdb(rt::serverConnectionInfo(asShop(database, shop)).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        return 1;
    QElapsedTimer clock;
    clock.start();
    qint64 calls = 0;
    while (clock.elapsed() < seconds * 1000)
        for (const char* table : {"T_Bill", "T_BillDetail", "T_BillOutPay"}) {
            const std::string sql = std::string("SELECT rt_next_key('") + table + "', 1000000)";
            if (!done(PQexec(c, sql.c_str()), c))
                return 1;
            ++calls;
        }
    PQfinish(c);
    std::printf("calls %lld\n", calls);
    return 0;
}

struct Run {
    qint64 sales = 0;
    std::vector<double> ms;
    double seconds = 0;
    bool ok = true;
    qint64 keyCalls = 0; // the modified client's
};

Run runTills(const QString& database, int tills, int shops, int seconds, bool bare)
{
    Run run;
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer clock;
    clock.start();
    QProcess hostile;
    startAsShop(hostile, shops + 1, database,
                {QStringLiteral("--keys"), database, QString::number(shops + 1), QString::number(seconds)});
    for (int i = 0; i < tills; ++i) {
        auto p = std::make_unique<QProcess>();
        startAsShop(*p, i % shops + 1, database,
                    {QStringLiteral("--till"), database, QString::number(i % shops + 1), QString::number(seconds),
                     bare ? QStringLiteral("bare") : QStringLiteral("service")});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        p->waitForFinished(-1);
        run.ok = run.ok && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        const QList<QByteArray> out = p->readAllStandardOutput().split('\n');
        for (const QByteArray& line : out) {
            if (line.startsWith("sales "))
                run.sales += line.mid(6).toLongLong();
            else if (!line.isEmpty())
                run.ms.push_back(line.toDouble());
        }
    }
    run.seconds = double(clock.elapsed()) / 1000.0;
    std::sort(run.ms.begin(), run.ms.end());
    hostile.waitForFinished(-1);
    run.ok = run.ok && hostile.exitStatus() == QProcess::NormalExit && hostile.exitCode() == 0;
    run.keyCalls = hostile.readAllStandardOutput().trimmed().mid(6).toLongLong();
    return run;
}

double percentile(const std::vector<double>& sorted, double p)
{
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--till"))
        return till(args.value(1), args.value(2).toInt(), args.value(3).toInt(), args.value(4) == u"bare");
    if (args.value(0) == QLatin1String("--keys"))
        return takeKeys(args.value(1), args.value(2).toInt(), args.value(3).toInt());
    if (qEnvironmentVariableIsEmpty("TARVO_BENCH_PG")) {
        std::fprintf(stderr, "TARVO_BENCH_PG is not set\n");
        return 2;
    }
    const int tills = args.value(0, QStringLiteral("50")).toInt();
    const int shops = std::max(1, args.value(1, QStringLiteral("10")).toInt());
    const int seconds = args.value(2, QStringLiteral("60")).toInt();
    const QString database = QStringLiteral("bench_load_%1").arg(QCoreApplication::applicationPid());
    const rt::DataSource s = server(database);
    QString why;
    if (!benchchain::makeChain(s, shops + 1, kLines, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    const Run service = runTills(database, tills, shops, seconds, false);
    const Run bare = runTills(database, tills, shops, seconds, true);

    // Every sale once; each shop's stock is its sales.
    rt::Transaction t;
    t.connect(parm(benchchain::asOwner(s)));
    rt::RowSet twice, stock;
    t.select(QStringLiteral("SELECT RegID, BillNO FROM T_Bill WHERE BillNO NOT LIKE ? GROUP BY RegID, BillNO "
                            "HAVING COUNT(*) > 1"),
             {QStringLiteral("R%")}, twice);
    t.select(QStringLiteral("SELECT s.RegID, (SELECT COUNT(*) FROM T_Bill b WHERE b.RegID = s.RegID) * 1, "
                            "SUM(s.Amount) FROM T_Store s GROUP BY s.RegID ORDER BY s.RegID"),
             {}, stock);
    qint64 stored = 0;
    bool stockOk = true;
    for (int r = 1; r <= stock.rowCount(); ++r) {
        const qint64 sales = stock.value(r, 2).toLong();
        stored += sales;
        stockOk = stockOk && stock.value(r, 3).toDecimal() == rt::Decimal(qint64(kStock) * kLines - sales * kLines);
    }
    const double serviceRate = double(service.sales) / service.seconds, bareRate = double(bare.sales) / bare.seconds;
    std::printf("tills %d in %d shops, %d s each\n", tills, shops, seconds);
    std::printf("service: %lld sales, %.1f sales/s, p50 %.1f ms, p99 %.1f ms\n", service.sales, serviceRate,
                percentile(service.ms, 0.5), percentile(service.ms, 0.99));
    std::printf("bare libpq: %lld sales, %.1f sales/s, p50 %.1f ms, p99 %.1f ms\n", bare.sales, bareRate,
                percentile(bare.ms, 0.5), percentile(bare.ms, 0.99));
    std::printf("ratio %.2f (goal >= 0.9)\n", bareRate > 0 ? serviceRate / bareRate : 0.0);
    std::printf("shop %d took a million keys %lld and %lld times beside them\n", shops + 1, service.keyCalls,
                bare.keyCalls);
    const bool once = twice.rowCount() == 0 && stored == service.sales + bare.sales;
    std::printf("every sale once: %s (%lld stored, %d numbers twice); stock equal to sales: %s\n", once ? "yes" : "NO",
                stored, twice.rowCount(), stockOk ? "yes" : "NO");
    t.disconnect();
    benchchain::dropChain(s);
    return service.ok && bare.ok && once && stockOk ? 0 : 1;
}
