// The round trips each unit of the till's work waits on while it holds its
// shop's lock on the chain's server (every other till of the shop waits
// through them), walked from the chain demo's shop 1 as its staff work: the
// desk's till, then a sale, a return, a member's top-up and points, cash in
// and out, a daily income and expense, the month's salaries, a serial's
// exchange, the handover and a card change, each by the button or key that
// saves it. Every unit ends within 3 trips of the one that took the lock,
// and stores what it should.

#include "business/till/w_pos_hk.h"
#include "business/till/w_pos_hycz.h"
#include "business/till/w_pos_hyjf.h"
#include "pos/cash/daily_book.h"
#include "pos/cash/w_pos_accend.h"
#include "pos/cash/w_pos_xjcr.h"
#include "pos/cash/w_salary.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_th.h"
#include "runtime/app/classregistry.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QTemporaryDir>

using tarvo::test::inModal;

namespace {

// Three passes without waiting, so that work which one handler posts for later also gets its turn
// before the test looks at the windows.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Sends the key straight to w, whether or not it has the focus, and returns once the handlers have
// run. A modal window opened by the key keeps the call from returning until it closes, so its
// handler must be in place first.
void press(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
    settle();
}

} // namespace

// One long test shares this state: init() starts the app and its frame, the helpers drive the till
// as its staff would, and units() judges what each road did inside the lock.
class TestChainLockTrips : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    // Set from the app in init() and nulled in cleanup() before the app goes, so it is not left
    // pointing at a closed window.
    w_frame* frame = nullptr;
    // Holds the printed receipt, removed with the test object. Each checkout prints to the same
    // file name.
    QTemporaryDir out;
    // One tab-separated row for each unit: the road, its trips and the first 70 characters of its
    // first statement. It is printed once at the end.
    QStringList table;

    // Gives the result as text, columns joined by a bar and rows by a newline, so a two-row result
    // reads "中途出款|-30|2\n中途入款|50|1" and a whole answer can be compared with one string.
    QString owner(const QString& sql, const QList<rt::Value>& params = {})
    {
        return postest::rows(demo->owner, sql, params);
    }

    // The units the road ran that took the lock: each within its goal,
    // and at least one.
    void units(const QString& road, int most = 3)
    {
        // The list is taken and not just read, so a call judges the units run since the one before
        // it. Each road therefore needs its own units() call before the next road starts, or its
        // trips are booked under the wrong name.
        const std::vector<rt::sqlengine::LockedUnit> ran = rt::sqlengine::takeLockedUnits();
        QVERIFY2(!ran.empty(), qPrintable(road + QStringLiteral(": no unit took the lock")));
        for (const rt::sqlengine::LockedUnit& u : ran) {
            // The row is added before the check, so a unit that goes over its limit still shows in
            // the printed table.
            table << QStringLiteral("%1\t%2\t%3").arg(road).arg(u.trips).arg(u.first.left(70));
            // A failed check returns from this helper only. The test is marked as failed, but the
            // caller walks on to its next step.
            QVERIFY2(u.trips <= most,
                     qPrintable(QStringLiteral("%1: %2 round trips inside the lock, at most %3 (%4)")
                                    .arg(road)
                                    .arg(u.trips)
                                    .arg(most)
                                    .arg(u.first)));
        }
    }

    pos::w_bill_pos* openTill()
    {
        // Null stands for any step that failed: the desk's button, the window itself or the
        // store's entry in the list. The caller checks for it once.
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        settle();
        // List positions count from 1, so zero or less means the store was not found.
        if (!till || till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        // The handler is called by hand with the chosen position, so the till takes the store in
        // as it would after a choice made by the user.
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        // A name already filled in is kept. Otherwise the second entry is taken, and the count
        // above 1 makes sure that there is one.
        if (till->ddlb_ywy->text().trimmed().isEmpty() && till->ddlb_ywy->totalItems() > 1)
            till->ddlb_ywy->selectItem(2);
        settle();
        return till;
    }
    void scan(pos::w_bill_pos* till, const QString& code)
    {
        // The code goes into the field key by key, as from a scanner, and the Return that ends it
        // makes the till look it up.
        till->sle_tm->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tm, code);
        press(till->sle_tm, Qt::Key_Return);
    }
    // F5 in the till, then 收款 (F5), the receipt printed: the sale's key.
    QString checkout(pos::w_bill_pos* till)
    {
        QString key;
        // Registered before F5 is pressed below, because that key opens the payment window and
        // does not come back until it closes. The save key is read before the window's own F5,
        // which saves and may close it. If a check in here fails, the key stays empty and the
        // caller's lookup by it finds no bill.
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            key = w->saveKey();
            w->cbx_print->setChecked(true);
            QTest::keyClick(w, Qt::Key_F5);
        });
        // Must live across the key press, since the receipt is printed while the payment window is
        // handled. It ends when the function returns.
        rt::PrintFileScope toFile(out.filePath(QStringLiteral("receipt.pdf")));
        press(till->sle_tm, Qt::Key_F5);
        return key;
    }
    // A till command's dialog, its fields filled by fill, then saved by
    // its OK button.
    template <class W> void inDialog(pos::w_bill_pos* till, const QString& item, const std::function<void(W*)>& fill)
    {
        // Set up before the menu click, which waits for the dialog to end. The type check catches
        // a menu item that opens some other window.
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<W*>(m);
            QVERIFY2(w, qPrintable(item));
            QVERIFY(QTest::qWaitForWindowActive(w));
            fill(w);
            // A refused save leaves the dialog open. Closing it here lets the menu click return,
            // and the caller's checks then report what went wrong.
            if (w->isLive())
                rt::close(w);
        });
        till->menu->click(item);
        settle();
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        if (!demo->chain.onServer())
            QSKIP("round trips are a server's");
        // Written for every row with this IID, not just shop 1's, and committed before the app
        // starts, so anything that reads the options at start-up finds the new value.
        QVERIFY(demo->owner.execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'") >= 0
                && demo->owner.commit() == 0);
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
    }
    void cleanup()
    {
        // The fixture is torn down while the app still exists; the app goes last.
        tearDown();
        frame = nullptr;
        app.reset();
    }
    void cleanupTestCase()
    {
        // Stays silent when the test was skipped and no unit was recorded.
        if (!table.isEmpty())
            qInfo().noquote() << "\nround trips inside the lock, and the unit's first statement\n" + table.join(u'\n');
    }

    // The steps build on each other and can't be reordered freely: the member's sale supplies the
    // line that is returned, the top-up is one of the rows the handover closes, and the card
    // changes last because the earlier steps look the member up as V0003. After each step the
    // trips, the messages shown and the stored rows are checked.
    void unitsOfTheTill()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        // Throws away the units that opening the till ran, so the first check sees the sale alone.
        rt::sqlengine::takeLockedUnits();
        // Returns the messages since the last call and empties the list. Comparing it with an
        // empty list thus proves that this one step said nothing.
        auto cleared = [&] {
            const QStringList said = dialogs->messages().texts();
            dialogs->messages().clear();
            return said;
        };

        // A walk-in sale, then a member's, whose card and points move.
        scan(till, QStringLiteral("2000001000038"));
        QString key = checkout(till);
        // A sale is held to 2 trips, tighter than the default of 3.
        units(QStringLiteral("walk-in sale, 收款"), 2);
        QCOMPARE(cleared(), QStringList());
        QCOMPARE(owner("SELECT BillNum, IsPrint FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}),
                 QStringLiteral("1|已打印"));

        // Return on the card number makes V0003 the till's member for the top-up, the points and
        // the next sale.
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        press(till->sle_card, Qt::Key_Return);
        // Read before the top-up, so that both the money and the points can be checked later as
        // differences, whatever the demo gave the member.
        const QString before = owner("SELECT CardMoney, Jf FROM T_Customer WHERE RegID = '1' AND CustID = 'V0003'");

        // 会员充值: 100 and 20 given.
        inDialog<::w_pos_hycz>(till, QStringLiteral("m_会员充值"), [](::w_pos_hycz* w) {
            w->em_cz->setValue(rt::Value(rt::Decimal(100)));
            w->em_zs->setValue(rt::Value(rt::Decimal(20)));
            w->cb_ok->triggerClicked();
        });
        units(QStringLiteral("会员充值 确定"));
        QCOMPARE(cleared(), QStringList());
        // The balance rises by the paid and the given money together, 100 + 20 = 120. IsEndDay is
        // 0 because no handover has closed the row yet; the check after the handover expects none
        // left like that.
        QCOMPARE(owner("SELECT CzMoney, ZsMoney, YeMoney - PreMoney, IsEndDay FROM T_Recharge WHERE RegID = '1' "
                       "AND CustID = 'V0003' ORDER BY IID DESC LIMIT 1"),
                 QStringLiteral("100|20|120|0"));

        // 会员积分: 15 added.
        inDialog<::w_pos_hyjf>(till, QStringLiteral("m_会员积分"), [](::w_pos_hyjf* w) {
            w->em_cz->setValue(rt::Value(rt::Decimal(15)));
            w->cb_ok->triggerClicked();
        });
        units(QStringLiteral("会员积分 确定"));
        QCOMPARE(cleared(), QStringList());
        // The text is "CardMoney|Jf", so part 0 is the money and part 1 the points. Checking both
        // after the two dialogs also shows that the points dialog left the money alone.
        const QStringList was = before.split(u'|');
        QCOMPARE(
            owner("SELECT CardMoney - ?, Jf - ? FROM T_Customer WHERE RegID = '1' AND CustID = 'V0003'",
                  {rt::Value(rt::Value(was.value(0)).toDecimal()), rt::Value(rt::Value(was.value(1)).toDecimal())}),
            QStringLiteral("120|15"));

        // A member sale; then its line taken back by 退货管理 and 收款.
        scan(till, QStringLiteral("2000001000038"));
        key = checkout(till);
        units(QStringLiteral("member sale, 收款"), 2);
        QCOMPARE(cleared(), QStringList());
        // The sale has one scanned line, so this gives a single id, which the return below uses to
        // find its row.
        const QString sold = owner("SELECT d.IID FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO AND "
                                   "b.RegID = d.RegID WHERE b.RegID = '1' AND b.SaveKey = ?",
                                   {key});
        inModal([&](QWidget* m) {
            auto* th = qobject_cast<pos::w_pos_th*>(m);
            QVERIFY(th);
            QTest::keyClicks(th->sle_value, QStringLiteral("1003"));
            th->cb_find->triggerClicked();
            settle();
            // The search may list several lines, so the row is picked by its id. Rows count from
            // 1, and the id is turned into the same short text that owner() gave.
            for (int r = 1; r <= th->dw_th->rowCount(); ++r)
                if (th->dw_th->getItem(r, QStringLiteral("iid")).toDecimal().toShortString() == sold)
                    th->dw_th->setRow(r);
            th->cb_th->triggerClicked();
        });
        till->menu->click(QStringLiteral("m_退货管理"));
        settle();
        // The return has put just the line taken back into the till, before anything is paid.
        QCOMPARE(till->dw_det->rowCount(), 1);
        // Must be queued before the checkout, because the question about the negative payment
        // comes up while the payment window is saving.
        dialogs->messages().answer(1);
        checkout(till);
        units(QStringLiteral("return, 收款"), 2);
        QCOMPARE(cleared(), QStringList{"付款金额为负数（退款），您确定要保存吗？"});
        // The effect is read from the line first sold, not from the new bill: one piece of it is
        // now marked as returned.
        QCOMPARE(owner("SELECT BackAmount FROM T_BillDetail WHERE RegID = '1' AND IID = ?", {sold}),
                 QStringLiteral("1"));

        // 中途入款 50, 中途出款 30: the cashier's password, the amount, 确定.
        for (const auto& [item, money] : {std::pair{"m_中途入款", 50}, std::pair{"m_中途出款", 30}}) {
            // The amount is copied under its own name because a structured binding can't be
            // captured directly in C++17.
            inDialog<pos::w_pos_xjcr>(till, QString::fromUtf8(item), [money = money](pos::w_pos_xjcr* w) {
                w->em_money->setValue(rt::Value(rt::Decimal(money)));
                w->sle_pwd->setText(QStringLiteral("888888"));
                w->cb_ok->triggerClicked();
            });
            // Drops the leading "m_" of the menu item, so the table shows 中途入款 and not m_中途入款.
            units(QString::fromUtf8(item).mid(2) + QStringLiteral(" 确定"));
            QCOMPARE(cleared().size(), 1); // its success said
        }
        // Newest first. Both amounts were typed as positive numbers, but the cash taken out is
        // stored as -30 with flag 2.
        QCOMPARE(owner("SELECT CustName, Xj, PayFlag FROM T_BillOutPay WHERE RegID = '1' AND PayFlag IN (1, 2) "
                       "ORDER BY IID DESC LIMIT 2"),
                 QStringLiteral("中途出款|-30|2\n中途入款|50|1"));

        // 日常收入 and 日常支出: a cash entry each, from its list's 新增.
        for (const char* window : {"w_rcsr", "w_rczc"}) {
            till->menu->click(QString::fromLatin1(window) == QLatin1String("w_rcsr") ? QStringLiteral("m_日常收入")
                                                                                     : QStringLiteral("m_日常支出"));
            settle();
            // Both windows share one class and are told apart by the name they were opened under.
            auto* list = clienttest::openWindow<pos::DailyBook>(window);
            QVERIFY(list);
            inModal([](QWidget* m) {
                auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
                QVERIFY(e);
                // With no items to choose from, the text is typed in, so the step doesn't depend
                // on the demo's list.
                if (e->ddlb_item->totalItems() > 0)
                    e->ddlb_item->selectItem(1);
                else
                    e->ddlb_item->setText(QStringLiteral("其他"));
                e->em_money->setValue(rt::Value(rt::Decimal(12)));
                e->ddlb_paytype->selectItem(QStringLiteral("现金"));
                e->cb_ok->triggerClicked();
                if (e->isLive())
                    rt::close(e);
            });
            // Raises the list's event directly. The edit window opens inside this call, which is
            // why its handler is registered above.
            rt::triggerEvent(list, QStringLiteral("ue_new"));
            settle();
            units(QString::fromLatin1(window) + QStringLiteral(" 新增 确定"));
            QCOMPARE(cleared(), QStringList());
            rt::close(list);
            settle();
        }
        // The book holds 12 for both kinds, and the sign is carried by the cash row alone: 12 for
        // the income, -12 for the expense. There is no limit on the rows, so these must be the
        // shop's only two entries.
        QCOMPARE(owner("SELECT d.Kind, d.Money, p.Xj FROM T_DailyBook d JOIN T_BillOutPay p ON p.BillNO = "
                       "d.CashBillNO AND p.RegID = d.RegID WHERE d.RegID = '1' ORDER BY d.IID"),
                 QStringLiteral("1|12|12\n2|12|-12"));

        // 员工工资管理: the month's sheet saved.
        till->menu->click(QStringLiteral("m_员工工资管理"));
        settle();
        auto* salary = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(salary);
        QVERIFY(salary->dw_main->rowCount() > 0);
        salary->dw_main->setItem(1, "basepay", rt::Decimal(3000));
        salary->cb_save->triggerClicked();
        settle();
        units(QStringLiteral("员工工资管理 保存"));
        QCOMPARE(cleared(), QStringList{"工资数据保存成功！"});
        // Each row of the sheet must be stored, not just the edited one. The sum of 3000 shows
        // that the other rows add no base pay.
        QCOMPARE(owner("SELECT COUNT(*), SUM(BasePay) FROM T_Salary WHERE RegID = '1'"),
                 QStringLiteral("%1|3000").arg(salary->dw_main->rowCount()));
        rt::close(salary);
        settle();

        // 换货管理: a sold serial exchanged for another in the store.
        const QString line = owner("SELECT d.IID FROM T_BillDetail d WHERE d.RegID = '1' AND d.Ph LIKE 'SN%' AND "
                                   "COALESCE(d.Amount, 0) - COALESCE(d.BackAmount, 0) > 0 ORDER BY d.IID LIMIT 1");
        // The replacement has to be in stock at the till's own store, since the exchange hands it
        // out from there.
        const QString serial = owner("SELECT Ph FROM T_Store WHERE RegID = '1' AND Ck = '一店门市' AND Ph LIKE 'SN%' "
                                     "AND Amount > 0 ORDER BY IID LIMIT 1");
        QVERIFY2(!line.isEmpty() && !serial.isEmpty(), "a sold serial and one in stock");
        const QString oldSerial = owner("SELECT Ph FROM T_BillDetail WHERE RegID = '1' AND IID = ?", {line});
        // The serial taken back has no stock row left: its new row goes with
        // the commit, not in a trip of its own.
        QVERIFY(demo->owner.execute(
                    QStringLiteral("DELETE FROM T_Store WHERE RegID = '1' AND Ck = '一店门市' AND Ph = ?"), {oldSerial})
                    >= 0
                && demo->owner.commit() == 0);
        // This is the expected end state, worked out in advance: one more of the old serial and
        // one less of the new. With the old row deleted and one piece of the new in stock, it
        // reads "1|0".
        const QString stockBefore = owner("SELECT SUM(CASE WHEN Ph = ? THEN Amount ELSE 0 END) + 1, SUM(CASE WHEN Ph "
                                          "= ? THEN Amount ELSE 0 END) - 1 FROM T_Store WHERE RegID = '1' AND Ck = "
                                          "'一店门市'",
                                          {oldSerial, serial});
        inModal([&](QWidget* m) {
            auto* th = qobject_cast<pos::w_pos_th*>(m);
            QVERIFY(th);
            th->sle_value->setText(oldSerial);
            th->cb_find->triggerClicked();
            settle();
            for (int r = 1; r <= th->dw_th->rowCount(); ++r)
                if (th->dw_th->getItem(r, QStringLiteral("iid")).toDecimal().toShortString() == line)
                    th->dw_th->setRow(r);
            // In this window's exchange the amount field takes the replacement's serial.
            th->sle_amount->setText(serial);
            th->cb_th->triggerClicked();
            if (th->isLive())
                rt::close(th);
        });
        till->menu->click(QStringLiteral("m_换货管理"));
        settle();
        const QStringList exchangeShown = cleared();
        units(QStringLiteral("换货管理 确定"), 2);
        QCOMPARE(exchangeShown.join(u'\n'), QString());
        // Exactly one row was made for the old serial, carrying the product's own name. MIN alone
        // would prefer "named" over "other", so the count of 1 is what makes the answer exact.
        QCOMPARE(owner("SELECT COUNT(*), MIN(CASE WHEN s.PName = p.ProductName THEN 'named' ELSE 'other' END) FROM "
                       "T_Store s JOIN T_Product p ON p.ProductID = s.PID AND p.RegID = s.RegID WHERE s.RegID = '1' "
                       "AND s.Ck = '一店门市' AND s.Ph = ?",
                       {oldSerial}),
                 QStringLiteral("1|named"));
        QCOMPARE(owner("SELECT Ph FROM T_BillDetail WHERE RegID = '1' AND IID = ?", {line}), serial);
        QCOMPARE(owner("SELECT New_Ph FROM T_Bill_Hh WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"), serial);
        // The serial taken back is in stock again, the one handed out is not.
        QCOMPARE(owner("SELECT SUM(CASE WHEN Ph = ? THEN Amount ELSE 0 END), SUM(CASE WHEN Ph = ? THEN Amount ELSE "
                       "0 END) FROM T_Store WHERE RegID = '1' AND Ck = '一店门市'",
                       {oldSerial, serial}),
                 stockBefore);
        // 收银交班: 100 handed in, the rest left.
        QString total;
        qint64 handoverTrips = 0;
        inDialog<pos::w_pos_accend>(till, QStringLiteral("m_收银交班"), [&](pos::w_pos_accend* w) {
            // Read before the button is clicked, while the window is sure to be there.
            total = w->st_total->text();
            w->em_money->setValue(rt::Value(rt::Decimal(100)));
            w->sle_pwd->setText(QStringLiteral("888888"));
            // Counts all trips of the till's connection around the click, so a read made before
            // the lock shows up here though units() would not see it.
            const qint64 before = rt::sqlca().roundTrips();
            w->cb_ok->triggerClicked();
            handoverTrips = rt::sqlca().roundTrips() - before;
        });
        units(QStringLiteral("收银交班 确定交班"), 2);
        // The password is checked with the unit's reads: the lock's trip
        // and the commit's, none before them.
        QVERIFY2(handoverTrips <= 2, qPrintable(QString::number(handoverTrips)));
        QCOMPARE(cleared(), QStringList{"交班操作成功！"});
        // The last column is 0 only if the balance is the total less the 100 handed in: a total of
        // 500 must leave 400, and 400 + 100 - 500 = 0.
        QCOMPARE(owner("SELECT TotalMoney, SubmitMoney, Balance + 100 - TotalMoney FROM T_UserAccount WHERE RegID = "
                       "'1' ORDER BY IID DESC LIMIT 1"),
                 QStringLiteral("%1|100|0").arg(rt::Value(total).toDecimal().normalized().toString()));
        // The money leaves the till as a negative cash row and enters the account book as a
        // positive one under the same bill number.
        QCOMPARE(owner("SELECT AccMoney, BillNO FROM T_AccountBook WHERE RegID = '1' AND DataFrom = '收银交班' "
                       "ORDER BY IID DESC LIMIT 1"),
                 owner("SELECT -Xj, BillNO FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 3 ORDER BY IID DESC "
                       "LIMIT 1"));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND RcdMan = 'admin' AND "
                       "COALESCE(IsEndDay, 0) = 0"),
                 QStringLiteral("0"));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_Recharge WHERE RegID = '1' AND RcdMan = 'admin' AND "
                       "COALESCE(IsEndDay, 0) = 0"),
                 QStringLiteral("0"));

        // 会员换卡: the member's rows and history move to the new number.
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        press(till->sle_card, Qt::Key_Return);
        // Counted under the old number before the change, to be compared with the count under the
        // new one. The member's sale above makes it at least 1.
        const QString history = owner("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND CustID = 'V0003'");
        inDialog<::w_pos_hk>(till, QStringLiteral("m_会员换卡"), [](::w_pos_hk* w) {
            QTest::keyClicks(w->em_kh, QStringLiteral("90003"));
            w->cb_ok->triggerClicked();
        });
        units(QStringLiteral("会员换卡 确定"));
        QVERIFY(cleared().size() <= 1);
        // Grouping gives one row for each number still present. Two surviving cards would read
        // "1\n1", so a lone "1" means one number replaced the other.
        QCOMPARE(owner("SELECT COUNT(*) FROM T_Customer WHERE RegID = '1' AND CustID IN ('V0003', '90003') "
                       "GROUP BY CustID"),
                 QStringLiteral("1"));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND CustID = '90003'"), history);
    }
};

// Creates the full widget application that the windows and key presses need.
QTEST_MAIN(TestChainLockTrips)
#include "test_chain_lock_trips.moc"
