// The networked till's commands that open other windows: module rights by
// login id within the shop, the windows named by their library, the shop's
// books; returns taken in, points redeemed, arrears, remark and exit.

#include "business/reports/statement_report.h"
#include "runtime/app/session.h"
#include "tests/pos/till_fixture.h"

#include <QtTest>

using rt::Decimal;
using rt::Value;
using namespace tilltest;

namespace {

// Windows whose openings are recorded instead of the real ones being shown. The tests read the
// record from scripts(). Windows left out of the list, such as w_bill_db_list, w_rpt_dzd and
// pos::w_salary, open for real and are found through the session. Adding one of those here would
// break the tests that look for the real window.
const char* const kWindows[] = {"w_store",           "w_product",           "w_bill_in_list", "pos::w_pos_xjcr",
                                "pos::w_pos_th",     "pos::w_pos_jfdh",     "pos::w_pos_rem", "w_bill_pay",
                                "pos::w_pos_accend", "pos::w_pos_re_print", "pos::w_pos_hk",  "pos::w_pos_hycz",
                                "w_bill_set"};

// One parameter string is recorded per opening, even an empty one, so the length of the list is
// the number of openings, and 0 for a window that was not opened.
int opened(const char* window) { return int(scripts()[QString::fromLatin1(window)].parms.size()); }

} // namespace

// The tests trigger the till's commands by event name and then look at what came of them: the
// parameters recorded for a window, the texts of the messages, and the till's own grid and fields.
// Answers a window or message box is to give must be laid down before the command that opens it.
class TestTillModules : public QObject {
    Q_OBJECT
    Fixture fx;

private slots:
    // Runs once, before the first init(), so the registrations are in place for each till the
    // tests open.
    void initTestCase()
    {
        for (const char* w : kWindows)
            registerStandIn(QString::fromLatin1(w));
    }
    // Tests compare whole parameter lists and message lists, so each data row has to start without
    // entries from the row before.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // The rows tell the login id from the display name and one shop from another. "Admin" is
    // refused where "admin" passes, so the comparison with the login id is case-sensitive.
    void moduleRights_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rightIn"); // the shop whose rows grant 100901 to the login, "" none
        QTest::addColumn<bool>("opens");
        QTest::newRow("login admin") << "admin"
                                     << "收银员"
                                     << "" << true;
        QTest::newRow("display name admin is no right") << "c1"
                                                        << "admin"
                                                        << "" << false;
        QTest::newRow("a right of the login") << "c1"
                                              << "收银员"
                                              << "1" << true;
        QTest::newRow("another shop's right") << "c1"
                                              << "收银员"
                                              << "2" << false;
        QTest::newRow("login Admin") << "Admin"
                                     << "收银员"
                                     << "" << false;
    }
    void moduleRights()
    {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(QString, rightIn);
        QFETCH(bool, opens);
        if (!rightIn.isEmpty()) {
            // Only the shop varies: the login c1 and the right are fixed in the statement, so a
            // row with a non-empty rightIn must use the login c1.
            QVERIFY(run(db(),
                        "INSERT INTO T_Sys_User_Right (IID, RegID, LoginID, RightID) VALUES ('c1100901', ?, "
                        "'c1', '100901')",
                        {rightIn}));
            QCOMPARE(db().commit(), 0);
        }
        QVERIFY(fx.openTill());
        // Set after the till is open, on purpose: the first row passes although the till was
        // opened under the fixture's login, so the right is judged by gs_userid at the moment of
        // the command.
        gs_userid = login;
        gs_username = name;
        rt::triggerEvent(fx.till, QStringLiteral("ue_kccx"));
        QCOMPARE(opened("w_store"), opens ? 1 : 0);
        // A refusal has to show in both places: no window opened and exactly one message. An
        // opening must raise no message at all.
        QCOMPARE(fx.dialogs->messages().texts(),
                 opens ? QStringList() : QStringList{"您没有运行本模块的权限，请联系管理员授权！"});
    }

    void windowsByName_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("parm");
        // Cash in and cash out share one window and differ only in the parameter, "1" or "2", so a
        // mix-up would show only there.
        QTest::newRow("cash in") << "ue_ztrk"
                                 << "pos::w_pos_xjcr"
                                 << "1";
        QTest::newRow("cash out") << "ue_ztck"
                                  << "pos::w_pos_xjcr"
                                  << "2";
        QTest::newRow("exchanges: the returns window") << "ue_hhgl"
                                                       << "pos::w_pos_th"
                                                       << "换货管理";
        // The event is in capitals here and in small letters in transfersUnderTheirOwnTitle; both
        // reach the same command, as event names are matched without regard to case.
        QTest::newRow("purchases, with the module globals") << "UE_CPRK"
                                                            << "w_bill_in_list"
                                                            << "采购管理";
        // The expected list holds one empty string, which is not the same as an empty list: the
        // window must have been opened, with nothing handed over.
        QTest::newRow("re-print, the store published") << "ue_xpcd"
                                                       << "pos::w_pos_re_print"
                                                       << "";
    }
    void windowsByName()
    {
        QFETCH(QString, event);
        QFETCH(QString, window);
        QFETCH(QString, parm);
        gs_userid = QStringLiteral("admin");
        // A value no store has, so that finding 门店 after the re-print command cannot be a leftover
        // from an earlier test.
        gv_ck = QStringLiteral("before");
        QVERIFY(fx.openTill());
        rt::triggerEvent(fx.till, event);
        QCOMPARE(scripts()[window].parms, QStringList{parm});
        // This compares the row's own spelling, which is case-sensitive: changing the event's case
        // in the data would silently skip the check of the module globals.
        if (event == QLatin1String("UE_CPRK"))
            QCOMPARE(QString::number(gi_menuid) + gs_menuname, QStringLiteral("2001采购管理"));
        if (event == QLatin1String("ue_xpcd"))
            QCOMPARE(gv_ck, QStringLiteral("门店"));
    }

    // 商品调拨 after 商品入库: the transfer list under its own title, not
    // the purchase list's the module globals still held.
    void transfersUnderTheirOwnTitle()
    {
        gs_userid = QStringLiteral("admin");
        QVERIFY(fx.openTill());
        // Run first so that the globals hold 2001 and 采购管理; the transfer command must then replace
        // both, giving 3001 and 调拔管理.
        rt::triggerEvent(fx.till, QStringLiteral("ue_cprk"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_spdb"));
        // This list is a real window, not a recorded one, so it is looked up among the open
        // windows. Both a missing window and one of another type give null here.
        auto* list =
            qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_db_list")));
        QVERIFY(list);
        QCOMPARE(list->title(), QStringLiteral("调拔管理"));
        QCOMPARE(QString::number(gi_menuid) + gs_menuname, QStringLiteral("3001调拔管理"));
        rt::close(list);
    }

    // 销售明细查询: the statement on the shop's own copy of the chain's
    // template, under the key a sequence gave it; shop 2's copy (broken
    // here) is never read.
    void statementOnTheShopsTemplate()
    {
        // Copies the chain's rows 70 and 73, those with an empty RegID, to each shop under shifted
        // keys: 1070 and 1073 for shop 1, 2070 and 2073 for shop 2. The third element is an SQL
        // expression, not a value: the column name DwSyntax copies the template unchanged, while
        // the quoted literal stores broken text. It is therefore put into the statement with
        // arg(), and only the shop is bound.
        for (const auto& [reg, base, text] :
             {std::tuple{"1", 1000, "DwSyntax"}, std::tuple{"2", 2000, "'release 1; table('"}})
            QVERIFY(run(db(),
                        QStringLiteral("INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, "
                                       "BillType, Row) SELECT IID + %1, ?, StyleName, ReportDw, BaseDw, %2, BillType, "
                                       "Row FROM T_Bill_Style WHERE RegID = '' AND IID IN (70, 73)")
                            .arg(base)
                            .arg(QString::fromLatin1(text)),
                        {QString::fromLatin1(reg)}));
        QCOMPARE(db().commit(), 0);
        gs_userid = QStringLiteral("admin");
        QVERIFY(fx.openTill());
        // Drops whatever the opening said, so that the empty list expected below speaks for the
        // statement command alone.
        fx.dialogs->messages().clear();
        rt::triggerEvent(fx.till, QStringLiteral("ue_xsmxcx"));
        auto* statement = qobject_cast<bizcore::StatementReport*>(
            rt::Session::instance().findOpenWindow(QStringLiteral("w_rpt_dzd")));
        QVERIFY(statement);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        // Finding the window is not enough, since it could open without a usable template. A
        // positive number for billno shows that the template was read and its columns exist.
        QVERIFY(statement->dw_rpt->dataStore().columnNumber(QStringLiteral("billno")) > 0);
        rt::close(statement);
    }

    // The shop's own books: every user reaches income and expenses, the
    // salaries after their right.
    void booksOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("window");
        QTest::newRow("daily income") << "ue_rcsr"
                                      << "pos::w_rcsr";
        QTest::newRow("daily expenses") << "ue_rczc"
                                        << "pos::w_rczc";
        QTest::newRow("salaries") << "ue_gzgl"
                                  << "pos::w_salary";
    }
    void booksOpenTheirWindows()
    {
        QFETCH(QString, event);
        QFETCH(QString, window);
        // Needed for the salaries row only; the income window also opens for the fixture's own
        // login, as salariesNeedTheirRight shows.
        gs_userid = QStringLiteral("admin");
        QVERIFY(fx.openTill());
        rt::triggerEvent(fx.till, event);
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        // Open windows are found by their name without the library, so the five characters of
        // "pos::" are cut off: "pos::w_rcsr" becomes "w_rcsr". The class name compared below
        // carries the prefix again and so tells which library the window came from.
        QObject* w = rt::Session::instance().findOpenWindow(window.mid(5));
        QVERIFY(w);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), window);
        rt::close(qobject_cast<rt::Window*>(w));
    }

    // The same till is used before and after the grant. It is not reopened, so the right must be
    // looked up at each command and not kept from the opening.
    void salariesNeedTheirRight()
    {
        QVERIFY(fx.openTill());
        rt::triggerEvent(fx.till, QStringLiteral("ue_gzgl"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"您没有运行本模块的权限，请联系管理员授权！"});
        QVERIFY(!rt::Session::instance().findOpenWindow(QStringLiteral("w_salary")));
        QVERIFY(run(
            db(),
            "INSERT INTO T_Sys_User_Right (IID, RegID, LoginID, RightID) VALUES ('c1700801', '1', 'c1', '700801')"));
        QCOMPARE(db().commit(), 0);
        fx.dialogs->messages().clear();
        // The only right inserted is the one for salaries, so daily income opening without a
        // message shows that it asks for none.
        rt::triggerEvent(fx.till, QStringLiteral("ue_rcsr"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_gzgl"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QVERIFY(rt::Session::instance().findOpenWindow(QStringLiteral("w_salary")));
        QVERIFY(rt::Session::instance().findOpenWindow(QStringLiteral("w_rcsr")));
    }

    // In each row the command has to stop before its window opens. A refusal that comes only after
    // the window has answered is covered by redemption().
    void checksBeforeOpening_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("message");
        QTest::newRow("card change without a card") << "ue_hyhk"
                                                    << "pos::w_pos_hk"
                                                    << "请刷卡以后再进行换卡操作！";
        QTest::newRow("top-up without a card") << "ue_hycz"
                                               << "pos::w_pos_hycz"
                                               << "请刷卡以后再进行充值操作！";
        QTest::newRow("arrears without a member") << "ue_qk"
                                                  << "w_bill_pay"
                                                  << "请选择会员后再收款！";
        QTest::newRow("redemption without points") << "ue_jfdh"
                                                   << "pos::w_pos_jfdh"
                                                   << "积分不足，不能兑换！";
    }
    void checksBeforeOpening()
    {
        QFETCH(QString, event);
        QFETCH(QString, window);
        QFETCH(QString, message);
        QVERIFY(fx.openTill());
        // The grid gets a line and that line is made current, so the message expected is the one
        // about the missing card, member or points, with a current line present.
        fx.till->ue_addrow();
        fx.till->dw_det->setRow(1);
        rt::triggerEvent(fx.till, event);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        QCOMPARE(scripts()[window].parms.size(), 0);
    }

    void returnTakesTheDiscountInProportion()
    {
        // Shop 1 sold 3 at 10 with 3.00 off; shop 2's line of the same key
        // range is never taken.
        QVERIFY(run(db(),
                    "UPDATE T_BillDetail SET ZkMoney = 3, InPrice = 6, StorePrice = 11, Zk = 0.9, Ph = ' B1 ', "
                    "ProductType = '上衣' WHERE IID IN (101, 201)"));
        QCOMPARE(db().commit(), 0);
        // value01 is the key of the sold line and value02 the quantity coming back, both as text.
        st_parm back;
        back.value01 = QStringLiteral("101");
        back.value02 = QStringLiteral("1");
        st_parm other = back;
        other.value01 = QStringLiteral("201");
        st_parm none;
        none.cancelled = true;
        // Three openings of the returns window take these in order: a line of shop 1, a line of
        // shop 2, and a cancelled choice. The three ue_thgl commands below depend on this order.
        scripts()[QStringLiteral("pos::w_pos_th")].records << back << other << none;
        QVERIFY(fx.openTill());
        rt::triggerEvent(fx.till, QStringLiteral("ue_thgl"));
        // One of three pieces comes back, so it carries a third of the discount: 3 / 3 = 1. The
        // amount is -1, which gives -1 x 10 = -10 for the sale and -1 x 6 = -6 for the cost. The
        // batch ' B1 ' arrives trimmed, and backiid keeps the key of the line that was sold.
        QCOMPARE(lines(fx.till->dw_det,
                       {"productid", "productname", "ph", "ys", "size", "amount", "price", "storeprice", "zkmoney",
                        "billmoney", "inmoney", "kc", "jf", "backiid"}),
                 QStringList{"P1|S1衬衫|B1|红|M|-1|10|11|1|-10|-6|0|-10|101"});
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("-10"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_thgl"));
        // Shop 2's line is refused with a message, and the first return stays in the grid.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"退货没有成功！"});
        rt::triggerEvent(fx.till, QStringLiteral("ue_thgl"));
        // Cancelling adds no line, and the focus goes back to the code field so that the next scan
        // lands there.
        QCOMPARE(fx.till->dw_det->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fx.till->sle_tm));
    }

    void redemption_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("expected"); // name, price, rem, jf; then the balance shown
        QTest::addColumn<QString>("message");
        // Redeeming 40 of 100 turns the line into a gift: its price goes from 20 to 0, its name
        // and remark are marked, its points become -40 and the balance shown falls to 100 - 40 =
        // 60.
        QTest::newRow("within the balance") << "100"
                                            << "40"
                                            << "S1裤子(积分兑换)|0|积分兑换|-40;60"
                                            << "";
        // The limit is inclusive: 100 points out of 100 are accepted and leave 0.
        QTest::newRow("the whole balance") << "100"
                                           << "100"
                                           << "S1裤子(积分兑换)|0|积分兑换|-100;0"
                                           << "";
        // Asking for 150 of 100 must leave everything as it was, the price of 20 and the balance
        // included. The empty third field is the remark.
        QTest::newRow("over the balance") << "100"
                                          << "150"
                                          << "S1裤子|20||0;100"
                                          << "积分不足，不能兑换！";
        // An answer of "0" changes nothing and, unlike the row above, raises no message.
        QTest::newRow("cancelled") << "100"
                                   << "0"
                                   << "S1裤子|20||0;100"
                                   << "";
    }
    void redemption()
    {
        QFETCH(QString, balance);
        QFETCH(QString, points);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        scripts()[QStringLiteral("pos::w_pos_jfdh")].answers << points;
        QVERIFY(fx.openTill());
        fx.till->sle_tm->setText(QStringLiteral("69002"));
        fx.till->sle_tm_enter();
        // The balance is written straight into the field with no card read; the command works from
        // the balance shown there.
        fx.till->st_jf->setText(balance);
        fx.till->dw_det->setRow(1);
        rt::triggerEvent(fx.till, QStringLiteral("ue_jfdh"));
        QCOMPARE(lines(fx.till->dw_det, {"productname", "price", "rem", "jf"}).join(u' ') + u';'
                     + fx.till->st_jf->text(),
                 expected);
        // Holds for the row over the balance too: the window is opened first, with the balance as
        // its parameter, and the points it answers are checked afterwards.
        QCOMPARE(scripts()[QStringLiteral("pos::w_pos_jfdh")].parms, QStringList{balance});
        QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void arrearsHandCodeAndNameApart()
    {
        QVERIFY(fx.openTill());
        // The comma and the trailing blank are there to test the handing over. The code must
        // arrive exactly as shown, while the name is trimmed; "|" parts the two, so a comma inside
        // a code cannot split it.
        fx.till->st_card->setText(QStringLiteral("C,2 "));
        fx.till->sle_name->setText(QStringLiteral(" 乙 "));
        rt::triggerEvent(fx.till, QStringLiteral("ue_qk"));
        QCOMPARE(scripts()[QStringLiteral("w_bill_pay")].parms, QStringList{"C,2 |乙"});
        QCOMPARE(gv_ck, QStringLiteral("门店"));
    }

    void remarkKeptWhenCancelled()
    {
        // The first answer, a null string, stands for a cancelled window; the second is a new
        // remark. They are used up in this order by the two commands below.
        scripts()[QStringLiteral("pos::w_pos_rem")].answers << QString() << QStringLiteral("改过");
        QVERIFY(fx.openTill());
        fx.till->ue_addrow();
        fx.till->dw_det->setItem(1, QStringLiteral("rem"), QStringLiteral("原来"));
        fx.till->dw_det->setRow(1);
        rt::triggerEvent(fx.till, QStringLiteral("ue_xgbz"));
        QCOMPARE(fx.till->dw_det->getItemString(1, QStringLiteral("rem")), QStringLiteral("原来"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_xgbz"));
        QCOMPARE(fx.till->dw_det->getItemString(1, QStringLiteral("rem")), QStringLiteral("改过"));
        // Both openings were handed the old remark, which also shows that the cancelled one had
        // not changed the line.
        QCOMPARE(scripts()[QStringLiteral("pos::w_pos_rem")].parms, (QStringList{"原来", "原来"}));
    }

    // The settings command reloads the line formats after the settings
    // window; the refresh takes a salesman added since the opening.
    void settingsAndRefresh()
    {
        // Opened before the rows are inserted, so the new format and the new salesman can only
        // come from the commands and not from the opening.
        QVERIFY(fx.openTill());
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Col (IID, RegID, ColName, TableFlag, ShowFormat, SortID) VALUES "
                    "(9001, '', 'Amount', '2', '0.00', 1)"));
        QVERIFY(run(db(),
                    "INSERT INTO T_SaleMan (IID, RegID, Code, Name, Ck) VALUES (190, '1', '09', '新来', '门店'), "
                    "(290, '2', '09', '别店', '门店')"));
        QCOMPARE(db().commit(), 0);
        rt::triggerEvent(fx.till, QStringLiteral("ue_Set"));
        QCOMPARE(scripts()[QStringLiteral("w_bill_set")].parms, QStringList{"OUT"});
        // The stored format 0.00 is widened to three sections parted by semicolons: the format
        // itself, the same with a minus sign, and a single blank.
        QCOMPARE(gs_amountformat, QStringLiteral("0.00;-0.00; "));
        // Run twice because the list has to be rebuilt, not added to: a refresh that only appended
        // would show names twice on the second pass. 别店 has the same code and store name as 新来 but
        // belongs to shop 2, so it must not appear.
        for (int twice = 0; twice < 2; ++twice) {
            rt::triggerEvent(fx.till, QStringLiteral("ue_Refresh"));
            QStringList items;
            for (int i = 1; i <= fx.till->ddlb_ywy->totalItems(); ++i)
                items << fx.till->ddlb_ywy->text(i);
            QCOMPARE(items, (QStringList{"", "S1张", "甲", "丙", "新来"}));
        }
    }

    void exitAsks()
    {
        QVERIFY(fx.openTill());
        fx.till->sle_tm->setText(QStringLiteral("69002"));
        fx.till->sle_tm_enter();
        // Answer 2 to the exit question keeps the till open; answer 1, given next, closes it.
        fx.dialogs->messages().answer(2);
        rt::triggerEvent(fx.till, QStringLiteral("ue_exit"));
        QVERIFY(fx.till->isLive());
        fx.dialogs->messages().answer(1);
        rt::triggerEvent(fx.till, QStringLiteral("ue_exit"));
        // Lets queued events run before the till is checked, so that a close finished through the
        // event loop counts as done.
        QApplication::processEvents();
        QVERIFY(!fx.till->isLive());
        // Opened again on the same fixture, without a new setUp: the line scanned before the exit
        // must be back, so leaving the till does not lose an unfinished sale.
        QVERIFY(fx.openTill());
        QCOMPARE(fx.till->dw_det->rowCount(), 1);
    }
};

QTEST_MAIN(TestTillModules)
#include "test_till_modules.moc"
