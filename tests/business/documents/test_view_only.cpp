// A document opened by a list's 查看, as a person opens it on the demo firm
// (desk, list, toolbar): every field and grid of its editor takes no typing,
// the lines still scroll, and what it shows stays what is stored.

#include "business/documents/document_editor.h"
#include "business/documents/document_list.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/frame/test_w_frame_support.h"
#include "tests/support/program_folder.h"

#include <QAction>
#include <QDir>
#include <QtTest>

namespace {

// The list a desk entry of a top-menu group opens.
bizcore::DocumentList* openFromDesk(int group, const QString& cls, const QString& caption)
{
    w_frame* frame = frametest::openFrame();
    if (!frame)
        return nullptr;
    for (int r = 1; r <= frame->dw_menu->rowCount(); ++r)
        if (frame->dw_menu->getItem(r, QStringLiteral("iid")).toLong() == group)
            frame->dw_menu_clicked(r);
    for (int n = 1; n <= 20; ++n) {
        const QString p = QStringLiteral("p_%1").arg(n);
        if (frametest::dwText(frame->dw_desk, p, "tag") == cls
            && frametest::dwText(frame->dw_desk, QStringLiteral("t_%1").arg(n)) == caption) {
            frame->dw_desk->triggerEvent("clicked", {0, 0, 0, p});
            break;
        }
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<bizcore::DocumentList*>(top); w && rt::WindowRef(w).isValid())
            return w;
    return nullptr;
}

bizcore::DocumentEditor* openEditor()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<bizcore::DocumentEditor*>(top); e && rt::WindowRef(e).isValid())
            return e;
    return nullptr;
}

// Clicks a cell of the lines and types over it as a person would.
void typeIntoCell(rt::DataWindow* dw, int row, const QString& column, const QString& text)
{
    QTest::mouseClick(dw->viewport(), Qt::LeftButton, {}, dw->cellRect(row, column).center());
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, text);
    QTest::keyClick(focus, Qt::Key_Tab);
    QApplication::processEvents();
}

} // namespace

class TestViewOnly : public QObject {
    Q_OBJECT
    std::unique_ptr<clienttest::Installation> db;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

private slots:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        clienttest::resetSession(nullptr);
        db = std::make_unique<clienttest::Installation>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        QVERIFY(db->ok);
        QVERIFY(tarvo::test::freshDatabase(db->folder.filePath("Database/Database.mdb"), true));
        frametest::loggedIn(QStringLiteral("admin"), QStringLiteral("admin"));
        gv_year = 2026;
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        dialogs.reset();
        db.reset();
    }

    void viewedDocumentTakesNoInput_data()
    {
        QTest::addColumn<int>("group"); // the top menu the desk entry is under
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("month"); // a month of the demo's documents of that kind
        QTest::addColumn<QString>("screen");
        QTest::newRow("purchase") << 20 << "w_bill_in_list" << "采购管理" << 1 << "view_w_bill_in_edit";
        QTest::newRow("quotation") << 10 << "w_bill_bj_list" << "报价单管理" << 3 << "view_w_bill_bj_edit";
        QTest::newRow("transfer") << 30 << "w_bill_db_list" << "调拔单管理" << 1 << "view_w_bill_db_edit";
        QTest::newRow("loss") << 30 << "w_bill_sy_list" << "损溢单管理" << 2 << "view_w_bill_sy_edit";
    }
    void viewedDocumentTakesNoInput()
    {
        QFETCH(int, group);
        QFETCH(QString, list);
        QFETCH(QString, caption);
        QFETCH(int, month);
        QFETCH(QString, screen);
        gv_month = month;
        bizcore::DocumentList* w = openFromDesk(group, list, caption);
        QVERIFY(w);
        QVERIFY2(w->dw_bill->rowCount() > 0, qPrintable(list));
        w->activate();
        w->dw_bill->setRow(1);
        QAction* view = w->menu ? w->menu->toolbarAction(QStringLiteral("m_查看")) : nullptr;
        QVERIFY(view && view->isVisible());
        view->trigger();
        QApplication::processEvents();
        bizcore::DocumentEditor* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->ii_show, 1);
        e->show();
        QApplication::processEvents();

        // The lines: typed over, they stay as stored; they still scroll.
        rt::DataWindow* lines = e->dw_det;
        QVERIFY(lines->rowCount() > 0);
        QVERIFY(lines->isEnabled());
        const QString amount = lines->getItemString(1, QStringLiteral("amount"));
        typeIntoCell(lines, 1, QStringLiteral("amount"), QStringLiteral("500"));
        QCOMPARE(lines->getItemString(1, QStringLiteral("amount")), amount);
        QVERIFY(!lines->hasPendingEdit());

        // Every field on show takes no typing.
        QStringList open;
        for (QWidget* c : e->client()->findChildren<QWidget*>()) {
            if (!c->isVisible() || qobject_cast<rt::DataWindow*>(c->parentWidget()))
                continue;
            if (auto* s = qobject_cast<rt::SingleLineEdit*>(c); s && !s->isReadOnly())
                open << s->objectName();
            else if ((qobject_cast<rt::DropDownListBox*>(c) || qobject_cast<rt::DatePicker*>(c)) && c->isEnabled())
                open << c->objectName();
            else if (auto* g = qobject_cast<rt::DataWindow*>(c); g && g->describe("rizazarori.readonly") != "yes")
                open << g->objectName();
        }
        QCOMPARE(open, QStringList());
        QVERIFY(!e->hasUnsavedChanges());

        QVERIFY(e->grab().save(tarvo::test::screenPath(QStringLiteral("%1.png").arg(screen))));
    }
};

QTEST_MAIN(TestViewOnly)
#include "test_view_only.moc"
