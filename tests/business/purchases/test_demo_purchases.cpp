// The demo firm's February and March purchases are what the purchase save
// writes: each is taken out and saved again through savePurchase, at its
// own moment and working period, its line columns computed by the line
// settings; heads, lines, stock and supplier totals come back the same
// (keys, and the marks the list sets later, aside).

#include "business/purchases/purchase_store.h"

#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

#include <QtTest>

using stocktest::rows;
using stocktest::run;

namespace {

// One condition for the snapshots, the reading and the delete, so all of them work on the same
// purchases.
const QString kPeriod = QStringLiteral("NMonth IN (2, 3) AND NYear = 2026");

// WHERE 1 = 0 fetches no rows but still yields the column names, so columns added to the table
// later are compared too. A failed select gives an empty list.
QStringList columnsOf(const QString& table, const QStringList& without)
{
    rt::RowSet rs;
    QStringList out;
    if (rt::sqlca().select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {}, rs) != 0)
        return out;
    // Columns count from 1, while the list of names counts from 0.
    for (int c = 1; c <= rs.columnCount(); ++c)
        if (!without.contains(rs.columnNames().value(c - 1), Qt::CaseInsensitive))
            out << rs.columnNames().value(c - 1);
    return out;
}

} // namespace

class TestDemoPurchases : public QObject {
    Q_OBJECT
    stocktest::Fixture fx;

private slots:
    void init()
    {
        QVERIFY(stocktest::loadBizcore());
        QVERIFY(fx.setUp(true));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("admin");
    }
    void cleanup() { fx.tearDown(); }

    void equalToTheirSave()
    {
        // What the list marks later (paid, printed) is not the save's.
        const QStringList headCols =
            columnsOf(QStringLiteral("T_BillIn"), {"IID", "IsSk", "IsPrint", "OrderNO", "BillStatus", "IsCheck"});
        // Only the key is left out, so the bill numbers and times of the lines must come back as
        // well.
        const QStringList lineCols = columnsOf(QStringLiteral("T_BillInDetail"), {"IID"});
        // An empty list would make the SELECTs below invalid.
        QVERIFY(!headCols.isEmpty() && !lineCols.isEmpty());
        // Sorted by time because the keys change with the new save.
        const QString heads = QStringLiteral("SELECT %1 FROM T_BillIn WHERE %2 ORDER BY NDate")
                                  .arg(headCols.join(QStringLiteral(", ")), kPeriod);
        // Lines of one purchase can share a time, so the key settles their order; it is used for
        // sorting but not compared.
        const QString lines =
            QStringLiteral("SELECT %1 FROM T_BillInDetail WHERE BillNO IN (SELECT BillNO FROM T_BillIn WHERE %2) "
                           "ORDER BY NDate, IID")
                .arg(lineCols.join(QStringLiteral(", ")), kPeriod);
        const QString stock = QStringLiteral("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph");
        const QString suppliers =
            QStringLiteral("SELECT SuppID, SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier ORDER BY SuppID");
        // Taken before anything is deleted; the same four queries run again at the end.
        const QStringList headsBefore = rows(heads), linesBefore = rows(lines);
        const QStringList stockBefore = rows(stock), suppliersBefore = rows(suppliers);
        // Without enough purchases the comparison would prove little, or pass on two empty lists.
        QVERIFY2(headsBefore.size() >= 3, qPrintable(headsBefore.join(u'\n')));
        QVERIFY(linesBefore.size() >= headsBefore.size());
        QVERIFY(rows("SELECT COUNT(*) FROM T_BillInDetail WHERE Amount < 0 AND BillNO IN (SELECT BillNO FROM "
                     "T_BillIn WHERE "
                     + kPeriod + ")")
                    .value(0)
                    .toInt()
                > 0); // a return among them

        // Each purchase as the editor held it, then the stored ones gone.
        struct Held {
            // What one save needs: the heading, the moment, the working period and the lines.
            bizcore::purchase::PurchaseHead head;
            QDateTime at;
            int year = 0, month = 0;
            std::unique_ptr<rt::DataStore> lines;
        };
        std::vector<Held> held;
        rt::RowSet hs;
        // The values are read by position below, so the column order matters: 1 is BillNO, 5 to 12
        // are texts, 13 and 14 amounts, and 15 to 29 Rem1 to Rem15.
        QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT BillNO, NDate, NYear, NMonth, SuppID, SuppName, SalesmanID, "
                                                   "Ck, PayType, PayTypeName, Rem, InBillNO, PayMoney, YhMoney, Rem1, "
                                                   "Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, "
                                                   "Rem12, Rem13, Rem14, Rem15 FROM T_BillIn WHERE ")
                                        + kPeriod + QStringLiteral(" ORDER BY NDate"),
                                    {}, hs),
                 0);
        rt::DataStore settings;
        for (int r = 1; r <= hs.rowCount(); ++r) {
            Held h;
            // Turns a database null into a null string.
            auto t = [&](int c) { return hs.value(r, c).isNull() ? QString() : hs.value(r, c).toString(); };
            h.at = hs.value(r, 2).toDateTime();
            h.year = int(hs.value(r, 3).toLong());
            h.month = int(hs.value(r, 4).toLong());
            h.head.date = h.at.date();
            h.head.suppId = t(5);
            h.head.suppName = t(6);
            h.head.salesman = t(7);
            h.head.ck = t(8);
            h.head.payType = t(9);
            h.head.payTypeName = t(10);
            h.head.rem = t(11);
            h.head.inBillNo = t(12);
            h.head.payMoney = hs.value(r, 13).toDecimal();
            h.head.yhMoney = hs.value(r, 14).toDecimal();
            // i = 0 reads column 15, Rem1, and i = 14 reads column 29, Rem15.
            for (int i = 0; i < 15; ++i)
                h.head.rems[i] = t(15 + i);
            h.lines = std::make_unique<rt::DataStore>();
            QCOMPARE(h.lines->setDataObject(QStringLiteral("dw_bill_in_det")), 1);
            rt::RowSet ls;
            // Key order is the order in which the lines were stored, and they are saved again in
            // it.
            QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT * FROM T_BillInDetail WHERE BillNO = ? ORDER BY IID"),
                                        {hs.value(r, 1)}, ls),
                     0);
            for (int l = 1; l <= ls.rowCount(); ++l) {
                const int row = h.lines->insertRow(0);
                // Copies the stored columns that the layout also has and passes over the rest.
                for (int c = 1; c <= ls.columnCount(); ++c)
                    if (h.lines->columnNumber(ls.columnNames().value(c - 1)) > 0)
                        h.lines->setItem(row, ls.columnNames().value(c - 1), ls.value(l, c));
                // The computed columns as the editor computes them.
                rt::RowSet exp;
                QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT ColName, ColType, Exp FROM T_Bill_Col WHERE "
                                                           "TableFlag = '4' AND Exp IS NOT NULL ORDER BY SortID"),
                                            {}, exp),
                         0);
                // With no formulas the stored values would simply be copied back and the computing
                // would go untested.
                QVERIFY(exp.rowCount() >= 3);
                // Runs after the stored values are in the row. Each result is written before the
                // next formula is evaluated, so by SortID a later formula can build on an earlier
                // one.
                for (int e = 1; e <= exp.rowCount(); ++e) {
                    QString why;
                    // A formula that cannot be evaluated reports through why, which must stay
                    // empty.
                    const rt::Value v = h.lines->evaluateValue(exp.value(e, 3).toString(), row, &why);
                    QVERIFY2(why.isEmpty(), qPrintable(why));
                    // A null result stays null; any other is stored as a decimal.
                    h.lines->setItem(row, exp.value(e, 1).toString(), v.isNull() ? v : rt::Value(v.toDecimal()));
                }
            }
            // Held owns its lines through a unique_ptr, so it can be moved but not copied.
            held.push_back(std::move(h));
        }
        // The lines go first, because they are found through the headings that the second
        // statement removes.
        QVERIFY(run(QStringLiteral("DELETE FROM T_BillInDetail WHERE BillNO IN (SELECT BillNO FROM T_BillIn WHERE %1);"
                                   "DELETE FROM T_BillIn WHERE %1")
                        .arg(kPeriod)));

        // The purchases were read by NDate, so they are saved again in their original sequence.
        for (Held& h : held) {
            // Holds rt::now() at the purchase's own moment for this pass of the loop, so the
            // stored NDate can come out the same.
            rt::FixedClock clock(h.at);
            // The heading has no field for the period, so it is set in the globals before the
            // save.
            gv_year = h.year;
            gv_month = h.month;
            const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(h.head, *h.lines, {}, rt::now());
            QVERIFY2(o.ok, qPrintable(o.message));
        }
        // BillNO is among the compared columns although the held heading does not carry it, so the
        // save has to arrive at the same numbers again.
        QCOMPARE(rows(heads), headsBefore);
        QCOMPARE(rows(lines), linesBefore);
        // Stock and supplier totals match only if the saves put back exactly what the delete took
        // out, returns with negative amounts included.
        QCOMPARE(rows(stock), stockBefore);
        QCOMPARE(rows(suppliers), suppliersBefore);
    }
};

QTEST_MAIN(TestDemoPurchases)
#include "test_demo_purchases.moc"
