// The demo firm's delivery notes are what the editor's save writes: each
// note, saved again in time order from its own fields and lines on an empty
// note table, comes out column for column as the demo holds it. The columns
// that the list's commands write afterwards (signed back, approved, paid,
// printed, voided) are set as those commands set them.

#include "tests/business/delivery/delivery_fixture.h"

#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QtTest>

namespace {

// Every row of a table, in key order, one text per row.
QStringList table(const QString& name)
{
    rt::RowSet rs;
    // A failed read comes back as a one-row list holding the error text, so it can't be mistaken
    // for an empty table.
    if (rt::sqlca().select(QStringLiteral("SELECT * FROM %1 ORDER BY IID").arg(name), {}, rs) != 0)
        return {rt::sqlca().sqlErrText()};
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList cells;
        // Each cell becomes name=value. rs.value() counts columns from 1 while columnNames() is a
        // list counted from 0, hence c - 1.
        for (int c = 1; c <= rs.columnCount(); ++c)
            cells << rs.columnNames().at(c - 1) + u'=' + stocktest::cell(rs.value(r, c));
        out << cells.join(u'|');
    }
    return out;
}

// The cells in which two tables differ, as "row: column got / want".
QStringList differences(const QStringList& got, const QStringList& want)
{
    QStringList out;
    // Compares only the rows and cells both sides have. A missing or extra row isn't reported
    // here, so the caller compares the sizes first.
    for (int i = 0; i < std::min(got.size(), want.size()); ++i) {
        const QStringList g = got[i].split(u'|'), w = want[i].split(u'|');
        for (int c = 0; c < std::min(g.size(), w.size()); ++c)
            if (g[c] != w[c])
                out << QStringLiteral("%1: %2 / %3").arg(i + 1).arg(g[c], w[c].section(u'=', 1));
    }
    return out;
}

// The head's fields are plain values that know no NULL: a NULL amount goes in as 0, and a NULL
// text, one line below, as an empty one.
rt::Decimal dec(const rt::Value& v) { return v.isNull() ? rt::Decimal(0) : v.toDecimal(); }
QString text(const rt::Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

// The replay works on a table it empties itself, so init() sets the data up afresh before each
// test and cleanup() takes it down after it.
class TestDemoNotes : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void init()
    {
        // The calls qualified with stocktest::Fixture reach the base class directly: after the
        // full setUp() only the base part is taken down and set up again, this time with true. The
        // order matters, since the second setUp must be the last to touch the data.
        QVERIFY(fx.setUp());
        fx.stocktest::Fixture::tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
    }

    // The editors open on the store that holds the demo's stock.
    void editorsOpenOnTheStockedStore()
    {
        // COALESCE counts a row without an amount as 0. LIMIT 1 leaves just the store with the
        // largest total.
        const QStringList stocked =
            stocktest::rows("SELECT Ck FROM T_Store GROUP BY Ck ORDER BY SUM(COALESCE(Amount, 0)) DESC LIMIT 1");
        QCOMPARE(stocked, QStringList{"总仓"});
        // The editors list the stores as this layout reads them and show the first.
        rt::DataStore stores;
        QCOMPARE(stores.setDataObject(QStringLiteral("dw_dict")), 1);
        stores.setTransObject(rt::sqlca());
        // At least one row must have come, as the next check reads row 1.
        QVERIFY(stores.retrieve({rt::Value(QStringLiteral("仓库"))}) > 0);
        QCOMPARE(stores.getItemString(1, QStringLiteral("name")), stocked.first());
    }
    void cleanup() { fx.tearDown(); }

    void savedAgainAsTheDemoHoldsThem()
    {
        const QStringList heads = table(QStringLiteral("T_Bill"));
        const QStringList lines = table(QStringLiteral("T_BillDetail"));
        // An empty table, or the single error text of a failed read, would otherwise let the test
        // end with next to nothing compared.
        QVERIFY(heads.size() >= 60);
        // h and d hold the typed values the notes are rebuilt from, while heads and lines hold the
        // texts compared at the end. Both have to be read before the DELETE below.
        rt::RowSet h, d;
        rt::Transaction& t = rt::sqlca();
        QCOMPARE(t.select(QStringLiteral("SELECT * FROM T_Bill ORDER BY IID"), {}, h), 0);
        QCOMPARE(t.select(QStringLiteral("SELECT * FROM T_BillDetail ORDER BY IID"), {}, d), 0);
        QVERIFY(stocktest::run(QStringLiteral("DELETE FROM T_BillDetail; DELETE FROM T_Bill")));
        auto col = [](const rt::RowSet& rs, int r, const char* c) {
            return rs.value(r, rs.column(QString::fromLatin1(c)));
        };
        // The notes go in by ascending IID. The head is given no IID, yet the comparison covers
        // that column, so the keys must come out of the order of saving.
        for (int r = 1; r <= h.rowCount(); ++r) {
            const QString no = text(col(h, r, "BillNO"));
            bizcore::delivery::BillHead head;
            head.isNew = true;
            // The note has to be stored under the demo's own number, because the updates after the
            // save look it up by that number.
            head.numberTyped = true;
            head.billNo = no;
            head.showNo = text(col(h, r, "ShowNO"));
            head.date = col(h, r, "SendDate").toDateTime().date();
            head.custId = text(col(h, r, "CustID"));
            head.custName = text(col(h, r, "CustName"));
            head.address = text(col(h, r, "Address"));
            head.salesman = text(col(h, r, "SalesmanName"));
            head.ck = text(col(h, r, "Ck"));
            head.payType = text(col(h, r, "PayType"));
            head.payTypeName = text(col(h, r, "PayTypeName"));
            head.linkMan = text(col(h, r, "LinkMan"));
            head.orderNo = text(col(h, r, "OrderNO"));
            head.tel = text(col(h, r, "Tel"));
            head.rem = text(col(h, r, "Rem"));
            // The columns count from Rem1 to Rem15, the array from 0 to 14: Rem1 goes to rems[0].
            for (int i = 0; i < 15; ++i)
                head.rems[i] = text(h.value(r, h.column(QStringLiteral("Rem%1").arg(i + 1))));
            head.zk = dec(col(h, r, "Zk"));
            head.zkMoney = dec(col(h, r, "ZkMoney"));
            head.yfMoney = dec(col(h, r, "YfMoney"));
            head.payMoney = dec(col(h, r, "PayMoney"));
            head.qkMoney = dec(col(h, r, "QkMoney"));
            head.preArrears = dec(col(h, r, "PreArrears"));
            head.sumArrears = dec(col(h, r, "SumArrears"));
            // The editor's grid holds the note's lines, column by column.
            rt::DataStore grid;
            QCOMPARE(grid.setDataObject(QStringLiteral("dw_bill_det")), 1);
            // d is in IID order, so the lines picked out for this note keep their stored order in
            // the grid.
            for (int l = 1; l <= d.rowCount(); ++l) {
                if (text(col(d, l, "BillNO")) != no)
                    continue;
                const int row = grid.insertRow(0);
                for (int c = 1; c <= grid.columnCount(); ++c) {
                    // The part after the last dot is the bare column name, whether or not a table
                    // name stands before it: "t.amount" and "amount" both give "amount".
                    const QString name = grid.describe(QStringLiteral("#%1.dbname").arg(c)).section(u'.', -1);
                    const int from = d.column(name);
                    // Grid columns the table doesn't have are skipped. IID and BillNO are left
                    // unset as well, so the comparison tests what the save itself puts there.
                    if (from > 0 && name.compare(QLatin1String("IID"), Qt::CaseInsensitive) != 0
                        && name.compare(QLatin1String("BillNO"), Qt::CaseInsensitive) != 0)
                        grid.setItem(row, c, d.value(l, from));
                }
            }
            // The head carries no field for RcdMan. The recording user is set through this global,
            // which must change before each save.
            gs_username = text(col(h, r, "RcdMan"));
            // The note's stored NDate is handed over as the time of saving, so the replay doesn't
            // depend on the present time.
            const auto saved = bizcore::delivery::saveBill(head, grid, {}, col(h, r, "NDate").toDateTime());
            QVERIFY2(saved.ok, qPrintable(no + u' ' + saved.message));
            // What the list's commands write later.
            QCOMPARE(t.execute(QStringLiteral("UPDATE T_Bill SET BillStatus = ?, IsCheck = ?, IsSk = ?, IsPrint = ?, "
                                              "CheckMan = ?, IsCancel = ? WHERE BillNO = ?"),
                               {col(h, r, "BillStatus"), col(h, r, "IsCheck"), col(h, r, "IsSk"), col(h, r, "IsPrint"),
                                col(h, r, "CheckMan"), col(h, r, "IsCancel"), no}),
                     0);
            // Only -1 counts as a failure here, while the head's update above has to return 0.
            QVERIFY(t.execute(QStringLiteral("UPDATE T_BillDetail SET IsCancel = ? WHERE BillNO = ?"),
                              {col(h, r, "IsCancel"), no})
                    != -1);
            QCOMPARE(t.commit(), 0);
        }
        const QStringList headsAgain = table(QStringLiteral("T_Bill"));
        const QStringList linesAgain = table(QStringLiteral("T_BillDetail"));
        QCOMPARE(headsAgain.size(), heads.size());
        const QStringList dh = differences(headsAgain, heads);
        // At most 40 differences go into the failure text.
        QVERIFY2(dh.isEmpty(), qPrintable(dh.mid(0, 40).join(u'\n')));
        QCOMPARE(linesAgain.size(), lines.size());
        const QStringList dl = differences(linesAgain, lines);
        QVERIFY2(dl.isEmpty(), qPrintable(dl.mid(0, 40).join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestDemoNotes)
#include "test_demo_notes.moc"
