// The intake form on shop 1: its lists, the Enter chain, an intake typed by
// keyboard and saved, the advance answered by the receipt window first, and
// refusals that store nothing.

#include "business/accounts/w_bill_pay.h"
#include "business/masterdata/w_cust_select.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/maskededit.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/program_folder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>

using namespace postest;
using pos::w_bill_wx_reg;

namespace {

// Opens the intake modally and runs script in it; a window the script
// leaves open is closed.
void intake(const std::function<void(w_bill_wx_reg*)>& script)
{
    // The script is handed over before the window opens, because openWithParm comes back only when
    // the intake has closed. For the same reason a script may capture the caller's locals by
    // reference, and the caller reads them after intake returns.
    clienttest::whenModal([script] {
        auto* w = clienttest::openWindow<w_bill_wx_reg>(QStringLiteral("w_bill_wx_reg"));
        // A failed QVERIFY in here leaves this lambda and not the test that called intake; the
        // test goes on to its own checks.
        QVERIFY(w);
        script(w);
        // A script that saved or pressed 关闭 has already closed the window, so it is closed here
        // only while it is still live.
        if (w->isLive())
            rt::close(w);
    });
    rt::openWithParm(QStringLiteral("w_bill_wx_reg"), rt::Value(QString()));
}

// Types text into w key by key, as a keyboard with an input method sends it.
void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event's text: a Chinese character has no key of its
        // own, so the field must take it from the text.
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers to w whether or not it has the focus. Text landing in a field
        // therefore proves nothing about the focus, which typedByKeyboard checks for itself.
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &up);
    }
    // Runs what the keystrokes posted, so the caller reads a settled field.
    QCoreApplication::processEvents();
}

// Sends one key to w, Enter unless told otherwise, and lets posted events run, so that a focus
// change has taken place when the caller asks for the focus widget.
void press(QWidget* w, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(w, key, mods);
    QCoreApplication::processEvents();
}

// The stored orders by number, with columns joined by a bar. From CustName to Rem3 the columns
// follow the order in which typedByKeyboard walks the fields, leaving out the date. A bar inside a
// value is not escaped.
QString orders()
{
    return rows(db(), "SELECT RegID, BillNO, CustName, LinkMan, Tel, Ck, Address, Rem1, OrderNO, Rem8, Config, "
                      "Rem5, Rem12, Rem7, Rem9, Rem6, Rem3, Rem, YfMoney FROM T_Bill_Wx ORDER BY BillNO");
}

} // namespace

// Each test, and each data row of a test, runs between its own init and cleanup. That is why the
// first order is numbered 2026120001 in every case that checks the number. Values are copied out
// inside the script and compared after intake returns, where a failed comparison ends the test
// itself.
class TestRepairIntake : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(postest::loadRepairLibraries());
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // A second store, and payment ways stored out of their code order.
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                    "('0099x2', '1', '0099', '仓库', '0002', ' 维修部 '), "
                    "('0002x2', '1', '0002', '支付方式', '0002', '微信'), "
                    "('0002x3', '1', '0002', '支付方式', '0003', '刷卡'), "
                    "('0002x1', '1', '0002', '支付方式', '0001', '现金')"));
        // The added rows are committed before the session opens, so no later rollback can take
        // them away from the form's lists.
        QCOMPARE(db().commit(), 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        // Expected values rest on this day: the date box shows 2026-12-03, and the number
        // 2026120001 starts with its year and month, 202612.
        rt::setFixedClock(QDateTime(QDate(2026, 12, 3), QTime(10, 20, 30)));
    }
    // Runs after a failed test as well, so the fixed clock and the session do not leak into the
    // next one.
    void cleanup()
    {
        rt::setFixedClock(QDateTime());
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    void opening()
    {
        QStringList stores, ways;
        QString shownStore, shownWay, date;
        QWidget* focus = nullptr;
        w_bill_wx_reg* seen = nullptr;
        intake([&](w_bill_wx_reg* w) {
            seen = w;
            // Items of these lists count from 1, so the loop includes totalItems itself.
            for (int i = 1; i <= w->ddlb_ck->totalItems(); ++i)
                stores << w->ddlb_ck->text(i);
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                ways << w->ddlb_paytype->text(i);
            shownStore = w->ddlb_ck->text();
            shownWay = w->ddlb_paytype->text();
            date = w->dp_date->value().toDate().toString(Qt::ISODate);
            // The focus is read after the pending events, since the form may still be settling
            // when the script starts.
            QCoreApplication::processEvents();
            focus = QApplication::focusWidget();
            // The pointer is kept only if it is the customer name field. After the window has
            // closed it is merely tested against null and never followed, and the same holds for
            // seen.
            if (focus != w->sle_custname)
                focus = nullptr;
            {
                // The fields are filled for the picture alone, after everything to be checked has
                // been read. Nothing is saved, and intake closes the window.
                w->sle_custname->setText(QStringLiteral("王先生"));
                w->sle_linkman->setText(QStringLiteral("王先生"));
                w->sle_rem1->setText(QStringLiteral("手机 X1"));
                w->mle_rem3->setText(QStringLiteral("屏幕不亮"));
                w->sle_rem2->setText(QStringLiteral("待检测"));
                QCoreApplication::processEvents();
                w->grab().save(tarvo::test::screenPath("w_bill_wx_reg.png"));
            }
        });
        // Stays null if the script never ran, in which case the lists below would be empty for the
        // wrong reason.
        QVERIFY(seen);
        // The second store is stored as ' 维修部 ' with a blank on either side and must be listed
        // without them.
        QCOMPARE(stores, (QStringList{"S1门店", "维修部"}));
        QCOMPARE(shownStore, QStringLiteral("S1门店"));
        // Inserted as 微信 (0002), 刷卡 (0003), 现金 (0001), the ways must come out by code, and the
        // first of them is the one shown.
        QCOMPARE(ways, (QStringList{"现金", "微信", "刷卡"}));
        QCOMPARE(shownWay, QStringLiteral("现金"));
        QCOMPARE(date, QStringLiteral("2026-12-03"));
        QVERIFY(focus);
    }

    // Typed from the keyboard alone: Enter walks the form, 保存 stores the
    // order, and the form closes.
    void typedByKeyboard()
    {
        bool closed = false;
        QStringList path;
        intake([&](w_bill_wx_reg* w) {
            // Fields in the order Enter must visit them, with the text for each; an empty text
            // means the field is passed with Enter alone. The quote, percent sign, bar and outer
            // blanks are there to show that the save stores them as typed.
            const QList<std::pair<QWidget*, QString>> typed{
                {w->sle_custname, "李'四"}, {w->sle_linkman, "李送"},    {w->sle_tel, "13911112222"},
                {w->ddlb_ck, ""},           {w->sle_address, " 南路 "},  {w->sle_rem1, "型号%"},
                {w->sle_orderno, "SN|1"},   {w->sle_rem8, "2025年"},     {w->sle_config, "8G"},
                {w->sle_rem5, "黑"},        {w->dp_date, ""},            {w->sle_rem12, "旧机"},
                {w->sle_rem7, "充电器"},    {w->sle_rem9, "保内"},       {w->sle_rem6, "划痕"},
                {w->mle_rem3, "不开机"},
            };
            w->sle_custname->setFocus();
            QCoreApplication::processEvents();
            for (const auto& [field, text] : typed) {
                // Only a wrong stop is recorded, so a correct walk adds nothing and path ends up
                // with just the three names taken below.
                if (QApplication::focusWidget() != field)
                    path << QStringLiteral("lost at ") + field->objectName();
                if (!text.isEmpty())
                    type(field, text);
                press(field);
            }
            // The focus after Enter in mle_rem3. Though that field has several lines, Enter must
            // move on, and the stored Rem3 has no line break.
            path << QApplication::focusWidget()->objectName();
            // The advance is passed with Enter and left untouched, so the order is stored with
            // YfMoney 0 and no receipt window has to be answered.
            press(w->sle_yfmoney);
            path << QApplication::focusWidget()->objectName();
            press(w->ddlb_paytype);
            type(w->mle_rem, QStringLiteral("急"));
            press(w->mle_rem);
            path << QApplication::focusWidget()->objectName();
            w->cb_ok->click();
            QCoreApplication::processEvents();
            // Must be read inside the script: intake closes a window that is still open, so
            // afterwards it would look closed in any case.
            closed = !w->isLive();
        });
        QCOMPARE(path, (QStringList{"sle_yfmoney", "ddlb_paytype", "cb_ok"}));
        QVERIFY(closed);
        // The value SN|1 brings a bar of its own, so this string has one bar more than the columns
        // need. The address keeps its outer blanks.
        QCOMPARE(orders(), QStringLiteral("1|2026120001|李'四|李送|13911112222|S1门店| 南路 |型号%|SN|1|2025年|8G|黑|旧机|"
                                          "充电器|保内|划痕|不开机|急|0"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // On the chain's server a name stops at its column's 50 characters as
    // it is typed (the server refuses more at the save); a shop's file
    // keeps what is typed.
    void aNameStopsAtItsColumn()
    {
        const QString typed = QString(60, QChar(u'名'));
        QString kept;
        intake([&](w_bill_wx_reg* w) {
            w->sle_custname->setFocus();
            QCoreApplication::processEvents();
            type(w->sle_custname, typed);
            // Read straight from the field, with no save in between: of the 60 characters typed,
            // 50 remain on the server and all 60 elsewhere.
            kept = w->sle_custname->text();
        });
        QCOMPARE(kept, tarvo::test::onServer() ? typed.left(50) : typed);
    }

    // An advance opens the receipt window before anything is written; the
    // order takes what it answered, with its payment row; a cancel takes none.
    void advance_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("yfMoney");
        // BillNO|CustID|PayMoney. The payment's number is the order's with WX in front, and CustID
        // holds the telephone typed in the form. An empty string means no payment row.
        QTest::addColumn<QString>("payments");
        QTest::newRow("answered 30") << true << "30" << "WX2026120001|13911112222|30";
        // The 0 is the YfMoney of an order that is stored all the same; a cancelled receipt drops
        // the advance and not the order.
        QTest::newRow("cancelled") << false << "0" << "";
    }
    void advance()
    {
        QFETCH(bool, confirm);
        // A starting value no count can give, so a receipt window that never opened is not
        // mistaken for a count of 0.
        QString ordersWhilePaying = QStringLiteral("unseen");
        intake([&](w_bill_wx_reg* w) {
            w->sle_custname->setText(QStringLiteral("李四"));
            w->sle_tel->setText(QStringLiteral("13911112222"));
            w->sle_yfmoney->setText(QStringLiteral("50"));
            // Set up before 保存 is clicked, because the click does not return until the receipt
            // window has closed.
            clienttest::whenModal([&] {
                auto* pay = clienttest::openWindow<w_bill_pay>(QStringLiteral("w_bill_pay"));
                QVERIFY(pay);
                ordersWhilePaying = rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx");
                if (!confirm) {
                    // The return leaves just this inner script; the click on 保存 then carries on
                    // and stores the order.
                    rt::close(pay);
                    return;
                }
                // 30 against the 50 typed in the intake: the order must take the answered amount,
                // and equal figures could not tell the two apart.
                pay->em_paymoney->setValue(rt::Value(*rt::Decimal::parse(QStringLiteral("30"))));
                pay->ddlb_ywy->setText(QStringLiteral("S1张"));
                // The answer is laid ready before the click, since the message comes up while the
                // click is still running.
                fx.dialogs->messages().answer(1);
                pay->cb_ok->click();
            });
            w->cb_ok->click();
        });
        QCOMPARE(ordersWhilePaying, QStringLiteral("0"));
        QTEST(rows(db(), "SELECT YfMoney FROM T_Bill_Wx"), "yfMoney");
        QTEST(rows(db(), "SELECT BillNO, CustID, PayMoney FROM T_BillOutPay WHERE RegID = '1' AND BillNO LIKE 'WX%'"),
              "payments");
    }

    // The advance as the receipt window took it: the form starts with the
    // amount typed, the handler and the way's column go into the payment
    // row, and the cashier's drawer and takings count it as a sale's.
    void advanceIntoTheDrawer_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("payment"); // SalesmanName|PayTypeName|Xj|PayXj|Yhk|Qtzffs|Qtzfje|PayFlag|RcdMan|Ck
        QTest::addColumn<QString>("cash");    // the drawer's cash of sales
        // The drawer holds 30 without the advance. Paid in cash, the advance makes it 30 + 40 =
        // 70; by the other two ways it stays at 30.
        QTest::newRow("现金") << "现金"
                              << "S1张|现金|40|40|0||0|0|收银员|S1门店"
                              << "70";
        QTest::newRow("刷卡") << "刷卡"
                              << "S1张|刷卡|0|0|40||0|0|收银员|S1门店"
                              << "30";
        // A way without a column of its own: its name goes into Qtzffs and the amount into Qtzfje,
        // while the cash and card columns stay 0.
        QTest::newRow("another way") << "微信"
                                     << "S1张|微信|0|0|0|微信|40|0|收银员|S1门店"
                                     << "30";
    }
    void advanceIntoTheDrawer()
    {
        QFETCH(QString, way);
        QString startedWith;
        intake([&](w_bill_wx_reg* w) {
            w->sle_custname->setText(QStringLiteral("李四"));
            w->sle_tel->setText(QStringLiteral("13911112222"));
            w->sle_yfmoney->setText(QStringLiteral("40"));
            clienttest::whenModal([&] {
                auto* pay = clienttest::openWindow<w_bill_pay>(QStringLiteral("w_bill_pay"));
                QVERIFY(pay);
                // Taken before anything is changed in the receipt window. Normalizing drops
                // trailing zeros, so the comparison does not depend on the number of decimals.
                startedWith = pay->em_paymoney->decimal().normalized().toString();
                // Here the way is chosen in the receipt window itself; receiptTakesTheIntakesWay
                // covers a choice made in the intake.
                pay->ddlb_paytype->selectItem(way);
                pay->ddlb_ywy->setText(QStringLiteral("S1张"));
                fx.dialogs->messages().answer(1);
                pay->cb_ok->click();
                // If the window refuses the confirmation, closing it lets the click on 保存 return,
                // so the test fails on its checks instead of hanging.
                if (pay->isLive())
                    rt::close(pay);
            });
            w->cb_ok->click();
        });
        QCOMPARE(startedWith, QStringLiteral("40"));
        QTEST(rows(db(),
                   "SELECT SalesmanName, PayTypeName, Xj, PayXj, Yhk, Qtzffs, Qtzfje, PayFlag, RcdMan, Ck "
                   "FROM T_BillOutPay WHERE RegID = '1' AND BillNO = 'WX2026120001'"),
              "payment");
        const pos::Drawer drawer = pos::ShopDataService().drawer(QStringLiteral("收银员"));
        QVERIFY(drawer.ok);
        QTEST(drawer.cash.normalized().toString(), "cash");
        // Listed once among the open takings, beside the fixture's sale.
        const pos::Rows takings = pos::ShopDataService().openTakings(QStringLiteral("收银员"));
        QStringList listed;
        for (int r = 1; r <= takings.count(); ++r)
            listed << takings.value(r, QStringLiteral("BillNO")).toString();
        QCOMPARE(listed, (QStringList{"202612010001", "WX2026120001"}));
    }

    // The receipt window opens on the way the intake chose, whatever the
    // sorted list holds first, and stores what it confirms in that way's
    // column.
    void receiptTakesTheIntakesWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("payment"); // the way shown|PayTypeName|Xj|Yhk|Qtzfje
        QTest::newRow("现金") << "现金"
                              << "现金|现金|30|0|0";
        QTest::newRow("刷卡") << "刷卡"
                              << "刷卡|刷卡|0|30|0";
        QTest::newRow("微信") << "微信"
                              << "微信|微信|0|0|30";
    }
    void receiptTakesTheIntakesWay()
    {
        QFETCH(QString, way);
        QString shown;
        intake([&](w_bill_wx_reg* w) {
            w->sle_custname->setText(QStringLiteral("李四"));
            w->sle_tel->setText(QStringLiteral("13911112222"));
            w->sle_yfmoney->setText(QStringLiteral("30"));
            // The one place where the way is chosen. The receipt window's list is left alone, so
            // what it shows and stores must come from here.
            w->ddlb_paytype->selectItem(way);
            clienttest::whenModal([&] {
                auto* pay = clienttest::openWindow<w_bill_pay>(QStringLiteral("w_bill_pay"));
                QVERIFY(pay);
                // An item is the name, 100 blanks and the code. The first 20 characters end before
                // the code, and trimming leaves the bare name, such as 刷卡.
                shown = pay->ddlb_paytype->text().left(20).trimmed();
                pay->ddlb_ywy->setText(QStringLiteral("S1张"));
                fx.dialogs->messages().answer(1);
                pay->cb_ok->click();
                if (pay->isLive())
                    rt::close(pay);
            });
            w->cb_ok->click();
        });
        // The way shown is put in front of the stored row, so 刷卡 with 30 reads 刷卡|刷卡|0|30|0.
        QTEST(shown + u'|'
                  + rows(db(),
                         "SELECT PayTypeName, Xj, Yhk, Qtzfje FROM T_BillOutPay WHERE RegID = '1' AND "
                         "BillNO = 'WX2026120001'"),
              "payment");
    }

    // The receipt window's list of ways drops as wide as its box and inside
    // the screen, however long its items (a way's code stands 100 blanks
    // behind its name).
    void payWaysOnScreen()
    {
        QRect popup, screen;
        int boxWidth = 0;
        intake([&](w_bill_wx_reg* w) {
            w->sle_custname->setText(QStringLiteral("李四"));
            // An amount is needed for the receipt window to open at all; its value plays no part
            // here.
            w->sle_yfmoney->setText(QStringLiteral("40"));
            clienttest::whenModal([&] {
                auto* pay = clienttest::openWindow<w_bill_pay>(QStringLiteral("w_bill_pay"));
                QVERIFY(pay);
                QCoreApplication::processEvents();
                pay->ddlb_paytype->showPopup();
                QCoreApplication::processEvents();
                // The list drops in a top-level window of its own, whose frame is in screen
                // coordinates and can be compared with the screen's area.
                QWidget* list = pay->ddlb_paytype->view()->window();
                // A list that did not drop leaves an empty rectangle, which is caught before width
                // and position are compared.
                popup = list->isVisible() ? list->frameGeometry() : QRect();
                boxWidth = pay->ddlb_paytype->width();
                screen = pay->ddlb_paytype->screen()->availableGeometry();
                pay->ddlb_paytype->hidePopup();
                rt::close(pay);
            });
            w->cb_ok->click();
        });
        QVERIFY(!popup.isEmpty());
        QCOMPARE(popup.width(), boxWidth);
        QVERIFY2(screen.contains(popup),
                 qPrintable(QStringLiteral("popup %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(popup.x())
                                .arg(popup.y())
                                .arg(popup.width())
                                .arg(popup.height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    // A refused save says why, keeps the form open and its fields, and
    // stores nothing.
    void refused()
    {
        bool open = false;
        QString number;
        // Set before the form opens, so that the empty value checked at the end is the form's
        // doing and not the starting state.
        gs_ywy = QStringLiteral("S1张");
        intake([&](w_bill_wx_reg* w) {
            // Three blanks must count as no name.
            w->sle_custname->setText(QStringLiteral("   "));
            w->sle_rem1->setText(QStringLiteral("型号"));
            w->cb_ok->click();
            open = w->isLive();
            // A refusal shows no order number, just as it writes no order.
            number = w->sle_billno->text();
        });
        QVERIFY(open);
        QCOMPARE(number, QString());
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"客户名称不能为空！"});
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
        // The intake has no salesman: the default one is none from now on.
        QCOMPARE(gs_ywy, QString());
    }

    // The customer link: the picker's choice fills the five fields from the
    // shop's customer of exactly that code; a cancel keeps what was typed.
    void customerLink()
    {
        QStringList picked, kept;
        intake([&](w_bill_wx_reg* w) {
            // Typed by hand so as to be overwritten: the customer picked has no address, and the
            // field must end up empty rather than keep this text.
            w->sle_address->setText(QStringLiteral("手写的"));
            clienttest::whenModal([] {
                auto* p = clienttest::openWindow<w_cust_select>(QStringLiteral("w_cust_select"));
                QVERIFY(p);
                p->dw_select_ue_key(49, 0); // row 1
            });
            w->custname_t->onClicked();
            picked = QStringList{w->sle_cust->text(), w->sle_custname->text(), w->sle_address->text(),
                                 w->sle_tel->text(), w->sle_linkman->text()};
            // Changed after the link was made, so a cancel that filled the fields again would
            // bring back S1会员. The code C1 from the first choice stays as well.
            w->sle_custname->setText(QStringLiteral("改过"));
            clienttest::whenModal([] {
                auto* p = clienttest::openWindow<w_cust_select>(QStringLiteral("w_cust_select"));
                QVERIFY(p);
                rt::close(p);
            });
            w->custname_t->onClicked();
            kept = QStringList{w->sle_cust->text(), w->sle_custname->text()};
        });
        QCOMPARE(picked, (QStringList{"C1", "S1会员", "", "13800000000", ""}));
        QCOMPARE(kept, (QStringList{"C1", "改过"}));
    }

    // 关闭 drops what was typed, without a question.
    void closeStoresNothing()
    {
        intake([&](w_bill_wx_reg* w) {
            w->sle_custname->setText(QStringLiteral("李四"));
            // The button closes the window itself, so intake finds it no longer live and leaves it
            // alone.
            w->cb_close->click();
        });
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

private:
    // Shared by all tests, but set up anew in init and torn down in cleanup. Scripts reach the
    // message answers and the texts shown through its dialogs.
    Fixture fx;
};

QTEST_MAIN(TestRepairIntake)
#include "test_repair_intake.moc"
