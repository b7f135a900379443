// The cashier's drawer, mid-shift cash movements and the shift handover
// through the shop data service, on the shop fixture: shop 1 is the
// session's, its cashier "收银员" holds a sale's cash of 30, a deposit of 5
// and a top-up of 50; its last handover left 12. Shop 2 holds the same.

#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "tests/pos/pos_fixture.h"

using namespace postest;
using rt::Decimal;

// Lets the outcome's kind travel in a QTest data column and come back through QFETCH, which both
// go through the meta-type system. The macro has to stand at global scope, before the first
// addColumn that names the type.
Q_DECLARE_METATYPE(pos::CashOutcome::Kind)

namespace {

// Flattens a drawer to one line so that a single compare covers all of it: deposits | withdrawals
// | cash | top-ups | total since the handover. The seeded shop gives "5|0|30|50|85", where 85 = 5
// - 0 + 30 + 50.
QString figures(const pos::Drawer& d)
{
    // A drawer that could not be read turns into text that matches no expected figures, so the
    // failing compare prints the service's error.
    if (!d.ok)
        return QStringLiteral("failed: ") + d.error;
    // normalized() takes the scale out of the comparison: 85 and 85.00 both have to read "85".
    return QStringList{d.deposits.normalized().toString(), d.withdrawals.normalized().toString(),
                       d.cash.normalized().toString(), d.topUps.normalized().toString(),
                       d.sinceHandover().normalized().toString()}
        .join(u'|');
}

// Expected texts are spelled out from this moment: the bill number 20261202183015, the stored time
// 2026-12-02 18:30:15 and quarter 4. Changing it means changing those strings too.
const QDateTime kNow(QDate(2026, 12, 2), QTime(18, 30, 15));

// What a handover or its failure may touch, of both shops.
QString cashState(rt::Transaction& t)
{
    // The result depends on the transaction passed in: through db() it includes what the session
    // itself has not committed, through fx.other() it is what another till would read.
    QString all;
    // None of the queries filters by RegID, so a write that strays into shop 2 shows up as well.
    // The order by IID keeps the text the same as long as the rows are the same.
    for (const char* sql :
         {"SELECT RegID, BillNO, CustName, Xj, PayFlag, IsEndDay, EndDayTime FROM T_BillOutPay ORDER BY IID",
          "SELECT RegID, CustID, CzMoney, IsEndDay, EndDayTime FROM T_Recharge ORDER BY IID",
          "SELECT RegID, UserID, NDate, Balance FROM T_UserAccount ORDER BY IID",
          "SELECT RegID, AccNo, AccMoney, Rem FROM T_AccountBook ORDER BY IID"})
        all += rows(t, QString::fromLatin1(sql)) + u'\n';
    return all;
}

} // namespace

// Drives the service's three cash operations: reading the drawer, recording a movement and closing
// a shift. The tests seed or change rows through db(), commit, call the service and then compare
// the tables, often through fx.other() so that only committed work counts. The session's globals
// (gs_userid, gs_username, gv_regid, gv_month) choose the cashier, shop and month the service
// works for, so a test sets them before the call. A shift is closed from figures read beforehand,
// which confirmed() collects.
class TestCashDrawer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // QVERIFY leaves init() on failure, so the clock is not fixed for a shop that was not set
        // up.
        QVERIFY(fx.setUp());
        clock = std::make_unique<rt::FixedClock>(kNow);
    }
    void cleanup()
    {
        // Undoes init() in reverse order: the fixed clock goes before the shop it was set up for.
        clock.reset();
        fx.tearDown();
    }

    void drawer_data();
    void drawer();
    void movement_data();
    void movement();
    void movementsOfOneSecond();
    void handover_data();
    void handover();
    void handoverStepFails_data();
    void handoverStepFails();
    void saleOfAnotherTillBetweenOpenAndConfirm();
    void nextOpeningAfterAHandover();

private:
    // A handover as the window would send it. The figures are read at the moment of this call, so
    // rows a test wants the cashier to have seen must be in place before it, and rows added
    // afterwards make closeShift() answer Changed.
    pos::Handover confirmed(const Decimal& submit, const QString& account = QStringLiteral("现金柜"),
                            const QString& rem = {})
    {
        pos::Handover h;
        // closeShift() compares these shown figures with the drawer it finds, which is how a sale
        // made in between is noticed.
        h.shown = pos::ShopDataService().shiftFigures(gs_userid, gs_username);
        h.submit = submit;
        h.account = account;
        h.rem = rem;
        h.store = QStringLiteral("门店");
        h.now = kNow;
        return h;
    }

    Fixture fx;
    // Held by pointer because the clock has to start in init() and end in cleanup(), once for each
    // data row.
    std::unique_ptr<rt::FixedClock> clock;
};

// One more row of shop 1 (or 2), and the drawer of "收银员" after it:
// deposits | withdrawals | cash | top-ups | total.
void TestCashDrawer::drawer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Placeholders in order: shop, cashier, PayXj, Zl, Xj, PayFlag, IsEndDay. The figures and
    // flags stand unquoted so that a row can pass NULL for them. The fixed IID is enough because a
    // data row inserts one record at most.
    const QString pay = "INSERT INTO T_BillOutPay (IID, RegID, BillNO, RcdMan, PayXj, Zl, Xj, PayFlag, IsEndDay) "
                        "VALUES (900, '%1', 'N', '%2', %3, %4, %5, %6, %7)";
    const QString top = "INSERT INTO T_Recharge (IID, RegID, CustID, CzMoney, RcdMan, IsEndDay) "
                        "VALUES (900, '%1', 'C1', %2, '%3', %4)";
    QTest::newRow("as seeded") << QString() << "5|0|30|50|85";
    // 100 handed over with 20 given back counts as the 80 in Xj: cash 30 + 80 = 110, total 5 + 110
    // + 50 = 165. Summing PayXj would give 130.
    QTest::newRow("cash with change") << pay.arg("1", "收银员", "100", "20", "80", "0", "0") << "5|0|110|50|165";
    QTest::newRow("deposit") << pay.arg("1", "收银员", "0", "0", "40", "1", "0") << "45|0|30|50|125";
    // A withdrawal is stored negative and reported positive, then subtracted: 5 - 25.5 + 30 + 50 =
    // 59.5.
    QTest::newRow("withdrawal") << pay.arg("1", "收银员", "0", "0", "-25.5", "2", "0") << "5|25.5|30|50|59.5";
    QTest::newRow("top-up") << top.arg("1", "20", "收银员", "0") << "5|0|30|70|105";
    // Rows already marked with IsEndDay 1 belong to an earlier shift and leave the figures as
    // seeded.
    QTest::newRow("closed payment") << pay.arg("1", "收银员", "0", "0", "70", "0", "1") << "5|0|30|50|85";
    QTest::newRow("closed top-up") << top.arg("1", "20", "收银员", "1") << "5|0|30|50|85";
    // A row whose IsEndDay was never filled counts as open, so 30 + 7 = 37. A plain "IsEndDay = 0"
    // would lose it, since NULL equals nothing in SQL.
    QTest::newRow("payment, IsEndDay null") << pay.arg("1", "收银员", "0", "0", "7", "0", "NULL") << "5|0|37|50|92";
    QTest::newRow("top-up, IsEndDay null") << top.arg("1", "20", "收银员", "NULL") << "5|0|30|70|105";
    // A payment without amounts adds nothing and must not turn the sums into NULL.
    QTest::newRow("cash null") << pay.arg("1", "收银员", "NULL", "NULL", "NULL", "0", "0") << "5|0|30|50|85";
    // This name begins with the session cashier's, so a match by prefix instead of the whole name
    // would wrongly count the 70.
    QTest::newRow("another cashier") << pay.arg("1", "收银员乙", "0", "0", "70", "0", "0") << "5|0|30|50|85";
    QTest::newRow("another cashier's top-up") << top.arg("1", "20", "收银员乙", "0") << "5|0|30|50|85";
    // The cashier has the same name in both shops, so the shop's number is what keeps this deposit
    // out.
    QTest::newRow("another shop") << pay.arg("2", "收银员", "0", "0", "70", "1", "0") << "5|0|30|50|85";
    QTest::newRow("another shop's top-up") << top.arg("2", "20", "收银员", "0") << "5|0|30|50|85";
}

void TestCashDrawer::drawer()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    if (!sql.isEmpty()) {
        // Both steps matter: the row goes in through the session's connection and is committed
        // before the service reads the drawer.
        QVERIFY(run(db(), sql));
        QCOMPARE(db().commit(), 0);
    }
    QCOMPARE(figures(pos::ShopDataService().drawer(QStringLiteral("收银员"))), expected);
}

// A deposit or withdrawal against the drawer of 97 (the rows' 85 and the
// 12 the last handover left): the row stored, or the
// refusal and nothing stored.
void TestCashDrawer::movement_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<pos::CashOutcome::Kind>("kind");
    QTest::addColumn<QString>("stored");
    // The part both kinds share: bill number, year, month, quarter, the two dates and an empty
    // CustID, in the order movement() selects them. What follows starts at CustName.
    const QString head = "20261202183015|2026|12|4|2026-12-02 18:30:15|2026-12-02 18:30:15||";
    QTest::newRow("deposit") << 1 << "50"
                             << "找零备用" << pos::CashOutcome::Done
                             << head + "中途入款|收银员|50|找零备用|20261202183015|2026-12-02 18:30:15|0|50|1|0";
    // The limit includes the drawer itself: 85 + 12 = 97 may all go out. PayMoney and Xj are both
    // stored as -97.
    QTest::newRow("withdrawal of the whole drawer")
        << 2 << "97"
        << "" << pos::CashOutcome::Done << head + "中途出款|收银员|-97||20261202183015|2026-12-02 18:30:15|0|-97|2|0";
    // One cent above the 97 is refused; the empty text stands for no row.
    QTest::newRow("a cent more") << 2 << "97.01"
                                 << "" << pos::CashOutcome::Refused << QString();
    // The apostrophe would end a string literal pasted into SQL, so the remark has to come back
    // whole.
    QTest::newRow("quote in the remark") << 1 << "1"
                                         << "O'Brien's" << pos::CashOutcome::Done
                                         << head
            + "中途入款|收银员|1|O'Brien's|20261202183015|2026-12-02 18:30:15|0|1|1|0";
}

void TestCashDrawer::movement()
{
    QFETCH(int, flag);
    QFETCH(QString, amount);
    QFETCH(QString, rem);
    QFETCH(pos::CashOutcome::Kind, kind);
    QFETCH(QString, stored);
    const QString before = cashState(db());
    // The 400 milliseconds have to disappear: both the stored dates and the bill number end at
    // second 15.
    const pos::CashOutcome o =
        pos::ShopDataService().recordCashMovement({flag, *Decimal::parse(amount), rem, kNow.addMSecs(400)});
    QCOMPARE(o.kind, kind);
    if (kind == pos::CashOutcome::Refused) {
        QCOMPARE(o.message, QStringLiteral("出款金额不能大于钱柜总现金！钱柜总现金：97.00"));
        // Compared through the session's own transaction, which would also show a row written but
        // not committed.
        QCOMPARE(cashState(db()), before);
        return;
    }
    QCOMPARE(o.billNo, QStringLiteral("20261202183015"));
    auto t = fx.other();
    // The seeded deposit has PayFlag 1 too; the bound on IID keeps it out, leaving the new
    // movement alone.
    QCOMPARE(rows(*t,
                  "SELECT BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, RcdMan, PayMoney, Rem, "
                  "PayBillNO, PayBillDate, InvMoney, Xj, PayFlag, IsEndDay FROM T_BillOutPay "
                  "WHERE RegID = '1' AND PayFlag IN (1, 2) AND IID > 200"),
             stored);
}

// Two movements of one second: the second takes the next free second.
void TestCashDrawer::movementsOfOneSecond()
{
    pos::ShopDataService s;
    QCOMPARE(s.recordCashMovement({1, Decimal(5), {}, kNow}).billNo, QStringLiteral("20261202183015"));
    QCOMPARE(s.recordCashMovement({1, Decimal(5), {}, kNow}).billNo, QStringLiteral("20261202183016"));
    // Shop 2 has its own numbers.
    gv_regid = 2;
    // Second 15 is taken in shop 1 by now but still free here, which shows that the search for a
    // free number stays within one shop. It therefore has to follow the two calls above.
    QCOMPARE(s.recordCashMovement({1, Decimal(5), {}, kNow}).billNo, QStringLiteral("20261202183015"));
}

// A handover over the drawer of 85 and the balance of 12 carried (97 in
// all): the hand-in, its posting, the handover row and the closing marks.
void TestCashDrawer::handover_data()
{
    QTest::addColumn<QString>("submit");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<QString>("handIn");  // BillNO, Jd, Xj, Rem, Zh, IsEndDay
    QTest::addColumn<QString>("posting"); // AccNo, AccMoney, Rem, DataFrom, BillNO
    QTest::addColumn<QString>("handover");
    const QString no = "20261202183015";
    // The hand-in is stored as money leaving, -97, and is closed at once. The handover row reads
    // 12 carried, 5 in, 0 out, 30 cash, then 97 total, 97 handed in, 0 left; the 50 of top-ups is
    // in the total though it is not selected: 12 + 5 - 0 + 30 + 50.
    QTest::newRow("the whole total") << "97" << 12 << "" << no + "|4|-97||现金柜|1"
                                     << "现金柜|97|收银员上交营业款|收银交班|" + no
                                     << "c1|收银员|2026-12-02 18:30:15|现金柜|12|5|0|30|97|97|0";
    // A remark given goes to both the hand-in and the posting. Left empty, as above, the hand-in
    // keeps it empty while the posting gets a standard text. The balance is 97 - 60 = 37.
    QTest::newRow("part, month 1") << "60" << 1 << "晚班" << no + "|1|-60|晚班|现金柜|1"
                                   << "现金柜|60|晚班|收银交班|" + no
                                   << "c1|收银员|2026-12-02 18:30:15|现金柜|12|5|0|30|97|60|37";
    // This row and the next sit on either side of a quarter's edge: month 3 gives Jd 1, month 4
    // gives Jd 2.
    QTest::newRow("month 3") << "1" << 3 << "" << no + "|1|-1||现金柜|1"
                             << "现金柜|1|收银员上交营业款|收银交班|" + no
                             << "c1|收银员|2026-12-02 18:30:15|现金柜|12|5|0|30|97|1|96";
    QTest::newRow("month 4") << "1" << 4 << "" << no + "|2|-1||现金柜|1"
                             << "现金柜|1|收银员上交营业款|收银交班|" + no
                             << "c1|收银员|2026-12-02 18:30:15|现金柜|12|5|0|30|97|1|96";
    // Handing in nothing writes neither hand-in nor posting, yet the shift still closes and the
    // whole 97 is carried on.
    QTest::newRow("nothing handed in") << "0" << 12 << "" << QString() << QString()
                                       << "c1|收银员|2026-12-02 18:30:15|现金柜|12|5|0|30|97|0|97";
    // The empty handover text is what handover() takes as the sign of an expected refusal.
    QTest::newRow("a cent more") << "97.01" << 12 << "" << QString() << QString() << QString();
}

void TestCashDrawer::handover()
{
    QFETCH(QString, submit);
    QFETCH(int, month);
    QFETCH(QString, rem);
    QFETCH(QString, handIn);
    QFETCH(QString, posting);
    QFETCH(QString, handover);
    // The quarter follows this working month and not the clock, which stays in December for all
    // the rows.
    gv_month = month;
    const QString before = cashState(db());
    const pos::CashOutcome o = pos::ShopDataService().closeShift(confirmed(*Decimal::parse(submit), "现金柜", rem));
    auto t = fx.other();
    if (handover.isEmpty()) {
        QCOMPARE(o.kind, pos::CashOutcome::Refused);
        QCOMPARE(o.message, QStringLiteral("上交现金不能大于钱柜总现金！钱柜总现金：97.00"));
        QCOMPARE(cashState(*t), before);
        return;
    }
    QCOMPARE(o.kind, pos::CashOutcome::Done);
    QCOMPARE(rows(*t, "SELECT BillNO, Jd, Xj, Rem, Zh, IsEndDay FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 3"),
             handIn);
    QCOMPARE(rows(*t, "SELECT AccNo, AccMoney, Rem, DataFrom, BillNO FROM T_AccountBook WHERE RegID = '1'"), posting);
    // The bound on NDate leaves out the earlier handover the shop was seeded with.
    QCOMPARE(rows(*t,
                  "SELECT UserID, UserName, NDate, Zh, PreMoney, InMoney, OutMoney, Cash, TotalMoney, SubmitMoney, "
                  "Balance FROM T_UserAccount WHERE RegID = '1' AND NDate > '2026-12-01 23:00:00'"),
             handover);
    // Every open row of the cashier closed at the handover's moment; shop 2 untouched.
    QCOMPARE(rows(*t,
                  "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND (IsEndDay <> 1 OR EndDayTime IS NULL "
                  "OR EndDayTime <> (SELECT MAX(NDate) FROM T_UserAccount WHERE RegID = '1'))"),
             QStringLiteral("0"));
    QCOMPARE(rows(*t, "SELECT IsEndDay, EndDayTime FROM T_Recharge WHERE RegID = '1'"),
             QStringLiteral("1|2026-12-02 18:30:15"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '2' AND IsEndDay = 0"), QStringLiteral("2"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Recharge WHERE RegID = '2' AND IsEndDay = 0"), QStringLiteral("1"));
}

// A failure at each step leaves nothing; the retry then writes one handover.
void TestCashDrawer::handoverStepFails_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("hand-in") << "BEFORE INSERT ON T_BillOutPay" << 1 << "支付数据保存没有成功1！";
    // The hand-in and its posting count as one step, hence the same number and message as the row
    // above.
    QTest::newRow("posting") << "BEFORE INSERT ON T_AccountBook" << 1 << "支付数据保存没有成功1！";
    QTest::newRow("handover") << "BEFORE INSERT ON T_UserAccount" << 2 << "支付数据保存没有成功2！";
    // Inserts still succeed under this trigger, so the hand-in, the posting and the handover row
    // are already written when the step fails and all have to be rolled back.
    QTest::newRow("payments closed") << "BEFORE UPDATE ON T_BillOutPay" << 3 << "收款数据日结没有成功3！";
    QTest::newRow("top-ups closed") << "BEFORE UPDATE ON T_Recharge" << 4 << "会员日结没有成功4！";
}

void TestCashDrawer::handoverStepFails()
{
    QFETCH(QString, when);
    QFETCH(int, step);
    QFETCH(QString, message);
    QVERIFY(tarvo::test::refuseChanges(db(), "refuse_cash", when, "拒绝"));
    // Committed on its own, so that the rollback of the failed handover does not take the trigger
    // with it.
    QCOMPARE(db().commit(), 0);
    const QString before = cashState(db());
    // Kept for the retry: as a failure changes nothing, the same shown figures must still be
    // accepted later.
    const pos::Handover h = confirmed(Decimal(40));
    const pos::CashOutcome o = pos::ShopDataService().closeShift(h);
    QCOMPARE(o.kind, pos::CashOutcome::Failed);
    QCOMPARE(o.step, step);
    QVERIFY2(o.message.startsWith(message), qPrintable(o.message));
    QVERIFY2(o.message.contains(QStringLiteral("拒绝")), qPrintable(o.message));
    {
        // The inner scope ends this second transaction before the trigger is dropped; on a server
        // an open reader could hold that statement up.
        auto t = fx.other();
        QCOMPARE(cashState(*t), before);
    }
    // The server's syntax wants the table's name, the fourth word of the trigger's timing: "BEFORE
    // INSERT ON T_BillOutPay" gives T_BillOutPay.
    QVERIFY(run(db(),
                tarvo::test::onServer() ? "DROP TRIGGER refuse_cash ON " + when.section(' ', 3, 3)
                                        : QStringLiteral("DROP TRIGGER refuse_cash")));
    QCOMPARE(db().commit(), 0);
    QCOMPARE(pos::ShopDataService().closeShift(h).kind, pos::CashOutcome::Done);
    auto t = fx.other();
    // Two rows are the seeded handover and the retried one. The sum of 40 shows that the failed
    // attempt left no second hand-in.
    QCOMPARE(rows(*t, "SELECT COUNT(*), SUM(SubmitMoney) FROM T_UserAccount WHERE RegID = '1'"),
             QStringLiteral("2|40"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 3"), QStringLiteral("1"));
}

// Another till of the same cashier sells between the opening and the
// confirmation: the first confirmation writes nothing and answers the new
// figures; the second closes the sale with the rest.
void TestCashDrawer::saleOfAnotherTillBetweenOpenAndConfirm()
{
    pos::ShopDataService s;
    pos::Handover h = confirmed(Decimal(97));
    {
        auto t = fx.other();
        QVERIFY(run(*t,
                    "INSERT INTO T_BillOutPay (IID, RegID, BillNO, RcdMan, Xj, PayFlag, IsEndDay) "
                    "VALUES (901, '1', '202612020009', '收银员', 18, 0, 0)"));
        // Until this commit the sale would be invisible to the session's transaction.
        QCOMPARE(t->commit(), 0);
    }
    const QString before = cashState(db());
    const pos::CashOutcome first = s.closeShift(h);
    QCOMPARE(first.kind, pos::CashOutcome::Changed);
    // 30 + 18 = 48 in cash, and the total rises from 97 to 115.
    QCOMPARE(first.now.drawer.cash, Decimal(48));
    QCOMPARE(first.now.total(), Decimal(115));
    QCOMPARE(cashState(db()), before);

    // Confirming again needs the figures just answered; with the old ones the service would see
    // the same difference again.
    h.shown = first.now;
    QCOMPARE(s.closeShift(h).kind, pos::CashOutcome::Done);
    auto t = fx.other();
    QCOMPARE(rows(*t, "SELECT IsEndDay FROM T_BillOutPay WHERE IID = 901"), QStringLiteral("1"));
    // The newest handover by IID. The hand-in stays at the 97 first typed, so the late sale's 18
    // becomes the balance: 115 - 97.
    QCOMPARE(rows(*t,
                  "SELECT Cash, TotalMoney, SubmitMoney, Balance FROM T_UserAccount WHERE RegID = '1' "
                  "ORDER BY IID DESC LIMIT 1"),
             QStringLiteral("48|115|97|18"));
}

// The next opening carries the new balance and counts none of the rows closed.
void TestCashDrawer::nextOpeningAfterAHandover()
{
    pos::ShopDataService s;
    QCOMPARE(s.closeShift(confirmed(Decimal(90))).kind, pos::CashOutcome::Done);
    const pos::ShiftFigures next = s.shiftFigures(gs_userid, gs_username);
    QCOMPARE(next.preDate, QDateTime(QDate(2026, 12, 2), QTime(18, 30, 15)));
    // 97 - 90 = 7 is carried. The hand-in row of -90 is closed as well, so it does not appear as a
    // withdrawal in the next drawer.
    QCOMPARE(next.preMoney, Decimal(7));
    QCOMPARE(figures(next.drawer), QStringLiteral("0|0|0|0|0"));
    QCOMPARE(next.total(), Decimal(7));
}

QTEST_MAIN(TestCashDrawer)
#include "test_cash_drawer.moc"
