// The quotations against the bare work they rest on.
//
// Goals:
// - a whole 50-line saveQuotation (checks, number, head and lines, log)
//   takes at most 1.5x inserting the same rows raw in one transaction, wall
//   and processor (BM_SaveQuotationVsRaw, pairs of bench_ab.h), at 10,000
//   and at 1,000,000 stored quotation lines, grows by at most 1.2x more than
//   the raw rows grow (growth_x), and commits once where they do;
// - the last price quoted to a customer for a product (newest line above 0)
//   stays flat from 10,000 to 1,000,000 stored lines;
// - refreshing the quotation list takes at most 1.5x retrieving its grid
//   bare over the same days;
// - proposing the next quotation number takes at most 1.5x as long with
//   100,000 numbers already in its month as with 100: a few index seeks,
//   which grow only with the index's depth (reading the month's numbers,
//   it took 750x).
// "Flat": the largest size takes at most 1.2x the smallest.
//
// Links bizcore; its layouts come with loading it as the client does.

#include "business/documents/number_service.h"
#include "business/orders/quotation_store.h"
#include "business/orders/w_bill_bj_edit.h"
#include "business/orders/w_bill_bj_list.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>

#include "bench/bench_db.h"
#include "bench/bench_same_rows.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kProducts = 50000;
constexpr int kCustomers = 20000;
constexpr int kLines = 50;

// Schema and seed, 50,000 products, 20,000 customers and `lines` stored
// quotation lines (heads of 50 lines each), recorded one a minute back
// from 2017-12-08.
QString database(int lines)
{
    return benchdb::madeOnce(
        QStringLiteral("quotation-%1.db").arg(lines),
        [lines](rt::Transaction& t) {
            benchdb::fillProducts(t, kProducts, true);
            benchdb::fillCustomers(t, kCustomers, QStringLiteral("高级会员"));
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_Bill_Bj (IID, BillNO, ShowNO, NYear, NMonth, NDate, CustID, CustName) "
                               "SELECT i, printf('2016%06d', i), printf('Bj2016%06d', i), 2016, 1, "
                               "datetime('2017-12-08 08:00:00', '-' || i || ' minutes'), printf('%06d', i % 20000 "
                               "+ 1), '客户' FROM n"),
                std::max(1, lines / kLines));
            benchdb::fillNumbered(
                t,
                QStringLiteral("INSERT INTO T_BillBjDetail (IID, BillNO, NDate, CustID, ProductID, Amount, Price, "
                               "BillMoney) SELECT i, printf('2016%06d', i / 50 + 1), datetime('2017-12-08 "
                               "08:00:00', '-' || (i / 50 + 1) || ' minutes'), printf('%06d', (i / 50) % 20000 + "
                               "1), printf('%05d', i % 50000 + 1), 1, 2.4, 2.4 FROM n"),
                lines);
        },
        true);
}

int serial = 0;

QString product(int i) { return QString::number((serial * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }

// The editor's 50 lines and head, as the save bench saves them.
std::unique_ptr<rt::DataStore> quotationLines()
{
    return benchdb::editorLines(QStringLiteral("dw_bill_bj_det"), kLines, product);
}

bizcore::quotations::QuotationHead quotationHead()
{
    bizcore::quotations::QuotationHead h;
    h.sendDate = QDate(2017, 12, 8);
    h.custId = QStringLiteral("000001");
    h.custName = QStringLiteral("客户1");
    return h;
}

// A: the save; B: the rows one save stores, inserted again raw in one
// transaction.
void BM_SaveQuotationVsRaw(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    using Saved = bizcore::quotations::QuotationSaved;
    benchdb::saveAgainstRows<Saved>(state, "BM_SaveQuotationVsRaw", t,
                                    {QStringLiteral("T_Bill_Bj"), QStringLiteral("T_BillBjDetail")}, serial, kLines,
                                    product, [] {
                                        std::shared_ptr<rt::DataStore> lines = quotationLines();
                                        const bizcore::quotations::QuotationHead h = quotationHead();
                                        return std::function<Saved()>([lines, h] {
                                            return bizcore::quotations::saveQuotation(h, *lines, rt::now());
                                        });
                                    });
    t.disconnect();
}

// The editor's price of a product for a customer with quoted lines.
void BM_LastQuotedPrice(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0))));
    startup::loadLanguageTable();
    startup::makeCaches();
    rt::message().clear();
    auto* w = rt::openWithParm(QStringLiteral("w_bill_bj_edit"), rt::Value(QStringLiteral("0"))).as<w_bill_bj_edit>();
    int i = 0;
    for (auto _ : state) {
        ++i;
        // Customer c's quotation holds products 50(c-1)+1 .. 50c.
        const int c = i % 150 + 1;
        const QString pid = QString::number((c - 1) * 50 + 7).rightJustified(5, u'0');
        const auto p = w->linePrice(QString::number(c).rightJustified(6, u'0'), pid, QString(),
                                    rt::Value(rt::Decimal(2)), 0, true);
        benchmark::DoNotOptimize(p.price);
    }
    rt::close(w);
    QCoreApplication::processEvents();
    t.disconnect();
}

// Schema and seed and `count` quotations of December 2017, numbered as the
// quotation editor numbers them (four digits, wider past 9999).
QString numberedMonth(int count)
{
    static std::map<int, QString> made;
    if (made.count(count))
        return made[count];
    const QString file = benchdb::freshFile(QStringLiteral("quotation-month-%1.db").arg(count));
    rt::Transaction t;
    t.connect(file);
    t.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO T_Bill_Bj (IID, BillNO, ShowNO, NYear, NMonth, NDate, CustID) SELECT i, "
                             "printf('201712%04d', i), printf('Bj201712%04d', i), 2017, 12, '2017-12-08 08:00:00', "
                             "'000001' FROM n"),
              {count});
    t.commit();
    t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    benchdb::writtenThrough(file);
    made[count] = file;
    return file;
}

void BM_ProposeNumber(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(numberedMonth(int(state.range(0))));
    const bizcore::NumberRule rule = bizcore::NumberRule::quotation();
    const bizcore::NumberSettings settings = bizcore::NumberSettings::read(rule);
    const QString expected = QStringLiteral("201712") + bizcore::NumberService::serialText(state.range(0) + 1, 4);
    for (auto _ : state) {
        const bizcore::ProposedNumber p = bizcore::NumberService::propose(rule, settings, QDate(2017, 12, 8));
        if (p.billNo != expected)
            state.SkipWithError(qPrintable(p.billNo));
    }
    t.disconnect();
}

const QDateTime kFrom(QDate(2017, 12, 1), QTime(0, 0)), kTo(QDate(2017, 12, 8), QTime(23, 59, 59));

void BM_BareListRetrieve(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(1000000));
    for (auto _ : state) {
        rt::DataStore grid;
        grid.setDataObject(QStringLiteral("dw_bill_bj_brow"));
        grid.setTransObject(t);
        grid.setSQLSelect(grid.getSQLSelect().replace(QStringLiteral(" ORDER BY"),
                                                      QStringLiteral(" WHERE (NDate >= ? AND NDate <= ?) ORDER BY")),
                          {rt::Value(kFrom), rt::Value(kTo)});
        benchmark::DoNotOptimize(grid.retrieve());
    }
    t.disconnect();
}

void BM_ListRefresh(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(1000000));
    startup::loadLanguageTable();
    startup::makeCaches();
    auto* list = rt::open(QStringLiteral("w_bill_bj_list")).as<w_bill_bj_list>();
    list->dp_start->setValue(rt::Value(kFrom));
    list->dp_end->setValue(rt::Value(kTo));
    for (auto _ : state) {
        list->ue_refresh();
        benchmark::DoNotOptimize(list->dw_bill->rowCount());
    }
    rt::close(list);
    QCoreApplication::processEvents();
    t.disconnect();
}

BENCHMARK(BM_SaveQuotationVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
BENCHMARK(BM_LastQuotedPrice)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProposeNumber)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareListRetrieve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchdb::runShopBenches(argc, argv, {.year = 2017, .month = 12}); }
