// What a document's save leaves in the stock rows and kept balances against
// the full recount, for every kind of document that moves stock: a new one,
// then the same one saved again dated back into a month whose balance is
// kept, with a line dropped, one changed and a batch line added.

#include "business/delivery/bill_store.h"
#include "business/stock/reorganise.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <functional>

using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

struct Saved {
    bool ok = false;
    QString message;
    qint64 iid = 0;
    QString billNo, showNo;
};

// One save of the kind: lines as (product, quantity, batch), dated `when`;
// `stored` the earlier save of the same document, or none.
using Save = std::function<Saved(const QList<stockdoctest::Line>& lines, const QDateTime& when, const Saved* stored)>;

Saved saveStock(const bizcore::StockKind& kind, const QString& layout, const QString& second,
                const QList<stockdoctest::Line>& ls, const QDateTime& when, const Saved* stored)
{
    auto grid = stockdoctest::lines(ls, layout);
    bizcore::StockDocument d = stockdoctest::transfer(*grid, kFrom, second);
    d.now = when;
    if (stored) {
        d.isNew = false;
        d.iid = stored->iid;
        d.billNo = stored->billNo;
        d.showNo = stored->showNo;
    }
    const bizcore::StoreOutcome o = saveStockDocument(kind, d);
    return {o.ok, o.message, o.iid, o.billNo, o.showNo};
}

Saved saveNote(const QList<stockdoctest::Line>& ls, const QDateTime& when, const Saved* stored)
{
    QList<deliverytest::Line> lines;
    for (const stockdoctest::Line& l : ls)
        lines.append({l.pid, l.pid, l.amount, l.price, l.ph});
    auto grid = deliverytest::lines(lines);
    bizcore::delivery::BillHead h = deliverytest::head(QStringLiteral("C1"), QStringLiteral("甲"), rt::Decimal(0));
    h.date = when.date();
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
    }
    const bizcore::delivery::SaveResult r = bizcore::delivery::saveBill(h, *grid, {}, when);
    return {r.ok, r.message, r.iid, r.billNo, r.showNo};
}

// Stock rows without those of no stock, which a recount may drop or keep.
// Which kept balances stand is the rebuild's own choice (a recount keeps
// none for a store-level key without a row): only their figures are held
// to the lines.
QStringList stockRows()
{
    return rows("SELECT Ck, PID, COALESCE(Ph, ''), Amount FROM T_Store WHERE Amount <> 0 ORDER BY 1, 2, 3");
}

} // namespace

Q_DECLARE_METATYPE(Save)

class TestSaveRecount : public QObject {
    Q_OBJECT

    stockdoctest::Fixture m_fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void cleanup() { m_fx.tearDown(); }

    void saveLeavesWhatTheRecountGives_data()
    {
        QTest::addColumn<Save>("save");
        QTest::newRow("delivery note") << Save(saveNote);
        QTest::newRow("transfer") << Save([](const auto& ls, const QDateTime& when, const Saved* stored) {
            return saveStock(bizcore::StockKind::transfer(), QStringLiteral("dw_bill_db_det"), kTo, ls, when, stored);
        });
        QTest::newRow("loss") << Save([](const auto& ls, const QDateTime& when, const Saved* stored) {
            return saveStock(bizcore::StockKind::loss(), QStringLiteral("dw_bill_sy_det"), QStringLiteral("报损"), ls,
                             when, stored);
        });
        QTest::newRow("overflow") << Save([](const auto& ls, const QDateTime& when, const Saved* stored) {
            return saveStock(bizcore::StockKind::loss(), QStringLiteral("dw_bill_sy_det"), QStringLiteral("报溢"), ls,
                             when, stored);
        });
        QTest::newRow("stocktaking") << Save([](const auto& ls, const QDateTime& when, const Saved* stored) {
            return saveStock(bizcore::StockKind::stocktaking(), QStringLiteral("dw_bill_pd_det"), QString(), ls, when,
                             stored);
        });
    }
    void saveLeavesWhatTheRecountGives()
    {
        QFETCH(Save, save);
        QVERIFY(m_fx.setUp());
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '甲')"));
        // Stock of two months back, one undated, and this month's, balances
        // kept by a recount at the start of November and of December.
        QVERIFY(run(QStringLiteral(
            "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Amount, Ph, Ck) VALUES "
            "(1, 'IN1', '2017-10-15 09:00:00', 'P1', 'P1', 40, '', '%1'), "
            "(2, 'IN1', '2017-10-15 09:00:00', 'P2', 'P2', 30, 'B7', '%1'), "
            "(3, 'IN2', NULL, 'P3', 'P3', 12, '', '%1'), "
            "(4, 'IN3', '2017-12-01 08:00:00', 'P1', 'P1', 5, '', '%2'), "
            "(5, 'IN3', '2017-12-01 08:00:00', 'P2', 'P2', 6, 'B8', '%1')")
                        .arg(kFrom, kTo)));
        QString failure;
        {
            rt::FixedClock november(QDateTime(QDate(2017, 11, 10), QTime(9, 0)));
            QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        }
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QVERIFY(!rows("SELECT KeptDate FROM T_StoreKept WHERE KeptDate < '2017-12-01'").isEmpty());
        const QStringList before = stockRows();

        const QDateTime today = rt::now();
        const Saved first = save({{"P1", "3"}, {"P2", "2", "B7"}, {"P3", "1"}}, today, nullptr);
        QVERIFY2(first.ok, qPrintable(first.message));
        QVERIFY(stockRows() != before);
        QStringList saved = stockRows();
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stockRows(), saved);

        // Dated back into November: P3 dropped, P1 changed, a new batch of P2.
        const Saved again = save({{"P1", "7"}, {"P2", "2", "B7"}, {"P2", "1.5", "B8"}},
                                 QDateTime(QDate(2017, 11, 20), QTime(15, 0)), &first);
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(again.billNo, first.billNo);
        saved = stockRows();
        QVERIFY2(stocktest::keptBalancesWrong().isEmpty(), qPrintable(stocktest::keptBalancesWrong().join(u'\n')));
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stockRows(), saved);
    }
};

QTEST_MAIN(TestSaveRecount)
#include "test_save_recount.moc"
