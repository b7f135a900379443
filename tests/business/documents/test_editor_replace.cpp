// Replacing the document an editor shows (首张, 上张, 下张, 末张, 新增) with
// unsaved changes asks "是否保存？": Yes saves and goes on, No discards and
// goes on, Cancel stays with what was typed; untouched it goes on at once.

#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_editor.h"
#include "business/orders/w_bill_dd_edit.h"
#include "business/menus/item_table_menu.h"
#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/orders/order_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using ordertest::rows;
using rt::Value;

// Runs two bill editors through four navigation commands and the new-document command, with and
// without unsaved edits, and checks both the window and the database afterwards. The data method
// crosses editors, commands and change/answer pairs; for each resulting row init sets up the
// fixture and replacing() opens an editor into w, walks to a stored document, edits it, queues the
// answer and clicks the command. Stored values are read before the edit and again after the click,
// so the two can be compared. cleanup must close the window before the fixture is torn down.
class TestEditorReplace : public QObject {
    Q_OBJECT
    ordertest::Fixture fx;
    // A QPointer turns null when the window is destroyed, so the checks after a save that closes
    // the order editor can still test w.
    QPointer<bizcore::DocumentEditor> w;

    bizcore::ItemTableMenu* menuOf() const { return w->findChild<bizcore::ItemTableMenu*>(); }
    // Grid rows count from 1, so the last valid row is rowCount() itself.
    qint64 listed(int row) const { return w->navigationGrid()->getItemDecimal(row, QStringLiteral("iid")).toInt64(); }
    // Each editor class has its own ii_isnew. Whatever is not a w_bill_edit is taken for a
    // w_bill_dd_edit without a null check, so another editor in the data rows needs its own branch
    // here.
    int isNew() const
    {
        if (auto* e = qobject_cast<w_bill_edit*>(w.data()))
            return e->ii_isnew;
        return qobject_cast<w_bill_dd_edit*>(w.data())->ii_isnew;
    }
    QString shownIid() const { return w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_iid"))->text(); }

private slots:
    void initTestCase()
    {
        // The client relays menu commands to the module window activated last.
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init() { QVERIFY(fx.setUp(true)); }
    void cleanup()
    {
        if (w && w->isLive()) {
            w->markUnchanged(); // nothing asked of what a test left
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        // processEvents() can leave DeferredDelete events queued, so they are sent explicitly;
        // windows due for deletion are then gone before the fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.tearDown();
    }

    // Gives 2 editors × 5 commands × 6 cases = 60 rows. The answers are 1 for Yes, 2 for No and 3
    // for Cancel.
    void replacing_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lineTable");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("change"); // "", "rem" (备注) or "amount" (line 1's 数量)
        QTest::addColumn<int>("answer");     // 0: none expected
        struct Editor {
            const char* name;
            const char* table;
            const char* lineTable;
        };
        const Editor editors[] = {{"w_bill_edit", "T_Bill", "T_BillDetail"},
                                  {"w_bill_dd_edit", "T_Bill_Dd", "T_BillDdDetail"}};
        for (const Editor& e : editors) {
            for (const char* command : {"m_首张", "m_上张", "m_下张", "m_末张", "m_新增"}) {
                // Builds a unique row name such as "w_bill_edit m_首张 rem, no". The command goes
                // through fromUtf8 because it holds Chinese text, which fromLatin1 would garble.
                auto row = [&](const char* what) -> QTestData& {
                    return QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                                        .arg(QString::fromLatin1(e.name), QString::fromUtf8(command),
                                                             QString::fromLatin1(what))));
                };
                const QString n = QString::fromLatin1(e.name);
                const QString c = QString::fromUtf8(command);
                row("untouched") << n << e.table << e.lineTable << c << QString() << 0;
                row("rem, cancel") << n << e.table << e.lineTable << c << QStringLiteral("rem") << 3;
                row("rem, no") << n << e.table << e.lineTable << c << QStringLiteral("rem") << 2;
                row("rem, yes") << n << e.table << e.lineTable << c << QStringLiteral("rem") << 1;
                row("amount, cancel") << n << e.table << e.lineTable << c << QStringLiteral("amount") << 3;
                row("amount, yes") << n << e.table << e.lineTable << c << QStringLiteral("amount") << 1;
            }
        }
    }
    void replacing()
    {
        QFETCH(QString, editor);
        QFETCH(QString, table);
        QFETCH(QString, lineTable);
        QFETCH(QString, command);
        QFETCH(QString, change);
        QFETCH(int, answer);
        rt::message().clear();
        w = rt::openWithParm(editor, Value(QString())).as<bizcore::DocumentEditor>();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        // The amount case sends its key to QApplication::focusWidget(), which is null unless one
        // of the application's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        bizcore::ItemTableMenu* menu = menuOf();
        QVERIFY(menu);
        rt::DataWindow* list = w->navigationGrid();
        QVERIFY2(list->rowCount() >= 3, qPrintable(QString::number(list->rowCount())));
        // On a stored document of the month with one before and after it,
        // not voided (a voided one takes no save), untouched.
        int at = 2;
        // Only T_Bill is asked for IsCancel. The search starts at row 2, which leaves a row for
        // m_上张, and stops at the first document not cancelled.
        while (table == u"T_Bill" && at < list->rowCount()
               && rows(QStringLiteral("SELECT COALESCE(IsCancel, 0) FROM T_Bill WHERE IID = %1").arg(listed(at))).value(0)
                   != u"0")
            ++at;
        // Strictly less than: m_下张 needs a row after the chosen one.
        QVERIFY(at < list->rowCount());
        // Reaches row at by the menu alone: with at = 3, m_首张 shows row 1 and two clicks on m_下张
        // show row 3.
        menu->click(QStringLiteral("m_首张"));
        for (int r = 1; r < at; ++r)
            menu->click(QStringLiteral("m_下张"));
        QApplication::processEvents();
        const qint64 shown = listed(at);
        QCOMPARE(shownIid(), QString::number(shown));
        // Walking through untouched documents must not have raised a question either.
        QCOMPARE(fx.dialogs->messages().shown().size(), 0);
        const QString billNo = rows(QStringLiteral("SELECT BillNO FROM %1 WHERE IID = %2").arg(table).arg(shown)).value(0);
        const QString remBefore =
            rows(QStringLiteral("SELECT COALESCE(Rem, '') FROM %1 WHERE IID = %2").arg(table).arg(shown)).value(0);
        // Lines hang on the head by BillNO, not by its IID. The first by IID is compared with what
        // is typed into grid row 1.
        const QString amountBefore =
            rows(QStringLiteral("SELECT Amount FROM %1 WHERE BillNO = '%2' ORDER BY IID").arg(lineTable, billNo)).value(0);

        auto* rem = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_rem"));
        QVERIFY(rem);
        if (change == u"rem") {
            rem->setFocus(Qt::MouseFocusReason);
            // End puts the caret behind the existing text, so "abc" is appended, as the check on
            // the stored Rem expects.
            QTest::keyClick(rem, Qt::Key_End);
            QTest::keyClicks(rem, QStringLiteral("abc"));
        } else if (change == u"amount") {
            w->dw_det->setFocus(Qt::OtherFocusReason);
            w->dw_det->setRow(1);
            w->dw_det->setColumn(QStringLiteral("amount"));
            QApplication::processEvents();
            // The digit replaces the whole amount, so 7 is expected later. No acceptText()
            // follows: the command is clicked with the cell's entry not explicitly accepted.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        }
        const QString typedRem = rem->text();

        // With at = 2 and five rows listed, the commands lead to rows 1, 1, 3 and 5. Zero stands
        // for m_新增, which has no listed target.
        const int target = command == u"m_首张" ? 1
            : command == u"m_上张"               ? at - 1
            : command == u"m_下张"               ? at + 1
            : command == u"m_末张"               ? list->rowCount()
                                                 : 0;
        // Read before the click, so that a list changed by the save cannot alter the expectation.
        const qint64 targetIid = target ? listed(target) : 0;
        // The answer must be waiting before the click, since the question comes up while the
        // command runs.
        if (answer)
            fx.dialogs->messages().answer(answer);
        const int before = int(fx.dialogs->messages().shown().size());
        menu->click(command);
        QApplication::processEvents();
        // Only messages raised since the click count. The question has to be the first of them; a
        // save may add others after it.
        const auto shownNow = fx.dialogs->messages().shown().mid(before);
        if (answer) {
            QVERIFY(!shownNow.isEmpty());
            QCOMPARE(shownNow.first().text, QStringLiteral("是否保存？"));
            QCOMPARE(shownNow.first().buttons, QStringLiteral("yesnocancel"));
        } else {
            QCOMPARE(shownNow.size(), 0);
        }

        const QString remAfter =
            rows(QStringLiteral("SELECT COALESCE(Rem, '') FROM %1 WHERE IID = %2").arg(table).arg(shown)).value(0);
        const QString amountAfter =
            rows(QStringLiteral("SELECT Amount FROM %1 WHERE BillNO = '%2' ORDER BY IID").arg(lineTable, billNo)).value(0);
        if (answer == 3) {
            // Cancel: the same document with what was typed, nothing stored.
            QCOMPARE(shownIid(), QString::number(shown));
            QCOMPARE(rem->text(), typedRem);
            if (change == u"amount")
                QCOMPARE(w->dw_det->getItemDecimal(1, QStringLiteral("amount")).toShortString(), QStringLiteral("7"));
            QCOMPARE(remAfter, remBefore);
            QCOMPARE(amountAfter, amountBefore);
            return;
        }
        // Otherwise on to the document asked for, the one left stored or not.
        // The order editor's save closes it: nothing is left to go on with.
        if (answer == 1 && editor == u"w_bill_dd_edit")
            QVERIFY(!w || !w->isLive());
        else if (target)
            QCOMPARE(shownIid(), QString::number(targetIid));
        else
            QCOMPARE(isNew(), 1);
        // Each field may change only in its own case: "rem, yes" stores the old text plus "abc"
        // and leaves the amount alone, while No leaves both as they were.
        if (answer == 1 && change == u"rem")
            QCOMPARE(remAfter, remBefore + QStringLiteral("abc"));
        else
            QCOMPARE(remAfter, remBefore);
        if (answer == 1 && change == u"amount")
            QCOMPARE(amountAfter, QStringLiteral("7"));
        else
            QCOMPARE(amountAfter, amountBefore);
    }
};

// The application object is built first and so destroyed last, outliving the test object and its
// fixture.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEditorReplace t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_editor_replace.moc"
