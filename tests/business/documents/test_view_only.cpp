// A document opened by a list's 查看, as a person opens it on the demo firm
// (desk, list, toolbar): every field and grid of its editor takes no typing
// and its lines no command, the lines still scroll, and what it shows stays
// what is stored.

#include "business/documents/document_editor.h"
#include "business/documents/document_list.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/frame/test_w_frame_support.h"
#include "tests/support/program_folder.h"

#include <QAction>
#include <QDir>
#include <QTimer>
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

// The product picker's stand-in: counts its openings and hands back a
// product of the firm, as a pick of it would.
int& pickerOpened()
{
    static int n = 0;
    return n;
}
QString& pickerAnswer()
{
    static QString a;
    return a;
}
class PickerStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        ++pickerOpened();
        const QString answer = pickerAnswer();
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }
};

// What an editor shows: every line's cells and every text outside the lines
// (the head, its totals and captions).
QStringList shown(bizcore::DocumentEditor* e)
{
    QStringList out;
    const rt::DataStore& lines = e->dw_det->dataStore();
    for (int r = 1; r <= lines.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= lines.columnCount(); ++c)
            cells << lines.getItem(r, c).toString();
        out << cells.join(u'|');
    }
    for (QWidget* c : e->client()->findChildren<QWidget*>()) {
        bool inGrid = false;
        for (QWidget* p = c->parentWidget(); p && !inGrid; p = p->parentWidget())
            inGrid = p == e->dw_det;
        const QVariant text = c->property("text");
        if (!inGrid && c->isVisible() && text.isValid())
            out << c->objectName() + u'=' + text.toString();
    }
    return out;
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
    void initTestCase()
    {
        // The stand-in's library first in the search order: its picker wins.
        rt::ClassRegistry::global().addLibrary(QStringLiteral("tests"));
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        rt::ClassEntry picker;
        picker.name = QStringLiteral("w_product_find");
        picker.library = QStringLiteral("tests");
        picker.kind = rt::ClassKind::Window;
        picker.openMode = rt::OpenMode::NewInstance;
        picker.factory = [] { return static_cast<QObject*>(new PickerStandIn); };
        rt::ClassRegistry::global().addClass(picker);
        const rt::ClassEntry* found = rt::ClassRegistry::global().findClass(QStringLiteral("w_product_find"));
        QVERIFY(found && found->library == u"tests");
    }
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

    void viewedKinds()
    {
        QTest::addColumn<int>("group"); // the top menu the desk entry is under
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("month"); // a month of the demo's documents of that kind
        QTest::addColumn<QString>("screen");
        QTest::newRow("purchase") << 20 << "w_bill_in_list"
                                  << "采购管理" << 1 << "view_w_bill_in_edit";
        QTest::newRow("quotation") << 10 << "w_bill_bj_list"
                                   << "报价单管理" << 3 << "view_w_bill_bj_edit";
        QTest::newRow("transfer") << 30 << "w_bill_db_list"
                                  << "调拔单管理" << 1 << "view_w_bill_db_edit";
        QTest::newRow("loss") << 30 << "w_bill_sy_list"
                              << "损溢单管理" << 2 << "view_w_bill_sy_edit";
        QTest::newRow("stocktaking") << 30 << "w_bill_pd_list"
                                     << "盘点单管理" << 2 << "view_w_bill_pd_edit";
    }
    // The list's first document opened by its 查看.
    bizcore::DocumentEditor* viewFirst()
    {
        QFETCH(int, group);
        QFETCH(QString, list);
        QFETCH(QString, caption);
        QFETCH(int, month);
        gv_month = month;
        bizcore::DocumentList* w = openFromDesk(group, list, caption);
        if (!w || w->dw_bill->rowCount() < 1)
            return nullptr;
        w->activate();
        w->dw_bill->setRow(1);
        QAction* view = w->menu ? w->menu->toolbarAction(QStringLiteral("m_查看")) : nullptr;
        if (!view || !view->isVisible())
            return nullptr;
        view->trigger();
        QApplication::processEvents();
        bizcore::DocumentEditor* e = openEditor();
        if (!e || e->ii_show != 1)
            return nullptr;
        e->show();
        e->activateWindow();
        QApplication::processEvents();
        return e;
    }

    void viewedDocumentTakesNoInput_data() { viewedKinds(); }
    void viewedDocumentTakesNoInput()
    {
        QFETCH(QString, list);
        QFETCH(QString, screen);
        bizcore::DocumentEditor* e = viewFirst();
        QVERIFY2(e, qPrintable(list));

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

    // Nor do its lines take a command that writes them: Enter in the first
    // line's code cell and a double click there open no picker and pick
    // nothing, the toolbar's line commands add and remove no line, and the
    // lines and their totals stay as stored.
    void viewedLinesTakeNoCommand_data() { viewedKinds(); }
    void viewedLinesTakeNoCommand()
    {
        QFETCH(QString, list);
        bizcore::DocumentEditor* e = viewFirst();
        QVERIFY2(e, qPrintable(list));
        rt::DataWindow* lines = e->dw_det;
        QVERIFY(lines->rowCount() > 0);
        const QString first = lines->getItemString(1, QStringLiteral("productid"));
        QList<rt::Value> other;
        QCOMPARE(rt::sqlca().selectInto(QStringLiteral("SELECT MIN(ProductID) FROM T_Product WHERE ProductID <> ?"),
                                        {rt::Value(first)}, other),
                 0);
        pickerAnswer() = other.value(0).toString();
        QVERIFY(!pickerAnswer().isEmpty());
        pickerOpened() = 0;
        const QStringList stored = shown(e);

        const QPoint code = lines->cellRect(1, QStringLiteral("productid")).center();
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, code);
        QApplication::processEvents();
        lines->setRow(1);
        lines->setColumn(QStringLiteral("productid"));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, code);
        QApplication::processEvents();
        lines->triggerEvent(QStringLiteral("ue_keyenter"));
        QApplication::processEvents();
        auto* menu = e->findChild<rt::Menu*>();
        QVERIFY(menu);
        for (const char* command : {"m_新增", "m_删除"})
            if (QAction* a = menu->toolbarAction(QString::fromUtf8(command)))
                a->trigger();
        e->triggerEvent(QStringLiteral("ue_addrow"));
        QApplication::processEvents();

        QCOMPARE(pickerOpened(), 0);
        QCOMPARE(shown(e), stored);
        QVERIFY(!e->hasUnsavedChanges());
    }
};

QTEST_MAIN(TestViewOnly)
#include "test_view_only.moc"
