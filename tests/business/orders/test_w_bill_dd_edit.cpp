// The order editor driven through its events: opening new and on a stored
// order, the head's Enter order, the customer lookup, lines from the product
// search, the picker and the scanner with their prices, saving, deleting.

#include "business/masterdata/w_product_find.h"
#include "business/orders/w_bill_dd_edit.h"
#include "client/globals.h"
#include "client/startup.h"

#include "runtime/app/message.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/orders/order_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/tab_walk.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using ordertest::rows;
using ordertest::run;
using rt::Decimal;
using rt::Value;

namespace {

// The parse result is dereferenced unchecked, so the text has to be a valid number; it is meant
// for the literals of these cases.
Decimal d(const QString& t) { return *Decimal::parse(t); }

// Null becomes ~ and zero becomes 0. The price cases depend on the difference, since a level price
// that is null must not turn into 0.
QString cell(const Value& v) { return v.isNull() ? QStringLiteral("~") : v.toDecimal().toShortString(); }

// Picks the row of that product and batch in the next product picker, or
// cancels it when none matches; notes its parameter.
void pickNext(const QString& productId, const QString& batch, QString* parm)
{
    // Call this before the step that opens the picker. That step blocks in the picker's own event
    // loop, and the timer, firing every 20 ms, is what gets to act inside it. The timer has no
    // parent and lives until a picker has appeared.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The lambda runs after pickNext has returned, so it holds copies of the texts and of the
    // pointer. The string behind parm must therefore outlive the picker.
    QObject::connect(timer, &QTimer::timeout, [=] {
        // Another modal window, or none yet, gives null here, and the timer simply tries again at
        // its next tick.
        auto* p = qobject_cast<w_product_find*>(QApplication::activeModalWidget());
        if (!p)
            return;
        // deleteLater, because the timer is still emitting the signal this code runs in.
        timer->deleteLater();
        *parm = rt::message().stringParm.toString();
        // Product and batch must both match; an empty batch matches rows without one. Taking a row
        // goes through the picker's own double-click handler, so it returns its choice the way it
        // does for a user.
        for (int r = 1; r <= p->dw_product->rowCount(); ++r)
            if (p->dw_product->getItemString(r, "productid") == productId
                && p->dw_product->getItemString(r, "ph") == batch) {
                p->dw_product_doubleclicked(r);
                return;
            }
        // Reached when no row matched: the picker is closed without a choice, which is how a case
        // plays a cancel.
        p->QWidget::close();
    });
    timer->start();
}

// Prices differ from column to column so that a result tells where it came from: P1 costs 10, with
// 8 at level 4 and null at level 3. 角钢 and jg each begin the data of two products, P1 and P3, and
// so lead to the picker. The four customers stand for a high level, a middle level, no level and a
// level name the program does not know.
const char* const kProducts =
    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, Price, InPrice, Zl, Bzs, Price2, Price3, "
    "Price4, Price5, Rem1) VALUES "
    "(1, 'P1', '角钢', 'jg', '40', '根', 10, 5, 2, 6, 9, NULL, 8, 0, ' 镀锌 '),"
    "(2, 'P2', '扁钢', 'bg', '30', '根', 4, 2, 1, 1, 3.5, 3.2, 3, 2.8, NULL),"
    "(3, 'P3', '角钢二', 'jge', '50', '根', 12, 6, 3, 1, 11, 10, 9, 8, NULL);"
    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Tel, Address, LinkMan, CustLevel, SellMoney, PayMoney, "
    "AccMoney) VALUES "
    "(1, '1001', '好邻居', 'hlj', '13700000301', '样板街12号', '张丽', '高级会员', 100, 40, 60),"
    "(2, '1002', '万家福', 'wjf', '13700000302', '示范路8号', '刘华', '中级会员', 0, 0, 0),"
    "(3, '1003', '惠民店', 'hmd', '13700000303', '演示巷3号', '陈芳', '', 0, 0, 0),"
    "(4, '1004', '金牌店', 'jpd', '13700000304', '演练路1号', '马丽', '金牌', 0, 0, 0)";

} // namespace

// Cases open the editor with openEditor, fill its controls directly, run the line search through
// searchLine and fire events such as ue_save. They then compare the controls, the grid and the
// tables. The name of a case matters: one starting with demo runs on the demo data, the others on
// kProducts.
class TestWBillDdEdit : public QObject {
    Q_OBJECT
    ordertest::Fixture fx;
    // A successful save closes the editor from within, so the pointer has to notice by itself when
    // the window is deleted.
    QPointer<w_bill_dd_edit> w;

    void openEditor(const QString& parm = {})
    {
        // Cleared first, so that a parameter left by an earlier window cannot be taken for this
        // one's. An empty parm opens a new order, a key such as 7 opens the stored order with that
        // IID.
        rt::message().clear();
        w = rt::openWithParm(QStringLiteral("w_bill_dd_edit"), Value(parm)).as<w_bill_dd_edit>();
        QVERIFY(w);
    }
    // Enter in the product cell of line 1 after typing text there.
    void searchLine(int row, const QString& text)
    {
        // The event works on the current cell, so row and column are set before the text is put
        // there and Enter is fired. Part of what the search writes is queued, and a caller would
        // read old cells without the processEvents at the end.
        w->dw_det->setRow(row);
        w->dw_det->setColumn("productid");
        w->dw_det->setItem(row, "productid", text);
        w->dw_det->triggerEvent("ue_keyenter");
        QApplication::processEvents(); // the queued writes
    }

private slots:
    void init()
    {
        // The current function's name decides whether the fixture is set up with the demo data.
        // kProducts uses keys from 1 up, so it is loaded just for the cases without that data.
        QVERIFY(fx.setUp(QByteArray(QTest::currentTestFunction()).startsWith("demo")));
        if (!QByteArray(QTest::currentTestFunction()).startsWith("demo"))
            QVERIFY(run(kProducts));
    }
    void cleanup()
    {
        // w is null when the editor has already been deleted. It may also exist and be closed,
        // which is what isLive tells.
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        QApplication::processEvents();
        // processEvents does not deliver deferred deletes here, so they are sent explicitly. The
        // windows are then really gone before the fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.tearDown();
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
        QVERIFY(ordertest::setOption("21", typed));
        openEditor();
        // Option 21 decides whether the number can be typed. Both states are tried, because
        // skipping a field must not depend on its being read-only.
        QCOMPARE(w->sle_showno->isReadOnly(), typed != QStringLiteral("是"));
        // Without an active window focusWidget would not report the editor's controls.
        QApplication::setActiveWindow(w);
        int tried = 0;
        // Starting from each control in turn, instead of walking the chain once, also catches a
        // control whose own neighbour is the number field.
        for (QWidget* from : w->findChildren<QWidget*>()) {
            if (from == w->sle_showno || !from->isVisible() || !from->isEnabled()
                || !(from->focusPolicy() & Qt::TabFocus))
                continue;
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                from->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                // A control that does not keep the focus itself, for example by passing it on,
                // cannot be a starting point and is left out.
                if (QApplication::focusWidget() != from)
                    break;
                ++tried;
                QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QApplication::processEvents();
                QVERIFY2(QApplication::focusWidget() != w->sle_showno, qPrintable(from->objectName()));
            }
        }
        // Guards against a run in which no control took the focus and the check above was never
        // made.
        QVERIFY(tried > 5);
    }

    void opensNew()
    {
        // One order in the working month and one in February. Just the March one may appear in the
        // navigation list.
        QVERIFY(run("INSERT INTO T_Bill_Dd (IID, BillNO, NYear, NMonth, NDate) VALUES "
                    "(1, '202603010001', 2026, 3, '2026-03-01 09:00:00'), (2, '202602010001', 2026, 2, "
                    "'2026-02-01 09:00:00')"));
        openEditor();
        QCOMPARE(w->title(), QStringLiteral("订单管理"));
        QCOMPARE(w->ii_isnew, 1);
        // The number is the day followed by a four-digit counter. The order of 1 March does not
        // count for 20 March, so the counter starts at 0001.
        QCOMPARE(w->sle_billno->text(), QStringLiteral("202603200001"));
        QCOMPARE(w->sle_showno->text(), QStringLiteral("DD202603200001"));
        QCOMPARE(w->dp_date->value().toDateTime(), QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->ddlb_paytype->text(), w->ddlb_paytype->itemText(0));
        // An entry of the pay list carries its code at the end of its text. The first entry is
        // preselected, while the salesman list starts with an empty one.
        QVERIFY(w->ddlb_paytype->text().endsWith(QStringLiteral("00020001")));
        QCOMPARE(w->ddlb_ywy->itemText(0), QString());
        // The navigation list holds the working month's orders.
        QCOMPARE(w->dw_bill->rowCount(), 1);
        QVERIFY(w->sle_showno->isReadOnly());
        // The totals stand under their columns as the settings placed them.
        rt::DataStore& grid = w->dw_det->dataStore();
        // Position and width are compared with the column's own, so the check holds whatever
        // widths the settings give.
        QCOMPARE(grid.describe("s_billmoney.x"), grid.describe("billmoney.x"));
        QCOMPARE(grid.describe("s_amount.width"), grid.describe("amount.width"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    void enterOrder_data()
    {
        QTest::addColumn<QString>("settings"); // ColName=ColLen[,DictName] of head rows changed
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // An empty settings text leaves the column settings as the fixture made them.
        QTest::newRow("name to address") << ""
                                         << "sle_custname"
                                         << "sle_address";
        QTest::newRow("tel to date") << ""
                                     << "sle_tel"
                                     << "dp_date";
        QTest::newRow("pay way to the order number") << "OrderNO=40"
                                                     << "ddlb_paytype"
                                                     << "sle_orderno";
        // A length of 0 hides a field. Enter then passes over it to the next one shown, or to the
        // remark when none follows.
        QTest::newRow("order number hidden: to the remark") << "OrderNO=0;Rem1=40"
                                                            << "ddlb_paytype"
                                                            << "sle_rem";
        // A dictionary name turns the field into a list: the target is the ddlb_ control instead
        // of the sle_ one.
        QTest::newRow("order number as a list") << "OrderNO=40,仓库"
                                                << "ddlb_paytype"
                                                << "ddlb_orderno";
        // A hidden Rem1 ends the walk through the custom fields: Enter goes to the remark although
        // Rem2 is shown.
        QTest::newRow("hidden Rem1: the remark") << "OrderNO=40;Rem1=0;Rem2=40"
                                                 << "sle_orderno"
                                                 << "sle_rem";
        QTest::newRow("shown Rem1") << "Rem1=40"
                                    << "ddlb_orderno"
                                    << "sle_rem1";
        QTest::newRow("Rem3 to Rem4 as a list") << "Rem4=40,仓库"
                                                << "sle_rem3"
                                                << "ddlb_rem4";
        // Rem15 is the last custom field, so the remark follows it.
        QTest::newRow("last custom field") << "Rem15=40"
                                           << "sle_rem15"
                                           << "sle_rem";
        QTest::newRow("remark into the grid") << ""
                                              << "sle_rem"
                                              << "dw_det";
    }
    void enterOrder()
    {
        QFETCH(QString, settings);
        // Settings are split at semicolons, then at the equals sign and the comma. OrderNO=40,仓库
        // gives the column OrderNO, the length 40 and the dictionary 仓库; without a comma the
        // dictionary is stored as null.
        for (const QString& s : settings.split(u';', Qt::SkipEmptyParts)) {
            const QString col = s.section('=', 0, 0);
            const QString len = s.section('=', 1).section(',', 0, 0);
            const QString dict = s.section('=', 1).section(',', 1);
            QCOMPARE(rt::sqlca().execute("UPDATE T_Bill_Col SET ColLen = ?, DictName = ? WHERE TableFlag = '5' AND "
                                         "ColName = ?",
                                         {len.toInt(), dict.isEmpty() ? Value() : Value(dict), col}),
                     0);
        }
        QCOMPARE(rt::sqlca().commit(), 0);
        // Opened after the commit, since the editor takes the settings over while it opens.
        openEditor();
        QFETCH(QString, from);
        QWidget* f = w->findChild<QWidget*>(from);
        QVERIFY(f);
        // nextField is asked directly, so the case tests the rule for the next field without
        // depending on focus or key events.
        QWidget* to = w->nextField(f);
        QVERIFY(to);
        QTEST(to->objectName(), "to");
    }

    // Tab walks the head by its designed places, lists where a field is a
    // list, up to the line grid (which keeps Tab for its cells), and on
    // from the first field placed after the grid. The rule runs above the
    // head.
    void tabOrder()
    {
        // In LIKE an underscore stands for exactly one character: Rem_ covers Rem1 to Rem9 and
        // Rem1_ covers Rem10 to Rem15, while the plain remark Rem is left alone.
        QVERIFY(run("UPDATE T_Bill_Col SET ColLen = 40, DictName = NULL WHERE TableFlag = '5' AND "
                    "(ColName = 'OrderNO' OR ColName LIKE 'Rem_' OR ColName LIKE 'Rem1_')"));
        QVERIFY(run("UPDATE T_Bill_Col SET DictName = '仓库' WHERE TableFlag = '5' AND ColName IN ('Rem2', 'Rem8')"));
        QCOMPARE(rt::sqlca().commit(), 0);
        openEditor();
        // The controls in the order of their places on the form. Many fields appear twice, as an
        // edit and as a list; whichever form is hidden drops out below, so one table serves both.
        static const char* const kPlaces[] = {
            "sle_cust",   "pb_search",    "sle_custname", "sle_address", "sle_linkman", "sle_tel",    "dp_date",
            "ddlb_ck",    "ddlb_paytype", "ddlb_orderno", "sle_orderno", "ddlb_rem2",   "sle_rem1",   "sle_rem2",
            "sle_rem8",   "sle_rem4",     "sle_rem3",     "sle_rem9",    "sle_rem5",    "sle_rem",    "sle_rem10",
            "sle_rem6",   "ddlb_rem3",    "ddlb_rem8",    "ddlb_rem4",   "sle_rem11",   "sle_rem7",   "ddlb_rem1",
            "ddlb_rem9",  "ddlb_rem5",    "sle_rem12",    "dw_det",      "ddlb_rem10",  "ddlb_rem6",  "sle_rem13",
            "ddlb_rem11", "ddlb_rem7",    "sle_rem14",    "ddlb_rem12",  "sle_rem15",   "ddlb_rem13", "ddlb_rem14",
            "ddlb_rem15"};
        QSet<QString> names;
        QStringList before, after;
        for (const char* n : kPlaces) {
            QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(n));
            QVERIFY2(c, n);
            names << c->objectName();
            if (c->isVisible())
                (before.contains("dw_det") ? after : before) << c->objectName();
        }
        QVERIFY(before.contains("ddlb_rem2") && !before.contains("sle_rem2"));
        before.removeFirst(); // the start
        // The walk starts on sle_cust and does not report it, which is why that name was taken off
        // the expected list. It ends at the grid, where Tab moves between cells.
        QCOMPARE(tarvo::test::tabWalk(w->sle_cust, Qt::Key_Tab, names, "dw_det").join(u' '), before.join(u' '));
        QVERIFY(after.size() > 1);
        // takeFirst removes the starting field from after, so the list left is exactly what the
        // second walk has to report.
        QWidget* first = w->findChild<QWidget*>(after.takeFirst());
        QCOMPARE(tarvo::test::tabWalk(first, Qt::Key_Tab, names, after.last()).join(u' '), after.join(u' '));
        QVERIFY(w->ln_1);
        QCOMPARE(rt::geometryUnits(w->ln_1).topLeft(), QPoint(18, 196));
        // QRect::right is one less than left plus width, so 1 is added to get the real edge.
        QCOMPARE(rt::geometryUnits(w->ln_1).right() + 1, 4937);
    }

    void customerLookup()
    {
        openEditor();
        // By pinyin in capitals: one hit fills the head.
        w->sle_cust->setText(QStringLiteral(" HLJ "));
        // 13 is the Enter key. The text has capitals and blanks around it while the customer's
        // Spell is hlj, so the lookup has to ignore both.
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1001"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("好邻居"));
        QCOMPARE(w->sle_linkman->text(), QStringLiteral("张丽"));
        QCOMPARE(w->st_msg->text(),
                 QStringLiteral("客户信息：好邻居 累计应收金额：100.00  累计实收金额：40.00  累计欠款金额：60.00"));
        // Several hits and a picker closed without a choice keep the head.
        QStringList opened;
        // Has to be prepared before Enter, which blocks in the customer picker. 100 begins the
        // codes of all four customers, so there is no single hit to fill in.
        tarvo::test::closeNextModal(&opened);
        w->sle_cust->setText(QStringLiteral("100"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(opened, QStringList{"w_cust_select"});
        // The head still shows the customer found before, because closing the picker without a
        // choice changes nothing in it.
        QCOMPARE(w->sle_custname->text(), QStringLiteral("好邻居"));
        // No hit: a customer to be typed in by hand.
        w->sle_cust->setText(QStringLiteral("新客"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->sle_cust->text(), QStringLiteral("新客"));
    }

    void prices_data()
    {
        // Expected order of the price sources: the customer's last order price for the same
        // product and batch, unless it is null or 0; then the stock row of the chosen store; then
        // the product itself. The column zk shows the price of the customer's level beside it.
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("stock"); // "ph:price" of a stock row in 产品库, "" none
        QTest::addColumn<QString>("last");  // "ph:price" of the customer's last order line, "" none, "~" null price
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("zk");
        QTest::addColumn<QString>("ph");
        QTest::newRow("product price, level 4") << "1001"
                                                << ""
                                                << ""
                                                << "10"
                                                << "8"
                                                << "";
        QTest::newRow("stock row over product") << "1001"
                                                << ":11"
                                                << ""
                                                << "11"
                                                << "8"
                                                << "";
        // The stock row brings its batch along: price 12 and batch B1 both land on the line.
        QTest::newRow("batch of the stock row") << "1001"
                                                << "B1:12"
                                                << ""
                                                << "12"
                                                << "8"
                                                << "B1";
        // All three sources have a price here, 10 at the product, 11 in stock and 9.5 on the last
        // order, and the last order wins.
        QTest::newRow("last price wins") << "1001"
                                         << ":11"
                                         << ":9.5"
                                         << "9.5"
                                         << "8"
                                         << "";
        // The 0 is passed over, and the search goes on to the product's 10. It does not go back to
        // the older order line, which has 99.
        QTest::newRow("last price 0 is none") << "1001"
                                              << ""
                                              << ":0"
                                              << "10"
                                              << "8"
                                              << "";
        QTest::newRow("last price null is none") << "1001"
                                                 << ""
                                                 << ":~"
                                                 << "10"
                                                 << "8"
                                                 << "";
        // The stock row sets the batch to B1, so the last price 7, given for B2, does not apply
        // and the stock price 12 stays.
        QTest::newRow("last price of another batch") << "1001"
                                                     << "B1:12"
                                                     << "B2:7"
                                                     << "12"
                                                     << "8"
                                                     << "B1";
        QTest::newRow("last price of the batch") << "1001"
                                                 << "B1:12"
                                                 << "B1:7"
                                                 << "7"
                                                 << "8"
                                                 << "B1";
        // Customer 1002 has the middle level, which reads Price3, and that is null for P1. The
        // null is kept as it is; a missing or unknown level gives 0 instead.
        QTest::newRow("middle level, null Price3") << "1002"
                                                   << ""
                                                   << ""
                                                   << "10"
                                                   << "~"
                                                   << "";
        QTest::newRow("no level") << "1003"
                                  << ""
                                  << ""
                                  << "10"
                                  << "0"
                                  << "";
        QTest::newRow("unknown level") << "1004"
                                       << ""
                                       << ""
                                       << "10"
                                       << "0"
                                       << "";
        QTest::newRow("no customer") << ""
                                     << ""
                                     << ""
                                     << "10"
                                     << "0"
                                     << "";
    }
    void prices()
    {
        QFETCH(QString, customer);
        QFETCH(QString, stock);
        QFETCH(QString, last);
        // The text before the colon is the batch and may be empty: B1:12 is a row of batch B1 at
        // 12, :11 a row without a batch at 11.
        if (!stock.isEmpty())
            QCOMPARE(rt::sqlca().execute("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) VALUES (1, "
                                         "'产品库', 'P1', ?, 5, 6, ?)",
                                         {stock.section(':', 0, 0), d(stock.section(':', 1))}),
                     0);
        if (!last.isEmpty()) {
            const QString p = last.section(':', 1);
            // Two order lines are stored, the case's own from March and an older one from February
            // at 99. A result of 99 would mean that the newest line was not the one used.
            QCOMPARE(
                rt::sqlca().execute("INSERT INTO T_BillDdDetail (IID, BillNO, NDate, CustID, ProductID, Ph, Price) "
                                    "VALUES (1, 'X1', '2026-03-01 00:00:00', ?, 'P1', ?, ?), (2, 'X0', "
                                    "'2026-02-01 00:00:00', ?, 'P1', ?, 99)",
                                    {customer, last.section(':', 0, 0), p == "~" ? Value() : Value(d(p)), customer,
                                     last.section(':', 0, 0)}),
                0);
        }
        QCOMPARE(rt::sqlca().commit(), 0);
        openEditor();
        // Store and customer are set before the search, which depends on both. No Enter is fired
        // in the customer field, so the level has to be found from the code alone.
        w->ddlb_ck->setText(QStringLiteral("产品库"));
        w->sle_cust->setText(customer);
        searchLine(1, QStringLiteral("P1"));
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P1"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("角钢"));
        QTEST(cell(w->dw_det->getItem(1, "price")), "price");
        QTEST(cell(w->dw_det->getItem(1, "zk")), "zk");
        QTEST(w->dw_det->getItemString(1, "ph"), "ph");
        // A product searched for with Enter comes without a quantity; compare the scanner case,
        // where each scan counts 1.
        QCOMPARE(cell(w->dw_det->getItem(1, "amount")), QStringLiteral("0"));
    }

    // A double click on a line's product code does what Enter does there;
    // on another cell nothing.
    void doubleClickOnTheCode()
    {
        openEditor();
        w->show();
        // The clicks are real mouse events at cell positions, so the window has to be on screen
        // and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->ddlb_ck->setText(QStringLiteral("产品库"));
        w->sle_cust->setText(QStringLiteral("1002"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P2"));
        QApplication::processEvents();
        auto doubleClick = [this](const char* column) {
            const QRect cell = w->dw_det->cellRect(1, QString::fromLatin1(column));
            QVERIFY(cell.isValid());
            QTest::mouseDClick(w->dw_det->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QApplication::processEvents(); // the queued writes
        };
        // The code P2 already stands in the cell, so a search started by this click would fill in
        // the name. It is still empty afterwards, which shows that the column clicked decides.
        doubleClick("productname");
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QString());
        doubleClick("productid");
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P2"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("扁钢"));
    }

    void pickedProductsAndCancel()
    {
        openEditor();
        w->ddlb_ck->setText(QStringLiteral("产品库"));
        w->sle_cust->setText(QStringLiteral("1002"));
        // "角钢" finds two products: the picker opens with store and text.
        QString parm;
        // Prepared before the search, because searchLine does not return until the picker is
        // closed.
        pickNext("P3", "", &parm);
        searchLine(1, QStringLiteral("角钢"));
        // The picker gets the store and the typed text, joined by a comma.
        QCOMPARE(parm, QStringLiteral("产品库,角钢"));
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P3"));
        // Customer 1002 has the middle level, so the line shows P3's Price3, which is 10.
        QCOMPARE(cell(w->dw_det->getItem(1, "zk")), QStringLiteral("10"));
        // A cancelled picker keeps what was typed.
        w->dw_det->insertRow(0);
        pickNext("none", "", &parm);
        // jg begins the Spell of both P1 and P3, so the picker opens again. No row has the product
        // none, and pickNext therefore cancels it.
        searchLine(2, QStringLiteral("jg"));
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("jg"));
        QCOMPARE(w->dw_det->getItemString(2, "productname"), QString());
        // Nothing found clears the product's data but keeps the text.
        searchLine(2, QStringLiteral("无此货"));
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("无此货"));
        QCOMPARE(cell(w->dw_det->getItem(2, "price")), QStringLiteral("0"));
    }

    void scannedTwice()
    {
        QVERIFY(ordertest::setOption("29", "是"));
        // A last order price for P2 under batch B9, a batch the scanned line does not have. With
        // scanning on it is used all the same.
        QVERIFY(run("INSERT INTO T_BillDdDetail (IID, BillNO, NDate, CustID, ProductID, Ph, Price) VALUES (1, 'X1', "
                    "'2026-03-01 00:00:00', '1001', 'P2', 'B9', 3.9)"));
        openEditor();
        QCOMPARE(w->is_isscan, QStringLiteral("是"));
        w->sle_cust->setText(QStringLiteral("1001"));
        for (const char* code : {"P1", "P1", "P2"}) {
            // Each code goes into the last line. A scan of a new product leaves an empty line
            // behind it for the next one, and a repeated code adds to the line that already has
            // the product, so the grid ends with two filled lines and one empty.
            const int last = w->dw_det->rowCount();
            w->dw_det->setRow(last);
            w->dw_det->setColumn("productid");
            w->dw_det->setText(QString::fromLatin1(code));
            // The code is accepted as a cell edit, without the Enter event that searchLine fires,
            // so this takes the scanner's path.
            QCOMPARE(w->dw_det->acceptText(), 1);
            QApplication::processEvents();
        }
        QStringList got;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            got << w->dw_det->getItemString(r, "productid") + u'|' + cell(w->dw_det->getItem(r, "amount")) + u'|'
                    + cell(w->dw_det->getItem(r, "price")) + u'|' + cell(w->dw_det->getItem(r, "zk")) + u'|'
                    + cell(w->dw_det->getItem(r, "billmoney")) + u'|' + w->dw_det->getItemString(r, "rem1");
        // P1 at the product price and level 4 price, its attribute trimmed;
        // P2 at the last price without regard to batch, and no level then.
        QCOMPARE(got, (QStringList{"P1|2|10|8|20|", "P2|1|3.9|0|3.9|", "|~|~|~|~|"}));
    }

    // A line expression that calls a function of the application is refused
    // once with "列计算公式有误" and never run; the line's own arithmetic is.
    void expressionCallingTheApplicationRefused()
    {
        // The first expression calls an application function that would recompute the customer's
        // totals, the second is plain arithmetic on the same line. One must be refused without
        // holding up the other.
        QVERIFY(run("UPDATE T_Bill_Col SET Exp = 'f_custacc(''1001'')', ColType = '字符' WHERE TableFlag = '6' AND "
                    "ColName = 'Rem1';"
                    "UPDATE T_Bill_Col SET Exp = 'amount * 2', ColType = '数字' WHERE TableFlag = '6' AND "
                    "ColName = 'Rem11'"));
        openEditor();
        searchLine(1, QStringLiteral("P1"));
        // Calculated twice with different quantities, so that a message repeated on each
        // calculation would show. The second pass leaves 4 in amount, from which rem11 becomes 8.
        for (const char* amount : {"3", "4"}) {
            w->dw_det->setItem(1, "amount", d(QString::fromLatin1(amount)));
            w->dw_det->setRow(1);
            w->fu_calc();
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"列计算公式有误：Rem1 f_custacc('1001')"});
        QVERIFY(w->dw_det->getItem(1, "rem1").isNull());
        QCOMPARE(w->dw_det->getItemDecimal(1, "rem11"), d("8"));
        // The customer's totals were not recomputed.
        QCOMPARE(rows("SELECT SellMoney FROM T_Customer WHERE CustID = '1001'"), QStringList{"100"});
    }

    // The salesman becomes the next document's only once the typed number
    // has passed its check: a refusal of the head after it still changes it.
    void salesmanAfterTheNumberCheck_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("custName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("number in use") << "202603200005"
                                       << "好邻居"
                                       << "单号已经被使用，请重新输入单号！"
                                       << "x";
        // The number is free, so the salesman is taken over, and the empty customer name stops the
        // save only after that.
        QTest::newRow("no customer name") << "202603200006"
                                          << ""
                                          << "客户名称不能为空！"
                                          << "张三";
    }
    void salesmanAfterTheNumberCheck()
    {
        QFETCH(QString, number);
        QFETCH(QString, custName);
        // Order 5 occupies the number that the first data row tries to use again.
        QVERIFY(run("INSERT INTO T_Bill_Dd (IID, BillNO, NYear, NMonth) VALUES (5, '202603200005', 2026, 3);"
                    "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三')"));
        openEditor();
        w->sle_custname->setText(custName);
        searchLine(1, QStringLiteral("P2"));
        // Marks the number as typed by hand, so that the save checks it.
        w->ii_iseditno = 1;
        w->sle_billno->setText(number);
        w->ddlb_ywy->setText(QStringLiteral("张三"));
        // x is a value no salesman has: finding it afterwards means the save left the proposal
        // alone.
        gs_ywy = QStringLiteral("x");
        w->triggerEvent("ue_save");
        // value(0) gives an empty text when nothing was shown, so a missing message fails the
        // comparison without an invalid index.
        QTEST(fx.dialogs->messages().texts().value(0), "message");
        QTEST(gs_ywy, "proposed");
        gs_ywy.clear();
    }

    void saveRefusedThenSaved()
    {
        openEditor();
        // Setting the code does not run the lookup, so the customer name stays empty and the first
        // save is refused for it.
        w->sle_cust->setText(QStringLiteral("1001"));
        searchLine(1, QStringLiteral("P2"));
        w->dw_det->setItem(1, "amount", d("3"));
        w->dw_det->setRow(1);
        w->fu_calc();
        w->triggerEvent("ue_save");
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"客户名称不能为空！"});
        // A refused save must leave the editor as it was: still new, without a key, with the same
        // number and nothing stored. The second attempt depends on that.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_iid->text(), QString());
        QCOMPARE(w->sle_billno->text(), QStringLiteral("202603200001"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd"), QStringList{"0"});

        w->sle_custname->setText(QStringLiteral("好邻居"));
        w->ddlb_ywy->setText(QString()); // gs_ywy follows the salesman saved
        gs_ywy = QStringLiteral("x");
        w->triggerEvent("ue_save");
        QApplication::processEvents();
        // Success closes the editor. Whether the object has been deleted by now does not matter,
        // so both states are accepted.
        QVERIFY(w.isNull() || !w->isLive());
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("订单保存成功！"));
        QCOMPARE(gs_ywy, QString());
        // The refused attempt has not used up the number, so the order gets 0001. Its total is 3
        // at P2's price of 4, so 12; Zk is 3, the Price4 that belongs to customer 1001's level.
        QCOMPARE(rows("SELECT BillNO, CustID, BillNum, BillMoney FROM T_Bill_Dd"),
                 QStringList{"202603200001|1001|3|12"});
        QCOMPARE(rows("SELECT ProductID, Amount, Price, Zk, BillMoney FROM T_BillDdDetail"),
                 QStringList{"P2|3|4|3|12"});
    }

    // A code typed stores its product's own colour (an order's line keeps
    // no size).
    void typedCodeStoresTheProductsColour()
    {
        // The colour is set on the product alone and never typed on the line, so the stored value
        // can only have come from the product.
        QVERIFY(run("UPDATE T_Product SET Ys = '灰色' WHERE ProductID = 'P2'"));
        openEditor();
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_custname->setText(QStringLiteral("好邻居"));
        searchLine(1, QStringLiteral("P2"));
        w->dw_det->setItem(1, "amount", d("3"));
        w->dw_det->setRow(1);
        w->fu_calc();
        w->triggerEvent("ue_save");
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("订单保存成功！"));
        QCOMPARE(rows("SELECT ProductID, Ys FROM T_BillDdDetail"), QStringList{"P2|灰色"});
    }

    // The grid's "合计：" speaks the user's language, as the quotation's.
    void totalCaptionTranslated()
    {
        QVERIFY(clienttest::loadClientLibraries()); // f_Lang of the layouts
        QVERIFY(run("INSERT INTO T_Sys_Lang (IID, Cn, Ft, En) VALUES (99003, '合计：', '合計：', 'Total:')"));
        QCOMPARE(rt::sqlca().commit(), 0);
        // Language 3 reads the En column. The table has to be loaded again after the change, and
        // before the editor builds its grid.
        gv_lang = QStringLiteral("3");
        startup::loadLanguageTable();
        openEditor();
        // The caption is an expression of the layout, so it is read from a rendered page, not from
        // the data. The renderer works straight on the grid's store and nothing has to be painted.
        rt::DataStoreRenderSource source(w->dw_det->dataStore());
        rt::RenderOptions options;
        options.screen = true;
        rt::Renderer renderer(source, options);
        QString caption;
        for (int page = 0; page < renderer.pageCount(); ++page)
            for (const rt::PlacedObject& po : renderer.pageObjects(page))
                if (po.object->name() == u"s_productid")
                    caption = renderer.objectText(po);
        // Put back before the comparison, because a failing QCOMPARE returns at once and the
        // following cases would then run in English.
        gv_lang = QStringLiteral("1");
        startup::loadLanguageTable();
        QCOMPARE(caption, QStringLiteral("Total:"));
    }

    // A quantity typed on a line without its product refuses the save on
    // that line; a line nothing was typed into (增行's, the grid's spare
    // ones) is no line.
    void lineWithoutProductRefused()
    {
        openEditor();
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_custname->setText(QStringLiteral("好邻居"));
        searchLine(1, QStringLiteral("P2"));
        w->dw_det->setItem(1, "amount", d("3"));
        w->dw_det->setRow(1);
        w->fu_calc();
        w->triggerEvent("ue_addrow");
        const int added = w->dw_det->rowCount();
        w->dw_det->setRow(added);
        w->dw_det->setColumn("amount");
        w->dw_det->setText(QStringLiteral("1"));
        QCOMPARE(w->dw_det->acceptText(), 1);
        w->triggerEvent("ue_addrow");
        w->triggerEvent("ue_save");
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"请输入产品名称后再进行保存！"});
        QVERIFY(w && w->isLive());
        // The save moves the current row to the line at fault, so the user lands where the product
        // is missing.
        QCOMPARE(w->dw_det->getRow(), 2);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDdDetail"), QStringList{"0"});

        // The quantity taken back, the line is empty again and goes.
        w->dw_det->setItem(2, "amount", Value());
        w->triggerEvent("ue_save");
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("订单保存成功！"));
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDdDetail"), QStringList{"P2|3"});
    }

    // The customer line counts the opening receivable both where the code
    // is typed (the search button shows the same) and on a stored order.
    void customerLineWithTheOpeningReceivable()
    {
        // With an opening receivable of 500 the amount due is 100 + 500 = 600, and with 40 paid
        // the debt is 560. The stored order 7 belongs to the same customer, so both ways of
        // opening must show the same line.
        QVERIFY(run("UPDATE T_Customer SET Yszk = 500 WHERE CustID = '1001';"
                    "INSERT INTO T_Bill_Dd (IID, BillNO, ShowNO, CustID, CustName, NYear, NMonth, NDate, SendDate) "
                    "VALUES (7, '202603200001', 'DD202603200001', '1001', '好邻居', 2026, 3, '2026-03-20 09:00:00', "
                    "'2026-03-20 00:00:00')"));
        const QString expected =
            QStringLiteral("客户信息：好邻居 累计应收金额：600.00  累计实收金额：40.00  累计欠款金额：560.00");
        openEditor();
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_cust->onKey(13, 0);
        QCOMPARE(w->st_msg->text(), expected);
        // The typed customer code counts as a change, and closing would otherwise ask about it.
        w->markUnchanged();
        rt::close(w);
        openEditor(QStringLiteral("7"));
        QCOMPARE(w->st_msg->text(), expected);
    }

    void demoOrderLoadedAndDeleted()
    {
        openEditor(QStringLiteral("2"));
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_iid->text(), QStringLiteral("2"));
        QCOMPARE(w->sle_showno->text(), QStringLiteral("DD202603050001"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("万家福超市"));
        // The date shown is the 7th although the number carries the 5th: this field is not the day
        // the number was given.
        QCOMPARE(w->dp_date->value().toDate(), QDate(2026, 3, 7));
        QCOMPARE(w->ddlb_ywy->text().trimmed(), QStringLiteral("李晓红"));
        QCOMPARE(w->dw_det->rowCount(), 3);
        // The lines as they were when loaded: a heading, then one code and number pair per line,
        // separated by bars. Three lines give three pairs.
        QCOMPARE(w->is_prodtext, QStringLiteral("修改前|0002--20|0004--24|0008--30"));
        QVERIFY(w->st_msg->text().startsWith(QStringLiteral("客户信息：万家福超市 累计应收金额：")));
        // Navigation moves through the five orders of March.
        QCOMPARE(w->dw_bill->rowCount(), 5);
        // Jumps to the last order of the navigation list, which is the one the deletes below apply
        // to.
        w->triggerEvent("ue_End");
        QCOMPARE(w->sle_iid->text(), QStringLiteral("5"));

        // No comes first, to show that the question alone changes nothing; the same event answered
        // with yes then removes the head and its lines.
        fx.dialogs->messages().answer(2); // No
        w->triggerEvent("ue_Del");
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd"), QStringList{"5"});
        fx.dialogs->messages().answer(1); // Yes
        w->triggerEvent("ue_Del");
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd WHERE IID = 5"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDdDetail WHERE BillNO = '202603180001'"), QStringList{"0"});
        QCOMPARE(fx.dialogs->messages().texts(),
                 (QStringList{"您确定要删除当前订单吗？", "您确定要删除当前订单吗？", "订单删除成功！"}));
        // After the delete the editor turns to a new order, and the navigation list has lost one
        // row.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->dw_bill->rowCount(), 4);
        // A new order with the deleted order's key still in sle_iid: only a new order.
        w->triggerEvent("ue_Del");
        // Still three messages: on a new order the event does not even ask. The old key left in
        // sle_iid must not be enough to delete something.
        QCOMPARE(fx.dialogs->messages().texts().size(), 3);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Dd"), QStringList{"4"});
    }

    void demoOrdersFollowTheSave()
    {
        // Each demo order written again by the save is the order as stored.
        const QString headCols = QStringLiteral(
            "BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, CustName, Address, SalesmanID, "
            "SalesmanName, CarID, PayType, PayTypeName, LinkMan, OrderNO, Tel, Rem, Rem1, Rem15, BillNum, BillMoney, "
            "YsMoney, Zk, ZkMoney, YfMoney, PayMoney, QkMoney, Sales, PreArrears, SumArrears, Ck, RcdMan, BillStatus, "
            "IsPrint, IsOK, IsCheck");
        const QString lineCols = QStringLiteral(
            "BillNO, NDate, CustID, CustName, SalesmanID, ProductID, ProductName, GG, Unit, Amount, Price, InPrice, "
            "InMoney, BillMoney, Lr, Zk, Zl, Zzl, Bzs, Ck");
        // RcdMan is among the compared columns, so the user is set before the orders are saved.
        gs_username = QStringLiteral("admin");
        for (int iid = 1; iid <= 5; ++iid) {
            // Head and lines are read before the editor opens, since the save writes over them.
            const QStringList head = rows("SELECT " + headCols + " FROM T_Bill_Dd WHERE IID = ?", {iid});
            const QString billNo = rows("SELECT BillNO FROM T_Bill_Dd WHERE IID = ?", {iid}).value(0);
            const QStringList ls =
                rows("SELECT " + lineCols + " FROM T_BillDdDetail WHERE BillNO = ? ORDER BY IID", {billNo});
            // The lines' money follows the seeded expressions.
            QCOMPARE(
                rows(
                    "SELECT COUNT(*) FROM T_BillDdDetail WHERE BillNO = ? AND (ABS(BillMoney - Amount * Price) > 0.005 OR "
                    "ABS(InMoney - Amount * InPrice) > 0.005 OR ABS(Lr - (BillMoney - InMoney)) > 0.005)",
                    {billNo}),
                QStringList{"0"});
            openEditor(QString::number(iid));
            // Saved without an edit, so a difference afterwards comes from loading or saving, not
            // from input.
            w->triggerEvent("ue_save");
            QApplication::processEvents();
            QVERIFY2(w.isNull() || !w->isLive(), qPrintable(fx.dialogs->messages().texts().join(u'|')));
            QCOMPARE(rows("SELECT " + headCols + " FROM T_Bill_Dd WHERE IID = ?", {iid}), head);
            // The lines are compared in key order, but the key itself is not among the columns, so
            // lines written again under new keys still pass.
            QCOMPARE(rows("SELECT " + lineCols + " FROM T_BillDdDetail WHERE BillNO = ? ORDER BY IID", {billNo}), ls);
        }
        // The levels: 高级 (Price4), 特级 (Price5), 中级 (Price3) in the discount column.
        QCOMPARE(rows("SELECT DISTINCT d.CustID, c.CustLevel FROM T_Bill_Dd d JOIN T_Customer c ON c.CustID = d.CustID "
                      "ORDER BY d.CustID"),
                 (QStringList{"100001|高级会员", "100002|特级会员", "100003|中级会员"}));
        // Counts lines whose Zk differs from the price of the customer's level, and expects none.
        // The level names map to Price2, Price3 and Price4, with Price5 for the rest; the check
        // before this one shows which levels occur.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDdDetail l JOIN T_Bill_Dd d ON d.BillNO = l.BillNO JOIN T_Customer c "
                      "ON c.CustID = d.CustID JOIN T_Product p ON p.ProductID = l.ProductID WHERE l.Zk <> CASE "
                      "c.CustLevel WHEN '普通会员' THEN p.Price2 WHEN '中级会员' THEN p.Price3 WHEN '高级会员' THEN "
                      "p.Price4 ELSE p.Price5 END"),
                 QStringList{"0"});
    }
};

// The application object is created before the test object and outlives it, as widgets need. qExec
// returns the number of failed cases, so the exit code is 0 only when none failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillDdEdit t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_dd_edit.moc"
