// What the checkout's save stores beyond the payment: the customer a sale
// goes to, the head's fixed values, the sale's number and shown number in
// the shop, as a second connection sees them; shop 2 untouched.

#include "tests/pos/sale_fixture.h"

using namespace postest;
using rt::Decimal;
using rt::Value;

// Saves sales through pos::ShopDataService and reads them back over a second connection, so only
// what was committed counts. The data functions supply inputs and expected rows, and the test
// functions turn them into till lines, save them and compare the stored text. Expected codes and
// numbers rest on the fixed clock of init(), 2026-12-01 12:00:05. The shop a sale goes to follows
// gv_regid, which init() sets to 1 and numbers() switches.
class TestCheckoutSave : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row and cleanup() after it, so the sales and customers of
    // one row cannot shift the numbers or points of the next.
    void init()
    {
        QVERIFY(fx.setUp());
        // Set anew for each row because numbers() moves it to 2, and a failed check there returns
        // before its last line puts it back.
        gv_regid = 1;
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
    }
    void cleanup()
    {
        // Released in the reverse order of init(), before the fixture is torn down.
        clock.reset();
        fx.tearDown();
    }

    void customerOfTheSale_data();
    void customerOfTheSale();
    void headValues();
    void numbers_data();
    void numbers();

private:
    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
};

namespace {

// A cash sale of one shirt with points, to the customer given.
pos::SaleOutcome sell(const QString& card, const QString& name, const QString& tel,
                      std::unique_ptr<rt::DataStore>& lines)
{
    // The caller owns the store. The sale is built on a reference to it, so it has to outlive the
    // call to saveSale. The 3 is the line's points: a member with 10 ends at 13.
    lines = tillLines({{"P1", "衬衫", Decimal(1), Decimal(10), "红", "M", Decimal(3), {}}});
    pos::Sale s = sale(*lines, Decimal(10), Decimal(10));
    s.cardno = card;
    s.custname = name;
    s.tel = tel;
    return pos::ShopDataService().saveSale(s);
}

} // namespace

void TestCheckoutSave::customerOfTheSale_data()
{
    QTest::addColumn<QStringList>("sales"); // card|name|tel, one sale each, in one second
    QTest::addColumn<QString>("taken");     // a customer code already in the shop, or ""
    QTest::addColumn<QString>("stored");    // CustID|CustName|CarID of each, in order
    QTest::addColumn<QString>("member");    // C1's CardMoney|Jf and the shop's points rows afterwards
    using L = QStringList;
    // Splits into three empty fields. The sale goes to customer 0, C1 keeps its 10 points, and no
    // points row is added: one named sale ends at 2 rows and two at 3, so the shop starts with the
    // 1 expected here.
    QTest::newRow("walk-in") << L{"||"} << "" << "0|零售|0"
                             << "100|10|1";
    // The card serves as both CustID and CarID. Its points go from 10 to 10 + 3 = 13, while the
    // balance stays 100 because nothing is paid from the card.
    QTest::newRow("member") << L{"C1|会员|"} << "" << "C1|会员|C1"
                            << "100|13|2";
    // A customer named without a card earns the sale's points under the
    // code the sale stores, a row of points each.
    QTest::newRow("name and phone") << L{"|王|  13900000001 "} << "" << "13900000001|王|13900000001"
                                    << "100|10|2";
    // With neither card nor phone the code is made from the clock: 2026-12-01 12:00:05 gives
    // 20261201120005.
    QTest::newRow("name alone") << L{"|王|"} << "" << "20261201120005|王|20261201120005"
                                << "100|10|2";
    // The clock stands still, so the second sale finds ...05 in use and takes the next value,
    // ...06. Its phone is a single blank, which has to count as no phone at all.
    QTest::newRow("two names in one second") << L{"|王|", "|李| "} << ""
                                             << "20261201120005|王|20261201120005\n"
                                                "20261201120006|李|20261201120006"
                                             << "100|10|3";
    // Here the code is held by a customer row rather than by an earlier sale; it must be passed
    // over in the same way.
    QTest::newRow("the second taken by a customer")
        << L{"|王|"} << "20261201120005" << "20261201120006|王|20261201120006"
        << "100|10|2";
    // A phone that is also a card number: the sale is that customer's, who
    // earns its points; the card's balance is not touched.
    QTest::newRow("name whose phone is a card") << L{"|王|C1"} << "" << "C1|王|C1"
                                                << "100|13|2";
}

void TestCheckoutSave::customerOfTheSale()
{
    QFETCH(QStringList, sales);
    QFETCH(QString, taken);
    QFETCH(QString, stored);
    QFETCH(QString, member);
    if (!taken.isEmpty()) {
        QVERIFY(run(db(), "INSERT INTO T_Customer (IID, RegID, CustID, CustName) VALUES (900, '1', ?, '先到')",
                    {taken}));
        // Committed on its own, so the customer is in place whatever saveSale does with its
        // transaction.
        QCOMPARE(db().commit(), 0);
    }
    auto t = fx.other();
    // Taken before the first sale and compared again at the end, to show that shop 2 has not
    // changed.
    const QString theirs = shopState(*t, QStringLiteral("2"));
    QStringList billNos, ids;
    for (const QString& s : sales) {
        // split() keeps empty parts, so the three indexes below exist even for "||".
        const QStringList f = s.split(u'|');
        std::unique_ptr<rt::DataStore> lines;
        const pos::SaleOutcome o = sell(f[0], f[1], f[2], lines);
        QVERIFY2(o.ok, qPrintable(o.message));
        billNos << o.billNo;
        ids << o.custId;
    }
    QStringList seen;
    // Read bill by bill in the order of saving, so the joined text does not depend on the order in
    // which the database returns rows.
    for (const QString& b : billNos)
        seen << rows(*t, "SELECT CustID, CustName, CarID FROM T_Bill WHERE BillNO = ? AND RegID = '1'", {b});
    QCOMPARE(seen.join(u'\n'), stored);
    // The outcome, the payment row and the lines name the same customer.
    for (int i = 0; i < billNos.size(); ++i) {
        QCOMPARE(ids[i], stored.split(u'\n')[i].section(u'|', 0, 0));
        QCOMPARE(rows(*t, "SELECT CustID FROM T_BillOutPay WHERE BillNO = ? AND RegID = '1'", {billNos[i]}), ids[i]);
        // DISTINCT gives one row only if the lines agree; a line under another customer would add
        // a row and fail the comparison.
        QCOMPARE(rows(*t, "SELECT DISTINCT CustID FROM T_BillDetail WHERE BillNO = ? AND RegID = '1'", {billNos[i]}),
                 ids[i]);
    }
    QCOMPARE(rows(*t, "SELECT CardMoney, Jf FROM T_Customer WHERE CustID = 'C1' AND RegID = '1'") + u'|'
                 + rows(*t, "SELECT COUNT(*) FROM T_Cust_Jf WHERE RegID = '1'"),
             member);
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);
}

// One sale with every amount different enough to tell the columns apart: 2 x 10 + 1 x 20 = 40 for
// 3 pieces. The points are per line, not per piece: 1 + 2 = 3, which takes C1 from 10 to 13.
void TestCheckoutSave::headValues()
{
    // The text of option 6 goes in front of the shown number only: BillNO 202612010002, ShowNO
    // XS202612010002.
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = 'XS' WHERE IID = '6'"));
    QCOMPARE(db().commit(), 0);
    std::unique_ptr<rt::DataStore> lines;
    lines = tillLines({{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(1), {}},
                       {"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(2), {}}});
    // Rows count from 1, so this is the shirt: (12 - 10) x 2 pieces = 4, expected as ZkMoney.
    lines->setItem(1, "storeprice", Decimal(12)); // 4 off the list price
    pos::Sale s = sale(*lines, Decimal(40), Decimal(50));
    s.cardno = QStringLiteral("C1");
    s.custname = QStringLiteral("会员");
    // The head keeps the blanks of the phone as typed, although a customer code made from a phone
    // is trimmed.
    s.tel = QStringLiteral(" 1 ");
    // The quotes here and in the remark must come back unchanged, which needs the texts to reach
    // the database as values.
    s.address = QStringLiteral("O'Hara");
    s.rem = QStringLiteral("it's \"it\"");
    s.pay.zje = Decimal(40);
    // 40 - 0.5 leaves 39.5 to pay, split into 5 from the card and 34.5 in cash. The card's balance
    // of 100 therefore ends at 95, the HykYe expected below.
    s.pay.ml = dec("0.5");
    s.pay.yfje = dec("39.5");
    s.pay.hyk = Decimal(5);
    s.pay.payxj = dec("34.5");
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.message));
    auto t = fx.other();
    QCOMPARE(rows(*t,
                  "SELECT BillNO, ShowNO, NYear, NMonth, Jd, NDate, SendDate, BillDate, CustID, CustName, Address, "
                  "SalesmanID, SalesmanName, CarID, Tel, BillNum, BillMoney, Zk, ZkMoney, YfMoney, YsMoney, "
                  "PayMoney, QkMoney, PreArrears, SumArrears, BillStatus, Rem, IsPrint, IsSk, RcdMan, IsCheck, Ck, "
                  "Jf, JfHj, HykYe, IsPos FROM T_Bill WHERE BillNO = ? AND RegID = '1'",
                  {o.billNo}),
             QStringLiteral("202612010002|XS202612010002|2026|12|4|2026-12-01 00:00:00|2026-12-01 00:00:00|"
                            "2026-12-01 12:00:05|C1|会员|O'Hara|张|张|C1| 1 |3|40|0|4|39.5|0|39.5|0|0|0|未发货|"
                            "it's \"it\"|未打印|未收款|收银员|未审核|门店|3|13|95|1"));
    // COALESCE turns a NULL into "-", so the six bars between seven empty texts prove these
    // columns hold empty strings, not NULL.
    QCOMPARE(rows(*t,
                  "SELECT COALESCE(PayType, '-'), COALESCE(PayTypeName, '-'), COALESCE(LinkMan, '-'), "
                  "COALESCE(OrderNO, '-'), COALESCE(Rem1, '-'), COALESCE(Rem8, '-'), COALESCE(Rem15, '-') "
                  "FROM T_Bill WHERE BillNO = ? AND RegID = '1'",
                  {o.billNo}),
             QStringLiteral("||||||"));
    QCOMPARE(rows(*t, "SELECT Zje, Ml, Yfje, Xj, Hyk FROM T_BillOutPay WHERE BillNO = ? AND RegID = '1'", {o.billNo}),
             QStringLiteral("40|0.5|39.5|34.5|5"));
}

// The next number is the highest one of the same shop and period plus 1, padded with zeros to the
// length. Each row gives both shops a different history, so a count shared between them would
// show.
void TestCheckoutSave::numbers_data()
{
    QTest::addColumn<QString>("pattern"); // option 9
    QTest::addColumn<QString>("length");  // option 8
    QTest::addColumn<QString>("mine");    // shop 1's stored number and its date, or ""
    QTest::addColumn<QString>("theirs");  // shop 2's
    QTest::addColumn<QString>("expect");  // the new sale's number in shop 1, then in shop 2
    const QString day = QStringLiteral("[年][月][日][流水号]");
    const QString month = QStringLiteral("[年][月][流水号]");
    const QString year = QStringLiteral("[年][流水号]");
    QTest::newRow("day, 4, none today") << day << "4" << "" << "202612010009 2026-12-01"
                                        << "202612010001|202612010010";
    QTest::newRow("day, 4, 0041") << day << "4" << "202612010041 2026-12-01" << ""
                                  << "202612010042|202612010001";
    // 0077 belongs to 20261130, so the new day starts at 0001.
    QTest::newRow("day, 4, yesterday's") << day << "4" << "202611300077 2026-11-30" << "202612010003 2026-12-01"
                                         << "202612010001|202612010004";
    // The length is a minimum: 9999 + 1 gives 10000 after 20261201, one digit longer, instead of
    // wrapping round.
    QTest::newRow("day, 4, 9999 widens") << day << "4" << "202612019999 2026-12-01" << "202612010041 2026-12-01"
                                         << "2026120110000|202612010042";
    // Without a length there is no padding: 3 is followed by 4, and an empty shop starts at 1.
    QTest::newRow("day, empty length") << day << "" << "202612013 2026-12-01" << ""
                                       << "202612014|202612011";
    QTest::newRow("month, 3, 041") << month << "3" << "202612041 2026-12-01" << "202612999 2026-12-01"
                                   << "202612042|2026121000";
    QTest::newRow("month, 4, last month's") << month << "4" << "2026110099 2026-11-02" << ""
                                            << "2026120001|2026120001";
    // A number from February still counts in December, as the period is the whole year: 00041
    // gives 00042.
    QTest::newRow("year, 5, none") << year << "5" << "" << "202600041 2026-02-01"
                                   << "202600001|202600042";
    QTest::newRow("year, 4, 9999") << year << "4" << "20269999 2026-03-01" << ""
                                   << "202610000|20260001";
    // No date part means no period, so a number from 2025 is continued: 009999 gives 010000.
    QTest::newRow("plain, 6, 000041") << "" << "6" << "000041 2026-01-01" << "009999 2025-01-01"
                                      << "000042|010000";
    // A pattern outside the three above, here one without the serial part, numbers as the empty
    // pattern does.
    QTest::newRow("other text is plain") << "[年]" << "4" << "0041 2025-01-01" << ""
                                         << "0042|0001";
}

void TestCheckoutSave::numbers()
{
    QFETCH(QString, pattern);
    QFETCH(QString, length);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(QString, expect);
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '9'", {pattern}));
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '8'", {length}));
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = 'NO.' WHERE IID = '6'"));
    // The fixture's sales are of another form than these patterns make.
    QVERIFY(run(db(), "UPDATE T_Bill SET BillNO = 'X' || RegID"));
    // Raised before each use, so the two shops' rows get different keys.
    int key = 500;
    for (const auto& [reg, stored] : {std::pair{QStringLiteral("1"), mine}, std::pair{QStringLiteral("2"), theirs}}) {
        if (stored.isEmpty())
            continue;
        const QStringList f = stored.split(u' ');
        const QDate d = QDate::fromString(f[1], Qt::ISODate);
        // NDate, NYear and NMonth all come from the one date, so the row lies in the same period
        // by whichever of them it is looked up.
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, NDate, NYear, NMonth, IsPos) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                    {++key, reg, f[0], f[0], QDateTime(d, QTime(0, 0)), d.year(), d.month()}));
    }
    QCOMPARE(db().commit(), 0);
    const QStringList want = expect.split(u'|');
    // Shop 1 sells first and must not move shop 2's count: in "day, 4, 0041" shop 1 gets 0042 and
    // shop 2 still gets 0001.
    for (int shop : {1, 2}) {
        gv_regid = shop;
        std::unique_ptr<rt::DataStore> lines;
        const pos::SaleOutcome o = sell({}, {}, {}, lines);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.billNo, want[shop - 1]);
        QCOMPARE(o.showNo, QStringLiteral("NO.") + o.billNo);
        // Opened after the save, so it reads the shown number as committed.
        auto t = fx.other();
        QCOMPARE(rows(*t, "SELECT ShowNO FROM T_Bill WHERE BillNO = ? AND RegID = ?", {o.billNo, QString::number(shop)}),
                 o.showNo);
    }
    gv_regid = 1;
}

QTEST_MAIN(TestCheckoutSave)
#include "test_checkout_save.moc"
