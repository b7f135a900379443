/*
 * Runs the document-list base class against a test database, through the delivery list held by the
 * fixture and a small date-range subclass defined here. Qt Test calls init and cleanup around each
 * test row, so every case starts from its own setUp. A typical test inserts notes, sets the login,
 * opens the list, then clicks or fires events and compares the keys, rows or column properties of
 * the grid. Insertions, settings and login come before the opening, since the list retrieves when
 * it opens. The login, language and clock are shared outside the list object, so their order in a
 * test matters.
 */
#include "business/documents/document_list.h"

#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/delivery/list_fixture.h"

#include <QtTest>
#include <algorithm>

using listtest::Note;
using listtest::rows;
using listtest::run;

namespace {

// A kind configured only here: the delivery heads through a date range, and
// a delete check that refuses when the ticked documents together hold too much.
class RangeList : public bizcore::DocumentList {
public:
    // Static because the constructor passes its result to the base class, at a point where no
    // RangeList member exists yet.
    static bizcore::DocumentListSpec rangeSpec()
    {
        bizcore::DocumentListSpec s;
        s.title = QStringLiteral("调拔管理");
        s.listLayout = QStringLiteral("dw_bill_brow");
        s.headTable = QStringLiteral("T_Bill");
        s.dateColumn = QStringLiteral("SendDate");
        s.yearColumn = QStringLiteral("NYear");
        s.monthColumn = QStringLiteral("NMonth");
        s.allRight = QStringLiteral("100102");
        // Selects the two date pickers and the find button in place of the period radio buttons;
        // with it set, rb_all stays null.
        s.dateRange = true;
        return s;
    }
    RangeList() : DocumentList(rangeSpec()) {}
    // Grid row numbers from the latest delete check, kept so that a test can read them after the
    // deletion was refused.
    QList<int> checked;
    // Counts calls of deleteDocument, not rows removed, so 0 proves that the deletion loop was not
    // entered.
    int deleted = 0;

protected:
    // Called once with the ticked rows together, before any is deleted. Returning false stops the
    // whole deletion, and the text put into message is what the user gets to see.
    bool checkDelete(const QList<int>& rows, brix::ShopUnit&, QString* message) override
    {
        checked = rows;
        // Inside the unit: what the check sees is what the delete would remove.
        if (!rt::sqlca().inUnitOfWork())
            return false;
        // One ticked row passes. Rows {1, 2} give size 2, so the message is set and the check
        // refuses.
        if (rows.size() > 1) {
            *message = QStringLiteral("收货仓库库存不足！");
            return false;
        }
        return true;
    }
    // Receives a grid row number counted from 1, not a key; the key is read from the row's iid
    // column.
    bool deleteDocument(int row, QString*) override
    {
        ++deleted;
        // The key is bound, not written into the text. A return of 0 from execute counts as
        // success.
        return rt::sqlca().execute(QStringLiteral("DELETE FROM T_Bill WHERE IID = ?"),
                                   {dw_bill->getItem(row, QStringLiteral("iid"))})
            == 0;
    }
};

} // namespace

// The document-list base through its reference instance, the delivery-note
// list: the statement, the periods and the own-records rule, the row kept,
// the grid's sorting, Enter and navigation, the spare columns.
class TestDocumentList : public QObject {
    Q_OBJECT
    listtest::Fixture fx;

    // Today is Friday 2017-12-08 (the fixture's clock); its week began on
    // Monday 2017-12-04.
    void seedPeriods()
    {
        // Each note sits at a border. Note 4 has month 12 but year 2016, so a month filter must
        // compare the year as well. Note 6 is the Sunday before the current week, note 3 the last
        // day of the previous month, and note 5 lies one day after today.
        const QList<Note> notes{
            {1, 2017, 12, "2017-12-08", "管理员"}, {2, 2017, 12, "2017-12-04", "张三"},
            {3, 2017, 11, "2017-11-30", "张三"},   {4, 2016, 12, "2016-12-01", "李四"},
            {5, 2017, 12, "2017-12-09", "O'Neil"}, {6, 2017, 12, "2017-12-03", "张三"},
        };
        // A failed QVERIFY leaves this function only: the test is marked as failed, but the
        // calling slot goes on.
        for (const Note& n : notes)
            QVERIFY(listtest::insertNote(n));
    }

    // Any text other than the four compared here gives the today button, so a misspelt period in a
    // data row would silently test today.
    rt::RadioButton* radio(const QString& period) const
    {
        if (period == "all")
            return fx.list->rb_all;
        if (period == "year")
            return fx.list->rb_year;
        if (period == "month")
            return fx.list->rb_month;
        if (period == "week")
            return fx.list->rb_week;
        return fx.list->rb_today;
    }

private slots:
    // Qt Test runs this before every data row too, so notes inserted for one row are not expected
    // in the next.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void statementBindsEveryValue()
    {
        bizcore::ListStatement s(QStringLiteral("SELECT IID FROM T_Bill"));
        QCOMPARE(s.sql(), QStringLiteral("SELECT IID FROM T_Bill"));
        // The quote in O'Neil reaches the parameter list and not the SQL text. contains adds a
        // percent sign at both ends and leaves the inner one alone: 1%3 becomes %1%3%.
        s.equals(QStringLiteral("RcdMan"), rt::Value(QStringLiteral("O'Neil"))).contains("Tel", "1%3");
        QCOMPARE(s.sql(), QStringLiteral("SELECT IID FROM T_Bill WHERE (RcdMan = ?) AND (Tel LIKE ?)"));
        QCOMPARE(s.params().size(), 2);
        QCOMPARE(s.params().at(1).toString(), QStringLiteral("%1%3%"));
        bizcore::ListStatement t(QStringLiteral("SELECT 1"));
        // Each condition gets its own parentheses, without which the OR would take in the
        // conditions joined after it. Adding a whole statement copies its conditions and its
        // values in the same order: 2 + 2 gives 4 parameters.
        t.where(QStringLiteral("A = ? OR B = ?"), {1, 2}).where(s);
        QCOMPARE(t.condition(), QStringLiteral("(A = ? OR B = ?) AND (RcdMan = ?) AND (Tel LIKE ?)"));
        QCOMPARE(t.params().size(), 4);
    }

    // Conditions go before the list's own order, which stays.
    void conditionsKeepTheOrder_data()
    {
        // Each row gives a SELECT and the text expected once one condition is added. The strings
        // are compared and not executed, so they need not be valid SQL.
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no order") << "SELECT IID FROM T_Bill"
                                  << "SELECT IID FROM T_Bill WHERE (A = ?)";
        QTest::newRow("order") << "SELECT IID FROM T_Bill ORDER BY t_bill.iid"
                               << "SELECT IID FROM T_Bill WHERE (A = ?) ORDER BY t_bill.iid";
        // An ORDER BY inside parentheses belongs to the subquery. Putting the WHERE in front of it
        // would break the inner SELECT, so the condition goes to the end.
        QTest::newRow("order in a subquery")
            << "SELECT (SELECT 1 FROM T ORDER BY x LIMIT 1) AS o FROM T_Bill"
            << "SELECT (SELECT 1 FROM T ORDER BY x LIMIT 1) AS o FROM T_Bill WHERE (A = ?)";
        // The first match stands in a quoted literal and must be skipped; the later, lower-case
        // one is the real order.
        QTest::newRow("words in a literal") << "SELECT 'order by' AS o FROM T_Bill order by o"
                                            << "SELECT 'order by' AS o FROM T_Bill WHERE (A = ?) order by o";
        // Any run of white space may separate the two words, and the order clause is carried over
        // character for character.
        QTest::newRow("blanks and a line break between") << "SELECT IID FROM T_Bill Order \n  By IID"
                                                         << "SELECT IID FROM T_Bill WHERE (A = ?) Order \n  By IID";
        QTest::newRow("inside other words") << "SELECT border, orderby, reorder_by FROM T_Bill"
                                            << "SELECT border, orderby, reorder_by FROM T_Bill WHERE (A = ?)";
        // BYX is not the word BY, so no order is recognised and the condition is appended at the
        // end.
        QTest::newRow("a word after by") << "SELECT IID FROM T_Bill ORDER BYX"
                                         << "SELECT IID FROM T_Bill ORDER BYX WHERE (A = ?)";
    }
    void conditionsKeepTheOrder()
    {
        QFETCH(QString, select);
        QFETCH(QString, expected);
        bizcore::ListStatement s(select);
        s.where(QStringLiteral("A = ?"), {1});
        QCOMPARE(s.sql(), expected);
    }

    // A column name cannot be bound as a parameter the way a value can, so it has to match a real
    // column of the table before it may enter a statement. Letter case does not matter; an
    // expression, a quote or an empty name is refused.
    void tableColumnsOnly_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a column") << "Tel" << true;
        QTest::newRow("other case") << "rem3" << true;
        QTest::newRow("not in the table") << "NoSuch" << false;
        QTest::newRow("an expression") << "Tel OR 1=1" << false;
        QTest::newRow("a quote") << "Tel'" << false;
        QTest::newRow("empty") << "" << false;
    }
    void tableColumnsOnly()
    {
        QFETCH(QString, column);
        QFETCH(bool, accepted);
        QCOMPARE(bizcore::isTableColumn(QStringLiteral("T_Bill"), column), accepted);
    }

    void weekStartsOnMonday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        // All seven days must lead back to the same Monday; for d = 6, Sunday 2017-12-10 still
        // gives 2017-12-04.
        for (int d = 0; d < 7; ++d) // Monday 2017-12-04 to Sunday 2017-12-10
            QTest::addRow("%s", qPrintable(QDate(2017, 12, 4).addDays(d).toString("ddd")))
                << QDate(2017, 12, 4).addDays(d) << QDate(2017, 12, 4);
        QTest::newRow("next Monday") << QDate(2017, 12, 11) << QDate(2017, 12, 11);
        // 1 January 2017 is a Sunday, so its week began six days earlier, in the previous year.
        QTest::newRow("across a year") << QDate(2017, 1, 1) << QDate(2016, 12, 26);
    }
    void weekStartsOnMonday()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QCOMPARE(bizcore::weekStart(today), start);
    }

    void refreshByPeriodAndUser_data()
    {
        // keys are the notes expected from seedPeriods. allRight says whether right 100102 is
        // granted to the login first; admin sees everybody's notes without it.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allRight");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("admin, all") << "admin"
                                    << "管理员" << false << "all" << QList<int>{1, 2, 3, 4, 5, 6};
        // Only note 4, from 2016, drops out.
        QTest::newRow("admin, year") << "admin"
                                     << "管理员" << false << "year" << QList<int>{1, 2, 3, 5, 6};
        // Note 3 from November drops out as well, while note 6 of 3 December stays.
        QTest::newRow("admin, month") << "admin"
                                      << "管理员" << false << "month" << QList<int>{1, 2, 5, 6};
        QTest::newRow("admin, week: from Monday, later dates too")
            << "admin"
            << "管理员" << false << "week" << QList<int>{1, 2, 5};
        // The periods have no upper end, so note 5, dated tomorrow, is shown under today.
        QTest::newRow("admin, today and later") << "admin"
                                                << "管理员" << false << "today" << QList<int>{1, 5};
        QTest::newRow("right 100102, all") << "u2"
                                           << "王五" << true << "all" << QList<int>{1, 2, 3, 4, 5, 6};
        // Ownership is compared with the user's name and not with the login: the notes carry 张三,
        // while the login is u1.
        QTest::newRow("own notes, all") << "u1"
                                        << "张三" << false << "all" << QList<int>{2, 3, 6};
        QTest::newRow("own notes, month") << "u1"
                                          << "张三" << false << "month" << QList<int>{2, 6};
        QTest::newRow("own notes, week") << "u1"
                                         << "张三" << false << "week" << QList<int>{2};
        QTest::newRow("a quote in the name") << "u3"
                                             << "O'Neil" << false << "all" << QList<int>{5};
        // Pasted into the SQL text, this name would make the condition true for every note. Bound
        // as a value it is an ordinary name that nobody has, so the list is empty.
        QTest::newRow("a name that matches none") << "u4"
                                                  << "' OR '1'='1" << false << "all" << QList<int>{};
    }
    void refreshByPeriodAndUser()
    {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(bool, allRight);
        QFETCH(QString, period);
        QFETCH(QList<int>, keys);
        seedPeriods();
        if (allRight)
            QVERIFY(listtest::grant(login, "100102"));
        listtest::loginAs(login, name);
        QVERIFY(fx.openList());
        // is_sql holds the bare SELECT. A refresh must add its conditions to a copy, because
        // conditions stored here would pile up from one period to the next.
        const QString kept = fx.list->is_sql;
        QVERIFY(!kept.contains("WHERE", Qt::CaseInsensitive));
        radio(period)->click(); // the click refreshes
        QCOMPARE(fx.keys(), keys);
        QCOMPARE(fx.list->is_sql, kept);
    }

    // Forty days after 8 December 2017 is 17 January 2018, a month without seeded notes. Getting
    // the December keys therefore shows that the month was not taken from the clock at opening.
    void opensOnTheWorkingMonth()
    {
        seedPeriods();
        // The computer's date has moved on since the login: the month stays.
        rt::advanceClock(40 * 24 * 3600);
        QVERIFY(fx.openList());
        QVERIFY(fx.list->rb_month->isChecked());
        QCOMPARE(fx.keys(), (QList<int>{1, 2, 5, 6}));
        QCOMPARE(fx.list->dw_bill->getItemString(1, "checkit"), QStringLiteral("0"));
    }

    void currentRowKeptByPosition()
    {
        seedPeriods();
        QVERIFY(fx.openList());
        fx.list->rb_all->click();
        rt::DataWindow* dw = fx.list->dw_bill;
        // All six notes are listed here, so row 5 exists both before and after the refresh.
        dw->setRow(5);
        fx.list->ue_refresh();
        QCOMPARE(dw->getRow(), 5);
        QVERIFY(dw->isSelected(5));
        // getSelectedRow gives the first highlighted row after the one passed, or 0 if there is
        // none. Asking from 0 and then from 5 proves that row 5 alone is highlighted.
        QCOMPARE(dw->getSelectedRow(0), 5);
        QCOMPARE(dw->getSelectedRow(5), 0);
        fx.list->rb_today->click(); // two rows: no row 5 to keep
        QCOMPARE(dw->rowCount(), 2);
        // Which of the remaining rows becomes current is left open; it just must not lie beyond
        // the end.
        QVERIFY(dw->getRow() <= 2);
    }

    void statusesShownTranslatedButStoredInTheGrid()
    {
        QVERIFY(run("INSERT INTO T_Sys_Lang (IID, Cn, Ft, En) VALUES (99001, '已审核', '已審核', 'Approved')"));
        QVERIFY(listtest::insertNote({1, 2017, 12, "2017-12-08", "管理员", "已审核"}));
        // The language is switched before the table is loaded and the list opened, because the
        // display texts are checked straight after opening.
        gv_lang = QStringLiteral("3");
        startup::loadLanguageTable();
        QVERIFY(fx.openList());
        rt::DataWindow* dw = fx.list->dw_bill;
        QCOMPARE(dw->getItemString(1, "ischeck"), QStringLiteral("已审核"));
        // An entry of the column's value list is the display text, a tab, the stored value and a
        // slash. The user reads Approved while the row keeps 已审核, which is what conditions on the
        // database compare with.
        QVERIFY(dw->describe("ischeck.values").contains(QStringLiteral("Approved\t已审核/")));
        // The language is a global that outlives the list, so it is put back.
        gv_lang = QStringLiteral("1");
    }

    void headerSortsAscendingThenDescending()
    {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(listtest::insertNote({i, 2017, 12, "2017-12-0" + QString::number(i), "管理员"}));
        // By key the names read b, c, a. Neither that order nor its reverse equals abc or cba, so
        // a click that sorted nothing could not pass.
        QVERIFY(run("UPDATE T_Bill SET CustName = 'b' WHERE IID = 1; UPDATE T_Bill SET CustName = 'c' WHERE IID = 2; "
                    "UPDATE T_Bill SET CustName = 'a' WHERE IID = 3"));
        QVERIFY(fx.openList());
        rt::DataWindow* dw = fx.list->dw_bill;
        auto order = [dw] {
            QString s;
            for (int r = 1; r <= dw->rowCount(); ++r)
                s += dw->getItemString(r, "custname");
            return s;
        };
        // The third argument is the row clicked, 0 for a header, and the last is the name of the
        // object under the pointer. A header is named after its column with _t added.
        auto click = [dw](const QString& object) { dw->triggerEvent("clicked", {0, 0, 0, object}); };
        dw->setRow(2);
        const int currentBefore = dw->getRow();
        click("custname_t");
        QCOMPARE(order(), QStringLiteral("abc"));
        // A header click makes no other row current; the current one stays the
        // only highlighted row.
        QCOMPARE(dw->getRow(), currentBefore);
        QCOMPARE(dw->getSelectedRow(0), currentBefore);
        QCOMPARE(dw->getSelectedRow(currentBefore), 0);
        click("custname_t");
        QCOMPARE(order(), QStringLiteral("cba"));
        click("custname_t");
        QCOMPARE(order(), QStringLiteral("abc"));
        // Sorting by another column changes the remembered one. Without this step the next click
        // on custname would give cba, as the last result was ascending.
        click("billmoney_t");
        click("custname_t"); // the last sorted column was another: ascending again
        QCOMPARE(order(), QStringLiteral("abc"));
        // The name without _t is remembered in is_precol even though no such column exists, and
        // the rows keep their order.
        click("c_getrow_t"); // no column of that name: nothing sorts
        QCOMPARE(fx.list->is_precol, QStringLiteral("c_getrow"));
        QCOMPARE(order(), QStringLiteral("abc"));
        // A click on a row makes it the only highlighted one.
        dw->triggerEvent("clicked", {0, 0, 3, QStringLiteral("custname")});
        QCOMPARE(dw->getRow(), 3);
        QCOMPARE(dw->getSelectedRow(0), 3);
        QCOMPARE(dw->getSelectedRow(3), 0);
    }

    void enterMovesOnAndAppendsAfterTheLastRemark()
    {
        for (int i = 1; i <= 2; ++i)
            QVERIFY(listtest::insertNote({i, 2017, 12, "2017-12-08", "管理员"}));
        QVERIFY(fx.openList());
        rt::DataWindow* dw = fx.list->dw_bill;
        // A widget has to be visible to take the keyboard focus, so the list is shown before
        // setFocus.
        fx.list->show();
        dw->setFocus();
        dw->setRow(1);
        dw->setColumn("checkit");
        // Fires the Enter event directly instead of sending a key press; the checks expect 1 from
        // it after a move.
        auto enter = [dw] { return dw->triggerEvent("ue_keyenter").toLong(); };
        QCOMPARE(enter(), 1);
        QCOMPARE(dw->getColumnName(), QStringLiteral("rem"));
        QCOMPARE(enter(), 1);
        QCOMPARE(dw->getRow(), 2);
        QCOMPARE(dw->getColumnName(), QStringLiteral("checkit"));
        // Moves from checkit to rem in row 2, which is the last row, so no row is added yet.
        enter();
        QCOMPARE(dw->rowCount(), 2);
        enter(); // the remark of the last row: one empty row more, and into it
        QCOMPARE(dw->rowCount(), 3);
        QCOMPARE(dw->getRow(), 3);
        QCOMPARE(dw->getColumnName(), QStringLiteral("checkit"));
        // The appended row exists in the grid alone; nothing is written to the table by pressing
        // Enter.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"2"});
    }

    void navigation_data()
    {
        // flag is the argument of fu_seek: 1 first, 2 previous, 3 next, 4 last. At either end the
        // row stays where it is, as it does for any other flag.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("expected");
        QTest::newRow("previous of 5") << 9 << 5 << 2 << 4;
        QTest::newRow("next of 5") << 9 << 5 << 3 << 6;
        QTest::newRow("first") << 9 << 5 << 1 << 1;
        QTest::newRow("last") << 9 << 5 << 4 << 9;
        QTest::newRow("previous of the first") << 9 << 1 << 2 << 1;
        QTest::newRow("next of the last") << 9 << 9 << 3 << 9;
        QTest::newRow("another flag") << 9 << 5 << 5 << 5;
        QTest::newRow("one row") << 1 << 1 << 3 << 1;
        QTest::newRow("empty list") << 0 << 0 << 4 << 0;
    }
    void navigation()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, flag);
        QFETCH(int, expected);
        for (int i = 1; i <= count; ++i)
            QVERIFY(listtest::insertNote({i, 2017, 12, "2017-12-08", "管理员"}));
        QVERIFY(fx.openList());
        // An empty list has no row to make current, so 0 means leaving it as opened.
        if (current > 0)
            fx.list->dw_bill->setRow(current);
        // The result is 1 even when the row does not change or the list is empty, so it cannot be
        // used to detect a move.
        QCOMPARE(fx.list->fu_seek(flag), 1);
        QCOMPARE(fx.list->dw_bill->getRow(), expected);
        if (expected > 0)
            QCOMPARE(fx.list->dw_bill->getSelectedRow(0), expected);
    }

    void spareColumnsFromTheSettings()
    {
        // Rem3 shown with its caption; Rem4 has no length; the first OrderNO
        // row decides; the lines' Rem1 (flag 2) does nothing.
        QVERIFY(run("DELETE FROM T_Bill_Col WHERE TableFlag = '1' AND (ColName LIKE 'Rem%' OR ColName = 'OrderNO');"
                    "INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, TableFlag, SortID) VALUES "
                    "(9001, 'Rem3', '车牌', 1, '1', 1), (9002, 'Rem4', '司机', 0, '1', 2), "
                    "(9003, 'OrderNO', '订单', 500, '1', 3), (9004, 'OrderNO', '第二', 0, '1', 4), "
                    "(9005, 'Rem1', '线', 100, '2', 5), (9006, 'Rem5', '', 1, '1', 6)"));
        // The settings are changed before the opening, which applies them to the grid.
        QVERIFY(fx.openList());
        rt::DataWindow* dw = fx.list->dw_bill;
        QCOMPARE(dw->describe("rem3.visible"), QStringLiteral("1"));
        QCOMPARE(dw->describe("rem3_t.text"), QStringLiteral("车牌"));
        QCOMPARE(dw->describe("rem3_t.visible"), QStringLiteral("1"));
        // A length of 0 hides the column, and its caption 司机 is not applied: the header keeps the
        // text Rem4.
        QCOMPARE(dw->describe("rem4.visible"), QStringLiteral("0"));
        QCOMPARE(dw->describe("rem4_t.text"), QStringLiteral("Rem4"));
        QCOMPARE(dw->describe("orderno_t.text"), QStringLiteral("订单"));
        // The head's own Rem1 setting was deleted above, so only the row with flag 2 is left, and
        // that must not show the column.
        QCOMPARE(dw->describe("rem1.visible"), QStringLiteral("0"));
        QCOMPARE(dw->describe("rem5.visible"), QStringLiteral("1"));
        // An empty caption is applied as it is, without falling back to the column name.
        QCOMPARE(dw->describe("rem5_t.text"), QString());
        QCOMPARE(fx.list->fu_setcol(), 1);
    }

    void quantityFormatOfTheLines()
    {
        // The lines' own "Amount" row holds the format, not another kind's.
        QVERIFY(run("UPDATE T_Bill_Col SET ShowFormat = '0.000' WHERE ColName = 'Amount' AND TableFlag = '2';"
                    "UPDATE T_Bill_Col SET ShowFormat = '#' WHERE ColName = 'Amount' AND TableFlag <> '2'"));
        QVERIFY(fx.openList());
        // Every other Amount row was set to #, so reading the wrong one would show up here.
        QCOMPARE(fx.list->dw_bill->describe("billnum.format"), QStringLiteral("0.000"));
        QCOMPARE(fx.list->dw_bill->describe("s_billnum.format"), QStringLiteral("0.000"));
    }

    void findConditionReplacesThePeriodUntilTheNextRefresh()
    {
        seedPeriods();
        // Both numbers match the pattern %13%8%, so the phone condition alone would find notes 3
        // and 4.
        QVERIFY(run("UPDATE T_Bill SET Tel = '13%8' WHERE IID = 3; UPDATE T_Bill SET Tel = '1388' WHERE IID = 4"));
        listtest::loginAs("u1", "张三");
        QVERIFY(fx.openList());
        bizcore::ListFind find;
        find.cancelled = false;
        find.condition.contains("T_Bill.Tel", "13%8"); // the typed % stays a wildcard
        // A finished piece of SQL, taken as one further condition. Note 3 of 30 November fits it;
        // note 4 lies outside by date as well as by maker.
        find.dateFilter = " SendDate >= '2017-11-01 00:00:00' AND SendDate <= '2017-11-30 23:59:59'";
        fx.list->applyFind(find);
        QCOMPARE(fx.keys(), QList<int>{3}); // 4 is not his
        QCOMPARE(fx.list->dw_bill->getRow(), 1);
        // The refresh forgets the find and returns to the checked period, the month: of 张三's
        // notes, 2 and 6.
        fx.list->ue_refresh();
        QCOMPARE(fx.keys(), (QList<int>{2, 6}));
    }

    // The date-range row: the working month's first day to today, pb_find
    // refreshes by what the pickers hold; the delete's check sees every
    // ticked row inside the unit before anything goes.
    void dateRangeAndDeleteCheck()
    {
        seedPeriods();
        // Admin sees everyone's notes, so the dates alone decide what this list shows.
        gs_userid = QStringLiteral("admin");
        RangeList list;
        list.open();
        QVERIFY(list.dp_start && list.dp_end && list.st_2 && list.pb_find);
        QVERIFY(!list.rb_all);
        QCOMPARE(list.dp_start->value().toDateTime().date(), QDate(2017, 12, 1));
        QCOMPARE(list.dp_end->value().toDateTime().date(), QDate(2017, 12, 8));
        // Sorted, because the order of the grid is not what is being compared.
        auto keys = [&] {
            QList<int> out;
            for (int r = 1; r <= list.dw_bill->rowCount(); ++r)
                out << int(list.dw_bill->getItem(r, QStringLiteral("iid")).toLong());
            std::sort(out.begin(), out.end());
            return out;
        };
        // Unlike the radio periods, the range has an upper end: note 5 of 9 December is missing.
        QCOMPARE(keys(), (QList<int>{1, 2, 6}));
        // Both ends are included: 30 November brings in note 3 and 9 December note 5, while note 4
        // from 2016 stays out.
        list.dp_start->setValue(QDateTime(QDate(2017, 11, 30), QTime(0, 0)));
        list.dp_end->setValue(QDateTime(QDate(2017, 12, 9), QTime(0, 0)));
        list.pb_find->click();
        QCOMPARE(keys(), (QList<int>{1, 2, 3, 5, 6}));

        // The answer is queued before ue_del, which asks its question while it runs.
        fx.dialogs->messages().answer(1); // yes, delete
        for (int r = 1; r <= 2; ++r)
            list.dw_bill->setItem(r, QStringLiteral("checkit"), QStringLiteral("1"));
        list.ue_del();
        // Both rows reached the check in one call. It refused them, so no delete was tried and all
        // six notes remain.
        QCOMPARE(list.checked, (QList<int>{1, 2}));
        QCOMPARE(list.deleted, 0);
        QVERIFY(fx.dialogs->messages().texts().contains(QStringLiteral("收货仓库库存不足！")));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"6"});
    }

    void resizeKeepsTheGridInside()
    {
        QVERIFY(fx.openList());
        fx.list->showNormal();
        fx.list->resizeUnits(3000, 2000);
        // Lets the pending resize events run first, so that the layout called by hand next works
        // with the new window size.
        QApplication::processEvents();
        fx.list->resize(0, 0, 0);
        // Units go through whole pixels: a few units either way. The height
        // counts the design's top strip the client hides under the toolbar.
        const QWidget* grid = fx.list->dw_bill;
        QVERIFY(qAbs(rt::geometryUnits(grid).width() - 2900) <= 6);
        // The grid reaches down to a margin above the client's foot.
        QVERIFY(qAbs(rt::geometryUnits(grid).height() - (fx.list->clientHeightUnits() - 356 - 16)) <= 6);
        QVERIFY(fx.list->heightUnits() >= 2000);
        // Compares in pixels, in the window's own coordinates, that the grid's lower edge is not
        // cut off.
        QVERIFY(grid->mapTo(fx.list, QPoint(0, grid->height())).y() <= fx.list->height());
        fx.list->resizeUnits(60, 400); // lower than the grid's top and margin, its strip counted
        QApplication::processEvents();
        fx.list->resize(0, 0, 0);
        // With no room left the height must stop at exactly 0 instead of going negative, so no
        // tolerance applies.
        QCOMPARE(rt::geometryUnits(fx.list->dw_bill).height(), 0);
    }
};

// Supplies main with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDocumentList)
#include "test_document_list.moc"
