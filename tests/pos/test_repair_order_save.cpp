// A new repair order stored whole over two shops with the same codes: head,
// lines, stock out, the payment row and the head's payment state in one
// unit, nothing at all when a part fails, and no number given twice.

#include "pos/repair/repair_order_save.h"
#include "pos/repair/repair_store.h"
#include "runtime/sql/engine.h"
#include "tests/pos/insert_refused.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/stored_rows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

using namespace postest;
using bizcore::StoreOutcome;
using rt::Value;

namespace {

const char* kLines = R"(release 1;
table(column=(type=char(50) name=productid dbname="ProductID")
 column=(type=char(50) name=productname dbname="ProductName")
 column=(type=char(50) name=unit dbname="Unit")
 column=(type=char(50) name=ys dbname="Ys")
 column=(type=char(50) name=size dbname="Size")
 column=(type=char(255) name=ph dbname="Ph")
 column=(type=decimal(6) name=amount dbname="Amount")
 column=(type=decimal(6) name=inprice dbname="InPrice")
 column=(type=decimal(6) name=price dbname="Price")
 column=(type=decimal(2) name=billmoney dbname="BillMoney")
 column=(type=decimal(2) name=lr dbname="Lr")
 column=(type=long name=sortid dbname="SortID"))
)";

rt::Decimal d(const char* t) { return *rt::Decimal::parse(QString::fromLatin1(t)); }

// Three parts (two of one stock address) and the grid's empty rows.
void fillLines(rt::DataStore& lines, const QString& second = QStringLiteral("P1"))
{
    lines.create(QString::fromUtf8(kLines));
    auto add = [&](const QString& id, const char* ys, const char* size, const char* amount, const char* price,
                   const char* money) {
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), id);
        lines.setItem(r, QStringLiteral("productname"), id + QStringLiteral("配件"));
        lines.setItem(r, QStringLiteral("ys"), QString::fromUtf8(ys));
        lines.setItem(r, QStringLiteral("size"), QString::fromUtf8(size));
        lines.setItem(r, QStringLiteral("ph"), QString());
        lines.setItem(r, QStringLiteral("amount"), Value(d(amount)));
        lines.setItem(r, QStringLiteral("inprice"), Value(d("6")));
        lines.setItem(r, QStringLiteral("price"), Value(d(price)));
        lines.setItem(r, QStringLiteral("billmoney"), Value(d(money)));
        lines.setItem(r, QStringLiteral("sortid"), r);
    };
    add(QStringLiteral("P1"), "红", "M", "2", "10", "20");
    add(second, "红", "M", "1", "10", "10");
    add(QStringLiteral("P2"), "", "", "1.5", "20", "30");
    for (int i = 0; i < 3; ++i)
        lines.insertRow(0);
}

pos::RepairOrder order(rt::DataStore& lines, const QString& way)
{
    pos::RepairOrder o;
    o.date = QDate(2026, 12, 14);
    o.now = QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30));
    o.custId = QStringLiteral("C1");
    o.custName = QStringLiteral("S1会员");
    o.ck = QStringLiteral("门店");
    o.orderNo = QStringLiteral("SN200");
    o.salesman = QStringLiteral("01");
    o.payWay = way + QString(100, u' ') + QStringLiteral("01");
    o.recordedBy = QStringLiteral("收银员");
    o.lines = &lines;
    return o;
}

QString orderState(const QString& reg)
{
    QString all;
    for (const char* table : {"T_Bill_Wx", "T_BillWxDetail", "T_BillOutPay", "T_Store", "T_Customer"})
        all +=
            rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = ? ORDER BY IID").arg(QString::fromLatin1(table)),
                 {reg})
            + u'\n';
    return all;
}

// Another client of shop 1 saving editor orders of one day for a while,
// cash and "欠款" in turn, each with its number proposed: how many it saved.
int saver(const QString& database, int seconds)
{
    if (!tmpltest::loadLibraries() || db().connect(database) != 0)
        return 10;
    gv_regid = 1;
    QElapsedTimer clock;
    clock.start();
    int saved = 0, cash = 0, failed = 0;
    while (clock.elapsed() < seconds * 1000) {
        rt::DataStore lines;
        fillLines(lines);
        const bool paid = (saved + failed) % 2 == 0;
        const StoreOutcome o =
            pos::saveRepairOrder(order(lines, paid ? QStringLiteral("现金") : QStringLiteral("欠款")));
        if (o.ok) {
            ++saved;
            cash += paid ? 1 : 0;
        } else {
            ++failed;
            std::fprintf(stderr, "%s\n", qPrintable(o.message));
        }
    }
    std::printf("saved %d cash %d failed %d\n", saved, cash, failed);
    return saved > 0 ? 0 : 1;
}

} // namespace

class TestRepairOrderSave : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(
            run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '9'", {QStringLiteral("[年][月][日][流水号]")})
            && run(db(), "UPDATE T_Sys_Option SET KeyData = '4' WHERE IID = '8'")
            && run(db(), "UPDATE T_Sys_Option SET KeyData = '' WHERE IID = '7'") && db().commit() == 0);
    }
    void cleanup() { fx.tearDown(); }

    // An order whose unit runs a second time (a retry after a lost lock or
    // connection) stores what one run stores, every table compared, paid
    // and owed.
    void orderRunTwiceStoresOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("现金") << "现金";
        QTest::newRow("欠款") << "欠款";
    }
    void orderRunTwiceStoresOnce()
    {
        QFETCH(QString, way);
        auto stored = [&](bool again) {
            rt::DataStore lines;
            fillLines(lines);
            std::optional<rt::RepeatUnitsForTests> repeat;
            if (again)
                repeat.emplace(db());
            const StoreOutcome o = pos::saveRepairOrder(order(lines, way));
            if (!o.ok || (repeat && repeat->repeated() == 0))
                return QMap<QString, QStringList>{{QStringLiteral("!"), {o.message, QStringLiteral("not run twice")}}};
            repeat.reset();
            return tarvo::test::storedRows(
                db(), {QStringLiteral("IID"), QStringLiteral("BillIID"), QStringLiteral("RowKey")});
        };
        const auto once = stored(false);
        cleanup();
        init();
        const auto twice = stored(true);
        const QStringList differ = tarvo::test::storedDifferences(once, twice);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
    }

    // What a new order writes by the payment way chosen.
    void writes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("head");    // PayMoney|IsSk|PayTypeName
        QTest::addColumn<QString>("payment"); // the payment row, "" none
        QTest::newRow("现金") << "现金"
                              << "60|已结账|现金"
                              << "WX202612140001|门店|C1|60|60|60|60|60|0||0|2026-12-14 00:00:00";
        QTest::newRow("刷卡") << "刷卡"
                              << "60|已结账|刷卡"
                              << "WX202612140001|门店|C1|60|60|60|0|0|60||0|2026-12-14 00:00:00";
        QTest::newRow("欠款") << "欠款"
                              << "0|未结账|欠款"
                              << "";
        QTest::newRow("月结") << "月结"
                              << "0|未结账|月结"
                              << "";
        QTest::newRow("another way") << "微信"
                                     << "60|已结账|微信"
                                     << "WX202612140001|门店|C1|60|60|60|0|0|0|微信|60|2026-12-14 00:00:00";
    }
    void writes()
    {
        QFETCH(QString, way);
        const QString shop2 = orderState(QStringLiteral("2"));
        rt::DataStore lines;
        fillLines(lines);
        const StoreOutcome o = pos::saveRepairOrder(order(lines, way));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.billNo, QStringLiteral("202612140001"));
        QCOMPARE(rows(db(),
                      "SELECT RegID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, Ck, "
                      "SalesManname, OrderNO, BillNum, BillMoney, BillStatus, IsCheck, IsPrint, RcdMan FROM T_Bill_Wx"),
                 QStringLiteral("1|202612140001|WX202612140001|2026|12|4|2026-12-14 00:00:00|2026-12-14 10:20:30|C1|"
                                "S1会员|门店|01|SN200|1|60|未领机|未审核|未打印|收银员"));
        QTEST(rows(db(), "SELECT PayMoney, IsSk, PayTypeName FROM T_Bill_Wx"), "head");
        QCOMPARE(rows(db(),
                      "SELECT RegID, BillNO, CustID, ProductID, Amount, BillMoney, Ck, SalesmanID FROM "
                      "T_BillWxDetail ORDER BY SortID"),
                 QStringLiteral("1|202612140001|C1|P1|2|20|门店|01\n1|202612140001|C1|P1|1|10|门店|01\n"
                                "1|202612140001|C1|P2|1.5|30|门店|01"));
        QCOMPARE(rows(db(), "SELECT Ck, PID, Ys, Size, Amount FROM T_Store WHERE RegID = '1' ORDER BY IID"),
                 QStringLiteral("门店|P1|红|M|47\n门店|P2|||3.5\n仓库|P1|红|M|7"));
        QTEST(rows(db(),
                   "SELECT BillNO, Ck, CustID, PayMoney, Zje, Yfje, Xj, PayXj, Yhk, Qtzffs, Qtzfje, NDate FROM "
                   "T_BillOutPay WHERE RegID = '1' AND BillNO LIKE 'WX%'"),
              "payment");
        QCOMPARE(orderState(QStringLiteral("2")), shop2);
    }

    // A customer code the master data does not hold yet is added with the
    // order, and the payment row of an order paid at once names that
    // customer as the head does.
    void paymentNamesACustomerTheSaveAdds()
    {
        rt::DataStore lines;
        fillLines(lines);
        pos::RepairOrder o = order(lines, QStringLiteral("现金"));
        o.custId = QStringLiteral("C9");
        o.custName = QStringLiteral("新客户");
        o.address = QStringLiteral("地址甲");
        o.tel = QStringLiteral("电话甲");
        const StoreOutcome out = pos::saveRepairOrder(o);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(rows(db(), "SELECT CustName, Address, Tel FROM T_Customer WHERE RegID = '1' AND CustID = 'C9'"),
                 QStringLiteral("新客户|地址甲|电话甲"));
        QCOMPARE(rows(db(),
                      "SELECT CustID, CustName, Address, Tel, PayMoney FROM T_BillOutPay WHERE RegID = '1' AND "
                      "BillNO LIKE 'WX%'"),
                 QStringLiteral("C9|新客户|地址甲|电话甲|60"));
    }

    // A stored customer's payment row names the customer as the master
    // holds it, whatever the head typed (read with the lock; the desk walk
    // counts the unit's trips on the chain).
    void paymentNamesTheStoredCustomer()
    {
        QVERIFY(
            run(db(), "UPDATE T_Customer SET Address = '地址乙', Tel = '电话乙' WHERE RegID = '1' AND CustID = 'C1'")
            && db().commit() == 0);
        const QString master = rows(db(), "SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'C1'");
        rt::DataStore lines;
        fillLines(lines);
        pos::RepairOrder o = order(lines, QStringLiteral("现金"));
        o.custName = QStringLiteral("头上打的名字");
        const StoreOutcome out = pos::saveRepairOrder(o);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(rows(db(),
                      "SELECT CustID, CustName, Address, Tel, PayMoney FROM T_BillOutPay WHERE RegID = '1' AND "
                      "BillNO LIKE 'WX%'"),
                 QStringLiteral("C1|%1|地址乙|电话乙|60").arg(master));
    }

    // A user who may not see costs gets each part's from its stock row,
    // else from the product: read for every line at once.
    void hiddenCostFromStockElseProduct()
    {
        QVERIFY(run(db(), "UPDATE T_Store SET InPrice = 7 WHERE RegID = '1' AND Ck = '门店' AND PID = 'P1'")
                && run(db(), "UPDATE T_Store SET InPrice = NULL WHERE RegID = '1' AND Ck = '门店' AND PID = 'P2'")
                && db().commit() == 0);
        rt::DataStore lines;
        fillLines(lines);
        pos::RepairOrder o = order(lines, QStringLiteral("现金"));
        o.costHidden = true;
        const StoreOutcome out = pos::saveRepairOrder(o);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(rows(db(),
                      "SELECT ProductID, InPrice, Lr FROM T_BillWxDetail WHERE RegID = '1' AND BillNO = ? "
                      "ORDER BY SortID",
                      {out.billNo}),
                 QStringLiteral("P1|7|6\nP1|7|3\nP2|12|12"));
    }

    // A part typed in small letters is the same stock address as its code
    // in capitals: one row moved by both lines, the order stored.
    void partCodeInAnyCase()
    {
        rt::DataStore lines;
        fillLines(lines, QStringLiteral("p1"));
        const StoreOutcome o = pos::saveRepairOrder(order(lines, QStringLiteral("欠款")));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows(db(), "SELECT Ck, PID, Ys, Size, Amount FROM T_Store WHERE RegID = '1' ORDER BY IID"),
                 QStringLiteral("门店|P1|红|M|47\n门店|P2|||3.5\n仓库|P1|红|M|7"));
    }

    // A service line (a code of no product on file) moves no stock, neither
    // when the order is saved nor when it is deleted; the parts do.
    void serviceLineMovesNoStock()
    {
        const QString before =
            rows(db(), "SELECT Ck, PID, Ys, Size, Amount FROM T_Store WHERE RegID = '1' ORDER BY IID");
        rt::DataStore lines;
        fillLines(lines, QStringLiteral("FW01"));
        const StoreOutcome o = pos::saveRepairOrder(order(lines, QStringLiteral("欠款")));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE ProductID = 'FW01'"), QStringLiteral("1"));
        // No line's profit is left empty.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE Lr IS NULL"), QStringLiteral("0"));
        QCOMPARE(rows(db(), "SELECT Ck, PID, Ys, Size, Amount FROM T_Store WHERE RegID = '1' ORDER BY IID"),
                 QStringLiteral("门店|P1|红|M|48\n门店|P2|||3.5\n仓库|P1|红|M|7"));
        QVERIFY2(pos::RepairStore().remove(o.key).ok, "delete");
        QCOMPARE(rows(db(), "SELECT Ck, PID, Ys, Size, Amount FROM T_Store WHERE RegID = '1' ORDER BY IID"), before);
    }

    // A failure at the second line, the stock or the payment row leaves
    // nothing, and the stock and payment say which failed.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("message");
        QTest::newRow("line 2") << "T_BillWxDetail"
                                << "BAD"
                                << "门店"
                                << "";
        // P2 has no row in 仓库: its stock row is made and refused.
        QTest::newRow("stock") << "T_Store"
                               << "P2"
                               << "仓库"
                               << "调整库存失败！";
        QTest::newRow("payment row") << "T_BillOutPay"
                                     << ""
                                     << "门店"
                                     << "支付数据保存没有成功！";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, product);
        QFETCH(QString, store);
        QFETCH(QString, message);
        const QString shop1 = orderState(QStringLiteral("1")), shop2 = orderState(QStringLiteral("2"));
        const QByteArray code = product.toLatin1();
        QVERIFY(refuseInserts(table.toLatin1().constData(),
                              product.isEmpty() ? nullptr : (table == u"T_Store" ? "PID" : "ProductID"),
                              code.constData()));
        rt::DataStore lines;
        fillLines(lines, product == u"BAD" ? product : QStringLiteral("P1"));
        pos::RepairOrder o = order(lines, QStringLiteral("现金"));
        o.ck = store;
        const StoreOutcome out = pos::saveRepairOrder(o);
        QVERIFY(!out.ok);
        QVERIFY(!out.message.isEmpty());
        QVERIFY2(out.message.startsWith(message), qPrintable(out.message));
        QCOMPARE(orderState(QStringLiteral("1")), shop1);
        QCOMPARE(orderState(QStringLiteral("2")), shop2);
    }

    // Two editors proposed the same number for orders of one day: the second
    // save takes the next; a typed number in use is refused.
    void noNumberTwice()
    {
        rt::DataStore a, b;
        fillLines(a);
        fillLines(b);
        pos::RepairOrder first = order(a, QStringLiteral("现金")), second = order(b, QStringLiteral("欠款"));
        first.billNo = second.billNo = QStringLiteral("202612140001");
        const StoreOutcome one = pos::saveRepairOrder(first);
        const StoreOutcome two = pos::saveRepairOrder(second);
        QVERIFY2(one.ok && two.ok, qPrintable(one.message + two.message));
        QCOMPARE(one.billNo, QStringLiteral("202612140001"));
        QCOMPARE(two.billNo, QStringLiteral("202612140002"));
        rt::DataStore c;
        fillLines(c);
        pos::RepairOrder typed = order(c, QStringLiteral("现金"));
        typed.numberTyped = true;
        typed.billNo = QStringLiteral("202612140002");
        typed.showNo = QStringLiteral("WX202612140002");
        QVERIFY(!pos::saveRepairOrder(typed).ok);
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("2"));
    }

    // Bad input stores nothing.
    void refusals()
    {
        rt::DataStore lines;
        fillLines(lines);
        pos::RepairOrder o = order(lines, QStringLiteral("现金"));
        o.custName = QStringLiteral("  ");
        QCOMPARE(pos::saveRepairOrder(o).message, QStringLiteral("客户名称不能为空！"));
        o = order(lines, QStringLiteral("现金"));
        o.numberTyped = true;
        o.billNo.clear();
        o.custName.clear();
        QCOMPARE(pos::saveRepairOrder(o).message, QStringLiteral("单号不能为空！"));
        // A number of blanks is a number: the name is checked next.
        o.billNo = QStringLiteral("   ");
        QCOMPARE(pos::saveRepairOrder(o).message, QStringLiteral("客户名称不能为空！"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
    }

    // A line without a value of a column its settings require is refused
    // with the settings' caption, its line marked, before the shop's lock
    // is taken: on a server no trip at all, and nothing stored.
    void requiredRefusedBeforeTheLock_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("line");
        QTest::newRow("a quantity of 0") << "amount"
                                         << "数字"
                                         << "数量" << 2;
        QTest::newRow("a colour left blank") << "ys"
                                             << "文本"
                                             << "颜色" << 3;
    }
    void requiredRefusedBeforeTheLock()
    {
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(int, line);
        rt::DataStore lines;
        fillLines(lines);
        // The second part's quantity 0; the third has no colour.
        lines.setItem(2, QStringLiteral("amount"), Value(d("0")));
        pos::RepairOrder o = order(lines, QStringLiteral("现金"));
        o.columns = {{column, caption, type, QStringLiteral("1")}};
        rt::sqlengine::takeLockedUnits();
        const qint64 before = db().roundTrips();
        const StoreOutcome out = pos::saveRepairOrder(o);
        const qint64 took = db().roundTrips() - before;
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY(!out.ok);
        QCOMPARE(out.message, QStringLiteral("请输入%1后再进行保存！").arg(caption));
        QCOMPARE(out.markRow, line);
        if (tarvo::test::onServer()) {
            QVERIFY2(units.empty(),
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                    .arg(units.empty() ? 0 : units.front().trips)
                                    .arg(units.empty() ? QString() : units.front().first)));
            QCOMPARE(took, qint64(0));
        }
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
    }

    // Two editors on two clients saving orders of one day at once: no
    // number twice, every order whole with its three lines and its payment
    // row when paid, and the parts out of stock once per line.
    void twoClientsSaveAtOnce()
    {
        QVERIFY(run(db(), "UPDATE T_Store SET Amount = 100000 WHERE RegID = '1'") && db().commit() == 0);
        const QString shop2 = orderState(QStringLiteral("2"));
        const int seconds = tarvo::test::onServer() ? 6 : 3;
        const QString database = tarvo::test::databaseParm(fx.dbPath());
        db().disconnect();
        QList<QProcess*> clients;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TARVO_REPAIR_SAVER"), database);
            env.insert(QStringLiteral("TARVO_REPAIR_SECONDS"), QString::number(seconds));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            clients << p;
        }
        int saved = 0, cash = 0;
        for (QProcess* p : clients) {
            QVERIFY(p->waitForFinished((seconds + 120) * 1000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
            saved += out.section(u' ', 1, 1).toInt();
            cash += out.section(u' ', 3, 3).toInt();
            qInfo().noquote() << "client:" << out.trimmed();
        }
        QVERIFY(saved > 2);
        QCOMPARE(db().connect(database), 0);
        QCOMPARE(rows(db(),
                      "SELECT COUNT(*), COUNT(DISTINCT BillNO), COUNT(DISTINCT ShowNO) FROM T_Bill_Wx "
                      "WHERE RegID = '1'"),
                 QStringLiteral("%1|%1|%1").arg(saved));
        // Every head has its three lines, and only its own.
        QCOMPARE(rows(db(),
                      "SELECT COUNT(*) FROM T_Bill_Wx h WHERE RegID = '1' AND (SELECT COUNT(*) FROM "
                      "T_BillWxDetail d WHERE d.RegID = '1' AND d.BillNO = h.BillNO) <> 3"),
                 QStringLiteral("0"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE RegID = '1'"), QString::number(3 * saved));
        QCOMPARE(rows(db(),
                      "SELECT COUNT(*), COUNT(DISTINCT BillNO) FROM T_BillOutPay WHERE RegID = '1' AND BillNO "
                      "LIKE 'WX%'"),
                 QStringLiteral("%1|%1").arg(cash));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1' AND PayMoney = 60"),
                 QString::number(cash));
        QCOMPARE(rows(db(), "SELECT Ck, PID, Amount FROM T_Store WHERE RegID = '1' ORDER BY IID"),
                 QStringLiteral("门店|P1|%1\n门店|P2|%2\n仓库|P1|100000")
                     .arg(100000 - 3 * saved)
                     .arg(QString::number(100000 - 1.5 * saved, 'g', 12)));
        QCOMPARE(orderState(QStringLiteral("2")), shop2);
    }

private:
    Fixture fx;
};

int main(int argc, char** argv)
{
    const QString saving = qEnvironmentVariable("TARVO_REPAIR_SAVER");
    if (!saving.isEmpty()) {
        QApplication app(argc, argv);
        return saver(saving, qEnvironmentVariableIntValue("TARVO_REPAIR_SECONDS"));
    }
    QApplication app(argc, argv);
    TestRepairOrderSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_repair_order_save.moc"
