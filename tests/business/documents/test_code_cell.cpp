// The code cell of a line in every editor on the document editor base: text
// typed over a product's code and left by Tab or a click stays, the user is
// told once to confirm it with Enter, and a save refuses the line while its
// code is not that of its product; Enter looks the text up; an emptied code
// goes with its line where the save drops such lines; a line named by hand
// holds no product and keeps whatever code is typed into it.

#include "business/documents/document_editor.h"
#include "business/menus/item_table_menu.h"
#include "business/stock/stock_document_editor.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>
#include <QtTest>

using rt::Value;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

const QString kTold = QStringLiteral("请按回车键确认产品编号！");
QString refusal(int row) { return QStringLiteral("第%1行：产品编号与产品不符，请按回车键确认产品编号！").arg(row); }

struct Editor {
    const char* name;
    const char* parm;
    const char* head;
    const char* lines;
    bool dropsEmptyCode; // the save drops a line whose code is emptied
    const char* addLine; // the toolbar's command that adds a line
};
const Editor kEditors[] = {
    {"w_bill_edit", "", "T_Bill", "T_BillDetail", false, "增行"},
    {"w_bill_dd_edit", "", "T_Bill_Dd", "T_BillDdDetail", false, "增行"},
    {"w_bill_bj_edit", "0", "T_Bill_Bj", "T_BillBjDetail", true, "新增"},
    {"w_bill_in_edit", "0", "T_BillIn", "T_BillInDetail", false, "新增"},
    {"w_bill_db_edit", "0", "T_BillDb", "T_BillDbDetail", true, "新增"},
    {"w_bill_sy_edit", "0", "T_BillSy", "T_BillSyDetail", true, "新增"},
    {"w_bill_pd_edit", "0", "T_BillPd", "T_BillPdDetail", true, "新增"},
};

// One data row per editor, named "<editor> <what>".
template <class F> void perEditor(const char* what, F&& add)
{
    for (const Editor& e : kEditors)
        add(QTest::newRow(qPrintable(QString::fromLatin1(e.name) + u' ' + QString::fromLatin1(what))), e);
}

void addEditorColumns()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("parm");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("drops");
}
QTestData& editorRow(QTestData& row, const Editor& e)
{
    return row << QString::fromLatin1(e.name) << QString::fromLatin1(e.parm) << QString::fromLatin1(e.head)
               << QString::fromLatin1(e.lines) << e.dropsEmptyCode;
}

void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k, mods);
    QApplication::processEvents();
}

// Key by key, with the text Chinese input would deliver.
void type(const QString& text)
{
    for (const QChar c : text) {
        const int k = c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }
    QApplication::processEvents();
}

} // namespace

class TestCodeCell : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QPointer<bizcore::DocumentEditor> w;

    QStringList said() const { return fx.dialogs->messages().texts(); }
    QString cell(int row, const char* column) const
    {
        return w->dw_det->getItemString(row, QString::fromLatin1(column));
    }
    // The editor as the desk opens it for a new document, with two lines.
    void open(const QString& editor, const QString& parm)
    {
        rt::message().clear();
        w = rt::openWithParm(editor, Value(parm)).as<bizcore::DocumentEditor>();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        while (w->dw_det->rowCount() < 2)
            w->triggerEvent(QStringLiteral("ue_addrow"));
        // The partner a save asks for.
        for (const auto& [field, text] : {std::pair{"sle_cust", "1001"}, std::pair{"sle_custname", "示例五金店"},
                                          std::pair{"sle_supp", "G01"}, std::pair{"sle_suppname", "示例供应商"}})
            if (auto* e = w->findChild<rt::SingleLineEdit*>(QString::fromLatin1(field)))
                e->setText(QString::fromUtf8(text));
        // A transfer's receiving store.
        if (auto* stock = qobject_cast<bizcore::StockDocumentEditor*>(w.data()); stock && stock->ddlb_second)
            stock->ddlb_second->setText(stockdoctest::kTo);
        w->dw_det->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // The lines of the documents the editor stored (none of the stock-in).
    QStringList stored(const QString& head, const QString& lines, const char* columns)
    {
        return rows(QStringLiteral("SELECT %1 FROM %2 WHERE BillNO IN (SELECT BillNO FROM %3)")
                        .arg(QString::fromLatin1(columns), lines, head));
    }
    // A real click into a cell of the lines.
    void click(int row, const char* column)
    {
        const QRect r = w->dw_det->cellRect(row, QString::fromLatin1(column));
        QVERIFY2(!r.isEmpty(), column);
        QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        QCOMPARE(w->dw_det->getRow(), row);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QString::fromLatin1(column));
    }
    // Into the code cell of row, its text typed over.
    void typeCode(int row, const QString& text)
    {
        click(row, "productid");
        if (QTest::currentTestFailed())
            return;
        QApplication::processEvents(); // the cell selects what it holds
        if (text.isEmpty())
            key(Qt::Key_Backspace);
        else
            type(text);
    }
    // A product's code typed into row and Enter: the line holds it.
    void holdProduct(int row, const QString& code)
    {
        typeCode(row, code);
        key(Qt::Key_Return);
        QCOMPARE(cell(row, "productid"), code);
    }
    void save()
    {
        w->triggerEvent(QStringLiteral("ue_save"));
        QApplication::processEvents();
    }
    bool codeCellFocused(int row) const
    {
        return w->dw_det->getRow() == row && w->dw_det->getColumnName().toLower() == u"productid"
            && w->dw_det->isAncestorOf(QApplication::focusWidget());
    }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES (1, '1001', '示例五金店', 'slwjd');"
                    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'G01', '示例供应商', 'slgys')"));
        QVERIFY(fx.stockIn(stockdoctest::kFrom, "P1", "10"));
        QVERIFY(fx.stockIn(stockdoctest::kFrom, "P2", "10"));
    }
    void cleanup()
    {
        if (w && w->isLive()) {
            w->markUnchanged();
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.tearDown();
    }

    // A product's code typed over and the cell left: the text stays, the
    // focus goes where the user went, one message says to confirm it; the
    // save names the line, puts the focus back in its code cell and stores
    // nothing.
    void typedOverStaysAndIsRefused_data()
    {
        addEditorColumns();
        QTest::addColumn<QString>("leave"); // tab, click (in the line), new line (a click in the next line)
        QTest::addColumn<QString>("typed");
        perEditor("Tab", [](QTestData& r, const Editor& e) {
            editorRow(r, e) << "tab"
                            << "P2";
        });
        perEditor("click", [](QTestData& r, const Editor& e) {
            editorRow(r, e) << "click"
                            << "P2";
        });
        perEditor("new line", [](QTestData& r, const Editor& e) {
            editorRow(r, e) << "new line"
                            << "P2";
        });
        perEditor("no product's code", [](QTestData& r, const Editor& e) {
            editorRow(r, e) << "tab"
                            << "XYZ";
        });
        // Emptied: where the save keeps the line, it is a code to confirm.
        for (const Editor& e : kEditors)
            if (!e.dropsEmptyCode)
                editorRow(QTest::newRow(qPrintable(QString::fromLatin1(e.name) + QStringLiteral(" emptied"))), e)
                    << "tab"
                    << "";
    }
    void typedOverStaysAndIsRefused()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, head);
        QFETCH(QString, leave);
        QFETCH(QString, typed);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        const QString name = cell(1, "productname");
        QCOMPARE(name, QStringLiteral("钢管"));
        typeCode(1, typed);
        if (leave == u"tab")
            key(Qt::Key_Tab);
        else if (leave == u"click")
            click(1, "rem");
        else
            click(2, "productid");
        QCOMPARE(said(), QStringList{kTold});
        QCOMPARE(cell(1, "productid"), typed);
        QCOMPARE(cell(1, "productname"), name);
        QVERIFY(w->dw_det->getRow() != 1 || w->dw_det->getColumnName().toLower() != u"productid");
        // Told once: back into the cell and out again, nothing typed.
        click(1, "productid");
        key(Qt::Key_Tab);
        QCOMPARE(said().size(), 1);

        save();
        QCOMPARE(said(), (QStringList{kTold, refusal(1)}));
        QVERIFY(codeCellFocused(1));
        QCOMPARE(cell(1, "productid"), typed);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ") + head), QStringList{"0"});
    }

    // Enter looks the typed text up: the line holds the product found, no
    // word is said, and the save stores it.
    void enterLooksUp_data()
    {
        addEditorColumns();
        perEditor("", [](QTestData& r, const Editor& e) { editorRow(r, e); });
    }
    void enterLooksUp()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, head);
        QFETCH(QString, lines);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        typeCode(1, QStringLiteral("P2"));
        key(Qt::Key_Return);
        QCOMPARE(cell(1, "productid"), QStringLiteral("P2"));
        QCOMPARE(cell(1, "productname"), QStringLiteral("角钢"));
        w->dw_det->deleteRow(2);
        save();
        QCOMPARE(said().filter(QStringLiteral("产品编号")), QStringList());
        QCOMPARE(stored(head, lines, "ProductID, ProductName"), QStringList{QStringLiteral("P2|角钢")});
    }

    // Where the save drops a line whose code is emptied, emptying it says
    // nothing and the save stores the other lines alone, moving no stock of
    // the emptied line's product.
    void emptiedCodeDropped_data()
    {
        addEditorColumns();
        for (const Editor& e : kEditors)
            if (e.dropsEmptyCode)
                editorRow(QTest::newRow(e.name), e);
    }
    void emptiedCodeDropped()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, head);
        QFETCH(QString, lines);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        holdProduct(2, QStringLiteral("P2"));
        const QStringList stock = fx.stock();
        typeCode(1, QString());
        key(Qt::Key_Tab);
        QCOMPARE(said(), QStringList());
        QCOMPARE(cell(1, "productid"), QString());
        save();
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ") + head), QStringList{"1"});
        QCOMPARE(stored(head, lines, "ProductID"), QStringList{"P2"});
        QCOMPARE(fx.stock().filter(QStringLiteral("|P1|")), stock.filter(QStringLiteral("|P1|")));
    }

    // A line named by hand holds no product: a code typed into it, and one
    // typed over that, stays without a word and is stored.
    void handNamedKeepsItsCode()
    {
        open(QStringLiteral("w_bill_edit"), QString());
        if (QTest::currentTestFailed())
            return;
        typeCode(1, QStringLiteral("X9"));
        key(Qt::Key_Tab);
        click(1, "productname");
        type(QStringLiteral("手工件"));
        typeCode(1, QStringLiteral("X8"));
        key(Qt::Key_Tab);
        QCOMPARE(cell(1, "productid"), QStringLiteral("X8"));
        QCOMPARE(said(), QStringList());
        save();
        QCOMPARE(said(), QStringList());
        QCOMPARE(rows("SELECT ProductID, ProductName FROM T_BillDetail"), QStringList{QStringLiteral("X8|手工件")});
    }

    // A line whose code was typed over still holds its product once its
    // name is typed over too.
    void renamedLineStillRefused()
    {
        open(QStringLiteral("w_bill_edit"), QString());
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        typeCode(1, QStringLiteral("P2"));
        key(Qt::Key_Tab);
        click(1, "productname");
        type(QStringLiteral("改名"));
        key(Qt::Key_Tab);
        save();
        QCOMPARE(said(), (QStringList{kTold, refusal(1)}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
    }

    // Two products of one name: the line typed over is the one refused,
    // whatever its namesake beside it shows; Enter there fills it, and the
    // save stores each line with its own product's 规格 (model text).
    void namesakes_data()
    {
        addEditorColumns();
        perEditor("", [](QTestData& r, const Editor& e) { editorRow(r, e); });
    }
    void namesakes()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, head);
        QFETCH(QString, lines);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price, Bzs) VALUES "
                    "(11, 'LS4', '螺丝', 'LS', 'M4', '个', 1, 2, 1), (12, 'LS3', '螺丝', 'LS', 'M3', '个', 1, 3, 1)"));
        QVERIFY(fx.stockIn(stockdoctest::kFrom, "LS4", "10"));
        QVERIFY(fx.stockIn(stockdoctest::kFrom, "LS3", "10"));
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("LS4"));
        holdProduct(2, QStringLiteral("LS3"));
        typeCode(2, QStringLiteral("LS4"));
        key(Qt::Key_Tab);
        save();
        QCOMPARE(said(), (QStringList{kTold, refusal(2)}));
        QVERIFY(codeCellFocused(2));
        key(Qt::Key_Return);
        QCOMPARE(cell(1, "productid") + u'|' + cell(1, "gg"), QStringLiteral("LS4|M4"));
        QCOMPARE(cell(2, "productid") + u'|' + cell(2, "gg"), QStringLiteral("LS4|M4"));
        save();
        QCOMPARE(said().filter(QStringLiteral("产品编号")), (QStringList{kTold, refusal(2)}));
        QCOMPARE(stored(head, lines, "ProductID, ProductName, GG"),
                 (QStringList{QStringLiteral("LS4|螺丝|M4"), QStringLiteral("LS4|螺丝|M4")}));
    }

    // The same product on two lines: the one typed over is refused and
    // looked up, its twin stays as it was.
    void sameProductTwice_data() { namesakes_data(); }
    void sameProductTwice()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, head);
        QFETCH(QString, lines);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        holdProduct(2, QStringLiteral("P1"));
        typeCode(2, QStringLiteral("P2"));
        key(Qt::Key_Tab);
        typeCode(1, QStringLiteral("P2"));
        key(Qt::Key_Tab);
        typeCode(1, QStringLiteral("P1"));
        key(Qt::Key_Tab);
        save();
        QCOMPARE(said(), (QStringList{kTold, kTold, refusal(2)}));
        QVERIFY(codeCellFocused(2));
        key(Qt::Key_Return);
        save();
        QCOMPARE(said().filter(QStringLiteral("产品编号")).size(), 3);
        QCOMPARE(stored(head, lines, "ProductID, ProductName"),
                 (QStringList{QStringLiteral("P1|钢管"), QStringLiteral("P2|角钢")}));
    }

    // After the refusal the code cell's text is selected, also where the
    // save was asked for from that cell: what is typed next replaces it.
    void refusalSelectsTheCode_data()
    {
        addEditorColumns();
        QTest::addColumn<bool>("left");
        perEditor("cell left", [](QTestData& r, const Editor& e) { editorRow(r, e) << true; });
        perEditor("from the cell", [](QTestData& r, const Editor& e) { editorRow(r, e) << false; });
    }
    void refusalSelectsTheCode()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(bool, left);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        typeCode(1, QStringLiteral("P3"));
        if (left)
            key(Qt::Key_Tab);
        save();
        QVERIFY(codeCellFocused(1));
        type(QStringLiteral("P2"));
        key(Qt::Key_Return);
        QCOMPARE(cell(1, "productid") + u'|' + cell(1, "productname"), QStringLiteral("P2|角钢"));
    }

    // A save that drops a line and refuses another shows the totals of the
    // lines it would store.
    void totalsFollowTheDrop_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("emptied"); // the cell whose emptying drops the line
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QString>("before"); // 2 × P1 and 2 × P2
        QTest::addColumn<QString>("after");  // 2 × P1
        QTest::newRow("w_bill_edit") << "w_bill_edit" << "" << "productname" << "em_qkje" << "85.00" << "25.00";
        QTest::newRow("w_bill_in_edit") << "w_bill_in_edit" << "0" << "productname" << "em_qkmoney" << "85.00"
                                        << "25.00";
        QTest::newRow("w_bill_bj_edit") << "w_bill_bj_edit" << "0" << "productid" << "em_qkmoney" << "85.00"
                                        << "25.00";
    }
    void totalsFollowTheDrop()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, emptied);
        QFETCH(QString, owed);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        auto field = [this](const QString& name) {
            auto* e = w->findChild<QWidget*>(name);
            return e ? e->property("text").toString() : QStringLiteral("<no %1>").arg(name);
        };
        for (const auto& [row, code] : {std::pair{1, "P1"}, std::pair{2, "P2"}}) {
            holdProduct(row, QString::fromLatin1(code));
            click(row, "amount");
            type(QStringLiteral("2"));
            key(Qt::Key_Tab);
        }
        QTEST(field(QStringLiteral("em_billmoney")), "before");
        typeCode(1, QStringLiteral("P3"));
        key(Qt::Key_Tab);
        click(2, qPrintable(emptied));
        key(Qt::Key_Backspace);
        key(Qt::Key_Tab);
        save();
        QVERIFY(said().contains(refusal(1)));
        QCOMPARE(w->dw_det->rowCount(), 1);
        QTEST(field(QStringLiteral("em_billmoney")), "after");
        QTEST(field(owed), "after");
    }

    // A new document whose number another save took meanwhile is stored
    // under the next one, and the user is told which; a free number is
    // stored as shown without a word about it. One the date typed afterwards
    // numbers in another period (a year back: the delivery note, numbered by
    // its date; the others number by the clock) is stored under that
    // period's number, and the user is told the number stored.
    void takenNumberNamed_data()
    {
        addEditorColumns();
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("dateMoved");
        perEditor("taken", [](QTestData& r, const Editor& e) { editorRow(r, e) << true << false; });
        perEditor("free", [](QTestData& r, const Editor& e) { editorRow(r, e) << false << false; });
        perEditor("date moved", [](QTestData& r, const Editor& e) { editorRow(r, e) << false << true; });
    }
    void takenNumberNamed()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, head);
        QFETCH(bool, taken);
        QFETCH(bool, dateMoved);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        auto* billNo = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_billno"));
        auto* showNo = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_showno"));
        QVERIFY(billNo && showNo);
        const QString shown = showNo->text();
        QVERIFY(!shown.isEmpty());
        if (taken)
            QVERIFY(run(QStringLiteral("INSERT INTO %1 (IID, BillNO, ShowNO) VALUES (9000, '%2', '%3')")
                            .arg(head, billNo->text(), shown)));
        holdProduct(1, QStringLiteral("P1"));
        w->dw_det->deleteRow(2);
        if (dateMoved) {
            auto* date = w->findChild<rt::DatePicker*>(QStringLiteral("dp_date"));
            QVERIFY(date);
            const QDate earlier = date->value().toDate().addYears(-1);
            date->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            key(Qt::Key_A, Qt::ControlModifier);
            type(earlier.toString(QStringLiteral("yyyyMMdd")));
            key(Qt::Key_Tab);
            QCOMPARE(date->value().toDate(), earlier);
        }
        save();
        const QStringList saved = rows(QStringLiteral("SELECT ShowNO FROM %1 WHERE IID <> 9000").arg(head));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first() != shown, taken || (dateMoved && editor == u"w_bill_edit"));
        const QStringList told = said().filter(QStringLiteral("本单已保存为"));
        const QString word = taken ? QStringLiteral("单号已被占用，本单已保存为：") : QStringLiteral("本单已保存为：");
        QCOMPARE(told, saved.first() != shown ? QStringList{word + saved.first()} : QStringList());
    }

    // The command that adds a line, clicked on the toolbar while the
    // cursor is in a head field: the new line's code cell takes what is
    // typed next, and Enter fills the line; the head field keeps its text.
    void addedLineTakesTheCode_data()
    {
        addEditorColumns();
        QTest::addColumn<QString>("command");
        perEditor("", [](QTestData& r, const Editor& e) { editorRow(r, e) << QString::fromUtf8(e.addLine); });
    }
    void addedLineTakesTheCode()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, command);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        rt::SingleLineEdit* field = nullptr;
        for (const char* name : {"sle_suppname", "sle_custname", "sle_rem"})
            if (auto* e = w->findChild<rt::SingleLineEdit*>(QString::fromLatin1(name)); e && e->isVisible()) {
                field = e;
                break;
            }
        QVERIFY(field);
        const QString before = field->text();
        QTest::mouseClick(field, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        auto* menu = w->findChild<rt::Menu*>();
        QVERIFY(menu && menu->toolbar());
        QAction* action = menu->toolbarAction(bizcore::ItemTableMenu::itemName(command));
        QVERIFY(action);
        QWidget* button = menu->toolbar()->widgetForAction(action);
        QVERIFY(button && button->isVisible());
        const int lines = w->dw_det->rowCount();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(w->dw_det->rowCount(), lines + 1);
        QVERIFY(codeCellFocused(lines + 1));
        type(QStringLiteral("P1"));
        key(Qt::Key_Return);
        QCOMPARE(field->text(), before);
        QCOMPARE(cell(lines + 1, "productid"), QStringLiteral("P1"));
        QCOMPARE(cell(lines + 1, "productname"), QStringLiteral("钢管"));
    }

    // A code typed back over the text restores the line: nothing to refuse.
    void ownCodeTypedBack()
    {
        open(QStringLiteral("w_bill_dd_edit"), QString());
        if (QTest::currentTestFailed())
            return;
        holdProduct(1, QStringLiteral("P1"));
        typeCode(1, QStringLiteral("P2"));
        key(Qt::Key_Tab);
        typeCode(1, QStringLiteral("P3"));
        key(Qt::Key_Tab);
        typeCode(1, QStringLiteral("P1"));
        key(Qt::Key_Tab);
        QCOMPARE(said(), (QStringList{kTold, kTold}));
        w->dw_det->deleteRow(2);
        save();
        QCOMPARE(said().filter(QStringLiteral("产品编号")).size(), 2);
        QCOMPARE(rows("SELECT ProductID, ProductName FROM T_BillDdDetail"), QStringList{QStringLiteral("P1|钢管")});
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestCodeCell t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_code_cell.moc"
