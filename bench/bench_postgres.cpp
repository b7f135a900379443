// The transaction on a PostgreSQL server against the same on the SQLite file
// and against bare libpq doing the same statements on the transaction's own
// connection, in one run: a 50-line
// save (number taken, head and lines inserted, one unit of work) and a
// 100,000-row retrieve. Goal: at most 1.2 times bare libpq for each, wall
// time, in the pairs of bench_ab.h (BM_SaveVsBareLibpq,
// BM_RetrieveVsBareLibpq; bare libpq spends almost no processor time of its
// own, so cpu_x is shown, not bounded); the ratio to SQLite is reported, not
// bounded.
//
// Needs a server: TARVO_BENCH_PG="host=… port=… user=…" (scripts/start-postgres
// prints one). Without it the server cases are skipped with a message.

#include "bench/bench_db.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench/bench_ab.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>

namespace {

constexpr int kLines = 50;
constexpr int kRows = 100000;

const char* kSchema = R"sql(
CREATE TABLE T_Head (IID INTEGER NOT NULL PRIMARY KEY, BillNO VARCHAR(50) COLLATE NOCASE, CustID VARCHAR(50) COLLATE NOCASE,
  NDate DATETIME, BillMoney DECIMAL(18,2));
CREATE TABLE T_Line (IID INTEGER NOT NULL PRIMARY KEY, BillNO VARCHAR(50) COLLATE NOCASE, ProductID VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(255), Amount DECIMAL(18,6), Price DECIMAL(18,6), NDate DATETIME);
CREATE TABLE T_Big (IID INTEGER NOT NULL PRIMARY KEY, ProductID VARCHAR(50) COLLATE NOCASE, ProductName VARCHAR(255),
  Price DECIMAL(18,6), NDate DATETIME);
)sql";

const char* kMaxHead = "SELECT COALESCE(MAX(IID), 0) + 1 FROM T_Head";
const char* kMaxLine = "SELECT COALESCE(MAX(IID), 0) FROM T_Line";
const char* kInsertHead = "INSERT INTO T_Head (IID, BillNO, CustID, NDate, BillMoney) VALUES (?, ?, ?, ?, ?)";
const char* kInsertLine =
    "INSERT INTO T_Line (IID, BillNO, ProductID, ProductName, Amount, Price, NDate) VALUES (?, ?, ?, ?, ?, ?, ?)";
const char* kSelectBig = "SELECT IID, ProductID, ProductName, Price, NDate FROM T_Big";

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString scriptFile()
{
    const QString script = folder().filePath(QStringLiteral("schema.sql"));
    QFile f(script);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(kSchema);
    return script;
}

bool haveServer() { return !qEnvironmentVariableIsEmpty("TARVO_BENCH_PG"); }

rt::DataSource server()
{
    return benchdb::benchServer(QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid()));
}

void fillBig(rt::Transaction& t)
{
    rt::UnitOfWork unit(t);
    const rt::Value price(*rt::Decimal::parse(u"12.35"));
    const rt::Value when(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
    for (int i = 1; i <= kRows; ++i)
        t.execute(
            QStringLiteral("INSERT INTO T_Big (IID, ProductID, ProductName, Price, NDate) VALUES (?, ?, ?, ?, ?)"),
            {rt::Value(i), rt::Value(QStringLiteral("P%1").arg(i)),
             rt::Value(QStringLiteral("不锈钢螺丝 M%1").arg(i % 97)), price, when});
    unit.commit();
}

// The connect parameters of the two databases, made once.
QString serverParm()
{
    static const QString parm = [] {
        const rt::DataSource s = server();
        QString error;
        if (!rt::createServerDatabase(s, {scriptFile()}, &error))
            return QString();
        const QString p = QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
                              .arg(s.host, s.port, s.database, s.user);
        rt::Transaction t;
        t.connect(p);
        fillBig(t);
        return p;
    }();
    return parm;
}

QString fileParm()
{
    static const QString parm = [] {
        const QString file = folder().filePath(QStringLiteral("bench.db"));
        rt::createDatabase(file, {scriptFile()});
        rt::Transaction t;
        t.connect(file);
        fillBig(t);
        return file;
    }();
    return parm;
}

// The save as the editor makes it, through the transaction.
void saveThrough(rt::Transaction& t, int note)
{
    const rt::Value when(QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0)));
    rt::UnitOfWork unit(t);
    QList<rt::Value> row;
    t.selectInto(QString::fromLatin1(kMaxHead), {}, row);
    const rt::Value iid = row.value(0);
    t.selectInto(QString::fromLatin1(kMaxLine), {}, row);
    qint64 line = row.value(0).toLong();
    const QString billNo = QStringLiteral("XS%1").arg(note, 8, 10, QLatin1Char('0'));
    for (int i = 0; i < kLines; ++i)
        t.execute(QString::fromLatin1(kInsertLine),
                  {rt::Value(++line), rt::Value(billNo), rt::Value(QStringLiteral("P%1").arg(i)),
                   rt::Value(QStringLiteral("商品%1").arg(i)), rt::Value(rt::Decimal(i + 1)),
                   rt::Value(*rt::Decimal::parse(u"3.50")), when});
    t.execute(
        QString::fromLatin1(kInsertHead),
        {iid, rt::Value(billNo), rt::Value(QStringLiteral("C01")), when, rt::Value(*rt::Decimal::parse(u"4462.50"))});
    unit.commit();
}

// Read as a data window reads it: each item in parts, a value only where
// the parts do not give it. The rows read.
qint64 retrieveThrough(rt::Transaction& t)
{
    rt::Cursor c = t.query(QString::fromLatin1(kSelectBig));
    qint64 n = 0;
    while (c.next()) {
        for (int col = 1; col <= 5; ++col) {
            const rt::RawItem r = c.raw(col);
            if (r.kind == rt::RawItem::Other)
                benchmark::DoNotOptimize(c.value(col));
            benchmark::DoNotOptimize(r);
        }
        ++n;
    }
    return n;
}

void BM_Save(benchmark::State& state, bool onServer)
{
    if (onServer && !haveServer()) {
        state.SkipWithError("TARVO_BENCH_PG is not set");
        return;
    }
    rt::Transaction t;
    if (t.connect(onServer ? serverParm() : fileParm()) != 0) {
        state.SkipWithError(t.sqlErrText().toUtf8().constData());
        return;
    }
    static int note = 0;
    for (auto _ : state)
        saveThrough(t, ++note + (onServer ? 0 : 50000000));
}

void BM_Retrieve(benchmark::State& state, bool onServer)
{
    if (onServer && !haveServer()) {
        state.SkipWithError("TARVO_BENCH_PG is not set");
        return;
    }
    rt::Transaction t;
    if (t.connect(onServer ? serverParm() : fileParm()) != 0) {
        state.SkipWithError(t.sqlErrText().toUtf8().constData());
        return;
    }
    for (auto _ : state)
        retrieveThrough(t);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- bare libpq

void prepare(PGconn* c, const char* name, const char* sql)
{
    int n = 0;
    const QByteArray text = rt::sqlengine::pg::adaptStatement(QString::fromLatin1(sql), &n, nullptr);
    PQclear(PQprepare(c, name, text.constData(), 0, nullptr));
}

// The same save by bare libpq, its statements prepared once (prepareSave).
void saveBare(PGconn* c, int note)
{
    static const std::string lock =
        "BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(rt::sqlengine::pg::kUnitLockKey) + ")";
    PQclear(PQexec(c, lock.c_str()));
    PGresult* r = PQexecPrepared(c, "h", 0, nullptr, nullptr, nullptr, 0);
    const std::string iid = PQgetvalue(r, 0, 0);
    PQclear(r);
    r = PQexecPrepared(c, "l", 0, nullptr, nullptr, nullptr, 0);
    long long line = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
    const std::string billNo = "XS" + std::to_string(note);
    for (int i = 0; i < kLines; ++i) {
        const std::string id = std::to_string(++line), pid = "P" + std::to_string(i), name = "商品" + std::to_string(i),
                          amount = std::to_string(i + 1);
        const char* values[] = {id.c_str(),     billNo.c_str(), pid.c_str(),          name.c_str(),
                                amount.c_str(), "3.50",         "2026-04-01 09:30:00"};
        PQclear(PQexecPrepared(c, "il", 7, values, nullptr, nullptr, 0));
    }
    const char* head[] = {iid.c_str(), billNo.c_str(), "C01", "2026-04-01 09:30:00", "4462.50"};
    PQclear(PQexecPrepared(c, "ih", 5, head, nullptr, nullptr, 0));
    PQclear(PQexec(c, "COMMIT"));
}

void prepareSave(PGconn* c)
{
    prepare(c, "h", kMaxHead);
    prepare(c, "l", kMaxLine);
    prepare(c, "ih", kInsertHead);
    prepare(c, "il", kInsertLine);
}

// The same retrieve by bare libpq, prepared once as "big"; the rows read.
qint64 retrieveBare(PGconn* c)
{
    PGresult* r = PQexecPrepared(c, "big", 0, nullptr, nullptr, nullptr, 0);
    // Every value taken out as the numbers and texts it holds.
    const int n = PQntuples(r);
    long long sum = 0;
    double prices = 0;
    std::string text;
    for (int row = 0; row < n; ++row) {
        sum += std::atoll(PQgetvalue(r, row, 0));
        text.assign(PQgetvalue(r, row, 1), size_t(PQgetlength(r, row, 1)));
        text.assign(PQgetvalue(r, row, 2), size_t(PQgetlength(r, row, 2)));
        prices += std::strtod(PQgetvalue(r, row, 3), nullptr);
        text.assign(PQgetvalue(r, row, 4), size_t(PQgetlength(r, row, 4)));
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(prices);
    PQclear(r);
    return n;
}

// A round trip to the server waits for its process to wake on another
// processor, which takes a different while each time: a save of 54 of them
// moves by a tenth from round to round on the same code, and its rounds are
// short. More pairs than the default settle the median of its ratios.
constexpr benchab::Options kSavePairs{.warmup = 5, .pairs = 101};

// The transaction's connection, and bare libpq on that same connection: one
// server process answers both sides, so that where the server placed it and
// what it has cached weigh alike on both. Or a skip saying why not.
struct ServerPair {
    rt::Transaction t;
    PGconn* bare = nullptr;
    bool open(benchmark::State& state)
    {
        if (!haveServer()) {
            state.SkipWithError("TARVO_BENCH_PG is not set");
            return false;
        }
        if (t.connect(serverParm()) != 0) {
            state.SkipWithError(t.sqlErrText().toUtf8().constData());
            return false;
        }
        bare = static_cast<PGconn*>(t.nativeHandle());
        if (!bare || PQstatus(bare) != CONNECTION_OK) {
            state.SkipWithError("the transaction holds no server connection");
            return false;
        }
        return true;
    }
};

// A: the 50-line save through the transaction; B: the same by bare libpq.
void BM_SaveVsBareLibpq(benchmark::State& state)
{
    ServerPair p;
    if (!p.open(state))
        return;
    prepareSave(p.bare);
    static int note = 0;
    benchab::Side through, bare;
    through.round = [&] {
        saveThrough(p.t, ++note);
        return p.t.sqlCode() == 0 ? QString() : p.t.sqlErrText();
    };
    bare.round = [&] {
        saveBare(p.bare, 100000000 + ++note);
        return PQtransactionStatus(p.bare) == PQTRANS_IDLE ? QString() : QStringLiteral("the bare save failed");
    };
    benchab::compare(state, "BM_SaveVsBareLibpq", through, bare, kSavePairs);
}

// A: the 100,000-row retrieve through the transaction; B: the same by bare libpq.
void BM_RetrieveVsBareLibpq(benchmark::State& state)
{
    ServerPair p;
    if (!p.open(state))
        return;
    prepare(p.bare, "big", kSelectBig);
    benchab::Side through, bare;
    through.round = [&] { return retrieveThrough(p.t) == kRows ? QString() : QStringLiteral("rows missing"); };
    // The handle asked for each time: the transaction's retrieve leaves its
    // cursor's COMMIT to be answered with the connection's next use.
    bare.round = [&] {
        return retrieveBare(static_cast<PGconn*>(p.t.nativeHandle())) == kRows ? QString()
                                                                              : QStringLiteral("rows missing");
    };
    benchab::compare(state, "BM_RetrieveVsBareLibpq", through, bare);
}

} // namespace

BENCHMARK_CAPTURE(BM_Save, postgres, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveVsBareLibpq)->Apply(benchab::pairs);
BENCHMARK_CAPTURE(BM_Retrieve, postgres, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Retrieve, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveVsBareLibpq)->Apply(benchab::pairs);
