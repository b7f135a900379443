// Scanning into the networked till, by keys: size barcodes, serial numbers,
// product barcodes, the product query, the member discount, and which line
// a scan raises.

#include "runtime/ui/menu.h"
#include "tests/pos/till_fixture.h"

#include <QtTest>

using rt::Decimal;
using rt::Value;
using namespace tilltest;

namespace {

const QList<const char*> kColumns{"productid", "ph", "ys", "size", "amount", "price", "kc", "productname"};

} // namespace

class TestTillScan : public QObject {
    Q_OBJECT
    Fixture fx;

    void scan(const QString& code)
    {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fx.till->sle_tm));
        enterText(fx.till->sle_tm, code);
    }

private slots:
    void initTestCase() { registerStandIn(QStringLiteral("w_product_find_kc")); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void scans_data()
    {
        QTest::addColumn<QString>("codes");      // scanned in turn, " " between
        QTest::addColumn<QString>("zk");         // the member discount shown
        QTest::addColumn<QString>("phname");     // "串号" looks serial numbers up
        QTest::addColumn<QStringList>("picked"); // the product query's answers
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("left"); // what the entry field keeps
        using L = QStringList;
        const QString blueL = QStringLiteral("P1||蓝|L|1|12|3|S1衬衫");
        QTest::newRow("size barcode") << "88001"
                                      << "0"
                                      << "批号" << L{} << L{blueL} << "";
        QTest::newRow("size barcode twice raises the line") << "88001 88001"
                                                            << "0"
                                                            << "批号" << L{} << L{"P1||蓝|L|2|12|3|S1衬衫"} << "";
        QTest::newRow("product barcode: the stock row's variant")
            << "69001"
            << "0"
            << "批号" << L{} << L{"P1||红|M|1|10|50|S1衬衫"} << "";
        QTest::newRow("serial number's end") << "12345"
                                             << "0"
                                             << "串号" << L{} << L{"P2|SN12345|||1|22|1|S1裤子"} << "";
        QTest::newRow("serials off: to the product query") << "SN12345"
                                                           << "0"
                                                           << "批号" << L{""} << L{} << "SN12345";
        QTest::newRow("the query's picks, one line each")
            << "衬"
            << "0"
            << "批号" << L{"P1^^红^M,P1^^蓝^L,"} << L{"P1||红|M|1|10|50|S1衬衫", blueL} << "";
        QTest::newRow("the same pick twice: one line of 2")
            << "裤"
            << "0"
            << "批号" << L{"P2^^^,P2^^^"} << L{"P2||||2|20|5|S1裤子"} << "";
        QTest::newRow("a pick on no product list stops") << "x"
                                                         << "0"
                                                         << "批号" << L{"PX^^^,P1^^红^M"} << L{} << "x";
        QTest::newRow("discount 0.9") << "88001"
                                      << "0.9"
                                      << "批号" << L{} << L{"P1||蓝|L|1|10.8|3|S1衬衫"} << "";
        QTest::newRow("discount in tenths") << "88001"
                                            << "9"
                                            << "批号" << L{} << L{"P1||蓝|L|1|10.8|3|S1衬衫"} << "";
        QTest::newRow("discount not a number") << "88001"
                                               << "abc"
                                               << "批号" << L{} << L{blueL} << "";
        QTest::newRow("a quote is text") << "O'x"
                                         << "0"
                                         << "批号" << L{""} << L{} << "O'x";
    }
    void scans()
    {
        QFETCH(QString, codes);
        QFETCH(QString, zk);
        QFETCH(QString, phname);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, expected);
        QFETCH(QString, left);
        gv_phname = phname;
        scripts()[QStringLiteral("w_product_find_kc")].answers = picked;
        QVERIFY(fx.openTill());
        fx.till->st_zk->setText(zk);
        for (const QString& code : codes.split(u' '))
            scan(code);
        QCOMPARE(lines(fx.till->dw_det, kColumns), expected);
        QCOMPARE(fx.till->sle_tm->text(), left);
        // A pick that is nowhere is said, not dropped.
        QCOMPARE(fx.dialogs->messages().texts(), picked.join(u',').startsWith(QStringLiteral("PX"))
                                                     ? QStringList{"商品资料中没有编号为【PX】的商品！"}
                                                     : QStringList());
        if (!picked.isEmpty())
            QCOMPARE(scripts()[QStringLiteral("w_product_find_kc")].parms.first(), QStringLiteral("门店,") + codes);
    }

    // The product query's link: the store trimmed, the pick's batch asked
    // for even when empty, an empty item stopping the rest. The entry's
    // query leaves an empty batch out.
    void productQueryLink_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("link"); // else typed into the entry
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;
        QTest::newRow("link: the row of no batch") << "P2^^^" << true << L{"P2||||1|20|5|S1裤子"};
        QTest::newRow("entry: the store's first row") << "P2^^^" << false << L{"P2||||1|30|9|S1裤子"};
        QTest::newRow("an empty item stops") << "P1^^红^M,,P2^^^" << true << L{"P1||红|M|1|10|50|S1衬衫"};
        QTest::newRow("five fields: no size") << "P1^^红^M^x" << true << L{"P1||红||1|15|4|S1衬衫"};
        // A pick the store holds no row of adds nothing (said once); the
        // picks beside it go in.
        QTest::newRow("no row of the pick") << "P1^^绿^M,P2^^^,P1^^黄^M" << true << L{"P2||||1|20|5|S1裤子"};
    }
    void productQueryLink()
    {
        QFETCH(QString, picked);
        QFETCH(bool, link);
        QFETCH(QStringList, expected);
        QVERIFY(run(db(),
                    "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, ProductType, Ys, Size, Ph, InPrice, Price, "
                    "Amount) VALUES (99, '1', '门店', 'P2', 'S1裤子', '裤', '', '', 'B0', 12, 30, 9)"));
        QVERIFY(run(db(),
                    "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, ProductType, Ys, Size, Ph, InPrice, Price, "
                    "Amount) VALUES (98, '1', '门店', 'P1', 'S1衬衫', '衫', '红', '', '', 8, 15, 4)"));
        QCOMPARE(db().commit(), 0);
        scripts()[QStringLiteral("w_product_find_kc")].answers << picked;
        QVERIFY(fx.openTill());
        if (link)
            fx.till->st_11->onClicked();
        else
            scan(QStringLiteral("zz"));
        QCOMPARE(lines(fx.till->dw_det, kColumns), expected);
        QCOMPARE(scripts()[QStringLiteral("w_product_find_kc")].parms.first(),
                 link ? QStringLiteral("门店,") : QStringLiteral("门店,zz"));
        QCOMPARE(fx.dialogs->messages().texts(),
                 picked.contains(QStringLiteral("绿")) ? QStringList{"仓库【门店】中没有该商品的库存！"}
                                                       : QStringList());
    }

    // A scan raises only a sold line of the same goods: not a return line,
    // not a gift.
    void linesAScanKeepsApart_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rem");
        QTest::addColumn<int>("lines");
        QTest::newRow("a return line of -2") << "-2"
                                             << "" << 2;
        QTest::newRow("a gift") << "1"
                                << "赠送" << 2;
        QTest::newRow("a line taken for points") << "1"
                                                 << "积分兑换" << 2;
        QTest::newRow("a sold line") << "1"
                                     << "" << 1;
    }
    void linesAScanKeepsApart()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rem);
        QFETCH(int, lines);
        QVERIFY(fx.openTill());
        rt::DataStore& d = fx.till->dw_det->dataStore();
        const int r = d.insertRow(0);
        for (const auto& [c, v] : QList<std::pair<const char*, Value>>{{"productid", QStringLiteral("P1")},
                                                                       {"ph", QString()},
                                                                       {"ys", QStringLiteral("蓝")},
                                                                       {"size", QStringLiteral("L")},
                                                                       {"amount", *Decimal::parse(amount)},
                                                                       {"rem", rem}})
            d.setItem(r, QString::fromLatin1(c), v);
        scan(QStringLiteral("88001"));
        QCOMPARE(fx.till->dw_det->rowCount(), lines);
        QCOMPARE(d.getItem(lines, QStringLiteral("amount")).toDecimal(), lines == 1 ? Decimal(2) : Decimal(1));
    }

    // Other tills sell from the same stock: a new line reads it now.
    void stockReadAtTheScan()
    {
        QVERIFY(fx.openTill());
        QVERIFY(run(db(), "UPDATE T_Store SET Amount = 1 WHERE RegID = '1' AND IID = 110"));
        QCOMPARE(db().commit(), 0);
        scan(QStringLiteral("88001"));
        QCOMPARE(lines(fx.till->dw_det, kColumns), QStringList{"P1||蓝|L|1|12|1|S1衬衫"});
        // Line amounts, points and total follow at once: mode 1, 1 point a yuan.
        QCOMPARE(fx.till->dw_det->getItem(1, QStringLiteral("jf")).toDecimal(), Decimal(12));
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("12"));
    }

    // A product entered on the server while the till is open sells: after
    // the product editor's save (which reads the shop's products again),
    // after 系统刷新, and when the product query offers it.
    void productEnteredWhileOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");   // scanned
        QTest::addColumn<QString>("picked"); // the product query's answer
        QTest::newRow("the product editor's save") << "save"
                                                   << "69009"
                                                   << "";
        QTest::newRow("系统刷新") << "refresh"
                              << "69009"
                              << "";
        QTest::newRow("the product query") << ""
                                           << "zz"
                                           << "PN^^^";
    }
    void productEnteredWhileOpen()
    {
        QFETCH(QString, how);
        QFETCH(QString, code);
        QFETCH(QString, picked);
        scripts()[QStringLiteral("w_product_find_kc")].answers << picked;
        QVERIFY(fx.openTill());
        QVERIFY(run(db(),
                    "INSERT INTO T_Product (IID, RegID, ProductID, ProductName, GG, Unit, Price, InPrice, TM) "
                    "VALUES (150, '1', 'PN', 'S1新品', 'G', '件', 15, 9, '69009')"));
        QVERIFY(run(db(),
                    "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) "
                    "VALUES (150, '1', '门店', 'PN', 'S1新品', '', '', '', 9, 15, 4)"));
        QCOMPARE(db().commit(), 0);
        if (how == QLatin1String("save"))
            QCOMPARE(rt::callGlobalFunction(QStringLiteral("f_shop_products")).toString(), QString());
        else if (how == QLatin1String("refresh"))
            fx.till->menu->click(QStringLiteral("m_系统刷新"));
        fx.till->sle_tm->setFocus();
        scan(code);
        QCOMPARE(lines(fx.till->dw_det, kColumns), QStringList{"PN||||1|15|4|S1新品"});
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        // Found by its barcode, the product query never opened.
        QCOMPARE(scripts()[QStringLiteral("w_product_find_kc")].parms.size(), picked.isEmpty() ? 0 : 1);
    }

    // 系统刷新 keeps the sale as it stands: its lines, the store and the
    // salesman chosen, not the lines kept at the last close.
    void refreshKeepsTheSale()
    {
        QVERIFY(fx.openTill());
        scan(QStringLiteral("88001"));
        fx.till->close(); // the lines kept as a close keeps them
        scan(QStringLiteral("69002"));
        rt::DropDownListBox* store = fx.till->ddlb_ck;
        QVERIFY(store->selectItem(QStringLiteral("仓库")) > 0);
        fx.till->ddlb_ck_changed();
        QVERIFY(fx.till->ddlb_ywy->selectItem(QStringLiteral("乙")) > 0);
        const QStringList before = lines(fx.till->dw_det, kColumns);
        QCOMPARE(before.size(), 2);
        fx.till->menu->click(QStringLiteral("m_系统刷新"));
        QCOMPARE(lines(fx.till->dw_det, kColumns), before);
        QCOMPARE(store->text(), QStringLiteral("仓库"));
        QCOMPARE(fx.till->ddlb_ywy->text(), QStringLiteral("乙"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
    }
};

QTEST_MAIN(TestTillScan)
#include "test_till_scan.moc"
