// The shop data service's reads and single writes, over two shops with the
// same codes and numbers: the session's shop only, shop 2 never seen or
// changed; refused stores, failures with the database's text.

#include "pos/service/shop_data_service.h"
#include "runtime/platform/protect/protect.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/sale_fixture.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <functional>

using namespace postest;
using pos::Rows;
using rt::Decimal;
using rt::Value;

namespace {
// Dereferences the parse result unchecked, so pass only plain ASCII numerals that are sure to
// parse, such as "49.5".
Decimal d(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Stores shop 1's cashier's password as a case names it ("hash:" + a
// password for its hash, else as it stands) and leaves in stored what went in.
bool storeCashierPassword(QString& stored)
{
    // The mark is five characters, so "hash:秘密1" is stored as the hash of "秘密1". The argument is
    // overwritten so that the caller can later compare the row with exactly what went in.
    if (stored.startsWith(QStringLiteral("hash:")))
        stored = rt::hashPassword(stored.mid(5));
    // Leaves the change uncommitted. The callers commit, so that the password is in place before
    // the service and the other connection look at it.
    return run(db(), "UPDATE T_User SET Pwd = ? WHERE RegID = '1' AND LoginID = 'c1'", {stored});
}
} // namespace

// Each test prepares rows through db(), commits, calls the service and reads the outcome back
// through fx.other(). The session's shop is the global gv_regid, and shop 2 holds the same codes
// as shop 1, so a query that left out the shop would show up as a wrong count, a foreign value or
// a changed shop 2. The _data functions feed the test of the same name, one run for each row.
class TestShopDataService : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and again before each data row. Tests that drop a
    // table or leave gv_regid at 2 count on it to give the next run its starting state.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void readsSeeTheSessionShopOnly_data();
    void readsSeeTheSessionShopOnly();
    void storesAllowed_data();
    void storesAllowed();
    void refusedStoreReadsNothing();
    void failedReadCarriesTheDatabaseText();
    void saleMovesItsAddress_data();
    void saleMovesItsAddress();
    void postAccount();
    void cashierPassword_data();
    void cashierPassword();
    void cashierPasswordReadsOneRow_data();
    void cashierPasswordReadsOneRow();
    void posSqlBindsEveryValue();

private:
    Fixture fx;
};

using Call = std::function<Rows(const pos::ShopDataService&)>;
// Lets a test table hold the call itself: addColumn and QFETCH pass values by their Qt metatype.
Q_DECLARE_METATYPE(Call)

void TestShopDataService::readsSeeTheSessionShopOnly_data()
{
    // Both ends lie within one day, with the upper one on its last second, so the ranged reads
    // below cover 1 December from start to end.
    const QDateTime from(QDate(2026, 12, 1), QTime(0, 0)), to(QDate(2026, 12, 1), QTime(23, 59, 59));
    const QDateTime closed(QDate(2026, 12, 1), QTime(9, 0));
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("has"); // a value the shop's answer shows
    // An empty has matches any answer, so rows that expect nothing rest on the count alone. The
    // text goes through fromUtf8 because the expected values are Chinese.
    auto row = [](const char* name, Call c, int n, const char* has) {
        QTest::newRow(name) << c << n << QString::fromUtf8(has);
    };
    using S = const pos::ShopDataService&;
    row(
        "stock of a store", [](S s) { return s.stock(QStringLiteral("门店")); }, 2, "衬衫");
    // The code is padded on purpose: " P1 " must still find P1, and must narrow the store's two
    // rows to one.
    row(
        "stock of products", [](S s) { return s.stock(QStringLiteral("门店"), {QStringLiteral(" P1 ")}); }, 1, "红");
    row(
        "stock of another store", [](S s) { return s.stock(QStringLiteral("仓库")); }, 1, "7");
    // A store is matched by its whole name. "门" begins "门店" but must find nothing.
    row(
        "stock of a store name's start", [](S s) { return s.stock(QStringLiteral("门")); }, 0, "");
    row(
        "member by card", [](S s) { return s.memberByCard(QStringLiteral("C1")); }, 1, "会员");
    // Card numbers match whatever their case, so "c1" finds the member of card C1.
    row(
        "member by card, other case", [](S s) { return s.memberByCard(QStringLiteral("c1")); }, 1, "会员");
    // The percent sign is part of the value, not a wildcard: "C1%" must not find C1.
    row(
        "no member", [](S s) { return s.memberByCard(QStringLiteral("C1%")); }, 0, "");
    row(
        "member points", [](S s) { return s.memberPoints(QStringLiteral("C1")); }, 1, "4");
    row(
        "member top-ups", [](S s) { return s.memberTopUps(QStringLiteral("C1")); }, 1, "50");
    row(
        "sale head", [](S s) { return s.sale(QStringLiteral("202612010001")); }, 1, "30");
    row(
        "sale lines", [](S s) { return s.saleLines(QStringLiteral("202612010001")); }, 2, "裤子");
    row(
        "sale payment", [](S s) { return s.salePayment(QStringLiteral("202612010001")); }, 1, "30");
    row(
        "recent sales", [](S s) { return s.recentSales(QStringLiteral("门店")); }, 1, "202612010001");
    row(
        "templates", [](S s) { return s.templates(QStringLiteral("小票")); }, 1, "小票");
    // gv_regid is a global read when the lambda runs, not when this row is made, so the key
    // follows the shop under test: 101 for shop 1, 201 for shop 2.
    row(
        "template layout", [](S s) { return s.templateLayout(100 * gv_regid + 1); }, 1, "小票");
    // 3 - gv_regid gives the other shop, so shop 1 asks for 201 and shop 2 for 101. A key that
    // exists in the other shop must still answer no row.
    row(
        "another shop's template", [](S s) { return s.templateLayout(100 * (3 - gv_regid) + 1); }, 0, "");
    row(
        "drawer totals", [](S s) { return s.drawerTotals(QStringLiteral("收银员")); }, 1, "50");
    row(
        "open takings", [](S s) { return s.openTakings(QStringLiteral("收银员")); }, 1, "202612010001");
    // The dates are captured by copy because the lambda runs long after this function has
    // returned; capturing them by reference would leave it reading dead locals.
    row(
        "cash movements", [=](S s) { return s.cashMovements(from, to, 0); }, 1, "中途入款");
    row(
        "deposits", [=](S s) { return s.cashMovements(from, to, 1); }, 1, "5");
    row(
        "withdrawals", [=](S s) { return s.cashMovements(from, to, 2); }, 0, "");
    row(
        "last handover", [](S s) { return s.lastHandover(QStringLiteral("c1")); }, 1, "12");
    // An empty cashier name stands for no filter. It must not be compared as a name, which would
    // find nothing.
    row(
        "handovers", [=](S s) { return s.handovers(from, to, QString()); }, 1, "收银员");
    row(
        "handovers of a cashier", [=](S s) { return s.handovers(from, to, QStringLiteral("收银员")); }, 1, "12");
    // The sale that the open takings row finds must not be answered here as part of a handover at
    // 9:00.
    row(
        "takings of a handover", [=](S s) { return s.handoverTakings(closed); }, 0, "");
    row(
        "salesmen", [](S s) { return s.salesmen(); }, 1, "张");
    row(
        "dictionary", [](S s) { return s.dictionary(); }, 1, "门店");
    row(
        "product sizes", [](S s) { return s.productSizes(); }, 1, "M");
}

// Runs the call once as each shop, expecting the same count both times, since the two shops hold
// matching data.
void TestShopDataService::readsSeeTheSessionShopOnly()
{
    QFETCH(Call, call);
    QFETCH(int, count);
    QFETCH(QString, has);
    // Made once, before gv_regid is set in the loop, so the service has to take the shop at each
    // call and not keep the one it was constructed under.
    const pos::ShopDataService service;
    for (const qint32 shop : {1, 2}) {
        gv_regid = shop;
        // Taken anew in each pass, so that the comparison at its end also shows that reading as
        // shop 2 writes nothing to shop 2.
        const QString before = shopState(*fx.other(), QStringLiteral("2"));
        const Rows r = call(service);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.count(), count);
        const QString text = dump(r.rows);
        QVERIFY2(text.contains(has), qPrintable(text));
        // Values in the data carry their shop's mark, as in "S1衬衫". As shop 1 the answer may not
        // contain "S2", and as shop 2 it may not contain "S1".
        QVERIFY2(!text.contains(QStringLiteral("S%1").arg(3 - shop)), qPrintable(text));
        QCOMPARE(shopState(*fx.other(), QStringLiteral("2")), before);
    }
}

void TestShopDataService::storesAllowed_data()
{
    QTest::addColumn<QStringList>("mine");   // the cashier's T_UserStore rows in shop 1
    QTest::addColumn<QStringList>("theirs"); // the same login's in shop 2
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("allowed");
    // Having no rows in one's own shop means no limit. Shop 2's row for the same login names only
    // 仓库, so a lookup without the shop would wrongly refuse 门店.
    QTest::newRow("no rows: every store") << QStringList{} << QStringList{"仓库"} << "门店" << true;
    QTest::newRow("all") << QStringList{"全部"} << QStringList{} << "任何" << true;
    QTest::newRow("named") << QStringList{"门店"} << QStringList{} << "门店" << true;
    // The reverse case: shop 2 grants 仓库 to the same login, and that must not widen the rights in
    // shop 1.
    QTest::newRow("not named") << QStringList{"门店"} << QStringList{"仓库"} << "仓库" << false;
    QTest::newRow("a name's start is no right") << QStringList{"门店"} << QStringList{} << "门" << false;
    QTest::newRow("quote is data") << QStringList{"O'Neil"} << QStringList{} << "O'Neil" << true;
}

void TestShopDataService::storesAllowed()
{
    QFETCH(QStringList, mine);
    QFETCH(QStringList, theirs);
    QFETCH(QString, store);
    QFETCH(bool, allowed);
    // Runs on through both loops, so the first row gets 11 and no two rows of the lists share a
    // key.
    qint64 key = 10;
    for (const QString& ck : mine)
        QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (?, '1', 'c1', ?)", {++key, ck}));
    for (const QString& ck : theirs)
        QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (?, '2', 'c1', ?)", {++key, ck}));
    QCOMPARE(db().commit(), 0);
    QString why;
    QCOMPARE(pos::ShopDataService().storeAllowed(store, &why), allowed);
    // The reason is filled exactly when the store is refused, so a caller may show it without a
    // second test.
    QCOMPARE(why.isEmpty(), allowed);
}

// The cashier is named for 仓库 only. The refusal must come back as a failed read naming the store,
// so that it can't be taken for a store without stock.
void TestShopDataService::refusedStoreReadsNothing()
{
    QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (11, '1', 'c1', '仓库')"));
    QCOMPARE(db().commit(), 0);
    const Rows r = pos::ShopDataService().stock(QStringLiteral("门店"));
    QVERIFY(!r.ok);
    QCOMPARE(r.count(), 0);
    QVERIFY(r.error.contains(QStringLiteral("门店")));
}

void TestShopDataService::failedReadCarriesTheDatabaseText()
{
    // Dropping the table makes a real database error, whose text must reach the caller through
    // Rows::error.
    QVERIFY(run(db(), "DROP TABLE T_SaleMan"));
    QCOMPARE(db().commit(), 0);
    const Rows r = pos::ShopDataService().salesmen();
    QVERIFY(!r.ok);
    // Case is ignored because PostgreSQL folds unquoted names to lower case and reports t_saleman.
    QVERIFY2(r.error.contains(QStringLiteral("T_SaleMan"), Qt::CaseInsensitive), qPrintable(r.error));
}

void TestShopDataService::saleMovesItsAddress_data()
{
    // Colour and batch pick the address. The sale is always 5 pieces at 9.9 with a cost of 3.5, so
    // 45 means that a row of 50 was lowered, while its own cost 6 and price 10 stay as they were.
    QTest::addColumn<QString>("ys");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("twin");   // a second row of the address, made first ("" none)
    QTest::addColumn<QString>("expect"); // the address's rows afterwards: amount|inprice|price
    QTest::newRow("existing row") << "红"
                                  << ""
                                  << ""
                                  << "45|6|10";
    // The stock rows' unique key refuses a second row of one address.
    QTest::newRow("second row of one address refused") << "红"
                                                       << ""
                                                       << "twin"
                                                       << "45|6|10";
    // No row exists for this colour, so one is made: it starts from nothing and ends at -5, and
    // takes cost 3.5 and price 9.9 from the sold line.
    QTest::newRow("new row with cost and price") << "蓝"
                                                 << ""
                                                 << ""
                                                 << "-5|3.5|9.9";
    // The batch is part of the address, so 红 with a new batch gets its own row and leaves the old
    // one alone. The quote in "B'1" checks that the batch is passed as data.
    QTest::newRow("new batch") << "红"
                               << "B'1"
                               << ""
                               << "-5|3.5|9.9";
}

// A sale moves its address's one row, and makes the row of an address
// without one, with the line's cost and price and the product's name, as
// every new stock row is made; shop 2 sees nothing of it.
void TestShopDataService::saleMovesItsAddress()
{
    QFETCH(QString, ys);
    QFETCH(QString, batch);
    QFETCH(QString, twin);
    QFETCH(QString, expect);
    if (!twin.isEmpty()) {
        // The insert is meant to fail. The rollback after it is needed because PostgreSQL accepts
        // no further statement in a transaction once one has failed.
        QVERIFY(!run(db(),
                     "INSERT INTO T_Store (IID, RegID, Ck, PID, Ys, Size, Ph, InPrice, Price, Amount) "
                     "VALUES (150, '1', '门店', 'P1', '红', 'M', '', 6, 10, 1)"));
        db().rollback();
    }
    QCOMPARE(db().commit(), 0);
    const QString before = shopState(*fx.other(), QStringLiteral("2"));
    auto lines = tillLines({{"P1", "衬衫", Decimal(5), d("9.9"), ys, "M", Decimal(0), {}}});
    // Batch and cost are set on the finished row, numbered from 1, as tillLines is not given them.
    lines->setItem(1, "ph", batch);
    lines->setItem(1, "inprice", d("3.5"));
    // 49.5 is the line's total, 5 × 9.9, handed over as both amounts so that the sale adds up.
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(sale(*lines, d("49.5"), d("49.5")));
    QVERIFY2(o.ok, qPrintable(o.message));
    auto t = fx.other();
    // rows() puts "|" between columns and a line break between rows, so a second row at the
    // address would make the text differ, not just a wrong amount.
    QCOMPARE(
        rows(
            *t,
            "SELECT Amount, InPrice, Price FROM T_Store WHERE RegID = '1' AND Ck = '门店' AND PID = 'P1' AND Ys = ? AND Size = 'M' AND Ph = ? "
            "ORDER BY IID",
            {ys, batch}),
        expect);
    // A leading minus marks the cases where the sale made the row. The name must be the shop's own
    // "S1衬衫", although the line was sold as "衬衫", so it has to come from the product.
    if (expect.startsWith(QLatin1Char('-')))
        QCOMPARE(rows(*t, "SELECT PName FROM T_Store WHERE RegID = '1' AND Ys = ? AND Ph = ?", {ys, batch}),
                 QStringLiteral("S1衬衫"));
    QCOMPARE(shopState(*t, QStringLiteral("2")), before);
}

// Posts one entry with a negative amount and a quote in the customer's name, to see both stored as
// given.
void TestShopDataService::postAccount()
{
    const QString before = shopState(*fx.other(), QStringLiteral("2"));
    const QDateTime at(QDate(2026, 12, 2), QTime(10, 11, 12));
    QString why;
    QVERIFY2(pos::ShopDataService().postAccount({at, QStringLiteral("门店"), QStringLiteral("工商银行"),
                                                 QStringLiteral("收入"), QStringLiteral("销售"), QStringLiteral("N1"),
                                                 QStringLiteral("C1"), QStringLiteral("O'Neil"), QStringLiteral("刷卡"),
                                                 d("-20.5"), QStringLiteral("备注"), QStringLiteral("收银员")},
                                                &why),
             qPrintable(why));
    auto t = fx.other();
    // The query has no WHERE, so it also shows that the account book holds this one entry and no
    // other.
    QCOMPARE(rows(*t,
                  "SELECT RegID, StoreName, AccNo, DataType, DataFrom, BillNO, CustID, CustName, PayType, "
                  "AccMoney, Rem, RcdMan FROM T_AccountBook"),
             QStringLiteral("1|门店|工商银行|收入|销售|N1|C1|O'Neil|刷卡|-20.5|备注|收银员"));
    QCOMPARE(shopState(*t, QStringLiteral("2")), before);
}

void TestShopDataService::cashierPassword_data()
{
    QTest::addColumn<QString>("stored"); // shop 1's cashier; "hash:" + a password for its hash
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expect");
    QTest::addColumn<bool>("rehashed");
    QTest::newRow("hash, right") << "hash:秘密1"
                                 << "秘密1" << int(pos::PasswordCheck::Right) << false;
    QTest::newRow("hash, wrong") << "hash:秘密1"
                                 << "秘密2" << int(pos::PasswordCheck::Wrong) << false;
    // A right password kept in clear text is replaced by its hash during the check, so the row
    // changes only in this case.
    QTest::newRow("legacy clear, right") << "S1pw"
                                         << "S1pw" << int(pos::PasswordCheck::Right) << true;
    // Differs from the stored text only in the case of one letter: passwords are compared exactly,
    // and a wrong one must not trigger the rehash.
    QTest::newRow("legacy clear, wrong") << "S1pw"
                                         << "s1pw" << int(pos::PasswordCheck::Wrong) << false;
    QTest::newRow("another shop's password") << "S1pw"
                                             << "S2pw" << int(pos::PasswordCheck::Wrong) << false;
    // A cashier without a password gets in by typing nothing, and the empty value stays empty
    // instead of being hashed.
    QTest::newRow("no password, empty") << ""
                                        << "" << int(pos::PasswordCheck::Right) << false;
    QTest::newRow("no password, typed") << ""
                                        << "x" << int(pos::PasswordCheck::Wrong) << false;
}

void TestShopDataService::cashierPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, expect);
    QFETCH(bool, rehashed);
    QVERIFY(storeCashierPassword(stored));
    QCOMPARE(db().commit(), 0);
    const QString theirs = rows(*fx.other(), "SELECT Pwd FROM T_User WHERE RegID = '2'");
    QString why;
    QCOMPARE(int(pos::ShopDataService().checkCashierPassword(typed, &why)), expect);
    // A wrong password is an answer, not a failure, so the reason stays empty for Wrong as well as
    // for Right.
    QVERIFY2(why.isEmpty(), qPrintable(why));
    auto t = fx.other();
    const QString now = rows(*t, "SELECT Pwd FROM T_User WHERE RegID = '1' AND LoginID = 'c1'");
    QCOMPARE(rt::isPasswordHash(now), rehashed || rt::isPasswordHash(stored));
    // A new hash can't be foretold here, so it is checked by verifying the typed password against
    // it. In the other cases the stored text must be unchanged.
    if (rehashed)
        QVERIFY(rt::verifyPassword(now, typed));
    else
        QCOMPARE(now, stored);
    QCOMPARE(rows(*t, "SELECT Pwd FROM T_User WHERE RegID = '2'"), theirs);
}

void TestShopDataService::cashierPasswordReadsOneRow_data()
{
    QTest::addColumn<QString>("stored"); // shop 1's cashier; "hash:" + a password for its hash
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("statements"); // on T_User, as the server logged them
    // The statement as the server receives it, then its bound values, in the form that the test
    // below builds from the log.
    const QStringList read{
        "SELECT Pwd FROM T_User WHERE LoginID = $1 AND RegID = CAST($2 AS CITEXT) | $1 = 'c1', $2 = '1'"};
    QTest::newRow("right") << "hash:秘密1"
                           << "秘密1" << read;
    QTest::newRow("wrong") << "hash:秘密1"
                           << "秘密2" << read;
    // The rehash adds one UPDATE. Its "AND Pwd = $4" makes it change the row only while that still
    // holds the password that was read. Values are appended to reads only, so none are expected
    // here.
    QTest::newRow("legacy clear")
        << "S1pw"
        << "S1pw"
        << (read
            + QStringList{"UPDATE T_User SET Pwd = $1 WHERE LoginID = $2 AND RegID = CAST($3 AS CITEXT) AND Pwd = $4"});
}

// The server's own log of the session's statements and their plans: the
// check reads the cashier's row alone, by shop and login, every value bound.
void TestShopDataService::cashierPasswordReadsOneRow()
{
    // The test reads PostgreSQL's log and plans, which other databases don't have.
    if (!tarvo::test::onServer())
        QSKIP("the server's statement log (TARVO_TEST_PG)");
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QStringList, statements);
    QVERIFY(storeCashierPassword(stored));
    // Cashiers enough that a read of more than one row shows.
    for (const char* login : {"c2", "c3"})
        QVERIFY(run(db(), "INSERT INTO T_User (IID, RegID, LoginID, UserName, Pwd) VALUES (?, '1', ?, ?, 'x')",
                    {QString::fromLatin1(login).mid(1), QString::fromLatin1(login), QString::fromLatin1(login)}));
    QCOMPARE(db().commit(), 0);
    // Written by start-postgres beside the server's data folder.
    QList<Value> log;
    // Leaves the log's path in log[0] and this session's process id in log[1]. The id later picks
    // the session's lines out of a log shared by all connections.
    QCOMPARE(db().selectInto(QStringLiteral("SELECT current_setting('data_directory') || '/../server.log', "
                                            "pg_backend_pid()"),
                             {}, log),
             0);
    // The log's present length is where reading starts later, so earlier entries are left out. The
    // argument true makes a missing file answer NULL instead of an error, which leads to the skip.
    QList<Value> size;
    if (db().selectInto(QStringLiteral("SELECT size FROM pg_stat_file(?, true)"), {log.value(0)}, size) != 0
        || size.value(0).isNull())
        QSKIP("the server writes no log beside its data folder");
    QCOMPARE(db().commit(), 0);
    // log_statement writes each statement. auto_explain with a minimum duration of 0 writes each
    // plan, and log_analyze adds the row counts actually met.
    QCOMPARE(db().executeScript(QStringLiteral("LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0; "
                                               "SET auto_explain.log_analyze = on; SET log_statement = 'all'")),
             0);
    // A SET is undone if its transaction rolls back. Committing here keeps the logging on whatever
    // the service does with its own transaction.
    QCOMPARE(db().commit(), 0);
    QString why;
    const pos::PasswordCheck check = pos::ShopDataService().checkCashierPassword(typed, &why);
    // Switched off straight after the check and before its result is judged, so that the test's
    // own later reads stay out of the log.
    QCOMPARE(db().executeScript(QStringLiteral("SET log_statement = 'none'; SET auto_explain.log_min_duration = -1")),
             0);
    QCOMPARE(db().commit(), 0);
    QVERIFY2(check != pos::PasswordCheck::Failed, qPrintable(why));

    QList<Value> text;
    // Reads from the remembered length on, up to 10,000,000 bytes, so just what was appended
    // since.
    QCOMPARE(db().selectInto(QStringLiteral("SELECT pg_read_file(?, ?, 10000000)"),
                             {log.value(0), size.value(0).toLong()}, text),
             0);
    // The log's entries of this session: a line with its process id, and
    // the lines under it that have none.
    const QString pid = QStringLiteral(" [%1] ").arg(log.value(1).toLong());
    // Matches the start of an entry, such as "2026-12-01 12:00:05.123 UTC [4711] ". A line without
    // it continues the entry above.
    static const QRegularExpression head(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\S+ \\S+ \\[\\d+\\] "));
    QStringList entries;
    bool ours = false;
    for (const QString& line : text.value(0).toString().split(QLatin1Char('\n'))) {
        if (head.match(line).hasMatch()) {
            // Holds until the next entry's head, so continuation lines follow their entry: those
            // of another session are dropped with it.
            ours = line.contains(pid);
            if (ours)
                entries << line.mid(line.indexOf(pid) + pid.size());
        } else if (ours && !entries.isEmpty()) {
            entries.last() += QLatin1Char('\n') + line;
        }
    }
    // The word boundaries keep T_UserStore from counting as T_User.
    static const QRegularExpression user(QStringLiteral("\\bT_User\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameters(QStringLiteral("^DETAIL:  parameters: (.*)$"));
    QStringList logged, plans;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& e = entries.at(i);
        if (e.startsWith(QStringLiteral("LOG:  execute")) && e.contains(user)) {
            // Cuts after the second ": ", so "LOG:  execute <unnamed>: SELECT Pwd" leaves "SELECT
            // Pwd". Later colons within the statement are kept.
            QString statement = e.section(QStringLiteral(": "), 2).trimmed();
            // A read's bound values, as the server was handed them.
            if (statement.startsWith(QStringLiteral("SELECT")) && i + 1 < entries.size())
                if (const QRegularExpressionMatch m = parameters.match(entries.at(i + 1)); m.hasMatch())
                    statement += QStringLiteral(" | ") + m.captured(1);
            logged << statement;
        }
        // The SELECT test leaves out the plan of the rehashing UPDATE, so only plans of reads are
        // collected.
        if (e.startsWith(QStringLiteral("LOG:  duration:")) && e.contains(user) && e.contains(QStringLiteral("SELECT")))
            plans << e;
    }
    // Compares the whole list in order, so an additional statement on T_User fails the test as
    // surely as a different one.
    QCOMPARE(logged, statements);
    // What the read answered: one row, none read and left aside.
    QCOMPARE(plans.size(), 1);
    // The dot doesn't cross line breaks, so table name and row count must stand on the same plan
    // line, that of the scan of t_user.
    static const QRegularExpression scan(QStringLiteral("on t_user .*\\(actual time=\\S+ rows=(\\d+) loops=1\\)"));
    const QRegularExpressionMatch m = scan.match(plans.first());
    QVERIFY2(m.hasMatch(), qPrintable(plans.first()));
    QCOMPARE(m.captured(1), QStringLiteral("1"));
    // PostgreSQL prints "Rows Removed" when a filter discards rows it has read. Its absence shows
    // that the other cashiers' rows were not fetched and then dropped.
    QVERIFY2(!plans.first().contains(QStringLiteral("Rows Removed")), qPrintable(plans.first()));
}

// No SQL text of the service carries a value: every one is bound.
void TestShopDataService::posSqlBindsEveryValue()
{
    // Captures the text within QStringLiteral("..."), stepping over escaped characters so that an
    // escaped quote doesn't end it early.
    static const QRegularExpression literal(QStringLiteral("QStringLiteral\\(\"((?:[^\"\\\\]|\\\\.)*)\"\\)"));
    // Matches capitals only, so ordinary text with words like "from" or "and" isn't taken for SQL.
    static const QRegularExpression sql(QStringLiteral("\\b(SELECT|UPDATE|INSERT|DELETE|WHERE|FROM|SET|AND)\\b"));
    int scanned = 0;
    QDirIterator it(QStringLiteral(TARVO_SOURCE_DIR "/pos"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Adjacent literals of one statement joined first.
        QString joined = text;
        // Turns "SELECT a " and "FROM b" on two lines into one literal. Without this a statement
        // split over lines would not match the pattern above and would go unchecked.
        joined.replace(QRegularExpression(QStringLiteral("\"\\s*\\n\\s*\"")), QString());
        for (auto m = literal.globalMatch(joined); m.hasNext();) {
            const QString s = m.next().captured(1);
            if (!s.contains(sql))
                continue;
            ++scanned;
            // A single quote inside SQL text means a string value written into the statement, and
            // the message names the file and the statement.
            QVERIFY2(!s.contains(QLatin1Char('\'')), qPrintable(f.fileName() + QStringLiteral(": ") + s));
        }
    }
    // Keeps the test from passing on nothing: a wrong folder or a pattern that no longer matches
    // would leave the count at zero.
    QVERIFY(scanned > 20);
}

QTEST_MAIN(TestShopDataService)
#include "test_shop_data_service.moc"
