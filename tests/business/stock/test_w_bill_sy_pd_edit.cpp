// The loss and overflow editor and the stocktaking editor as a person uses
// them: opening, the header's Enter path, a stocktaking typed by keyboard
// with the book quantity read as the line is entered, the difference and its
// values, a sale between entry and save, saving twice, a loss's type and
// sign, letters in a counted quantity.

#include "business/stock/w_bill_pd_edit.h"
#include "business/stock/w_bill_sy_edit.h"

#include "business/menus/item_table_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// Answers queued for the product picker. A test appends one before an entry that opens the picker,
// and each PickerStandIn takes one from the front. The list is a function-local static, so it
// outlives a test; init() empties it so that an unused answer cannot reach the next test.
QStringList& pickerAnswers()
{
    static QStringList a;
    return a;
}

// Takes the place of the product picker: initTestCase registers it under w_product_find, so an
// editor that opens that class gets this window, which needs no user and closes itself with the
// next queued answer.
class PickerStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        // With nothing queued the answer is a null string, which stands for a picker closed
        // without a choice. takeFirst removes the answer, so a second picker in the same test gets
        // the next one.
        const QString answer = pickerAnswers().isEmpty() ? QString() : pickerAnswers().takeFirst();
        // The zero timer puts the close off until the event loop runs, so open() has returned
        // before the window goes. With this as the timer's context, the call is dropped if the
        // window is destroyed first.
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }
};

// Presses k in whatever control has the focus now, so a run of calls follows the focus as each key
// moves it. QVERIFY in a helper leaves just the helper: the failure is recorded, but the calling
// test runs on to its next line.
void key(Qt::Key k)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k);
    QApplication::processEvents();
}

// Types text one character at a time through hand-made key events, since the text may be Chinese
// and QTest::keyClick takes a plain char. A digit also carries its key code, so '7' is sent as
// Qt::Key_0 + 7; any other character goes with key 0 and its text alone.
void type(const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        // The focus widget is looked up for each event, not once for the text, because a key may
        // move the focus, for example into a cell's edit control.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    QApplication::processEvents();
}

// Joins the named columns of row r (counted from 1) with "|" so that one comparison covers a whole
// line. Null becomes "~" and an empty string stays empty, which keeps the two apart: in
// "P1||10|10|0|~|0|整捆" ph is empty and inmoney is null.
QString cells(rt::DataWindow* g, int r, std::initializer_list<const char*> columns)
{
    QStringList f;
    for (const char* c : columns) {
        const rt::Value v = g->getItem(r, QString::fromLatin1(c));
        f << (v.isNull() ? QStringLiteral("~") : v.isNumber() ? v.toDecimal().toShortString() : v.toString());
    }
    return f.join(u'|');
}

// The stocktaking line in a fixed order: code, ph, book, counted, difference, value at cost, value
// at price, remark. Expected strings in the tests depend on this order.
QString counted(rt::DataWindow* g, int r)
{
    return cells(g, r, {"productid", "ph", "accamount", "pdamount", "amount", "inmoney", "billmoney", "rem"});
}

} // namespace

class TestWBillSyPdEdit : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    // Editors opened by the running test, for cleanup() to close. A window destroyed earlier turns
    // its QPointer null and is skipped there.
    QList<QPointer<bizcore::StockDocumentEditor>> opened;

    // Opens cls with parm as its document key; the default "0" starts a new document. Returns null
    // if the window opened is not a W, and such a window is not added to the list that cleanup()
    // closes.
    template <typename W> W* openEditor(const QString& cls, const QString& parm = QStringLiteral("0"))
    {
        rt::WindowRef ref = rt::openWithParm(cls, rt::Value(parm));
        auto* w = ref.as<W>();
        if (!w)
            return nullptr;
        opened << w;
        w->show();
        w->activateWindow();
        // Keyboard tests read QApplication::focusWidget(), which is null while no window of the
        // program is active, so the helper waits for activation before handing the window over.
        QTest::qWaitForWindowActive(w);
        QApplication::processEvents();
        return w;
    }
    w_bill_pd_edit* openCount(const QString& parm = QStringLiteral("0"))
    {
        return openEditor<w_bill_pd_edit>(QStringLiteral("w_bill_pd_edit"), parm);
    }
    w_bill_sy_edit* openLoss(const QString& parm = QStringLiteral("0"))
    {
        return openEditor<w_bill_sy_edit>(QStringLiteral("w_bill_sy_edit"), parm);
    }

    // Enters a product by putting the text straight into the cell and firing the grid's Enter
    // event, which does the lookup. A known code such as "P1" fills the line; a text like "角%"
    // goes on to the picker. The row must be current, and productid the current column, before the
    // event is fired.
    void enterProduct(bizcore::StockDocumentEditor* w, int row, const QString& text)
    {
        w->dw_det->setRow(row);
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setItem(row, QStringLiteral("productid"), text);
        w->dw_det->triggerEvent(QStringLiteral("ue_keyenter"));
        QApplication::processEvents();
    }

    // Types value into column of row as a person does, and leaves the cell.
    void change(bizcore::StockDocumentEditor* w, int row, const QString& column, const QString& value)
    {
        w->dw_det->setFocus();
        w->dw_det->setRow(row);
        w->dw_det->setColumn(column);
        QApplication::processEvents();
        // setText fills the edit field and acceptText moves it into the cell, which sets off the
        // recalculation. The result of acceptText is dropped here, so a test that expects a
        // refusal makes these calls itself, as lettersInACount does.
        w->dw_det->setText(value);
        w->dw_det->acceptText();
        QApplication::processEvents();
    }

    // Saves through the menu item instead of calling ue_save. The menu finds its window through
    // the relay set in initTestCase, which returns gv_window, so the editor is activated and
    // events are processed before the click.
    void save(bizcore::StockDocumentEditor* w)
    {
        QVERIFY(w->menu);
        w->activateWindow();
        QApplication::processEvents();
        w->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        rt::ClassEntry e;
        e.name = QStringLiteral("w_product_find");
        e.library = QStringLiteral("tests");
        e.openMode = rt::OpenMode::NewInstance;
        e.factory = [] { return static_cast<QObject*>(new PickerStandIn); };
        rt::ClassRegistry::global().addClass(e);
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    // Gives each test a fresh fixture with 10 of P1 in the first store, the book quantity that
    // later figures start from. P1's remark is stored with blanks around it, so the "整捆" expected
    // in a line also shows that it is trimmed.
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三'), (2, '02', '李四');"
                    "UPDATE T_Product SET Rem = ' 整捆 ' WHERE ProductID = 'P1'"));
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        pickerAnswers().clear();
    }
    // Closes the windows before the fixture is torn down, as they work on its database. Marking a
    // live editor unchanged keeps its close from stopping at a question about unsaved input.
    void cleanup()
    {
        for (auto& w : opened)
            if (w) {
                if (w->isLive())
                    w->markUnchanged(); // what a test typed is not asked about
                rt::close(w);
            }
        opened.clear();
        QApplication::processEvents();
        fx.tearDown();
    }

    // Both editors open as new documents. The number is a prefix (PD for a stocktaking, BS for a
    // loss), then year and month, then a four-digit sequence: PD, 201712, 0001.
    void opensNew()
    {
        w_bill_pd_edit* c = openCount();
        QVERIFY(c);
        QCOMPARE(c->title(), QStringLiteral("盘点管理"));
        QCOMPARE(c->ck_t->text(), QStringLiteral("盘点仓库："));
        QCOMPARE(c->senddate_t->text(), QStringLiteral("盘点日期："));
        // A stocktaking concerns one store, so the control for a second store is not created at
        // all; the pointer is null.
        QVERIFY(!c->ddlb_second);
        QCOMPARE(c->sle_showno->text(), QStringLiteral("PD2017120001"));
        QCOMPARE(c->ddlb_ck->text(), kFrom);
        QCOMPARE(c->dp_date->value().toDateTime().date(), rt::now().date());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c->ddlb_ck));
        QVERIFY(c->menu && c->menu->className() == QStringLiteral("m_bill_db_edit"));

        w_bill_sy_edit* l = openLoss();
        QVERIFY(l);
        QCOMPARE(l->title(), QStringLiteral("损益管理"));
        QCOMPARE(l->st_1->text(), QStringLiteral("损益类型："));
        QCOMPARE(l->senddate_t->text(), QStringLiteral("报损日期："));
        QCOMPARE(l->ddlb_sylx->totalItems(), 2);
        QCOMPARE(l->ddlb_sylx->text(), QStringLiteral("报损"));
        QCOMPARE(l->sle_showno->text(), QStringLiteral("BS2017120001"));
        QCOMPARE(l->ddlb_ck->totalItems(), 3);
    }

    // The number typed under option 21 or shown only: Tab never stops on
    // it, from whichever control it is pressed in.
    void tabPassesTheNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("typed") << "是";
        QTest::newRow("shown") << "否";
    }
    void tabPassesTheNumber()
    {
        QFETCH(QString, typed);
        // The option is set before the window is opened, as the number field is checked straight
        // after opening: it is for display only unless the option is "是".
        QVERIFY(deliverytest::setOption("21", typed));
        w_bill_pd_edit* c = openCount();
        QVERIFY(c);
        QCOMPARE(c->sle_showno->displayOnly(), typed != QStringLiteral("是"));
        QApplication::setActiveWindow(c);
        int tried = 0;
        // Tries every visible, enabled control that accepts Tab focus, except the number itself,
        // so the rule is checked from all starting points and not just along the normal order.
        for (QWidget* from : c->findChildren<QWidget*>()) {
            if (from == c->sle_showno || !from->isVisible() || !from->isEnabled()
                || !(from->focusPolicy() & Qt::TabFocus))
                continue;
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                from->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                // A control that does not keep the focus, such as one that passes it to a child,
                // cannot be a starting point, so both keys are skipped for it.
                if (QApplication::focusWidget() != from)
                    break;
                ++tried;
                // Backward tabbing sends Backtab together with Shift, as a real keyboard does.
                QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QApplication::processEvents();
                QVERIFY2(QApplication::focusWidget() != c->sle_showno, qPrintable(from->objectName()));
            }
        }
        // Guards against a pass in which the filters skipped everything. Each control gives at
        // most two presses, so more than five means that at least three controls were tried.
        QVERIFY(tried > 5);
    }

    // Store, salesman, date and remark by Enter into the grid; a product by
    // its code with its book quantity, the count, and the save by its key:
    // the keyboard alone. The stock is the count.
    void stocktakingTypedByKeyboardSaves()
    {
        w_bill_pd_edit* w = openCount();
        QVERIFY(w);
        // A new stocktaking starts with the focus on the store, so the first Enter leads to the
        // salesman. The Down key there picks the first one, 张三, who is checked in the saved head.
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_ywy));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->dp_date));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rem));
        type(QStringLiteral("月末"));
        key(Qt::Key_Return);
        // Enter in the remark, the last header field, adds the first line and puts the cursor on
        // its product code, so typing can go on without the mouse.
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("productid"));
        type(QStringLiteral("P1"));
        key(Qt::Key_Return);
        // The counted quantity starts as the book quantity, 10, so the difference is 0 until the
        // user changes it. The value at cost is still null at this point.
        QCOMPARE(counted(w->dw_det, 1), QStringLiteral("P1||10|10|0|~|0|整捆"));
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("pdamount"));
        type(QStringLiteral("7"));
        key(Qt::Key_Return);
        // Counted 7 against book 10 gives -3; at cost 8 that is -24 and at price 12.5 it is -37.5.
        QCOMPARE(counted(w->dw_det, 1), QStringLiteral("P1||10|7|-3|-24|-37.5|整捆"));
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("price"));
        key(Qt::Key_Return);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("rem"));

        // 保存 by its key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"盘点单保存成功！"});
        QCOMPARE(rows("SELECT BillNO, ShowNO, Ck, SalesmanName, Rem, BillNum, BillMoney FROM T_BillPd"),
                 QStringList{"2017120001|PD2017120001|产品库|张三|月末|-3|-37.5"});
        // Saving books the difference, 10 - 3, so the stock ends at the counted 7.
        QCOMPARE(fx.stock(), QStringList{"产品库|P1||7"});
        // After the save the window holds an existing document under key 1, so another save
        // changes that one instead of adding a second.
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_iid->text(), QStringLiteral("1"));
    }

    // The difference and its values on a change of the count, the price or
    // the cost price; exact; an empty operand empties what depends on it.
    void difference_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // amount|inmoney|billmoney
        // The line: book 10, counted 10, cost 8, price 12.5.
        QTest::newRow("counted 7") << "pdamount"
                                   << "7"
                                   << "-3|-24|-37.5";
        // Counted 12.25 gives 2.25; at cost that is 18, and at price 28.125, which is rounded up
        // to 28.13.
        QTest::newRow("counted 12.25") << "pdamount"
                                       << "12.25"
                                       << "2.25|18|28.13";
        QTest::newRow("price 2 after counted 7") << "price"
                                                 << "2"
                                                 << "-3|-24|-6";
        // A new cost moves just the value at cost: -3 times 2.5 is -7.5, while the value at price
        // stays -37.5.
        QTest::newRow("cost 2.5 after counted 7") << "inprice"
                                                  << "2.5"
                                                  << "-3|-7.5|-37.5";
        // With no count there is no difference, and both values depend on it, so all three become
        // null. An emptied price, in the next case, empties the value at price alone.
        QTest::newRow("counted emptied") << "pdamount"
                                         << ""
                                         << "~|~|~";
        QTest::newRow("price emptied") << "price"
                                       << ""
                                       << "-3|-24|~";
        QTest::newRow("the remark recomputes nothing") << "rem"
                                                       << "x"
                                                       << "-3|-24|-37.5";
    }
    void difference()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        w_bill_pd_edit* w = openCount();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        // The other cases start from a count of 7, so that a difference of -3 is there for the
        // changed column to act on.
        if (column != QLatin1String("pdamount"))
            change(w, 1, QStringLiteral("pdamount"), QStringLiteral("7"));
        // Sets the cost to 8 by hand, so the expected values rest on a known figure.
        w->dw_det->setItem(1, QStringLiteral("inprice"), rt::Decimal(8));
        if (column == QLatin1String("inprice")) {
            // The grid shows no cost price; a change of it computes all the same.
            w->dw_det->setItem(1, column, *rt::Decimal::parse(value));
            // fu_calc is given no row, so the line is made the current one before the call.
            w->dw_det->setRow(1);
            w->fu_calc();
        } else {
            change(w, 1, column, value);
        }
        QCOMPARE(cells(w->dw_det, 1, {"amount", "inmoney", "billmoney"}), expected);
        // The book column takes no input.
        QCOMPARE(w->dw_det->describe(QStringLiteral("accamount.tabsequence")), QStringLiteral("0"));
    }

    // The book is the stock as the line was counted: a sale between entry
    // and save stays booked, so the stock ends at the count less the sale.
    void aSaleBetweenEntryAndSave()
    {
        // Traced: book 10 and count 7 fix the difference at -3. The sale of 2 brings the stock to
        // 8, and the save then books -3 and not "set to 7", which leaves 5, the count less the
        // sale.
        w_bill_pd_edit* w = openCount();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        change(w, 1, QStringLiteral("pdamount"), QStringLiteral("7"));
        // The sale is written straight into its table, without an editor, as if from another
        // workplace. f_store then brings the stock figure of that product in line, and the commit
        // makes it final before the save starts.
        QVERIFY(run(QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, Amount, Ph, Ck, "
                                   "IsCancel) VALUES (900, 'S900', 'P1', '钢管', 2, '', '%1', 0)")
                        .arg(kFrom)));
        QVERIFY(f_store(kFrom, QStringLiteral("P1"), QString()));
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(fx.stock(), QStringList{"产品库|P1||8"});
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"盘点单保存成功！"});
        // An empty result would give an empty string, which splits into one part; three parts show
        // that the line was stored.
        QCOMPARE(rows("SELECT AccAmount, PdAmount, Amount FROM T_BillPdDetail").value(0).split(u'|').size(), 3);
        QCOMPARE(fx.stock(), QStringList{"产品库|P1||5"});
    }

    // A new stocktaking saved twice in its window: one head, its key, the
    // lines of the second save; "修改盘点单：" the second time.
    void savedTwiceKeepsItsKey()
    {
        // An older head from November separates the two counters: the new document gets key 8, the
        // next after 7, while its number starts again at 0001 for December.
        QVERIFY(run("INSERT INTO T_BillPd (IID, BillNO, NYear, NMonth) VALUES (7, '2017110001', 2017, 11)"));
        w_bill_pd_edit* w = openCount();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        change(w, 1, QStringLiteral("pdamount"), QStringLiteral("9"));
        w->ue_save();
        QCOMPARE(w->sle_iid->text(), QStringLiteral("8"));
        enterProduct(w, 2, QStringLiteral("P2"));
        change(w, 2, QStringLiteral("pdamount"), QStringLiteral("4"));
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"盘点单保存成功！", "盘点单保存成功！"}));
        QCOMPARE(rows("SELECT IID, BillNO FROM T_BillPd ORDER BY IID"), (QStringList{"7|2017110001", "8|2017120001"}));
        // One row for each product shows that the second save replaced the lines of the first
        // instead of adding to them.
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillPdDetail ORDER BY ProductID"),
                 (QStringList{"P1|-1", "P2|4"}));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey"),
                 (QStringList{"新增盘点单：2017120001", "修改盘点单：2017120001"}));
        // P1 is at 9 and not 8: the second save undoes what the first one booked, so the -1 counts
        // once. P2 had no stock, so its count of 4 is all gain.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||9", "产品库|P2||4"}));
    }

    // Letters in a counted quantity get the grid's error; the cell keeps its value.
    void lettersInACount()
    {
        w_bill_pd_edit* w = openCount();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("pdamount"));
        QApplication::processEvents();
        w->dw_det->setText(QStringLiteral("七个"));
        // -1 is the refusal. The cell still holds 10, the book quantity it was filled with when
        // the product was entered.
        QCOMPARE(w->dw_det->acceptText(), -1);
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QCOMPARE(w->dw_det->getItem(1, "pdamount").toDecimal().toShortString(), QStringLiteral("10"));
    }

    // An empty parameter is key 0: nothing to show, and nothing to save.
    void emptyParameterIsKeyZero()
    {
        // A null string is passed in place of the usual "0". The window opens in its display
        // state, and ue_new then adds no line.
        w_bill_pd_edit* w = openCount(QString());
        QVERIFY(w);
        QCOMPARE(w->ii_show, 1);
        QCOMPARE(w->ii_isnew, 1);
        w->ue_new();
        QCOMPARE(w->dw_det->rowCount(), 0);
    }

    // A quote in the typed code is a character of the text: it finds
    // nothing and keeps the code; "%" stays a wildcard of the name search.
    void quotesAndWildcards()
    {
        w_bill_pd_edit* w = openCount();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1' OR '1'='1"));
        // The text stays in the code column as typed, and the name stays empty. Had the quote
        // ended a string in the query, the condition after it would have matched a product.
        QCOMPARE(cells(w->dw_det, 1, {"productid", "productname", "amount"}), QStringLiteral("P1' OR '1'='1||0"));
        // The picker returns text with "^" after the code; the editor takes P2 from it and fills
        // the line as if the code had been typed.
        pickerAnswers() << QStringLiteral("P2^");
        enterProduct(w, 1, QStringLiteral("角%"));
        QCOMPARE(cells(w->dw_det, 1, {"productid", "productname", "accamount", "pdamount"}),
                 QStringLiteral("P2|角钢|0|0"));
        // A picker closed without a choice keeps the line as it was.
        enterProduct(w, 1, QStringLiteral("角"));
        // The code is left out of this comparison, because enterProduct itself has just written
        // over it.
        QCOMPARE(cells(w->dw_det, 1, {"productname", "accamount", "pdamount"}), QStringLiteral("角钢|0|0"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
    }

    // Enter walks the loss's header: store, type, salesman, date, remark.
    void lossHeaderByEnter()
    {
        // The loss has one stop more than the stocktaking: the type comes between store and
        // salesman. Down moves it from the default 报损 to 报溢, and Enter in the remark again adds
        // the first line.
        w_bill_sy_edit* w = openLoss();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_ck));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_sylx));
        key(Qt::Key_Down);
        QCOMPARE(w->ddlb_sylx->text(), QStringLiteral("报溢"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ddlb_ywy));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->dp_date));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rem));
        key(Qt::Key_Return);
        QCOMPARE(w->dw_det->rowCount(), 1);
    }

    // A refusal shows its text and changes nothing; a failing save leaves
    // the window's flags, number and lines as they were.
    void refusalAndFailure()
    {
        w_bill_pd_edit* w = openCount();
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        // A name made of one blank counts as missing, so the save is refused before anything is
        // written, and the head table stays empty.
        w->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral(" "));
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"请输入产品名称后再进行保存！"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPd"), QStringList{"0"});
        w->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral("钢管"));
        change(w, 1, QStringLiteral("pdamount"), QStringLiteral("8"));
        // The trigger refuses the insert of a line, so a head written in the same save has to be
        // taken back too. The commit makes the trigger permanent; otherwise the rollback of the
        // failed save would remove it as well.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE INSERT ON T_BillPdDetail", "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        fx.dialogs->messages().clear();
        w->ue_save();
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        // Just the start of the message is compared, because what follows it may hold the
        // database's own text.
        QVERIFY(fx.dialogs->messages().texts().first().startsWith(u"数据保存没有成功4！"));
        // The window still counts as new and has no key, so after a failure the same input can be
        // saved again as a new document.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_iid->text(), QString());
        QCOMPARE(w->sle_showno->text(), QStringLiteral("PD2017120001"));
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPd"), QStringList{"0"});
        QCOMPARE(fx.stock(), QStringList{"产品库|P1||10"});
    }

    // A loss typed positive takes stock away; the type is stored in head
    // and lines; an overflow of the same adds. The saved window keeps its
    // type and number; one opened on it shows them read-only.
    void lossByType()
    {
        w_bill_sy_edit* w = openLoss();
        QCOMPARE(w->ddlb_sylx->text(), QStringLiteral("报损"));
        w->dw_det->insertRow(0);
        enterProduct(w, 1, QStringLiteral("P1"));
        change(w, 1, QStringLiteral("amount"), QStringLiteral("4"));
        // The window shows the amounts as typed, 4 times 8 and 4 times 12.5. The minus sign
        // appears in the stored rows, not in the grid.
        QCOMPARE(cells(w->dw_det, 1, {"amount", "inmoney", "billmoney"}), QStringLiteral("4|32|50"));
        save(w);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"损溢单保存成功！"});
        QCOMPARE(rows("SELECT Sylx, BillNum, BillMoney, ShowNO FROM T_BillSy"),
                 QStringList{"报损|-4|-50|BS2017120001"});
        QCOMPARE(rows("SELECT Drck, Amount, InMoney, BillMoney FROM T_BillSyDetail"), QStringList{"报损|-4|-32|-50"});
        QCOMPARE(fx.stock(), QStringList{"产品库|P1||6"});

        w_bill_sy_edit* more = openLoss();
        // List entries count from 1, so 2 is 报溢. The sign comes from the type and not from the
        // input: -1 typed as an overflow is stored as 1 and raises the stock from 6 to 7.
        more->ddlb_sylx->selectItem(2);
        more->dw_det->insertRow(0);
        enterProduct(more, 1, QStringLiteral("P1"));
        change(more, 1, QStringLiteral("amount"), QStringLiteral("-1"));
        more->ue_save();
        QCOMPARE(rows("SELECT Sylx, BillNum FROM T_BillSy WHERE IID = 2"), QStringList{"报溢|1"});
        QCOMPARE(fx.stock(), QStringList{"产品库|P1||7"});

        w_bill_sy_edit* shown = openLoss(QStringLiteral("2"));
        QCOMPARE(shown->ii_show, 1);
        QCOMPARE(shown->ddlb_sylx->text(), QStringLiteral("报溢"));
        QVERIFY(!shown->ddlb_sylx->isEnabled());
        QCOMPARE(shown->dw_det->rowCount(), 1);
        // ue_save on a window that just shows a document does nothing: the log still has the two
        // entries of the earlier saves.
        shown->ue_save();
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log"), QStringList{"2"});
    }
};

// The application object has to exist before any widget, and it is declared before the test object
// so that it is destroyed after it. The exit code is qExec's result, zero when all tests pass.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillSyPdEdit t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_sy_pd_edit.moc"
