// The purchase save without a window: what a purchase writes, the stored
// copy replaced, its checks, a failure anywhere leaving nothing, numbering
// by the clock, and two processes saving at once.

#include "business/documents/document_removal.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/recalcset.h"
#include "common/shop_unit.h"
#include "runtime/sql/transaction.h"

#include "tests/business/purchases/purchase_fixture.h"

#include <QProcess>
#include <QtTest>

using bizcore::StoreOutcome;
using purchasetest::head;
using purchasetest::lines;
using purchasetest::rows;
using purchasetest::run;
using rt::Decimal;

namespace {

// Dereferences the parse result directly, so pass only literals that parse as a decimal, such as
// "2.2".
Decimal d(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

bool setOption(const QString& id, const QString& value) { return deliverytest::setOption(id, value); }

// Every table a purchase touches, read through a second connection.
QStringList everything(const QString& db)
{
    // A second connection sees only what the first one committed. Rows the save wrote and neither
    // committed nor rolled back therefore do not show up in the snapshot as stored.
    rt::Transaction other;
    if (other.connect(tarvo::test::databaseParm(db)) != 0)
        return {QStringLiteral("no second connection: ") + other.sqlErrText()};
    QStringList all;
    // Each table's name goes in front of its rows, so a difference in a failed comparison can be
    // placed. The order by IID keeps two snapshots comparable however the database returns the
    // rows, and any table added here needs that column.
    for (const char* t : {"T_BillIn", "T_BillInDetail", "T_Store", "T_Sys_Log", "T_Product", "T_Supplier"})
        all << QString::fromLatin1(t)
            << stocktest::rows(other, QStringLiteral("SELECT * FROM %1 ORDER BY IID").arg(QString::fromLatin1(t)));
    return all;
}

// The purchase list's delete of these ticked purchases (its reads with the
// lock, each purchase's delete in its one unit); between sees what the
// unit collected once every purchase is removed, before the rebuild.
bizcore::Removal listRemoval(const QList<qint64>& iids, const std::function<void(bizcore::UnitWrites&)>& between = {})
{
    // Both callbacks are stored and run later inside removeTogether, possibly more than once when
    // the unit is repeated. They therefore capture the ids and the between callback by value and
    // keep no state from one run to the next.
    bizcore::Removal r;
    r.reads = [iids](brix::ShopUnit& u, rt::ReadAhead& locked) {
        for (qint64 iid : iids)
            bizcore::purchase::deleteAhead(u, locked, iid);
    };
    r.remove = [iids, between](brix::ShopUnit& u, QString* message) {
        // The first refusal ends the loop and hands its text up. Purchases deleted before it in
        // the same unit come back with the rollback, which listDeleteRunsAgain checks.
        for (qint64 iid : iids)
            if (const StoreOutcome o = bizcore::purchase::deletePurchase(iid); !o.ok) {
                *message = o.message;
                return false;
            }
        // An empty std::function tests false, and calling it would throw, so callers that do not
        // look inside the unit can leave the argument out.
        if (between)
            between(bizcore::UnitWrites::of(u));
        return true;
    };
    // A refused purchase brings its own message and does not show this one: listDeleteRunsAgain
    // gets 删除进货单失败3！.
    r.failedText = QStringLiteral("删除没有成功！");
    return r;
}

// Used by the worker's loop and by the expected figures of twoProcesses. Two workers give 2 * 30 =
// 60 purchases, 60 lines and a stock of 60, so the number can be changed here alone.
constexpr int kWorkerPurchases = 30;

// Runs in the child process that twoProcesses starts. The result becomes the exit code: 0 when
// every save succeeded, 10 when the connection failed, otherwise the number of refused saves. The
// parent accepts only 0.
int worker(const QString& db, const QString& tag)
{
    if (rt::sqlca().connect(db) != 0)
        return 10;
    // The child never runs the fixture, so it sets the user and period globals itself before the
    // first save.
    gs_userid = QStringLiteral("admin");
    gs_username = tag;
    gv_year = 2017;
    gv_month = 12;
    int failures = 0;
    for (int i = 0; i < kWorkerPurchases; ++i) {
        // Each round builds a new line set for the same product with quantity 1. All saves of both
        // processes thus compete for one stock row, and its final amount counts them.
        auto ls = lines({{QStringLiteral("P1"), QStringLiteral("一"), QStringLiteral("1"), QStringLiteral("2")}});
        // The real time is passed here, so the numbers drawn depend on the day of the run.
        // twoProcesses checks that they differ and not what they are.
        const StoreOutcome o = bizcore::purchase::savePurchase(head(QStringLiteral("S1"), QStringLiteral("甲")), *ls,
                                                               {}, QDateTime::currentDateTime());
        // A refused save is reported and counted, and the loop goes on, so the exit code tells how
        // many failed. The warning reaches the parent's error output because the process is
        // started with ForwardedErrorChannel.
        if (!o.ok) {
            qWarning().noquote() << tag << o.message;
            ++failures;
        }
    }
    return failures;
}

} // namespace

// QtTest calls init and cleanup around every slot and every data row, so the five rows of checks
// get five set-ups. The tests rely on starting without purchases: the first save is expected to
// get IID 1 and number 2017120001. Options, triggers and stored rows may be left behind at the end
// of a slot.
class TestPurchaseStore : public QObject {
    Q_OBJECT
    purchasetest::Fixture fx;

private slots:
    // When this check fails, QtTest does not run the test that was to follow.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // A purchase of a supplier and a product the master data lacks, one
    // line without a code, the money payable after the discount.
    void newPurchaseSupplierAndProduct()
    {
        // P1 is the only known product and holds IID 57, so the two products the save adds are
        // expected under 58 and 59, counted on from the highest key.
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit) VALUES (57, 'P1', '钢管', '根')"));
        auto ls = lines({{"P1", "钢管", "2.5", "10"}, {QString(), "新货", "1", "4.2"}, {"N1", "新管", "1", "3"}});
        // Rows count from 1. The spaces around the text must be gone from the stored line.
        ls->setItem(1, QStringLiteral("cd"), QStringLiteral(" 杭州 "));
        auto h = head(QString(), QStringLiteral("新供应商"), d("20"));
        // 32.2 less the discount of 2.2 leaves 30 payable, and less the 20 paid leaves 10 owed.
        h.yhMoney = d("2.2");
        h.inBillNo = QStringLiteral("XS-1");
        h.rems[2] = QStringLiteral("三");
        const StoreOutcome o = fx.save(h, *ls);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.iid, 1);
        QCOMPARE(o.billNo, QStringLiteral("2017120001"));
        QCOMPARE(o.showNo, QStringLiteral("JH2017120001"));
        // The generated supplier code is the save's clock, 2017-12-08 10:00:00, written as
        // fourteen digits.
        QCOMPARE(o.partnerId, QStringLiteral("20171208100000"));
        // Two dates meet here. The number follows the clock of 8 December, while NDate has the
        // document's day, the 5th, with the clock's time, and BillDate has that day at midnight.
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, SuppID, SuppName, "
                      "CarID, PayType, PayTypeName, BillNum, BillMoney, YfMoney, PayMoney, YhMoney, QkMoney, Ck, "
                      "InBillNO, RcdMan, Rem3, IsSk FROM T_BillIn"),
                 QStringList{"1|2017120001|JH2017120001|2017|12|4|2017-12-05 10:00:00|2017-12-05 00:00:00|"
                             "2017-12-05 00:00:00|20171208100000|新供应商||00020001|现金|4.5|32.2|30|20|2.2|10|"
                             "产品库|XS-1|管理员|三|未付款"});
        // NULL is printed as "~" and an empty text as nothing, so the expected rows tell the two
        // apart. The uncoded second line got the clock's digits followed by 02 as its product
        // code.
        QCOMPARE(rows("SELECT IID, ProductID, NDate, SuppID, SuppName, Ck, GG, Ph, CD, Rem3 FROM T_BillInDetail"),
                 (QStringList{"1|P1|2017-12-05 10:00:00|20171208100000|新供应商|产品库|||杭州|~",
                              "2|2017120810000002|2017-12-05 10:00:00|20171208100000|新供应商|产品库|||~|~",
                              "3|N1|2017-12-05 10:00:00|20171208100000|新供应商|产品库|||~|~"}));
        // The existing P1 keeps its empty prices. The new products take the line's price as both
        // InPrice and Price, and Spell is the first letter of each syllable, XH for 新货.
        QCOMPARE(rows("SELECT IID, ProductID, ProductName, Spell, ProductType, InPrice, Price FROM T_Product "
                      "ORDER BY IID"),
                 (QStringList{"57|P1|钢管|~|~|~|~", "58|2017120810000002|新货|XH||4.2|4.2", "59|N1|新管|XG||3|3"}));
        // The supplier's totals follow from the stored purchase: 30 payable, 20 paid, 10 still
        // owed.
        QCOMPARE(rows("SELECT SuppID, SuppName, Spell, Address, SellMoney, PayMoney, AccMoney FROM T_Supplier"),
                 QStringList{"20171208100000|新供应商|XGYS||30|20|10"});
        // PID sorts as text, so the generated code, which starts with a digit, comes before N1 and
        // P1.
        QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY PID"),
                 (QStringList{"产品库|2017120810000002||1", "产品库|N1||1", "产品库|P1||2.5"}));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log"), QStringList{"新增进货单：2017120001"});
    }

    // A return is a purchase with negative quantities: stock goes down.
    void returnLowersStock()
    {
        // The supplier is on file with address, telephone and contact. The purchases below are
        // expected to copy all three although the head passed in gives only code and name.
        QVERIFY(run("INSERT INTO T_Supplier (IID, SuppID, SuppName, Address, Tel, LinkMan) VALUES "
                    "(1, 'S1', '甲', '示范路1号', '0000', '王')"));
        auto in = lines({{"P1", "钢管", "10", "2", "B1"}});
        QVERIFY(fx.save(head("S1", "甲"), *in).ok);
        // The batch has to be B1 again for the return to meet the same stock row: 10 - 3 = 7.
        auto back = lines({{"P1", "钢管", "-3", "2", "B1"}});
        const StoreOutcome o = fx.save(head("S1", "甲"), *back);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store"), QStringList{"产品库|P1|B1|7"});
        QCOMPARE(rows("SELECT Address, Tel, LinkMan, BillMoney, QkMoney FROM T_BillIn ORDER BY IID"),
                 (QStringList{"示范路1号|0000|王|20|20", "示范路1号|0000|王|-6|-6"}));
        // The return counts with its sign: 20 - 6 = 14, both bought and owed.
        QCOMPARE(rows("SELECT SellMoney, AccMoney FROM T_Supplier"), QStringList{"14|14"});
    }

    // A stored purchase saved again: its key, the columns the list owns, a
    // payment mark undone, lines under new keys, the old stock taken back.
    void resaveThroughTheStore()
    {
        auto ls = lines({{"P1", "钢管", "5", "2"}, {"P2", "角钢", "1", "1"}});
        const StoreOutcome first = fx.save(head("S1", "甲"), *ls);
        QVERIFY(first.ok);
        // Written straight into the table to stand for changes made elsewhere after the first
        // save. The second save has to keep the first four and set IsSk back to 未付款.
        QVERIFY(run("UPDATE T_BillIn SET OrderNO = 'D9', BillStatus = '已入库', IsPrint = '1', IsCheck = '已审核', "
                    "IsSk = '已付款'"));
        auto again = lines({{"P1", "钢管", "4", "2"}});
        auto h = head("S1", "甲");
        // These four fields turn the head into a change of the stored purchase. With isNew left
        // true the save would store a second one under a new number.
        h.isNew = false;
        h.iid = first.iid;
        h.billNo = first.billNo;
        h.showNo = first.showNo;
        const StoreOutcome o = fx.save(h, *again);
        QVERIFY2(o.ok, qPrintable(o.message));
        // One row, still IID 1, with the money of the new lines: 4 * 2 = 8.
        QCOMPARE(rows("SELECT IID, BillNO, OrderNO, BillStatus, IsPrint, IsCheck, IsSk, BillMoney FROM T_BillIn"),
                 QStringList{"1|2017120001|D9|已入库|1|已审核|未付款|8"});
        // New keys, read after the stored lines went.
        QCOMPARE(rows("SELECT IID, ProductID, Amount FROM T_BillInDetail"), QStringList{"1|P1|4"});
        // No condition on the amount is used here, so this also shows that the stock row of P2,
        // which the purchase no longer holds, is gone and not left at 0.
        QCOMPARE(rows("SELECT PID, Amount FROM T_Store ORDER BY PID"), QStringList{"P1|4"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey"),
                 (QStringList{"新增进货单：2017120001", "修改进货单：2017120001"}));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("supplierName");
        QTest::addColumn<QString>("bt");      // the required column set: "Amount" or "Unit"
        QTest::addColumn<int>("nullNameRow"); // the line whose name was never filled, 0 none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("marked");
        QTest::newRow("no supplier name") << ""
                                          << "" << 0 << "客户名称不能为空！"
                                          << "sle_supp" << 0;
        QTest::newRow("a line without name") << "甲"
                                             << "" << 2 << "请输入产品名称后再进行保存！"
                                             << "" << 2;
        QTest::newRow("required number is 0") << "甲"
                                              << "Amount" << 0 << "请输入数量后再进行保存！"
                                              << "" << 2;
        QTest::newRow("required text is blank") << "甲"
                                                << "Unit" << 0 << "请输入单位后再进行保存！"
                                                << "" << 1;
        // A line is checked whole before the next one's name.
        QTest::newRow("line 1's required before line 2's name") << "甲"
                                                                << "Unit" << 2 << "请输入单位后再进行保存！"
                                                                << "" << 1;
    }
    void checks()
    {
        QFETCH(QString, supplierName);
        QFETCH(QString, bt);
        QFETCH(int, nullNameRow);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(int, marked);
        auto ls = lines({{QString(), "钢管", "5", "2"}, {"P2", "角钢", "0", "1"}});
        // Two spaces must count as no entry for a required text column.
        ls->setItem(1, QStringLiteral("unit"), QStringLiteral("  "));
        ls->setItem(2, QStringLiteral("unit"), QStringLiteral("根"));
        // rt::Value() is a null, the state of a cell nobody filled, which differs from an empty
        // text. Row 0 does not exist, so 0 can mean that no name is removed.
        if (nullNameRow)
            ls->setItem(nullNameRow, QStringLiteral("productname"), rt::Value());
        // Without an entry in this list no column is required, so the two name cases are refused
        // by the name check alone.
        QList<bizcore::LineColumn> cols;
        // The type text is padded with spaces on purpose: the column must still be taken as a
        // number, whose 0 counts as missing.
        if (bt == QLatin1String("Amount"))
            cols << bizcore::LineColumn{"Amount", "数量", " 数字 ", "1"};
        if (bt == QLatin1String("Unit"))
            cols << bizcore::LineColumn{"Unit", "单位", "字符", "1"};
        const QStringList before = everything(fx.dbPath());
        const StoreOutcome o = fx.save(head("S1", supplierName), *ls, cols);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(o.translate, false);
        QCOMPARE(o.focus, focus);
        QCOMPARE(o.markRow, marked);
        // A refused check must leave the log and the master data as they were too, not only the
        // purchase tables.
        QCOMPARE(everything(fx.dbPath()), before);
        // The generated code of line 1 went again with the refusal.
        QCOMPARE(ls->getItem(1, QStringLiteral("productid")).isNull(), true);
    }

    // A failure at any step leaves the database, the number and the lines
    // as they were, with the step's numbered text.
    void failureLeavesNothing_data()
    {
        // The trigger text goes to refuseChanges, which makes the database refuse that one
        // statement. The step name is what the outcome must report, and "delete" also decides in
        // the test that a stored purchase is saved again.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("head") << "BEFORE INSERT ON T_BillIn"
                              << "head"
                              << "数据保存没有成功3！";
        // The refusal waits for the third product, so the head and two lines are already written
        // when it comes and have to be taken back.
        QTest::newRow("line 3") << "BEFORE INSERT ON T_BillInDetail WHEN NEW.ProductID = 'P3'"
                                << "line 3"
                                << "数据保存没有成功4！";
        QTest::newRow("new product") << "BEFORE INSERT ON T_Product"
                                     << "products"
                                     << "产品信息保存没有成功5！";
        QTest::newRow("supplier") << "BEFORE INSERT ON T_Supplier"
                                  << "partner"
                                  << "数据保存没有成功6！";
        // P3 occurs only in the failing save, so the refusal comes late, when the stock is rebuilt
        // after the purchase itself has been written.
        QTest::newRow("recalculation") << "BEFORE INSERT ON T_Store WHEN NEW.PID = 'P3'"
                                       << "recalculation"
                                       << "数据保存没有成功！";
        // The delete triggers act only when a purchase that already exists is saved again. A new
        // purchase has no stored copy to remove.
        QTest::newRow("stored copy's head") << "BEFORE DELETE ON T_BillIn"
                                            << "delete"
                                            << "数据保存没有成功！1";
        QTest::newRow("stored copy's lines") << "BEFORE DELETE ON T_BillInDetail"
                                             << "delete"
                                             << "数据保存没有成功！2";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, step);
        QFETCH(QString, message);
        // Stored before the trigger exists, so that it succeeds. It gives the delete cases a
        // purchase to change, and every case a database that is not empty to compare with.
        auto first = lines({{"P1", "一", "1", "1"}});
        const StoreOutcome stored = fx.save(head("S0", "旧"), *first);
        QVERIFY(stored.ok);
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused here"));
        // The trigger has to be committed. Otherwise the rollback of the failing save would take
        // it away together with the save's own writes.
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything(fx.dbPath());

        // The three lines reach every step: a known product, one without a code that must be
        // created, and P3, which two of the triggers wait for.
        auto ls = lines({{"P1", "一", "1", "2"}, {QString(), "新", "1", "1"}, {"P3", "三", "2", "1"}});
        const bool resave = step == QLatin1String("delete");
        // A new purchase leaves the supplier code empty, so the save must create the supplier and
        // can meet the trigger on T_Supplier. The resave names S0, which exists.
        auto h = head(resave ? QStringLiteral("S0") : QString(), QStringLiteral("新供应商"));
        if (resave) {
            h.isNew = false;
            h.iid = stored.iid;
            h.billNo = stored.billNo;
        }
        const StoreOutcome o = fx.save(h, *ls);
        QVERIFY(!o.ok);
        QCOMPARE(o.step, step);
        // A failed recalculation names what it rebuilt.
        QVERIFY2(o.message.startsWith(message)
                     && o.message.contains(step == QLatin1String("recalculation") ? QStringLiteral("P3")
                                                                                  : QStringLiteral("refused here")),
                 qPrintable(o.message));
        QCOMPARE(everything(fx.dbPath()), before);
        QVERIFY(ls->getItem(2, QStringLiteral("productid")).isNull());
    }

    // The number: the clock's period whatever the document's date, the
    // pattern and length of options 24 and 25, a serial that outgrows its
    // length widens.
    void numbering_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("stored"); // a number already stored, "" none
        QTest::addColumn<QString>("number");
        QTest::newRow("year month") << "[年][月][流水号]"
                                    << "4"
                                    << ""
                                    << "2017120001";
        QTest::newRow("year month day") << "[年][月][日][流水号]"
                                        << "3"
                                        << ""
                                        << "20171208001";
        // The next serial follows the highest stored number with the same front part: after
        // 20170041 comes 20170042.
        QTest::newRow("year") << "[年][流水号]"
                              << "4"
                              << "20170041"
                              << "20170042";
        QTest::newRow("plain serial") << "流水号"
                                      << "4"
                                      << "0041"
                                      << "0042";
        // The front part is 201712 and the stored number begins with 201711, so the serial starts
        // again at 0001.
        QTest::newRow("another period does not count") << "[年][月][流水号]"
                                                       << "4"
                                                       << "2017110007"
                                                       << "2017120001";
        // 9999 + 1 = 10000 no longer fits four digits. All five are written, giving 201712
        // followed by 10000, and nothing is cut off.
        QTest::newRow("overflow widens") << "[年][月][流水号]"
                                         << "4"
                                         << "2017129999"
                                         << "20171210000";
        // With no length given the serial has one digit: 201712 followed by 1.
        QTest::newRow("empty length is 1") << "[年][月][流水号]"
                                           << ""
                                           << ""
                                           << "2017121";
    }
    void numbering()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, length);
        QFETCH(QString, stored);
        QFETCH(QString, number);
        // Option 25 holds the pattern, 24 the serial's length and 23 a text that goes behind the
        // shown number only. They are set before the save, which reads them.
        QVERIFY(setOption(QStringLiteral("25"), pattern));
        QVERIFY(setOption(QStringLiteral("24"), length));
        QVERIFY(setOption(QStringLiteral("23"), QStringLiteral("-A")));
        // Only key and number are filled, which is all the search for the highest serial needs.
        // IID 9 keeps the row clear of the low keys.
        if (!stored.isEmpty())
            QVERIFY(run(QStringLiteral("INSERT INTO T_BillIn (IID, BillNO) VALUES (9, '%1')").arg(stored)));
        auto ls = lines({{"P1", "一", "1", "1"}});
        auto h = head("S1", "甲");
        h.date = QDate(2016, 3, 1); // the document's date plays no part
        const StoreOutcome o = fx.save(h, *ls);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.billNo, number);
        // The shown number is JH, the number and option 23, so 2017120001 is shown as
        // JH2017120001-A. The stored number stays without either.
        QCOMPARE(o.showNo, QStringLiteral("JH") + number + QStringLiteral("-A"));
    }

    void deleteRebuildsStockAndTotals()
    {
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome o = fx.save(head("S1", "甲"), *ls);
        QVERIFY(o.ok);
        const StoreOutcome del = bizcore::purchase::deletePurchase(o.iid);
        QVERIFY2(del.ok, qPrintable(del.message));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillIn"), QStringList{"0"});
        // The condition accepts both ways of having no stock, a row removed and a row left at 0.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Store WHERE Amount <> 0"), QStringList{"0"});
        // The supplier created by the save stays on file with totals of 0.
        QCOMPARE(rows("SELECT SellMoney, AccMoney FROM T_Supplier"), QStringList{"0|0"});
    }

    // Purchases deleted together as the list deletes its ticked rows: the
    // rebuild left to the list's one unit, which gives what each delete
    // alone gives; a delete by itself rebuilds at once.
    void listDeletesRebuildOnce()
    {
        // Together the purchases hold 3 + 1 + 4 = 8 of P1 and 5 of P2. S1 bought for 6 and 7, S2
        // for 12.
        auto a = lines({{"P1", "一", "3", "2"}});
        auto b = lines({{"P2", "二", "5", "1"}, {"P1", "一", "1", "2"}});
        auto c = lines({{"P1", "一", "4", "3"}});
        const StoreOutcome oa = fx.save(head("S1", "甲"), *a);
        const StoreOutcome ob = fx.save(head("S1", "甲"), *b);
        const StoreOutcome oc = fx.save(head("S2", "乙"), *c);
        QVERIFY(oa.ok && ob.ok && oc.ok);
        const QString stock = "SELECT PID, Amount FROM T_Store WHERE Amount <> 0 ORDER BY PID";
        const QString totals = "SELECT SuppID, SellNum, SellMoney, AccMoney FROM T_Supplier ORDER BY SuppID";
        // b stays stored, so P1 and S1 keep a remainder while S2 loses its only purchase. Both
        // outcomes of a rebuild are seen in one run.
        const QList<qint64> ticked{oa.iid, oc.iid};
        QString held;
        QString message;
        rt::ReadAhead after(rt::sqlca());
        const bizcore::RemovalOutcome out =
            bizcore::removeTogether(listRemoval(ticked,
                                                [&](bizcore::UnitWrites& collected) {
                                                    // Nothing rebuilt yet: the unit holds both deletes' keys.
                                                    held = rows(stock).join(u' ')
                                                        + QStringLiteral(" %1/%2")
                                                              .arg(collected.set().stockCount())
                                                              .arg(collected.set().supplierCount());
                                                }),
                                    after, &message);
        QVERIFY2(out == bizcore::RemovalOutcome::Removed, qPrintable(message));
        // Inside the unit the stock is still 8 and 5. Both deleted purchases moved P1, so it was
        // collected as one stock key, but they name two suppliers, hence 1/2.
        QCOMPARE(held, QStringLiteral("P1|8 P2|5 1/2"));
        QCOMPARE(rows(stock), (QStringList{"P1|1", "P2|5"}));
        // Purchase b is what remains for S1: 5 * 1 + 1 * 2 = 7 in one purchase.
        QCOMPARE(rows(totals), (QStringList{"S1|1|7|7", "S2|0|0|0"}));
        // A full rebuild serves as the reference. If the keys collected by the unit had missed a
        // product or a supplier, the figures would change here.
        bizcore::RecalcSet all;
        all.addEveryStored(bizcore::DocKind::Purchase);
        // S2 has no stored purchase left from which it could be found, so it is added by name.
        all.addSupplier(QStringLiteral("S2"));
        QVERIFY(all.run());
        QCOMPARE(rows(stock), (QStringList{"P1|1", "P2|5"}));
        QCOMPARE(rows(totals), (QStringList{"S1|1|7|7", "S2|0|0|0"}));

        // Called alone, with no list unit around it, the delete must have rebuilt stock and totals
        // by the time it returns.
        QVERIFY(bizcore::purchase::deletePurchase(ob.iid).ok);
        QCOMPARE(rows(stock), QStringList{});
        QCOMPARE(rows(totals), (QStringList{"S1|0|0|0", "S2|0|0|0"}));
    }

    // The list's delete is retried as a save is: an attempt rolled back and
    // run again from nothing stores what one attempt stores, and a purchase
    // another client deleted meanwhile refuses the whole unit.
    void listDeleteRunsAgain()
    {
        auto a = lines({{"P1", "一", "3", "2"}});
        auto c = lines({{"P1", "一", "4", "3"}, {"P2", "二", "1", "1"}});
        const StoreOutcome oa = fx.save(head("S1", "甲"), *a);
        const StoreOutcome oc = fx.save(head("S2", "乙"), *c);
        QVERIFY(oa.ok && oc.ok);
        QString message;
        {
            // Makes units run a second time while it is in scope. The block ends it before the
            // second half of the test, where an ordinary run is wanted.
            rt::RepeatUnitsForTests repeat;
            rt::ReadAhead after(rt::sqlca());
            QVERIFY2(bizcore::removeTogether(listRemoval({oa.iid, oc.iid}), after, &message)
                         == bizcore::RemovalOutcome::Removed,
                     qPrintable(message));
            // Proves that the repetition really took place. Without it the figures below could
            // come from a single attempt.
            QCOMPARE(repeat.repeated(), 1);
        }
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillIn"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Store WHERE Amount <> 0"), QStringList{"0"});
        QCOMPARE(rows("SELECT SuppID, SellNum, SellMoney, AccMoney FROM T_Supplier ORDER BY SuppID"),
                 (QStringList{"S1|0|0|0", "S2|0|0|0"}));

        // This local hides the helper function d() for the rest of the slot.
        auto d = lines({{"P1", "一", "2", "2"}});
        const StoreOutcome od = fx.save(head("S1", "甲"), *d);
        QVERIFY(od.ok);
        rt::ReadAhead after(rt::sqlca());
        // The existing purchase comes first, so its delete has already been made when the id that
        // is not stored is refused. The checks below show that it was undone.
        QCOMPARE(bizcore::removeTogether(listRemoval({od.iid, od.iid + 1000}), after, &message),
                 bizcore::RemovalOutcome::Failed);
        QCOMPARE(message, QStringLiteral("删除进货单失败3！"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillIn"), QStringList{"1"});
        QCOMPARE(rows("SELECT PID, Amount FROM T_Store WHERE Amount <> 0"), QStringList{"P1|2"});
    }

    void twoProcesses()
    {
        // The parent gives up its own connection while the children write. It is opened again
        // below, because rows() and the fixture's clean-up use it.
        rt::sqlca().disconnect();
        QList<QProcess*> procs;
        for (const char* tag : {"A", "B"}) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The test program starts itself. The three arguments together with the program name
            // make the argc of 4 by which main recognises a worker.
            p->start(QCoreApplication::applicationFilePath(),
                     {"--worker", tarvo::test::databaseParm(fx.dbPath()), QString::fromLatin1(tag)});
            procs << p;
        }
        // Waiting starts only after both processes have been started, otherwise they would run one
        // after the other. Each wait is limited to two minutes.
        for (QProcess* p : procs) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        // Equal counts mean that no number and no key was given out twice. A duplicate would make
        // a distinct count fall below 60.
        QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT BillNO), COUNT(DISTINCT IID) FROM T_BillIn"),
                 QStringList{QStringLiteral("%1|%1|%1").arg(2 * kWorkerPurchases)});
        QCOMPARE(rows("SELECT COUNT(DISTINCT IID) FROM T_BillInDetail"),
                 QStringList{QString::number(2 * kWorkerPurchases)});
        // The single row with 60 shows that no process overwrote the other's stock: a lost update
        // would leave less.
        QCOMPARE(rows("SELECT Amount FROM T_Store"), QStringList{QString::number(2 * kWorkerPurchases)});
    }
};

// Written out in place of QTEST_MAIN because the same program also serves as the worker of
// twoProcesses. That branch must come before QTest::qExec, which would read the arguments as its
// own.
int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--worker") {
        // A worker shows no window, so it creates only the core application.
        QCoreApplication app(argc, argv);
        // Exit code 20 tells a failed load from the 10 that worker returns for a failed
        // connection.
        if (!stocktest::loadBizcore())
            return 20;
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestPurchaseStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_purchase_store.moc"
