// The till library's own checkout of the first edition's name, opened by
// its qualified name: the payment window's face and field handling, and
// nothing behind them. And the chain till's quantity dialog, opened as the
// till opens it: its frame and places, decimals kept, Enter moving to 确定.

#include "pos/checkout/w_pos_pay.h"
#include "pos/checkout/w_pos_sl.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_folder.h"

#include "business/till/dialog_parts.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/core/profile.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

#include <QApplication>
#include <QPointer>

using namespace postest;
using rt::Decimal;
using tarvo::test::inModal;

namespace {

// Opens two till windows by their qualified class names and works them with real clicks and keys.
// The checkout window must look complete but save nothing, and the quantity dialog must hand back
// a quantity or a cancel. Opening blocks until the window closes, so each test registers its steps
// with inModal first, copies what it sees into locals, and checks most of it afterwards. Enter is
// sent through a helper that lets pending events run, so a following focus check sees the result.
void enter(QWidget* w = nullptr)
{
    QTest::keyClick(w ? w : QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

// Sizes and places below are compared in these units rather than in pixels.
QRect units(QWidget* w) { return rt::geometryUnits(w); }

} // namespace

class TestCheckoutSkeleton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // A known print choice for each test; opensShowsNothingSavesNothing() overwrites it with
        // its own.
        QVERIFY(fx.folder->writeFile("System.ini", "[Print]\r\nIsPrintBill=0\r\n"));
    }
    void cleanup() { fx.tearDown(); }

    // The first edition's till reaches its own checkout by the plain name.
    void plainNameIsTheFirstEditions()
    {
        const rt::ClassEntry* plain = rt::ClassRegistry::global().findClass(QStringLiteral("w_pos_js"));
        QVERIFY(plain);
        // The plain and the qualified name have to stay two entries: if the till library
        // registered its window under the plain name too, the first edition's till could get the
        // wrong checkout.
        QCOMPARE(plain->library, QStringLiteral("bizcore"));
        QVERIFY(rt::ClassRegistry::global().findClass(QStringLiteral("pos::w_pos_js")));
    }

    // The print choice stored before: left ticked over a stored "0", or
    // unticked over a stored "1", the box differs from it when the window
    // closes, so a close that stored the box would change the setting.
    void opensShowsNothingSavesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("untick");
        QTest::newRow("left ticked over 0") << "0" << false;
        QTest::newRow("unticked over 1") << "1" << true;
    }
    // Opened with a sale it shows none of it, its other ways as designed;
    // typed amounts change no change figure; OK (click, Enter, F5) saves
    // nothing and stays open; 关闭 sets is_save "0", hands nothing back and
    // stores no print choice.
    void opensShowsNothingSavesNothing()
    {
        QFETCH(QString, stored);
        QFETCH(bool, untick);
        // Written before the window opens, and read again at the end to show that it is unchanged.
        QVERIFY(fx.folder->writeFile("System.ini", "[Print]\r\nIsPrintBill=" + stored.toLatin1() + "\r\n"));
        rt::DataWindow lines;
        lines.setDataObject(QStringLiteral("dw_pos_det"));
        fillLines(&lines.dataStore(), {{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(2), {}}});
        st_pos sale;
        sale.ck = QStringLiteral("门店");
        sale.zje = Decimal(20);
        // A plain pointer to the local above, so the lines must live until openWithObject has
        // returned. Copying the sale into std::any copies the pointer, not the lines.
        sale.dw_det = &lines;
        const QString bills = rows(db(), "SELECT COUNT(*) FROM T_Bill");
        QStringList shown, after, ways;
        // way starts as "?", so the empty text expected later can only have come from the window.
        QString isSave, saveBefore, way = QStringLiteral("?");
        QSize size;
        QList<QRect> buttons;
        bool stayedOpen = false;
        // Emptied first, so that a text found in the message afterwards could only have been
        // handed back by the window.
        rt::message().clear();
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_js*>(m);
            QVERIFY(w);
            // Keys and focusWidget() depend on an active window; without the wait the focus checks
            // could run too early.
            QVERIFY(QTest::qWaitForWindowActive(w));
            size = QSize(w->widthUnits(), w->heightUnits());
            buttons = {units(w->cb_ok), units(w->cb_cancel)};
            // Read before anything is typed: the sale of 20 was handed over, yet every figure has
            // to read 0.00.
            shown = {w->st_zje->text(), w->st_yfje->text(), w->st_zl->text(), w->em_xj->text(),
                     w->cbx_print->checked() ? "ticked" : "clear"};
            // Items of this list count from 1, so the last index is totalItems() itself.
            for (int i = 1; i <= w->ddplb_qt->totalItems(); ++i)
                ways << w->ddplb_qt->text(i);
            way = w->ddplb_qt->text();
            saveBefore = w->is_save;
            w->grab().save(tarvo::test::screenPath(QStringLiteral("pos_w_pos_js.png")));
            // Cash above the payable; Enter walks on as in the payment window.
            w->em_xj->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            // Any text already in the field is selected, so that 50 replaces it.
            w->em_xj->selectAll();
            QTest::keyClicks(w->em_xj, QStringLiteral("50"));
            enter();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->em_yhk));
            if (untick)
                w->cbx_print->setChecked(false);
            // The three ways to confirm, one after the other. The window must survive all of them,
            // which is why it is checked only after the F5 has been processed.
            w->cb_ok->triggerClicked();
            enter(w->cb_ok);
            QTest::keyClick(w, Qt::Key_F5);
            QApplication::processEvents();
            stayedOpen = w->isLive() && w->isVisible();
            // 50 in cash leaves the change at 0.00. The functions are called directly and must
            // give fixed answers: an empty number, and 1 from the other three.
            after = {w->st_zl->text(), w->fu_getno(), QString::number(w->fu_zl()),
                     QString::number(w->fu_print(QStringLiteral("XS1"))), QString::number(w->fu_syntax())};
            w->cb_cancel->triggerClicked();
            // Read inside the steps, while the window can still be reached.
            isSave = w->is_save;
        });
        rt::openWithObject(QStringLiteral("pos::w_pos_js"), std::any(sale));
        QCOMPARE(size, QSize(2981, 1476));
        // value() gives an empty rectangle if the steps ended early, so the test fails on a
        // comparison instead of an index out of range.
        QCOMPARE(buttons.value(0).x(), 928);
        QCOMPARE(buttons.value(1).x(), 1431);
        QCOMPARE(shown, (QStringList{"0.00", "0.00", "0.00", "", "ticked"}));
        QCOMPARE(ways, (QStringList{"分期付款", "欠款"}));
        QCOMPARE(way, QString());
        QCOMPARE(saveBefore, QString());
        QVERIFY(stayedOpen);
        QCOMPARE(after, (QStringList{"0.00", "", "1", "1", "1"}));
        QCOMPARE(isSave, QStringLiteral("0"));
        QCOMPARE(rt::message().stringParm.toString(), QString());
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill"), bills);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        // At closing the box is the opposite of what is stored, ticked over "0" or clear over "1",
        // so an unchanged value proves that nothing was written.
        QCOMPARE(rt::profileString(QStringLiteral("System.ini"), QStringLiteral("Print"), QStringLiteral("IsPrintBill"),
                                   QString()),
                 stored);
    }

    // The quantity dialog as the chain till opens it, left by 确定, 关闭 or
    // Esc (which presses 关闭).
    void quantity_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("typed"); // "" keeps what is shown
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("result"); // "" is a cancel
        QTest::newRow("5 becomes 8") << "5"
                                     << "8"
                                     << "确定"
                                     << "5"
                                     << "8";
        // Neither the quantity shown nor the one typed may be rounded to a whole number: 1.5 in,
        // 2.25 out.
        QTest::newRow("decimals kept") << "1.5"
                                       << "2.25"
                                       << "确定"
                                       << "1.5"
                                       << "2.25";
        // Nothing is typed, so 确定 has to return the quantity it was opened with and not count as a
        // cancel.
        QTest::newRow("unchanged") << "3"
                                   << ""
                                   << "确定"
                                   << "3"
                                   << "3";
        // The typed 7 must be dropped: closing gives a cancel with no text, not the edited
        // quantity.
        QTest::newRow("closed after editing") << "3"
                                              << "7"
                                              << "关闭"
                                              << "3"
                                              << "";
        QTest::newRow("Esc after editing") << "3"
                                           << "7"
                                           << "Esc"
                                           << "3"
                                           << "";
    }
    // Notes what the dialog shows, types over it if the row says so, and leaves by the given way.
    // The outcome is then read from lastDialogResult(), which must be there after a cancel as
    // well.
    void quantity()
    {
        QFETCH(QString, parm);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, shown);
        QFETCH(QString, result);
        QString seen, title;
        QSize size;
        QList<QRect> places;
        bool openAfterEnter = false, focusOnOk = false, selected = false, closedAtOnce = false;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_sl*>(m);
            QVERIFY(w);
            title = w->windowTitle();
            size = QSize(w->widthUnits(), w->heightUnits());
            // The order matters: it is that of the five expected rectangles below.
            places = {units(w->cb_close), units(w->cb_ok), units(w->em_sl), units(w->st_zk), units(w->gb_1)};
            seen = w->em_sl->text();
            if (parm == QLatin1String("1.5"))
                w->grab().save(tarvo::test::screenPath(QStringLiteral("pos_w_pos_sl.png")));
            // The whole quantity must be selected on opening, so that typing 8 over 5 gives 8 and
            // not 58.
            selected = w->em_sl->selectedText() == seen;
            if (!typed.isEmpty())
                QTest::keyClicks(w->em_sl, typed); // over the selected quantity
            if (leave == u"Esc") {
                // Esc may destroy the dialog while the key is being handled. The QPointer then
                // turns null, where w would dangle, and the steps return without touching w again.
                QPointer<QWidget> left(w);
                QTest::keyClick(w->em_sl, Qt::Key_Escape);
                closedAtOnce = !left || !left->isVisible();
                return;
            }
            // Enter only moves the focus to 确定. If it also confirmed, the dialog would be gone
            // before the two checks that follow.
            enter(w->em_sl);
            openAfterEnter = w->isLive() && w->isVisible();
            focusOnOk = QApplication::focusWidget() == w->cb_ok;
            if (leave == u"确定")
                w->cb_ok->triggerClicked();
            else
                w->cb_close->triggerClicked();
            closedAtOnce = !w->isVisible();
        });
        rt::message().clear();
        rt::openWithParm(QStringLiteral("pos::w_pos_sl"), rt::Value(parm));
        QCOMPARE(title, QStringLiteral("修改数量"));
        QCOMPARE(size, QSize(1545, 824));
        QCOMPARE(places,
                 (QList<QRect>{{869, 564, 384, 128},
                               {421, 564, 384, 128},
                               {594, 228, 622, 116},
                               {69, 248, 530, 84},
                               {14, 24, 1486, 504}}));
        QCOMPARE(seen, shown);
        QVERIFY(selected);
        QVERIFY(closedAtOnce);
        // The Esc row returns before Enter is pressed, so both flags are still false there and say
        // nothing.
        if (leave != u"Esc") {
            QVERIFY(openAfterEnter);
            QVERIFY(focusOnOk);
        }
        const bizcore::DialogResult* r = bizcore::lastDialogResult();
        QVERIFY(r);
        // An empty expected result stands for a cancel, so the same column checks both the flag
        // and the text.
        QCOMPARE(r->cancelled, result.isEmpty());
        QCOMPARE(r->text, result);
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestCheckoutSkeleton)
#include "test_checkout_skeleton.moc"
