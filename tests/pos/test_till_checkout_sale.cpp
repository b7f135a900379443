// One sale at a shop's till through the real checkout, by keys: the member
// by card, a size barcode scanned, F5, the cash typed into the payment
// window and F5 there. The sale, its payment row and the stock change are
// stored within the shop, the other shop's rows untouched, and the till
// starts a new sale. Then a sale through every dialog it takes, by keys
// alone: the price behind the password, the quantity, the remark, the
// payment split by Enter, the receipt's preview closed unprinted and the
// receipt printed again from the re-print window onto the print queues.

#include "business/documents/w_pwd.h"
#include "business/till/till_settings.h"
#include "business/till/w_pos_sl.h"
#include "business/till/w_pos_zk.h"
#include "common/w_printview.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/checkout/w_pos_re_print.h"
#include "pos/checkout/w_pos_rem.h"
#include "tests/pos/till_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/print_queues.h"

#include "runtime/core/clock.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

using namespace tilltest;

namespace {

QString one(const char* sql, const QList<rt::Value>& params = {})
{
    QList<rt::Value> row;
    if (db().selectInto(QString::fromUtf8(sql), params, row) != 0 || row.isEmpty())
        return QStringLiteral("?");
    QStringList out;
    for (const rt::Value& v : row)
        out << (v.isNull() ? QString() : v.isNumber() ? v.toDecimal().normalized().toString() : v.toString());
    return out.join(u'|');
}

pos::w_pos_pay* openCheckout()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pay = dynamic_cast<pos::w_pos_pay*>(w); pay && pay->isVisible())
            return pay;
    return nullptr;
}

// Sends a key sequence (a menu command's key) to the widget with the focus.
void pressKeys(const QKeySequence& keys)
{
    QVERIFY2(!keys.isEmpty(), "the command has no key");
    QTest::keySequence(QApplication::focusWidget(), keys);
    QApplication::processEvents();
}

// A command of a menu group by the window's menu bar: Alt, across to the
// group, down to the item, Enter; false when the keys do not reach it.
bool byMenuBar(QMainWindow* window, const QString& group, const QString& item)
{
    QMenuBar* bar = window->menuBar();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_Alt);
    QApplication::processEvents();
    for (int i = 0; i < 12 && !(bar->activeAction() && bar->activeAction()->text() == group); ++i)
        QTest::keyClick(bar, Qt::Key_Right);
    if (!bar->activeAction() || bar->activeAction()->text() != group || !bar->activeAction()->menu())
        return false;
    QMenu* menu = bar->activeAction()->menu();
    QTest::keyClick(bar, Qt::Key_Down);
    QApplication::processEvents();
    for (int i = 0; i < 40 && !(menu->activeAction() && menu->activeAction()->text() == item); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    if (!menu->activeAction() || menu->activeAction()->text() != item)
        return false;
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// Closes the next window of class cls that goes modal by its close box,
// counting it; other modal windows are left alone.
void closeNextModalOf(const QString& cls, int* closed)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, cls, closed, tries] {
        auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget());
        if (w && w->className() == cls) {
            ++*closed;
            w->QWidget::close();
            timer->deleteLater();
        } else if (++*tries > tarvo::test::modalWaitTicks) {
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

class TestTillCheckoutSale : public QObject {
    Q_OBJECT
    Fixture fx;

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(fx.folder->writeFile("System.ini", "[Print]\r\nIsPrintBill=0\r\n"));
        rt::setFixedClock(QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7)));
    }
    void cleanup()
    {
        rt::setFixedClock({});
        bizcore::TillSettings::store().reset();
        fx.tearDown();
    }

    void aSaleThroughTheRealCheckout()
    {
        const QString sales = one("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
        QVERIFY(fx.openTill());
        fx.till->ddlb_ywy->selectItem(QStringLiteral("甲"));
        press(Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fx.till->sle_card));
        enterText(fx.till->sle_card, QStringLiteral("C2"));
        press(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fx.till->sle_tm));
        enterText(fx.till->sle_tm, QStringLiteral("88001")); // 12.00 at the member's 0.9
        QCOMPARE(fx.till->dw_det->rowCount(), 1);

        // The payment window is modal: it is worked from inside its loop,
        // once it has the focus.
        bool paid = false;
        QString shownTotal;
        tarvo::test::inModal([&](QWidget* m) {
            auto* pay = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(pay);
            paid = true;
            shownTotal = pay->st_zje->text();
            QWidget* focus = QApplication::focusWidget();
            QCOMPARE(focus, static_cast<QWidget*>(pay->em_xj));
            QTest::keyClicks(focus, QStringLiteral("20"));
            QTest::keyClick(focus, Qt::Key_F5);
        });
        press(Qt::Key_F5);
        QVERIFY(paid);
        QVERIFY(!openCheckout());
        QCOMPARE(shownTotal, QStringLiteral("10.80"));

        // One sale more in shop 1, paid in cash with its change.
        QCOMPARE(one("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), QString::number(sales.toInt() + 1));
        const QString billNo = one("SELECT BillNO FROM T_Bill WHERE RegID = '1' ORDER BY IID DESC LIMIT 1");
        QCOMPARE(one("SELECT CustID, BillMoney, IsPos, SalesmanName FROM T_Bill WHERE RegID = '1' AND BillNO = ?",
                     {billNo}),
                 QStringLiteral("C2|10.8|1|甲"));
        QCOMPARE(one("SELECT Yfje, Zl FROM T_BillOutPay WHERE RegID = '1' AND BillNO = ?", {billNo}),
                 QStringLiteral("10.8|9.2"));
        QCOMPARE(one("SELECT Amount FROM T_Store WHERE RegID = '1' AND PID = 'P1' AND Ys = '蓝' AND Size = 'L'"),
                 QStringLiteral("2"));
        QCOMPARE(one("SELECT Amount FROM T_Store WHERE RegID = '2' AND PID = 'P1' AND Ys = '蓝' AND Size = 'L'"),
                 QStringLiteral("3"));
        // The till is ready for the next customer.
        QCOMPARE(fx.till->dw_det->rowCount(), 0);
        QCOMPARE(fx.till->sle_card->text(), QString());
    }

    void aSaleThroughEveryDialogByKeys();

    // A product's name (its column takes 255) is longer than a sale line's
    // (50). The chain's server would refuse it in English at the insert:
    // there the save is refused first, naming the field as the till shows
    // it, and nothing is stored. A shop's file keeps the name whole.
    void aNameLongerThanTheSaleLineTakes()
    {
        const QString name = QString(255, QChar(u'长'));
        for (const char* sql : {"UPDATE T_Product SET ProductName = ? WHERE ProductID = 'P1'",
                                "UPDATE T_Product_Size SET ProductName = ? WHERE ProductID = 'P1'",
                                "UPDATE T_Store SET PName = ? WHERE PID = 'P1'"})
            QVERIFY(run(db(), QString::fromLatin1(sql), {name}));
        QCOMPARE(db().commit(), 0);
        QVERIFY(pos::ShopSession::loadProducts()); // as 系统刷新 reads them
        const QString sales = one("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
        const QString lines = one("SELECT COUNT(*) FROM T_BillDetail WHERE RegID = '1'");
        QVERIFY(fx.openTill());
        fx.till->ddlb_ywy->selectItem(QStringLiteral("甲"));
        press(Qt::Key_F2);
        enterText(fx.till->sle_tm, QStringLiteral("88001"));
        QCOMPARE(fx.till->dw_det->rowCount(), 1);
        QPointer<pos::w_pos_pay> left;
        tarvo::test::inModal([&](QWidget* m) {
            auto* pay = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(pay);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            left = pay;
            if (left)
                left->close();
        });
        press(Qt::Key_F5);
        const QStringList said = fx.dialogs->messages().texts();
        if (tarvo::test::onServer()) {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().contains(QStringLiteral("品名的长度不能超过50个字！")), qPrintable(said.first()));
            QVERIFY2(!said.first().contains(QStringLiteral("value too long")), qPrintable(said.first()));
            QVERIFY2(!said.first().contains(QStringLiteral("断闪")), qPrintable(said.first()));
            QCOMPARE(one("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), sales);
            QCOMPARE(one("SELECT COUNT(*) FROM T_BillDetail WHERE RegID = '1'"), lines);
            QCOMPARE(fx.till->dw_det->rowCount(), 1); // the sale stays on the till
        } else {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
            QCOMPARE(one("SELECT ProductName FROM T_BillDetail WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"), name);
        }
    }

private:
    // The key the till gives a command of its menu.
    QKeySequence keyOf(const char* item) const
    {
        QAction* a = fx.till->menu ? fx.till->menu->menuAction(QString::fromUtf8(item)) : nullptr;
        return a ? a->shortcut() : QKeySequence();
    }
    void reprint(const QString& billNo, int* printedRows);
};

// From the menu's re-print window by keys: Tab from the list to the search,
// the sale's shown number typed, Enter finds it, Enter prints it.
// printedRows: the rows the receipt printed.
void TestTillCheckoutSale::reprint(const QString& billNo, int* printedRows)
{
    const QString shown = one("SELECT ShowNO FROM T_Bill WHERE RegID = '1' AND BillNO = ?", {billNo});
    bool found = false;
    tarvo::test::inModal([&](QWidget* m) {
        auto* re = qobject_cast<pos::w_pos_re_print*>(m);
        QVERIFY(re);
        QTRY_VERIFY(re->dw_bill->rowCount() > 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(re->dw_bill));
        QTest::keyClick(re->dw_bill, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(re->sle_find));
        QTest::keyClicks(re->sle_find, shown);
        QTest::keyClick(re->sle_find, Qt::Key_Return);
        found = re->dw_bill->rowCount() == 1 && re->dw_bill->getItemString(1, QStringLiteral("billno")) == billNo;
        QPointer<rt::DataWindow> printed(re->dw_print);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (printed)
            *printedRows = printed->rowCount();
    });
    QVERIFY(byMenuBar(fx.till, QStringLiteral("收银管理"), QStringLiteral("小票重打")));
    QVERIFY(found);
}

void TestTillCheckoutSale::aSaleThroughEveryDialogByKeys()
{
    // The receipt ticked and previewed first; five lines a page; the price
    // change asks the password.
    QVERIFY(fx.folder->writeFile("System.ini", "[Print]\r\nIsPrintBill=1\r\n"));
    const QByteArray set = "Title\t示范商店\r\nTitle2\t谢谢惠顾\r\nModelName\t收银小票\r\nPrinter\t";
    QVERIFY(fx.folder->writeFile("PosSet.txt", set + "PDF\r\n"));
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, "
                "BillTop, BillLeft, BillType, Row) SELECT 151, '1', StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, "
                "BillHeight, BillTop, BillLeft, BillType, '5' FROM T_Bill_Style WHERE RegID = '' AND "
                "ReportDw = '收银小票'"));
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '45'", {rt::hashPassword(QStringLiteral("6688"))}));
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '42'"));
    QCOMPARE(db().commit(), 0);

    QVERIFY(fx.openTill());
    fx.till->ddlb_ywy->selectItem(QStringLiteral("甲"));
    press(Qt::Key_F3);
    enterText(fx.till->sle_card, QStringLiteral("C2"));
    press(Qt::Key_F2);
    enterText(fx.till->sle_tm, QStringLiteral("88001")); // 12.00 at the member's 0.9
    enterText(fx.till->sle_tm, QStringLiteral("69002")); // the current line
    QCOMPARE(lines(fx.till->dw_det, {"productid", "amount", "price"}), (QStringList{"P1|1|10.8", "P2|1|18"}));
    QCOMPARE(fx.till->dw_det->getRow(), 2);
    // The first line clicked for what follows.
    QTest::mouseClick(fx.till->dw_det->viewport(), Qt::LeftButton, {},
                      fx.till->dw_det->cellRect(1, QStringLiteral("productname")).center());
    QCOMPARE(fx.till->dw_det->getRow(), 1);

    // The price: the password first, then 10 typed as the sale price.
    tarvo::test::inModal([](QWidget* m) {
        QVERIFY(qobject_cast<w_pwd*>(m));
        tarvo::test::inModal([](QWidget* zk) {
            auto* w = qobject_cast<w_pos_zk*>(zk);
            QVERIFY(w);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->em_zhdj));
            QTest::keyClick(w->em_zhdj, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w->em_zhdj, QStringLiteral("10"));
            QTest::keyClick(w->em_zhdj, Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6688"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    pressKeys(keyOf("m_修改价格"));
    // Two of them.
    tarvo::test::inModal([](QWidget* m) {
        auto* w = qobject_cast<w_pos_sl*>(m);
        QVERIFY(w);
        QTest::keyClick(w->em_sl, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->em_sl, QStringLiteral("2"));
        QTest::keyClick(w->em_sl, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    pressKeys(keyOf("m_修改数量"));
    // A remark with quotes, stored as typed; Tab leaves the box for OK.
    tarvo::test::inModal([](QWidget* m) {
        QVERIFY(qobject_cast<pos::w_pos_rem*>(m));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("gift 'wrap' \"red\""));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    pressKeys(keyOf("m_修改备注"));
    QCOMPARE(lines(fx.till->dw_det, {"productid", "amount", "price", "zk", "billmoney", "rem"}),
             (QStringList{"P1|2|10|0.83|20|gift 'wrap' \"red\"", "P2|1|18|0.9|18|"}));
    QCOMPARE(fx.till->st_zje->text(), QStringLiteral("38"));

    // 20 in cash, Enter: the bank card offered the rest; Enter along the
    // other fields to OK, F5. The receipt's preview is closed unprinted.
    const QString before = one("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
    int previews = 0;
    bool paid = false;
    tarvo::test::inModal([&](QWidget* m) {
        auto* pay = qobject_cast<pos::w_pos_pay*>(m);
        QVERIFY(pay);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pay->em_xj));
        QTest::keyClicks(pay->em_xj, QStringLiteral("20"));
        QTest::keyClick(pay->em_xj, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pay->em_yhk));
        QCOMPARE(pay->em_yhk->text(), QStringLiteral("18.00"));
        while (QApplication::focusWidget() != pay->cb_ok) {
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at, Qt::Key_Return);
            QVERIFY(QApplication::focusWidget() != at);
        }
        closeNextModalOf(QStringLiteral("w_printview"), &previews);
        paid = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    });
    press(Qt::Key_F5);
    QVERIFY(paid);
    QCOMPARE(previews, 1);
    QVERIFY(fx.dialogs->messages().texts().isEmpty());
    QCOMPARE(one("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), QString::number(before.toInt() + 1));
    const QString billNo = one("SELECT BillNO FROM T_Bill WHERE RegID = '1' ORDER BY IID DESC LIMIT 1");
    QCOMPARE(one("SELECT CustID, BillMoney, IsPrint FROM T_Bill WHERE RegID = '1' AND BillNO = ?", {billNo}),
             QStringLiteral("C2|38|未打印"));
    QCOMPARE(one("SELECT PayXj, Yhk, Zl FROM T_BillOutPay WHERE RegID = '1' AND BillNO = ?", {billNo}),
             QStringLiteral("20|18|0"));
    QCOMPARE(postest::rows(db(),
                           "SELECT ProductID, Amount, Price, Rem FROM T_BillDetail WHERE RegID = '1' AND BillNO = ? "
                           "ORDER BY SortID",
                           {billNo}),
             QStringLiteral("P1|2|10|gift 'wrap' \"red\"\nP2|1|18|<null>"));
    QCOMPARE(fx.till->dw_det->rowCount(), 0);

    // Printed again from the re-print window onto the "PDF" queue: the job
    // named by the sale on the template's 58 x 200 mm pages, the sale
    // marked printed, the two lines without the three blank ones to Row 5:
    // the block goes on the second page, whose head would show a blank line.
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    QCOMPARE(db().commit(), 0);
    if (!tarvo::test::havePdfQueue())
        QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
    tarvo::test::PdfQueueWatch watch;
    int printedRows = 0;
    reprint(billNo, &printedRows);
    QCOMPARE(printedRows, 2);
    const QList<tarvo::test::QueuedPdf> made = watch.newFiles(1, billNo);
    QVERIFY2(!made.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
    // The rows and the whole payment and member block do not fit one page
    // of 200 mm: the block, grown to its lines, prints on the second.
    QVERIFY2(made.first().pages == 2 && made.first().isPageMm(58, 200), qPrintable(made.first().pageText()));
    QCOMPARE(one("SELECT IsPrint FROM T_Bill WHERE RegID = '1' AND BillNO = ?", {billNo}), QStringLiteral("已打印"));

    // That queue draws its text as pictures: the text is read from a queue
    // of the test's own, as the program sent the job.
    tarvo::test::SocketQueue own;
    if (!own.isReady() && geteuid() != 0)
        QSKIP("making a print queue takes root (lpadmin)");
    QVERIFY2(own.isReady(), qPrintable(own.error()));
    QVERIFY(fx.folder->writeFile("PosSet.txt", set + own.name().toUtf8() + "\r\n"));
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    reprint(billNo, &printedRows);
    const QList<QByteArray> jobs = own.waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    const QString text = tarvo::test::pdfBytesText(jobs.first());
    const auto at = [&](const char* shown) {
        return text.indexOf(QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC));
    };
    QVERIFY2(at("示范商店") >= 0, qPrintable(text));
    QVERIFY2(at("S1衬衫") >= 0 && at("S1衬衫") < at("S1裤子"), qPrintable(text));
    QVERIFY2(at("S1裤子") < at("现金：20.00") && at("现金：20.00") < at("银行卡：18.00"), qPrintable(text));
    QVERIFY2(at("会员姓名：S1会员乙") > at("银行卡：18.00"), qPrintable(text));
    // The block's last lines too: it is not cut off at its designed height.
    QVERIFY2(at("会员卡余额") > at("会员姓名：S1会员乙") && at("谢谢惠顾") > at("会员卡余额"), qPrintable(text));
}

QTEST_MAIN(TestTillCheckoutSale)
#include "test_till_checkout_sale.moc"
