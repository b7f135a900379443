// The shop's sale stored whole through the shop data service, as a second
// connection sees it: walk-in cash, member card, a short card refused, a
// credit owed, a return, every step's failure leaving nothing, the retry of
// a checkout stored once, the sale taken back whole; shop 2 untouched.

#include "business/stock/stock.h"
#include "business/till/till_settings.h"
#include "runtime/sql/engine.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/stored_rows.h"

#include <QThread>

#include <atomic>
#include <thread>

using namespace postest;
using rt::Decimal;
using rt::Value;

class TestSaleSave : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
        // Card takings go to a named account.
        bizcore::TillSettings::setValue(bizcore::TillSettings::store(), QStringLiteral("Sk"),
                                        QStringLiteral("工商银行"));
    }
    void cleanup()
    {
        bizcore::TillSettings::store().reset();
        clock.reset();
        fx.tearDown();
    }

    void saleSeenFromAnotherConnection_data();
    void saleSeenFromAnotherConnection();
    void refusedSaleStoresNothing_data();
    void refusedSaleStoresNothing();
    void failedStepStoresNothing_data();
    void failedStepStoresNothing();
    void readOnlyServerSaidSo();
    void retryStoresOneSale();
    void saleRunTwiceStoresOnce_data();
    void saleRunTwiceStoresOnce();
    void numbersWithinTheShop();
    void returnGivesBackCardAndPoints();
    void heldByAnotherSession();
    void heldPastAShortStatementTimeOut();
    void changedMeanwhileOutsideTheLock_data();
    void changedMeanwhileOutsideTheLock();
    void returnIsTheSoldLinesSalesmans();
    void namedCustomersPointsTotal_data();
    void namedCustomersPointsTotal();

private:
    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

namespace {

enum class Kind { WalkIn, Member, Credit, Return };

pos::Sale make(Kind kind, std::unique_ptr<rt::DataStore>& lines)
{
    switch (kind) {
    case Kind::WalkIn: {
        lines = tillLines({{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(0), {}}});
        pos::Sale s = sale(*lines, Decimal(20), Decimal(25));
        settle(s);
        return s;
    }
    case Kind::Member: {
        lines = tillLines({{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(2), {}},
                           {"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(1), {}}});
        pos::Sale s = sale(*lines, Decimal(40), Decimal(0));
        s.cardno = QStringLiteral("C1");
        s.custname = QStringLiteral("会员");
        s.pay.hyk = Decimal(30);
        s.pay.yhk = Decimal(10);
        settle(s);
        return s;
    }
    case Kind::Credit: {
        lines = tillLines({{"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(0), {}}});
        pos::Sale s = sale(*lines, Decimal(20), Decimal(5));
        s.custname = QStringLiteral("O'Neil");
        s.tel = QStringLiteral(" 139 ");
        s.pay.qt = Decimal(15);
        s.pay.qtWay = QStringLiteral("欠款");
        settle(s);
        return s;
    }
    case Kind::Return:
        lines = tillLines({{"P1", "衬衫", Decimal(-2), Decimal(10), "红", "M", Decimal(0), QStringLiteral("101")}});
        pos::Sale s = sale(*lines, Decimal(-20), Decimal(-20));
        return s;
    }
    return {};
}

} // namespace

void TestSaleSave::saleSeenFromAnotherConnection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>(
        "head"); // CustID|CustName|BillMoney|PayMoney|QkMoney|SumArrears|Jf|JfHj|HykYe|IsPos|RegID
    QTest::addColumn<QString>("payment"); // PayMoney|Xj|PayXj|Zl|Yhk|Hyk|Qtzffs|Qtzfje|PayFlag|RegID
    QTest::addColumn<QString>("stock");   // Amount of P1 红 M, P2 in 门店
    QTest::addColumn<QString>("member");  // CardMoney|Jf of C1; its points rows
    QTest::addColumn<QString>("extra");   // account book; BackAmount of line 101
    QTest::newRow("walk-in cash") << int(Kind::WalkIn) << "0|零售|20|20|0|0|0|0|0|1|1"
                                  << "20|20|25|5|0|0||0|0|1"
                                  << "48\n5"
                                  << "100|10\n4"
                                  << "\n0";
    QTest::newRow("member card") << int(Kind::Member) << "C1|会员|40|40|0|0|3|13|70|1|1"
                                 << "40|0|0|0|10|30||0|0|1"
                                 << "48\n4"
                                 << "70|13\n4\n3"
                                 << "工商银行|收入|销售|C1|刷卡|10|1\n0";
    QTest::newRow("credit owed") << int(Kind::Credit) << "139|O'Neil|20|5|15|15|0|0|0|1|1"
                                 << "5|5|5|0|0|0|欠款|15|0|1"
                                 << "50\n4"
                                 << "100|10\n4"
                                 << "\n0";
    QTest::newRow("return") << int(Kind::Return) << "0|零售|-20|-20|0|0|0|0|0|1|1"
                            << "-20|-20|-20|0|0|0||0|0|1"
                            << "52\n5"
                            << "100|10\n4"
                            << "\n2";
}

void TestSaleSave::saleSeenFromAnotherConnection()
{
    QFETCH(int, kind);
    QFETCH(QString, head);
    QFETCH(QString, payment);
    QFETCH(QString, stock);
    QFETCH(QString, member);
    QFETCH(QString, extra);
    auto t = fx.other();
    const QString theirs = shopState(*t, QStringLiteral("2"));
    std::unique_ptr<rt::DataStore> lines;
    const pos::Sale s = make(Kind(kind), lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.step + QStringLiteral(": ") + o.message));
    QVERIFY(!o.repeated);
    QCOMPARE(o.billNo, QStringLiteral("202612010002"));

    QCOMPARE(rows(*t,
                  "SELECT CustID, CustName, BillMoney, PayMoney, QkMoney, SumArrears, Jf, JfHj, HykYe, IsPos, RegID "
                  "FROM T_Bill WHERE BillNO = ?",
                  {o.billNo}),
             head);
    QCOMPARE(rows(*t,
                  "SELECT BillStatus, IsCheck, IsSk, IsPrint, RcdMan, CarID, SaveKey, NDate, BillDate FROM T_Bill "
                  "WHERE BillNO = ?",
                  {o.billNo}),
             QStringLiteral("未发货|未审核|未收款|未打印|收银员|%1|%2|2026-12-01 00:00:00|2026-12-01 12:00:05")
                 .arg(o.custId, s.saveKey));
    QCOMPARE(rows(*t, "SELECT COUNT(*), SUM(Amount) FROM T_BillDetail WHERE BillNO = ? AND RegID = '1'", {o.billNo}),
             QStringLiteral("%1|%2")
                 .arg(lines->rowCount())
                 .arg(lines->getItem(1, "s_amount").toDecimal().normalized().toString()));
    QCOMPARE(rows(*t,
                  "SELECT PayMoney, Xj, PayXj, Zl, Yhk, Hyk, Qtzffs, Qtzfje, PayFlag, RegID FROM T_BillOutPay "
                  "WHERE BillNO = ?",
                  {o.billNo}),
             payment);
    QCOMPARE(rows(*t, "SELECT SUM(Amount) FROM T_Store WHERE RegID = '1' AND Ck = '门店' GROUP BY PID ORDER BY PID"),
             stock);
    QCOMPARE(rows(*t, "SELECT CardMoney, Jf FROM T_Customer WHERE RegID = '1'") + u'\n'
                 + rows(*t, "SELECT Jf FROM T_Cust_Jf WHERE RegID = '1' ORDER BY IID"),
             member);
    QCOMPARE(rows(*t,
                  "SELECT AccNo, DataType, DataFrom, CustID, PayType, AccMoney, RegID FROM T_AccountBook "
                  "WHERE BillNO = ?",
                  {o.billNo})
                 + u'\n' + rows(*t, "SELECT BackAmount FROM T_BillDetail WHERE IID = 101"),
             extra);
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);

    // The customer's totals and kept rows, written with the commit, are
    // what the shop's rebuild from nothing writes.
    const QString totals = QStringLiteral(
        "SELECT c.CustID, c.SellNum, c.SellMoney, c.PayMoney, c.AccMoney, c.FpMoney, k.KeptDate, k.SellNum, "
        "k.SellMoney, k.PayMoney, k.ReceiptMoney, k.FpMoney FROM T_Customer c LEFT JOIN T_PartnerKept k ON "
        "k.RegID = c.RegID AND k.Side = 'C' AND k.Code = c.CustID WHERE c.RegID = '1' ORDER BY c.CustID, k.KeptDate");
    const QString saved = rows(*t, totals);
    QVERIFY(f_custacc(Value(o.custId)));
    QCOMPARE(rows(*t, totals), saved);
}

void TestSaleSave::refusedSaleStoresNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("change"); // made before the save, statements split at ";"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("amount"); // the first line's quantity, "" as made
    QTest::newRow("card balance short") << int(Kind::Member)
                                        << "UPDATE T_Customer SET CardMoney = 29.99 WHERE RegID = '1'"
                                        << "会员卡余额不足！"
                                        << "";
    QTest::newRow("card of shop 2 only") << int(Kind::Member) << "DELETE FROM T_Customer WHERE RegID = '1'"
                                         << "会员卡余额不足！"
                                         << "";
    QTest::newRow("return beyond what is left")
        << int(Kind::Return) << "UPDATE T_BillDetail SET BackAmount = 2 WHERE IID = 101"
        << "退货数量不能大于销售数量！"
        << "";
    // A sold line the shop does not hold, or one voided, sold nothing to
    // take back: refused as the first edition's till refuses it.
    QTest::newRow("return of shop 2's line")
        << int(Kind::Return)
        << "UPDATE T_BillDetail SET IID = 1101 WHERE IID = 101;UPDATE T_BillDetail SET IID = 101 WHERE IID = 201"
        << "【衬衫】原销售记录已作废或不存在，不能退货！"
        << "";
    QTest::newRow("return of a voided line")
        << int(Kind::Return) << "UPDATE T_BillDetail SET IsCancel = 1 WHERE IID = 101"
        << "【衬衫】原销售记录已作废或不存在，不能退货！"
        << "";
    QTest::newRow("return of a voided sale")
        << int(Kind::Return) << "UPDATE T_Bill SET IsCancel = 1 WHERE RegID = '1' AND BillNO = '202612010001'"
        << "【衬衫】原销售记录已作废或不存在，不能退货！"
        << "";
    QTest::newRow("stock short") << int(Kind::Member) << "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"
                                 << "【裤子】当前库存为0.5，不足本单销售数量！"
                                 << "";
    QTest::newRow("store not allowed") << int(
        Kind::WalkIn) << "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (9, '1', 'c1', '仓库')"
                                       << "您没有仓库【门店】的权限，请联系管理员授权！"
                                       << "";
    // No line of nothing is stored, sold or taken back.
    QTest::newRow("a sold line of 0") << int(Kind::WalkIn) << ""
                                      << "【衬衫】销售数量必须大于0！"
                                      << "0";
    QTest::newRow("a sold line below 0") << int(Kind::WalkIn) << ""
                                         << "【衬衫】销售数量必须大于0！"
                                         << "-1";
    QTest::newRow("a return line of 0") << int(Kind::Return) << ""
                                        << "【衬衫】退货数量必须大于0！"
                                        << "0";
}

void TestSaleSave::refusedSaleStoresNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, amount);
    for (const QString& statement : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QVERIFY(run(db(), statement));
    QVERIFY(run(db(), "UPDATE T_Store SET Amount = 0.5 WHERE PID = 'P2'"));
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString mine = shopState(*t, QStringLiteral("1")), theirs = shopState(*t, QStringLiteral("2"));
    std::unique_ptr<rt::DataStore> lines;
    pos::Sale sale = make(Kind(kind), lines);
    if (!amount.isEmpty())
        lines->setItem(1, QStringLiteral("amount"), *Decimal::parse(amount));
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(sale);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, message);
    QCOMPARE(shopState(*t, QStringLiteral("1")), mine);
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);
}

void TestSaleSave::failedStepStoresNothing_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("head") << "BEFORE INSERT ON T_Bill";
    QTest::newRow("lines") << "BEFORE INSERT ON T_BillDetail";
    QTest::newRow("payment") << "BEFORE INSERT ON T_BillOutPay";
    QTest::newRow("account") << "BEFORE INSERT ON T_AccountBook";
    QTest::newRow("card") << "BEFORE UPDATE ON T_Customer";
    QTest::newRow("points") << "BEFORE INSERT ON T_Cust_Jf";
    QTest::newRow("stock") << "BEFORE UPDATE ON T_Store";
}

void TestSaleSave::failedStepStoresNothing()
{
    QFETCH(QString, when);
    QVERIFY(tarvo::test::refuseChanges(db(), QStringLiteral("refuse_step"), when, QStringLiteral("no step today")));
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString mine = shopState(*t, QStringLiteral("1")), theirs = shopState(*t, QStringLiteral("2"));
    std::unique_ptr<rt::DataStore> lines;
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::Member, lines));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.startsWith(QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！")),
             qPrintable(o.message));
    QVERIFY2(o.message.contains(QStringLiteral("no step today")), qPrintable(o.message));
    // The step is the outcome's, not a tag in the cashier's words.
    QVERIFY2(!o.message.contains(u'[') && !o.message.contains(o.step), qPrintable(o.message));
    QVERIFY(!o.step.isEmpty());
    QCOMPARE(shopState(*t, QStringLiteral("1")), mine);
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);
}

// A server that takes no writes (a standby the folder names alone): the
// cashier is told so, as a pair's notice tells it, not that the network
// flickered, and not by the statement it refused.
void TestSaleSave::readOnlyServerSaidSo()
{
    if (!tarvo::test::onServer())
        QSKIP("a server's connection (TARVO_TEST_PG)");
    QCOMPARE(db().execute(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")), 0);
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString mine = shopState(*t, QStringLiteral("1"));
    std::unique_ptr<rt::DataStore> lines;
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::Member, lines));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.startsWith(QStringLiteral("数据保存失败：数据库服务器 "))
                 && o.message.endsWith(QStringLiteral(" 是只读的备用服务器")) && !o.message.contains(u'['),
             qPrintable(o.message));
    QCOMPARE(shopState(*t, QStringLiteral("1")), mine);
}

void TestSaleSave::retryStoresOneSale()
{
    std::unique_ptr<rt::DataStore> lines;
    const pos::Sale s = make(Kind::Member, lines);
    const pos::SaleOutcome first = pos::ShopDataService().saveSale(s);
    QVERIFY2(first.ok, qPrintable(first.message));
    auto t = fx.other();
    const QString after = shopState(*t, QStringLiteral("1"));
    // The answer was lost: the checkout sends the same sale again.
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY(again.ok);
    QVERIFY(again.repeated);
    QCOMPARE(again.billNo, first.billNo);
    QCOMPARE(again.iid, first.iid);
    QCOMPARE(shopState(*t, QStringLiteral("1")), after);
    // Shop 2's checkout may use the same key: its own sale.
    gv_regid = 2;
    const pos::SaleOutcome other = pos::ShopDataService().saveSale(s);
    QVERIFY2(other.ok && !other.repeated, qPrintable(other.message));
    QCOMPARE(
        rows(*t, "SELECT RegID, COUNT(*) FROM T_Bill WHERE SaveKey = ? GROUP BY RegID ORDER BY RegID", {s.saveKey}),
        QStringLiteral("1|1\n2|1"));
}

void TestSaleSave::saleRunTwiceStoresOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("walk-in cash") << int(Kind::WalkIn);
    QTest::newRow("member card") << int(Kind::Member);
    QTest::newRow("credit owed") << int(Kind::Credit);
    QTest::newRow("return") << int(Kind::Return);
}

// A sale whose unit runs a second time (a retry after a lost lock or
// connection) stores what one run stores, every table compared.
void TestSaleSave::saleRunTwiceStoresOnce()
{
    QFETCH(int, kind);
    auto stored = [&](bool again) {
        std::unique_ptr<rt::DataStore> lines;
        pos::Sale s = make(Kind(kind), lines);
        s.saveKey = QStringLiteral("checkout-1");
        std::optional<rt::RepeatUnitsForTests> repeat;
        if (again)
            repeat.emplace(db());
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
        if (!o.ok || (repeat && repeat->repeated() == 0))
            return QMap<QString, QStringList>{{QStringLiteral("!"), {o.message, QStringLiteral("not run twice")}}};
        repeat.reset();
        return tarvo::test::storedRows(db(),
                                       {QStringLiteral("IID"), QStringLiteral("BillIID"), QStringLiteral("RowKey")});
    };
    const auto once = stored(false);
    cleanup();
    init();
    const auto twice = stored(true);
    const QStringList differ = tarvo::test::storedDifferences(once, twice);
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
}

void TestSaleSave::numbersWithinTheShop()
{
    // Shop 2 is further on today; shop 1's next number follows its own.
    QVERIFY(run(db(),
                "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, NDate, NYear, NMonth) "
                "VALUES (299, '2', '202612010009', '202612010009', '2026-12-01 08:00:00', 2026, 12)"));
    QCOMPARE(db().commit(), 0);
    for (const QString& expect : {QStringLiteral("202612010002"), QStringLiteral("202612010003")}) {
        std::unique_ptr<rt::DataStore> lines;
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::WalkIn, lines));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.billNo, expect);
    }
    gv_regid = 2;
    std::unique_ptr<rt::DataStore> lines;
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::WalkIn, lines));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.billNo, QStringLiteral("202612010010"));
}

// A member's sale taken back whole by a return to the card: the card money
// it paid and the points it earned go back, the stock and the returned
// quantities with them, and a second return of the lines is refused.
void TestSaleSave::returnGivesBackCardAndPoints()
{
    auto t = fx.other();
    const QString theirs = shopState(*t, QStringLiteral("2"));
    auto member = [&] { return rows(*t, "SELECT CardMoney, Jf FROM T_Customer WHERE RegID = '1' AND CustID = 'C1'"); };
    auto stock = [&] { return rows(*t, "SELECT Amount FROM T_Store WHERE RegID = '1' ORDER BY IID"); };
    const QString before = member(), stockBefore = stock();
    std::unique_ptr<rt::DataStore> lines;
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::Member, lines));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(member(), QStringLiteral("70|13"));
    const QStringList sold =
        rows(*t, "SELECT IID FROM T_BillDetail WHERE RegID = '1' AND BillNO = ? ORDER BY SortID", {o.billNo})
            .split(u'\n');
    QCOMPARE(sold.size(), 2);
    auto back = tillLines({{"P1", "衬衫", Decimal(-2), Decimal(10), "红", "M", Decimal(-2), sold.at(0)},
                           {"P2", "裤子", Decimal(-1), Decimal(20), "", "", Decimal(-1), sold.at(1)}});
    pos::Sale r = sale(*back, Decimal(-40), Decimal(0));
    r.cardno = QStringLiteral("C1");
    r.custname = QStringLiteral("会员");
    r.pay.hyk = Decimal(-30);
    r.pay.yhk = Decimal(-10);
    const pos::SaleOutcome returned = pos::ShopDataService().saveSale(r);
    QVERIFY2(returned.ok, qPrintable(returned.message));
    QCOMPARE(returned.hykYe, Decimal(100));
    QCOMPARE(returned.jfHj, Decimal(10));
    QCOMPARE(member(), before);
    QCOMPARE(stock(), stockBefore);
    QCOMPARE(
        rows(*t, "SELECT BackAmount FROM T_BillDetail WHERE RegID = '1' AND BillNO = ? ORDER BY SortID", {o.billNo}),
        QStringLiteral("2\n1"));
    // The points history says where the points went.
    QCOMPARE(rows(*t, "SELECT Jf, Rem FROM T_Cust_Jf WHERE RegID = '1' ORDER BY IID"),
             QStringLiteral("4|S1\n3|消费\n-3|消费"));
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);
    const QString after = shopState(*t, QStringLiteral("1"));
    r.saveKey = QStringLiteral("another checkout");
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(r);
    QVERIFY(!again.ok);
    QCOMPARE(again.message, QStringLiteral("退货数量不能大于销售数量！"));
    QCOMPARE(shopState(*t, QStringLiteral("1")), after);
}

// Another session holds what a sale writes for longer than the wait: the
// save stores nothing and says that the data is in use, not that the
// network failed. On the server, what the sale reads first is held for most
// of the wait too, and the write lock is let go before a wait of its own
// for that read and another for the writes would have ended: the save
// still gives up, its waits sharing one budget from the first read.
void TestSaleSave::heldByAnotherSession()
{
    const bool server = tarvo::test::onServer();
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    auto locker = fx.other();
    QCOMPARE(locker->executeScript(server ? QStringLiteral("BEGIN; LOCK TABLE T_Bill IN ACCESS EXCLUSIVE MODE")
                                          : QStringLiteral("BEGIN IMMEDIATE")),
             0);
    std::atomic<bool> saved{false};
    std::thread reads;
    if (server) {
        auto first = fx.other();
        QCOMPARE(first->executeScript(QStringLiteral("BEGIN; LOCK TABLE T_UserStore IN ACCESS EXCLUSIVE MODE")), 0);
        reads = std::thread([&, first = std::move(first)] {
            const QString waiting = QStringLiteral(
                "SELECT COUNT(*) FROM pg_locks WHERE relation = 't_userstore'::regclass AND NOT granted");
            for (int i = 0; i < 1000 && rows(*first, waiting) != u"1"; ++i)
                QThread::msleep(10);
            const int wait = rt::sqlengine::kLockWaitMs;
            QThread::msleep(wait * 6 / 10);
            first->rollback();
            for (int i = 0; i < wait * 7 / 10 / 10 && !saved; ++i)
                QThread::msleep(10);
            locker->rollback();
        });
    }
    std::unique_ptr<rt::DataStore> lines;
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::Member, lines));
    saved = true;
    if (reads.joinable())
        reads.join();
    else
        locker->rollback();
    QVERIFY2(!o.ok, qPrintable(o.billNo));
    QCOMPARE(o.message, QStringLiteral("其他客户端正在使用这些数据，请稍后重试！"));
    QCOMPARE(shopState(*t, QStringLiteral("1")), before);
}

// A statement time-out shorter than the lock's wait (the start-up's
// DbTimeout): a session that holds what the sale writes is still refused as
// the data in use, never as the network with the server's English.
void TestSaleSave::heldPastAShortStatementTimeOut()
{
    if (!tarvo::test::onServer())
        QSKIP("a statement time-out is a server's");
    QString parm = tarvo::test::databaseParm(fx.dbPath());
    QVERIFY(parm.endsWith(u'\''));
    parm.insert(parm.size() - 1, QStringLiteral(";Timeout=2"));
    db().disconnect();
    QCOMPARE(db().connect(parm), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    auto locker = fx.other();
    QCOMPARE(locker->executeScript(QStringLiteral("BEGIN; LOCK TABLE T_Bill IN ACCESS EXCLUSIVE MODE")), 0);
    std::unique_ptr<rt::DataStore> lines;
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(make(Kind::Member, lines));
    locker->rollback();
    QVERIFY2(!o.ok, qPrintable(o.billNo));
    QCOMPARE(o.message, QStringLiteral("其他客户端正在使用这些数据，请稍后重试！"));
    QCOMPARE(shopState(*t, QStringLiteral("1")), before);
}

// A login outside the shop's lock (the office, a tool) changes what the
// save read, and commits once the save's write waits for its row: the
// save's guard refuses with the save's own text and stores nothing; where
// option 47 lets stock go below zero, or a return adds to it, the stock's
// change refuses nothing; a number taken meanwhile is taken again, once.
void TestSaleSave::changedMeanwhileOutsideTheLock_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("option47");
    QTest::addColumn<QString>("change");  // the other login's, committed while the save waits
    QTest::addColumn<QString>("message"); // "" for stored
    QTest::newRow("card balance spent") << int(Kind::Member) << "是"
                                        << "UPDATE T_Customer SET CardMoney = 29.99 WHERE RegID = '1'"
                                        << "会员卡余额不足！";
    QTest::newRow("line returned") << int(Kind::Return) << "是"
                                   << "UPDATE T_BillDetail SET BackAmount = 2 WHERE IID = 101"
                                   << "退货数量不能大于销售数量！";
    QTest::newRow("stock taken") << int(Kind::Member) << "否"
                                 << "UPDATE T_Store SET Amount = 0.5 WHERE RegID = '1' AND PID = 'P2'"
                                 << "【裤子】当前库存为0.5，不足本单销售数量！";
    QTest::newRow("stock taken, not checked") << int(Kind::Member) << "是"
                                              << "UPDATE T_Store SET Amount = 0.5 WHERE RegID = '1' AND PID = 'P2'"
                                              << "";
    QTest::newRow("stock taken, returned to") << int(Kind::Return) << "否"
                                              << "UPDATE T_Store SET Amount = -4 WHERE RegID = '1' AND PID = 'P1'"
                                              << "";
    QTest::newRow("number taken") << int(Kind::WalkIn) << "是"
                                  << "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, CustID, CustName, Ck, IsPos) "
                                     "VALUES (9001, '1', '202612010002', '202612010002', '0', '零售', '门店', 1)"
                                  << "";
}

void TestSaleSave::changedMeanwhileOutsideTheLock()
{
    if (!tarvo::test::onServer())
        QSKIP("a write outside the lock between a save's read and its write (TARVO_TEST_PG)");
    QFETCH(int, kind);
    QFETCH(QString, option47);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '47'", {option47}));
    QCOMPARE(db().commit(), 0);
    // The script's own transaction: no unit of work, so none of its lock.
    auto other = fx.other();
    QCOMPARE(other->executeScript(QStringLiteral("BEGIN; ") + change), 0);
    // What the shop holds once the change is in, as the other login sees it.
    const QString changed = shopState(*other, QStringLiteral("1"));
    std::atomic<bool> committed{false};
    std::thread commits([&] {
        auto t = fx.other();
        t->setAutoCommit(true);
        for (int i = 0; i < 2000
             && rows(*t,
                     "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                     "current_database() AND wait_event_type = 'Lock'")
                 != u"1";
             ++i)
            QThread::msleep(5);
        committed = other->commit() == 0;
    });
    std::unique_ptr<rt::DataStore> lines;
    const pos::Sale s = make(Kind(kind), lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    commits.join();
    QVERIFY(committed);
    auto t = fx.other();
    if (!message.isEmpty()) {
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(shopState(*t, QStringLiteral("1")), changed);
        return;
    }
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.billNo,
             change.startsWith(QStringLiteral("INSERT")) ? QStringLiteral("202612010003")
                                                         : QStringLiteral("202612010002"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {s.saveKey}),
             QStringLiteral("1"));
}

// A return at another salesman's till: the return line is the sold line's
// salesman's, the head and the sale's other lines the till's. Shop 2's sale
// of the same number, voided, is not the sold line's.
void TestSaleSave::returnIsTheSoldLinesSalesmans()
{
    QVERIFY(run(db(), "UPDATE T_BillDetail SET SalesmanID = '周' WHERE IID = 101"));
    QVERIFY(run(db(), "UPDATE T_Bill SET IsCancel = 1 WHERE RegID = '2' AND BillNO = '202612010001'"));
    QCOMPARE(db().commit(), 0);
    std::unique_ptr<rt::DataStore> lines =
        tillLines({{"P1", "衬衫", Decimal(-1), Decimal(10), "红", "M", Decimal(0), QStringLiteral("101")},
                   {"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(0), {}}});
    pos::Sale s = sale(*lines, Decimal(10), Decimal(10));
    s.yyy = QStringLiteral("陈");
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.message));
    auto t = fx.other();
    QCOMPARE(rows(*t, "SELECT ProductID, SalesmanID FROM T_BillDetail WHERE BillNO = ? ORDER BY SortID", {o.billNo}),
             QStringLiteral("P1|周\nP2|陈"));
    QCOMPARE(rows(*t, "SELECT SalesmanID, SalesmanName FROM T_Bill WHERE BillNO = ?", {o.billNo}),
             QStringLiteral("陈|陈"));
}

// A name without a card, known by the telephone 139: the sale's total is
// what the code holds after it, its customer's points or, without one, what
// its points rows add up to; a walk-in's total stays 0.
void TestSaleSave::namedCustomersPointsTotal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before"); // statements split at ";"
    QTest::addColumn<QString>("head");   // CustID|Jf|JfHj
    QTest::newRow("first sale of the code") << "李四"
                                            << ""
                                            << "139|3|3";
    QTest::newRow("points rows before")
        << "李四"
        << "INSERT INTO T_Cust_Jf (IID, RegID, CustID, Jf) VALUES (90, '1', '139', 6);"
           "INSERT INTO T_Cust_Jf (IID, RegID, CustID, Jf) VALUES (91, '1', '139', -1.5);"
           "INSERT INTO T_Cust_Jf (IID, RegID, CustID, Jf) VALUES (92, '2', '139', 40)"
        << "139|3|7.5";
    QTest::newRow("a customer of the code")
        << "李四"
        << "INSERT INTO T_Customer (IID, RegID, CustID, CustName, Jf) VALUES (90, '1', '139', '李四', 20);"
           "INSERT INTO T_Cust_Jf (IID, RegID, CustID, Jf) VALUES (90, '1', '139', 6)"
        << "139|3|23";
    QTest::newRow("a customer of the code without points")
        << "李四"
        << "INSERT INTO T_Customer (IID, RegID, CustID, CustName) VALUES (90, '1', '139', '李四')"
        << "139|3|3";
    QTest::newRow("walk-in") << ""
                             << ""
                             << "0|3|0";
}

void TestSaleSave::namedCustomersPointsTotal()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, head);
    for (const QString& statement : before.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QVERIFY(run(db(), statement));
    QCOMPARE(db().commit(), 0);
    std::unique_ptr<rt::DataStore> lines =
        tillLines({{"P1", "衬衫", Decimal(1), Decimal(10), "红", "M", Decimal(3), {}}});
    pos::Sale s = sale(*lines, Decimal(10), Decimal(10));
    s.custname = name;
    s.tel = name.isEmpty() ? QString() : QStringLiteral("139");
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.message));
    auto t = fx.other();
    QCOMPARE(rows(*t, "SELECT CustID, Jf, JfHj FROM T_Bill WHERE BillNO = ?", {o.billNo}), head);
}

QTEST_MAIN(TestSaleSave)
#include "test_sale_save.moc"
