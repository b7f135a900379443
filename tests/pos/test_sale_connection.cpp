// A sale's save on the server whose connection breaks (the backend ended by
// pg_terminate_backend) before, during and after its commit, before its
// first write, or whose
// commit's answer is lost on the way: the sale is whole or absent, the
// retry of the checkout stores it once, the next call connects again, and
// the till is told why; a lost answer the save settles itself. A member's
// top-up whose answer is lost is settled by its key, saved again at once.

#include "business/documents/number_service.h"
#include "business/till/member_account.h"
#include "common/shop_scope.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/lossy_link.h"

#include <QRegularExpression>
#include <QThread>

#include <algorithm>

using namespace postest;
using rt::Decimal;
using tarvo::test::LossyLink;

class TestSaleConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
    }
    void init()
    {
        QVERIFY(fx.setUp());
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
    }
    void cleanup()
    {
        clock.reset();
        fx.tearDown();
    }

    void endedBeforeTheSale();
    void endedBeforeTheFirstWrite();
    void endedDuringTheSale_data();
    void endedDuringTheSale();
    void answerLostAfterTheCommit();
    void commitAnswerLostOnTheWay_data();
    void commitAnswerLostOnTheWay();
    void topUpAnswerLostOnTheWay_data();
    void topUpAnswerLostOnTheWay();

private:
    // Ends sqlca's backend from another connection.
    void endSession()
    {
        QList<rt::Value> pid;
        QCOMPARE(db().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid), 0);
        QCOMPARE(db().commit(), 0);
        auto t = fx.other();
        QCOMPARE(rows(*t, "SELECT pg_terminate_backend(?)", {pid.value(0)}), QStringLiteral("1"));
    }
    QString sales(rt::Transaction& t, const QString& key)
    {
        return rows(t,
                    "SELECT COUNT(*), (SELECT COUNT(*) FROM T_BillOutPay p WHERE p.BillNO = MAX(b.BillNO) AND "
                    "p.RegID = '1'), (SELECT COUNT(*) FROM T_BillDetail d WHERE d.BillNO = MAX(b.BillNO) AND "
                    "d.RegID = '1') FROM T_Bill b WHERE b.RegID = '1' AND b.SaveKey = ?",
                    {key});
    }

    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

namespace {

std::unique_ptr<rt::DataStore> twoLines()
{
    return tillLines({{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(2), {}},
                      {"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(1), {}}});
}

pos::Sale memberSale(rt::DataStore& lines)
{
    pos::Sale s = sale(lines, Decimal(40), Decimal(10));
    s.cardno = QStringLiteral("C1");
    s.pay.hyk = Decimal(30);
    return s;
}

} // namespace

void TestSaleConnection::endedBeforeTheSale()
{
    endSession();
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.message));
    auto t = fx.other();
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70"));
}

// The session ends while the save's unit waits for a read, before its first
// write, and another till has taken the number it proposed: the save runs
// again from its beginning on a new connection, its number proposed afresh,
// and the sale is stored once.
void TestSaleConnection::endedBeforeTheFirstWrite()
{
    const bizcore::ProposedNumber first =
        bizcore::NumberService::propose(bizcore::NumberRule::tillSale(), QDate(2026, 12, 1), brix::shopScope());
    QVERIFY(first.ok && !first.billNo.isEmpty());
    // The member's row is read under a lock another session holds.
    auto locker = fx.other();
    QCOMPARE(locker->executeScript(QStringLiteral("BEGIN; LOCK TABLE T_Customer IN ACCESS EXCLUSIVE MODE")), 0);
    std::atomic<bool> ended{false};
    std::thread other([&] {
        auto t = fx.other();
        t->setAutoCommit(true);
        QString waiting;
        for (int i = 0; i < 2000 && waiting.isEmpty(); ++i) {
            waiting = rows(*t,
                           "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                           "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()");
            if (waiting.isEmpty())
                QThread::msleep(5);
        }
        if (!waiting.isEmpty()
            && t->execute(QStringLiteral("INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, CustID, CustName, Ck, "
                                         "IsPos) VALUES (9001, '1', ?, ?, '0', '零售', '门店', 1)"),
                          {first.billNo, first.showNo})
                == 0
            && rows(*t, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(waiting)) == u"1")
            ended = true;
        locker->rollback();
    });
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    other.join();
    QVERIFY(ended);
    QVERIFY2(o.ok, qPrintable(o.message));
    QVERIFY(!o.repeated);
    QVERIFY2(o.billNo > first.billNo, qPrintable(o.billNo + u' ' + first.billNo));
    auto t = fx.other();
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND BillNO = ?", {first.billNo}),
             QStringLiteral("1"));
    QCOMPARE(rows(*t, "SELECT CardMoney FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70"));
}

void TestSaleConnection::endedDuringTheSale_data()
{
    QTest::addColumn<QString>("table"); // the session ends as a row goes into it
    QTest::addColumn<bool>("atCommit"); // or as the commit checks that row
    QTest::newRow("head") << "T_Bill" << false;
    QTest::newRow("payment") << "T_BillOutPay" << false;
    QTest::newRow("points") << "T_Cust_Jf" << false;
    QTest::newRow("commit") << "T_Bill" << true;
}

void TestSaleConnection::endedDuringTheSale()
{
    QFETCH(QString, table);
    QFETCH(bool, atCommit);
    QCOMPARE(
        db().executeScript(QStringLiteral("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                          "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                                          "PERFORM pg_sleep(5); RETURN NEW; END $$;"
                                          "CREATE %2 end_session %3 INSERT ON %1 %4 FOR EACH ROW "
                                          "EXECUTE FUNCTION end_session();")
                               .arg(table, atCommit ? QStringLiteral("CONSTRAINT TRIGGER") : QStringLiteral("TRIGGER"),
                                    atCommit ? QStringLiteral("AFTER") : QStringLiteral("BEFORE"),
                                    atCommit ? QStringLiteral("DEFERRABLE INITIALLY DEFERRED") : QString())),
        0);
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString before = shopState(*t, QStringLiteral("1"));
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY(!o.ok);
    // Ended in the trip that carries the writes with the commit, the save
    // cannot know whether it stored: it asks again, and loses that trip
    // again each time.
    // Said in the till's words alone; why (the driver's text) goes to the log.
    QCOMPARE(o.lostAnswer, bizcore::LostAnswer::NotKnown);
    QCOMPARE(o.message, bizcore::lostAnswerText(bizcore::LostUnit::Sale, bizcore::LostAnswer::NotKnown));
    QVERIFY2(o.lostWhy.size() > QStringLiteral("[commit] ").size(), qPrintable(o.lostWhy));
    QCOMPARE(shopState(*t, QStringLiteral("1")), before);

    // The network is back: the cashier saves again and the sale is stored once.
    QCOMPARE(t->execute(QStringLiteral("DROP TRIGGER end_session ON %1").arg(table)), 0);
    QCOMPARE(t->commit(), 0);
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY2(again.ok, qPrintable(again.message));
    QVERIFY(!again.repeated);
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney, Jf FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70|13"));
}

void TestSaleConnection::answerLostAfterTheCommit()
{
    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    const pos::SaleOutcome first = pos::ShopDataService().saveSale(s);
    QVERIFY2(first.ok, qPrintable(first.message));
    // The commit went through but its answer did not reach the till; the
    // connection is gone as well.
    endSession();
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY2(again.ok, qPrintable(again.message));
    QVERIFY(again.repeated);
    QCOMPARE(again.billNo, first.billNo);
    auto t = fx.other();
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70"));
    // And the next call works on the new connection.
    QVERIFY(pos::ShopDataService().memberByCard(QStringLiteral("C1")).found());
}

void TestSaleConnection::commitAnswerLostOnTheWay_data()
{
    QTest::addColumn<bool>("delivered"); // the commit reached the server
    QTest::newRow("stored") << true;
    QTest::newRow("never committed") << false;
}

// The commit's answer does not come back: the save connects again and asks
// by the checkout's key whether the sale is stored, answers it or stores it
// once, and says which; nothing is left for the cashier to guess.
void TestSaleConnection::commitAnswerLostOnTheWay()
{
    QFETCH(bool, delivered);
    const QString parm = tarvo::test::databaseParm(fx.dbPath());
    const QRegularExpression server(QStringLiteral("Server=([^;']*)")), port(QStringLiteral("Port=([^;']*)"));
    const QString socketFolder = server.match(parm).captured(1);
    if (!socketFolder.startsWith(QLatin1Char('/')))
        QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
    LossyLink link;
    QVERIFY(link.start(socketFolder, port.match(parm).captured(1)));
    QString viaLink = parm;
    viaLink.replace(server, QStringLiteral("Server=") + link.folder());
    db().disconnect();
    QCOMPARE(db().connect(viaLink), 0);

    auto lines = twoLines();
    const pos::Sale s = memberSale(*lines);
    link.loseNextCommitAnswer(delivered);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY(link.lost());
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.repeated, delivered);
    QCOMPARE(o.lostAnswer, delivered ? bizcore::LostAnswer::WasStored : bizcore::LostAnswer::StoredNow);
    QCOMPARE(bizcore::lostAnswerText(bizcore::LostUnit::Sale, o.lostAnswer),
             delivered ? QStringLiteral("收款时网络中断，重新连接后查明：这笔销售已经保存。")
                       : QStringLiteral("收款时网络中断，重新连接后查明这笔销售没有保存，现已保存一次。"));
    auto t = fx.other();
    QCOMPARE(o.billNo, rows(*t, "SELECT BillNO FROM T_Bill WHERE SaveKey = ?", {s.saveKey}));
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    QCOMPARE(rows(*t, "SELECT CardMoney, Jf FROM T_Customer WHERE RegID = '1'"), QStringLiteral("70|13"));
    QCOMPARE(rows(*t, "SELECT SUM(Amount) FROM T_Store WHERE RegID = '1' AND Ck = '门店'"), QStringLiteral("52"));

    // Saved again by the cashier all the same, it is answered, not stored.
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY2(again.ok && again.repeated, qPrintable(again.message));
    QCOMPARE(again.lostAnswer, bizcore::LostAnswer::None);
    QCOMPARE(sales(*t, s.saveKey), QStringLiteral("1|1|2"));
    db().disconnect();
}

void TestSaleConnection::topUpAnswerLostOnTheWay_data() { commitAnswerLostOnTheWay_data(); }

// A top-up whose commit answer is lost is not known to be stored or not:
// saved again with the key its attempt took once a server answers, it is
// found by that key under the shop's lock and nothing is written, or it is
// stored once.
void TestSaleConnection::topUpAnswerLostOnTheWay()
{
    QFETCH(bool, delivered);
    const QString parm = tarvo::test::databaseParm(fx.dbPath());
    const QRegularExpression server(QStringLiteral("Server=([^;']*)")), port(QStringLiteral("Port=([^;']*)"));
    const QString socketFolder = server.match(parm).captured(1);
    if (!socketFolder.startsWith(QLatin1Char('/')))
        QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
    LossyLink link;
    QVERIFY(link.start(socketFolder, port.match(parm).captured(1)));
    QString viaLink = parm;
    viaLink.replace(server, QStringLiteral("Server=") + link.folder());
    db().disconnect();
    QCOMPARE(db().connect(viaLink), 0);

    using bizcore::MemberAccount;
    auto topUp = [&](const MemberAccount::Again& again) {
        return MemberAccount::topUp(db(), QStringLiteral("C1"), QStringLiteral("会员"), Decimal(50), Decimal(5),
                                    QString(), QStringLiteral("收银员"), 1, again);
    };
    link.loseNextCommitAnswer(delivered);
    const MemberAccount::Result first = topUp({});
    QVERIFY(link.lost());
    // Settled before it returns: found by its key, or stored once.
    QVERIFY2(first.outcome == MemberAccount::Outcome::Done,
             qPrintable(first.error + u' ' + QString::number(first.step)));
    QCOMPARE(first.lostAnswer, delivered ? bizcore::LostAnswer::WasStored : bizcore::LostAnswer::StoredNow);
    QCOMPARE(first.repeated, delivered);
    QVERIFY(!first.answerLost);
    auto t = fx.other();
    // The fixture's own top-up of C1 is of another moment.
    const QString mine = QStringLiteral("FROM T_Recharge WHERE RegID = '1' AND CustID = 'C1' AND NDate = ?");
    QCOMPARE(rows(*t, "SELECT COUNT(*), SUM(CzMoney), SUM(ZsMoney), MAX(PreMoney), MAX(YeMoney) " + mine, {first.at}),
             QStringLiteral("1|50|5|100|155"));
    QCOMPARE(rows(*t, "SELECT CardMoney FROM T_Customer WHERE RegID = '1' AND CustID = 'C1'"), QStringLiteral("155"));
    QCOMPARE(first.after, Decimal(155));

    // Saved again with the key of the row it stored (a 确定 again after an
    // outcome not known), it is found, told as stored before, and nothing
    // is written.
    const MemberAccount::Result again = topUp({{first.iid}, first.at});
    QVERIFY2(again.outcome == MemberAccount::Outcome::Done, qPrintable(again.error));
    QVERIFY(again.repeated);
    QCOMPARE(again.lostAnswer, bizcore::LostAnswer::WasStored);
    QCOMPARE(again.iid, first.iid);
    QCOMPARE(rows(*t, "SELECT COUNT(*) " + mine, {first.at}), QStringLiteral("1"));
    // Another top-up of the same amounts, without the key, is one more.
    QCOMPARE(topUp({}).outcome, MemberAccount::Outcome::Done);
    QCOMPARE(rows(*t, "SELECT COUNT(*) " + mine, {first.at}), QStringLiteral("2"));
    db().disconnect();
}

QTEST_MAIN(TestSaleConnection)
#include "test_sale_connection.moc"
