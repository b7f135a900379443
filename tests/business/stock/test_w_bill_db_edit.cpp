// The transfer editor as a person uses it: opening new or on a stored
// transfer, the header's Enter path, line entry from the product list and
// the sending store's batches, the line amounts, the line commands and the
// save.

#include "business/stock/w_bill_db_edit.h"

#include "business/menus/item_table_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// The product picker's stand-in: each open takes the next queued answer and
// records its parameter.
QStringList& pickerAnswers()
{
    // Static, so the queue outlives a single test; init() empties it, or an answer left over from
    // one test would be given to the next.
    static QStringList a;
    return a;
}
QStringList& pickerParms()
{
    static QStringList p;
    return p;
}

// initTestCase registers this class under the name w_product_find, so the editor gets it when it
// opens the picker. Answers are codes with a batch after "^", as in "P1^B2", several of them
// separated by commas.
class PickerStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        // Read first, while the message still carries the parameter of this open. Tests expect the
        // sending store and the typed text, such as "产品库,P1".
        pickerParms() << rt::message().stringParm.toString();
        // With the queue empty the answer is a null string, which the editor takes as a cancelled
        // picker. A test that expects no picker therefore has to check pickerParms() as well.
        const QString answer = pickerAnswers().isEmpty() ? QString() : pickerAnswers().takeFirst();
        // The close waits for the next turn of the event loop, so open() has returned before the
        // window goes away. With the window as context, the timer does nothing if the window is
        // destroyed earlier.
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }
};

void key(Qt::Key k)
{
    QWidget* w = QApplication::focusWidget();
    // A failed QVERIFY returns from this helper alone. The test is marked as failed, but its body
    // goes on to the next statement.
    QVERIFY(w);
    QTest::keyClick(w, k);
    QApplication::processEvents();
}

void type(const QString& text)
{
    for (const QChar c : text) {
        // The character travels as the event's text, so 补货 can be typed although it has no key
        // code. Digits also carry their key, 4 becoming Qt::Key_4; other characters send key 0.
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        // The focus widget is asked again for each event, so the rest of the text follows if a
        // character moves the focus.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    QApplication::processEvents();
}

// Puts the checked columns of a line into one string, so that a whole line is compared at once and
// a failure shows all of it.
QString line(rt::DataWindow* g, int r)
{
    QStringList f;
    for (const char* c : {"productid", "productname", "ph", "amount", "inprice", "price", "billmoney", "bzs"}) {
        const rt::Value v = g->getItem(r, QString::fromLatin1(c));
        // Null becomes "~" and an empty text stays empty. "P1|钢管||4" thus says that the batch is
        // an empty string, while "Q9||~" says that it is null.
        f << (v.isNull() ? QStringLiteral("~") : v.isNumber() ? v.toDecimal().toShortString() : v.toString());
    }
    return f.join(u'|');
}

} // namespace

// Each test gets a new database state from init(), opens editors through openEditor() and drives
// them by real key events, by triggered grid events or by calling the window's commands. Results
// are read from the controls, the recorded message texts, the picker's parameters and the tables.
// Windows stay open until cleanup(), which closes them before the fixture is taken down.
class TestWBillDbEdit : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    // QPointer turns null when its window is destroyed, so cleanup() can skip editors that are
    // already gone.
    QList<QPointer<w_bill_db_edit>> opened;

    // The text "0" opens a new transfer; another text is taken as the key of a stored one and
    // opens for viewing. Gives null if the window could not be opened as a w_bill_db_edit.
    w_bill_db_edit* openEditor(const QString& parm = QStringLiteral("0"))
    {
        rt::WindowRef ref = rt::openWithParm(QStringLiteral("w_bill_db_edit"), rt::Value(parm));
        auto* w = ref.as<w_bill_db_edit>();
        if (!w)
            return nullptr;
        opened << w;
        w->show();
        w->activateWindow();
        // key() and type() send to the application's focus widget, which exists only while one of
        // its windows is active.
        QTest::qWaitForWindowActive(w);
        QApplication::processEvents();
        return w;
    }

    // Types text into the product code of row and presses Enter there.
    void enterProduct(w_bill_db_edit* w, int row, const QString& text)
    {
        w->dw_det->setRow(row);
        w->dw_det->setColumn(QStringLiteral("productid"));
        // The code is set directly in the cell, without typing; the product search starts with the
        // Enter event that follows, which works on the current row and column set above.
        w->dw_det->setItem(row, QStringLiteral("productid"), text);
        w->dw_det->triggerEvent(QStringLiteral("ue_keyenter"));
        QApplication::processEvents();
    }

    // Stores a transfer without the editor and returns its key, or 0 on failure, so callers must
    // check for a positive key. The 10 put in stock first cover the 4 that are moved.
    qint64 savedTransfer()
    {
        if (!fx.stockIn(kFrom, "P1", "10"))
            return 0;
        auto ls = stockdoctest::lines({{"P1", "4"}});
        const bizcore::StoreOutcome o = saveStockDocument(bizcore::StockKind::transfer(), stockdoctest::transfer(*ls));
        return o.ok ? o.iid : 0;
    }

private slots:
    void initTestCase()
    {
        rt::ClassEntry e;
        e.name = QStringLiteral("w_product_find");
        e.library = QStringLiteral("tests");
        // A new instance for each open, so every picker call runs open() and takes its own answer.
        e.openMode = rt::OpenMode::NewInstance;
        e.factory = [] { return static_cast<QObject*>(new PickerStandIn); };
        rt::ClassRegistry::global().addClass(e);
        // The lambda reads gv_window when it is called, so the target is the window current at
        // that time, not the one at registration.
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // Must be in place before an editor opens, since the tests expect 张三 in its salesman list.
        QVERIFY(run("INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三'), (2, '02', '李四')"));
        pickerAnswers().clear();
        pickerParms().clear();
    }
    void cleanup()
    {
        for (auto& w : opened)
            if (w) {
                if (w->isLive())
                    w->markUnchanged(); // what a test typed is not asked about
                rt::close(w);
            }
        opened.clear();
        // Runs what the closing windows have queued while the fixture is still up.
        QApplication::processEvents();
        fx.tearDown();
    }

    void opensNew()
    {
        w_bill_db_edit* w = openEditor();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("调拔管理"));
        // ii_show is 0 for entry and 1 for viewing. ii_isnew is 1 until a transfer is saved or
        // loaded, so the two are independent: a key that is not found gives 1 for both.
        QCOMPARE(w->ii_show, 0);
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_billno->text(), QStringLiteral("2017120001"));
        // The shown number is the bill number with "DB" in front.
        QCOMPARE(w->sle_showno->text(), QStringLiteral("DB2017120001"));
        QVERIFY(w->sle_showno->displayOnly());
        QCOMPARE(w->ddlb_ck->text(), kFrom);
        QCOMPARE(w->ddlb_drck->text(), QString());
        QCOMPARE(w->ddlb_drck->totalItems(), 3);
        QCOMPARE(w->ddlb_ywy->text(), QString());
        QCOMPARE(w->ddlb_ywy->totalItems(), 3);
        QCOMPARE(w->dp_date->value().toDateTime().date(), rt::now().date());
        QCOMPARE(w->dw_det->rowCount(), 0);
        // typedByKeyboardSaves relies on this: its first Enter is sent without setting the focus.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_ck));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
    }

    void typedNumberUnderOption21()
    {
        // Set before the editor is opened; without it the shown number takes no typing, as
        // opensNew checks.
        QVERIFY(deliverytest::setOption("21", "是"));
        w_bill_db_edit* w = openEditor();
        QVERIFY(!w->sle_showno->displayOnly());
    }

    // Enter from the sending store through the header into the grid, a line
    // by its code, the quantity, and the save from the toolbar.
    void typedByKeyboardSaves()
    {
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        w_bill_db_edit* w = openEditor();
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_drck));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QCOMPARE(w->ddlb_drck->text(), kTo);
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_ywy));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->dp_date));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rem));
        type(QStringLiteral("补货"));
        key(Qt::Key_Return);
        // A new transfer starts with no lines, so it is Enter in the remark that adds the first
        // one and moves into its product code.
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("productid"));
        type(QStringLiteral("P1"));
        key(Qt::Key_Return);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("amount"));
        type(QStringLiteral("4"));
        key(Qt::Key_Return);
        // The product brings cost 8 and price 12.5; with quantity 4 the line's amount is 4 × 12.5
        // = 50, and its cost below 4 × 8 = 32.
        QCOMPARE(line(w->dw_det, 1), QStringLiteral("P1|钢管||4|8|12.5|50|10"));
        QCOMPARE(w->dw_det->getItem(1, QStringLiteral("inmoney")).toDecimal().toShortString(), QStringLiteral("32"));
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("rem"));

        // 保存 on the toolbar relays ue_Save to the active window.
        rt::Menu* m = w->menu;
        QVERIFY(m);
        QVERIFY(m->item(QStringLiteral("m_保存")));
        m->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"调拔单保存成功！"});
        QCOMPARE(rows("SELECT BillNO, Ck, Drck, SalesmanName, Rem, BillNum, BillMoney FROM T_BillDb"),
                 QStringList{"2017120001|产品库|二号库|张三|补货|4|50"});
        // Of the 10 in stock, 4 have moved to the receiving store and 6 remain.
        QCOMPARE(fx.stock(), (QStringList{"二号库|P1||4", "产品库|P1||6"}));
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->dw_det->rowCount(), 2); // the save adds the next empty line
        QCOMPARE(w->sle_iid->text(), QStringLiteral("1"));
    }

    void lineEntry_data()
    {
        QTest::addColumn<QString>("setup"); // SQL run first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answers"); // the picker's answers, "," inside one answer as typed by it
        QTest::addColumn<QString>("picker");  // its parameter; "" not opened
        QTest::addColumn<QString>("line");    // the line afterwards
        // Without a batch in stock the product's own prices are taken. The quantity starts at 0,
        // so the amount is 0 too.
        QTest::newRow("a code from its start") << ""
                                               << "P2"
                                               << ""
                                               << ""
                                               << "P2|角钢||0|20|30|0|5";
        // The typed code stays, the name is emptied and the numbers become 0, while batch and bzs
        // are null.
        QTest::newRow("no match") << ""
                                  << "Q9"
                                  << ""
                                  << ""
                                  << "Q9||~|0|0|0|0|~";
        // 角钢 is found in the names of both P2 and P3, so the picker has to decide. Its answer
        // "P3^" has no batch after the mark.
        QTest::newRow("name inside, two match") << ""
                                                << "角钢"
                                                << "P3^"
                                                << "产品库,角钢"
                                                << "P3|角钢二号||0|25|36|0|1";
        QTest::newRow("pinyin any case") << ""
                                         << "jgeh"
                                         << ""
                                         << ""
                                         << "P3|角钢二号||0|25|36|0|1";
        // The batch's 7 and 11 take the place of the product's 8 and 12.5.
        QTest::newRow("one batch: its prices")
            << "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) VALUES "
               "(1, '产品库', 'P1', 'B1', 5, 7, 11)"
            << "P1"
            << ""
            << ""
            << "P1|钢管|B1|0|7|11|0|10";
        // Store 产品库一 and product P10 merely begin with the wanted texts. Both must be matched
        // whole, or one of these batches would be taken for P1.
        QTest::newRow("another store's batch") << "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES "
                                                  "(1, '产品库一', 'P1', 'B1', 5), (2, '产品库', 'P10', 'B2', 5)"
                                               << "P1"
                                               << ""
                                               << ""
                                               << "P1|钢管||0|8|12.5|0|10";
        QTest::newRow("two batches: the picker")
            << "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) "
               "VALUES (1, '产品库', 'P1', 'B1', 5, 7, 11), (2, '产品库', 'P1', 'B2', "
               "5, 6, 10)"
            << "P1"
            << "P1^B2"
            << "产品库,P1"
            << "P1|钢管|B2|0|6|10|0|10";
        // The quote has to reach the search as text and not end an SQL string. The product has no
        // prices, so they stay null.
        QTest::newRow("a quote") << "INSERT INTO T_Product (IID, ProductID, ProductName, Spell) VALUES (9, 'Q1', "
                                    "'O''Neil', 'ON')"
                                 << "O'N"
                                 << ""
                                 << ""
                                 << "Q1|O'Neil||0|~|~|0|~";
        // Apart from the typed code the line is as insertRow left it, all null; compare "no
        // match", where the other columns are filled.
        QTest::newRow("cancelled picker keeps the line") << ""
                                                         << "角钢"
                                                         << ""
                                                         << "产品库,角钢"
                                                         << "角钢|~|~|~|~|~|~|~";
    }
    void lineEntry()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(QString, answers);
        QFETCH(QString, picker);
        QFETCH(QString, line);
        // Runs before the editor opens, so that its products and batches are there from the start;
        // threePickedOnLineTwoOfFive covers a product added later.
        QVERIFY(run(setup));
        if (!answers.isEmpty())
            pickerAnswers() << answers;
        w_bill_db_edit* w = openEditor();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, typed);
        // Also catches a picker that opened when it should not have, as its parameter would be
        // recorded.
        QCOMPARE(pickerParms().join(u';'), picker);
        // The fetched variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::line(w->dw_det, 1), line);
        QCOMPARE(w->dw_det->rowCount(), 1);
    }

    // Three picked on line 2 of five: line 2 takes the first, new lines at
    // the end the others; a code added since the editor opened is read from
    // the database, one that no product has gives no line.
    void threePickedOnLineTwoOfFive()
    {
        pickerAnswers() << QStringLiteral("P2^,NOPE^,P3^X,P4^");
        w_bill_db_edit* w = openEditor();
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, InPrice, Price) VALUES "
                    "(4, 'P4', '新品', '件', 3, 4)"));
        for (int i = 0; i < 5; ++i)
            w->dw_det->insertRow(0);
        enterProduct(w, 2, QStringLiteral("G"));
        QCOMPARE(pickerParms(), QStringList{"产品库,G"});
        QCOMPARE(w->dw_det->rowCount(), 7);
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("P2"));
        QCOMPARE(w->dw_det->getItemString(6, "productid"), QStringLiteral("P3"));
        QCOMPARE(w->dw_det->getItemString(6, "ph"), QStringLiteral("X"));
        QCOMPARE(line(w->dw_det, 7), QStringLiteral("P4|新品||0|3|4|0|~"));
        // The empty lines in between are not filled by the further picks.
        for (int r : {1, 3, 4, 5})
            QVERIFY(w->dw_det->getItem(r, "productid").isNull());
        QCOMPARE(w->dw_det->getRow(), 2);
    }

    // Quantity, price and cost price each bring the line's amounts up to date.
    void changesRecompute()
    {
        w_bill_db_edit* w = openEditor();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        // The steps build on each other, starting from cost 8 and price 12.5. Quantity 3 gives 24,
        // 37.5 and the difference 13.5; cost 9 then gives 27 and 10.5; price 10 gives 30 and 3.
        for (const auto& [column, value, expected] : QList<std::tuple<QString, QString, QString>>{
                 {"amount", "3", "24|37.5|13.5"}, {"inprice", "9", "27|37.5|10.5"}, {"price", "10", "27|30|3"}}) {
            w->dw_det->setRow(1);
            w->dw_det->setItem(1, column, rt::Value(*rt::Decimal::parse(value)));
            // The cell already holds the new value when the event is triggered with row, column
            // and text.
            w->dw_det->triggerEvent(QStringLiteral("itemchanged"), {1, column, value});
            QStringList got;
            for (const char* c : {"inmoney", "billmoney", "lr"})
                got << w->dw_det->getItem(1, QString::fromLatin1(c)).toDecimal().toShortString();
            QCOMPARE(got.join(u'|'), expected);
        }
    }

    // New and delete act on lines; the steps move the line and select it alone.
    void lineCommands()
    {
        w_bill_db_edit* w = openEditor();
        QCOMPARE(w->fu_seek(1), 1); // nothing to move
        w->ue_new();
        w->ue_new();
        w->ue_new();
        QCOMPARE(w->dw_det->rowCount(), 3);
        w->dw_det->setRow(2);
        w->ue_end();
        QCOMPARE(w->dw_det->getRow(), 3);
        w->ue_next();
        QCOMPARE(w->dw_det->getRow(), 3);
        w->ue_first();
        w->ue_prev();
        QCOMPARE(w->dw_det->getRow(), 1);
        QVERIFY(w->dw_det->isSelected(1) && !w->dw_det->isSelected(3));
        w->ue_del();
        QCOMPARE(w->dw_det->rowCount(), 2);
    }

    // Blank codes go before the save; a line without a code is named; an
    // empty grid stops without a word.
    void saveDropsBlankLines()
    {
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        w_bill_db_edit* w = openEditor();
        w->ddlb_drck->setText(kTo);
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        w->dw_det->insertRow(0);
        // A code of spaces counts as blank and its line is dropped without a message. A code that
        // is null, as on the line added by ue_new() below, stops the save instead.
        w->dw_det->setItem(1, "productid", QStringLiteral("  "));
        w->ue_save();
        QCOMPARE(w->dw_det->rowCount(), 0);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        w->dw_det->setItem(1, "amount", rt::Value(rt::Decimal(11)));
        w->ue_new();
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"请输入产品名称后再进行保存！"});
        QCOMPARE(w->dw_det->getRow(), 2);
        w->ue_del();
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("【钢管】库存为10，不够进行调拔！"));
        // A refused save leaves the editor as new, with its number, and writes no transfer, so it
        // can be corrected and saved again.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_billno->text(), QStringLiteral("2017120001"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDb"), QStringList{"0"});
        // Saved, then saved again after a change: one transfer, its number kept.
        w->dw_det->setItem(1, "amount", rt::Value(rt::Decimal(6)));
        w->ue_save();
        w->dw_det->setRow(2);
        w->ue_del();
        // After the first save the sending store holds 4. Changing 6 to 10 works because the
        // transfer's own 6 count as available again: 4 + 6 = 10.
        w->dw_det->setItem(1, "amount", rt::Value(rt::Decimal(10)));
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("调拔单保存成功！"));
        QCOMPARE(rows("SELECT BillNO, BillNum FROM T_BillDb"), QStringList{"2017120001|10"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey").last(), QStringLiteral("修改调拔单：2017120001"));
    }

    void opensAStoredTransferForViewing()
    {
        const qint64 iid = savedTransfer();
        QVERIFY(iid > 0);
        w_bill_db_edit* w = openEditor(QString::number(iid));
        QCOMPARE(w->ii_show, 1);
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_showno->text(), QStringLiteral("DB2017120001"));
        QCOMPARE(w->ddlb_ck->text(), kFrom);
        QCOMPARE(w->ddlb_drck->text(), kTo);
        QCOMPARE(w->ddlb_ywy->text(), QStringLiteral("张三"));
        QCOMPARE(w->sle_rem->text(), QStringLiteral("补货"));
        QCOMPARE(w->dw_det->rowCount(), 1);
        QVERIFY(!w->ddlb_ck->isEnabled() && !w->ddlb_drck->isEnabled() && !w->dp_date->isEnabled());
        // The lines take no typing and still scroll.
        QVERIFY(w->sle_rem->displayOnly() && w->dw_det->describe(QStringLiteral("rizazarori.readonly")) == QLatin1String("yes")
                && w->dw_det->isEnabled());
        // In a viewing window these three do nothing: the line count stays at 1 and the log keeps
        // the single entry it had.
        w->ue_new();
        w->ue_del();
        w->ue_save();
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log"), QStringList{"1"});
        // 查看 twice: a window for each.
        w_bill_db_edit* second = openEditor(QString::number(iid));
        QVERIFY(second && second != w);
        // No such key, or an empty text: view only, nothing loaded.
        for (const QString& parm : {QStringLiteral("999"), QString()}) {
            w_bill_db_edit* none = openEditor(parm);
            QCOMPARE(none->ii_show, 1);
            QCOMPARE(none->ii_isnew, 1);
            // The stored transfer has taken 2017120001, so the next number is shown although the
            // window is for viewing.
            QCOMPARE(none->sle_showno->text(), QStringLiteral("DB2017120002"));
            QVERIFY(none->ddlb_ck->isEnabled());
        }
    }

    // Letters in a quantity are refused with the grid's message; the cell keeps its value.
    void lettersInAQuantity()
    {
        w_bill_db_edit* w = openEditor();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("amount"));
        QApplication::processEvents();
        // Puts the text into the cell's edit; it reaches the cell's value through acceptText(),
        // which refuses it here with -1.
        w->dw_det->setText(QStringLiteral("abc"));
        QCOMPARE(w->dw_det->acceptText(), -1);
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        // Tested separately, so that a cell emptied by the refusal cannot pass for a kept 0.
        QVERIFY(!w->dw_det->getItem(1, "amount").isNull());
        QCOMPARE(w->dw_det->getItem(1, "amount").toDecimal().toShortString(), QStringLiteral("0"));
    }
};

int main(int argc, char** argv)
{
    // Must exist before any widget is made, and is declared before the test object so that it is
    // destroyed after it.
    QApplication app(argc, argv);
    TestWBillDbEdit t;
    // The exit code is the number of failed tests, 0 when all pass.
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_db_edit.moc"
