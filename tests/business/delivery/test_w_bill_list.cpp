/*
 * Drives the delivery note list as a user would and then checks messages, database rows and grid
 * cells. In each test the fixture prepares a database, notes are saved or inserted, the list is
 * opened and a command is fired by call, event or menu click. Questions take an answer queued in
 * the fixture before the command, while real modal windows are answered by a timer that must be
 * started before the call that opens them. Refused or failed commands are checked by comparing
 * whole tables with a snapshot taken beforehand. Keys such as 1, 2 and 3 in the tests are the IID
 * values of notes created in that order.
 */
#include "business/delivery/w_bill_edit.h"
#include "business/delivery/w_bill_exp.h"
#include "business/delivery/w_bill_find.h"
#include "business/delivery/w_billstatus.h"
#include "business/documents/authorisation.h"
#include "business/documents/w_pwd.h"

#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/list_fixture.h"
#include "tests/support/database.h"

#include <QAction>
#include <QTimer>
#include <QtTest>
#include <functional>

using deliverytest::head;
using deliverytest::lines;
using listtest::Note;
using listtest::rows;
using listtest::run;
using rt::Decimal;

namespace {

// The parse result is dereferenced without a check, so pass only literals that parse, as in
// d("20").
Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

// Runs act on the next modal window of class T once it is up. The timer
// goes with the test function that set it (delete it when no window came).
template <class T> QTimer* whenModal(std::function<void(T*)> act)
{
    // The timer has no parent. It deletes itself once a window has been answered or the tries have
    // run out, and the returned pointer lets a caller end the wait sooner.
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    // A modal call blocks its caller in an event loop of its own, and timers still fire there.
    // That is how the answer gets in while the command under test is waiting.
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        // Another kind of modal window on top does not match the cast and counts as a try, so act
        // never receives a window of the wrong class.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because act may itself spin the event loop and a second
            // tick would answer the same window twice. The deletion is deferred since this code
            // runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 500) {
            // With 10 ms between ticks, the wait is given up after 500 misses, about five seconds,
            // so that a late timer does not answer a window of some later test.
            timer->deleteLater();
        }
    });
    timer->start();
    return timer;
}

// The password prompt: typed and confirmed, or closed by its close box.
void answerPassword(const QString& typed, bool confirm = true)
{
    (void)whenModal<w_pwd>([typed, confirm](w_pwd* w) {
        // The text goes in before either way of leaving. With confirm false it is never submitted,
        // as the qualified call goes to Qt's own close, which sends a close event.
        w->sle_pwd->setText(typed);
        if (confirm)
            w->cb_ok->triggerClicked();
        else
            w->QWidget::close();
    });
}

// Finds an open editor by walking the top-level widgets, as the list opens it without handing back
// a pointer. Null means that none is open, which the refusal tests rely on.
w_bill_edit* openEditor()
{
    // A widget can still be in Qt's list when its WindowRef is no longer valid. Such an editor is
    // skipped, so that closed windows do not count as open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<w_bill_edit*>(w); e && rt::WindowRef(e).isValid())
            return e;
    return nullptr;
}

// Closes editors until openEditor finds none. The loop ends because a closed editor no longer
// passes the WindowRef check, even if Qt still lists the widget.
void closeEditors()
{
    while (w_bill_edit* e = openEditor()) {
        // Marked unchanged before the close, so that edits a test left unsaved do not count when
        // the window goes.
        e->markUnchanged();
        rt::close(e);
    }
    // Lets events posted by the closing windows run now and not in the middle of the next step.
    QApplication::processEvents();
}

} // namespace

// Qt Test runs each private slot as a test, with init and cleanup around every data row, and a
// slot ending in _data fills the rows for the slot of the same name. The fixture is a member and
// so shared by all tests, which is why init and cleanup must build it up and take it down each
// time. seedChain is not a slot and is therefore not run as a test.
class TestWBillList : public QObject {
    Q_OBJECT
    listtest::Fixture fx;

    // Three notes of C1 (10, 20 and 30 unpaid, one line each of P1), a
    // receipt between the first two and a waybill of the second.
    void seedChain()
    {
        // The notes get the keys 1, 2 and 3 in this order, which the updates below and the callers
        // depend on. Each one takes one piece of P1 from stock.
        for (const char* money : {"10", "20", "30"}) {
            auto ls = lines({{"P1", "一", "1", money}});
            QVERIFY(fx.save(head("C1", "甲", d(money)), *ls).ok);
        }
        // Balances are written by hand so that they form a chain with the receipt in it: 0 + 10 =
        // 10, less the 5 received leaves 5, 5 + 20 = 25, 25 + 30 = 55. Deleting a note must then
        // shift the later ones.
        QVERIFY(run("UPDATE T_Bill SET PreArrears = 0, SumArrears = 10 WHERE IID = 1;"
                    "UPDATE T_Bill SET PreArrears = 5, SumArrears = 25 WHERE IID = 2;"
                    "UPDATE T_Bill SET PreArrears = 25, SumArrears = 55 WHERE IID = 3;"
                    "INSERT INTO T_BillOutPay (IID, BillNO, CustID, NDate, PayMoney) VALUES "
                    "(1, 'SK1', 'C1', '2017-12-08 10:00:30', 5);"
                    "INSERT INTO T_Bill_Exp (SendBillID, BillType) VALUES (2, 'x')"));
        // Opened after the data is complete, so that the first read already sees the balances and
        // the waybill.
        QVERIFY(fx.openList());
        fx.list->rb_all->click();
        // Callers address rows through fx.rowOf and fx.tick, so all three notes have to be listed
        // before they start. A check that fails here returns from seedChain alone and the calling
        // test goes on.
        QCOMPARE(fx.list->dw_bill->rowCount(), 3);
    }

private slots:
    void init()
    {
        // The fixture comes first, then any editor still open is closed, so that openEditor can
        // only find one opened by the test itself.
        QVERIFY(fx.setUp());
        closeEditors();
    }
    void cleanup()
    {
        // Editors are closed while the fixture still stands; tearDown comes after them.
        closeEditors();
        fx.tearDown();
    }

    // --- opening notes ---

    void editRefusals_data()
    {
        // The rows also fix the order of the checks by breaking two conditions at once: the
        // missing right is reported before the approval, and the approval before the till sale.
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("isCheck");
        QTest::addColumn<int>("isPos");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message"); // "" = the editor opens on the note
        QTest::newRow("admin") << "admin" << false << "未审核" << 0 << "1"
                               << "";
        QTest::newRow("with 100202") << "u1" << true << "" << 0 << "1"
                                     << "";
        QTest::newRow("without 100202, approved too") << "u1" << false << "已审核" << 0 << "1"
                                                      << "您没有修改权限，请联系管理员授权！";
        // Both approved and from the till: only the approval is reported, which shows that it is
        // tested before isPos.
        QTest::newRow("approved till sale") << "admin" << false << "已审核" << 1 << "1"
                                            << "该单据已经审核，请反审核后再进行修改！";
        // Run with the interface language "3" and a language row that turns 已审核 into Approved. The
        // note must still be recognised as approved and the message stays as it is.
        QTest::newRow("approved, English interface") << "admin" << false << "已审核" << 0 << "3"
                                                     << "该单据已经审核，请反审核后再进行修改！";
        QTest::newRow("till sale") << "admin" << false << "未审核" << 1 << "1"
                                   << "前台收银单据不能进行修改操作！";
    }
    void editRefusals()
    {
        QFETCH(QString, login);
        QFETCH(bool, right);
        QFETCH(QString, isCheck);
        QFETCH(int, isPos);
        QFETCH(QString, lang);
        QFETCH(QString, message);
        // The row has to be in the table before loadLanguageTable reads it; the other way round
        // the translation would be unknown and the language case would test nothing.
        QVERIFY(run("INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES (99001, '已审核', '已審核', 'Approved')"));
        startup::loadLanguageTable();
        // The key is 7 although it is the only note, so that a key mixed up with a row number or a
        // running number shows in the check on sle_iid.
        Note n{7, 2017, 12, "2017-12-08", "张三", isCheck, isPos};
        QVERIFY(listtest::insertNote(n));
        if (right)
            QVERIFY(listtest::grant(login, "100202"));
        listtest::loginAs(login, "张三");
        gv_lang = lang;
        QVERIFY(fx.openList());
        // The third argument is the row and the fourth the name of the object that was clicked.
        // Row 1 is the only note in the list.
        fx.list->dw_bill->triggerEvent("doubleclicked", {0, 0, 1, QStringLiteral("showno")});
        // The language is global, so it is put back before the first check that could leave the
        // function early.
        gv_lang = QStringLiteral("1");
        if (message.isEmpty()) {
            QCOMPARE(fx.messages(), QStringList{});
            w_bill_edit* e = openEditor();
            QVERIFY(e);
            QCOMPARE(e->sle_iid->text(), QStringLiteral("7")); // the key, not the number
        } else {
            // Comparing the whole list of messages also proves that a refusal is reported once and
            // that no second one follows it.
            QCOMPARE(fx.messages(), QStringList{message});
            QVERIFY(!openEditor());
        }
    }

    // The user here has been given no right, and yet no refusal appears: with no row to edit, both
    // ways return before the right is looked at. A new note needs neither a row nor that right.
    void editAndNewWithoutRows()
    {
        listtest::loginAs("u1", "张三");
        QVERIFY(fx.openList());
        fx.list->ue_edit();
        // Row 0 with an object name ending in _t is a double click on the column heading.
        fx.list->dw_bill->triggerEvent("doubleclicked", {0, 0, 0, QStringLiteral("showno_t")});
        QCOMPARE(fx.messages(), QStringList{});
        QVERIFY(!openEditor());
        fx.list->ue_new();
        w_bill_edit* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->sle_iid->text(), QString()); // a new note
    }

    // A note changed in the editor the list opened and saved: the list,
    // sorted by amount, reads again with the note moved down; the highlight
    // follows the note and the tick on another note stays.
    void saveKeepsTheHighlightedNoteAndTheTicks()
    {
        seedChain();
        // A click on a heading sorts by that column. Note 1 with 10 comes first, so the later move
        // to the end can only come from the changed amount.
        fx.list->dw_bill->triggerEvent("clicked", {0, 0, 0, QStringLiteral("billmoney_t")}); // 10, 20, 30
        QCOMPARE(fx.rowOf(1), 1);
        fx.tick(3);
        // The single click highlights the row before the double click opens it, in the order a
        // mouse would produce them.
        fx.list->dw_bill->triggerEvent("clicked", {0, 0, fx.rowOf(1), QStringLiteral("showno")});
        fx.list->dw_bill->triggerEvent("doubleclicked", {0, 0, fx.rowOf(1), QStringLiteral("showno")});
        w_bill_edit* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->sle_iid->text(), QStringLiteral("1"));
        e->show();
        e->activateWindow();
        // The keys below go to QApplication::focusWidget(), which is null unless a window of the
        // application is active, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->dw_det->setFocus(Qt::OtherFocusReason);
        e->dw_det->setRow(1);
        e->dw_det->setColumn(QStringLiteral("amount"));
        QApplication::processEvents();
        // Selects the old quantity so that the typed 4 replaces it and is not added to the digits
        // already there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        // Return hands the typed text over to the grid. The check that follows tells a failure in
        // typing from a failure in saving.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(e->dw_det->getItemDecimal(1, "amount").toShortString(), QStringLiteral("4"));
        e->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        // Four pieces at 10 make 40, so the amount of the head was worked out again from the line.
        QCOMPARE(rows("SELECT BillMoney FROM T_Bill WHERE IID = 1"), QStringList{"40"});
        QCOMPARE(fx.rowOf(1), 3); // 20, 30, 40
        // The order is now note 2, note 3, note 1. The highlight has moved from row 1 to row 3
        // with its note, and no row is left selected where it used to be.
        QCOMPARE(fx.list->currentRow(), 3);
        QVERIFY(fx.list->dw_bill->isSelected(3) && !fx.list->dw_bill->isSelected(1));
        // The tick belongs to note 3 and not to a row number: it was set in row 3 and is now
        // expected in row 2.
        QCOMPARE(fx.list->tickedRows(), QList<int>{fx.rowOf(3)});
    }

    // --- delete ---

    void deleteTickedNotesWithEverythingDerived()
    {
        seedChain();
        // Kept to show later that receipts survive when notes of the same customer are deleted.
        const QStringList receipts = rows("SELECT * FROM T_BillOutPay");
        // No stock was brought in, so three notes of one piece each leave minus 3. This is the
        // starting point for the stock check after the delete.
        QCOMPARE(rows("SELECT Ck, PID, Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"产品库|P1|-3"});
        fx.tick(1);
        fx.tick(3);
        fx.list->dw_bill->setRow(fx.rowOf(2)); // the current row plays no part
        // Queued beforehand because the question is asked and answered inside ue_del. Answer 1 is
        // Yes and 2 is No throughout these tests.
        fx.dialogs->messages().answer(1);      // Yes
        fx.list->ue_del();
        QCOMPARE(fx.messages(), (QStringList{"您确定要删除当前送货单吗？", "送货单删除成功！"}));
        // Only the 10 of note 1 comes off the balances of note 2: 5 - 10 = -5 and 25 - 10 = 15.
        // Note 3 lies after it and has no effect.
        QCOMPARE(rows("SELECT IID, PreArrears, SumArrears FROM T_Bill"), QStringList{"2|-5|15"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"1"});
        QCOMPARE(rows("SELECT * FROM T_BillOutPay"), receipts);
        // The waybill belongs to note 2, which was not ticked, so it must stay.
        QCOMPARE(rows("SELECT SendBillID FROM T_Bill_Exp"), QStringList{"2"});
        // Two of the three pieces go back: -3 + 2 = -1. The customer's totals likewise shrink to
        // the one remaining sale of 20.
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-1"});
        QCOMPARE(rows("SELECT SellNum, SellMoney FROM T_Customer WHERE CustID = 'C1'"), QStringList{"1|20"});
        // Each deleted note leaves two entries, head before lines, and the notes follow one
        // another in list order. ORDER BY IID makes that order part of the check.
        QCOMPARE(rows("SELECT TableName, DataID FROM T_UploadData WHERE UploadType = 'delete' AND TableName IN "
                      "('t_bill', 't_billdetail') ORDER BY IID"),
                 (QStringList{"t_bill|1", "t_billdetail|1", "t_bill|3", "t_billdetail|3"}));
        // One log entry is written per note and it names the printed number, not the key.
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '删除%' ORDER BY RowKey"),
                 (QStringList{"删除送货单：201712080001", "删除送货单：201712080003"}));
        QCOMPARE(fx.keys(), QList<int>{2}); // reloaded
    }

    // The counterpart to the test above: here the note that owns the waybill goes, and the waybill
    // with it. Note 1 is earlier and keeps 0 and 10, while note 3 loses the 20 of note 2: 25 - 20
    // = 5 and 55 - 20 = 35.
    void deleteWaybillOfTheNote()
    {
        seedChain();
        fx.tick(2);
        fx.dialogs->messages().answer(1);
        fx.list->ue_del();
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Exp"), QStringList{"0"});
        QCOMPARE(rows("SELECT IID, PreArrears, SumArrears FROM T_Bill ORDER BY IID"),
                 (QStringList{"1|0|10", "3|5|35"}));
    }

    // Three ways to end without a delete: nothing to take, the answer No, and a missing right. In
    // the last one Yes is queued but the question is not among the messages, so the right is
    // checked before asking.
    void deleteDoesNothing_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none ticked, none highlighted")
            << "admin" << false << 1 << QStringList{"请先选择要删除的单据！"};
        QTest::newRow("answer No") << "admin" << true << 2 << QStringList{"您确定要删除当前送货单吗？"};
        QTest::newRow("without 100203") << "u1" << true << 1 << QStringList{"您没有删除权限，请联系管理员授权！"};
    }
    void deleteDoesNothing()
    {
        QFETCH(QString, login);
        QFETCH(bool, tick);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        seedChain();
        // Another right is granted on purpose, so the refusal must come from the missing 100203
        // and not from a user without any rights.
        listtest::grant("u1", "100102");
        listtest::loginAs(login, "张三");
        fx.list->ue_refresh();
        // Both snapshots are taken after the login and the refresh, so that anything those two
        // write is not blamed on ue_del.
        const QStringList before = rows("SELECT * FROM T_Bill ORDER BY IID");
        const QStringList logs = rows("SELECT * FROM T_Sys_Log ORDER BY RowKey");
        if (tick)
            fx.tick(2);
        else
            fx.list->dw_bill->dataStore().reset(); // no row to take: an empty list
        fx.dialogs->messages().answer(answer);
        fx.list->ue_del();
        QCOMPARE(fx.messages(), shown);
        QCOMPARE(rows("SELECT * FROM T_Bill ORDER BY IID"), before);
        QCOMPARE(rows("SELECT * FROM T_Sys_Log ORDER BY RowKey"), logs);
    }

    // 打印状态 says 未打印 for a note never printed (no mark stored), as
    // the other states say 未….
    void printStateOfAnUnprintedNote_data()
    {
        // The stored value is pasted into the SQL as it stands, so text values carry their own
        // quotes and NULL has none.
        QTest::addColumn<QString>("stored"); // NULL: none
        QTest::addColumn<QString>("shown");
        QTest::newRow("never printed") << "NULL"
                                       << "未打印";
        QTest::newRow("0") << "'0'"
                           << "未打印";
        QTest::newRow("printed") << "'1'"
                                 << "已打印";
    }
    void printStateOfAnUnprintedNote()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        seedChain();
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET IsPrint = %1 WHERE IID = 2").arg(stored)));
        fx.list->ue_refresh();
        // Asks the render source for the text that would be drawn. The stored value alone would
        // not show the wording the user reads.
        rt::DataStoreRenderSource source(fx.list->dw_bill->dataStore());
        const int column = fx.list->dw_bill->dataStore().columnNumber(QStringLiteral("isprint"));
        QCOMPARE(source.itemText(fx.rowOf(2), column, QString()), shown);
    }

    // With no tick the question speaks of the current note: the highlighted
    // row is the one deleted, and only it.
    void deleteWithoutTicksTakesTheHighlightedNote_data()
    {
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("note 2, Yes") << 2 << 1 << QStringList{"1", "3"};
        QTest::newRow("note 3, Yes") << 3 << 1 << QStringList{"1", "2"};
        QTest::newRow("note 2, No") << 2 << 2 << QStringList{"1", "2", "3"};
    }
    void deleteWithoutTicksTakesTheHighlightedNote()
    {
        QFETCH(int, highlighted);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        seedChain();
        // Only the current row is set and no tick is made, so the command has to fall back to the
        // highlighted note.
        fx.list->dw_bill->setRow(fx.rowOf(highlighted));
        fx.dialogs->messages().answer(answer);
        fx.list->ue_del();
        // value(0) yields an empty string when nothing was shown, so a missing question fails the
        // comparison and does not stop the program on a bad index.
        QCOMPARE(fx.messages().value(0), QStringLiteral("您确定要删除当前送货单吗？"));
        QCOMPARE(rows("SELECT IID FROM T_Bill ORDER BY IID"), left);
        if (answer == 1)
            QCOMPARE(fx.messages().value(1), QStringLiteral("送货单删除成功！"));
    }

    // Commands on the current note with none highlighted, and the batch print
    // with none ticked, say so instead of doing nothing.
    void commandsWithoutTheirNotesSaySo_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("message");
        QTest::newRow("approve") << "ue_check"
                                 << "请先选择一张单据！";
        QTest::newRow("paid") << "ue_sk"
                              << "请先选择一张单据！";
        QTest::newRow("void") << "ue_cancel"
                              << "请先选择一张单据！";
        QTest::newRow("batch print") << "ue_mprint"
                                     << "请先选择一张单据！";
    }
    void commandsWithoutTheirNotesSaySo()
    {
        QFETCH(QString, event);
        QFETCH(QString, message);
        seedChain();
        const QStringList before = rows("SELECT * FROM T_Bill ORDER BY IID");
        // The three single-note commands need a list without a current row, which the reset
        // provides. Batch print goes by ticks, so it keeps its three rows and simply has none
        // ticked.
        if (event != u"ue_mprint")
            fx.list->dw_bill->dataStore().reset();
        fx.list->triggerEvent(event);
        QCOMPARE(fx.messages(), QStringList{message});
        QCOMPARE(rows("SELECT * FROM T_Bill ORDER BY IID"), before);
    }

    // Whichever table refuses, the note's own text says where.
    void deleteFailureKeepsEveryNote_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        // Note 1 is handled before the trigger refuses note 2, so the test also shows that the
        // finished delete of note 1 is taken back.
        QTest::newRow("head") << "BEFORE DELETE ON T_Bill WHEN OLD.IID = 2"
                              << "删除送货单失败！2";
        // The price 20 occurs only in the line of note 2. The digit at the end of the message
        // differs with the table: 2 for the head, 3 for the lines.
        QTest::newRow("lines") << "BEFORE DELETE ON T_BillDetail WHEN OLD.Price = 20"
                               << "删除送货单失败！3";
        QTest::newRow("waybill") << "BEFORE DELETE ON T_Bill_Exp WHEN OLD.SendBillID = 2"
                                 << "删除快递单失败！";
    }
    void deleteFailureKeepsEveryNote()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        seedChain();
        const QStringList bills = rows("SELECT * FROM T_Bill ORDER BY IID");
        const QStringList details = rows("SELECT * FROM T_BillDetail ORDER BY IID");
        const QStringList stock = rows("SELECT * FROM T_Store ORDER BY IID");
        const QStringList journal = rows("SELECT * FROM T_UploadData ORDER BY IID");
        const QStringList logs = rows("SELECT * FROM T_Sys_Log ORDER BY RowKey");
        // The trigger is created after the snapshots and committed on its own, so that a rollback
        // of the failed delete cannot remove it as well.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger.toUtf8().constData(), "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        for (int iid : {1, 2, 3})
            fx.tick(iid);
        fx.dialogs->messages().answer(1);
        fx.list->ue_del();
        // The question and one failure message: the run stops at the first refusal and reports no
        // success for the notes before it.
        QCOMPARE(fx.messages().size(), 2);
        QCOMPARE(fx.messages().at(1), message);
        // Everything a delete touches is compared, as one table left changed would mean that the
        // steps did not share a transaction. The grid must keep its three rows too.
        QCOMPARE(rows("SELECT * FROM T_Bill ORDER BY IID"), bills);
        QCOMPARE(rows("SELECT * FROM T_BillDetail ORDER BY IID"), details);
        QCOMPARE(rows("SELECT * FROM T_Store ORDER BY IID"), stock);
        QCOMPARE(rows("SELECT * FROM T_UploadData ORDER BY IID"), journal);
        QCOMPARE(rows("SELECT * FROM T_Sys_Log ORDER BY RowKey"), logs);
        QCOMPARE(fx.list->dw_bill->rowCount(), 3);
    }

    // --- status commands ---

    void approveAndPaid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // Holds IsCheck, CheckMan and IsSk as rows() joins them, with a bar between the columns.
        // The same text is split further down to check the grid.
        QTest::addColumn<QString>("after");
        QTest::newRow("approve") << "ue_check"
                                 << "未审核"
                                 << "审核成功！"
                                 << "已审核|张三|未收款";
        // An empty state counts as not approved, so approving works just as it does from 未审核.
        QTest::newRow("approve an empty state") << "ue_check"
                                                << ""
                                                << "审核成功！"
                                                << "已审核|张三|未收款";
        // CheckMan stays at "~" although 张三 gave the command, so the refused second approval
        // writes nothing.
        QTest::newRow("approve twice") << "ue_check"
                                       << "已审核"
                                       << "该单据已经审核，不能重复审核！"
                                       << "已审核|~|未收款";
        QTest::newRow("mark paid") << "ue_sk"
                                   << "未审核"
                                   << "收款成功！"
                                   << "未审核|~|已收款";
    }
    void approveAndPaid()
    {
        QFETCH(QString, command);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(QString, after);
        QVERIFY(listtest::insertNote({1, 2017, 12, "2017-12-08", "张三", stored}));
        listtest::loginAs("u1", "张三"); // no right needed
        QVERIFY(fx.openList());
        // No row is chosen first; the command takes the only note in the list as the current one.
        fx.list->triggerEvent(command);
        QCOMPARE(fx.messages(), QStringList{message});
        QCOMPARE(rows("SELECT IsCheck, CheckMan, IsSk FROM T_Bill"), QStringList{after});
        const QStringList parts = after.split(u'|');
        // The grid has to show the new states as well as the database. Part 1 is left out because
        // only the states are compared here.
        QCOMPARE(fx.list->dw_bill->getItemString(1, "ischeck"), parts.at(0));
        QCOMPARE(fx.list->dw_bill->getItemString(1, "issk"), parts.at(2));
        QCOMPARE(rows("SELECT PayMoney, QkMoney FROM T_Bill"), QStringList{"~|10"}); // no amount moves
    }

    void unapprove_data()
    {
        // The password setting decides whether a prompt appears at all. The rows cover an empty
        // setting, a hashed one and one in clear text, each with the state the note must have
        // afterwards.
        QTest::addColumn<QString>("option"); // "hash:x" = the hash of x
        QTest::addColumn<QString>("typed");  // "-" = no prompt expected; "cancel" = closed
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("state");
        QTest::newRow("no password set") << ""
                                         << "-"
                                         << "反审核成功！"
                                         << "未审核";
        // A setting of blanks only is treated like none: no prompt appears and the approval is
        // lifted.
        QTest::newRow("blanks only") << "  "
                                     << "-"
                                     << "反审核成功！"
                                     << "未审核";
        QTest::newRow("digest, right") << "hash:pw 1"
                                       << "pw 1"
                                       << "反审核成功！"
                                       << "未审核";
        QTest::newRow("digest, wrong") << "hash:pw 1"
                                       << "pw"
                                       << "您输入的反审核密码不正确，请重试！"
                                       << "已审核";
        // The blanks around the stored clear value are ignored, so "pw" matches " pw ".
        QTest::newRow("clear value, right") << " pw "
                                            << "pw"
                                            << "反审核成功！"
                                            << "未审核";
        // The typed text is not trimmed, unlike the stored value: "pw " is refused although the
        // setting itself ends in a blank.
        QTest::newRow("clear value, trailing blank typed") << " pw "
                                                           << "pw "
                                                           << "您输入的反审核密码不正确，请重试！"
                                                           << "已审核";
        // Closing the prompt ends like a wrong password, with the same message and the note still
        // approved.
        QTest::newRow("prompt cancelled") << "hash:pw"
                                          << "cancel"
                                          << "您输入的反审核密码不正确，请重试！"
                                          << "已审核";
    }
    void unapprove()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, state);
        // mid(5) drops the five characters of "hash:", so "hash:pw 1" stores the hash of "pw 1".
        // Other values are stored unchanged, blanks included.
        const QString stored = option.startsWith("hash:") ? rt::hashPassword(option.mid(5)) : option;
        QVERIFY(deliverytest::setOption("45", stored));
        QVERIFY(listtest::insertNote({1, 2017, 12, "2017-12-08", "张三", "已审核"}));
        QVERIFY(fx.openList());
        // Held by a shared pointer because the timer's function keeps its own copy and may outlive
        // any one step of this test.
        auto opened = std::make_shared<QStringList>();
        QTimer* watch = nullptr;
        // The answer must be waiting before ue_uncheck runs. Where no prompt is expected, a
        // watcher takes its place: it notes an unexpected window and closes it, so the test fails
        // and does not hang.
        if (typed == "cancel")
            answerPassword(QString(), false);
        else if (typed != "-")
            answerPassword(typed);
        else
            watch = whenModal<w_pwd>([opened](w_pwd* w) {
                *opened << w->className();
                rt::close(w);
            });
        fx.list->ue_uncheck();
        QApplication::processEvents();
        // If no window came, the watcher is still ticking and is removed here. If one came, the
        // timer has already arranged its own deletion and must not be deleted again.
        if (watch && opened->isEmpty())
            delete watch;
        // Only the watcher fills this list, so an entry means that a prompt appeared although the
        // setting was empty or blank.
        QCOMPARE(*opened, QStringList{});
        QCOMPARE(fx.messages(), QStringList{message});
        QCOMPARE(rows("SELECT IsCheck FROM T_Bill"), QStringList{state});
        const QString after = f_getoption(rt::Value("45"));
        // True when a password was set and matched. A setting that was already a hash passes the
        // same two checks.
        if (state == "未审核" && !option.trimmed().isEmpty()) {
            // A clear value that matched is kept as its hash from now on.
            QVERIFY(rt::isPasswordHash(after));
            QVERIFY(bizcore::verifyAuthorisationPassword(typed));
        } else if (!option.startsWith("hash:")) {
            // After a wrong password, or with a blank setting, the option must still hold exactly
            // what was stored: " pw " stays " pw " and is not hashed.
            QCOMPARE(after, option);
        }
    }

    // No prompt is armed here, since the refusal is expected before any password is asked for.
    void unapproveOfANoteNotApproved()
    {
        QVERIFY(listtest::insertNote({1, 2017, 12, "2017-12-08", "张三", "未审核"}));
        QVERIFY(fx.openList());
        fx.list->ue_uncheck();
        QCOMPARE(fx.messages(), QStringList{"该单据未经审核，不需要进行反审核！"});
    }

    // Each row stops at a different check, in this order: the right, already voided, approved, and
    // last the question. The first row is voided as well, yet only the missing right is reported.
    void voidCases_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("isCheck");
        QTest::addColumn<int>("isCancel");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("without 100202, voided too")
            << "u1"
            << "未审核" << 1 << 1 << QStringList{"您没有作废操作的权限，请联系管理员授权！"};
        QTest::newRow("voided") << "admin"
                                << "未审核" << 1 << 1 << QStringList{"该单据已经作废，不能重复作废！"};
        QTest::newRow("approved") << "admin"
                                  << "已审核" << 0 << 1 << QStringList{"该单据已经审核，请取消审核后再作废！"};
        QTest::newRow("answer No") << "admin"
                                   << "未审核" << 0 << 2
                                   << QStringList{"单据一经作废不可恢复，您确定要作废这张单据吗？"};
    }
    void voidCases()
    {
        QFETCH(QString, login);
        QFETCH(QString, isCheck);
        QFETCH(int, isCancel);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        auto ls = lines({{"P1", "一", "2", "10"}});
        QVERIFY(fx.save(head("C1", "甲", d("20")), *ls).ok);
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET IsCheck = '%1', IsCancel = %2").arg(isCheck).arg(isCancel)));
        // Taken after the states have been set, so the comparison at the end shows only what
        // ue_cancel did.
        const QStringList before = rows("SELECT * FROM T_Bill");
        QVERIFY(fx.openList());
        // The user changes after the list is open, so the refusal shows that the right is read
        // when the command runs and not when the window opens.
        listtest::loginAs(login, "张三");
        fx.dialogs->messages().answer(answer);
        fx.list->ue_cancel();
        QCOMPARE(fx.messages(), shown);
        QCOMPARE(rows("SELECT * FROM T_Bill"), before);
    }

    // The good path: the flag goes to head and lines, the two pieces return to stock and the sale
    // of 20 leaves the customer's totals. The note itself stays in the table.
    void voidRebuildsStockAndTotals()
    {
        auto ls = lines({{"P1", "一", "2", "10"}});
        QVERIFY(fx.save(head("C1", "甲", d("20")), *ls).ok);
        QVERIFY(fx.openList());
        fx.dialogs->messages().answer(1);
        fx.list->ue_cancel();
        // last() is used because the question comes first in the list of messages.
        QCOMPARE(fx.messages().last(), QStringLiteral("作废成功！"));
        QCOMPARE(rows("SELECT b.IsCancel, d.IsCancel FROM T_Bill b JOIN T_BillDetail d ON d.BillNO = b.BillNO"),
                 QStringList{"1|1"});
        // SUM over no rows gives NULL, so COALESCE makes the check pass with a stock row of 0 as
        // well as with no row at all.
        QCOMPARE(rows("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE PID = 'P1'"), QStringList{"0"});
        QCOMPARE(rows("SELECT SellMoney, AccMoney FROM T_Customer WHERE CustID = 'C1'"), QStringList{"0|0"});
        QCOMPARE(fx.list->dw_bill->getItem(1, "iscancel").toLong(), 1);
    }

    void voidFailureChangesNothing()
    {
        auto ls = lines({{"P1", "一", "2", "10"}});
        QVERIFY(fx.save(head("C1", "甲", d("20")), *ls).ok);
        const QStringList before = rows("SELECT * FROM T_Bill");
        const QStringList stock = rows("SELECT * FROM T_Store");
        // Only the update of the lines is refused. The head and the stock must be unchanged all
        // the same, so the three writes stand or fall together.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE UPDATE ON T_BillDetail", "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(fx.openList());
        fx.dialogs->messages().answer(1);
        fx.list->ue_cancel();
        QCOMPARE(fx.messages().last(), QStringLiteral("作废没有成功，请重试！"));
        QCOMPARE(rows("SELECT * FROM T_Bill"), before);
        QCOMPARE(rows("SELECT * FROM T_Store"), stock);
        // The grid cell may change only after the database has accepted the void, so it still
        // reads 0 here.
        QCOMPARE(fx.list->dw_bill->getItem(1, "iscancel").toLong(), 0);
    }

    // --- sign-back ---

    void signBack_data()
    {
        // An inserted note starts as 未发货. Choosing the empty entry and pressing OK must therefore
        // leave the same value as Cancel does.
        QTest::addColumn<QString>("pick"); // "cancel" = Cancel, "" = the empty entry
        QTest::addColumn<QString>("stored");
        QTest::newRow("a state") << "未签回"
                                 << "未签回";
        QTest::newRow("the empty entry") << ""
                                         << "未发货";
        QTest::newRow("cancel") << "cancel"
                                << "未发货";
    }
    void signBack()
    {
        QFETCH(QString, pick);
        QFETCH(QString, stored);
        // A dictionary entry with an empty Code. It must not be among the choices, which the
        // comparison of the whole offered list proves.
        QVERIFY(run("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                    "('00039999', '0003', '签回状态', '', '不列出')"));
        for (int iid : {1, 2})
            QVERIFY(listtest::insertNote({iid, 2017, 12, "2017-12-08", "张三"}));
        QVERIFY(fx.openList());
        fx.tick(1);
        fx.choose(2); // only the current note changes, ticks play no part
        // Captured by reference below, which works because the window is answered inside
        // ue_status, while this variable is still in scope.
        QStringList offered;
        whenModal<w_billstatus>([pick, &offered](w_billstatus* w) {
            for (int i = 1; i <= w->ddlb_type->totalItems(); ++i)
                offered << w->ddlb_type->text(i);
            if (pick == "cancel") {
                w->cb_cancel->triggerClicked();
                return;
            }
            // Items are numbered from 1 and the empty entry is the first, so it is picked by
            // position. The other states are looked up by their text.
            w->ddlb_type->selectItem(pick.isEmpty() ? 1 : w->ddlb_type->findItem(pick));
            w->cb_ok->triggerClicked();
        });
        fx.list->ue_status();
        QCOMPARE(offered, (QStringList{"", "已签回", "未签回"}));
        // Note 1 keeps 未发货 in spite of its tick, and only the chosen note 2 takes the new state.
        QCOMPARE(rows("SELECT IID, BillStatus FROM T_Bill ORDER BY IID"), (QStringList{"1|未发货", "2|" + stored}));
        QCOMPARE(fx.list->dw_bill->getItemString(fx.rowOf(2), "billstatus"), stored);
        QCOMPARE(fx.messages(), QStringList{});
    }

    void signBackFailureKeepsTheGrid()
    {
        QVERIFY(listtest::insertNote({1, 2017, 12, "2017-12-08", "张三"}));
        // Only updates are refused, and the note was inserted before, so the list opens normally
        // and just the write of the new state fails.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE UPDATE ON T_Bill", "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(fx.openList());
        whenModal<w_billstatus>([](w_billstatus* w) {
            // Item 1 is the empty entry; item 2 is a real state, so OK leads to an update that the
            // trigger can refuse.
            w->ddlb_type->selectItem(2);
            w->cb_ok->triggerClicked();
        });
        fx.list->ue_status();
        QCOMPARE(fx.messages().size(), 1);
        // The message starts with the fixed wording and carries the database's own error text,
        // here "refused", so the user can see the cause.
        QVERIFY(fx.messages().first().startsWith(QStringLiteral("签回没有成功！")));
        QVERIFY(fx.messages().first().contains(QStringLiteral("refused")));
        QCOMPARE(fx.list->dw_bill->getItemString(1, "billstatus"), QStringLiteral("未发货"));
    }

    // --- find ---

    void findConditions_data()
    {
        // text is the find as one string: the conditions, a bar, then the date range. found lists
        // the keys left after it has been applied to four notes.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        // The last day is included up to 23:59:59. Note 4 is dated 2017-12-09 and falls out in
        // every row.
        const QString range = "| SendDate >= '2017-12-01 00:00:00' AND SendDate <= '2017-12-08 23:59:59'";
        // Without a caption the typed "x" has no column to go to and is dropped.
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << "x"
                                        << "(0=0)" + range << QList<int>{1, 2, 3};
        QTest::newRow("a state") << "已签回"
                                 << ""
                                 << ""
                                 << "(0=0) AND T_Bill.BillStatus = '已签回'" + range << QList<int>{2};
        // Caption and value are both trimmed and the quote is doubled: " 1'3 " becomes 1''3 within
        // the pattern, which finds the telephone 1'3 of note 3.
        QTest::newRow("a column, a quote typed") << ""
                                                 << " 电话 "
                                                 << " 1'3 "
                                                 << "(0=0) AND T_Bill.Tel Like '%1''3%'" + range << QList<int>{3};
        // LIKE '%%' matches any text but not NULL, so note 1, which has no telephone, is left out.
        QTest::newRow("a column, nothing typed: any telephone")
            << ""
            << "电话"
            << ""
            << "(0=0) AND T_Bill.Tel Like '%%'" + range << QList<int>{2, 3};
        // The bar also separates the two halves of the text. A typed one must stay inside its
        // pattern, and 138|9 of note 2 is found by it.
        QTest::newRow("a bar typed splits nothing") << ""
                                                    << "电话"
                                                    << "8|9"
                                                    << "(0=0) AND T_Bill.Tel Like '%8|9%'" + range << QList<int>{2};
        QTest::newRow("a caption not configured") << ""
                                                  << "车牌"
                                                  << "x"
                                                  << "(0=0)" + range << QList<int>{1, 2, 3};
        // The setting for this caption holds more than a column name, so no condition is built
        // from it. The count of four notes at the end confirms that nothing was deleted.
        QTest::newRow("a setting naming no column") << ""
                                                    << "坏"
                                                    << "x"
                                                    << "(0=0)" + range << QList<int>{1, 2, 3};
    }
    void findConditions()
    {
        QFETCH(QString, status);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        for (int iid : {1, 2, 3, 4})
            QVERIFY(listtest::insertNote({iid, 2017, 12, iid == 4 ? "2017-12-09" : "2017-12-08", "张三"}));
        QVERIFY(run("UPDATE T_Bill SET Tel = '138|9', BillStatus = '已签回' WHERE IID = 2;"
                    "UPDATE T_Bill SET Tel = '1''3' WHERE IID = 3"));
        const QList<w_bill_find::Column> columns{{"电话", "Tel"}, {"坏", "Tel; DELETE FROM T_Bill"}};
        // Called without a dialog, with the columns passed in directly, so the rows depend on the
        // given captions and not on the column settings in the database.
        const bizcore::ListFind f =
            w_bill_find::buildResult(QDate(2017, 12, 1), QDate(2017, 12, 8), status, caption, typed, columns);
        QVERIFY(!f.cancelled);
        QCOMPARE(f.text, text);
        QVERIFY(fx.openList());
        fx.list->applyFind(f);
        QCOMPARE(fx.keys(), found);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"4"});
    }

    // The fixture's working date fixes both ends: the first day of December 2017 and the 8th as
    // today.
    void findDialogOpensOnTheWorkingMonthUpToToday()
    {
        QVERIFY(run("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, TableFlag, SortID) VALUES "
                    "(9001, 'Rem3', '车牌', 0, '1', 99)"));
        // The close box and OK are tried in turn, and what is expected of the result follows from
        // the flag: cancelled with no text, or not cancelled with a text.
        for (const bool ok : {false, true}) {
            bizcore::ListFind got;
            QString text = QStringLiteral("unset");
            QStringList captions;
            whenModal<w_bill_find>([ok, &captions](w_bill_find* w) {
                QCOMPARE(w->dp_senddate1->value().toDateTime().date(), QDate(2017, 12, 1));
                QCOMPARE(w->dp_senddate2->value().toDateTime().date(), QDate(2017, 12, 8));
                QCOMPARE(w->ddplb_status->text(), QString());
                for (int i = 1; i <= w->ddlb_tj->totalItems(); ++i)
                    captions << w->ddlb_tj->text(i);
                if (ok)
                    w->cb_ok->triggerClicked();
                else
                    w->QWidget::close();
            });
            // The message object carries the dialog's answer. It is emptied first so that an
            // answer from the round before cannot be taken for this one.
            rt::message().clear();
            rt::open(QStringLiteral("w_bill_find"));
            text = rt::message().stringParm.toString();
            if (const auto* f = rt::message().object<bizcore::ListFind>())
                got = *f;
            QCOMPARE(got.cancelled, !ok);
            QCOMPARE(text.isEmpty(), !ok);
            if (ok)
                QVERIFY(text.startsWith("(0=0)|"));
            // The first entry is empty, which lets the user search without choosing a column.
            QCOMPARE(captions.value(0), QString());
            QVERIFY(!captions.contains("车牌")); // length 0 is not offered
        }
    }

    // Opened by another kind's editor or list, the dialog offers that kind's
    // head columns and names its head table; a table the database lacks
    // falls back to the delivery notes.
    void findDialogTakesItsOpenersTable()
    {
        // The two columns differ in TableFlag, and it is the flag the opener passes that decides
        // which of them the dialog offers.
        QVERIFY(run("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, TableFlag, SortID) VALUES "
                    "(9001, 'Rem3', '订单车牌', 10, '5', 1), (9002, 'Tel', '电话', 10, '1', 1)"));
        struct Case {
            bizcore::FindFor opener;
            QString caption, table;
        };
        // In the second case the opener passes flag 5, but its table does not exist. The dialog
        // must then switch both the table and the columns, or it would offer 订单车牌 for T_Bill.
        const QList<Case> cases{{{"T_Bill_Dd", "5"}, "订单车牌", "T_Bill_Dd.Rem3"},
                                {{"T_NoSuchTable", "5"}, "电话", "T_Bill.Tel"}};
        for (const Case& c : cases) {
            QStringList captions;
            whenModal<w_bill_find>([&](w_bill_find* w) {
                for (int i = 1; i <= w->ddlb_tj->totalItems(); ++i)
                    captions << w->ddlb_tj->text(i);
                w->ddlb_tj->setText(c.caption);
                w->sle_value->setText(QStringLiteral("A'1"));
                w->cb_ok->triggerClicked();
            });
            rt::message().clear();
            rt::openWithObject(QStringLiteral("w_bill_find"), c.opener);
            const auto* f = rt::message().object<bizcore::ListFind>();
            QVERIFY(f && !f->cancelled);
            QVERIFY(captions.contains(c.caption));
            // The condition names table and column, as in "(T_Bill_Dd.Rem3 LIKE ", while the typed
            // A'1 is passed on as its single parameter and needs no doubled quote.
            QVERIFY2(f->condition.condition().startsWith(u'(' + c.table + QStringLiteral(" LIKE ")),
                     qPrintable(f->condition.condition()));
            QCOMPARE(f->condition.params().size(), 1);
        }
    }

    // --- waybills and print items ---

    void waybillParameter_data()
    {
        // The ticks decide if there are any, otherwise the current note does. Each note gives one
        // number and 0 stands for a note without a waybill, so the positions keep matching the
        // notes.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("parm");
        QTest::newRow("current note with a waybill") << QList<int>{} << 2 << "57";
        QTest::newRow("current note without one") << QList<int>{} << 3 << "0";
        // Ticked as 4, 2, 3 but listed as 2, 3, 4: note 2 gives 57, note 3 gives 0 and note 4
        // gives 15.
        QTest::newRow("ticked, in list order") << QList<int>{4, 2, 3} << 1 << "57,0,15";
        QTest::newRow("one ticked") << QList<int>{4} << 2 << "15";
        QTest::newRow("first ticked has none") << QList<int>{1, 4} << 2 << "0,15";
    }
    void waybillParameter()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, current);
        QFETCH(QString, parm);
        for (int iid : {1, 2, 3, 4})
            QVERIFY(listtest::insertNote({iid, 2017, 12, "2017-12-08", "张三"}));
        // The waybill keys differ from all note keys and run against their order, so a note key in
        // the text or a sort by waybill would show.
        QVERIFY(run("INSERT INTO T_Bill_Exp (IID, SendBillID) VALUES (57, 2), (15, 4)"));
        QVERIFY(fx.openList());
        // Sorted by key so that the list order the rows speak of is known.
        fx.list->dw_bill->setSort("iid A");
        fx.list->dw_bill->sort();
        for (int iid : ticked)
            fx.tick(iid);
        fx.choose(current);
        // On a server the notes' waybills are read in one trip.
        const qint64 before = rt::sqlca().roundTrips();
        QCOMPARE(fx.list->waybillParm(), parm);
        // The difference is taken around the single call, so reading one waybill per note would
        // give more than 1 for three ticked notes. Other databases are not held to this.
        if (tarvo::test::onServer())
            QCOMPARE(rt::sqlca().roundTrips() - before, qint64(1));
        // 快递单 opens the waybill window with that text.
        fx.list->menu->click(QStringLiteral("m_快递单"));
        QApplication::processEvents();
        auto* waybill = qobject_cast<w_bill_exp*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_exp")));
        QVERIFY(waybill);
        QCOMPARE(waybill->is_parm, parm);
        // Closed here so that the window does not stay open for the next row, which looks one up
        // by the same name.
        waybill->markUnchanged();
        rt::close(waybill);
    }

    void printItemChoice_data()
    {
        // The dialog returns the lines that were unticked, not those to be printed. An empty text
        // therefore means print everything, and closing the dialog gives the same.
        QTest::addColumn<QList<int>>("untick");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("result");
        QTest::newRow("unchanged") << QList<int>{} << true << "";
        QTest::newRow("lines 2 and 4 left out") << QList<int>{2, 4} << true << "2,4";
        // With every line unticked the full list comes back, so the result stays distinct from the
        // untouched case.
        QTest::newRow("every line") << QList<int>{1, 2, 3, 4, 5} << true << "1,2,3,4,5";
        QTest::newRow("close box") << QList<int>{2} << false << "";
    }
    void printItemChoice()
    {
        QFETCH(QList<int>, untick);
        QFETCH(bool, confirm);
        QFETCH(QString, result);
        auto ls = lines({{"P1", "一", "1", "1"},
                         {"P2", "二", "1", "1"},
                         {"P3", "三", "1", "1"},
                         {"P4", "四", "1", "1"},
                         {"P5", "五", "1", "1"}});
        const auto saved = fx.save(head("C1", "甲", d("5")), *ls);
        QVERIFY(saved.ok);
        QStringList headings;
        // The dialog is handled through its base class, and its grid and button are found by
        // object name, so its own class is not needed here.
        whenModal<rt::ResponseWindow>([untick, confirm, &headings](rt::ResponseWindow* w) {
            auto* grid = w->findChild<rt::DataWindow*>(QStringLiteral("dw_print"));
            headings << grid->describe("checkit_t.text") << QString::number(grid->rowCount());
            // Lines are matched by the iid in the grid and not by row number, so the order in
            // which they are shown does not matter.
            for (int r = 1; r <= grid->rowCount(); ++r)
                if (untick.contains(int(grid->getItem(r, "iid").toLong())))
                    grid->setItem(r, "checkit", 0);
            if (confirm)
                w->findChild<rt::CommandButton*>(QStringLiteral("cb_ok"))->triggerClicked();
            else
                w->QWidget::close();
        });
        rt::openWithParm(QStringLiteral("w_bill_print_select"), rt::Value(w_bill_list::printSelectParm(saved.billNo)));
        QCOMPARE(rt::message().stringParm.toString(), result);
        QCOMPARE(headings, (QStringList{"选择", "5"}));
    }

    // --- the window ---

    void receiptEdition()
    {
        // Set before the list is opened, because title, headings and hidden columns are checked
        // straight after opening.
        gv_systype = QStringLiteral("3");
        QVERIFY(fx.openList());
        QCOMPARE(fx.list->title(), QStringLiteral("收据管理"));
        QCOMPARE(fx.list->dw_bill->describe("senddate_t.text"), QStringLiteral("收费日期"));
        QCOMPARE(fx.list->dw_bill->describe("billstatus.visible"), QStringLiteral("0"));
        QCOMPARE(fx.list->dw_bill->describe("issk.visible"), QStringLiteral("0"));
        QVERIFY(fx.list->menu);
        for (const char* item : {"m_发货", "m_收款", "m_快递单"}) {
            QAction* button = fx.list->menu->toolbarAction(QString::fromUtf8(item));
            // The buttons must exist and be hidden. A missing one also fails, unlike in
            // toolbarOfTheList, where either is accepted.
            QVERIFY(button && !button->isVisible());
        }
        gv_systype = QStringLiteral("1");
    }

    void toolbarOfTheList()
    {
        QVERIFY(fx.openList());
        QVERIFY(fx.list->menu);
        QCOMPARE(fx.list->menu->className(), QStringLiteral("m_bill_list"));
        // Save, add-row and delete-row stay in the menu but show no button.
        for (const char* item : {"m_0", "m_增行", "m_减行"}) {
            QAction* button = fx.list->menu->toolbarAction(QString::fromUtf8(item));
            QVERIFY(!button || !button->isVisible());
        }
        // The find button is checked as visible, so a toolbar that shows nothing at all cannot
        // pass.
        QAction* find = fx.list->menu->toolbarAction(QStringLiteral("m_1"));
        QVERIFY(find && find->isVisible());
    }

    void closeResetsTheTemplate()
    {
        QVERIFY(fx.openList());
        // Any value other than 0 will do; it makes the 0 after closing proof of a reset.
        gv_styleid = 7;
        fx.list->triggerEvent("ue_close");
        QApplication::processEvents();
        QCOMPARE(gv_styleid, 0);
        // The window was closed by the test itself, so the pointer is cleared before tearDown can
        // use it.
        fx.list = nullptr;
    }
};

QTEST_MAIN(TestWBillList)
#include "test_w_bill_list.moc"
