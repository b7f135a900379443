// The chain's till beside the desk, from the login on: another module
// opened from the desk holds the sale with the member swiped and the
// salesman chosen, and 取单 at the next till brings all of it back.

#include "business/till/w_pos_qd.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>

using tarvo::test::inModal;

namespace {

// Drives the real desk and till by simulated clicks and keys, then compares what the till shows
// before and after a sale is held. Each test gets its own application, started in init and dropped
// in cleanup. The test reaches the till through openTill twice: first to build the sale, then to
// take it back through the modal dialog. The file names from heldFiles tell whether a held sale
// was written and later removed.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Looks below the current working directory and returns bare file names sorted by name, so two
// calls can be compared directly.
QStringList heldFiles()
{
    return QDir(QDir::current().filePath(QStringLiteral("BillFilePos"))).entryList({"*.txt"}, QDir::Files);
}

} // namespace

class TestChainTillHeld : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    // Returns null when the desk item, the window or the shop entry is not found, which callers
    // must check. The selection handler is called by hand with the chosen index.
    pos::w_bill_pos* openTill()
    {
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        if (!till || till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        settle();
        return till;
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
    }
    void cleanup()
    {
        // The raw frame pointer is cleared before the application it was started from is
        // destroyed.
        tearDown();
        frame = nullptr;
        app.reset();
    }

    void anotherModuleHoldsTheSale()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        QTest::keyClick(till->sle_card, Qt::Key_Return);
        settle();
        const QString member = till->sle_name->text();
        QVERIFY(!member.isEmpty());
        // Items count from 1, so selecting the third needs at least three.
        QVERIFY(till->ddlb_ywy->totalItems() > 2);
        till->ddlb_ywy->selectItem(3);
        const QString salesman = till->ddlb_ywy->text();
        QVERIFY(!salesman.trimmed().isEmpty());
        till->sle_tm->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tm, QStringLiteral("2000002010012"));
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        settle();
        QCOMPARE(till->dw_det->rowCount(), 1);
        const QString product = till->dw_det->getItemString(1, QStringLiteral("productid"));
        // Taken before leaving the till, so the one extra file afterwards can only come from this
        // sale.
        const QStringList before = heldFiles();

        QVERIFY(clickDesk(frame, QStringLiteral("基础资料"), QStringLiteral("w_product")));
        QVERIFY(!clienttest::openWindow<pos::w_bill_pos>("w_bill_pos"));
        QCOMPARE(heldFiles().size(), before.size() + 1);
        const QStringList said{QStringLiteral("未结商品已挂单，可在取单中取回")};
        QCOMPARE(dialogs->messages().texts(), said);

        // The earlier window is closed, so the pointer has to be replaced before any further use.
        till = openTill();
        QVERIFY(till);
        QCOMPARE(till->dw_det->rowCount(), 0);
        QCOMPARE(till->sle_card->text(), QString());
        QRect amount, heading, shown, dialog;
        // Registered before the menu click that opens the dialog. A failed check in here leaves
        // only the lambda, so the rectangles are recorded now and judged after the dialog closes.
        inModal([&](QWidget* m) {
            auto* qd = qobject_cast<w_pos_qd*>(m);
            QVERIFY(qd);
            QTRY_VERIFY(qd->ib_listed);
            QApplication::processEvents();
            // 金额 in view as the dialog opens, colour, size and batch before it.
            QWidget* vp = qd->dw_det->viewport();
            amount = qd->dw_det->cellRect(1, QStringLiteral("billmoney"));
            heading = qd->dw_det->objectRect(QStringLiteral("billmoney_t"), 0);
            shown = vp->rect();
            // Clips the preview to the dialog's client area: a 400 wide preview with 380 visible
            // gives 380, and the size comparison below fails.
            dialog = QRect(vp->mapTo(qd, QPoint(0, 0)), vp->size()).intersected(qd->client()->geometry());
            // The newest first: the one just held.
            qd->cb_ok->triggerClicked();
        });
        till->menu->click(QStringLiteral("m_取单"));
        settle();
        // The rectangles stay empty if the lambda returned early, which the first condition
        // catches.
        QVERIFY2(!amount.isEmpty() && shown.contains(amount) && shown.contains(heading),
                 qPrintable(QStringLiteral("金额 %1..%2, the preview shows 0..%3")
                                .arg(amount.left())
                                .arg(amount.right())
                                .arg(shown.right())));
        QCOMPARE(dialog.size(), shown.size());
        QCOMPARE(dialogs->messages().texts(), said);
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("productid")), product);
        QCOMPARE(till->sle_card->text(), QStringLiteral("V0003"));
        QCOMPARE(till->sle_name->text(), member);
        QCOMPARE(till->ddlb_ywy->text(), salesman);
        // Equal names, not just an equal count: the retrieved sale's file is gone and the others
        // remain.
        QCOMPARE(heldFiles(), before);
    }
};

QTEST_MAIN(TestChainTillHeld)
#include "test_chain_till_held.moc"
