// One sale at a shop's till through the real checkout, by keys: the member
// by card, a size barcode scanned, F5, the cash typed into the payment
// window and F5 there. The sale, its payment row and the stock change are
// stored within the shop, the other shop's rows untouched, and the till
// starts a new sale.

#include "pos/checkout/w_pos_pay.h"
#include "tests/pos/till_fixture.h"

#include "runtime/core/clock.h"
#include "runtime/ui/maskededit.h"

#include <QTimer>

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

        // The payment window is modal: it is worked from inside its loop.
        bool paid = false;
        QString shownTotal;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            pos::w_pos_pay* pay = openCheckout();
            if (!pay || paid)
                return;
            paid = true;
            poll.stop();
            shownTotal = pay->st_zje->text();
            QWidget* focus = QApplication::focusWidget();
            QCOMPARE(focus, static_cast<QWidget*>(pay->em_xj));
            QTest::keyClicks(focus, QStringLiteral("20"));
            QTest::keyClick(focus, Qt::Key_F5);
        });
        poll.start();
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
};

QTEST_MAIN(TestTillCheckoutSale)
#include "test_till_checkout_sale.moc"
