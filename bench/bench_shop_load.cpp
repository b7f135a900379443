// The load run of a chain's server: tills in shops, each a process with a
// connection of its own, selling 30-line sales through the shop data
// service for a while; then as many bare libpq clients selling the same
// sale at the least work it needs: the same rows with the same columns, each
// computed from the sale's inputs as the service computes it, the reads the sale must make at its moment in one round trip with
// the shop's lock, the writes and the commit in a second, the stock row found
// as the service finds it, in the fewest statements, each prepared once. A
// sale of each side is compared column by column afterwards. Prints per
// side sales per second, the 50th and 99th percentile of a save, the
// statements a sale sends and the server's processor time per sale (each
// backend's, read from /proc before it disconnects: run on the server's
// machine), and checks that every sale is stored once (no number twice in
// a shop) and each shop's stock equals its sales. One more shop's login, as
// a modified client, takes a million keys of each table of a sale at a time
// without end beside both runs.
//
//   [TARVO_BENCH_LINK_MS=10] TARVO_BENCH_PG="host=… port=… user=… [password=…] [sslmode=…]"
//     taskset -c <the tills' processors> bench_shop_load [tills [shops [seconds]]]
//
// with the server on processors of its own. Defaults: 50 tills in 10 shops
// for 60 s, each side twice, taking turns (TARVO_BENCH_ROUNDS rounds of
// both sides, 2 when not set). TARVO_BENCH_LINK_MS: the tills reach the server through a link
// that holds each direction that long. Goal, through a 20 ms link at 1 till
// and over the socket and over TLS at 20 tills of 2 shops and 200 of 40: the
// service's sales per second at least 0.9 of the bare clients', and its
// server time per sale at most 1.2 of theirs. Exits 1 when a check fails or
// the two sides' rows differ.

#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_chain.h"
#include "bench/bench_db.h"
#include "bench/link_relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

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
// The link the tills reach the server through (TARVO_BENCH_LINK_MS: the
// time each direction holds the data); none when not set.
benchlink::LinkRelay* link()
{
    static std::unique_ptr<benchlink::LinkRelay> relay = []() -> std::unique_ptr<benchlink::LinkRelay> {
        const int ms = qEnvironmentVariableIntValue("TARVO_BENCH_LINK_MS");
        if (ms <= 0)
            return nullptr;
        const rt::DataSource s = benchchain::server(QString());
        auto r = std::make_unique<benchlink::LinkRelay>();
        if (!r->start(s.host.toStdString(), s.port.toInt(), ms)) {
            std::fprintf(stderr, "the link could not listen\n");
            std::exit(2);
        }
        return r;
    }();
    return relay.get();
}

void startAsShop(QProcess& p, int shop, const QString& database, const QStringList& args, bool overLink = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (overLink && link()) {
        // The server's address replaced by the link's, the rest kept.
        QStringList parts;
        for (const QString& part : env.value(QStringLiteral("TARVO_BENCH_PG")).split(u' ', Qt::SkipEmptyParts)) {
            if (!part.startsWith(QLatin1String("host=")) && !part.startsWith(QLatin1String("port=")))
                parts << part;
        }
        parts << QStringLiteral("host=127.0.0.1") << QStringLiteral("port=%1").arg(link()->port());
        env.insert(QStringLiteral("TARVO_BENCH_PG"), parts.join(u' '));
    }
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

// A backend's processor time so far (user and system), in milliseconds:
// the server's work for one connection, read before it disconnects.
double backendMs(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The fields after the command's closing parenthesis, the 3rd of them first.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// A row to insert: its columns and their values as text (null: none).
struct Row {
    QStringList columns;
    QList<QByteArray> values;
    QList<bool> nulls;
    Row& set(const char* column, const QByteArray& value)
    {
        columns << QString::fromLatin1(column);
        values << value;
        nulls << false;
        return *this;
    }
    Row& set(const char* column, double value) { return set(column, QByteArray::number(value, 'f', 2)); }
    Row& blank(std::initializer_list<const char*> list)
    {
        for (const char* c : list)
            set(c, QByteArray());
        return *this;
    }
};

// What the till hands the save: the lines of the grid (the bench's sale),
// the store, the cashier and what was paid, all in cash.
struct SaleInput {
    struct Line {
        QByteArray pid, name;
        double amount = 0, price = 0, inPrice = 0;
    };
    QList<Line> lines;
    QByteArray ck = "门店", cashier = "收银员";
    double paid = 0;
};

SaleInput benchSale()
{
    SaleInput in;
    for (int i = 1; i <= kLines; ++i)
        in.lines.append({"P" + QByteArray::number(i), QStringLiteral("商品%1").arg(i).toUtf8(), 1, 2.5, 1.5});
    in.paid = 2.5 * kLines;
    return in;
}

// The rows of a sale as the service writes them, each column computed from
// the sale's inputs: the head, the lines, the payment. A walk-in sale: the
// customer "0", 零售; the month and quarter of the sale's day.
struct SaleRows {
    Row head, pay;
    QList<Row> lines;
};

SaleRows saleRows(const SaleInput& in, const QByteArray& reg, const QByteArray& no, const QByteArray& key,
                  const QDateTime& now, qint64 billKey, qint64 lineKey, qint64 payKey)
{
    const QDate d = now.date();
    const QByteArray day = d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
    const QByteArray moment = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    const QByteArray quarter = QByteArray::number((d.month() - 1) / 3 + 1);
    double total = 0, quantity = 0;
    for (const SaleInput::Line& l : in.lines) {
        total += l.amount * l.price;
        quantity += l.amount;
    }
    SaleRows out;
    out.head.set("iid", QByteArray::number(billKey)).set("regid", reg).set("billno", no).set("showno", no);
    out.head.set("savekey", key).set("ck", in.ck).set("jd", quarter).set("nyear", QByteArray::number(d.year()));
    out.head.set("nmonth", QByteArray::number(d.month())).set("ndate", day).set("senddate", day);
    out.head.set("billdate", moment).set("custid", "0").set("custname", "零售").set("carid", "0");
    out.head.set("rcdman", in.cashier).set("billnum", quantity).set("billmoney", total).set("yfmoney", in.paid);
    // The discount is what the lines lost against their prices before it:
    // the bench's lines carry no such price.
    out.head.set("paymoney", in.paid).set("zkmoney", 0 - total).set("zk", 0.0).set("jf", 0.0).set("jfhj", 0.0);
    out.head.set("hykye", 0.0).set("qkmoney", 0.0).set("ysmoney", 0.0).set("prearrears", 0.0).set("sumarrears", 0.0);
    out.head.set("issk", "未收款").set("ischeck", "未审核").set("isprint", "未打印").set("billstatus", "未发货");
    out.head.set("ispos", "1").set("iscancel", "0").set("editstamp", "0");
    out.head.blank(
        {"rem", "tel", "address", "linkman", "orderno", "paytype", "salesmanid", "paytypename", "salesmanname"});
    for (int i = 1; i <= 15; ++i)
        out.head.set(qPrintable(QStringLiteral("rem%1").arg(i)), QByteArray());
    for (qsizetype i = 0; i < in.lines.size(); ++i) {
        const SaleInput::Line& l = in.lines.at(i);
        Row r;
        r.set("iid", QByteArray::number(lineKey + i)).set("regid", reg).set("billno", no).set("ck", in.ck);
        r.set("ndate", day).set("custid", "0").set("custname", "零售").set("sortid", QByteArray::number(i + 1));
        r.set("productid", l.pid).set("productname", l.name).set("amount", l.amount).set("price", l.price);
        r.set("inprice", l.inPrice).set("billmoney", l.amount * l.price).set("backamount", 0.0).set("iscancel", "0");
        r.blank({"gg", "ph", "ys", "size", "unit", "typecode", "salesmanid", "producttype"});
        out.lines << r;
    }
    Row& p = out.pay;
    p.set("iid", QByteArray::number(payKey)).set("regid", reg).set("billno", no).set("paybillno", no);
    p.set("ck", in.ck).set("jd", quarter).set("nyear", "0").set("nmonth", "0").set("ndate", day);
    p.set("billdate", moment).set("paybilldate", day).set("custid", "0").set("custname", "零售");
    p.set("rcdman", in.cashier).set("paymoney", in.paid).set("zje", total).set("yfje", in.paid).set("xj", in.paid);
    p.set("payxj", in.paid).set("ml", 0.0).set("zl", 0.0).set("yhk", 0.0).set("hyk", 0.0).set("yhq", 0.0);
    p.set("wxzf", 0.0).set("zfbzf", 0.0).set("qtzfje", 0.0).set("invmoney", 0.0).set("payflag", "0");
    p.set("isendday", "0").blank({"zh", "rem", "bank", "qtzffs", "invbillno", "paytypename", "salesmanname"});
    return out;
}

// The columns a side sets of its own: keys, numbers, save key and moments.
const QStringList& ownColumns()
{
    static const QStringList c{"iid", "billno", "showno", "savekey", "ndate", "billdate", "paybillno", "paybilldate"};
    return c;
}

qint64 bareSent = 0;  // the bare client's statements
qint64 bareTrips = 0; // and its round trips

// The bare client's statements go out together and are answered together:
// one round trip a pipeline, every statement prepared once, its prepare
// sent with its first run.
class Pipe {
public:
    explicit Pipe(PGconn* c) : m_c(c) { PQenterPipelineMode(c); }

    void send(const std::string& sql, const std::vector<std::string>& params, const std::vector<bool>& nulls = {})
    {
        auto it = m_names.find(sql);
        if (it == m_names.end()) {
            const std::string name = "b" + std::to_string(m_names.size() + 1);
            PQsendPrepare(m_c, name.c_str(), sql.c_str(), 0, nullptr);
            ++m_queued;
            it = m_names.emplace(sql, name).first;
        }
        std::vector<const char*> v(params.size());
        for (size_t i = 0; i < params.size(); ++i)
            v[i] = i < nulls.size() && nulls[i] ? nullptr : params[i].c_str();
        PQsendQueryPrepared(m_c, it->second.c_str(), int(v.size()), v.data(), nullptr, nullptr, 0);
        ++m_queued;
        ++bareSent;
    }

    // What was sent, answered: the results of the statements that return
    // rows, in order (the caller clears them). False when one failed.
    bool trip(std::vector<PGresult*>* rows = nullptr)
    {
        PQpipelineSync(m_c);
        ++bareTrips;
        bool ok = true;
        for (int i = 0; i < m_queued; ++i) {
            while (PGresult* r = PQgetResult(m_c)) {
                const ExecStatusType st = PQresultStatus(r);
                if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                    if (ok && st != PGRES_PIPELINE_ABORTED)
                        std::fprintf(stderr, "bare: %s\n", PQresultErrorMessage(r));
                    ok = false;
                }
                if (rows && st == PGRES_TUPLES_OK)
                    rows->push_back(r);
                else
                    PQclear(r);
            }
        }
        m_queued = 0;
        // The sync's own answer.
        if (PGresult* s = PQgetResult(m_c))
            PQclear(s);
        return ok;
    }

private:
    PGconn* m_c;
    int m_queued = 0;
    std::map<std::string, std::string> m_names;
};

// The row's columns' marks, its values appended to params.
std::string rowValues(const Row& r, std::vector<std::string>& params, std::vector<bool>& nulls)
{
    std::string marks;
    for (qsizetype i = 0; i < r.columns.size(); ++i) {
        marks += (i ? ", " : "") + ("$" + std::to_string(params.size() + 1));
        params.push_back(r.values.at(i).toStdString());
        nulls.push_back(r.nulls.at(i));
    }
    return marks;
}

// One sale at the least work it needs over a link: the first round trip
// takes the shop's lock (its BEGIN with it) and makes the reads the sale
// must make at its moment in one statement (its keys, the save key, the
// numbering options and the number, option 47, the user's stores, the
// partner); the second writes the head, the lines in one insert, a stock
// row for an address that has none, the stock of each line's row as the
// service finds it (store, product, colour, size, batch, the lowest IID) in
// one update, and the payment, and commits. Each row has the service's
// columns; the moments are the client's clock, as the service stores them.
bool bareSale(Pipe& pipe, const SaleInput& in, const std::string& reg, const std::string& no, const std::string& key)
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::string day = now.date().toString(QStringLiteral("yyyyMMdd")).toStdString();
    pipe.send("BEGIN", {});
    pipe.send("SELECT 1 FROM T_ShopLogin WHERE RegID = $1 FOR UPDATE", {reg});
    pipe.send("SELECT rt_next_key('T_Bill', 1), rt_next_key('T_BillDetail', " + std::to_string(in.lines.size())
                  + "), rt_next_key('T_BillOutPay', 1), "
                    "(SELECT count(*) FROM T_Bill WHERE RegID = $1 AND SaveKey = $2), "
                    "(SELECT string_agg(IID || '=' || COALESCE(KeyData, ''), ',') FROM T_Sys_Option "
                    "WHERE IID IN ('6', '8', '9', '47')), "
                    "(SELECT BillNO FROM T_Bill WHERE RegID = $1 AND length(BillNO) = 12 AND BillNO >= $3 AND "
                    "BillNO <= $4 ORDER BY BillNO DESC LIMIT 1), "
                    "(SELECT count(*) FROM T_UserStore WHERE RegID = $1 AND LoginID = $5), "
                    "(SELECT Address || Tel FROM T_Customer WHERE RegID = $1 AND CustID = $6)",
              {reg, key, day + "0000", day + "9999", "admin", "0"});
    std::vector<PGresult*> read;
    const bool readOk = pipe.trip(&read);
    // The lock's row, then the reads.
    if (!readOk || read.size() != 2 || PQntuples(read[1]) != 1) {
        for (PGresult* r : read)
            PQclear(r);
        if (readOk)
            std::fprintf(stderr, "bare: the reads gave no row\n");
        pipe.send("ROLLBACK", {});
        pipe.trip();
        return false;
    }
    const SaleRows rows = saleRows(in, QByteArray::fromStdString(reg), QByteArray::fromStdString(no),
                                   QByteArray::fromStdString(key), now, std::stoll(PQgetvalue(read[1], 0, 0)),
                                   std::stoll(PQgetvalue(read[1], 0, 1)), std::stoll(PQgetvalue(read[1], 0, 2)));
    for (PGresult* r : read)
        PQclear(r);
    auto insert = [&](const char* table, const QList<Row>& list) {
        std::vector<std::string> params;
        std::vector<bool> nulls;
        std::string values;
        for (qsizetype i = 0; i < list.size(); ++i)
            values += (i ? "), (" : "") + rowValues(list.at(i), params, nulls);
        pipe.send(std::string("INSERT INTO ") + table + " (" + list.first().columns.join(u',').toStdString()
                      + ") VALUES (" + values + ")",
                  params, nulls);
    };
    insert("T_Bill", {rows.head});
    insert("T_BillDetail", rows.lines);
    // Each line's address (product, colour, size, batch) with its quantity,
    // cost and price: a walk-in grid's lines have no colour, size or batch.
    std::vector<std::string> params{reg, in.ck.toStdString()};
    std::string keys;
    for (qsizetype i = 0; i < in.lines.size(); ++i) {
        const SaleInput::Line& l = in.lines.at(i);
        const size_t at = params.size();
        for (const std::string& v : {l.pid.toStdString(), std::string(), std::string(), std::string(),
                                     std::to_string(l.amount), std::to_string(l.inPrice), std::to_string(l.price)})
            params.push_back(v);
        auto mark = [&](int n, const char* type) { return "$" + std::to_string(at + n) + "::" + type; };
        keys += (i ? "), (" : "") + mark(1, "text") + ", " + mark(2, "text") + ", " + mark(3, "text") + ", "
            + mark(4, "text") + ", " + mark(5, "numeric") + ", " + mark(6, "numeric") + ", " + mark(7, "numeric");
    }
    const std::string values = "(VALUES (" + keys + ")) v(pid, ys, size, ph, q, cost, price)";
    const std::string address = "x.RegID = $1::text AND x.Ck = $2::text AND x.PID = v.pid AND COALESCE(x.Ys, '') = "
                                "v.ys AND COALESCE(x.Size, '') = v.size AND COALESCE(x.Ph, '') = v.ph";
    pipe.send("INSERT INTO T_Store (IID, RegID, Ck, PID, Ys, Size, Ph, InPrice, Price, Amount) SELECT "
              "rt_next_key('T_Store', 1), $1::text, $2::text, v.pid, v.ys, v.size, v.ph, v.cost, v.price, 0 FROM "
                  + values + " WHERE NOT EXISTS (SELECT 1 FROM T_Store x WHERE " + address + ")",
              params);
    pipe.send("UPDATE T_Store s SET Amount = s.Amount - v.q FROM " + values
                  + " WHERE s.RegID = $1::text AND s.IID = (SELECT min(x.IID) FROM T_Store x WHERE " + address + ")",
              params);
    insert("T_BillOutPay", {rows.pay});
    pipe.send("COMMIT", {});
    if (pipe.trip())
        return true;
    pipe.send("ROLLBACK", {});
    pipe.trip();
    return false;
}

// One till: sells until the time is up; prints "sales N" (the sales
// stored), "failed N" (those refused or failed: the till goes on selling,
// as a cashier takes the next sale, the first one's message on stderr) and
// each stored sale's milliseconds, one a line. Exits 1 when one failed.
int till(const QString& database, int shop, int seconds, bool bare)
{
    const rt::DataSource s = asShop(database, shop);
    std::vector<double> ms;
    int backend = 0;
    qint64 sent = 0, trips = 0, failed = 0;
    double serverMs = 0, tillMs = 0;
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
        gs_username = QString::fromUtf8(benchSale().cashier);
        rt::DataStore lines;
        lines.setDataObject(QStringLiteral("dw_pos_det"));
        const SaleInput in = benchSale();
        auto decimal = [](double v) { return *rt::Decimal::parse(QString::number(v, 'f', 2)); };
        for (const SaleInput::Line& l : in.lines) {
            const int r = lines.insertRow(0);
            lines.setItem(r, "productid", QString::fromUtf8(l.pid));
            lines.setItem(r, "productname", QString::fromUtf8(l.name));
            lines.setItem(r, "amount", decimal(l.amount));
            lines.setItem(r, "price", decimal(l.price));
            lines.setItem(r, "inprice", decimal(l.inPrice));
            lines.setItem(r, "billmoney", decimal(l.amount * l.price));
        }
        const pos::ShopDataService service;
        QList<rt::Value> pid;
        rt::sqlca().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid);
        backend = int(pid.value(0).toLong());
        const qint64 sentBefore = rt::sqlengine::postgresRoundTrips();
        const double tillBefore = backendMs(int(::getpid()));
        while (clock.elapsed() < seconds * 1000) {
            pos::Sale sale;
            sale.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            sale.ck = QString::fromUtf8(in.ck);
            sale.zje = sale.pay.zje = sale.pay.yfje = sale.pay.payxj = decimal(in.paid);
            sale.lines = &lines;
            sale.now = QDateTime::currentDateTime();
            QElapsedTimer one;
            one.start();
            const pos::SaleOutcome o = service.saveSale(sale);
            if (!o.ok) {
                if (failed++ == 0)
                    std::fprintf(stderr, "shop %d: %s\n", shop, qPrintable(o.message));
                continue;
            }
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        // The engine counts what it waited on: its round trips.
        sent = trips = rt::sqlengine::postgresRoundTrips() - sentBefore;
        serverMs = backendMs(backend);
        tillMs = backendMs(int(::getpid())) - tillBefore;
        rt::sqlca().disconnect();
    } else {
        PGconn* c = PQconnectdb(rt::serverConnectionInfo(s).toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "bare: %s\n", PQerrorMessage(c));
            return 1;
        }
        backend = PQbackendPID(c);
        const SaleInput sale = benchSale();
        const std::string reg = std::to_string(shop);
        int n = 0;
        Pipe pipe(c);
        const qint64 sentBefore = bareSent, tripsBefore = bareTrips;
        const double tillBefore = backendMs(int(::getpid()));
        while (clock.elapsed() < seconds * 1000) {
            QElapsedTimer one;
            one.start();
            const std::string no =
                "R" + reg + "-" + std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++n);
            const std::string key = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            // The bare client said why on stderr.
            if (!bareSale(pipe, sale, reg, no, key)) {
                ++failed;
                continue;
            }
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        sent = bareSent - sentBefore;
        trips = bareTrips - tripsBefore;
        serverMs = backendMs(backend);
        tillMs = backendMs(int(::getpid())) - tillBefore;
        PQfinish(c);
    }
    std::printf("sales %zu\n", ms.size());
    std::printf("failed %lld\n", failed);
    std::printf("sent %lld\n", sent);
    std::printf("trips %lld\n", trips);
    std::printf("server %.3f\n", serverMs);
    std::printf("till %.3f\n", tillMs);
    for (double m : ms)
        std::printf("%.3f\n", m);
    return failed > 0 ? 1 : 0;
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
    qint64 failed = 0; // sales refused or failed
    std::vector<double> ms;
    double seconds = 0;
    bool ok = true;
    qint64 keyCalls = 0;  // the modified client's
    qint64 sent = 0;      // statements the tills sent while selling
    qint64 trips = 0;     // and the round trips they waited on
    qint64 linkTrips = 0; // the round trips the link saw, set-up included
    double serverMs = 0;  // their backends' processor time
    double tillMs = 0;    // and their own, while selling
    double perSale(double total) const { return sales > 0 ? total / double(sales) : 0; }
    void add(const Run& r)
    {
        sales += r.sales;
        failed += r.failed;
        ms.insert(ms.end(), r.ms.begin(), r.ms.end());
        std::sort(ms.begin(), ms.end());
        seconds += r.seconds;
        ok = ok && r.ok;
        keyCalls += r.keyCalls;
        sent += r.sent;
        trips += r.trips;
        linkTrips += r.linkTrips;
        serverMs += r.serverMs;
        tillMs += r.tillMs;
    }
};

Run runTills(const QString& database, int tills, int shops, int seconds, bool bare)
{
    Run run;
    if (link())
        link()->resetRoundTrips();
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
                     bare ? QStringLiteral("bare") : QStringLiteral("service")},
                    true);
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        p->waitForFinished(-1);
        run.ok = run.ok && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        const QList<QByteArray> out = p->readAllStandardOutput().split('\n');
        for (const QByteArray& line : out) {
            if (line.startsWith("sales "))
                run.sales += line.mid(6).toLongLong();
            else if (line.startsWith("failed "))
                run.failed += line.mid(7).toLongLong();
            else if (line.startsWith("sent "))
                run.sent += line.mid(5).toLongLong();
            else if (line.startsWith("trips "))
                run.trips += line.mid(6).toLongLong();
            else if (line.startsWith("server "))
                run.serverMs += line.mid(7).toDouble();
            else if (line.startsWith("till "))
                run.tillMs += line.mid(5).toDouble();
            else if (!line.isEmpty())
                run.ms.push_back(line.toDouble());
        }
    }
    run.seconds = double(clock.elapsed()) / 1000.0;
    run.linkTrips = link() ? link()->roundTrips() : 0;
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
    // The sides take turns, the first of each round the other side's
    // (service, bare, bare, service, …): what drifts meanwhile (the day's
    // rows growing, the server's checkpoints, a busy neighbour) falls on
    // both alike.
    const int rounds = std::max(
        1, qEnvironmentVariableIsSet("TARVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("TARVO_BENCH_ROUNDS") : 2);
    Run service, bare;
    int turns = 0;
    for (int round = 0; round < rounds; ++round)
        for (const bool side : {round % 2 == 1, round % 2 == 0}) {
            const Run turn = runTills(database, tills, shops, seconds, side);
            // Each turn on its own: what drifted shows as a turn apart.
            std::printf("turn %d, %s: %.1f sales/s, server %.3f ms a sale\n", ++turns, side ? "bare libpq" : "service",
                        double(turn.sales) / turn.seconds, turn.perSale(turn.serverMs));
            std::fflush(stdout);
            (side ? bare : service).add(turn);
        }
    rt::Transaction t;
    t.connect(parm(benchchain::asOwner(s)));

    // A sale of each side, compared column by column, their own columns aside.
    QString differ;
    {
        const QString strip = QStringLiteral(" - string_to_array('%1', ',')").arg(ownColumns().join(u','));
        QList<rt::Value> row;
        if (t.selectInto(
                QStringLiteral("WITH s AS (SELECT * FROM T_Bill WHERE RegID = '1' AND BillNO NOT LIKE 'R%' ORDER "
                               "BY IID DESC LIMIT 1), b AS (SELECT * FROM T_Bill WHERE RegID = '1' AND BillNO LIKE "
                               "'R%' ORDER BY IID DESC LIMIT 1) SELECT concat_ws(' ', "
                               "CASE WHEN (SELECT to_jsonb(s)%1 FROM s) IS DISTINCT FROM (SELECT to_jsonb(b)%1 FROM "
                               "b) THEN 'T_Bill' END, CASE WHEN (SELECT json_agg(to_jsonb(d)%1 ORDER BY d.IID)::text "
                               "FROM T_BillDetail d, s WHERE d.RegID = s.RegID AND d.BillNO = s.BillNO) IS DISTINCT "
                               "FROM (SELECT json_agg(to_jsonb(d)%1 ORDER BY d.IID)::text FROM T_BillDetail d, b "
                               "WHERE d.RegID = b.RegID AND d.BillNO = b.BillNO) THEN 'T_BillDetail' END, CASE WHEN "
                               "(SELECT to_jsonb(p)%1 FROM T_BillOutPay p, s WHERE p.RegID = s.RegID AND p.BillNO = "
                               "s.BillNO) IS DISTINCT FROM (SELECT to_jsonb(p)%1 FROM T_BillOutPay p, b WHERE "
                               "p.RegID = b.RegID AND p.BillNO = b.BillNO) THEN 'T_BillOutPay' END)")
                    .arg(strip),
                {}, row)
            == 0) {
            differ = row.value(0).toString();
        } else {
            differ = t.sqlErrText();
        }
    }

    // Every sale once; each shop's stock is its sales.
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
    std::printf("tills %d in %d shops, %d s each, %d round%s%s\n", tills, shops, seconds, rounds,
                rounds == 1 ? "" : "s",
                link() ? qPrintable(QStringLiteral(", through a link of %1 ms each way")
                                        .arg(qEnvironmentVariableIntValue("TARVO_BENCH_LINK_MS")))
                       : "");
    for (const auto& [name, r, rate] :
         {std::tuple{"service", &service, serviceRate}, std::tuple{"bare libpq", &bare, bareRate}}) {
        std::printf("%s: %lld sales, %.1f sales/s, p50 %.1f ms, p99 %.1f ms, %.1f round trips a sale", name, r->sales,
                    rate, percentile(r->ms, 0.5), percentile(r->ms, 0.99), r->perSale(double(r->trips)));
        if (r->sent != r->trips)
            std::printf(" (%.1f statements)", r->perSale(double(r->sent)));
        if (link())
            std::printf(", %.1f at the link (connect included)", r->perSale(double(r->linkTrips)));
        std::printf(", server %.3f ms a sale, the till's own %.3f ms\n", r->perSale(r->serverMs),
                    r->perSale(r->tillMs));
    }
    const double serverRatio =
        bare.perSale(bare.serverMs) > 0 ? service.perSale(service.serverMs) / bare.perSale(bare.serverMs) : 0.0;
    std::printf("ratio %.2f (goal >= 0.9), server time per sale %.2f (goal <= 1.2)\n",
                bareRate > 0 ? serviceRate / bareRate : 0.0, serverRatio);
    std::printf("the same rows: %s\n", differ.isEmpty() ? "yes" : qPrintable("NO, " + differ));
    std::printf("shop %d took a million keys %lld and %lld times beside them\n", shops + 1, service.keyCalls,
                bare.keyCalls);
    // A refused or failed sale stores nothing: the stored are the sales the
    // tills were told were stored, each till's counted however its run ended.
    const bool once = twice.rowCount() == 0 && stored == service.sales + bare.sales;
    std::printf("every sale once: %s (%lld stored, %lld acknowledged, %d numbers twice); stock equal to sales: %s\n",
                once ? "yes" : "NO", stored, service.sales + bare.sales, twice.rowCount(), stockOk ? "yes" : "NO");
    std::printf("sales refused or failed: %lld of the service, %lld of bare libpq%s\n", service.failed, bare.failed,
                service.failed + bare.failed > 0 ? " (NO: the first of each till on stderr)" : "");
    t.disconnect();
    benchchain::dropChain(s);
    return service.ok && bare.ok && service.failed + bare.failed == 0 && once && stockOk && differ.isEmpty() ? 0 : 1;
}
