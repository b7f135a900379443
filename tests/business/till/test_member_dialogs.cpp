/*
 * Operates the three member dialogs for points, top-up and card change as a cashier would, and
 * checks the messages shown, the text returned and the rows stored. runModal opens a dialog for a
 * card number and hands it to a lambda, which fills in the fields and clicks cb_ok. Checks on the
 * open dialog therefore sit inside the lambda, and checks on the outcome follow after it. A dialog
 * that booked something returns the card number, and one that did not returns an empty text.
 * Messages are collected by the Till and compared as a list.
 */
#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "business/till/w_pos_hk.h"
#include "business/till/w_pos_hycz.h"
#include "business/till/w_pos_hyjf.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/till/tilldlg_fixture.h"
#include "tests/support/lossy_link.h"

#include <QApplication>

using mdtest::runModal;
using tilldlgtest::rows;

namespace {

// M1 has whole points and a balance with decimals, while M2 has NULL in both, for the cases where
// nothing was ever booked. The history rows carry IID 7 and 8, so the next booking gets 9. The
// last statement has no closing semicolon, so a test that appends more has to begin with one.
const char* kMembers = "INSERT INTO T_Customer (IID, CustID, CustName, Jf, Ye) VALUES "
                       "(1, 'M1', '张三', 120, 120.50), (2, 'M2', '李四', NULL, NULL);"
                       "INSERT INTO T_Cust_Jf (IID, NDate, CustID, CustName, Jf, Rem, RcdName) VALUES "
                       "(7, '2026-03-01 08:00:00', 'M1', '张三', 20, '开卡', '甲'), "
                       "(8, '2026-03-02 08:00:00', 'M2', '李四', 5, '', '甲')";

} // namespace

class TestMemberDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
    }
    // QtTest calls this after each data row too, so no row starts with the session the one before
    // it left behind.
    void cleanup() { clienttest::resetSession(nullptr); }

    // M1 starts with 120 points and M2 with NULL. An empty list of messages means that the booking
    // goes through without a word. An empty result goes with a refusal, and the total then stays
    // at 120.
    void points_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("jf"); // after
        QTest::newRow("add 50") << "M1"
                                << "50" << QStringList{} << "M1"
                                << "170";
        QTest::newRow("take all") << "M1"
                                  << "-120" << QStringList{} << "M1"
                                  << "0";
        QTest::newRow("one too many") << "M1"
                                      << "-121" << QStringList{"本次扣减积分大于积分总额，请重新输入！"} << ""
                                      << "120";
        QTest::newRow("nothing typed") << "M1"
                                       << "" << QStringList{"请输入积分后再进行确定！"} << ""
                                       << "120";
        QTest::newRow("null total, add") << "M2"
                                         << "10" << QStringList{} << "M2"
                                         << "10";
    }
    void points()
    {
        QFETCH(QString, card);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, result);
        QFETCH(QString, jf);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kMembers));
        QStringList history;
        QString shownTotal;
        // The total and the history list are copied out before anything is typed, so they show
        // what the dialog loaded on opening.
        const QString text = runModal<w_pos_hyjf>("w_pos_hyjf", rt::Value(card), [&](w_pos_hyjf* w) {
            shownTotal = w->st_jf->text();
            for (int r = 1; r <= w->dw_jf->rowCount(); ++r)
                history << w->dw_jf->getItemString(r, "rem");
            w->em_cz->setText(typed);
            // Key 13 is Enter, sent after the text as a cashier would finish the field. It must
            // not book anything by itself, since the history is later checked for exactly one new
            // row.
            w->em_cz->onKey(13, 0);
            // The blanks around the remark are there to be trimmed: the history row is searched
            // for by the bare text.
            w->sle_rem->setText("  生日  ");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(text, result);
        QCOMPARE(till.shown(), messages);
        // The list holds only the rows of the card the dialog was opened for. M2's single row has
        // an empty remark, so the expected list has one empty entry and is not itself empty.
        QCOMPARE(history, card == "M1" ? QStringList{"开卡"} : QStringList{""});
        // A NULL total is shown as an empty field, not as 0, which is the case for M2 alone.
        QCOMPARE(shownTotal.isEmpty(), card == "M2");
        // COALESCE turns a NULL into -1, a value no booked total can have, so a total left at NULL
        // cannot be mistaken for 0.
        QCOMPARE(rows("SELECT COALESCE(Jf, -1) FROM T_Customer WHERE CustID = ?", {card}),
                 QStringList{jf == "120" && card == "M2" ? "-1" : jf});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Cust_Jf WHERE Rem = '生日'"), QStringList{result.isEmpty() ? "0" : "1"});
        // The result kept by lastDialogResult() has to agree with the returned text: it counts as
        // cancelled exactly when nothing was booked.
        QCOMPARE(bizcore::lastDialogResult()->cancelled, result.isEmpty());
    }

    // The total shown was read when the dialog opened; another till added
    // points since. The deduction is judged on the total of the moment and
    // the other till's points stay counted.
    void pointsCountWhatAnotherTillAdded()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kMembers));
        tilldlgtest::SecondClient other(till);
        QVERIFY(other.ok);
        runModal<w_pos_hyjf>("w_pos_hyjf", rt::Value("M1"), [&](w_pos_hyjf* w) {
            // Booked while the dialog is open and already shows 120. The total is now 170, so
            // taking 160 leaves 10. Judged on the 120 on display, the same deduction would be
            // refused.
            QCOMPARE(int(bizcore::MemberAccount::addPoints(other.t, "M1", "张三", rt::Decimal(50), "", "乙").outcome),
                     int(bizcore::MemberAccount::Outcome::Done));
            w->em_cz->setText("-160");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(till.shown(), QStringList());
        QCOMPARE(rows("SELECT Jf FROM T_Customer WHERE CustID = 'M1'"), QStringList{"10"});
        // Both bookings appear in the order they were made, each with the name of its own cashier,
        // numbered on from the 8 in the test data.
        QCOMPARE(rows("SELECT IID, Jf, Rem, RcdName FROM T_Cust_Jf WHERE IID > 8 ORDER BY IID"),
                 (QStringList{"9|50||乙", "10|-160||收银甲"}));
    }

    // An empty field counts as 0, so a bonus alone is enough: 120.5 + 50 = 170.5. What must not be
    // 0 is the sum: 20 and -20 cancel out and are turned down before the question about negative
    // amounts is asked. An answer of 1 means yes, 2 means no, and 0 means that no question is
    // expected.
    void topUp_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cz");
        QTest::addColumn<QString>("zs");
        QTest::addColumn<int>("answer"); // to the question a negative amount asks
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("ye");
        QTest::newRow("worked example") << "M1"
                                        << "200"
                                        << "20" << 0 << QStringList{} << "340.5";
        QTest::newRow("bonus only") << "M1"
                                    << ""
                                    << "50" << 0 << QStringList{} << "170.5";
        QTest::newRow("sum zero") << "M1"
                                  << "20"
                                  << "-20" << 0 << QStringList{"请输入充值金额后再进行充值！"} << "120.5";
        QTest::newRow("negative, no") << "M1"
                                      << "-20"
                                      << "" << 2 << QStringList{"充值或赠送金额为负数，确定要扣减会员余额吗？"}
                                      << "120.5";
        QTest::newRow("negative, yes") << "M1"
                                       << "-20"
                                       << "" << 1 << QStringList{"充值或赠送金额为负数，确定要扣减会员余额吗？"}
                                       << "100.5";
        QTest::newRow("null balance") << "M2"
                                      << "30"
                                      << "" << 0 << QStringList{} << "30";
    }
    void topUp()
    {
        QFETCH(QString, card);
        QFETCH(QString, cz);
        QFETCH(QString, zs);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, ye);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kMembers));
        // The answer has to be ready before the dialog runs, because the question comes up inside
        // the click on cb_ok.
        if (answer)
            till.dialogs->messages().answer(answer);
        QString shown;
        const QString text = runModal<w_pos_hycz>("w_pos_hycz", rt::Value(card), [&](w_pos_hycz* w) {
            shown = w->st_money->text();
            w->em_cz->setText(cz);
            w->em_cz->onKey(13, 0);
            w->em_zs->setText(zs);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(till.shown(), messages);
        // A NULL balance leaves the field empty, as it does for the points total.
        QCOMPARE(shown.isEmpty(), card == "M2");
        QCOMPARE(rows("SELECT COALESCE(Ye, -1) FROM T_Customer WHERE CustID = ?", {card}), QStringList{ye});
        // M1 starts at 120.5, so a balance still at that value means that nothing was booked. This
        // holds as long as no data row books an amount and ends at 120.5 again.
        const bool booked = ye != "120.5";
        QCOMPARE(text, booked ? card : QString());
        // The fixed clock and the cashier's name pick out the row the dialog wrote. After a
        // refusal or a no there must be none.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Recharge WHERE NDate = '2026-03-14 09:30:05' AND RcdName = '收银甲'"),
                 QStringList{booked ? "1" : "0"});
    }

    // A top-up whose commit answer was lost, found stored once a server
    // answers: as the cashier is told so, the dialog shows the balance
    // stored, not the one it opened with.
    void topUpSettledShowsTheBalanceStored()
    {
        // The test needs a connection that can be cut between client and server, so it is skipped
        // when the tests do not run against one.
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kMembers));
        tarvo::test::LossyLink link;
        const QString viaLink = link.through(tarvo::test::databaseParm(till.dbPath()));
        QVERIFY(!viaLink.isEmpty());
        // The till's connection is opened again by way of the link, before the dialog exists, so
        // that everything the dialog does passes through it.
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(viaLink), 0);
        QString opened, behindTheBox;
        const QString text = runModal<w_pos_hycz>("w_pos_hycz", rt::Value("M1"), [&](w_pos_hycz* w) {
            opened = w->st_money->text();
            // Reads the balance field at the moment the message is up, which is what the cashier
            // sees behind the box. The pointer w is captured by value, because it is a parameter
            // of the enclosing lambda and lives no longer than that call.
            till.dialogs->messages().onShown = [&, w](const tarvo::test::ShownMessage&) {
                behindTheBox = w->st_money->text();
            };
            w->em_cz->setText("50");
            w->em_zs->setText("5");
            // Set only now, right before the click, so that the commit whose answer gets lost is
            // the one of the top-up and no earlier one.
            link.loseNextCommitAnswer(true);
            w->cb_ok->triggerClicked();
        });
        // The handler writes to behindTheBox, a local that is destroyed before the till is. It is
        // taken off here so that no later message can reach it.
        till.dialogs->messages().onShown = {};
        // Makes sure that an answer really was lost, so the message below belongs to the case
        // under test.
        QVERIFY(link.lost());
        QCOMPARE(till.shown(), QStringList{QStringLiteral("充值时网络中断，重新连接后查明：这次充值已经保存。")});
        QVERIFY2(opened.startsWith(QStringLiteral("120.5")), qPrintable(opened));
        // The stored balance is 120.50 + 50 + 5 = 175.50. The field must show it while the box is
        // still open, since the message says that the top-up is saved.
        QCOMPARE(behindTheBox, QStringLiteral("175.50"));
        QCOMPARE(text, QStringLiteral("M1"));
        QCOMPARE(rows("SELECT Ye FROM T_Customer WHERE CustID = 'M1'"), QStringList{"175.5"});
    }

    void topUpFailureKeepsTheBalance()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kMembers));
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_no_cz", "BEFORE INSERT ON T_Recharge", "refused"));
        // The trigger is committed first, so that undoing the failed top-up cannot undo the
        // trigger with it.
        QCOMPARE(rt::sqlca().commit(), 0);
        bool open = false;
        const QString text = runModal<w_pos_hycz>("w_pos_hycz", rt::Value("M1"), [&](w_pos_hycz* w) {
            w->em_cz->setText("10");
            w->cb_ok->triggerClicked();
            // Whether the dialog is still open can only be asked in here, while it runs. It has to
            // stay open after a failure so that the cashier can try again.
            open = w->isLive();
        });
        QVERIFY(open);
        QCOMPARE(text, QString());
        // The 2 in the message is the step that failed, the insert of the history row. value(0)
        // gives an empty text if no message came, so the check fails without reading past the end
        // of the list.
        QVERIFY(till.shown().value(0).startsWith("充值没有成功，请重试2！"));
        QCOMPARE(rows("SELECT Ye FROM T_Customer WHERE CustID = 'M1'"), QStringList{"120.5"});
    }

    // Each way out shows one message, the successful one included. Blanks are trimmed before the
    // number is judged, so "  " counts as empty and " 8888 " becomes 8888. The member's own number
    // is turned down like anyone else's.
    void cardChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("failAt4");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << "  " << false << "请您输入卡号后再确定！"
                               << "";
        QTest::newRow("own number") << "M1" << false << "该卡号已被使用，请选择其他卡号！"
                                    << "";
        QTest::newRow("another member's") << "M2" << false << "该卡号已被使用，请选择其他卡号！"
                                          << "";
        // The trigger on T_BillOutPay stops the change at the fourth table, and the message ends
        // in that step number.
        QTest::newRow("payments refuse") << "8888" << true << "换卡没有成功，请重试4！"
                                         << "";
        QTest::newRow("done") << " 8888 " << false << "会员换卡成功！"
                              << "8888";
    }
    void cardChange()
    {
        QFETCH(QString, typed);
        QFETCH(bool, failAt4);
        QFETCH(QString, message);
        QFETCH(QString, result);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        // T_Bill and T_BillOutPay get exactly one row each, because the check at the end reads
        // them as single values without a WHERE.
        QVERIFY(till.run(QString::fromUtf8(kMembers)
                         + ";INSERT INTO T_BillOutPay (IID, BillNO, CustID) VALUES (1, 'XS1', 'M1');"
                           "INSERT INTO T_Bill (IID, BillNO, CustID) VALUES (1, 'XS1', 'M1')"));
        if (failAt4) {
            QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_no_pay", "BEFORE UPDATE ON T_BillOutPay", "refused"));
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        const QString text = runModal<w_pos_hk>("w_pos_hk", rt::Value("M1"), [&](w_pos_hk* w) {
            QCOMPARE(w->st_kh->text(), QStringLiteral("M1"));
            // setText places the text directly, which lets the test try M1 and M2 although the
            // keyboard takes only digits in this field.
            w->em_kh->setText(typed);
            w->em_kh->onKey(13, 0);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(text, result);
        QCOMPARE(till.shown().size(), 1);
        QVERIFY2(till.shown().first().startsWith(message), qPrintable(till.shown().first()));
        // Without a result the old number must still stand everywhere, so one check covers both
        // outcomes.
        const QString card = result.isEmpty() ? "M1" : result;
        // Joins the card numbers of four tables into one text, "M1M1M1M1" or four times 8888. A
        // table left behind shows up as a mix of the two, and a NULL in any place makes the whole
        // text NULL. The history is limited to row 7, because row 8 belongs to M2.
        QCOMPARE(rows("SELECT (SELECT CustID FROM T_Customer WHERE IID = 1) || (SELECT CustID FROM T_Bill) || "
                      "(SELECT CustID FROM T_BillOutPay) || (SELECT MAX(CustID) FROM T_Cust_Jf WHERE IID = 7)"),
                 QStringList{card + card + card + card});
    }

    // A card number is a code: leaving the field for the button keeps its
    // leading zeros.
    void cardFieldKeepsLeadingZeros()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(QString::fromUtf8(kMembers)));
        const QString text = runModal<w_pos_hk>("w_pos_hk", rt::Value("M1"), [&](w_pos_hk* w) {
            // Real key strokes and the move of the focus need an active window, so the test waits
            // for it before typing.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClicks(w->em_kh, "0088001234");
            QTest::keyClick(w->em_kh, Qt::Key_Return);
            // Return has to move the focus to the button. Only by leaving the field is any
            // reformatting triggered that would turn 0088001234 into 88001234, which the next line
            // rules out.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cb_ok));
            QCOMPARE(w->em_kh->text(), QStringLiteral("0088001234"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(text, QStringLiteral("0088001234"));
        // The zeros must survive the way into the database as well, where the number is stored as
        // text.
        QCOMPARE(rows("SELECT CustID FROM T_Customer WHERE IID = 1"), QStringList{"0088001234"});
    }

    void cardFieldTakesDigitsOnly()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        runModal<w_pos_hk>("w_pos_hk", rt::Value("M1"), [&](w_pos_hk* w) {
            // The keys hold 24 digits and one letter. The a is dropped without using up a place,
            // and input stops at 20 digits, so the final 1234 is lost. Nothing is confirmed here,
            // so the test gets by without member rows.
            QTest::keyClicks(w->em_kh, "12a3456789012345678901234");
            QCOMPARE(w->em_kh->text(), QStringLiteral("12345678901234567890"));
        });
    }
};

QTEST_MAIN(TestMemberDialogs)
#include "test_member_dialogs.moc"
