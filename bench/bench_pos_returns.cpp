// The networked payment list and serial tracking on a chain's server
// database, against the same statements' rows taken by bare libpq.
//
// Goals: the payment list of a year of 200,000 sale payments (of two shops'
// 400,000), filled into its grid, takes at most 1.5x the bare query; the
// serial trail over 1,000,000 lines of the five sources, filled into its
// grid, takes at most 2x the bare union; a label run of the shop's 2,000
// products x 5 copies onto the two-a-row sheet encodes each barcode text
// once (the "encodes" counter; "ratio" against the same run with the fake
// encoder).
//
// Needs a server: TARVO_BENCH_PG="host=… port=… user=…" (scripts/start-postgres
// prints one). Without it the cases are skipped with a message.

#include "business/devices/label_run.h"
#include "client/globals.h"
#include "pos/labels/label_sheet.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/barcode/barcode.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_ab.h"
#include "bench/bench_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace {

// Seeds one server database per process and times three shop services on it: the payment list, the
// serial trail and a label run. Each case begins with connectShop, whose first call builds the
// data through serverParm and leaves the shared transaction rt::sqlca() connected as shop 1. The
// services fill DataStore grids, while BareQuery runs equivalent SQL on a libpq connection of its
// own. Row counts worked out from the seeding formulas are compared with what comes back, so
// changing a seed statement means changing the constants and filters that depend on it. Seeding
// happens before the timed loops.
constexpr int kPayments = 200000;
constexpr int kLinesPerSource = 200000; // five sources: 1,000,000 lines
constexpr int kLabelProducts = 2000;

bool haveServer() { return !qEnvironmentVariableIsEmpty("TARVO_BENCH_PG"); }

rt::DataSource server()
{
    // The process id keeps two runs at once out of each other's database, while every call within
    // one run names the same one.
    return benchdb::benchServer(QStringLiteral("bench_pos_returns_%1").arg(QCoreApplication::applicationPid()));
}

bool loadLibraries()
{
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore", "pos"})
        if (!rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded)
            return false;
    return true;
}

// Two shops, each with a year of payments; shop 1's lines of every source,
// a thousandth of them carrying serials that end in "77".
QString serverParm()
{
    // A static initialised by a lambda, so the database is built once, by whichever case runs
    // first. A failure is kept as well: the empty string stays, and every later case is skipped
    // rather than building again.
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
        t.execute(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', ''), ('2', '')"));
        // The step of 157 seconds spreads the rows over the year: payment 200,000 falls 31,400,000
        // seconds, about 363.4 days, after 1 January, which is 30 December and inside year(). A
        // step of 158 would run past 31 December and the row count would fall short. Shop 2 gets
        // the same rows with IIDs from 1,000,001, clear of shop 1's 1 to 200,000, so the RegID
        // condition has half the table to reject.
        for (const char* shop : {"1", "2"})
            t.execute(
                QStringLiteral("INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustID, CustName, "
                               "RcdMan, SalesmanName, Ck, PayFlag, IsEndDay, Zje, Ml, Yfje, Xj, Yhk) "
                               "SELECT ? + i, ?, 'B' || i, TIMESTAMP '2026-01-01' + i * INTERVAL '157 second', "
                               "TIMESTAMP '2026-01-01' + i * INTERVAL '157 second', 'C' || (i % 500), '会员', "
                               "'收银员', '营业员', '门店', 0, i % 2, 10, 0, 10, 6, 4 "
                               "FROM generate_series(1, ?) i"),
                {QString::fromLatin1(shop) == QStringLiteral("1") ? 0 : 1000000, QString::fromLatin1(shop), kPayments});
        const char* sources[] = {"T_BillInDetail", "T_BillPdDetail", "T_BillDbDetail", "T_BillDetail"};
        for (const char* table : sources)
            t.execute(QStringLiteral("INSERT INTO %1 (IID, RegID, BillNO, NDate, Ck, ProductName, Ph, Amount, Price, "
                                     "InPrice) SELECT i, '1', 'D' || (i / 10), TIMESTAMP '2026-01-01' + i * "
                                     "INTERVAL '1 minute', '门店', '手机', 'SN' || i || CASE WHEN i % 1000 = 0 "
                                     "THEN '77' ELSE '' END, 1, 10, 8 FROM generate_series(1, ?) i")
                          .arg(QString::fromLatin1(table)),
                      {kLinesPerSource});
        // The fifth source keeps the serial in OrderNO and the product name in Rem1, so it needs
        // its own statement, with the same rule for the serials.
        t.execute(QStringLiteral("INSERT INTO T_Bill_Wx (IID, RegID, BillNO, NDate, Ck, CustName, OrderNO, Rem1) "
                                 "SELECT i, '1', 'W' || i, TIMESTAMP '2026-01-01' + i * INTERVAL '1 minute', '门店', "
                                 "'顾客', 'SN' || i || CASE WHEN i % 1000 = 0 THEN '77' ELSE '' END, '手机' "
                                 "FROM generate_series(1, ?) i"),
                  {kLinesPerSource});
        // TM differs for each product, from 691000001 for the first to 691002000 for the last, so
        // no two products share a barcode text.
        t.execute(QStringLiteral("INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Unit, Price, TM) "
                                 "SELECT i, '1', 'L' || i, '商品' || i, '个', 9.5, '69' || (1000000 + i) "
                                 "FROM generate_series(1, ?) i"),
                  {kLabelProducts});
        // Gives the planner statistics on the rows just loaded, so that plans do not depend on
        // whether the server's background analyze has already run.
        t.execute(QStringLiteral("ANALYZE"));
        // BareQuery reads over another connection, which sees none of these rows until they are
        // committed.
        t.commit();
        return p;
    }();
    return parm;
}

// The order of the tests matters: without the environment variable serverParm is not called, so no
// database is attempted. The globals select shop 1, the shop that the bare statements name as
// RegID '1'.
bool connectShop()
{
    if (!haveServer() || serverParm().isEmpty())
        return false;
    gv_regid = 1;
    gs_userid = QStringLiteral("admin");
    return rt::sqlca().isConnected() || rt::sqlca().connect(serverParm()) == 0;
}

pos::PaymentFilter year()
{
    pos::PaymentFilter f;
    f.from = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    f.to = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    f.store = QStringLiteral("全部");
    return f;
}

// A statement's rows by bare libpq, every value of every row taken out as
// text: what a grid needs at least.
class BareQuery {
public:
    // The parameter pointers are taken only after m_values is complete, since a push_back that
    // reallocates would move the strings and leave earlier pointers dangling. Copying is deleted
    // for the same reason, and because the destructor closes the connection. Dates are written out
    // in a fixed format for the server to parse.
    BareQuery(const QString& sql, const QList<rt::Value>& params, int expected) : m_expected(expected)
    {
        int n = 0;
        m_text = rt::sqlengine::pg::adaptStatement(sql, &n, nullptr);
        for (const rt::Value& v : params)
            m_values.push_back(v.type() == rt::Type::DateTime
                                   ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString()
                                   : v.toString().toStdString());
        for (const std::string& v : m_values)
            m_params.push_back(v.c_str());
        m_c = PQconnectdb(rt::serverConnectionInfo(server()).toUtf8().constData());
    }
    ~BareQuery() { PQfinish(m_c); }
    BareQuery(const BareQuery&) = delete;
    BareQuery& operator=(const BareQuery&) = delete;

    // "" when the rows expected came.
    QString round()
    {
        // No parameter types are given, so the server infers them from the statement; the last
        // argument, 0, asks for the results as text.
        PGresult* r =
            PQexecParams(m_c, m_text.constData(), int(m_params.size()), nullptr, m_params.data(), nullptr, nullptr, 0);
        std::string value;
        // Copies each value before PQclear frees the result. The one string is reused, so its
        // buffer is not allocated anew for every value.
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < PQnfields(r); ++col)
                value.assign(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
        const bool ok = PQntuples(r) == m_expected;
        PQclear(r);
        return ok ? QString() : QString::fromUtf8(PQerrorMessage(m_c));
    }

private:
    QByteArray m_text;
    std::vector<std::string> m_values;
    std::vector<const char*> m_params;
    PGconn* m_c = nullptr;
    int m_expected = 0;
};

// Connecting and adapting the statement happen before the loop, so the iterations time only the
// query and the reading of its rows.
bool bare(benchmark::State& state, const QString& sql, const QList<rt::Value>& params, int expected)
{
    BareQuery q(sql, params, expected);
    for (auto _ : state) {
        if (const QString failure = q.round(); !failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            return false;
        }
    }
    return true;
}

// A: the payment list of the year through the service into its grid; B: the
// same statement by bare libpq.
void BM_PaymentListVsBare(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::DataStore grid;
    grid.setDataObject(QStringLiteral("pos::dw_pos_paylist"));
    const pos::ShopDataService service;
    benchab::Side list;
    // A round reports success as an empty string and failure as its text. The lambdas capture by
    // reference, so grid, service and query must outlive compare().
    list.round = [&] {
        QString why;
        if (!service.payments(year(), grid, &why))
            return why;
        return grid.rowCount() == kPayments ? QString() : QStringLiteral("payments missing");
    };
    const pos::PaymentFilter f = year();
    BareQuery query(
        QStringLiteral("SELECT BillNO, BillDate, Zje, Ml, Yfje, Xj, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, Qtzffs, Qtzfje, "
                       "SalesmanName, RcdMan, Rem, CustID, CustName FROM T_BillOutPay WHERE BillDate >= ? "
                       "AND BillDate <= ? AND PayFlag = 0 AND RegID = ? ORDER BY BillDate, IID"),
        {f.from, f.to, QStringLiteral("1")}, kPayments);
    benchab::Side bareSide;
    bareSide.round = [&] { return query.round(); };
    benchab::compare(state, "BM_PaymentListVsBare", list, bareSide, {1, 9});
}

// Of each source's serials, those of i ending in 77 and those with 77 appended.
constexpr int kTrail = 5 * (kLinesPerSource / 100 + kLinesPerSource / 1000);

void BM_SerialTrailThroughService(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    rt::DataStore grid;
    grid.setDataObject(QStringLiteral("pos::dw_chzz"));
    const pos::ShopDataService service;
    for (auto _ : state) {
        QString why;
        // The grid is reused across iterations, so the count also fails if a call adds to the
        // earlier rows instead of replacing them.
        if (!service.serialTrail(QStringLiteral("77"), true, grid, &why) || grid.rowCount() != kTrail) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
    }
}

void BM_SerialTrailBareLibpq(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    QString arms;
    QList<rt::Value> params;
    // Each arm adds its two parameters in the order of its marks, ten in all. UNION ALL is needed
    // because the four detail tables are seeded with the same values, and a plain UNION would fold
    // equal rows together and miss kTrail.
    for (const char* table : {"T_BillInDetail", "T_BillPdDetail", "T_BillDbDetail", "T_BillDetail"}) {
        arms += QStringLiteral("SELECT NDate, Ck, BillNO, ProductName, GG, Ys, Size, Ph, Amount, Price, Rem FROM %1 "
                               "WHERE Ph LIKE ? AND RegID = ? UNION ALL ")
                    .arg(QString::fromLatin1(table));
        params << QStringLiteral("%77") << QStringLiteral("1");
    }
    // Constants and NULLs bring this arm to the same eleven columns as the others, as a union
    // requires.
    arms += QStringLiteral("SELECT NDate, Ck, BillNO, Rem1, NULL, NULL, NULL, OrderNO, 1, 0, Rem FROM T_Bill_Wx "
                           "WHERE OrderNO LIKE ? AND RegID = ?");
    params << QStringLiteral("%77") << QStringLiteral("1");
    bare(state, arms, params, kTrail);
}

// Counts what it encodes, with zint.
class Counting : public rt::ZintBarcodeEncoder {
public:
    rt::BarcodeSymbol encode(const QString& text, int type) override
    {
        ++calls;
        // The call names the base class; an unqualified one would come back to this override
        // without end.
        return rt::ZintBarcodeEncoder::encode(text, type);
    }
    int calls = 0;
};

// The shop's products as the label window lists them, 5 copies each, onto
// the built-in two-a-row sheet.
qint64 labelRun(rt::BarcodeEncoder& encoder, int* labels)
{
    // Built on the first call, before the timer starts, so neither run's time includes the product
    // query. It reads through the shared connection, so connectShop must have succeeded first.
    // Rows count from 1.
    static rt::DataStore* list = [] {
        auto* d = new rt::DataStore;
        d->setDataObject(QStringLiteral("pos::dw_barcode_list"));
        pos::ShopDataService().labelProducts(*d);
        for (int r = 1; r <= d->rowCount(); ++r)
            d->setItem(r, QStringLiteral("amount"), rt::Value(5));
        return d;
    }();
    rt::BarcodeEncoder* old = rt::BarcodeEncoder::setInstance(&encoder);
    // A new folder for each run, so that neither encoder's run finds files left by the other.
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    bizcore::LabelRun run(dir.path());
    run.prepare(*list, {8, 120, 20});
    rt::DataStore sheet;
    sheet.setDataObject(QStringLiteral("pos::dw_pos_lable2"));
    *labels = pos::fillLabelSheet(run, sheet);
    const qint64 ns = t.nsecsElapsed();
    // The encoder is a local of the caller, so the previous instance must be back in place before
    // it goes out of scope.
    rt::BarcodeEncoder::setInstance(old);
    return ns;
}

void BM_LabelRunVsFake(benchmark::State& state)
{
    if (!connectShop()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or the server is not reachable");
        return;
    }
    int labels = 0;
    for (auto _ : state) {
        // New encoders in each iteration make "encodes" the count of a single run. The counters
        // are overwritten each time, so the report shows the last iteration; the lower bound of 1
        // keeps the division off zero.
        Counting zint;
        rt::FakeBarcodeEncoder fake;
        const qint64 real = labelRun(zint, &labels);
        const qint64 plain = labelRun(fake, &labels);
        state.counters["ratio"] = double(real) / double(std::max<qint64>(plain, 1));
        state.counters["encodes"] = zint.calls;
        state.counters["labels"] = labels;
    }
}

} // namespace

// The cases can be run singly or in any order, as each one connects and, if need be, seeds for
// itself.
BENCHMARK(BM_LabelRunVsFake)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaymentListVsBare)->Apply(benchab::pairs);
BENCHMARK(BM_SerialTrailThroughService)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialTrailBareLibpq)->Unit(benchmark::kMillisecond);
