// The sales reports on a year of 200,000 delivery notes (600,000 lines,
// 2,000 customers, 5,000 products), in one run: each report's refresh
// (retrieve through its layout, the four totals, the first page drawn)
// against its bare grouped query through sqlca on the same database.
// Goal: each refresh at most 1.5x its bare query (the counter "ratio"), on
// the SQLite file and, with TARVO_BENCH_PG="host=… port=… user=…", on a
// PostgreSQL server (skipped without it).
//
// Links bizcore (its layouts are registered as the host registers them).

#include "bench/bench_db.h"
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

namespace {

constexpr int kNotes = 200000;
constexpr int kLinesPerNote = 3;
constexpr int kCustomers = 2000;
constexpr int kProducts = 5000;

const QStringList kReports{"dw_rpt_rb",   "dw_rpt_jb",   "dw_rpt_nb",   "dw_rpt_car",  "dw_rpt_khrb", "dw_rpt_khjb",
                           "dw_rpt_khyb", "dw_rpt_khnb", "dw_rpt_spnb", "dw_rpt_spjb", "dw_rpt_fhqd"};

bool loadLayouts()
{
    static const bool ok = [] {
        const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("bizcore"), QCoreApplication::applicationDirPath());
        return load.loaded;
    }();
    return ok;
}

// Rows of one table inserted a hundred at a time.
class Batch {
public:
    Batch(rt::Transaction& t, QString head, int columns) : m_t(t), m_head(std::move(head)), m_columns(columns) {}
    ~Batch() { flush(); }
    void add(const QList<rt::Value>& row)
    {
        m_values << row;
        if (++m_rows == 100)
            flush();
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        QStringList marks;
        const QString one = u'(' + QStringList(m_columns, QStringLiteral("?")).join(u',') + u')';
        for (int i = 0; i < m_rows; ++i)
            marks << one;
        m_t.execute(m_head + QStringLiteral(" VALUES ") + marks.join(u','), m_values);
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

// The year 2025: notes spread over its days, three lines each, some voided.
void fill(rt::Transaction& t)
{
    rt::UnitOfWork unit(t);
    {
        Batch customers(t, QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell)"), 4);
        for (int c = 1; c <= kCustomers; ++c)
            customers.add(
                {c, QStringLiteral("C%1").arg(c), QStringLiteral("客户%1").arg(c % 1900), QStringLiteral("kh")});
        Batch products(t, QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG)"), 5);
        for (int p = 1; p <= kProducts; ++p)
            products.add({p, QStringLiteral("P%1").arg(p), QStringLiteral("商品%1").arg(p % 4800), QStringLiteral("sp"),
                          QStringLiteral("规格")});
    }
    Batch heads(t,
                QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, "
                               "CustID, CustName, CarID, OrderNO, LinkMan, Tel, Rem1, QkMoney, IsCancel)"),
                18);
    Batch lines(t,
                QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, Amount, Price, "
                               "InMoney, BillMoney, Lr, Zl, Zzl, IsCancel)"),
                13);
    const QDate first(2025, 1, 1);
    qint64 line = 0;
    for (int n = 1; n <= kNotes; ++n) {
        const QDate day = first.addDays((n - 1) * 365 / kNotes);
        const QString no =
            QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(n, 6, 10, QLatin1Char('0'));
        const QString cust = QStringLiteral("C%1").arg(n % kCustomers + 1);
        const int month = day.month();
        heads.add({n, no, no, day.year(), month, (month - 1) / 3 + 1, QDateTime(day, QTime(9, 0)),
                   QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)), cust,
                   QStringLiteral("客户%1").arg((n % kCustomers + 1) % 1900), QStringLiteral("浙A%1").arg(n % 40),
                   QStringLiteral("杭州"), QStringLiteral("张丽"), QStringLiteral("13700000000"),
                   QStringLiteral("顺丰"), rt::Value(rt::Decimal(n % 500)), n % 97 == 0 ? 1 : 0});
        for (int k = 0; k < kLinesPerNote; ++k) {
            const int p = (n * 7 + k * 131) % kProducts + 1;
            const rt::Decimal amount(1 + (n + k) % 20);
            const rt::Decimal price =
                *rt::Decimal::parse(QStringLiteral("%1.%2").arg(1 + p % 90).arg(p % 100, 2, 10, QLatin1Char('0')));
            const rt::Decimal money = (amount * price).round(2);
            const rt::Decimal cost = (money * *rt::Decimal::parse(u"0.7")).round(2);
            lines.add({++line, no, cust, QStringLiteral("P%1").arg(p), QStringLiteral("商品%1").arg(p % 4800),
                       rt::Value(amount), rt::Value(price), rt::Value(cost), rt::Value(money), rt::Value(money - cost),
                       rt::Value(rt::Decimal(1)), rt::Value(amount), n % 97 == 0 ? 1 : 0});
        }
    }
    heads.flush();
    lines.flush();
    unit.commit();
    // The planner's figures, as the server's autovacuum would gather them.
    t.execute(QStringLiteral("ANALYZE"));
    t.commit();
}

QString fileParm()
{
    static const QString parm = [] {
        const QString file = benchdb::freshFile(QStringLiteral("reports.db"));
        rt::Transaction t;
        t.connect(file);
        fill(t);
        return file;
    }();
    return parm;
}

QString serverParm()
{
    static const QString parm = []() -> QString {
        const QString env = qEnvironmentVariable("TARVO_BENCH_PG");
        if (env.isEmpty())
            return {};
        rt::DataSource s;
        s.server = true;
        for (const QString& p : env.split(u' ', Qt::SkipEmptyParts)) {
            const QString k = p.section(u'=', 0, 0), v = p.section(u'=', 1);
            if (k == QLatin1String("host"))
                s.host = v;
            else if (k == QLatin1String("port"))
                s.port = v;
            else if (k == QLatin1String("user"))
                s.user = v;
        }
        s.database = QStringLiteral("bench_reports_%1").arg(QCoreApplication::applicationPid());
        QString error;
        if (!rt::createServerDatabase(s, rt::databaseScripts(benchdb::sourceDb(), false), &error))
            return {};
        const QString p = QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
                              .arg(s.host, s.port, s.database, s.user);
        rt::Transaction t;
        t.connect(p);
        fill(t);
        return p;
    }();
    return parm;
}

const QList<rt::Value> kArgs{rt::Value(QDateTime(QDate(2025, 1, 1), QTime(0, 0))),
                             rt::Value(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))), rt::Value(QString()),
                             rt::Value(QString())};

// The layout's statement with its arguments bound as the layout binds them.
QString bareSql(const QString& layout, QList<rt::Value>* params)
{
    rt::DataStore ds;
    ds.setDataObject(layout);
    QString sql = ds.getSQLSelect();
    static const QRegularExpression arg(QStringLiteral(":(ldt_Start|ldt_End|ls_Prod|ls_Cust)"));
    params->clear();
    QRegularExpressionMatchIterator it = arg.globalMatch(sql);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        params->append(name == QLatin1String("ldt_Start")     ? kArgs[0]
                           : name == QLatin1String("ldt_End") ? kArgs[1]
                                                              : rt::Value(QString()));
    }
    sql.replace(arg, QStringLiteral("?"));
    return sql;
}

// The refresh's three parts; their times add to parts.
void refresh(rt::DataStore& ds, qint64 parts[3])
{
    QElapsedTimer e;
    e.start();
    ds.retrieve(kArgs);
    parts[0] += e.nsecsElapsed();
    e.restart();
    for (const char* total : {"s_amount", "s_billmoney", "s_inmoney", "s_lr"})
        benchmark::DoNotOptimize(ds.evaluateValue(QString::fromLatin1(total), 1));
    parts[1] += e.nsecsElapsed();
    e.restart();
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
    const QString parm = onServer ? serverParm() : fileParm();
    if (parm.isEmpty()) {
        state.SkipWithError("TARVO_BENCH_PG is not set or its server refused");
        return;
    }
    rt::Transaction& t = rt::sqlca();
    t.connect(parm);
    QList<rt::Value> params;
    const QString sql = bareSql(layout, &params);
    rt::DataStore ds;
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
    state.counters["report_ms"] = report / 1e6 / state.iterations();
    state.counters["bare_ms"] = bare / 1e6 / state.iterations();
    state.counters["ratio"] = bare > 0 ? double(report) / double(bare) : 0;
    state.counters["retrieve_ms"] = parts[0] / 1e6 / state.iterations();
    state.counters["totals_ms"] = parts[1] / 1e6 / state.iterations();
    state.counters["page_ms"] = parts[2] / 1e6 / state.iterations();
    t.disconnect();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const QString& layout : kReports)
        for (bool server : {false, true})
            benchmark::RegisterBenchmark(
                QStringLiteral("BM_Report/%1/%2").arg(layout, server ? "postgres" : "sqlite").toStdString().c_str(),
                [layout, server](benchmark::State& s) { BM_Report(s, layout, server); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
