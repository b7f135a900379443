/*
 * Drives the product list window the way a user would, through its tree, key field, events, menu
 * and mouse, and then checks the list, the message boxes and the database tables. A test starts
 * from its own Installation, usually seeded with the same small set of rows, and opens the window
 * on it. Dialogs are modal, so the answers or the code that handles them must be in place before
 * the action that raises them. State outside the database, such as the session and the current
 * window, is reset after each test so that the next one starts afresh.
 */
#include "business/masterdata/w_product.h"
#include "business/masterdata/w_product_edit.h"
#include "business/menus/m_product.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "client/globals.h"
#include "frame/w_prodtype_edit.h"
#include "runtime/app/message.h"
#include "runtime/core/units.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/treeview.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/scripted_dialogs.h"

using clienttest::Installation;

namespace {

// The rows are chosen so that each product stands for one case: P1 holds 5 in stock, P2 has no
// stock but stands in a document, P3 has a stock row of 0, X1 has no category and no stock row,
// and P10 carries a quote in its name. Category codes grow by two digits per level, and the IID is
// 0001 followed by the code, so 0101 lies below 01. Several tests count on these five products and
// five categories.
const char* kData =
    "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
    "('000101', '0001', '商品类别', '01', '饮料'), ('00010101', '0001', '商品类别', '0101', '水'), "
    "('00010102', '0001', '商品类别', '0102', '果汁'), ('000102', '0001', '商品类别', '02', '日用'), "
    "('000103', '0001', '商品类别', '03', '空类');"
    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, TypeCode) VALUES "
    "(1, 'P1', '矿泉水', 'kqs', '550ML', '0101'), (2, 'P2', '橙汁', 'CZ', '1L', '0102'), "
    "(3, 'P3', '纸巾', 'zj', '10抽', '02'), (4, 'X1', '水杯', 'sb', NULL, ''), (5, 'P10', 'O''Neil', 'on', NULL, '02');"
    "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '总仓', 'P1', '', 5), (2, '总仓', 'P3', '', 0);"
    "INSERT INTO T_BillDetail (IID, BillNO, ProductID) VALUES (1, 'N1', 'P2')";

// Rows are numbered from 1, and the result keeps the list's order, so comparing it checks the
// sorting as well as the filter.
QString ids(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "productid");
    return out.join(',');
}

// Tries the handles 1 to 200 and returns the first whose data equals the code, or 0 when none
// does. An item must already exist in the tree to be found, which is why callers expand the
// parents of deeper categories first. An empty code stands for the top item, and the level test
// keeps another item with empty data from being taken for it.
long itemOf(rt::TreeView* tv, const QString& code)
{
    for (long h = 1; h <= 200; ++h) {
        rt::TreeViewItem item;
        if (tv->getItem(h, item) == 1 && item.data.toString() == code && (code.isEmpty() ? item.level == 1 : true))
            return h;
    }
    return 0;
}

// Answers the category dialog with a name ("" cancels).
void answerCategory(const QString& name, QString* parm)
{
    // The handler runs later, while the dialog is up, so the name is copied into it, but parm is a
    // bare pointer and its string must live until then. What the dialog showed on opening is
    // written to parm as "code,name" before anything is typed. If the dialog isn't found, parm
    // keeps its old value and the caller's comparison can tell.
    clienttest::whenModal([name, parm] {
        auto* d = clienttest::openWindow<w_prodtype_edit>("w_prodtype_edit");
        if (!d)
            return;
        *parm = d->st_code->text() + "," + d->sle_name->text();
        if (name.isEmpty()) {
            d->cb_cancel->triggerClicked();
            return;
        }
        d->sle_name->setText(name);
        d->cb_ok->triggerClicked();
    });
}

} // namespace

// Qt Test runs each private slot as a test and pairs filter and deletes with the _data slot of the
// same name, once per row. The tests share no members, so they can run singly or in another order.
class TestWProduct : public QObject {
    Q_OBJECT

    w_product* openList()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_product"));
        return ref.as<w_product>();
    }

private Q_SLOTS:
    // Runs once before the tests; when it fails, Qt Test skips them all.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup()
    {
        // Runs after each test, also after a failed one, so a window or user name left in the
        // globals doesn't reach the next test.
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    void filter_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        // With no category and no key, X1 is listed too, although its category is empty.
        QTest::newRow("all") << ""
                             << ""
                             << "P1,P2,P3,X1,P10";
        // The products carry 0101 and 0102, not 01 itself, so the choice has to match by the
        // beginning of the code.
        QTest::newRow("a category and those below") << "01"
                                                    << ""
                                                    << "P1,P2";
        QTest::newRow("code begins with the key") << ""
                                                  << "P1"
                                                  << "P1,P10";
        QTest::newRow("pinyin in capitals") << ""
                                            << "KQS"
                                            << "P1";
        QTest::newRow("dimensions in small letters") << ""
                                                     << "550ml"
                                                     << "P1";
        // 水 ends the name 矿泉水 and begins 水杯, so both positions are covered.
        QTest::newRow("name anywhere") << ""
                                       << "水"
                                       << "P1,X1";
        QTest::newRow("category and key together") << "01"
                                                   << "水"
                                                   << "P1";
        QTest::newRow("a quote is text") << ""
                                         << "O'Neil"
                                         << "P10";
        // P3 and P10 are both in category 02; the key picks P3, and only if its blanks are
        // dropped.
        QTest::newRow("blanks around the key") << "02"
                                               << "  zj "
                                               << "P3";
    }
    void filter()
    {
        QFETCH(QString, category);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        w_product* w = openList();
        QVERIFY(w);
        // The category is chosen before the key is sent, so the final list has to satisfy both.
        // Without a category the tree keeps the selection it opened with.
        if (!category.isEmpty()) {
            w->tv_1->expandItem(itemOf(w->tv_1, "01"));
            w->tv_1->selectItem(itemOf(w->tv_1, category));
        }
        w->sle_name->setText(key);
        // 13 is the Enter key; the text is set first because the search reads it when the key
        // arrives.
        w->sle_name->onKey(13, 0);
        QCOMPARE(ids(w->dw_list), shown);
        // A filled list must have its first row current, and an empty one reports row 0.
        QCOMPARE(w->dw_list->getRow(), shown.isEmpty() ? 0 : 1);
    }

    void attributesCaptionTheSpareColumns()
    {
        Installation db;
        QVERIFY(db.ok);
        w_product* w = openList();
        QVERIFY(w);
        // describe may put the caption in quotes, so they are removed before comparing.
        QCOMPARE(w->dw_list->describe("rem1_t.text").remove('"'), QStringLiteral("属性一"));
        rt::close(w);
        // The window is closed and opened again to pick up the new name. The blanks around it must
        // not reach the caption, and rem6 keeps its own caption since only the first attribute's
        // row is changed.
        QVERIFY(db.exec("UPDATE T_Sys_Dict SET Name = '  产地 ' WHERE IID = '00090001'"));
        w = openList();
        QCOMPARE(w->dw_list->describe("rem1_t.text").remove('"'), QStringLiteral("产地"));
        QCOMPARE(w->dw_list->describe("rem6_t.text").remove('"'), QStringLiteral("属性六"));
        QCOMPARE(w->title(), QStringLiteral("商品管理"));
    }

    void deletes_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("stock"); // T_Store's rows afterwards, then the kept balances' count
        // One kept balance belongs to P3 and one to P1, so deleting P3 must bring the count from 2
        // to 1 and leave P1's alone.
        const QString kept =
            "INSERT INTO T_StoreKept (PID, Ck, Ph, KeptDate, Amount) VALUES "
            "('P3', '总仓', '', '2026-11-01 00:00:00', 0), ('P1', '总仓', '', '2026-11-01 00:00:00', 5)";
        QTest::newRow("with stock: refused")
            << "P1" << kept << "该商品还有库存，不允许删除！" << false << "P1|5 P3|0 / 2";
        // A balance of -2 must refuse the deletion just as 5 does: the test is for stock other
        // than 0, not for stock above 0.
        QTest::newRow("owing stock: refused") << "P1"
                                              << "UPDATE T_Store SET Amount = -2 WHERE PID = 'P1'"
                                              << "该商品还有库存，不允许删除！" << false << "P1|-2 P3|0 / 0";
        QTest::newRow("in a document: refused") << "P2"
                                                << ""
                                                << "该商品已有单据记录，不允许删除！" << false << "P1|5 P3|0 / 0";
        QTest::newRow("stock 0: deleted with its stock row and kept balances")
            << "P3" << kept << "" << true << "P1|5 / 1";
        QTest::newRow("never used: deleted") << "X1"
                                             << ""
                                             << "" << true << "P1|5 P3|0 / 0";
    }
    void deletes()
    {
        QFETCH(QString, product);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, gone);
        QFETCH(QString, stock);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        if (!setup.isEmpty())
            QVERIFY(mdtest::run(db, setup));
        tarvo::test::ScriptedDialogs dialogs;
        w_product* w = openList();
        // The row is looked up by its code, so the test doesn't depend on where the product stands
        // in the list.
        const int row = w->dw_list->find("productid = '" + product + "'", 1, w->dw_list->rowCount());
        w->dw_list->setRow(row);
        // Answer 1 confirms the question. It is queued before the event because ue_Del doesn't
        // return until its boxes are answered.
        dialogs.messages().answer(1);
        w->triggerEvent("ue_Del");
        // The question comes first even where the deletion is then refused, so a refusal shows two
        // texts and a deletion one.
        QStringList expected{"您确定要删除当前记录吗？"};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(dialogs.messages().texts(), expected);
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Product WHERE ProductID = ?", {rt::Value(product)}).toLong(),
                 gone ? 0 : 1);
        // Builds the form used in the stock column, for example "P1|5 P3|0 / 2": the stock rows by
        // product, then the number of kept balances.
        QCOMPARE(mdtest::rows("SELECT PID, Amount FROM T_Store ORDER BY PID") + " / "
                     + mdtest::rows("SELECT COUNT(*) FROM T_StoreKept"),
                 stock);
        QCOMPARE(w->dw_list->rowCount(), gone ? 4 : 5);
        // No answers No.
        dialogs.messages().answer(2);
        w->triggerEvent("ue_Del");
        QCOMPARE(w->dw_list->rowCount(), gone ? 4 : 5);
    }

    // A product that held nothing, deleted, leaves no stock row behind: the
    // code made again in the editor has the one row its stock was typed
    // into, and a sale counts from it.
    void deletedCodeMadeAgainAndSold()
    {
        Installation db;
        QVERIFY(db.ok);
        gs_username = QStringLiteral("张三");
        // The product starts with a stock row of 0 and a kept balance of 0. Either one left behind
        // by the deletion would show in the counts below.
        QVERIFY(mdtest::run(db,
                            "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47';"
                            "INSERT INTO T_Product (IID, ProductID, ProductName, GG, Unit, TypeCode) VALUES "
                            "(1, '00021', '茶杯', '大', '个', '02');"
                            "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '产品库', '00021', '', 0);"
                            "INSERT INTO T_StoreKept (PID, Ck, Ph, KeptDate, Amount) VALUES "
                            "('00021', '产品库', '', '2026-11-01 00:00:00', 0)"));
        tarvo::test::ScriptedDialogs dialogs;
        w_product* w = openList();
        QVERIFY(w);
        w->dw_list->setRow(1);
        dialogs.messages().answer(1);
        w->triggerEvent("ue_Del");
        QCOMPARE(dialogs.messages().texts(), QStringList{"您确定要删除当前记录吗？"});
        QCOMPARE(mdtest::rows("SELECT COUNT(*) FROM T_Store") + "/" + mdtest::rows("SELECT COUNT(*) FROM T_StoreKept"),
                 QStringLiteral("0/0"));

        QString code;
        // The editor is modal, so the lambda fills it in while runModal waits. The code is the one
        // just deleted.
        mdtest::runModal<w_product_edit>("w_product_edit", rt::Value(QString()), [&](w_product_edit* e) {
            e->dw_edit->setItem(1, "productid", QStringLiteral("00021"));
            e->dw_edit->setItem(1, "productname", QStringLiteral("茶杯"));
            e->dw_edit->setItem(1, "gg", QStringLiteral("大"));
            e->dw_edit->setItem(1, "unit", QStringLiteral("个"));
            e->dw_edit->setItem(1, "producttype", QStringLiteral("日用"));
            e->dw_edit->setItem(1, "typecode", QStringLiteral("02"));
            e->dw_edit->setItem(1, "price", rt::Value(rt::Decimal(12)));
            e->sle_amount->setText(QStringLiteral("5"));
            e->cb_ok->triggerClicked();
            // The editor closes itself when it accepts the entry. If it is still open, code stays
            // empty and the comparison after the dialog fails.
            code = e->isLive() ? QString() : QStringLiteral("00021");
        });
        // Still the one question from the deletion, so the editor raised no message of its own.
        QCOMPARE(dialogs.messages().texts().size(), 1);
        QCOMPARE(code, QStringLiteral("00021"));
        QCOMPARE(mdtest::rows("SELECT PID, Amount FROM T_Store"), QStringLiteral("00021|5"));

        // Two sold at the till: the one row holds three.
        namespace till = bizcore::till;
        rt::DataStore lines;
        lines.setDataObject(QStringLiteral("dw_pos_det"));
        const int r = lines.insertRow(0);
        lines.setItem(r, "productid", code);
        lines.setItem(r, "productname", QStringLiteral("茶杯"));
        lines.setItem(r, "amount", rt::Decimal(2));
        lines.setItem(r, "price", rt::Decimal(12));
        lines.setItem(r, "storeprice", rt::Decimal(12));
        // The row is worked out after its amount and prices are set. Two at 12 make 24, the figure
        // used for the payment and the sale below.
        bizcore::TillLine::applyRow(lines, r);
        till::PaymentFields f;
        f.zje = f.xj = QStringLiteral("24.00");
        f.tax = f.taxRate = QStringLiteral("0");
        f.zl = QStringLiteral("0.00");
        const QDateTime now(QDate(2026, 12, 6), QTime(9, 0));
        const till::Payment pay = till::checkPayment(f, rt::Decimal(0), 1, now.date());
        QVERIFY(pay.ok);
        till::Sale sale;
        sale.ck = QStringLiteral("产品库");
        sale.yyy = QStringLiteral("张三");
        sale.zje = rt::Decimal(24);
        const till::SaveResult sold = till::saveSale(sale, lines, pay, now);
        QVERIFY2(sold.ok, qPrintable(sold.message));
        // The editor stored 5 and the sale takes 2, leaving 3. A second stock row for the code
        // would appear in this text as well, so the comparison also proves there is one row.
        QCOMPARE(mdtest::rows("SELECT PID, Amount FROM T_Store"), QStringLiteral("00021|3"));
    }

    void deleteAllWhileReferenced()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        tarvo::test::ScriptedDialogs dialogs;
        w_product* w = openList();
        // Two things stand in the way here: P1's stock of 5 and the document that names P2. All
        // five products must remain, including those that could be deleted alone.
        w->triggerEvent("ue_DelAll");
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Product").toLong(), 5);
        // Owed stock is stock too.
        QVERIFY(mdtest::run(db, "UPDATE T_Store SET Amount = -1 WHERE PID = 'P1'; DELETE FROM T_BillDetail"));
        w->triggerEvent("ue_DelAll");
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Product").toLong(), 5);
        // Stock rows that hold nothing go with their products; another
        // code's row stays.
        QVERIFY(mdtest::run(db,
                            "UPDATE T_Store SET Amount = 0; "
                            "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (9, '总仓', 'GONE', '', 0)"));
        w->triggerEvent("ue_DelAll");
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Product").toLong(), 0);
        QCOMPARE(mdtest::rows("SELECT PID FROM T_Store"), QStringLiteral("GONE"));
        QCOMPARE(w->dw_list->rowCount(), 0);
        // The texts add up over the three runs, as they aren't cleared in between.
        QCOMPARE(dialogs.messages().texts().size(), 5);
    }

    void categories()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        tarvo::test::ScriptedDialogs dialogs;
        w_product* w = openList();
        rt::TreeView* tv = w->tv_1;
        // Add below 01 before it was expanded: 0103 shows once.
        tv->selectItem(itemOf(tv, "01"));
        QString parm;
        answerCategory("茶", &parm);
        w->pb_add->triggerClicked();
        // The dialog opens with the next free code below 01, which is 0103 after 0101 and 0102,
        // and with an empty name.
        QCOMPARE(parm, QStringLiteral("0103,"));
        QCOMPARE(db.value("SELECT Name FROM T_Sys_Dict WHERE IID = '00010103'").toString(), QStringLiteral("茶"));
        QStringList under;
        // Goes from the first child to each next sibling until no handle comes back. A new item
        // added twice, once by hand and once on loading the branch, would show as a second 茶.
        for (long h = tv->findItem(rt::TreeNavigation::ChildTreeItem, itemOf(tv, "01")); h > 0;
             h = tv->findItem(rt::TreeNavigation::NextTreeItem, h))
            under << tv->label(h);
        QCOMPARE(under, QStringList({"水", "果汁", "茶"}));
        // Cancel adds nothing.
        answerCategory("", &parm);
        w->pb_add->triggerClicked();
        // Five seeded categories and 茶 make 6. Rows without a code are left out of the count.
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Sys_Dict WHERE DictName = '商品类别' AND Code IS NOT NULL").toLong(),
                 6);
        // Rename.
        tv->selectItem(itemOf(tv, "0101"));
        answerCategory("矿泉水类", &parm);
        w->pb_edit->triggerClicked();
        QCOMPARE(parm, QStringLiteral("0101,水"));
        // The item is found again by its code, so a rename must change the label and leave the
        // item's data as it was.
        QCOMPARE(tv->label(itemOf(tv, "0101")), QStringLiteral("矿泉水类"));
        // Deletes: a parent, one holding products, the top item, an empty one.
        dialogs.messages().clear();
        tv->selectItem(itemOf(tv, "01"));
        w->pb_del->triggerClicked();
        tv->selectItem(itemOf(tv, "02"));
        dialogs.messages().answer(1);
        w->pb_del->triggerClicked();
        tv->selectItem(itemOf(tv, ""));
        w->pb_del->triggerClicked();
        tv->selectItem(itemOf(tv, "03"));
        dialogs.messages().answer(1);
        w->pb_del->triggerClicked();
        QCOMPARE(
            dialogs.messages().texts(),
            QStringList({"请先删除【饮料】的下级分类后，再删除该分类！", "您确定要删除【日用】吗？",
                         "【日用】下还有产品，不能删除该分类！", "不能删除全部类别！", "您确定要删除【空类】吗？"}));
        // Handle 0 means that the item has left the tree, and the count falls from 6 to 5.
        QCOMPARE(itemOf(tv, "03"), 0L);
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Sys_Dict WHERE DictName = '商品类别' AND Code IS NOT NULL").toLong(),
                 5);
        // A level-4 category takes none.
        QVERIFY(mdtest::run(
            db,
            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
            "('0001010101', '0001', '商品类别', '010101', 'a'), ('000101010101', '0001', '商品类别', '01010101', 'b')"));
        rt::close(w);
        w = openList();
        tv = w->tv_1;
        // Expanded from the top down, because each itemOf call needs the level above to be open
        // already.
        tv->expandItem(itemOf(tv, "01"));
        tv->expandItem(itemOf(tv, "0101"));
        tv->expandItem(itemOf(tv, "010101"));
        tv->selectItem(itemOf(tv, "01010101"));
        dialogs.messages().clear();
        w->pb_add->triggerClicked();
        QCOMPARE(dialogs.messages().texts(), QStringList{"已经是末级分类，不能再增加！"});
    }

    // The list leads with a tick column without a heading, then the
    // product's columns; a click ticks a row, and the label sheets print
    // the ticked rows only; a refresh clears the ticks.
    void tickColumnChoosesTheLabelSheets()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        w_product* w = openList();
        QVERIFY(w);
        // The window has to be shown and laid out before a mouse click can be aimed at a cell.
        w->show();
        QCoreApplication::processEvents();
        const QStringList order{"checkit", "productid",    "productname", "producttype", "gg",     "ys",     "spell",
                                "unit",    "zl",           "inprice",     "price",       "price2", "price3", "price4",
                                "price5",  "manufacturer", "bzs",         "rem",         "rem1",   "rem2",   "rem3",
                                "rem4",    "rem5",         "rem6",        "maxnum",      "minnum"};
        QStringList shown;
        int x = -1;
        for (const QString& c : order) {
            // A column is kept only if it is visible and lies to the right of the last one kept. A
            // hidden or misplaced column therefore drops out of shown and the comparison fails.
            // Starting x at -1 lets the first column lie at 0.
            const int at = w->dw_list->describe(c + ".x").toInt();
            if (w->dw_list->describe(c + ".visible") == QLatin1String("1") && at > x) {
                shown << c;
                x = at;
            }
        }
        QCOMPARE(shown, order);
        QCOMPARE(w->dw_list->describe("checkit_t.text").remove('"'), QString());
        // describe answers "!" for something the list doesn't have, so there must be no c_getrow.
        QCOMPARE(w->dw_list->describe("c_getrow.x"), QStringLiteral("!"));

        const int row = w->dw_list->find("productid = 'P3'", 1, w->dw_list->rowCount());
        QVERIFY(row > 0);
        QCOMPARE(w->dw_list->getItem(row, "checkit").toLong(), 0);
        // The click goes to the viewport, through the same path as a user's, rather than setting
        // the value directly.
        QTest::mouseClick(w->dw_list->viewport(), Qt::LeftButton, {}, w->dw_list->cellRect(row, "checkit").center());
        QCOMPARE(w->dw_list->getItem(row, "checkit").toLong(), 1);

        QTemporaryDir out;
        const QString pdf = out.filePath("labels.pdf");
        {
            // Printing goes to the file while this object lives. The block ends before the PDF is
            // read, so that the output is finished by then.
            rt::PrintFileScope toFile(pdf);
            tarvo::test::ScriptedDialogs dialogs;
            auto* action = w->dw_list->findChild<QAction*>("barcodeprintall");
            QVERIFY(action);
            action->trigger();
            QCOMPARE(dialogs.messages().texts(), QStringList{});
        }
        QVERIFY(QFile::exists(pdf));
        const QString text = tarvo::test::pdfText(pdf);
        // P3 was ticked and P1 was not, so the sheet must hold 纸巾 and not 矿泉水.
        QVERIFY2(text.contains(QStringLiteral("纸巾")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("矿泉水")));

        w->pb_find->triggerClicked();
        for (int r = 1; r <= w->dw_list->rowCount(); ++r)
            QCOMPARE(w->dw_list->getItem(r, "checkit").toLong(), 0);
    }

    void menuReachesTheWindow()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        tarvo::test::ScriptedDialogs dialogs;
        w_product* w = openList();
        // The window is made the current one by hand before its menu is used.
        gv_window = w;
        QCOMPARE(w->menu->captions(),
                 QStringList({"新增", "修改", "删除", "全部删除", "导入", "导出", "打印", "条码打印", "退出"}));
        // Row 4 is X1 in the order P1, P2, P3, X1, P10. It has no stock and no document, so the
        // question is the only message and the row goes.
        w->dw_list->setRow(4);
        dialogs.messages().answer(1);
        w->menu->click(QStringLiteral("m_删除"));
        QCOMPARE(dialogs.messages().texts(), QStringList{"您确定要删除当前记录吗？"});
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Product WHERE ProductID = 'X1'").toLong(), 0);
        w->menu->click(QStringLiteral("m_退出"));
        QVERIFY(!w->isLive());
    }

    // The window opens maximised, follows its size there and keeps its
    // laid-out size when restored; activation makes it the menu's target;
    // closing by the menu saves the list's column widths.
    void windowCloseActivateResize()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        w_product* w = openList();
        QVERIFY(w);
        QApplication::processEvents();
        QVERIFY(w->isMaximized());
        // The window's height is in the runtime's units while Qt reports pixels, so heights are
        // converted before they are compared.
        auto heightOf = [](QWidget* c) { return rt::pixelsToUnits(c->height(), rt::Axis::Y); };
        QCOMPARE(heightOf(w->dw_list), w->heightUnits() - 500);
        QCOMPARE(heightOf(w->tv_1), w->heightUnits() - 500);
        QVERIFY(w->ln_1->geometry().right() >= w->width() - 2);
        // Restored: the laid-out size, whatever a drag of the border asks.
        w->showNormal();
        QApplication::processEvents();
        const QSize laidOut(rt::unitsToPixels(3351, rt::Axis::X), rt::unitsToPixels(1920, rt::Axis::Y));
        QCOMPARE(w->size(), laidOut);
        // Naming QWidget picks Qt's own resize, which takes pixels. The request is 200 narrower
        // and 100 lower, and the window must come back to its laid-out size.
        w->QWidget::resize(laidOut.width() - 200, laidOut.height() - 100);
        QApplication::processEvents();
        QCOMPARE(w->size(), laidOut);
        QCOMPARE(heightOf(w->dw_list), w->heightUnits() - 500);

        // The category buttons and the tab take "Tahoma".
        for (QWidget* c : {static_cast<QWidget*>(w->pb_add), static_cast<QWidget*>(w->pb_edit),
                           static_cast<QWidget*>(w->pb_del), static_cast<QWidget*>(w->tab_1)})
            QCOMPARE(c->font().family(), QStringLiteral("Tahoma"));

        // Another module window takes the menu; activating this one again
        // takes it back.
        gv_window.clear();
        w->activate();
        QCOMPARE(gv_window.get(), static_cast<rt::Window*>(w));

        // A width changed by the user is saved on closing by the menu.
        QCOMPARE(w->dw_list->modify(QStringLiteral("productname.width=777")), QString());
        w->menu->click(QStringLiteral("m_退出"));
        QVERIFY(!w->isLive());
        w = openList();
        QVERIFY(w);
        // The width is read from a newly opened window, so 777 can only come from what was saved
        // on closing.
        QCOMPARE(w->dw_list->describe(QStringLiteral("productname.width")).toInt(), 777);
        rt::close(w);
    }

    void missingWindowsAreNamed()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        tarvo::test::ScriptedDialogs dialogs;
        w_product* w = openList();
        // The editor exists now: it opens modally and the list reloads after it.
        bool editorOpened = false;
        // Set up before ue_Add, which doesn't return while the editor is open. That also makes it
        // sound to capture the local flag by reference.
        clienttest::whenModal([&] {
            rt::Window* e = clienttest::openWindow<rt::Window>("w_product_edit");
            editorOpened = e != nullptr;
            if (e)
                rt::close(e);
        });
        w->triggerEvent("ue_Add");
        QVERIFY(editorOpened);
        // So does the label window, modally.
        QStringList opened;
        tarvo::test::closeNextModal(&opened);
        w->triggerEvent("ue_BarCodePrint");
        QCOMPARE(opened, QStringList{"w_barcode_print"});
        // Neither event may put up a message; both windows simply open.
        QCOMPARE(dialogs.messages().texts(), QStringList{});
    }

    void screen()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        w_product* w = openList();
        w->tv_1->expandItem(itemOf(w->tv_1, "01"));
        w->show();
        QCoreApplication::processEvents();
        // The picture is written only when TARVO_SCREENS names a folder. Without it the test still
        // opens, expands and shows the window.
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty())
            w->grab().save(out + "/w_product.png");
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any window is made. The exit code is Qt Test's
    // result, 0 when all tests pass.
    rt::Application app(argc, argv);
    TestWProduct test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_product.moc"
