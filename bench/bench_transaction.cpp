// rt::Transaction against the bare sqlite3 C API on the same table, in the
// same run: 100,000 inserted rows in one transaction, and the same rows read
// back whole. Goal: the transaction object takes at most twice the time of
// the bare API for each.

#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// Times two write paths and two read paths over the same table, so that each object-layer figure
// has a bare counterpart in the same process. The writers begin each iteration with a fresh file
// and time the 100,000 inserts with their commit. The readers share one file, filled on first use
// before either enters its timed loop, and build every row in memory each iteration. Each reader
// checks its row count, so a short read can't pass as a fast one.
constexpr int kRows = 100000;

// DATETIME gives NDate numeric affinity in SQLite, but a text such as "2017-12-09 08:05:31"
// doesn't convert to a number and stays text, which the bare reader relies on. IID is a plain
// column with no key, so inserts maintain no index of their own.
const char* kCreate = "CREATE TABLE T_Line (IID INTEGER, ProductID TEXT COLLATE NOCASE, ProductName TEXT, "
                      "Price NUMERIC, NDate DATETIME)";
// The order of the placeholders fixes the bind indexes 1 to 5 in the bare writer; the order in
// kSelect fixes its column indexes 0 to 4. Change a list and its indexes together.
const char* kInsert = "INSERT INTO T_Line (IID, ProductID, ProductName, Price, NDate) VALUES (?, ?, ?, ?, ?)";
const char* kSelect = "SELECT IID, ProductID, ProductName, Price, NDate FROM T_Line";

QTemporaryDir& folder()
{
    // Made on the first call and removed with everything in it at exit, so the databases live as
    // long as the process.
    static QTemporaryDir dir;
    return dir;
}

// A new database file holding an empty T_Line.
QString emptyDatabase(const char* name)
{
    const QString file = folder().filePath(QString::fromLatin1(name));
    // Removing the last iteration's file keeps rows from piling up: each insert run starts from
    // zero rows.
    QFile::remove(file);
    const QString script = folder().filePath(QStringLiteral("create.sql"));
    QFile f(script);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(kCreate);
    // Closing flushes the buffered script to disk before createDatabase is given its path.
    f.close();
    rt::createDatabase(file, {script});
    return file;
}

// The Chinese text makes UTF-8 conversion part of the work: i = 100 gives M3 (100 % 97), 8 UTF-16
// units but 18 bytes.
QString productName(int i) { return QStringLiteral("不锈钢螺丝 M%1").arg(i % 97); }

void BM_InsertTransaction(benchmark::State& state)
{
    const rt::Value price(*rt::Decimal::parse(u"12.35"));
    const rt::Value when(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = emptyDatabase("insert-rt.db");
        rt::Transaction t;
        t.connect(file);
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
            // The SQL text and the value list are built anew for each row, so their cost counts
            // towards the object's time.
            t.execute(QString::fromLatin1(kInsert),
                      {rt::Value(i), rt::Value(QStringLiteral("P%1").arg(i)), rt::Value(productName(i)), price, when});
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = emptyDatabase("insert-c.db").toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(file.constData(), &db);
        state.ResumeTiming();
        // One explicit transaction spans all rows; without it SQLite would commit after every
        // insert. IMMEDIATE takes the write lock here and not at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const QByteArray id = QStringLiteral("P%1").arg(i).toUtf8();
            const QByteArray name = productName(i).toUtf8();
            sqlite3_bind_int64(st, 1, i);
            // Bindings outlive a reset, while id and name die at the end of each round, so SQLite
            // must copy them. The date below is a literal that lasts, hence SQLITE_STATIC. The
            // sizes are bytes, not characters.
            sqlite3_bind_text(st, 2, id.constData(), id.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, name.constData(), name.size(), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, 12.35);
            sqlite3_bind_text(st, 5, "2017-12-09 08:05:31", -1, SQLITE_STATIC);
            sqlite3_step(st);
            // A stepped statement must be reset before its parameters can be bound again.
            sqlite3_reset(st);
        }
        // The statement goes before the connection: sqlite3_close refuses to close while one is
        // still open.
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// One filled file shared by both readers.
QString filledDatabase()
{
    // Holds the path after the first call, so the second reader gets the same file without filling
    // it again.
    static QString file;
    if (!file.isEmpty())
        return file;
    file = emptyDatabase("select.db");
    rt::Transaction t;
    t.connect(file);
    const rt::Value price(*rt::Decimal::parse(u"12.35"));
    const rt::Value when(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
    for (int i = 0; i < kRows; ++i) {
        t.execute(QString::fromLatin1(kInsert),
                  {rt::Value(i), rt::Value(QStringLiteral("P%1").arg(i)), rt::Value(productName(i)), price, when});
    }
    t.commit();
    return file;
}

void BM_SelectTransaction(benchmark::State& state)
{
    rt::Transaction t;
    t.connect(filledDatabase());
    for (auto _ : state) {
        rt::RowSet rows;
        t.select(QString::fromLatin1(kSelect), {}, rows);
        if (rows.rowCount() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The bare reader keeps the same values: whole number, two texts, the price
// and the moment, each row in a struct.
struct Line {
    sqlite3_int64 iid;
    QString productId;
    QString productName;
    double price;
    QDateTime ndate;
};

void BM_SelectSqlite(benchmark::State& state)
{
    const QByteArray file = filledDatabase().toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(file.constData(), &db);
    for (auto _ : state) {
        // The vector and the statement belong to one iteration, so preparing, growing and freeing
        // are all timed.
        std::vector<Line> rows;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Line l;
            l.iid = sqlite3_column_int64(st, 0);
            // fromUtf8 copies the bytes; SQLite's pointer is good only until the next step.
            l.productId = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                            sqlite3_column_bytes(st, 1));
            l.productName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                              sqlite3_column_bytes(st, 2));
            l.price = sqlite3_column_double(st, 3);
            // Digits are read at fixed places, so the text must be non-null and at least 19
            // characters long: "2017-12-09 08:05:31" gives 2*1000 + 0*100 + 1*10 + 7 = 2017, month
            // 1*10 + 2 = 12, and seconds 3*10 + 1 = 31 from places 17 and 18.
            const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
            l.ndate = QDateTime(QDate((d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0'),
                                      (d[5] - '0') * 10 + (d[6] - '0'), (d[8] - '0') * 10 + (d[9] - '0')),
                                QTime((d[11] - '0') * 10 + (d[12] - '0'), (d[14] - '0') * 10 + (d[15] - '0'),
                                      (d[17] - '0') * 10 + (d[18] - '0')));
            rows.push_back(std::move(l));
        }
        sqlite3_finalize(st);
        if (rows.size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_InsertTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectSqlite)->Unit(benchmark::kMillisecond);

// QtSql loads its drivers only with an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes the benchmark flags out of argv, so whatever the next check still finds is
    // unknown and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
