// The purchase editor driven through its events and keys: opening, the
// supplier lookup, a purchase typed from the keyboard and saved, the
// totals, line removal, the layout from the column settings, the checks of
// the save and a stored purchase shown in viewing mode.

#include "business/purchases/w_bill_in_edit.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

using purchasetest::rows;
using purchasetest::run;

namespace {

// What a test arranges for a picker and what it learns from it. answers is used up from the front,
// one for each opening; parms gains one entry for each opening, so an empty list proves that the
// picker never opened.
struct PickerScript {
    QStringList answers;
    QStringList parms;
};
// The entries are static and outlive a test, which is why init resets them. An unknown name
// creates an empty entry. Do not hold the reference while asking for another name, since QHash may
// move its entries when it grows.
PickerScript& script(const QString& name)
{
    static QHash<QString, PickerScript> scripts;
    return scripts[name];
}

// Takes the place of a picker window: it notes the parameter it was opened with and closes itself
// with the next scripted answer, so a test never waits for a person to choose.
class PickerStandIn : public rt::ResponseWindow {
public:
    explicit PickerStandIn(QString name) : m_name(std::move(name)) {}
    void open() override
    {
        PickerScript& s = script(m_name);
        s.parms << rt::message().stringParm.toString();
        // With no answer left it returns an empty text, which the editor treats as a cancelled
        // pick.
        const QString answer = s.answers.isEmpty() ? QString() : s.answers.takeFirst();
        // The close is posted to the event loop, so open() has returned before the window goes.
        // Giving this as the context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }

private:
    QString m_name;
};

void registerStandIn(const QString& name)
{
    rt::ClassEntry e;
    e.name = name;
    e.library = QStringLiteral("tests");
    e.kind = rt::ClassKind::Window;
    e.openMode = rt::OpenMode::NewInstance;
    // The name is captured by value, because the factory is called long after this function has
    // returned.
    e.factory = [name] { return static_cast<QObject*>(new PickerStandIn(name)); };
    rt::ClassRegistry::global().addClass(e);
}

// Sends the key to whatever holds the focus, as a keyboard does, so a test also fails when the
// focus went astray. QVERIFY leaves only this helper; the calling test goes on with the failure
// recorded.
void key(Qt::Key k)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k);
    QApplication::processEvents();
}

// Builds the key events by hand, since Chinese characters have no key code of their own. Digits
// carry their real key, Qt::Key_0 plus the digit, and other characters carry 0 and are told by
// their text.
void type(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        // The focus is asked for again with each event, as a key press can move it to another
        // control.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    QApplication::processEvents();
}

void enter() { key(Qt::Key_Return); }

// The data is chosen for the lookups: GX1 finds one product and 海惠 two suppliers, while 角钢 finds
// two products. The last supplier has a quote in code and name, doubled here as SQL requires.
const char* kMasterData =
    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price, Bzs) VALUES "
    "(1, 'GX10', '钢线', 'GX', 'Φ2', '卷', 4, 9, 12), (2, 'JG20', '角钢', 'JG', '40x40', '根', 20, 30, 1),"
    "(3, 'JG30', '角钢二号', 'JGEH', '50x50', '根', 25, 36, 1);"
    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell, Address) VALUES "
    "(1, 'G001', '清泉饮品', 'QQYP', '示范路1号'), (2, 'G002', '海惠食品', 'HHSP', '样板路2号'),"
    "(3, 'G003', '海惠食品二厂', 'HHSPEC', NULL), (4, 'O''B', 'O''Brien', 'OB', NULL)";

} // namespace

// Each test opens the editor itself after arranging the database, as many change settings or
// options that opening takes in.
class TestWBillInEdit : public QObject {
    Q_OBJECT
    purchasetest::Fixture fx;
    // A QPointer turns null by itself when the window is destroyed, so a test can wait for the
    // editor to close after a save and cleanup knows whether one is left.
    QPointer<w_bill_in_edit> w;

    // The parameter "0" opens a new purchase; any other test value is the IID of a stored one,
    // shown for viewing.
    void openEditor(const QString& parm = QStringLiteral("0"))
    {
        w = rt::openWithParm(QStringLiteral("w_bill_in_edit"), rt::Value(parm)).as<w_bill_in_edit>();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        // Keyboard input and focus checks work only in the active window, so nothing is typed
        // before the window system has activated it.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
    }
    // Moves through the grid with Enter only, as a user would. It looks before it presses, so
    // being there already costs no key, and the limit of 60 turns an unreachable cell into a
    // failure instead of an endless loop.
    void walkTo(int row, const char* column)
    {
        for (int i = 0; i < 60; ++i) {
            if (w->dw_det->getRow() == row && w->dw_det->getColumnName().toLower() == QLatin1String(column))
                return;
            enter();
        }
        QFAIL(qPrintable(QStringLiteral("never reached %1 %2").arg(row).arg(QLatin1String(column))));
    }
    // A picker takes the activation with it when it closes. The editor must be active again before
    // focus is checked or more is typed.
    void back()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

private slots:

    // The line grid's headings stand side by side from the row number on,
    // as they open with the column settings: no empty strip before 产品编号
    // where the delivery note's picker icon stands.
    void gridHeadingsLeaveNoGap()
    {
        openEditor();
        rt::DataStore& grid = w->dw_det->dataStore();
        struct Heading {
            QString name;
            int x;
            int width;
        };
        QList<Heading> shown;
        // The objects come as one tab-separated text, so the headings have to be picked out by
        // name, band and visibility.
        for (const QString& name :
             grid.describe(QStringLiteral("RizaZarori.Objects")).split(u'\t', Qt::SkipEmptyParts)) {
            // Values can come back in quotation marks, which are removed before comparing or
            // converting; toInt would give 0 for a quoted number.
            if (!name.endsWith(QStringLiteral("_t")) || grid.describe(name + QStringLiteral(".band")) != u"header"
                || grid.describe(name + QStringLiteral(".visible")).remove(u'"') == u"0")
                continue;
            shown.append({name, grid.describe(name + QStringLiteral(".x")).remove(u'"').toInt(),
                          grid.describe(name + QStringLiteral(".width")).remove(u'"').toInt()});
        }
        // The list of objects is not taken to be in screen order, and a gap can be measured only
        // between neighbours.
        std::sort(shown.begin(), shown.end(), [](const Heading& a, const Heading& b) { return a.x < b.x; });
        // Guards the fixed positions read below and makes sure the loop has something to measure.
        QVERIFY(shown.size() > 3);
        QCOMPARE(shown.at(0).name, QStringLiteral("c_row_t"));
        QCOMPARE(shown.at(1).name, QStringLiteral("productid_t"));
        for (int i = 1; i < shown.size(); ++i) {
            // The distance from the right edge of one heading to the left edge of the next. A
            // heading at 100 that is 50 wide, followed by one at 154, gives 4 and passes; a
            // negative value means that they overlap.
            const int gap = shown.at(i).x - (shown.at(i - 1).x + shown.at(i - 1).width);
            QVERIFY2(gap >= 0 && gap <= 9,
                     qPrintable(QStringLiteral("%1 .. %2: %3").arg(shown.at(i - 1).name, shown.at(i).name).arg(gap)));
        }
    }
    void initTestCase()
    {
        // Registered once for the whole run, before the first test opens an editor.
        registerStandIn(QStringLiteral("w_product_find"));
        registerStandIn(QStringLiteral("w_supp_select"));
        // Given as a function, so the current value of gv_window is used when a menu command is
        // passed on. Each test opens a new editor, and a fixed pointer would go stale.
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run(kMasterData));
        // The scripts are static, so answers and parameters of the previous test would otherwise
        // be found here.
        script("w_product_find") = {};
        script("w_supp_select") = {};
        // The editor takes its title from this caption, as opens and titleRuleAndTab check.
        gs_menuname = QStringLiteral("采购管理");
    }
    void cleanup()
    {
        // After a successful save the editor has closed itself and w is null, so there is nothing
        // left to close.
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        w = nullptr;
        // Lets the events of the closing window run while the fixture and its database are still
        // there.
        QApplication::processEvents();
        fx.tearDown();
    }

    void opens()
    {
        openEditor();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(w->title(), QStringLiteral("采购管理"));
        // The pair tells the editor's state: 1 and 0 for a new purchase that can be edited, 0 and
        // 1 for a stored one in viewing mode.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->ii_show, 0);
        QCOMPARE(w->dw_det->rowCount(), 0);
        // The number is proposed on opening, before anything is stored.
        QCOMPARE(w->sle_billno->text(), QStringLiteral("2017120001"));
        QCOMPARE(w->sle_showno->text(), QStringLiteral("JH2017120001"));
        QCOMPARE(w->dp_date->value().toDate(), rt::today());
        // Entries count from 1: store and payment type start on their first entry, while the box
        // in between starts empty.
        QCOMPARE(w->ddlb_ck->text(), w->ddlb_ck->text(1));
        QCOMPARE(w->ddlb_ywy->text(), QString());
        QCOMPARE(w->ddlb_paytype->text(), w->ddlb_paytype->text(1));
        QVERIFY(!w->ddlb_paytype->text().isEmpty());
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("0.00"));
        QCOMPARE(w->em_qkmoney->text(), QStringLiteral("0.00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_supp));
        QVERIFY(gv_window == w.data());
    }

    // 新增 adds one empty line at the end per press, even behind an empty
    // one, and makes it the current line; the head and the lines stay.
    void newAddsOneLine()
    {
        openEditor();
        w->sle_suppname->setText(QStringLiteral("清泉饮品"));
        // Row 0 appends at the end, here and in the other tests.
        w->dw_det->insertRow(0);
        w->dw_det->setItem(1, "productname", QStringLiteral("钢线"));
        w->dw_det->setRow(1);
        const QString number = w->sle_billno->text();
        // The second press comes when the last line is already empty. A command that reused an
        // empty line would stop at two lines; three are wanted.
        for (int presses = 1; presses <= 2; ++presses) {
            w->menu->click(QStringLiteral("m_新增"));
            QCOMPARE(w->dw_det->rowCount(), 1 + presses);
            QCOMPARE(w->dw_det->getItemString(1 + presses, "productname"), QString());
        }
        QCOMPARE(w->dw_det->getRow(), 3);
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("钢线"));
        QCOMPARE(w->sle_suppname->text(), QStringLiteral("清泉饮品"));
        QCOMPARE(w->sle_billno->text(), number);
        QCOMPARE(w->ii_isnew, 1);
    }

    // What Enter in the supplier code finds (code from its start, name or
    // pinyin in any case), the picker among several, a cancelled pick.
    void supplierLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // "-": no picker
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("code") << "G001"
                              << "-"
                              << "G001"
                              << "清泉饮品";
        QTest::newRow("pinyin in small letters") << "qqyp"
                                                 << "-"
                                                 << "G001"
                                                 << "清泉饮品";
        QTest::newRow("name inside") << "泉饮"
                                     << "-"
                                     << "G001"
                                     << "清泉饮品";
        // 001 occurs inside G001 but not at its start, so nothing is found and the typed text
        // stays as the code.
        QTest::newRow("code only inside misses") << "001"
                                                 << "-"
                                                 << "001"
                                                 << "";
        // 海惠 fits two suppliers, so the picker opens with the typed text and its answer decides.
        QTest::newRow("several: picked") << "海惠"
                                         << "G003"
                                         << "G003"
                                         << "海惠食品二厂";
        // An empty answer is a cancelled pick: the typed text stays and no name is filled in.
        QTest::newRow("several: cancelled") << "海惠"
                                            << ""
                                            << "海惠"
                                            << "";
        QTest::newRow("a quote stays a character") << "O'B"
                                                   << "-"
                                                   << "O'B"
                                                   << "O'Brien";
        // Taken literally this text fits no supplier. If its quotes took part in the query it
        // would fit all of them, and a picker would open.
        QTest::newRow("quotes widen nothing") << "' OR '1'='1"
                                              << "-"
                                              << "' OR '1'='1"
                                              << "";
    }
    void supplierLookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, code);
        QFETCH(QString, name);
        openEditor();
        if (picked != QLatin1String("-"))
            script("w_supp_select").answers = {picked};
        type(typed);
        enter();
        back();
        QCOMPARE(script("w_supp_select").parms, picked == QLatin1String("-") ? QStringList() : QStringList{typed});
        QCOMPARE(w->sle_supp->text(), code);
        QCOMPARE(w->sle_suppname->text(), name);
        // The focus goes on to the name in every case, found or not.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_suppname));
    }

    // A product entered by Enter takes the line defaults of the settings:
    // from the product, a fixed text, a number, also in a hidden column;
    // an f_getin rule writes nothing.
    void lineDefaultsThroughEnter()
    {
        // TableFlag 4 marks the settings of the line columns, 3 those of the head. The rules cover
        // a product column, a text with spaces to trim, a number, an f_getin rule and a column the
        // product fills as well.
        QVERIFY(run("UPDATE T_Bill_Col SET ColDefault = 'f_getcp(unit)' WHERE TableFlag = '4' AND ColName = 'Rem1';"
                    "UPDATE T_Bill_Col SET ColDefault = ' B7 ' WHERE TableFlag = '4' AND ColName = 'Ph';"
                    "UPDATE T_Bill_Col SET ColDefault = '2.5' WHERE TableFlag = '4' AND ColName = 'Zl';"
                    "UPDATE T_Bill_Col SET ColDefault = 'f_getin(cd)' WHERE TableFlag = '4' AND ColName = 'CD';"
                    "UPDATE T_Bill_Col SET ColDefault = '克' WHERE TableFlag = '4' AND ColName = 'Unit'"));
        openEditor();
        w->dw_det->insertRow(0);
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setFocus();
        QApplication::processEvents();
        type("GX10");
        enter();
        QApplication::processEvents(); // the defaults run once the handler has returned
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("钢线"));
        // f_getcp reads the product's own unit, so 卷 arrives here even though the line's unit is
        // overwritten with 克.
        QCOMPARE(w->dw_det->getItemString(1, "rem1"), QStringLiteral("卷"));
        QCOMPARE(w->dw_det->getItemString(1, "ph"), QStringLiteral("B7"));
        QCOMPARE(w->dw_det->getItemDecimal(1, "zl").toShortString(), QStringLiteral("2.5"));
        QCOMPARE(w->dw_det->getItemString(1, "cd"), QString());
        QCOMPARE(w->dw_det->getItemString(1, "unit"), QStringLiteral("克")); // over the product's own
    }

    // The button asks the picker for every supplier, also when one alone
    // is on file; a cancelled picker changes neither box.
    void supplierButton()
    {
        // One supplier is left. A lookup might take a single match without asking, but the button
        // must still open the picker.
        QVERIFY(run("DELETE FROM T_Supplier WHERE IID > 1"));
        openEditor();
        w->sle_supp->setText(QStringLiteral("QQ"));
        script("w_supp_select").answers = {QString()};
        QTest::mouseClick(w->pb_search, Qt::LeftButton);
        back();
        // The picker got an empty text and not the QQ in the box, so it offers every supplier.
        QCOMPARE(script("w_supp_select").parms, QStringList{QString()});
        QCOMPARE(w->sle_supp->text(), QStringLiteral("QQ"));
        QCOMPARE(w->sle_suppname->text(), QString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_suppname));
        // Clears the noted parameters as well, so the second check again expects exactly one
        // opening.
        script("w_supp_select") = {};
        script("w_supp_select").answers = {QStringLiteral("G001")};
        QTest::mouseClick(w->pb_search, Qt::LeftButton);
        back();
        QCOMPARE(script("w_supp_select").parms, QStringList{QString()});
        QCOMPARE(w->sle_supp->text(), QStringLiteral("G001"));
        QCOMPARE(w->sle_suppname->text(), QStringLiteral("清泉饮品"));
    }

    // Without a menu caption the title stays empty; the rule stands above
    // the head, and Tab passes over the shown number even when it may be typed.
    void titleRuleAndTab()
    {
        // With option 21 on, the shown number can be edited, which the displayOnly check below
        // confirms. A locked box would make the Tab test say little.
        QVERIFY(deliverytest::setOption("21", "是"));
        gs_menuname.clear();
        openEditor();
        QCOMPARE(w->title(), QString());
        QVERIFY(w->ln_1 && w->ln_1->isVisible());
        QCOMPARE(rt::geometryUnits(w->ln_1).topLeft(), QPoint(-18, 196));
        QVERIFY(!w->sle_showno->displayOnly());
        w->sle_suppname->setFocus();
        // Each of up to 40 Tabs must land somewhere other than the shown number. The loop also
        // ends if no control has the focus, since there would be nothing to send the key to.
        for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != static_cast<QWidget*>(w->sle_showno));
        }
        // Only Tab passes over the box; a click still reaches it.
        QTest::mouseClick(w->sle_showno, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_showno));
    }

    // A purchase typed by keyboard only: supplier by pinyin, a product by
    // its code, one picked among two, a payment; saved, the editor closes.
    void typedByKeyboardAndSaved()
    {
        openEditor();
        // Arranged before typing starts, because the picker opens in the middle of an Enter. The
        // editor has to take JG30 out of an answer that ends in "^".
        script("w_product_find").answers = {QStringLiteral("JG30^")};
        type("qqyp");
        enter();
        QCOMPARE(w->sle_suppname->text(), QStringLiteral("清泉饮品"));
        // Enter steps through the head field by field. The limit of 40 makes a broken chain fail
        // at the next check instead of looping forever.
        for (int i = 0; i < 40 && QApplication::focusWidget() != w->sle_rem; ++i)
            enter();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rem));
        type(QStringLiteral("月初进货"));
        // Enter in the remark leaves the head: the grid gets its first line and the cursor stands
        // in the product code.
        enter();
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("productid"));
        // GX1 is only the beginning of GX10, but no other product fits it, so the product is taken
        // without a picker.
        type("GX1");
        enter();
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("钢线"));
        QCOMPARE(w->dw_det->getItemString(1, "bz"), QStringLiteral("12"));
        walkTo(1, "amount");
        type("10");
        enter();
        // The line takes the product's Price of 9 and not its InPrice of 4: 10 * 9 = 90.
        QCOMPARE(w->dw_det->getItemDecimal(1, "billmoney").toShortString(), QStringLiteral("90"));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("90.00"));
        walkTo(1, "rem");
        enter(); // the remark of the last line adds a line
        walkTo(2, "productid");
        type(QStringLiteral("角钢"));
        enter();
        back();
        // The picker receives the store and the typed text, joined by a comma. The list has one
        // entry, so the first product really was found without it.
        QCOMPARE(script("w_product_find").parms, QStringList{QStringLiteral("%1,角钢").arg(w->ddlb_ck->text())});
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("JG30"));
        walkTo(2, "amount");
        type("2");
        enter();
        // The second line adds 2 * 36 = 72 to the 90.
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("162.00"));
        // Ctrl+Tab leaves the grid for the money paid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->em_paymoney));
        type("100");
        enter();
        QCOMPARE(w->em_qkmoney->text(), QStringLiteral("62.00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->em_yhmoney));

        // Saves a picture of the filled window. The test fails if the file cannot be written.
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_in_edit_typed.png"))));

        w->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("单据保存成功！")});
        // Nothing was discounted, so the payable amount equals the 162 billed, and 162 - 100
        // leaves 62 owed. The address was never typed and comes from the supplier's record.
        QCOMPARE(
            rows("SELECT SuppID, SuppName, Address, BillMoney, YfMoney, PayMoney, QkMoney, Rem, IsSk FROM T_BillIn"),
            QStringList{"G001|清泉饮品|示范路1号|162|162|100|62|月初进货|未付款"});
        // InMoney is reckoned with the product's InPrice, 10 * 4 = 40 and 2 * 25 = 50, while
        // BillMoney uses the line's price.
        QCOMPARE(rows("SELECT ProductID, Amount, Price, InMoney, BillMoney FROM T_BillInDetail ORDER BY IID"),
                 (QStringList{"GX10|10|9|40|90", "JG30|2|36|50|72"}));
        // The window is destroyed after the save's handler has returned, so the check waits for it
        // instead of asking once.
        QTRY_VERIFY(w.isNull());
    }

    // A purchase of two colours of a product family: each new stock row
    // carries its product's colour, size, brand, article number, category
    // code and barcode, and the supplier the purchase names.
    void stockRowsCarryTheProducts()
    {
        // The two products differ in everything but the brand, so a stock row filled from the
        // wrong product would show. This runs before the editor opens.
        QVERIFY(run("UPDATE T_Product SET Ys = '白色', Size = 'L', PP = '海牌', HH = 'H-1', TypeCode = '0101', "
                    "TM = '6901' WHERE ProductID = 'GX10';"
                    "UPDATE T_Product SET Ys = '蓝色', Size = 'M', PP = '海牌', HH = 'H-2', TypeCode = '0102', "
                    "TM = '6902' WHERE ProductID = 'JG20'"));
        openEditor();
        type("qqyp");
        enter();
        QCOMPARE(w->sle_suppname->text(), QStringLiteral("清泉饮品"));
        for (int i = 0; i < 40 && QApplication::focusWidget() != w->sle_rem; ++i)
            enter();
        // Enter leaves the remark even when nothing was typed in it.
        enter();
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("productid"));
        type("GX10");
        enter();
        walkTo(1, "amount");
        type("3");
        enter();
        walkTo(1, "rem");
        enter();
        walkTo(2, "productid");
        type("JG20");
        enter();
        walkTo(2, "amount");
        type("2");
        enter();
        w->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("单据保存成功！")});
        QCOMPARE(
            rows("SELECT PID, Amount, Ys, Size, PP, HH, TypeCode, TM, SuppName FROM T_Store ORDER BY PID"),
            (QStringList{"GX10|3|白色|L|海牌|H-1|0101|6901|清泉饮品", "JG20|2|蓝色|M|海牌|H-2|0102|6902|清泉饮品"}));
        // The lines keep the colour and size they move.
        QCOMPARE(rows("SELECT ProductID, Ys, Size FROM T_BillInDetail ORDER BY ProductID"),
                 (QStringList{"GX10|白色|L", "JG20|蓝色|M"}));
        QTRY_VERIFY(w.isNull());
    }

    // Payable follows the lines, owed is payable − paid − discount; a
    // removed line takes its money with it.
    void totals_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("owed");
        QTest::newRow("nothing paid") << ""
                                      << ""
                                      << "40.00";
        // 40 - 20 - 2.5 = 17.50.
        QTest::newRow("paid and discount") << "20"
                                           << "2.5"
                                           << "17.50";
        // Paying more than is due gives a negative amount owed, which is not held at 0.
        QTest::newRow("paid more") << "60"
                                   << ""
                                   << "-20.00";
        // Text that is no number counts as nothing paid.
        QTest::newRow("no number") << "abc"
                                   << ""
                                   << "40.00";
    }
    void totals()
    {
        QFETCH(QString, paid);
        QFETCH(QString, discount);
        QFETCH(QString, owed);
        openEditor();
        for (int r = 1; r <= 2; ++r) {
            w->dw_det->insertRow(0);
            w->dw_det->setItem(r, "amount", rt::Value(rt::Decimal(r)));
            w->dw_det->setItem(r, "price", rt::Value(rt::Decimal(10 + 5 * r)));
            w->dw_det->setRow(r);
            w->fu_calc();
        }
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("55.00"));
        w->dw_det->setRow(1);
        w->triggerEvent("ue_del");
        QCOMPARE(w->dw_det->rowCount(), 1);
        w->em_paymoney->setText(paid);
        w->em_yhmoney->setText(discount);
        // The boxes are filled by code here, so the reckoning is called by name. owedAsTyped
        // covers the same result after real typing.
        w->fu_js();
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("40.00"));
        QCOMPARE(w->em_qkmoney->text(), owed);
        w->dw_det->setRow(1);
        w->triggerEvent("ue_del");
        // Removing the last line must bring the total back to 0.00 and not leave the old sum.
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("0.00"));
    }

    // 欠款金额 follows 实付 and 优惠 whichever way the box is left.
    void owedAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("leave");
        // Two boxes and three ways of leaving them give six rows, named for example "em_paymoney,
        // Tab".
        for (const char* box : {"em_paymoney", "em_yhmoney"})
            for (const char* leave : {"Enter", "Tab", "click"})
                QTest::addRow("%s, %s", box, leave) << QString::fromLatin1(box) << QString::fromLatin1(leave);
    }
    void owedAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, leave);
        openEditor();
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        for (int r = 1; r <= 2; ++r) {
            w->dw_det->insertRow(0);
            w->dw_det->setItem(r, "amount", rt::Value(rt::Decimal(r)));
            w->dw_det->setItem(r, "price", rt::Value(rt::Decimal(10 + 5 * r)));
            w->dw_det->setRow(r);
            w->fu_calc();
        }
        QCOMPARE(w->em_qkmoney->text(), QStringLiteral("55.00"));
        // The box is found by its object name, so the data row can name it. The null check catches
        // a renamed control before it is used.
        auto* e = w->findChild<rt::MaskedEdit*>(box);
        QVERIFY(e);
        e->setFocus();
        // The box already shows 0.00. Selecting everything lets the typed 5 replace it instead of
        // being added to it.
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("5"));
        if (leave == u"Enter")
            QTest::keyClick(e, Qt::Key_Return);
        else if (leave == u"Tab")
            QTest::keyClick(e, Qt::Key_Tab);
        else
            QTest::mouseClick(w->sle_rem, Qt::LeftButton);
        QApplication::processEvents();
        // The amount is to be renewed on leaving the box, so the test first makes sure that the
        // focus really went.
        QVERIFY(QApplication::focusWidget() != e);
        // Both boxes lower the amount owed alike: 55 - 5 = 50.
        QCOMPARE(w->em_qkmoney->text(), QStringLiteral("50.00"));
    }

    // The head from the settings: captions keep their size, the remark
    // takes the row of the first hidden one of fields 4, 8 and 12; the grid
    // follows, its columns from the line settings.
    void layout_data()
    {
        QTest::addColumn<QString>("shown"); // the custom fields in use
        QTest::addColumn<int>("remarkY");
        // Fields 4, 8 and 12 are all hidden; 4 is the first of them, so the remark takes the row
        // that follows field 3.
        QTest::newRow("none: after field 3") << "" << 616;
        QTest::newRow("1 to 4: field 8's row") << "1,2,3,4" << 728;
        // With all three shown no such row is free, and the remark moves below field 12.
        QTest::newRow("4, 8 and 12: below field 12") << "4,8,12" << 940;
    }
    void layout()
    {
        QFETCH(QString, shown);
        QFETCH(int, remarkY);
        QVERIFY(run("UPDATE T_Bill_Col SET CnName = '供应商全称' WHERE TableFlag = '3' AND ColName = 'CustName';"
                    "UPDATE T_Bill_Col SET ColLen = 80, CnName = '批次' WHERE TableFlag = '4' AND ColName = 'Ph'"));
        // A ColLen above 0 is what shows a field. The settings are changed before the editor
        // opens, since it lays itself out then.
        for (const QString& n : shown.split(u',', Qt::SkipEmptyParts))
            QVERIFY(run(QStringLiteral("UPDATE T_Bill_Col SET ColLen = 400 WHERE TableFlag = '3' AND ColName = 'Rem%1'")
                            .arg(n)));
        openEditor();
        // The settings hold the caption without a colon; the window adds it.
        QCOMPARE(w->suppname_t->text(), QStringLiteral("供应商全称:"));
        QCOMPARE(bizcore::HeadLayout::captionSize(w->suppname_t), -12);
        QCOMPARE(rt::geometryUnits(w->sle_rem).y(), remarkY);
        // The grid hangs 100 units below the remark, so moving the remark moves the grid.
        QCOMPARE(rt::geometryUnits(w->dw_det).y(), remarkY + 100);
        // Fields count from 1 and the array from 0. Whole list entries are compared, so field 1 is
        // not taken as shown when the list holds 12.
        for (int i = 1; i <= 15; ++i)
            QCOMPARE(w->sle_rems[i - 1]->isHidden(), !shown.split(u',').contains(QString::number(i)));
        // One describe call asks for three properties and gets the answers on separate lines. The
        // width is the ColLen of 80 from the settings.
        QCOMPARE(w->dw_det->describe("ph.visible ph_t.text ph.width"), QStringLiteral("1\n批次\n80"));
        QCOMPARE(w->dw_det->describe("zk.visible"), QStringLiteral("0"));
    }

    // The save's checks through the window: the message, the marked line,
    // the focus; nothing stored, the number kept.
    void refusedSave()
    {
        openEditor();
        const QString number = w->sle_billno->text();
        w->dw_det->insertRow(0);
        w->dw_det->setItem(1, "productid", QStringLiteral("GX10"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢线"));
        w->dw_det->insertRow(0);
        w->dw_det->setItem(2, "productid", QStringLiteral("X"));
        w->dw_det->insertRow(0);
        w->dw_det->setItem(3, "productname", QStringLiteral("   ")); // dropped
        // The focus is put elsewhere first, so finding it in the supplier code afterwards is the
        // work of the refusal.
        w->sle_suppname->setFocus();
        w->triggerEvent("ue_save");
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("客户名称不能为空！")});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_supp));
        // The empty line goes even though the save is refused, and the line with a code but no
        // name stays to be corrected.
        QCOMPARE(w->dw_det->rowCount(), 2);
        // Once the supplier's name is there, the same save gets as far as the lines and stops at
        // the second.
        w->sle_suppname->setText(QStringLiteral("新供应商"));
        w->triggerEvent("ue_save");
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("请输入产品名称后再进行保存！"));
        QCOMPARE(w->dw_det->getRow(), 2);
        // Only the refused line may be marked, so the user sees where to go on.
        QVERIFY(w->dw_det->isSelected(2) && !w->dw_det->isSelected(1));
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_billno->text(), number);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillIn"), QStringList{"0"});
    }

    // A stored purchase opens for viewing: head locked, commands inert,
    // the lines navigable; a stored store the list lacks is shown.
    void viewingMode()
    {
        // 3 * 4 + 2 * 20 = 52, and with the 10 paid 42 is owed.
        auto ls = purchasetest::lines({{"GX10", "钢线", "3", "4"}, {"JG20", "角钢", "2", "20"}});
        auto h = purchasetest::head("G001", "清泉饮品", rt::Decimal(10));
        // This store is not among the entries of the box, so the box must show a text it does not
        // list.
        h.ck = QStringLiteral("旧仓库");
        h.inBillNo = QStringLiteral("XS-9");
        const bizcore::StoreOutcome o = fx.save(h, *ls);
        QVERIFY2(o.ok, qPrintable(o.message));
        // Renamed since: the purchase keeps the name it was saved with.
        QVERIFY(run("UPDATE T_Supplier SET SuppName = '清泉饮品总店' WHERE SuppID = 'G001'"));
        openEditor(QString::number(o.iid));
        QCOMPARE(w->ii_show, 1);
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_iid->text(), QString::number(o.iid));
        QCOMPARE(w->sle_showno->text(), o.showNo);
        QCOMPARE(w->sle_suppname->text(), QStringLiteral("清泉饮品"));
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("旧仓库"));
        QCOMPARE(w->sle_inbillno->text(), QStringLiteral("XS-9"));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("52.00"));
        QCOMPARE(w->em_qkmoney->text(), QStringLiteral("42.00"));
        QCOMPARE(w->dw_det->rowCount(), 2);
        // Text boxes are made read-only and still take the focus, which the Enter below needs. The
        // date and the lists are disabled altogether.
        for (rt::SingleLineEdit* e : {w->sle_supp, w->sle_suppname, w->sle_showno, w->sle_inbillno, w->sle_rem})
            QVERIFY(e->displayOnly());
        QVERIFY(w->em_paymoney->displayOnly() && w->em_yhmoney->displayOnly());
        for (QWidget* c : std::initializer_list<QWidget*>{w->dp_date, w->ddlb_ck, w->ddlb_ywy, w->ddlb_paytype})
            QVERIFY(!c->isEnabled());
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_in_edit_view.png"))));

        // Enter in the read-only code box looks the stored code up.
        w->sle_supp->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->sle_supp, Qt::Key_Return);
        // The lookup still runs in viewing mode and shows today's name. Only the display changes,
        // as nothing can be saved from here.
        QCOMPARE(w->sle_suppname->text(), QStringLiteral("清泉饮品总店"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_suppname));

        // These are the events behind the commands, triggered directly, so the refusal has to lie
        // in the handlers and cannot rest on a greyed menu.
        for (const char* e : {"ue_new", "ue_del", "ue_save", "ue_set"})
            w->triggerEvent(e);
        QCOMPARE(w->dw_det->rowCount(), 2);
        // Only the save speaks: it stores nothing and says why.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"此单据只供查看，不能保存！"});
        // The one entry comes from the save made by the fixture above; the refused save adds none.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log"), QStringList{"1"});
        w->dw_det->setRow(1);
        w->menu->click(QStringLiteral("m_末条"));
        QCOMPARE(w->dw_det->getRow(), 2);
        w->menu->click(QStringLiteral("m_首条"));
        QCOMPARE(w->dw_det->getRow(), 1);
        QVERIFY(w->dw_det->isSelected(1));
    }

    // Codes scanned under option 29: a second scan of a product raises its
    // line, unless that line's quantity is negative; a new line is priced by
    // the supplier's newest purchase of the product (any batch), else the
    // list price, and the next code goes into a new line.
    void scanned_data()
    {
        QTest::addColumn<QStringList>("codes"); // "-" makes line 1's quantity negative
        QTest::addColumn<QStringList>("lines");
        // Two scans raise the quantity to 2 at 8.5, which makes 17. JG20 was never bought from
        // this supplier and takes its list price of 30. The last entry is the empty line waiting
        // for the next code.
        QTest::newRow("twice, then another")
            << QStringList{"GX10", "GX10", "JG20"} << QStringList{"GX10|钢线|2|8.5|17", "JG20|角钢|1|30|30", "||~|~|~"};
        // Raising the returned line would turn -1 into 0 and lose the return, so the second scan
        // opens a line of its own.
        QTest::newRow("a returned line is not raised")
            << QStringList{"GX10", "-", "GX10"}
            << QStringList{"GX10|钢线|-1|8.5|-8.5", "GX10|钢线|1|8.5|8.5", "||~|~|~"};
        // The code stays visible for correction, with no name and no figures, and no further line
        // is added.
        QTest::newRow("unknown code stays") << QStringList{"NOPE"} << QStringList{"NOPE||~|~|~"};
    }
    void scanned()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, lines);
        QVERIFY(deliverytest::setOption("29", "是"));
        // The first row must win with 8.5. The second is from the same supplier but older, and the
        // third is newer but from another supplier. The winner has a batch while the scanned line
        // has none, so the batch must not limit the search.
        QVERIFY(run("INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, ProductID, Ph, Price) VALUES "
                    "(1, 'J1', '2017-11-01 00:00:00', 'G001', 'GX10', 'B1', 8.5), "
                    "(2, 'J0', '2017-10-01 00:00:00', 'G001', 'GX10', '', 99), "
                    "(3, 'J2', '2017-11-02 00:00:00', 'G002', 'GX10', '', 77)"));
        openEditor();
        QCOMPARE(w->is_isscan, QStringLiteral("是"));
        w->sle_supp->setText(QStringLiteral("G001"));
        w->dw_det->insertRow(0);
        for (const QString& code : codes) {
            if (code == QLatin1String("-")) {
                w->dw_det->setItem(1, "amount", rt::Value(rt::Decimal(-1)));
                w->dw_det->setRow(1);
                w->fu_calc();
                continue;
            }
            // Each code goes into the last line, which the previous scan left empty. Without that
            // new line it would overwrite a product.
            w->dw_det->setRow(w->dw_det->rowCount());
            w->dw_det->setColumn("productid");
            // Setting the text and accepting it stands for the scanner's typing; the 1 says that
            // the column took the code.
            w->dw_det->setText(code);
            QCOMPARE(w->dw_det->acceptText(), 1);
            QApplication::processEvents();
        }
        // Prints a null as "~" and drops trailing zeros, so 17.0 and 17 compare as equal.
        auto cell = [](const rt::Value& v) {
            return v.isNull() ? QStringLiteral("~") : v.toDecimal().normalized().toShortString();
        };
        QStringList got;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            got << w->dw_det->getItemString(r, "productid") + u'|' + w->dw_det->getItemString(r, "productname") + u'|'
                    + cell(w->dw_det->getItem(r, "amount")) + u'|' + cell(w->dw_det->getItem(r, "price")) + u'|'
                    + cell(w->dw_det->getItem(r, "billmoney"));
        QCOMPARE(got, lines);
    }

    // The head defaults of the settings, when a new purchase is laid out and
    // again once its supplier is taken: text as it stands (trimmed), "[Col]"
    // and "<Col>" the supplier's column where the field is shown, else the
    // text itself; the source number under its own name "InBillNO".
    void headDefaults()
    {
        // Each default tries one rule: plain text, spaces to trim, a reference in either kind of
        // bracket, and a reference in a field hidden by ColLen 0. The two added rows name head
        // columns whose defaults must not be written, as the supplier's name stays empty below.
        QVERIFY(run(
            "UPDATE T_Supplier SET Tel = '13700000002' WHERE SuppID = 'G001';"
            "UPDATE T_Bill_Col SET ColDefault = 'HT-01' WHERE TableFlag = '3' AND ColName = 'InBillNO';"
            "UPDATE T_Bill_Col SET ColDefault = ' 月结 ' WHERE TableFlag = '3' AND ColName = 'Rem';"
            "UPDATE T_Bill_Col SET ColLen = 400, ColDefault = '  现结  ' WHERE TableFlag = '3' AND ColName = 'Rem1';"
            "UPDATE T_Bill_Col SET ColLen = 400, ColDefault = '[Tel]' WHERE TableFlag = '3' AND ColName = 'Rem2';"
            "UPDATE T_Bill_Col SET ColLen = 0, ColDefault = '[Tel]' WHERE TableFlag = '3' AND ColName = 'Rem3';"
            "UPDATE T_Bill_Col SET ColLen = 400, ColDefault = '<IID>' WHERE TableFlag = '3' AND ColName = 'Rem4';"
            "INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, SortID, TableFlag, ColDefault) VALUES "
            "(990, 'OrderNO', '订单号', 400, 99, '3', 'x'), (991, 'SuppName', '名称', 400, 99, '3', 'y')"));
        openEditor();
        // Reads the boxes in a fixed order: source number, remark, custom fields 1 to 4, supplier
        // name. It is called again after the supplier is taken.
        auto fields = [this] {
            return QStringList{w->sle_inbillno->text(), w->sle_rem->text(),     w->sle_rems[0]->text(),
                               w->sle_rems[1]->text(),  w->sle_rems[2]->text(), w->sle_rems[3]->text(),
                               w->sle_suppname->text()};
        };
        // Before a supplier is chosen the shown references are empty, while the hidden field
        // already holds the text [Tel] itself.
        QCOMPARE(fields(), (QStringList{"HT-01", "月结", "现结", "", "[Tel]", "", ""}));
        w->sle_supp->setFocus();
        type("G001");
        enter();
        // Taking the supplier resolves both references, the IID giving 1. The plain texts stay,
        // and so does the hidden field.
        QCOMPARE(fields(), (QStringList{"HT-01", "月结", "现结", "13700000002", "[Tel]", "1", "清泉饮品"}));
        // Called by name, with no supplier the references write nothing.
        w->sle_supp->setText(QStringLiteral("G999"));
        w->sle_rems[1]->setText(QStringLiteral("kept"));
        // The call still returns 1: a supplier that is not found is not an error here.
        QCOMPARE(w->fu_setdefault(), 1);
        QCOMPARE(w->sle_rems[1]->text(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(TestWBillInEdit)
#include "test_w_bill_in_edit.moc"
