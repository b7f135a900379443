// The sales order's save and delete without a window, on both engines: new,
// re-saved and renumbered orders, refusals, failures part-way, the master
// data an order adds, numbering, and two processes saving at once.

#include "business/documents/number_service.h"
#include "business/orders/order_store.h"

#include "tests/business/orders/order_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using bizcore::LineColumn;
using bizcore::orders::OrderHead;
using ordertest::head;
using ordertest::Line;
using ordertest::lines;
using ordertest::rows;
using ordertest::run;
using rt::Decimal;

namespace {

// The table name is joined into the SQL, since a name cannot be a bound parameter; pass only names
// written in this file.
int count(const QString& table) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt(); }

// A stored order as the editor holds it after loading it.
OrderHead stored(qint64 iid, const QString& prodText = {})
{
    // The row comes back as one text with "|" between the columns, so a "|" inside a customer name
    // would shift the fields. Send date, salesman and the rest come from head(), not from the
    // stored row; a test that cares about them sets them itself.
    const QStringList f =
        rows(QStringLiteral("SELECT BillNO, ShowNO, CustID, CustName FROM T_Bill_Dd WHERE IID = ?"), {iid})
            .value(0)
            .split(u'|');
    OrderHead h = head(f.value(2), f.value(3));
    // isNew and iid together make the save a change of that row instead of a new order.
    h.isNew = false;
    h.iid = iid;
    h.billNo = f.value(0);
    h.showNo = f.value(1);
    // The "before" half of the change log. The save takes it from here as given and does not
    // rebuild it from the stored lines.
    h.prodText = prodText;
    return h;
}

// Used on both sides: each worker saves this many, and twoProcesses() expects twice as many, 2 ×
// 30 = 60.
constexpr int kWorkerOrders = 30;

// One of two processes saving orders of one day on one database.
int worker(const QString& db, const QString& tag)
{
    // The parent accepts exit code 0 alone, so a failed connect (10), a failed load in main (20)
    // and a count of failed saves all fail the test.
    if (rt::sqlca().connect(db) != 0)
        return 10;
    // This process runs no fixture, so it sets the login and working month itself before the first
    // save.
    gs_userid = QStringLiteral("admin");
    gs_username = tag;
    gv_year = 2026;
    gv_month = 3;
    int failures = 0;
    for (int i = 0; i < kWorkerOrders; ++i) {
        // The same product and customer in every order of both processes, so that the two also
        // compete to add the same master data.
        auto ls = lines({{QStringLiteral("P1"), QStringLiteral("一"), QStringLiteral("1"), QStringLiteral("2")}});
        // No number is typed, so each save has to find a free one while the other process does the
        // same. The time is the machine's, not the test clock's.
        const auto r = bizcore::orders::saveOrder(head(QStringLiteral("C1"), QStringLiteral("甲")), *ls, {},
                                                  QDateTime::currentDateTime());
        // A refused save is counted and the loop goes on, so the exit code tells how many failed.
        if (!r.ok) {
            qWarning().noquote() << tag << r.message;
            ++failures;
        }
    }
    return failures;
}

} // namespace

// Each test starts on a newly set up database with the clock at 2026-03-20 10:00:00, which is why
// keys count from 1 and numbers from 202603200001. fx.save() moves the clock on a minute, so a
// second order is dated 10:01. rows() gives one text per row, columns joined by "|" and null
// written as "~"; an expected "||" is therefore empty text or an empty cell, not null.
class TestOrderStore : public QObject {
    Q_OBJECT
    ordertest::Fixture fx;

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void newOrder()
    {
        // The customer is there beforehand and the products are not, so one save shows both cases:
        // C1 must not be added again, P1 and P2 must be.
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName, SellNum, AccMoney) VALUES (1, 'C1', '甲', 0, 0)"));
        auto ls = lines({{"P1", "角钢", "2", "10"}, {"P2", "扁钢", "1.5", "5"}});
        // A null GG is to be stored as empty text: the line below reads P1||2, not P1|~|2.
        ls->setItem(1, "gg", rt::Value());
        const auto r = fx.save(head("C1", "甲"), *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.iid, 1);
        QCOMPARE(r.billNo, QStringLiteral("202603200001"));
        QCOMPARE(r.showNo, QStringLiteral("DD202603200001"));
        // The totals come from the lines: quantity 2 + 1.5 = 3.5, money 2 × 10 + 1.5 × 5 = 27.5.
        // NDate keeps the time of the save, BillDate only its day. The four state columns stay
        // null in a new order.
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, CustName, "
                      "SalesmanID, CarID, PayType, PayTypeName, BillNum, BillMoney, YsMoney, Zk, ZkMoney, YfMoney, "
                      "PayMoney, QkMoney, Sales, PreArrears, SumArrears, Ck, RcdMan, BillStatus, IsOK, IsPrint, "
                      "IsCheck FROM T_Bill_Dd"),
                 QStringList{"1|202603200001|DD202603200001|2026|3|1|2026-03-20 10:00:00|2026-03-20 00:00:00|"
                             "2026-03-25 00:00:00|C1|甲|张三||00020001|现金|3.5|27.5|27.5|0|0|0|0|0|0|0|0|产品库|"
                             "管理员|~|~|~|~"});
        // Each line repeats the head's number, date, customer, salesman and Ck, so a change to the
        // head has to reach the lines too.
        QCOMPARE(rows("SELECT IID, BillNO, NDate, CustID, CustName, SalesmanID, Ck, ProductID, GG, Amount, BillMoney "
                      "FROM T_BillDdDetail ORDER BY IID"),
                 (QStringList{"1|202603200001|2026-03-20 10:00:00|C1|甲|张三|产品库|P1||2|20",
                              "2|202603200001|2026-03-20 10:00:00|C1|甲|张三|产品库|P2||1.5|7.5"}));
        // The products the master data lacked; the customer it had.
        QCOMPARE(
            rows("SELECT ProductID, ProductName, Spell, GG, ProductType, InPrice, Price FROM T_Product ORDER BY IID"),
            (QStringList{"P1|角钢|JG|||0|10", "P2|扁钢|BG|||0|5"}));
        QCOMPARE(count("T_Customer"), 1);
        // An order moves no stock and no customer totals.
        QCOMPARE(count("T_Store"), 0);
        QCOMPARE(rows("SELECT SellNum, AccMoney FROM T_Customer"), QStringList{"0|0"});
        // One log row for the whole save: the two products added on the way leave none of their
        // own.
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log"), QStringList{"新增订单：202603200001"});
    }

    void workingMonthIsNotTheClocks()
    {
        // The login is set to May while the clock stays in March, so a column filled from the
        // wrong source shows at once: NMonth 5 and Jd 2 against a number of 20260320.
        gv_year = 2026;
        gv_month = 5;
        auto ls = lines({{"P1", "一", "1", "1"}});
        const auto r = fx.save(head("C1", "甲"), *ls);
        QVERIFY(r.ok);
        // The number follows the clock's day, the period columns the login.
        QCOMPARE(rows("SELECT BillNO, NYear, NMonth, Jd, NDate FROM T_Bill_Dd"),
                 QStringList{"202603200001|2026|5|2|2026-03-20 10:00:00"});
        // A month outside the year gives quarter 0, not an error and not quarter 5.
        gv_month = 13;
        QCOMPARE(bizcore::orders::quarterOf(gv_month), 0);
        QCOMPARE(bizcore::orders::quarterOf(12), 4);
        QCOMPARE(bizcore::orders::quarterOf(1), 1);
    }

    void resaveKeepsKeyDateAndStates()
    {
        auto ls = lines({{"P1", "一", "2", "10"}, {"P2", "二", "1", "5"}});
        QVERIFY(fx.save(head("C1", "甲"), *ls).ok);
        auto other = lines({{"P9", "九", "1", "1"}});
        QVERIFY(fx.save(head("C2", "乙"), *other).ok);
        // Written straight to the table, because stored() loads none of these states: the save has
        // to leave the columns alone, not write back what the head holds.
        QVERIFY(run(
            "UPDATE T_Bill_Dd SET BillStatus = '已开单', IsOK = 1, IsPrint = '1', IsCheck = '已审核' WHERE IID = 1"));
        // P3 stands between P1 and P2 so that the new keys prove the line order: 4, 5, 6 go to P1,
        // P3, P2.
        auto ls2 = lines({{"P1", "一", "3", "10"}, {"P3", "三", "1", "4"}, {"P2", "二", "1", "5"}});
        OrderHead h = stored(1, "修改前|P1--2|P2--1");
        // A head field that has to change, next to those that must not.
        h.sendDate = QDate(2026, 3, 28);
        const auto r = fx.save(h, *ls2);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.iid, 1);
        // Money is counted anew, 3 × 10 + 4 + 5 = 39, while NDate stays at 10:00 although this
        // save runs two minutes later.
        QCOMPARE(rows("SELECT IID, BillNO, NDate, BillDate, SendDate, BillMoney, BillStatus, IsOK, IsPrint, IsCheck "
                      "FROM T_Bill_Dd WHERE IID = 1"),
                 QStringList{"1|202603200001|2026-03-20 10:00:00|2026-03-20 00:00:00|2026-03-28 00:00:00|39|已开单|1|1|"
                             "已审核"});
        // The lines are written again under new keys.
        QCOMPARE(rows("SELECT IID, ProductID FROM T_BillDdDetail WHERE BillNO = '202603200001' ORDER BY IID"),
                 (QStringList{"4|P1", "5|P3", "6|P2"}));
        // The two new orders were logged first, so the change is the third row. Its text is the
        // number, the head's prodText, then the new lines as "|product--quantity".
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey").value(2),
                 QStringLiteral("修改订单：202603200001修改前|P1--2|P2--1修改后|P1--3|P3--1|P2--1"));
    }

    void renumberedOrder()
    {
        auto ls = lines({{"P1", "一", "1", "1"}});
        QVERIFY(fx.save(head("C1", "甲"), *ls).ok);
        auto ls2 = lines({{"P1", "一", "1", "1"}});
        QVERIFY(fx.save(head("C2", "乙"), *ls2).ok); // 202603200002

        // Another order's number is in use; its own number is not.
        OrderHead h = stored(1);
        // Marks billNo as entered by the user, which makes the save test whether the number is in
        // use.
        h.numberTyped = true;
        h.billNo = QStringLiteral("202603200002");
        auto ls3 = lines({{"P1", "一", "2", "1"}});
        auto r = fx.save(h, *ls3);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("单号已经被使用，请重新输入单号！"));
        // The same head and lines as in the refused save. The order's own row does not count as a
        // use of the number, otherwise no order could be saved with its number retyped.
        h.billNo = QStringLiteral("202603200001");
        QVERIFY(fx.save(h, *ls3).ok);

        // A typed number need not follow the date pattern. ShowNO is stored as the caller gives
        // it, so both fields are set here.
        h.billNo = QStringLiteral("X-9");
        h.showNo = QStringLiteral("DDX-9");
        r = fx.save(h, *ls3);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The row is found by IID, so a new number changes neither the key nor NDate.
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO, NDate FROM T_Bill_Dd ORDER BY IID"),
                 (QStringList{"1|X-9|DDX-9|2026-03-20 10:00:00", "2|202603200002|DD202603200002|2026-03-20 10:01:00"}));
        // The old number's lines went with it; the other order kept its own.
        QCOMPARE(rows("SELECT BillNO, COUNT(*) FROM T_BillDdDetail GROUP BY BillNO ORDER BY BillNO"),
                 (QStringList{"202603200002|1", "X-9|1"}));
    }

    void failureAtLineThreeLeavesTheStoredOrder()
    {
        auto ls = lines({{"P1", "一", "2", "10"}});
        QVERIFY(fx.save(head("C1", "甲"), *ls).ok);
        // One row that sums up each table the save may touch. MAX(IID) is there because lines
        // deleted and written again would leave the counts and the sum as they were, but not the
        // highest key.
        const QString snapshot = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM T_Bill_Dd), (SELECT COUNT(*) FROM T_BillDdDetail), (SELECT COUNT(*) FROM "
            "T_Product), (SELECT COUNT(*) FROM T_Customer), (SELECT COUNT(*) FROM T_Sys_Log), (SELECT MAX(IID) FROM "
            "T_BillDdDetail), (SELECT SUM(Amount) FROM T_BillDdDetail)");
        const QStringList before = rows(snapshot);
        // Refuses the third line only: by then the first two are written, so there is work to take
        // back.
        QVERIFY(tarvo::test::refuseChanges(
            rt::sqlca(), "t_fail", "BEFORE INSERT ON T_BillDdDetail WHEN NEW.ProductID = 'BAD'", "refused here"));
        // Committed on its own, so that the rollback of the failing save does not remove the
        // trigger with it.
        QCOMPARE(rt::sqlca().commit(), 0);
        auto ls2 = lines({{"P1", "一", "5", "10"}, {"", "新货", "1", "1"}, {"BAD", "坏", "1", "1"}});
        OrderHead h = stored(1);
        h.custId = QString(); // a new customer, never added
        const auto r = fx.save(h, *ls2);
        QVERIFY(!r.ok);
        // The message is the save's own text followed by the database's, so both parts are looked
        // for.
        QVERIFY2(r.message.startsWith("数据保存没有成功2！") && r.message.contains("refused here"),
                 qPrintable(r.message));
        QCOMPARE(rows(snapshot), before);
        QCOMPARE(rows("SELECT IID, BillNO, CustID FROM T_Bill_Dd"), QStringList{"1|202603200001|C1"});
        // The code the check generated for line 2 is taken back.
        QCOMPARE(ls2->getItemString(2, "productid"), QString());
    }

    void changeNeedsTheRight()
    {
        auto ls = lines({{"P1", "一", "1", "1"}});
        QVERIFY(fx.save(head("C1", "甲"), *ls).ok);
        QVERIFY(run("INSERT INTO T_User (IID, LoginID, UserName) VALUES ('7', 'u1', '李四')"));
        // From here on the login is a user without any row in T_Sys_User_Right.
        gs_userid = QStringLiteral("u1");
        gs_username = QStringLiteral("李四");
        auto ls2 = lines({{"P1", "一", "9", "1"}});
        const auto r = fx.save(stored(1), *ls2);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("您没有修改权限，请联系管理员授权！"));
        // Still 1 and not 9: the refusal comes without a trace in the stored lines.
        QCOMPARE(rows("SELECT Amount FROM T_BillDdDetail"), QStringList{"1"});
        // A new order needs no right.
        QVERIFY(fx.save(head("C1", "甲"), *ls2).ok);
        // The right is read from the table at the save, not remembered from the refusal: the same
        // change by the same user now passes.
        QVERIFY(run("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES ('u1100202', 'u1', '100202')"));
        QVERIFY(fx.save(stored(1), *ls2).ok);
    }

    void newProductAndCustomerOnce()
    {
        // N1 stands twice with different names and prices. The first line makes the product, so 新品
        // at 3 is kept and 另名 at 4 adds nothing. The third line has no code and is given one.
        auto ls = lines({{"N1", "新品", "1", "3"}, {"N1", "另名", "2", "4"}, {"", "无码", "1", "1"}});
        // An empty CustID with a name means a customer still to be added.
        OrderHead h = head("", "新客户");
        h.address = QStringLiteral("某路1号");
        h.tel = QStringLiteral("13700000000");
        h.linkMan = QStringLiteral("王五");
        const auto r = fx.save(h, *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The new ID is the clock's time to the second. The product code below is the same time
        // followed by 03, the line being the third. The result hands the ID back, so that the next
        // save can name the customer by it.
        QCOMPARE(r.partnerId, QStringLiteral("20260320100000"));
        QCOMPARE(rows("SELECT ProductID, ProductName, Price FROM T_Product ORDER BY IID"),
                 (QStringList{"N1|新品|3", "2026032010000003|无码|1"}));
        QCOMPARE(rows("SELECT CustID, CustName, Spell, Address, Tel, LinkMan, AccMoney FROM T_Customer"),
                 QStringList{"20260320100000|新客户|XKH|某路1号|13700000000|王五|0"});
        // Saved under the returned ID, the order finds both the product and the customer and adds
        // neither.
        auto ls2 = lines({{"N1", "新品", "1", "3"}});
        QVERIFY(fx.save(head(r.partnerId, "新客户"), *ls2).ok);
        QCOMPARE(count("T_Product"), 2);
        QCOMPARE(count("T_Customer"), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("billNo"); // typed; "" none, "-" empty
        QTest::addColumn<QString>("custName");
        QTest::addColumn<QStringList>("names"); // one line each, "" without name
        // "ColName:ColType" made required; a cell of line 2 is left empty ("-" first: of line 1 too)
        QTest::addColumn<QString>("required");
        // An empty message stands for a save that goes through. Beside the message the save
        // returns focus, a control's name or nothing, and markRow, the line at fault counted from
        // 1, or 0 for none.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("markRow");
        // "-" is a number typed and left empty, which is refused. An empty billNo column means
        // nothing was typed, and the save finds a number itself.
        QTest::newRow("typed empty number") << "-"
                                            << "甲" << QStringList{"一"} << ""
                                            << "单号不能为空！"
                                            << "sle_cust" << 0;
        // refusals() puts an order with this number into the table before it saves.
        QTest::newRow("typed number in use") << "202603190001"
                                             << "甲" << QStringList{"一"} << ""
                                             << "单号已经被使用，请重新输入单号！"
                                             << "" << 0;
        // The head still carries CustID C1: a known ID does not make up for an empty name.
        QTest::newRow("no customer name") << ""
                                          << "" << QStringList{"一"} << ""
                                          << "客户名称不能为空！"
                                          << "sle_cust" << 0;
        QTest::newRow("no lines") << ""
                                  << "甲" << QStringList{} << ""
                                  << "产品数据不允许为空！"
                                  << "" << 0;
        // The name is a single blank, which counts as no name.
        QTest::newRow("line without name") << ""
                                           << "甲" << QStringList{"一", " "} << ""
                                           << "请输入产品名称后再进行保存！"
                                           << "" << 2;
        QTest::newRow("required number is zero") << ""
                                                 << "甲" << QStringList{"一", "二"} << "Rem11:数字"
                                                 << "请输入自定义11后再进行保存！"
                                                 << "" << 2;
        QTest::newRow("required text is null") << ""
                                               << "甲" << QStringList{"一", "二"} << "Rem1:字符"
                                               << "请输入自定义1后再进行保存！"
                                               << "" << 2;
        // A line is checked whole before the next one's name.
        QTest::newRow("required of line 1 before the name of line 2") << ""
                                                                      << "甲" << QStringList{"一", " "} << "-Rem1:字符"
                                                                      << "请输入自定义1后再进行保存！"
                                                                      << "" << 1;
        // The passing case, which shows that a required column alone does not refuse an order.
        QTest::newRow("required, present") << ""
                                           << "甲" << QStringList{"一"} << "Rem1:字符"
                                           << ""
                                           << "" << 0;
    }
    void refusals()
    {
        QFETCH(QString, billNo);
        QFETCH(QString, custName);
        QFETCH(QStringList, names);
        QFETCH(QString, required);
        // The leading "-" is a mark for this test only and has to come off before the column name
        // is read.
        const bool firstEmpty = required.startsWith(u'-');
        if (firstEmpty)
            required.remove(0, 1);
        // Serves the row with a number in use, and is the one order left when the count is taken
        // at the end.
        QVERIFY(run("INSERT INTO T_Bill_Dd (IID, BillNO) VALUES (9, '202603190001')"));
        QList<Line> ls;
        for (const QString& n : names)
            ls.append({"P1", n, "1", "1"});
        auto ds = lines(ls);
        QList<LineColumn> cols;
        if (!required.isEmpty()) {
            // "Rem11:数字" gives column Rem11, label 自定义11 (mid(3) drops "Rem") and type 数字; the
            // label is what the message must quote.
            const QString col = required.section(':', 0, 0);
            cols.append({col, QStringLiteral("自定义") + col.mid(3), required.section(':', 1), "1"});
            // Line 1 holds a value; line 2 holds 0 (numbers) or nothing at all.
            if (!firstEmpty)
                ds->setItem(1, col, required.endsWith("数字") ? rt::Value(Decimal(3)) : rt::Value(QStringLiteral("x")));
            if (ds->rowCount() > 1 && required.endsWith("数字"))
                ds->setItem(2, col, Decimal(0));
        }
        OrderHead h = head("C1", custName);
        // With nothing typed, numberTyped keeps the value from head() and the save numbers the
        // order.
        if (!billNo.isEmpty()) {
            h.numberTyped = true;
            h.billNo = billNo == "-" ? QString() : billNo;
        }
        const auto r = fx.save(h, *ds, cols);
        QFETCH(QString, message);
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok, message.isEmpty());
        QTEST(r.focus, "focus");
        QTEST(r.markRow, "markRow");
        // A refused save must add no order beside the one inserted above; a save that passes
        // leaves two, so it is not counted here.
        if (!r.ok)
            QCOMPARE(count("T_Bill_Dd"), 1);
    }

    void logTexts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("amounts"); // "~" no quantity
        QTest::addColumn<QString>("log");
        // The stored order has P1 alone, yet P2 stays in the log: the first half is the text
        // handed in, the second is made from the new lines.
        QTest::newRow("two lines, one left")
            << "修改前|P1--2|P2--1" << QStringList{"2"} << "修改订单：202603200001修改前|P1--2|P2--1修改后|P1--2";
        // A null quantity leaves nothing after the dashes, not a 0.
        QTest::newRow("a line without quantity")
            << "修改前|P1--2" << QStringList{"~", "1"} << "修改订单：202603200001修改前|P1--2修改后|P1--|P1--1";
        // The text before is 3 + 50 × 6 = 303 characters and is cut to 240. With the 17 of
        // 修改订单：202603200001 in front that makes 257, cut again to 255, so nothing of the text
        // after is left.
        QTest::newRow("cut after 240") << QString("修改前") + QString("|P1--1").repeated(50) << QStringList{"1"}
                                       << (QString("修改订单：202603200001")
                                           + (QString("修改前") + QString("|P1--1").repeated(50)).left(240))
                                              .left(255);
    }
    void logTexts()
    {
        auto ls = lines({{"P1", "一", "2", "1"}});
        QVERIFY(fx.save(head("C1", "甲"), *ls).ok);
        QFETCH(QStringList, amounts);
        QList<Line> l;
        for (int i = 0; i < amounts.size(); ++i)
            l.append({"P1", "一", "1", "1"});
        auto ls2 = lines(l);
        // Set after lines() has built the rows, so that "~" can put a real null into the quantity.
        for (int i = 0; i < amounts.size(); ++i)
            ls2->setItem(i + 1, "amount", amounts[i] == "~" ? rt::Value() : rt::Value(*Decimal::parse(amounts[i])));
        QFETCH(QString, before);
        QVERIFY(fx.save(stored(1, before), *ls2).ok);
        // Row 0 of the log belongs to the new order, row 1 to the change.
        QTEST(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey").value(1), "log");
    }

    void deleteOrder()
    {
        auto ls = lines({{"P1", "一", "2", "1"}, {"P2", "二", "1", "1"}});
        QVERIFY(fx.save(head("C1", "甲"), *ls).ok);
        // The same lines saved for another order: a save does not tie the store to the first one.
        QVERIFY(fx.save(head("C2", "乙"), *ls).ok);
        // Takes the IID, not the number; the detail rows are then found by the order's number.
        const auto r = bizcore::orders::deleteOrder(1);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(rows("SELECT IID, BillNO FROM T_Bill_Dd"), QStringList{"2|202603200002"});
        QCOMPARE(rows("SELECT DISTINCT BillNO FROM T_BillDdDetail"), QStringList{"202603200002"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey").last(), QStringLiteral("删除订单：202603200001"));
        // Gone already: nothing to delete, nothing logged.
        QVERIFY(!bizcore::orders::deleteOrder(1).ok);
        // Two saves and one delete make three; the second delete adds none.
        QCOMPARE(count("T_Sys_Log"), 3);
    }

    void numbering_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        // A row of T_Bill_Dd put in before the number is asked for. The test date is 2026-03-20,
        // and the pattern decides which stored orders the serial continues from.
        QTest::addColumn<QString>("stored"); // BillNO|NYear|NMonth|NDate of a stored order; "" none
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("showNo");
        const QString day = "[年][月][日][流水号]", month = "[年][月][流水号]", year = "[年][流水号]";
        // Date 20260320 and serial 1 filled up to 4 digits. Prefix and suffix go into the shown
        // number only, not into BillNO.
        QTest::newRow("day, empty") << day << "4"
                                    << "DD"
                                    << ""
                                    << ""
                                    << "202603200001"
                                    << "DD202603200001";
        QTest::newRow("day, stored") << day << "4"
                                     << "DD"
                                     << ""
                                     << "202603200007|2026|3|2026-03-20 09:00:00"
                                     << "202603200008"
                                     << "DD202603200008";
        // Yesterday's 0007 does not count: with the day in the pattern the serial starts again
        // each day.
        QTest::newRow("day, other day") << day << "4"
                                        << "DD"
                                        << ""
                                        << "202603190007|2026|3|2026-03-19 09:00:00"
                                        << "202603200001"
                                        << "DD202603200001";
        // No length means no zeros in front: 20260320 and 1.
        QTest::newRow("day, length empty") << day << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "202603201"
                                           << "202603201";
        // The length is a minimum. After 9 the serial becomes 10 and the number one digit longer;
        // it does not start again.
        QTest::newRow("day, outgrown") << day << "1"
                                       << ""
                                       << ""
                                       << "202603209|2026|3|2026-03-20 09:00:00"
                                       << "2026032010"
                                       << "2026032010";
        // Stored on the 2nd and continued on the 20th: 041 becomes 042, since the month is the
        // period here.
        QTest::newRow("month, stored") << month << "3"
                                       << "D"
                                       << "A"
                                       << "202603041|2026|3|2026-03-02 09:00:00"
                                       << "202603042"
                                       << "D202603042A";
        QTest::newRow("month, other month") << month << "3"
                                            << ""
                                            << ""
                                            << "202602041|2026|2|2026-02-02 09:00:00"
                                            << "202603001"
                                            << "202603001";
        // A January order is continued in March: 2026 and 00041 become 2026 and 00042.
        QTest::newRow("year, stored") << year << "5"
                                      << ""
                                      << ""
                                      << "202600041|2026|1|2026-01-02 09:00:00"
                                      << "202600042"
                                      << "202600042";
        QTest::newRow("plain, empty") << ""
                                      << "5"
                                      << ""
                                      << ""
                                      << ""
                                      << "00001"
                                      << "00001";
        // Without the brackets the pattern is treated like an empty one: a bare serial, which
        // carries on from a 2025 order and has no period to restart in.
        QTest::newRow("plain, stored") << "流水号"
                                       << "5"
                                       << ""
                                       << ""
                                       << "00041|2025|1|2025-01-02 09:00:00"
                                       << "00042"
                                       << "00042";
        // 99 is followed by 100, past the length of 2.
        QTest::newRow("plain, outgrown") << ""
                                         << "2"
                                         << ""
                                         << ""
                                         << "99|2025|1|2025-01-02 09:00:00"
                                         << "100"
                                         << "100";
    }
    void numbering()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, length);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, stored);
        // Options 35 to 38 hold prefix, suffix, length and pattern. They must be stored before
        // propose() reads them.
        QVERIFY(ordertest::setOption("35", prefix) && ordertest::setOption("36", suffix)
                && ordertest::setOption("37", length) && ordertest::setOption("38", pattern));
        if (!stored.isEmpty()) {
            const QStringList f = stored.split(u'|');
            // Inserted directly, because a save would give the order a number of its own.
            QCOMPARE(
                rt::sqlca().execute("INSERT INTO T_Bill_Dd (IID, BillNO, NYear, NMonth, NDate) VALUES (1, ?, ?, ?, ?)",
                                    {f[0], f[1].toInt(), f[2].toInt(), f[3]}),
                0);
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        // propose() reserves nothing: the save further down has to arrive at the same number, not
        // the next one.
        const auto n = bizcore::NumberService::propose(bizcore::NumberRule::order(), rt::now().date());
        QVERIFY(n.ok);
        QTEST(n.billNo, "billNo");
        QTEST(n.showNo, "showNo");
        // The save takes the same number.
        auto ls = lines({{"P1", "一", "1", "1"}});
        const auto r = fx.save(head("C1", "甲"), *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QTEST(r.billNo, "billNo");
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("typed");
        // What remains of a shown number once prefix and suffix are taken off, that is, the form
        // BillNO is stored in.
        QTest::addColumn<QString>("billNo");
        QTest::newRow("no prefix") << ""
                                   << ""
                                   << "D123"
                                   << "D123";
        QTest::newRow("prefix D") << "D"
                                  << ""
                                  << "D123"
                                  << "123";
        QTest::newRow("prefix DD, whole") << "DD"
                                          << ""
                                          << "DD123"
                                          << "123";
        // Only a whole prefix is removed; one D of DD stays.
        QTest::newRow("prefix DD, one D") << "DD"
                                          << ""
                                          << "D123"
                                          << "D123";
        // The prefix counts at the start only, so XD12 keeps its D.
        QTest::newRow("prefix inside") << "D"
                                       << ""
                                       << "XD12"
                                       << "XD12";
        QTest::newRow("without prefix") << "D"
                                        << ""
                                        << "123"
                                        << "123";
        QTest::newRow("suffix A") << "D"
                                  << "A"
                                  << "D12A"
                                  << "12";
        // The suffix counts at the end only: the D goes, the A in the middle stays.
        QTest::newRow("suffix not at the end") << "D"
                                               << "A"
                                               << "D1A2"
                                               << "1A2";
        // Nothing is trimmed, and the blank in front keeps the D from being taken as the prefix.
        QTest::newRow("blanks stay") << "D"
                                     << ""
                                     << " D12 "
                                     << " D12 ";
    }
    void typedNumbers()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QVERIFY(ordertest::setOption("35", prefix) && ordertest::setOption("36", suffix));
        QFETCH(QString, typed);
        // The settings are read here, after the options have been stored; read earlier they would
        // hold the old prefix.
        QTEST(bizcore::NumberService::fromShown(typed, bizcore::NumberSettings::read(bizcore::NumberRule::order())),
              "billNo");
    }

    void twoProcesses()
    {
        // This process lets go of the database, so that the two workers compete with each other
        // alone.
        rt::sqlca().disconnect();
        QList<QProcess*> procs;
        for (const char* tag : {"A", "B"}) {
            auto* p = new QProcess(this);
            // Passes on the workers' warnings, which name the process and the reason of each
            // refused save.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program; with its own name the three arguments make the argc of 4
            // that main() looks for.
            p->start(QCoreApplication::applicationFilePath(),
                     {"--worker", tarvo::test::databaseParm(fx.dbPath()), QString::fromLatin1(tag)});
            procs << p;
        }
        for (QProcess* p : procs) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        // Connected again for the counts below.
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        // All three counts must be 60: a lower total is a lost order, a lower distinct count a
        // number or key given twice.
        QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT BillNO), COUNT(DISTINCT IID) FROM T_Bill_Dd"),
                 QStringList{QStringLiteral("%1|%1|%1").arg(2 * kWorkerOrders)});
        // One line per order, so 60 different line keys as well.
        QCOMPARE(rows("SELECT COUNT(DISTINCT IID) FROM T_BillDdDetail"),
                 QStringList{QString::number(2 * kWorkerOrders)});
        // Both processes found C1 and P1 missing or just added, and one row of each must remain.
        QCOMPARE(count("T_Customer"), 1);
        QCOMPARE(count("T_Product"), 1);
    }
};

int main(int argc, char** argv)
{
    // Looked at before QTest is given the arguments, as --worker is none of its options. The
    // worker has no fixture and loads what it needs itself.
    if (argc == 4 && QByteArray(argv[1]) == "--worker") {
        QCoreApplication app(argc, argv);
        if (!stocktest::loadBizcore())
            return 20;
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestOrderStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_order_store.moc"
