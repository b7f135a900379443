// Demo orders made into a delivery note through the order picker: the note's
// save marks them, the order list leaves them out until "显示已开单记录", and
// an order saved again in the order editor keeps its mark.

#include "business/delivery/w_bill_dd_select.h"
#include "business/delivery/w_bill_edit.h"
#include "business/orders/w_bill_dd_edit.h"
#include "business/orders/w_bill_dd_list.h"

#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/orders/order_fixture.h"

#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using ordertest::rows;

namespace {

// Call this before the event that opens the window: the timer then ticks inside the modal window's
// own event loop, and act works on the window while the caller still waits. act may hold
// references to the caller's locals, so it has to run before the caller returns.
void onNextModal(std::function<void(rt::Window*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The lambda is not mutable, so the count sits behind a shared pointer that the ticks can
    // change.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
            // deleteLater, not delete: this runs inside the timer's own signal.
            timer->deleteLater();
            act(w);
        } else if (++*tries > tarvo::test::modalWaitTicks) {
            // No modal window in time: act is not called, and whatever it was to fill in stays as
            // it was.
            timer->deleteLater();
        }
    });
    timer->start();
}

// Sorted, so that a window's rows compare with a query's ORDER BY BillNO whatever order the window
// shows them in.
QStringList numbers(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, QStringLiteral("billno"));
    out.sort();
    return out;
}

} // namespace

// One run through three windows on one database. The list window stays open from start to end, so
// each save in the other two is checked by what the same list shows after a reload.
class TestOrderDeliveryFlow : public QObject {
    Q_OBJECT
    ordertest::Fixture fx;

private slots:
    void init() { QVERIFY(fx.setUp(true)); }
    void cleanup()
    {
        QApplication::processEvents();
        fx.tearDown();
    }

    void pickedOrdersLeaveTheList()
    {
        // An order without BillStatus is open; this one result is what both the list and the
        // picker are held to.
        const QStringList open = rows("SELECT BillNO FROM T_Bill_Dd WHERE NYear = 2026 AND NMonth = 3 "
                                      "AND BillStatus IS NULL ORDER BY BillNO");
        QVERIFY2(open.size() >= 2, qPrintable(open.join(u',')));
        QPointer<w_bill_dd_list> list = rt::open(QStringLiteral("w_bill_dd_list")).as<w_bill_dd_list>();
        QVERIFY(list);
        QCOMPARE(numbers(list->dw_bill), open);

        // The delivery editor takes the first two through the picker.
        const QStringList picked{open.at(0), open.at(1)};
        // A QPointer turns null when its window is destroyed, so the close further down is skipped
        // if the save has already closed the note.
        QPointer<w_bill_edit> note = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        QVERIFY(note);
        QStringList offered;
        onNextModal([&](rt::Window* w) {
            auto* d = qobject_cast<w_bill_dd_select*>(w);
            // QVERIFY returns from the lambda alone, not from the test method.
            QVERIFY(d);
            offered = numbers(d->dw_bill);
            for (int r = 1; r <= d->dw_bill->rowCount(); ++r)
                if (picked.contains(d->dw_bill->getItemString(r, QStringLiteral("billno"))))
                    d->dw_bill->setItem(r, QStringLiteral("checkit"), rt::Value(qint64(1)));
            d->cb_ok->triggerClicked();
        });
        note->triggerEvent(QStringLiteral("ue_Dd"));
        QCOMPARE(offered, open);
        // The note has to carry over the lines of both orders, so its row count must equal the
        // detail rows stored under the two numbers.
        const int lines = rows(QStringLiteral("SELECT COUNT(*) FROM T_BillDdDetail WHERE BillNO IN ('%1', '%2')")
                                   .arg(picked.at(0), picked.at(1)))
                              .value(0)
                              .toInt();
        QCOMPARE(note->dw_det->rowCount(), lines);
        const int notes = rows("SELECT COUNT(*) FROM T_Bill").value(0).toInt();
        note->triggerEvent(QStringLiteral("ue_Save"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill").value(0).toInt(), notes + 1);
        for (const QString& n : picked)
            QCOMPARE(rows("SELECT BillStatus, IsOK FROM T_Bill_Dd WHERE BillNO = ?", {rt::Value(n)}),
                     QStringList{"已开单|1"});
        if (note)
            rt::close(note);

        // Gone from the list until the tick box shows them.
        QStringList rest = open;
        rest.removeAll(picked.at(0));
        rest.removeAll(picked.at(1));
        list->ue_refresh();
        QCOMPARE(numbers(list->dw_bill), rest);
        list->cbx_all->setChecked(true);
        // The tick state is set first and the handler called by hand, so the handler finds the new
        // state.
        list->cbx_all->onClicked();
        // Asks for contains, not equality: with the box ticked, orders marked before this test may
        // show as well.
        for (const QString& n : picked)
            QVERIFY(numbers(list->dw_bill).contains(n));

        // Saved again in the order editor: still delivered, still left out.
        const QString iid = rows("SELECT IID FROM T_Bill_Dd WHERE BillNO = ?", {rt::Value(picked.at(0))}).value(0);
        rt::message().clear();
        QPointer<w_bill_dd_edit> order = rt::openWithParm(QStringLiteral("w_bill_dd_edit"), rt::Value(iid))
                                             .as<w_bill_dd_edit>();
        QVERIFY(order);
        order->triggerEvent(QStringLiteral("ue_Save"));
        // Without this message the check of the mark below would also pass for an order that was
        // not written at all.
        QVERIFY(fx.dialogs->messages().texts().contains(QStringLiteral("订单保存成功！")));
        QCOMPARE(rows("SELECT BillStatus, IsOK FROM T_Bill_Dd WHERE BillNO = ?", {rt::Value(picked.at(0))}),
                 QStringList{"已开单|1"});
        if (order)
            rt::close(order);
        list->cbx_all->setChecked(false);
        list->cbx_all->onClicked();
        QCOMPARE(numbers(list->dw_bill), rest);
        rt::close(list);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestOrderDeliveryFlow t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_order_delivery_flow.moc"
