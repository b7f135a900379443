/*
 * Drives the till's dialogs for member, quantity, line price, bill discount and returns through
 * their controls, with a Till object set up first and filled by SQL where a test needs records.
 * Most tests pass the dialog and a step function to runModal(), which gives back the answer text.
 * The same answer is then checked through result() or the message object, and till.shown() lists
 * the messages put up meanwhile. Both are read after the dialog has ended, because that is when
 * the answer exists.
 */
#include "business/till/dialog_parts.h"
#include "business/till/till_records.h"
#include "business/till/w_pos_sk.h"
#include "business/till/w_pos_sl.h"
#include "business/till/w_pos_th.h"
#include "business/till/w_pos_zdzk.h"
#include "business/till/w_pos_zk.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/till/tilldlg_fixture.h"
#include "tests/support/program_folder.h"

using mdtest::runModal;

namespace {

// Falls back to an empty result when no dialog has left one, so the tests can read fields without
// a null check. The fallback is static because a reference to it is returned. Tests with a local
// variable called result must write ::result().
const bizcore::DialogResult& result()
{
    static const bizcore::DialogResult none;
    const auto* r = bizcore::lastDialogResult();
    return r ? *r : none;
}

// Sold lines of product P1: one partly returned, one voided, one with no
// returned quantity recorded, one return line; and a line of another name.
const char* kSold = "INSERT INTO T_BillDetail (IID, BillNO, NDate, ProductID, ProductName, Ph, TM, Amount, BackAmount, "
                    "Price, BillMoney, IsCancel) VALUES "
                    "(1, 'XS1', '2026-03-01 10:00:00', 'P1', '苹果', '', '690001', 3, 1, 5, 15, 0), "
                    "(2, 'XS1', '2026-03-01 10:00:00', 'P1', '苹果', '', '690001', 4, 0, 5, 20, 1), "
                    "(3, 'XS2', '2026-03-02 10:00:00', 'P1', '苹果', '', '690001', 2, NULL, 5, 10, 0), "
                    "(4, 'XS2', '2026-03-02 10:00:00', 'P1', '苹果', '', '690001', -1, 0, 5, -5, 0), "
                    "(5, 'XS3', '2026-03-03 10:00:00', 'P2', '青苹果汁', 'SN7', '690002', 1, 0, 9, 9, 0)";

QStringList keys(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "iid") + ":" + dw->getItemDecimal(r, "amount").toShortString();
    return out;
}

} // namespace

// Each test creates its own Till, so records added in one test do not reach another. What does
// carry over are the program's global variables, such as the user id and the show flags.
class TestTillDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, and a failure here stops the whole class, since the dialogs
    // are opened by name.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Runs after each test and each table row, also after a failed one, so the next dialog does
    // not start with the session of the last.
    void cleanup() { clienttest::resetSession(nullptr); }

    // The record holds card number, name, level, discount rate, points and balance, separated by
    // commas. Name and level are never set here, which leaves the two empty places after 8001.
    void memberRecord_data()
    {
        QTest::addColumn<QString>("zk");
        QTest::addColumn<QString>("jf");
        QTest::addColumn<QString>("ye");
        QTest::addColumn<QString>("record");
        QTest::newRow("worked example") << "0.85"
                                        << "200"
                                        << "50"
                                        << "8001,,,0.85,200,50.00";
        // The word NULL goes into the SQL without quotes and becomes a real null. A null rate then
        // means no discount (1.0), and null points and balance mean 0.
        QTest::newRow("all null") << "NULL"
                                  << "NULL"
                                  << "NULL"
                                  << "8001,,,1.0,0,0.00";
        QTest::newRow("0.8") << "0.8"
                             << "0"
                             << "0"
                             << "8001,,,0.8,0,0.00";
        // A whole rate keeps one decimal, 1.0, whereas 0.95 keeps its two. The balance has two
        // decimals in each case: 0.5 becomes 0.50.
        QTest::newRow("1") << "1"
                           << "0"
                           << "0.5"
                           << "8001,,,1.0,0,0.50";
        QTest::newRow("0.95") << "0.95"
                              << "0"
                              << "0"
                              << "8001,,,0.95,0,0.00";
        // A rate stored as 9.5 means nine and a half tenths and has to come out as 0.95. Passed on
        // unchanged it would multiply the price instead of reducing it.
        QTest::newRow("kept in tenths") << "9.5"
                                        << "0"
                                        << "0"
                                        << "8001,,,0.95,0,0.00";
    }
    // Types a card number and presses Enter, which both searches and closes the dialog when one
    // member is found.
    void memberRecord()
    {
        QFETCH(QString, zk);
        QFETCH(QString, jf);
        QFETCH(QString, ye);
        QFETCH(QString, record);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(QStringLiteral("INSERT INTO T_Customer (IID, CustID, Zk, Jf, Ye, Tel) VALUES "
                                        "(1, '8001', %1, %2, %3, '139')")
                             .arg(zk, jf, ye)));
        const QString text = runModal<w_pos_sk>("w_pos_sk", rt::Value(), [](w_pos_sk* w) {
            // The blanks around the number must be ignored, or the card 8001 would not be found.
            w->sle_id->setText("  8001 ");
            w->sle_id->onKey(13, 0);
        });
        QCOMPARE(text, record);
        // The answer is handed over twice, as one text and as separate fields, and for a record
        // without commas in its values the two must agree.
        QCOMPARE(result().fields, record.split(','));
        QVERIFY(!result().cancelled);
        QCOMPARE(till.shown(), QStringList());
    }

    // Four reasons to refuse a search. Each puts up one message and leaves the dialog open for
    // another try.
    void memberLookupRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "   " << false << "请输入会员信息后再查询！";
        QTest::newRow("nobody") << "9999" << false << "系统中没有该会员的信息！";
        // Both members in the table carry this name, so the dialog asks for the card number and
        // does not pick one of them.
        QTest::newRow("two of the name") << "同名" << false << "有多个会员符合该信息，请输入会员卡号！";
        // The card exists, but its table is renamed first, so the query itself fails. That must
        // not be reported as a member who is not there.
        QTest::newRow("query fails") << "8001" << true << "数据读取没有成功！";
    }
    void memberLookupRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(bool, broken);
        QFETCH(QString, message);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(
            till.run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, '8001', '同名'), (2, '8002', '同名')"));
        if (broken)
            QVERIFY(till.run("ALTER TABLE T_Customer RENAME TO T_Customer_Away"));
        bool stillOpen = false;
        const QString text = runModal<w_pos_sk>("w_pos_sk", rt::Value(), [&](w_pos_sk* w) {
            w->sle_id->setText(typed);
            w->cb_ok->triggerClicked();
            // Only noted here and checked after the dialog has ended. A failed check inside the
            // step would return at once and skip the Esc that closes the dialog.
            stillOpen = w->isLive();
            w->sle_id->onKey(27, 0); // Esc closes with nothing
        });
        QVERIFY(stillOpen);
        QCOMPARE(text, QString());
        QVERIFY(result().cancelled);
        QCOMPARE(till.shown().size(), 1);
        // Only the beginning is compared, so the message may go on after it, as with details of a
        // failed query.
        QVERIFY2(till.shown().first().startsWith(message), qPrintable(till.shown().first()));
    }

    // Splitting the answer text at its commas would cut this name in two and push the level out of
    // its place. The separate fields are what keeps it whole.
    void commaInANameStaysInItsField()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(
            till.run("INSERT INTO T_Customer (IID, CustID, CustName, CustLevel) VALUES (1, '8004', '赵,六', 'VIP')"));
        runModal<w_pos_sk>("w_pos_sk", rt::Value(), [](w_pos_sk* w) {
            w->sle_id->setText("赵,六");
            w->cb_ok->triggerClicked();
        });
        // Field 1 is the name and field 2 the level; value() gives an empty text if the list is
        // too short, so a missing field fails the comparison without a crash.
        QCOMPARE(result().fields.value(1), QStringLiteral("赵,六"));
        QCOMPARE(result().fields.value(2), QStringLiteral("VIP"));
    }

    // The parameter is the quantity the dialog starts with, and the answer is the quantity
    // confirmed. Fractions are kept: 2.25 comes back as 2.25.
    void quantity_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("typed"); // "" keeps what is shown
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        QTest::newRow("unchanged") << "3"
                                   << "" << true << "3";
        QTest::newRow("five") << "3"
                              << "5" << true << "5";
        QTest::newRow("decimals") << "1.5"
                                  << "2.25" << true << "2.25";
        // Zero is accepted and handed back as "0", which a caller has to keep apart from the empty
        // text of a closed dialog.
        QTest::newRow("zero") << "3"
                              << "0" << true << "0";
        // Closing drops the 5 already typed: the answer is empty and marked as cancelled.
        QTest::newRow("close") << "3"
                               << "5" << false << "";
    }
    // Confirming takes two steps from the keyboard, Enter in the field and then Enter on the
    // button, and the check between them makes sure that the first does not close the dialog.
    void quantity()
    {
        QFETCH(QString, parm);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QString shown;
        const QString text = runModal<w_pos_sl>("w_pos_sl", rt::Value(parm), [&](w_pos_sl* w) {
            shown = w->em_sl->text();
            if (!typed.isEmpty())
                w->em_sl->setText(typed);
            w->em_sl->onKey(13, 0); // first Enter only moves on
            QVERIFY(w->isLive());
            if (ok)
                w->cb_ok->onKey(13, 0);
            else
                w->cb_close->triggerClicked();
        });
        QCOMPARE(shown, parm);
        QCOMPARE(text, result);
        // The local variable called result hides the function of that name, hence the leading
        // colons.
        QCOMPARE(::result().cancelled, !ok);
    }

    // The parameter is cost, list price and rate; the answer is cost, sale price and rate. The
    // sale price shown at the start is 25 x 0.85 = 21.25.
    void linePrice()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        for (const QString& user : {QStringLiteral("u1"), QStringLiteral("admin")}) {
            // Set before the dialog opens, because the user decides whether the cost field is
            // shown.
            gs_userid = user;
            // Starts as true so that the ordinary user's case can pass only if the step really
            // looked at the field.
            bool costShown = true;
            QString sale;
            const QString text = runModal<w_pos_zk>("w_pos_zk", rt::Value("10,25,0.85"), [&](w_pos_zk* w) {
                costShown = !w->em_inprice->isHidden();
                sale = w->em_zhdj->text();
                QCOMPARE(w->st_price->text(), QStringLiteral("25"));
                w->cb_ok->triggerClicked();
            });
            QCOMPARE(costShown, user == "admin");
            QCOMPARE(sale, QStringLiteral("21.25"));
            // The answer is the same for both users: the cost is handed back even when the field
            // for it is hidden.
            QCOMPARE(text, QStringLiteral("10.00,21.25,0.85"));
        }
    }

    // Price and rate determine each other. A rate typed gives list price x rate rounded to cents,
    // and a price typed gives price / list price rounded to two places and kept between 0 and 1.
    void linePriceBothWays_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("input"); // "r:<rate>" leaves the rate field, "p:<price>" is Enter on a price
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("rate");
        // 12.34 x 0.9 = 11.106, which is charged as 11.11.
        QTest::newRow("12.34 x 0.9") << "12.34"
                                     << "r:0.9"
                                     << "11.11"
                                     << "0.9";
        QTest::newRow("8.50 of 10") << "10.00"
                                    << "p:8.50"
                                    << "8.50"
                                    << "0.85";
        // 6.67 / 10 = 0.667 becomes the rate 0.67. The price stays at 6.67 and is not worked out
        // again from the rounded rate, which would give 6.70.
        QTest::newRow("6.67 of 10") << "10.00"
                                    << "p:6.67"
                                    << "6.67"
                                    << "0.67";
        QTest::newRow("the list price") << "10.00"
                                        << "p:10.00"
                                        << "10.00"
                                        << "1";
        // A price above the list price is allowed, but 12 / 10 = 1.2 is no discount, so the rate
        // stops at 1 while the price stays at 12.00.
        QTest::newRow("above the list price") << "10.00"
                                              << "p:12.00"
                                              << "12.00"
                                              << "1";
        QTest::newRow("1 of 3") << "3"
                                << "p:1"
                                << "1.00"
                                << "0.33";
        // With a list price of 0 there is nothing to divide by, so the rate is 1 and the typed
        // price stands.
        QTest::newRow("list price 0") << "0"
                                      << "p:5"
                                      << "5.00"
                                      << "1";
        // A typed rate is limited before it is used: 1.2 counts as 1, so the price is the list
        // price and not 12.00.
        QTest::newRow("rate above 1") << "10"
                                      << "r:1.2"
                                      << "10.00"
                                      << "1";
        // The lower limit: -0.5 counts as 0, which makes the line free instead of giving it a
        // negative price.
        QTest::newRow("negative rate") << "10"
                                       << "r:-0.5"
                                       << "0.00"
                                       << "0";
    }
    // Each row uses one of the two ways in and then confirms with Enter on the button, so the
    // second half of the answer shows what the dialog made of it.
    void linePriceBothWays()
    {
        QFETCH(QString, list);
        QFETCH(QString, input);
        QFETCH(QString, sale);
        QFETCH(QString, rate);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        const QString text = runModal<w_pos_zk>("w_pos_zk", rt::Value("1," + list + ",1"), [&](w_pos_zk* w) {
            if (input.startsWith("r:")) {
                // Typed: a rate the dialog writes itself prices nothing.
                w->em_zk->selectAll();
                // The selection made above lets the new rate replace the one shown; without it the
                // keys would be added to the old text.
                QTest::keyClicks(w->em_zk, input.mid(2));
                w->em_zk_losefocus();
            } else {
                w->em_zhdj->setText(input.mid(2));
                w->em_zhdj->onKey(13, 0);
            }
            w->cb_ok->onKey(13, 0);
        });
        // Drops the first field, the cost, which these rows do not look at.
        QCOMPARE(text.section(',', 1), sale + "," + rate);
    }

    // A price typed and confirmed by mouse takes its own rate with it.
    void linePriceConfirmedByMouse()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        const QString text = runModal<w_pos_zk>("w_pos_zk", rt::Value("1,10,1"), [](w_pos_zk* w) {
            // Sets the price without pressing Enter, so no key has caused the rate to be worked
            // out when the button is clicked. Confirming has to do it: 8 / 10 = 0.8.
            w->em_zhdj->setValue(rt::Value(rt::Decimal(8)));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(text, QStringLiteral("1.00,8.00,0.8"));
    }

    // The parameter is the bill's amount and its rate, and the answer has the same two in the same
    // order, the amount with two decimals and the rate with at least two.
    void wholeBill_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("input"); // "r:<rate>" or "a:<amount after discount>"
        QTest::addColumn<QString>("result");
        QTest::newRow("unchanged") << "100,1"
                                   << ""
                                   << "100.00,1.00";
        QTest::newRow("rate 0.88") << "100,1"
                                   << "r:0.88"
                                   << "88.00,0.88";
        QTest::newRow("90 of 120") << "120,1"
                                   << "a:90"
                                   << "90.00,0.75";
        // 100 / 300 keeps eight decimals here, unlike the two of a single line's rate. With 0.33
        // the bill would come to 99.00 and not to the 100.00 agreed.
        QTest::newRow("100 of 300") << "300,1"
                                    << "a:100"
                                    << "100.00,0.33333333";
        QTest::newRow("the whole amount") << "100,1"
                                          << "a:100"
                                          << "100.00,1.00";
        // The amount typed is kept although it is higher than the bill, and only the rate stops at
        // 1.00.
        QTest::newRow("above it") << "100,1"
                                  << "a:120"
                                  << "120.00,1.00";
        // A bill of 0 offers nothing to divide by, so the rate stays 1.00 and the typed amount is
        // taken as it is.
        QTest::newRow("nothing before") << "0,1"
                                        << "a:5"
                                        << "5.00,1.00";
        QTest::newRow("rate above 1") << "100,1"
                                      << "r:1.2"
                                      << "100.00,1.00";
    }
    // An empty input touches neither field, which checks that confirming at once hands back the
    // starting values.
    void wholeBill()
    {
        QFETCH(QString, parm);
        QFETCH(QString, input);
        QFETCH(QString, result);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        const QString text = runModal<w_pos_zdzk>("w_pos_zdzk", rt::Value(parm), [&](w_pos_zdzk* w) {
            if (input.startsWith("r:")) {
                w->em_zk->setText(input.mid(2));
                w->em_zk->onKey(13, 0);
                // Runs the handler for leaving the field directly, so the rate is taken over
                // without relying on where the focus goes in a test window.
                w->em_zk_losefocus();
            } else if (input.startsWith("a:")) {
                w->em_zhje->setText(input.mid(2));
                w->em_zhje->onKey(13, 0);
            }
            w->cb_ok->onKey(13, 0);
        });
        QCOMPARE(text, result);
        QCOMPARE(::result().fields, result.split(','));
    }

    // The lines are repriced one by one, each rounded to cents: three at
    // 0.99 and half price come to 1.50, not 2.97 x 0.5 = 1.49. The gift
    // stays free, and the till's own lines are not touched.
    void wholeBillShowsWhatTheTillCharges()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        rt::DataWindow sale;
        sale.setDataObject("dw_pos_det");
        for (const char* name : {"面包", "牛奶", "鸡蛋", "毛巾(赠品)"}) {
            const int r = sale.insertRow(0);
            // A gift is recognised by the mark in its name and gets a price of 0 in both columns,
            // so the discount has nothing to reduce.
            const bool gift = QString::fromUtf8(name).contains("赠品");
            sale.setItem(r, "productname", rt::Value(name));
            sale.setItem(r, "amount", rt::Value(rt::Decimal(1)));
            sale.setItem(r, "storeprice", rt::Value(*rt::Decimal::parse(gift ? u"0" : u"0.99")));
            sale.setItem(r, "price", rt::Value(*rt::Decimal::parse(gift ? u"0" : u"0.99")));
        }
        st_parm parm;
        // The amount is the sum of the three paid lines, 3 x 0.99 = 2.97. The grid is passed by
        // address with it, which lets the dialog price line by line; it has to exist until the
        // dialog has closed.
        parm.value01 = "2.97,1";
        parm.dw_value = &sale;
        QString shown;
        // Has to be arranged before the dialog opens, because the call that opens it returns only
        // after it has closed.
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_pos_zdzk>("w_pos_zdzk");
            QVERIFY(w);
            w->em_zk->setText("0.5");
            w->em_zk->onKey(13, 0);
            w->em_zk_losefocus();
            shown = w->em_zhje->text();
            w->cb_ok->onKey(13, 0);
        });
        rt::openWithObject("w_pos_zdzk", parm);
        QCOMPARE(shown, QStringLiteral("1.50"));
        // Half of 0.99 is 0.495, rounded to 0.50 for each line, and three of them make the 1.50
        // that is both shown and handed back.
        QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("1.50,0.50"));
        QCOMPARE(sale.getItemDecimal(1, "price").toShortString(), QStringLiteral("0.99"));
    }

    void returnsSearch_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("by code") << 1 << "P1" << QStringList{"1:2", "3:2"};
        QTest::newRow("by name fragment") << 1 << "苹果" << QStringList{"1:2", "3:2", "5:1"};
        QTest::newRow("by serial") << 1 << "SN7" << QStringList{"5:1"};
        QTest::newRow("by barcode") << 1 << "690002" << QStringList{"5:1"};
        // The quote must reach the query as part of the value. The row expects no lines, and the
        // test expects no message, so a broken query would be noticed.
        QTest::newRow("a quote is text") << 1 << "P1'" << QStringList{};
        // Searching by sales number also lists the return line with its negative quantity, which
        // the search by product leaves out.
        QTest::newRow("by sales number") << 2 << "XS2" << QStringList{"3:2", "4:-1"};
        QTest::newRow("no voided line") << 2 << "XS1" << QStringList{"1:2"};
    }
    // Searches and looks at the grid without choosing a line, so the dialog must end as cancelled
    // and hand back no key.
    void returnsSearch()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kSold));
        runModal<w_pos_th>("w_pos_th", rt::Value("退货管理"), [&](w_pos_th* w) {
            if (tab == 2)
                w->tab_1->selectTab(2);
            w->sle_value->setText(typed);
            w->cb_find->triggerClicked();
            QCOMPARE(keys(w->dw_th), found);
        });
        QCOMPARE(till.shown(), QStringList());
        QVERIFY(rt::message().object<st_parm>()->cancelled);
        QCOMPARE(rt::message().object<st_parm>()->value01, QString());
    }

    // Row 0 means that no line is selected by the test. The expected messages are in the order in
    // which they must appear, and the key is the one of the sold line to give back.
    void returnsChecks_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("key"); // "" when nothing is handed back
        // Two messages, one for each button: the search refuses the blank text, and the return
        // then finds no line to work on.
        QTest::newRow("no search text") << " " << 0 << "1"
                                        << QStringList{"请输入查找信息后再查询！", "请选择记录后再退货！"} << "";
        QTest::newRow("no line") << "NOPE" << 0 << "1" << QStringList{"请选择记录后再退货！"} << "";
        // A quantity of 0.5 is refused with the same message as text that is no number, although
        // 1.5 is accepted further down.
        QTest::newRow("half") << "P1" << 1 << "0.5" << QStringList{"请输入退货数量后再退货！"} << "";
        QTest::newRow("not a number") << "P1" << 1 << "x" << QStringList{"请输入退货数量后再退货！"} << "";
        QTest::newRow("more than is left") << "P1" << 1 << "3" << QStringList{"退货数量不能大于销售数量！"} << "";
        QTest::newRow("none recorded returned")
            << "P1" << 2 << "2.5" << QStringList{"退货数量不能大于销售数量！"} << "";
        // The limit itself is allowed: 2 of the 2 that are left.
        QTest::newRow("all that is left") << "P1" << 1 << "2" << QStringList{} << "1";
        QTest::newRow("one and a half") << "P1" << 2 << "1.5" << QStringList{} << "3";
    }
    // Runs search, choice of a line, quantity and return in the order a cashier would, and then
    // checks both the messages and the answer.
    void returnsChecks()
    {
        QFETCH(QString, search);
        QFETCH(int, row);
        QFETCH(QString, qty);
        QFETCH(QStringList, messages);
        QFETCH(QString, key);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kSold));
        QString start;
        runModal<w_pos_th>("w_pos_th", rt::Value("退货管理"), [&](w_pos_th* w) {
            start = w->sle_amount->text();
            w->sle_value->setText(search);
            w->cb_find->triggerClicked();
            if (row > 0)
                w->dw_th->setRow(row);
            w->sle_amount->setText(qty);
            w->cb_th->triggerClicked();
        });
        QCOMPARE(start, QStringLiteral("1"));
        QCOMPARE(till.shown(), messages);
        const st_parm* answer = rt::message().object<st_parm>();
        QVERIFY(answer);
        QCOMPARE(answer->value01, key);
        // The quantity is handed back as it was typed, and only together with a key. A refused
        // return leaves both empty and counts as cancelled.
        QCOMPARE(answer->value02, key.isEmpty() ? QString() : qty);
        QCOMPARE(answer->cancelled, key.isEmpty());
    }

    // Columns the till's show flags hide leave no empty heading: the next
    // shown column stands against the last shown one, on either tab.
    void returnsGridWithoutGaps_data()
    {
        QTest::addColumn<int>("showPh");
        QTest::addColumn<int>("showSize");
        QTest::addColumn<int>("tab");
        QTest::newRow("batch, colour and size hidden") << 0 << 0 << 1;
        QTest::newRow("batch shown") << 1 << 0 << 1;
        QTest::newRow("by sale number, all hidden") << 0 << 0 << 2;
    }
    void returnsGridWithoutGaps()
    {
        QFETCH(int, showPh);
        QFETCH(int, showSize);
        QFETCH(int, tab);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        // The flags are global and outlive the dialog, so their old values are kept here and put
        // back at the end. They are changed before the dialog opens, as it arranges its columns by
        // them.
        const qint16 was[3] = {gv_showph, gv_showsize, gv_showgg};
        gv_showph = showPh;
        gv_showsize = showSize;
        gv_showgg = 1;
        QStringList gaps;
        runModal<w_pos_th>("w_pos_th", rt::Value("退货管理"), [&](w_pos_th* w) {
            if (tab == 2)
                w->tab_1_selectionchanged(2);
            rt::DataStore& ds = w->dw_th->dataStore();
            // describe() answers with text that may stand in quotes, which have to go before it
            // can be read as a number.
            auto number = [&](const QString& path) { return ds.describe(path).remove(u'"').toInt(); };
            // A negative value means that no shown column has been met yet, so the first one is
            // not compared with anything.
            int right = -1;
            for (const char* c : {"productid", "productname", "gg", "ph", "ys", "size", "amount", "price"}) {
                const QString col = QString::fromLatin1(c);
                // Hidden columns are skipped without moving the right edge, so the next shown
                // column is measured against the last shown one.
                if (ds.describe(col + QStringLiteral(".visible")).remove(u'"') != QStringLiteral("1"))
                    continue;
                const int x = number(col + QStringLiteral("_t.x"));
                // The rule is a distance of 9 between headings: one at 10 with a width of 100 ends
                // at 110, so the next must start at 119. Differences are collected, so that one
                // run reports each of them.
                if (right >= 0 && x != right + 9)
                    gaps << QStringLiteral("%1 at %2, not %3").arg(col).arg(x).arg(right + 9);
                right = x + number(col + QStringLiteral("_t.width"));
            }
            if (showPh == 0 && tab == 1)
                w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_th_hidden_columns_closed_up.png")));
            rt::close(w);
        });
        // Done before the final check, because a failed check leaves the function and the flags
        // would stay changed for the tests that follow.
        gv_showph = was[0];
        gv_showsize = was[1];
        gv_showgg = was[2];
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(u"; ")));
    }
};

QTEST_MAIN(TestTillDialogs)
#include "test_till_dialogs.moc"
