// The processing window's save of a stored repair order against the bare
// work it rests on.
//
// Goals:
// - saving an order of 20 parts (head in place, lines replaced, their
// stock moved back and out, the customer recomputed, one commit) takes at
// most 1.5x inserting the same head and 20 lines raw in one transaction
// with their 20 stock changes (BM_ProcessSaveVsRaw, pairs of bench_ab.h);
// - Enter on a typed code in the parts grid finds its products among 50,000
//   (the line entry's search filter over the product list) in at most 3x a
//   plain loop of the code, name and pinyin substring tests over the same
//   texts (BM_ProductEnterVsLoop).
//
// Links pos; its layouts come with loading it as the client does.

#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_store.h"

#include "business/documents/document_editor.h"

#include "client/globals.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"


#include "bench/bench_db.h"
#include "bench/bench_shop.h"
#include "bench/bench_same_rows.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProducts = 5000;
constexpr int kParts = 20;

QString database()
{
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString file = benchdb::freshFile(QStringLiteral("repair-processing-%1.db").arg(kProducts));
    rt::Transaction t;
    t.connect(file);
    const QString rec = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, InPrice, Price) SELECT i, "
                                   "printf('%05d', i), '配件' || i, '个', 1.5, 2.5 FROM n"),
              {kProducts});
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) "
                                   "SELECT i, '门店', printf('%05d', i), '配件' || i, '', '', '', 1.5, 2.5, 1000000 FROM n"),
              {kProducts});
    t.execute(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '客户')"));
    t.commit();
    t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    benchdb::writtenThrough(file);
    made = file;
    return file;
}

int serial = 0;

QString product(int i) { return QString::number((serial * 37 + i * 41) % kProducts + 1).rightJustified(5, u'0'); }

// A: an order booked untimed, then its 20 parts saved by the processing
// save; B: the rows one save stores, inserted again raw in one transaction,
// with a stock change per part.
void BM_ProcessSaveVsRaw(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    const auto stockChanges = [&t](const QString&) {
        for (int i = 0; i < kParts; ++i)
            if (t.execute(QStringLiteral("UPDATE T_Store SET Amount = Amount - 1 WHERE Ck = ? AND PID = ? AND Ys = '' "
                                         "AND Size = '' AND Ph = ''"),
                          {QStringLiteral("门店"), product(i)})
                != 0)
                return false;
        return true;
    };
    benchdb::saveAgainstRows<bizcore::StoreOutcome>(
        state, "BM_ProcessSaveVsRaw", t, {QStringLiteral("T_Bill_Wx"), QStringLiteral("T_BillWxDetail")}, serial,
        kParts, product,
        [] {
            pos::RepairIntake in;
            in.sendDate = QDate(2026, 12, 14);
            in.now = QDateTime(in.sendDate, QTime(10, 0));
            in.custId = QStringLiteral("C1");
            in.custName = QStringLiteral("客户");
            in.ck = QStringLiteral("门店");
            const bizcore::StoreOutcome booked = pos::RepairStore().saveIntake(in);
            auto order = std::make_shared<pos::ProcessedOrder>();
            auto lines = std::make_shared<rt::DataStore>();
            lines->setDataObject(QStringLiteral("dw_bill_wx_det"));
            if (booked.ok)
                pos::readProcessedOrder(booked.key, *order, *lines);
            lines->reset();
            for (int i = 0; i < kParts; ++i) {
                const int r = lines->insertRow(0);
                lines->setItem(r, QStringLiteral("productid"), product(i));
                lines->setItem(r, QStringLiteral("productname"), QStringLiteral("配件"));
                lines->setItem(r, QStringLiteral("amount"), rt::Decimal(1));
                lines->setItem(r, QStringLiteral("inprice"), rt::Decimal::fromParts(15, 1));
                lines->setItem(r, QStringLiteral("price"), rt::Decimal::fromParts(25, 1));
                lines->setItem(r, QStringLiteral("billmoney"), rt::Decimal::fromParts(25, 1));
            }
            order->now = in.now;
            return std::function<bizcore::StoreOutcome()>([order, lines] {
                order->lines = lines.get();
                return pos::saveProcessedOrder(*order);
            });
        },
        benchdb::RawWork{stockChanges, {}});
    t.disconnect();
}

BENCHMARK(BM_ProcessSaveVsRaw)->Apply(benchab::pairs)->Unit(benchmark::kMillisecond);

constexpr int kListed = 50000;

// A: the product list of 50,000 filtered as Enter filters it; B: the same
// texts tested in a loop. Both find the same products.
void BM_ProductEnterVsLoop(benchmark::State& state)
{
    auto list = std::make_shared<rt::DataStore>();
    list->setDataObject(QStringLiteral("dw_product_find"));
    struct Texts {
        QString code, name, spell;
    };
    auto texts = std::make_shared<QList<Texts>>();
    for (int i = 1; i <= kListed; ++i) {
        const int r = list->insertRow(0);
        const Texts t{QString::number(i).rightJustified(5, u'0'), QStringLiteral("配件%1号").arg(i),
                      QStringLiteral("PJ%1").arg(i)};
        list->setItem(r, QStringLiteral("productid"), t.code);
        list->setItem(r, QStringLiteral("productname"), t.name);
        list->setItem(r, QStringLiteral("spell"), t.spell);
        texts->append(t);
    }
    const QString typed = QStringLiteral("4321");
    auto found = std::make_shared<int>(0);
    benchab::Side filter;
    filter.round = [list, typed, found]() -> QString {
        list->setFilter(bizcore::DocumentEditor::productSearchFilter(typed));
        list->filter();
        *found = list->rowCount();
        return *found > 0 ? QString() : QStringLiteral("nothing found");
    };
    filter.release = [list] {
        list->setFilter(QString());
        list->filter();
        return QString();
    };
    benchab::Side loop;
    loop.round = [texts, typed, found]() -> QString {
        const QString lower = typed.toLower();
        int hits = 0;
        for (const Texts& t : *texts)
            if (t.code.contains(typed) || t.name.contains(typed) || t.spell.toLower().contains(lower))
                ++hits;
        benchmark::DoNotOptimize(hits);
        return hits == *found ? QString() : QStringLiteral("the loop found another count");
    };
    benchab::compare(state, "BM_ProductEnterVsLoop", filter, loop);
}

BENCHMARK(BM_ProductEnterVsLoop)->Apply(benchab::pairs);

} // namespace

int main(int argc, char** argv)
{
    benchdb::ShopDesk desk;
    desk.year = 2026;
    desk.month = 12;
    desk.loadsPos = true;
    return benchdb::runShopBenches(argc, argv, desk);
}
