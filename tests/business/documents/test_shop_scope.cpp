/*
 * Checks that work done as one shop of a chain stays within that shop's rows: confined SELECTs,
 * proposed numbers, keys, member operations, totals and the log. Tests that need chain data begin
 * with chainDatabase(), which loads the seed rows and puts the session on a shop; chain.as() then
 * moves it to another shop within the same test. The code under test works through rt::sqlca(),
 * while results are read back through chain.owner, so a stray change to another shop's row shows
 * up in the comparison. The confinement and key text tests need no chain database.
 */
#include "business/documents/number_service.h"
#include "business/stock/stock.h"
#include "business/till/member_account.h"
#include "common/keys.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"

#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

using bizcore::MemberAccount;
using bizcore::NumberRule;
using bizcore::NumberService;
using stocktest::rows;

namespace {

// Two shops of one chain holding the same codes and numbers, and the
// chain's office ('') a third copy: whatever one of them does, the others'
// rows stay as they were. Keys are the database's to give.
const char* kTwoShops = R"SQL(
INSERT INTO T_Customer (RegID, CustID, CustName, Tel, Jf, Ye, CardMoney) VALUES
  ('1', 'M1', '张三', '13900000001', 10, 0, 100),
  ('2', 'M1', '张三', '13900000001', 20, 0, 200),
  ('',  'M1', '张三', '13900000001', 30, 0, 300),
  ('1', 'O''N%_', '引号', '', 0, 0, 7);
INSERT INTO T_Supplier (RegID, SuppID, SuppName) VALUES ('1', 'S1', '甲'), ('2', 'S1', '甲');
INSERT INTO T_BillIn (RegID, BillNO, SuppID, NDate, YfMoney, PayMoney) VALUES
  ('1', '202603140001', 'S1', '2026-03-14 00:00:00', 40, 0),
  ('2', '202603140001', 'S1', '2026-03-14 00:00:00', 60, 10);
INSERT INTO T_Bill (RegID, BillNO, CustID, NDate, YsMoney, PayMoney, QkMoney) VALUES
  ('1', '202603140001', 'M1', '2026-03-14 00:00:00', 50, 0, 0),
  ('2', '202603140001', 'M1', '2026-03-14 00:00:00', 70, 0, 0),
  ('2', '202603140002', 'M1', '2026-03-14 00:00:00', 80, 0, 0);
)SQL";

} // namespace

class TestShopScope : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString plainFile;
    chaintest::Chain chain;

    // The two shops' rows, the session that of shop (0: the office).
    bool chainDatabase(int shop) { return chain.make(kTwoShops) && chain.as(shop); }
    // Reads through the owner's connection and not the session's, so the rows of both shops and
    // the office come back whichever shop is at work.
    QStringList all(const QString& sql) { return rows(*chain.owner, sql); }

    // Each shop's member row: "RegID|Jf|CardMoney|SellMoney".
    QStringList members()
    {
        // SellMoney is null until totals are first computed, hence the COALESCE. The office's
        // empty RegID sorts first, so expected lists begin with "|30|300|...".
        return all(QStringLiteral("SELECT RegID, Jf, CardMoney, COALESCE(SellMoney, 0) FROM T_Customer "
                                  "WHERE CustID = 'M1' ORDER BY RegID"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        // Proposed dates and log keys derive from the clock; fixed at 09:30:05, a log row's IID is
        // exactly 20260314093005.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
        plainFile = dir.filePath(QStringLiteral("plain.db"));
    }

    // gv_regid is a global that outlives a test; left set, it would put the next test in the
    // previous one's shop.
    void cleanup() { gv_regid = 0; }

    void firstEditionHasNoShops()
    {
        QVERIFY(tarvo::test::freshDatabase(plainFile));
        gv_regid = 2;
        const brix::ShopScope s = brix::shopScope();
        // A shop number alone does not switch scoping on: with gv_regid at 2 on a database without
        // shops, the condition stays empty and bound() adds no shop key to the single value given.
        QVERIFY(!s.active);
        QCOMPARE(s.andCond(), QString());
        QCOMPARE(s.bound({1}).size(), 1);
    }

    void shopKeyText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // The office is the empty text and not "0", matching the '' its rows carry in RegID.
        QTest::newRow("office") << 0 << "";
        QTest::newRow("shop 1") << 1 << "1";
        QTest::newRow("shop 27") << 27 << "27";
    }
    void shopKeyText()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QCOMPARE(brix::regIdText(key), text);
    }

    // A data store's SELECT confined to the shop: the condition bound, the
    // WHERE clause bracketed, the first table's alias used; a union is left alone.
    void confinedSelect_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("confined"); // "" : refused, the SELECT unchanged
        QTest::newRow("no where") << "SELECT code FROM t_sys_dict ORDER BY iid"
                                  << "SELECT code FROM t_sys_dict WHERE t_sys_dict.RegID = CAST(? AS CITEXT) "
                                     "ORDER BY iid";
        // AND binds tighter than OR: without the brackets, a row of another shop named 'b' would
        // pass the condition.
        QTest::newRow("or in where")
            << "SELECT code FROM t_sys_dict WHERE code = 'a' OR name = 'b' ORDER BY iid"
            << "SELECT code FROM t_sys_dict WHERE t_sys_dict.RegID = CAST(? AS CITEXT) AND (code = 'a' OR name = 'b') "
               "ORDER BY iid";
        // The literal holds both "from" and "where", so a plain search for the words would split
        // the SELECT inside the quotes. The alias d has to qualify RegID, since the table's own
        // name is hidden once aliased.
        QTest::newRow("alias, words in literals")
            << "SELECT d.code FROM t_sys_dict d WHERE d.name = 'x from y where z'"
            << "SELECT d.code FROM t_sys_dict d WHERE d.RegID = CAST(? AS CITEXT) AND (d.name = 'x from y where z') ";
        // The first FROM and WHERE belong to the subquery; the condition must land on the outer
        // table d, after the whole select list.
        QTest::newRow("subquery first")
            << "SELECT (SELECT MAX(iid) FROM t_bill WHERE billno = code) AS m, code FROM t_sys_dict AS d"
            << "SELECT (SELECT MAX(iid) FROM t_bill WHERE billno = code) AS m, code FROM t_sys_dict AS d WHERE "
               "d.RegID = CAST(? AS CITEXT) ";
        // A condition put at the end of a union would confine its last SELECT and let the first
        // read all shops.
        QTest::newRow("union") << "SELECT code FROM t_sys_dict UNION ALL SELECT code FROM t_sys_dict" << "";
    }
    void confinedSelect()
    {
        QFETCH(QString, select);
        QFETCH(QString, confined);
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_dict")), 1);
        QCOMPARE(ds.setSQLSelect(select), 1);
        // A default scope is inactive: confine() succeeds and leaves the SELECT as it was, so true
        // means "may be run" and not "was changed".
        const brix::ShopScope off;
        QVERIFY(off.confine(ds));
        QCOMPARE(ds.getSQLSelect(), select);
        brix::ShopScope shop;
        // Filled in by hand, so the rewriting is tested without a chain session.
        shop.active = true;
        shop.regId = QStringLiteral("1");
        QCOMPARE(shop.confine(ds), !confined.isEmpty());
        QCOMPARE(ds.getSQLSelect(), confined.isEmpty() ? select : confined);
    }

    // Numbers repeat between shops: each proposes from its own.
    void numbersWithinTheShop_data()
    {
        QTest::addColumn<int>("shop");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("inUse");
        // Shop 1 holds ...0001 and gets 0002. Shop 2 holds 0001 and 0002, so it gets 0003 and
        // finds 0002 in use. The office has no notes and starts at 0001, although both shops use
        // that number.
        QTest::newRow("shop 1") << 1 << "202603140002" << false;
        QTest::newRow("shop 2") << 2 << "202603140003" << true;
        QTest::newRow("office") << 0 << "202603140001" << false;
    }
    void numbersWithinTheShop()
    {
        QFETCH(int, shop);
        QFETCH(QString, next);
        QFETCH(bool, inUse);
        QVERIFY(chainDatabase(shop));
        QVERIFY(brix::chainDatabase(rt::sqlca()));
        bizcore::NumberSettings s;
        // Four digits of serial after the date: 20260314 followed by 0002 gives 202603140002.
        s.length = 4;
        s.pattern = QStringLiteral("[年][月][日][流水号]");
        const bizcore::ProposedNumber p = NumberService::propose(NumberRule::delivery(), s, QDate(2026, 3, 14));
        QVERIFY(p.ok);
        QCOMPARE(p.billNo, next);
        QCOMPARE(NumberService::inUse(NumberRule::delivery(), QStringLiteral("202603140002")), inUse);
    }

    // A key is never one the shop holds, whatever the shop sees: in a file
    // the largest + 1 of every shop's rows; on a server the next of the
    // shop's own counter, which starts above the shop's highest key (shop 1
    // holds customers 1 and 2 and note 1) and gives a run once only.
    void keysAreTheTables()
    {
        QVERIFY(chainDatabase(1));
        const bool server = rt::sqlca().databasePath().isEmpty();
        rt::UnitOfWork unit;
        // The seed has four customers over all shops, so a file gives 4 + 1 = 5.
        QCOMPARE(brix::nextKey(rt::sqlca(), QStringLiteral("T_Customer")), server ? 3 : 5);
        // Returns the first key of a run of three. In a file the three seeded notes make it 4; on
        // a server shop 1's single note makes it 2, and the run is 2 to 4.
        QCOMPARE(NumberService::nextKeys(QStringLiteral("T_Bill"), 3), server ? 2 : 4);
        // No note was stored since the run was taken. The file's largest key is therefore still 3
        // and the answer 4 again, while the server's counter has moved past 4 to 5.
        QCOMPARE(NumberService::nextKey(QStringLiteral("T_Bill")), server ? 5 : 4);
    }

    void memberWithinTheShop()
    {
        QVERIFY(chainDatabase(1));
        rt::Transaction& t = rt::sqlca();
        // Three rows carry this telephone number, one per shop and one for the office. The balance
        // of 100 shows that shop 1's was found; it comes from CardMoney, as the seeded Ye is 0.
        const MemberAccount::Lookup l = MemberAccount::find(QStringLiteral("13900000001"), t);
        QCOMPARE(int(l.found), int(MemberAccount::Found::Yes));
        QCOMPARE(l.member.ye.toShortString(), QStringLiteral("100"));

        // Both amounts go onto the balance: 100 + 50 + 5 = 155.
        const MemberAccount::Result top = MemberAccount::topUp(t, QStringLiteral("M1"), QStringLiteral("张三"),
                                                               rt::Decimal(50), rt::Decimal(5), {}, QStringLiteral("收银员"));
        QCOMPARE(int(top.outcome), int(MemberAccount::Outcome::Done));
        QCOMPARE(top.before.toShortString(), QStringLiteral("100"));
        QCOMPARE(top.after.toShortString(), QStringLiteral("155"));
        const MemberAccount::Result pts = MemberAccount::addPoints(t, QStringLiteral("M1"), QStringLiteral("张三"),
                                                                   rt::Decimal(3), QStringLiteral("消费"), QStringLiteral("收银员"));
        QCOMPARE(int(pts.outcome), int(MemberAccount::Outcome::Done));
        // Shop 1's row alone has moved: points 10 + 3 = 13 and card money 155.
        QCOMPARE(members(), (QStringList{"|30|300|0", "1|13|155|0", "2|20|200|0"}));
        // Read without a shop condition, so a recharge row written for another shop would appear
        // too. The '~' stands for a null RcdName, which an empty text would not produce.
        QCOMPARE(all(QStringLiteral("SELECT RegID, PreMoney, YeMoney, RcdMan, IsEndDay, COALESCE(RcdName, '~') "
                                    "FROM T_Recharge")),
                 QStringList{"1|100|155|收银员|0|~"});
        QCOMPARE(all(QStringLiteral("SELECT RegID, Jf FROM T_Cust_Jf")), QStringList{"1|3"});

        // Another shop's member of the same card is another member.
        QVERIFY(chain.as(2));
        QCOMPARE(MemberAccount::byCard(QStringLiteral("M1"), t).member.ye.toShortString(), QStringLiteral("200"));
        // The new card number must follow into the notes of shop 2 and leave shop 1's note on M1,
        // though both shops used the same old number.
        QCOMPARE(int(MemberAccount::changeCard(t, QStringLiteral("M1"), QStringLiteral("M7")).outcome),
                 int(MemberAccount::Outcome::Done));
        QCOMPARE(all(QStringLiteral("SELECT RegID, CustID FROM T_Bill ORDER BY IID")),
                 (QStringList{"1|M1", "2|M7", "2|M7"}));
    }

    // Quotes and wildcards typed into a lookup are the text itself.
    void typedTextIsData_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        // The seed row is this same text; its doubled quote is SQL escaping.
        QTest::newRow("exact") << "O'N%_" << int(MemberAccount::Found::Yes);
        // Taken as a LIKE pattern, this would match any customer of the shop.
        QTest::newRow("percent") << "%" << int(MemberAccount::Found::No);
        // As a pattern each underscore matches one character, so this would find O'N%_.
        QTest::newRow("underscore") << "O'N__" << int(MemberAccount::Found::No);
        QTest::newRow("quote") << "'" << int(MemberAccount::Found::No);
    }
    void typedTextIsData()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        QVERIFY(chainDatabase(1));
        QCOMPARE(int(MemberAccount::find(typed, rt::sqlca()).found), found);
        // That customer exists in shop 1 alone, so the exact text finds nothing from shop 2.
        QVERIFY(chain.as(2));
        QCOMPARE(int(MemberAccount::find(QStringLiteral("O'N%_"), rt::sqlca()).found), int(MemberAccount::Found::No));
    }

    // The totals of a shop's customer or supplier count its own documents alone.
    void customerTotalsWithinTheShop()
    {
        QVERIFY(chainDatabase(2));
        QVERIFY2(f_custacc(QStringLiteral("M1")), qPrintable(rt::sqlca().sqlErrText()));
        // Shop 2's notes come to 70 + 80 = 150; shop 1's note of 50 for the same M1 is neither
        // added nor totalled.
        QCOMPARE(members(), (QStringList{"|30|300|0", "1|10|100|0", "2|20|200|150"}));
        // The office has an M1 but no notes: its total stays 0, and the 150 just computed for shop
        // 2 must survive the run.
        QVERIFY(chain.as(0));
        QVERIFY2(f_custacc(QStringLiteral("M1")), qPrintable(rt::sqlca().sqlErrText()));
        QCOMPARE(members(), (QStringList{"|30|300|0", "1|10|100|0", "2|20|200|150"}));
        QVERIFY(chain.as(1));
        QVERIFY2(f_suppacc(QStringLiteral("S1")), qPrintable(rt::sqlca().sqlErrText()));
        QCOMPARE(all(QStringLiteral("SELECT RegID, COALESCE(SellMoney, 0), COALESCE(AccMoney, 0) FROM T_Supplier "
                                    "ORDER BY RegID")),
                 (QStringList{"1|40|40", "2|0|0"}));
    }

    // Each shop keeps its own log, every row under the moment's second.
    void logWithinTheShop()
    {
        QVERIFY(chainDatabase(1));
        // Shop 1 logs twice within the same second, so two of its rows share an IID and both must
        // be kept; RowKey tells them apart.
        for (int shop : {1, 2, 1}) {
            QVERIFY(chain.as(shop));
            QCOMPARE(f_log(QStringLiteral("新增送货单：1")), 1);
        }
        QCOMPARE(all(QStringLiteral("SELECT RegID, IID FROM T_Sys_Log WHERE RegID <> '' ORDER BY RegID, RowKey")),
                 (QStringList{"1|20260314093005", "1|20260314093005", "2|20260314093005"}));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestShopScope)
#include "test_shop_scope.moc"
