// The reports on a year of 200,000 delivery notes (600,000 lines, 2,000
// customers, 5,000 products, 20,000 purchases), in one run:
// - each sales report's refresh (retrieve through its layout, the four
//   totals, the first page drawn) against its bare grouped query through
//   sqlca on the same database;
// - the product × day table (a month: the lines retrieved and folded) and
//   the in/out summary (the year: both sides retrieved and merged, named
//   from the product list) against their bare grouped queries, the summary
//   also on a second year of 50,000 products and 20,000 customers, where it
//   must stay as close to its bare queries ("flat");
// - a year's statement of one customer and a month's of all customers
//   (built-in layout, retrieve, the grid's filter) against the bare
//   retrieve of its SELECT;
// - the receivables over the 20,000 customers against the bare select.
// Goal: each at most 1.5x its bare query (the counter "ratio"), on the
// SQLite file and, with TARVO_BENCH_PG="host=… port=… user=…", on a
// PostgreSQL server (skipped without it).
//
// Links bizcore (its layouts are registered as the host registers them).

#include "bench/bench_db.h"
#include "business/reports/report_folds.h"
#include "business/templates/template_store.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <benchmark/benchmark.h>
#include <functional>

namespace {

// These three counts hold for both databases. They also feed int products in fill, the largest
// being 199,999 * 365, about 73 million, which fits an int; check those products before raising a
// count.
constexpr int kNotes = 200000;
constexpr int kLinesPerNote = 3;
constexpr int kPurchases = 20000;

// The two databases: the year as the sales reports see it, and the same
// year over ten times the products and customers.
struct Size {
    int customers, products;
};
// Only customers and products differ between the two sizes. The same 200,000 notes give each
// customer 100 notes here, but only 10 among kBig's 20,000 customers.
constexpr Size kYear{2000, 5000};
constexpr Size kBig{20000, 50000};

// Layout names as setDataObject takes them. main registers each one twice, once per engine, so
// these 15 give 30 benchmarks.
const QStringList kReports{"dw_rpt_rb",   "dw_rpt_jb",   "dw_rpt_nb",   "dw_rpt_car",  "dw_rpt_khrb",
                           "dw_rpt_khjb", "dw_rpt_khyb", "dw_rpt_khnb", "dw_rpt_spnb", "dw_rpt_spjb",
                           "dw_rpt_fhqd", "dw_rpt_ywy",  "dw_rpt_yb",   "dw_rpt_spyb", "dw_rpt_sprb"};

// Loads the layout library from the application's own directory, so the application object must
// exist before the first call.
bool loadLayouts()
{
    // The static makes the load happen once per process. A failure is remembered as well, so later
    // benchmarks are skipped without another attempt.
    static const bool ok = [] {
        const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("bizcore"), QCoreApplication::applicationDirPath());
        return load.loaded;
    }();
    return ok;
}

// Rows of one table inserted a hundred at a time.
class Batch {
public:
    // The head must name exactly `columns` columns, and each added row must hold that many values
    // in the same order, because flush writes that many placeholders per row. The transaction is
    // held by reference and must outlive the batch.
    Batch(rt::Transaction& t, QString head, int columns) : m_t(t), m_head(std::move(head)), m_columns(columns) {}
    // Writes the last, partly filled batch. This comes too late for a batch that is still in scope
    // when its unit of work commits, so fill flushes those by hand.
    ~Batch() { flush(); }
    void add(const QList<rt::Value>& row)
    {
        // Values of successive rows go into one flat list, which matches the left-to-right order
        // of the placeholders flush generates.
        m_values << row;
        if (++m_rows == 100)
            flush();
    }
    void flush()
    {
        // With no rows the statement would end in a bare VALUES, so an empty batch sends nothing.
        // This also makes a flush by hand followed by the destructor's flush harmless.
        if (m_rows == 0)
            return;
        QStringList marks;
        // One row's group of placeholders: for 5 columns it is (?,?,?,?,?). A full batch joins 100
        // of them with commas, so the widest table here, with 19 columns, binds 1,900 values in
        // one statement.
        const QString one = u'(' + QStringList(m_columns, QStringLiteral("?")).join(u',') + u')';
        for (int i = 0; i < m_rows; ++i)
            marks << one;
        m_t.execute(m_head + QStringLiteral(" VALUES ") + marks.join(u','), m_values);
        // Both the values and the count must go back to empty together, or the next statement's
        // placeholders would no longer match its values.
        m_values.clear();
        m_rows = 0;
    }

private:
    rt::Transaction& m_t;
    QString m_head;
    int m_columns;
    QList<rt::Value> m_values;
    int m_rows = 0;
};

// The year 2025: notes spread over its days, three lines each, some voided;
// purchases; every customer with a balance.
void fill(rt::Transaction& t, Size size = kYear)
{
    // The caller's size replaces the customer and product counts; the dates, notes and purchases
    // come out the same for either size.
    const int kCustomers = size.customers, kProducts = size.products;
    // All inserts below share one unit of work, committed once at the end rather than per
    // statement.
    rt::UnitOfWork unit(t);
    {
        // The inner block ends the customer and product batches, so their destructors send the
        // remaining rows before the notes begin.
        Batch customers(t,
                        QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, LinkMan, Tel, "
                                       "AccMoney, SellNum, SellMoney)"),
                        10);
        // Codes are unique but names repeat after 1,900: C1 and C1901 are both 客户1. A report that
        // groups or filters by name alone can therefore meet two customers. Balances run from 1 to
        // 700, so none is zero.
        for (int c = 1; c <= kCustomers; ++c)
            customers.add({c, QStringLiteral("C%1").arg(c), QStringLiteral("客户%1").arg(c % 1900),
                           QStringLiteral("kh"), QStringLiteral("杭州"), QStringLiteral("张丽"),
                           QStringLiteral("13700000000"), rt::Value(rt::Decimal(c % 700 + 1)), c % 90,
                           rt::Value(rt::Decimal(c % 900 + 5))});
        Batch products(t, QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG)"), 5);
        // Product names repeat after 4,800 in the same way: P1 and P4801 are both 商品1.
        for (int p = 1; p <= kProducts; ++p)
            products.add({p, QStringLiteral("P%1").arg(p), QStringLiteral("商品%1").arg(p % 4800), QStringLiteral("sp"),
                          QStringLiteral("规格")});
    }
    Batch heads(t,
                QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, "
                               "CustID, CustName, CarID, OrderNO, LinkMan, Tel, Rem1, QkMoney, IsCancel, IsSk)"),
                19);
    Batch lines(t,
                QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, Amount, Price, "
                               "InMoney, BillMoney, Lr, Zl, Zzl, IsCancel, CustName)"),
                14);
    const QDate first(2025, 1, 1);
    qint64 line = 0;
    for (int n = 1; n <= kNotes; ++n) {
        // Integer division spreads the notes evenly and in date order, about 548 a day. Note 1
        // gets offset 0, January 1, and note 200,000 gets 199,999 * 365 / 200,000 = 364, December
        // 31, so no note leaves the year.
        const QDate day = first.addDays((n - 1) * 365 / kNotes);
        // The number is the day followed by the note's serial padded to six digits, so note 1 is
        // 20250101000001. The serial keeps it unique and the head shares it with its lines.
        const QString no =
            QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(n, 6, 10, QLatin1Char('0'));
        // The remainder plus one stays within 1 to kCustomers: note 1 goes to C2 and, in the
        // smaller database, note 2,000 goes to C1. The name written below uses the same index
        // modulo 1,900, so it agrees with the customer's own row.
        const QString cust = QStringLiteral("C%1").arg(n % kCustomers + 1);
        const int month = day.month();
        // The quarter comes from the month by integer division: May gives (5 - 1) / 3 + 1 = 2.
        // Every 97th note is voided and every third one is marked 已收款; the statement's filter
        // relies on that last text.
        heads.add({n, no, no, day.year(), month, (month - 1) / 3 + 1, QDateTime(day, QTime(9, 0)),
                   QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)), cust,
                   QStringLiteral("客户%1").arg((n % kCustomers + 1) % 1900), QStringLiteral("浙A%1").arg(n % 40),
                   QStringLiteral("杭州"), QStringLiteral("张丽"), QStringLiteral("13700000000"),
                   QStringLiteral("顺丰"), rt::Value(rt::Decimal(n % 500)), n % 97 == 0 ? 1 : 0,
                   n % 3 == 0 ? QStringLiteral("已收款") : QStringLiteral("未收款")});
        for (int k = 0; k < kLinesPerNote; ++k) {
            // The offset of 131 gives a note's lines different products. In the smaller database
            // note 1 takes P8, P139 and P270.
            const int p = (n * 7 + k * 131) % kProducts + 1;
            const rt::Decimal amount(1 + (n + k) % 20);
            // The two-digit padding matters: P8 costs 9.08, where unpadded digits would read 9.8.
            // The text built here is always a well-formed number, so the parsed result can be
            // dereferenced directly.
            const rt::Decimal price =
                *rt::Decimal::parse(QStringLiteral("%1.%2").arg(1 + p % 90).arg(p % 100, 2, 10, QLatin1Char('0')));
            // Cost is 70 percent of the rounded amount, and profit is the difference of the two
            // rounded figures, so InMoney plus Lr equals BillMoney to the cent. For note 1's first
            // line: 2 * 9.08 = 18.16, cost 12.712 rounds to 12.71, profit 5.45.
            const rt::Decimal money = (amount * price).round(2);
            const rt::Decimal cost = (money * *rt::Decimal::parse(u"0.7")).round(2);
            // The values follow the column list, where cost (InMoney) comes before the sale amount
            // (BillMoney). The void flag repeats the head's, so head and lines agree on which
            // notes count.
            lines.add({++line, no, cust, QStringLiteral("P%1").arg(p), QStringLiteral("商品%1").arg(p % 4800),
                       rt::Value(amount), rt::Value(price), rt::Value(cost), rt::Value(money), rt::Value(money - cost),
                       rt::Value(rt::Decimal(1)), rt::Value(amount), n % 97 == 0 ? 1 : 0,
                       QStringLiteral("客户%1").arg((n % kCustomers + 1) % 1900)});
        }
    }
    // Both batches live until the end of the function, after the commit, so whatever they still
    // hold must be sent here to belong to the unit.
    heads.flush();
    lines.flush();
    Batch inHeads(t, QStringLiteral("INSERT INTO T_BillIn (IID, BillNO, ShowNO, SendDate, BillDate, SuppID, SuppName)"),
                  7);
    Batch inLines(t,
                  QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, ProductID, ProductName, Amount, Price, "
                                 "BillMoney)"),
                  7);
    for (int n = 1; n <= kPurchases; ++n) {
        const QDate day = first.addDays((n - 1) * 365 / kPurchases);
        const QString no = QStringLiteral("JH%1").arg(n, 7, 10, QLatin1Char('0'));
        inHeads.add({n, no, no, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)),
                     QStringLiteral("G%1").arg(n % 50), QStringLiteral("供应商%1").arg(n % 50)});
        for (int k = 0; k < kLinesPerNote; ++k) {
            const int p = (n * 13 + k * 977) % kProducts + 1;
            // Keys advance by kLinesPerNote per purchase, so they never overlap: purchase 1 uses 3
            // to 5, purchase 2 uses 6 to 8. The price is fixed at 2, which makes the amounts 20,
            // 22 and 24.
            inLines.add({n * kLinesPerNote + k, no, QStringLiteral("P%1").arg(p), QStringLiteral("商品%1").arg(p),
                         rt::Value(rt::Decimal(10 + k)), rt::Value(rt::Decimal(2)),
                         rt::Value(rt::Decimal(2 * (10 + k)))});
        }
    }
    inHeads.flush();
    inLines.flush();
    unit.commit();
    // The planner's figures, as the server's autovacuum would gather them.
    t.execute(QStringLiteral("ANALYZE"));
    // ANALYZE runs after the unit was committed, so it gets a commit of its own.
    t.commit();
}

// Returns the SQLite file's path, creating and filling the file on first use; later calls reuse
// it. The year's file is made before `big` is looked at, so a run of only the big benchmarks still
// fills both.
QString fileParm(bool big = false)
{
    static const QString year = [] {
        const QString file = benchdb::freshFile(QStringLiteral("reports.db"));
        rt::Transaction t;
        t.connect(file);
        fill(t);
        return file;
    }();
    if (!big)
        return year;
    static const QString large = [] {
        const QString file = benchdb::freshFile(QStringLiteral("reports_big.db"));
        rt::Transaction t;
        t.connect(file);
        fill(t, kBig);
        return file;
    }();
    return large;
}

// Creates and fills a PostgreSQL database and returns its connection string. An empty string means
// that the variable is unset or the database could not be created, and callers turn that into a
// skipped benchmark.
QString serverDatabase(Size size, const QString& suffix)
{
    {
        const QString env = qEnvironmentVariable("TARVO_BENCH_PG");
        if (env.isEmpty())
            return {};
        rt::DataSource s;
        s.server = true;
        // Settings are separated by spaces, so a value cannot contain one. Each is cut at its
        // first equals sign, and keys other than host, port and user are ignored.
        for (const QString& p : env.split(u' ', Qt::SkipEmptyParts)) {
            const QString k = p.section(u'=', 0, 0), v = p.section(u'=', 1);
            if (k == QLatin1String("host"))
                s.host = v;
            else if (k == QLatin1String("port"))
                s.port = v;
            else if (k == QLatin1String("user"))
                s.user = v;
        }
        // The process id keeps runs at the same time apart, and the suffix separates the two sizes
        // within one run.
        s.database = QStringLiteral("bench_reports%1_%2").arg(suffix).arg(QCoreApplication::applicationPid());
        QString error;
        if (!rt::createServerDatabase(s, rt::databaseScripts(benchdb::sourceDb(), false), &error))
            return {};
        const QString p = QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
                              .arg(s.host, s.port, s.database, s.user);
        rt::Transaction t;
        t.connect(p);
        fill(t, size);
        return p;
    }
}

// The server's counterpart of fileParm, with the same one-time filling. An empty result is kept
// too, so a refused server is not tried again for that size.
QString serverParm(bool big = false)
{
    static const QString year = serverDatabase(kYear, QString());
    if (!big)
        return year;
    static const QString large = serverDatabase(kBig, QStringLiteral("_big"));
    return large;
}

// The order is start, end, product, customer, and bareSql picks by these positions. The end is the
// last second of December 31, so that whole day lies inside the range.
const QList<rt::Value> kArgs{rt::Value(QDateTime(QDate(2025, 1, 1), QTime(0, 0))),
                             rt::Value(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))), rt::Value(QString()),
                             rt::Value(QString())};

// The layout's statement with its arguments bound as the layout binds them.
QString bareSql(const QString& layout, QList<rt::Value>* params, const QList<rt::Value>& args = kArgs)
{
    // The store serves only to read the layout's SELECT, so it gets no transaction.
    rt::DataStore ds;
    ds.setDataObject(layout);
    QString sql = ds.getSQLSelect();
    static const QRegularExpression arg(QStringLiteral(":(ldt_Start|ldt_End|ls_Prod|ls_Cust|ls_CustName)"));
    params->clear();
    QRegularExpressionMatchIterator it = arg.globalMatch(sql);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // One value is added per occurrence, not per name, because the question marks are bound by
        // position: an argument used twice is bound twice. Start and end must be present in args,
        // while a missing third or fourth entry falls back to an empty string.
        params->append(name == QLatin1String("ldt_Start")     ? args[0]
                           : name == QLatin1String("ldt_End") ? args[1]
                           : name == QLatin1String("ls_Prod") ? args.value(2, rt::Value(QString()))
                                                              : args.value(3, rt::Value(QString())));
    }
    sql.replace(arg, QStringLiteral("?"));
    return sql;
}

// The refresh's three parts; their times add to parts.
void refresh(rt::DataStore& ds, qint64 parts[3])
{
    // One timer is restarted for each part. The image and painter are destroyed after the last
    // reading, so the parts add up to slightly less than the whole time BM_Report measures around
    // this call.
    QElapsedTimer e;
    e.start();
    ds.retrieve(kArgs);
    parts[0] += e.nsecsElapsed();
    e.restart();
    // DoNotOptimize keeps the compiler from dropping totals whose values nobody uses.
    for (const char* total : {"s_amount", "s_billmoney", "s_inmoney", "s_lr"})
        benchmark::DoNotOptimize(ds.evaluateValue(QString::fromLatin1(total), 1));
    parts[1] += e.nsecsElapsed();
    e.restart();
    // Setting up the renderer and allocating the page image count as page time, along with the
    // drawing itself.
    rt::DataStoreRenderSource source(ds);
    rt::Renderer r(source);
    QImage image(r.pageSizePixels(96, 96).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    r.renderPage(p, 0);
    parts[2] += e.nsecsElapsed();
}

void BM_Report(benchmark::State& state, const QString& layout, bool onServer)
{
    if (!loadLayouts()) {
        state.SkipWithError("bizcore did not load");
        return;
    }
    // The first request for a database fills it. That happens here, before the timed loop, so
    // filling never enters the figures.
    const QString parm = onServer ? serverParm() : fileParm();
    if (parm.isEmpty()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or its server refused");
        return;
    }
    // This is the process-wide connection, shared by all benchmarks. Each must disconnect at its
    // end, so the next can connect to another engine or size.
    rt::Transaction& t = rt::sqlca();
    t.connect(parm);
    QList<rt::Value> params;
    const QString sql = bareSql(layout, &params);
    rt::DataStore ds;
    // The layout is set and the bare statement prepared once, outside the loop, so neither side's
    // time includes them.
    ds.setDataObject(layout);
    ds.setTransObject(t);
    qint64 report = 0, bare = 0, parts[3] = {0, 0, 0};
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer e;
        e.start();
        refresh(ds, parts);
        report += e.nsecsElapsed();
        rows = ds.rowCount();
        e.restart();
        rt::RowSet rs;
        t.select(sql, params, rs);
        benchmark::DoNotOptimize(rs.rowCount());
        bare += e.nsecsElapsed();
    }
    state.counters["rows"] = rows;
    // Sums in nanoseconds become milliseconds per iteration: 600,000,000 over 3 iterations gives
    // 200.
    state.counters["report_ms"] = report / 1e6 / state.iterations();
    state.counters["bare_ms"] = bare / 1e6 / state.iterations();
    // The ratio is taken from the sums over all iterations, not averaged per iteration: 450 ms
    // against 300 ms gives 1.5. A bare time of zero reports 0 rather than dividing by it.
    state.counters["ratio"] = bare > 0 ? double(report) / double(bare) : 0;
    state.counters["retrieve_ms"] = parts[0] / 1e6 / state.iterations();
    state.counters["totals_ms"] = parts[1] / 1e6 / state.iterations();
    state.counters["page_ms"] = parts[2] / 1e6 / state.iterations();
    t.disconnect();
}

// Times the report's refresh against the bare queries, each once per
// iteration, and reports both and their ratio.
void compare(benchmark::State& state, const std::function<int()>& refresh, const std::function<void()>& bare)
{
    // Both sides are summed over the iterations, while `rows` keeps only what the last refresh
    // returned.
    qint64 report = 0, plain = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer e;
        e.start();
        rows = refresh();
        report += e.nsecsElapsed();
        e.restart();
        bare();
        plain += e.nsecsElapsed();
    }
    state.counters["rows"] = rows;
    state.counters["report_ms"] = report / 1e6 / state.iterations();
    state.counters["bare_ms"] = plain / 1e6 / state.iterations();
    state.counters["ratio"] = plain > 0 ? double(report) / double(plain) : 0;
}

// On true the shared connection is open and the caller has to disconnect it. On false the
// benchmark is already marked as skipped, and the caller must return without entering its loop.
bool connect(benchmark::State& state, bool onServer, bool big = false)
{
    if (!loadLayouts()) {
        state.SkipWithError("bizcore did not load");
        return false;
    }
    const QString parm = onServer ? serverParm(big) : fileParm(big);
    if (parm.isEmpty()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or its server refused");
        return false;
    }
    rt::sqlca().connect(parm);
    return true;
}

// Runs a layout's SELECT straight through sqlca. Unlike in BM_Report, reading the statement from
// the layout happens inside the caller's timed section and counts as bare time.
void bareSelect(const QString& layout, const QList<rt::Value>& args)
{
    QList<rt::Value> params;
    const QString sql = bareSql(layout, &params, args);
    rt::RowSet rs;
    rt::sqlca().select(sql, params, rs);
    benchmark::DoNotOptimize(rs.rowCount());
}

// Same four positions as kArgs, narrowed to March.
const QList<rt::Value> kMarch{rt::Value(QDateTime(QDate(2025, 3, 1), QTime(0, 0))),
                              rt::Value(QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))), rt::Value(QString()),
                              rt::Value(QString())};

// The product × day table of March: its lines retrieved and folded.
void BM_DayTable(benchmark::State& state, bool onServer)
{
    if (!connect(state, onServer))
        return;
    // Only `lines` reads from the database; `table` is filled by the fold and needs no
    // transaction.
    rt::DataStore lines, table;
    lines.setDataObject(QStringLiteral("dw_rpt_spxs_data"));
    lines.setTransObject(rt::sqlca());
    table.setDataObject(QStringLiteral("dw_rpt_spxs"));
    compare(
        state,
        [&] {
            // No retrieve refills the table, so the previous iteration's rows are cleared before
            // folding again.
            table.reset();
            lines.retrieve(kMarch);
            bizcore::report::foldDayTable(lines, table);
            benchmark::DoNotOptimize(table.evaluateValue(QStringLiteral("s_c_summoney"), 1));
            return table.rowCount();
        },
        [&] { bareSelect(QStringLiteral("dw_rpt_spxs_data"), kMarch); });
    rt::sqlca().disconnect();
}

// The in/out summary of the year: both sides and the product list retrieved,
// merged by code.
void BM_InOut(benchmark::State& state, bool onServer, bool big)
{
    if (!connect(state, onServer, big))
        return;
    // Three arguments suffice here; bareSql supplies the fourth if a statement asks for it.
    const QList<rt::Value> args{kArgs[0], kArgs[1], rt::Value(QString())};
    rt::DataStore out, in, products, summary;
    out.setDataObject(QStringLiteral("dw_rpt_crhzb_data"));
    in.setDataObject(QStringLiteral("dw_rpt_sprk_data"));
    products.setDataObject(QStringLiteral("dw_rpt_crhzb_product"));
    // The summary is left out because mergeInOut fills it from the other three stores.
    for (rt::DataStore* ds : {&out, &in, &products})
        ds->setTransObject(rt::sqlca());
    summary.setDataObject(QStringLiteral("dw_rpt_crhzb"));
    compare(
        state,
        [&] {
            summary.reset();
            out.retrieve(args);
            in.retrieve(args);
            // The product list counts toward the report's time only; the bare side below runs just
            // the two grouped queries. Its cost therefore shows in the ratio.
            products.retrieve();
            bizcore::report::mergeInOut(out, in, products, summary);
            benchmark::DoNotOptimize(summary.evaluateValue(QStringLiteral("s_outmoney"), 1));
            return summary.rowCount();
        },
        [&] {
            bareSelect(QStringLiteral("dw_rpt_crhzb_data"), args);
            bareSelect(QStringLiteral("dw_rpt_sprk_data"), args);
        });
    rt::sqlca().disconnect();
}

// A statement: the template read (it holds no layout: the built-in one), the
// grid built, retrieved and filtered as the window does.
void BM_Statement(benchmark::State& state, bool onServer, bool oneCustomer)
{
    if (!connect(state, onServer))
        return;
    // The fourth argument is the customer's name. 客户1899 belongs to C1899 alone among the 2,000
    // customers, whereas 客户1 to 客户100 each belong to two.
    const QList<rt::Value> args = oneCustomer
        ? QList<rt::Value>{kArgs[0], kArgs[1], rt::Value(QString()), rt::Value(QStringLiteral("客户1899"))}
        : kMarch;
    // The filter runs on the retrieved rows, so the bare query does not have it. It keeps the
    // notes whose serial is not divisible by three, about two in three.
    const QString filter =
        oneCustomer ? QStringLiteral("(IsSk = '未收款') AND (CustID = 'C1899')") : QStringLiteral("(IsSk = '未收款')");
    rt::DataStore grid;
    compare(
        state,
        [&] {
            // The template lookup and the grid's construction sit inside the timed part, so each
            // iteration pays for them again.
            const bizcore::StoredLayout stored = bizcore::TemplateStore().layoutById(70);
            if (stored.ok())
                bizcore::TemplateStore::createView(grid, stored);
            else
                grid.setDataObject(QStringLiteral("dw_rpt_dzd"));
            // The grid has just been given its layout, so it is connected again before each
            // retrieve.
            grid.setTransObject(rt::sqlca());
            grid.retrieve(args);
            grid.setFilter(filter);
            grid.filter();
            benchmark::DoNotOptimize(grid.evaluateValue(QStringLiteral("s_billmoney"), 1));
            return grid.rowCount();
        },
        [&] { bareSelect(QStringLiteral("dw_rpt_dzd"), args); });
    rt::sqlca().disconnect();
}

// The receivables of the 20,000 customers.
void BM_Receivables(benchmark::State& state, bool onServer)
{
    // Always uses the big database, the one with 20,000 customers.
    if (!connect(state, onServer, true))
        return;
    const QList<rt::Value> args{rt::Value(QString())};
    rt::DataStore grid;
    grid.setDataObject(QStringLiteral("dw_rpt_yszk"));
    grid.setTransObject(rt::sqlca());
    compare(
        state,
        [&] {
            grid.retrieve(args);
            benchmark::DoNotOptimize(grid.evaluateValue(QStringLiteral("s_accmoney"), 1));
            return grid.rowCount();
        },
        [&] {
            // This statement takes a single argument, so its placeholder is replaced here and one
            // value is bound, without going through bareSql.
            rt::DataStore probe;
            probe.setDataObject(QStringLiteral("dw_rpt_yszk"));
            QString sql = probe.getSQLSelect();
            sql.replace(QStringLiteral(":ls_CustName"), QStringLiteral("?"));
            rt::RowSet rs;
            rt::sqlca().select(sql, {rt::Value(QString())}, rs);
            benchmark::DoNotOptimize(rs.rowCount());
        });
    rt::sqlca().disconnect();
}

} // namespace

int main(int argc, char** argv)
{
    // Chosen before the application object is created, since Qt picks its platform plugin then. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text into an image needs a QGuiApplication, and loadLayouts asks the application for
    // its directory.
    QGuiApplication app(argc, argv);
    // The benchmarks only run later, in RunSpecifiedBenchmarks, so the layout and engine are
    // captured by value. The count is fixed at three iterations instead of being left to the
    // library to work out.
    for (const QString& layout : kReports)
        for (bool server : {false, true})
            benchmark::RegisterBenchmark(
                QStringLiteral("BM_Report/%1/%2").arg(layout, server ? "postgres" : "sqlite").toStdString().c_str(),
                [layout, server](benchmark::State& s) { BM_Report(s, layout, server); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    for (bool server : {false, true}) {
        const char* engine = server ? "postgres" : "sqlite";
        // `add` may capture by reference because it is used only within this pass of the loop; the
        // functions handed to it outlive the pass and copy `server`.
        auto add = [&](const QString& name, std::function<void(benchmark::State&)> fn) {
            benchmark::RegisterBenchmark(QStringLiteral("%1/%2").arg(name, QLatin1String(engine)).toStdString().c_str(),
                                         std::move(fn))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        };
        add(QStringLiteral("BM_DayTable/march"), [server](benchmark::State& s) { BM_DayTable(s, server); });
        add(QStringLiteral("BM_InOut/5000_products"), [server](benchmark::State& s) { BM_InOut(s, server, false); });
        add(QStringLiteral("BM_InOut/50000_products"), [server](benchmark::State& s) { BM_InOut(s, server, true); });
        add(QStringLiteral("BM_Statement/year_one_customer"),
            [server](benchmark::State& s) { BM_Statement(s, server, true); });
        add(QStringLiteral("BM_Statement/march_all"),
            [server](benchmark::State& s) { BM_Statement(s, server, false); });
        add(QStringLiteral("BM_Receivables/20000_customers"),
            [server](benchmark::State& s) { BM_Receivables(s, server); });
    }
    // Takes the library's own flags, such as a name filter, from the command line. Databases are
    // filled on demand, so a filtered run builds only those its benchmarks ask for.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
