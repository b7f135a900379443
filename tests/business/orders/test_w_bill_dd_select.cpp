// The order picker on the order list's grid: what it lists and hands back,
// its find, and its ticks cleared by every query.

#include "business/delivery/w_bill_dd_select.h"
#include "business/delivery/w_bill_find.h"

#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/orders/order_fixture.h"

#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using ordertest::rows;
using ordertest::run;

namespace {

// Runs act on the next window that goes modal.
void onNextModal(std::function<void(rt::Window*)> act)
{
    // The timer has no parent, so each way out of the slot releases it with deleteLater; a plain
    // delete here would destroy the sender and the running lambda together.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The lambda's call operator is const, so the count of misses sits behind a shared pointer to
    // survive from tick to tick.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        // No modal window yet, or one that is not an rt::Window, counts as a miss.
        if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            act(w);
        } else if (++*tries > tarvo::test::modalWaitTicks) {
            // After modalWaitTicks misses the wait ends without calling act, so it cannot fire on
            // some later window; pick() then leaves seen false.
            timer->deleteLater();
        }
    });
    timer->start();
}

struct Answer {
    QString text;
    // Starts true, so an opening that leaves no DdPickResult in the message reads as cancelled.
    bool cancelled = true;
    QStringList billNos;
    // Set once the handler has met the picker itself; the tests check it first, since the other
    // fields have defaults that could pass for an answer.
    bool seen = false;
};

// Opens the picker, runs act on it (act closes it) and returns its answer.
Answer pick(const std::function<void(w_bill_dd_select*)>& act)
{
    Answer a;
    // Set up before rt::open, because that call holds this function until the picker is closed and
    // act has to run in the meantime.
    onNextModal([&a, act](rt::Window* w) {
        auto* d = qobject_cast<w_bill_dd_select*>(w);
        // Another window is closed at once so that the test goes on and fails on seen instead of
        // hanging.
        if (!d) {
            rt::close(w);
            return;
        }
        a.seen = true;
        act(d);
    });
    // The message is shared by all openings: cleared before, read after, so an earlier picker's
    // answer cannot be taken for this one's.
    rt::message().clear();
    rt::open(QStringLiteral("w_bill_dd_select"));
    const rt::Value parm = rt::message().stringParm;
    a.text = parm.isNull() ? QString() : parm.toString();
    if (const DdPickResult* r = rt::message().object<DdPickResult>()) {
        a.cancelled = r->cancelled;
        a.billNos = r->billNos;
    }
    return a;
}

QString no(w_bill_dd_select* d, int row) { return d->dw_bill->getItemString(row, QStringLiteral("billno")); }

// Rows count from 1, so 0 means the order is not listed.
int rowOf(w_bill_dd_select* d, const QString& billNo)
{
    for (int r = 1; r <= d->dw_bill->rowCount(); ++r)
        if (no(d, r) == billNo)
            return r;
    return 0;
}

// Writes the tick into the row's data instead of clicking the box. The order must be listed, since
// the row from rowOf is used unchecked.
void tick(w_bill_dd_select* d, const QString& billNo)
{
    d->dw_bill->setItem(rowOf(d, billNo), QStringLiteral("checkit"), rt::Value(qint64(1)));
}

// Keeps the grid's order, so comparing two lists checks the sorting as well as the contents.
QStringList listed(w_bill_dd_select* d)
{
    QStringList out;
    for (int r = 1; r <= d->dw_bill->rowCount(); ++r)
        out << no(d, r);
    return out;
}

} // namespace

// Each test and each data row starts from the four orders of seed() and names them by IID; order n
// is numbers[n - 1]. The windows are driven from lambdas handed to pick(), and the results are
// compared once it has returned.
class TestOrderPicker : public QObject {
    Q_OBJECT

    ordertest::Fixture fx;
    QStringList numbers; // by IID 1…4

    void seed()
    {
        // 1 and 2 of the working month, 3 delivered, 4 of an earlier month;
        // 2 recorded by 张三.
        const char* names[] = {"Beta", "Alpha", "Gamma", "Delta"};
        // The UPDATEs below go by IID, so they rely on the saves having given out 1 to 4 in this
        // sequence. Beta comes before Alpha on purpose for the sort case: by customer, order 2
        // precedes order 1.
        for (int i = 0; i < 4; ++i) {
            auto ls = ordertest::lines({{QStringLiteral("P1"), QStringLiteral("苹果"), "2", "3"}});
            const auto saved
                = fx.save(ordertest::head(QStringLiteral("C%1").arg(i), QString::fromUtf8(names[i])), *ls);
            QVERIFY2(saved.ok, qPrintable(saved.message));
        }
        QVERIFY(run("UPDATE T_Bill_Dd SET RcdMan = '张三' WHERE IID = 2"));
        QVERIFY(run("UPDATE T_Bill_Dd SET BillStatus = '已开单' WHERE IID = 3"));
        QVERIFY(run("UPDATE T_Bill_Dd SET NMonth = 2, SendDate = '2026-02-10 00:00:00' WHERE IID = 4"));
        QCOMPARE(rt::sqlca().commit(), 0);
        numbers = rows("SELECT BillNO FROM T_Bill_Dd ORDER BY IID");
        QCOMPARE(numbers.size(), 4);
    }

private slots:
    // A failed check in here, or in seed(), makes QtTest skip the test body.
    void init()
    {
        QVERIFY(fx.setUp());
        seed();
    }
    void cleanup() { fx.tearDown(); }

    void opensOnTheMonthsUndelivered()
    {
        QString title;
        // Both start as the opposite of what is expected, so values that were not read fail the
        // test.
        bool month = false, all = true;
        QStringList shown;
        // The picker is read while open and only copies leave the lambda. The checks wait outside,
        // because a failing QVERIFY returns from the lambda alone and would skip the close.
        const Answer a = pick([&](w_bill_dd_select* d) {
            title = d->title();
            month = d->rb_month->isChecked();
            all = d->cbx_all->checked();
            shown = listed(d);
            rt::close(d);
        });
        QVERIFY(a.seen);
        QCOMPARE(title, QStringLiteral("订单选择"));
        QVERIFY(month);
        QVERIFY(!all);
        // Order 3 is missing because it is delivered, order 4 because its month is 2.
        QCOMPARE(shown, (QStringList{numbers[0], numbers[1]}));
    }

    // Nothing to pick (no order of the month, then none at all): the picker
    // opens empty, says nothing and hands back nothing; 显示已开单记录
    // still finds the delivered one.
    void opensEmptyWithoutOrders_data()
    {
        QTest::addColumn<QString>("left"); // the orders kept
        QTest::newRow("none of the month undelivered") << "IID IN (3, 4)";
        QTest::newRow("no orders") << "0 = 1";
    }
    void opensEmptyWithoutOrders()
    {
        QFETCH(QString, left);
        // With "0 = 1" the inner SELECT is empty, NOT IN then holds for every line, and all of
        // them go.
        QVERIFY(run("DELETE FROM T_BillDdDetail WHERE BillNO NOT IN (SELECT BillNO FROM T_Bill_Dd WHERE " + left + ")"));
        QVERIFY(run("DELETE FROM T_Bill_Dd WHERE NOT (" + left + ")"));
        QCOMPARE(rt::sqlca().commit(), 0);
        // Drops what seeding may have left, so the check below sees the picker's messages alone;
        // the error count is compared with its starting value for the same reason.
        fx.dialogs->messages().clear();
        const int errors = rt::runtimeErrorCount();
        int shown = -1, all = -1;
        const Answer a = pick([&](w_bill_dd_select* d) {
            shown = d->dw_bill->rowCount();
            // A mouse click both toggles the box and runs its handler, which other tests do in two
            // calls, setChecked and onClicked.
            QTest::mouseClick(d->cbx_all, Qt::LeftButton);
            all = d->dw_bill->rowCount();
            QTest::mouseClick(d->cb_ok, Qt::LeftButton);
        });
        QVERIFY(a.seen);
        QCOMPARE(shown, 0);
        // In the first case order 3 appears, while order 4 stays hidden for its month; in the
        // second there is nothing left to show.
        QCOMPARE(all, left.startsWith(u"IID") ? 1 : 0);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rt::runtimeErrorCount(), errors);
        // OK with nothing ticked is still an answer: empty text, not cancelled.
        QVERIFY(!a.cancelled);
        QCOMPARE(a.text, QString());
    }

    // What each way of closing hands back: the ticked orders in the grid's
    // order joined by ",", "" otherwise, cancelled only by the close box.
    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("expected"); // IIDs, in the answer's order
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("none ticked") << "none" << QList<int>{} << false;
        QTest::newRow("two ticked") << "two" << QList<int>{1, 2} << false;
        QTest::newRow("after a sort by customer") << "sorted" << QList<int>{2, 1} << false;
        QTest::newRow("ticks cleared by a re-query") << "requery" << QList<int>{} << false;
        QTest::newRow("ticks cleared by the tick box") << "tickbox" << QList<int>{} << false;
        // The double-clicked order 3 joins the two already ticked, so all three come back.
        QTest::newRow("double click with two ticked") << "double" << QList<int>{1, 2, 3} << false;
        // Cancelled because the test then closes the window itself; the double click on the
        // heading has no effect.
        QTest::newRow("double click on the heading") << "heading" << QList<int>{} << true;
        QTest::newRow("close box after ticking") << "closebox" << QList<int>{} << true;
    }
    void answers()
    {
        QFETCH(QString, how);
        QFETCH(QList<int>, expected);
        QFETCH(bool, cancelled);
        const QStringList nos = numbers;
        const Answer a = pick([how, nos](w_bill_dd_select* d) {
            // The third argument is the row, the fourth the object hit; row 0 stands for the
            // heading.
            auto click = [d](const QString& object) { d->dw_bill->triggerEvent("clicked", {0, 0, 0, object}); };
            if (how == "none") {
                d->cb_ok->triggerClicked();
                return;
            }
            // Order 3 is delivered and has to be listed before it can be double-clicked. This
            // comes ahead of the ticking, as a query would clear the ticks.
            if (how == "double") {
                d->cbx_all->setChecked(true);
                d->ue_refresh();
            }
            tick(d, nos[0]);
            tick(d, nos[1]);
            if (how == "sorted") {
                click(QStringLiteral("custname_t")); // ascending: Alpha before Beta
            } else if (how == "requery") {
                d->rb_month->onClicked(); // the radio already checked queries again
            } else if (how == "tickbox") {
                // The state is set first because the handler queries by it.
                d->cbx_all->setChecked(true);
                d->cbx_all->onClicked();
            } else if (how == "double") {
                // A double click on a row answers and closes by itself, so OK is not pressed.
                d->dw_bill->triggerEvent("doubleclicked", {0, 0, rowOf(d, nos[2]), QStringLiteral("custname")});
                return;
            } else if (how == "heading") {
                d->dw_bill->triggerEvent("doubleclicked", {0, 0, 0, QStringLiteral("custname_t")});
                QVERIFY(rt::WindowRef(d).isValid()); // nothing happened
                rt::close(d);
                return;
            } else if (how == "closebox") {
                rt::close(d);
                return;
            }
            // Reached by the two ticked, sorted, re-queried and tick box cases, which differ just
            // in what they did to the ticks or the row order.
            d->cb_ok->triggerClicked();
        });
        QVERIFY(a.seen);
        QStringList want;
        for (int iid : expected)
            want << numbers[iid - 1];
        QCOMPARE(a.billNos, want);
        // For the sorted case this is numbers[1], a comma, then numbers[0]; an empty list joins to
        // an empty text.
        QCOMPARE(a.text, want.join(u','));
        QCOMPARE(a.cancelled, cancelled);
    }

    // The find answers over the kept SELECT; the own-records rule holds in
    // the period and in the find; a cancelled find changes nothing.
    void findAndOwnOrders()
    {
        // With this right boss sees the same orders as admin; zs and ob lack it and get those
        // recorded under their own name.
        QVERIFY(run("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES ('b1', 'boss', '100102')"));
        QCOMPARE(rt::sqlca().commit(), 0);
        struct Case {
            const char* login;
            const char* name;
            QList<int> period, found;
        };
        // The name 张三 matches the RcdMan of order 2. O'Brien has recorded nothing, and the quote
        // in the name must not upset the query.
        const QList<Case> cases{
            {"admin", "管理员", {1, 2}, {1, 2, 3, 4}},
            {"boss", "老板", {1, 2}, {1, 2, 3, 4}},
            {"zs", "张三", {2}, {2}},
            {"ob", "O'Brien", {}, {}},
        };
        for (const Case& c : cases) {
            // Set before the picker opens, since it runs its first query on opening.
            gs_userid = QString::fromUtf8(c.login);
            gs_username = QString::fromUtf8(c.name);
            QStringList inPeriod, found, afterCancel;
            const Answer a = pick([&](w_bill_dd_select* d) {
                inPeriod = listed(d);
                // The query dialog over the whole range, OK.
                onNextModal([](rt::Window* w) {
                    auto* f = qobject_cast<w_bill_find*>(w);
                    QVERIFY(f);
                    // The range takes in order 4 of February, and the find also returns the
                    // delivered order 3, though the tick box is off.
                    f->dp_senddate1->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
                    f->dp_senddate2->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
                    f->cb_ok_clicked();
                });
                // The handler is armed before this click, which returns after the find dialog has
                // closed; by the time the timer ticks, that dialog is the active modal window and
                // not the picker.
                d->cb_1->triggerClicked();
                found = listed(d);
                // Cancelled: the rows stay.
                onNextModal([](rt::Window* w) { static_cast<w_bill_find*>(w)->cb_cancel->triggerClicked(); });
                d->cb_1->triggerClicked();
                afterCancel = listed(d);
                rt::close(d);
            });
            QVERIFY(a.seen);
            auto want = [this](const QList<int>& iids) {
                QStringList out;
                for (int iid : iids)
                    out << numbers[iid - 1];
                return out;
            };
            QCOMPARE(inPeriod, want(c.period));
            QCOMPARE(found, want(c.found));
            // Compared with the found rows and not the period's: cancelling keeps the last result
            // and does not go back to the month.
            QCOMPARE(afterCancel, found);
        }
    }

    // Periods and the spare columns come from the list base the order list
    // uses: a spare column switched on shows under its stored caption.
    void periodsAndSpareColumns()
    {
        QVERIFY(run("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, TableFlag, SortID) "
                    "VALUES (901, 'Rem3', '车牌 号', 6, '5', 1)"));
        QCOMPARE(rt::sqlca().commit(), 0);
        // Switches the picker's own texts to English, which shows that the stored caption below is
        // not translated.
        gv_lang = QStringLiteral("3");
        QStringList all, year, today;
        QString caption, visible, tickBox;
        pick([&](w_bill_dd_select* d) {
            tickBox = d->cbx_all->text();
            // Checking the radio and running its handler are separate steps; the list is read
            // after the handler has queried.
            d->rb_all->setChecked(true);
            d->rb_all->onClicked();
            all = listed(d);
            d->rb_year->setChecked(true);
            d->rb_year->onClicked();
            year = listed(d);
            d->rb_today->setChecked(true);
            d->rb_today->onClicked();
            today = listed(d);
            caption = d->dw_bill->describe(QStringLiteral("rem3_t.text"));
            visible = d->dw_bill->describe(QStringLiteral("rem3.visible"));
            rt::close(d);
        });
        // Order 3 stays out even over all periods, because the delivered tick box is off.
        QCOMPARE(all, (QStringList{numbers[0], numbers[1], numbers[3]}));
        // Order 4 was moved to another month but not to another year.
        QCOMPARE(year, all);
        QCOMPARE(today, (QStringList{numbers[0], numbers[1]})); // saved for delivery today
        QCOMPARE(caption, QStringLiteral("车牌 号")); // as stored, whatever the language
        QCOMPARE(tickBox, QStringLiteral("Show orders already delivered"));
        QCOMPARE(visible, QStringLiteral("1"));
    }
};

int main(int argc, char** argv)
{
    // Has to exist before any widget is made; the result of qExec, nonzero on failures, becomes
    // the exit status.
    QApplication app(argc, argv);
    TestOrderPicker t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_w_bill_dd_select.moc"
