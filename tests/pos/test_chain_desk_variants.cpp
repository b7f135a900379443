// A chain product's colour and size picked on the desk of the chain demo's
// shop 1: 1001 typed into a new line of 送货单开单 and of 采购管理's 进货单,
// its picker showing each stock row's colour and size, 白 M double-clicked;
// the saved line names 白 M and the save moves that stock row alone.

#include "business/delivery/w_bill_edit.h"
#include "business/masterdata/w_product_find.h"
#include "business/purchases/w_bill_in_edit.h"
#include "business/purchases/w_bill_in_list.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"

#include <QtTest>

using postest::ChainClient;

namespace {

// Three passes rather than one, so that events posted by a handler in one pass are still handled
// in the next. It does not wait for timers that are not yet due.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The key goes to whatever widget holds the focus at that moment, so the caller must have put the
// focus in place first.
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), k, m);
    settle();
}

} // namespace

class TestChainDeskVariants : public QObject, ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    // Gives the result as text, fields parted by | and rows by line breaks, which is the form the
    // tests compare against. The commit ends the read's transaction, so the next call starts a new
    // one instead of reading on in an old one.
    QString owner(const QString& sql, const QList<rt::Value>& params = {})
    {
        const QString out = postest::rows(demo->owner, sql, params);
        demo->owner.commit();
        return out;
    }
    // Each stock row of 1001 in the store, by colour and size.
    QString variants(const QString& ck)
    {
        // The fixed order lets two snapshots be compared as plain strings, and COALESCE turns a
        // missing colour or size into an empty field.
        return owner("SELECT COALESCE(Ys, ''), COALESCE(Size, ''), Amount FROM T_Store WHERE RegID = '1' AND Ck = ? "
                     "AND PID = '1001' ORDER BY Ys, Size",
                     {ck});
    }
    // The rows expected after amount moved the 白 M row.
    static QString moved(const QString& before, double amount)
    {
        // With amount -2, a row 白|M|10 becomes 白|M|8 and every other row stays as it was, so a
        // comparison with the result also catches a change to another variant. Without a 白 M row
        // the text comes back unchanged, which is why both tests check for that row first.
        QStringList rows = before.split(u'\n');
        for (QString& r : rows)
            if (r.startsWith(QStringLiteral("白|M|")))
                r = QStringLiteral("白|M|%1").arg(r.section(u'|', 2).toDouble() + amount);
        return rows.join(u'\n');
    }

    // The shop's counter store, where the demo's 1001 is kept.
    static bool chooseStore(rt::DropDownListBox* ck)
    {
        const int at = ck->findText(QStringLiteral("一店门市"));
        if (at < 0)
            return false;
        ck->setCurrentIndex(at);
        settle();
        // The text is read back after the events have run, so a choice that did not hold gives
        // false.
        return ck->text().trimmed() == u"一店门市";
    }
    // 1001 typed into the line's code and entered; in the picker, its rows'
    // colour and size seen, and 白 M double-clicked. Then 2 in the amount.
    void pickWhiteM(rt::DataWindow* grid, QStringList* shown)
    {
        grid->setFocus(Qt::OtherFocusReason);
        grid->setRow(1);
        grid->setColumn(QStringLiteral("productid"));
        settle();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1001"));
        // Set before Return is sent, because the picker is worked from this callback while it is
        // open. The steps after that key expect it to be closed again.
        clienttest::whenModal([shown] {
            auto* p = clienttest::openWindow<w_product_find>(QStringLiteral("w_product_find"));
            if (!p)
                return;
            settle();
            // Rows count from 1, so 0 stands for no row to pick.
            int white = 0;
            for (int r = 1; r <= p->dw_product->rowCount(); ++r) {
                const QString ys = p->dw_product->getItemString(r, QStringLiteral("ys"));
                const QString size = p->dw_product->getItemString(r, QStringLiteral("size"));
                *shown << p->dw_product->getItemString(r, QStringLiteral("productid")) + u' ' + ys + size;
                if (ys == u"白" && size == u"M")
                    white = r;
            }
            // The size is a column the picker shows.
            if (p->dw_product->objectRect(QStringLiteral("size"), 1).isEmpty()) {
                shown->append(QStringLiteral("<no size column>"));
                // Sends the callback down the path below that closes the picker without a pick.
                white = 0;
            }
            if (white == 0) {
                rt::close(p);
                return;
            }
            // The cell's rectangle is asked for only after scrolling, since the double-click needs
            // a point inside the visible viewport.
            p->dw_product->scrollToRow(white);
            const QRect cell = p->dw_product->objectRect(QStringLiteral("productname"), white);
            QTest::mouseDClick(p->dw_product->viewport(), Qt::LeftButton, {}, cell.center());
            settle();
            // A picker that the double-click left open is closed here, so that it cannot hold up
            // the rest of the test.
            if (p->isLive())
                rt::close(p);
        });
        key(Qt::Key_Return);
        // Return is pressed until the cursor reaches the amount, at most 12 times, so a column
        // that is never reached ends in a failed comparison and not in an endless loop.
        for (int i = 0; i < 12 && grid->getColumnName().toLower() != u"amount"; ++i)
            key(Qt::Key_Return);
        // A failure here leaves only this helper; the calling test is marked failed but runs on.
        QCOMPARE(grid->getColumnName().toLower(), QStringLiteral("amount"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        key(Qt::Key_Return);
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
        tearDown();
        frame = nullptr;
        app.reset();
    }

    void deliveryNoteMovesThePickedRow()
    {
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_bill_edit")));
        auto* w = clienttest::openWindow<w_bill_edit>("w_bill_edit");
        QVERIFY(w);
        settle();
        // One customer is enough; the same code later finds the saved bill.
        const QString cust = owner("SELECT CustID FROM T_Customer WHERE RegID = '1' ORDER BY CustID LIMIT 1");
        w->sle_cust->setText(cust);
        w->sle_custname->setText(owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = ?", {cust}));
        QVERIFY(chooseStore(w->ddlb_ck));
        const QString ck = w->ddlb_ck->text().trimmed();
        // Taken once the store is known and before anything is saved, as the base for the final
        // comparison.
        const QString before = variants(ck);
        QVERIFY2(before.contains(QStringLiteral("白|M|")), qPrintable(ck + u'\n' + before));
        QStringList shown;
        pickWhiteM(w->dw_det, &shown);
        // Two variants of the same product must both appear, so the picker has to list them as
        // separate rows.
        QVERIFY2(shown.contains(QStringLiteral("1001 白M")) && shown.contains(QStringLiteral("1001 黑L")),
                 qPrintable(shown.join(u',')));
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("ys")), QStringLiteral("白"));
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("size")), QStringLiteral("M"));
        key(Qt::Key_S, Qt::ControlModifier);
        // An empty list means that the save raised no message.
        QCOMPARE(dialogs->messages().texts(), QStringList());
        // The highest IID picks this customer's newest bill that has IsPos = 0.
        QCOMPARE(owner("SELECT d.ProductID, d.Ys, d.Size, d.Amount FROM T_BillDetail d JOIN T_Bill b ON b.RegID = "
                       "d.RegID AND b.BillNO = d.BillNO WHERE b.RegID = '1' AND b.CustID = ? AND b.IsPos = 0 ORDER BY "
                       "b.IID DESC LIMIT 1",
                       {cust}),
                 QStringLiteral("1001|白|M|2"));
        QCOMPARE(variants(ck), moved(before, -2));
        w->markUnchanged();
    }

    void purchaseMovesThePickedRow()
    {
        const QString supp = QStringLiteral("G1");
        // Committed at once, so that the client can find the supplier when its code is typed
        // below.
        QVERIFY(postest::run(demo->owner, "INSERT INTO T_Supplier (RegID, SuppID, SuppName, Spell) VALUES ('1', "
                                          "'G1', '一店供应商', 'YDGYS')")
                && demo->owner.commit() == 0);
        QVERIFY(clickDesk(frame, QStringLiteral("采购管理"), QStringLiteral("w_bill_in_list")));
        auto* list = clienttest::openWindow<w_bill_in_list>("w_bill_in_list");
        QVERIFY(list);
        list->menu->click(QStringLiteral("m_新增"));
        settle();
        auto* e = clienttest::openWindow<w_bill_in_edit>("w_bill_in_edit");
        QVERIFY(e);
        e->sle_supp->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(e->sle_supp, supp);
        key(Qt::Key_Return);
        // Only the code was typed, so the name shows that the supplier was looked up.
        QCOMPARE(e->sle_suppname->text(), QStringLiteral("一店供应商"));
        // pickWhiteM works on row 1, so a bill without lines is given one first.
        if (e->dw_det->rowCount() == 0)
            e->triggerEvent(QStringLiteral("ue_addrow"));
        QVERIFY(chooseStore(e->ddlb_ck));
        const QString ck = e->ddlb_ck->text().trimmed();
        const QString before = variants(ck);
        QVERIFY2(before.contains(QStringLiteral("白|M|")), qPrintable(ck + u'\n' + before));
        QStringList shown;
        pickWhiteM(e->dw_det, &shown);
        QVERIFY2(shown.contains(QStringLiteral("1001 白M")), qPrintable(shown.join(u',')));
        QCOMPARE(e->dw_det->getItemString(1, QStringLiteral("size")), QStringLiteral("M"));
        e->menu->click(QStringLiteral("m_保存"));
        settle();
        // Unlike the delivery note, this save reports success, and that must be the only message.
        QCOMPARE(dialogs->messages().texts(), QStringList{QStringLiteral("单据保存成功！")});
        QCOMPARE(owner("SELECT d.ProductID, d.Ys, d.Size, d.Amount FROM T_BillInDetail d JOIN T_BillIn b ON b.RegID = "
                       "d.RegID AND b.BillNO = d.BillNO WHERE b.RegID = '1' AND b.SuppID = ? ORDER BY b.IID DESC "
                       "LIMIT 1",
                       {supp}),
                 QStringLiteral("1001|白|M|2"));
        // A purchase adds to stock: 白|M|10 before would be 白|M|12 now, with the other variants as
        // they were.
        QCOMPARE(variants(ck), moved(before, 2));
        e->markUnchanged();
    }
};

QTEST_MAIN(TestChainDeskVariants)
#include "test_chain_desk_variants.moc"
