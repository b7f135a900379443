// The customer current account and the receipt save.
//
// Statement: one customer's 20,000 documents of the period (delivery notes
// and receipts) out of 400,000, with its opening balance, against the bare
// retrieve of the same union without the opening row, in the same run; and
// the statement again on a database that holds five earlier years besides.
// Goals: the statement takes at most 1.5x the bare retrieve on either
// database, and what the opening balance adds (statement less bare
// retrieve) stays within 1.2x when five earlier years are added: a customer
// on file starts from its totals kept at the start of a month before the
// period, so its earlier years are not read again.
// Measured (SQLite, Release, a loaded machine): bare 120 / 115 ms,
// statement 122 / 130 ms (1.02x / 1.13x).
//
// Receipt save: number, insert, the customer's totals rebuilt, log and one
// commit, on databases of 10,000 and of 1,000,000 notes and receipts, each
// customer holding 50 of them, against its row inserted raw in one
// transaction (BM_SaveReceiptVsRaw, pairs of bench_ab.h; its ratios
// printed): growing from the small to the large by at most 1.2x more than
// the raw row grows (growth_x: number, key and totals are read through
// indexes; the totals are rebuilt from the customer's own documents, so they
// grow with those and not with the table); one commit where the raw row
// commits once. Against the raw row with, bare in its transaction
// (bench_bare_rebuild.h), the exact rebuild of the customer's totals and
// the rest of what the receipt's rules make it read and write (number,
// customer's address and telephone, log row), at most 1.2x wall and
// processor at both sizes (BM_SaveReceiptVsRawAndRebuild); against the raw
// row and the bare rebuild alone, printed beside it
// (BM_SaveReceiptVsRawRebuildOnly). A supplier payment alike, over
// purchases and payments, each supplier holding 50
// (BM_SaveSupplierPaymentVsRaw, …VsRawAndRebuild, …VsRawRebuildOnly).
//
// Links bizcore (AccountLedger, PaymentBook, RecalcSet).

#include "business/accounts/account_ledger.h"
#include "business/accounts/payment_book.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "runtime/app/libraries.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_bare_rebuild.h"
#include "bench/bench_db.h"
#include "bench/bench_recount.h"
#include "bench/bench_same_rows.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int kCustomers = 400;
constexpr int kPeriodDocs = 400000; // in 2026; customer C0001 holds 20,000 of them

// Documents of the year, half notes and half receipts; every 20th belongs to
// C0001, the others spread over the rest.
void fillYear(rt::Transaction& t, int year, int docs, qint64 firstKey, int customers)
{
    // Built by concatenation: the printf pictures hold % signs.
    const QString customer = QStringLiteral("CASE WHEN i % 20 = 0 THEN 'C0001' ELSE printf('C%04d', 2 + i % ")
        + QString::number(customers - 1) + QStringLiteral(") END");
    const QString moment = QStringLiteral("printf('") + QString::number(year)
        + QStringLiteral("-%02d-%02d %02d:%02d:00', 1 + i % 12, 1 + i % 28, i % 24, i % 60)");
    const QString y = QString::number(year);
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, CustID, "
                             "CustName, BillMoney, ZkMoney, YsMoney, PayMoney, QkMoney, IsCancel, IsPos) "
                             "SELECT ? + i, 'N' || (? + i), 'N' || (? + i), ")
                  + y + QStringLiteral(", 1, 1, ") + moment + QStringLiteral(", ") + moment + QStringLiteral(", ")
                  + customer + QStringLiteral(", '客户' || ") + customer
                  + QStringLiteral(", 100, 5, 95, 20, 75, 0, 0 FROM n"),
              {rt::Value(docs / 2), rt::Value(firstKey), rt::Value(firstKey), rt::Value(firstKey)});
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, "
                             "CustName, PayMoney) SELECT ? + i, 'R' || (? + i), ")
                  + y + QStringLiteral(", 1, 1, ") + moment + QStringLiteral(", ") + moment + QStringLiteral(", ")
                  + customer + QStringLiteral(", '客户' || ") + customer + QStringLiteral(", 50 FROM n"),
              {rt::Value(docs / 2), rt::Value(firstKey), rt::Value(firstKey)});
}

// Customers and the documents of 2026 (`docs` of them) and of as many
// earlier years, each as many again; made once per name.
QString database(const QString& name, int docs, int earlierYears, int customers)
{
    static std::map<QString, QString> made;
    if (made.count(name))
        return made[name];
    const QString file = benchdb::freshFile(name + QStringLiteral(".db"));
    rt::Transaction t;
    t.connect(file);
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_Customer (IID, CustID, CustName) SELECT i, printf('C%04d', i), "
                             "'客户' || printf('C%04d', i) FROM n"),
              {rt::Value(customers)});
    fillYear(t, 2026, docs, 0, customers);
    for (int y = 1; y <= earlierYears; ++y)
        fillYear(t, 2026 - y, docs, qint64(y) * 10000000, customers);
    t.commit();
    t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    // The statement's customer as a recalculation leaves it: its totals and
    // the totals kept at the start of each month.
    rt::sqlca().connect(file);
    if (!f_custacc(QStringLiteral("C0001")))
        qFatal("totals: %s", qPrintable(rt::sqlca().sqlErrText()));
    rt::sqlca().disconnect();
    benchdb::writtenThrough(file);
    made[name] = file;
    return file;
}

QString database(int earlierYears)
{
    return database(QStringLiteral("accounts-%1").arg(earlierYears), kPeriodDocs, earlierYears, kCustomers);
}

const bizcore::AccountLedger::Query kYear{QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                          QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), QStringLiteral("C0001"),
                                          QString()};

// The account's union without its opening row.
QString bareSql()
{
    const QString sql = bizcore::AccountLedger::movementsSql(bizcore::AccountLedger::Side::Customer);
    const int opening = int(sql.indexOf(QStringLiteral(" UNION ALL SELECT 0, NULL")));
    const int order = int(sql.lastIndexOf(QStringLiteral(" ORDER BY")));
    return sql.left(opening) + sql.mid(order);
}

void BM_BareRetrieve(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    for (auto _ : state) {
        rt::DataStore ds;
        ds.setDataObject(QStringLiteral("dw_bill_wlz"));
        ds.setSQLSelect(bareSql());
        ds.setTransObject(t);
        const int n =
            ds.retrieve(rt::Value(kYear.start), rt::Value(kYear.end), rt::Value(QString()), rt::Value(kYear.partnerId));
        if (n != 20000)
            state.SkipWithError("the customer's documents were not all listed");
    }
    t.disconnect();
}

void BM_Statement(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    for (auto _ : state) {
        int n = 0;
        const auto totals = bizcore::AccountLedger::statement(bizcore::AccountLedger::Side::Customer, kYear, &n);
        if (totals.documents != 20000)
            state.SkipWithError("the customer's documents were not all listed");
        benchmark::DoNotOptimize(totals.closing);
    }
    t.disconnect();
}

// Notes and receipts of `rows` rows in all, over the customers, with every
// customer's totals and kept totals as a recount leaves them.
QString receiptsDatabase(int rows)
{
    static std::map<int, QString> made;
    if (made.count(rows))
        return made[rows];
    const QString file = database(QStringLiteral("receipts-%1").arg(rows), rows, 0, rows / 50);
    benchdb::recountStored(file, {bizcore::DocKind::Delivery, bizcore::DocKind::Receipt});
    benchdb::writtenThrough(file);
    made[rows] = file;
    return file;
}

// The clock on the payments' day while a save bench runs and while its
// database is made: a payment is one of today, and the kept totals are
// those of the month starts up to today, as a shop's rebuilds leave them
// (the real date would make the payment one dated months before the kept
// totals of every month since, a different one every month). Each bench
// goes on from the second the last one left: the log rows of the last one
// hold the seconds before it.
struct OnTheDay {
    OnTheDay() { rt::setFixedClock(next()); }
    ~OnTheDay()
    {
        next() = rt::now().addSecs(1);
        rt::setFixedClock(QDateTime());
    }
    OnTheDay(const OnTheDay&) = delete;
    OnTheDay& operator=(const OnTheDay&) = delete;
    static QDateTime& next()
    {
        static QDateTime at(QDate(2026, 3, 15), QTime(9, 0));
        return at;
    }
};

// A: a payment's save as its window saves it (number, row, the partner's
// totals rebuilt, log, one commit; the partner's name as the window read it
// when it opened); B: the row it stored, inserted again raw in one
// transaction, with the bare side `bare` in that transaction: the exact
// rebuild of the partner's totals, and with it the rest of what the payment's
// rules ask: the new row's key (the table's largest plus one), the number's
// read (the kind's letters, the month and four digits, one above the month's
// greatest), the receipt's read of its customer's address and telephone (a
// supplier payment takes its supplier's name from the window, read when it
// opened: it reads none), and the operation log's row ("新增付款单：" and the
// number). `partner(n)` is the code of the save of serial n, the raw row's
// too.
void savePayment(benchmark::State& state, benchdb::Bare bare, bizcore::PaymentEntry::Kind kind, const QString& file,
                 const QString& table, const std::string& name, const std::function<QString(int)>& partner)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(file);
    static int serial = 0;
    const bool customer = kind == bizcore::PaymentEntry::Kind::Receipt;
    using Saved = bizcore::StoreOutcome;
    benchdb::RawWork bareSide = benchdb::bareAfter(
        t, bare,
        [partner, customer] {
            benchdb::RebuildKeys k;
            (customer ? k.customer : k.supplier) = partner(serial);
            k.dated = QStringLiteral("2026-03-15 09:00:00");
            return k;
        },
        [partner, customer, table] {
            benchdb::RuleWork w;
            w.keyTables = {table};
            w.numberTable = table;
            w.numberHead = (customer ? QStringLiteral("SK") : QStringLiteral("FK")) + QStringLiteral("202603");
            if (customer) {
                w.partnerSql = QStringLiteral("SELECT Address, Tel FROM T_Customer WHERE CustID = ?1");
                w.partnerOf = [partner] { return partner(serial); };
            }
            w.log = QStringLiteral("新增付款单：");
            return w;
        });
    bareSide.partnerColumn = customer ? QStringLiteral("CustID") : QStringLiteral("SuppID");
    bareSide.partner = [partner] { return partner(serial); };
    benchdb::saveAgainstRows<Saved>(
        state, benchdb::pairName(name, bare), t, {table}, serial, 1, [](int) { return QString(); },
        [kind, partner, customer] {
            bizcore::PaymentEntry e;
            e.kind = kind;
            e.partnerId = partner(serial);
            // The name the window read when it opened.
            QList<rt::Value> name;
            rt::sqlca().selectInto(customer ? QStringLiteral("SELECT CustName FROM T_Customer WHERE CustID = ?")
                                            : QStringLiteral("SELECT SuppName FROM T_Supplier WHERE SuppID = ?"),
                                   {rt::Value(e.partnerId)}, name);
            e.partnerName = name.isEmpty() ? QString() : name.first().toString();
            e.at = QDateTime(QDate(2026, 3, 15), QTime(9, 0));
            e.year = 2026;
            e.month = 3;
            e.salesman = QStringLiteral("张三");
            e.amount = rt::Decimal(10);
            return std::function<Saved()>([e] { return bizcore::PaymentBook::save(e); });
        },
        bareSide);
    t.disconnect();
}

void saveReceipt(benchmark::State& state, benchdb::Bare bare)
{
    const OnTheDay day;
    savePayment(state, bare, bizcore::PaymentEntry::Kind::Receipt, receiptsDatabase(int(state.range(0))),
                QStringLiteral("T_BillOutPay"), "BM_SaveReceipt",
                [](int n) { return QStringLiteral("C%1").arg(2 + n % 100, 4, 10, QLatin1Char('0')); });
}

void BM_SaveReceiptVsRaw(benchmark::State& state) { saveReceipt(state, benchdb::Bare::Rows); }
void BM_SaveReceiptVsRawRebuildOnly(benchmark::State& state) { saveReceipt(state, benchdb::Bare::RebuildOnly); }
void BM_SaveReceiptVsRawAndRebuild(benchmark::State& state) { saveReceipt(state, benchdb::Bare::Complete); }

// Suppliers with purchases and payments of `rows` rows in all, 50 each.
QString supplierPaymentsDatabase(int rows)
{
    static std::map<int, QString> made;
    if (made.count(rows))
        return made[rows];
    const QString file = benchdb::freshFile(QStringLiteral("supplier-payments-%1.db").arg(rows));
    rt::Transaction t;
    t.connect(file);
    const QString suppliers = QString::number(std::max(1, rows / 50));
    const QString supplier = QStringLiteral("printf('G%04d', 1 + i % ") + suppliers + QStringLiteral(")");
    // Each supplier's documents over the months alike (by its own count of
    // them): the supplier a raw row keeps has what the saves' suppliers have.
    const QString nth = QStringLiteral("(i / ") + suppliers + QStringLiteral(")");
    const QString moment = QStringLiteral("printf('2026-%02d-%02d %02d:%02d:00', 1 + ") + nth
        + QStringLiteral(" % 12, 1 + ") + nth + QStringLiteral(" % 28, i % 24, i % 60)");
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_Supplier (IID, SuppID, SuppName) SELECT i, printf('G%04d', i), "
                             "'供应商' || i FROM n"),
              {rt::Value(std::max(1, rows / 50))});
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_BillIn (IID, BillNO, ShowNO, NYear, NMonth, NDate, SuppID, YfMoney, "
                             "PayMoney) SELECT i, 'P' || i, 'P' || i, 2026, 1, ")
                  + moment + QStringLiteral(", ") + supplier + QStringLiteral(", 100, 20 FROM n"),
              {rt::Value(rows / 2)});
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_BillInPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, SuppID, "
                             "SuppName, PayMoney) SELECT i, 'Q' || i, 2026, 1, 1, ")
                  + moment + QStringLiteral(", ") + moment + QStringLiteral(", ") + supplier
                  + QStringLiteral(", '供应商', 50 FROM n"),
              {rt::Value(rows / 2)});
    t.commit();
    t.disconnect();
    // Every supplier's totals and kept totals as a recount leaves them.
    benchdb::recountStored(file, {bizcore::DocKind::Purchase, bizcore::DocKind::SupplierPayment});
    benchdb::writtenThrough(file);
    made[rows] = file;
    return file;
}

void saveSupplierPayment(benchmark::State& state, benchdb::Bare bare)
{
    const OnTheDay day;
    const int suppliers = std::max(1, int(state.range(0)) / 50);
    savePayment(state, bare, bizcore::PaymentEntry::Kind::SupplierPayment,
                supplierPaymentsDatabase(int(state.range(0))), QStringLiteral("T_BillInPay"), "BM_SaveSupplierPayment",
                [suppliers](int n) {
                    return QStringLiteral("G%1").arg(1 + n % std::min(100, suppliers), 4, 10, QLatin1Char('0'));
                });
}

void BM_SaveSupplierPaymentVsRaw(benchmark::State& state) { saveSupplierPayment(state, benchdb::Bare::Rows); }
void BM_SaveSupplierPaymentVsRawRebuildOnly(benchmark::State& state)
{
    saveSupplierPayment(state, benchdb::Bare::RebuildOnly);
}
void BM_SaveSupplierPaymentVsRawAndRebuild(benchmark::State& state)
{
    saveSupplierPayment(state, benchdb::Bare::Complete);
}

BENCHMARK(BM_BareRetrieve)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statement)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveReceiptVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveReceiptVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveReceiptVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveSupplierPaymentVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveSupplierPaymentVsRawRebuildOnly)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_SaveSupplierPaymentVsRawAndRebuild)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    rt::loadLibrary(QStringLiteral("bizcore"), QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
