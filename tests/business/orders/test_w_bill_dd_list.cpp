// The sales-order list driven through its events: the period, the delivered
// orders and the own-orders rule; deleting and completing the ticked orders,
// each in one unit of work.

#include "business/delivery/w_bill_find.h"
#include "business/orders/w_bill_dd_list.h"
#include "client/globals.h"
#include "client/startup.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/orders/order_fixture.h"
#include "tests/support/database.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using ordertest::rows;
using ordertest::run;

namespace {

// An order of key iid: its working month, delivery date, status and recorder.
struct Stored {
    // Must equal the key the fixture's save hands out, which seed() checks, so the rows of kOrders
    // stay in ascending order from 1 without gaps.
    int iid;
    // Written to NYear and NMonth, apart from the delivery date, and the two may disagree: order 4
    // belongs to February 2026 but is delivered on 30 April. The year and month periods go by
    // these columns, the week and today periods by the delivery date.
    int year, month;
    QDate send;
    const char* status; // nullptr: not delivered
    // Compared with the logged-in name by the own-orders rule. The quote in order 6's name has to
    // survive both the seeding statement and the list's own filter.
    const char* rcdman;
};

// Fixed clock: Friday 2026-03-20; its week starts on Monday 2026-03-16.
const Stored kOrders[] = {
    {1, 2026, 3, QDate(2026, 3, 2), nullptr, "管理员"},
    {2, 2026, 3, QDate(2026, 3, 17), nullptr, "张三"},
    {3, 2026, 3, QDate(2026, 3, 20), "已开单", "张三"},
    {4, 2026, 2, QDate(2026, 4, 30), nullptr, "张三"}, // a later delivery date
    {5, 2025, 12, QDate(2025, 12, 5), nullptr, "李四"},
    {6, 2026, 1, QDate(2026, 3, 19), nullptr, "O'Brien"},
};

} // namespace

// Drives the list window by its events against six seeded orders. Each test gets a new fixture,
// the seeded rows and an open list from init(); it then ticks rows, queues the answers to message
// boxes, fires an event and compares the listed keys, the messages shown and the stored rows. An
// answer must be queued before the event that asks for it, because the event runs through to its
// end in one call.
class TestOrderList : public QObject {
    Q_OBJECT

    ordertest::Fixture fx;
    // Set by openList() and given up through rt::close(), not deleted here. Tests that reopen the
    // window replace the pointer, so no copy of it should be kept across a reopening.
    w_bill_dd_list* list = nullptr;

    // Saves each order through the fixture, so head and line come from a regular save, and then
    // overwrites by SQL just the columns the list filters on.
    void seed()
    {
        for (const Stored& o : kOrders) {
            auto ls = ordertest::lines({{QStringLiteral("P1"), QStringLiteral("苹果"), "2", "3"}});
            const auto saved = fx.save(ordertest::head(QStringLiteral("C1"), QStringLiteral("甲")), *ls);
            QVERIFY2(saved.ok, qPrintable(saved.message));
            QCOMPARE(saved.iid, qint64(o.iid));
            // A missing status goes in as bare NULL, since a quoted 'NULL' would be text and the
            // order would count as delivered; a quote in the recorder is doubled. Order 2 gives
            // NYear = 2026, NMonth = 3, SendDate = '2026-03-17 00:00:00', BillStatus = NULL, and
            // order 6 gives RcdMan = 'O''Brien'.
            QVERIFY(run(
                QStringLiteral("UPDATE T_Bill_Dd SET NYear = %1, NMonth = %2, SendDate = '%3 00:00:00', "
                               "BillStatus = %4, RcdMan = '%5' WHERE IID = %6")
                    .arg(o.year)
                    .arg(o.month)
                    .arg(o.send.toString(Qt::ISODate))
                    .arg(o.status ? QStringLiteral("'%1'").arg(QString::fromUtf8(o.status)) : QStringLiteral("NULL"))
                    .arg(QString::fromUtf8(o.rcdman).replace(u'\'', QStringLiteral("''")))
                    .arg(o.iid)));
        }
        // Without this commit a later rollback on the same connection, as after a refused delete,
        // would take the seeded orders with it.
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void openList()
    {
        // The window is opened by its class name; the cast gives null when something else comes
        // back, which the check below reports.
        list = rt::open(QStringLiteral("w_bill_dd_list")).as<w_bill_dd_list>();
        QVERIFY(list);
        // Runs the events still queued from the opening before a test looks at the rows.
        QApplication::processEvents();
    }
    // Rows count from 1. The keys are sorted, so the tests compare which orders are listed and not
    // the order they are shown in.
    QList<int> keys() const
    {
        QList<int> out;
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            out << int(list->dw_bill->getItem(r, QStringLiteral("iid")).toLong());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sets the tick column of the row with this key. A key that is not listed changes nothing and
    // raises no error, so a test must first bring the order into view, as deleteThreeTicked() does
    // for orders 3 and 5.
    void tick(int iid) const
    {
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            if (list->dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid)
                list->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
    }
    QStringList messages() const { return fx.dialogs->messages().texts(); }

private slots:
    // The orders must be stored before the window opens, because opensOnTheMonthsUndelivered()
    // reads the rows without asking for a refresh.
    void init()
    {
        QVERIFY(fx.setUp());
        seed();
        openList();
    }
    void cleanup()
    {
        // Closes the window only while it is still a live one, and does so before the fixture
        // under it is torn down.
        if (list && rt::WindowRef(list).isValid())
            rt::close(list);
        list = nullptr;
        // Lets whatever the closing has queued run while the fixture still stands.
        QApplication::processEvents();
        fx.tearDown();
    }

    // Looks at the list just as it opened. Orders 1, 2 and 3 belong to March 2026, and 3 is
    // missing because it carries a status and the tick box is off.
    void opensOnTheMonthsUndelivered()
    {
        QCOMPARE(list->title(), QStringLiteral("订单管理"));
        QVERIFY(list->rb_month->isChecked());
        QVERIFY(!list->cbx_all->checked());
        QCOMPARE(keys(), (QList<int>{1, 2}));
    }

    // The expected keys follow from kOrders: the period picks by working month or delivery date,
    // the tick box lets order 3 in, and the login may narrow the result to one recorder.
    void refresh_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("login"); // "admin", "boss" (100102), "zs" (own: 张三), "ob" (own: O'Brien)
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("all") << "all" << false << "admin" << QList<int>{1, 2, 4, 5, 6};
        QTest::newRow("all, delivered too") << "all" << true << "admin" << QList<int>{1, 2, 3, 4, 5, 6};
        // Order 5 is of working year 2025 and drops out; order 3 is of 2026 but delivered.
        QTest::newRow("year") << "year" << false << "admin" << QList<int>{1, 2, 4, 6};
        QTest::newRow("month, delivered too") << "month" << true << "admin" << QList<int>{1, 2, 3};
        // The week has a start but no end: from Monday the 16th on come order 2 (17th), 6 (19th),
        // 3 (20th) and also 4 (30 April). Order 1, of the 2nd, is too early.
        QTest::newRow("week: from Monday, later ones too") << "week" << true << "admin" << QList<int>{2, 3, 4, 6};
        // The day itself counts, so order 3 of the 20th is in, while order 6 of the 19th is out.
        QTest::newRow("today and later") << "today" << true << "admin" << QList<int>{3, 4};
        QTest::newRow("100102 sees everyone's") << "all" << false << "boss" << QList<int>{1, 2, 4, 5, 6};
        QTest::newRow("own orders") << "all" << true << "zs" << QList<int>{2, 3, 4};
        // Recorder, period and tick box apply together: of the orders 2, 3 and 4 by 张三, the month
        // leaves 2 and 3, and the tick box being off removes 3.
        QTest::newRow("own, month") << "month" << false << "zs" << QList<int>{2};
        QTest::newRow("a quote in the name") << "all" << false << "ob" << QList<int>{6};
    }
    // Sets login, period and tick box on the window already open and refreshes it, so the rule has
    // to be applied at the refresh and not just at the opening.
    void refresh()
    {
        QFETCH(QString, period);
        QFETCH(bool, all);
        QFETCH(QString, login);
        QFETCH(QList<int>, expected);
        // The right is stored for every data row but belongs to the login boss alone, so the rows
        // for zs and ob still see the own-orders rule.
        QVERIFY(run(
            QStringLiteral("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES ('b1', 'boss', '100102')")));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QMap<QString, QString> names{{"admin", "管理员"}, {"boss", "老板"}, {"zs", "张三"}, {"ob", "O'Brien"}};
        // The login decides about the right, the name is what the recorder is compared with; both
        // have to be set for the rule to work.
        gs_userid = login;
        gs_username = names.value(login);
        // A period other than the four named here ends at rb_today.
        rt::RadioButton* rb = period == "all" ? list->rb_all
            : period == "year"                ? list->rb_year
            : period == "month"               ? list->rb_month
            : period == "week"                ? list->rb_week
                                              : list->rb_today;
        rb->setChecked(true);
        list->cbx_all->setChecked(all);
        // The controls were set from code, so the refresh is asked for outright instead of relying
        // on their click events.
        list->ue_refresh();
        QCOMPARE(keys(), expected);
    }

    // Uses real mouse clicks and no ue_refresh(): the tick box has to refresh the list by itself,
    // both when it is set and when it is cleared.
    void deliveredShownByTheTickBox()
    {
        // Clicked 5 pixels in from the left at half height, since a check box may ignore a click
        // on the empty part to the right of its caption.
        QTest::mouseClick(list->cbx_all, Qt::LeftButton, {}, QPoint(5, list->cbx_all->height() / 2));
        QCOMPARE(keys(), (QList<int>{1, 2, 3}));
        QTest::mouseClick(list->cbx_all, Qt::LeftButton, {}, QPoint(5, list->cbx_all->height() / 2));
        QCOMPARE(keys(), (QList<int>{1, 2}));
    }

    // The find takes the order dialog's delivery-date range, whatever the
    // period and the tick box; its captions stand as they are.
    void findByTheOrderQuery()
    {
        // With language 3 the column heading comes out in English in
        // orderNumberHeadingTranslated(), yet the dialog's caption is expected in Chinese below.
        gv_lang = QStringLiteral("3");
        QString status;
        bool accepted = false;
        // ue_find() does not return until the dialog is closed, so the answer has to come from a
        // timer started beforehand that fires inside the dialog's event loop.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<w_bill_find*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stopped before the dialog is accepted, so that a further tick cannot answer it a
            // second time.
            timer->stop();
            status = d->st_11->text();
            accepted = true;
            d->cb_ok_clicked();
        });
        timer->start();
        list->ue_find();
        // Stays false if the dialog never came up, which would otherwise show only as odd keys.
        QVERIFY(accepted);
        QCOMPARE(status, QStringLiteral("发货状态："));
        // The dialog's untouched range is 1 to 20 March. Order 3 is found although delivered and
        // order 6 although its working month is January; 4 (30 April) and 5 (5 December) lie
        // outside.
        QCOMPARE(keys(), (QList<int>{1, 2, 3, 6}));
        list->ue_refresh(); // back to the period view
        QCOMPARE(keys(), (QList<int>{1, 2}));
    }

    // Each row is one set of entries for the find: a status, the caption of a column, the text
    // typed for it and the two dates. An empty status or caption leaves that condition out.
    void findAnswers_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("expected");
        // Wide enough for all six delivery dates, from 5 December 2025 to 30 April 2026, so in
        // most rows the dates exclude nothing.
        const QDate jan(2025, 1, 1), dec(2026, 12, 31);
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << "" << jan << dec << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("status") << "已开单"
                                << ""
                                << "" << jan << dec << QList<int>{3};
        // The typed text is order 2's number itself. The quote must not end the SQL text, nor the
        // bar be read as the separator between the parts of the find's answer.
        QTest::newRow("a quote and a bar are text") << ""
                                                    << "订单号"
                                                    << "A'B|C" << jan << dec << QList<int>{2};
        // The text becomes a Like pattern, and 5%f fits 50%off: a 5, anything, then an f.
        QTest::newRow("% is a wildcard") << ""
                                         << "订单号"
                                         << "5%f" << jan << dec << QList<int>{4};
        // Put into the statement as it stands, this would make the condition true for each order;
        // taken as text it equals no status and finds nothing.
        QTest::newRow("a quoted status") << "x' OR 'a'='a"
                                         << ""
                                         << "" << jan << dec << QList<int>{};
        // Blanks are trimmed to nothing and the pattern becomes '%%', which fits even the empty
        // number of order 5 but not NULL, so 1, 3 and 6 are out.
        QTest::newRow("column with an empty value: any text, no NULL") << ""
                                                                       << "订单号"
                                                                       << "  " << jan << dec << QList<int>{2, 4, 5};
        // Both conditions must hold: order 3 has the status, but its number is NULL.
        QTest::newRow("status and column") << "已开单"
                                           << "订单号"
                                           << "" << jan << dec << QList<int>{};
        // Both ends count: order 2 is delivered on the 17th and order 6 on the 19th.
        QTest::newRow("date range") << ""
                                    << ""
                                    << "" << QDate(2026, 3, 17) << QDate(2026, 3, 19) << QList<int>{2, 6};
        // The two dates are not swapped; a reversed range simply finds nothing.
        QTest::newRow("end before start") << ""
                                          << ""
                                          << "" << dec << jan << QList<int>{};
    }
    // Builds the answer without showing the dialog and hands it straight to the list, so only the
    // condition and its use are at work here.
    void findAnswers()
    {
        QFETCH(QString, status);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, expected);
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Dd SET OrderNO = 'A''B|C' WHERE IID = 2")));
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Dd SET OrderNO = '50%off' WHERE IID = 4")));
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Dd SET OrderNO = '' WHERE IID = 5")));
        // NULL is written outright, because an empty number would also fit the pattern '%%' and
        // add orders to the row with the blank value.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Dd SET OrderNO = NULL WHERE IID NOT IN (2, 4, 5)")));
        QCOMPARE(rt::sqlca().commit(), 0);
        // Pairs the caption offered to the user with the database column behind it; the caption in
        // the data rows has to match this one.
        const QList<w_bill_find::Column> columns{{QStringLiteral("订单号"), QStringLiteral("OrderNO")}};
        list->applyFind(
            w_bill_find::buildResult(from, to, status, caption, typed, columns, QStringLiteral("T_Bill_Dd")));
        QCOMPARE(keys(), expected);
    }

    // The order-number heading takes its configured caption in the
    // interface language; unconfigured, its placeholder.
    void orderNumberHeadingTranslated()
    {
        // Leaves the row inserted next as the only configured column.
        QVERIFY(run(QStringLiteral("DELETE FROM T_Bill_Col")));
        // The heading is found in two steps: T_Bill_Col turns OrderNO into 订单号, and T_Sys_Lang
        // turns 订单号 into Order for language 3.
        QVERIFY(run(
            QStringLiteral("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, TableFlag, SortID) VALUES "
                           "(802, 'OrderNO', '订单号', 10, '5', 1);"
                           "INSERT INTO T_Sys_Lang (IID, Cn, Ft, En) VALUES (99002, '订单号', '訂單號', 'Order')")));
        QCOMPARE(rt::sqlca().commit(), 0);
        gv_lang = QStringLiteral("3");
        // Loaded after the new row is committed and before the window opens, so that the
        // translation is there when the heading is set.
        startup::loadLanguageTable();
        // The window from init() was opened before these rows existed, so it is opened anew for
        // each of the two headings.
        rt::close(list);
        openList();
        const QString configured = list->dw_bill->describe(QStringLiteral("orderno_t.text"));
        QVERIFY(run(QStringLiteral("DELETE FROM T_Bill_Col")));
        QCOMPARE(rt::sqlca().commit(), 0);
        rt::close(list);
        openList();
        const QString placeholder = list->dw_bill->describe(QStringLiteral("orderno_t.text"));
        // The language is put back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and would skip it.
        gv_lang = QStringLiteral("1");
        startup::loadLanguageTable();
        QCOMPARE(configured, QStringLiteral("Order"));
        QCOMPARE(placeholder, QStringLiteral("Orderno"));
    }

    // The dialog offers the order head's configured columns in their order,
    // starts on the working month up to today and answers its text form.
    void findDialogOffersTheOrderColumns()
    {
        QVERIFY(run(QStringLiteral("DELETE FROM T_Bill_Col")));
        // Three of the five rows are offered, by SortID: OrderNO (1), Rem2 (2) and Rem5 (4). Rem3
        // drops out for its length of 0 and Rem4 for its table flag '1'. Rem2 and Rem5 share a
        // caption, which must still appear twice.
        QVERIFY(run(QStringLiteral("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, TableFlag, SortID) VALUES "
                                   "(801, 'Rem2', '第二', 5, '5', 2), (802, 'OrderNO', '订单号', 10, '5', 1), "
                                   "(803, 'Rem3', '不用', 0, '5', 3), (804, 'Rem4', '送货单的', 8, '1', 0), "
                                   "(805, 'Rem5', '第二', 5, '5', 4)")));
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Dd SET Rem2 = 'x|y' WHERE IID = 2")));
        QCOMPARE(rt::sqlca().commit(), 0);
        QStringList offered;
        QDate from, to;
        QString range, text;
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<w_bill_find*>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer->stop();
            // Items count from 1, and the first is the empty choice, so 订单号 is item 2.
            for (int i = 1; i <= d->ddlb_tj->totalItems(); ++i)
                offered << d->ddlb_tj->text(i);
            // The dates the dialog starts with are read here, before the start date is overwritten
            // below.
            from = d->dp_senddate1->value().toDateTime().date();
            to = d->dp_senddate2->value().toDateTime().date();
            range = d->st_8->text();
            d->ddlb_tj->selectItem(3); // the first "第二": Rem2
            // The outer blanks are trimmed and the bar inside is kept, which makes the pattern
            // '%x|y%'.
            d->sle_value->setText(QStringLiteral(" x|y "));
            d->dp_senddate1->setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            d->cb_ok_clicked();
            // Read after the click that fills it and before ue_find() returns, as the dialog need
            // not exist any longer after that.
            text = d->is_where;
        });
        timer->start();
        list->ue_find();
        QCOMPARE(offered, (QStringList{"", "订单号", "第二", "第二"}));
        QCOMPARE(from, QDate(2026, 3, 1));
        QCOMPARE(to, QDate(2026, 3, 20));
        QCOMPARE(range, QStringLiteral("至"));
        // The condition opens with (0=0), so that what follows can be joined with AND, and a bar
        // ends this part of the answer.
        QVERIFY2(text.startsWith(QStringLiteral("(0=0) AND T_Bill_Dd.Rem2 Like '%x|y%'|")), qPrintable(text));
        QCOMPARE(keys(), QList<int>{2}); // the typed "|" split nothing
    }

    void deleteNoneTicked()
    {
        // Whole log rows are compared before and after, so it does not matter what the seeding and
        // opening have logged.
        const QStringList logs = rows("SELECT * FROM T_Sys_Log ORDER BY RowKey");
        // Nothing ticked: the question is about the current order; No keeps it.
        fx.dialogs->messages().answer(2);
        list->ue_del();
        QCOMPARE(messages(), QStringList{"您确定要删除当前订单吗？"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd"), QStringList{"6"});
        QCOMPARE(rows("SELECT * FROM T_Sys_Log ORDER BY RowKey"), logs);
    }

    // Nothing ticked and 是: the highlighted order the question named goes,
    // logged by its number, and the list is refreshed.
    void deleteNoneTickedYes()
    {
        QVERIFY(list->dw_bill->rowCount() > 1);
        // Takes the second row, so deleting the first one instead would be noticed.
        list->dw_bill->setRow(2);
        // Key and number are read now, since the refresh after the delete removes the row.
        const int iid = int(list->dw_bill->getItem(2, QStringLiteral("iid")).toLong());
        const QString number = list->dw_bill->getItemString(2, QStringLiteral("billno"));
        QList<int> left = keys();
        left.removeOne(iid);
        fx.dialogs->messages().answer(1);
        list->ue_del();
        QCOMPARE(messages(), (QStringList{"您确定要删除当前订单吗？", "订单删除成功！"}));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Dd WHERE IID = %1").arg(iid)), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd"), QStringList{"5"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '删除订单%'"),
                 QStringList{QStringLiteral("删除订单：") + number});
        QCOMPARE(keys(), left);
    }

    void deleteThreeTicked()
    {
        // Orders 3 and 5 are not in the opening view, and tick() passes over orders that are not
        // listed.
        list->rb_all->setChecked(true);
        list->cbx_all->setChecked(true);
        list->ue_refresh();
        // Read while the orders still exist and sorted by key, the order in which the log entries
        // are expected.
        const QStringList numbers = rows("SELECT BillNO FROM T_Bill_Dd WHERE IID IN (1, 3, 5) ORDER BY IID");
        for (int iid : {1, 3, 5}) // 3 was taken into a delivery note: deleted all the same
            tick(iid);
        // One answer is enough for three orders: the question comes once for the whole batch.
        fx.dialogs->messages().answer(1);
        list->ue_del();
        QCOMPARE(messages(), (QStringList{"您确定要删除当前订单吗？", "订单删除成功！"}));
        QCOMPARE(rows("SELECT IID FROM T_Bill_Dd ORDER BY IID"), (QStringList{"2", "4", "6"}));
        // Counts the lines that belong to a remaining order and the lines altogether; they are
        // equal only if no line of a deleted order is left behind.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDdDetail WHERE BillNO IN (SELECT BillNO FROM T_Bill_Dd)"),
                 rows("SELECT COUNT(*) FROM T_BillDdDetail"));
        QStringList logged;
        for (const QString& n : numbers)
            logged << QStringLiteral("删除订单：") + n;
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '删除订单%' ORDER BY RowKey"), logged);
        QCOMPARE(keys(), (QList<int>{2, 4, 6})); // refreshed
    }

    void deleteFailureAtTheSecondKeepsAll()
    {
        list->rb_all->setChecked(true);
        list->ue_refresh();
        const QStringList heads = rows("SELECT * FROM T_Bill_Dd ORDER BY IID");
        const QStringList details = rows("SELECT * FROM T_BillDdDetail ORDER BY IID");
        const QStringList logs = rows("SELECT * FROM T_Sys_Log ORDER BY RowKey");
        // The trigger refuses order 2, the middle one of the three ticked, so by ascending or
        // descending key another delete has already gone through and has to be taken back.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE DELETE ON T_Bill_Dd WHEN OLD.IID = 2",
                                           "refused"));
        // Commits the trigger, which the rollback of the failed delete would otherwise remove
        // along with the rest.
        QCOMPARE(rt::sqlca().commit(), 0);
        for (int iid : {1, 2, 4})
            tick(iid);
        fx.dialogs->messages().answer(1);
        list->ue_del();
        QCOMPARE(messages().size(), 2);
        QVERIFY2(messages().at(1).contains(QStringLiteral("删除订单失败")), qPrintable(messages().at(1)));
        // Heads, lines and log are compared as whole rows: what was done for the order before the
        // refused one must be undone as well.
        QCOMPARE(rows("SELECT * FROM T_Bill_Dd ORDER BY IID"), heads);
        QCOMPARE(rows("SELECT * FROM T_BillDdDetail ORDER BY IID"), details);
        QCOMPARE(rows("SELECT * FROM T_Sys_Log ORDER BY RowKey"), logs);
        QCOMPARE(keys(), (QList<int>{1, 2, 4, 5, 6})); // not refreshed: the ticks stay
    }

    void completeTicked_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("complete");
        // Completing has no fallback to the current order, unlike deleting: with nothing ticked
        // only the hint appears, and the queued answer is not used.
        QTest::newRow("none ticked") << QList<int>{} << 1 << QStringList{"请先选择一张单据！"} << QStringList{};
        QTest::newRow("answer No") << QList<int>{1} << 2 << QStringList{"您确定要将这些订单标记为已完成吗？"}
                                   << QStringList{};
        QTest::newRow("two") << QList<int>{1, 2} << 1
                             << QStringList{"您确定要将这些订单标记为已完成吗？", "订单已标记为完成！"}
                             << QStringList{"1", "2"};
    }
    // The messages show how far the event went, and the rows with IsOK = 1 show what it stored.
    void completeTicked()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, complete);
        const QStringList logs = rows("SELECT * FROM T_Sys_Log ORDER BY RowKey");
        for (int iid : ticked)
            tick(iid);
        fx.dialogs->messages().answer(answer);
        list->ue_ok();
        QCOMPARE(messages(), shown);
        QCOMPARE(rows("SELECT IID FROM T_Bill_Dd WHERE IsOK = 1 ORDER BY IID"), complete);
        QCOMPARE(rows("SELECT * FROM T_Sys_Log ORDER BY RowKey"), logs); // completing logs nothing
        // Completing leaves the delivery status alone: five of the six orders still have none.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd WHERE BillStatus IS NULL"), QStringList{"5"});
        if (!complete.isEmpty()) {
            QCOMPARE(keys(), (QList<int>{1, 2})); // still listed, shown complete
            // The view holds just the two completed orders, so each row must show the mark.
            for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
                QCOMPARE(list->dw_bill->getItem(r, QStringLiteral("isok")).toLong(), qint64(1));
        }
    }

    // A batch print with no order ticked says so and prints nothing.
    void batchPrintNoneTicked()
    {
        const QStringList heads = rows("SELECT * FROM T_Bill_Dd ORDER BY IID");
        // There is a current order, so the refusal comes from the missing ticks: batch printing
        // does not fall back on the highlighted row.
        list->dw_bill->setRow(1);
        list->ue_mprint();
        QCOMPARE(messages(), QStringList{"请先选择一张单据！"});
        QCOMPARE(rows("SELECT * FROM T_Bill_Dd ORDER BY IID"), heads);
    }

    void completeFailureMarksNone()
    {
        // Created only after the seeding, because seed() itself updates order 2 and would be
        // refused too.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE UPDATE ON T_Bill_Dd WHEN OLD.IID = 2",
                                           "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        tick(1);
        tick(2);
        fx.dialogs->messages().answer(1);
        list->ue_ok();
        QCOMPARE(messages().size(), 2);
        // The message opens with the fixed text and also carries the database's own error.
        QVERIFY2(messages().at(1).startsWith(QStringLiteral("订单标记完成没有成功！")), qPrintable(messages().at(1)));
        QVERIFY2(messages().at(1).contains(QStringLiteral("refused")), qPrintable(messages().at(1)));
        // Order 1 could have been marked without the trigger minding, yet it must not stay marked
        // alone.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd WHERE IsOK = 1"), QStringList{"0"});
    }
};

// Generates main() with a QApplication; the include below is needed because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(TestOrderList)
#include "test_w_bill_dd_list.moc"
