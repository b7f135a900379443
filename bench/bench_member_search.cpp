// The chain till's member search (ShopDataService::memberSearch: the
// beginning of a card or telephone number, a part of a name or pinyin code)
// over 100,000 members of shop 1, beside as many of shop 2, against the same
// statement run by the engine's bare C API: sqlite3 on a chain's database
// file, libpq as shop 1's own login with row-level security on.
//
// Goal: at most 2x the bare statement, for a card number's beginning, a
// part of a name and a telephone number's beginning, on both engines.
//
// The server cases need TARVO_BENCH_PG="host=… port=… user=…"
// (scripts/start-postgres prints one); without it they are skipped.

#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/libraries.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_ab.h"
#include "bench/bench_chain.h"
#include "bench/bench_db.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMembers = 100000;

// A card number's beginning (100 cards), a part of a name (11 names), a
// telephone number's beginning (10 telephones).
const char* const kTexts[] = {"8500", "会员5000", "1390005000"};

bool loadLibraries()
{
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore", "pos"})
        if (!rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded)
            return false;
    return true;
}

// The members of both shops, written by t in the chain's dialect: SQLite's
// recursive series or the server's generate_series.
bool fillMembers(rt::Transaction& t, bool server)
{
    const QString series =
        server ? QStringLiteral("generate_series(1, %1) AS n(i)").arg(kMembers) : QStringLiteral("n");
    const QString with = server ? QString()
                                : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                 "WHERE i < %1) ")
                                      .arg(kMembers);
    for (const char* shop : {"1", "2"}) {
        // Keys of their own: the bench reads, and never takes a key.
        const QString key = QStringLiteral("i + %1").arg(shop[0] == '1' ? 0 : kMembers);
        const QString sql = with
            + QStringLiteral("INSERT INTO T_Customer (IID, RegID, CustID, CustName, Spell, Tel, Address, Zk, Jf, "
                             "CardMoney, CustLevel, Birthday) SELECT %1, '%2', CAST(800000 + i AS TEXT), "
                             "'会员' || CAST(i AS TEXT), 'hy' || CAST(i AS TEXT), '139' || substr('0000000' || "
                             "CAST(i AS TEXT), -8, 8), '某路' || CAST(i AS TEXT) || '号', 0.9, 10, 20, '金卡', "
                             "'01-01' FROM %3")
                  .arg(key, QString::fromLatin1(shop), series);
        if (t.execute(server ? QString(sql).replace(QStringLiteral("substr('0000000' || CAST(i AS TEXT), -8, 8)"),
                                                    QStringLiteral("lpad(CAST(i AS TEXT), 8, '0')"))
                             : sql)
            != 0)
            return false;
    }
    return t.commit() == 0;
}

// ---------------------------------------------------------------- SQLite

QString databaseFile()
{
    static const QString file = []() -> QString {
        const QString f = benchdb::folder().path() + QStringLiteral("/members.mdb");
        QFile::remove(f);
        if (!loadLibraries()
            || !rt::createDatabase(f, rt::databaseScripts(benchdb::sourceDb(), false, true), nullptr, true))
            return {};
        rt::Transaction t;
        if (t.connect(f) != 0)
            return {};
        const bool ok =
            t.execute(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', ''), ('2', '')")) == 0
            && fillMembers(t, false) && t.execute(QStringLiteral("ANALYZE")) == 0 && t.commit() == 0;
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(t.sqlErrText()));
        t.disconnect();
        return ok && benchdb::writtenThrough(f) ? f : QString();
    }();
    return file;
}

// The statement's rows stepped by bare SQLite, each value taken out as text.
struct Sqlite {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    explicit Sqlite(const QString& f)
    {
        sqlite3_open_v2(f.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray sql = pos::ShopDataService::memberSearchSql().arg(QStringLiteral(" AND RegID = ?")).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    }
    ~Sqlite()
    {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    int rows(const QString& text)
    {
        const QByteArray begins = (text + u'%').toUtf8(), inside = (u'%' + text + u'%').toUtf8();
        sqlite3_reset(st);
        int i = 0;
        for (const QByteArray* p : {&begins, &inside, &inside, &begins})
            sqlite3_bind_text(st, ++i, p->constData(), int(p->size()), SQLITE_STATIC);
        sqlite3_bind_text(st, ++i, "1", 1, SQLITE_STATIC);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++n;
        }
        return n;
    }
};

QString searched(const pos::Rows& r, int bare)
{
    if (!r.ok)
        return r.error;
    return r.count() == bare && bare > 0 ? QString() : QStringLiteral("%1 members, bare %2").arg(r.count()).arg(bare);
}

void BM_MemberSearchVsBareSqlite(benchmark::State& state)
{
    const QString f = databaseFile();
    rt::Transaction& t = rt::sqlca();
    if (f.isEmpty() || (!t.isConnected() && t.connect(f) != 0)) {
        state.SkipWithError("no database");
        return;
    }
    gv_regid = 1;
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    Sqlite db(f);
    const int expected = db.rows(text);
    const pos::ShopDataService s;
    benchab::Side search;
    search.round = [&] { return searched(s.memberSearch(text), expected); };
    benchab::Side bare;
    bare.round = [&] { return db.rows(text) == expected ? QString() : QStringLiteral("rows missing"); };
    benchab::compare(state, "BM_MemberSearchVsBareSqlite", search, bare);
}

// ---------------------------------------------------------------- the server

bool haveServer() { return !qEnvironmentVariableIsEmpty("TARVO_BENCH_PG"); }

rt::DataSource server()
{
    return benchdb::benchServer(QStringLiteral("bench_members_%1").arg(QCoreApplication::applicationPid()));
}

// The chain's database with both shops' members; what shop 1's login
// connects with.
QString serverParm()
{
    static const QString parm = [] {
        const rt::DataSource s = server();
        QString error;
        if (!loadLibraries() || !benchchain::makeChain(s, 2, 1, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return QString();
        }
        // The chain and its logins go with the process.
        std::atexit([] {
            rt::sqlca().disconnect();
            benchchain::dropChain(server());
        });
        rt::Transaction t;
        t.connect(benchchain::parm(benchchain::asOwner(s)));
        if (!fillMembers(t, true) || t.executeScript(QStringLiteral("ANALYZE T_Customer")) != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(t.sqlErrText()));
            return QString();
        }
        return benchchain::parm(benchchain::asShop(s, 1));
    }();
    return parm;
}

void BM_MemberSearchVsBareLibpq(benchmark::State& state)
{
    if (!haveServer() || serverParm().isEmpty()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::Transaction& t = rt::sqlca();
    if (!t.isConnected() && t.connect(serverParm()) != 0) {
        state.SkipWithError("shop 1 cannot connect");
        return;
    }
    gv_regid = 1;
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    int marks = 0;
    const QByteArray sql = rt::sqlengine::pg::adaptStatement(
        pos::ShopDataService::memberSearchSql().arg(QStringLiteral(" AND RegID = ?")), &marks, nullptr);
    PGconn* c = PQconnectdb(rt::serverConnectionInfo(benchchain::asShop(server(), 1)).toUtf8().constData());
    const QByteArray begins = (text + u'%').toUtf8(), inside = (u'%' + text + u'%').toUtf8();
    const char* values[] = {begins.constData(), inside.constData(), inside.constData(), begins.constData(), "1"};
    auto bareRows = [&] {
        PGresult* r = PQexecParams(c, sql.constData(), 5, nullptr, values, nullptr, nullptr, 0);
        std::string value;
        const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : -1;
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < PQnfields(r); ++col)
                value.assign(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
        PQclear(r);
        return n;
    };
    const int expected = bareRows();
    const pos::ShopDataService s;
    benchab::Side search;
    search.round = [&] { return searched(s.memberSearch(text), expected); };
    benchab::Side bare;
    bare.round = [&] { return bareRows() == expected ? QString() : QString::fromUtf8(PQerrorMessage(c)); };
    benchab::compare(state, "BM_MemberSearchVsBareLibpq", search, bare);
    PQfinish(c);
}

} // namespace

BENCHMARK(BM_MemberSearchVsBareSqlite)->DenseRange(0, 2)->Apply(benchab::pairs);
BENCHMARK(BM_MemberSearchVsBareLibpq)->DenseRange(0, 2)->Apply(benchab::pairs);
