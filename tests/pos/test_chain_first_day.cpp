// What a shop's staff meet on their first day with the chain's demo, from
// the login and the desk of shop 1's client: the products they maintain,
// the commission their sales earned, the store the till and the intake
// open on, a scan in a store without the goods, the labels of a product
// with variants and the desk's tills.

#include "business/masterdata/w_cust.h"
#include "business/masterdata/w_cust_edit.h"
#include "business/masterdata/w_product.h"
#include "business/masterdata/w_product_edit.h"
#include "business/menus/m_cust.h"
#include "business/menus/m_product.h"
#include "business/templates/w_bill_style.h"
#include "common/w_printview.h"
#include "pos/cash/w_salary.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/labels/w_barcode_print.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/events.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/menu.h"
#include "tests/business/devices/devices_fixture.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/label_scan.h"
#include "tests/support/modal_closer.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using postest::ChainClient;
using postest::rows;

// Drives a started client through its desk, menus and windows, and compares what they show with
// the rows stored, read through shop.demo->owner. The fixture is set up before each test and taken
// down after it, while the delivo is a local of the test and so is gone before cleanup() runs. A
// modal window runs its event loop inside the click that opens it. So a callback is armed before
// the click, works in that loop and leaves its results in locals of the test. The compares stand
// after the click, where a failure ends the test itself and not just the callback.
class TestChainFirstDay : public QObject {
    Q_OBJECT
    ChainClient shop;

    // The desk's product list of shop 1.
    w_product* productList(delivo& app)
    {
        // The frame is not handed back, so a test that needs the desk again after the list looks
        // it up among the open windows. Null stands for a login that failed, a desk entry that
        // could not be clicked or a list that did not open.
        w_frame* frame = shop.start(app);
        if (!frame || !ChainClient::clickDesk(frame, QStringLiteral("基础资料"), QStringLiteral("w_product")))
            return nullptr;
        return clienttest::openWindow<w_product>("w_product");
    }
    // The list's row of a code; 0 when it shows none.
    static int rowOf(w_product* list, const QString& code)
    {
        // Rows count from 1, which leaves 0 free for "not found". The stored code is trimmed
        // before the compare, so padding in the column does not hide a row.
        for (int r = 1; r <= list->dw_list->rowCount(); ++r)
            if (list->dw_list->getItemString(r, QStringLiteral("productid")).trimmed() == code)
                return r;
        return 0;
    }
    // Works on a desk already in use as well as on a fresh one, since it takes the frame and
    // starts nothing. The new product's test relies on this to open the till in the login that
    // made the product.
    pos::w_bill_pos* till(w_frame* frame)
    {
        if (!ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        return clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
    }
    // Enters a code as a scanner at the till does: its characters, then Return. The field takes
    // the focus first, and the events pending afterwards are run, so callers can read the lines
    // and the messages straight away. A callback for a modal window must be armed before the call,
    // as the scan does not return while such a window is open.
    void scan(pos::w_bill_pos* w, const QString& code)
    {
        w->sle_tm->setFocus();
        QTest::keyClicks(w->sle_tm, code);
        QTest::keyClick(w->sle_tm, Qt::Key_Return);
        QApplication::processEvents();
    }

private slots:
    void initTestCase() { QVERIFY(postest::ChainClient::loadLibraries()); }
    void init()
    {
        // QtTest calls init() before each data row too, not just once a test function, so a row
        // that saves or sells starts from a set-up of its own.
        QString why;
        QVERIFY2(shop.setUp(&why), qPrintable(why));
    }
    void cleanup()
    {
        // A test that fails early can leave a devtest callback armed, and its references then
        // point to locals that no longer exist. Pending ones are dropped before the rest is taken
        // down.
        devtest::cancelPending();
        shop.tearDown();
    }

    // Every demo product opens in the editor and saves as it stands: its
    // code, commission and variants' stock stay as they were.
    void demoProductsSave_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("variants, no commission") << "1001";
        QTest::newRow("variants, commission of the sale") << "1002";
        QTest::newRow("one stock row") << "1003";
        QTest::newRow("serials, commission per piece") << "1004";
    }
    void demoProductsSave()
    {
        QFETCH(QString, code);
        // Reads the products of shop 1, not just the edited one, so a save that touches a
        // neighbour's code or commission shows as well.
        const QString product = QStringLiteral(
            "SELECT ProductID, ProductName, Tcfs, Tcbl, TM FROM T_Product WHERE RegID = '1' ORDER BY IID");
        // Spans the shops, with no condition on RegID. A null and an empty Ys or Size read the
        // same here, so a save that turns one into the other passes, while a changed amount, batch
        // or barcode does not.
        const QString stock = QStringLiteral("SELECT Ck, PID, COALESCE(Ys, ''), COALESCE(Size, ''), "
                                             "Ph, TM, Amount FROM T_Store ORDER BY RegID, IID");
        // Taken before the client starts, so the compares at the end cover the login as well as
        // the edit.
        const QString before = rows(shop.demo->owner, product), stockBefore = rows(shop.demo->owner, stock);
        delivo app;
        w_product* list = productList(app);
        QVERIFY(list);
        const int row = rowOf(list, code);
        QVERIFY(row > 0);
        list->dw_list->setRow(row);
        bool shown = false;
        // Armed before the menu click, which returns when the editor has closed. If no editor is
        // found, shown stays false and the check after the click fails.
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_product_edit>("w_product_edit");
            if (!e)
                return;
            // Read before 确定, because the window may be gone after it.
            shown = e->dw_edit->getItemString(1, QStringLiteral("productid")) == code;
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            // An editor that is still open after 确定 would hold the menu click. Closing it lets the
            // test go on to the compare of the messages, which then shows what was said.
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_修改"));
        QApplication::processEvents();
        QVERIFY(shown);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        // Compared as lists of rows, so a failure names the first row that differs instead of
        // printing two long texts.
        QCOMPARE(rows(shop.demo->owner, product).split(u'\n'), before.split(u'\n'));
        QCOMPARE(rows(shop.demo->owner, stock).split(u'\n'), stockBefore.split(u'\n'));
    }

    // The month's salary sheet of shop 1 pays the demo's seller the
    // commission of her sales: the shoes' 5 % and the earphones' 10.
    void salarySheetPaysCommission()
    {
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY(frame);
        pos::w_bill_pos* w = till(frame);
        // The salary sheet is reached from the till's own menu and not from the desk, so the till
        // has to be open and have its menu.
        QVERIFY(w && w->menu);
        w->menu->click(QStringLiteral("m_员工工资管理"));
        QApplication::processEvents();
        auto* salary = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(salary);
        QCOMPARE(salary->year(), 2026);
        QCOMPARE(salary->month(), 3);
        QStringList paid;
        for (int r = 1; r <= salary->dw_main->rowCount(); ++r)
            paid << salary->dw_main->getItemString(r, QStringLiteral("salesmanname")).trimmed() + u' '
                    + salary->dw_main->getItemDecimal(r, QStringLiteral("commission")).round(2).toString();
        // 19.95 is the earphones' 10 plus 9.95, which is 5 % of 199. The list is compared whole,
        // so the order of the sellers counts, and the seller with 0.00 must still have a row.
        QCOMPARE(paid, (QStringList{"陈小燕 19.95", "周立新 0.00"}));
    }

    // A new product with its barcode and the quantity typed under 当前库存
    // (with 新增 beside the stock lines or straight to 确定) is stocked in
    // the shop's sales floor by a stocktaking of its own, and the desk's
    // till sells it at once, its stock checked too.
    void newProductSellsAtTheTill_data()
    {
        QTest::addColumn<bool>("add");
        // Kept as text because it is used in three ways: typed into the editor, joined to the
        // expected rows, and parsed to a Decimal for the till's stock and the rest after the sale.
        QTest::addColumn<QString>("typed");
        QTest::newRow("新增, then 确定") << true << "5";
        QTest::newRow("确定 alone") << false << "7";
    }
    void newProductSellsAtTheTill()
    {
        QFETCH(bool, add);
        QFETCH(QString, typed);
        delivo app;
        w_product* list = productList(app);
        QVERIFY(list);
        QString proposed;
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_product_edit>("w_product_edit");
            if (!e)
                return;
            // The demo's products run from 1001 to 1004, so the number proposed is 1005. The later
            // queries look for that code, which is why it is compared before them.
            proposed = e->dw_edit->getItemString(1, QStringLiteral("productid"));
            e->dw_edit->setItem(1, "productname", QStringLiteral("帆布包"));
            e->dw_edit->setItem(1, "gg", QStringLiteral("大号"));
            e->dw_edit->setItem(1, "unit", QStringLiteral("个"));
            e->dw_edit->setItem(1, "typecode", QStringLiteral("04"));
            e->dw_edit->setItem(1, "producttype", QStringLiteral("服饰鞋包"));
            e->dw_edit->setItem(1, "inprice", rt::Value(rt::Decimal(20)));
            e->dw_edit->setItem(1, "price", rt::Value(rt::Decimal(45)));
            e->sle_tm->setFocus();
            QTest::keyClicks(e->sle_tm, QStringLiteral("2000001000052"));
            e->sle_amount->setFocus();
            QTest::keyClicks(e->sle_amount, typed);
            // Without this click the quantity is still just text in its field when 确定 comes, and
            // the save has to take it from there. With it, the quantity must not be counted a
            // second time by 确定.
            if (add)
                QTest::mouseClick(e->st_add, Qt::LeftButton);
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_新增"));
        QApplication::processEvents();
        QCOMPARE(proposed, QStringLiteral("1005"));
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        rt::Transaction& db = shop.demo->owner;
        // The result holds the rows of this product in any shop or store, so a second stock row
        // fails the compare, as does a doubled quantity. The 大号 given as gg is not expected under
        // Size: Ys, Size and Ph come out empty, which gives the four bars after the name.
        QCOMPARE(rows(db,
                      "SELECT RegID, Ck, PName, COALESCE(Ys, ''), COALESCE(Size, ''), Ph, TM, InPrice, Price, "
                      "Amount FROM T_Store WHERE PID = '1005'"),
                 QStringLiteral("1|一店门市|帆布包||||2000001000052|20|45|") + typed);
        // Dated, as every stock row the till makes is.
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_Store WHERE PID = '1005' AND NDate IS NOT NULL"), QStringLiteral("1"));
        // The stocktaking books the typed quantity as a difference. For 5 typed, the account has
        // 0, the count 5 and the difference 5, and the header's BillNum is 5 too. The two remarks
        // differ on purpose of the compare: the header says 编辑产品信息, the line 新增产品信息.
        QCOMPARE(rows(db,
                      "SELECT h.RegID, h.Ck, h.Rem, h.BillNum, d.Ck, d.AccAmount, d.PdAmount, d.Amount, d.Rem "
                      "FROM T_BillPd h JOIN T_BillPdDetail d ON d.RegID = h.RegID AND d.BillNO = h.BillNO "
                      "WHERE d.ProductID = '1005'"),
                 QStringLiteral("1|一店门市|编辑产品信息|%1|一店门市|0|%1|%1|新增产品信息").arg(typed));

        // The till the desk opens next: the product is known, its stock is the sales floor's.
        w_frame* frame = clienttest::openWindow<w_frame>("w_frame");
        // productList() kept the frame to itself. Taking the open one stays in the same login, so
        // the till meets the product without a restart of the client.
        QVERIFY(frame);
        pos::w_bill_pos* w = till(frame);
        QVERIFY(w);
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("一店门市"));
        // An unknown code would open the product query instead.
        QString asked;
        // Closes whatever modal window the scan opens, so the scan can return, and keeps its class
        // name. A failed compare with the empty text then tells which window came up.
        clienttest::whenModal([&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                asked = QString::fromLatin1(m->metaObject()->className());
                m->close();
            }
        });
        scan(w, QStringLiteral("2000001000052"));
        QCOMPARE(asked, QString());
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productid")), QStringLiteral("1005"));
        // The stock on the line is the one before the sale, so it equals the typed quantity
        // although one piece is already on the bill.
        QCOMPARE(w->dw_det->getItemDecimal(1, QStringLiteral("kc")), *rt::Decimal::parse(typed));
        QCOMPARE(w->dw_det->getItemDecimal(1, QStringLiteral("price")), rt::Decimal(45));

        // With the stock checked (option 47 否) the checkout finds the
        // editor's stock row, stored without colour and size, and sells.
        QVERIFY(db.execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'") >= 0
                && db.execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'") >= 0 && db.commit() == 0);
        // A seller already chosen is kept; otherwise the list's second entry is taken before the
        // checkout.
        if (w->ddlb_ywy->text().trimmed().isEmpty())
            QVERIFY(w->ddlb_ywy->selectItem(2) > 0);
        QString key;
        // F5 at the till opens the payment window, and a second F5, sent to whichever widget has
        // the focus there, completes the sale. The key is read while the window is still open. A
        // failed check in here leaves just the callback, so the key stays empty and is checked
        // again after the click.
        tarvo::test::inModal([&](QWidget* m) {
            auto* pay = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(pay);
            key = pay->saveKey();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        });
        w->sle_tm->setFocus();
        QTest::keyClick(w->sle_tm, Qt::Key_F5);
        QApplication::processEvents();
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QVERIFY(!key.isEmpty());
        // The save key picks out this one sale among the shop's other bills. A null would read as
        // the word null here, so the two empty fields at the end prove that Ys and Size were
        // stored as empty text, which the reading of the stock row above does not tell apart.
        QCOMPARE(
            rows(db,
                 "SELECT d.ProductID, d.Amount, COALESCE(d.Ys, 'null'), COALESCE(d.Size, 'null') FROM T_BillDetail d "
                 "JOIN T_Bill b ON b.BillNO = d.BillNO AND b.RegID = d.RegID WHERE b.RegID = '1' AND b.SaveKey = ?",
                 {key}),
            QStringLiteral("1005|1||"));
        // One piece was sold, so 5 leaves 4 and 7 leaves 6. Summing over the product's rows also
        // counts a sale booked as a row of its own, and normalized() drops trailing zeros before
        // the compare as text.
        QCOMPARE(rows(db, "SELECT SUM(Amount) FROM T_Store WHERE RegID = '1' AND PID = '1005'"),
                 (*rt::Decimal::parse(typed) - rt::Decimal(1)).normalized().toString());
        QCOMPARE(w->dw_det->rowCount(), 0);
    }

    // A member made in 客户资料 holds what the editor showed: no points and
    // an empty card, never an unknown balance.
    void newMemberHoldsWhatTheEditorShows()
    {
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY(frame);
        QVERIFY(ChainClient::clickDesk(frame, QStringLiteral("基础资料"), QStringLiteral("w_cust")));
        auto* list = clienttest::openWindow<w_cust>("w_cust");
        QVERIFY(list);
        QString code, shown;
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_cust_edit>("w_cust_edit");
            if (!e)
                return;
            code = e->sle_code->text();
            // Both fields are read before the save, points first and card balance second, so the
            // 0|0 expected below is what the editor proposed.
            shown = e->sle_jf->text() + u'|' + e->sle_ye->text();
            e->sle_name->setText(QStringLiteral("新会员"));
            e->sle_pym->setText(QStringLiteral("XHY"));
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_新增"));
        QApplication::processEvents();
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        // An empty code means the editor was never reached, and the query below would then have no
        // member to look for.
        QVERIFY(!code.isEmpty());
        QCOMPARE(shown, QStringLiteral("0|0"));
        // In SQL a null is not equal to 0, so a null balance falls to the ELSE branch and reads
        // "not zero". The CASE also makes the compare independent of how many decimals the column
        // shows.
        QCOMPARE(rows(shop.demo->owner,
                      "SELECT RegID, CustName, CASE WHEN Jf = 0 THEN 'zero' ELSE 'not zero' END, "
                      "CASE WHEN CardMoney = 0 THEN 'zero' ELSE 'not zero' END FROM T_Customer WHERE CustID = ?",
                      {code}),
                 QStringLiteral("1|新会员|zero|zero"));
    }

    // A stored member opened with 修改 shows the balance its top-ups left on
    // the card, and saving it untouched changes no balance.
    void storedMemberShowsItsCardBalance_data()
    {
        QTest::addColumn<QString>("balance"); // "": as the demo's top-up left it
        QTest::newRow("opening top-up") << "";
        QTest::newRow("a balance with cents") << "300.45";
    }
    void storedMemberShowsItsCardBalance()
    {
        QFETCH(QString, balance);
        const QString code = QStringLiteral("V0003");
        rt::Transaction& db = shop.demo->owner;
        // Changes CardMoney alone and leaves Ye as it was, so in the row with cents an editor that
        // showed the other column would be noticed.
        if (!balance.isEmpty())
            QVERIFY(db.execute("UPDATE T_Customer SET CardMoney = ? WHERE RegID = '1' AND CustID = ?",
                               {rt::Value(*rt::Decimal::parse(balance)), rt::Value(code)})
                        == 0
                    && db.commit() == 0);
        const QString balances =
            QStringLiteral("SELECT Ye, CardMoney, Jf FROM T_Customer WHERE RegID = '1' AND CustID = ?");
        const QString before = rows(db, balances, {code});
        // The editor's sle_ye is held against CardMoney, not against the column Ye. The wider
        // query above serves the check that the save left the three balances alone.
        const QString stored = rows(db, "SELECT CardMoney FROM T_Customer WHERE RegID = '1' AND CustID = ?", {code});
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY(frame);
        QVERIFY(ChainClient::clickDesk(frame, QStringLiteral("基础资料"), QStringLiteral("w_cust")));
        auto* list = clienttest::openWindow<w_cust>("w_cust");
        QVERIFY(list);
        int row = 0;
        // Ends at the first match, since a row other than 0 stops the loop; 0 after it means that
        // the list does not show the member.
        for (int r = 1; r <= list->dw_list->rowCount() && !row; ++r)
            if (list->dw_list->getItemString(r, QStringLiteral("custid")).trimmed() == code)
                row = r;
        QVERIFY(row > 0);
        list->dw_list->setRow(row);
        QString shown, name;
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_cust_edit>("w_cust_edit");
            if (!e)
                return;
            name = e->sle_code->text();
            shown = e->sle_ye->text();
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_修改"));
        QApplication::processEvents();
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QCOMPARE(name, code);
        const std::optional<rt::Decimal> value = rt::Decimal::parse(shown);
        // An empty or unreadable field gives no Decimal, and the value may not be used then. The
        // quotes in the message make an empty text visible.
        QVERIFY2(value, qPrintable(u'"' + shown + u'"'));
        // Both sides are normalized, so 300.45 and 300.4500 count as the same balance.
        QCOMPARE(value->normalized().toString(), rt::Decimal::parse(stored)->normalized().toString());
        QCOMPARE(rows(db, balances, {code}), before);
    }

    // A member's level that the editor's list does not offer is shown, and
    // 确定 untouched keeps it.
    void storedLevelOutsideTheListIsKept()
    {
        const QString code = QStringLiteral("V0003");
        rt::Transaction& db = shop.demo->owner;
        const QString level = QStringLiteral("SELECT CustLevel FROM T_Customer WHERE RegID = '1' AND CustID = ?");
        // Holds the demo to what the test rests on. If the member had another level from the
        // start, the test would fail here and not at the editor.
        QCOMPARE(rows(db, level, {code}), QStringLiteral("金卡会员"));
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY(frame);
        QVERIFY(ChainClient::clickDesk(frame, QStringLiteral("基础资料"), QStringLiteral("w_cust")));
        auto* list = clienttest::openWindow<w_cust>("w_cust");
        QVERIFY(list);
        int row = 0;
        for (int r = 1; r <= list->dw_list->rowCount() && !row; ++r)
            if (list->dw_list->getItemString(r, QStringLiteral("custid")).trimmed() == code)
                row = r;
        QVERIFY(row > 0);
        list->dw_list->setRow(row);
        QString shown;
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_cust_edit>("w_cust_edit");
            if (!e)
                return;
            shown = e->ddlb_level->text();
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_修改"));
        QApplication::processEvents();
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        // The two compares catch different faults: a level the editor left blank shows here, one
        // it displayed but replaced while saving shows in the stored row.
        QCOMPARE(shown, QStringLiteral("金卡会员"));
        QCOMPARE(rows(db, level, {code}), QStringLiteral("金卡会员"));
    }

    // A new cashier's till and the repair intake start on the shop's sales
    // floor, where its goods are.
    void tillAndIntakeStartOnTheSalesFloor()
    {
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY(frame);
        pos::w_bill_pos* w = till(frame);
        QVERIFY(w);
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("一店门市"));
        // The order counts as well: the sales floor stands before the backroom in the list.
        QCOMPARE(postest::shownItems(w->ddlb_ck), (QStringList{"一店门市", "一店仓库"}));
        // No store is chosen before the scan, so the line it adds comes from the store the till
        // opened on.
        scan(w, QStringLiteral("2000001000038"));
        QCOMPARE(w->dw_det->rowCount(), 1);
        rt::close(w);

        QVERIFY(ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        QString store;
        // Takes the store the intake proposes and closes the window without saving, so no repair
        // is stored.
        clienttest::whenModal([&] {
            auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>("w_bill_wx_reg");
            if (!reg)
                return;
            store = reg->ddlb_ck->text();
            rt::close(reg);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QApplication::processEvents();
        QCOMPARE(store, QStringLiteral("一店门市"));
    }

    // A scan of a product the chosen store holds no stock row of says so,
    // naming the store, and adds no line, a product's barcode or a size's:
    // a line there would stand at no price and no stock, to be charged at
    // 0 or refused at the checkout for a shortage the sales floor has not.
    void scanInAStoreWithoutTheGoods_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("said");
        const QStringList none{"仓库【一店仓库】中没有该商品的库存！"};
        const QString salesFloor = QStringLiteral("一店门市"), backroom = QStringLiteral("一店仓库");
        QTest::newRow("product's barcode, no stock row") << backroom << "2000001000038" << 0 << none;
        QTest::newRow("size's barcode, no stock row") << backroom << "2000002010029" << 0 << none;
        // The same two barcodes as in the rows above, scanned where the goods are. They show that
        // the codes are known, so the refusal comes from the chosen store and not from the code.
        QTest::newRow("product's barcode, stocked") << salesFloor << "2000001000038" << 1 << QStringList();
        QTest::newRow("size's barcode, stocked") << salesFloor << "2000002010029" << 1 << QStringList();
    }
    void scanInAStoreWithoutTheGoods()
    {
        QFETCH(QString, store);
        QFETCH(QString, code);
        QFETCH(int, lines);
        QFETCH(QStringList, said);
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY(frame);
        pos::w_bill_pos* w = till(frame);
        QVERIFY(w);
        QVERIFY(w->ddlb_ck->selectItem(store) > 0);
        // Called by hand after the entry is selected, so that the till takes up the store as it
        // would after a user's choice.
        w->ddlb_ck->onSelectionChanged(w->ddlb_ck->selectedIndex());
        scan(w, code);
        QCOMPARE(w->dw_det->rowCount(), lines);
        QCOMPARE(shop.dialogs->messages().texts(), said);
        // The field must be empty after a refused scan as well as after an accepted one, or the
        // next code would be joined to the old one.
        QCOMPARE(w->sle_tm->text(), QString());
    }

    // 商品资料's 条码打印 lists a product's variants, one a row, and their
    // labels carry the variants' own barcodes.
    void labelsOfVariants()
    {
        delivo app;
        w_product* list = productList(app);
        QVERIFY(list);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("labels.pdf"));
        QString opened;
        QStringList listed;
        bool previewed = false;
        // Waits for the global class, which shares its name with the one in pos, so the callback
        // also runs if the menu opens the plain window. That one is closed at once, and the
        // compare of the class name after the click reports it.
        devtest::whenModal<::w_barcode_print>([&](::w_barcode_print* m) {
            // Runs what is still queued from the window's opening before its list is read.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            opened = QString::fromLatin1(m->metaObject()->className());
            auto* w = qobject_cast<pos::w_barcode_print*>(m);
            if (!w) {
                rt::close(m);
                return;
            }
            for (int r = 1; r <= w->dw_product->rowCount(); ++r) {
                const QString pid = w->dw_product->getItemString(r, QStringLiteral("productid"));
                if (pid == u"1002")
                    listed << w->dw_product->getItemString(r, QStringLiteral("tm"));
                // One label for each row of 1002 and none for other products, so the sheet should
                // carry each variant's barcode exactly once.
                w->dw_product->setItem(r, QStringLiteral("amount"), rt::Value(pid == u"1002" ? 1 : 0));
            }
            // Sends the printing to the PDF until the callback ends, so it has to be in place
            // before 打印 is triggered. The callbacks for the template picker and the preview are
            // armed ahead of it too, as both windows open during that one call.
            rt::PrintFileScope toFile(pdf);
            // The built-in sheet: the template picker cancelled.
            devtest::whenModal<w_bill_style>([](w_bill_style* p) { p->cb_cancel->triggerClicked(); });
            devtest::whenModal<w_printview>([&previewed](w_printview* v) {
                previewed = true;
                v->ue_print();
            });
            w->cb_print->triggerClicked();
            rt::close(w);
        });
        list->menu->click(QStringLiteral("m_条码打印"));
        QApplication::processEvents();
        QCOMPARE(opened, QStringLiteral("pos::w_barcode_print"));
        QVERIFY(previewed);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QStringList variants =
            rows(shop.demo->owner, "SELECT TM FROM T_Product_Size WHERE RegID = '1' AND ProductID = '1002' ORDER BY TM")
                .split(u'\n');
        // Brought into the order of the query, since the window may list the variants differently.
        // Repeated codes are kept by the sort, so a variant listed twice fails the compare.
        listed.sort();
        QCOMPARE(listed, variants);
        // The window's list has been checked by now. Just the reading of the printed labels
        // depends on the two tools.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("zbarimg or poppler-utils are not installed");
        QStringList read = tarvo::test::scanPdfPages(pdf);
        // The reader puts the kind of barcode before a colon, so EAN-13:2000002010029 becomes
        // 2000002010029.
        for (QString& code : read)
            code = code.section(u':', 1);
        read.sort();
        QCOMPARE(read, variants);
    }

    // The desk of a chain's database offers the chain's till to a shop only,
    // and the first edition's till to neither shop nor office.
    void deskOffersTheChainsTill_data()
    {
        QTest::addColumn<QString>("client"); // the shop, "" the office
        QTest::addColumn<QStringList>("shops");
        QTest::newRow("shop") << "1" << QStringList{"w_bill_pos", "w_bill_wx_list", "w_bill_wx_edit"};
        QTest::newRow("office") << "" << QStringList();
    }
    void deskOffersTheChainsTill()
    {
        QFETCH(QString, client);
        QFETCH(QStringList, shops);
        // Written after the set-up and before the start, so that the client logs in as the shop or
        // the office the row names.
        QVERIFY(shop.demo->folder.writeFile("System.ini", shop.ini(client).toUtf8()));
        delivo app;
        w_frame* frame = shop.start(app);
        QVERIFY2(frame, qPrintable(shop.dialogs->messages().texts().join(u'\n')));
        // The office's empty text converts to 0, so 0 is the number expected for it, and 1 for the
        // shop.
        QCOMPARE(gv_regid, client.toInt());
        const QStringList sales = ChainClient::deskWindows(frame, QStringLiteral("销售管理"));
        // Proves that the group was filled. Without it, an empty desk would pass the check that
        // w_pos is not offered.
        QVERIFY2(sales.contains(QStringLiteral("w_bill_list")), qPrintable(sales.join(u',')));
        QVERIFY2(!sales.contains(QStringLiteral("w_pos")), qPrintable(sales.join(u',')));
        // Compared whole and in order: a further window fails the shop's row, and a single one
        // fails the office's.
        QCOMPARE(ChainClient::deskWindows(frame, QStringLiteral("门店管理")), shops);
    }
};

QTEST_MAIN(TestChainFirstDay)
#include "test_chain_first_day.moc"
