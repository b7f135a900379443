// The quotation's save and delete without a window, on both engines: new
// and re-saved quotations, the checks before storing, failures part-way,
// walk-in customers and numbering.

#include "business/documents/number_service.h"
#include "business/orders/quotation_store.h"
#include "tests/business/orders/quotation_fixture.h"
#include "tests/support/database.h"

#include <QtTest>

using bizcore::quotations::QuotationHead;
using quotetest::head;
using quotetest::lines;
using quotetest::rows;
using quotetest::run;

namespace {

// The table name is joined into the text because SQL can bind values but not identifiers; only
// literal names are passed in here.
int count(const QString& table) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt(); }

// The first row as text, with its columns joined by "|" when there are several; an empty string
// when no row matches.
QString one(const QString& sql, const QList<rt::Value>& args = {}) { return rows(sql, args).value(0); }

// The quotation saved first, as its window holds it afterwards.
QuotationHead saved(const QuotationHead& h, const bizcore::StoreOutcome& r)
{
    // The save's result carries the key and both numbers, so a copy with these and isNew cleared
    // is what makes the next save update the stored quotation instead of adding one.
    QuotationHead s = h;
    s.isNew = false;
    s.iid = r.iid;
    s.billNo = r.billNo;
    s.showNo = r.showNo;
    return s;
}

} // namespace

// Qt Test calls the private slots by name: init and cleanup around each test and each data row,
// and a slot ending in _data to supply the rows of its namesake. Tests put rows in through the
// shared connection, save through the fixture, then read the tables back with plain SQL, so what
// is checked is the stored result and not only the returned outcome. Many expected keys and
// numbers, such as 1 and 2026030001, count on tables that start empty.
class TestQuotationStore : public QObject {
    Q_OBJECT
    quotetest::Fixture fx;

private slots:
    // The flag is taken from the test's name: only a slot whose name starts with "demo" gets true.
    // demoQuotationsFollowTheSave reads quotations 1 to 3 without inserting them, so renaming it
    // would change what it finds.
    void init() { QVERIFY(fx.setUp(QByteArray(QTest::currentTestFunction()).startsWith("demo"))); }
    // Runs after a failed test as well. QVERIFY and QCOMPARE return from the test at the first
    // failure, so tidying up at the end of a test body would be skipped.
    void cleanup() { fx.tearDown(); }

    void newQuotation()
    {
        // The address, telephone and contact expected in the stored head are this row's values.
        // The two zero totals are read again at the end to show that a quotation leaves them
        // alone.
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName, Address, Tel, LinkMan, SellNum, AccMoney) "
                    "VALUES (1, 'C1', '甲', '北街1号', '0571-1', '李', 0, 0)"));
        auto ls = lines({{"P1", "角钢", "2", "10.5"}, {"P2", "扁钢", "1.5", "3"}});
        // The two lines fill different optional columns, so each column is seen both given and
        // left out. COALESCE prints "-" only for null, which tells an absent unit or remark from
        // an empty string.
        ls->setItem(1, "gg", QStringLiteral("40×4"));
        ls->setItem(1, "unit", QStringLiteral("根"));
        ls->setItem(2, "rem", QStringLiteral("现货"));
        // Taken before the save and later compared for equality with the stored dates, so the test
        // relies on the clock giving the save this same moment.
        const QDateTime at = rt::now();
        const auto r = fx.save(head("C1", "甲"), *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.iid, qint64(1));
        QCOMPARE(r.billNo, QStringLiteral("2026030001"));
        QCOMPARE(r.showNo, QStringLiteral("Bj2026030001"));
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO, NYear, NMonth, Jd, CustID, CustName, Address, Tel, LinkMan, "
                      "SalesmanID, SalesmanName, CarID, PayType, PayTypeName, Rem, RcdMan, IsPrint FROM T_Bill_Bj"),
                 QStringList{"1|2026030001|Bj2026030001|2026|3|1|C1|甲|北街1号|0571-1|李|张三|张三||||含税|管理员|~"});
        QCOMPARE(one("SELECT NDate FROM T_Bill_Bj"), rt::Value(at).toString());
        QCOMPARE(one("SELECT BillDate FROM T_Bill_Bj"), rt::Value(at).toString());
        QCOMPARE(one("SELECT SendDate FROM T_Bill_Bj"), rt::Value(QDateTime(QDate(2026, 3, 25), QTime(0, 0))).toString());
        // BillNum is the lines' quantity, decimal; BillMoney their amounts.
        QCOMPARE(rt::Decimal::parse(one("SELECT BillNum FROM T_Bill_Bj"))->toString(), QStringLiteral("3.5"));
        // 2 × 10.5 + 1.5 × 3 = 21 + 4.5 = 25.5. Reading the text through Decimal keeps the
        // comparison on the number, not on how an engine prints it.
        QCOMPARE(rt::Decimal::parse(one("SELECT BillMoney FROM T_Bill_Bj"))->toString(), QStringLiteral("25.5"));
        QCOMPARE(rows("SELECT IID, BillNO, CustID, CustName, SalesmanID, ProductID, ProductName, GG, "
                      "COALESCE(Unit, '-'), COALESCE(Rem, '-') FROM T_BillBjDetail ORDER BY IID"),
                 (QStringList{"1|2026030001|C1|甲|张三|P1|角钢|40×4|根|-", "2|2026030001|C1|甲|张三|P2|扁钢||-|现货"}));
        // Both lines must carry the head's moment exactly. It is bound as a value, so the
        // comparison is made by the engine and not on printed text.
        QCOMPARE(one("SELECT COUNT(*) FROM T_BillBjDetail WHERE NDate = ?", {rt::Value(at)}), QStringLiteral("2"));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log"), QStringList{"新增报价单：2026030001"});
        // Nothing else changes: no product, no stock, no customer total.
        QCOMPARE(count("T_Product"), 0);
        QCOMPARE(count("T_Store"), 0);
        QCOMPARE(rows("SELECT SellNum, AccMoney FROM T_Customer"), QStringList{"0|0"});
    }

    // Saved twice from one window: one head under the first key, kept
    // marks, the second save's lines under new keys, 新增 then 修改.
    void resaveInOneWindow()
    {
        auto ls = lines({{"P1", "一", "2", "10"}, {"P2", "二", "1", "1"}});
        const QuotationHead h = head("C1", "甲");
        const auto first = fx.save(h, *ls);
        QVERIFY(first.ok);
        // The mark is set directly in the table and is not part of the head that is saved again,
        // so finding it afterwards shows that the second save left the column alone.
        QVERIFY(run("UPDATE T_Bill_Bj SET IsPrint = '1'"));
        auto other = lines({{"P9", "九", "1", "1"}});
        // This quotation's line takes key 3, above keys 1 and 2 of the first. The re-saved line
        // must then get 4, whether its key is drawn before or after the old lines are removed.
        QVERIFY(fx.save(head("C2", "乙"), *other).ok); // lines 1, 2 and 3 stored
        auto ls2 = lines({{"P1", "一", "3", "10"}});
        QuotationHead again = saved(h, first);
        again.rem = QStringLiteral("改");
        const QDateTime at = rt::now();
        const auto second = fx.save(again, *ls2);
        QVERIFY2(second.ok, qPrintable(second.message));
        QCOMPARE(second.iid, first.iid);
        QCOMPARE(second.billNo, first.billNo);
        QCOMPARE(rows("SELECT IID, BillNO, Rem, IsPrint, BillNum FROM T_Bill_Bj WHERE CustID = 'C1'"),
                 QStringList{"1|2026030001|改|1|3"});
        QCOMPARE(one("SELECT NDate FROM T_Bill_Bj WHERE IID = 1"), rt::Value(at).toString());
        QCOMPARE(rows("SELECT IID, Amount FROM T_BillBjDetail WHERE BillNO = '2026030001'"), QStringList{"4|3"});
        // The pattern ends in the first quotation's number, so the log entry of the other
        // quotation stays out. RowKey order shows which entry was written first.
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '%2026030001' ORDER BY RowKey"),
                 (QStringList{"新增报价单：2026030001", "修改报价单：2026030001"}));
    }

    // A line that cannot be stored stores nothing, the codes the check made
    // go again, and a retry stores one copy.
    void failureAtLineThreeThenRetry()
    {
        // Only product BAD is refused, so the head and two lines can go in before the failure.
        // That makes the test one of undoing work, not of refusing it at the start.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail",
                                           "BEFORE INSERT ON T_BillBjDetail WHEN NEW.ProductID = 'BAD'",
                                           "refused here"));
        // Committed on its own, so that the rollback of the failing save cannot take the trigger
        // away with it.
        QCOMPARE(rt::sqlca().commit(), 0);
        auto ls = lines({{"P1", "一", "1", "1"}, {{}, "新货", "1", "1"}, {"BAD", "坏", "1", "1"}});
        const QuotationHead h = head({}, "散客");
        const auto r = fx.save(h, *ls);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith("数据保存没有成功4！") && r.message.contains("refused here"),
                 qPrintable(r.message));
        // Lines are counted from 1 in the step, as in the grid.
        QCOMPARE(r.step, QStringLiteral("line 3"));
        for (const char* t : {"T_Bill_Bj", "T_BillBjDetail", "T_Sys_Log", "T_Customer", "T_Product"})
            QCOMPARE(count(t), 0);
        QVERIFY(ls->getItem(2, "productid").isNull());

        // Only the refused code is replaced. The same head is used, still new, and the retry gets
        // 0001 because the failed save used up no number.
        ls->setItem(3, "productid", QStringLiteral("P3"));
        const auto retry = fx.save(h, *ls);
        QVERIFY2(retry.ok, qPrintable(retry.message));
        QCOMPARE(count("T_Bill_Bj"), 1);
        // Three lines, not five: the two accepted before the failure were undone.
        QCOMPARE(count("T_BillBjDetail"), 3);
        QCOMPARE(retry.billNo, QStringLiteral("2026030001"));
    }

    // A failed re-save keeps the stored quotation as it was.
    void failedResaveKeepsTheStoredCopy()
    {
        auto ls = lines({{"P1", "一", "2", "10"}});
        const QuotationHead h = head("C1", "甲");
        const auto first = fx.save(h, *ls);
        QVERIFY(first.ok);
        // One row that gives away partial changes: MAX(IID) moves if lines are stored again under
        // new keys even when their count is the same, and the counts show a lost line or an extra
        // log entry.
        const QString snapshot = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM T_Bill_Bj), (SELECT COUNT(*) FROM T_BillBjDetail), (SELECT MAX(IID) FROM "
            "T_BillBjDetail), (SELECT COUNT(*) FROM T_Sys_Log), (SELECT NDate FROM T_Bill_Bj)");
        const QStringList before = rows(snapshot);
        // Added only after the first save, which has to succeed. The commit that follows keeps it
        // out of the transaction the second save rolls back.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail",
                                           "BEFORE INSERT ON T_BillBjDetail WHEN NEW.ProductID = 'BAD'",
                                           "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        // The first line passes the trigger and the second does not, so the failure comes after
        // the re-save has begun writing.
        auto ls2 = lines({{"P1", "一", "1", "1"}, {"BAD", "坏", "1", "1"}});
        const auto r = fx.save(saved(h, first), *ls2);
        QVERIFY(!r.ok);
        QCOMPARE(rows(snapshot), before);
    }

    void checks_data()
    {
        // The three money columns are text so that "" can stand for an empty box, which a number
        // could not express.
        QTest::addColumn<QString>("payable");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("custName");
        QTest::addColumn<QString>("secondName"); // product name of line 2
        QTest::addColumn<QString>("message");    // "" : stored
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("markRow");
        // The limit itself is allowed: 100 − 10 = 90, and 90 is paid. The next row pays 90.01 and
        // is refused.
        QTest::newRow("paid equals payable less discount") << "100" << "10" << "90" << "甲" << "二" << "" << "" << 0;
        QTest::newRow("paid a cent above") << "100" << "10" << "90.01" << "甲" << "二" << "实付金额不能大于应付金额！"
                                           << "em_paymoney" << 0;
        // An empty discount is null, not zero. With zero, 500 against 100 would be refused; with
        // null the comparison is not made and the quotation is stored.
        QTest::newRow("a money box empty") << "100" << "" << "500" << "甲" << "二" << "" << "" << 0;
        QTest::newRow("no customer name") << "0" << "0" << "0" << "" << "二" << "客户名称不能为空！"
                                          << "sle_cust" << 0;
        // A single space counts as no name. There is no field to focus, so the outcome points to
        // grid row 2 instead.
        QTest::newRow("a line without a name") << "0" << "0" << "0" << "甲" << " " << "请输入产品名称后再进行保存！"
                                               << "" << 2;
    }
    void checks()
    {
        QFETCH(QString, payable);
        QFETCH(QString, discount);
        QFETCH(QString, paid);
        QFETCH(QString, custName);
        QFETCH(QString, secondName);
        QFETCH(QString, message);
        // Text that is not a number would leave nothing to dereference, so the data rows must hold
        // either "" or a valid decimal.
        auto money = [](const QString& t) { return t.isEmpty() ? rt::Value() : rt::Value(*rt::Decimal::parse(t)); };
        QuotationHead h = head("C1", custName);
        h.payable = money(payable);
        h.discount = money(discount);
        h.paid = money(paid);
        auto ls = lines({{{}, "一", "1", "1"}, {"P2", secondName, "1", "1"}});
        const auto r = fx.save(h, *ls);
        // An empty message in the data row stands for success; the expected ok and the number of
        // stored heads both follow from it.
        QCOMPARE(r.ok, message.isEmpty());
        QCOMPARE(r.message, message);
        QTEST(r.focus, "focus");
        QTEST(r.markRow, "markRow");
        QCOMPARE(count("T_Bill_Bj"), message.isEmpty() ? 1 : 0);
        // A refused save gives back the code it made for line 1.
        if (!message.isEmpty())
            QVERIFY(ls->getItem(1, "productid").isNull());
        else
            QCOMPARE(ls->getItemString(1, "productid"), QStringLiteral("2026032010000001"));
    }

    // Here ok is false while the message is empty, so a caller has to test ok and cannot take an
    // empty message for success.
    void noLinesEndsSilently()
    {
        auto ls = lines({});
        const auto r = fx.save(head("C1", "甲"), *ls);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QString());
        QCOMPARE(count("T_Bill_Bj"), 0);
    }

    // A walk-in customer's code is made from the clock, moved on past a
    // customer who holds it; no customer row is added.
    void walkInCustomer()
    {
        // Holds the code that the clock would give first, 20260320100000, so the save has to move
        // on to 20260320100001.
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, '20260320100000', '旧')"));
        auto ls = lines({{"P1", "一", "1", "1"}, {"P2", "二", "1", "1"}});
        // A blank customer code is treated as none. The code that was made comes back in
        // partnerId.
        const auto r = fx.save(head(" ", "路人"), *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.partnerId, QStringLiteral("20260320100001"));
        QCOMPARE(rows("SELECT CustID, CustName, Address, Tel, LinkMan FROM T_Bill_Bj"),
                 QStringList{"20260320100001|路人|||"});
        // DISTINCT giving a single row shows that both lines carry the head's code, not one made
        // separately for each.
        QCOMPARE(rows("SELECT DISTINCT CustID FROM T_BillBjDetail"), QStringList{"20260320100001"});
        QCOMPARE(count("T_Customer"), 1);
    }

    void numbering_data()
    {
        QTest::addColumn<QString>("stored"); // BillNO|NYear|NMonth of stored quotations, ";" between
        QTest::addColumn<int>("workingMonth");
        QTest::addColumn<QString>("billNo");
        QTest::newRow("empty month") << "" << 3 << "2026030001";
        QTest::newRow("0009") << "2026030009|2026|3" << 3 << "2026030010";
        QTest::newRow("0099") << "2026030099|2026|3" << 3 << "2026030100";
        // Neither number starts with 202603. The second has NMonth 3 but belongs to 2025, so
        // matching the month alone would wrongly continue from 0050.
        QTest::newRow("earlier months") << "2026020077|2026|2;2025030050|2025|3" << 3 << "2026030001";
        // Past 9999 the running part grows to five digits: 202603 followed by 10000.
        QTest::newRow("9999 reached") << "2026039999|2026|3" << 3 << "20260310000";
        // As text, 2026039999 sorts after 20260310000, since 9 beats 1 at the seventh character. A
        // text maximum would propose 20260310000 again, which is taken.
        QTest::newRow("numeric, not text order") << "2026039999|2026|3;20260310000|2026|3" << 3 << "20260310001";
        // Logged in for February while the clock is in March: the March
        // numbers stored under NMonth 2 still count.
        QTest::newRow("working month is not the clock's") << "2026030005|2026|2" << 2 << "2026030006";
    }
    void numbering()
    {
        QFETCH(QString, stored);
        QFETCH(int, workingMonth);
        int iid = 0;
        // Skipping empty parts makes the "empty month" row insert nothing.
        for (const QString& s : stored.split(u';', Qt::SkipEmptyParts)) {
            const QStringList f = s.split(u'|');
            QCOMPARE(rt::sqlca().execute("INSERT INTO T_Bill_Bj (IID, BillNO, ShowNO, NYear, NMonth) VALUES (?, ?, ?, "
                                         "?, ?)",
                                         {++iid, f[0], "Bj" + f[0], f[1].toInt(), f[2].toInt()}),
                     0);
        }
        QCOMPARE(rt::sqlca().commit(), 0);
        // The working month is a global and differs from the date passed to propose: the number
        // takes its month from the date, while the stored NMonth takes this value.
        gv_month = workingMonth;
        const auto n = bizcore::NumberService::propose(bizcore::NumberRule::quotation(), rt::now().date());
        QVERIFY(n.ok);
        QTEST(n.billNo, "billNo");
        QCOMPARE(n.showNo, "Bj" + n.billNo);
        // Proposed twice without a save: the same number.
        QCOMPARE(bizcore::NumberService::propose(bizcore::NumberRule::quotation(), rt::now().date()).billNo, n.billNo);
        auto ls = lines({{"P1", "一", "1", "1"}});
        QuotationHead h = head("C1", "甲");
        // A new quotation is numbered at the moment of saving, so a number already in the head
        // must be ignored.
        h.billNo = QStringLiteral("stale");
        const auto r = fx.save(h, *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QTEST(r.billNo, "billNo");
        // In the last data row this gives NMonth 2 beside number 2026030006.
        QCOMPARE(one("SELECT NMonth FROM T_Bill_Bj WHERE BillNO = ?", {r.billNo}), QString::number(workingMonth));
    }

    void deleteQuotation()
    {
        auto ls = lines({{"P1", "一", "1", "1"}, {"P2", "二", "1", "1"}});
        const auto a = fx.save(head("C1", "甲"), *ls);
        // The same grid is saved a second time as a new quotation with equal contents, so the
        // delete has to tell the two apart by key and number alone.
        const auto b = fx.save(head("C1", "甲"), *ls);
        QVERIFY(a.ok && b.ok);
        // Counted after both saves, which write log entries of their own.
        const int logs = count("T_Sys_Log");
        const auto d = bizcore::quotations::deleteQuotation(a.iid);
        QVERIFY2(d.ok, qPrintable(d.message));
        QCOMPARE(rows("SELECT BillNO FROM T_Bill_Bj"), QStringList{b.billNo});
        QCOMPARE(rows("SELECT DISTINCT BillNO FROM T_BillBjDetail"), QStringList{b.billNo});
        QCOMPARE(count("T_Sys_Log"), logs); // deleting a quotation is not logged
    }

    // Each demo quotation written again by the save, at its own moment, is
    // the quotation as stored (its line keys apart).
    void demoQuotationsFollowTheSave()
    {
        const QString headCols = QStringLiteral(
            "BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, CustName, Address, SalesmanID, "
            "SalesmanName, CarID, PayType, PayTypeName, LinkMan, Tel, Rem, BillNum, BillMoney, RcdMan, IsPrint");
        // The lines' IID is left out because a re-save stores them under new keys; the order by
        // IID still compares them in sequence.
        const QString lineCols = QStringLiteral("BillNO, NDate, CustID, CustName, SalesmanID, ProductID, ProductName, "
                                                "GG, Unit, Amount, Price, InPrice, InMoney, BillMoney, Rem");
        gs_username = QStringLiteral("admin");
        // With exactly one marked quotation, a save that cleared the mark or set it on others
        // would show in the comparison of IsPrint.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Bj WHERE IsPrint = '1'"), QStringList{"1"});
        for (int iid = 1; iid <= 3; ++iid) {
            // This local list hides the fixture's head() inside the loop; the head to save is
            // built field by field below.
            const QStringList head = rows("SELECT " + headCols + " FROM T_Bill_Bj WHERE IID = ?", {iid});
            const QStringList f = rows("SELECT BillNO, ShowNO, CustID, CustName, SalesmanName, Rem, SendDate, NDate "
                                       "FROM T_Bill_Bj WHERE IID = ?",
                                       {iid})
                                      .value(0)
                                      .split(u'|');
            const QStringList ls =
                rows("SELECT " + lineCols + " FROM T_BillBjDetail WHERE BillNO = ? ORDER BY IID", {f[0]});
            // Only the fields read into f are filled in. The other compared columns, such as
            // Address, Tel and BillMoney, must come out equal all the same.
            QuotationHead h;
            h.isNew = false;
            h.iid = iid;
            h.billNo = f[0];
            h.showNo = f[1];
            h.custId = f[2];
            h.custName = f[3];
            h.salesman = f[4];
            h.rem = f[5];
            h.sendDate = rt::Value(f[6]).toDateTime().date();
            // The lines are loaded through the data object itself. The connection has to be set
            // before retrieve, which takes the bill number as its argument.
            rt::DataStore grid;
            QCOMPARE(grid.setDataObject(QStringLiteral("dw_bill_bj_det")), 1);
            grid.setTransObject(rt::sqlca());
            grid.retrieve(rt::Value(f[0]));
            // Checked before saving, since the save would otherwise write back a quotation with
            // lines missing.
            QCOMPARE(grid.rowCount(), ls.size());
            // Called directly, not through the fixture, so that the stored NDate can be passed as
            // the moment; with any other time the date columns would differ.
            const auto r = bizcore::quotations::saveQuotation(h, grid, rt::Value(f[7]).toDateTime());
            QVERIFY2(r.ok, qPrintable(r.message));
            QCOMPARE(rows("SELECT " + headCols + " FROM T_Bill_Bj WHERE IID = ?", {iid}), head);
            QCOMPARE(rows("SELECT " + lineCols + " FROM T_BillBjDetail WHERE BillNO = ? ORDER BY IID", {f[0]}), ls);
        }
        // Quoted at the customers' levels: 高级 Price4, 特级 Price5, 中级 Price3.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillBjDetail l JOIN T_Customer c ON c.CustID = l.CustID JOIN T_Product p "
                      "ON p.ProductID = l.ProductID WHERE l.Price <> CASE c.CustLevel WHEN '中级会员' THEN p.Price3 "
                      "WHEN '高级会员' THEN p.Price4 WHEN '特级会员' THEN p.Price5 END"),
                 QStringList{"0"});
        // Three different levels among the quotations keep the zero above from being reached with
        // only one price column tried. The CASE gives null for any other level, and a comparison
        // with null counts no line.
        QCOMPARE(rows("SELECT COUNT(DISTINCT c.CustLevel) FROM T_Bill_Bj b JOIN T_Customer c ON c.CustID = b.CustID"),
                 QStringList{"3"});
    }
};

// Runs the tests under an application object without a GUI. The .moc include that follows is
// needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestQuotationStore)
#include "test_quotation_store.moc"
