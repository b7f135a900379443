// The drawer's lists and the till's account settings on the shop fixture:
// what each shows of the shop's rows, its totals, and its exports read back
// by the spreadsheet reader.

#include "business/till/till_settings.h"
#include "pos/cash/cash_lists.h"
#include "pos/cash/w_pos_accset.h"
#include "pos/members/members.h"
#include "pos/service/shop_data_service.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/pos/cash_fixture.h"
#include "tests/support/exported_rows.h"
#include "tests/support/program_folder.h"

#include <QTemporaryDir>

using namespace postest;

namespace {

// The windows take their periods from this day, so the working month runs from 1 to 2 December and
// rows dated outside it would not be listed.
const QDateTime kNow(QDate(2026, 12, 2), QTime(18, 30, 15));

// One column of a grid, top to bottom, as comparable text. Rows count from 1, a null reads "~" so
// that it differs from an empty text, and numbers lose their trailing zeros, 20.00 becoming "20".
QStringList column(rt::DataWindow* dw, const char* name)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r) {
        const rt::Value v = dw->getItem(r, QString::fromLatin1(name));
        out << (v.isNull() ? QStringLiteral("~") : v.isNumber() ? v.toDecimal().normalized().toString() : v.toString());
    }
    return out;
}

// Runs the click with the fixture's dialogs answering the file question with path, and returns the
// sheet's rows as text, cells joined by "|". Callers read them with value(n), which gives an empty
// text for a row that is absent, so a short export fails a compare instead of crashing.
QStringList exported(Fixture& fx, const QString& path, const std::function<void()>& click)
{
    return tarvo::test::exportedRows(*fx.dialogs, path, click);
}

} // namespace

// Opens the windows by name through runIn() and works them as a cashier would, by clicks and
// choices. The lambdas only collect texts and sizes; the checks follow after the window is done,
// because a failing QCOMPARE returns from the function it stands in and inside a lambda would not
// end the test. Rows are committed and the session's globals set before a window opens, since some
// controls are filled on opening. Exports go to a temporary folder and are read back.
class TestCashLists : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Everything below needs the shop's rows in place; on failure init() ends here.
        QVERIFY(cashSetUp(fx));
        clock = std::make_unique<rt::FixedClock>(kNow);
        // A withdrawal of this shop's other cashier, closed; one of shop 2.
        QVERIFY(run(db(),
                    "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, CustName, RcdMan, PayMoney, Xj, "
                    "PayFlag, IsEndDay, Rem) VALUES "
                    "(150, '1', 'M1', '2026-12-02 08:00:00', '中途出款', '收银员乙', -20, -20, 2, 1, 'x'), "
                    "(250, '2', 'M1', '2026-12-02 08:00:00', '中途出款', '收银员', -70, -70, 2, 0, 'S2')"));
        // Puts the deposit a day before the withdrawal of 2 December, so that the order by date
        // has one answer.
        QVERIFY(run(db(), "UPDATE T_BillOutPay SET NDate = '2026-12-01 09:00:00' WHERE IID = 102"));
        QCOMPARE(db().commit(), 0);
    }
    void cleanup()
    {
        // The clock is released first, the reverse of init().
        clock.reset();
        fx.tearDown();
    }

    void movements_data();
    void movements();
    void openTakingsAndTheirExport();
    void handoverReport();
    void handoverReportCashiers_data();
    void handoverReportCashiers();
    void handoverReportShowsItsTotalWhole();
    void handoverReportFollowsTheWindow();
    void topUpHistoryExport();
    void accountSettings_data();
    void accountSettings();
    void accountSettingsWriteFails();

private:
    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

// The fixture's open deposit of 5 (1 December) and the closed withdrawal
// of 20 (2 December); the period is the working month to today.
void TestCashLists::movements_data()
{
    QTest::addColumn<QString>("parm");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("sums");
    // The sums column holds the window's c_in and c_out, which keep two decimals while the grid's
    // own amounts are compared without trailing zeros.
    QTest::newRow("deposits") << "1" << QStringList{"中途入款"} << QStringList{"5"} << "5.00|0.00";
    // Stored as -20, shown as 20 in the list and in its sum. The 70 of shop 2 appears in neither.
    QTest::newRow("withdrawals") << "2" << QStringList{"中途出款"} << QStringList{"20"} << "0.00|20.00";
    // Only "1" and the empty text are special; another parameter falls to the withdrawals.
    QTest::newRow("any other text") << "x" << QStringList{"中途出款"} << QStringList{"20"} << "0.00|20.00";
    QTest::newRow("both, oldest first") << "" << QStringList{"中途入款", "中途出款"} << QStringList{"5", "20"}
                                        << "5.00|20.00";
}

void TestCashLists::movements()
{
    QFETCH(QString, parm);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, amounts);
    QFETCH(QString, sums);
    QStringList k, a, open;
    QString s;
    // The parameter reaches the window as it opens and decides which movements it lists, so no
    // refresh is clicked.
    runIn<pos::w_pos_xjcr_list>("pos::w_pos_xjcr_list", rt::Value(parm), [&](pos::w_pos_xjcr_list* w) {
        k = column(w->dw_main, "custname");
        a = column(w->dw_main, "paymoney");
        open = column(w->dw_main, "isendday");
        // The totals are computed fields of the layout, not columns, so they are evaluated instead
        // of read with getItem().
        s = w->dw_main->describe("evaluate('c_in', 0)") + u'|' + w->dw_main->describe("evaluate('c_out', 0)");
    });
    QCOMPARE(k, kinds);
    QCOMPARE(a, amounts);
    QCOMPARE(s, sums);
    // Opening the list must not have put up a message, which the fixture's dialogs would have
    // recorded.
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
}

void TestCashLists::openTakingsAndTheirExport()
{
    // A receipt of the cashier that is no sale's payment (no kind) is no
    // taking of the till.
    QVERIFY(run(db(),
                "INSERT INTO T_BillOutPay (IID, RegID, BillNO, BillDate, CustID, CustName, RcdMan, PayMoney, "
                "Xj, PayFlag, IsEndDay) VALUES (160, '1', 'SK202612010001', '2026-12-01 10:00:00', 'C1', "
                "'会员', '收银员', 8, 8, NULL, 0)"));
    // The receipt has to be committed before the window reads the takings.
    QCOMPARE(db().commit(), 0);
    QTemporaryDir dir;
    QStringList bills, sheet;
    QString cash;
    runIn<pos::w_pos_case_list>("pos::w_pos_case_list", rt::Value(), [&](pos::w_pos_case_list* w) {
        bills = column(w->dw_main, "billno");
        // The sum is taken from the window itself: were the receipt of 8 counted, it would read
        // 38.00.
        cash = w->dw_main->describe("evaluate('s_xj', 0)");
        sheet = exported(fx, dir.filePath("case.xlsx"), [w] { w->cb_export->triggerClicked(); });
    });
    // One bill remains: the receipt drops out for its null PayFlag, and the open deposit is not
    // listed as a taking either.
    QCOMPARE(bills, QStringList{"202612010001"});
    QCOMPARE(cash, QStringLiteral("30.00"));
    // The sheet's layout is part of the check: title in row 0, headings in row 2, the first bill
    // in row 3.
    QCOMPARE(sheet.value(0), QStringLiteral("本期现金收入清单"));
    QVERIFY2(sheet.value(2).contains(QStringLiteral("单号")) && sheet.value(2).contains(QStringLiteral("现金")),
             qPrintable(sheet.value(2)));
    QVERIFY2(sheet.value(3).contains(QStringLiteral("202612010001")), qPrintable(sheet.value(3)));
}

// A handover of shop 1 closes the open rows; the report finds it and its
// takings by its moment, with the summary line, and exports both.
void TestCashLists::handoverReport()
{
    pos::Handover h;
    // Read while the session is still the cashier's; the login changes only after the shift is
    // closed.
    h.shown = pos::ShopDataService().shiftFigures(gs_userid, gs_username);
    h.submit = rt::Decimal(90);
    h.account = QStringLiteral("现金账户");
    h.store = QStringLiteral("门店");
    h.now = kNow;
    QCOMPARE(pos::ShopDataService().closeShift(h).kind, pos::CashOutcome::Done);

    QTemporaryDir dir;
    QStringList users, shown, takings, sheet, names;
    QString date, summary;
    // From here on the session is the administrator's, who may see the handovers of all the shop's
    // cashiers.
    gs_userid = QStringLiteral("admin");
    runIn<pos::w_pos_accend_rpt>("pos::w_pos_accend_rpt", rt::Value(), [&](pos::w_pos_accend_rpt* w) {
        for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
            names << w->ddlb_ywy->text(i);
        // The handovers are listed by this click, and chooseHandover() below needs a row to
        // choose.
        w->st_refresh->onClicked();
        users = column(w->dw_main, "username");
        shown = column(w->dw_main, "submitmoney");
        // Fills the lower grid with the takings of the newest handover, together with the date and
        // summary texts read next.
        w->chooseHandover(1);
        takings = column(w->dw_det, "billno");
        date = w->dw_det->describe("t_date.text");
        summary = w->dw_det->describe("t_rem.text");
        w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_accend_rpt.png")));
        // The export runs while the handover is still chosen, so the sheet carries its takings
        // too.
        sheet = exported(fx, dir.filePath("rpt.xlsx"), [w] { w->st_export->onClicked(); });
    });
    // The empty entry comes first and stands for all cashiers; the names are the shop's users.
    QCOMPARE(names, (QStringList{"", "admin", "收银员"}));
    // Newest first: this handover, then the fixture's of 1 December.
    QCOMPARE(users, (QStringList{"收银员", "收银员"}));
    // The seeded handover has no amount handed in, which reads "~" and not 0.
    QCOMPARE(shown, (QStringList{"90", "~"}));
    // The sale, the deposit and the hand-in of 90, which was closed at the same moment as the
    // others.
    QCOMPARE(takings.size(), 3);
    QVERIFY(takings.contains(QStringLiteral("202612010001")));
    QCOMPARE(date, QStringLiteral("2026-12-02"));
    // The line does not name top-ups, but the balance includes them: 12 + 30 + 5 + 50 - 0 - 90 =
    // 7.
    QCOMPARE(summary,
             QStringLiteral("上期余额：12.00 本期现金：30.00 中途入款：5.00 中途出款：0.00 本期缴款：90.00 "
                            "余额：7.00"));
    QCOMPARE(sheet.value(0), QStringLiteral("银收结账报表"));
    QVERIFY2(sheet.join(u'\n').contains(QStringLiteral("202612010001")), qPrintable(sheet.join(u'\n')));
}

// A shift's takings that the report has room for show with their total line
// whole, nothing drawn over it, as the cashier opens the handover.
void TestCashLists::handoverReportShowsItsTotalWhole()
{
    // Three more open sales, 202612020001 to 202612020003, so that the report has several lines
    // above its total.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(run(db(),
                    "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustName, RcdMan, PayMoney, Xj, "
                    "Yfje, Zje, PayFlag, IsEndDay) VALUES (?, '1', ?, '2026-12-02 10:00:00', '2026-12-02 10:00:00', "
                    "'零售', '收银员', 10, 10, 10, 10, 0, 0)",
                    {rt::Value(400 + i), QStringLiteral("20261202000%1").arg(i)}));
    QCOMPARE(db().commit(), 0);
    // No amount to hand in is set, so the shift closes without a hand-in row, which the count of
    // rows below relies on.
    pos::Handover h;
    h.shown = pos::ShopDataService().shiftFigures(gs_userid, gs_username);
    h.account = QStringLiteral("现金账户");
    h.now = kNow;
    QCOMPARE(pos::ShopDataService().closeShift(h).kind, pos::CashOutcome::Done);
    gs_userid = QStringLiteral("admin");
    int rowsShown = 0;
    QRect body, total;
    QList<QRect> over;
    runIn<pos::w_pos_accend_rpt>("pos::w_pos_accend_rpt", rt::Value(), [&](pos::w_pos_accend_rpt* w) {
        w->st_refresh->onClicked();
        w->chooseHandover(1);
        // Lets the pending layout and paint events run; rectangles read earlier could still be
        // those from before the takings arrived.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        rowsShown = w->dw_det->rowCount();
        body = w->dw_det->viewport()->rect();
        // The total line's rectangle, in the same viewport coordinates as body, so the two can be
        // compared directly.
        total = w->dw_det->objectRect(QStringLiteral("t_hj"), 0);
        // Whatever else the report draws where the total stands.
        for (const char* name : {"c_page", "t_rem", "t_date", "t_syy", "billno_t"}) {
            const QRect r = w->dw_det->objectRect(QString::fromLatin1(name), 1);
            // An object that is not drawn has a null rectangle, which intersects nothing and so is
            // not reported.
            if (r.intersects(total))
                over << r;
        }
        w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_accend_rpt_total.png")));
    });
    QCOMPARE(rowsShown, 2 + 3); // the fixture's sale and deposit, and these sales
    // Contained means the line is neither cut off at the bottom nor scrolled out of sight; a
    // failure prints both bottom edges.
    QVERIFY2(body.contains(total), qPrintable(QStringLiteral("%1 %2").arg(total.bottom()).arg(body.bottom())));
    QCOMPARE(over, QList<QRect>());
}

// The strip and both grids as wide as the window less 50; the takings take
// the height the strip, the handovers' list (which keeps its height) and
// 300 leave, growing and shrinking with the window.
void TestCashLists::handoverReportFollowsTheWindow()
{
    // Collects each size that does not fit before checking, so one run tells about all three
    // instead of stopping at the first.
    QStringList misfits;
    runIn<pos::w_pos_accend_rpt>("pos::w_pos_accend_rpt", rt::Value(), [&](pos::w_pos_accend_rpt* w) {
        // Larger, then smaller than the size before, so that shrinking is tried as well as
        // growing.
        for (const QSize& px : {QSize(1300, 720), QSize(1500, 900), QSize(1250, 600)}) {
            // Both limits are lifted because a window with a fixed size would ignore the resize.
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // Qualified so that the pixel size goes to QWidget itself, whatever resize the
            // window's own classes offer.
            w->QWidget::resize(px);
            QCoreApplication::processEvents();
            // In the window's units, not pixels: a window 2000 units high leaves 2000 - 228 - 744
            // - 300 = 728 for the takings.
            const int width = w->widthUnits() - 50, height = w->heightUnits() - 228 - 744 - 300;
            const QRect list = rt::geometryUnits(w->dw_main), takings = rt::geometryUnits(w->dw_det);
            // A pixel across is 32/7 units.
            auto near = [](int a, int b) { return std::abs(a - b) <= 5; };
            if (!near(rt::geometryUnits(w->gb_1).width(), width) || !near(list.width(), width)
                || !near(takings.width(), width) || list.height() != 744 || takings.height() != height
                || takings.y() != 1028)
                misfits << QStringLiteral("%1x%2: list %3x%4, takings %5x%6 at %7, want %8x%9")
                               .arg(px.width())
                               .arg(px.height())
                               .arg(list.width())
                               .arg(list.height())
                               .arg(takings.width())
                               .arg(takings.height())
                               .arg(takings.y())
                               .arg(width)
                               .arg(height);
        }
    });
    QCOMPARE(misfits, QStringList());
}

// Who sees whose handovers: the login id "admin" every cashier's (the empty
// entry) or one's; anyone else, a display name "admin" too, only their own.
void TestCashLists::handoverReportCashiers_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    // The position in the cashier list, counted from 1, that is selected before the refresh.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("listed");
    // Newest first: the other cashier's of 2 December, then the seeded one of 1 December. The row
    // of shop 2, by the same name as the seeded one, must not make a third.
    QTest::newRow("admin, all") << "admin"
                                << "管理员" << 1 << QStringList{"", "admin", "收银员"}
                                << QStringList{"收银员乙", "收银员"};
    // Entry 3 is matched as a whole name: the other cashier's, which begins with it, stays out.
    QTest::newRow("admin, one") << "admin"
                                << "管理员" << 3 << QStringList{"", "admin", "收银员"} << QStringList{"收银员"};
    // There is neither an empty entry nor another name to choose, so entry 1 can only be the
    // cashier.
    QTest::newRow("a cashier") << "c1"
                               << "收银员" << 1 << QStringList{"收银员"} << QStringList{"收银员"};
    // The right goes by the login id: this user gets the single entry of that name and, having
    // closed no shift, an empty list.
    QTest::newRow("a cashier named admin") << "c9"
                                           << "admin" << 1 << QStringList{"admin"} << QStringList{};
}

void TestCashLists::handoverReportCashiers()
{
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(int, choice);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, listed);
    QVERIFY(run(db(),
                "INSERT INTO T_UserAccount (IID, RegID, UserID, UserName, NDate, Balance) VALUES "
                "(150, '1', 'c2', '收银员乙', '2026-12-02 08:00:00', 3), "
                "(250, '2', 'c1', '收银员', '2026-12-02 08:00:00', 3)"));
    QCOMPARE(db().commit(), 0);
    // Both have to be set before the window opens, because the list of cashiers is already filled
    // when the lambda starts.
    gs_userid = login;
    gs_username = name;
    QStringList names, users;
    runIn<pos::w_pos_accend_rpt>("pos::w_pos_accend_rpt", rt::Value(), [&](pos::w_pos_accend_rpt* w) {
        for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
            names << w->ddlb_ywy->text(i);
        w->ddlb_ywy->selectItem(choice);
        w->st_refresh->onClicked();
        users = column(w->dw_main, "username");
    });
    QCOMPARE(names, entries);
    QCOMPARE(users, listed);
}

void TestCashLists::topUpHistoryExport()
{
    QVERIFY(run(db(),
                "INSERT INTO T_Recharge (IID, RegID, NDate, CustID, CustName, CzMoney, RcdMan, IsEndDay) VALUES "
                "(150, '1', '2026-12-02 10:00:00', 'C1', '甲', 20, '收银员', 0), "
                "(151, '1', '2026-12-02 11:00:00', 'C1', '甲', 30, '收银员乙', 0)"));
    QCOMPARE(db().commit(), 0);
    QTemporaryDir dir;
    QStringList amounts, sheet;
    runIn<pos::w_pos_hycz_list>("pos::w_pos_hycz_list", rt::Value(), [&](pos::w_pos_hycz_list* w) {
        // The history is read on this click; the period and cashier stay as the window proposes
        // them.
        w->pb_refresh->onClicked();
        amounts = column(w->dw_main, "czmoney");
        sheet = exported(fx, dir.filePath("hycz.xlsx"), [w] { w->cb_export->triggerClicked(); });
    });
    // The new 20 and the seeded 50; the 30 taken by the other cashier is left out.
    QCOMPARE(amounts, (QStringList{"20", "50"}));
    QCOMPARE(sheet.value(0), QStringLiteral("会员充值记录"));
    // The end of the period reaches to the last second of the day, so top-ups made during 2
    // December are included.
    QCOMPARE(sheet.value(1), QStringLiteral("时间：2026-12-01 - 2026-12-02 23:59:59 收银员：收银员"));
    QVERIFY2(sheet.value(3).contains(QStringLiteral("|C1|甲|")), qPrintable(sheet.value(3)));
}

// The saved accounts as "PosSet.txt" held them, and what a confirmation
// stores after choosing cash and bank card.
void TestCashLists::accountSettings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown"); // the four lists as they open
    QTest::addColumn<QString>("written");
    // The unrelated Title line survives, and the four missing keys are added after it, those
    // without a choice with an empty value.
    QTest::newRow("none saved") << "Title\t店\r\n"
                                << "|||"
                                << "Title\t店\r\nxj\t现金账户\r\nsk\t银行账户\r\nwx\t\r\nzfb\t\r\n";
    // Keys match whatever their capitals, and keep their spelling and place. An account that no
    // longer exists shows as empty, and only the missing wx is added at the end.
    QTest::newRow("saved in capitals, one gone") << "XJ\t银行账户\r\nSk\t已删除\r\nZfb\t现金账户\r\n"
                                                 << "银行账户|||现金账户"
                                                 << "XJ\t现金账户\r\nSk\t银行账户\r\nZfb\t现金账户\r\nwx\t\r\n";
}

void TestCashLists::accountSettings()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    const QString path = bizcore::TillSettings::filePath();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Leaving this scope closes the file, so the text is on disk before load() reads it.
        f.write(file.toUtf8());
    }
    // Loads the shared store, so it has to come before the window opens and shows the saved
    // accounts.
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    QString opened;
    runIn<pos::w_pos_accset>("pos::w_pos_accset", rt::Value(), [&](pos::w_pos_accset* w) {
        // Taken before anything is selected, or it would show the new choices instead of the saved
        // ones.
        opened =
            QStringList{w->ddplb_xj->text(), w->ddplb_sk->text(), w->ddplb_wx->text(), w->ddplb_zfb->text()}.join(u'|');
        // Entry 1 is the cash account and entry 2 the bank account; the other two lists stay as
        // they opened.
        w->ddplb_xj->selectItem(1);
        w->ddplb_sk->selectItem(2);
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(opened, shown);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the line ends are compared exactly as written.
    QCOMPARE(QString::fromUtf8(f.readAll()), written);
    // The new choice is in use without another load. The first data row stored the key as "sk", so
    // the lookup disregards capitals too.
    QCOMPARE(bizcore::f_poskey("Sk"), QStringLiteral("银行账户"));
}

// A settings file that cannot be replaced: the failure is shown and the
// settings in use stay as they were.
void TestCashLists::accountSettingsWriteFails()
{
    const QString path = bizcore::TillSettings::filePath();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Sk\t银行账户\r\n");
    }
    // Loaded while the file still exists; from here on the settings live in memory, which is what
    // the failed save must leave alone.
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    QFile::remove(path);
    QVERIFY(QDir().mkdir(path)); // a folder where the file should go
    runIn<pos::w_pos_accset>("pos::w_pos_accset", rt::Value(), [&](pos::w_pos_accset* w) {
        w->ddplb_sk->selectItem(1);
        // A key the store does not have yet, so a save that failed to undo itself would leave a
        // second row behind.
        w->ddplb_xj->selectItem(1);
        w->cb_ok->triggerClicked();
    });
    // One message for the whole save, not one for each changed account.
    QCOMPARE(fx.dialogs->messages().texts().size(), 1);
    QVERIFY(fx.dialogs->messages().texts().first().startsWith(QStringLiteral("账户设置保存没有成功！")));
    // The choice of entry 1 for this key was given up, so the value loaded from the file is still
    // the one answered.
    QCOMPARE(bizcore::f_poskey("Sk"), QStringLiteral("银行账户"));
    QCOMPARE(bizcore::f_poskey("Xj"), QString());
    QCOMPARE(bizcore::TillSettings::store().rowCount(), 1);
    // Clears the path again, so that later settings can be saved there as a file.
    QDir().rmdir(path);
}

QTEST_MAIN(TestCashLists)
#include "test_cash_lists.moc"
