// The delivery-note editor made from chosen sales orders (w_bill_dd_select).

#include "business/delivery/w_bill_dd_select.h"
#include "business/delivery/w_bill_edit.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;
using rt::Decimal;
using rt::Value;

namespace {

// Ticks the orders numbered in ticks in the next order picker and confirms
// (an empty list with cancel closes it).
void pickOrders(const QStringList& ticks, bool cancel = false, QStringList* listed = nullptr)
{
    // The picker is modal, so the event that opens it does not return until it closes. The timer
    // therefore has to be running before ue_Dd is triggered, and it does its work from inside the
    // picker's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Shared, because the lambda copies what it captures: the pointer is copied, the count behind
    // it goes on.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* d = qobject_cast<w_bill_dd_select*>(QApplication::activeModalWidget());
        if (!d) {
            // At 20 ms a tick this gives up after about a minute. Without the limit, a picker that
            // does not appear would leave the timer polling during later tests.
            if (++*tries > 3000)
                timer->deleteLater();
            return;
        }
        // deleteLater and not delete, since the timer owns the connection whose lambda is running
        // right now.
        timer->deleteLater();
        for (int r = 1; r <= d->dw_bill->rowCount(); ++r) {
            const QString no = d->dw_bill->getItemString(r, QStringLiteral("billno"));
            // Notes the orders offered, ticked or not. This is written long after pickOrders has
            // returned, so the caller's list must live until the event is over.
            if (listed)
                *listed << no;
            if (ticks.contains(no))
                d->dw_bill->setItem(r, QStringLiteral("checkit"), Value(qint64(1)));
        }
        if (cancel)
            rt::close(d); // the close box: the picker has no cancel button
        else
            d->cb_ok->triggerClicked();
    });
    timer->start();
}

} // namespace

// Every test gets a new fixture, the three seeded orders and a fresh editor from init. The usual
// course is to queue the picker's ticks with pickOrders, queue an answer if the editor will ask
// about typed text, and then trigger ue_Dd, which runs through to the closed picker.
class TestBillDd : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        // The seeded orders carry NYear 2017 and NMonth 12, so the working month is set to match
        // them.
        gv_year = 2017;
        gv_month = 12;
        // Customer 1001 keeps its discount as a factor, 1002 in tenths.
        QVERIFY(run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Price) VALUES (1, 'P1', '钢管', '根', 12.5),"
            "(2, 'P2', '角钢', '根', 30);"
            "INSERT INTO T_Customer (IID, CustID, CustName, Address, Tel, LinkMan, Zk, AccMoney, SellMoney, PayMoney) "
            "VALUES (1, '1001', '示例五金店', '示例路1号', '0000-0000000', '王', 0.9, 12345.6, 200, 120),"
            "(2, '1002', '示例建材', '示例路2号', '0000-0000001', '李', 9.5, 5, 6, 7);"
            "INSERT INTO T_Bill_Dd (IID, BillNO, CustID, CustName, Address, LinkMan, Tel, OrderNO, SendDate, "
            "SalesmanName, NYear, NMonth) VALUES (1, 'DD1', '1001', '示例五金店', '订单地址', '赵', '1111', 'PO-1', "
            "'2017-12-05 00:00:00', '不带过来', 2017, 12),"
            "(2, 'DD2', '1002', '示例建材', '地址二', '钱', '2222', 'PO-2', '2017-12-06 00:00:00', NULL, 2017, 12),"
            "(3, 'DD3', '1009', '无档案客户', '', '', '', '', '2017-12-07 00:00:00', NULL, 2017, 12);"
            "INSERT INTO T_BillDdDetail (IID, BillNO, ProductID, ProductName, Amount, Price, BillMoney, Zk, Ph, Ck, "
            "Rem1, Rem5, Rem12, GoodsLength, GoodsWidth, GoodsArea) VALUES "
            "(1, 'DD1', 'P1', '钢管', 2, 11, 22, 9, NULL, '别的库', ' 带空格 ', NULL, 1.123456, 2, 3, 7),"
            "(2, 'DD1', 'P2', '角钢', 1, 30, 30, 0, 'B1', NULL, NULL, 'x', NULL, NULL, NULL, NULL),"
            "(3, 'DD2', 'P1', '钢管', 4, 12.5, 50, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(4, 'DD2', 'P2', '角钢', 1, 30, 30, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(5, 'DD2', 'P2', '角钢', 2, 30, 60, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
    }
    // Runs after a test that stopped at a failed check as well, so the window does not stay open
    // into the next test. It closes before the fixture it was opened on is taken down.
    void cleanup()
    {
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    void twoOrders()
    {
        // The editor already has a number for the new note; the import must not change it, which
        // is checked below.
        const QString number = w->sle_billno->text();
        pickOrders({"DD1", "DD2"});
        w->triggerEvent(QStringLiteral("ue_Dd"));
        // The head from the first order, the customer's figures from its record.
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1001"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("示例五金店"));
        QCOMPARE(w->sle_address->text(), QStringLiteral("订单地址"));
        QCOMPARE(w->sle_linkman->text(), QStringLiteral("赵"));
        QCOMPARE(w->sle_tel->text(), QStringLiteral("1111"));
        QCOMPARE(w->sle_orderno->text(), QStringLiteral("PO-1"));
        QCOMPARE(w->dp_date->value().toDate(), QDate(2017, 12, 5));
        QCOMPARE(w->em_zk->text(), QStringLiteral("9.00")); // 0.9 as a factor
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("12345.60"));
        // The three sums are SellMoney, PayMoney and AccMoney of customer 1001. The last is read
        // from its column: 200 - 120 would give 80, not 12345.60.
        QCOMPARE(
            w->st_msg->text(),
            QStringLiteral("客户信息：示例五金店 累计应收金额：200.00  累计实收金额：120.00  累计欠款金额：12345.60"));
        QCOMPARE(w->sle_billno->text(), number);
        QCOMPARE(w->ii_isnew, 1);
        // Both orders' lines, the first order's first, copied as they are.
        QCOMPARE(w->dw_det->rowCount(), 5);
        QStringList got;
        for (int r = 1; r <= 5; ++r)
            got << w->dw_det->getItemString(r, "productid") + u':'
                    + w->dw_det->getItemDecimal(r, "amount").toShortString();
        QCOMPARE(got, (QStringList{"P1:2", "P2:1", "P1:4", "P2:1", "P2:2"}));
        // The last line copied becomes the current one.
        QCOMPARE(w->dw_det->getRow(), 5);
        // The order's price 11 stands, although the product's own price is 12.5.
        QCOMPARE(w->dw_det->getItemDecimal(1, "price"), Decimal(11));
        QVERIFY(w->dw_det->getItem(1, "ph").isNull());
        // The order line has 别的库 in Ck, yet the note's line is null: this column is not taken
        // over.
        QVERIFY(w->dw_det->getItem(1, "ck").isNull());
        // The blanks around the text are kept, not trimmed.
        QCOMPARE(w->dw_det->getItemString(1, "rem1"), QStringLiteral(" 带空格 "));
        QVERIFY(w->dw_det->getItem(1, "rem5").isNull());
        QCOMPARE(w->dw_det->getItemDecimal(1, "rem12"), *Decimal::parse(u"1.123456"));
        // Length 2 times width 3 would give 6; the stored area 7 shows that the value is copied
        // and not worked out again.
        QCOMPARE(w->dw_det->getItemDecimal(1, "goodsarea"), Decimal(7));
        // The sum of the five lines' BillMoney: 22 + 30 + 50 + 30 + 60 = 192.
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("192.00"));

        // The save marks both orders as delivered.
        w->triggerEvent(QStringLiteral("ue_Save"));
        // A ~ stands for NULL. DD3 was not ticked, so it keeps both columns empty.
        QCOMPARE(rows("SELECT BillNO, BillStatus, IsOK FROM T_Bill_Dd ORDER BY IID"),
                 (QStringList{"DD1|已开单|1", "DD2|已开单|1", "DD3|~|~"}));
    }

    // Lines from an order carry their product's category, as typed lines
    // do; a product without one keeps the order line's.
    void linesCarryTheirCategory()
    {
        // P1 gets its category on the product and P2 on the order line, so the two rows of DD1
        // show one source each.
        QVERIFY(run("UPDATE T_Product SET ProductType = '管材' WHERE ProductID = 'P1';"
                    "UPDATE T_BillDdDetail SET ProductType = '型材' WHERE ProductID = 'P2'"));
        pickOrders({"DD1"});
        w->triggerEvent(QStringLiteral("ue_Dd"));
        QCOMPARE(w->dw_det->rowCount(), 2);
        QCOMPARE(w->dw_det->getItemString(1, "producttype"), QStringLiteral("管材"));
        QCOMPARE(w->dw_det->getItemString(2, "producttype"), QStringLiteral("型材"));
        w->triggerEvent(QStringLiteral("ue_Save"));
        QCOMPARE(rows("SELECT ProductID, ProductType FROM T_BillDetail ORDER BY IID"),
                 (QStringList{"P1|管材", "P2|型材"}));
    }

    // After ue_New the editor must have forgotten the imported order. The note typed by hand is
    // then saved as the only one, and DD1 must not be marked by that save.
    void aNewNoteMarksNoOrder()
    {
        pickOrders({"DD1"});
        w->triggerEvent(QStringLiteral("ue_Dd"));
        fx.dialogs->messages().answer(2); // the order's lines, unsaved, are dropped
        w->triggerEvent(QStringLiteral("ue_New"));
        w->sle_cust->setText(QStringLiteral("1002"));
        w->sle_custname->setText(QStringLiteral("示例建材"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
        w->triggerEvent(QStringLiteral("ue_Save"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"1"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd WHERE BillStatus IS NOT NULL"), QStringList{"0"});
    }

    void discountInTenthsAndPickerListing()
    {
        // DD1 is marked as delivered directly in the table, so the picker should leave it out.
        QVERIFY(run("UPDATE T_Bill_Dd SET BillStatus = '已开单' WHERE BillNO = 'DD1'"));
        QStringList listed;
        pickOrders({"DD2"}, false, &listed);
        w->triggerEvent(QStringLiteral("ue_Dd"));
        QCOMPARE(listed, (QStringList{"DD2", "DD3"})); // orders already delivered are not offered
        // Customer 1002 stores 9.5, which is shown unchanged, while the factor 0.9 of customer
        // 1001 turns into 9.00 in twoOrders.
        QCOMPARE(w->em_zk->text(), QStringLiteral("9.50"));
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("5.00"));
        QCOMPARE(w->dw_det->rowCount(), 3);
    }

    // An order imported after the customer's code was typed keeps the
    // previous arrears and the customer line that code gave, opening
    // receivable included, on the screen and in the saved note; the saved
    // note loaded again shows the line the code then gives.
    void previousArrearsAsTheCodeGives()
    {
        // With AccMoney at 0, the arrears can come from Yszk alone. The line expected below is
        // SellMoney 6 + 500 = 506, PayMoney 7, and AccMoney 0 + 500 = 500.
        QVERIFY(run("UPDATE T_Customer SET AccMoney = 0, Yszk = 500 WHERE CustID = '1002'"));
        // The editor from init was opened before the customer changed, so the test goes on with a
        // new one.
        rt::close(w);
        w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
        // Types the code key by key and ends with Return, so that the editor's own lookup runs,
        // and returns the customer line it leaves.
        auto typeCode = [this] {
            w->sle_cust->setText(QString());
            w->sle_cust->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(w->sle_cust, QStringLiteral("1002"));
            QTest::keyClick(w->sle_cust, Qt::Key_Return);
            return w->st_msg->text();
        };
        QCOMPARE(typeCode(),
                 QStringLiteral("客户信息：示例建材 累计应收金额：506.00  累计实收金额：7.00  累计欠款金额：500.00"));
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("500.00"));
        const QString typed = w->st_msg->text();
        pickOrders({"DD2"});
        fx.dialogs->messages().answer(2); // 否: what was typed gives way to the order
        w->triggerEvent(QStringLiteral("ue_Dd"));
        QCOMPARE(w->dw_det->rowCount(), 3);
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("500.00"));
        QCOMPARE(w->st_msg->text(), typed);
        w->triggerEvent(QStringLiteral("ue_Save"));
        // The saved total less what this note itself leaves owing must give back the previous
        // arrears, 500. The casts drop the decimals so the text compares simply.
        QCOMPARE(rows("SELECT CAST(PreArrears AS INTEGER), CAST(SumArrears - QkMoney AS INTEGER) FROM T_Bill"),
                 QStringList{"500|500"});
        w->fu_loadbill(rows("SELECT IID FROM T_Bill").value(0).toLongLong());
        // Kept before the next call, because typeCode rewrites st_msg.
        const QString loaded = w->st_msg->text();
        QCOMPARE(loaded, typeCode());
    }

    // Covers both ways out of the picker without an order: its close box, and the OK button with
    // nothing ticked. The blank editor has 20 lines, so a count of 20 shows that they were not
    // replaced.
    void cancelOrNothingTickedChangesNothing()
    {
        w->sle_custname->setText(QStringLiteral("手工"));
        w->dw_det->setItem(1, "productname", QStringLiteral("手写的行"));
        for (bool cancel : {true, false}) {
            pickOrders({}, cancel);
            w->triggerEvent(QStringLiteral("ue_Dd"));
            QCOMPARE(w->sle_custname->text(), QStringLiteral("手工"));
            QCOMPARE(w->dw_det->rowCount(), 20);
            QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("手写的行"));
        }
    }

    // DD3 belongs to customer 1009, who has no row in T_Customer. The head still comes from the
    // order, but the figures and the customer line have no source and keep what they held.
    void customerWithoutRecordKeepsTheFigures()
    {
        w->em_qqhk->setText(QStringLiteral("3.00"));
        w->st_msg->setText(QStringLiteral("之前"));
        pickOrders({"DD3"});
        fx.dialogs->messages().answer(2); // what was typed gives way to the order
        w->triggerEvent(QStringLiteral("ue_Dd"));
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1009"));
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("3.00"));
        QCOMPARE(w->st_msg->text(), QStringLiteral("之前"));
        QCOMPARE(w->dw_det->rowCount(), 0); // an order without lines
    }
};

int main(int argc, char** argv)
{
    // Widgets need the application object, so it comes before the test object.
    QApplication app(argc, argv);
    TestBillDd t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_bill_dd.moc"
