// Two desks with one repair order open in the processing window: a save over
// the order that the other desk changed or deleted since it was opened
// stores nothing and says so; opened again, the order saves.

#include "business/documents/document_store.h"
#include "pos/repair/repair_store.h"
#include "pos/repair/w_bill_wx_wxgl.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/modal_closer.h"

using namespace postest;
using pos::w_bill_wx_wxgl;
using tarvo::test::inModal;

namespace {

// The part P1 typed into the first line with its quantity, by the keyboard.
void typeLine(w_bill_wx_wxgl* w, const QString& amount)
{
    w->dw_det->setFocus();
    w->dw_det->setRow(1);
    w->dw_det->setColumn(QStringLiteral("productid"));
    QApplication::processEvents();
    w->dw_det->selectText(1, 100);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    w->dw_det->setRow(1);
    w->dw_det->setColumn(QStringLiteral("amount"));
    QApplication::processEvents();
    w->dw_det->setText(amount);
    w->dw_det->acceptText();
    QApplication::processEvents();
}

// Opens the processing window on the order, runs what the desk does in it
// and closes it if it is still open.
void atDesk(const QString& iid, const std::function<void(w_bill_wx_wxgl*)>& does)
{
    inModal([does](QWidget* m) {
        auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
        if (!w)
            return;
        QApplication::processEvents();
        QPointer<w_bill_wx_wxgl> left(w);
        does(w);
        if (left && left->isVisible()) {
            left->markUnchanged();
            left->cb_close->triggerClicked();
        }
    });
    rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
    QApplication::processEvents();
}

QString storedLines()
{
    return rows(db(), "SELECT ProductID, Amount FROM T_BillWxDetail WHERE RegID = '1' ORDER BY SortID");
}

QString stock() { return rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = 'S1门店' AND PID = 'P1'"); }

} // namespace

class TestRepairTwoDesks : public QObject {
    Q_OBJECT

    QString book()
    {
        pos::RepairIntake in;
        in.sendDate = QDate(2026, 12, 14);
        in.now = QDateTime(in.sendDate, QTime(10, 0));
        in.custId = QStringLiteral("C1");
        in.custName = QStringLiteral("S1会员");
        in.linkMan = QStringLiteral("张三");
        in.tel = QStringLiteral("13800000000");
        in.ck = QStringLiteral("S1门店");
        const bizcore::StoreOutcome o = pos::RepairStore().saveIntake(in);
        return o.ok ? o.key : QString();
    }

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run(db(),
                    "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) VALUES "
                    "(901, '1', 'S1门店', 'P1', 'S1衬衫', '', '', '', 6, 10, 9)")
                && run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID IN ('29', '41')") && db().commit() == 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        gs_userid = QStringLiteral("admin");
    }
    void cleanup()
    {
        rt::setFixedClock(QDateTime());
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // Both desks opened the order; the second sets 5 and saves first, the
    // first sets 2 and saves: refused, the order and the stock are the
    // second desk's. Opened again, the first desk's 2 is stored.
    void changedMeanwhile()
    {
        const QString iid = book();
        QVERIFY(!iid.isEmpty());
        QStringList seen;
        atDesk(iid, [&](w_bill_wx_wxgl* first) {
            atDesk(iid, [&](w_bill_wx_wxgl* second) {
                typeLine(second, QStringLiteral("5"));
                second->cb_1->triggerClicked();
            });
            seen << storedLines();
            typeLine(first, QStringLiteral("2"));
            first->cb_1->triggerClicked();
            seen << (first->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        QCOMPARE(seen, (QStringList{"P1|5", "open"}));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{bizcore::DocumentStore::changedText()});
        QCOMPARE(storedLines(), QStringLiteral("P1|5"));
        QCOMPARE(stock(), QStringLiteral("4"));

        atDesk(iid, [&](w_bill_wx_wxgl* again) {
            seen << again->dw_det->getItemString(1, QStringLiteral("amount"));
            typeLine(again, QStringLiteral("2"));
            again->cb_1->triggerClicked();
        });
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QCOMPARE(storedLines(), QStringLiteral("P1|2"));
        QCOMPARE(stock(), QStringLiteral("7"));
    }

    // The other desk deleted the order: the save does not bring it back.
    void deletedMeanwhile()
    {
        const QString iid = book();
        QVERIFY(!iid.isEmpty());
        atDesk(iid, [&](w_bill_wx_wxgl* w) {
            QVERIFY(pos::RepairStore().remove(iid).ok);
            typeLine(w, QStringLiteral("2"));
            w->cb_1->triggerClicked();
        });
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{bizcore::DocumentStore::removedText()});
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("0"));
        QCOMPARE(storedLines(), QString());
        QCOMPARE(stock(), QStringLiteral("9"));
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairTwoDesks)
#include "test_repair_two_desks.moc"
