// The session's caches of a shop's networked windows: made at login and
// filled with the shop's rows only; the till's refresh renews salesmen and
// dictionary; the formats follow the line settings.

#include "pos/service/shop_session.h"
#include "tests/pos/pos_fixture.h"

using namespace postest;

// Runs the session's loaders against a small database and compares the global gds_ stores, gs_
// formats and gdt_today they leave behind. Each data row starts on a fixture set up in init and
// torn down in cleanup. A test writes its rows through db(), commits, calls a loader and flattens
// the resulting stores with column() to compare them as text. The shop is chosen by the global
// gv_regid, not by an argument; tests that leave it alone expect shop 1's rows.
class TestShopSession : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void cachesHoldTheShopsRows_data();
    void cachesHoldTheShopsRows();
    void storesOfTheUser_data();
    void storesOfTheUser();
    void refreshRenews();
    void formatsFollowTheLineSettings_data();
    void formatsFollowTheLineSettings();
    void failedReadLeavesTheCacheEmpty();

private:
    Fixture fx;
};

namespace {

// Joins one column over all rows, counted from 1, so a single comparison checks values, row count
// and order together. A null store gives the same empty string as a store without rows.
QString column(const rt::DataStore* ds, const char* name)
{
    QStringList out;
    for (int r = 1; ds && r <= ds->rowCount(); ++r)
        out << ds->getItemString(r, QString::fromLatin1(name));
    return out.join(QLatin1Char(','));
}

} // namespace

void TestShopSession::cachesHoldTheShopsRows_data()
{
    QTest::addColumn<int>("shop");
    QTest::newRow("shop 1") << 1;
    QTest::newRow("shop 2") << 2;
}

void TestShopSession::cachesHoldTheShopsRows()
{
    QFETCH(int, shop);
    // Must be set before open(), which is given no shop. For shop 2 the expected names then start
    // with "S2", so a row of shop 1 would show.
    gv_regid = shop;
    const QString m = QStringLiteral("S%1").arg(shop);
    QString why;
    QVERIFY2(pos::ShopSession::open(&why), qPrintable(why));
    QCOMPARE(column(gds_ywy, "name"), m + QStringLiteral("张"));
    QCOMPARE(column(gds_ywy, "ck"), QStringLiteral("门店"));
    QCOMPARE(column(gds_dict, "name"), m + QStringLiteral("门店"));
    QCOMPARE(column(gds_product, "productname"), m + QStringLiteral("衬衫,") + m + QStringLiteral("裤子"));
    // One name without a comma: a second size row would fail this too.
    QCOMPARE(column(gds_size, "productname"), m);
    QCOMPARE(column(gds_userck, "ck"), QStringLiteral("全部"));
    QCOMPARE(gdt_today.date(), rt::today());
    // The column settings are the chain's: the same for every shop, in their order.
    QVERIFY(gds_col_m->rowCount() > 0);
    QVERIFY(gds_col_d->rowCount() > 0);
    QVERIFY(!column(gds_col_m, "tableflag").split(QLatin1Char(',')).contains(QStringLiteral("2")));
    QVERIFY(!column(gds_col_d, "tableflag").split(QLatin1Char(',')).contains(QStringLiteral("1")));
    QCOMPARE(column(gds_col_m, "tableflag").left(1), QStringLiteral("1"));
    QCOMPARE(column(gds_col_d, "tableflag").left(1), QStringLiteral("2"));
    // The sort ids come as text, so they are compared as numbers: "10" belongs after "9". The
    // stable sort leaves equal ids where they were, so ties do not fail the test.
    QStringList order = column(gds_col_d, "sortid").split(QLatin1Char(','));
    QStringList sorted = order;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QCOMPARE(order, sorted);
}

void TestShopSession::storesOfTheUser_data()
{
    QTest::addColumn<QStringList>("mine");
    QTest::addColumn<QString>("expect");
    QTest::newRow("none: every store") << QStringList{} << "全部";
    // Sorted by code point 仓库 would come first, so this row tells the order of granting from an
    // order by name.
    QTest::newRow("granted, in order") << QStringList{"门店", "仓库"} << "门店,仓库";
    QTest::newRow("all") << QStringList{"全部"} << "全部";
}

void TestShopSession::storesOfTheUser()
{
    QFETCH(QStringList, mine);
    QFETCH(QString, expect);
    // Raised before use: the grants take IID 21 and 22, clear of the 40 used below.
    qint64 key = 20;
    for (const QString& ck : mine)
        QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (?, '1', 'c1', ?)", {++key, ck}));
    // The same login of shop 2 is another user.
    QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (40, '2', 'c1', 'S2')"));
    QCOMPARE(db().commit(), 0);
    QString why;
    QVERIFY2(pos::ShopSession::loadUserStores(&why), qPrintable(why));
    QCOMPARE(column(gds_userck, "ck"), expect);
}

void TestShopSession::refreshRenews()
{
    QString why;
    QVERIFY2(pos::ShopSession::open(&why), qPrintable(why));
    // Inserted last and with IID 120, yet expected ahead of S1张: the list does not follow the
    // order of insertion.
    QVERIFY(run(db(), "INSERT INTO T_SaleMan (IID, RegID, Code, Name, Ck) VALUES (120, '1', '00', '新人', '门店')"));
    QVERIFY(run(db(), "INSERT INTO T_SaleMan (IID, RegID, Code, Name, Ck) VALUES (220, '2', '00', 'S2新人', '门店')"));
    QCOMPARE(db().commit(), 0);
    // The second pass shows that a refresh replaces the rows; appending would give 新人,S1张,新人,S1张.
    for (int twice = 0; twice < 2; ++twice) {
        QVERIFY2(pos::ShopSession::refresh(&why), qPrintable(why));
        QCOMPARE(column(gds_ywy, "name"), QStringLiteral("新人,S1张"));
        QCOMPARE(column(gds_dict, "name"), QStringLiteral("S1门店"));
    }
}

void TestShopSession::formatsFollowTheLineSettings_data()
{
    QTest::addColumn<QString>("amount"); // ShowFormat of the line's Amount
    QTest::addColumn<QString>("expect");
    // The setting becomes three sections: as it stands, with a minus sign, and a single space. The
    // space at the end is part of the expected text.
    QTest::newRow("set") << "#,##0.00"
                         << "#,##0.00;-#,##0.00; ";
    // An empty setting falls back to ######## and is expanded in the same way.
    QTest::newRow("empty") << ""
                           << "########;-########; ";
}

void TestShopSession::formatsFollowTheLineSettings()
{
    QFETCH(QString, amount);
    QFETCH(QString, expect);
    QVERIFY(run(db(), "UPDATE T_Bill_Col SET ShowFormat = ? WHERE TableFlag = '2' AND ColName = 'Amount'", {amount}));
    // The price has its own format in both data rows, so a mix-up with the amount's would show.
    QVERIFY(run(db(), "UPDATE T_Bill_Col SET ShowFormat = '0.000' WHERE TableFlag = '2' AND ColName = 'Price'"));
    QCOMPARE(db().commit(), 0);
    QString why;
    QVERIFY2(pos::ShopSession::loadColumns(QStringLiteral("1"), QStringLiteral("2"), &why), qPrintable(why));
    QCOMPARE(gs_amountformat, expect);
    QCOMPARE(gs_priceformat, QStringLiteral("0.000;-0.000; "));
}

void TestShopSession::failedReadLeavesTheCacheEmpty()
{
    QString why;
    // Fills the caches first, so that the empty salesmen below are the work of the failed refresh.
    QVERIFY2(pos::ShopSession::open(&why), qPrintable(why));
    QVERIFY(run(db(), "DROP TABLE T_SaleMan"));
    QCOMPARE(db().commit(), 0);
    QVERIFY(!pos::ShopSession::refresh(&why));
    // Case is ignored because a database may fold the unquoted table name in its message.
    QVERIFY2(why.contains(QStringLiteral("T_SaleMan"), Qt::CaseInsensitive), qPrintable(why));
    QCOMPARE(gds_ywy->rowCount(), 0);
    // The failure stays with the salesmen: the dictionary still has its row.
    QCOMPARE(column(gds_dict, "name"), QStringLiteral("S1门店"));
}

QTEST_MAIN(TestShopSession)
#include "test_shop_session.moc"
