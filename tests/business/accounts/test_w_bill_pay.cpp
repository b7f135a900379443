/*
 * Drives the receipt entry window against a fixture database and checks what it leaves behind: the
 * receipt row, the customer's totals, the log line and the result handed back. pay() opens the
 * window modally, runs the test's script inside it and picks the result up from rt::message() once
 * the window is gone. Answers to the window's questions are queued on the fixture's dialogs before
 * pay() is called, in the order the questions come. Customer C001 starts at 300|700, and a saved
 * amount is added to the first figure and taken from the second. Where it matters that a change
 * was committed, the tests read through a second connection.
 */
#include "business/accounts/w_bill_pay.h"
#include "business/till/till_records.h"
#include "business/masterdata/w_wlz_cust_select.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/accounts/accounts_fixture.h"
#include "tests/support/database.h"

#include <QApplication>

using acctest::rows;
using rt::Decimal;
using rt::Value;

namespace {

// The first message of a save in all the rows of save_data(), ahead of the checks on amount and
// handler.
const QString kAsk = QStringLiteral("您确定所有数据都正确了吗？");
// The expected row in save() lists its values in this column order, so the two have to be changed
// together.
const QString kReceipt = QStringLiteral(
    "SELECT BillNO, NYear, NMonth, Jd, CustID, CustName, Address, Tel, LinkMan, SalesmanName, PayTypeName, RcdMan, "
    "PayMoney, Rem, PayBillNO, Bank, InvBillNO, InvMoney FROM T_BillOutPay ORDER BY IID");
// Paid and owed money of the customer, read as one string such as "300|700".
const QString kTotals = QStringLiteral("SELECT PayMoney, AccMoney FROM T_Customer WHERE CustID = 'C001'");

// Opens receipt entry for parm; script fills the form and saves. What the
// window handed back.
ReceiptEntryResult pay(const QString& parm, const std::function<void(w_bill_pay*)>& script, bool* stayedOpen = nullptr)
{
    // The call comes back when the window has closed, so everything a test wants from the controls
    // has to be read inside the script.
    mdtest::runModal<w_bill_pay>("w_bill_pay", Value(parm), [&](w_bill_pay* w) {
        script(w);
        if (stayedOpen)
            *stayedOpen = w->isLive();
    });
    const ReceiptEntryResult* r = rt::message().object<ReceiptEntryResult>();
    // With nothing handed back, a marked result with -1 and "no result" is returned. It is not
    // flagged as cancelled, so a test that expects a cancel fails on it as well.
    return r ? *r : ReceiptEntryResult{false, Decimal(-1), QStringLiteral("no result"), {}, {}};
}

void fill(w_bill_pay* w, const QString& amount, const QString& salesman)
{
    // An empty amount becomes a null value, which is a different input from "0". Any other text
    // has to be a number, since the parse result is dereferenced unchecked.
    w->em_paymoney->setValue(amount.isEmpty() ? Value() : Value(*Decimal::parse(amount)));
    w->ddlb_ywy->setText(salesman);
    // List items count from 1. The way is matched by its beginning because an item's text can go
    // on after the name, separated by a space.
    for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
        if (w->ddlb_paytype->text(i).startsWith(QStringLiteral("现金")))
            w->ddlb_paytype->selectItem(i);
}

} // namespace

// Each test function, and each data row, works on a fixture of its own, so receipt numbers start
// again at SK2026030001.
class TestWBillPay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup() { clienttest::resetSession(nullptr); }

    // The till hands the member's code and name apart: a comma in the code
    // stays part of it.
    void theTillsCodeAndName()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(rt::sqlca().execute(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (9, 'C,02', "
                                                   "'合记')"))
                != -1);
        QCOMPARE(rt::sqlca().commit(), 0);
        QString name;
        // Has to be set up before the window is opened: openWithObject() below returns after the
        // window has closed, and the close happens in here.
        clienttest::whenModal([&] {
            if (auto* w = clienttest::openWindow<w_bill_pay>("w_bill_pay")) {
                name = w->st_supp->text();
                rt::close(w);
            }
        });
        st_parm member;
        member.value01 = QStringLiteral("C,02");
        member.value02 = QStringLiteral("合记");
        rt::openWithObject(QStringLiteral("w_bill_pay"), std::any(member));
        // The name stays empty if the window did not open, so that case fails here as well.
        QCOMPARE(name, QStringLiteral("合记"));
    }

    // Checks what the window shows before anything is typed into it.
    void opening()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QStringList ways, handlers;
        QString name, number, date, chequeDate;
        // The part after the comma is no part of the key: the customer found is C001.
        pay("C001,25", [&](w_bill_pay* w) {
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                ways << w->ddlb_paytype->text(i).section(u' ', 0, 0);
            for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
                handlers << w->ddlb_ywy->text(i);
            // The text shown is put at the end of the list, so one comparison covers the choices
            // and the selection. A bare "shown:" means that no handler is chosen beforehand.
            handlers << QStringLiteral("shown:") + w->ddlb_ywy->text();
            name = w->st_supp->text();
            number = w->sle_billno->text();
            date = w->dp_date->value().toDate().toString(Qt::ISODate);
            chequeDate = w->dp_zprq->value().toDate().toString(Qt::ISODate);
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty()) {
                // The form is filled for the picture after the opening values have been read, so
                // the checks below are the same with and without TARVO_SCREENS.
                fill(w, "1234.56", QStringLiteral("张三"));
                QCoreApplication::processEvents();
                w->grab().save(out + "/w_bill_pay.png");
            }
        });
        QVERIFY(ways.contains(QStringLiteral("现金")));
        // The first choice is an empty one, ahead of the two handlers.
        QCOMPARE(handlers, (QStringList{"", "张三", "李四", "shown:"}));
        QCOMPARE(name, QStringLiteral("和顺商行")); // the key before the comma
        // The number is SK, the year and month 202603 and a counter of four digits, here 0001 as
        // there is no receipt yet.
        QCOMPARE(number, QStringLiteral("SK2026030001"));
        QCOMPARE(date, QStringLiteral("2026-03-15"));
        QCOMPARE(chequeDate, QStringLiteral("2026-03-15"));
    }

    // The receipt ways are the dictionary of type 0002, whatever its name:
    // renamed in 字典管理, they are still listed and stored.
    void waysByTheDictionaryType()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, "UPDATE T_Sys_Dict SET DictName = '收款方式' WHERE DictType = '0002'"));
        QStringList ways;
        // One answer is enough, as a positive amount brings up a single question.
        fx.dialogs.messages().answer(1);
        pay("C001", [&](w_bill_pay* w) {
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                ways << w->ddlb_paytype->text(i).section(u' ', 0, 0);
            fill(w, "10", QStringLiteral("张三"));
            w->ue_save();
        });
        QVERIFY2(ways.contains(QStringLiteral("现金")), qPrintable(ways.join(u',')));
        // The name alone is stored, without what follows the space in the list.
        QCOMPARE(rows("SELECT PayTypeName FROM T_BillOutPay"), QStringList{QStringLiteral("现金")});
    }

    // A row gives the input, the answers in the order of the questions (1 agrees, 2 declines),
    // every message expected, the customer's totals afterwards and whether the receipt was saved.
    void save_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("salesman");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<bool>("saved");

        // 300 + 250 = 550 paid and 700 - 250 = 450 owed.
        QTest::newRow("250.00 cash by 张三") << "250.00"
                                             << "张三" << QList<int>{1} << QStringList{kAsk} << "550|450" << true;
        // A negative amount runs the other way: 300 - 100 = 200 paid and 700 + 100 = 800 owed. It
        // takes a second confirmation.
        QTest::newRow("negative confirmed")
            << "-100.00"
            << "张三" << QList<int>{1, 1} << QStringList{kAsk, QStringLiteral("收款金额为负数，您确定要保存吗？")}
            << "200|800" << true;
        // Declining the second question leaves the totals alone, although the first was agreed to.
        QTest::newRow("negative declined")
            << "-100.00"
            << "张三" << QList<int>{1, 2} << QStringList{kAsk, QStringLiteral("收款金额为负数，您确定要保存吗？")}
            << "300|700" << false;
        // One answer is queued for two messages: the second merely reports the refusal. The
        // general question comes before the check of the amount.
        QTest::newRow("zero") << "0"
                              << "张三" << QList<int>{1} << QStringList{kAsk, QStringLiteral("实付金额不能等于0！")}
                              << "300|700" << false;
        // An amount left empty is refused with the same message as zero.
        QTest::newRow("no amount") << ""
                                   << "张三" << QList<int>{1}
                                   << QStringList{kAsk, QStringLiteral("实付金额不能等于0！")} << "300|700" << false;
        QTest::newRow("no handler") << "250.00"
                                    << "" << QList<int>{1} << QStringList{kAsk, QStringLiteral("经办人不能为空！")}
                                    << "300|700" << false;
        QTest::newRow("No to the question") << "250.00"
                                            << "张三" << QList<int>{2} << QStringList{kAsk} << "300|700" << false;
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
        QVERIFY(fx.ok);
        // Queued before the window opens, because the questions come up while ue_save() is
        // running.
        for (int a : answers)
            fx.dialogs.messages().answer(a);
        bool open = false;
        const ReceiptEntryResult r = pay(
            "C001",
            [&](w_bill_pay* w) {
                fill(w, amount, salesman);
                // The blanks around the remark are there to be trimmed; the stored row below has
                // 三月货款 without them.
                w->sle_rem->setText(QStringLiteral("  三月货款 "));
                w->ue_save();
            },
            &open);
        QCOMPARE(fx.dialogs.messages().texts(), shown);
        // The window stays open exactly when nothing was saved, so the user can correct the form.
        QCOMPARE(open, !saved);
        QCOMPARE(r.cancelled, !saved);

        // What another client sees.
        rt::Transaction other;
        // A separate connection sees committed data, so a save that forgot its commit would fail
        // the checks below.
        QCOMPARE(other.connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        QCOMPARE(rows(other, kTotals), QStringList{totals});
        const QStringList receipts = rows(other, kReceipt);
        const QStringList log = rows(other, "SELECT UserName, Log FROM T_Sys_Log");
        // A refused save must leave neither a receipt nor a log line; the remaining checks apply
        // to a saved one.
        if (!saved) {
            QCOMPARE(receipts, QStringList());
            QCOMPARE(log, QStringList());
            return;
        }
        QCOMPARE(r.amount, *Decimal::parse(amount));
        QCOMPARE(r.billNo, QStringLiteral("SK2026030001"));
        // %1 is the handler and %2 the amount. The empty places are the contact, the cheque
        // number, the bank and the invoice number, and the invoice amount left blank is stored as
        // 0.
        QCOMPARE(receipts,
                 QStringList{QStringLiteral("SK2026030001|2026|3|1|C001|和顺商行|样板路1号|13700000001||"
                                            "%1|现金|管理员|%2|三月货款||||0")
                                 .arg(salesman, Decimal::parse(amount)->toShortString())});
        // The last value is the cheque date, which is not stored here because no cheque number was
        // entered.
        QCOMPARE(rows(other, "SELECT NDate, BillDate, PayBillDate FROM T_BillOutPay"),
                 QStringList{"2026-03-15 10:30:00|2026-03-15 10:30:00|~"});
        QCOMPARE(log, QStringList{"管理员|新增付款单：SK2026030001"});
        // The amount is handed back in the message's number as well as in the result object.
        QCOMPARE(rt::message().doubleParm.toDecimal(), *Decimal::parse(amount));
    }

    // The name stored is the one the window showed when it opened; the
    // address and telephone are those of the customer's record at saving.
    void nameAsOpenedAddressAsSaved()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        fx.dialogs.messages().answer(1);
        pay("C001", [&](w_bill_pay* w) {
            QCOMPARE(w->st_supp->text(), QStringLiteral("和顺商行"));
            // The customer is renamed and moved while the form is open, after the window has read
            // the name.
            QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Customer SET CustName = '和顺新号', Address = "
                                                        "'新路9号', Tel = '13700000009' WHERE CustID = 'C001'")),
                     0);
            // Committed on its own, so that the change is not part of the transaction the save
            // works in.
            QCOMPARE(rt::sqlca().commit(), 0);
            fill(w, QStringLiteral("100.00"), QStringLiteral("张三"));
            w->ue_save();
        });
        QCOMPARE(rows("SELECT CustName, Address, Tel FROM T_BillOutPay"),
                 QStringList{QStringLiteral("和顺商行|新路9号|13700000009")});
    }

    // The receipt date dates the money; the cheque date is kept beside a
    // cheque number only; a way is cut at 20 characters.
    void datesAndCheque()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // The name of this way has 22 characters; the stored one ends at 癸, the twentieth, and
        // loses 子丑.
        QVERIFY(mdtest::run(
            fx.db,
            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
            "('00029999', '0002', '支付方式', '00029999', '一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑')"));
        // Two receipts are saved in the same database, first with a cheque number and then
        // without, so the second gets the number 0002.
        for (const char* cheque : {"ZP-001", ""}) {
            fx.dialogs.messages().answer(1);
            pay("C001", [&](w_bill_pay* w) {
                fill(w, "80", "李四");
                // Replaces the cash that fill() has just selected, using the item's full text.
                w->ddlb_paytype->setText(w->ddlb_paytype->text(w->ddlb_paytype->findItem(QStringLiteral("一二"))));
                // An invalid time gives midnight. The receipt date is still stored as 10:30:00, so
                // the save joins the chosen day to the time of day, while the cheque date keeps
                // its midnight.
                w->dp_date->setValue(QDateTime(QDate(2026, 3, 10), QTime()));
                w->dp_zprq->setValue(QDateTime(QDate(2026, 4, 1), QTime()));
                w->sle_paybillno->setText(QString::fromLatin1(cheque));
                w->ue_save();
            });
        }
        QCOMPARE(
            rows("SELECT BillNO, NDate, BillDate, PayBillNO, PayBillDate, PayTypeName FROM T_BillOutPay ORDER BY IID"),
            (QStringList{
                "SK2026030001|2026-03-15 10:30:00|2026-03-10 10:30:00|ZP-001|2026-04-01 00:00:00|"
                "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸",
                "SK2026030002|2026-03-15 10:30:00|2026-03-10 10:30:00||~|一二三四五六七八九十甲乙丙丁戊己庚辛壬癸"}));
    }

    // Every failing step leaves the database as it was and the form open.
    void failingRecalculation()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // The trigger makes the update of the customer's totals fail, so the save breaks off at
        // that step.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "no_totals", "BEFORE UPDATE ON T_Customer", "locked"));
        // Committed so that the trigger is in place before the save and not undone together with
        // it.
        QCOMPARE(rt::sqlca().commit(), 0);
        fx.dialogs.messages().answer(1);
        bool open = false;
        QString amountAfter;
        pay(
            "C001",
            [&](w_bill_pay* w) {
                fill(w, "250", "张三");
                w->ue_save();
                amountAfter = w->em_paymoney->text();
            },
            &open);
        QVERIFY(open);
        // The amount typed as 250 is still in the form, shown with two decimals, and can be saved
        // again.
        QCOMPARE(amountAfter, QStringLiteral("250.00"));
        QCOMPARE(fx.dialogs.messages().texts().size(), 2);
        // The figure in the message tells the failing step: 4 for the customer's totals, 3 for the
        // receipt itself in failingInsert().
        QVERIFY2(fx.dialogs.messages().texts().at(1).startsWith(QStringLiteral("数据保存没有成功4！")),
                 qPrintable(fx.dialogs.messages().texts().at(1)));
        rt::Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        QCOMPARE(rows(other, "SELECT COUNT(*) FROM T_BillOutPay"), QStringList{"0"});
        QCOMPARE(rows(other, "SELECT COUNT(*) FROM T_Sys_Log"), QStringList{"0"});
        QCOMPARE(rows(other, kTotals), QStringList{"300|700"});
    }

    // The receipt itself is refused, so the totals must not move either.
    void failingInsert()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "no_pay", "BEFORE INSERT ON T_BillOutPay", "full"));
        QCOMPARE(rt::sqlca().commit(), 0);
        fx.dialogs.messages().answer(1);
        bool open = false;
        const ReceiptEntryResult r = pay(
            "C001",
            [&](w_bill_pay* w) {
                fill(w, "250", "张三");
                w->ue_save();
            },
            &open);
        QVERIFY(open);
        QVERIFY(r.cancelled);
        // value(1) gives an empty string when there is no second message, so the check fails with
        // the texts shown and does not stop on an index out of range.
        QVERIFY2(fx.dialogs.messages().texts().value(1).startsWith(QStringLiteral("数据保存没有成功3！")),
                 qPrintable(fx.dialogs.messages().texts().join('|')));
        // The database's own reason is passed on to the user.
        QVERIFY(fx.dialogs.messages().texts().value(1).contains(QStringLiteral("full")));
        QCOMPARE(rows(kTotals), QStringList{"300|700"});
    }

    // The number shown at opening is drawn again at saving.
    void numberDrawnAgainAtSaving()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        fx.dialogs.messages().answer(1);
        QString shownAtOpening;
        const ReceiptEntryResult r = pay("C001", [&](w_bill_pay* w) {
            shownAtOpening = w->sle_billno->text();
            // Another receipt takes the number while the form is open. It belongs to customer X,
            // so the numbering runs across customers.
            QVERIFY(mdtest::run(fx.db,
                                "INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, CustID, PayMoney) "
                                "VALUES (7, 'SK2026030001', 2026, 3, 'X', 5)"));
            fill(w, "10", "张三");
            w->ue_save();
        });
        QCOMPARE(shownAtOpening, QStringLiteral("SK2026030001"));
        QCOMPARE(r.billNo, QStringLiteral("SK2026030002"));
        // The new row follows the highest IID on file, 7, and not the number of rows.
        QCOMPARE(rows("SELECT MAX(IID) FROM T_BillOutPay"), QStringList{"8"});
    }

    // A filled form is dropped without a question, and the message's number stays null, so a
    // caller can tell a cancel from an amount.
    void cancelSavesNothing()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        const ReceiptEntryResult r = pay("C001", [&](w_bill_pay* w) {
            fill(w, "250", "张三");
            w->cb_cancel->triggerClicked();
        });
        QVERIFY(r.cancelled);
        QVERIFY(rt::message().doubleParm.isNull());
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillOutPay"), QStringList{"0"});
    }

    // The lookup proposes the ticked notes' arrears; a cancelled or empty
    // pick sets 0.00.
    void lookup_data()
    {
        // The ticks are row numbers in the list of notes, counted from 1; ok false leaves the list
        // by its other button.
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("amount");
        // 700.00 of the first note and 534.56 of the second make 1,234.56.
        QTest::newRow("two notes") << QList<int>{1, 2} << true << "1,234.56";
        QTest::newRow("one note") << QList<int>{2} << true << "534.56";
        QTest::newRow("none ticked") << QList<int>{} << true << "0.00";
        QTest::newRow("cancelled") << QList<int>{1} << false << "0.00";
    }
    void lookup()
    {
        QFETCH(QList<int>, ticks);
        QFETCH(bool, ok);
        QFETCH(QString, amount);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // Both notes are marked as not yet collected, which gives the lookup two rows to tick.
        QVERIFY(mdtest::run(fx.db,
                            "UPDATE T_Bill SET IsSk = '未收款' WHERE IID = 1;"
                            "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, CustID, BillMoney, ZkMoney, YsMoney, "
                            "PayMoney, QkMoney, IsSk, IsCancel, IsPos) VALUES (2, '202603020001', "
                            "'202603020001', '2026-03-02 09:00:00', 'C001', 534.56, 0, 534.56, 0, 534.56, "
                            "'未收款', 0, 0)"));
        QString shown;
        pay("C001", [&](w_bill_pay* w) {
            // An amount is put in first, so that 0.00 afterwards shows that the lookup replaced it
            // and did not just leave an empty field.
            w->em_paymoney->setText(QStringLiteral("99.00"));
            // Registered before the button's handler runs, since that handler waits for the list
            // to be closed.
            clienttest::whenModal([&] {
                auto* pick = clienttest::openWindow<w_wlz_cust_select>("w_wlz_cust_select");
                QVERIFY(pick);
                for (int r : ticks)
                    pick->dw_bill->setItem(r, QStringLiteral("checkit"), Value(1));
                if (ok)
                    pick->cb_1->triggerClicked();
                else
                    pick->cb_2->triggerClicked();
            });
            w->pb_find_clicked();
            shown = w->em_paymoney->text();
        });
        QCOMPARE(shown, amount);
    }

    // Enter moves along the chain; the cheque date and the invoice amount
    // join it; the other boxes keep the focus.
    void enterChain_data()
    {
        // Both ends are object names of controls; the same name twice means that Enter leaves the
        // focus where it is.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("date") << "dp_date"
                              << "ddlb_paytype" << 0;
        QTest::newRow("way") << "ddlb_paytype"
                             << "em_paymoney" << 0;
        QTest::newRow("amount") << "em_paymoney"
                                << "ddlb_ywy" << 0;
        QTest::newRow("amount, Shift held") << "em_paymoney"
                                            << "ddlb_ywy" << int(Qt::ShiftModifier);
        QTest::newRow("handler") << "ddlb_ywy"
                                 << "sle_rem" << 0;
        QTest::newRow("remark") << "sle_rem"
                                << "cb_ok" << 0;
        QTest::newRow("cheque date") << "dp_zprq"
                                     << "ddlb_paytype" << 0;
        // Held modifier keys do not change the way Enter moves; Shift is tried on the amount and
        // Ctrl here.
        QTest::newRow("invoice amount") << "em_invmoney"
                                        << "ddlb_ywy" << int(Qt::ControlModifier);
        QTest::newRow("cheque number stays") << "sle_paybillno"
                                             << "sle_paybillno" << 0;
        QTest::newRow("bank stays") << "sle_bank"
                                    << "sle_bank" << 0;
        QTest::newRow("invoice number stays") << "sle_invno"
                                              << "sle_invno" << 0;
    }
    void enterChain()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, modifiers);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QString landed;
        pay("C001", [&](w_bill_pay* w) {
            w->activateWindow();
            // Focus is given to widgets of the active window, so the test waits for the activation
            // before it sets the focus and types.
            QVERIFY(QTest::qWaitForWindowActive(w));
            auto* start = w->findChild<QWidget*>(from);
            QVERIFY(start);
            start->setFocus();
            QTest::keyClick(start, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
            QWidget* f = QApplication::focusWidget();
            // The focus can sit on an unnamed child inside a control, so the search climbs to the
            // nearest named parent.
            while (f && f->objectName().isEmpty())
                f = f->parentWidget();
            landed = f ? f->objectName() : QStringLiteral("(none)");
        });
        QCOMPARE(landed, to);
        // From the remark Enter goes to the OK button but must not press it as well.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillOutPay"), QStringList{"0"});
    }

    // Enter on OK saves, as a click does; the mask keeps letters and a third
    // decimal out.
    void enterOnOkAndMask()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        fx.dialogs.messages().answer(1);
        QString typed;
        const ReceiptEntryResult r = pay("C001", [&](w_bill_pay* w) {
            w->activateWindow();
            fill(w, "", "张三");
            // Cleared so that the typed keys start from an empty field.
            w->em_paymoney->setText(QString());
            w->em_paymoney->setFocus();
            // The letter a and the last digit are refused: 12a3.456 leaves 123.45.
            QTest::keyClicks(w->em_paymoney, QStringLiteral("12a3.456"));
            typed = w->em_paymoney->text();
            w->cb_ok->setFocus();
            QTest::keyClick(w->cb_ok, Qt::Key_Return);
        });
        QCOMPARE(typed, QStringLiteral("123.45"));
        QVERIFY(!r.cancelled);
        // Built from whole parts, 12345 with two decimals, so the comparison is exact.
        QCOMPARE(r.amount, Decimal::fromParts(12345, 2));
    }
};

QTEST_MAIN(TestWBillPay)
#include "test_w_bill_pay.moc"
