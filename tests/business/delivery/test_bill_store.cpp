/*
 * Saves, re-saves and deletes delivery notes through the store, then compares the rows left in the
 * database with literal text, columns joined by "|". A test builds a head and a set of lines,
 * hands both to the fixture's save and reads the tables back; to edit a note it first rebuilds the
 * head from the stored row. Tests with a _data partner run once per data row on a fresh fixture.
 * The program has a second role: started with --worker it runs no tests but saves notes in a loop,
 * so that two processes can compete for numbers and keys.
 */
#include "business/delivery/bill_store.h"
#include "business/stock/till_sales.h"

#include "tests/business/delivery/delivery_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using bizcore::delivery::BillHead;
using bizcore::delivery::LineColumn;
using deliverytest::head;
using deliverytest::Line;
using deliverytest::lines;
using deliverytest::rows;
using deliverytest::run;
using rt::Decimal;

namespace {

// Dereferences the parse result unchecked, so the text must be a valid number.
Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

// The table name is pasted into the SQL, so it has to be a plain identifier and not user text.
int count(const QString& table) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt(); }

// A stored note as the editor holds it after loading it.
BillHead stored(qint64 iid)
{
    // Five columns come back as one string joined by "|", in the order the f.value() calls below
    // rely on. A customer name holding "|" would shift the fields after it.
    const QStringList r =
        rows(QStringLiteral("SELECT BillNO, ShowNO, CustID, CustName, Ck FROM T_Bill WHERE IID = ?"), {iid});
    const QStringList f = r.value(0).split(u'|');
    // Money starts at 0 because the query reads no amounts. A test that cares about the balance
    // sets qkMoney, preArrears and sumArrears itself before it saves.
    BillHead h = head(f.value(2), f.value(3), Decimal(0));
    h.isNew = false;
    h.iid = iid;
    h.billNo = f.value(0);
    h.showNo = f.value(1);
    h.ck = f.value(4);
    return h;
}

// Shared by the worker loop and the totals in twoProcesses, which expects 2 * 40 = 80 notes.
constexpr int kWorkerNotes = 40;

// One of two processes saving notes of one day on one database.
int worker(const QString& db, const QString& tag)
{
    // The return value becomes the process's exit code, and the parent accepts 0 alone: 10 stands
    // for no connection, otherwise it is the number of saves that failed.
    if (rt::sqlca().connect(db) != 0)
        return 10;
    // A worker process sets up no fixture, so the user globals are filled in here before the first
    // save.
    gs_userid = QStringLiteral("admin");
    gs_username = tag;
    int failures = 0;
    for (int i = 0; i < kWorkerNotes; ++i) {
        // Both workers sell the same product to the same customer, so they compete for the stock
        // and customer rows as well as for note numbers and keys.
        auto ls = lines({{QStringLiteral("P1"), QStringLiteral("一"), QStringLiteral("1"), QStringLiteral("2")}});
        BillHead h = head(QStringLiteral("C1"), QStringLiteral("甲"), d("2"));
        const auto r = bizcore::delivery::saveBill(h, *ls, {}, QDateTime::currentDateTime());
        if (!r.ok) {
            // A failed save does not end the loop. The reason goes to the error channel, which the
            // parent forwards, and the count goes into the exit code.
            qWarning().noquote() << tag << r.message;
            ++failures;
        }
    }
    return failures;
}

} // namespace

// Runs the store against a real database through one fixture, which is set up and torn down around
// each test function and each data row. Expected keys such as IID 1 and numbers ending in 0001
// depend on that fresh start. The fixture's saves are stamped 10:00:00, and on 2017-12-08 unless
// the head has another date, which is what makes literal dates and clock codes possible here.
class TestBillStore : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void newNote()
    {
        // The lines give 2 × 10 + 1 × 5.5 = 25.5, the amount passed to head, and 2 + 1 = 3 pieces,
        // expected in BillNum.
        auto ls = lines({{"P1", "一", "2", "10"}, {"P2", "二", "1", "5.5"}});
        const auto r = fx.save(head("C1", "甲", d("25.5")), *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.iid, 1);
        QCOMPARE(r.billNo, QStringLiteral("201712080001"));
        // Nothing has been paid and the customer had no earlier balance, so BillMoney, YsMoney,
        // QkMoney, Sales and SumArrears are all 25.5. Jd is the quarter: 4 for December.
        QCOMPARE(
            rows(
                "SELECT IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, BillNum, BillMoney, "
                "YsMoney, QkMoney, Sales, SumArrears, RcdMan, BillStatus, IsCheck, IsSk, IsCancel, IsPos, CarID FROM T_Bill"),
            QStringList{
                "1|201712080001|2017|12|4|2017-12-08 10:00:00|2017-12-08 00:00:00|2017-12-08 00:00:00|C1|3|25.5|"
                "25.5|25.5|25.5|25.5|管理员|未发货|未审核|未收款|0|0|"});
        QCOMPARE(rows("SELECT IID, BillNO, CustID, ProductID, Amount, Ck, GG, Ph FROM T_BillDetail ORDER BY IID"),
                 (QStringList{"1|201712080001|C1|P1|2|产品库||", "2|201712080001|C1|P2|1|产品库||"}));
        // The save creates products it does not know from the lines: the price is taken from the
        // line, the purchase price is 0 and Spell is derived from the name.
        QCOMPARE(rows("SELECT ProductID, ProductName, Spell, ProductType, InPrice, Price FROM T_Product ORDER BY IID"),
                 (QStringList{"P1|一|Y||0|10", "P2|二|E||0|5.5"}));
        QCOMPARE(rows("SELECT CustID, CustName, SellNum, SellMoney, AccMoney FROM T_Customer"),
                 QStringList{"C1|甲|1|25.5|25.5"});
        // Selling 2 with no stock on record leaves -2. A fresh fixture does not refuse this,
        // because the stock check is off until option 47 is set to 否.
        QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store WHERE PID = 'P1' ORDER BY Ph"),
                 QStringList{"产品库|P1||-2"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log"), QStringList{"新增送货单：201712080001"});

        // The next note of the day takes the next serial and key.
        auto ls2 = lines({{"P1", "一", "1", "10"}});
        const auto r2 = fx.save(head("C1", "甲", d("10")), *ls2);
        QVERIFY(r2.ok);
        QCOMPARE(r2.iid, 2);
        QCOMPARE(r2.billNo, QStringLiteral("201712080002"));
        // Sales is a running total for the customer, so the second note holds 25.5 + 10 = 35.5 and
        // not its own 10.
        QCOMPARE(rows("SELECT Sales FROM T_Bill WHERE IID = 2"), QStringList{"35.5"});
    }

    // The dates sit on both sides of quarter edges: month 3 must give Jd 1 and month 4 Jd 2, month
    // 9 gives 3 and month 10 gives 4. The serial is 0001 in each row because each one starts with
    // no notes.
    void datesAndQuarter_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("row");
        QTest::newRow("January") << QDate(2018, 1, 31)
                                 << "2018|1|1|2018-01-31 10:00:00|2018-01-31 00:00:00|201801310001";
        QTest::newRow("March") << QDate(2017, 3, 1) << "2017|3|1|2017-03-01 10:00:00|2017-03-01 00:00:00|201703010001";
        QTest::newRow("April") << QDate(2017, 4, 30) << "2017|4|2|2017-04-30 10:00:00|2017-04-30 00:00:00|201704300001";
        QTest::newRow("September") << QDate(2017, 9, 9)
                                   << "2017|9|3|2017-09-09 10:00:00|2017-09-09 00:00:00|201709090001";
        QTest::newRow("October") << QDate(2017, 10, 1)
                                 << "2017|10|4|2017-10-01 10:00:00|2017-10-01 00:00:00|201710010001";
        QTest::newRow("December 31") << QDate(2017, 12, 31)
                                     << "2017|12|4|2017-12-31 10:00:00|2017-12-31 00:00:00|201712310001";
    }
    void datesAndQuarter()
    {
        QFETCH(QDate, date);
        auto ls = lines({{"P1", "一", "1", "1"}});
        BillHead h = head("C1", "甲", d("1"));
        // On a new note the head's date decides the year, month and quarter, NDate, SendDate and
        // the first eight digits of the number together. The time of day still comes from the
        // save.
        h.date = date;
        QVERIFY(fx.save(h, *ls).ok);
        QTEST(rows("SELECT NYear, NMonth, Jd, NDate, SendDate, BillNO FROM T_Bill").value(0), "row");
    }

    void resaveKeepsKeyAndStoredColumns()
    {
        auto ls = lines({{"P1", "一", "2", "10"}, {"P2", "二", "1", "5"}});
        QVERIFY(fx.save(head("C1", "甲", d("25")), *ls).ok);
        // None of these four columns is carried by the head that stored() builds, so a re-save
        // that wrote the whole row from the head would lose them.
        QVERIFY(run("UPDATE T_Bill SET IsPrint = '1', CheckMan = '李四', BillStatus = '已签回', IsSk = '已收款'"));

        BillHead h = stored(1);
        // This text describes the note before the edit. The save copies it unchanged into the log
        // entry, between the number and the new lines, as the last check shows.
        h.prodText = QStringLiteral("修改前|P1--2|P2--1");
        h.qkMoney = d("30");
        h.sumArrears = d("30");
        // On a re-save a new date moves SendDate alone: NDate, NYear and the number with its
        // 20171208 prefix keep the day the note was first stored.
        h.date = QDate(2017, 12, 9);
        auto ls2 = lines({{"P1", "一", "3", "10"}});
        const auto r = fx.save(h, *ls2);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.iid, 1);
        QCOMPARE(
            rows(
                "SELECT IID, BillNO, NDate, SendDate, NYear, IsPrint, CheckMan, BillStatus, IsSk, BillMoney, Sales FROM T_Bill"),
            QStringList{"1|201712080001|2017-12-08 10:00:00|2017-12-09 00:00:00|2017|1|李四|已签回|已收款|30|30"});
        // The stored lines are replaced as a set: P2 is missing from the new lines, so its row
        // goes, and P1 holds the new 3 instead of 2 + 3.
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|3"});
        // Stock of the removed line is rebuilt without it (no stock, no row).
        QCOMPARE(rows("SELECT PID, Amount FROM T_Store ORDER BY PID"), QStringList{"P1|-3"});
        // SellNum stays 1 and SellMoney goes from 25 to 30: the customer's totals are worked out
        // again, not increased by the re-save.
        QCOMPARE(rows("SELECT SellNum, SellMoney FROM T_Customer"), QStringList{"1|30"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY NDate DESC LIMIT 1"),
                 QStringList{"修改送货单：201712080001修改前|P1--2|P2--1修改后|P1--3"});
    }

    void customerChanged()
    {
        auto a = lines({{"P1", "一", "1", "100"}});
        QVERIFY(fx.save(head("C1", "甲", d("100")), *a).ok);
        auto b = lines({{"P1", "一", "1", "50"}});
        // The last argument is the balance before the note, so this one stores 100 before and 100
        // + 50 = 150 after.
        QVERIFY(fx.save(head("C1", "甲", d("50"), Decimal(0), d("100")), *b).ok);
        QCOMPARE(rows("SELECT PreArrears, SumArrears FROM T_Bill WHERE IID = 2"), QStringList{"100|150"});

        BillHead h = stored(1);
        // Note 1 moves to a customer who does not exist yet, so the save has to create C2 and also
        // correct C1, whom the new head no longer names.
        h.custId = QStringLiteral("C2");
        h.custName = QStringLiteral("乙");
        h.qkMoney = d("100");
        h.sumArrears = d("100");
        auto a2 = lines({{"P1", "一", "1", "100"}});
        QVERIFY(fx.save(h, *a2).ok);
        // Both customers rebuilt; the old one's later note no longer carries it.
        QCOMPARE(rows("SELECT CustID, SellNum, SellMoney, AccMoney FROM T_Customer ORDER BY CustID"),
                 (QStringList{"C1|1|50|50", "C2|1|100|100"}));
        // The 100 of the moved note comes off both figures of note 2: 100 - 100 = 0 and 150 - 100
        // = 50.
        QCOMPARE(rows("SELECT PreArrears, SumArrears FROM T_Bill WHERE IID = 2"), QStringList{"0|50"});
    }

    void failureLeavesNothing()
    {
        // Makes the database refuse one product code. BAD stands last among the lines, so whatever
        // was written ahead of it has to be undone.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail",
                                           "BEFORE INSERT ON T_BillDetail WHEN NEW.ProductID = 'BAD'", "line refused"));
        // Commits the trigger by itself. Left in the open transaction, it could be rolled back
        // along with the failed save, and the second half of the test still needs it.
        QCOMPARE(rt::sqlca().commit(), 0);
        auto ls = lines({{"P1", "一", "1", "1"}, {"P2", "二", "1", "1"}, {"BAD", "坏", "1", "1"}});
        const auto r = fx.save(head("C1", "甲", d("3")), *ls);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith(QStringLiteral("数据保存没有成功5！")), qPrintable(r.message));
        QVERIFY(r.message.contains(QStringLiteral("line refused")));
        // Products, the customer, stock and the log entry count as part of the save too, so a
        // failure must leave those tables as empty as the note's own.
        for (const char* t : {"T_Bill", "T_BillDetail", "T_Product", "T_Customer", "T_Store", "T_Sys_Log"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);

        // A stored note whose re-save fails stays as it was.
        auto ok = lines({{"P1", "一", "1", "1"}});
        QVERIFY(fx.save(head("C1", "甲", d("1")), *ok).ok);
        // SELECT * takes in columns that the test does not name, so a change to one of them shows
        // up as well.
        const QStringList before = rows("SELECT * FROM T_Bill");
        const QStringList beforeLines = rows("SELECT * FROM T_BillDetail");
        BillHead h = stored(1);
        auto bad = lines({{"P1", "一", "2", "1"}, {"BAD", "坏", "1", "1"}});
        // P1 changes from 1 to 2 here, so a half-done replacement of the lines would show in the
        // comparison below.
        QVERIFY(!fx.save(h, *bad).ok);
        QCOMPARE(rows("SELECT * FROM T_Bill"), before);
        QCOMPARE(rows("SELECT * FROM T_BillDetail"), beforeLines);
    }

    void arrearsChainAndDelete()
    {
        auto x = lines({{"P1", "一", "1", "10"}});
        QVERIFY(fx.save(head("C1", "甲", d("10"), Decimal(0), d("90")), *x).ok); // sum 100, 10:00
        // The later notes start with balances of 0, so the figures checked below can only come
        // from the save. T1 exists both as a till sale and as a payment with the same BillNO,
        // while SK1 has no note of that number.
        QVERIFY(run(
            "INSERT INTO T_Bill (IID, BillNO, CustID, NDate, QkMoney, PreArrears, SumArrears, IsCancel) VALUES "
            "(2, 'A', 'C1', '2017-12-08 11:00:00', 30, 0, 0, 0), (3, 'B', 'C1', '2017-12-08 13:00:00', 20, 0, 0, 0),"
            "(4, 'T1', 'C1', '2017-12-08 12:30:00', 0, 0, 0, 0);"
            "UPDATE T_Bill SET IsPos = 1 WHERE IID = 4;"
            "INSERT INTO T_BillOutPay (IID, BillNO, CustID, NDate, PayMoney) VALUES "
            "(1, 'SK1', 'C1', '2017-12-08 12:00:00', 50), (2, 'T1', 'C1', '2017-12-08 12:30:00', 40)"));
        // The money is put back by hand as 90 + 10 = 100, since stored() leaves it at 0. This
        // re-save is what carries the balance forward to the later notes.
        BillHead h = stored(1);
        h.qkMoney = d("10");
        h.preArrears = d("90");
        h.sumArrears = d("100");
        auto x2 = lines({{"P1", "一", "1", "10"}});
        QVERIFY(fx.save(h, *x2).ok);
        // The till sale's payment is no receipt: only SK1 lowers the balance.
        QCOMPARE(rows("SELECT BillNO, PreArrears, SumArrears FROM T_Bill WHERE IID > 1 ORDER BY NDate"),
                 (QStringList{"A|100|130", "T1|80|80", "B|80|100"}));

        // Deleting a note of 30 owed takes it out of the later notes.
        QVERIFY(run("UPDATE T_Bill SET NDate = '2017-12-08 09:00:00', QkMoney = 30 WHERE IID = 1;"
                    "UPDATE T_Bill SET PreArrears = 130, SumArrears = 150 WHERE BillNO = 'A';"
                    "UPDATE T_Bill SET PreArrears = 100, SumArrears = 120 WHERE BillNO = 'B'"));
        const int logs = count("T_Sys_Log");
        const auto del = bizcore::delivery::deleteBill(1);
        QVERIFY2(del.ok, qPrintable(del.message));
        // A goes from 130 and 150 to 100 and 120, B from 100 and 120 to 70 and 90.
        QCOMPARE(rows("SELECT BillNO, PreArrears, SumArrears FROM T_Bill WHERE BillNO IN ('A', 'B') ORDER BY NDate"),
                 (QStringList{"A|100|120", "B|70|90"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail WHERE BillNO = '201712080001'"), QStringList{"0"});
        // With its one note gone, P1 has no movement left, and the stock row disappears instead of
        // staying at 0.
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{});
        QCOMPARE(count("T_Sys_Log"), logs + 1);
    }

    void outQkSkipsTillPayments()
    {
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_bill_out_qk")), 1);
        // Compares SQL text, not results: the data object must hold the receipt condition word for
        // word, with p as the alias of the payment table. A change to the wording of isReceipt has
        // to be made in the data object too.
        QVERIFY(ds.getSQLSelect().contains(bizcore::tillsale::isReceipt(QStringLiteral("p"))));
    }

    void refusedNotes_data()
    {
        // The change is a piece of SQL that is pasted after SET, so it must be a valid assignment.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("approved") << "IsCheck = '已审核'"
                                  << "该单据已经审核，请反审核后再进行修改！";
        QTest::newRow("till sale") << "IsPos = 1"
                                   << "前台收银单据不能进行修改操作！";
        QTest::newRow("voided") << "IsCancel = 1"
                                << "该单据已经作废，不能进行修改操作！";
    }
    void refusedNotes()
    {
        QFETCH(QString, change);
        auto ls = lines({{"P1", "一", "1", "10"}});
        QVERIFY(fx.save(head("C1", "甲", d("10")), *ls).ok);
        // The state is changed in the database after the note was stored, and stored() does not
        // read these columns. The save can therefore refuse only by looking at the row itself.
        QVERIFY(run("UPDATE T_Bill SET " + change));
        const QStringList before = rows("SELECT * FROM T_Bill");
        // The quantity 5 differs from the stored 1, so a refused save that still touched the lines
        // would be noticed.
        auto ls2 = lines({{"P1", "一", "5", "10"}});
        const auto r = fx.save(stored(1), *ls2);
        QVERIFY(!r.ok);
        QTEST(r.message, "message");
        QCOMPARE(rows("SELECT * FROM T_Bill"), before);
        QCOMPARE(rows("SELECT Amount FROM T_BillDetail"), QStringList{"1"});
    }

    // A row with an empty message expects the save to succeed. The amounts become one line of P1
    // each, at price 1, so the list sets both the quantities and the number of lines.
    void checks_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("billNo"); // "" untyped; "-" typed empty
        QTest::addColumn<QString>("custName");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("message");
        // The line to highlight, counted from 1 as in the data store; 0 means that no line is to
        // blame.
        QTest::addColumn<int>("markRow");
        // Option 47 set to 否 turns on the refusal of sales beyond stock. The stock row has an
        // empty batch, as the lines built in checks() do.
        const QString stock = "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47';"
                              "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '产品库', 'P1', '', 5)";
        QTest::newRow("typed empty number") << ""
                                            << "-"
                                            << "甲" << QStringList{"1"} << "单号不能为空！" << 0;
        QTest::newRow("typed number in use") << "INSERT INTO T_Bill (IID, BillNO) VALUES (9, 'N9')"
                                             << "N9"
                                             << "甲" << QStringList{"1"} << "单号已经被使用，请重新输入单号！" << 0;
        QTest::newRow("no customer name") << ""
                                          << ""
                                          << "" << QStringList{"1"} << "客户名称不能为空！" << 0;
        QTest::newRow("no lines") << ""
                                  << ""
                                  << "甲" << QStringList{} << "产品数据不允许为空！" << 0;
        QTest::newRow("stock 5, line 6") << stock << ""
                                         << "甲" << QStringList{"6"} << "【一】当前库存为5，不足本单销售数量！" << 0;
        // Neither line is above 5 alone, but 3 + 3 = 6 is, so the lines that draw on one stock row
        // must be added up before the comparison.
        QTest::newRow("stock 5, lines 3 and 3")
            << stock << ""
            << "甲" << QStringList{"3", "3"} << "【一】当前库存为5，不足本单销售数量！" << 0;
        // Taking exactly what is there is allowed: 5 of 5 leaves 0.
        QTest::newRow("stock 5, line 5") << stock << ""
                                         << "甲" << QStringList{"5"} << "" << 0;
        // A key the note takes nothing from is never short, its stock below zero or not.
        QTest::newRow("stock -5, a line of -3 back")
            << "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47';"
               "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '产品库', 'P1', '', -5)"
            << ""
            << "甲" << QStringList{"-3"} << "" << 0;
        QTest::newRow("no stock row: 0 in stock")
            << "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"
            << ""
            << "甲" << QStringList{"1"} << "【一】当前库存为0，不足本单销售数量！" << 0;
        // The 9 pieces of batch B7 do not help a line without a batch, because stock is looked up
        // by batch as well as by product.
        QTest::newRow("a stock row of another batch only")
            << "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47';"
               "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '产品库', 'P1', 'B7', 9)"
            << ""
            << "甲" << QStringList{"1"} << "【一】当前库存为0，不足本单销售数量！" << 0;
        QTest::newRow("stock check off")
            << "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '产品库', 'P1', '', 5)"
            << ""
            << "甲" << QStringList{"9"} << "" << 0;
        // The line limit counts the editor's rows as they stand.
        QTest::newRow("line limit 2, three lines")
            << "UPDATE T_Sys_Option SET KeyData = '2' WHERE IID = '39'"
            << ""
            << "甲" << QStringList{"1", "1", "1"} << "送货单超出限制行数，请删除多余行数后再保存！" << 0;
        // The limit itself is still allowed: three lines pass at 3 and are refused at 2.
        QTest::newRow("line limit 3, three lines") << "UPDATE T_Sys_Option SET KeyData = '3' WHERE IID = '39'"
                                                   << ""
                                                   << "甲" << QStringList{"1", "1", "1"} << "" << 0;
        QTest::newRow("required column") << ""
                                         << ""
                                         << "甲" << QStringList{"1", "2"} << "请输入备注后再进行保存！" << 1;
    }
    void checks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, billNo);
        QFETCH(QString, custName);
        QFETCH(QStringList, amounts);
        QFETCH(QString, message);
        QFETCH(int, markRow);
        QVERIFY(run(setup));
        QList<Line> ls;
        for (const QString& a : amounts)
            ls.append({"P1", "一", a, "1"});
        auto ds = lines(ls);
        QList<LineColumn> cols;
        // Chosen by the tag of the data row, so renaming that row means changing this text too.
        // Without the column list the save would have no required column to test.
        if (QByteArray(QTest::currentDataTag()) == "required column") {
            cols.append({"Rem", "备注", "字符", "1"});
            ds->setItem(1, "rem", QStringLiteral("  "));
        }
        BillHead h = head("C1", custName, Decimal(0));
        h.gridRows = ds->rowCount();
        // Three cases: an empty entry leaves the number to the store, "-" means the user cleared
        // it, and other text is a number the user typed.
        if (!billNo.isEmpty()) {
            h.numberTyped = true;
            h.billNo = billNo == "-" ? QString() : billNo;
        }
        // Counted after the setup has run, since the row for a number in use inserts a note of its
        // own.
        const int bills = count("T_Bill");
        const auto r = fx.save(h, *ds, cols);
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok, message.isEmpty());
        QCOMPARE(r.markRow, markRow);
        if (!r.ok)
            QCOMPARE(count("T_Bill"), bills);
        // A refused number sends the focus to the same field as a missing customer name.
        if (message == QStringLiteral("单号不能为空！") || message == QStringLiteral("客户名称不能为空！"))
            QCOMPARE(r.focus, QStringLiteral("sle_cust"));
    }

    // The re-save with its number as proposed reads the stored lines with
    // its first reads; with the number typed, in a statement of their own.
    void storedLinesCountAsStock_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("number as proposed") << false;
        QTest::newRow("number typed") << true;
    }
    void storedLinesCountAsStock()
    {
        QFETCH(bool, typed);
        // No document stands behind this 6; it is just an amount placed in the stock table.
        QVERIFY(run("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) VALUES (1, '产品库', 'P1', 'B1', 6)"));
        auto ls = lines({{"P1", "一", "4", "1", "B1"}});
        QVERIFY(fx.save(head("C1", "甲", d("4")), *ls).ok);
        // A save rebuilds the stock row from the documents instead of subtracting from it, so the
        // result is 0 - 4 = -4 and not 6 - 4 = 2.
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE Ph = 'B1'"), QStringList{"-4"});
        // Put back by hand, since the rebuild has just overwritten the amount. The check is
        // switched on only after the first save, which therefore runs without it.
        QVERIFY(run("UPDATE T_Store SET Amount = 2 WHERE Ph = 'B1'"));
        QVERIFY(deliverytest::setOption("47", "否"));
        // Reads the note again at each call, because the successful save in between changes it.
        auto resaved = [typed] {
            BillHead h = stored(1);
            h.numberTyped = typed;
            return h;
        };
        // Stock 2 and the stored line's 4 make 6 available to the re-save.
        auto ls2 = lines({{"P1", "一", "6", "1", "B1"}});
        const auto r = fx.save(resaved(), *ls2);
        QVERIFY2(r.ok, qPrintable(r.message));
        auto ls3 = lines({{"P1", "一", "7", "1", "B1"}});
        // The save of 6 has rebuilt the row to -6. With the stored line's 6 added back, 0 is
        // available, so 7 is refused.
        QVERIFY(!fx.save(resaved(), *ls3).ok);
    }

    // Option 47 tests the stock row a line moves, not its product's total:
    // 1002's 白40 holds 4 of 49; an edit may take again what its stored copy
    // took of the row.
    void stockByRow_data()
    {
        QTest::addColumn<QStringList>("stored"); // the stored copy's lines, colour|size|quantity; none: a new note
        QTest::addColumn<QString>("stock");      // 白39,白40,白41 when the note is saved
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        const QString short4 = QStringLiteral("【鞋】当前库存为4，不足本单销售数量！");
        QTest::newRow("six of 白40") << QStringList{} << "36,4,9" << QStringList{"白|40|6"} << short4;
        QTest::newRow("six of 白39") << QStringList{} << "36,4,9" << QStringList{"白|39|6"} << "";
        // The two 白40 lines make 3 + 2 = 5, more than the 4 on that row, although another line
        // stands between them. The 白41 line draws on its own row.
        QTest::newRow("白40's lines summed")
            << QStringList{} << "36,4,9" << QStringList{"白|40|3", "白|41|1", "白|40|2"} << short4;
        // A line without colour or size draws on the 白39 row, so 30 + 6 = 36 uses up exactly the
        // 36 there and still passes.
        QTest::newRow("no colour: the product's 白39")
            << QStringList{} << "36,4,9" << QStringList{"||30", "白|39|6"} << "";
        QTest::newRow("a colour without a row") << QStringList{} << "36,4,9" << QStringList{"白|39|1", "黑|40|1"}
                                                << "【鞋】当前库存为0，不足本单销售数量！";
        // The row is at 0, but the stored copy's 4 count as available: 0 + 4 covers the 4 asked
        // for.
        QTest::newRow("an edit taking again what it took")
            << QStringList{"白|40|4"} << "36,0,9" << QStringList{"白|40|4", "白|39|1"} << "";
        // Here 0 + 4 does not cover 5, and the message names the 4 that the edit may use, not the
        // 0 on the row. The 2 that the stored copy took of 白39 do not help 白40.
        QTest::newRow("an edit taking more of the row")
            << QStringList{"白|40|4", "白|39|2"} << "36,0,9" << QStringList{"白|40|5"} << short4;
    }
    void stockByRow()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, stock);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        // Turns "colour|size|quantity" texts into editor lines of product 1002. Inside this
        // function the names stored and lines mean the fetched columns, so the helpers of the same
        // names are called with a qualifier.
        auto grid = [](const QStringList& ls) {
            QList<Line> plain;
            for (const QString& l : ls)
                plain.append({"1002", "鞋", l.section('|', 2), "80"});
            auto g = deliverytest::lines(plain);
            // Data store rows count from 1 and the list from 0, hence r - 1.
            for (int r = 1; r <= ls.size(); ++r) {
                g->setItem(r, "ys", ls.at(r - 1).section('|', 0, 0));
                g->setItem(r, "size", ls.at(r - 1).section('|', 1, 1));
            }
            return g;
        };
        QVERIFY(stocktest::shoeRows(QStringLiteral("产品库")));
        BillHead h = head("C1", "甲", d("0"));
        if (!stored.isEmpty()) {
            auto first = grid(stored);
            QVERIFY(fx.save(h, *first).ok);
            h = ::stored(1);
        }
        // Sets the stock after the copy has been stored, because that save rebuilds the amounts
        // and would overwrite the ones this data row asks for.
        QVERIFY(stocktest::shoeRows(QStringLiteral("产品库"), stock));
        QVERIFY(deliverytest::setOption("47", "否"));
        // Taken after the stock and the option are in place, so a difference later can only come
        // from the refused save.
        const QStringList before = rows("SELECT * FROM T_Bill") + rows("SELECT * FROM T_BillDetail ORDER BY IID")
            + rows("SELECT * FROM T_Store ORDER BY IID");
        auto ls = grid(lines);
        const auto r = fx.save(h, *ls);
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok, message.isEmpty());
        if (!r.ok)
            QCOMPARE(rows("SELECT * FROM T_Bill") + rows("SELECT * FROM T_BillDetail ORDER BY IID")
                         + rows("SELECT * FROM T_Store ORDER BY IID"),
                     before);
    }

    void generatedCodes()
    {
        // Takes the code that the clock at 10:00:00 would give, so the new customer cannot have
        // it.
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, '20171208100000', '旧')"));
        auto ls = lines({{"P1", "一", "1", "1"}, {QString(), "无码", "1", "1"}, {QString(), "无码二", "1", "1"}});
        const auto r = fx.save(head("", "新客户", d("3")), *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The clock code of the customer moves on past the taken second.
        QCOMPARE(r.custId, QStringLiteral("20171208100001"));
        // A line without a product code gets the date and time followed by its two-digit line
        // number: 20171208100000 and 02 for the second line. The first line keeps its own P1.
        QCOMPARE(rows("SELECT ProductID FROM T_BillDetail ORDER BY IID"),
                 (QStringList{"P1", "2017120810000002", "2017120810000003"}));
        QCOMPARE(rows("SELECT CustName, Spell, AccMoney FROM T_Customer WHERE CustID = '20171208100001'"),
                 QStringList{"新客户|XKH|3"});
    }

    void waybill()
    {
        QVERIFY(deliverytest::setOption("20", "是"));
        QVERIFY(deliverytest::setOption("17", "广东"));
        QVERIFY(deliverytest::setOption("18", "深圳"));
        // The lines come to 2 × 600 + 3 × 11.5 = 1234.5, the amount in the head, and to 2 + 3 = 5
        // pieces for Packs.
        auto ls = lines({{"P1", "钢管", "2", "600"}, {"P2", "角钢", "3", "11.5"}});
        BillHead h = head("C1", "甲", d("1234.5"));
        h.address = QStringLiteral("某路1号");
        const auto r = fx.save(h, *ls);
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(r.wroteWaybill);
        // Start joins options 17 and 18, Goods puts a blank before each product name, the first
        // included, and AgenFee is written with two decimals.
        QCOMPARE(rows("SELECT SendBillID, Start, Goods, Packs, AgenFee, Rec_Address, Maker FROM T_Bill_Exp"),
                 QStringList{"1|广东深圳| 钢管 角钢|5|1234.50|某路1号|管理员"});
        // A second save keeps one waybill, with what the waybill window filled in.
        QVERIFY(run("UPDATE T_Bill_Exp SET BillNO = 'SF123', IsSign = '已签收', fee = '12', check02 = '1', "
                    "rec_country = '中国', rem10 = '易碎', rec_qq = '10001'"));
        auto ls2 = lines({{"P1", "钢管", "1", "600"}});
        QVERIFY(fx.save(stored(1), *ls2).ok);
        // The re-save refreshes what follows from the note, so Packs drops from 5 to 1, and leaves
        // the columns filled in by hand as they were.
        QCOMPARE(rows("SELECT SendBillID, BillNO, IsSign, Packs, fee, check02, rec_country, rem10, rec_qq FROM "
                      "T_Bill_Exp"),
                 QStringList{"1|SF123|已签收|1|12|1|中国|易碎|10001"});
    }

    void marksSourceOrders()
    {
        QVERIFY(run(
            "INSERT INTO T_Bill_Dd (IID, BillNO, BillStatus, IsOK) VALUES (1, 'D1', '未开单', 0), (2, 'D2', '未开单', 0)"));
        auto ls = lines({{"P1", "一", "1", "1"}});
        BillHead h = head("C1", "甲", d("1"));
        // The same order is named twice, once with blanks around it. It must be found after
        // trimming and marked once, while D2, which is not named, stays open.
        h.orderNos = {QStringLiteral(" D1 "), QStringLiteral("D1")};
        QVERIFY(fx.save(h, *ls).ok);
        QCOMPARE(rows("SELECT BillNO, BillStatus, IsOK FROM T_Bill_Dd ORDER BY IID"),
                 (QStringList{"D1|已开单|1", "D2|未开单|0"}));
    }

    void twoProcesses()
    {
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '甲')"));
        // Closes this process's own connection while the workers write; it connects again below
        // before it reads the totals.
        rt::sqlca().disconnect();
        QList<QProcess*> procs;
        for (const char* tag : {"A", "B"}) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program again. The three arguments and the program name make the
            // argc of 4 that main() looks for.
            p->start(QCoreApplication::applicationFilePath(),
                     {"--worker", tarvo::test::databaseParm(fx.dbPath()), QString::fromLatin1(tag)});
            procs << p;
        }
        for (QProcess* p : procs) {
            QVERIFY(p->waitForFinished(120000));
            // A worker's exit code is its number of failed saves or a start-up error, so 0 proves
            // that it stored all 40 notes.
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        QCOMPARE(count("T_Bill"), 2 * kWorkerNotes);
        // A number or key given out twice would make the distinct count fall below 80, even if
        // both rows were stored.
        QCOMPARE(rows("SELECT COUNT(DISTINCT BillNO), COUNT(DISTINCT IID) FROM T_Bill"),
                 QStringList{QStringLiteral("%1|%1").arg(2 * kWorkerNotes)});
        QCOMPARE(rows("SELECT COUNT(DISTINCT IID) FROM T_BillDetail"), QStringList{QString::number(2 * kWorkerNotes)});
        // An update lost between the two processes would leave the customer with fewer than 80
        // sales.
        QCOMPARE(rows("SELECT SellNum FROM T_Customer"), QStringList{QString::number(2 * kWorkerNotes)});
    }
};

int main(int argc, char** argv)
{
    // The worker branch comes first and returns before the test object exists, so a child process
    // never runs the tests or starts workers of its own.
    if (argc == 4 && QByteArray(argv[1]) == "--worker") {
        QCoreApplication app(argc, argv);
        if (!stocktest::loadBizcore())
            return 20;
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestBillStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_bill_store.moc"
