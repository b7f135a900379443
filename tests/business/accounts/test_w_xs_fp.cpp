// The invoicing status and invoice entry: what an invoice stores and what it
// refuses, the status list's name matching and columns, the name box's
// search, the list printed and exported.

#include "business/accounts/w_xs_fp.h"
#include "business/accounts/w_xs_fp_edit.h"
#include "business/stock/stock.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/w_printview.h"
#include "runtime/app/message.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/accounts/accounts_fixture.h"
#include "tests/support/database.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using acctest::rows;
using rt::Decimal;
using rt::Value;

namespace {

// Beside C001 (owes 700, nothing invoiced): names that begin with 张, hold
// it further on, begin with a blank, hold wildcards and a quote; totals of
// every kind.
const char* kCustomers =
    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, SellNum, SellMoney, AccMoney, FpMoney) VALUES "
    "(2, 'C002', '张记', 'zj', 2, 800, 500, 900),"
    "(3, 'C003', '老张店', 'lzd', 1, 300, 300, -50),"
    "(4, 'C004', '张三丰', 'zsf', 4, 2000, 0, 0),"
    "(5, 'C005', ' 张小', 'zx', 1, 100, 100, NULL),"
    "(6, 'C006', '50%折扣', 'zk', 1, 10, 10, 0),"
    "(7, 'C007', 'O''Hara', 'oh', 1, 20, 20, 0)";

// The order of the columns is a contract with save(), which compares the joined row with one
// expected string. NDate and BillDate are left out and checked in datesAndRepeats() instead.
const QString kInvoice =
    QStringLiteral("SELECT IID, BillNO, NYear, NMonth, Jd, CustID, CustName, Address, SalesmanName, LinkMan, Tel, "
                   "RcdMan, PayMoney, Rem FROM T_BillOutFp ORDER BY IID");

// What invoice() types into the dialog. An empty amount is entered as null, not as 0, and an
// invalid date leaves the day the dialog opened with.
struct Entry {
    QString amount, number, salesman, rem;
    QDate date;
};

// Opens the dialog for custid, fills it and presses OK; whether it stayed open.
bool invoice(const QString& custid, const Entry& e)
{
    // Overwritten inside the modal run. Should the callback never get that far, the caller reads
    // "stayed open", which a test of a stored invoice rejects.
    bool open = true;
    mdtest::runModal<w_xs_fp_edit>("w_xs_fp_edit", Value(custid), [&](w_xs_fp_edit* w) {
        // The parse result is dereferenced at once, so an amount that isn't empty must be a valid
        // number.
        w->em_paymoney->setValue(e.amount.isEmpty() ? Value() : Value(*Decimal::parse(e.amount)));
        w->sle_billno->setText(e.number);
        w->ddlb_ywy->setText(e.salesman);
        w->sle_rem->setText(e.rem);
        // The picker is left alone for an invalid date, so the invoice then takes the dialog's own
        // day. The time handed over is midnight; datesAndRepeats() shows that the stored time
        // doesn't come from here.
        if (e.date.isValid())
            w->dp_date->setValue(QDateTime(e.date, QTime()));
        w->cb_ok->triggerClicked();
        // Read straight after the click, since a successful save has closed the dialog by then and
        // a refusal has left it up.
        open = w->isLive();
        if (open)
            w->cb_cancel->triggerClicked(); // what was refused is discarded
    });
    return open;
}

// The window is opened by its class name and cast to its type, so a test checks the pointer before
// it uses the list. It isn't modal: the test goes on while the window is up, and cleanup() closes
// it.
w_xs_fp* openList() { return rt::open(QStringLiteral("w_xs_fp")).as<w_xs_fp>(); }

// The list's rows: name, count, sales, invoiced, still to invoice as shown.
QStringList shown(w_xs_fp* w)
{
    // Each entry is "custname|c_qpje", for example "张记|-100.00". The second part goes through
    // Evaluate because it is a computed column, and it comes back as text with two decimals.
    QStringList out;
    rt::DataWindow* dw = w->dw_rpt;
    // DataWindow rows count from 1 up to and including rowCount().
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, QStringLiteral("custname")) + u'|'
                + dw->describe(QStringLiteral("Evaluate('c_qpje', %1)").arg(r));
    return out;
}

} // namespace

// A function ending in _data feeds the function with the same name, which then runs once for each
// row. The class has no fields: every test makes its own Fixture as a local, before it opens a
// window, and stops if that failed. A dialog is driven from a callback, because the call that
// opens it returns only when the dialog has closed.
class TestWXsFp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. If it fails, QtTest runs none of them.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // QtTest calls this after every test function and every data row, also when a QVERIFY has left
    // the test early. Windows that a test leaves open, such as the status list, are closed here so
    // that the next test doesn't find them among the top-level widgets.
    void cleanup()
    {
        // The test's own Fixture, a local, is already destroyed at this point.
        clienttest::resetSession(nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<rt::Window*>(top); w && w->isLive())
                rt::close(w);
    }

    void opening()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // Results are collected in locals and mostly compared after the modal run. A QCOMPARE that
        // fails inside the callback returns from the callback only, not from the test.
        QStringList handlers;
        QString name, date, focus;
        mdtest::runModal<w_xs_fp_edit>("w_xs_fp_edit", Value("C001"), [&](w_xs_fp_edit* w) {
            // List items count from 1.
            for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
                handlers << w->ddlb_ywy->text(i);
            // The prefix tells the text displayed from the items of the list. The expected
            // "shown:" with nothing after it means that no salesman is preselected.
            handlers << QStringLiteral("shown:") + w->ddlb_ywy->text();
            name = w->st_supp->text();
            date = w->dp_date->value().toDate().toString(Qt::ISODate);
            // Lets the pending focus change arrive before the focus is read.
            QCoreApplication::processEvents();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Enter walks the fields to OK; Tab skips the number.
            QStringList path;
            // Starts on dp_date, where the focus is after opening. Each Return goes to whichever
            // widget has the focus now, so five presses give five names, ending at cb_ok.
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                path << QApplication::focusWidget()->objectName();
            }
            QCOMPARE(path, (QStringList{"sle_billno", "em_paymoney", "ddlb_ywy", "sle_rem", "cb_ok"}));
            // Tab passes the number by: it is no Tab stop.
            QCOMPARE(w->sle_billno->focusPolicy(), Qt::ClickFocus);
            // Starts from the amount, so that the next Tab stop shows: the salesman.
            w->em_paymoney->setFocus();
            QCoreApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ddlb_ywy"));
            // Pictures are taken only when TARVO_SCREENS names a folder. The dialog is filled at
            // this late point so that the checks above see it as it opened.
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty()) {
                w->em_paymoney->setValue(Value(*Decimal::parse(QStringLiteral("1234.56"))));
                w->sle_billno->setText(QStringLiteral("No.00012345"));
                w->ddlb_ywy->setText(QStringLiteral("张三"));
                QCoreApplication::processEvents();
                w->grab().save(out + "/w_xs_fp_edit.png");
            }
        });
        // The list begins with a blank line, followed by the two salesmen.
        QCOMPARE(handlers, (QStringList{"", "张三", "李四", "shown:"}));
        QCOMPARE(name, QStringLiteral("和顺商行"));
        QCOMPARE(date, QStringLiteral("2026-03-15"));
        QCOMPARE(focus, QStringLiteral("dp_date"));
    }

    // Closed by its close box with what was typed: "是否保存？" (取消 stays, 否
    // discards, 是 saves and closes); untouched, or by its 取消 button, it
    // closes without a question.
    void closing_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("cancelButton");
        // The numbers are button codes: 1 is 是, 2 is 否 and 3 is 取消.
        QTest::addColumn<QList<int>>("answers"); // to the question, in turn
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("stored"); // invoices stored
        QTest::newRow("untouched") << false << false << QList<int>{} << 0 << "0";
        // The first close is answered 3 and the form stays; the second is answered 2 and the form
        // goes without storing. That makes two questions and no invoice.
        QTest::newRow("cancel, then no") << true << false << QList<int>{3, 2} << 2 << "0";
        QTest::newRow("yes") << true << false << QList<int>{1} << 1 << "1";
        QTest::newRow("取消 button") << true << true << QList<int>{} << 0 << "0";
    }
    void closing()
    {
        QFETCH(bool, typed);
        QFETCH(bool, cancelButton);
        QFETCH(QList<int>, answers);
        QFETCH(int, asked);
        QFETCH(QString, stored);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // One entry for each attempt to close, true when the form was still up afterwards.
        QList<bool> openAfter;
        mdtest::runModal<w_xs_fp_edit>("w_xs_fp_edit", Value("C001"), [&](w_xs_fp_edit* w) {
            // All three required fields are filled, so that answering 是 can really save. With one
            // missing, the save would be refused with a message of its own.
            if (typed) {
                w->em_paymoney->setValue(Value(Decimal(50)));
                w->sle_billno->setText(QStringLiteral("FP-09"));
                w->ddlb_ywy->setText(QStringLiteral("张三"));
            }
            if (cancelButton) {
                w->cb_cancel->triggerClicked();
                openAfter << w->isLive();
                return;
            }
            // The form may be deleted while it closes. The QPointer turns null then, where w would
            // dangle.
            QPointer<w_xs_fp_edit> form(w);
            // Runs at least once, so that the untouched form, which has no answers, is closed too.
            // It stops as soon as the form is gone, and the size check on openAfter then shows an
            // attempt that never took place.
            for (int i = 0; i < std::max<qsizetype>(answers.size(), 1) && form && form->isLive(); ++i) {
                // The answer has to be waiting before close() is called, because the question
                // comes up inside that call.
                if (i < answers.size())
                    fx.dialogs.messages().answer(answers.at(i));
                // Named with its class so that QWidget's own close() runs, which sends the close
                // event just as the window's close box does.
                form->QWidget::close();
                openAfter << (form && form->isLive());
            }
        });
        const QStringList texts = fx.dialogs.messages().texts();
        // Both counts must equal asked: the first says how often the question came, the second
        // that no other message came with it.
        QCOMPARE(int(texts.count(QStringLiteral("是否保存？"))), asked);
        QCOMPARE(texts.size(), asked);
        // Only Cancel keeps the form.
        QCOMPARE(openAfter.size(), std::max<qsizetype>(answers.size(), 1));
        // For the answers 3 and 2 this expects true, then false. An untouched form has no answer
        // at index 0, so false is expected.
        for (int i = 0; i < openAfter.size(); ++i)
            QCOMPARE(openAfter.at(i), i < answers.size() && answers.at(i) == 3);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillOutFp"), QStringList{stored});
    }

    // The refusal rows fill in one more field each time, which pins the order of the checks:
    // amount, number, salesman. Only the first thing missing is reported.
    void save_data()
    {
        QTest::addColumn<QString>("custid");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("salesman");
        QTest::addColumn<bool>("nullTotal");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("total"); // C001's FpMoney afterwards
        QTest::addColumn<bool>("saved");

        const QString neg = QStringLiteral("开票金额为负数，您确定要保存吗？");
        // The blanks around the number are deliberate: it is stored and logged exactly as typed,
        // while the remark loses its outer blanks.
        QTest::newRow("100") << "C001"
                             << "100"
                             << " FP-01 "
                             << "张三" << false << QList<int>{} << QStringList{} << "100" << true;
        // Adding 100 to a NULL total must give 100; plain SQL addition would leave it NULL.
        QTest::newRow("over a NULL total") << "C001"
                                           << "100"
                                           << "FP-01"
                                           << "张三" << true << QList<int>{} << QStringList{} << "100" << true;
        // A negative amount is stored once it has been confirmed, and lowers the total: 0 - 50 =
        // -50.
        QTest::newRow("-50 confirmed") << "C001"
                                       << "-50"
                                       << "FP-02"
                                       << "李四" << false << QList<int>{1} << QStringList{neg} << "-50" << true;
        QTest::newRow("-50 declined") << "C001"
                                      << "-50"
                                      << "FP-02"
                                      << "李四" << false << QList<int>{2} << QStringList{neg} << "0" << false;
        QTest::newRow("nothing entered: the amount first")
            << "C001"
            << ""
            << ""
            << "" << false << QList<int>{} << QStringList{"开票金额不能等于0！"} << "0" << false;
        QTest::newRow("then the number") << "C001"
                                         << "10"
                                         << ""
                                         << "" << false << QList<int>{} << QStringList{"发票号码不能为空！"} << "0"
                                         << false;
        QTest::newRow("then the salesman")
            << "C001"
            << "10"
            << "FP-03"
            << "" << false << QList<int>{} << QStringList{"经办人不能为空！"} << "0" << false;
        // All the fields are valid here, so the dialog's checks pass and it is the save itself
        // that fails. C001's total must stay 0.
        QTest::newRow("no such customer")
            << "C999"
            << "10"
            << "FP-04"
            << "张三" << false << QList<int>{} << QStringList{"数据保存没有成功4！"} << "0" << false;
    }
    void save()
    {
        QFETCH(QString, custid);
        QFETCH(QString, amount);
        QFETCH(QString, number);
        QFETCH(QString, salesman);
        QFETCH(bool, nullTotal);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, said);
        QFETCH(QString, total);
        QFETCH(bool, saved);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // Done before the dialog opens, and for every customer, as there is no WHERE.
        if (nullTotal)
            QVERIFY(mdtest::run(fx.db, "UPDATE T_Customer SET FpMoney = NULL"));
        // Queued first, because invoice() doesn't return until the dialog has been dealt with.
        for (int a : answers)
            fx.dialogs.messages().answer(a);
        const bool open = invoice(custid, {amount, number, salesman, QStringLiteral("  三月  ")});
        QStringList texts = fx.dialogs.messages().texts();
        // The save failure may carry more text after its number. Ten characters keep exactly
        // "数据保存没有成功4！", so the number is still compared.
        for (QString& t : texts)
            if (t.startsWith(QStringLiteral("数据保存没有成功")))
                t = t.left(10);
        QCOMPARE(texts, said);
        QCOMPARE(open, !saved);

        // What another client sees.
        rt::Transaction other;
        // A second connection sees only what was committed, so an invoice or a total still waiting
        // in the program's own transaction would fail here.
        QCOMPARE(other.connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        QCOMPARE(rows(other, "SELECT FpMoney FROM T_Customer WHERE CustID = 'C001'"), QStringList{total});
        const QStringList stored = rows(other, kInvoice);
        const QStringList log = rows(other, "SELECT UserName, Log FROM T_Sys_Log");
        // A refused or failed save leaves neither an invoice nor a log line. The total was already
        // compared above.
        if (!saved) {
            QCOMPARE(stored, QStringList());
            QCOMPARE(log, QStringList());
            return;
        }
        // In the first row this reads: IID 1, number " FP-01 ", year 2026, month 3, quarter 1,
        // customer and name, empty address, 张三, empty contact and telephone, 管理员, 100, 三月. The
        // three-argument arg() replaces all its places in one pass, so a % in a number could not
        // be taken for a place.
        QCOMPARE(stored,
                 QStringList{QStringLiteral("1|%1|2026|3|1|C001|和顺商行||%2|||管理员|%3|三月")
                                 .arg(number, salesman, Decimal::parse(amount)->toShortString())});
        QCOMPARE(log, QStringList{QStringLiteral("管理员|新增付款单：") + number});
        // The totals rebuilt from the rows give the same.
        QVERIFY(f_custacc(Value("C001")));
        // Without the commit the other connection would still read the old total, and the
        // comparison below would prove nothing about the rebuild.
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(rows(other, "SELECT FpMoney FROM T_Customer WHERE CustID = 'C001'"), QStringList{total});
    }

    // The name stored is the one the dialog showed when it opened.
    void nameAsOpened()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        mdtest::runModal<w_xs_fp_edit>("w_xs_fp_edit", Value(QStringLiteral("C001")), [&](w_xs_fp_edit* w) {
            QCOMPARE(w->st_supp->text(), QStringLiteral("和顺商行"));
            // The customer is renamed while the dialog is up. A save that read the name again
            // would store 和顺新号.
            QVERIFY(mdtest::run(fx.db, "UPDATE T_Customer SET CustName = '和顺新号' WHERE CustID = 'C001'"));
            w->em_paymoney->setValue(Value(Decimal(30)));
            w->sle_billno->setText(QStringLiteral("FP-7"));
            w->ddlb_ywy->setText(QStringLiteral("张三"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(rows("SELECT CustName FROM T_BillOutFp"), QStringList{"和顺商行"});
    }

    // A picked day dates the invoice; the same paper number twice is two
    // invoices; the quarter follows the working month.
    void datesAndRepeats()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // The fourth value is the remark, left empty. The picked day is the 2nd, while NDate stays
        // on the 15th.
        QVERIFY(!invoice("C001", {"30", "FP-9", "张三", {}, QDate(2026, 3, 2)}));
        // Only the working month changes, not the clock. The second invoice gets quarter 4
        // although both its dates are in March.
        gv_month = 12;
        QVERIFY(!invoice("C001", {"20", "FP-9", "张三", {}, {}}));
        // BillDate joins the picked day to the clock's time: 2026-03-02 with 10:30:00. With no day
        // picked it equals NDate.
        QCOMPARE(rows("SELECT IID, BillNO, Jd, NDate, BillDate FROM T_BillOutFp ORDER BY IID"),
                 (QStringList{"1|FP-9|1|2026-03-15 10:30:00|2026-03-02 10:30:00",
                              "2|FP-9|4|2026-03-15 10:30:00|2026-03-15 10:30:00"}));
        // Both invoices count, although they share a number: 30 + 20 = 50.
        QCOMPARE(rows("SELECT FpMoney FROM T_Customer WHERE CustID = 'C001'"), QStringList{"50"});
    }

    // The figure is sales less invoiced: 张记 has 800 - 900 = -100. A NULL total counts as 0, so 张小
    // keeps 100, and a negative one is ignored, so 老张店 keeps 300 and doesn't rise to 350.
    void statusList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        // 张三丰 is absent in spite of 2000 in sales, because AccMoney is 0. That is also why the row
        // for 张 lists 张记 alone.
        QTest::newRow("everyone who owes") << "" << QStringList{" 张小|100.00",     "50%折扣|10.00", "O'Hara|20.00",
                                                                "和顺商行|1000.00", "张记|-100.00",  "老张店|300.00"};
        QTest::newRow("张 begins the name") << "张" << QStringList{"张记|-100.00"};
        // The text isn't trimmed. Without its blank it would find 张记 in place of 张小.
        QTest::newRow("a blank counts") << " 张" << QStringList{" 张小|100.00"};
        QTest::newRow("% is a wildcard") << "%张" << QStringList{" 张小|100.00", "张记|-100.00", "老张店|300.00"};
        // The _ stands for exactly one character before 张, so 张记, which has none there, drops out,
        // while the blank of 张小 counts as one.
        QTest::newRow("_ is a wildcard") << "_张" << QStringList{" 张小|100.00", "老张店|300.00"};
        QTest::newRow("a quote is a character") << "O'H" << QStringList{"O'Hara|20.00"};
        QTest::newRow("nobody") << "无此" << QStringList{};
    }
    void statusList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        w_xs_fp* w = openList();
        QVERIFY(w);
        w->sle_cust->setText(typed);
        // The typed name takes effect when the list is read again.
        w->ue_refresh();
        QStringList got = shown(w);
        // Both sides are sorted, so this test says nothing about the order of the list.
        got.sort();
        listed.sort();
        QCOMPARE(got, listed);
    }

    // The totals line: the count, sales, invoiced and the column shown.
    void totals()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        w_xs_fp* w = openList();
        QVERIFY(w);
        // 张三丰, whose AccMoney is 0, is the one customer not listed.
        QCOMPARE(w->dw_rpt->rowCount(), 6);
        QStringList sums;
        // Evaluated at row 1, though each value covers the whole list. Sales come to
        // 1000+800+300+100+10+20 = 2230 and invoiced to 900-50 = 850. The last sum is 1330, not
        // 2230-850 = 1380: the 50 between them is the negative total of 老张店.
        for (const char* s : {"s_sellnum", "s_sellmoney", "s_fpmoney", "s_c_qpje"})
            sums << w->dw_rpt->describe(QStringLiteral("Evaluate('%1', 1)").arg(QString::fromLatin1(s)));
        // 1000-100+300+100+10+20 under 欠票金额: a negative invoiced total
        // leaves the sales as they are, in the rows and in their total.
        QCOMPARE(sums, (QStringList{"7", "2230.00", "850.00", "1330.00"}));
        QCOMPARE(w->title(), QStringLiteral("开票情况"));
        // A user name is set before the list is read again, so that an empty footer can't be due
        // to there being no name.
        gs_username = QStringLiteral("管理员");
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->describe(QStringLiteral("t_user.text")), QString()); // the footer names no user
    }

    // One match fills the box at once, several ask the picker, and none empties the box with a
    // message. A cancelled picker leaves the typed text.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // what the picker answers; "-" not asked
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("said");
        // Part of a code is enough. Only C001 fits, as the customers added by search() have codes
        // beginning with K.
        QTest::newRow("one by code") << "C00"
                                     << "-"
                                     << "和顺商行" << QStringList{};
        QTest::newRow("one by name") << "Hara"
                                     << "-"
                                     << "O'Hara" << QStringList{};
        QTest::newRow("a quote") << "O'H"
                                 << "-"
                                 << "O'Hara" << QStringList{};
        QTest::newRow("several, one picked") << "张"
                                             << "C003"
                                             << "老张店" << QStringList{};
        QTest::newRow("several, cancelled") << "张"
                                            << ""
                                            << "张" << QStringList{};
        QTest::newRow("pinyin in other letters") << "HSH"
                                                 << "-"
                                                 << "和顺商行" << QStringList{};
        QTest::newRow("none") << "无此"
                              << "-"
                              << "" << QStringList{"系统中没有该客户的资料！"};
        // 新客 goes into the table after the window has opened, so the search must be working from
        // the customers it read on opening.
        QTest::newRow("added after opening") << "新客"
                                             << "-"
                                             << "" << QStringList{"系统中没有该客户的资料！"};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, box);
        QFETCH(QStringList, said);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db,
                            "INSERT INTO T_Customer (IID, CustID, CustName, Spell, AccMoney) VALUES "
                            "(2, 'K2', '张记', 'zj', 0), (3, 'K3', '老张店', 'lzd', 0),"
                            "(4, 'K4', 'O''Hara', 'oh', 0)"));
        w_xs_fp* w = openList();
        QVERIFY(w);
        // This insert has to come after openList(); before it, 新客 would be found.
        QVERIFY(mdtest::run(fx.db,
                            "INSERT INTO T_Customer (IID, CustID, CustName, AccMoney) VALUES "
                            "(9, 'K9', '新客', 5)"));
        const int before = w->dw_rpt->rowCount();
        QString asked = QStringLiteral("-");
        // Stands in for the picker window and records that it was asked. The "C003" of the data
        // row only marks the choice: 老张店 has the code K3 here. An empty string means cancelled.
        w->custSearch->choose = [&](const QString& text) {
            asked = text;
            return picked == QLatin1String("C003") ? QStringLiteral("K3") : QString();
        };
        w->sle_cust->setText(typed);
        // 13 is the Enter key, which starts the search.
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), box);
        QCOMPARE(fx.dialogs.messages().texts(), said);
        // The picker must be asked in exactly the rows that don't say "-", so a needless question
        // fails as much as a missing one.
        QCOMPARE(asked == QLatin1String("-"), picked == QLatin1String("-"));
        // Found or not, the report waits for its refresh.
        QCOMPARE(w->dw_rpt->rowCount(), before);
    }

    // 开票 opens the entry for the current row's customer and reads the list
    // again, whether an invoice was stored or not.
    void newInvoiceRefreshes()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        w_xs_fp* w = openList();
        QVERIFY(w);
        // 1 goes to the first row and 3 moves one row down. Three moves from 张小 pass 50%折扣 and
        // O'Hara and reach row 4.
        w->fu_seek(1);
        QCOMPARE(w->dw_rpt->getItemString(1, QStringLiteral("custname")), QStringLiteral(" 张小"));
        for (int i = 0; i < 3; ++i)
            w->fu_seek(3); // 和顺商行: its totals agree with its note
        QString opened;
        // Set up before ue_new(), which doesn't return until the entry dialog has closed.
        clienttest::whenModal([&] {
            auto* d = clienttest::openWindow<w_xs_fp_edit>(QStringLiteral("w_xs_fp_edit"));
            QVERIFY(d);
            // Shows which customer the list handed over; it is compared after the dialog has gone.
            opened = d->is_custid;
            d->em_paymoney->setValue(Value(*Decimal::parse(QStringLiteral("100"))));
            d->sle_billno->setText(QStringLiteral("FP-7"));
            d->ddlb_ywy->setText(QStringLiteral("张三"));
            d->cb_ok->triggerClicked();
        });
        w->ue_new();
        QCOMPARE(opened, QStringLiteral("C001"));
        QStringList got = shown(w);
        // 1000 in sales less the new 100 gives 900, which appears only if the list was read again.
        QVERIFY2(got.contains(QStringLiteral("和顺商行|900.00")), qPrintable(got.join(u',')));
        // Cancelled: read again all the same.
        w->fu_seek(1);
        // Changed behind the list's back: 100 - 40 = 60 can show only if the list is read again
        // after the cancelled entry.
        QVERIFY(mdtest::run(fx.db, "UPDATE T_Customer SET FpMoney = 40 WHERE CustID = 'C005'"));
        clienttest::whenModal([] {
            auto* d = clienttest::openWindow<w_xs_fp_edit>(QStringLiteral("w_xs_fp_edit"));
            QVERIFY(d);
            d->cb_cancel->triggerClicked();
        });
        w->ue_new();
        QVERIFY(shown(w).contains(QStringLiteral(" 张小|60.00")));
        // A heading click sorts nothing.
        const QStringList order = shown(w);
        // The last argument names the heading that was clicked. The rows must come back in the
        // same order, with the same figures.
        w->dw_rpt->triggerEvent(QStringLiteral("clicked"), {0, 0, 0, QStringLiteral("sellmoney_t")});
        QCOMPARE(shown(w), order);
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty()) {
            w->QWidget::resize(1200, 700);
            QCoreApplication::processEvents();
            w->grab().save(out + "/w_xs_fp.png");
        }
    }

    // The page and the workbook carry the list's figures.
    void printAndExport()
    {
        // The printed page is checked through its text, so without the tool the whole test is
        // skipped, the export included.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        w_xs_fp* w = openList();
        QVERIFY(w);
        // The folder and both files in it are removed when the test ends.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("fpqk.pdf"));
        {
            // Printing goes to the file while this object lives. The inner block ends it before
            // the file is read.
            rt::PrintFileScope toFile(pdf);
            // ue_print() of the list brings up a modal preview. This callback, set up beforehand,
            // finds the preview among the top-level windows and prints from there.
            clienttest::whenModal([] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive())
                        p->ue_print();
            });
            w->ue_print();
        }
        const QString printed = tarvo::test::pdfText(pdf);
        // Landscape, one page: every column beside the others (the text is
        // read in compatibility form: full-width colons come out plain).
        for (const char* text :
             {"客户开票情况表", "张记", "-100.00", "合计", "1330.00", "打印日期:2026-03-15", "欠票金额"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + u'\n' + printed));

        const QString book = out.filePath(QStringLiteral("fpqk.xlsx"));
        // The answer to the file dialog must be waiting before ue_export() asks for a name.
        fx.dialogs.answerFileSave(book);
        // The replacement reports success without starting a program for the workbook. The
        // previous opener is put back right after the export.
        const auto previous = setExcelOpener([](const QString&) { return true; });
        w->ue_export();
        setExcelOpener(previous);
        rt::WorkbookReader r;
        QVERIFY2(r.open(book), qPrintable(r.error()));
        QCOMPARE(r.text(1, 1), QStringLiteral("客户开票情况表"));
        QStringList lines;
        // Rows and columns of the reader count from 1. Cells are joined with |, so "|-100" below
        // matches only where a cell after the first one begins with -100.
        for (int row = 1; row <= r.rowCount(); ++row) {
            QStringList cells;
            for (int c = 1; c <= r.columnCount(); ++c)
                cells << r.text(row, c);
            lines << cells.join(u'|');
        }
        QVERIFY2(lines.join(u'\n').contains(QStringLiteral("张记")), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.join(u'\n').contains(QStringLiteral("|-100")), qPrintable(lines.join(u'\n')));
    }

    // On the machine's PDF queue, chosen in the set-up: one landscape page;
    // the application's printer stays as it was.
    void statusListOnTheCupsQueue()
    {
        QProcess lp;
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        // waitForFinished() is also false when lpstat can't be started, so a machine without CUPS
        // skips the test.
        if (!lp.waitForFinished(10000) || !QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        w_xs_fp* w = openList();
        QVERIFY(w);
        // Remembered so that choosing PDF for this one print can be shown not to change the
        // application's own printer.
        const QString printer = rt::PrinterSystem::instance().currentPrinter();
        fx.dialogs.choosePrinter(QStringLiteral("PDF"));
        // Created before anything is printed, so that files already in the queue's folder don't
        // count as new.
        const tarvo::test::PdfQueueWatch watch;
        clienttest::whenModal([] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive())
                    p->ue_print();
        });
        w->ue_print();
        QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), printer);
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("dw_rpt_fpqk"));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        const QString made = queued.first().path;
        // Half a second passes between finding the file and handing it to pdfinfo.
        QTest::qWait(500);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {made});
        info.waitForFinished(30000);
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // The \b ends the number after the 1, so "Pages: 12" doesn't pass.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(out));
        const QString shots = qEnvironmentVariable("TARVO_SCREENS");
        // With -singlefile pdftoppm writes the first page only and puts no page number in the file
        // name.
        if (!shots.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), made, shots + QStringLiteral("/fpqk_print")});
    }
};

// Supplies main() with the QApplication that the windows need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWXsFp)
#include "test_w_xs_fp.moc"
