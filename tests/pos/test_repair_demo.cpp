// The chain demo's repair desk: shop 1's seven intake orders, one in each
// progress state, one with its advance paid, made as the shop's own login
// through the intake and the list's commands, and two orders of the repair
// editor (cash, owed); shop 2 has none.

#include "tests/pos/sale_fixture.h"
#include "tests/support/chain_database.h"

extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);

using namespace postest;

class TestRepairDemo : public QObject {
    Q_OBJECT

private slots:
    void ordersOfTheDesk()
    {
        QVERIFY(tmpltest::loadLibraries());
        tarvo::test::ProgramFolder folder;
        gs_path = folder.path();
        QString why;
        tarvo::test::ChainDatabase chainDb;
        QVERIFY2(chainDb.create(true, &why), qPrintable(why));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("admin");
        for (const char* shop : {"1", "2"}) {
            char error[2048] = {0};
            QVERIFY2(tarvo_console_chain_demo_sales(chainDb.shopParm(QString::fromLatin1(shop)).toUtf8().constData(),
                                                    shop, error, int(sizeof error)),
                     error);
        }
        QCOMPARE(gv_regid, 0);
        auto t = std::make_unique<rt::Transaction>();
        QCOMPARE(t->connect(chainDb.ownerParm()), 0);
        QCOMPARE(rows(*t, "SELECT BillNO, ShowNO, CustID, BillStatus, Rem10, YfMoney, IsSk FROM T_Bill_Wx "
                          "WHERE RegID = '1' ORDER BY BillNO"),
                 QStringLiteral("2026030001|WX2026030001|V0001|2026-03-02 等待维修||0|未结账\n"
                                "2026030002|WX2026030002|V0002|2026-03-03 正在维修||50|未结账\n"
                                "2026030003|WX2026030003|V0001|2026-03-03 送厂维修||0|未结账\n"
                                "2026030004|WX2026030004|V0002|2026-03-03 送厂返回||0|未结账\n"
                                "2026030005|WX2026030005|V0001|2026-03-03 维修完成||0|未结账\n"
                                "2026030006|WX2026030006|V0002|2026-03-03 通知领机||0|未结账\n"
                                "2026030007|WX2026030007|V0001|2026-03-03 已领机|2026-03-03|0|未结账\n"
                                // The editor's two, numbered by day: they count apart from the intakes'.
                                "202603020001|WX202603020001|V0001|未领机||0|已结账\n"
                                "202603020002|WX202603020002|V0002|未领机||0|未结账"));
        QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_BillWxDetail WHERE RegID = '1' AND ProductID = '0'"),
                 QStringLiteral("5"));
        // Two intakes were worked on: a part from stock, at its cost, and the labour.
        QCOMPARE(rows(*t, "SELECT d.BillNO, d.SortID, d.ProductName, d.Amount, d.InPrice, d.BillMoney, w.BillMoney FROM "
                          "T_BillWxDetail d JOIN T_Bill_Wx w ON w.RegID = d.RegID AND w.BillNO = d.BillNO WHERE "
                          "d.RegID = '1' AND d.ProductID <> '0' AND d.BillNO NOT LIKE '20260302%' "
                          "ORDER BY d.BillNO, d.SortID"),
                 QStringLiteral("2026030002|1|保温杯|1|30|59|139\n2026030002|2|屏幕更换人工费|1|0|80|139\n"
                                "2026030005|1|保温杯|1|30|59|89\n2026030005|2|天线检修人工费|1|0|30|89"));
        // The editor's two orders, with their parts.
        QCOMPARE(rows(*t, "SELECT BillNO, ProductID, Amount, BillMoney, Ck FROM T_BillWxDetail WHERE RegID = '1' AND "
                          "BillNO LIKE '20260302%' ORDER BY BillNO"),
                 QStringLiteral("202603020001|1004|1|299|一店门市\n202603020002|1003|2|118|一店门市"));
        QCOMPARE(rows(*t, "SELECT BillNO, PayMoney FROM T_Bill_Wx WHERE RegID = '1' AND BillNO LIKE '20260302%' "
                          "ORDER BY BillNO"),
                 QStringLiteral("202603020001|299\n202603020002|0"));
        // 24 in stock, one sold, one used on each of the two repairs, two on the editor's order.
        QCOMPARE(rows(*t, "SELECT Amount FROM T_Store WHERE RegID = '1' AND PID = '1003'"), QStringLiteral("19"));
        QCOMPARE(rows(*t, "SELECT BillNO, CustID, PayMoney FROM T_BillOutPay WHERE RegID = '1' AND BillNO LIKE 'WX%' "
                          "ORDER BY BillNO"),
                 QStringLiteral("WX2026030002|V0002|50\nWX202603020001|V0001|299"));
        QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID <> '1'"), QStringLiteral("0"));
        // Every shop has the repair template to print them on.
        QCOMPARE(rows(*t, "SELECT RegID, Row FROM T_Bill_Style WHERE ReportDw = '维修单' ORDER BY RegID"),
                 QStringLiteral("|10\n1|10\n2|10"));
        gs_path.clear();
    }
};

QTEST_MAIN(TestRepairDemo)
#include "test_repair_demo.moc"
