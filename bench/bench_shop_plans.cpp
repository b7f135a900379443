// The plans of a shop's desk statements (shop_desk_statements.json) without
// the statistics a chain's server keeps none of: a chain of 40 shops with 20,000 sales each (two lines a
// sale, a month of sales every 13 minutes from January on), copied once
// with every column's statistics gathered as a server would keep them. As
// shop 7's own login, each statement is sent as the client sends it
// (unnamed, its values bound: a plan made for them) against both, in turns,
// and the median of 15 runs after 3 is printed for each side.
//
//   TARVO_BENCH_PG="host=… port=… user=… [password=…]" bench_shop_plans [shops [sales]]
//
// Goal: no statement more than 1.2 times its time with statistics, or more
// than 1 ms slower where it takes under 5 ms with them. Exits 1 when one
// misses it.

#include "runtime/sql/data_source.h"

#include "bench/bench_chain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Statement {
    QString what;
    QString sql;
    QStringList values;
};

// The two that lost their plan, then every read a shop's desk sent as its
// windows opened and refreshed, as the server logged them (log_statement =
// all) over a run of the chain's sign-in tests, which open each window of a
// shop's desk and till as the shop's login: their texts with the values
// first sent, the shop's own code and store those of shop 7.
QList<Statement> statements()
{
    QList<Statement> out{
        {QStringLiteral("recentSales"),
         QStringLiteral("SELECT IID, BillNO, ShowNO, BillMoney FROM T_Bill WHERE CASE WHEN Ck = $1 THEN 1 = 1 ELSE "
                        "1 = 0 END AND RegID = $2 ORDER BY NDate DESC, BillNO DESC LIMIT $3"),
         {QStringLiteral("7店门市"), QStringLiteral("7"), QStringLiteral("100")}},
        {QStringLiteral("monthCommissions"),
         QStringLiteral("SELECT COALESCE(o.SalesmanID, d.SalesmanID) AS SalesmanID, d.Amount, d.Price, d.StorePrice, "
                        "d.InPrice, d.Tcfs, d.Tcbl, d.TcMoney FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = "
                        "d.BillNO AND b.RegID = d.RegID LEFT JOIN T_BillDetail o ON o.IID = d.BackIID AND o.RegID = "
                        "d.RegID WHERE CASE WHEN b.IsPos = 1 AND COALESCE(b.IsCancel, 0) = 0 THEN 1 = 1 ELSE 1 = 0 "
                        "END AND CASE WHEN COALESCE(d.IsCancel, 0) = 0 THEN 1 = 1 ELSE 1 = 0 END AND d.NDate >= $1 "
                        "AND d.NDate <= $2 AND d.RegID = $3"),
         {QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("2026-03-31 23:59:59"), QStringLiteral("7")}},
    };
    const QString source = qEnvironmentVariable("TARVO_SOURCE_DIR", QStringLiteral(TARVO_SOURCE_DIR));
    QFile f(source + QStringLiteral("/bench/shop_desk_statements.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array()) {
        Statement st;
        st.sql = v[QLatin1String("sql")].toString();
        for (const QJsonValue& x : v[QLatin1String("values")].toArray())
            st.values << x.toString();
        st.what = st.sql.left(60);
        if (st.sql != out.at(0).sql && st.sql != out.at(1).sql)
            out << st;
    }
    return out;
}

PGconn* connectAs(const rt::DataSource& s)
{
    PGconn* c = PQconnectdb(rt::serverConnectionInfo(s).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

bool run(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// One run's time in ms; -1 on a failure.
double timed(PGconn* c, const Statement& st)
{
    std::vector<QByteArray> values;
    std::vector<const char*> p;
    for (const QString& v : st.values)
        values.push_back(v.toUtf8());
    for (const QByteArray& v : values)
        p.push_back(v.constData());
    QElapsedTimer t;
    t.start();
    PGresult* r = PQexecParams(c, st.sql.toUtf8().constData(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(st.what), PQresultErrorMessage(r));
    PQclear(r);
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TARVO_BENCH_PG")) {
        std::fprintf(stderr, "TARVO_BENCH_PG is not set\n");
        return 2;
    }
    const int shops = std::max(7, app.arguments().value(1, QStringLiteral("40")).toInt());
    const int sales = std::max(100, app.arguments().value(2, QStringLiteral("20000")).toInt());
    const QString database = QStringLiteral("bench_plans_%1").arg(QCoreApplication::applicationPid());
    const QString copy = database + QStringLiteral("_stats");
    const rt::DataSource s = benchchain::server(database);
    QString why;
    if (!benchchain::makeChain(s, shops, 2, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    int status = 0;
    {
        PGconn* admin = connectAs(s);
        const QByteArray fill =
            QStringLiteral(
                "SET statement_timeout = 0; SET session_replication_role = replica; "
                "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, NDate, BillDate, CustID, CustName, Ck, BillMoney, "
                "IsPos, IsCancel) SELECT s * 1000000 + g, s::text, '2026' || lpad(g::text, 8, '0'), g::text, "
                "timestamp '2026-01-01' + g * interval '13 minutes', timestamp '2026-01-01' + g * interval "
                "'13 minutes', '0', '零售', s || '店门市', 30, 1, 0 FROM generate_series(1, %1) s, "
                "generate_series(1, %2) g; "
                "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, SalesmanID, ProductID, Amount, Price, "
                "StorePrice, InPrice, TcMoney, IsCancel, Ck, SortID) SELECT (s * 1000000 + g) * 2 + k, s::text, "
                "'2026' || lpad(g::text, 8, '0'), timestamp '2026-01-01' + g * interval '13 minutes', '张三', "
                "'P' || (k + 1), 1, 15, 15, 10, 0.75, 0, s || '店门市', k FROM generate_series(1, %1) s, "
                "generate_series(1, %2) g, generate_series(0, 1) k; "
                "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, Xj, PayFlag) SELECT s * 1000000 + g, "
                "s::text, '2026' || lpad(g::text, 8, '0'), timestamp '2026-01-01' + g * interval '13 minutes', "
                "timestamp '2026-01-01' + g * interval '13 minutes', 30, 0 FROM generate_series(1, %1) s, "
                "generate_series(1, %2) g; "
                "RESET session_replication_role")
                .arg(shops)
                .arg(sales)
                .toUtf8();
        // Vacuumed as a server's own runs leave a table: both sides read
        // pages whose rows are known visible.
        bool ok = admin && run(admin, fill.constData()) && run(admin, "VACUUM ANALYZE");
        PQfinish(admin);
        // The copy keeps what a server would gather of every column.
        rt::DataSource maintenance = s;
        maintenance.database = QStringLiteral("postgres");
        admin = ok ? connectAs(maintenance) : nullptr;
        ok = admin
            && run(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copy, database).toUtf8().constData());
        PQfinish(admin);
        rt::DataSource withStats = s;
        withStats.database = copy;
        admin = ok ? connectAs(withStats) : nullptr;
        ok = admin
            && run(admin,
                   "DO $$ DECLARE a record; BEGIN FOR a IN SELECT attrelid::regclass AS t, attname "
                   "FROM pg_attribute WHERE attstattarget = 0 AND attnum > 0 AND NOT attisdropped AND attrelid "
                   "IN (SELECT oid FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'r') "
                   "LOOP EXECUTE format('ALTER TABLE %s ALTER COLUMN %I SET STATISTICS -1', a.t, a.attname); "
                   "END LOOP; END $$")
            && run(admin, "SET statement_timeout = 0") && run(admin, "ANALYZE");
        PQfinish(admin);
        PGconn* without = ok ? connectAs(benchchain::asShop(s, 7)) : nullptr;
        rt::DataSource shopCopy = benchchain::asShop(s, 7);
        shopCopy.database = copy;
        PGconn* with = without ? connectAs(shopCopy) : nullptr;
        if (!with) {
            status = 2;
        } else {
            std::printf("%d shops x %d sales, shop 7's login; median of 15 runs, ms\n", shops, sales);
            std::printf("%-60s %10s %10s %7s\n", "statement", "no stats", "stats", "ratio");
            const QList<Statement> list = statements();
            if (list.isEmpty())
                status = 2;
            for (const Statement& st : list) {
                std::vector<double> a, b;
                for (int i = 0; i < 18; ++i) {
                    // Each side first in every other pair.
                    double x = 0, y = 0;
                    if (i % 2 == 0) {
                        x = timed(without, st);
                        y = timed(with, st);
                    } else {
                        y = timed(with, st);
                        x = timed(without, st);
                    }
                    if (x < 0 || y < 0) {
                        status = 1;
                        break;
                    }
                    if (i >= 3) {
                        a.push_back(x);
                        b.push_back(y);
                    }
                }
                if (a.empty())
                    continue;
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                const double na = a[a.size() / 2], wb = b[b.size() / 2];
                const bool met = wb < 5 ? na <= wb + 1 : na <= 1.2 * wb;
                if (!met)
                    status = 1;
                std::printf("%-60s %10.3f %10.3f %7.2f%s\n", qPrintable(st.what), na, wb, na / wb,
                            met ? "" : "  MISSED");
            }
        }
        PQfinish(with);
        PQfinish(without);
        admin = connectAs(maintenance);
        if (admin)
            run(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy).toUtf8().constData());
        PQfinish(admin);
    }
    benchchain::dropChain(s);
    return status;
}
