// The checkout window driven by its keys: what it shows at opening, the
// remainders its fields offer, the Enter path, the rounding-off, F5 storing
// the sale once (a refusal or a failed step keeping the window as it was),
// Esc storing nothing; as a second connection sees the shop.

#include "business/till/till_settings.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/service/shop_session.h"
#include "runtime/ui/dwpreview.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"

#include <QTemporaryDir>

#include "runtime/app/message.h"
#include "runtime/core/profile.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include <atomic>
#include <csignal>
#include <thread>

using namespace postest;
using rt::Decimal;
using tarvo::test::inModal;

// Each test prepares the database or the folder, drives the modal window inside checkout(), and
// then compares what was stored through fx.other(), a second connection that sees only what the
// till has committed.
class TestCheckoutWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
        // The sale's lines live here. shirts() puts only a raw pointer to this grid into the sale,
        // so it has to outlive the checkout window.
        grid = std::make_unique<rt::DataWindow>();
        grid->setDataObject(QStringLiteral("dw_pos_det"));
        // No receipt unless a test asks for one.
        QVERIFY(fx.folder->writeFile("System.ini", "[Print]\r\nIsPrintBill=0\r\n"));
    }
    void cleanup()
    {
        // The grid and the clock go before the fixture, in the reverse of the order init() made
        // them.
        grid.reset();
        clock.reset();
        fx.tearDown();
    }

    void opening_data();
    void opening();
    void waysOfPaying();
    void remainders_data();
    void remainders();
    void change_data();
    void change();
    void enterPathAndRoundingOff();
    void f5StoresTheSaleOnce();
    void refusedOrFailedKeepsTheWindow();
    void escStoresNothing();
    void receiptAfterTheSave();
    void refundAsked_data();
    void backendEndedMidSave();
    void frozenServerOneDeadline();
    void longWaitShowsItAndDropsInput();
    void unreadableOptionFailsTheSale();
    void otherWayStoredAsTyped();
    void refundAsked();
    void everyRoadStoresTheChange_data();
    void everyRoadStoresTheChange();
    void wrongSignsAskedOnce_data();
    void wrongSignsAskedOnce();
    void largeSumsWhole();
    void memberRowStartsAtZero();

private:
    // Opens the window on the sale, runs keys in it; its answer.
    QString checkout(const st_pos& sale, std::function<void(pos::w_pos_pay*)> keys)
    {
        // The window's answer comes back through this global message. Cleared first, an answer
        // left by an earlier window cannot pass for this one's.
        rt::message().clear();
        // The keys passed in must end by closing the window, by Esc, by 取消 or by an F5 that
        // stores, because openWithObject() does not return before that. The answer is "1" for a
        // stored sale and "0" for one left without storing.
        inModal([keys](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(w);
            // Many tests send keys to QApplication::focusWidget(), which is null until a window of
            // the application is active.
            QVERIFY(QTest::qWaitForWindowActive(w));
            keys(w);
        });
        rt::openWithObject(QStringLiteral("w_pos_pay"), std::any(sale));
        return rt::message().stringParm.toString();
    }
    st_pos shirts(const char* total = "20")
    {
        // Two shirts at 10 make 20, but the total is a parameter of its own: a test may pass
        // "98.3" or "597.5" with the same lines. The place name ends in a blank on purpose for
        // f5StoresTheSaleOnce(), which finds it stored without one.
        fillLines(&grid->dataStore(), {{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(2), {}}});
        st_pos s;
        s.ck = QStringLiteral("门店 ");
        s.yyy = QStringLiteral("张");
        s.dw_det = grid.get();
        s.zje = dec(total);
        s.custname = QStringLiteral("普通顾客");
        return s;
    }

    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
    std::unique_ptr<rt::DataWindow> grid;
};

namespace {

// Without an argument the key goes to whichever control has the focus at that moment, so repeated
// calls walk along the Enter path. The pending events are run so that the focus change and the
// amount offered with it are complete before the next key.
void enter(QWidget* w = nullptr)
{
    QTest::keyClick(w ? w : QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

// Entering a field can fill it with an offered remainder. The events run first, then whatever
// stands there is selected, so that the typed text replaces it instead of being added to it.
void typeInto(rt::MaskedEdit* e, const QString& text)
{
    e->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

void TestCheckoutWindow::opening_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("shown"); // st_zje, st_yfje, em_xj, em_ml, st_zl, printing
    using L = QStringList;
    // No System.ini at all counts as printing switched on. The cash field starts with the whole
    // payable, here 123.4 shown as 123.40, and the rounding-off and the change start at 0.00.
    QTest::newRow("no settings") << "123.4" << QByteArray() << L{"123.40", "123.40", "123.40", "0.00", "0.00", "1"};
    QTest::newRow("not printing") << "0" << QByteArray("[Print]\r\nIsPrintBill=0\r\n")
                                  << L{"0.00", "0.00", "0.00", "0.00", "0.00", "0"};
    QTest::newRow("a blank before the 1") << "5" << QByteArray("[Print]\r\nIsPrintBill=yes\r\n")
                                          << L{"5.00", "5.00", "5.00", "0.00", "0.00", "0"};
    QTest::newRow("refund") << "-8.5" << QByteArray("[Print]\r\nIsPrintBill=1\r\n")
                            << L{"-8.50", "-8.50", "-8.50", "0.00", "0.00", "1"};
}

void TestCheckoutWindow::opening()
{
    QFETCH(QString, total);
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, shown);
    const QString file = QDir(gs_path).filePath(QStringLiteral("System.ini"));
    // init() has already written a file with printing off, so it must go before the row without
    // settings can show what the window does when there is none.
    QFile::remove(file);
    if (!ini.isEmpty())
        QVERIFY(fx.folder->writeFile("System.ini", ini));
    QStringList seen;
    QString focus;
    const QString answer = checkout(shirts(qPrintable(total)), [&](pos::w_pos_pay* w) {
        seen << w->st_zje->text() << w->st_yfje->text() << w->em_xj->text() << w->em_ml->text() << w->st_zl->text()
             << (w->cbx_print->checked() ? "1" : "0");
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // The box is turned to the opposite of what was read. An unchanged file would then fail
        // the last comparison: a row that opened with "1" has to leave "0" behind, although Esc
        // stores no sale.
        w->cbx_print->setChecked(!w->cbx_print->checked());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(seen, shown);
    QCOMPARE(focus, QStringLiteral("em_xj"));
    QCOMPARE(answer, QStringLiteral("0"));
    // The choice is kept for the next checkout, stored or not.
    QCOMPARE(rt::profileString(file, "Print", "IsPrintBill", "?"), shown.last() == "1" ? "0" : "1");
}

void TestCheckoutWindow::waysOfPaying()
{
    // The ways with a field of their own stay out, under every name that
    // holds one of theirs; "欠款" once.
    int code = 0;
    // A braced list is evaluated from left to right, so ++code has taken effect before the same
    // row's Code is built: the first way gets IID 00030001 and Code 1. The last name is empty and
    // must not become an entry.
    for (const char* way : {"现金", " 现金券 ", "刷卡", "银联刷卡", "微信", "微信支付", "支付宝", "欠款", "挂账", ""})
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES (?, '1', '0003', "
                    "'支付方式', ?, ?)",
                    {QStringLiteral("0003%1").arg(++code, 4, 10, QChar(u'0')), QString::number(code),
                     QString::fromUtf8(way)}));
    // The same kind of entry under RegID 2, which must stay out of this shop's list.
    QVERIFY(run(db(),
                "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES ('00039999', '2', '0003', "
                "'支付方式', '9', '别家的')"));
    QCOMPARE(db().commit(), 0);
    QString why;
    // The refresh brings the committed rows into the session's dictionary, from which the window
    // builds its list.
    QVERIFY2(pos::ShopSession::refresh(&why), qPrintable(why));
    // Another reader's filter left on the dictionary.
    gds_dict->setFilter(QStringLiteral("dictname = '仓库'"));
    // Once applied, this filter hides every way of paying, since those rows have the dictname
    // 支付方式. The window has to list them all the same.
    gds_dict->filter();
    QStringList items;
    int chosen = 0;
    checkout(shirts(), [&](pos::w_pos_pay* w) {
        // Items of the list are numbered from 1.
        for (int i = 1; i <= w->ddplb_qt->totalItems(); ++i)
            items << w->ddplb_qt->text(i);
        chosen = w->ddplb_qt->selectedIndex();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // 分期付款 is not among the rows inserted above, so the window brings it itself. Of the ten
    // inserted names just 欠款 and 挂账 remain.
    QCOMPARE(items, (QStringList{"分期付款", "欠款", "挂账"}));
    // Nothing is chosen at opening, and -1 stands for that.
    QCOMPARE(chosen, -1);
}

void TestCheckoutWindow::remainders_data()
{
    // The offer is the payable less the sum of the other fields, and the change is the sum of all
    // fields less the payable, not below 0. With 60 in cash against 100, entering em_wx offers
    // 40.00 and the change stays 0.00.
    QTest::addColumn<QString>("payable");
    QTest::addColumn<QStringList>("fields"); // xj yhk yhq wx zfb hyk qtzf before
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("offered"); // the entered field afterwards
    QTest::addColumn<QString>("change");
    using L = QStringList;
    QTest::newRow("Alipay, all open") << "100" << L{"0", "", "", "", "", "", ""} << "em_zfb" << "100.00"
                                      << "0.00";
    QTest::newRow("WeChat, the rest of the cash") << "100" << L{"60", "", "", "", "", "", ""} << "em_wx" << "40.00"
                                                  << "0.00";
    // Others already make 60 + 40 = 100, so nothing is left to offer and the field keeps the "20"
    // it held, in its own spelling. It still counts towards the change: 120 - 100 = 20.00.
    QTest::newRow("nothing open keeps its own")
        << "100" << L{"60", "", "", "40", "20", "", ""} << "em_zfb" << "20"
        << "20.00";
    // Cash over the payable is change: nothing below 0 is offered.
    QTest::newRow("cash over: no negative offer, the excess is change")
        << "80" << L{"100", "", "", "", "", "", ""} << "em_yhk" << ""
        << "20.00";
    // 30 in cash and 30 in the other amount leave 100 - 60 = 40.00.
    QTest::newRow("its own amount plays no part")
        << "100" << L{"30", "", "", "", "", "", "30"} << "em_hyk" << "40.00"
        << "0.00";
    QTest::newRow("other way without a way chosen")
        << "100" << L{"90", "", "", "", "", "", ""} << "em_qtzf" << "10.00"
        << "0.00";
    QTest::newRow("coupon") << "100" << L{"50", "30", "", "", "", "", ""} << "em_yhq" << "20.00"
                            << "0.00";
    // Cash differs from the other fields: it is rewritten on every entry shown here, with 0.00
    // when nothing is left, rather than keeping what it held. Card 60 and member card 40 cover the
    // 100, so its 55 gives way to 0.00.
    QTest::newRow("cash takes the rest even when 0")
        << "100" << L{"55", "60", "", "", "", "40", ""} << "em_xj" << "0.00"
        << "0.00";
    QTest::newRow("cash, the others over: 0") << "100" << L{"55", "60", "", "", "", "50", ""} << "em_xj" << "0.00"
                                              << "10.00";
    // A refund's payable is below 0: nothing above 0 is offered.
    QTest::newRow("refund, all open") << "-20" << L{"0", "", "", "", "", "", ""} << "em_wx" << "-20.00"
                                      << "0.00";
    QTest::newRow("refund, the cash over: no positive offer")
        << "-20" << L{"-25", "", "", "", "", "", ""} << "em_yhk" << ""
        << "0.00";
    // A card of 5 raises what has to be handed back: -20 - 5 = -25.00.
    QTest::newRow("refund, cash after a card of the wrong sign")
        << "-20" << L{"-8", "5", "", "", "", "", ""} << "em_xj" << "-25.00"
        << "0.00";
    // The card already gives back 30 of 20, which would leave +10 for the cash. That has the wrong
    // sign for a refund, so cash becomes 0.00.
    QTest::newRow("refund, cash, the others over: 0") << "-20" << L{"-8", "-30", "", "", "", "", ""} << "em_xj"
                                                      << "0.00" << "0.00";
    // Text that is no number adds nothing to a sum, and here it is replaced by the offer: 100 - 30
    // = 70.00.
    QTest::newRow("letters count 0") << "100" << L{"ab", "30", "", "", "", "", ""} << "em_xj" << "70.00"
                                     << "0.00";
}

void TestCheckoutWindow::remainders()
{
    QFETCH(QString, payable);
    QFETCH(QStringList, fields);
    QFETCH(QString, entered);
    QFETCH(QString, offered);
    QFETCH(QString, change);
    QString got, shownChange, selected;
    checkout(shirts(qPrintable(payable)), [&](pos::w_pos_pay* w) {
        // The cash field has the focus at opening. Moving it away first means the fields are
        // filled while none of them is being edited, and that entering em_xj later is a real
        // change of focus which triggers the offer.
        w->cb_cancel->setFocus();
        const QList<rt::MaskedEdit*> f{w->em_xj, w->em_yhk, w->em_yhq, w->em_wx, w->em_zfb, w->em_hyk, w->em_qtzf};
        for (int i = 0; i < f.size(); ++i)
            f[i]->setText(fields[i]);
        auto* e = w->findChild<rt::MaskedEdit*>(entered);
        e->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        got = e->text();
        // The offered amount is selected as a whole, so the cashier's first digit replaces it.
        // enterPathAndRoundingOff() relies on this when it types over an offer without selecting
        // anything.
        selected = e->selectedText();
        shownChange = w->st_zl->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(got, offered);
    QCOMPARE(selected, offered);
    QCOMPARE(shownChange, change);
}

void TestCheckoutWindow::change_data()
{
    // Change is the sum of the ways less the payable, and 0.00 when that is negative: 50 + 30 + 30
    // - 100 = 10.00, while 80 against 100 shows 0.00 rather than -20.00.
    QTest::addColumn<QString>("payable");
    QTest::addColumn<QStringList>("fields"); // xj yhk yhq wx zfb hyk qtzf
    QTest::addColumn<QString>("change");
    using L = QStringList;
    QTest::newRow("cash exact") << "100.00" << L{"100", "", "", "", "", "", ""} << "0.00";
    QTest::newRow("cash over") << "100.00" << L{"120", "", "", "", "", "", ""} << "20.00";
    QTest::newRow("three ways over") << "100.00" << L{"50", "", "", "30", "30", "", ""} << "10.00";
    QTest::newRow("short shows no change") << "100.00" << L{"80", "", "", "", "", "", ""} << "0.00";
    QTest::newRow("after a rounding-off") << "98.00" << L{"100", "", "", "", "", "", ""} << "2.00";
    // A negative amount lowers the sum: 100 - 20 - 80 = 0, so no change is shown although the cash
    // alone is over.
    QTest::newRow("a negative card") << "80.00" << L{"100", "-20", "", "", "", "", ""} << "0.00";
    // The amount counts in full whatever the card holds: 15.5 - 10 = 5.50.
    QTest::newRow("card over its balance counts") << "10.00" << L{"", "", "", "", "", "15.5", ""} << "5.50";
    QTest::newRow("other amount without a way counts") << "10.00" << L{"", "", "", "", "", "", "10.01"} << "0.01";
    QTest::newRow("coupon and card") << "10.00" << L{"", "6", "6", "", "", "", ""} << "2.00";
    QTest::newRow("letters count 0") << "10.00" << L{"abc", "12", "", "", "", "", ""} << "2.00";
}

void TestCheckoutWindow::change()
{
    QFETCH(QString, payable);
    QFETCH(QStringList, fields);
    QFETCH(QString, change);
    QString shown;
    checkout(shirts(), [&](pos::w_pos_pay* w) {
        // With the focus on 取消 and its events done, no field handler runs between filling the
        // fields and the calculation.
        w->cb_cancel->setFocus();
        QApplication::processEvents();
        // The payable is written straight into the label, because fu_zl() takes it from there. The
        // sale's own total of 20 plays no part in these rows.
        w->st_yfje->setText(payable);
        const QList<rt::MaskedEdit*> f{w->em_xj, w->em_yhk, w->em_yhq, w->em_wx, w->em_zfb, w->em_hyk, w->em_qtzf};
        for (int i = 0; i < f.size(); ++i)
            f[i]->setText(fields[i]);
        // Called directly, so the rows test the calculation alone, without the offers that come
        // with entering a field.
        w->fu_zl();
        shown = w->st_zl->text();
        w->cb_cancel->triggerClicked();
    });
    QCOMPARE(shown, change);
}

void TestCheckoutWindow::enterPathAndRoundingOff()
{
    QStringList path;
    QString payable, cash, change, card, payableAfterBad;
    QStringList said;
    // 98.3 less a rounding-off of 0.3 leaves a payable of 98.00. Cash of 100 then gives 2.00 in
    // change.
    const QString answer = checkout(shirts("98.3"), [&](pos::w_pos_pay* w) {
        w->em_ml->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(w->em_ml, QStringLiteral("0.3"));
        // Eight Enter presses, with the focused control noted before each. On the second round the
        // focus has just reached the cash field, so the new payable and the cash offered from it
        // are both there to read; "100" then replaces the selected offer.
        for (int i = 0; i < 8; ++i) {
            path << QApplication::focusWidget()->objectName();
            if (i == 1) {
                payable = w->st_yfje->text();
                cash = w->em_xj->text();
                QTest::keyClicks(w->em_xj, QStringLiteral("100"));
            }
            enter();
        }
        // The ninth name is where the last Enter led, the 收款 button. The member card field is not
        // on this path, so it is tried separately below.
        path << QApplication::focusWidget()->objectName();
        // The card offers nothing below 0: the cash's excess is change.
        change = w->st_zl->text();
        card = w->em_yhk->text();
        // A rounding-off above the total is refused; the payable stays.
        typeInto(w->em_ml, QStringLiteral("99"));
        // Leaving the rounding-off field is what has it checked. 99 is more than the total of
        // 98.3, so one message appears and the payable stays at 98.00.
        w->em_xj->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        payableAfterBad = w->st_yfje->text();
        said = fx.dialogs->messages().texts();
        // The member card is left by Enter to the coupon.
        w->em_hyk->setFocus(Qt::MouseFocusReason);
        enter();
        path << QApplication::focusWidget()->objectName();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(answer, QStringLiteral("0"));
    QCOMPARE(path, (QStringList{"em_ml", "em_xj", "em_yhk", "em_yhq", "em_wx", "em_zfb", "ddplb_qt", "em_qtzf",
                                "cb_ok", "em_yhq"}));
    QCOMPARE(payable, QStringLiteral("98.00"));
    QCOMPARE(cash, QStringLiteral("98.00"));
    QCOMPARE(change, QStringLiteral("2.00"));
    QCOMPARE(card, QString());
    QCOMPARE(payableAfterBad, QStringLiteral("98.00"));
    QCOMPARE(said, QStringList{"抹零金额不正确！"});
    auto t = fx.other();
    // The one bill is there before the checkout, put in by the fixture; the abandoned sale added
    // none.
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), QStringLiteral("1"));
}

void TestCheckoutWindow::f5StoresTheSaleOnce()
{
    auto t = fx.other();
    // State of the other shop, taken before the save, to show that storing a sale for shop 1
    // changes nothing for shop 2.
    const QString theirs = shopState(*t, QStringLiteral("2"));
    QString key;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        // Read while the window is open. This key is how the tests find the sale among the stored
        // bills.
        key = w->saveKey();
        // A payable of 20 - 0.5 = 19.5, of which 10 is typed as cash. The Enter after it moves to
        // the card, which is offered the remaining 9.5.
        typeInto(w->em_ml, QStringLiteral("0.5"));
        enter();
        QTest::keyClicks(w->em_xj, QStringLiteral("10"));
        enter(); // card: the rest
        w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_pay.png")));
        QTest::keyClick(w, Qt::Key_F5);
    });
    QCOMPARE(answer, QStringLiteral("1"));
    QVERIFY(fx.dialogs->messages().texts().isEmpty());
    // BillMoney keeps the full 20 while the payable and the paid amount are 19.5. The sale was
    // handed over as 普通顾客 and is stored as 零售 with CustID 0; its place name has lost the trailing
    // blank.
    QCOMPARE(rows(*t,
                  "SELECT BillMoney, YfMoney, PayMoney, CustID, CustName, Ck, IsPos, IsPrint FROM T_Bill "
                  "WHERE SaveKey = ? AND RegID = '1'",
                  {key}),
             QStringLiteral("20|19.5|19.5|0|零售|门店|1|未打印"));
    // PayXj is the cash handed over and Xj the cash kept after the change. They are equal here
    // because there is no change; everyRoadStoresTheChange() has them at 600 and 597.5.
    QCOMPARE(rows(*t,
                  "SELECT p.Zje, p.Ml, p.Yfje, p.PayXj, p.Xj, p.Zl, p.Yhk FROM T_BillOutPay p JOIN T_Bill b "
                  "ON b.BillNO = p.BillNO AND b.RegID = p.RegID WHERE b.SaveKey = ?",
                  {key}),
             QStringLiteral("20|0.5|19.5|10|10|0|9.5"));
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);
}

void TestCheckoutWindow::refusedOrFailedKeepsTheWindow()
{
    // The trigger makes the insert of the payment row fail, so the save breaks at one step while
    // its other statements are allowed. It is committed at once so that the rollback of the failed
    // sale does not remove it.
    QVERIFY(tarvo::test::refuseChanges(db(), QStringLiteral("refuse_step"), QStringLiteral("BEFORE INSERT ON T_BillOutPay"),
                                       QStringLiteral("no payments today")));
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    QStringList said, fieldsBefore, fieldsAfter;
    QString stateAfterFailure, keyBefore, keyAfter;
    bool openAfter = false;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        auto fields = [w] {
            return QStringList{w->em_ml->text(), w->st_yfje->text(), w->em_xj->text(), w->em_yhk->text(),
                               w->st_zl->text()};
        };
        // Short: refused before anything is sent.
        w->em_xj->setText(QStringLiteral("19.99"));
        fieldsBefore = fields();
        QTest::keyClick(w, Qt::Key_F5);
        // Paid, but a step fails: the whole sale is taken back.
        w->em_xj->setText(QStringLiteral("25"));
        // The key must be the same before and after the failure: a repeated F5 then saves the same
        // sale under the same key instead of starting another one.
        keyBefore = w->saveKey();
        QTest::keyClick(w, Qt::Key_F5);
        // Copied after the second F5, so it holds the refusal and the failure, in that order.
        said = fx.dialogs->messages().texts();
        fieldsAfter = fields();
        keyAfter = w->saveKey();
        openAfter = w->isVisible();
        // Read through a fresh connection while the window is still open, so it shows what the
        // failed save left in the database before the next one runs.
        stateAfterFailure = shopState(*fx.other(), QStringLiteral("1"));
        // The step works again: the next F5 stores the sale.
        const QString drop = tarvo::test::onServer() ? QStringLiteral("DROP TRIGGER refuse_step ON T_BillOutPay")
                                                     : QStringLiteral("DROP TRIGGER refuse_step");
        // Committed before the next key, so that the repeated save begins in a transaction of its
        // own.
        QCOMPARE(db().execute(drop), 0);
        QCOMPARE(db().commit(), 0);
        QTest::keyClick(w, Qt::Key_F5);
    });
    QCOMPARE(said.size(), 2);
    QCOMPARE(said[0], QStringLiteral("支付金额小于应付金额，不能结账！"));
    QVERIFY2(said[1].startsWith(QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！"))
                 && said[1].contains(QStringLiteral("no payments today")),
             qPrintable(said[1]));
    QCOMPARE(fieldsBefore, (QStringList{"0.00", "20.00", "19.99", "", "0.00"}));
    // The cash was put in by setText(), not typed, yet the change reads 5.00: F5 works it out
    // again from the fields before it saves.
    QCOMPARE(fieldsAfter, (QStringList{"0.00", "20.00", "25", "", "5.00"}));
    QVERIFY(openAfter);
    QCOMPARE(keyAfter, keyBefore);
    QCOMPARE(stateAfterFailure, before);
    QCOMPARE(answer, QStringLiteral("1"));
    // One bill with 20 paid: the cash of 25 is reduced by the 5 in change, which is also why Xj is
    // 20 and Zl is 5 below.
    QCOMPARE(rows(*t, "SELECT COUNT(*), SUM(PayMoney) FROM T_Bill WHERE SaveKey = ?", {keyBefore}),
             QStringLiteral("1|20"));
    QCOMPARE(rows(*t, "SELECT Xj, Zl FROM T_BillOutPay p WHERE BillNO = (SELECT BillNO FROM T_Bill WHERE SaveKey = ?)",
                  {keyBefore}),
             QStringLiteral("20|5"));
}

void TestCheckoutWindow::escStoresNothing()
{
    auto t = fx.other();
    // The whole state of the shop is compared, so a row left in any table it covers would show,
    // not just a new bill.
    const QString before = shopState(*t, QStringLiteral("1"));
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        w->em_xj->setText(QStringLiteral("50"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(answer, QStringLiteral("0"));
    QCOMPARE(shopState(*t, QStringLiteral("1")), before);
}

void TestCheckoutWindow::receiptAfterTheSave()
{
    // The layout that ships in the source tree is stored as a bill style, so the receipt is
    // printed from the real one.
    QFile layout(QStringLiteral(TARVO_SOURCE_DIR "/pos/checkout/layouts/dw_pos_bill.dwo"));
    QVERIFY(layout.open(QIODevice::ReadOnly));
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, StyleName, BillType, DwSyntax, Row) "
                "VALUES (150, '1', '收银小票', '收银小票', '1', ?, '0')",
                {QString::fromUtf8(layout.readAll())}));
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'")); // printed, not previewed
    QCOMPARE(db().commit(), 0);
    // ModelName repeats the StyleName inserted above, which ties the till to that layout. The
    // title is looked for in the printed text at the end.
    QVERIFY(fx.folder->writeFile("PosSet.txt", "Title\t示范商店\r\nModelName\t收银小票\r\nPrinter\tPDF\r\n"));
    // The till settings are kept in a store shared by the whole process, so the file has to be
    // loaded by hand after it is written, and the store is reset below before another test can see
    // these values.
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("receipt.pdf"));
    QString key;
    QString answer;
    {
        // Printing goes to the file only while this object lives, so its block has to enclose the
        // entire checkout, including the print that follows the save.
        rt::PrintFileScope toFile(pdf);
        answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
            key = w->saveKey();
            // init() switched the receipt off, so the box is ticked by hand. That also makes the
            // "1" expected in System.ini at the end proof that the choice was written on the F5
            // road too.
            w->cbx_print->setChecked(true);
            QTest::keyClick(w, Qt::Key_F5);
        });
    }
    bizcore::TillSettings::store().reset();
    QCOMPARE(answer, QStringLiteral("1"));
    auto t = fx.other();
    QCOMPARE(rows(*t, "SELECT IsPrint FROM T_Bill WHERE SaveKey = ?", {key}), QStringLiteral("已打印"));
    const QString text = tarvo::test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("示范商店")) && text.contains(QStringLiteral("衬衫")), qPrintable(text));
    // The choice is kept for the next checkout.
    QCOMPARE(rt::profileString(QDir(gs_path).filePath(QStringLiteral("System.ini")), "Print", "IsPrintBill", "?"),
             QStringLiteral("1"));
}

void TestCheckoutWindow::refundAsked_data()
{
    QTest::addColumn<int>("answer"); // 1 yes, 2 no
    // Count and sum of the bills under the sale's key. With no bill the count is 0 and SQL's SUM
    // over no rows is null, hence "0|<null>". The part before the bar doubles as the window's
    // expected answer.
    QTest::addColumn<QString>("stored");
    QTest::newRow("yes") << 1 << "1|-20";
    QTest::newRow("no") << 2 << "0|<null>";
}

void TestCheckoutWindow::refundAsked()
{
    QFETCH(int, answer);
    QFETCH(QString, stored);
    // Two shirts of the fixture's sale brought back.
    fillLines(&grid->dataStore(), {{"P1", "衬衫", Decimal(-2), Decimal(10), "红", "M", Decimal(0), "101"}});
    st_pos s;
    s.ck = QStringLiteral("门店");
    s.yyy = QStringLiteral("张");
    s.dw_det = grid.get();
    s.zje = Decimal(-20);
    // Set before the window opens, because the question comes up in the middle of handling F5 and
    // is answered from here.
    fx.dialogs->messages().answer(answer);
    QString key;
    bool open = false;
    const QString result = checkout(s, [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        QTest::keyClick(w, Qt::Key_F5);
        // After Yes the window has closed itself. After No it is still open and must be closed by
        // 取消, or checkout() would never return.
        open = w->isVisible();
        if (open)
            w->cb_cancel->triggerClicked();
    });
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{"付款金额为负数（退款），您确定要保存吗？"});
    QCOMPARE(result, stored.section(u'|', 0, 0));
    QCOMPARE(open, answer != 1);
    QCOMPARE(rows(*fx.other(), "SELECT COUNT(*), SUM(PayMoney) FROM T_Bill WHERE SaveKey = ?", {key}), stored);
}

// Cash over the payable typed, then saved by each road a cashier takes:
// one stored result, the excess as change, no way below 0, no question.
void TestCheckoutWindow::everyRoadStoresTheChange_data()
{
    QTest::addColumn<QString>("road");
    // "|2.50" means an empty card field and 2.50 in change: 600 in cash against 597.5 leaves
    // nothing to offer the card.
    QTest::addColumn<QString>("shown"); // card and change before the save; "-" when not looked at
    QTest::newRow("Enter, then F5") << "enter f5" << "|2.50";
    // The button is clicked straight after typing, without Enter or Tab in between, so the typed
    // cash has to be taken into account by the save itself.
    QTest::newRow("收款 clicked without Enter") << "click" << "-";
    QTest::newRow("Tab, then F5") << "tab f5" << "|2.50";
    QTest::newRow("Enter to 收款, Enter") << "enter*7" << "|2.50";
    QTest::newRow("the card clicked, then 收款 clicked") << "clickcard click" << "|2.50";
}

void TestCheckoutWindow::everyRoadStoresTheChange()
{
    QFETCH(QString, road);
    QFETCH(QString, shown);
    QString key, seen = QStringLiteral("-");
    const QString answer = checkout(shirts("597.5"), [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        QTest::keyClicks(w->em_xj, QStringLiteral("600"));
        // Keeps the latest reading only, so for a road of several steps seen holds the state just
        // before the save.
        auto look = [&] { seen = w->em_yhk->text() + u'|' + w->st_zl->text(); };
        for (const QString& step : road.split(u' ')) {
            if (step == u"enter") {
                enter();
                look();
            } else if (step == u"enter*7") {
                // Cash, card, coupon, WeChat, Alipay, other way, other amount, 收款.
                for (int i = 0; i < 7; ++i)
                    enter();
                // Starting from the cash field, seven presses must end on the button. The eighth,
                // below, then works it.
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cb_ok));
                look();
                enter();
            } else if (step == u"tab") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QApplication::processEvents();
                look();
            } else if (step == u"clickcard") {
                // A click enters the card field without the Enter path and must not offer it the
                // negative remainder of -2.50.
                QTest::mouseClick(w->em_yhk, Qt::LeftButton);
                QApplication::processEvents();
                look();
            } else if (step == u"f5") {
                QTest::keyClick(w, Qt::Key_F5);
            } else if (step == u"click") {
                QTest::mouseClick(w->cb_ok, Qt::LeftButton);
            }
        }
    });
    QCOMPARE(answer, QStringLiteral("1"));
    QCOMPARE(seen, shown);
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
    // The same expected row for every road. COALESCE lets an unused way be stored either as null
    // or as 0.
    QCOMPARE(rows(*fx.other(),
                  "SELECT p.Yfje, p.PayXj, p.Xj, p.Zl, COALESCE(p.Yhk, 0), COALESCE(p.Wxzf, 0), b.PayMoney "
                  "FROM T_BillOutPay p JOIN T_Bill b ON b.BillNO = p.BillNO AND b.RegID = p.RegID WHERE b.SaveKey = ?",
                  {key}),
             QStringLiteral("597.5|600|597.5|2.5|0|0|597.5"));
}

// Ways of the wrong sign, typed by keys: one question names them all; No
// stores nothing and keeps the window, Yes stores them as typed.
void TestCheckoutWindow::wrongSignsAskedOnce_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("typed"); // cash, card, coupon, WeChat along the Enter path
    QTest::addColumn<int>("answer");        // 1 yes, 2 no
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("stored"); // Xj|Yhk|Wxzf, "" for none
    using L = QStringList;
    // The amounts add up exactly: 601 - 2.5 - 1 = 597.5. So neither the check for too little paid
    // nor any change comes into play, and the signs are the only thing to ask about.
    const QString sale = QStringLiteral("以下付款金额为负数，您确定要保存吗？\n银行卡付：-2.50\n微信支付：-1.00");
    QTest::newRow("a sale, No") << "597.5" << L{"601", "-2.5", "", "-1"} << 2 << sale << "";
    QTest::newRow("a sale, Yes") << "597.5" << L{"601", "-2.5", "", "-1"} << 1 << sale << "601|-2.5|-1";
    // -25 + 5 = -20, the whole refund. For a refund the wrong sign is the positive one, so the
    // card is named and the cash is not.
    QTest::newRow("a refund holding a card payment, Yes")
        << "-20" << L{"-25", "5", "", ""} << 1
        << QStringLiteral("退款中有付款金额为正数，您确定要保存吗？\n银行卡付：5.00") << "-25|5|0";
}

void TestCheckoutWindow::wrongSignsAskedOnce()
{
    QFETCH(QString, total);
    QFETCH(QStringList, typed);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(QString, stored);
    st_pos s = shirts(qPrintable(total));
    if (total.startsWith(u'-')) {
        // Two shirts of the fixture's sale brought back.
        fillLines(&grid->dataStore(), {{"P1", "衬衫", Decimal(-2), Decimal(10), "红", "M", Decimal(0), "101"}});
        // The refund goes without a customer name, like the one in refundAsked().
        s.custname.clear();
    }
    fx.dialogs->messages().answer(answer);
    QString key;
    bool open = false;
    const QString result = checkout(s, [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        // One entry for each stop on the Enter path, starting at the cash. An empty entry types
        // nothing and only moves on, leaving the field with what it was offered, if anything.
        for (const QString& t : typed) {
            if (!t.isEmpty())
                QTest::keyClicks(QApplication::focusWidget(), t);
            enter();
        }
        QTest::keyClick(w, Qt::Key_F5);
        open = w->isVisible();
        if (open)
            w->cb_cancel->triggerClicked();
    });
    // Exactly one question, also for the refund: the general one that refundAsked() expects is not
    // put in addition.
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{asked});
    QCOMPARE(open, answer != 1);
    QCOMPARE(result, answer == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // For No there is no row under the key, and rows() then gives an empty string.
    QCOMPARE(rows(*fx.other(),
                  "SELECT p.Xj, p.Yhk, COALESCE(p.Wxzf, 0) FROM T_BillOutPay p JOIN T_Bill b ON b.BillNO = p.BillNO "
                  "AND b.RegID = p.RegID WHERE b.SaveKey = ?",
                  {key}),
             stored);
}

void TestCheckoutWindow::backendEndedMidSave()
{
    if (!tarvo::test::onServer())
        QSKIP("a server's connection (TARVO_TEST_PG)");
    // The session ends as the payment row goes in.
    QCOMPARE(db().executeScript(QStringLiteral("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                               "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                                               "PERFORM pg_sleep(5); RETURN NEW; END $$;"
                                               "CREATE TRIGGER end_session BEFORE INSERT ON T_BillOutPay FOR EACH ROW "
                                               "EXECUTE FUNCTION end_session();")),
             0);
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    QString key, said, stateAfter;
    bool open = false;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        QTest::keyClick(w, Qt::Key_F5);
        // The first message, or an empty string if there was none, which then fails the comparison
        // below instead of reading past the end of the list.
        said = fx.dialogs->messages().texts().value(0);
        open = w->isVisible();
        stateAfter = shopState(*t, QStringLiteral("1"));
        // Dropped through the second connection, since the till's own session has just been ended.
        // The F5 after it has to succeed on the same window without the test reconnecting
        // anything.
        QCOMPARE(t->execute(QStringLiteral("DROP TRIGGER end_session ON T_BillOutPay")), 0);
        QCOMPARE(t->commit(), 0);
        QTest::keyClick(w, Qt::Key_F5);
    });
    // Ended with the writes that go with the commit, the outcome is not
    // known: the save asked again and lost that trip again.
    // Said in the till's words alone, the driver's text of why left out.
    QCOMPARE(said, bizcore::lostAnswerText(bizcore::LostUnit::Sale, bizcore::LostAnswer::NotKnown));
    QVERIFY(open);
    QCOMPARE(stateAfter, before);
    QCOMPARE(answer, QStringLiteral("1"));
    // One bill with one payment row: the repeated save under the same key has not stored the sale
    // twice.
    QCOMPARE(rows(*t,
                  "SELECT COUNT(*), (SELECT COUNT(*) FROM T_BillOutPay p WHERE p.BillNO = MAX(b.BillNO) AND "
                  "p.RegID = '1') FROM T_Bill b WHERE b.RegID = '1' AND b.SaveKey = ?",
                  {key}),
             QStringLiteral("1|1"));
}

// The till's connection to a server that stops answering (its backend
// frozen) as F5 is pressed: the checkout's reads and its save wait one
// deadline in all, then say the network's message with the reason, store
// nothing and keep the window; once the server answers, F5 stores the sale.
void TestCheckoutWindow::frozenServerOneDeadline()
{
    if (!tarvo::test::onServer())
        QSKIP("a server's connection (TARVO_TEST_PG)");
    const int timeout = 2;
    QString parm = tarvo::test::databaseParm(fx.dbPath());
    // The parameter string closes with a quote, and the timeout has to go inside it, so the text
    // is inserted one character before the end.
    QVERIFY(parm.endsWith(u'\''));
    parm.insert(parm.size() - 1, QStringLiteral(";Timeout=%1").arg(timeout));
    // The timeout comes with the connection string, so the till's connection is opened again with
    // it.
    db().disconnect();
    QCOMPARE(db().connect(parm), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    QString key, said, stateAfter;
    qint64 took = 0;
    bool open = false;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        QList<rt::Value> pid;
        QCOMPARE(db().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid), 0);
        // Ends the transaction the query opened, so that F5 starts on an idle connection.
        QCOMPARE(db().commit(), 0);
        const pid_t backend = pid_t(pid.value(0).toLong());
        // Must be checked before the signal: kill() with a process id of 0 would stop the test's
        // own process group.
        QVERIFY(backend > 0);
        // A stopped process keeps its connection open but sends nothing. That is a different case
        // from backendEndedMidSave(), where the connection itself is gone.
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(w, Qt::Key_F5);
        took = clock.elapsed();
        ::kill(backend, SIGCONT);
        // Joined with a bar, so the later check that the text holds no bar also proves there was
        // only one message.
        said = fx.dialogs->messages().texts().join(u'|');
        open = w->isVisible();
        stateAfter = shopState(*t, QStringLiteral("1"));
        QTest::keyClick(w, Qt::Key_F5);
    });
    // With a timeout of 2 the limit is (2 + 2) * 1000 + 3000 = 7000 ms for the whole F5.
    // Statements that each waited out a deadline of their own would add up past it.
    QVERIFY2(took < (timeout + 2) * 1000 + 3000, qPrintable(QString::number(took)));
    QVERIFY2(said.startsWith(QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！"))
                 && said.contains(QStringLiteral("没有答复")) && !said.contains(u'|'),
             qPrintable(said));
    QVERIFY(open);
    QCOMPARE(stateAfter, before);
    QCOMPARE(answer, QStringLiteral("1"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}), QStringLiteral("1"));
    db().disconnect();
}

// F5 against a frozen backend: while the save waits, the window repaints
// under the wait cursor, and a click made meanwhile (取消) is dropped, not
// kept to close the window once the wait ends; the wait ends saying the
// server did not answer. Once it answers, F5 stores the sale.
void TestCheckoutWindow::longWaitShowsItAndDropsInput()
{
    if (!tarvo::test::onServer())
        QSKIP("a server's connection (TARVO_TEST_PG)");
    QString parm = tarvo::test::databaseParm(fx.dbPath());
    QVERIFY(parm.endsWith(u'\''));
    parm.insert(parm.size() - 1, QStringLiteral(";Timeout=3"));
    db().disconnect();
    QCOMPARE(db().connect(parm), 0);
    auto t = fx.other();

    // Installed on the application, so it sees the events of every object. It notes a paint only
    // if it belongs to the checkout window and the wait cursor is on at that moment, which an
    // ordinary repaint before or after the wait does not fulfil.
    struct PaintWatch : QObject {
        QWidget* window = nullptr;
        // Atomic because the main thread sets it while the user thread below keeps reading it.
        std::atomic<bool> painted{false};
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* widget = qobject_cast<QWidget*>(o);
            if (e->type() == QEvent::Paint && widget && widget->window() == window && QGuiApplication::overrideCursor()
                && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
                painted = true;
            // Only watches: returning true would keep the event from its receiver.
            return false;
        }
    } watch;
    QString key, said;
    bool open = false, cursorAfter = true;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        QList<rt::Value> pid;
        QCOMPARE(db().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid), 0);
        QCOMPARE(db().commit(), 0);
        const pid_t backend = pid_t(pid.value(0).toLong());
        QVERIFY(backend > 0);
        // Becomes null if the window is destroyed, so the state after the wait can be read even if
        // the click did close it.
        const QPointer<QWidget> still = w;
        watch.window = w;
        qApp->installEventFilter(&watch);
        QWidget* cancel = w->cb_cancel;
        const QPointF at = QPointF(cancel->rect().center());
        const QPointF global = QPointF(cancel->mapToGlobal(cancel->rect().center()));
        // A press and a release at the middle of the button, which together make a click. They are
        // created here and given up to postEvent(), which takes ownership, so nothing deletes them
        // in this function.
        const QList<std::pair<QObject*, QEvent*>> input = {
            {cancel,
             new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier)},
            {cancel,
             new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier)},
        };
        // The user clicks 取消 as the window repaints, or
        // well into the wait when it never does.
        std::thread user([&] {
            // At most 200 * 10 ms = 2 seconds, less than the timeout of 3, so the click falls into
            // the wait even if no repaint is seen.
            for (int i = 0; i < 200 && !watch.painted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const auto& [to, e] : input)
                QCoreApplication::postEvent(to, e);
        });
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        // Leaves a repaint pending when F5 begins its wait, so there is something for the window
        // to paint during it.
        w->update();
        QTest::keyClick(w, Qt::Key_F5);
        // The thread uses locals of this lambda by reference, so it must have finished before they
        // go out of scope, and both events have been posted once it has.
        user.join();
        ::kill(backend, SIGCONT);
        {
            // The event loop idle: the road ends.
            QEventLoop loop;
            // A click that had been kept rather than dropped would be delivered in these 50 ms and
            // close the window, before open is read.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        qApp->removeEventFilter(&watch);
        said = fx.dialogs->messages().texts().join(u'|');
        open = still && still->isVisible();
        // No override cursor may be left once the wait is over.
        cursorAfter = QGuiApplication::overrideCursor() != nullptr;
        if (open)
            QTest::keyClick(w, Qt::Key_F5);
    });
    QVERIFY(watch.painted);
    QVERIFY(!cursorAfter);
    QVERIFY(open);
    QVERIFY2(said.startsWith(QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！"))
                 && said.contains(QStringLiteral("数据库服务器没有答复：")) && !said.contains(u'|'),
             qPrintable(said));
    QCOMPARE(answer, QStringLiteral("1"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}), QStringLiteral("1"));
    db().disconnect();
}

// The stock test's option cannot be read inside the save: the sale is not
// stored as if the test were off, the network's message says why, and
// once the option reads again F5 stores it.
void TestCheckoutWindow::unreadableOptionFailsTheSale()
{
    // With the table renamed, reading the option is an error, not merely a missing row, which is
    // the difference the test is about.
    QVERIFY(run(db(), "ALTER TABLE T_Sys_Option RENAME TO T_Sys_Option_Gone"));
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    QString key, stateAfter;
    QStringList said;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        QTest::keyClick(w, Qt::Key_F5);
        said = fx.dialogs->messages().texts();
        stateAfter = shopState(*t, QStringLiteral("1"));
        // Uses the till's own connection, so the failed save must already have been rolled back: a
        // PostgreSQL transaction that has failed accepts no further statements.
        QVERIFY(run(db(), "ALTER TABLE T_Sys_Option_Gone RENAME TO T_Sys_Option"));
        QCOMPARE(db().commit(), 0);
        QTest::keyClick(w, Qt::Key_F5);
    });
    QCOMPARE(said.size(), 1);
    // Compared without regard to case because PostgreSQL turns unquoted table names into lower
    // case, also in its error texts.
    QVERIFY2(said.first().startsWith(QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！"))
                 && said.first().contains(QStringLiteral("T_Sys_Option"), Qt::CaseInsensitive),
             qPrintable(said.first()));
    QCOMPARE(stateAfter, before);
    QCOMPARE(answer, QStringLiteral("1"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}), QStringLiteral("1"));
}

void TestCheckoutWindow::otherWayStoredAsTyped()
{
    // The name holds an apostrophe as well as double quotes, the doubled ones being SQL's way of
    // writing a single one. It must come back from the payment row unchanged.
    QVERIFY(run(db(),
                "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES ('00030001', '1', '0003', "
                "'支付方式', '1', 'O''Brien''s \"券\"')"));
    QCOMPARE(db().commit(), 0);
    QString why;
    QVERIFY2(pos::ShopSession::refresh(&why), qPrintable(why));
    QString key;
    const QString answer = checkout(shirts("20"), [&](pos::w_pos_pay* w) {
        key = w->saveKey();
        w->em_xj->setText(QStringLiteral("5"));
        // The third entry is the one inserted above: the window's own 分期付款 and 欠款 come first. 5 in
        // cash and 15 by this way cover the 20.
        w->ddplb_qt->selectItem(3);
        w->em_qtzf->setText(QStringLiteral("15"));
        QTest::keyClick(w, Qt::Key_F5);
    });
    QCOMPARE(answer, QStringLiteral("1"));
    QCOMPARE(rows(*fx.other(),
                  "SELECT p.Qtzffs, p.Qtzfje FROM T_BillOutPay p JOIN T_Bill b ON b.BillNO = p.BillNO AND "
                  "b.RegID = p.RegID WHERE b.SaveKey = ?",
                  {key}),
             QStringLiteral("O'Brien's \"券\"|15"));
}

// A sale of 9,999,999.99 yuan: the total, the payable and the change show
// whole, each clear of the label after it.
void TestCheckoutWindow::largeSumsWhole()
{
    QStringList seen;
    checkout(shirts("9999999.99"), [&](pos::w_pos_pay* w) {
        // Set directly, because the calculation never yields change below 0. With the minus sign
        // it is the widest text of the three.
        w->st_zl->setText(QStringLiteral("-9999999.99"));
        // Each sum with the label that follows it, or null where there is no such label to keep
        // clear of.
        const QList<std::pair<rt::StaticText*, QWidget*>> sums{
            {w->st_zje, w->st_2}, {w->st_yfje, nullptr}, {w->st_zl, nullptr}};
        for (const auto& [sum, next] : sums) {
            seen << sum->text();
            // The right end of the drawn text, measured in the label's own font. It has to lie
            // within the label, before the next label if one is given, and the label itself within
            // the frame gb_1.
            const int ends = sum->x() + QFontMetrics(sum->font()).horizontalAdvance(sum->text());
            QVERIFY2(ends <= sum->x() + sum->width(), qPrintable(sum->objectName()));
            if (next)
                QVERIFY2(ends <= next->x(), qPrintable(sum->objectName()));
            QVERIFY2(sum->x() + sum->width() <= w->gb_1->x() + w->gb_1->width(), qPrintable(sum->objectName()));
        }
        w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_pay_large_sums.png")));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(seen, (QStringList{"9999999.99", "9999999.99", "-9999999.99"}));
}

// A new row of the receipt's member block holds 0 points, 0 total points
// and 0 on the card until something is written into it.
void TestCheckoutWindow::memberRowStartsAtZero()
{
    QStringList seen;
    checkout(shirts(), [&](pos::w_pos_pay* w) {
        // Only inserted, never written to, so the values read below are the ones a new row starts
        // with.
        const int r = w->dw_hy->insertRow(0);
        for (const char* c : {"jf", "jfhj", "hykye"}) {
            const rt::Value v = w->dw_hy->getItem(r, QString::fromLatin1(c));
            // Null is spelled out so that it cannot be taken for a 0: a column without a starting
            // value would show "null" and fail the comparison.
            seen << (v.isNull() ? QStringLiteral("null") : v.toDecimal().toShortString());
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(seen, (QStringList{"0", "0", "0"}));
}

QTEST_MAIN(TestCheckoutWindow)
#include "test_checkout_window.moc"
