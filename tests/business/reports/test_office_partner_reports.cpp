// The chain's office's reports by customer, salesman, car, shipped note and
// product × day over three shops whose note numbers, customers, salesmen
// and product codes repeat from shop to shop: for 全部门店 each shop's
// namesakes on rows of their own, named by their shop, every line counted
// once; for one shop its rows alone; a shop's own login as before.

#include "business/reports/report_window.h"
#include "client/globals.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/dw/text_fit.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/reports/office_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"

#include <QScopeGuard>
#include <QtTest>

using bizcore::ReportWindow;

namespace {

QString number(rt::DataStore& ds, int r, const QString& column)
{
    return rt::Value(ds.getItem(r, column)).toDecimal().toShortString();
}

// The rows as the report shows them: "shop|name…|figures", the parts its
// layout has; the product × day table's as "code|name|day=quantity …|amount".
QStringList shown(ReportWindow* w)
{
    rt::DataStore& ds = w->dw_rpt->dataStore();
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        QStringList parts;
        for (const char* c :
             {"shop", "custname", "salesmanname", "carid", "orderno", "linkman", "productid", "productname"})
            if (ds.columnNumber(QString::fromLatin1(c)) >= 1)
                parts << ds.getItemString(r, QString::fromLatin1(c));
        if (ds.columnNumber(QStringLiteral("c01")) >= 1) {
            QStringList days;
            for (int d = 1; d <= 31; ++d) {
                const QString c = QStringLiteral("c%1").arg(d, 2, 10, QLatin1Char('0'));
                if (!rt::Value(ds.getItem(r, c)).toDecimal().isZero())
                    days << QStringLiteral("%1=%2").arg(d).arg(number(ds, r, c));
            }
            parts << days.join(u' ');
        }
        for (const char* c : {"amount", "billmoney", "qkmoney", "totalmoney"})
            if (ds.columnNumber(QString::fromLatin1(c)) >= 1)
                parts << number(ds, r, QString::fromLatin1(c));
        out << parts.join(u'|');
    }
    // The table's rows come in the order of their first lines, codes and
    // names as the server's collation sorts them.
    if (w->spec().layout == QLatin1String("dw_rpt_spxs"))
        out.sort();
    return out;
}

} // namespace

class TestOfficePartnerReports : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    ReportWindow* openMarch(const QString& window)
    {
        rt::WindowRef ref = rt::open(window);
        ReportWindow* w = ref.as<ReportWindow>();
        if (w) {
            w->dp_start->setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            w->dp_end->setValue(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        // Captions untranslated: an empty language table.
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        QVERIFY(chain.make(officetest::kThreeShops));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // choice: 1 = 全部门店, 2… a shop, as the office's box offers them; 0 =
    // shop 2's own login. prod: a product taken in the product box first.
    void reports_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("prod");
        QTest::addColumn<QStringList>("rows");
        const QStringList everyCustomer{"1 1店|客户A|2|20", "2 2店|客户A|4|50", "2 2店|客户B|1|15",
                                        "3 东门店|客户A|5|50"};
        const QStringList shop2Customers{"客户A|4|50", "客户B|1|15"};
        for (const char* w : {"w_rpt_khrb", "w_rpt_khyb", "w_rpt_khjb", "w_rpt_khnb"}) {
            QTest::addRow("%s, every shop", w) << w << 1 << "" << everyCustomer;
            QTest::addRow("%s, shop 2", w) << w << 3 << "" << shop2Customers;
        }
        QTest::newRow("customers by day, shop 3") << "w_rpt_khrb" << 4 << "" << QStringList{"客户A|5|50"};
        QTest::newRow("customers by day, shop 2's login") << "w_rpt_khrb" << 0 << "" << shop2Customers;
        QTest::newRow("salesmen, every shop")
            << "w_rpt_ywy" << 1 << ""
            << QStringList{"1 1店|业务员A|2|20", "2 2店|业务员A|5|65", "3 东门店|业务员A|5|50"};
        QTest::newRow("salesmen, shop 2") << "w_rpt_ywy" << 3 << "" << QStringList{"业务员A|5|65"};
        QTest::newRow("salesmen, shop 2's login") << "w_rpt_ywy" << 0 << "" << QStringList{"业务员A|5|65"};
        // A car's number is the vehicle's: one row across the chain.
        QTest::newRow("cars, every shop") << "w_rpt_car" << 1 << "" << QStringList{"车1|11|120", "车2|1|15"};
        QTest::newRow("cars, shop 3") << "w_rpt_car" << 4 << "" << QStringList{"车1|5|50"};
        QTest::newRow("shipping list, every shop")
            << "w_rpt_fhqd" << 1 << ""
            << QStringList{"1 1店|城一|收货人一|20", "2 2店|城二|收货人二|50", "2 2店|城三|收货人三|15",
                           "3 东门店|城四|收货人四|50"};
        // Only shop 2's note 202603020001 has a line of P2, whatever the other
        // shops' notes of that number hold.
        QTest::newRow("shipping list, every shop, a product")
            << "w_rpt_fhqd" << 1 << "P2" << QStringList{"2 2店|城二|收货人二|50"};
        QTest::newRow("shipping list, shop 1, a product") << "w_rpt_fhqd" << 2 << "P2" << QStringList{};
        QTest::newRow("shipping list, shop 2's login, a product")
            << "w_rpt_fhqd" << 0 << "P2" << QStringList{"城二|收货人二|50"};
        // Shop 3's P1 is another product: one code, two rows.
        QTest::newRow("product by day, every shop")
            << "w_rpt_spxs" << 1 << "" << QStringList{"P1|帽|2=5|50", "P1|鞋|2=5 3=1|80", "P2|袜|2=1|5"};
        QTest::newRow("product by day, shop 2")
            << "w_rpt_spxs" << 3 << "" << QStringList{"P1|鞋|2=3 3=1|60", "P2|袜|2=1|5"};
        QTest::newRow("product by day, shop 2's login")
            << "w_rpt_spxs" << 0 << "" << QStringList{"P1|鞋|2=3 3=1|60", "P2|袜|2=1|5"};
    }
    void reports()
    {
        if (!chain.db->onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(QString, window);
        QFETCH(int, choice);
        QFETCH(QString, prod);
        QFETCH(QStringList, rows);
        QVERIFY(chain.as(choice == 0 ? 2 : 0));
        ReportWindow* w = openMarch(window);
        QVERIFY(w);
        QCOMPARE(w->ddlb_shop->isVisibleTo(w), choice != 0);
        if (!prod.isEmpty()) {
            w->sle_prod->setText(prod);
            w->sle_prod->onKey(13, 0);
        }
        w->ue_refresh();
        QString line = QStringLiteral("日期：2026-03-01") + w->spec().separator + QStringLiteral("2026-03-31");
        if (!prod.isEmpty())
            line += QStringLiteral(" 商品：袜");
        if (choice != 0) {
            QCOMPARE(officetest::items(w->ddlb_shop), officetest::kChoices);
            officetest::choose(w->ddlb_shop, choice);
            QCOMPARE(w->ddlb_shop->selectedIndex(), choice);
            line += QStringLiteral(" 门店：") + officetest::kChoices.at(choice - 1);
        }
        QCOMPARE(shown(w), rows);
        QCOMPARE(bizcore::report::layoutText(w->dw_rpt->dataStore(), QStringLiteral("t_title2")), line);
        rt::close(w);
    }

    // 发货清单's sheet names its period and the shops read for the office,
    // whole, left of the sender's phone: one shop's rows have no shop column
    // to name it. A shop's own sheet shows no such line.
    void shippingListNamesPeriodAndShop_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("every shop") << 1 << "日期：2026-03-01 至 2026-03-31 门店：全部门店";
        QTest::newRow("shop 3") << 4 << "日期：2026-03-01 至 2026-03-31 门店：3 东门店";
        QTest::newRow("shop 2's login") << 0 << "";
    }
    void shippingListNamesPeriodAndShop()
    {
        if (!chain.db->onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(int, choice);
        QFETCH(QString, drawn);
        QVERIFY(chain.as(choice == 0 ? 2 : 0));
        ReportWindow* w = openMarch(QStringLiteral("w_rpt_fhqd"));
        QVERIFY(w);
        if (choice != 0)
            officetest::choose(w->ddlb_shop, choice);
        w->ue_refresh();
        rt::DataStore& ds = w->dw_rpt->dataStore();
        const rt::DataStoreRenderSource source(ds);
        const rt::Renderer r(source);
        QString line;
        QRectF at, phone;
        for (const rt::PlacedObject& o : r.pageObjects(0)) {
            if (o.object->name() == u"t_title2") {
                line = r.objectText(o);
                at = o.rect;
            } else if (o.object->name() == u"t_2") {
                phone = o.rect;
            }
        }
        QCOMPARE(line, drawn);
        if (!drawn.isEmpty()) {
            QVERIFY(rt::figureTextUnits(ds, QStringLiteral("t_title2"), {line})
                    <= ds.describe(QStringLiteral("t_title2.width")).toInt());
            QVERIFY(at.right() <= phone.left());
        }
        rt::close(w);
    }

    // From 全部门店 to a shop and back: the shop's column comes and goes
    // with the choice, under the report's own captions.
    void shopColumnFollowsTheChoice()
    {
        if (!chain.db->onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QVERIFY(chain.as(0));
        ReportWindow* w = openMarch(QStringLiteral("w_rpt_khyb"));
        QVERIFY(w);
        rt::DataWindow* dw = w->dw_rpt;
        QCOMPARE(dw->describe(QStringLiteral("shop_t.text")), QStringLiteral("门店"));
        QCOMPARE(dw->describe(QStringLiteral("s_shop.text")), QStringLiteral("合计"));
        officetest::choose(w->ddlb_shop, 2);
        QCOMPARE(dw->dataStore().columnNumber(QStringLiteral("shop")), 0);
        QCOMPARE(shown(w), (QStringList{"客户A|2|20"}));
        QCOMPARE(dw->describe(QStringLiteral("s_custname.text")), QStringLiteral("合计"));
        w->ddlb_shop->setFocus();
        QTest::keyClick(w->ddlb_shop, Qt::Key_Up);
        QCOMPARE(w->ddlb_shop->selectedIndex(), 1);
        QCOMPARE(shown(w).size(), 4);
        QCOMPARE(dw->describe(QStringLiteral("custname_t.text")), QStringLiteral("客户"));
        rt::close(w);
    }

    // The customers' reports of 全部门店 over shops 2 and 10: shop 2 before
    // shop 10, each shop's names in the server's order (a name's two cases
    // two rows, as written on the notes), a line whose number differs from
    // its note's in case alone counted, two shops' notes of one number
    // apart, the days in date order (2 before 10), a voided note left out.
    // Last: shop 10 would change the box the other cases choose from.
    void customersByShopKeepTheirOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("by day") << "w_rpt_khrb"
                                << QStringList{"2 2店|B户|2026-4-30|2|20|12|8", "2 2店|a户|2026-5-2|1|5|2|3",
                                               "2 2店|a户|2026-5-10|4|20|8|12", "2 2店|b户|2026-4-30|1|10|6|4",
                                               "2 2店|c户|2026-5-10|1|10|6|4",  "10 十店|b户|2026-4-30|5|50|30|20"};
        QTest::newRow("by month") << "w_rpt_khyb"
                                  << QStringList{"2 2店|B户|2026-4|2|20|12|8", "2 2店|a户|2026-5|5|25|10|15",
                                                 "2 2店|b户|2026-4|1|10|6|4", "2 2店|c户|2026-5|1|10|6|4",
                                                 "10 十店|b户|2026-4|5|50|30|20"};
        QTest::newRow("by quarter") << "w_rpt_khjb"
                                    << QStringList{"2 2店|B户|2026-2|2|20|12|8", "2 2店|a户|2026-2|5|25|10|15",
                                                   "2 2店|b户|2026-2|1|10|6|4", "2 2店|c户|2026-2|1|10|6|4",
                                                   "10 十店|b户|2026-2|5|50|30|20"};
    }
    void customersByShopKeepTheirOrder()
    {
        if (!chain.db->onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(QString, window);
        QFETCH(QStringList, rows);
        static const char* kSpring = R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('10', '', '十店');
INSERT INTO T_Bill (RegID, BillNO, SendDate, IsCancel, CustID, CustName) VALUES
  ('2', 'A0401', '2026-04-30 09:00:00', 0, 'C3', 'b户'), ('2', 'A0402', '2026-04-30 15:00:00', 0, 'C4', 'B户'),
  ('2', 'A0403', '2026-05-02 10:00:00', 0, 'C5', 'a户'), ('2', 'A0404', '2026-05-10 10:00:00', 0, 'C5', 'a户'),
  ('2', 'A0405', '2026-05-10 11:00:00', 0, 'C6', 'c户'), ('10', 'A0401', '2026-04-30 09:00:00', 0, 'C3', 'b户'),
  ('10', 'A0406', '2026-05-02 09:00:00', 1, 'C3', 'b户');
INSERT INTO T_BillDetail (RegID, BillNO, CustID, ProductID, ProductName, Amount, BillMoney, InMoney, Lr) VALUES
  ('2', 'A0401', 'C3', 'P1', '鞋', 1, 10, 6, 4), ('2', 'a0402', 'C4', 'P1', '鞋', 2, 20, 12, 8),
  ('2', 'A0403', 'C5', 'P2', '袜', 1, 5, 2, 3), ('2', 'A0404', 'C5', 'P2', '袜', 4, 20, 8, 12),
  ('2', 'A0405', 'C6', 'P1', '鞋', 1, 10, 6, 4), ('10', 'A0401', 'C3', 'P1', '鞋', 5, 50, 30, 20),
  ('10', 'A0406', 'C3', 'P1', '鞋', 9, 90, 54, 36);
)SQL";
        static const char* kSpringGone = R"SQL(
DELETE FROM T_BillDetail WHERE BillNO LIKE 'A04%' OR BillNO LIKE 'a04%';
DELETE FROM T_Bill WHERE BillNO LIKE 'A04%';
DELETE FROM T_ShopLogin WHERE RegID = '10';
)SQL";
        QVERIFY(chain.owner->executeScript(QString::fromUtf8(kSpring)) == 0 && chain.owner->commit() == 0);
        const auto gone = qScopeGuard([this] {
            chain.owner->executeScript(QString::fromUtf8(kSpringGone));
            chain.owner->commit();
        });
        QVERIFY(chain.as(0));
        rt::WindowRef ref = rt::open(window);
        ReportWindow* w = ref.as<ReportWindow>();
        QVERIFY(w);
        w->dp_start->setValue(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        w->dp_end->setValue(QDateTime(QDate(2026, 5, 31), QTime(0, 0)));
        w->ue_refresh();
        rt::DataStore& ds = w->dw_rpt->dataStore();
        QStringList got;
        for (int r = 1; r <= ds.rowCount(); ++r) {
            QStringList period;
            for (const char* c : {"nyear", "jd", "nmonth", "nday"})
                if (ds.columnNumber(QString::fromLatin1(c)) >= 1)
                    period << number(ds, r, QString::fromLatin1(c));
            got << QStringList{ds.getItemString(r, QStringLiteral("shop")),
                               ds.getItemString(r, QStringLiteral("custname")),
                               period.join(u'-'),
                               number(ds, r, QStringLiteral("amount")),
                               number(ds, r, QStringLiteral("billmoney")),
                               number(ds, r, QStringLiteral("inmoney")),
                               number(ds, r, QStringLiteral("lr"))}
                       .join(u'|');
        }
        QCOMPARE(got, rows);
        rt::close(w);
    }
};

QTEST_MAIN(TestOfficePartnerReports)
#include "test_office_partner_reports.moc"
