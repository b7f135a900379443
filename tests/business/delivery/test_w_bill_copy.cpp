// The copy picker: which notes it lists, what its search keeps and what
// each way of closing hands back.

#include "business/delivery/w_bill_copy.h"

#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/delivery/delivery_fixture.h"

#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using deliverytest::run;

namespace {

// Must be called before the window is opened, because opening a modal window blocks the caller.
// The timer then fires inside the window's own event loop and runs act there.
void onNextModal(std::function<void(rt::Window*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Shared, because the count must outlive this function and be reached from the handler on
    // every tick.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
            // deleteLater() rather than delete: the handler running now belongs to this timer and
            // would be destroyed under itself.
            timer->deleteLater();
            // Without a modal window the timer gives up once the count passes modalWaitTicks, and
            // act is never run.
            act(w);
        } else if (++*tries > tarvo::test::modalWaitTicks) {
            timer->deleteLater();
        }
    });
    timer->start();
}

// Opens the picker on name, runs act on it and returns its answer.
QString copyPick(const QString& name, const std::function<void(w_bill_copy*)>& act)
{
    onNextModal([act](rt::Window* w) { act(static_cast<w_bill_copy*>(w)); });
    // Clears the answer of an earlier window, so that it can't be read as this one's.
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_bill_copy"), rt::Value(name));
    const rt::Value parm = rt::message().stringParm;
    // A null answer gets a text of its own, as the tests expect "" from a picker closed without a
    // choice.
    return parm.isNull() ? QStringLiteral("<null>") : parm.toString();
}

// The iids in the order the grid shows them; callers that test only which notes are listed sort
// them first.
QList<int> shown(w_bill_copy* d)
{
    QList<int> out;
    for (int r = 1; r <= d->dw_bill->rowCount(); ++r)
        out << int(d->dw_bill->getItem(r, QStringLiteral("iid")).toLong());
    return out;
}

} // namespace

// Each test opens the picker through copyPick(), and each act has to end by closing it, or the
// call wouldn't return. What act sees inside the window is carried out through captured variables
// and compared afterwards.
class TestBillCopy : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        // The rows are near misses of each other: AB12 in three spellings beside the longer AB123,
        // 120 as the amount of note 1 but as the number of note 4, and note 6 without a customer
        // name.
        QVERIFY(run("INSERT INTO T_Bill (IID, BillNO, ShowNO, CustName, BillMoney, RcdMan) VALUES "
                    "(1, 'B1', 'AB12', '张记五金', 120, '管理员'),"
                    "(2, 'B2', 'ab12', '张记建材', 120.5, '管理员'),"
                    "(3, 'B3', 'AB123', '张三百货', 0, '管理员'),"
                    "(4, 'B4', '120', '李记', 7, '管理员'),"
                    "(5, 'B5', 'O''K', '张记五金', 5, '管理员'),"
                    "(6, 'B6', 'N1', NULL, 1, '管理员'),"
                    "(7, 'B7', 'Ab12', '100%纯', 2, '管理员')"));
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void cleanup() { fx.tearDown(); }

    void listsByNamePrefix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("expected");
        // Note 6 has a NULL name, so even an empty prefix doesn't list it.
        QTest::newRow("empty: every named note") << "" << QList<int>{1, 2, 3, 4, 5, 7};
        QTest::newRow("one character") << "张" << QList<int>{1, 2, 3, 5};
        // The name is matched as a pattern open at its end: "%记" finds 张记五金, 张记建材 and 李记, so notes
        // 1, 2, 4 and 5.
        QTest::newRow("% typed is a wildcard") << "%记" << QList<int>{1, 2, 4, 5};
        QTest::newRow("_ typed is one character") << "张_五" << QList<int>{1, 5};
        // No name holds an exclamation mark, so nothing is listed when it is matched as itself.
        QTest::newRow("the escape character is a character") << "张!" << QList<int>{};
        QTest::newRow("a quote") << "张'" << QList<int>{};
    }
    void listsByNamePrefix()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, expected);
        QList<int> got;
        copyPick(name, [&got](w_bill_copy* d) {
            got = shown(d);
            d->cb_close->triggerClicked();
        });
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }

    void searches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("expected");
        // A typed number is looked up in BillMoney: note 1 has the amount 120, while note 4, whose
        // ShowNO is 120, stays out.
        QTest::newRow("120 is an amount") << "120" << QList<int>{1};
        QTest::newRow("120.5") << "120.5" << QList<int>{2};
        QTest::newRow("0") << "0" << QList<int>{3};
        QTest::newRow("AB12 whatever the case, not AB123") << "AB12" << QList<int>{1, 2, 7};
        QTest::newRow("lower case typed") << "ab12" << QList<int>{1, 2, 7};
        QTest::newRow("blanks around") << "  Ab12 " << QList<int>{1, 2, 7};
        // Blanks are trimmed away and an empty search lifts the filter, which brings back the six
        // named notes.
        QTest::newRow("blanks only: all again") << "   " << QList<int>{1, 2, 3, 4, 5, 7};
        QTest::newRow("a quote is text") << "o'k" << QList<int>{5};
        QTest::newRow("a quote trick stays text") << "x' or '1'='1" << QList<int>{};
        // Unlike the name the picker opens with, the search takes % literally, and no note has the
        // number "ab%".
        QTest::newRow("a wildcard is text") << "ab%" << QList<int>{};
    }
    void searches()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, expected);
        QList<int> got;
        QList<int> numbers;
        bool focusBack = false;
        copyPick(QString(), [&](w_bill_copy* d) {
            // This search leaves only note 3. If the next one narrowed it further instead of
            // replacing it, "120" would find nothing.
            d->sle_find->setText(QStringLiteral("AB123"));
            d->pb_find_clicked(); // an earlier search is replaced
            d->sle_find->setText(typed);
            d->sle_find->onKey(Qt::Key_Return, 0); // Enter searches
            got = shown(d);
            for (int r = 1; r <= d->dw_bill->rowCount(); ++r)
                numbers << int(d->dw_bill->getItemNumber(r, QStringLiteral("c_row")));
            // Read while the picker is open, but checked only for searches that find nothing.
            focusBack = d->focusWidget() == d->sle_find;
            d->cb_close->triggerClicked();
        });
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
        // For three expected notes this is 1, 2, 3: c_row must count the rows shown, without gaps
        // left by those filtered out.
        QList<int> running;
        for (int i = 1; i <= expected.size(); ++i)
            running << i;
        QCOMPARE(numbers, running); // the running number follows the search
        if (expected.isEmpty())
            QVERIFY(focusBack);
    }

    // What each way of closing hands back.
    void answers()
    {
        // Right after opening the first row is current: 复制 takes it.
        int first = 0;
        const QString copied = copyPick(QStringLiteral("张"), [&first](w_bill_copy* d) {
            // The iid is read before the button closes the picker, and compared with the answer
            // afterwards.
            first = int(d->dw_bill->getItem(1, QStringLiteral("iid")).toLong());
            d->cb_copy->triggerClicked();
        });
        QVERIFY(first > 0);
        QCOMPARE(copied, QString::number(first));
        // Enter in the grid copies the current row.
        QCOMPARE(copyPick(QStringLiteral("张"), [](w_bill_copy* d) {
                     // The prefix 张 lists notes 1, 2, 3 and 5 in BillNO order. Row 2 is index 1 of
                     // the query's list, so the answer is 2.
                     d->dw_bill->setRow(2);
                     d->dw_bill->triggerEvent("ue_keyenter");
                 }),
                 QString::number(
                     rows1("SELECT IID FROM T_Bill WHERE CustName LIKE '张%' ORDER BY BillNO").value(1).toInt()));
        // A double click on the heading copies the row that was current.
        QCOMPARE(copyPick(QStringLiteral("张"), [](w_bill_copy* d) {
                     // The click makes row 3 current. The double click then names row 0 and the
                     // heading showno_t, so the answer must still be row 3, index 2 of the query:
                     // note 3.
                     d->dw_bill->triggerEvent("clicked", {0, 0, 3, QStringLiteral("showno")});
                     d->dw_bill->triggerEvent("doubleclicked", {0, 0, 0, QStringLiteral("showno_t")});
                 }),
                 QString::number(
                     rows1("SELECT IID FROM T_Bill WHERE CustName LIKE '张%' ORDER BY BillNO").value(2).toInt()));
        // With no row shown, 复制 does nothing; 关闭 then hands back "".
        bool stayed = false;
        QCOMPARE(copyPick(QStringLiteral("张"), [&stayed](w_bill_copy* d) {
                     d->sle_find->setText(QStringLiteral("无此单"));
                     d->pb_find_clicked();
                     d->cb_copy->triggerClicked();
                     // Asked right after the button, while act still runs, to show that the picker
                     // didn't close.
                     stayed = rt::WindowRef(d).isValid();
                     d->cb_close->triggerClicked();
                 }),
                 QString());
        QVERIFY(stayed);
        // The close box hands back "".
        QCOMPARE(copyPick(QStringLiteral("张"), [](w_bill_copy* d) { rt::close(d); }), QString());
    }

private:
    // The queries contain Chinese text, so the literal is read as UTF-8.
    static QStringList rows1(const char* sql) { return deliverytest::rows(QString::fromUtf8(sql)); }
};

// The application object is made before the test object and its fixture, and outlives both.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestBillCopy t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_w_bill_copy.moc"
