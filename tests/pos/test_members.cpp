// The networked till's member services on the shop fixture: shop 1's member
// C1 holds 100 on the card and 10 points; shop 2 has a C1 of its own that
// must never change.

#include "business/masterdata/w_cust_select.h"
#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "pos/members/members.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/pos/cash_fixture.h"
#include "tests/pos/returns_fixture.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

using namespace postest;

namespace {

// The time each test's clock stands at, which is why the stored rows can be compared with a
// literal "2026-12-02 10:05:00".
const QDateTime kNow(QDate(2026, 12, 2), QTime(10, 5, 0));

// Gives a shop's members as "number|balance|points", one line each. A second member or a changed
// number shows as well as a changed amount.
QString member(rt::Transaction& t, const char* reg = "1")
{
    return rows(t, "SELECT CustID, CardMoney, Jf FROM T_Customer WHERE RegID = ? ORDER BY IID",
                {QString::fromLatin1(reg)});
}

// A row of C1 in each shop for every table that has none yet.
bool seedCardRows(rt::Transaction& t, const QStringList& tables)
{
    // One counter serves all tables and both shops and is raised before each insert, so the first
    // key is 9001 and no key is handed out twice.
    qint64 iid = 9000;
    for (const QString& table : tables)
        for (const char* reg : {"1", "2"}) {
            // A shop that already has a C1 row in the table is skipped. That keeps such a table at
            // its own count, and cardChange() counts on exactly one row for each shop.
            const QString count =
                rows(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = ? AND CustID = 'C1'").arg(table),
                     {QString::fromLatin1(reg)});
            if (count != QLatin1String("0"))
                continue;
            ++iid;
            // The repair orders are keyed by text.
            const rt::Value key =
                table == QLatin1String("t_bill_wx") ? rt::Value(QString::number(iid)) : rt::Value(iid);
            // Names only the key, the shop and the card number; the other columns take their
            // defaults. This works only for tables where those columns may be left out, and the
            // first one that refuses ends the seeding with false.
            if (!run(t, QStringLiteral("INSERT INTO %1 (IID, RegID, CustID) VALUES (?, ?, 'C1')").arg(table),
                     {key, QString::fromLatin1(reg)}))
                return false;
        }
    return true;
}

} // namespace

// Each test opens one member window on shop 1 and then compares the dialog's result, its messages
// and the stored rows. The stored rows are mostly read through fx.other(), a transaction apart
// from the db() that seeded them, so that what the window has committed is what counts. Shop 2's
// member with the same number shows whether a statement has left out the shop.
class TestMembers : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(cashSetUp(fx));
        // Set after the fixture, and released before the fixture is torn down in cleanup(), so the
        // fixed time lasts just as long as the test.
        clock = std::make_unique<rt::FixedClock>(kNow);
    }
    void cleanup()
    {
        clock.reset();
        fx.tearDown();
    }

    void topUp_data();
    void topUp();
    void twoTillsTopOneMemberUp();
    void balanceShownToTheCent_data();
    void balanceShownToTheCent();
    void balanceNeverStoredIsZero();
    void points_data();
    void points();
    void pointsTotalFails();
    void pointsNeverStoredAreZero();
    void cardChange_data();
    void cardChange();
    void cardChangeFailsAtATable_data();
    void cardChangeFailsAtATable();
    void redemption_data();
    void redemption();
    void pickerListsTheSearch();

private:
    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

void TestMembers::topUp_data()
{
    QTest::addColumn<QString>("cz");
    QTest::addColumn<QString>("zs");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdMan, IsEndDay, NDate
    // 25 Chinese and 25 Latin characters: 50 characters, but 100 bytes in UTF-8. The row that
    // accepts it shows that the limit counts characters, and the next row adds one more to go over
    // it.
    const QString fifty = QString(25, u'生') + QString(25, u'x');
    // The balance after is the balance before plus amount and bonus: 100 + 100 + 20 = 220. The
    // remark is typed with blanks around it and stored without them.
    QTest::newRow("with a bonus") << "100"
                                  << "20"
                                  << " 生日 "
                                  << ""
                                  << "100|100|20|220|生日|收银员|0|2026-12-02 10:05:00";
    // An empty amount is stored as 0 when there is a bonus; only when both are missing is the
    // top-up refused, as the row "nothing" shows.
    QTest::newRow("bonus only") << ""
                                << "30"
                                << "生日"
                                << ""
                                << "100|0|30|130|生日|收银员|0|2026-12-02 10:05:00";
    QTest::newRow("a remark of 50") << "1"
                                    << "" << fifty << ""
                                    << "100|1|0|101|" + fifty + "|收银员|0|2026-12-02 10:05:00";
    QTest::newRow("a remark of 51") << "1"
                                    << "" << fifty + "y"
                                    << "备注不能超过50个字符！"
                                    << "";
    QTest::newRow("a cent") << "0.01"
                            << ""
                            << "生日"
                            << ""
                            << "100|0.01|0|100.01|生日|收银员|0|2026-12-02 10:05:00";
    // Both parts carry fractions: 100 + 12.5 + 0.5 = 113. The empty remark leaves an empty cell
    // between two bars.
    QTest::newRow("cents, bonus too") << "12.50"
                                      << "0.5"
                                      << ""
                                      << ""
                                      << "100|12.5|0.5|113||收银员|0|2026-12-02 10:05:00";
    QTest::newRow("nothing") << ""
                             << ""
                             << "生日"
                             << "请输入充值金额后再进行充值！"
                             << "";
    // Characters that make no amount are answered like an empty field, with the same message and
    // no row.
    QTest::newRow("letters and signs") << "-a.b"
                                       << ""
                                       << "生日"
                                       << "请输入充值金额后再进行充值！"
                                       << "";
}

// Enters everything through the keyboard focus: Return leads from the amount to the bonus and on
// to the remark. A change to the order of the fields in the window therefore breaks this test.
void TestMembers::topUp()
{
    QFETCH(QString, cz);
    QFETCH(QString, zs);
    QFETCH(QString, rem);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QString shown;
    const QString result = runIn<pos::w_pos_hycz>("pos::w_pos_hycz", rt::Value("C1"), [&](pos::w_pos_hycz* w) {
        shown = w->st_name->text() + u'|' + w->st_money->text();
        type(cz);
        press(Qt::Key_Return);
        type(zs);
        press(Qt::Key_Return);
        type(rem);
        press(Qt::Key_Return);
        // The picture is taken in one data row only, after all three fields are filled and before
        // OK.
        if (QTest::currentDataTag() == QLatin1String("with a bonus"))
            w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_hycz.png")));
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(shown, QStringLiteral("S1会员|100.00"));
    QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    auto t = fx.other();
    // The condition IID > 200 picks out the row written by the window. For a refused top-up the
    // expected text is empty, which means that no such row exists.
    QCOMPARE(rows(*t,
                  "SELECT PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdMan, IsEndDay, NDate FROM T_Recharge "
                  "WHERE RegID = '1' AND IID > 200"),
             stored);
    QCOMPARE(result, stored.isEmpty() ? QString() : QStringLiteral("C1"));
    // Checked in each data row, the refused ones included: shop 2's C1 must keep its 100 and its
    // 10 points.
    QCOMPARE(member(*t, "2"), QStringLiteral("C1|100|10"));
}

// The balance shows to the cent whatever the card holds.
void TestMembers::balanceShownToTheCent_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing on the card") << "0"
                                         << "0.00";
    QTest::newRow("whole") << "331"
                           << "331.00";
    QTest::newRow("cents") << "12.5"
                           << "12.50";
}

void TestMembers::balanceShownToTheCent()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QVERIFY(run(db(), "UPDATE T_Customer SET CardMoney = ? WHERE RegID = '1'", {*rt::Decimal::parse(stored)}));
    QCOMPARE(db().commit(), 0);
    QString seen;
    runIn<pos::w_pos_hycz>("pos::w_pos_hycz", rt::Value("C1"), [&](pos::w_pos_hycz* w) {
        seen = w->st_money->text();
        // Closed without a top-up, since only the shown text matters here.
        rt::close(w);
    });
    QCOMPARE(seen, shown);
}

// A member whose balance was never stored (a row of an older editor) is
// shown 0.00 and topped up from 0; a card of no member shows nothing.
void TestMembers::balanceNeverStoredIsZero()
{
    // NULL is not the same as 0 here: in SQL, NULL + 10 is NULL, so the new balance would be lost
    // if the missing value were not counted as 0.
    QVERIFY(run(db(), "UPDATE T_Customer SET CardMoney = NULL WHERE RegID = '1'"));
    QCOMPARE(db().commit(), 0);
    QString shown;
    runIn<pos::w_pos_hycz>("pos::w_pos_hycz", rt::Value("C1"), [&](pos::w_pos_hycz* w) {
        shown = w->st_money->text();
        type(QStringLiteral("10"));
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(shown, QStringLiteral("0.00"));
    auto t = fx.other();
    // The recharge row has to say 0 for the balance before, not an empty cell.
    QCOMPARE(rows(*t, "SELECT PreMoney, CzMoney, YeMoney FROM T_Recharge WHERE RegID = '1' AND IID > 200"),
             QStringLiteral("0|10|10"));
    QCOMPARE(member(*t), QStringLiteral("C1|10|10"));
    // The contrast to the first half: an unknown card must not be shown as a card with nothing on
    // it. The variable still holds "0.00" from before, so the empty text must come from this
    // window.
    runIn<pos::w_pos_hycz>("pos::w_pos_hycz", rt::Value("C9"), [&](pos::w_pos_hycz* w) {
        shown = w->st_money->text();
        rt::close(w);
    });
    QCOMPARE(shown, QString());
}

// The window showed 100; another till put 50 on the card meanwhile. Both
// are counted, and the row says what the card held just before.
void TestMembers::twoTillsTopOneMemberUp()
{
    runIn<pos::w_pos_hycz>("pos::w_pos_hycz", rt::Value("C1"), [&](pos::w_pos_hycz* w) {
        {
            // The other till's top-up runs after the window has read its 100 and before OK is
            // pressed. The inner block ends that transaction before the window stores its own.
            auto t = fx.other();
            // The outcomes are compared as int, so QCOMPARE can print the two values when they
            // differ.
            QCOMPARE(int(bizcore::MemberAccount::topUp(*t, "C1", "S1会员", rt::Decimal(50), rt::Decimal(0), "",
                                                       "收银员乙", 1)
                             .outcome),
                     int(bizcore::MemberAccount::Outcome::Done));
        }
        type("100");
        w->cb_ok->triggerClicked();
    });
    auto t = fx.other();
    // 100 + 50 + 100 = 250. Had the window worked from the 100 that it showed, the result would be
    // 200 and the other till's 50 would be gone.
    QCOMPARE(member(*t), QStringLiteral("C1|250|10"));
    // The second row starts at 150, where the first one ended, so the balance before is read again
    // when the top-up is stored.
    QCOMPARE(rows(*t,
                  "SELECT PreMoney, CzMoney, YeMoney, RcdMan FROM T_Recharge WHERE RegID = '1' AND IID > 200 "
                  "ORDER BY IID"),
             QStringLiteral("100|50|150|收银员乙\n150|100|250|收银员"));
    QCOMPARE(pos::ShopDataService().drawer(QStringLiteral("收银员")).topUps, rt::Decimal(150));
}

void TestMembers::points_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("jf");
    QTest::newRow("add") << "5"
                         << ""
                         << "15";
    // Taking exactly the whole balance is allowed and leaves 0. The next row takes one point more
    // and is refused, with the balance left at 10.
    QTest::newRow("take all") << "-10"
                              << ""
                              << "0";
    QTest::newRow("one too many") << "-11"
                                  << "本次扣减积分大于积分总额，请重新输入！"
                                  << "10";
    QTest::newRow("nothing") << ""
                             << "请输入积分后再进行确定！"
                             << "10";
}

void TestMembers::points()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, jf);
    // A second history entry, later than the fixture's, with seconds that are not zero: it shows
    // both the order, newest first, and that the time is displayed to the second. Its IID of 150
    // keeps it out of the later query for new rows.
    QVERIFY(run(db(),
                "INSERT INTO T_Cust_Jf (IID, RegID, NDate, CustID, Jf, Rem, RcdName) VALUES "
                "(150, '1', '2026-12-01 11:00:07', 'C1', 6, '消费', '收银员')"));
    QCOMPARE(db().commit(), 0);
    QStringList history;
    const QString result = runIn<pos::w_pos_hyjf>("pos::w_pos_hyjf", rt::Value("C1"), [&](pos::w_pos_hyjf* w) {
        // As the cashier reads it: when, to the second, and what.
        const QStringList when = rettest::shownTexts(w->dw_jf->dataStore(), "ndate");
        const QStringList points = rettest::shownTexts(w->dw_jf->dataStore(), "jf");
        // The rows count from 1 and the lists of shown texts from 0, hence r - 1. value() gives an
        // empty string past the end, so a list that is too short ends in a failed comparison and
        // not in a crash.
        for (int r = 1; r <= w->dw_jf->rowCount(); ++r)
            history << when.value(r - 1) + u'|' + points.value(r - 1) + u'|' + w->dw_jf->getItemString(r, "rem");
        type(typed);
        press(Qt::Key_Return);
        type("x");
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(history, (QStringList{"2026-12-01 11:00:07|6|消费", "2026-12-01 09:00:00|4|S1"}));
    QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(result, message.isEmpty() ? QStringLiteral("C1") : QString());
    auto t = fx.other();
    QCOMPARE(rows(*t, "SELECT Jf FROM T_Customer WHERE RegID = '1'"), jf);
    // Points taken away are stored with their sign, so the typed text itself is the expected
    // number: "-10" gives "-10|x|收银员". After a refusal there must be no new history row.
    QCOMPARE(rows(*t, "SELECT Jf, Rem, RcdName FROM T_Cust_Jf WHERE RegID = '1' AND IID > 200"),
             message.isEmpty() ? typed + "|x|收银员" : QString());
}

// A member whose points were never stored is shown 0 and counted from 0;
// a card of no member shows nothing.
void TestMembers::pointsNeverStoredAreZero()
{
    // As with the balance, NULL + 5 would be NULL in SQL; the expected 5 shows that the missing
    // total is counted as 0.
    QVERIFY(run(db(), "UPDATE T_Customer SET Jf = NULL WHERE RegID = '1'"));
    QCOMPARE(db().commit(), 0);
    QString shown;
    const QString result = runIn<pos::w_pos_hyjf>("pos::w_pos_hyjf", rt::Value("C1"), [&](pos::w_pos_hyjf* w) {
        shown = w->st_jf->text();
        type("5");
        press(Qt::Key_Return);
        type("x");
        QTest::mouseClick(w->cb_ok, Qt::LeftButton);
    });
    QCOMPARE(shown, QStringLiteral("0"));
    QCOMPARE(result, QStringLiteral("C1"));
    auto t = fx.other();
    QCOMPARE(member(*t), QStringLiteral("C1|100|5"));
    runIn<pos::w_pos_hyjf>("pos::w_pos_hyjf", rt::Value("C9"), [&](pos::w_pos_hyjf* w) {
        shown = w->st_jf->text();
        rt::close(w);
    });
    QCOMPARE(shown, QString());
}

void TestMembers::pointsTotalFails()
{
    // Makes the database refuse each update of T_Customer, the step that stores the new total. The
    // window has to report this, and member() below has to find the 10 points unchanged.
    QVERIFY(tarvo::test::refuseChanges(db(), "refuse_jf", "BEFORE UPDATE ON T_Customer", "拒绝"));
    QCOMPARE(db().commit(), 0);
    runIn<pos::w_pos_hyjf>("pos::w_pos_hyjf", rt::Value("C1"), [&](pos::w_pos_hyjf* w) {
        type("5");
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{"充值没有成功，请重试1！"});
    auto t = fx.other();
    QCOMPARE(member(*t), QStringLiteral("C1|100|10"));
}

// Shop 1 holds a second member 555; shop 2 holds a member 777. C1 has a
// row in every table that holds a card number, in both shops.
void TestMembers::cardChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("card"); // of shop 1's C1 afterwards
    // V and 49 nines make 50 characters, the longest number accepted; a later row adds one more
    // nine and is refused.
    const QString fifty = QStringLiteral("V") + QString(49, u'9');
    QTest::newRow("a new number") << "8888"
                                  << ""
                                  << "8888";
    // A card number is text: read as a number, this one would lose its two leading zeros.
    QTest::newRow("leading zeros") << "0088001234"
                                   << ""
                                   << "0088001234";
    QTest::newRow("a letter") << "V0009"
                              << ""
                              << "V0009";
    QTest::newRow("blanks around") << "  0088  "
                                   << ""
                                   << "0088";
    QTest::newRow("as long as its columns") << fifty << "" << fifty;
    QTest::newRow("longer than its columns") << fifty + u'9' << "卡号不能超过50个字符！"
                                             << "C1";
    // Numbers have to be unique within a shop only, so 777 is free in shop 1 although shop 2 has
    // it.
    QTest::newRow("another shop's number") << "777"
                                           << ""
                                           << "777";
    QTest::newRow("taken in the shop") << "555"
                                       << "该卡号已被使用，请选择其他卡号！"
                                       << "C1";
    // The comparison ignores case, so "c1" counts as the member's present number C1 and is refused
    // as taken.
    QTest::newRow("the member's own") << "c1"
                                      << "该卡号已被使用，请选择其他卡号！"
                                      << "C1";
    QTest::newRow("nothing") << ""
                             << "请您输入卡号后再确定！"
                             << "C1";
    QTest::newRow("only blanks") << "   "
                                 << "请您输入卡号后再确定！"
                                 << "C1";
}

// Follows a card change through each table that has a CustID column. After a success shop 1's rows
// carry the new number, after a refusal they still carry C1, and in both cases shop 2's rows stay
// at C1.
void TestMembers::cardChange()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, card);
    QVERIFY(run(db(),
                "INSERT INTO T_Customer (IID, RegID, CustID, CustName) VALUES (150, '1', '555', '乙'), "
                "(250, '2', '777', '丙')"));
    // The list comes from the database itself, so a table that gets a CustID column later is
    // checked without a change here. The card change has to cover it, or this test fails.
    const QStringList tables = tarvo::test::tablesWithColumn(db(), QStringLiteral("CustID"));
    // Guards the spelling that seedCardRows() compares with: for any other name it would use a
    // numeric key.
    QVERIFY(tables.contains(QStringLiteral("t_bill_wx"))); // the repair orders
    QVERIFY(seedCardRows(db(), tables));
    QCOMPARE(db().commit(), 0);
    const QString result = runIn<pos::w_pos_hk>("pos::w_pos_hk", rt::Value("C1"), [&](pos::w_pos_hk*) {
        type(typed);
        press(Qt::Key_Return);
        // Return has to lead from the number to the OK button, and Space then presses it. Without
        // this check a wrong focus would only show as a missing result.
        QCOMPARE(focusName(), QStringLiteral("cb_ok"));
        press(Qt::Key_Space);
    });
    QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(result, message.isEmpty() ? card : QString());
    auto t = fx.other();
    for (const QString& table : tables) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = ? AND CustID = ?").arg(table);
        // The table's name is part of both texts, so a failure says which table was missed. The
        // expected count is 1: 0 would mean a row left behind under the old number.
        QCOMPARE(table + u' ' + rows(*t, sql, {"1", card}), table + QStringLiteral(" 1"));
        QCOMPARE(table + u' ' + rows(*t, sql, {"2", "C1"}), table + QStringLiteral(" 1"));
    }
}

// A table that refuses: the member and every history stay as they were,
// the tables moved before it included.
void TestMembers::cardChangeFailsAtATable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("payments") << "T_BillOutPay"
                              << "换卡没有成功，请重试4！";
    QTest::newRow("repair orders") << "T_Bill_Wx"
                                   << "换卡没有成功，请重试12！";
}

// Lets the change run into a refusal on the way and compares the shop's data before and after.
// What was already updated has to be rolled back, the member's own row included.
void TestMembers::cardChangeFailsAtATable()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    QVERIFY(seedCardRows(db(), tarvo::test::tablesWithColumn(db(), QStringLiteral("CustID"))));
    // Added after the seeding and committed with it. It refuses updates only, so the rows can be
    // put in and the failure comes from the card change itself.
    QVERIFY(tarvo::test::refuseChanges(db(), "refuse_card", "BEFORE UPDATE ON " + table, "拒绝"));
    QCOMPARE(db().commit(), 0);
    // Adds the card numbers of the top-ups and of the repair orders to what shopState() gives.
    // These two queries have no shop condition, so they cover shop 2's rows as well.
    auto state = [](rt::Transaction& t) {
        return shopState(t, "1") + rows(t, "SELECT CustID FROM T_Recharge ORDER BY IID")
            + rows(t, "SELECT CustID FROM T_Bill_Wx ORDER BY IID");
    };
    const QString before = state(db());
    const QString result = runIn<pos::w_pos_hk>("pos::w_pos_hk", rt::Value("C1"), [&](pos::w_pos_hk* w) {
        type("8888");
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(result, QString());
    QCOMPARE(fx.dialogs->messages().texts().size(), 1);
    // Only the beginning is compared, and exactly one message is allowed.
    QVERIFY(fx.dialogs->messages().texts().first().startsWith(message));
    auto t = fx.other();
    QCOMPARE(state(*t), before);
}

void TestMembers::redemption_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");  // empty: refused, and the dialog stays open
    QTest::addColumn<QString>("message"); // what a refusal says
    const QString none = QStringLiteral("请输入积分以后再确定！");
    const QString short_ = QStringLiteral("积分不足，不能兑换！");
    QTest::newRow("some") << "5"
                          << "5"
                          << "";
    QTest::newRow("the whole balance") << "10"
                                       << "10"
                                       << "";
    // The fraction is dropped, not rounded: 3.7 becomes 3.
    QTest::newRow("a fraction") << "3.7"
                                << "3"
                                << "";
    QTest::newRow("zero") << "0"
                          << "" << none;
    QTest::newRow("empty") << ""
                           << "" << none;
    QTest::newRow("letters") << "abc"
                             << "" << none;
    QTest::newRow("negative") << "-3"
                              << "" << none;
    QTest::newRow("above the balance") << "11"
                                       << "" << short_;
    // The fraction is dropped before the comparison with the balance, so 10.5 becomes 10 and is
    // accepted with a balance of 10.
    QTest::newRow("a fraction above the balance") << "10.5"
                                                  << "10"
                                                  << "";
    // 4294967301 is 2 to the power of 32, plus 5. Cut to 32 bits it would be 5 and pass as a small
    // redemption, so the comparison has to use the full number.
    QTest::newRow("beyond 32 bits") << "4294967301"
                                    << "" << short_;
}

void TestMembers::redemption()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QString shown;
    bool open = false;
    // The dialog gets the balance itself as its parameter, here "10", and no card number.
    const QString answer = runIn<pos::w_pos_jfdh>("pos::w_pos_jfdh", rt::Value("10"), [&](pos::w_pos_jfdh* w) {
        shown = w->st_jfye->text();
        type(typed);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        // Noted right after the keys, while the callback still runs: a refusal has to leave the
        // dialog open for another try, and an accepted number has to have closed it.
        open = w->isLive();
    });
    QCOMPARE(shown, QStringLiteral("10"));
    QCOMPARE(open, result.isEmpty());
    // A dialog that accepted nothing answers "0" and is marked as cancelled. The mark is checked
    // separately, so the caller does not depend on the text alone.
    QCOMPARE(answer, result.isEmpty() ? QStringLiteral("0") : result);
    QCOMPARE(bizcore::lastDialogResult()->cancelled, result.isEmpty());
    QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
}

// The till's member picker lists what the member search finds for its
// text, of the shop alone: "80" is 80 and 801, not shop 2's.
void TestMembers::pickerListsTheSearch()
{
    for (const char* reg : {"1", "2"}) {
        // Spaces the keys by shop: 1001 and 1002 for shop 1, 2001 and 2002 for shop 2. Numbers and
        // names are the same in both, so a search without the shop would list four rows instead of
        // two.
        const qint64 k = QString::fromLatin1(reg).toLongLong() * 1000;
        QVERIFY(run(db(),
                    "INSERT INTO T_Customer (IID, RegID, CustID, CustName, Tel) VALUES (?, ?, '80', '丙', ''), "
                    "(?, ?, '801', '丁', '')",
                    {k + 1, QString::fromLatin1(reg), k + 2, QString::fromLatin1(reg)}));
    }
    QCOMPARE(db().commit(), 0);
    QStringList listed;
    QString page;
    // Queued before the picker opens, because openWithParm does not return while the picker is up;
    // the picker's own event loop runs this function.
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<::w_cust_select*>(
            rt::Session::instance().findOpenWindow(QStringLiteral("pos::w_cust_select")));
        // If the picker is not found the function leaves quietly, and the empty list then fails
        // the comparison below.
        if (!p)
            return;
        for (int r = 1; r <= p->dw_select->rowCount(); ++r)
            listed << p->dw_select->getItemString(r, QStringLiteral("custid")) + u'|'
                    + p->dw_select->getItemString(r, QStringLiteral("custname"));
        page = p->st_curpage->text();
        // Chooses the second of the two listed members, which is why the answer expected below is
        // 801.
        p->dw_select_ue_key(50, 0); // row 2
    });
    // Cleared first, so that the text read at the end comes from this picker and not from an
    // earlier window.
    rt::message().clear();
    rt::openWithParm(QStringLiteral("pos::w_cust_select"), rt::Value(QStringLiteral("80")));
    QCOMPARE(listed, (QStringList{"80|丙", "801|丁"}));
    QCOMPARE(page, QStringLiteral("1/1"));
    QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("801"));
}

QTEST_MAIN(TestMembers)
#include "test_members.moc"
