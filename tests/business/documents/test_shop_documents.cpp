// Documents of one shop on a chain's database, beside another shop's
// document of the same number.

#include "business/documents/document_store.h"
#include "runtime/core/clock.h"
#include "runtime/sql/engine.h"

#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/documents/document_fixture.h"
#include "tests/business/documents/chain_fixture.h"

#include <QtTest>

using bizcore::DocumentStore;
using bizcore::DocumentStoreSpec;
using bizcore::SaveContext;
using bizcore::StoredDocument;
using storetest::document;
using bizcore::StoreOutcome;
using deliverytest::lines;
using stocktest::rows;

namespace {

// Shop 2 holds transfer 2017120001 and a stock row; the office a product of the same code.
const char* kShopTwo = R"SQL(
INSERT INTO T_BillDb (RegID, BillNO, ShowNO, Ck, Drck) VALUES ('2', '2017120001', 'DB2017120001', '产品库', '二号库');
INSERT INTO T_BillDbDetail (RegID, BillNO, ProductID, Amount, Ck, Drck) VALUES
  ('2', '2017120001', 'P1', 4, '产品库', '二号库');
INSERT INTO T_Store (RegID, Ck, PID, Ph, Amount) VALUES ('2', '产品库', 'P1', '', -4);
INSERT INTO T_Product (RegID, ProductID, ProductName) VALUES ('', 'P1', '总部的');
)SQL";

struct Moved {
    int calls = 0;
    QStringList lines; // "store|product|amount" the hook saw
};

DocumentStoreSpec transferSpec(Moved* moved)
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("调拔单");
    s.headTable = QStringLiteral("T_BillDb");
    s.lineTable = QStringLiteral("T_BillDbDetail");
    s.numbers = bizcore::NumberRule::transfer();
    s.kind = bizcore::DocKind::Transfer;
    s.lineColumns = {"ProductID", "ProductName", "Amount", "Price", "BillMoney", "Ph"};
    s.lineHeadColumns = {"NDate", "Ck", "Drck"};
    s.stockColumns = {"Ck", "Drck"};
    s.newProduct = bizcore::writeLineProduct;
    s.prepareHead = [](SaveContext& c) {
        c.head.set("NDate", c.doc.now).set("Ck", QStringLiteral("产品库")).set("Drck", QStringLiteral("二号库"));
        return true;
    };
    s.stockRule = DocumentStoreSpec::StockRule::ByAddress;
    s.stock = [moved](SaveContext& c) {
        ++moved->calls;
        for (int r = 1; r <= c.lineCount; ++r)
            moved->lines << c.lines.getItemString(r, QStringLiteral("productid")) + u'|'
                    + c.lines.getItem(r, QStringLiteral("amount")).toDecimal().toShortString();
        return true;
    };
    return s;
}

} // namespace

class TestShopDocuments : public QObject {
    Q_OBJECT
    chaintest::Chain chain;
    QStringList all(const QString& sql) { return rows(*chain.owner, sql); }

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
        rt::setFixedClock(QDateTime(QDate(2017, 12, 8), QTime(9, 30, 5)));
    }
    void init() { QVERIFY(chain.make(kShopTwo)); }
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
        QCOMPARE(before, (QStringList{"head|2017120001|产品库", "line|P1|4", "stock|P1|-4"}));

        auto ls = lines({{"P1", "一", "3", "2"}, {"P2", "二", "5", "1"}});
        const StoreOutcome first = store.save(document(*ls));
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(first.billNo, QStringLiteral("2017120001"));
        QCOMPARE(all("SELECT RegID, BillNO, ShowNO FROM T_BillDb WHERE RegID <> '2'"),
                 QStringList{"1|2017120001|DB2017120001"});
        QCOMPARE(all("SELECT RegID, BillNO, ProductID, Amount FROM T_BillDbDetail WHERE RegID <> '2' ORDER BY IID"),
                 (QStringList{"1|2017120001|P1|3", "1|2017120001|P2|5"}));
        // Neither product was the shop's: both are added, the office's P1 untouched.
        QCOMPARE(all("SELECT RegID, ProductID, ProductName FROM T_Product ORDER BY RegID, ProductID"),
                 (QStringList{"|P1|总部的", "1|P1|一", "1|P2|二"}));
        QCOMPARE(all("SELECT RegID, Log FROM T_Sys_Log WHERE RegID <> ''"), QStringList{"1|新增调拔单：2017120001"});
        QCOMPARE(moved.calls, 1);
        QCOMPARE(moved.lines, (QStringList{"P1|3", "P2|5"}));

        auto fewer = lines({{"P1", "一", "1", "2"}});
        const StoreOutcome again = store.save(document(*fewer, first.iid, first.billNo));
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(all("SELECT RegID, ProductID, Amount FROM T_BillDbDetail WHERE RegID <> '2'"), QStringList{"1|P1|1"});
        QCOMPARE(moved.calls, 2);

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
        DocumentStoreSpec s = transferSpec(nullptr);
        s.stockRule = DocumentStoreSpec::StockRule::Rebuilt;
        s.stock = nullptr;
        s.newProduct = nullptr;
        s.together = true;
        auto a = lines({{"P4", "四", "3", "2"}, {"P5", "五", "1", "1"}});
        auto b = lines({{"P4", "四", "2", "2"}});
        auto c = lines({{"P6", "六", "4", "1"}});
        QList<StoredDocument> docs{document(*a), document(*b), document(*c)};
        for (StoredDocument& d : docs)
            d.stockStores = {QStringLiteral("产品库"), QStringLiteral("二号库")};
        const QStringList before = shopTwo();
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        const StoreOutcome o = DocumentStore(s).saveAll(docs);
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY2(o.ok, qPrintable(o.message));
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                    .arg(units.front().trips)
                                    .arg(units.front().first)));
        }
        QCOMPARE(all("SELECT BillNO FROM T_BillDb WHERE RegID = '1' ORDER BY IID"),
                 (QStringList{"2017120001", "2017120002", "2017120003"}));
        QCOMPARE(
            all("SELECT Ck, PID, Amount FROM T_Store WHERE RegID = '1' ORDER BY Ck, PID"),
            (QStringList{"二号库|P4|5", "二号库|P5|1", "二号库|P6|4", "产品库|P4|-5", "产品库|P5|-1", "产品库|P6|-4"}));
        QCOMPARE(shopTwo(), before);
    }

    // Another shop's document is not found by its key.
    void anotherShopsDocumentIsNotTheStoredCopy()
    {
        QVERIFY(chain.as(1));
        Moved moved;
        const DocumentStore store(transferSpec(&moved));
        const QStringList before = shopTwo();
        const QString key = all("SELECT IID FROM T_BillDb WHERE RegID = '2'").value(0);
        QVERIFY(!store.remove(key.toLongLong()).ok);
        QCOMPARE(shopTwo(), before);
    }
};

QTEST_MAIN(TestShopDocuments)
#include "test_shop_documents.moc"
