// The data store against hand-written loops over the same 100,000 rows.
// Goals: retrieve takes at most twice the time of a bare sqlite3 loop over
// the same SELECT; filter plus sort by an expression at most three times a
// loop that extracts the keys of the passing rows and std::sorts them.

#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

// The recursive insert in database() counts up to this number, so it sets the size of the data for
// each case here.
constexpr int kRows = 100000;

// The columns stand in the order of the SELECT's result. Two decimals are enough for price, which
// moves in steps of 0.25.
const char* kLayout = R"dw(release 1;
table(column=(type=long key=yes name=iid dbname="T_Line.IID")
 column=(type=char(20) name=productid dbname="T_Line.ProductID")
 column=(type=char(40) name=productname dbname="T_Line.ProductName")
 column=(type=decimal(2) name=price dbname="T_Line.Price")
 column=(type=datetime name=ndate dbname="T_Line.NDate")
 retrieve="SELECT IID, ProductID, ProductName, Price, NDate FROM T_Line")
)dw";

// Builds the table on the first call and returns the same path afterwards. The cases share this
// one file and only read it. Each calls this before its timed loop, so whichever runs first pays
// for the build outside its measurement.
const QString& database()
{
    // Static, so the directory outlives every case and is removed when the process ends.
    static QTemporaryDir dir;
    static QString file;
    if (!file.isEmpty())
        return file;
    file = dir.filePath(QStringLiteral("lines.db"));
    // An empty file is a valid, empty SQLite database, so the connection finds an existing file to
    // open.
    QFile(file).open(QIODevice::WriteOnly);
    rt::Transaction t;
    t.connect(file);
    // arg() replaces only the lowest-numbered marker, %1, which leaves printf's %08d intact; a
    // second arg() would take the %08. Row 401 becomes P00000401 with price 401 * 0.25 = 100.25,
    // and prices start again from 0 at every 1000th row.
    t.executeScript(
        QStringLiteral(
            "CREATE TABLE T_Line (IID INTEGER, ProductID TEXT COLLATE NOCASE, ProductName TEXT, Price NUMERIC, NDate DATETIME);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO T_Line SELECT i, 'P' || printf('%08d', i), '不锈钢螺丝 M' || (i % 97), (i % 1000) * 0.25,"
            " '2017-12-09 08:05:31' FROM n")
            .arg(kRows));
    t.commit();
    return file;
}

// Owns its texts, while the price stays a plain double and the date unparsed text.
struct BareRow {
    int64_t iid;
    QString productId;
    QString productName;
    double price;
    QString ndate;
};

void BM_BareSqliteSelect(benchmark::State& state)
{
    const QByteArray path = database().toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    for (auto _ : state) {
        // Prepared inside the loop, so compiling the statement counts towards each round.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT IID, ProductID, ProductName, Price, NDate FROM T_Line", -1, &st, nullptr);
        std::vector<BareRow> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            BareRow r;
            r.iid = sqlite3_column_int64(st, 0);
            // The text is copied here because SQLite's pointer holds only until the next step or
            // finalize.
            r.productId = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                            sqlite3_column_bytes(st, 1));
            r.productName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                              sqlite3_column_bytes(st, 2));
            r.price = sqlite3_column_double(st, 3);
            r.ndate = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                        sqlite3_column_bytes(st, 4));
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteSelect)->Unit(benchmark::kMillisecond);

// What the transaction's cursor alone costs for the same rows: the part of
// BM_DataStoreRetrieve that is not the data store's.
void BM_CursorOnly(benchmark::State& state)
{
    rt::Transaction t;
    t.connect(database());
    for (auto _ : state) {
        rt::Cursor c = t.query(QStringLiteral("SELECT IID, ProductID, ProductName, Price, NDate FROM T_Line"));
        int64_t n = 0;
        while (c.next()) {
            // Cursor columns count from 1, unlike the sqlite3 calls above, which count from 0.
            for (int i = 1; i <= 5; ++i)
                benchmark::DoNotOptimize(c.value(i));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CursorOnly)->Unit(benchmark::kMillisecond);

void BM_DataStoreRetrieve(benchmark::State& state)
{
    rt::Transaction t;
    t.connect(database());
    rt::DataStore ds;
    ds.create(QString::fromUtf8(kLayout));
    ds.setTransObject(t);
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.retrieve());
    state.counters["rows"] = ds.rowCount();
}
BENCHMARK(BM_DataStoreRetrieve)->Unit(benchmark::kMillisecond);

void BM_FilterSortExpression(benchmark::State& state)
{
    rt::Transaction t;
    t.connect(database());
    rt::DataStore ds;
    ds.create(QString::fromUtf8(kLayout));
    ds.setTransObject(t);
    ds.retrieve();
    for (auto _ : state) {
        // Passes rows whose iid % 1000 is 401 to 999: 59,900 of the 100,000.
        ds.setFilter(QStringLiteral("price > 100"));
        ds.filter();
        // Every iid divisible by 7 has the key 0, so the second key is needed for a definite
        // order: 406 comes before 413.
        ds.setSort(QStringLiteral("price * mod(iid, 7) D, iid A"));
        ds.sort();
        // Clearing the filter is untimed and brings the excluded rows back, so the next round
        // filters the full set again.
        state.PauseTiming();
        ds.setFilter(QString());
        ds.filter();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterSortExpression)->Unit(benchmark::kMillisecond);

void BM_StdSortOfExtractedKeys(benchmark::State& state)
{
    rt::Transaction t;
    t.connect(database());
    rt::RowSet rs;
    // Read once before the loop, so a round covers only extracting and sorting the keys.
    t.select(QStringLiteral("SELECT IID, Price FROM T_Line"), {}, rs);
    for (auto _ : state) {
        struct Key {
            double key;
            int64_t iid;
        };
        std::vector<Key> keys;
        for (int r = 1; r <= rs.rowCount(); ++r) {
            const double price = rs.value(r, 2).toDouble();
            if (price > 100) {
                const int64_t iid = rs.value(r, 1).toLong();
                // Row 401 gives 100.25 * (401 % 7) = 100.25 * 2 = 200.5.
                keys.push_back({price * double(iid % 7), iid});
            }
        }
        // Same order as the sort expression above: key descending, then iid ascending.
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.key != b.key ? a.key > b.key : a.iid < b.iid; });
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_StdSortOfExtractedKeys)->Unit(benchmark::kMillisecond);

} // namespace
