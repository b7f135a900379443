// The chain's office's reports over its shops, on a chain made as `tarvo-dw
// newdb --server … --chain --demo` and `--shop N` make it, shops 3 to 40
// added, then filled by the superuser on the server (INSERT … SELECT) to
// 20,000 till sales a shop over 2026: their lines (two a sale on average),
// payments, 2,000 members and 200 products a shop, product and member codes
// and sale numbers the same from shop to shop.
//
// - Each of the office's sales reports by period for 2026 over 全部门店,
//   refreshed through its report window's own code (the office's login, the
//   window's refresh: its report read and its retrieve), warm: the median
//   of 5 after one; the 商品销售日报's figures checked against the chain's
//   lines as the superuser counts them, and its statement's plan printed as
//   the server ran it for the office.
// - A shop's sale: sales of two lines saved by the till's save
//   (pos::ShopDataService) as shop 1's login, each unit timed from its
//   BEGIN to its COMMIT's answer (the save's call: it opens and ends its
//   unit): 100 while four processes of the office each refresh one of its
//   four slowest reports above without pause, against 100 alone before them
//   and 100 after (the median of the 200; 20 first ones of the session
//   untimed).
//
//   TARVO_BENCH_PG="host=… port=… user=…" [TARVO_BENCH_SHOPS=40] [TARVO_BENCH_SALES=20000]
//     bench_office_reports
//   TMPDIR=<a folder the postgres user may enter> [TARVO_BENCH_PG_BUFFERS=2GB] [TARVO_BENCH_SHOPS=…]
//     [TARVO_BENCH_SALES=…] bench_office_reports --standby
//
// TARVO_BENCH_KEEP=<file> keeps the filled chain for the next run given the
// same file (its database and logins in it), which measures it again without
// making and filling it; TARVO_BENCH_LISTS_ONLY=1 times the lists alone (no
// goal line).
//
// With --standby (as root: the servers run as the postgres user) the chain
// lives on a pg_auto_failover formation the bench makes instead
// (tests/support/pg_formation.h: a primary and its synchronous standby,
// pg_auto_failover's own health checks, TARVO_BENCH_PG_BUFFERS of
// shared_buffers, 2GB), filled on the primary and timed once the standby
// has replayed the fill, the office's folder saying DbReportsOnStandby=1:
// every statement of the 商品销售日报 checked to have run on the standby's
// report connection, its plan as the standby ran it, and the sales on the
// primary beside four processes of the office reading on the standby.
//
// - Every report and list above, and 库存查询 over 全部门店, 应收账款 and
//   商品销售明细表 for December, each in a process of its own from a program
//   folder that learnt nothing (no LongReads.json, no OpeningReads.json, as
//   a new PC's first use): its first refresh, then warm (the median of 5
//   after it).
//
// Goals: the 商品销售日报 at most 3 s ("goal rb_ms"; "rb_standby_ms" on
// the standby), the sale's median beside the reports at most 1.2 times its
// median alone ("goal sale_x"; on the formation shown, no goal), the
// slowest first refresh from a folder that learnt nothing at most 3 s
// ("first_ms"), the three windows' warm at most 3 s each. Exits 1
// when a figure is wrong or a goal missed, 3 when --standby cannot make its
// formation here.

#include "business/reports/report_base.h"
#include "business/reports/report_window.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/w_pos_paylist.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/long_reads.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include "bench/bench_chain.h"
#include "bench/bench_db.h"
#include "tests/support/pg_formation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <libpq-fe.h>
#include <malloc.h>
#include <poll.h>

#include <cstring>

namespace {

constexpr double kReportGoalMs = 3000;
constexpr double kSaleGoal = 1.2;
// 客户对账单's peak memory against its rows' own cells and texts, and its
// retrieve against the same rows read by bare libpq as the retrieve reads them.
constexpr double kMemoryGoal = 1.2;
constexpr double kBareGoal = 1.5;
constexpr int kSales = 100;
constexpr int kLoaders = 4;

// The office's reports of the desk that read the year's lines of every
// shop, by window: the sales by period, by customer, by salesman and by car.
const QStringList kReports{"w_rpt_rb",   "w_rpt_yb",   "w_rpt_jb",   "w_rpt_nb",   "w_rpt_sprb",
                           "w_rpt_spyb", "w_rpt_spjb", "w_rpt_spnb", "w_rpt_khrb", "w_rpt_khyb",
                           "w_rpt_khjb", "w_rpt_khnb", "w_rpt_ywy",  "w_rpt_car"};

// How long the fill's connection waits for one of its statements: a year
// of 40 shops' lines is made by single statements of minutes, past the
// client's own deadline (its statement time-out and a grace).
constexpr int kFillSeconds = 3600;

// The office's lists of a year that read every line or note of the chain,
// each through its own refresh, with its goal's name.
const std::vector<std::pair<QString, QString>> kLists{
    {QStringLiteral("w_rpt_dzd"), QStringLiteral("dzd_ms")},
    {QStringLiteral("w_rpt_fhqd"), QStringLiteral("fhqd_ms")},
    {QStringLiteral("pos::w_pos_paylist"), QStringLiteral("paylist_ms")},
    {QStringLiteral("w_rpt_crhzb"), QStringLiteral("crhzb_ms")}};

// Windows of the office timed from a program folder that learnt nothing as
// well as warm (each in a process of its own, --first): 库存查询 over
// 全部门店, 应收账款 and 商品销售明细表 for one month, with their goals' names.
const std::vector<std::pair<QString, QString>> kMoreWindows{{QStringLiteral("w_store"), QStringLiteral("store_ms")},
                                                            {QStringLiteral("w_rpt_yszk"), QStringLiteral("yszk_ms")},
                                                            {QStringLiteral("w_rpt_spxs"), QStringLiteral("spxs_ms")}};

// The formation the chain lives on with --standby; none on the single server.
const tarvo::test::Formation* g_formation = nullptr;

// The bench could not measure (a failure of the bench, not of a goal):
// said on standard output as scripts/bench-goals reads it, and exit 2.
int notMeasured(const QString& why)
{
    std::printf("not measured: %s\n", qPrintable(why.simplified()));
    std::fflush(stdout);
    return 2;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool loadLibraries()
{
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore", "pos"}) {
        const rt::LibraryLoad load =
            rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        if (!load.loaded) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(load.error));
            return false;
        }
    }
    // Captions as the layouts hold them: an empty language table.
    gds_lang = new rt::DataStore;
    gds_lang->setDataObject(QStringLiteral("dw_Lang"));
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("admin");
    gv_lang = QStringLiteral("1");
    return true;
}

// The rows of the chain: the shops' products, stock, members, and the
// year's sales with their lines and payments, all the superuser's
// statements on the server. Sale g of a shop falls on day (g - 1) % 365 of
// 2026, the day's sales numbered from 0101 on (the demo's own of its day
// keep theirs); every fifth a member's; 1 to 3 lines of 1 or 2 pieces.
// Keys above the demo's; the shops' key counters start again above them.
// The notes and their lines are stored in the order the tills saved them,
// the chain's sales by time, a note's lines together, as a server holds a
// year of sales; not in the order of the script's own joins.
QString fillScript(int shops, int sales)
{
    return QStringLiteral(R"SQL(
SET statement_timeout = 0;
SET session_replication_role = replica;
CREATE TEMP TABLE bench_shop AS
  SELECT n, CAST(n AS text) AS reg,
         (SELECT d.Name FROM T_Sys_Dict d WHERE d.RegID = CAST(n AS text) AND d.DictType = '0006'
          ORDER BY d.Code LIMIT 1) AS ck
  FROM generate_series(1, %1) n;
CREATE TEMP TABLE bench_price AS
  SELECT i, CAST(2000 + i AS text) AS pid, '商品' || i AS pname, CAST(10 + i % 50 AS numeric) + 0.5 AS price,
         round((CAST(10 + i % 50 AS numeric) + 0.5) * 0.6, 2) AS cost
  FROM generate_series(1, 200) i;
INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Spell, GG, Unit, TypeCode, ProductType, InPrice, Price, Price2)
  SELECT 1000000 + p.i, b.reg, p.pid, p.pname, 'sp' || p.i, '', '件', '04', '服饰鞋包', p.cost, p.price, p.price
  FROM bench_shop b, bench_price p;
INSERT INTO T_Store (IID, RegID, Ck, PID, PName, GG, Ys, Size, Ph, Unit, ProductType, TypeCode, InPrice, Price, Amount)
  SELECT 1000000 + p.i, b.reg, b.ck, p.pid, p.pname, '', '', '', '', '件', '服饰鞋包', '04', p.cost, p.price, 100000
  FROM bench_shop b, bench_price p;
INSERT INTO T_Customer (IID, RegID, CustID, CustName, Spell, Tel, CustLevel, Zk, Jf, CardMoney, SellNum, SellMoney,
                        PayMoney, ZkMoney, AccMoney, FpMoney)
  SELECT 1000000 + m, b.reg, 'V' || (10000 + m), '会员' || m, 'hy' || m, '139' || lpad(CAST(m AS text), 8, '0'),
         '普通会员', 1, 0, 100, 0, 0, 0, 0, 0, 0
  FROM bench_shop b, generate_series(1, 2000) m;
CREATE TEMP TABLE bench_sale AS
  SELECT b.reg, b.ck, g, 1000000 + g AS iid,
         date '2026-01-01' + (g - 1) % 365 AS day,
         to_char(date '2026-01-01' + (g - 1) % 365, 'YYYYMMDD') || lpad(CAST(100 + (g - 1) / 365 + 1 AS text), 4, '0')
           AS no,
         CASE WHEN g % 5 = 0 THEN 'V' || (10000 + (g * 7 + b.n) % 2000 + 1) ELSE '0' END AS cust,
         CASE WHEN g % 5 = 0 THEN '会员' || ((g * 7 + b.n) % 2000 + 1) ELSE '零售' END AS custname
  FROM bench_shop b, generate_series(1, %2) g;
CREATE TEMP TABLE bench_line AS
  SELECT s.reg, s.ck, s.g, s.no, s.day, s.cust, s.custname, k, p.pid, p.pname, p.price, p.cost,
         CAST(1 + (s.g + k) % 2 AS numeric) AS amount
  FROM bench_sale s, generate_series(0, 2) k, bench_price p
  WHERE k <= s.g % 3 AND p.i = (s.g * 13 + k * 71 + CAST(s.reg AS integer) * 7) % 200 + 1;
INSERT INTO T_BillDetail (IID, RegID, BillNO, Ck, NDate, CustID, CustName, SortID, ProductID, ProductName,
                          ProductType, TypeCode, GG, Unit, Ys, Size, Ph, Amount, Price, StorePrice, InPrice, InMoney,
                          BillMoney, Lr, Zk, ZkMoney, BackAmount, IsCancel, Jf, Tcfs, Tcbl, TcMoney)
  SELECT (1000000 + l.g) * 4 + l.k, l.reg, l.no, l.ck, l.day, l.cust, l.custname, l.k + 1, l.pid, l.pname,
         '服饰鞋包', '04', '', '件', '', '', '', l.amount, l.price, l.price, l.cost, l.amount * l.cost,
         l.amount * l.price, l.amount * (l.price - l.cost), 1, 0, 0, 0, 0, 0, 0, 0
  FROM bench_line l ORDER BY l.day, l.g, l.reg, l.k;
CREATE TEMP TABLE bench_total AS
  SELECT reg, g, sum(amount) AS pieces, sum(amount * price) AS money FROM bench_line GROUP BY reg, g;
INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, Ck, Jd, NYear, NMonth, NDate, SendDate, BillDate, CustID, CustName,
                    CarID, RcdMan, BillNum, BillMoney, YfMoney, PayMoney, ZkMoney, Zk, Jf, JfHj, HykYe, QkMoney,
                    YsMoney, PreArrears, SumArrears, IsSk, IsCheck, IsPrint, BillStatus, IsPos, IsCancel, EditStamp,
                    SaveKey)
  SELECT s.iid, s.reg, s.no, s.no, s.ck, (extract(month FROM s.day) - 1) / 3 + 1, 2026, extract(month FROM s.day),
         s.day, s.day, s.day + time '09:00' + ((s.g - 1) / 365) * interval '10 minutes', s.cust, s.custname, '0',
         'admin', t.pieces, t.money, t.money, t.money, 0, 0, 0, 0, 0, 0, 0, 0, 0, '未收款', '未审核', '已打印',
         '未发货', 1, 0, 0, md5(s.reg || '-' || s.g)
  FROM bench_sale s JOIN bench_total t ON t.reg = s.reg AND t.g = s.g ORDER BY s.day, s.g, s.reg;
INSERT INTO T_BillOutPay (IID, RegID, BillNO, PayBillNO, Ck, Jd, NYear, NMonth, NDate, BillDate, PayBillDate, CustID,
                          CustName, RcdMan, PayMoney, Zje, Yfje, Xj, PayXj, Ml, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf,
                          Qtzfje, InvMoney, PayFlag, IsEndDay)
  SELECT s.iid, s.reg, s.no, s.no, s.ck, 0, 0, 0, s.day, s.day + time '09:00' + ((s.g - 1) / 365) * interval '10 minutes',
         to_char(s.day, 'YYYY-MM-DD'), s.cust, s.custname, 'admin', t.money, t.money, t.money, t.money, t.money, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 0
  FROM bench_sale s JOIN bench_total t ON t.reg = s.reg AND t.g = s.g ORDER BY s.day, s.g, s.reg;
DELETE FROM rt_shop_keys WHERE tablename IN ('t_product', 't_store', 't_customer', 't_bill', 't_billdetail',
                                             't_billoutpay');
RESET session_replication_role;
)SQL")
        .arg(shops)
        .arg(sales);
}

// One refresh of a report window of the office for 2026 over its choice
// (全部门店 as it opens), in ms, as its user meets it: from the command to
// its rows drawn (the window's events, its repaint among them, done); -1
// when it failed.
double refresh(bizcore::ReportWindow* w)
{
    QElapsedTimer t;
    t.start();
    w->ue_refresh();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return w->dw_rpt->rowCount() > 0 ? ms : -1;
}

bizcore::ReportWindow* openReport(const QString& name)
{
    auto* w = rt::open(name).as<bizcore::ReportWindow>();
    if (!w)
        return nullptr;
    w->dp_start->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    // Shown, as its user sees it before the first click: the window's own
    // first paint is no part of the refresh.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return w;
}

// A child of the run: the office's login refreshing one report without
// pause until its standard input closes; "ready" after its first refresh,
// then the count and median of the rest.
int loadReport(const QString& name, const QString& database)
{
    if (!loadLibraries())
        return 2;
    rt::LongReads::setFile(qEnvironmentVariable("TARVO_BENCH_LONG_READS"));
    rt::DataSource s = benchchain::asOffice(benchchain::server(database));
    s.password = qEnvironmentVariable("TARVO_BENCH_LOGIN_PASSWORD");
    gv_regid = 0;
    if (rt::sqlca().connect(benchchain::parm(s)) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(rt::sqlca().sqlErrText()));
        return 2;
    }
    bizcore::ReportWindow* w = openReport(name);
    if (!w || refresh(w) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<double> ms;
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0)
            break;
        const double one = refresh(w);
        if (one < 0)
            return 1;
        ms.push_back(one);
    }
    std::printf("%zu refreshes, median %.1f ms\n", ms.size(), median(ms));
    rt::close(w);
    return 0;
}

// A child of the run: the office's login in a program folder of its own that
// learnt nothing (no LongReads.json, no OpeningReads.json, as a new PC's
// first use), the window opened as its user opens it (its period the year,
// 商品销售明细表 one month) and refreshed by its own command: "first <ms>
// warm <median of 5 after it> rows <n>".
int firstRefresh(const QString& name, const QString& database)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        return 2;
    gs_path = folder.path();
    rt::LongReads::setFile(folder.filePath(QStringLiteral("LongReads.json")));
    if (!loadLibraries())
        return 2;
    rt::DataSource s = benchchain::asOffice(benchchain::server(database));
    s.password = qEnvironmentVariable("TARVO_BENCH_LOGIN_PASSWORD");
    gv_regid = 0;
    if (rt::sqlca().connect(benchchain::parm(s)) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(rt::sqlca().sqlErrText()));
        return 2;
    }
    std::vector<double> ms;
    int rows = 0;
    // From the command to its rows drawn, as refresh() times a report.
    auto timed = [&ms](const std::function<void()>& command, const std::function<int()>& shown) {
        QElapsedTimer t;
        t.start();
        command();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ms.push_back(shown() > 0 ? double(t.nsecsElapsed()) / 1e6 : -1);
    };
    if (name == QLatin1String("pos::w_pos_paylist")) {
        // A response window: its refreshes run inside its own loop.
        QTimer::singleShot(0, qApp, [&] {
            auto* w = qobject_cast<pos::w_pos_paylist*>(rt::Session::instance().findOpenWindow(name));
            if (!w)
                return;
            w->dp_start->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
            w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
            for (int i = 0; i < 6; ++i)
                timed([w] { w->ue_refresh(); }, [w] { return w->dw_main->rowCount(); });
            rows = w->dw_main->rowCount();
            rt::close(w);
        });
        rt::open(name);
    } else if (name == QLatin1String("w_store")) {
        rt::Window* w = rt::open(name).get();
        auto* grid = w ? w->findChild<rt::DataWindow*>(QStringLiteral("dw_bill")) : nullptr;
        if (!grid)
            return 1;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (int i = 0; i < 6; ++i)
            timed([w] { w->triggerEvent(QStringLiteral("ue_refresh")); }, [grid] { return grid->rowCount(); });
        rows = grid->rowCount();
        rt::close(w);
    } else {
        bizcore::ReportWindow* w = openReport(name);
        if (!w)
            return 1;
        if (name == QLatin1String("w_rpt_spxs")) {
            w->dp_start->setValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
            w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        }
        for (int i = 0; i < 6; ++i)
            timed([w] { w->ue_refresh(); }, [w] { return w->dw_rpt->rowCount(); });
        rows = w->dw_rpt->rowCount();
        rt::close(w);
    }
    if (ms.size() != 6 || std::any_of(ms.begin(), ms.end(), [](double m) { return m < 0; }))
        return 1;
    std::printf("first %.1f warm %.1f rows %d\n", ms.front(), median(std::vector<double>(ms.begin() + 1, ms.end())),
                rows);
    return 0;
}

// n sales of two lines by the till's save as shop 1's login, each one's ms.
std::vector<double> sell(const QString& store, int n, bool* ok)
{
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_pos_det"));
    auto decimal = [](double v) { return *rt::Decimal::parse(QString::number(v, 'f', 2)); };
    for (const auto& [pid, price] : {std::pair{"2001", 11.5}, std::pair{"2002", 12.5}}) {
        const int r = lines.insertRow(0);
        lines.setItem(r, "productid", QString::fromLatin1(pid));
        lines.setItem(r, "productname", QStringLiteral("商品%1").arg(QString::fromLatin1(pid).toInt() - 2000));
        lines.setItem(r, "amount", decimal(1));
        lines.setItem(r, "price", decimal(price));
        lines.setItem(r, "storeprice", decimal(price));
        lines.setItem(r, "inprice", decimal(price * 0.6));
        lines.setItem(r, "billmoney", decimal(price));
    }
    const pos::ShopDataService service;
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        pos::Sale sale;
        sale.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sale.ck = store;
        sale.zje = sale.pay.zje = sale.pay.yfje = sale.pay.payxj = decimal(24);
        sale.lines = &lines;
        sale.now = QDateTime::currentDateTime();
        QElapsedTimer one;
        one.start();
        const pos::SaleOutcome o = service.saveSale(sale);
        ms.push_back(double(one.nsecsElapsed()) / 1e6);
        if (!o.ok) {
            std::fprintf(stderr, "the sale: %s %s\n", qPrintable(o.step), qPrintable(o.message));
            *ok = false;
            return ms;
        }
    }
    return ms;
}

// The report's pieces and money, summed over its rows.
std::pair<rt::Decimal, rt::Decimal> totals(bizcore::ReportWindow* w)
{
    rt::DataStore& ds = w->dw_rpt->dataStore();
    rt::Decimal pieces, money;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        pieces += rt::Value(ds.getItem(r, QStringLiteral("amount"))).toDecimal();
        money += rt::Value(ds.getItem(r, QStringLiteral("billmoney"))).toDecimal();
    }
    return {pieces, money};
}

// A line of /proc/self/status in kB (VmRSS, VmHWM); -1 when missing.
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak resident memory set back to what the process holds now (Linux's
// clear_refs 5), memory freed before given back first.
bool resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The rows' own cells and texts: 16 bytes a cell, 2 a text's code unit.
qint64 ownBytes(const rt::DataStore& ds)
{
    qint64 n = 0;
    const int columns = ds.columnCount();
    for (const rt::Buffer b : {rt::Buffer::Primary, rt::Buffer::Filter}) {
        const int rows = b == rt::Buffer::Primary ? ds.rowCount() : ds.filteredCount();
        n += qint64(rows) * columns * 16;
        for (int c = 1; c <= columns; ++c)
            if (ds.columnType(c).type == rt::Type::String)
                for (int r = 1; r <= rows; ++r)
                    n += 2 * ds.getItemString(r, c, b).size();
    }
    return n;
}

// The statement read by bare libpq on the connection inside the report
// read, as the data window's retrieve reads a long read: a COPY of it to
// the client, its values written in as literals libpq quotes, each row's
// items split at their tabs and taken out; its ms, or -1. *rows: the rows
// read.
double bareRead(PGconn* c, const QString& sql, const QList<rt::Value>& params, qint64* rows)
{
    int count = 0, now = 0;
    const QByteArray adapted = rt::sqlengine::pg::adaptStatement(sql, &count, &now);
    std::vector<QByteArray> values;
    for (const rt::Value& v : params) {
        if (v.type() == rt::Type::DateTime)
            values.push_back(v.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8());
        else if (v.type() == rt::Type::Date)
            values.push_back(v.asDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
        else
            values.push_back(v.toString().toUtf8());
    }
    if (now > 0)
        values.push_back(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8());
    QElapsedTimer clock;
    clock.start();
    const QByteArray body = rt::sqlengine::pg::inlineParams(adapted, [&](int n) -> QByteArray {
        if (n < 1 || n > int(values.size()))
            return {};
        const QByteArray& v = values[size_t(n - 1)];
        char* quoted = PQescapeLiteral(c, v.constData(), size_t(v.size()));
        if (!quoted)
            return {};
        QByteArray out(quoted);
        PQfreemem(quoted);
        return out;
    });
    if (body.isEmpty())
        return -1;
    if (PQpipelineStatus(c) != PQ_PIPELINE_OFF)
        PQexitPipelineMode(c);
    const QByteArray text = "COPY (" + body + ") TO STDOUT";
    PGresult* start = PQexec(c, text.constData());
    const bool copying = PQresultStatus(start) == PGRES_COPY_OUT;
    if (!copying)
        std::fprintf(stderr, "the bare read: %s\n", PQresultErrorMessage(start));
    PQclear(start);
    if (!copying)
        return -1;
    *rows = 0;
    std::string held;
    char* line = nullptr;
    int n = 0;
    while ((n = PQgetCopyData(c, &line, 0)) > 0) {
        ++*rows;
        for (const char *at = line, *end = line + n - 1; at <= end;) {
            const char* tab = static_cast<const char*>(std::memchr(at, '\t', size_t(end - at)));
            const char* stop = tab ? tab : end;
            held.assign(at, size_t(stop - at));
            at = stop + 1;
        }
        PQfreemem(line);
    }
    bool ok = n == -1;
    for (PGresult* r; (r = PQgetResult(c));) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "the bare read: %s\n", PQresultErrorMessage(r));
            ok = false;
        }
        PQclear(r);
    }
    return ok ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

// The statement's plan as the server ran it for the office's report read,
// on the report's own connection (the standby's there).
void printPlan(const char* what, const QString& sql, const QList<rt::Value>& params)
{
    QString failed;
    rt::RowSet plan;
    bool aside = false;
    if (brix::readReport(brix::kEveryShop, [&](rt::Transaction& t) {
            const bool done = t.select(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql, params, plan) == 0;
            failed = done ? QString() : t.sqlErrText();
            aside = &t != &rt::sqlca();
            return done;
        })) {
        std::printf("the plan of the %s's statement, as the office ran it%s:\n", what,
                    aside ? " (the report's connection, on the standby)" : "");
        for (int r = 1; r <= plan.rowCount(); ++r)
            std::printf("  %s\n", qPrintable(plan.value(r, 1).toString()));
    } else {
        std::printf("no plan: %s\n", qPrintable(failed));
    }
    std::fflush(stdout);
}

// The office's lists over 全部门店 for 2026, each refreshed through its own
// window (warm: the median of 5 after one), their goals' figures added to
// *goals; 客户对账单 first, alone: its peak memory over what the process
// held before it opened, against its rows' own size, and its retrieve
// against the same read by bare libpq. False when one failed.
// This bench again in a child process as the office's login ("--report",
// "--first"), the window and the chain's database its arguments.
void startOffice(QProcess& p, const QString& mode, const QString& name, const QString& database)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_BENCH_LOGIN_PASSWORD"),
               benchchain::passwords().value(rt::chainOfficeLogin(database)));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {mode, name, database});
}

// An earlier process of the office refreshing a report once on the same
// folder, which it learns from as a user's earlier session did.
bool learnInChild(const QString& name, const QString& database)
{
    QProcess p;
    startOffice(p, QStringLiteral("--report"), name, database);
    bool ready = true;
    while (ready && !p.canReadLine())
        ready = p.waitForReadyRead(600000);
    ready = ready && p.readLine().trimmed() == "ready";
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return ready && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool measureLists(const QString& database, const QHash<QString, qint64>& expected, QStringList* goals, bool* met)
{
    bool ok = true;
    for (const auto& [name, goal] : kLists) {
        std::vector<double> ms;
        int rows = 0;
        QString note;
        const bool paylist = name == QLatin1String("pos::w_pos_paylist");
        if (paylist) {
            // A response window: its refreshes run inside its own loop.
            QTimer::singleShot(0, qApp, [&, n = name] {
                auto* w = qobject_cast<pos::w_pos_paylist*>(rt::Session::instance().findOpenWindow(n));
                if (!w)
                    return;
                w->dp_start->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
                w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
                for (int i = 0; i < 6; ++i) {
                    QElapsedTimer t;
                    t.start();
                    w->ue_refresh();
                    if (i > 0)
                        ms.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                rows = w->dw_main->rowCount();
                rt::close(w);
            });
            rt::open(name);
        } else {
            const bool statement = name == QLatin1String("w_rpt_dzd");
            // Its first refresh as a later session's: another process of
            // the office read it before.
            if (statement && !learnInChild(name, database)) {
                std::fprintf(stderr, "%s: the earlier process failed\n", qPrintable(name));
                ok = false;
            }
            // This process then reads the folder as a later start would.
            if (statement)
                rt::LongReads::reload();
            const bool peaked = statement && resetPeak();
            const qint64 before = statusKb("VmRSS:");
            bizcore::ReportWindow* w = openReport(name);
            const double first = w ? refresh(w) : -1;
            const qint64 peak = statusKb("VmHWM:");
            for (int i = 0; first >= 0 && i < 5; ++i) {
                const double one = refresh(w);
                if (one < 0)
                    break;
                ms.push_back(one);
            }
            rows = w && !ms.empty() ? w->dw_rpt->rowCount() : 0;
            note = statement ? QStringLiteral(", first %1 (read before by an earlier process)").arg(first, 0, 'f', 1)
                             : QStringLiteral(", first %1").arg(first, 0, 'f', 1);
            if (statement && rows > 0) {
                rt::DataStore& ds = w->dw_rpt->dataStore();
                QString sql;
                QList<rt::Value> params;
                const bool built = ds.retrieveQuery(w->arguments(), &sql, &params);
                // The memory of the first refresh, before any other
                // refresh held the old rows beside the new.
                const qint64 own = ownBytes(ds);
                const double memX = peaked && own > 0 ? double(peak - before) * 1024.0 / double(own) : 0;
                note += QStringLiteral("; %1 lines (%2 shown), their cells and texts %3 MB, the peak %4 MB over "
                                       "the %5 MB before it opened (x%6)")
                            .arg(rows + ds.filteredCount())
                            .arg(rows)
                            .arg(double(own) / 1048576.0, 0, 'f', 1)
                            .arg(double(peak - before) / 1024.0, 0, 'f', 1)
                            .arg(double(before) / 1024.0, 0, 'f', 1)
                            .arg(memX, 0, 'f', 2);
                // The retrieve alone, its old rows gone first, against the
                // bare read on the same connection, in turns.
                std::vector<double> through, bare;
                qint64 bareRows = 0;
                for (int i = 0; built && i < 3; ++i) {
                    w->dw_rpt->reset();
                    QElapsedTimer t;
                    t.start();
                    if (brix::retrieveReport(*w->dw_rpt, brix::kEveryShop, w->arguments()) < 0)
                        break;
                    through.push_back(double(t.nsecsElapsed()) / 1e6);
                    w->dw_rpt->reset();
                    double one = -1;
                    brix::readReport(brix::kEveryShop, [&](rt::Transaction& tr) {
                        auto* c = static_cast<PGconn*>(tr.nativeHandle());
                        one = c ? bareRead(c, sql, params, &bareRows) : -1;
                        return one >= 0;
                    });
                    if (one < 0)
                        break;
                    bare.push_back(one);
                }
                const double bareX = bare.size() == 3 && through.size() == 3 ? median(through) / median(bare) : 0;
                note += QStringLiteral("; its retrieve %1 ms, bare libpq's %2 ms of %3 rows (x%4)")
                            .arg(median(through), 0, 'f', 1)
                            .arg(median(bare), 0, 'f', 1)
                            .arg(bareRows)
                            .arg(bareX, 0, 'f', 2);
                *goals << QStringLiteral("dzd_mem_x=%1").arg(memX, 0, 'f', 2)
                       << QStringLiteral("dzd_bare_x=%1").arg(bareX, 0, 'f', 2);
                *met = *met && memX > 0 && memX <= kMemoryGoal && bareX > 0 && bareX <= kBareGoal;
                if (!peaked) {
                    std::fprintf(stderr, "the peak memory cannot be set back here\n");
                    ok = false;
                }
                if (built)
                    printPlan("客户对账单", sql, params);
            }
            if (w)
                rt::close(w);
            if (statement && rows > 0) {
                // What the year's rows leave once the window is closed and
                // their blocks waited out their time for another retrieve.
                QElapsedTimer quiet;
                quiet.start();
                while (quiet.elapsed() < 6000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
                    QThread::msleep(20);
                }
                note += QStringLiteral("; closed, the client holds %1 MB (%2 MB before it opened)")
                            .arg(double(statusKb("VmRSS:")) / 1024.0, 0, 'f', 1)
                            .arg(double(before) / 1024.0, 0, 'f', 1);
            }
        }
        if (ms.size() != 5 || rows <= 0) {
            std::fprintf(stderr, "%s: no rows\n", qPrintable(name));
            ok = false;
            *met = false;
            *goals << goal + QStringLiteral("=0");
            continue;
        }
        // A list of the chain's notes or payments holds each of them once.
        if (expected.contains(name)) {
            const bool right = rows == expected.value(name);
            note += QStringLiteral(" (the chain's: %1)%2").arg(expected.value(name)).arg(right ? "" : " WRONG");
            ok = ok && right;
        }
        const double m = median(ms);
        *met = *met && m <= kReportGoalMs;
        *goals << goal + QStringLiteral("=%1").arg(m, 0, 'f', 1);
        std::printf("list %-18s %9.1f ms, %d rows%s\n", qPrintable(name), m, rows, qPrintable(note));
        std::fflush(stdout);
    }
    return ok;
}

int measure(const rt::DataSource& s);

// Seconds until the standby has replayed what the primary had written when
// asked, its memory for pages beside; -1 when it has not within 10 minutes.
double replayed(rt::Transaction& primary, const QString& database, QString* buffers)
{
    QList<rt::Value> written, row;
    rt::Transaction standby;
    if (primary.selectInto(QStringLiteral("SELECT CAST(pg_current_wal_lsn() AS text)"), {}, written) != 0
        || standby.connect(
               benchchain::parm(g_formation->one(QStringLiteral("b"), database, QStringLiteral("postgres"))))
            != 0
        || standby.selectInto(QStringLiteral("SELECT current_setting('shared_buffers')"), {}, row) != 0)
        return -1;
    *buffers = row.value(0).toString();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600000) {
        if (standby.selectInto(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= CAST(? AS pg_lsn)"),
                               {written.value(0)}, row)
                != 0
            || standby.commit() != 0)
            return -1;
        if (row.value(0).toBool())
            return double(clock.elapsed()) / 1000.0;
        QThread::msleep(200);
    }
    return -1;
}

// TARVO_BENCH_KEEP=<file>: the filled chain is kept after the run, its
// database and its logins' passwords written to the file; a later run given
// the same file measures that chain again without making and filling it.
QString keptFile() { return g_formation ? QString() : qEnvironmentVariable("TARVO_BENCH_KEEP"); }

// The kept chain's database, its passwords into benchchain::passwords();
// empty when there is none.
QString keptChain()
{
    QFile f(keptFile());
    if (keptFile().isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (const qsizetype tab = lines.at(i).indexOf('\t'); tab > 0)
            benchchain::passwords().insert(QString::fromUtf8(lines.at(i).left(tab)),
                                           QString::fromUtf8(lines.at(i).mid(tab + 1)));
    return QString::fromUtf8(lines.value(0).trimmed());
}

bool keepChain(const QString& database)
{
    QFile f(keptFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = database.toUtf8() + '\n';
    for (auto i = benchchain::passwords().cbegin(); i != benchchain::passwords().cend(); ++i)
        text += i.key().toUtf8() + '\t' + i.value().toUtf8() + '\n';
    return f.write(text) == text.size();
}

int run(int shops, int sales)
{
    const QString kept = keptChain();
    const QString database =
        kept.isEmpty() ? QStringLiteral("bench_office_%1").arg(QCoreApplication::applicationPid()) : kept;
    const rt::DataSource s = benchchain::server(database);
    QTemporaryDir folder;
    gs_path = folder.path();
    // The long reads the office's folder learns, this process's and its
    // children's, as a client's later start finds them there.
    qputenv("TARVO_BENCH_LONG_READS", folder.filePath(QStringLiteral("LongReads.json")).toUtf8());
    rt::LongReads::setFile(qEnvironmentVariable("TARVO_BENCH_LONG_READS"));
    // The office's folder, the program's (its current folder; the loaders
    // below start in it too), on the formation asks for its reports on the
    // standby.
    if (g_formation && (!QDir::setCurrent(folder.path()) || [&] {
            QFile ini(folder.filePath(QStringLiteral("System.ini")));
            return !ini.open(QIODevice::WriteOnly) || ini.write("[Server]\r\nDbReportsOnStandby=1\r\n") <= 0;
        }())) {
        std::fprintf(stderr, "the office's folder %s\n", qPrintable(folder.path()));
        return 2;
    }
    if (!kept.isEmpty()) {
        std::printf("the chain kept in %s (%s)\n", qPrintable(database), qPrintable(keptFile()));
        std::fflush(stdout);
        return measure(s);
    }
    QElapsedTimer clock;
    clock.start();
    QString why;
    if (!benchchain::makeDemoChain(s, shops, &why)) {
        benchchain::dropChain(s);
        return notMeasured(QStringLiteral("the chain: ") + why);
    }
    const double madeSeconds = double(clock.elapsed()) / 1000.0;
    rt::Transaction admin;
    rt::DataSource filling = s;
    filling.statementTimeout = kFillSeconds;
    if (admin.connect(benchchain::parm(filling)) != 0 || admin.executeScript(fillScript(shops, sales)) != 0
        || admin.commit() != 0) {
        const QString why = QStringLiteral("the fill: ") + admin.sqlErrText();
        benchchain::dropChain(s);
        return notMeasured(why);
    }
    // Vacuumed and counted as the server's own runs leave a table: the
    // shops' columns keep no value statistics all the same.
    admin.executeScript(QStringLiteral("VACUUM ANALYZE"));
    // The fill's pages written out now, not by a checkpoint in the middle of
    // the sales.
    admin.executeScript(QStringLiteral("CHECKPOINT"));
    if (g_formation) {
        QString buffers;
        const double seconds = replayed(admin, database, &buffers);
        if (seconds < 0) {
            const QString states = g_formation->states();
            benchchain::dropChain(s);
            return notMeasured(QStringLiteral("the standby did not replay the fill: ") + states);
        }
        std::printf("the standby (shared_buffers %s) had replayed the fill %.1f s after its checkpoint\n",
                    qPrintable(buffers), seconds);
    }
    rt::RowSet counts;
    admin.select(QStringLiteral("SELECT (SELECT count(*) FROM T_Bill), (SELECT count(*) FROM T_BillDetail), "
                                "(SELECT count(*) FROM T_BillOutPay), (SELECT count(*) FROM T_Customer), "
                                "(SELECT count(*) FROM T_Product)"),
                 {}, counts);
    std::printf("%d shops x %d sales: made in %.1f s, filled in %.1f s; %s T_Bill, %s T_BillDetail, %s "
                "T_BillOutPay, %s T_Customer, %s T_Product rows\n",
                shops, sales, madeSeconds, double(clock.elapsed()) / 1000.0 - madeSeconds,
                qPrintable(counts.value(1, 1).toString()), qPrintable(counts.value(1, 2).toString()),
                qPrintable(counts.value(1, 3).toString()), qPrintable(counts.value(1, 4).toString()),
                qPrintable(counts.value(1, 5).toString()));
    std::fflush(stdout);
    const int status = measure(s);
    if (keptFile().isEmpty() || !keepChain(database))
        benchchain::dropChain(s);
    return status;
}

// The office's reports and shop 1's sales on the filled chain.
int measure(const rt::DataSource& s)
{
    const QString database = s.database;
    rt::Transaction admin;
    admin.connect(benchchain::parm(s));
    // What the chain sold in 2026, every shop's lines with their own sale,
    // and the server's memory for pages and for a sort or hash.
    QList<rt::Value> sold, memory;
    admin.selectInto(QStringLiteral("SELECT current_setting('shared_buffers'), current_setting('work_mem'), "
                                    "current_setting('max_parallel_workers_per_gather'), "
                                    "current_setting('effective_cache_size')"),
                     {}, memory);
    admin.selectInto(QStringLiteral("SELECT sum(d.Amount), sum(d.BillMoney) FROM T_Bill a JOIN T_BillDetail d ON "
                                    "d.RegID = a.RegID AND d.BillNO = a.BillNO WHERE a.SendDate >= '2026-01-01' AND "
                                    "a.SendDate < '2027-01-01' AND COALESCE(a.IsCancel, 0) = 0"),
                     {}, sold);
    admin.commit();
    std::printf("the %s: shared_buffers %s, work_mem %s, max_parallel_workers_per_gather %s, "
                "effective_cache_size %s\n",
                g_formation ? "primary" : "server", qPrintable(memory.value(0).toString()),
                qPrintable(memory.value(1).toString()), qPrintable(memory.value(2).toString()),
                qPrintable(memory.value(3).toString()));

    int status = 0;
    // The office's sign-in: its own login, no shop key.
    gv_regid = 0;
    if (rt::sqlca().connect(benchchain::parm(benchchain::asOffice(s))) != 0)
        return notMeasured(QStringLiteral("the office's sign-in: ") + rt::sqlca().sqlErrText());
    std::printf("the office's reports for 2026-01-01 to 2026-12-31 over 全部门店, ms (median of 5 after one)\n");
    std::vector<std::pair<double, QString>> slowest;
    double rbMs = 0;
    bool rbOnStandby = false;
    for (const QString& name : qEnvironmentVariableIntValue("TARVO_BENCH_LISTS_ONLY") == 1 ? QStringList() : kReports) {
        bizcore::ReportWindow* w = openReport(name);
        // On the formation, where each statement of the 商品销售日报 ran
        // (the server's own word) and on which connection, as it was about
        // to run.
        QStringList where;
        if (w && g_formation && name == QLatin1String("w_rpt_rb")) {
            rt::DataWindow* dw = w->dw_rpt;
            dw->on(QStringLiteral("sqlpreview"), [dw, &where](const QString&) {
                rt::Transaction& t = *dw->dataStore().transObject();
                QList<rt::Value> row;
                t.selectIntoAside(QStringLiteral("SELECT pg_is_in_recovery()"), {}, row);
                where << (row.value(0).toBool() ? QStringLiteral("standby") : QStringLiteral("primary"))
                        + (&t == &rt::sqlca() ? QStringLiteral(" sqlca") : QStringLiteral(" report"));
                return 0;
            });
        }
        std::vector<double> ms;
        bool ok = w && refresh(w) >= 0;
        for (int i = 0; ok && i < 5; ++i) {
            const double one = refresh(w);
            ok = one >= 0;
            ms.push_back(one);
        }
        if (!ok) {
            std::fprintf(stderr, "%s: no rows\n", qPrintable(name));
            status = 1;
            if (w)
                rt::close(w);
            continue;
        }
        const double m = median(ms);
        slowest.push_back({m, name});
        QString note;
        if (name == QLatin1String("w_rpt_rb")) {
            rbMs = m;
            const auto [pieces, money] = totals(w);
            const bool right = pieces == sold.value(0).toDecimal() && money == sold.value(1).toDecimal();
            if (!right)
                status = 1;
            note = QStringLiteral(", %1 rows, %2 pieces, %3 (the chain's lines: %4, %5)%6")
                       .arg(w->dw_rpt->rowCount())
                       .arg(pieces.toShortString(), money.toString(), sold.value(0).toDecimal().toShortString(),
                            sold.value(1).toDecimal().toString(), right ? QString() : QStringLiteral(" WRONG"));
            if (g_formation) {
                // Every refresh's read on the standby, none run again on
                // the primary.
                rbOnStandby = where.size() >= 6 && where.count(QStringLiteral("standby report")) == where.size();
                if (!rbOnStandby)
                    status = 1;
                note += rbOnStandby ? QStringLiteral("; its %1 statements all on the standby").arg(where.size())
                                    : QStringLiteral("; NOT ALL ON THE STANDBY: ") + where.join(QStringLiteral(", "));
            }
        }
        std::printf("report %-10s %-8s %9.1f%s\n", qPrintable(name), qPrintable(w->title()), m, qPrintable(note));
        std::fflush(stdout);
        if (name == QLatin1String("w_rpt_rb")) {
            QString sql;
            QList<rt::Value> params;
            if (w->dw_rpt->dataStore().retrieveQuery(w->arguments(), &sql, &params))
                printPlan("商品销售日报", sql, params);
        }
        rt::close(w);
    }
    std::sort(slowest.rbegin(), slowest.rend());
    std::printf("the office's lists for 2026-01-01 to 2026-12-31 over 全部门店, ms (median of 5 after one)\n");
    QStringList listGoals;
    bool listsMet = true;
    // The year's notes and sale payments of every shop, as the superuser
    // counts them: 发货清单 and the payment list show each once.
    QHash<QString, qint64> expected;
    {
        QList<rt::Value> counts;
        admin.connect(benchchain::parm(s));
        if (admin.selectInto(QStringLiteral("SELECT (SELECT count(*) FROM T_Bill WHERE SendDate >= '2026-01-01' AND "
                                            "SendDate < '2027-01-01' AND COALESCE(IsCancel, 0) = 0), (SELECT "
                                            "count(*) FROM T_BillOutPay WHERE BillDate >= '2026-01-01' AND BillDate "
                                            "< '2027-01-01' AND PayFlag = 0)"),
                             {}, counts)
            == 0) {
            expected.insert(QStringLiteral("w_rpt_fhqd"), counts.value(0).toLong());
            expected.insert(QStringLiteral("pos::w_pos_paylist"), counts.value(1).toLong());
        }
        admin.commit();
        admin.disconnect();
    }
    if (!measureLists(database, expected, &listGoals, &listsMet))
        status = 1;
    rt::sqlca().disconnect();
    // Every window above and three more, their first refresh from a program
    // folder that learnt nothing, each in a process of its own.
    std::printf("the office's windows from a program folder that learnt nothing, ms (its first refresh; warm: "
                "the median of 5 after it, in the same process)\n");
    double firstMs = 0;
    QString firstSlowest;
    QStringList windows;
    if (qEnvironmentVariableIntValue("TARVO_BENCH_LISTS_ONLY") != 1)
        windows << kReports;
    for (const auto& [name, goal] : kLists)
        windows << name;
    for (const auto& [name, goal] : kMoreWindows)
        windows << name;
    for (const QString& name : windows) {
        QProcess p;
        startOffice(p, QStringLiteral("--first"), name, database);
        p.waitForFinished(600000);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || f.size() != 6 || f.at(0) != "first") {
            std::fprintf(stderr, "%s: its first refresh failed\n", qPrintable(name));
            status = 1;
            listsMet = false;
            continue;
        }
        const double first = f.at(1).toDouble(), warm = f.at(3).toDouble();
        if (first > firstMs) {
            firstMs = first;
            firstSlowest = name;
        }
        for (const auto& [more, goal] : kMoreWindows)
            if (more == name) {
                listGoals << goal + QStringLiteral("=%1").arg(warm, 0, 'f', 1);
                listsMet = listsMet && warm <= kReportGoalMs;
            }
        std::printf("first %-18s %9.1f ms, warm %9.1f ms, %s rows\n", qPrintable(name), first, warm,
                    f.at(5).constData());
        std::fflush(stdout);
    }
    listGoals << QStringLiteral("first_ms=%1 (%2)").arg(firstMs, 0, 'f', 1).arg(firstSlowest);
    listsMet = listsMet && firstMs > 0 && firstMs <= kReportGoalMs;
    // TARVO_BENCH_LISTS_ONLY=1: the lists alone, for iterating on them (no
    // goal line: the other goals were not measured).
    if (qEnvironmentVariableIntValue("TARVO_BENCH_LISTS_ONLY") == 1) {
        std::printf("lists %s\n", qPrintable(listGoals.join(u' ')));
        return status;
    }

    // Shop 1's till: its sales floor, the till's save.
    gv_regid = 1;
    gs_username = QStringLiteral("admin");
    QList<rt::Value> store;
    bool sold1 = rt::sqlca().connect(benchchain::parm(benchchain::asShop(s, 1))) == 0
        && rt::sqlca().selectInto(QStringLiteral("SELECT Name FROM T_Sys_Dict WHERE RegID = '1' AND DictType = "
                                                 "'0006' ORDER BY Code LIMIT 1"),
                                  {}, store)
            == 0;
    if (!sold1)
        std::fprintf(stderr, "shop 1: %s\n", qPrintable(rt::sqlca().sqlErrText()));
    // The session's first saves (its statements' first preparing) apart,
    // then the sales alone.
    if (sold1)
        sell(store.value(0).toString(), 20, &sold1);
    std::vector<double> alone = sold1 ? sell(store.value(0).toString(), kSales, &sold1) : std::vector<double>{};
    // Four of the office's reports, each refreshed without pause by a
    // process of its own, all looping before the sales begin.
    std::vector<std::unique_ptr<QProcess>> loaders;
    QStringList loading;
    for (int i = 0; i < kLoaders && i < int(slowest.size()); ++i) {
        auto p = std::make_unique<QProcess>();
        startOffice(*p, QStringLiteral("--report"), slowest.at(i).second, database);
        loading << slowest.at(i).second;
        loaders.push_back(std::move(p));
    }
    bool loaded = int(loaders.size()) == kLoaders;
    for (auto& p : loaders) {
        while (loaded && !p->canReadLine())
            loaded = p->waitForReadyRead(600000);
        loaded = loaded && p->readLine().trimmed() == "ready";
    }
    const std::vector<double> beside =
        sold1 && loaded ? sell(store.value(0).toString(), kSales, &sold1) : std::vector<double>{};
    QStringList runs;
    for (qsizetype i = 0; i < qsizetype(loaders.size()); ++i) {
        QProcess* p = loaders.at(size_t(i)).get();
        p->closeWriteChannel();
        p->waitForFinished(-1);
        loaded = loaded && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        runs << loading.value(i) + u' ' + QString::fromUtf8(p->readAllStandardOutput().trimmed());
    }
    // Alone again once the reports are done: a drift of the server
    // meanwhile (its own work, a neighbour) shows as two medians apart.
    const std::vector<double> again = sold1 ? sell(store.value(0).toString(), kSales, &sold1) : std::vector<double>{};
    rt::sqlca().disconnect();
    if (!sold1 || !loaded) {
        std::fprintf(stderr, "the sales or the reports beside them failed\n");
        status = 1;
    }
    const double before = median(alone), after = median(again), b = median(beside);
    alone.insert(alone.end(), again.begin(), again.end());
    const double a = median(alone);
    std::printf("shop 1's sale (the till's save, BEGIN to COMMIT), the median: alone %.2f ms (%d before the "
                "reports %.2f, %d after %.2f), beside the office's %d slowest reports (%d) %.2f ms (%s)\n",
                a, kSales, before, kSales, after, kLoaders, kSales, b, qPrintable(runs.join(QStringLiteral("; "))));
    const double x = a > 0 ? b / a : 0;
    // On the formation the sale's figure is shown, not held to its goal:
    // its servers share the bench's processors and each other's. A report
    // not read on the standby is not the standby's figure: named so, its
    // goal shows as missed.
    // Every report of the desk at most its 3 s: the slowest's figure.
    const double slowestMs = slowest.empty() ? 0 : slowest.front().first;
    const bool met = rbMs > 0 && rbMs <= kReportGoalMs && slowestMs > 0 && slowestMs <= kReportGoalMs
        && int(slowest.size()) == int(kReports.size()) && (g_formation ? rbOnStandby : x > 0 && x <= kSaleGoal)
        && listsMet;
    std::printf("goal %s=%.1f (<=%.0f) reports_ms=%.1f (<=%.0f, %s) sale_x=%.2f%s %s (ms <=%.0f, dzd_mem_x <=%.1f, "
                "dzd_bare_x <=%.1f)%s\n",
                g_formation && rbOnStandby ? "rb_standby_ms" : "rb_ms", rbMs, kReportGoalMs, slowestMs, kReportGoalMs,
                slowest.empty() ? "none" : qPrintable(slowest.front().second), x,
                g_formation ? "" : qPrintable(QStringLiteral(" (<=%1)").arg(kSaleGoal)),
                qPrintable(listGoals.join(u' ')), kReportGoalMs, kMemoryGoal, kBareGoal, met ? "" : "  MISSED");
    return status != 0 ? status : met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--report"))
        return loadReport(args.value(1), args.value(2));
    if (args.value(0) == QLatin1String("--first"))
        return firstRefresh(args.value(1), args.value(2));
    const bool standby = args.value(0) == QLatin1String("--standby");
    if (standby) {
        if (const QString why = tarvo::test::Formation::missing(); !why.isEmpty()) {
            std::printf("skipped: %s\n", qPrintable(why));
            return 3;
        }
    } else if (qEnvironmentVariableIsEmpty("TARVO_BENCH_PG")) {
        std::fprintf(stderr, "TARVO_BENCH_PG is not set\n");
        return 2;
    }
    if (!loadLibraries())
        return 2;
    std::optional<tarvo::test::Formation> formation;
    if (standby) {
        formation.emplace();
        // The single server's memory for pages; the planner's guess of the
        // cache and vacuum's memory PostgreSQL's own, as there. The
        // monitor's checks pg_auto_failover's own: a node slow under the
        // fill is not failed over.
        tarvo::test::Formation::Options options;
        options.times = std::nullopt;
        options.settings = {QStringLiteral("shared_buffers = '%1'")
                                .arg(qEnvironmentVariable("TARVO_BENCH_PG_BUFFERS", QStringLiteral("2GB"))),
                            QStringLiteral("effective_cache_size = '4GB'"),
                            QStringLiteral("maintenance_work_mem = '64MB'")};
        QElapsedTimer clock;
        clock.start();
        QString why;
        if (!formation->start(&why, options)) {
            return notMeasured(QStringLiteral("the formation: ") + why);
        }
        std::printf("the formation up in %.1f s: %s\n", double(clock.elapsed()) / 1000.0,
                    qPrintable(formation->states()));
        std::fflush(stdout);
        // Every connection of the run, the loaders' too, names both nodes:
        // the primary answers the first.
        qputenv("TARVO_BENCH_PG",
                QStringLiteral("host=127.0.0.1,127.0.0.1 port=%1,%2 user=postgres")
                    .arg(formation->port(QStringLiteral("a")), formation->port(QStringLiteral("b")))
                    .toUtf8());
        g_formation = &*formation;
    }
    const int shops = std::max(
        2, qEnvironmentVariableIsSet("TARVO_BENCH_SHOPS") ? qEnvironmentVariableIntValue("TARVO_BENCH_SHOPS") : 40);
    const int sales = std::max(
        100,
        qEnvironmentVariableIsSet("TARVO_BENCH_SALES") ? qEnvironmentVariableIntValue("TARVO_BENCH_SALES") : 20000);
    return run(shops, sales);
}
