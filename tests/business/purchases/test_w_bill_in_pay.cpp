// The supplier payment: what it shows at opening, its Enter chain, its
// number, the checks of a save, the row a save stores with the supplier's
// totals and the log in one unit, and two clients paying one supplier.

#include "business/accounts/payment_book.h"
#include "business/purchases/w_bill_in_pay.h"
#include "business/stock/recalcset.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/accounts/accounts_fixture.h"
#include "tests/support/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

using mdtest::rows;
using rt::Decimal;
using rt::Value;

namespace {

// Answering 1 means Yes and 2 means No in these tests. The question comes before the checks: a
// zero amount or a missing handler is reported after it has been answered.
const QString kAsk = QStringLiteral("您确定所有数据都正确了吗？");
// Asked after kAsk has been answered Yes, and just for an amount below zero; a No here stores
// nothing.
const QString kNegative = QStringLiteral("付款金额为负数，您确定要保存吗？");
// G1 was delivered 1000.00 and paid 300.00: it is owed 700.00.
const char* kSuppliers =
    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Address, Tel, LinkMan, SellNum, SellMoney, PayMoney, AccMoney) "
    "VALUES (1, 'G1', '华东钢材', '示范路2号', '13700000002', '周经理', 1, 1000, 300, 700),"
    "(2, 'G2', '无账供应商', '', '', '', 0, 0, 0, NULL);"
    "INSERT INTO T_BillIn (IID, BillNO, SuppID, SuppName, BillMoney, YhMoney, YfMoney, PayMoney, QkMoney) VALUES "
    "(1, 'JH1', 'G1', '华东钢材', 1000, 0, 1000, 300, 700)";
// A result without rows compares equal to an empty QString, which is how the tests state that
// nothing was stored. IID orders the rows but is not among the columns.
const QString kPayments = QStringLiteral(
    "SELECT BillNO, NYear, NMonth, Jd, NDate, BillDate, SuppID, SuppName, Address, LinkMan, Tel, SalesmanName, "
    "PayTypeName, RcdMan, PayMoney, Rem FROM T_BillInPay ORDER BY IID");

bool open(acctest::Fixture& fx) { return fx.ok && mdtest::run(fx.db, QString::fromUtf8(kSuppliers)); }

// Opens the payment for parm; script works the dialog. Whether it stayed open.
bool pay(const QString& parm, const std::function<void(w_bill_in_pay*)>& script)
{
    // Stays false unless the script has run and the window is still live after it.
    bool live = false;
    mdtest::runModal<w_bill_in_pay>("w_bill_in_pay", Value(parm), [&](w_bill_in_pay* w) {
        script(w);
        // Read inside the callback because the window's pointer is handed out there. A QVERIFY
        // that fails in a script returns from the script alone, so this line still runs.
        live = w->isLive();
    });
    return live;
}

void fill(w_bill_in_pay* w, const QString& amount, const QString& salesman, const QString& rem = {})
{
    // An empty amount becomes a null Value, the state of a field nobody touched, while "0" is a
    // real zero. Other text must parse as a number, since the result is dereferenced unchecked.
    w->em_paymoney->setValue(amount.isEmpty() ? Value() : Value(*Decimal::parse(amount)));
    w->ddlb_ywy->setText(salesman);
    w->sle_rem->setText(rem);
    // Items count from 1. The text of a way carries more than its name, so it is matched by its
    // beginning; without a match the selection stays as it was.
    for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
        if (w->ddlb_paytype->text(i).startsWith(QStringLiteral("现金")))
            w->ddlb_paytype->selectItem(i);
}

// A child process: payments to G1 for seconds; prints what it saved.
int writer(const QString& db, int seconds, quint32 seed)
{
    // Exit code 10 tells a failed start from code 1, which means that the loop ran but saved
    // nothing.
    if (!stocktest::loadBizcore() || rt::sqlca().connect(db) != 0)
        return 10;
    // The seed is the child's number, 1 or 2, so the two clients draw different amounts.
    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();
    int saved = 0, failed = 0;
    // The time is checked between saves, in milliseconds, so a save begun just before the end is
    // still finished. The parent's longer wait leaves room for that.
    while (clock.elapsed() < seconds * 1000) {
        bizcore::PaymentEntry e;
        e.kind = bizcore::PaymentEntry::Kind::SupplierPayment;
        e.partnerId = QStringLiteral("G1");
        e.at = rt::now();
        // Year and month come from the reading already stored in e.at; a second look at the clock
        // could fall in another month.
        e.year = e.at.date().year();
        e.month = e.at.date().month();
        e.salesman = QStringLiteral("张三");
        // The upper bound is exclusive: 1 to 99999 with two decimals gives 0.01 to 999.99, so a
        // zero amount, which the dialog refuses, is not drawn.
        e.amount = Decimal::fromParts(rng.bounded(1, 100000), 2);
        e.recordedBy = QStringLiteral("admin");
        (bizcore::PaymentBook::save(e).ok ? saved : failed) += 1;
    }
    std::printf("saved %d failed %d\n", saved, failed);
    // Failed saves are printed but tolerated, as two writers may get in each other's way; one
    // payment saved is enough for success.
    return saved > 0 ? 0 : 1;
}

} // namespace

// Each data row builds its own fixture and suppliers, so no row depends on payments stored by
// another. Answers to messages are queued before the click or key that raises them, because the
// save runs to its end inside that call.
class TestWBillInPay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Qt Test calls this after every data row, not just once for each test function.
    void cleanup() { clienttest::resetSession(nullptr); }

    // The supplier's name and what it is owed, the proposed number, the
    // ways of dictionary "0002", the handlers starting on none, today.
    void opening_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("owed");
        QTest::newRow("owes") << "G1" << "华东钢材" << "700.00";
        // G2's AccMoney is NULL in the table and has to appear as 0.00, not as a blank.
        QTest::newRow("no amount recorded") << "G2" << "无账供应商" << "0.00";
        // An unknown code still opens the dialog, with no name and nothing owed.
        QTest::newRow("no such supplier") << "G9" << "" << "0.00";
    }
    void opening()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, name);
        QFETCH(QString, owed);
        acctest::Fixture fx;
        QVERIFY(open(fx));
        // The script copies the values out and they are compared after the dialog has ended. A
        // comparison failing inside the script would leave it before Cancel is clicked.
        QStringList ways, handlers;
        QString shownName, shownOwed, number, date, way;
        const bool live = pay(supplier, [&](w_bill_in_pay* w) {
            // The name of the way lies in the first 20 characters, padded with blanks; what
            // follows is cut off.
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                ways << w->ddlb_paytype->text(i).left(20).trimmed();
            for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
                handlers << w->ddlb_ywy->text(i);
            // The marker separates the text the box shows from its list entries. A bare "shown:"
            // at the end proves that no handler is chosen beforehand.
            handlers << QStringLiteral("shown:") + w->ddlb_ywy->text();
            way = w->ddlb_paytype->text().left(20).trimmed();
            shownName = w->st_supp->text();
            shownOwed = w->st_qkze->text();
            number = w->sle_billno->text();
            date = w->dp_date->value().toDate().toString(Qt::ISODate);
            // With this variable set to a folder, the G1 row also saves a picture of the filled
            // dialog. The values to compare have been read by then, so filling the fields does not
            // disturb them.
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty() && supplier == u"G1") {
                fill(w, "500.00", QStringLiteral("张三"), QStringLiteral("三月货款"));
                QCoreApplication::processEvents();
                w->grab().save(out + "/w_bill_in_pay.png");
            }
            w->cb_cancel->triggerClicked();
        });
        QVERIFY(!live);
        QCOMPARE(shownName, name);
        QCOMPARE(shownOwed, owed);
        QCOMPARE(number, QStringLiteral("FK2026030001"));
        QCOMPARE(date, QStringLiteral("2026-03-15"));
        QVERIFY(ways.contains(QStringLiteral("现金")));
        // value(0) gives an empty string for an empty list instead of failing an assertion.
        QCOMPARE(way, ways.value(0)); // the first way in sorted order
        QCOMPARE(handlers, (QStringList{"", "张三", "李四", "shown:"}));
        QCOMPARE(rows(kPayments), QString()); // Cancel stores nothing
    }

    // Enter walks date, way, amount, handler, remark and OK, which saves.
    void enterChain_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("date") << "dp_date" << "ddlb_paytype";
        QTest::newRow("way") << "ddlb_paytype" << "em_paymoney";
        QTest::newRow("amount") << "em_paymoney" << "ddlb_ywy";
        QTest::newRow("handler") << "ddlb_ywy" << "sle_rem";
        QTest::newRow("remark") << "sle_rem" << "cb_ok";
        // An empty target means that the dialog closes, so there is no field for the focus to land
        // on.
        QTest::newRow("OK saves") << "cb_ok" << "";
    }
    void enterChain()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        acctest::Fixture fx;
        QVERIFY(open(fx));
        QString landed;
        // Queued for every row, though the save started from cb_ok is the one that asks.
        fx.dialogs.messages().answer(1);
        const bool live = pay("G1", [&](w_bill_in_pay* w) {
            w->activateWindow();
            // Without an active window QApplication::focusWidget() returns null, and the landing
            // place could not be read.
            QVERIFY(QTest::qWaitForWindowActive(w));
            // Amount and handler must be valid before the key is pressed, or the row starting on
            // cb_ok would be stopped by the checks.
            fill(w, "50.00", QStringLiteral("张三"));
            auto* start = w->findChild<QWidget*>(from);
            QVERIFY(start);
            start->setFocus();
            QTest::keyClick(start, Qt::Key_Return);
            // After a save landed stays empty, which matches the empty target of that row.
            if (!w->isLive())
                return;
            QWidget* f = QApplication::focusWidget();
            // The focus may sit on an unnamed inner widget of a control, so the search climbs to
            // the nearest parent that has a name.
            while (f && f->objectName().isEmpty())
                f = f->parentWidget();
            landed = f ? f->objectName() : QStringLiteral("(none)");
        });
        QCOMPARE(landed, to);
        QCOMPARE(live, !to.isEmpty());
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillInPay"), to.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The number: "FK", the clock's month, four digits; other months and
    // other kinds of money rows do not count; past 9999 one digit wider.
    void numbering_data()
    {
        QTest::addColumn<QString>("stored"); // BillNO:NYear:NMonth of T_BillInPay, blank-separated
        QTest::addColumn<QString>("number");
        QTest::newRow("first of the month") << "" << "FK2026030001";
        QTest::newRow("after 0009") << "FK2026030009:2026:3" << "FK2026030010";
        QTest::newRow("another month does not count") << "FK2026020041:2026:2" << "FK2026030001";
        // The stored row says month 1 but its number says 202603, and it counts: the next number
        // follows the text of BillNO, not NYear and NMonth.
        QTest::newRow("stored under another working month") << "FK2026030007:2026:1" << "FK2026030008";
        // 9999 + 1 is written as 10000 behind FK202603, neither cut to four digits nor started
        // again.
        QTest::newRow("past 9999") << "FK2026039999:2026:3" << "FK20260310000";
    }
    void numbering()
    {
        QFETCH(QString, stored);
        QFETCH(QString, number);
        acctest::Fixture fx;
        QVERIFY(open(fx));
        // Receipts of the month are another kind.
        QVERIFY(mdtest::run(fx.db, "INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, CustID, PayMoney) VALUES "
                                   "(1, 'SK2026030050', 2026, 3, 'C001', 1)"));
        int iid = 1;
        // Skipping empty parts makes an empty column mean no rows; otherwise one blank entry would
        // reach p[1], which it does not have.
        for (const QString& s : stored.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = s.split(u':');
            // The rows belong to supplier X, so the query for G1 at the end finds just the payment
            // saved here. The first arg() fills %1, the second the remaining three places.
            QVERIFY(mdtest::run(fx.db, QStringLiteral("INSERT INTO T_BillInPay (IID, BillNO, NYear, NMonth, SuppID, "
                                                      "PayMoney) VALUES (%1, '%2', %3, %4, 'X', 1)")
                                           .arg(iid++)
                                           .arg(p[0], p[1], p[2])));
        }
        QString proposed;
        pay("G1", [&](w_bill_in_pay* w) {
            // Read before the save, so that the number proposed and the number stored are each
            // checked against the expected one.
            proposed = w->sle_billno->text();
            fill(w, "10.00", QStringLiteral("张三"));
            fx.dialogs.messages().answer(1);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(proposed, number);
        QCOMPARE(rows("SELECT BillNO FROM T_BillInPay WHERE SuppID = 'G1'"), number);
    }

    // The checks and questions of a save; what a save stores.
    void save_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("salesman");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("totals"); // G1's PayMoney|AccMoney after
        QTest::addColumn<bool>("saved");
        // 300 + 250 = 550 paid, and 1000 - 550 = 450 still owed.
        QTest::newRow("250.00 by 张三") << "250.00" << "张三" << QList<int>{1} << QStringList{kAsk} << "550|450" << true;
        // A negative payment runs the other way: 300 - 100 = 200 paid and 1000 - 200 = 800 owed.
        QTest::newRow("negative confirmed") << "-100.00" << "张三" << QList<int>{1, 1}
                                            << QStringList{kAsk, kNegative} << "200|800" << true;
        QTest::newRow("negative declined") << "-100.00" << "张三" << QList<int>{1, 2}
                                           << QStringList{kAsk, kNegative} << "300|700" << false;
        QTest::newRow("zero") << "0" << "张三" << QList<int>{1} << QStringList{kAsk, "实付金额不能等于0！"}
                              << "300|700" << false;
        // The null amount is refused with the same message as a typed zero.
        QTest::newRow("untouched amount") << "" << "张三" << QList<int>{1}
                                          << QStringList{kAsk, "实付金额不能等于0！"} << "300|700" << false;
        QTest::newRow("no handler") << "250.00" << "" << QList<int>{1} << QStringList{kAsk, "经办人不能为空！"}
                                    << "300|700" << false;
        QTest::newRow("No to the question") << "250.00" << "张三" << QList<int>{2} << QStringList{kAsk} << "300|700"
                                            << false;
    }
    void save()
    {
        QFETCH(QString, amount);
        QFETCH(QString, salesman);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, shown);
        QFETCH(QString, totals);
        QFETCH(bool, saved);
        acctest::Fixture fx;
        QVERIFY(open(fx));
        // The stored row must show month 4 and quarter 2, while its number keeps the clock's
        // 202603.
        gv_month = 4; // the working period, not the clock's
        QString after;
        const bool live = pay("G1", [&](w_bill_in_pay* w) {
            fill(w, amount, salesman, QStringLiteral("  三月货款  "));
            // Picked as midnight, but stored as 10:30: the save joins the picked day with the
            // clock's time of day.
            w->dp_date->setValue(QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
            for (int a : answers)
                fx.dialogs.messages().answer(a);
            w->cb_ok->triggerClicked();
            after = w->isLive() ? w->em_paymoney->text() + u'|' + w->ddlb_ywy->text() : QString();
        });
        // The whole list is compared, so a message too many, one missing or a changed order fails
        // the row.
        QCOMPARE(fx.dialogs.messages().texts(), shown);
        QCOMPARE(live, !saved);
        QCOMPARE(rows("SELECT PayMoney, AccMoney FROM T_Supplier WHERE SuppID = 'G1'"), totals);
        if (!saved) {
            QCOMPARE(rows(kPayments), QString());
            QVERIFY(after.endsWith(u'|' + salesman)); // the entries stay
            return;
        }
        // Dated as picked, recorded now; no address, contact or telephone;
        // the remark trimmed, the way's name without its code.
        QCOMPARE(rows(kPayments),
                 QStringLiteral("FK2026030001|2026|4|2|2026-03-15 10:30:00|2026-03-12 10:30:00|G1|华东钢材||||张三|"
                                "现金|管理员|%1|三月货款")
                     .arg(amount.startsWith(u'-') ? QStringLiteral("-100") : QStringLiteral("250")));
        // Counted by the database, to make sure that the three columns hold empty strings and not
        // NULL, although G1's own record has all three filled.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillInPay WHERE Address IS NULL OR LinkMan IS NULL OR Tel IS NULL"),
                 QStringLiteral("0"));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '新增付款单%'"), QStringLiteral("新增付款单：FK2026030001"));
    }

    // The supplier's name stored is the one the window read when it opened,
    // whatever the record holds at saving; the record's totals are rebuilt.
    void nameAsOpened()
    {
        acctest::Fixture fx;
        QVERIFY(open(fx));
        const bool live = pay("G1", [&](w_bill_in_pay* w) {
            // The name changes after the window has read it and before the save. The commit makes
            // the change stand by itself, apart from the save's own unit.
            QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Supplier SET SuppName = '华东新材' WHERE SuppID = 'G1'")),
                     0);
            QCOMPARE(rt::sqlca().commit(), 0);
            fill(w, "250.00", QStringLiteral("张三"));
            fx.dialogs.messages().answer(1);
            w->cb_ok->triggerClicked();
        });
        QVERIFY(!live);
        QCOMPARE(rows("SELECT SuppName FROM T_BillInPay"), QStringLiteral("华东钢材"));
        QCOMPARE(rows("SELECT PayMoney, AccMoney FROM T_Supplier WHERE SuppID = 'G1'"), QStringLiteral("550|450"));
    }

    // A failing rebuild of the totals stores no payment and keeps the dialog.
    void failingRecalculationStoresNothing()
    {
        acctest::Fixture fx;
        QVERIFY(open(fx));
        // Set up after open() has stored the suppliers. The trigger refuses updates of T_Supplier
        // but not inserts of payments or log rows, so their absence below shows that no part of
        // the save was kept.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE UPDATE ON T_Supplier", "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        const bool live = pay("G1", [&](w_bill_in_pay* w) {
            fill(w, "250.00", QStringLiteral("张三"));
            fx.dialogs.messages().answer(1);
            w->cb_ok->triggerClicked();
        });
        QVERIFY(live);
        // The question and the failure message. Checking the count first also makes last() valid.
        QCOMPARE(fx.dialogs.messages().texts().size(), 2);
        QVERIFY2(fx.dialogs.messages().texts().last().startsWith(QStringLiteral("数据保存没有成功")),
                 qPrintable(fx.dialogs.messages().texts().last()));
        QCOMPARE(rows(kPayments), QString());
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log WHERE Log LIKE '新增付款单%'"), QStringLiteral("0"));
        QCOMPARE(rows("SELECT PayMoney, AccMoney FROM T_Supplier WHERE SuppID = 'G1'"), QStringLiteral("300|700"));
    }

    // Two clients paying one supplier at once: no key or number twice, and
    // the supplier's totals are what its rows add up to.
    void twoClientsPayOneSupplier()
    {
        acctest::Fixture fx;
        QVERIFY(open(fx));
        const int seconds = tarvo::test::onServer() ? 10 : 4;
        const QString db = tarvo::test::databaseParm(fx.dbPath());
        // The test gives up its own connection while the children write, and connects again before
        // it reads the results.
        rt::sqlca().disconnect();
        QList<QProcess*> writers;
        for (int i = 1; i <= 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The value does two jobs: being non-empty it sends main() into writer(), and as a
            // number it is the seed.
            env.insert("TARVO_INPAY_CHILD", QString::number(i));
            env.insert("TARVO_INPAY_DB", db);
            env.insert("TARVO_INPAY_SECONDS", QString::number(seconds));
            p->setProcessEnvironment(env);
            // The same program is started again without arguments; the environment alone tells it
            // to be a writer.
            p->start(QCoreApplication::applicationFilePath(), {});
            writers << p;
        }
        for (QProcess* p : writers) {
            // Waits in milliseconds for the writing time plus two minutes, enough for a slow start
            // and a last save held up by the other client.
            QVERIFY(p->waitForFinished((seconds + 120) * 1000));
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + p->readAllStandardError()));
            qInfo().noquote() << "writer:" << out.trimmed();
        }
        QCOMPARE(rt::sqlca().connect(db), 0);
        // Five rows with four different numbers would give 1. COUNT(DISTINCT) leaves out NULL, so
        // a payment without a number would show as well.
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT IID), COUNT(*) - COUNT(DISTINCT BillNO) FROM T_BillInPay"),
                 QStringLiteral("0|0"));
        // Requires a fair number of payments, since the check for duplicates would prove little on
        // a handful of rows.
        QVERIFY(rows("SELECT COUNT(*) FROM T_BillInPay").toInt() > 10);
        // The 300 paid at the start has no row in T_BillInPay, so it is what remains after the
        // children's payments are subtracted. A payment lost from the total would change it.
        // Rounding removes any binary remainder of the sum.
        QCOMPARE(rows("SELECT ROUND(PayMoney - (SELECT SUM(PayMoney) FROM T_BillInPay), 2) FROM T_Supplier "
                      "WHERE SuppID = 'G1'"),
                 QStringLiteral("300"));
    }
};

int main(int argc, char** argv)
{
    // Decided before any application object exists, because the two roles need different ones: a
    // writer shows no window and does with QCoreApplication.
    const QString child = qEnvironmentVariable("TARVO_INPAY_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return writer(qEnvironmentVariable("TARVO_INPAY_DB"), qEnvironmentVariableIntValue("TARVO_INPAY_SECONDS"),
                      child.toUInt());
    }
    // Created before the test object and so destroyed after it; widgets need a living
    // QApplication.
    QApplication app(argc, argv);
    TestWBillInPay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_bill_in_pay.moc"
