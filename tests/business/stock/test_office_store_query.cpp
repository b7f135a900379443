// 库存查询 of the chain's office over four shops whose product codes and
// order numbers repeat: every shop's stock rows each with its shop, never
// summed, each with its own shop's open orders and limits, beside the
// office's own; one shop's alone, without the office's; a shop's own query
// as before. The shops' rows come in their numbers' order (10 after 3).

#include "business/stock/w_store.h"
#include "client/globals.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/shop_column.h"

#include <QtTest>

namespace {

const char* kShops = R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('3', '', '东门店'), ('10', '', '十店');
INSERT INTO T_Sys_Dict (RegID, IID, DictType, DictName, Code, Name) VALUES
  ('1', '00060002', '0006', '仓库', '00060002', '1店门市'), ('2', '00060002', '0006', '仓库', '00060002', '2店门市'),
  ('3', '00060002', '0006', '仓库', '00060002', '3店门市'), ('10', '00060002', '0006', '仓库', '00060002', '10店门市'),
  ('', '00069901', '0006', '仓库', '00069901', '总部仓');
INSERT INTO T_Product (RegID, ProductID, ProductName, MinNum) VALUES
  ('', 'P1', '鞋', 4), ('1', 'P1', '鞋', 1), ('2', 'P1', '鞋', 2), ('3', 'P1', '鞋', 3);
INSERT INTO T_Store (RegID, Ck, PID, PName, Ph, Amount) VALUES
  ('', '产品库', 'P1', '鞋', '', 11), ('1', '1店门市', 'P1', '鞋', '', 5), ('2', '2店门市', 'P1', '鞋', '', 7),
  ('3', '3店门市', 'P1', '鞋', '', 9), ('10', '10店门市', 'P1', '鞋', '', 8);
INSERT INTO T_Bill_Dd (RegID, BillNO) VALUES ('2', '202603020001'), ('3', '202603020001');
UPDATE T_Bill_Dd SET IsOK = 1 WHERE RegID = '3';
INSERT INTO T_BillDdDetail (RegID, BillNO, ProductID, Amount) VALUES
  ('2', '202603020001', 'P1', 4), ('3', '202603020001', 'P1', 6);
)SQL";

// Each row as "shop store product amount ordered minimum".
QStringList rows(w_store* w)
{
    rt::DataStore& ds = w->dw_bill->dataStore();
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        QStringList cells;
        for (const char* c : {"regid", "ck", "pid", "amount", "dd_amount", "minnum"}) {
            const rt::Value v = ds.getItem(r, QString::fromLatin1(c));
            cells << (QByteArray(c).contains("amount") ? v.toDecimal().toShortString() : v.toString());
        }
        out << cells.join(u' ');
    }
    return out;
}

QStringList items(rt::DropDownListBox* box)
{
    QStringList out;
    for (int i = 1; i <= box->totalItems(); ++i)
        out << box->text(i);
    return out;
}

} // namespace

class TestOfficeStoreQuery : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        QVERIFY(chain.make(kShops));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // The stores: for 全部门店 the chain's own (总部仓) and every shop's,
    // each name once; for one shop that shop's alone (its own 产品库).
    void officeQuery_data()
    {
        QTest::addColumn<int>("choice"); // in the box, 1 = 全部门店
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<QStringList>("stores");
        QTest::newRow("every shop") << 1
                                    << QStringList{" 产品库 P1 11 0 4", "1 1店门市 P1 5 0 1", "2 2店门市 P1 7 4 2",
                                                   "3 3店门市 P1 9 0 3", "10 10店门市 P1 8 0 0"}
                                    << QStringList{"全部",    "产品库",   "1店门市", "2店门市",
                                                   "3店门市", "10店门市", "总部仓"};
        QTest::newRow("shop 2") << 3 << QStringList{"2 2店门市 P1 7 4 2"} << QStringList{"全部", "产品库", "2店门市"};
    }
    void officeQuery()
    {
        if (!chain.db->onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(int, choice);
        QFETCH(QStringList, stock);
        QFETCH(QStringList, stores);
        QVERIFY(chain.as(0));
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        QVERIFY(w->ddlb_shop->isVisibleTo(w));
        // Shop 10 after shop 3 in the box and in the rows: by number, not as text.
        QCOMPARE(items(w->ddlb_shop), (QStringList{"全部门店", "1 1店", "2 2店", "3 东门店", "10 十店"}));
        w->ddlb_shop->setFocus();
        for (int i = 1; i < choice; ++i)
            QTest::keyClick(w->ddlb_shop, Qt::Key_Down);
        QCOMPARE(rows(w), stock);
        QCOMPARE(items(w->ddplb_ck), stores);
        QCOMPARE(w->title(), QStringLiteral("库存查询 - ") + w->ddlb_shop->text());
        QVERIFY(w->dw_bill->describe(QStringLiteral("regid.visible")) == QLatin1String("1"));
        // Each row names its shop as the box does, whole; the office's own none.
        QStringList named;
        for (const QString& row : stock) {
            QString shop;
            for (const QString& item : items(w->ddlb_shop))
                if (!row.startsWith(u' ') && item.startsWith(row.section(u' ', 0, 0) + u' '))
                    shop = item;
            named << shop;
        }
        QCOMPARE(tarvo::test::shopsDrawn(w->dw_bill->dataStore()), named);
        rt::close(w);
    }

    // A shop's login: its own rows, no choice, no shop column.
    void shopsOwnQuery()
    {
        QVERIFY(chain.as(2));
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        QVERIFY(!w->ddlb_shop->isVisibleTo(w));
        QCOMPARE(w->dw_bill->describe(QStringLiteral("regid.visible")), QStringLiteral("0"));
        if (chain.db->onServer())
            QCOMPARE(rows(w), QStringList{"2 2店门市 P1 7 4 2"});
        else // a file opens whole: each row still with its own shop's order and limits
            QCOMPARE(rows(w),
                     (QStringList{" 产品库 P1 11 0 4", "1 1店门市 P1 5 0 1", "2 2店门市 P1 7 4 2", "3 3店门市 P1 9 0 3",
                                  "10 10店门市 P1 8 0 0"}));
        rt::close(w);
    }
};

QTEST_MAIN(TestOfficeStoreQuery)
#include "test_office_store_query.moc"
