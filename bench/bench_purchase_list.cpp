// The purchase list and the supplier payment against the bare work they
// rest on.
//
// Goals:
// - refreshing the list over a month of 20,000 purchases takes at most
//   1.5x retrieving the same statement bare;
// - deleting 200 ticked purchases (heads, lines, the stock of their lines
//   and their suppliers' totals rebuilt) in one commit takes at most 2x
//   their bare deletes plus a bare RecalcSet of the same keys, and stays
//   flat from 10,000 to 1,000,000 stored lines;
// - a supplier payment save (number, row, the supplier's totals, log, one
//   commit) stays flat from 10,000 to 1,000,000 stored payment rows.
// "Flat": the largest size takes at most 1.2x the smallest.

#include "business/accounts/payment_book.h"
#include "business/documents/document_list.h"
#include "business/documents/document_removal.h"
#include "business/purchases/purchase_store.h"
#include "business/purchases/w_bill_in_list.h"
#include "business/stock/recalcset.h"

#include "client/globals.h"
#include "common/shop_unit.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include "bench/bench_db.h"
#include "bench/bench_recount.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int kProducts = 5000;
constexpr int kSuppliers = 200;
const QString kRec = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");

// `lines` purchase lines, one purchase per line, of 200 suppliers and
// 5,000 products, dated in December 2017; `payments` supplier payments;
// stock and totals as a recalculation makes them.
QString database(int lines, int payments)
{
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(lines, payments);
    if (made.count(key))
        return made[key];
    const QString file = benchdb::freshFile(QStringLiteral("purchase-%1-%2.db").arg(lines).arg(payments));
    rt::Transaction t;
    t.connect(file);
    t.execute(kRec
                  + QStringLiteral("INSERT INTO T_Supplier (IID, SuppID, SuppName, SellNum, SellMoney, PayMoney, "
                                   "AccMoney) SELECT i, 'G' || i, '供应商' || i, 0, 0, 0, 0 FROM n"),
              {kSuppliers});
    t.execute(kRec
                  + QStringLiteral("INSERT INTO T_BillIn (IID, BillNO, ShowNO, NYear, NMonth, NDate, BillDate, SuppID, "
                                   "SuppName, BillNum, BillMoney, YfMoney, PayMoney, QkMoney, Ck, IsSk) SELECT i, "
                                   "'H' || i, 'JHH' || i, 2017, 12, '2017-12-' || printf('%02d', i % 28 + 1) || "
                                   "' 08:00:00', '2017-12-01 00:00:00', 'G' || (i % 200 + 1), '供应商', 10, 25, 25, 0, "
                                   "25, '产品库', '未付款' FROM n"),
              {lines});
    t.execute(kRec
                  + QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, ProductID, ProductName, "
                                   "Ck, Ph, Amount, Price, BillMoney) SELECT i, 'H' || i, '2017-12-01 08:00:00', "
                                   "'G' || (i % 200 + 1), printf('%05d', i % 5000 + 1), '商品', '产品库', '', 10, "
                                   "2.5, 25 FROM n"),
              {lines});
    t.execute(kRec
                  + QStringLiteral("INSERT INTO T_BillInPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, SuppID, "
                                   "SuppName, PayMoney) SELECT i, 'FK201701' || printf('%06d', i), 2017, 1, 1, "
                                   "'2017-01-02 08:00:00', '2017-01-02 08:00:00', 'G' || (i % 200 + 1), '供应商', 1 "
                                   "FROM n"),
              {payments});
    t.commit();
    t.disconnect();
    benchdb::recountStored(file, {bizcore::DocKind::Purchase, bizcore::DocKind::SupplierPayment});
    benchdb::writtenThrough(file);
    made[key] = file;
    return file;
}

int serial = 0;

// 200 new purchases of one line each; their keys.
QList<qint64> make200(rt::Transaction& t)
{
    QList<qint64> keys;
    const qint64 base = 90000000 + qint64(serial) * 1000;
    ++serial;
    rt::UnitOfWork make(t);
    for (int k = 0; k < 200; ++k) {
        const qint64 iid = base + k;
        const QString no = QStringLiteral("D%1").arg(iid);
        t.execute(QStringLiteral("INSERT INTO T_BillIn (IID, BillNO, NDate, SuppID, BillMoney, YfMoney, PayMoney, "
                                 "QkMoney, Ck) VALUES (?, ?, ?, ?, 5, 5, 0, 5, '产品库')"),
                  {iid, no, rt::now(), QStringLiteral("G%1").arg(k % kSuppliers + 1)});
        t.execute(QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, ProductID, Ck, Ph, Amount, "
                                 "Price, BillMoney) VALUES (?, ?, ?, ?, ?, '产品库', '', 2, 2.5, 5)"),
                  {iid, no, rt::now(), QStringLiteral("G%1").arg(k % kSuppliers + 1),
                   QString::number(k * 7 % kProducts + 1).rightJustified(5, u'0')});
        keys << iid;
    }
    make.commit();
    return keys;
}

// The list's statement over December retrieved into its layout, bare.
void BM_BareMonth(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(20000, 10));
    rt::DataStore list;
    list.setDataObject(QStringLiteral("dw_bill_in_brow"));
    bizcore::ListStatement s(list.getSQLSelect());
    s.where(QStringLiteral("NDate >= ? AND NDate <= ?"),
            {rt::Value(QDateTime(QDate(2017, 12, 1), QTime(0, 0))),
             rt::Value(QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59)))});
    for (auto _ : state) {
        list.setSQLSelect(s.sql(), s.params());
        list.setTransObject(t);
        benchmark::DoNotOptimize(list.retrieve());
    }
    t.disconnect();
}

void BM_RefreshMonth(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(20000, 10));
    gi_menuid = 2001;
    auto* w = rt::open(QStringLiteral("w_bill_in_list")).as<w_bill_in_list>();
    w->dp_start->setValue(QDateTime(QDate(2017, 12, 1), QTime(0, 0)));
    w->dp_end->setValue(QDateTime(QDate(2017, 12, 31), QTime(0, 0)));
    for (auto _ : state) {
        w->ue_refresh();
        if (w->dw_bill->rowCount() != 20000)
            state.SkipWithError("not the month's rows");
    }
    rt::close(w);
    t.disconnect();
}

// Heads and lines of 200 purchases deleted bare, then a bare RecalcSet of
// their stock rows and suppliers, in one commit.
void BM_BareDelete200(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0)), 10));
    for (auto _ : state) {
        state.PauseTiming();
        const QDateTime made = rt::now();
        const QList<qint64> keys = make200(t);
        state.ResumeTiming();
        rt::UnitOfWork unit(t);
        bizcore::RecalcSet recalc;
        for (int k = 0; k < keys.size(); ++k) {
            const QString no = QStringLiteral("D%1").arg(keys[k]);
            // The keys with the date of the purchase, as a delete notes them.
            recalc.addStock(rt::Value(QStringLiteral("产品库")),
                            rt::Value(QString::number(k * 7 % kProducts + 1).rightJustified(5, u'0')),
                            rt::Value(QString()), rt::Value(made));
            recalc.addSupplier(rt::Value(QStringLiteral("G%1").arg(k % kSuppliers + 1)), rt::Value(made));
            t.execute(QStringLiteral("DELETE FROM T_BillIn WHERE IID = ?"), {keys[k]});
            t.execute(QStringLiteral("DELETE FROM T_BillInDetail WHERE BillNO = ?"), {no});
        }
        if (!recalc.run() || !unit.commit())
            state.SkipWithError("bare delete failed");
    }
    t.disconnect();
}

// 200 purchases deleted as the list deletes its ticked rows: one batch.
void BM_Delete200(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(int(state.range(0)), 10));
    for (auto _ : state) {
        state.PauseTiming();
        const QList<qint64> keys = make200(t);
        state.ResumeTiming();
        // The list's one unit, as its 删除 runs it after the question.
        bizcore::Removal removal;
        removal.reads = [&](brix::ShopUnit& u, rt::ReadAhead& locked) {
            for (qint64 iid : keys)
                bizcore::purchase::deleteAhead(u, locked, iid);
        };
        removal.remove = [&](brix::ShopUnit&, QString* message) {
            for (qint64 iid : keys)
                if (const bizcore::StoreOutcome o = bizcore::purchase::deletePurchase(iid); !o.ok) {
                    *message = o.message;
                    return false;
                }
            return true;
        };
        removal.failedText = QStringLiteral("删除没有成功！");
        QString message;
        rt::ReadAhead after(t);
        if (bizcore::removeTogether(removal, after, &message) != bizcore::RemovalOutcome::Removed)
            state.SkipWithError("delete failed");
    }
    t.disconnect();
}

void BM_PaymentSave(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database(1000, int(state.range(0))));
    for (auto _ : state) {
        bizcore::PaymentEntry e;
        e.kind = bizcore::PaymentEntry::Kind::SupplierPayment;
        e.partnerId = QStringLiteral("G%1").arg(++serial % kSuppliers + 1);
        e.at = rt::now();
        e.year = 2017;
        e.month = 12;
        e.salesman = QStringLiteral("张三");
        e.amount = rt::Decimal(10);
        e.recordedBy = QStringLiteral("bench");
        if (!bizcore::PaymentBook::save(e).ok)
            state.SkipWithError("payment failed");
    }
    t.disconnect();
}

BENCHMARK(BM_BareMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDelete200)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete200)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentSave)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchdb::runShopBenches(argc, argv, {}); }
