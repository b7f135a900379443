// The quotation editor driven through its events: opening new and on a
// stored quotation, the head's Enter order and customer lookup, lines from
// the product search with their prices, the line amount, the new, delete
// and save commands, and the delivery editor pricing from a saved quotation.

#include "business/delivery/w_bill_edit.h"
#include "business/orders/w_bill_bj_edit.h"

#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/orders/quotation_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using quotetest::rows;
using quotetest::run;
using rt::Decimal;
using rt::Value;

namespace {

// The parse result is dereferenced unchecked, so callers must pass text that is a valid decimal.
// The rows that use an empty text for "none" or "cleared" are kept away from this helper.
Decimal d(const QString& t) { return *Decimal::parse(t); }

// Expected amounts go through the same formatter the editors use, so a computed value such as
// 10.50 less 2.5 compares as the text "8.00".
QString money(const Decimal& v) { return bizcore::DocumentEditor::money(v); }

// Null becomes "~" so that a cell without a value can't pass for one that holds zero. Numbers take
// their short form: 5 compares as "5", while the boxes of the head show "5.00".
QString cell(const Value& v) { return v.isNull() ? QStringLiteral("~") : v.toDecimal().toShortString(); }

// The rows are picked to tell the lookups apart. The code of P1 is also the end of AP1, "P" starts
// two product codes and "100" starts four customer codes. P1 has a different figure in each filled
// price column, so the price a line receives shows which column it came from. The last customer
// has no level.
const char* const kMasterData =
    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, Price, InPrice, Bzs, Price2, Price3, "
    "Price4, Price5) VALUES "
    "(1, 'P1', '角钢', 'jg', '40', '根', 10, 5, 6, 9, NULL, 8, 7.5),"
    "(2, 'P2', '扁钢', 'bg', '30', '根', 4, 2, 1, 3.5, 3.2, 3, 2.8),"
    "(3, 'AP1', '圆钢', 'yg', '20', '根', 6, 3, 1, 5, 5, 5, 5);"
    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Tel, Address, LinkMan, CustLevel) VALUES "
    "(1, '1001', '好邻居', 'hlj', '137', '样板街12号', '张丽', '高级会员'),"
    "(2, '1002', '万家福', 'wjf', '138', '示范路8号', '刘华', '普通会员'),"
    "(3, '1003', '惠民店', 'hmd', '139', '演示巷3号', '陈芳', '特级会员'),"
    "(4, '1004', '新客', 'xk', '', '', '', '');"
    "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, 'S1', '张三'), (2, 'S2', '李四')";

} // namespace

// Each slot gets its own database and editor through init() and cleanup(). The helpers reach the
// window in two ways: by its events, as the menu and the keys would, or by real key presses where
// focus and cell editing matter.
class TestWBillBjEdit : public QObject {
    Q_OBJECT
    quotetest::Fixture fx;
    // A guarded pointer turns null when the window is destroyed, so cleanup() can ask whether
    // there is still an editor to close, even after a test has closed it itself.
    QPointer<w_bill_bj_edit> w;

    // The parameter picks the mode: "0" gives an empty quotation that can be edited, while the key
    // of a stored one gives a view that can't be changed. "00" isn't taken as "0" and opens a view
    // as well.
    void openEditor(const QString& parm = QStringLiteral("0"))
    {
        // The message object is global and outlives a window, so it is emptied before a parameter
        // is passed through a new opening.
        rt::message().clear();
        w = rt::openWithParm(QStringLiteral("w_bill_bj_edit"), Value(parm)).as<w_bill_bj_edit>();
        QVERIFY(w);
        // Qt reports a focus widget for the active window, so without this the tests that press
        // keys or ask where the focus went would find nothing.
        QApplication::setActiveWindow(w);
        // Work the window posted to itself while opening has to run before a test reads its boxes.
        QApplication::processEvents();
    }
    // Enter in the product cell of a line after typing text there.
    void searchLine(int row, const QString& text)
    {
        while (w->dw_det->rowCount() < row)
            w->dw_det->insertRow(0);
        w->dw_det->setRow(row);
        w->dw_det->setColumn("productid");
        // The code is put straight into the buffer, without the grid reporting a change; the Enter
        // event that follows is what starts the search. type() takes the other way, through the
        // cell's edit text.
        w->dw_det->setItem(row, "productid", text);
        w->dw_det->triggerEvent("ue_keyenter");
        QApplication::processEvents(); // the queued writes
    }
    // Types a value into a line's cell as the user does.
    void type(int row, const QString& column, const QString& text)
    {
        // Row and column have to be set first, because the text goes to the current cell.
        // acceptText() then moves it into the buffer and lets the editor react, which is how the
        // line amount gets recalculated.
        w->dw_det->setRow(row);
        w->dw_det->setColumn(column);
        w->dw_det->setText(text);
        w->dw_det->acceptText();
        QApplication::processEvents();
    }
    // A new quotation's first two lines, quantity and price typed.
    void twoLines(const char* amount1, const char* price1, const char* amount2, const char* price2)
    {
        // The arguments come as quantity then price for each line: ("2", "2.5", "1", "10") gives
        // lines of 5 and 10 and a payable amount of 15.00. No product is chosen, since the amounts
        // don't depend on one.
        openEditor();
        w->triggerEvent("ue_new");
        w->triggerEvent("ue_new");
        type(1, "amount", amount1);
        type(1, "price", price1);
        type(2, "amount", amount2);
        type(2, "price", price2);
    }
    // The texts pile up in the order shown and aren't emptied by reading. A test with two saves
    // therefore expects both messages, or looks at the last one.
    QStringList messages() const { return fx.dialogs->messages().texts(); }

private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so no
    // row sees quotations, options or messages left by the one before.
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run(kMasterData));
        // The editor takes its title from this global, which opensNew() checks; cleanup() empties
        // it again.
        gs_menuname = QStringLiteral("报价单管理");
    }
    // This runs after a failed test too, so it can't assume that an editor was opened or is still
    // there.
    void cleanup()
    {
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        QApplication::processEvents();
        // processEvents() alone doesn't carry out deleteLater() requests made outside a running
        // event loop, so they are sent by hand. The order matters: the windows have to be gone
        // before the fixture takes down the database they work on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gs_menuname.clear();
        fx.tearDown();
    }

    // With 2026030004 on file for year 2026 and month 3, the number proposed is the next one,
    // 2026030005, and the box shows it with "Bj" in front. The date expected is the fixture's day,
    // not that of the machine.
    void opensNew()
    {
        QVERIFY(run("INSERT INTO T_Bill_Bj (IID, BillNO, NYear, NMonth) VALUES (1, '2026030004', 2026, 3)"));
        QCOMPARE(rt::sqlca().commit(), 0);
        openEditor();
        QCOMPARE(w->title(), QStringLiteral("报价单管理"));
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->ii_show, 0);
        QCOMPARE(w->sle_billno->text(), QStringLiteral("2026030005"));
        QCOMPARE(w->sle_showno->text(), QStringLiteral("Bj2026030005"));
        QVERIFY(w->sle_showno->displayOnly());
        QCOMPARE(w->dp_date->value().toDateTime().date(), QDate(2026, 3, 20));
        QCOMPARE(w->dw_det->rowCount(), 0);
        // Two salesmen are on file and the list has three entries: the first is empty and
        // selected, so 张三 is entry 2, counted from 1.
        QCOMPARE(w->ddlb_ywy->totalItems(), 3);
        QCOMPARE(w->ddlb_ywy->text(), QString());
        QCOMPARE(w->ddlb_ywy->text(2), QStringLiteral("张三"));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("0.00"));
        // 设置 reaches no event here.
        w->triggerEvent("ue_set");
        QVERIFY(messages().isEmpty());
    }

    // Option 21 has to be stored before the window opens. opensNew() covers the other case, where
    // the number box takes no typing.
    void typedNumberByOption()
    {
        QVERIFY(ordertest::setOption("21", "是"));
        openEditor();
        QVERIFY(!w->sle_showno->displayOnly());
    }

    // The payable amount comes from the one line with a price: 2 × 617.25 is 1234.50, and the two
    // lines at price 0 add nothing. They are there so that the line steps have somewhere to go.
    void opensStoredReadOnly()
    {
        // Each entry gives code, name, quantity and price.
        auto ls =
            quotetest::lines({{"P1", "角钢", "2", "617.25"}, {"P2", "扁钢", "1", "0"}, {"AP1", "圆钢", "1", "0"}});
        auto h = quotetest::head("1001", "好邻居");
        h.salesman = QStringLiteral("李四");
        h.sendDate = QDate(2026, 3, 18);
        const auto saved = fx.save(h, *ls);
        QVERIFY(saved.ok);
        openEditor(QString::number(saved.iid));
        QCOMPARE(w->ii_show, 1);
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_iid->text(), QString::number(saved.iid));
        QCOMPARE(w->sle_showno->text(), saved.showNo);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1001"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("好邻居"));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("1234.50"));
        QCOMPARE(w->em_paymoney->text(), QStringLiteral("0.00"));
        QCOMPARE(w->ddlb_ywy->text(), QStringLiteral("李四"));
        QCOMPARE(w->dp_date->value().toDateTime().date(), QDate(2026, 3, 18));
        QCOMPARE(w->dw_det->rowCount(), 3);
        QVERIFY(w->sle_cust->displayOnly() && w->sle_rem->displayOnly() && w->em_paymoney->displayOnly());
        // The lines take no typing and still scroll.
        QVERIFY(w->dw_det->describe(QStringLiteral("rizazarori.readonly")) == QLatin1String("yes")
                && w->dw_det->isEnabled());
        QVERIFY(!w->dp_date->isEnabled() && !w->ddlb_ywy->isEnabled());
        // New, delete and save do nothing, the save saying why; the line
        // steps still move.
        w->dw_det->setRow(1);
        w->triggerEvent("ue_new");
        w->triggerEvent("ue_del");
        w->triggerEvent("ue_save");
        QCOMPARE(w->dw_det->rowCount(), 3);
        QCOMPARE(messages(), QStringList{"此单据只供查看，不能保存！"});
        w->triggerEvent("ue_end");
        QCOMPARE(w->dw_det->getRow(), 3);
        w->triggerEvent("ue_next");
        QCOMPARE(w->dw_det->getRow(), 3);
        w->triggerEvent("ue_first");
        w->triggerEvent("ue_prev");
        QCOMPARE(w->dw_det->getRow(), 1);
        QVERIFY(w->dw_det->isSelected(1) && !w->dw_det->isSelected(3));
        // The search button is inert.
        QStringList opened;
        w->pb_search->onClicked();
        QVERIFY(opened.isEmpty());
        // Enter in the code still looks up and replaces code and name.
        w->sle_cust->setText(QStringLiteral("WJF"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1002"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("万家福"));
    }

    // Loading must cope with references that lead nowhere: a salesman who is no longer in
    // T_SaleMan leaves the box empty and doesn't show the stored name.
    void storedWithoutItsSalesmanOrKey()
    {
        auto ls = quotetest::lines({{"P1", "角钢", "1", "1"}});
        auto h = quotetest::head("1001", "好邻居");
        h.salesman = QStringLiteral("已离职");
        QVERIFY(fx.save(h, *ls).ok);
        // The quotation just saved is the first in an empty table, so its key is 1.
        openEditor(QStringLiteral("1"));
        QCOMPARE(w->ddlb_ywy->text(), QString());
        w.clear();
        // A key no quotation has: a view of nothing, the number as proposed.
        openEditor(QStringLiteral("00"));
        QCOMPARE(w->ii_show, 1);
        // No row was loaded, so the flag for a new quotation keeps its value even though the
        // window is a view. The two flags are independent of each other.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_cust->text(), QString());
    }

    // Each row names the control where Enter is pressed and the one that must hold the focus
    // afterwards. The amount owed is the end of its chain and keeps the focus.
    void enterOrder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("customer code") << "sle_cust"
                                       << "sle_custname";
        QTest::newRow("customer name") << "sle_custname"
                                       << "dp_date";
        QTest::newRow("date") << "dp_date"
                              << "ddlb_ywy";
        QTest::newRow("salesman") << "ddlb_ywy"
                                  << "sle_rem";
        QTest::newRow("remark") << "sle_rem"
                                << "dw_det";
        QTest::newRow("payable") << "em_billmoney"
                                 << "em_paymoney";
        QTest::newRow("paid") << "em_paymoney"
                              << "em_yhmoney";
        QTest::newRow("discount") << "em_yhmoney"
                                  << "dw_det";
        QTest::newRow("owed stays") << "em_qkmoney"
                                    << "em_qkmoney";
    }
    void enterOrder()
    {
        QFETCH(QString, from);
        openEditor();
        // A code that matches a single customer would fill the head, and one that matches several
        // would open the modal picker and block the key press. Text that matches none lets Enter
        // simply move on.
        w->sle_cust->setText(QStringLiteral("zzz")); // found nowhere
        // The controls carry their member names as object names, which is what lets the data rows
        // address them by text.
        QWidget* f = w->findChild<QWidget*>(from);
        QVERIFY(f);
        f->setFocus();
        QApplication::processEvents();
        QTest::keyClick(f, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* at = QApplication::focusWidget();
        // In a composite control the focus sits on an inner widget that has no name, or one of
        // Qt's own starting with "qt_". Climbing to the first parent with another name gives the
        // control the data row means.
        while (at && (at->objectName().isEmpty() || at->objectName().startsWith(QLatin1String("qt_"))))
            at = at->parentWidget();
        QVERIFY(at);
        QTEST(at->objectName(), "to");
        // Enter in the remark starts the first line, once.
        if (from == QLatin1String("sle_rem")) {
            QCOMPARE(w->dw_det->rowCount(), 1);
            w->sle_rem->setFocus();
            QTest::keyClick(w->sle_rem, Qt::Key_Return);
            // The second Enter finds a line already there and must not add another, or going back
            // to the remark would leave empty lines behind.
            QCOMPARE(w->dw_det->rowCount(), 1);
        }
    }

    // One editor is used throughout, so each lookup also has to replace what the last one filled
    // in. The result depends on the number of hits: one fills code and name, several ask, none
    // leaves the text alone.
    void customerLookup()
    {
        openEditor();
        // The start of a code, then pinyin in capitals: one hit fills the head.
        w->sle_cust->setText(QStringLiteral(" 1003 "));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1003"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("惠民店"));
        w->sle_cust->setText(QStringLiteral("WJF"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1002"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("万家福"));
        // A part of the name.
        w->sle_cust->setText(QStringLiteral("邻"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1001"));
        // Several hits, the picker closed: the typed text stays.
        QStringList opened;
        // This must be armed before the key is sent, because the picker is modal and onKey()
        // doesn't return until it is closed.
        tarvo::test::closeNextModal(&opened);
        w->sle_cust->setText(QStringLiteral("100"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(opened, QStringList{"w_cust_select"});
        QCOMPARE(w->sle_cust->text(), QStringLiteral("100"));
        // The name is still that of the lookup before: a picker closed without a choice changes
        // neither box.
        QCOMPARE(w->sle_custname->text(), QStringLiteral("好邻居"));
        // A quote and a wildcard typed: quotes are text, "%" matches anything.
        w->sle_cust->setText(QStringLiteral("O'B"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("O'B"));
        opened.clear();
        tarvo::test::closeNextModal(&opened);
        // Enter on this text opened nothing, as no customer matches it. The button opens the
        // picker for the very same text.
        w->pb_search->onClicked();
        QCOMPARE(opened, QStringList{"w_cust_select"});
        QCOMPARE(w->sle_cust->text(), QStringLiteral("O'B"));
    }

    // The search button asks also when one customer, or none, is on file;
    // closing the picker keeps what the boxes hold.
    void searchButtonAlwaysAsks_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("one customer") << "DELETE FROM T_Customer WHERE CustID <> '1002'";
        QTest::newRow("none") << "DELETE FROM T_Customer";
    }
    void searchButtonAlwaysAsks()
    {
        QFETCH(QString, removed);
        // The first row leaves customer 1002 alone on file, the case where Enter would fill the
        // head without asking.
        QVERIFY(run(removed.toUtf8().constData()));
        openEditor();
        w->sle_cust->setText(QStringLiteral("typed"));
        w->sle_custname->setText(QStringLiteral("名称"));
        QStringList opened;
        tarvo::test::closeNextModal(&opened);
        w->pb_search->onClicked();
        QCOMPARE(opened, QStringList{"w_cust_select"});
        QCOMPARE(w->sle_cust->text(), QStringLiteral("typed"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("名称"));
        QVERIFY(messages().isEmpty());
    }

    // The price is taken from the customer's last quotation, failing that from a stock row of the
    // product, failing that from the product's list price. The member price in zk is independent
    // of that choice and follows the customer's level: for P1 it is 8, 9 or 7.5, and 0 without a
    // level or a customer.
    void prices_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("stock");  // "ph:price" of a stock row in some store, "" none
        QTest::addColumn<QString>("quoted"); // the customer's last quoted price, "" none
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("zk");
        QTest::newRow("list price, 高级 level") << "1001"
                                                << ""
                                                << ""
                                                << "10"
                                                << "8";
        QTest::newRow("stock row over list") << "1001"
                                             << ":11"
                                             << ""
                                             << "11"
                                             << "8";
        // The text before the colon is stored as the row's batch, here "B7", and the text after it
        // as the price, 12. A row that begins with the colon has an empty batch.
        QTest::newRow("a stock row of any store, its batch") << "1001"
                                                             << "B7:12"
                                                             << ""
                                                             << "12"
                                                             << "8";
        QTest::newRow("quoted wins over stock") << "1001"
                                                << ":11"
                                                << "9.5"
                                                << "9.5"
                                                << "8";
        // A last quotation at 0 counts as no price. The older one at 99, which prices() also
        // stores, isn't used in its place: the line gets the list price of 10.
        QTest::newRow("quoted 0 is none") << "1001"
                                          << ""
                                          << "0"
                                          << "10"
                                          << "8";
        QTest::newRow("普通 level") << "1002"
                                    << ""
                                    << ""
                                    << "10"
                                    << "9";
        QTest::newRow("特级 level") << "1003"
                                    << ""
                                    << ""
                                    << "10"
                                    << "7.5";
        QTest::newRow("no level") << "1004"
                                  << ""
                                  << ""
                                  << "10"
                                  << "0";
        QTest::newRow("no customer") << ""
                                     << ""
                                     << ""
                                     << "10"
                                     << "0";
    }
    void prices()
    {
        QFETCH(QString, customer);
        QFETCH(QString, stock);
        QFETCH(QString, quoted);
        // An empty text means that the row wants no stock record at all, which differs from a
        // record with an empty batch.
        if (!stock.isEmpty())
            QCOMPARE(rt::sqlca().execute("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) VALUES (1, "
                                         "'门市部', 'P1', ?, 5, 6, ?)",
                                         {stock.section(':', 0, 0), d(stock.section(':', 1))}),
                     0);
        // Two quotations are stored for the customer, the later with the price under test and the
        // earlier at 99. A lookup that ignored the date could show itself by pricing the line at
        // 99.
        if (!quoted.isEmpty())
            QCOMPARE(rt::sqlca().execute(
                         "INSERT INTO T_BillBjDetail (IID, BillNO, NDate, CustID, ProductID, Price) VALUES "
                         "(1, 'Q1', '2026-03-01 00:00:00', ?, 'P1', ?), (2, 'Q0', '2026-02-01 00:00:00', ?, 'P1', 99)",
                         {customer, d(quoted), customer}),
                     0);
        QCOMPARE(rt::sqlca().commit(), 0);
        openEditor();
        // The code is set without pressing Enter, so the line search has to read the customer from
        // the box as it stands and not from an earlier lookup.
        w->sle_cust->setText(customer);
        searchLine(1, QStringLiteral("P1"));
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P1"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("角钢"));
        QCOMPARE(w->dw_det->getItemString(1, "unit"), QStringLiteral("根"));
        QTEST(cell(w->dw_det->getItem(1, "price")), "price");
        QTEST(cell(w->dw_det->getItem(1, "zk")), "zk");
        // Finding a product prices the line but leaves the quantity at 0, so its amount is 0 and
        // not null.
        QCOMPARE(cell(w->dw_det->getItem(1, "amount")), QStringLiteral("0"));
        QCOMPARE(cell(w->dw_det->getItem(1, "billmoney")), QStringLiteral("0"));
    }

    // A product's own stock row fills its line at once: another product's
    // row, whose code holds this one's, is no second batch to pick from.
    void stockRowsOfTheProductOnly()
    {
        // Both rows hold stock in the same store, with prices 11 and 13. A search for "P1"
        // anywhere in the code would return both and ask which batch is meant.
        QVERIFY(run("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) VALUES "
                    "(1, '门市部', 'P1', '', 5, 6, 11), (2, '门市部', 'AP1', 'B9', 5, 3, 13)"));
        // A picker that opened would be closed and noted.
        QStringList opened;
        // A repeating timer is used because no picker is expected: it would still fire inside a
        // modal loop and free a test that would otherwise hang there. It is declared after the
        // list its handler writes to, so it is destroyed first.
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&opened] {
            if (auto* m = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
                opened << m->className();
                // Naming QWidget picks Qt's own close, whatever rt::Window declares under that
                // name.
                m->QWidget::close();
            }
        });
        closer.start();
        openEditor();
        searchLine(1, QStringLiteral("P1"));
        closer.stop();
        QCOMPARE(opened, QStringList());
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P1"));
        QCOMPARE(cell(w->dw_det->getItem(1, "price")), QStringLiteral("11"));
    }

    // The code is found from its start only; a code found nowhere stays.
    void searchAndMiss()
    {
        openEditor();
        searchLine(1, QStringLiteral("AP"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("圆钢"));
        searchLine(2, QStringLiteral("ZZ9"));
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("ZZ9"));
        QCOMPARE(w->dw_det->getItemString(2, "productname"), QString());
        // A quote typed is a character of the code, "%" a wildcard.
        searchLine(2, QStringLiteral("P'1"));
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("P'1"));
        QCOMPARE(w->dw_det->getItemString(2, "productname"), QString());
        // The leading wildcard lifts the rule that a code is matched from its start, yet P2 is
        // still the one product that fits.
        searchLine(2, QStringLiteral("%P2"));
        QCOMPARE(w->dw_det->getItemString(2, "productname"), QStringLiteral("扁钢"));
        // Several hits, the picker closed: the typed code stays.
        QStringList opened;
        tarvo::test::closeNextModal(&opened);
        searchLine(3, QStringLiteral("P"));
        QCOMPARE(opened, QStringList{"w_product_find"});
        QCOMPARE(w->dw_det->getItemString(3, "productid"), QStringLiteral("P"));
    }

    void lineMoney_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("payable");
        // Line 1 starts at 2 × 2.5; line 2 holds 10.
        QTest::newRow("3 at 2.5") << "amount"
                                  << "3"
                                  << "7.5"
                                  << "17.50";
        QTest::newRow("price 4") << "price"
                                 << "4"
                                 << "8"
                                 << "18.00";
        QTest::newRow("a cleared quantity") << "amount"
                                            << ""
                                            << "~"
                                            << "10.00";
        // 2 × 1.234567 is 2.469134. The price keeps its six places and the product is rounded to
        // cents, 2.47; rounding the price first would give 2.46.
        QTest::newRow("a six-place price") << "price"
                                           << "1.234567"
                                           << "2.47"
                                           << "12.47";
        // 2 × 0.0025 is exactly 0.005, the tie between 0.00 and 0.01, and it goes up.
        QTest::newRow("a half cent rounds up") << "price"
                                               << "0.0025"
                                               << "0.01"
                                               << "10.01";
        QTest::newRow("the cost changes nothing") << "inprice"
                                                  << "9"
                                                  << "5"
                                                  << "15.00";
        QTest::newRow("the member price changes nothing") << "zk"
                                                          << "3"
                                                          << "5"
                                                          << "15.00";
    }
    void lineMoney()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        twoLines("2", "2.5", "1", "10");
        QCOMPARE(cell(w->dw_det->getItem(1, "billmoney")), QStringLiteral("5"));
        if (column == QLatin1String("amount") || column == QLatin1String("price")) {
            type(1, column, text);
        } else { // not shown: changed as the grid reports a change
            w->dw_det->setItem(1, column, Value(d(text)));
            // Writing to the buffer doesn't tell the editor anything, so its handler is called by
            // hand. Without this call the unchanged amount would prove nothing.
            w->lineItemChanged(1, column);
        }
        QTEST(cell(w->dw_det->getItem(1, "billmoney")), "money");
        QTEST(w->em_billmoney->text(), "payable");
        // Removing a line: the payable amount follows.
        w->dw_det->setRow(2);
        w->triggerEvent("ue_del");
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->em_billmoney->text(),
                 bizcore::DocumentEditor::money(w->dw_det->getItem(1, "billmoney").isNull()
                                                    ? Decimal(0)
                                                    : w->dw_det->getItem(1, "billmoney").toDecimal()));
    }

    // The grid's 合计 row under 数量 and 金额 follows the lines as they are
    // typed, a removed line taken off.
    void totalsRowAsTyped()
    {
        openEditor();
        w->show();
        QApplication::processEvents();
        // The 合计 row as the grid paints it.
        const auto totals = [this] {
            rt::DataStoreRenderSource source(w->dw_det->dataStore());
            rt::RenderOptions options;
            options.screen = true;
            rt::Renderer renderer(source, options);
            QString amount, money;
            for (int page = 0; page < renderer.pageCount(); ++page)
                for (const rt::PlacedObject& po : renderer.pageObjects(page)) {
                    // Objects in the other bands are passed over; the totals sit in the summary
                    // band.
                    if (po.band != u"summary")
                        continue;
                    if (po.object->name() == u"s_amount")
                        amount = renderer.objectText(po);
                    else if (po.object->name() == u"s_billmoney")
                        money = renderer.objectText(po);
                }
            return amount + u'|' + money;
        };
        w->triggerEvent("ue_new");
        w->triggerEvent("ue_new");
        // This goes through the cell's own editor with real keys, unlike type(), because the
        // totals have to follow what a user does. Leaving the cell by Tab is what hands the text
        // over.
        const auto typeKeys = [this](int row, const char* column, const char* text) {
            w->dw_det->setFocus();
            w->dw_det->setRow(row);
            w->dw_det->setColumn(QString::fromLatin1(column));
            QApplication::processEvents();
            // The grid puts an editor over the current cell, and it can be found as the focus
            // widget once the events have run.
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor);
            // Selecting the whole text first makes the typed digits replace the old value and not
            // join it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
        };
        typeKeys(1, "amount", "2");
        typeKeys(1, "price", "2.5");
        QCOMPARE(totals(), QStringLiteral("2|5.00"));
        typeKeys(2, "amount", "1.5");
        typeKeys(2, "price", "10");
        QCOMPARE(totals(), QStringLiteral("3.5|20.00"));
        QVERIFY(!w->dw_det->objectRect(QStringLiteral("s_billmoney"), 0).isEmpty());
        // A picture of the window is written when this variable names a folder. Nothing checks it,
        // so an ordinary run goes on without it.
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty())
            w->grab().save(out + QStringLiteral("/w_bill_bj_edit_totals.png"));
        w->dw_det->setRow(1);
        w->triggerEvent("ue_del");
        QCOMPARE(totals(), QStringLiteral("1.5|15.00"));
    }

    // 欠款金额 while a new quotation is typed: 应付 less 优惠 less 实付 as
    // the lines and the boxes stand, after Enter or Tab leaves a box; a
    // removed line takes its money with it; a stored one shows its payable.
    void owedAsTyped_data()
    {
        QTest::addColumn<QString>("box");  // "" for none typed
        QTest::addColumn<QString>("text"); // typed over the box's text
        QTest::addColumn<int>("leave");    // the key that leaves the box
        QTest::addColumn<QString>("owed");
        // The lines are 1 × 8 and 1 × 2.5, so 10.50 is owed before anything is paid. Paying 4
        // leaves 6.50 and a discount of 0.5 leaves 10.00, whichever key leaves the box.
        QTest::newRow("lines only") << ""
                                    << "" << 0 << "10.50";
        QTest::newRow("paid, Enter") << "em_paymoney"
                                     << "4" << int(Qt::Key_Return) << "6.50";
        QTest::newRow("paid, Tab") << "em_paymoney"
                                   << "4" << int(Qt::Key_Tab) << "6.50";
        QTest::newRow("discount, Enter") << "em_yhmoney"
                                         << "0.5" << int(Qt::Key_Return) << "10.00";
        QTest::newRow("discount, Tab") << "em_yhmoney"
                                       << "0.5" << int(Qt::Key_Tab) << "10.00";
        QTest::newRow("paid all") << "em_paymoney"
                                  << "10.5" << int(Qt::Key_Return) << "0.00";
    }
    void owedAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(int, leave);
        QFETCH(QString, owed);
        twoLines("1", "8", "1", "2.5");
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("10.50"));
        if (!box.isEmpty()) {
            auto* e = w->findChild<rt::MaskedEdit*>(box);
            QVERIFY(e);
            e->setFocus();
            // The box already holds an amount, so it is selected for the typed text to take its
            // place.
            e->selectAll();
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key(leave));
            QApplication::processEvents();
        }
        QCOMPARE(w->em_qkmoney->text(), owed);
        // The lines' money changes: what is owed follows.
        w->dw_det->setRow(2);
        w->triggerEvent("ue_del");
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("8.00"));
        // The line removed was worth 2.5, and what was typed into the boxes stays. 6.50 becomes
        // 4.00, and after paying all of it 0.00 becomes -2.50: the amount owed isn't held at zero.
        QCOMPARE(w->em_qkmoney->text(), money(d(owed) - d(QStringLiteral("2.5"))));
    }

    void storedShowsItsPayableOwed()
    {
        auto ls = quotetest::lines({{"P1", "角钢", "2", "617.25"}});
        const auto saved = fx.save(quotetest::head("1001", "好邻居"), *ls);
        QVERIFY(saved.ok);
        openEditor(QString::number(saved.iid));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("1234.50"));
        QCOMPARE(w->em_qkmoney->text(), QStringLiteral("1234.50"));
    }

    // Keyboard to database: a saved quotation, a line more, saved again.
    void saveAndSaveAgain()
    {
        openEditor();
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_cust->onKey(13, 0);
        searchLine(1, QStringLiteral("P1"));
        type(1, "amount", "3");
        w->triggerEvent("ue_save");
        QCOMPARE(messages(), QStringList{"报价单保存成功！"});
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->dw_det->rowCount(), 2); // an empty line to go on with
        // Three at the list price of 10 make 30. The price came from the product search, as none
        // was typed.
        QCOMPARE(rows("SELECT IID, BillNO, CustID, BillNum, BillMoney FROM T_Bill_Bj"),
                 QStringList{"1|2026030001|1001|3|30"});
        // Saved again unchanged: the empty line added is no line, neither
        // stored nor checked, and another is there to go on with.
        w->triggerEvent("ue_save");
        QCOMPARE(messages(), (QStringList{"报价单保存成功！", "报价单保存成功！"}));
        QCOMPARE(w->dw_det->rowCount(), 2);
        // One detail row after two saves: saving again doesn't store the lines twice.
        QCOMPARE(rows("SELECT IID, ProductID FROM T_BillBjDetail ORDER BY IID"), QStringList{"1|P1"});
        searchLine(2, QStringLiteral("P2"));
        type(2, "amount", "1");
        w->triggerEvent("ue_save");
        QCOMPARE(messages().last(), QStringLiteral("报价单保存成功！"));
        // P2 adds 1 to the quantity and 1 × 4 to the money: 3 becomes 4 and 30 becomes 34, with
        // key and number unchanged.
        QCOMPARE(rows("SELECT IID, BillNO, BillNum, BillMoney FROM T_Bill_Bj"), QStringList{"1|2026030001|4|34"});
        QCOMPARE(rows("SELECT IID, ProductID FROM T_BillBjDetail ORDER BY IID"), (QStringList{"1|P1", "2|P2"}));
        // The log tells the cases apart: the first save is written as an addition (新增) and the two
        // after it as changes (修改).
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey"),
                 (QStringList{"新增报价单：2026030001", "修改报价单：2026030001", "修改报价单：2026030001"}));
    }

    // Which lines a save keeps: untouched ones go unseen; a line typed into
    // without a name is still refused.
    void untouchedLinesAreNoLines_data()
    {
        QTest::addColumn<QString>("act"); // per line: "p" product found, "r" a remark only, "-" untouched
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one found, one untouched") << "p-"
                                                  << "报价单保存成功！"
                                                  << "P1";
        QTest::newRow("untouched between two") << "p-p"
                                               << "报价单保存成功！"
                                               << "P1 P1";
        QTest::newRow("only untouched lines") << "--"
                                              << ""
                                              << "";
        // One refused line stops the whole save: the good P1 line above it isn't stored either.
        QTest::newRow("typed remark, no name") << "pr"
                                               << "请输入产品名称后再进行保存！"
                                               << "";
    }
    void untouchedLinesAreNoLines()
    {
        QFETCH(QString, act);
        openEditor();
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_cust->onKey(13, 0);
        for (int i = 0; i < act.size(); ++i) {
            const int row = i + 1;
            if (act[i] == u'p') {
                searchLine(row, QStringLiteral("P1"));
                type(row, "amount", "1");
            } else {
                while (w->dw_det->rowCount() < row)
                    w->dw_det->insertRow(0);
                if (act[i] == u'r')
                    type(row, "rem", "备注");
            }
        }
        w->triggerEvent("ue_save");
        QFETCH(QString, said);
        // Saving nothing but untouched lines says nothing at all, so an empty list of messages is
        // turned into the empty text of the data row.
        QCOMPARE(messages().isEmpty() ? QString() : messages().last(), said);
        QFETCH(QString, stored);
        QCOMPARE(rows("SELECT ProductID FROM T_BillBjDetail ORDER BY IID").join(u' '), stored);
    }

    void saveRemovesBlankCodesAndChecksPaid()
    {
        openEditor();
        // A customer name without a code is enough to save, which the last checks below rely on.
        w->sle_custname->setText(QStringLiteral("路人"));
        w->triggerEvent("ue_new");
        w->triggerEvent("ue_new");
        w->dw_det->setItem(1, "productid", QStringLiteral("  "));
        // A product name doesn't keep the line: a code of blanks counts as empty, and that alone
        // decides that the line goes.
        w->dw_det->setItem(1, "productname", QStringLiteral("有名无码"));
        w->dw_det->setItem(2, "productid", QStringLiteral(""));
        // Every line with a blank code goes, and the save ends silently.
        w->triggerEvent("ue_save");
        QCOMPARE(w->dw_det->rowCount(), 0);
        QVERIFY(messages().isEmpty());
        searchLine(1, QStringLiteral("P2"));
        type(1, "amount", "10");
        // 10 × 4 makes 40.00 payable. One cent more is refused and nothing is stored; paying
        // exactly 40.00 passes.
        w->em_paymoney->setText(QStringLiteral("40.01"));
        w->triggerEvent("ue_save");
        QCOMPARE(messages(), QStringList{"实付金额不能大于应付金额！"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Bj"), QStringList{"0"});
        w->em_paymoney->setText(QStringLiteral("40.00"));
        w->triggerEvent("ue_save");
        QCOMPARE(messages().last(), QStringLiteral("报价单保存成功！"));
        // For a customer without a code the stored record gets one of 14 characters, while the box
        // on the screen stays empty.
        QCOMPARE(rows("SELECT LENGTH(CustID), CustName FROM T_Bill_Bj"), QStringList{"14|路人"});
        QCOMPARE(w->sle_cust->text(), QString());
    }

    // With option 41 "是" the delivery editor prices a line at the price
    // quoted last.
    void deliveryLinePricedByTheQuotation()
    {
        openEditor();
        w->sle_cust->setText(QStringLiteral("1004"));
        w->sle_cust->onKey(13, 0);
        searchLine(1, QStringLiteral("P1"));
        type(1, "price", "7.7");
        type(1, "amount", "1");
        w->triggerEvent("ue_save");
        QCOMPARE(messages(), QStringList{"报价单保存成功！"});
        rt::close(w);
        QVERIFY(ordertest::setOption("41", "是"));
        rt::message().clear();
        QPointer<w_bill_edit> note = rt::openWithParm(QStringLiteral("w_bill_edit"), Value()).as<w_bill_edit>();
        QVERIFY(note);
        // The filter leaves P1 as the one row, so row 1 below is sure to be its record whatever
        // order the products were loaded in.
        note->dw_product->setFilter("ProductID = 'P1'");
        note->dw_product->filter();
        // The list price is handed in as the price to fall back on; getting 7.7 back means that
        // the quotation took precedence over it.
        const auto p = note->linePrice("1004", "P1", QString(), note->dw_product->getItem(1, "price"), 1, true);
        QCOMPARE(cell(p.price), QStringLiteral("7.7"));
        rt::close(note);
    }

    // Codes scanned under option 29: priced as a typed code is (quoted, stock
    // row, list price; the member level in the discount); a second scan
    // raises its line; the line amount and the payable follow.
    // The layout function answers 1 and lays out nothing: the line grid
    // keeps the layout it opened with, whatever the line settings of the
    // delivery note say, and its lines as typed.
    void setdwLaysOutNothing()
    {
        // The settings are given a width and a caption that would stand out in the layout if the
        // function applied them.
        QVERIFY(run("UPDATE T_Bill_Col SET ColLen = 999, CnName = '别名' WHERE TableFlag = '2'"));
        openEditor();
        searchLine(1, QStringLiteral("P1"));
        type(1, "amount", "3");
        const rt::DataStore& det = w->dw_det->dataStore();
        const QString layout = det.layout()->syntax();
        const QString line = det.getItemString(1, "productid") + '|' + det.getItemString(1, "amount");
        const int lines = det.rowCount();
        const int modified = det.modifiedCount();
        QCOMPARE(w->fu_setdw(), 1);
        QCOMPARE(det.layout()->syntax(), layout);
        QCOMPARE(det.getItemString(1, "productid") + '|' + det.getItemString(1, "amount"), line);
        QCOMPARE(det.rowCount(), lines);
        QCOMPARE(det.modifiedCount(), modified);
        QVERIFY(messages().isEmpty());
    }

    // An expected line reads code, quantity, price, member price and amount, so "P1|2|10|8|20" is
    // two of P1 at 10. The closing "|~|~|~|~" is the empty line waiting for the next scan, its
    // numbers null and not 0.
    void scanned_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("payable");
        QTest::newRow("twice, then another")
            << "" << QStringList{"P1", "P1", "P2"} << QStringList{"P1|2|10|8|20", "P2|1|4|3|4", "|~|~|~|~"} << "24.00";
        QTest::newRow("quoted before") << "INSERT INTO T_BillBjDetail (IID, BillNO, NDate, CustID, ProductID, Price) "
                                          "VALUES (1, 'Q1', '2026-03-01 00:00:00', '1001', 'P1', 9.5)"
                                       << QStringList{"P1"} << QStringList{"P1|1|9.5|8|9.5", "|~|~|~|~"} << "9.50";
        // The stock price of 11 has to hold for the second scan as well: 2 × 11 is 22.00.
        QTest::newRow("stock row over list")
            << "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) VALUES (1, '门市部', 'P1', '', 5, 6, 11)"
            << QStringList{"P1", "P1"} << QStringList{"P1|2|11|8|22", "|~|~|~|~"} << "22.00";
    }
    void scanned()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, lines);
        QFETCH(QString, payable);
        // The option is set before the window opens, and is_isscan shows right after opening that
        // it was read.
        QVERIFY(ordertest::setOption("29", "是"));
        if (!setup.isEmpty())
            QVERIFY(run(setup));
        openEditor();
        QCOMPARE(w->is_isscan, QStringLiteral("是"));
        w->sle_cust->setText(QStringLiteral("1001"));
        w->dw_det->insertRow(0);
        // Each code is typed into the last line, asking for the line count anew, because a scan
        // may add a line or, when it repeats a code, leave the count as it is.
        for (const QString& code : codes)
            type(w->dw_det->rowCount(), QStringLiteral("productid"), code);
        QStringList got;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            got << w->dw_det->getItemString(r, "productid") + u'|' + cell(w->dw_det->getItem(r, "amount")) + u'|'
                    + cell(w->dw_det->getItem(r, "price")) + u'|' + cell(w->dw_det->getItem(r, "zk")) + u'|'
                    + cell(w->dw_det->getItem(r, "billmoney"));
        QCOMPARE(got, lines);
        QCOMPARE(w->em_billmoney->text(), payable);
    }
};

int main(int argc, char** argv)
{
    // Widgets need the application object to exist first. The test object is declared after it and
    // is therefore destroyed before it.
    QApplication app(argc, argv);
    TestWBillBjEdit t;
    // The result is the number of failed tests, so the process ends with 0 when they pass.
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_bj_edit.moc"
