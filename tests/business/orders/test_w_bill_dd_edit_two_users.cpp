// Two users with one stored sales order open in two order editors: the save
// of the one who saved second stores nothing and says so; an editor opened
// on the order afterwards saves it.

#include "business/documents/document_store.h"
#include "business/orders/w_bill_dd_edit.h"
#include "runtime/app/message.h"
#include "tests/business/orders/order_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using ordertest::rows;
using rt::Value;

// Runs two editors on order 1 through the window-open call and the ue_save event, then judges each
// save by the last dialog text and by EditStamp. A stored save raises that stamp by one and a
// refused save leaves it alone. Windows opened through openOn are recorded so that cleanup can
// close them even when a failed check leaves the test early.
class TestWBillDdEditTwoUsers : public QObject {
    Q_OBJECT
    ordertest::Fixture fx;
    // A QPointer turns null when its window is destroyed, so cleanup can skip editors already
    // deleted after saving.
    QList<QPointer<w_bill_dd_edit>> opened;

    w_bill_dd_edit* openOn(qint64 iid)
    {
        rt::message().clear();
        auto* w = rt::openWithParm(QStringLiteral("w_bill_dd_edit"), Value(QString::number(iid))).as<w_bill_dd_edit>();
        if (w)
            opened << w;
        QApplication::processEvents();
        return w;
    }
    // 保存 as the toolbar sends it.
    static void save(w_bill_dd_edit* w)
    {
        w->triggerEvent("ue_save");
        QApplication::processEvents();
    }

private slots:
    void init() { QVERIFY(fx.setUp(true)); }
    void cleanup()
    {
        for (const QPointer<w_bill_dd_edit>& w : opened)
            if (w && w->isLive()) {
                w->markUnchanged();
                rt::close(w);
            }
        opened.clear();
        QApplication::processEvents();
        // processEvents does not deliver deferred deletes, so they are flushed here, before the
        // fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.tearDown();
    }

    void secondSaveRefused()
    {
        const QString stamp = QStringLiteral("SELECT EditStamp FROM T_Bill_Dd WHERE IID = 1");
        // Later checks are relative to this value: starting from 4, they expect 5, still 5, then
        // 6.
        const QStringList before = rows(stamp);
        QPointer<w_bill_dd_edit> a = openOn(1);
        // Both editors must be open before either saves, otherwise the second would load the new
        // stamp and there would be no conflict.
        QPointer<w_bill_dd_edit> b = openOn(1);
        QVERIFY(a && b);
        save(b);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"订单保存成功！"});
        // A stored save closes its editor, which may be deleted already or merely no longer live.
        QVERIFY(!b || !b->isLive());
        QCOMPARE(rows(stamp), QStringList{QString::number(before.value(0).toLongLong() + 1)});

        save(a);
        QCOMPARE(fx.dialogs->messages().texts().last(), bizcore::DocumentStore::changedText());
        QVERIFY(a && a->isLive()); // what its user typed is still there
        QCOMPARE(rows(stamp), QStringList{QString::number(before.value(0).toLongLong() + 1)});

        QPointer<w_bill_dd_edit> again = openOn(1);
        QVERIFY(again);
        save(again);
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("订单保存成功！"));
        QCOMPARE(rows(stamp), QStringList{QString::number(before.value(0).toLongLong() + 2)});
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillDdEditTwoUsers t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_dd_edit_two_users.moc"
