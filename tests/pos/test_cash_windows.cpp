// The drawer's windows driven by keys, as a cashier works them: a deposit,
// a withdrawal above the drawer, the handover by the Enter chain, and a
// handover over which another till sold.

#include "pos/cash/cash_lists.h"
#include "pos/cash/w_pos_accend.h"
#include "pos/cash/w_pos_xjcr.h"
#include "runtime/app/session.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/pos/cash_fixture.h"
#include "tests/support/program_folder.h"

using namespace postest;

namespace {

// Each test registers a lambda with inModal, then calls openWithParm, and the lambda drives the
// window with keys while that call is still in progress. What the window showed is copied into
// locals, and most checks run after openWithParm returns, when the window is closed. Stored rows
// are then read through fx.other(), and the messages come from fx.dialogs. The clock is fixed at
// this moment, so date pickers and periods can be compared with literal dates.
const QDateTime kNow(QDate(2026, 12, 2), QTime(18, 30, 15));

// Yields null when the modal window is of another class, which is why callers test the pointer
// before using it.
template <class W> W* opened(QWidget* w) { return qobject_cast<W*>(w); }

// Rows come back with cells joined by "|" in IID order. The IID bound leaves the fixture's own
// rows out, so an empty string means that the window stored no movement.
QString payments(rt::Transaction& t)
{
    return rows(t, "SELECT CustName, Xj, Rem, PayFlag FROM T_BillOutPay WHERE RegID = '1' AND IID > 200 ORDER BY IID");
}

} // namespace

// Qt Test runs init and cleanup around each test function and, for the data-driven ones, around
// each row. A row therefore starts from a newly set up fixture and can't see what an earlier one
// stored.
class TestCashWindows : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A failed QVERIFY returns from init at once, so the clock is fixed only over a fixture
        // that was set up.
        QVERIFY(cashSetUp(fx));
        clock = std::make_unique<rt::FixedClock>(kNow);
    }
    void cleanup()
    {
        // The clock goes before the fixture, the reverse of the order in init.
        clock.reset();
        fx.tearDown();
    }

    void depositByKeys();
    void movementRefused_data();
    void movementRefused();
    void withdrawalOverWhatAnotherTillTookOut();
    void handoverByTheEnterChain();
    void handoverRefused_data();
    void handoverRefused();
    void handoverOverASaleOfAnotherTill();
    void figureOpensTheRowsItCounted_data();
    void figureOpensTheRowsItCounted();

private:
    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

void TestCashWindows::depositByKeys()
{
    // Declared outside the lambda because the last Enter closes the window, after which its
    // controls can't be read.
    QString total, crk, title;
    bool closed = false;
    tarvo::test::inModal([&](QWidget* m) {
        auto* w = opened<pos::w_pos_xjcr>(m);
        QVERIFY(w && ready(w));
        // The window may be hidden or already destroyed after the last Enter. The QPointer turns
        // null in the second case, so both count as closed without touching a dead object.
        QPointer<QWidget> alive(w);
        total = w->st_total->text();
        crk = w->st_crk->text();
        title = w->windowTitle();
        // The amount has the focus from the start. Each Enter moves it on, to password, remark and
        // button, and one more Enter on the button saves.
        QCOMPARE(focusName(), QStringLiteral("em_money"));
        type("50");
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("sle_pwd"));
        type("S1pw");
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("sle_rem"));
        // The blanks around the remark and the quote inside it are deliberate: the stored text
        // must be trimmed and must keep the quote, which would end an SQL literal if it were
        // pasted in unescaped.
        type(" 找零'备用 ");
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("cb_ok"));
        press(Qt::Key_Return);
        closed = alive.isNull() || !alive->isVisible();
    });
    // Returns only when the modal window has closed, so the lambda has to be registered
    // beforehand.
    rt::openWithParm(QStringLiteral("pos::w_pos_xjcr"), rt::Value("1"));
    // The open rows' 85 and the 12 the last handover left, as 收银交班 counts them.
    QCOMPARE(total, QStringLiteral("97"));
    QCOMPARE(crk, QStringLiteral("入款金额："));
    QCOMPARE(title, QStringLiteral("中途入款"));
    QVERIFY(closed);
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{"中途入款操作成功！"});
    // Read through fx.other(), the same call that plays the other till in later tests, rather than
    // through db().
    auto t = fx.other();
    QCOMPARE(payments(*t), QStringLiteral("中途入款|50|找零'备用|1"));
}

// What the cashier types and the one message the save answers; nothing is
// stored and the window stays open.
void TestCashWindows::movementRefused_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // One cent above the 97.00 in the drawer, the smallest amount that must be refused. Flag "2"
    // opens the window for a withdrawal, "1" for a deposit.
    QTest::newRow("withdrawal above the drawer") << "2"
                                                 << "97.01"
                                                 << "S1pw"
                                                 << "出款金额不能大于钱柜总现金！钱柜总现金：97.00";
    QTest::newRow("nothing typed") << "1"
                                   << ""
                                   << "S1pw"
                                   << "请填写正确的金额后再确定！";
    QTest::newRow("zero") << "2"
                          << "0"
                          << "S1pw"
                          << "请填写正确的金额后再确定！";
    QTest::newRow("letters") << "1"
                             << "ab"
                             << "S1pw"
                             << "请填写正确的金额后再确定！";
    // Amount and password are both wrong here, and the password message is the one expected, so
    // the password is checked before the amount. It differs from the right one only in the case of
    // its first letter, so the comparison must be case-sensitive.
    QTest::newRow("wrong password first") << "1"
                                          << "0"
                                          << "s1pw"
                                          << "您输入的收银员密码不正确！";
    // The amount is valid, so only the password can cause the refusal. It has to be matched within
    // the cashier's own shop.
    QTest::newRow("another shop's password") << "1"
                                             << "5"
                                             << "S2pw"
                                             << "您输入的收银员密码不正确！";
}

void TestCashWindows::movementRefused()
{
    QFETCH(QString, flag);
    QFETCH(QString, amount);
    QFETCH(QString, password);
    QFETCH(QString, message);
    bool open = false;
    QString focus;
    tarvo::test::inModal([&](QWidget* w) {
        QVERIFY(ready(w));
        type(amount);
        press(Qt::Key_Return);
        type(password);
        press(Qt::Key_Return);
        // The remark stays empty: this Enter passes over it to the button, and the next one
        // presses the button.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        // Visibility and focus are taken before the close below, which would change both.
        open = w->isVisible();
        focus = focusName();
        // A refused save leaves the window open, so the test must close it or openWithParm would
        // not return.
        rt::close(qobject_cast<rt::Window*>(w));
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_xjcr"), rt::Value(flag));
    // Comparing the whole list also proves that there was a single message, with no second
    // complaint after the first.
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
    QVERIFY(open);
    // Focus is checked only for the two password rows, where it must go back to the password
    // field. The amount messages don't contain this word.
    if (message.contains(QStringLiteral("密码")))
        QCOMPARE(focus, QStringLiteral("sle_pwd"));
    auto t = fx.other();
    QCOMPARE(payments(*t), QString());
}

// The window showed 97; the same cashier's other till took 90 out since.
// A withdrawal of 10 passes the figure shown but not the drawer of the
// moment: refused, nothing stored, the window open.
void TestCashWindows::withdrawalOverWhatAnotherTillTookOut()
{
    bool open = false;
    tarvo::test::inModal([&](QWidget* w) {
        // The window has to be ready before the row below goes in. Otherwise it would open with
        // 7.00 already, and the case of an outdated figure would not arise.
        QVERIFY(ready(w));
        {
            auto t = fx.other();
            // Withdrawals are stored with negative amounts, so the drawer falls from 97 to 97 - 90
            // = 7. The 10 typed next is below the 97 shown but above 7.
            QVERIFY(run(*t,
                        "INSERT INTO T_BillOutPay (IID, RegID, BillNO, CustName, RcdMan, PayMoney, Xj, PayFlag, "
                        "IsEndDay) VALUES (901, '1', 'T2', '中途出款', '收银员', -90, -90, 2, 0)"));
            // Committed before any key is pressed, so that the save can see the other till's row.
            QCOMPARE(t->commit(), 0);
        }
        type("10");
        press(Qt::Key_Return);
        type("S1pw");
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        open = w->isVisible();
        rt::close(qobject_cast<rt::Window*>(w));
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_xjcr"), rt::Value("2"));
    // What the drawer holds once the other till's 90.00 went out.
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{"出款金额不能大于钱柜总现金！钱柜总现金：7.00"});
    QVERIFY(open);
    auto t = fx.other();
    // The one withdrawal counted is row 901, inserted above. A second one would mean that the
    // refused 10 was stored.
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 2"), QStringLiteral("1"));
}

void TestCashWindows::handoverByTheEnterChain()
{
    QStringList shown, accounts;
    QString balance;
    tarvo::test::inModal([&](QWidget* m) {
        auto* w = opened<pos::w_pos_accend>(m);
        QVERIFY(w && ready(w));
        for (rt::StaticText* s : {w->st_user, w->st_predate, w->st_premoney, w->st_inmoney, w->st_outmoney, w->st_cash,
                                  w->st_hycz, w->st_total, w->st_balance})
            shown << s->text();
        // The amount to hand over is read last, before anything is typed, to catch the value the
        // window offers by itself.
        shown << w->em_money->text();
        for (int i = 1; i <= w->ddplb_zh->totalItems(); ++i)
            accounts << w->ddplb_zh->text(i);
        // The selected account follows the list entries, which is why the expected list names 现金账户
        // twice: once as an entry, once as the choice.
        accounts << w->ddplb_zh->text();
        QCOMPARE(focusName(), QStringLiteral("em_money"));
        type("90");
        press(Qt::Key_Return);
        // Read after Enter has left the amount: 97.00 in the drawer less 90 handed over gives
        // 7.00.
        balance = w->st_balance->text();
        QCOMPARE(focusName(), QStringLiteral("sle_pwd"));
        w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_accend.png")));
        type("S1pw");
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("sle_rem"));
        // The remark is left empty on purpose; the account book row checked at the end must then
        // carry the default text.
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("cb_ok"));
        press(Qt::Key_Return);
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_accend"), rt::Value());
    // The total is the sum of the five figures before it: 12.00 + 5.00 + 0.00 + 30.00 + 50.00 =
    // 97.00. On opening, the balance is still the full 97.00 although the amount field already
    // offers 97.00.
    QCOMPARE(shown,
             (QStringList{"收银员", "2026-12-01 09:00", "12.00", "5.00", "0.00", "30.00", "50.00", "97.00", "97.00",
                          "97.00"}));
    QCOMPARE(accounts, (QStringList{"现金账户", "银行账户", "现金账户"}));
    QCOMPARE(balance, QStringLiteral("7.00"));
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{"交班操作成功！"});
    QVERIFY(!rt::Session::instance().findOpenWindow(QStringLiteral("pos::w_pos_accend")));
    auto t = fx.other();
    // The fixture already holds one handover, so the newest row is picked by IID. The columns read
    // add up to 47 only, because the 50 shown in st_hycz is not selected; TotalMoney still
    // includes it.
    QCOMPARE(rows(*t,
                  "SELECT Zh, PreMoney, InMoney, OutMoney, Cash, TotalMoney, SubmitMoney, Balance "
                  "FROM T_UserAccount WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"),
             QStringLiteral("现金账户|12|5|0|30|97|90|7"));
    // The 90 handed over is also booked to the chosen account; the 7 left in the drawer is not.
    QCOMPARE(rows(*t, "SELECT StoreName, AccNo, AccMoney, Rem FROM T_AccountBook WHERE RegID = '1'"),
             QStringLiteral("门店|现金账户|90|收银员上交营业款"));
}

void TestCashWindows::handoverRefused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("noAccounts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A refused amount leaves the focus on the button, whereas the other two refusals move it to
    // the field at fault.
    QTest::newRow("a cent more") << "97.01"
                                 << "S1pw" << false << "上交现金不能大于钱柜总现金！钱柜总现金：97.00"
                                 << "cb_ok";
    // Both the password and the account are wrong, and the password message must win. The next row
    // corrects the password so that the missing account shows.
    QTest::newRow("wrong password, no account") << "1"
                                                << "x" << true << "您输入的收银员密码不正确！"
                                                << "sle_pwd";
    QTest::newRow("no account") << "1"
                                << "S1pw" << true << "账户不能为空！"
                                << "ddplb_zh";
}

void TestCashWindows::handoverRefused()
{
    QFETCH(QString, amount);
    QFETCH(QString, password);
    QFETCH(bool, noAccounts);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Done before the window opens, so that its account list is filled without entries. The
    // refresh follows the commit, so that the shop session is renewed from the changed dictionary.
    if (noAccounts) {
        QVERIFY(run(db(), "DELETE FROM T_Sys_Dict WHERE DictName = '账户'"));
        QCOMPARE(db().commit(), 0);
        QVERIFY(pos::ShopSession::refresh());
    }
    QString focused;
    tarvo::test::inModal([&](QWidget* w) {
        QVERIFY(ready(w));
        type(amount);
        press(Qt::Key_Return);
        type(password);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        focused = focusName();
        rt::close(qobject_cast<rt::Window*>(w));
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_accend"), rt::Value());
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
    QCOMPARE(focused, focus);
    auto t = fx.other();
    // The one handover is the fixture's earlier one. Together with the next check, this shows that
    // a refusal neither adds a handover nor marks a row as closed.
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_UserAccount WHERE RegID = '1'"), QStringLiteral("1"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND IsEndDay = 1"), QStringLiteral("0"));
}

// Another till of the cashier sells while the window is open: the first
// confirmation shows the new figures and writes nothing; the second closes
// the sale with the rest.
void TestCashWindows::handoverOverASaleOfAnotherTill()
{
    QStringList after;
    tarvo::test::inModal([&](QWidget* m) {
        auto* w = opened<pos::w_pos_accend>(m);
        QVERIFY(w && ready(w));
        {
            auto t = fx.other();
            // Inserted after the window has read its figures. The 18 belongs to cash, which grows
            // from 30 to 48, and so the total goes from 97 to 115.
            QVERIFY(run(*t,
                        "INSERT INTO T_BillOutPay (IID, RegID, BillNO, RcdMan, Xj, PayFlag, IsEndDay) "
                        "VALUES (901, '1', '202612020009', '收银员', 18, 0, 0)"));
            QCOMPARE(t->commit(), 0);
        }
        type("97");
        press(Qt::Key_Return);
        type("S1pw");
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        {
            // Looked up between the two confirmations, since after the second one it could no
            // longer be told which of them wrote the handover.
            auto t = fx.other();
            QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_UserAccount WHERE RegID = '1'"), QStringLiteral("1"));
        }
        after = QStringList{w->st_cash->text(), w->st_total->text(), w->em_money->text(), w->st_balance->text()};
        // The first confirmation may have moved the focus, so it is put back on the button. Amount
        // and password are not typed again: the second confirmation works with what the fields
        // still hold.
        w->cb_ok->setFocus();
        press(Qt::Key_Return);
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_accend"), rt::Value());
    // The typed 97.00 stays as it was while the figures around it change, so the balance becomes
    // 115 - 97 = 18.00.
    QCOMPARE(after, (QStringList{"48.00", "115.00", "97.00", "18.00"}));
    QCOMPARE(fx.dialogs->messages().texts().size(), 2);
    QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("交班操作成功！"));
    auto t = fx.other();
    // The late sale must be closed by this handover. Left open, its 18 would be counted again next
    // time, on top of the 18 carried over as balance.
    QCOMPARE(rows(*t, "SELECT IsEndDay FROM T_BillOutPay WHERE IID = 901"), QStringLiteral("1"));
    QCOMPARE(rows(*t,
                  "SELECT Cash, TotalMoney, SubmitMoney, Balance FROM T_UserAccount WHERE RegID = '1' "
                  "ORDER BY IID DESC LIMIT 1"),
             QStringLiteral("48|115|97|18"));
}

void TestCashWindows::figureOpensTheRowsItCounted_data()
{
    // Object name of the figure to click, looked up with findChild.
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("before"); // statements run first
    QTest::addColumn<QString>("period"); // the list's pickers
    QTest::addColumn<QStringList>("listed");
    // The fixture: the cashier's last handover on 12-01 09:00 and a deposit
    // of 5 that no handover closed, of the same moment; now is 12-02.
    QTest::newRow("deposits since the last handover") << "st_inmoney"
                                                      << ""
                                                      << "2026-12-01 2026-12-02" << QStringList{"5.00 open"};
    // An open row older than the last handover pulls the start of the period back to its own date,
    // 11-20 instead of 12-01. The older row is listed first.
    QTest::newRow("a deposit older than the last handover")
        << "st_inmoney"
        << "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustName, RcdMan, PayMoney, Xj, PayFlag, "
           "IsEndDay) VALUES (301, '1', 'M301', '2026-11-20 16:00:00', '2026-11-20 16:00:00', '中途入款', '收银员', "
           "7, 7, 1, 0)"
        << "2026-11-20 2026-12-02" << QStringList{"7.00 open", "5.00 open"};
    // Without a handover the period starts at the oldest open withdrawal, 302 of 11-25. Row 303 is
    // older but already closed, so it must neither move the start to 11-10 nor be listed. The
    // stored -3 is listed as 3.00.
    QTest::newRow("withdrawals, and no handover yet")
        << "st_outmoney"
        << "DELETE FROM T_UserAccount; INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustName, "
           "RcdMan, PayMoney, Xj, PayFlag, IsEndDay) VALUES (302, '1', 'M302', '2026-11-25 10:00:00', "
           "'2026-11-25 10:00:00', '中途出款', '收银员', -3, -3, 2, 0), (303, '1', 'M303', '2026-11-10 10:00:00', "
           "'2026-11-10 10:00:00', '中途出款', '收银员', -4, -4, 2, 1)"
        << "2026-11-25 2026-12-02" << QStringList{"3.00 open"};
    // With neither a handover nor an open row to start from, both pickers fall on the fixed
    // clock's today.
    QTest::newRow("nothing open, no handover yet") << "st_outmoney"
                                                   << "DELETE FROM T_UserAccount"
                                                   << "2026-12-02 2026-12-02" << QStringList{};
}

// The cashier checks a figure of the handover by its link: the movement
// list shows the period the figure counted, the rows it counted among them.
void TestCashWindows::figureOpensTheRowsItCounted()
{
    QFETCH(QString, figure);
    QFETCH(QString, before);
    QFETCH(QString, period);
    QFETCH(QStringList, listed);
    // The split is purely textual, so a statement in the table must not contain "; " itself. An
    // empty text gives no statements, and the commit below then has nothing to store.
    for (const QString& sql : before.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        QVERIFY(run(db(), sql));
    QCOMPARE(db().commit(), 0);
    QString dates;
    QStringList rowsShown;
    tarvo::test::inModal([&](QWidget* m) {
        auto* w = opened<pos::w_pos_accend>(m);
        QVERIFY(w && ready(w));
        // Registered before the click, because the list opens as a second modal window on top of
        // the first and is driven while the click is still being handled.
        tarvo::test::inModal([&](QWidget* l) {
            auto* list = opened<pos::w_pos_xjcr_list>(l);
            QVERIFY(list);
            dates = list->dp_start->value().toDateTime().date().toString(Qt::ISODate) + u' '
                + list->dp_end->value().toDateTime().date().toString(Qt::ISODate);
            // Rows count from 1. The amount is rounded to two places so that the text compares as
            // "5.00", and the suffix tells whether a handover has closed the row.
            for (int r = 1; r <= list->dw_main->rowCount(); ++r)
                rowsShown << list->dw_main->getItemDecimal(r, QStringLiteral("paymoney")).round(2).toString()
                        + (list->dw_main->getItem(r, QStringLiteral("isendday")).toLong() == 0 ? " open" : " closed");
            // The list must close first: only then does the click return, and the handover window
            // below it can be closed too.
            rt::close(qobject_cast<rt::Window*>(list));
        });
        QTest::mouseClick(w->findChild<QWidget*>(figure), Qt::LeftButton);
        rt::close(qobject_cast<rt::Window*>(w));
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_accend"), rt::Value());
    QCOMPARE(dates, period);
    QCOMPARE(rowsShown, listed);
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
}

// The test class is declared in this source file, so its moc output has to be included here after
// the class.
QTEST_MAIN(TestCashWindows)
#include "test_cash_windows.moc"
