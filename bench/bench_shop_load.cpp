// The load run of a chain's server: tills in shops, each a process with a
// connection of its own, selling 30-line sales through the shop data
// service for a while; then as many bare libpq clients selling the same
// sale at the least work it needs: the same rows with the same columns (a
// sale of the service's, its keys, numbers, save key and moments their
// own), the reads the sale must make at its moment in one round trip with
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
// for 60 s. TARVO_BENCH_LINK_MS: the tills reach the server through a link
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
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

// The rows one sale of the service wrote (head, lines, payment), each a
// column's name and its value as text (null: not set): what the bare client
// writes again, so that both sides store the same rows with the same columns.
struct Row {
    QStringList columns;
    QList<QByteArray> values;
    QList<bool> nulls;
};
struct Template {
    Row head, pay;
    QList<Row> lines;
};

Row rowOf(const QJsonObject& o)
{
    Row r;
    for (auto it = o.begin(); it != o.end(); ++it) {
        r.columns << it.key();
        const QJsonValue v = it.value();
        r.nulls << v.isNull();
        r.values << (v.isString()     ? v.toString().toUtf8()
                         : v.isBool() ? QByteArray(v.toBool() ? "true" : "false")
                         : v.isNull() ? QByteArray()
                                      : QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    }
    return r;
}

Template readTemplate()
{
    QFile f(qEnvironmentVariable("TARVO_BENCH_TEMPLATE"));
    Template t;
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    t.head = rowOf(o.value(QStringLiteral("head")).toObject());
    t.pay = rowOf(o.value(QStringLiteral("pay")).toObject());
    for (const QJsonValue& l : o.value(QStringLiteral("lines")).toArray())
        t.lines << rowOf(l.toObject());
    return t;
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

// The row's columns' marks, its values appended to params: the template's,
// or the side's own value where own() gives one.
template <class Own>
std::string rowValues(const Row& r, std::vector<std::string>& params, std::vector<bool>& nulls, const Own& own)
{
    std::string marks;
    for (qsizetype i = 0; i < r.columns.size(); ++i) {
        const std::string mine = own(r.columns.at(i));
        marks += (i ? ", " : "") + ("$" + std::to_string(params.size() + 1));
        params.push_back(mine.empty() ? r.values.at(i).toStdString() : mine);
        nulls.push_back(mine.empty() && r.nulls.at(i));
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
bool bareSale(Pipe& pipe, const Template& t, const std::string& reg, const std::string& no, const std::string& key)
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::string day = now.date().toString(QStringLiteral("yyyyMMdd")).toStdString();
    pipe.send("BEGIN", {});
    pipe.send("SELECT 1 FROM T_ShopLogin WHERE RegID = $1 FOR UPDATE", {reg});
    pipe.send("SELECT rt_next_key('T_Bill', 1), rt_next_key('T_BillDetail', " + std::to_string(t.lines.size())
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
    const std::string billKey = PQgetvalue(read[1], 0, 0), payKey = PQgetvalue(read[1], 0, 2);
    const long long lineKey = std::stoll(PQgetvalue(read[1], 0, 1));
    for (PGresult* r : read)
        PQclear(r);
    const std::string midnight = now.date().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString();
    const std::string moment = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
    auto own = [&](const std::string& iid) {
        return [&, iid](const QString& column) -> std::string {
            if (column == u"iid")
                return iid;
            if (column == u"regid")
                return reg;
            if (column == u"billno" || column == u"showno" || column == u"paybillno")
                return no;
            if (column == u"savekey")
                return key;
            if (column == u"ndate" || column == u"paybilldate" || column == u"senddate")
                return midnight;
            if (column == u"billdate")
                return moment;
            return {};
        };
    };
    auto insert = [&](const char* table, const QList<Row>& rows, long long firstKey) {
        std::vector<std::string> params;
        std::vector<bool> nulls;
        std::string values;
        for (qsizetype i = 0; i < rows.size(); ++i)
            values += (i ? "), (" : "") + rowValues(rows.at(i), params, nulls, own(std::to_string(firstKey + i)));
        pipe.send(std::string("INSERT INTO ") + table + " (" + rows.first().columns.join(u',').toStdString()
                      + ") VALUES (" + values + ")",
                  params, nulls);
    };
    insert("T_Bill", {t.head}, std::stoll(billKey));
    insert("T_BillDetail", t.lines, lineKey);
    // Each line's address: (product, colour, size, batch, quantity, cost, price).
    std::vector<std::string> params{reg,
                                    t.head.values.value(t.head.columns.indexOf(QStringLiteral("ck"))).toStdString()};
    std::string keys;
    for (qsizetype i = 0; i < t.lines.size(); ++i) {
        const Row& l = t.lines.at(i);
        auto v = [&](const char* column) {
            const qsizetype at = l.columns.indexOf(QLatin1String(column));
            return at < 0 || l.nulls.at(at) ? std::string() : l.values.at(at).toStdString();
        };
        const size_t at = params.size();
        for (const char* column : {"productid", "ys", "size", "ph", "amount", "inprice", "price"})
            params.push_back(v(column));
        auto mark = [&](int n, const char* type) { return "$" + std::to_string(at + n) + "::" + type; };
        keys += (i ? "), (" : "") + mark(1, "text") + ", " + mark(2, "text") + ", " + mark(3, "text") + ", "
            + mark(4, "text") + ", " + mark(5, "numeric") + ", " + mark(6, "numeric") + ", " + mark(7, "numeric");
    }
    const std::string values = "(VALUES (" + keys + ")) v(pid, ys, size, ph, q, cost, price)";
    const std::string address =
        "x.RegID = $1::text AND x.Ck = $2::text AND x.PID = v.pid AND COALESCE(x.Ys, '') = v.ys AND "
        "COALESCE(x.Size, '') = v.size AND COALESCE(x.Ph, '') = v.ph";
    pipe.send("INSERT INTO T_Store (IID, RegID, Ck, PID, Ys, Size, Ph, InPrice, Price, Amount) SELECT "
              "rt_next_key('T_Store', 1), $1::text, $2::text, v.pid, v.ys, v.size, v.ph, v.cost, v.price, 0 FROM "
                  + values + " WHERE NOT EXISTS (SELECT 1 FROM T_Store x WHERE " + address + ")",
              params);
    pipe.send("UPDATE T_Store s SET Amount = s.Amount - v.q FROM " + values
                  + " WHERE s.RegID = $1::text AND s.IID = (SELECT min(x.IID) FROM T_Store x WHERE " + address + ")",
              params);
    insert("T_BillOutPay", {t.pay}, std::stoll(payKey));
    pipe.send("COMMIT", {});
    if (pipe.trip())
        return true;
    pipe.send("ROLLBACK", {});
    pipe.trip();
    return false;
}

// One till: sells until the time is up; prints "sales N" and each save's
// milliseconds, one a line.
int till(const QString& database, int shop, int seconds, bool bare)
{
    const rt::DataSource s = asShop(database, shop);
    std::vector<double> ms;
    int backend = 0;
    qint64 sent = 0, trips = 0;
    double serverMs = 0;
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
        QList<rt::Value> pid;
        rt::sqlca().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid);
        backend = int(pid.value(0).toLong());
        const qint64 sentBefore = rt::sqlengine::postgresRoundTrips();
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
        // The engine counts what it waited on: its round trips.
        sent = trips = rt::sqlengine::postgresRoundTrips() - sentBefore;
        serverMs = backendMs(backend);
        rt::sqlca().disconnect();
    } else {
        PGconn* c = PQconnectdb(rt::serverConnectionInfo(s).toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "bare: %s\n", PQerrorMessage(c));
            return 1;
        }
        backend = PQbackendPID(c);
        const Template sale = readTemplate();
        if (sale.head.columns.isEmpty()) {
            std::fprintf(stderr, "bare: no sale of the service to write as it does\n");
            return 1;
        }
        const std::string reg = std::to_string(shop);
        int n = 0;
        Pipe pipe(c);
        const qint64 sentBefore = bareSent, tripsBefore = bareTrips;
        while (clock.elapsed() < seconds * 1000) {
            QElapsedTimer one;
            one.start();
            const std::string no =
                "R" + reg + "-" + std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++n);
            const std::string key = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            if (!bareSale(pipe, sale, reg, no, key))
                return 1;
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        sent = bareSent - sentBefore;
        trips = bareTrips - tripsBefore;
        serverMs = backendMs(backend);
        PQfinish(c);
    }
    std::printf("sales %zu\n", ms.size());
    std::printf("sent %lld\n", sent);
    std::printf("trips %lld\n", trips);
    std::printf("server %.3f\n", serverMs);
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
    qint64 keyCalls = 0;  // the modified client's
    qint64 sent = 0;      // statements the tills sent while selling
    qint64 trips = 0;     // and the round trips they waited on
    qint64 linkTrips = 0; // the round trips the link saw, set-up included
    double serverMs = 0;  // their backends' processor time
    double perSale(double total) const { return sales > 0 ? total / double(sales) : 0; }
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
            else if (line.startsWith("sent "))
                run.sent += line.mid(5).toLongLong();
            else if (line.startsWith("trips "))
                run.trips += line.mid(6).toLongLong();
            else if (line.startsWith("server "))
                run.serverMs += line.mid(7).toDouble();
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
    const Run service = runTills(database, tills, shops, seconds, false);
    rt::Transaction t;
    t.connect(parm(benchchain::asOwner(s)));
    // The bare client writes the rows of a sale of the service's, its own
    // keys, numbers and moments aside.
    QTemporaryFile sample;
    {
        QList<rt::Value> row;
        t.selectInto(QStringLiteral(
                         "SELECT json_build_object('head', to_jsonb(b), 'pay', (SELECT to_jsonb(p) "
                         "FROM T_BillOutPay p WHERE p.RegID = b.RegID AND p.BillNO = b.BillNO), 'lines', (SELECT "
                         "json_agg(to_jsonb(d) ORDER BY d.IID) FROM T_BillDetail d WHERE d.RegID = b.RegID "
                         "AND d.BillNO = b.BillNO))::text FROM T_Bill b WHERE b.RegID = '1' AND b.BillNO NOT LIKE 'R%' "
                         "ORDER BY b.IID DESC LIMIT 1"),
                     {}, row);
        if (!sample.open() || sample.write(row.value(0).toString().toUtf8()) <= 0) {
            std::fprintf(stderr, "no sale of the service: %s\n", qPrintable(t.sqlErrText()));
            return 1;
        }
        sample.close();
        qputenv("TARVO_BENCH_TEMPLATE", sample.fileName().toUtf8());
    }
    const Run bare = runTills(database, tills, shops, seconds, true);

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
    std::printf("tills %d in %d shops, %d s each%s\n", tills, shops, seconds,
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
        std::printf(", server %.3f ms a sale\n", r->perSale(r->serverMs));
    }
    const double serverRatio =
        bare.perSale(bare.serverMs) > 0 ? service.perSale(service.serverMs) / bare.perSale(bare.serverMs) : 0.0;
    std::printf("ratio %.2f (goal >= 0.9), server time per sale %.2f (goal <= 1.2)\n",
                bareRate > 0 ? serviceRate / bareRate : 0.0, serverRatio);
    std::printf("the same rows: %s\n", differ.isEmpty() ? "yes" : qPrintable("NO, " + differ));
    std::printf("shop %d took a million keys %lld and %lld times beside them\n", shops + 1, service.keyCalls,
                bare.keyCalls);
    const bool once = twice.rowCount() == 0 && stored == service.sales + bare.sales;
    std::printf("every sale once: %s (%lld stored, %d numbers twice); stock equal to sales: %s\n", once ? "yes" : "NO",
                stored, twice.rowCount(), stockOk ? "yes" : "NO");
    t.disconnect();
    benchchain::dropChain(s);
    return service.ok && bare.ok && once && stockOk && differ.isEmpty() ? 0 : 1;
}
