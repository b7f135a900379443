// Documents of one shop on a chain's database, beside another shop's
// document of the same number.

#include "business/documents/document_store.h"
#include "business/orders/order_store.h"
#include "business/orders/quotation_store.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/stock_documents.h"
#include "runtime/core/clock.h"
#include "runtime/sql/engine.h"

#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/documents/document_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QtTest>

using bizcore::DocumentStore;
using bizcore::DocumentStoreSpec;
using bizcore::SaveContext;
using bizcore::StoredDocument;
using bizcore::StoreOutcome;
using deliverytest::lines;
using stocktest::rows;
using storetest::document;

namespace {

// Shop 2 holds transfer 2017120001 and a stock row; the office a product of the same code.
const char* kShopTwo = R"SQL(
INSERT INTO T_BillDb (RegID, BillNO, ShowNO, Ck, Drck) VALUES ('2', '2017120001', 'DB2017120001', '产品库', '二号库');
INSERT INTO T_BillDbDetail (RegID, BillNO, ProductID, Amount, Ck, Drck) VALUES
  ('2', '2017120001', 'P1', 4, '产品库', '二号库');
INSERT INTO T_Store (RegID, Ck, PID, Ph, Amount) VALUES ('2', '产品库', 'P1', '', -4);
INSERT INTO T_Product (RegID, ProductID, ProductName) VALUES ('', 'P1', '总部的');
)SQL";

// Filled by the stock hook that transferSpec() installs, so a test can tell how often the hook ran
// and with which lines. It has to outlive the store built from that spec.
struct Moved {
    // Grows by one for each run of the hook, whatever the number of lines.
    int calls = 0;
    // One entry per line, product and amount, as in "P1|3". Entries of later saves are appended,
    // so after a second save the list holds those of both.
    QStringList lines; // "store|product|amount" the hook saw
};

// Builds the spec of a transfer by hand, so that the tests can swap single parts of it. The hook
// writes through moved; null may be passed only if the caller replaces s.stock before a save, as
// severalInOneUnitWithinTwoTrips() does.
DocumentStoreSpec transferSpec(Moved* moved)
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("调拔单");
    s.headTable = QStringLiteral("T_BillDb");
    s.lineTable = QStringLiteral("T_BillDbDetail");
    s.numbers = bizcore::NumberRule::transfer();
    s.kind = bizcore::DocKind::Transfer;
    s.lineColumns = {"ProductID", "ProductName", "Amount", "Price", "BillMoney", "Ph"};
    // The same three names that prepareHead sets on the head. The detail table has Ck and Drck of
    // its own, as the rows of kShopTwo show.
    s.lineHeadColumns = {"NDate", "Ck", "Drck"};
    s.stockColumns = {"Ck", "Drck"};
    s.newProduct = bizcore::writeLineProduct;
    // The stores are fixed here, so the test documents need not name them: goods go from 产品库 to
    // 二号库.
    s.prepareHead = [](SaveContext& c) {
        c.head.set("NDate", c.doc.now).set("Ck", QStringLiteral("产品库")).set("Drck", QStringLiteral("二号库"));
        return true;
    };
    s.stockRule = DocumentStoreSpec::StockRule::ByAddress;
    // Records what it is given and moves no stock, which is why a test can expect shop 1 to have
    // no T_Store row after a save under this rule.
    s.stock = [moved](SaveContext& c) {
        ++moved->calls;
        // Grid rows count from 1, so the last one is lineCount itself.
        for (int r = 1; r <= c.lineCount; ++r)
            moved->lines << c.lines.getItemString(r, QStringLiteral("productid")) + u'|'
                    + c.lines.getItem(r, QStringLiteral("amount")).toDecimal().toShortString();
        return true;
    };
    return s;
}

} // namespace

// The tests act as shop 1 through the global connection that chain.as(1) sets up, and check the
// result through the chain's owner connection, which reads the rows of every shop. The queries
// therefore name RegID themselves, where the saves under test are expected to keep to their shop
// on their own.
class TestShopDocuments : public QObject {
    Q_OBJECT
    chaintest::Chain chain;
    // Gives one string per row with the columns joined by "|", as in "1|2017120001|P1|3". An empty
    // first column leaves a leading bar, as in the office's "|P1|总部的".
    QStringList all(const QString& sql) { return rows(*chain.owner, sql); }

    // A snapshot of shop 2's head, lines and stock, taken before and after an action to show that
    // it left them alone. The constant first column tells which table a row came from. No ORDER BY
    // is needed, since kShopTwo gives the shop a single row in each table.
    QStringList shopTwo()
    {
        return all(QStringLiteral("SELECT 'head', BillNO, Ck FROM T_BillDb WHERE RegID = '2'"))
            + all(QStringLiteral("SELECT 'line', ProductID, Amount FROM T_BillDbDetail WHERE RegID = '2'"))
            + all(QStringLiteral("SELECT 'stock', PID, Amount FROM T_Store WHERE RegID = '2'"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        // Makes rt::now() the same in each test, whatever day it runs; its month is the 201712
        // that the expected numbers begin with.
        rt::setFixedClock(QDateTime(QDate(2017, 12, 8), QTime(9, 30, 5)));
    }
    // Each test, and each data row, gets a new chain holding just what the fixture and kShopTwo
    // put there, so expected numbers and row counts don't depend on the order of the tests.
    void init() { QVERIFY(chain.make(kShopTwo)); }
    // gv_regid is a global and outlives the test; a shop number left in it would carry over into
    // the next one.
    void cleanup() { gv_regid = 0; }

    // Saved, saved again and removed by shop 1: every row it writes is its
    // own, its number and product are looked for among its rows, the stock
    // moves through the hook alone, and shop 2's note of the same number
    // stays whole.
    void saveResaveRemoveWithinTheShop()
    {
        QVERIFY(chain.as(1));
        Moved moved;
        const DocumentStore store(transferSpec(&moved));
        const QStringList before = shopTwo();
        // Compared with literal rows first: if the fixture held nothing for shop 2, the comparison
        // at the end would match two empty lists and prove nothing.
        QCOMPARE(before, (QStringList{"head|2017120001|产品库", "line|P1|4", "stock|P1|-4"}));

        // Each line is code, name, amount and price, so this is 3 of P1 at 2 and 5 of P2 at 1.
        auto ls = lines({{"P1", "一", "3", "2"}, {"P2", "二", "5", "1"}});
        const StoreOutcome first = store.save(document(*ls));
        QVERIFY2(first.ok, qPrintable(first.message));
        // Shop 2 already holds this number. Getting it again shows that the next number is sought
        // among the shop's own documents; a search over the whole chain would have given
        // 2017120002.
        QCOMPARE(first.billNo, QStringLiteral("2017120001"));
        QCOMPARE(all("SELECT RegID, BillNO, ShowNO FROM T_BillDb WHERE RegID <> '2'"),
                 QStringList{"1|2017120001|DB2017120001"});
        // Ordered by key, so the lines are also checked to be written in the order of the grid.
        QCOMPARE(all("SELECT RegID, BillNO, ProductID, Amount FROM T_BillDbDetail WHERE RegID <> '2' ORDER BY IID"),
                 (QStringList{"1|2017120001|P1|3", "1|2017120001|P2|5"}));
        // Neither product was the shop's: both are added, the office's P1 untouched.
        QCOMPARE(all("SELECT RegID, ProductID, ProductName FROM T_Product ORDER BY RegID, ProductID"),
                 (QStringList{"|P1|总部的", "1|P1|一", "1|P2|二"}));
        // The entry is made of 新增, the spec's name and the document number. The filter leaves out
        // log rows that carry no shop.
        QCOMPARE(all("SELECT RegID, Log FROM T_Sys_Log WHERE RegID <> ''"), QStringList{"1|新增调拔单：2017120001"});
        QCOMPARE(moved.calls, 1);
        QCOMPARE(moved.lines, (QStringList{"P1|3", "P2|5"}));

        auto fewer = lines({{"P1", "一", "1", "2"}});
        // Passing the key and number of the first save makes this an edit of that document rather
        // than a second one.
        const StoreOutcome again = store.save(document(*fewer, first.iid, first.billNo));
        QVERIFY2(again.ok, qPrintable(again.message));
        // One row is left of the two: the edit replaces the stored lines, so P2 is gone and P1 has
        // the new amount 1.
        QCOMPARE(all("SELECT RegID, ProductID, Amount FROM T_BillDbDetail WHERE RegID <> '2'"), QStringList{"1|P1|1"});
        // One more run of the hook for the edit, not one per changed line.
        QCOMPARE(moved.calls, 2);

        // Found by key alone. The checks that follow expect the lines to go together with the
        // head.
        const StoreOutcome gone = store.remove(first.iid);
        QVERIFY2(gone.ok, qPrintable(gone.message));
        QCOMPARE(all("SELECT COUNT(*) FROM T_BillDb WHERE RegID <> '2'"), QStringList{"0"});
        QCOMPARE(all("SELECT COUNT(*) FROM T_BillDbDetail WHERE RegID <> '2'"), QStringList{"0"});
        // With the hook the stores are never recounted: no stock row of shop 1 came or went.
        QCOMPARE(all("SELECT COUNT(*) FROM T_Store WHERE RegID <> '2'"), QStringList{"0"});
        QCOMPARE(shopTwo(), before);
    }

    // Several documents of the shop saved as one unit: on a server the two
    // round trips inside the shop's lock that one takes, from a fresh
    // process, whatever their number; numbered after the shop's own
    // numbers one after another, the stock rebuilt from all their lines.
    void severalInOneUnitWithinTwoTrips()
    {
        QVERIFY(chain.as(1));
        // Null is fine here because the hook that would write through it is dropped before the
        // store is built.
        DocumentStoreSpec s = transferSpec(nullptr);
        // Without a hook the stock comes from the stored lines, so real T_Store rows can be
        // expected below, unlike in the test above.
        s.stockRule = DocumentStoreSpec::StockRule::Rebuilt;
        s.stock = nullptr;
        s.newProduct = nullptr;
        s.together = true;
        // P4 stands in two of the three documents, so its stock is right only if the rebuild
        // counts the lines of both.
        auto a = lines({{"P4", "四", "3", "2"}, {"P5", "五", "1", "1"}});
        auto b = lines({{"P4", "四", "2", "2"}});
        auto c = lines({{"P6", "六", "4", "1"}});
        QList<StoredDocument> docs{document(*a), document(*b), document(*c)};
        // Names both ends of the transfer on each document; the expected stock covers both stores.
        for (StoredDocument& d : docs)
            d.stockStores = {QStringLiteral("产品库"), QStringLiteral("二号库")};
        const QStringList before = shopTwo();
        // Drops what the process has learned of the server's types, so that any trip needed to
        // learn them again is counted as in a fresh process.
        rt::sqlengine::forgetPostgresTypes();
        // Taking the list also empties it: units recorded during the setup are thrown away here,
        // and the next call gives just those of saveAll().
        rt::sqlengine::takeLockedUnits();
        const StoreOutcome o = DocumentStore(s).saveAll(docs);
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY2(o.ok, qPrintable(o.message));
        if (chain.db->onServer()) {
            // One locked unit for all three documents, where saving them singly would lock three
            // times. A mismatch leaves the test here, so front() below has an element.
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                    .arg(units.front().trips)
                                    .arg(units.front().first)));
        }
        QCOMPARE(all("SELECT BillNO FROM T_BillDb WHERE RegID = '1' ORDER BY IID"),
                 (QStringList{"2017120001", "2017120002", "2017120003"}));
        // Each product leaves 产品库 and arrives in 二号库, so the amounts mirror each other: P4 is 3 +
        // 2 = 5 in and -5 out, P5 is 1 and P6 is 4.
        QCOMPARE(
            all("SELECT Ck, PID, Amount FROM T_Store WHERE RegID = '1' ORDER BY Ck, PID"),
            (QStringList{"二号库|P4|5", "二号库|P5|1", "二号库|P6|4", "产品库|P4|-5", "产品库|P5|-1", "产品库|P6|-4"}));
        QCOMPARE(shopTwo(), before);
    }

    // A save its checks refuse before any of them asks the server (a head
    // field left empty, a quotation paid over its payable, a document
    // without lines, a line without its product, a transfer into its own
    // store) says what it said inside its
    // unit, and takes no lock: on a server no trip inside the shop's lock,
    // and none at all but the delivery note's line limit, whose check comes
    // before the others. A line limit the note is over is said first.
    void refusedBeforeTheLock_data()
    {
        // kind picks the save to call and fault the one thing wrong with its input. said is the
        // exact message, empty where the save refuses without one. trips is compared on a server
        // only.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("trips");
        QTest::newRow("送货单 without 客户名称") << "note"
                                                 << "name"
                                                 << "客户名称不能为空！" << 1;
        QTest::newRow("送货单 without lines") << "note"
                                              << "lines"
                                              << "产品数据不允许为空！" << 1;
        QTest::newRow("送货单 over its line limit, without 客户名称")
            << "note"
            << "limit"
            << "送货单超出限制行数，请删除多余行数后再保存！" << 1;
        QTest::newRow("进货单 without 供应商名称") << "purchase"
                                                   << "name"
                                                   << "客户名称不能为空！" << 0;
        QTest::newRow("进货单 with an empty line") << "purchase"
                                                   << "line"
                                                   << "请输入产品名称后再进行保存！" << 0;
        QTest::newRow("进货单 without lines") << "purchase"
                                              << "lines"
                                              << "" << 0;
        QTest::newRow("订单 without 客户名称") << "order"
                                               << "name"
                                               << "客户名称不能为空！" << 0;
        QTest::newRow("报价单 paid over its payable") << "quotation"
                                                      << "paid"
                                                      << "实付金额不能大于应付金额！" << 0;
        QTest::newRow("报价单 without 客户名称") << "quotation"
                                                 << "name"
                                                 << "客户名称不能为空！" << 0;
        QTest::newRow("报价单 with a line without its name") << "quotation"
                                                             << "line"
                                                             << "请输入产品名称后再进行保存！" << 0;
        QTest::newRow("调拔单 into its own store") << "transfer"
                                                   << "store"
                                                   << "收货仓库不能与发货仓库相同！" << 0;
        QTest::newRow("损溢单 with a line without product") << "loss"
                                                            << "line"
                                                            << "请输入产品名称后再进行保存！" << 0;
    }
    void refusedBeforeTheLock()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QFETCH(QString, said);
        QFETCH(int, trips);
        // Option 39 holds the delivery note's line limit: 2 for the limit case, which then gets
        // three lines, and a null value for the others. It is written by the owner and committed
        // before the shop connects, so the save's own connection can see it.
        QVERIFY(chain.owner->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '39'"),
                                     {fault == u"limit" ? QStringLiteral("2") : QString()})
                    != -1
                && chain.owner->commit() == 0);
        QVERIFY(chain.as(1));
        // The user and the period are session globals that a save reads rather than takes as
        // arguments, so they are set before it.
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
        gv_year = 2017;
        gv_month = 12;
        // The grid needs the layout of the kind being saved; the last branch is the transfer's.
        const QString layout = kind == u"purchase" ? QStringLiteral("dw_bill_in_det")
            : kind == u"order"                     ? QStringLiteral("dw_bill_dd_det")
            : kind == u"quotation"                 ? QStringLiteral("dw_bill_bj_det")
            : kind == u"loss"                      ? bizcore::StockKind::loss().lineLayout
            : kind == u"note"                      ? QStringLiteral("dw_bill_det")
                                                   : bizcore::StockKind::transfer().lineLayout;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(layout), 1);
        // No line for the missing lines, three to pass the limit of 2, otherwise a single one.
        const int lineCount = fault == u"lines" ? 0 : fault == u"limit" ? 3 : 1;
        for (int i = 0; i < lineCount; ++i) {
            const int r = grid.insertRow(0);
            grid.setItem(r, QStringLiteral("productid"), QStringLiteral("P1"));
            // The line fault empties the name and keeps the code P1, so a line with a code alone
            // is still refused.
            grid.setItem(r, QStringLiteral("productname"), fault == u"line" ? QString() : QStringLiteral("钢管"));
            grid.setItem(r, QStringLiteral("amount"), rt::Value(rt::Decimal(2)));
            grid.setItem(r, QStringLiteral("price"), rt::Value(rt::Decimal(3)));
            // 2 at 3 makes 6, the same as the totals given to the heads below, so the sums don't
            // add a second fault.
            grid.setItem(r, QStringLiteral("billmoney"), rt::Value(rt::Decimal(6)));
        }
        // The limit case leaves the customer's name empty as well. With two faults present, the
        // message shows which check comes first.
        const QString name = fault == u"name" || fault == u"limit" ? QString() : QStringLiteral("甲");
        const QDateTime now = rt::now();
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        // Read right before the save, so the trips of connecting and setting up are not counted.
        const qint64 before = rt::sqlca().roundTrips();
        StoreOutcome o;
        if (kind == u"note") {
            bizcore::delivery::BillHead h = deliverytest::head(QString(), name, rt::Decimal(6));
            h.gridRows = grid.rowCount();
            const bizcore::delivery::SaveResult r = bizcore::delivery::saveBill(h, grid, {}, now);
            // saveBill() answers with a type of its own; the two members the checks need are
            // copied so that all kinds share them.
            o.ok = r.ok;
            o.message = r.message;
        } else if (kind == u"purchase") {
            bizcore::purchase::PurchaseHead h;
            h.date = now.date();
            h.suppName = name;
            h.ck = QStringLiteral("产品库");
            h.billNo = QStringLiteral("2017120001");
            o = bizcore::purchase::savePurchase(h, grid, {}, now);
        } else if (kind == u"order") {
            bizcore::orders::OrderHead h;
            h.sendDate = now.date();
            h.custName = name;
            h.ck = QStringLiteral("产品库");
            o = bizcore::orders::saveOrder(h, grid, {}, now);
        } else if (kind == u"quotation") {
            bizcore::quotations::QuotationHead h;
            h.sendDate = now.date();
            h.custName = name;
            h.payable = rt::Value(rt::Decimal(6));
            h.discount = rt::Value(rt::Decimal(0));
            // 7 against a payable of 6 is refused; the other cases pay exactly 6, which is
            // allowed.
            h.paid = rt::Value(rt::Decimal(fault == u"paid" ? 7 : 6));
            o = bizcore::quotations::saveQuotation(h, grid, now);
        } else {
            // The transfer names 产品库 at both ends, which is its fault. The loss gets 报损 there
            // instead, so that its empty product name is what is refused.
            bizcore::StockDocument d = stockdoctest::transfer(
                grid, QStringLiteral("产品库"), kind == u"loss" ? QStringLiteral("报损") : QStringLiteral("产品库"));
            o = bizcore::saveStockDocument(
                kind == u"loss" ? bizcore::StockKind::loss() : bizcore::StockKind::transfer(), d);
        }
        // Taken at once, before anything else can use the connection.
        const qint64 took = rt::sqlca().roundTrips() - before;
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY(!o.ok);
        QCOMPARE(o.message, said);
        // The save was refused before it wrote anything, its log entry included.
        QCOMPARE(all("SELECT COUNT(*) FROM T_Sys_Log WHERE RegID = '1'"), QStringList{"0"});
        if (chain.db->onServer()) {
            // An empty list means that no unit took the shop's lock, which is stricter than a lock
            // with no trips inside.
            QVERIFY2(units.empty(),
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                    .arg(units.empty() ? 0 : units.front().trips)
                                    .arg(units.empty() ? QString() : units.front().first)));
            // An exact count, not an upper bound: a check that starts asking the server shows up
            // here even if it runs outside the lock.
            QCOMPARE(took, qint64(trips));
        }
    }

    // A new purchase of a supplier and of products the master data lacks
    // (a code typed, a line without one) adds them with its own writes: on a
    // server within the two trips inside the shop's lock every save takes,
    // their keys taken with its first reads.
    void addsItsSupplierAndProductsWithinTwoTrips()
    {
        QVERIFY(chain.as(1));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
        gv_year = 2017;
        gv_month = 12;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_bill_in_det")), 1);
        // N1 and n1 differ in case alone and are expected to become one product, while the empty
        // code has one generated. Three lines therefore add two products.
        for (const char* code : {"N1", "n1", ""}) {
            const int r = grid.insertRow(0);
            grid.setItem(r, QStringLiteral("productid"), QString::fromLatin1(code));
            grid.setItem(r, QStringLiteral("productname"), QStringLiteral("新品"));
            grid.setItem(r, QStringLiteral("amount"), rt::Value(rt::Decimal(2)));
            grid.setItem(r, QStringLiteral("price"), rt::Value(rt::Decimal(3)));
            grid.setItem(r, QStringLiteral("billmoney"), rt::Value(rt::Decimal(6)));
        }
        bizcore::purchase::PurchaseHead h;
        h.date = rt::now().date();
        // G9 is in no master data of this chain, so the save has to add the supplier itself.
        h.suppId = QStringLiteral("G9");
        h.suppName = QStringLiteral("新供应商");
        h.ck = QStringLiteral("产品库");
        // As in the test of several documents, types are forgotten and old units discarded so that
        // the count covers this save alone, as from a fresh process.
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        const StoreOutcome o = bizcore::purchase::savePurchase(h, grid, {}, rt::now());
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY2(o.ok, qPrintable(o.message));
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                    .arg(units.front().trips)
                                    .arg(units.front().first)));
        }
        // The key is checked too: IID > 0 shows that the new supplier was given one.
        QCOMPARE(all("SELECT SuppName FROM T_Supplier WHERE RegID = '1' AND SuppID = 'G9' AND IID > 0"),
                 QStringList{"新供应商"});
        // One product of the typed code, one of the code generated, each of its own key.
        QCOMPARE(
            all("SELECT COUNT(*), COUNT(DISTINCT IID), CASE WHEN MIN(IID) > 0 THEN 'y' END FROM T_Product WHERE RegID = '1'"),
            QStringList{"2|2|y"});
        // The stored code keeps the spelling of the first line, N1.
        QCOMPARE(all("SELECT ProductID FROM T_Product WHERE RegID = '1' AND ProductID = 'N1'"), QStringList{"N1"});
        // Their stock as a recount from the lines leaves it.
        const QString stock = QStringLiteral("SELECT PID, Amount FROM T_Store WHERE RegID = '1' ORDER BY Amount");
        const QString kept =
            QStringLiteral("SELECT PID, KeptDate, Amount FROM T_StoreKept WHERE RegID = '1' ORDER BY PID, KeptDate");
        // Copied before the recount below, so the save's own result is what the recount is
        // compared with.
        const QStringList stored = all(stock), keptStored = all(kept);
        QCOMPARE(stored.size(), 2);
        // The generated code is not known beforehand, so of this row just the amount is checked.
        // Ordering by amount puts it first: 2 for the line without a code, then 2 + 2 = 4 for N1
        // from its two lines.
        QCOMPARE(stored.at(0).section(u'|', 1).toDouble(), 2.0);
        QCOMPARE(stored.at(1), QStringLiteral("N1|4"));
        // f_store recounts one product of the store from the lines. If the save had left a wrong
        // amount or a wrong kept row, the recount would change it and one of the two comparisons
        // after the loop would fail.
        for (const QString& row : stored)
            QVERIFY(f_store(QStringLiteral("产品库"), row.section(u'|', 0, 0), QString()));
        QCOMPARE(all(stock), stored);
        QCOMPARE(all(kept), keptStored);
    }

    // Another shop's document is not found by its key.
    void anotherShopsDocumentIsNotTheStoredCopy()
    {
        QVERIFY(chain.as(1));
        Moved moved;
        const DocumentStore store(transferSpec(&moved));
        const QStringList before = shopTwo();
        // The owner connection can read the key of shop 2's transfer, which shop 1 then uses as if
        // it were its own.
        const QString key = all("SELECT IID FROM T_BillDb WHERE RegID = '2'").value(0);
        // The row exists under this key, so the refusal comes from the shop and not from a missing
        // document. The snapshot after it shows that the attempt changed nothing either.
        QVERIFY(!store.remove(key.toLongLong()).ok);
        QCOMPARE(shopTwo(), before);
    }
};

QTEST_MAIN(TestShopDocuments)
#include "test_shop_documents.moc"
