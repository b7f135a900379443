// The purchase list: the period and the mode the desk entry chose, the row
// kept by position, new and view into the editor, deleting ticked purchases
// with stock and supplier totals rebuilt in one unit, and marking one paid.

#include "business/purchases/w_bill_in_edit.h"
#include "business/purchases/w_bill_in_list.h"

#include "runtime/app/libraries.h"
#include "runtime/core/functionhook.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/support/database.h"

#include <QAction>
#include <QApplication>
#include <QtTest>

using purchasetest::head;
using purchasetest::lines;
using purchasetest::rows;
using purchasetest::run;

namespace {

// Goes through the application's top-level widgets; the cast drops windows of other types and
// isLive() drops editors that no longer report themselves live. The order is whatever Qt returns,
// so callers take first() only after checking that there is one editor, and otherwise look at
// each.
QList<w_bill_in_edit*> editors()
{
    QList<w_bill_in_edit*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<w_bill_in_edit*>(w); e && e->isLive())
            out << e;
    return out;
}

// Stock rows and supplier totals as they are, and whether a full
// recalculation (rolled back afterwards) gives the same.
bool totalsMatchRecalculation(QString* why)
{
    // Suppliers and stock are folded into one list of five columns. The 'S' and 'K' prefixes keep
    // the two kinds of key apart, and the ordering lets two readings be compared line by line.
    // Stock rows of 0 are left out, so a row that has dropped to 0 counts the same as no row.
    const QString sql = QStringLiteral(
        "SELECT 'S' || SuppID, SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier UNION ALL "
        "SELECT 'K' || CK || '/' || PID || '/' || COALESCE(PH, ''), Amount, 0, 0, 0 FROM T_Store WHERE Amount <> 0 "
        "ORDER BY 1");
    const QStringList before = rows(sql);
    // The function is looked up by name at run time, so a missing registration gives a null
    // pointer; that becomes a readable reason instead of a call through null.
    const rt::GlobalFunction* recalc = rt::findGlobalFunction(QStringLiteral("f_recalc_all"));
    if (!recalc) {
        *why = QStringLiteral("f_recalc_all is not registered");
        return false;
    }
    // The unit must be open before the recalculation runs and is never committed here, so each way
    // out of the function drops the recalculated figures and the test's data stays as the delete
    // left it.
    rt::UnitOfWork unit;
    if (!(*recalc)({}).toBool()) {
        *why = rt::sqlca().sqlErrText();
        return false;
    }
    // Read while the unit is still open: this is the only moment at which the recalculated values
    // can be seen.
    const QStringList after = rows(sql);
    if (before == after)
        return true;
    *why = QStringLiteral("stored:\n%1\nrecalculated:\n%2").arg(before.join('\n'), after.join('\n'));
    return false;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one and
// each of its data rows. The helpers above them are plain members, so they are not run as tests.
// Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class TestWBillInList : public QObject {
    Q_OBJECT
    purchasetest::Fixture fx;
    // A QPointer turns null when the window is destroyed, so cleanup() can test it even if the
    // window has already gone. The helpers below use it unchecked and need openList() to have
    // succeeded first.
    QPointer<w_bill_in_list> w;

    // Opens the list the way the desk does. The window gets no argument, only its name, so the
    // menu row and caption must be in the globals before the open. Null comes back when the open
    // fails, which is why callers wrap the call in QVERIFY.
    w_bill_in_list* openList(int menu = 2001, const QString& caption = QStringLiteral("采购管理"))
    {
        gi_menuid = qint16(menu);
        gs_menuname = caption;
        w = rt::open(QStringLiteral("w_bill_in_list")).as<w_bill_in_list>();
        if (w)
            w->show();
        // Lets events posted during opening and showing run before a test looks at the rows.
        QApplication::processEvents();
        return w;
    }

    // A purchase of these lines saved as the editor saves it; its IID.
    qint64 purchase(const QString& supp, const QList<purchasetest::Line>& ls,
                    const rt::Decimal& paid = rt::Decimal(0))
    {
        // The grid is handed to save() by reference, so it is kept in a local until the call is
        // over. A failed save gives -1, which fails both kinds of check used by the tests, "> 0"
        // and "== 1".
        auto grid = lines(ls);
        const bizcore::StoreOutcome o = fx.save(head(supp, QStringLiteral("供应商") + supp, paid), *grid);
        return o.ok ? o.iid : -1;
    }

    // Rows count from 1, so 0 can mean "not listed". The search is in the window's own buffer, not
    // the database: a purchase deleted behind the list's back is still found until the next
    // refresh.
    int rowOf(qint64 iid)
    {
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItem(r, "iid").toLong() == iid)
                return r;
        return 0;
    }
    // Sets the tick in the list's buffer only; nothing is written to the database. The purchases
    // must be listed, since rowOf() gives row 0 for the others.
    void tick(const QList<qint64>& iids)
    {
        for (qint64 iid : iids)
            w->dw_bill->setItem(rowOf(iid), "checkit", 1);
    }
    // The bill numbers come in list order, so comparing them checks the sorting as well as the
    // choice of purchases.
    QStringList numbers()
    {
        QStringList out;
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            out << w->dw_bill->getItemString(r, "billno");
        return out;
    }
    // Highlighting is kept per row, apart from the current row, so the tests check both: a refresh
    // could move one and leave the other behind.
    QList<int> highlighted()
    {
        QList<int> out;
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->isSelected(r))
                out << r;
        return out;
    }

private slots:
    // Runs once, before the tests. If the library does not load from the build's bin directory, Qt
    // Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
    }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        // editors() returns its own list, so closing windows does not disturb the loop. The events
        // that closing posts are run before tearDown(), while the fixture is still in place.
        for (w_bill_in_edit* e : editors())
            rt::close(e);
        if (w)
            rt::close(w);
        QApplication::processEvents();
        fx.tearDown();
    }

    // The period by the recording moment, both ends included; purchases
    // (amounts of 0 or more) or returns by the desk entry's menu row,
    // whatever its caption says.
    void refresh_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("listed");
        const QStringList purchases{"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07"};
        QTest::newRow("purchases") << 2001 << "采购管理" << QDate(2017, 12, 1) << QDate(2017, 12, 8) << purchases;
        QTest::newRow("purchases under a translated caption")
            << 2001 << "Purchases" << QDate(2017, 12, 1) << QDate(2017, 12, 8) << purchases;
        // The caption is still that of purchases and only the menu number differs, so a list that
        // went by its caption would fail here.
        QTest::newRow("returns") << 2002 << "采购管理" << QDate(2017, 12, 1) << QDate(2017, 12, 8)
                                 << QStringList{"R01", "R02", "R03"};
        QTest::newRow("no menu row lists purchases")
            << 0 << "" << QDate(2017, 12, 1) << QDate(2017, 12, 8) << purchases;
        // With the times set in refresh(), the start of this day is 15:00 and the end 08:00. A07
        // at 23:59:59 is listed only if the times are ignored.
        QTest::newRow("one day") << 2001 << "采购管理" << QDate(2017, 12, 8) << QDate(2017, 12, 8)
                                 << QStringList{"A07"};
        // A reversed period is not swapped or refused: it simply lists nothing.
        QTest::newRow("end before start") << 2001 << "采购管理" << QDate(2017, 12, 8) << QDate(2017, 12, 1)
                                          << QStringList{};
    }
    void refresh()
    {
        QFETCH(int, menu);
        QFETCH(QString, caption);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, listed);
        // A00 at the first second of the period, A07 at its last; A05 of
        // 0.00; A06 without an amount at all; the returns negative; one
        // purchase on each side of the period.
        QStringList values;
        // Position i belongs to bill A0i with IID i + 1; the last one, for i = 7, becomes (8,
        // 'A07', '2017-12-08 23:59:59', 10).
        const QStringList at{"2017-12-01 00:00:00", "2017-12-02 09:00:00", "2017-12-03 09:00:00",
                             "2017-12-04 09:00:00", "2017-12-05 09:00:00", "2017-12-06 09:00:00",
                             "2017-12-07 09:00:00", "2017-12-08 23:59:59"};
        // The amount is 10 except for i = 5, which gets 0, and i = 6, which gets NULL. Both must
        // be listed as purchases, so a plain "greater than 0" or a comparison that drops NULL
        // would lose A05 or A06.
        for (int i = 0; i < 8; ++i)
            values << QStringLiteral("(%1, 'A0%2', '%3', %4)")
                          .arg(i + 1)
                          .arg(i)
                          .arg(at[i], i == 5 ? QStringLiteral("0") : i == 6 ? QStringLiteral("NULL") : QStringLiteral("10"));
        // R02 at -0.01 shows that even the smallest minus makes a return. B01 lies one second
        // before the period and is positive, so a wrong start shows among the purchases; B02 lies
        // at the midnight after it and is negative, so a wrong end shows among the returns.
        values << "(11, 'R01', '2017-12-02 10:00:00', -5)" << "(12, 'R02', '2017-12-03 10:00:00', -0.01)"
               << "(13, 'R03', '2017-12-04 10:00:00', -8)" << "(14, 'B01', '2017-11-30 23:59:59', 10)"
               << "(15, 'B02', '2017-12-09 00:00:00', -10)";
        QVERIFY(run("INSERT INTO T_BillIn (IID, BillNO, NDate, BillMoney) VALUES " + values.join(", ")));
        QVERIFY(openList(menu, caption));
        QCOMPARE(w->title(), caption);
        QCOMPARE(w->st_1->text(), QStringLiteral("开单日期："));
        QCOMPARE(w->st_2->text(), QStringLiteral("至"));
        // The times are chosen to do harm if used: a start at 15:00 would lose A00 at 00:00:00,
        // and an end at 08:00 would lose A07 at 23:59:59. Only the dates may count.
        w->dp_start->setValue(QDateTime(start, QTime(15, 0)));
        w->dp_end->setValue(QDateTime(end, QTime(8, 0)));
        // Goes through the find button rather than ue_refresh(), so the button's connection is
        // tested too.
        w->pb_find->triggerClicked();
        QCOMPARE(numbers(), listed);
    }

    // The current row stays by its position when the list still has it.
    void rowKeptByPosition()
    {
        QStringList values;
        // Gives A01 to A08, one on each day from 1 to 8 December, with the number in IID, bill and
        // date alike. The count of 8 below also shows that the period the list opens with covers
        // these days.
        for (int i = 1; i <= 8; ++i)
            values << QStringLiteral("(%1, 'A0%1', '2017-12-0%1 09:00:00', 10)").arg(i);
        QVERIFY(run("INSERT INTO T_BillIn (IID, BillNO, NDate, BillMoney) VALUES " + values.join(", ")));
        QVERIFY(openList());
        QCOMPARE(w->dw_bill->rowCount(), 8);
        w->dw_bill->setRow(5);
        // This tick is there to be lost: the check on tickedRows() further down shows that a
        // refresh starts without ticks.
        w->dw_bill->setItem(2, "checkit", 1);
        QVERIFY(run("DELETE FROM T_BillIn WHERE IID = 5"));
        w->ue_refresh(); // 7 purchases: row 5 is now the sixth
        QCOMPARE(w->dw_bill->getRow(), 5);
        QCOMPARE(highlighted(), QList<int>{5});
        QCOMPARE(w->dw_bill->getItemString(5, "billno"), QStringLiteral("A06"));
        QVERIFY(w->tickedRows().isEmpty());
        // An end of 3 December leaves A01, A02 and A03, so position 5 no longer exists.
        w->dp_end->setValue(QDateTime(QDate(2017, 12, 3), QTime(0, 0)));
        w->ue_refresh(); // 3 purchases: row 5 is gone
        QCOMPARE(w->dw_bill->rowCount(), 3);
        // The test does not fix which row becomes current; it only rules out a position beyond the
        // list and more than one highlighted row.
        QVERIFY(w->dw_bill->getRow() != 5);
        QVERIFY(highlighted().size() <= 1);
        // Navigation stays inside the list.
        w->ue_end();
        QCOMPARE(w->dw_bill->getRow(), 3);
        w->ue_next();
        QCOMPARE(w->dw_bill->getRow(), 3);
        w->ue_first();
        w->ue_prev();
        QCOMPARE(w->dw_bill->getRow(), 1);
        QCOMPARE(highlighted(), QList<int>{1});
    }

    // The grid shows the list's nine columns with the payment state.
    void columnsShown()
    {
        QVERIFY(purchase("S1", {{"P1", "一", "2", "3"}}) > 0);
        QVERIFY(openList());
        QStringList shown;
        // The first nine names are expected to be visible and the last five hidden. The result
        // follows the order of this array, so the comparison tells which columns are visible, not
        // where they stand in the grid.
        for (const char* c : {"checkit", "billno", "billdate", "suppname", "ck", "billmoney", "issk", "rcdman", "rem",
                              "showno", "iid", "isprint", "suppid", "qkmoney"})
            if (w->dw_bill->describe(QString::fromLatin1(c) + QStringLiteral(".visible")) == QLatin1String("1"))
                shown << QString::fromLatin1(c);
        QCOMPARE(shown, (QStringList{"checkit", "billno", "billdate", "suppname", "ck", "billmoney", "issk", "rcdman",
                                     "rem"}));
        // A purchase saved without payment is listed as unpaid from the start, not as an empty
        // state.
        QCOMPARE(w->dw_bill->getItemString(1, "issk"), QStringLiteral("未付款"));
        QVERIFY(w->dw_bill->describe("suppname_t.text").contains(QStringLiteral("客户名称")));
    }

    // New opens an empty purchase and refreshes; view opens the current
    // row's purchase by its key in plain digits; nothing without a row.
    void newAndView()
    {
        const qint64 a = purchase("S1", {{"P1", "一", "1", "1"}});
        const qint64 b = purchase("S2", {{"P2", "二", "1", "1"}});
        QVERIFY(a > 0 && b > 0);
        QVERIFY(openList());
        // The end date is kept so the original period can be put back after the list has been
        // emptied on purpose.
        const QDateTime end = w->dp_end->value().toDateTime();
        // This end leaves neither purchase in the period, so ue_view() is called with no current
        // row and must open nothing.
        w->dp_end->setValue(QDateTime(QDate(2017, 11, 1), QTime(0, 0)));
        w->ue_refresh();
        w->ue_view();
        QCOMPARE(editors().size(), 0);
        w->dp_end->setValue(end);
        w->ue_refresh();
        // A double click on a row opens nothing: view is the menu's.
        w->dw_bill->triggerEvent("doubleclicked", {0, 0, 1, QStringLiteral("billno")});
        QCOMPARE(editors().size(), 0);
        // The tick is a marker: if it is gone after ue_new(), the list was read again.
        w->dw_bill->setItem(1, "checkit", 1);
        w->ue_new();
        QCOMPARE(editors().size(), 1);
        QCOMPARE(editors().first()->ii_show, 0);
        QVERIFY(w->tickedRows().isEmpty());
        // The row is looked up again because ue_new() has refreshed the list, and a refresh keeps
        // the position rather than the purchase.
        w->dw_bill->setRow(rowOf(b));
        w->ue_view();
        QCOMPARE(editors().size(), 2);
        // Two editors are open now and their order is not known, so each is looked at. One of them
        // must have both the view mode (ii_show of 1, where a new purchase has 0) and the key of
        // b.
        bool shown = false;
        for (w_bill_in_edit* e : editors())
            shown = shown || (e->ii_show == 1 && e->sle_iid->text() == QString::number(b));
        QVERIFY(shown);
    }

    // A return typed through the editor that 新增 of 采购退货 opens: the
    // quantity takes its minus, the stock goes down by it, the supplier is
    // owed that much less, and the list of returns shows it.
    void returnTypedThroughTheEditor()
    {
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', '根', 1.6, 3);"
                    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'S1', '供应商S1', 'gyss')"));
        // Five pieces at 1.6 put 5 in stock and 8 on the supplier's account. The return of 2 later
        // takes off 2 and 3.2, which leaves 3 and 4.8.
        QVERIFY(purchase("S1", {{"P1", "钢管", "5", "1.6"}}) > 0);
        // The two lambdas query the database on each call, so the same check serves before and
        // after the return.
        const auto stock = [] { return rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"); };
        const auto owed = [] { return rows("SELECT AccMoney FROM T_Supplier WHERE SuppID = 'S1'"); };
        QCOMPARE(stock(), QStringList{"5"});
        QCOMPARE(owed(), QStringList{"8"});
        QVERIFY(openList(w_bill_in_list::kReturnsMenu, QStringLiteral("采购退货")));
        // The purchase just saved is positive and so must not appear in the returns list.
        QCOMPARE(w->dw_bill->rowCount(), 0);
        w->ue_new();
        QCOMPARE(editors().size(), 1);
        w_bill_in_edit* e = editors().first();
        e->show();
        e->activateWindow();
        // The keys are sent to the widget that has the focus, and that is only reliable once the
        // window is active. Without this wait they could go to another window or to none.
        QVERIFY(QTest::qWaitForWindowActive(e));
        // The focus widget is asked for at each press, since Return can move the focus. Pending
        // events run afterwards so that the move is finished before the next key.
        auto key = [](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QApplication::processEvents();
        };
        e->sle_supp->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(e->sle_supp, QStringLiteral("S1"));
        key(Qt::Key_Return);
        QCOMPARE(e->sle_suppname->text(), QStringLiteral("供应商S1"));
        // Adds a line only when the editor opened without one, so the test holds in either case.
        if (e->dw_det->rowCount() == 0)
            e->triggerEvent(QStringLiteral("ue_addrow")); // 增行
        e->dw_det->setFocus(Qt::OtherFocusReason);
        e->dw_det->setRow(1);
        e->dw_det->setColumn(QStringLiteral("productid"));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P1"));
        key(Qt::Key_Return);
        // Return steps from column to column. The limit of 10 makes a grid that never reaches the
        // amount fail at the next comparison instead of looping for ever.
        for (int i = 0; i < 10 && e->dw_det->getColumnName().toLower() != u"amount"; ++i)
            key(Qt::Key_Return);
        QCOMPARE(e->dw_det->getColumnName().toLower(), QStringLiteral("amount"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-2"));
        key(Qt::Key_Return);
        // Read from the grid's buffer, which shows that Return has accepted the typed text and
        // that the minus was kept.
        QCOMPARE(e->dw_det->getItemDecimal(1, QStringLiteral("amount")).toShortString(), QStringLiteral("-2"));
        e->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        // The condition picks the return's line and leaves out the purchase's line of 5. The row
        // reads amount, then money: -2 times 1.6 is -3.2.
        QCOMPARE(rows("SELECT Amount, BillMoney FROM T_BillInDetail WHERE Amount < 0"), QStringList{"-2|-3.2"});
        QCOMPARE(stock(), QStringList{"3"});
        QCOMPARE(owed(), QStringList{"4.8"});
        w->ue_refresh();
        // Only the return counts here; the purchase of 8 stays out, so row 1 is the new bill.
        QCOMPARE(w->dw_bill->rowCount(), 1);
        QCOMPARE(w->dw_bill->getItemDecimal(1, "billmoney").toShortString(), QStringLiteral("-3.2"));
    }

    // The editor that 新增 of 采购退货 opens stores returns only: a line
    // above 0 is refused by its number and nothing is stored; the one of
    // 采购管理 stores it as a purchase.
    void returnsRefuseALineAboveZero_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("returns") << int(w_bill_in_list::kReturnsMenu) << QStringList{"第2行：采购退货的数量不能大于0！"}
                                 << QStringList{};
        // The same two lines go through as a purchase, which shows that the refusal depends on the
        // menu row and not on the quantities. The amounts are listed in rising order.
        QTest::newRow("purchases") << 2001 << QStringList{"单据保存成功！"} << QStringList{"-2", "10"};
    }
    void returnsRefuseALineAboveZero()
    {
        QFETCH(int, menu);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', '根', 1.6, 3), (2, 'P2', '角钢', '根', 2, 4);"
                    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'S1', '供应商S1', 'gyss')"));
        // The stored balance may be NULL for a supplier inserted by hand, so it is read as 0. The
        // value is taken before the editor opens and compared again after a refusal.
        const QString supplier = QStringLiteral("SELECT COALESCE(AccMoney, 0) FROM T_Supplier");
        const QStringList owed = rows(supplier);
        QVERIFY(openList(menu, menu == 2001 ? QStringLiteral("采购管理") : QStringLiteral("采购退货")));
        w->ue_new();
        QCOMPARE(editors().size(), 1);
        w_bill_in_edit* e = editors().first();
        e->show();
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        auto key = [](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QApplication::processEvents();
        };
        e->sle_supp->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(e->sle_supp, QStringLiteral("S1"));
        key(Qt::Key_Return);
        const QList<QPair<QString, QString>> lines = {{"P1", "-2"}, {"P2", "10"}};
        for (int r = 1; r <= lines.size(); ++r) {
            // Adds lines until line r exists, whether or not the editor starts with one.
            while (e->dw_det->rowCount() < r)
                e->triggerEvent(QStringLiteral("ue_addrow")); // 增行
            e->dw_det->setFocus(Qt::OtherFocusReason);
            e->dw_det->setRow(r);
            e->dw_det->setColumn(QStringLiteral("productid"));
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), lines.at(r - 1).first);
            key(Qt::Key_Return);
            for (int i = 0; i < 10 && e->dw_det->getColumnName().toLower() != u"amount"; ++i)
                key(Qt::Key_Return);
            QCOMPARE(e->dw_det->getColumnName().toLower(), QStringLiteral("amount"));
            QTest::keyClicks(QApplication::focusWidget(), lines.at(r - 1).second);
            key(Qt::Key_Return);
        }
        // Drops what the typing may have brought up, so that only the messages of saving are
        // compared.
        fx.dialogs->messages().clear();
        e->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), shown);
        QCOMPARE(rows("SELECT Amount FROM T_BillInDetail ORDER BY Amount"), stored);
        if (stored.isEmpty()) {
            QCOMPARE(rows("SELECT COUNT(*) FROM T_BillIn"), QStringList{"0"});
            QCOMPARE(rows(supplier), owed);
            QCOMPARE(rows("SELECT COUNT(*) FROM T_Store WHERE Amount <> 0"), QStringList{"0"});
            // After the refusal the editor must stand on the line that the message names.
            QCOMPARE(e->dw_det->getRow(), 2);
            // The refused lines are still unsaved in the editor. Marking it unchanged lets
            // cleanup() close it as one with nothing left to save.
            e->markUnchanged();
        }
    }

    // Deleting purchases: the database before and after.
    void deleteRebuilds()
    {
        // Two purchases of S1 and one of S2; a payment to S1; a batch line
        // and a line without batch; one product twice.
        const qint64 a = purchase("S1", {{"P1", "钢管", "10", "2", "B1"}, {"P2", "角钢", "5", "3"},
                                         {"P1", "钢管", "4", "2", "B1"}},
                                  rt::Decimal(20));
        // With the first purchase gone, only b and c count: P1 of batch B1 falls from 10 + 4 + 3 =
        // 17 to 3, and P2 from 5 + 7 = 12 to 7.
        const qint64 b = purchase("S1", {{"P1", "钢管", "3", "2", "B1"}});
        const qint64 c = purchase("S2", {{"P2", "角钢", "7", "3"}});
        QVERIFY(a > 0 && b > 0 && c > 0);
        // The payment goes straight into its table, past the code that saves purchases. The 5
        // expected in the supplier's totals below must therefore come from the rebuild, not from
        // subtracting the deleted purchase.
        QVERIFY(run("INSERT INTO T_BillInPay (IID, BillNO, NDate, SuppID, PayMoney) VALUES (1, 'FK2017120001', "
                    "'2017-12-06 09:00:00', 'S1', 5)"));
        // Counted after the purchases are saved, so whatever they may have logged is not taken for
        // the delete's.
        const int logs = rows("SELECT COUNT(*) FROM T_Sys_Log").first().toInt();
        QVERIFY(openList());
        tick({a});
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"您确定要删除当前单据吗？", "进货单删除成功！"}));
        QCOMPARE(rows("SELECT IID FROM T_BillIn ORDER BY IID"),
                 (QStringList{QString::number(b), QString::number(c)}));
        // Looks for lines whose head is gone; none may be left behind.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillInDetail WHERE BillNO NOT IN (SELECT BillNO FROM T_BillIn)"),
                 QStringList{"0"});
        QCOMPARE(rows("SELECT CK, PID, COALESCE(PH, ''), Amount FROM T_Store WHERE Amount <> 0 ORDER BY PID"),
                 (QStringList{"产品库|P1|B1|3", "产品库|P2||7"}));
        // One purchase of 3 times 2 = 6 remains, with 5 paid and 1 still owed. The 20 paid with
        // the deleted purchase has gone with it.
        QCOMPARE(rows("SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier WHERE SuppID = 'S1'"),
                 QStringList{"1|6|5|1"});
        QString why;
        QVERIFY2(totalsMatchRecalculation(&why), qPrintable(why));
        // No log line for a delete; the list no longer shows it.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log").first().toInt(), logs);
        QCOMPARE(rowOf(a), 0);
        QVERIFY(w->tickedRows().isEmpty());
    }

    // What stops a delete, and that it stops it whole.
    void deleteStops_data()
    {
        // The text is passed to refuseChanges(), which sets up a refusal of the change it
        // describes; empty means no such refusal.
        QTest::addColumn<QString>("trigger"); // refuses the change it names; "" none
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("answer");   // to the question
        QTest::addColumn<bool>("goneFirst"); // the second purchase was deleted by another client
        QTest::addColumn<QStringList>("shown");
        const QString q = QStringLiteral("您确定要删除当前单据吗？");
        // The right is checked before the question, so the refusal is the only message even though
        // a "yes" is waiting.
        QTest::newRow("no right") << "" << "clerk" << 1 << false << QStringList{"您没有删除权限，请联系管理员授权！"};
        QTest::newRow("No") << "" << "admin" << 2 << false << QStringList{q};
        // The middle purchase refuses, so work already done on another one has to be undone too.
        // The other stopped deletes use the second for the same reason.
        QTest::newRow("head of the second of three")
            << "BEFORE DELETE ON T_BillIn WHEN OLD.IID = 2" << "admin" << 1 << false
            << QStringList{q, "删除进货单失败3！"};
        QTest::newRow("lines of the second of three")
            << "BEFORE DELETE ON T_BillInDetail WHEN OLD.ProductID = 'P2'" << "admin" << 1 << false
            << QStringList{q, "删除进货单失败4！"};
        // The refusal comes from the rebuild of the totals, so the heads and lines must come back
        // even though deleting them was not what failed.
        QTest::newRow("supplier totals")
            << "BEFORE UPDATE ON T_Supplier WHEN NEW.SuppID = 'S2'" << "admin" << 1 << false
            << QStringList{q, "删除进货单失败！2"};
        // No trigger is involved: the head is simply not there any more. The message is the same
        // as for a refused head, so a delete that finds no row counts as a failure.
        QTest::newRow("another client deleted the second")
            << "" << "admin" << 1 << true << QStringList{q, "删除进货单失败3！"};
    }
    void deleteStops()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, user);
        QFETCH(int, answer);
        QFETCH(bool, goneFirst);
        QFETCH(QStringList, shown);
        // The exact keys matter, because the trigger conditions, the other client's delete and
        // tick() name purchases 1, 2 and 3 directly.
        QVERIFY(purchase("S1", {{"P1", "一", "1", "1"}}) == 1);
        QVERIFY(purchase("S2", {{"P2", "二", "2", "1"}}) == 2);
        QVERIFY(purchase("S3", {{"P3", "三", "3", "1"}}) == 3);
        if (!trigger.isEmpty()) {
            QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused here"));
            // Committed so that the rollback of the stopped delete cannot take the trigger away
            // with it.
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        // Opened before the other client's delete, so the list still shows and can tick a purchase
        // that the database no longer has.
        QVERIFY(openList());
        if (goneFirst)
            QVERIFY(run("DELETE FROM T_BillInDetail WHERE BillNO = (SELECT BillNO FROM T_BillIn WHERE IID = 2);"
                        "DELETE FROM T_BillIn WHERE IID = 2"));
        // Heads, lines, stock and suppliers as one sorted list of strings, each kind with its own
        // first letter. It is read after the other client's delete, so that state is what has to
        // remain.
        const QString everything = QStringLiteral(
            "SELECT 'H' || IID FROM T_BillIn UNION ALL SELECT 'L' || ProductID FROM T_BillInDetail UNION ALL "
            "SELECT 'K' || PID || Amount FROM T_Store UNION ALL SELECT 'S' || SuppID || SellNum || AccMoney FROM "
            "T_Supplier ORDER BY 1");
        const QStringList before = rows(everything);
        // The user changes only after the purchases are saved and the list is open, so the missing
        // right can affect nothing but the delete.
        gs_userid = user;
        // The answer has to be set beforehand, because the question is asked inside ue_del().
        fx.dialogs->messages().answer(answer);
        tick({1, 2, 3});
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), shown);
        QCOMPARE(rows(everything), before);
        // The list still shows all three, ticked as they were.
        QCOMPARE(w->tickedRows().size(), 3);
    }

    // With nothing ticked a delete takes the highlighted purchase, the one
    // its question names, and asks first; with no row either it says so.
    void deleteWithoutTicks_data()
    {
        QTest::addColumn<int>("highlight"); // the purchase's IID; 0: an empty list
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << 2 << 1 << QStringList{"您确定要删除当前单据吗？", "进货单删除成功！"}
                             << QStringList{"1"};
        QTest::newRow("no") << 2 << 2 << QStringList{"您确定要删除当前单据吗？"} << QStringList{"1", "2"};
        QTest::newRow("no row") << 0 << 1 << QStringList{"请先选择要删除的单据！"} << QStringList{"1", "2"};
    }
    void deleteWithoutTicks()
    {
        QFETCH(int, highlight);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, left);
        QVERIFY(purchase("S1", {{"P1", "一", "1", "1"}}) == 1);
        QVERIFY(purchase("S2", {{"P2", "二", "2", "1"}}) == 2);
        QVERIFY(openList());
        if (highlight) {
            w->dw_bill->setRow(rowOf(highlight));
        } else {
            // Empties the list's buffer and leaves the database alone, so both purchases can still
            // be checked as present after the command.
            w->dw_bill->reset();
            QCOMPARE(w->dw_bill->getRow(), 0);
        }
        fx.dialogs->messages().answer(answer);
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), shown);
        QCOMPARE(rows("SELECT IID FROM T_BillIn ORDER BY IID"), left);
        // The bill numbers in the lines and in the heads must be the same set: no line without its
        // head and no head without lines.
        QCOMPARE(rows("SELECT DISTINCT BillNO FROM T_BillInDetail ORDER BY 1"),
                 rows("SELECT BillNO FROM T_BillIn ORDER BY 1"));
    }

    // 付款 by the stored state; a row the list shows paid is refused
    // before the database is asked.
    void markPaid_data()
    {
        QTest::addColumn<QString>("stored"); // "~" NULL; "gone": deleted meanwhile
        QTest::addColumn<QString>("shown");  // the list row's, set after reading; "": as read
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << ""
                               << ""
                               << "收款成功！"
                               << "已付款";
        // NULL, an empty text and 未付款 all count as unpaid and are marked alike.
        QTest::newRow("null") << "~"
                              << ""
                              << "收款成功！"
                              << "已付款";
        QTest::newRow("未付款") << "未付款"
                                << ""
                                << "收款成功！"
                                << "已付款";
        QTest::newRow("paid meanwhile") << "已付款"
                                        << ""
                                        << "该单据已经收款，不能重复收款！"
                                        << "已付款";
        // With the head deleted there is no row to mark, and the user is asked to try again. The
        // empty "after" stands for the missing row.
        QTest::newRow("gone") << "gone"
                              << ""
                              << "付款没有成功，请重试！"
                              << "";
        QTest::newRow("list shows paid") << "未付款"
                                         << "已付款"
                                         << "该单据已经收款，不能重复收款！"
                                         << "未付款";
    }
    void markPaid()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QFETCH(QString, after);
        QVERIFY(purchase("S1", {{"P1", "一", "1", "1"}}) == 1);
        QVERIFY(purchase("S2", {{"P2", "二", "2", "1"}}) == 2);
        // The supplier's totals before the command, to be compared once the purchase is marked.
        const QString money = rows("SELECT SellMoney || '|' || AccMoney FROM T_Supplier WHERE SuppID = 'S2'").first();
        // The list is read first and the table changed afterwards, so for most rows of data the
        // list shows 未付款 whatever the database now holds.
        QVERIFY(openList());
        // What another client did after the list was read.
        if (stored == QLatin1String("gone"))
            QVERIFY(run("DELETE FROM T_BillIn WHERE IID = 2"));
        else
            QVERIFY(run(QStringLiteral("UPDATE T_BillIn SET IsSk = %1 WHERE IID = 2")
                            .arg(stored == u"~" ? QStringLiteral("NULL") : u'\'' + stored + u'\'')));
        if (!shown.isEmpty()) {
            w->dw_bill->setItem(rowOf(2), "issk", shown);
            // Clears the modified mark that setItem() leaves, so the row looks as if it had been
            // read in this state rather than edited.
            w->dw_bill->resetUpdate();
        }
        w->dw_bill->setRow(rowOf(2));
        w->ue_sk();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        // NULL would be read as "~", so a state that was never written cannot pass. For a deleted
        // purchase the result is empty, and value(0) then gives an empty string instead of
        // failing.
        QCOMPARE(rows("SELECT COALESCE(IsSk, '~') FROM T_BillIn WHERE IID = 2").value(0), after);
        // A state set by the test stays, and a purchase that is gone keeps the 未付款 that was read.
        // Otherwise the row follows the database: for "paid meanwhile" it changes to 已付款 although
        // the command was refused.
        QCOMPARE(w->dw_bill->getItemString(rowOf(2), "issk"),
                 !shown.isEmpty()      ? shown
                     : after.isEmpty() ? QStringLiteral("未付款")
                                       : after);
        // The other purchase must stay unpaid: the command marks the current row's purchase alone.
        QCOMPARE(rows("SELECT IsSk FROM T_BillIn WHERE IID = 1"), QStringList{"未付款"});
        // Marking paid records no money.
        if (stored != QLatin1String("gone"))
            QCOMPARE(rows("SELECT SellMoney || '|' || AccMoney FROM T_Supplier WHERE SuppID = 'S2'").first(), money);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillInPay"), QStringList{"0"});
        // Again: refused by the stored state.
        if (after == QLatin1String("已付款")) {
            // The first message is dropped so that the second attempt is judged by its own.
            fx.dialogs->messages().clear();
            w->ue_sk();
            QCOMPARE(fx.dialogs->messages().texts(), QStringList{"该单据已经收款，不能重复收款！"});
        }
    }

    // The list's own menu reaches it: 付款 and 删除 through their buttons,
    // once the list is the active module window.
    void throughItsMenu()
    {
        QVERIFY(purchase("S1", {{"P1", "一", "1", "1"}}) == 1);
        QVERIFY(purchase("S2", {{"P2", "二", "2", "1"}}) == 2);
        QVERIFY(openList());
        QVERIFY(w->menu);
        QCOMPARE(w->menu->className(), QStringLiteral("m_bill_in_list"));
        w->activate();
        // The menu's commands need the list to be the active module window, so this is checked
        // before a button is used.
        QCOMPARE(gv_window.as<w_bill_in_list>(), w.data());
        // Payment works on the current row and the delete on the ticked one. Using purchase 1 for
        // the first and 2 for the second shows up a button that takes the wrong one.
        w->dw_bill->setRow(rowOf(1));
        QAction* paid = w->menu->toolbarAction(QStringLiteral("m_付款"));
        QVERIFY(paid && paid->isVisible());
        paid->trigger();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"收款成功！"});
        QCOMPARE(rows("SELECT IsSk FROM T_BillIn WHERE IID = 1"), QStringList{"已付款"});
        fx.dialogs->messages().clear();
        tick({2});
        w->menu->toolbarAction(QStringLiteral("m_删除"))->trigger();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"您确定要删除当前单据吗？", "进货单删除成功！"}));
        QCOMPARE(rows("SELECT IID FROM T_BillIn"), QStringList{"1"});
    }

    // An empty list: no command does anything or says anything.
    void emptyList()
    {
        QVERIFY(openList());
        QCOMPARE(w->dw_bill->rowCount(), 0);
        // ue_del() is not among these commands, because without a row it does speak: it asks the
        // user to choose a bill, as deleteWithoutTicks() checks.
        w->ue_sk();
        w->ue_print();
        w->ue_view();
        w->ue_first();
        w->ue_end();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        QCOMPARE(editors().size(), 0);
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any window is created and must outlive the test
    // object, which is declared after it and so destroyed first.
    QApplication app(argc, argv);
    TestWBillInList t;
    // The arguments are passed on, so a single test or data row can be run, such as
    // refresh:returns. The return value is 0 when the tests pass and becomes the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_in_list.moc"
