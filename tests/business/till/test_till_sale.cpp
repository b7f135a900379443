// Storing a till sale: the payment check, and scenarios with the database
// before and after.

#include "business/stock/kept_balances.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"

#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "tests/business/till/till_fixture.h"

#include <QtTest>
#include <memory>

using bizcore::TillLine;
using rt::Decimal;
using rt::Value;
using tilltest::rows;
namespace till = bizcore::till;

namespace {

// The result of parse is dereferenced unchecked, so the text must be a valid number.
Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

// One sale line as text, so that quantities and prices stay exact decimals. The last three members
// are optional: ph is the batch, backIid the key of the sold T_BillDetail row that a return refers
// to, jfbl the points given per unit of money.
struct LineSpec {
    QString pid, name, amount, price;
    QString ph = {};
    qint64 backIid = 0;
    QString jfbl = {};
};

// Chosen so that stored values can be told apart: May is in quarter 2 while the working month is
// April, and the time of day shows which columns keep it.
const QDateTime kNow(QDate(2026, 5, 6), QTime(10, 11, 12));

} // namespace

// A test builds its grid with lines(), takes the amount from total(), fills the payment with
// cash() and sends both through save(); then it reads the tables back as rows joined by '|'.
// init() gives each test the same start: P1 with 10 in stock, P2 with 5 in batch B1, and member
// M001 with 100 on the card and 50 points. Expected keys and numbers such as 202605060001 rest on
// this fresh start.
class TestTillSale : public QObject {
    Q_OBJECT
    tilltest::Fixture fx;

    // Fills a grid of the till's own kind, dw_pos_det, cell by cell. The list price equals the
    // price, so no line carries a discount, and the cost is 1 throughout.
    std::unique_ptr<rt::DataStore> lines(const QList<LineSpec>& specs)
    {
        auto g = std::make_unique<rt::DataStore>();
        g->setDataObject(QStringLiteral("dw_pos_det"));
        for (const LineSpec& s : specs) {
            const int r = g->insertRow(0);
            g->setItem(r, "productid", s.pid);
            g->setItem(r, "productname", s.name);
            g->setItem(r, "amount", *Decimal::parse(s.amount));
            g->setItem(r, "price", *Decimal::parse(s.price));
            g->setItem(r, "storeprice", *Decimal::parse(s.price));
            g->setItem(r, "inprice", d("1"));
            // Optional cells are left untouched when not given: a line that is no return has no
            // backiid at all, which is different from one naming a key.
            if (!s.ph.isEmpty())
                g->setItem(r, "ph", s.ph);
            if (s.backIid)
                g->setItem(r, "backiid", s.backIid);
            // Points need both cells, the mode and the rate; a line without a rate earns none.
            if (!s.jfbl.isEmpty()) {
                g->setItem(r, "jffs", 1);
                g->setItem(r, "jfbl", *Decimal::parse(s.jfbl));
            }
            // Called last, when quantity and price of the row are in place for it to work from.
            TillLine::applyRow(*g, r);
        }
        return g;
    }

    // The sum over the whole grid, read at row 1: lines of 2 × 3.5 and 1 × 6 give 13.
    static Decimal total(rt::DataStore& g) { return g.getItem(1, "s_zhje").toDecimal(); }

    // A payment in cash without tax; the other ways stay empty. The change given here is only the
    // text a field starts with: the check works out its own, so 20 on 13 comes back as 7.
    static till::PaymentFields cash(const QString& zje, const QString& xj)
    {
        till::PaymentFields f;
        f.zje = zje;
        f.tax = QStringLiteral("0.00");
        f.taxRate = QStringLiteral("0");
        f.zl = QStringLiteral("0.00");
        f.xj = xj;
        return f;
    }

    // Takes the two steps in the till's order: the payment is checked first, and a refusal returns
    // before anything is stored, with its message in the same result a failed save would use. kye
    // is the card balance the till shows; at the default 0 a payment by card is refused.
    till::SaveResult save(const till::Sale& s, rt::DataStore& g, const till::PaymentFields& f,
                          const Decimal& kye = Decimal(0))
    {
        const till::Payment p = till::checkPayment(f, kye, g.rowCount(), kNow.date());
        if (!p.ok)
            return {false, p.message};
        return till::saveSale(s, g, p, kNow);
    }

    // No card number is set, which makes the sale one to customer 0, 零售. The stock is taken from
    // 总仓, where init() put it.
    static till::Sale walkIn(const Decimal& zje)
    {
        till::Sale s;
        s.ck = QStringLiteral("总仓");
        s.yyy = QStringLiteral("张三");
        s.zje = zje;
        return s;
    }

    // The card must be the one init() inserts, since the save reads balance, points and address
    // from that row.
    static till::Sale member(const Decimal& zje)
    {
        till::Sale s = walkIn(zje);
        s.cardno = QStringLiteral("M001");
        s.custname = QStringLiteral("李会员");
        return s;
    }

    // The table name is joined into the statement, so it has to be a plain name written in the
    // test.
    static int count(const QString& table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
    }

    // What a second client sees.
    QStringList seen(const QString& sql)
    {
        // A connection of its own sees only what was committed, so a test can tell a sale rolled
        // back from one left open in the till's transaction.
        rt::Transaction other;
        // The text returned here equals no expected result, so a failed connection fails the
        // comparison instead of passing as an empty table.
        if (other.connect(tarvo::test::databaseParm(fx.dbPath())) != 0)
            return {QStringLiteral("no connection")};
        return rows(other, sql);
    }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        gs_username = QStringLiteral("管理员");
        gv_year = 2026;
        // Differs from the month of the sale on purpose: the bill must carry month 5 and its
        // payment record month 4.
        gv_month = 4; // the login's working month, not the sale's
        rt::setFixedClock(kNow);
        // Stock from one purchase: P1 10 without batch, P2 5 in batch B1.
        QVERIFY(rt::sqlca().executeScript(QStringLiteral(
                    "INSERT INTO T_BillIn (IID, BillNO, NDate, SuppID, Ck) VALUES (1, 'JH1', '2026-05-01 00:00:00', "
                    "'G1', '总仓');"
                    "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Amount, Price, InPrice, "
                    "Ph, Ck) VALUES (1, 'JH1', '2026-05-01 00:00:00', 'P1', '可乐', 10, 1, 1, '', '总仓'),"
                    "(2, 'JH1', '2026-05-01 00:00:00', 'P2', '薯片', 5, 1, 1, 'B1', '总仓');"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Address, Tel, Ye, Jf) VALUES (1, 'M001', "
                    "'李会员', '示范路1号', '13900000000', 100, 50)"))
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // The stock rows are computed from the purchase and not inserted by hand, so they agree
        // with the notes from which later changes start.
        QVERIFY(rt::ClassRegistry::global().call("f_recalc_all").toBool());
        // Stops a test at once when the starting stock is wrong, before its own figures could
        // mislead.
        QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY PID"),
                 (QStringList{"总仓|P1||10", "总仓|P2|B1|5"}));
    }
    void cleanup()
    {
        // An empty time releases the fixed clock, so that it does not last beyond the test.
        rt::setFixedClock({});
        fx.tearDown();
    }

    // Each case gives the fields as typed, the card balance, and either the expected message or
    // the expected amounts. An empty message means that the payment is accepted.
    void paymentCheck_data()
    {
        QTest::addColumn<QStringList>("fields"); // zje tax rate xj yhk yhq wx zfb hyk qt way
        QTest::addColumn<QString>("kye");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("values"); // zlText, zl, xj, pay, cashTendered
        using L = QStringList;
        const QString ok;
        QTest::newRow("short") << L{"100", "0", "0", "80", "", "", "", "", "", "", ""} << "0"
                               << "支付金额小于应付金额，不能结账！" << L{};
        QTest::newRow("exact") << L{"100", "0", "0", "100", "", "", "", "", "", "", ""} << "0" << ok
                               << L{"0.00", "0", "100", "100", "100"};
        // 150 on 100: the change is 50, the cash kept is 100, and the 150 handed over is
        // remembered separately.
        QTest::newRow("change") << L{"100", "0", "0", "150", "", "", "", "", "", "", ""} << "0" << ok
                                << L{"50.00", "50", "100", "100", "150"};
        // Tax comes on top of the amount: 100 + 17 = 117 is due.
        QTest::newRow("tax") << L{"100", "17.00", "17", "117", "", "", "", "", "", "", ""} << "0" << ok
                             << L{"0.00", "0", "117", "117", "117"};
        // 60 + 40 covers the amount, but the card holds 30; the next case shows that a balance of
        // exactly 40 is enough.
        QTest::newRow("card over balance") << L{"100", "0", "0", "60", "", "", "", "", "40", "", ""} << "30"
                                           << "会员卡余额不足！" << L{};
        QTest::newRow("card at balance") << L{"100", "0", "0", "60", "", "", "", "", "40", "", ""} << "40" << ok
                                         << L{"0.00", "0", "60", "100", "100"};
        // Both conditions fail here, 50 + 40 is short of 100 and the card holds 0; the shortage is
        // the one reported.
        QTest::newRow("short before card") << L{"100", "0", "0", "50", "", "", "", "", "40", "", ""} << "0"
                                           << "支付金额小于应付金额，不能结账！" << L{};
        QTest::newRow("other without way") << L{"100", "0", "0", "90", "", "", "", "", "", "10", ""} << "0"
                                           << "请选择其他付款方式后再保存！" << L{};
        // Credit counts towards the amount due, so 90 in cash and 10 owed pass the check.
        QTest::newRow("credit") << L{"100", "0", "0", "90", "", "", "", "", "", "10", "欠款"} << "0" << ok
                                << L{"0.00", "0", "90", "100", "100"};
        // A chosen way with an amount of 0 does no harm; the reverse, an amount without a way, is
        // refused above.
        QTest::newRow("way with nothing") << L{"100", "0", "0", "100", "", "", "", "", "", "0", "分期付款"} << "0" << ok
                                          << L{"0.00", "0", "100", "100", "100"};
        // Change can come out of cash only. The 20 too much were paid by bank card, so the payment
        // is refused.
        QTest::newRow("change from a card is no change")
            << L{"100", "0", "0", "0", "120", "", "", "", "", "", ""} << "0"
            << "非现金支付金额不能大于应付金额！" << L{};
        // 50 in cash and 60 by card make 110 for 100. The 10 of change come out of the cash,
        // leaving 40, while the amount handed over counts both ways of paying.
        QTest::newRow("cash change beside a card") << L{"100", "0", "0", "50", "60", "", "", "", "", "", ""} << "0"
                                                   << ok << L{"10.00", "10", "40", "100", "110"};
        // The 90 would match 100 - 10, so it is the rate itself that is refused.
        QTest::newRow("negative rate") << L{"100", "-10.00", "-10", "90", "", "", "", "", "", "", ""} << "0"
                                       << "税率不能小于0！" << L{};
        // A return has a negative amount, paid back by an equally negative one; there is no
        // change.
        QTest::newRow("refund of a return") << L{"-9.9", "0", "0", "-9.9", "", "", "", "", "", "", ""} << "0" << ok
                                            << L{"0.00", "0", "-9.9", "-9.9", "-9.9"};
        // Text that is no number does not count as money, so the payment falls short.
        QTest::newRow("no number") << L{"100", "0", "0", "abc", "", "", "", "", "", "", ""} << "0"
                                   << "支付金额小于应付金额，不能结账！" << L{};
    }
    void paymentCheck()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, kye);
        QFETCH(QString, message);
        QFETCH(QStringList, values);
        // The positions follow the order noted at the "fields" column; a new field has to be added
        // in both places.
        till::PaymentFields f;
        f.zje = fields[0];
        f.tax = fields[1];
        f.taxRate = fields[2];
        f.zl = QStringLiteral("0.00");
        f.xj = fields[3];
        f.yhk = fields[4];
        f.yhq = fields[5];
        f.wx = fields[6];
        f.zfb = fields[7];
        f.hyk = fields[8];
        f.qt = fields[9];
        f.qtWay = fields[10];
        const till::Payment p = till::checkPayment(f, *Decimal::parse(kye), 1, QDate(2026, 5, 6));
        QCOMPARE(p.message, message);
        // A refusal must carry a message here; the silent one is tested in quarters().
        QCOMPARE(p.ok, message.isEmpty());
        // The amounts are normalized, so 0.00 compares as "0"; zlText is compared as it stands,
        // because its two decimals are what the till shows.
        if (p.ok)
            QCOMPARE((QStringList{p.zlText, p.zl.normalized().toString(), p.xj.normalized().toString(),
                                  p.pay.normalized().toString(), p.cashTendered.normalized().toString()}),
                     values);
    }

    void quarters()
    {
        const till::PaymentFields f = cash("1", "1");
        // The first and last days of quarters are the edges. The quarter follows the day passed
        // in, not the fixed clock, which stays in May.
        for (const auto& [day, q] : QList<std::pair<QDate, int>>{
                 {QDate(2026, 1, 1), 1}, {QDate(2026, 3, 31), 1}, {QDate(2026, 4, 1), 2}, {QDate(2026, 12, 31), 4}})
            QCOMPARE(till::checkPayment(f, Decimal(0), 1, day).jd, q);
        // A payment without sale lines is refused without a message: nothing has been sold yet,
        // and silent tells the caller not to show one.
        const till::Payment none = till::checkPayment(f, Decimal(0), 0, QDate(2026, 1, 1));
        QVERIFY(!none.ok && none.silent && none.message.isEmpty());
    }

    void walkInCash()
    {
        // 2 × 3.5 + 1 × 6 = 13, paid with 20, so 7 is given back. The second line names batch B1,
        // as its stock is kept under that batch.
        auto g = lines({{"P1", "可乐", "2", "3.5"}, {"P2", "薯片", "1", "6", "B1"}});
        const auto r = save(walkIn(total(*g)), *g, cash("13.00", "20"));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.billNo, QStringLiteral("202605060001")); // the seed numbers by day, 4 digits
        // NDate keeps the day alone and BillDate the time as well. The paid amount is 13, the
        // bill's due, with the 20 handed over and the 7 of change in columns of their own; Sales
        // equals 13 because the customer has no earlier notes.
        QCOMPARE(
            rows("SELECT IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, SalesmanID, "
                 "BillNum, BillMoney, YsMoney, ZkMoney, YfMoney, PayMoney, CashTendered, Change, QkMoney, Sales, "
                 "Ck, RcdMan, BillStatus, IsCheck, IsSk, IsPos FROM T_Bill"),
            QStringList{
                "1|202605060001|202605060001|2026|5|2|2026-05-06 00:00:00|2026-05-06 10:11:12|0|零售|张三|3|13|0|0|13|13|20|7|0|"
                "13|总仓|管理员|已发货|未审核|已收款|1"});
        // Lines are numbered in grid order, and ~ stands where a line refers to no sold line.
        QCOMPARE(rows("SELECT IID, BillNO, CustID, ProductID, Amount, BillMoney, Ph, Ck, SortID, BackIID FROM "
                      "T_BillDetail ORDER BY IID"),
                 (QStringList{"1|202605060001|0|P1|2|7||总仓|1|~", "2|202605060001|0|P2|1|6|B1|总仓|2|~"}));
        // NMonth is 4 here, the working month, against 5 in T_Bill, while Jd is the quarter of the
        // sale's day in both. Xj is the cash kept after change: 20 - 7 = 13.
        QCOMPARE(rows("SELECT IID, BillNO, NYear, NMonth, Jd, CustID, PayMoney, Xj, Zl, Yhk, Hyk, Qtzffs, Qtzfje, "
                      "PayBillNO FROM T_BillOutPay"),
                 QStringList{"1|202605060001|2026|4|2|0|13|13|7|0|0||0|202605060001"});
        // 10 - 2 = 8 and 5 - 1 = 4, each taken from its own batch.
        QCOMPARE(rows("SELECT PID, Ph, Amount FROM T_Store ORDER BY PID"), (QStringList{"P1||8", "P2|B1|4"}));
        // Each stored row is queued for upload once, under its own key: one bill, two lines, one
        // payment.
        QCOMPARE(rows("SELECT TableName, UploadType, DataID FROM T_UploadData WHERE TableName IN ('t_bill', "
                      "'t_billdetail', 't_billoutpay') ORDER BY TableName, DataID"),
                 (QStringList{"t_bill|insert|1", "t_billdetail|insert|1", "t_billdetail|insert|2",
                              "t_billoutpay|insert|1"}));
        // The save writes the line numbers back into the grid that was passed in.
        QCOMPARE(g->getItem(2, "sortid").toLong(), 2);
    }

    // A sale's Sales adds every earlier note of its code, a cancelled and an
    // undated one too, from the money kept by month: a note changed in a
    // month already kept counts as changed at the next sale.
    void salesAddEveryEarlierNote()
    {
        // H1 is cancelled, H2 has no date, H3 lies in April and H4 in May. H5 belongs to M001, and
        // its 1000 would show at once if customers were mixed.
        QVERIFY(rt::sqlca().executeScript(QStringLiteral(
                    "INSERT INTO T_Bill (IID, BillNO, NDate, CustID, BillMoney, IsCancel) VALUES "
                    "(91, 'H1', '2026-03-10 09:00:00', '0', 100, 1), (92, 'H2', NULL, '0', 5, 0), "
                    "(93, 'H3', '2026-04-20 09:00:00', '0', 40, 0), (94, 'H4', '2026-05-02 09:00:00', '0', 7, 0), "
                    "(95, 'H5', '2026-04-21 09:00:00', 'M001', 1000, 0)"))
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // Returns the Sales of the newest note or, when the save is refused, its message, so that
        // a failing comparison shows the reason.
        auto sell = [&] {
            auto g = lines({{"P1", "可乐", "1", "13"}});
            const auto r = save(walkIn(total(*g)), *g, cash("13.00", "13"));
            return r.ok ? rows("SELECT Sales FROM T_Bill WHERE IID = (SELECT MAX(IID) FROM T_Bill)").value(0)
                        : r.message;
        };
        // 100 + 5 + 40 + 7 from the earlier notes and 13 from this one.
        QCOMPARE(sell(), QStringLiteral("165"));
        // Each row holds the money before its date: 105 before April is H1 and the undated H2, and
        // 145 before May adds H3. The 7 of May is not kept yet and is added from the notes.
        QCOMPARE(rows("SELECT KeptDate, SellMoney FROM T_PartnerKept WHERE Side = 'B' AND Code = '0' ORDER BY "
                      "KeptDate"),
                 (QStringList{"2026-04-01 00:00:00|105", "2026-05-01 00:00:00|145"}));
        QCOMPARE(sell(), QStringLiteral("178"));
        // A note of April changed as a save changes one: its partner rebuilt from its date.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Bill SET BillMoney = 60 WHERE IID = 93")), 0);
        // Without the rebuild the kept 145 would still contain the old 40. It starts from the
        // note's own date, as the kept months after it are the ones that changed.
        QVERIFY(bizcore::detail::rebuildCustomer(Value(QStringLiteral("0")), QDateTime(QDate(2026, 4, 20), QTime(9, 0))));
        QCOMPARE(rt::sqlca().commit(), 0);
        // 178 + 20 for the changed note + 13 for this sale; the sum over the notes themselves must
        // agree.
        QCOMPARE(sell(), QStringLiteral("211"));
        QCOMPARE(rows("SELECT SUM(BillMoney) FROM T_Bill WHERE CustID = '0'"), QStringList{"211"});
    }

    void memberPartlyByCard()
    {
        QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = 'LS' WHERE IID = '6'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // 4 × 5 = 20 at a rate of 0.1 gives 2 points. The sale is paid with 5 in cash and 15 from
        // the card.
        auto g = lines({{"P1", "可乐", "4", "5", {}, 0, "0.1"}});
        till::PaymentFields f = cash("20.00", "5");
        f.hyk = QStringLiteral("15");
        const auto r = save(member(total(*g)), *g, f, Decimal(100));
        QVERIFY2(r.ok, qPrintable(r.message));
        // The prefix set in option 6 appears in the shown number.
        QCOMPARE(r.showNo, QStringLiteral("LS202605060001"));
        QCOMPARE(rows("SELECT CustID, CustName, ShowNO, PayMoney, IsSk FROM T_Bill"),
                 QStringList{"M001|李会员|LS202605060001|20|已收款"});
        // Card lowered, points raised with their journal row; the stored
        // address reaches the payment record.
        QCOMPARE(rows("SELECT Ye, Jf, AccMoney, SellNum FROM T_Customer"), QStringList{"85|52|0|1"});
        // The journal holds the 2 points gained, not the new balance of 52.
        QCOMPARE(rows("SELECT CustID, CustName, Jf, Rem, RcdName FROM T_Cust_Jf"),
                 QStringList{"M001|李会员|2|消费|管理员"});
        QCOMPARE(rows("SELECT Address, Tel, Xj, Hyk FROM T_BillOutPay"), QStringList{"示范路1号|13900000000|5|15"});
    }

    void cardBalanceReadInTheSave()
    {
        // The till showed 100, another till spent it meanwhile.
        QCOMPARE(rt::sqlca().execute("UPDATE T_Customer SET Ye = 10"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        auto g = lines({{"P1", "可乐", "4", "5"}});
        till::PaymentFields f = cash("20.00", "5");
        f.hyk = QStringLiteral("15");
        // The balance passed in is the outdated 100, so the payment check lets the 15 through. The
        // refusal has to come from the save, which reads the 10 now on the card.
        const auto r = save(member(total(*g)), *g, f, Decimal(100));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("会员卡余额不足！"));
        // Read over a second connection: no bill was committed, and the card still has what the
        // other till left on it.
        QCOMPARE(seen("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(seen("SELECT Ye, Jf FROM T_Customer"), QStringList{"10|50"});
    }

    // 20 is due, 5 is paid and 15 is owed. The stored PayMoney leaves the credit out, although the
    // payment check counts it as covering the amount.
    void credit()
    {
        auto g = lines({{"P1", "可乐", "4", "5"}});
        till::PaymentFields f = cash("20.00", "5");
        f.qt = QStringLiteral("15");
        f.qtWay = QStringLiteral("欠款");
        const auto r = save(member(total(*g)), *g, f, Decimal(100));
        QVERIFY2(r.ok, qPrintable(r.message));
        // A bill with money owing is marked 未收款, where a fully paid one gets 已收款.
        QCOMPARE(rows("SELECT PayMoney, QkMoney, IsSk FROM T_Bill"), QStringList{"5|15|未收款"});
        QCOMPARE(rows("SELECT PayMoney, Xj, Qtzffs, Qtzfje FROM T_BillOutPay"), QStringList{"5|5|欠款|15"});
        // The account owes the credit alone; the card is untouched.
        QCOMPARE(rows("SELECT AccMoney, Ye FROM T_Customer"), QStringList{"15|100"});
    }

    void returns()
    {
        // The first sale into an empty table gets line key 1, which the returns below refer to.
        auto sold = lines({{"P1", "可乐", "3", "5"}});
        QVERIFY(save(walkIn(total(*sold)), *sold, cash("15.00", "15")).ok);
        QCOMPARE(rows("SELECT PID, Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"P1|7"});

        // A return has a negative quantity and the key of the sold line; 2 × 5 = 10 is paid back
        // as -10.
        auto back = lines({{"P1", "可乐", "-2", "5", {}, 1}});
        const auto r = save(walkIn(total(*back)), *back, cash("-10.00", "-10"));
        QVERIFY2(r.ok, qPrintable(r.message));
        // The sold line keeps its quantity of 3 and notes the 2 returned in BackAmount, from which
        // the next return works out what remains.
        QCOMPARE(rows("SELECT IID, Amount, BackAmount, BackIID FROM T_BillDetail ORDER BY IID"),
                 (QStringList{"1|3|2|~", "2|-2|0|1"}));
        QCOMPARE(rows("SELECT PID, Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"P1|9"});

        // One more than remains, and two lines of one sale that together do.
        auto over = lines({{"P1", "可乐", "-2", "5", {}, 1}});
        QCOMPARE(save(walkIn(total(*over)), *over, cash("-10.00", "-10")).message,
                 QStringLiteral("退货数量不能大于销售数量！"));
        // Of 3 sold, 1 remains. Either line alone would fit, so the quantities have to be added up
        // by sold line before the comparison.
        auto twice = lines({{"P1", "可乐", "-1", "5", {}, 1}, {"P1", "可乐", "-1", "5", {}, 1}});
        QCOMPARE(save(walkIn(total(*twice)), *twice, cash("-10.00", "-10")).message,
                 QStringLiteral("退货数量不能大于销售数量！"));
        // A voided or vanished sold line is refused.
        QCOMPARE(rt::sqlca().execute("UPDATE T_BillDetail SET IsCancel = 1 WHERE IID = 1"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // Key 1 is the line just voided, and no line has key 99; both give the same message, which
        // names the product.
        for (qint64 key : {1, 99}) {
            auto gone = lines({{"P1", "可乐", "-1", "5", {}, key}});
            QCOMPARE(save(walkIn(total(*gone)), *gone, cash("-5.00", "-5")).message,
                     QStringLiteral("【可乐】原销售记录已作废或不存在，不能退货！"));
        }
        // The first sale and the first return are the only bills, and the refused returns have not
        // raised BackAmount.
        QCOMPARE(count("T_Bill"), 2);
        QCOMPARE(rows("SELECT BackAmount FROM T_BillDetail WHERE IID = 1"), QStringList{"2"});
    }

    // The sign of a quantity must fit the line: positive without a sold line, negative with one.
    // The amounts are plain figures that pass the payment check, so the refusals come from the
    // save.
    void quantityBounds()
    {
        for (const char* q : {"0", "-1"}) {
            auto g = lines({{"P1", "可乐", QString::fromLatin1(q), "5"}});
            QCOMPARE(save(walkIn(Decimal(1)), *g, cash("1", "1")).message,
                     QStringLiteral("【可乐】销售数量必须大于0！"));
        }
        auto g = lines({{"P1", "可乐", "1", "5", {}, 1}});
        QCOMPARE(save(walkIn(Decimal(5)), *g, cash("5", "5")).message, QStringLiteral("【可乐】退货数量必须大于0！"));
        QCOMPARE(count("T_Bill"), 0);
    }

    void failureLeavesNothing_data()
    {
        // The clause serves twice: it completes the trigger, and its fourth word is read as the
        // table name when the trigger is dropped on a server. A new case has to keep the form
        // "BEFORE … ON table".
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("message");
        // Fails when two lines are already written, so there is something to take back.
        QTest::newRow("line 3") << "BEFORE INSERT ON T_BillDetail WHEN NEW.SortID = 3"
                                << "数据保存没有成功5！";
        QTest::newRow("payment row") << "BEFORE INSERT ON T_BillOutPay"
                                     << "数据保存没有成功3！";
        // P2 is the last line, so the refusal comes when the stock of P1 may already have been
        // lowered.
        QTest::newRow("stock row") << "BEFORE UPDATE ON T_Store WHEN NEW.PID = 'P2'"
                                   << "数据保存没有成功5！";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, when);
        QFETCH(QString, message);
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", when, "refused here"));
        // Committed on its own, so that the trigger outlasts the rollback of the failed sale.
        QCOMPARE(rt::sqlca().commit(), 0);
        // Takes counts, stock and card balance in one row over a second connection, to be compared
        // with the same query after the failure.
        const QStringList before = seen("SELECT (SELECT COUNT(*) FROM T_Bill), (SELECT COUNT(*) FROM T_BillDetail), "
                                        "(SELECT COUNT(*) FROM T_BillOutPay), (SELECT COUNT(*) FROM T_UploadData), "
                                        "(SELECT SUM(Amount) FROM T_Store), (SELECT Ye FROM T_Customer)");
        // 5 + 5 + 5 = 15, paid with 5 in cash and 10 from the card, so that bill, lines, payment,
        // stock and balance all take part.
        auto g = lines({{"P1", "可乐", "1", "5"}, {"P1", "可乐", "1", "5"}, {"P2", "薯片", "1", "5", "B1"}});
        till::PaymentFields f = cash("15.00", "5");
        f.hyk = QStringLiteral("10");
        const auto r = save(member(total(*g)), *g, f, Decimal(100));
        QVERIFY(!r.ok);
        // The message names the step that failed and also passes on the database's own reason.
        QVERIFY2(r.message.startsWith(message) && r.message.contains("refused here"), qPrintable(r.message));
        QCOMPARE(seen("SELECT (SELECT COUNT(*) FROM T_Bill), (SELECT COUNT(*) FROM T_BillDetail), "
                      "(SELECT COUNT(*) FROM T_BillOutPay), (SELECT COUNT(*) FROM T_UploadData), "
                      "(SELECT SUM(Amount) FROM T_Store), (SELECT Ye FROM T_Customer)"),
                 before);

        // Mended, the retry stores the sale once.
        QVERIFY(rt::sqlca().executeScript(tarvo::test::onServer()
                                              ? QStringLiteral("DROP TRIGGER t_fail ON ") + when.section(' ', 3, 3)
                                              : QStringLiteral("DROP TRIGGER t_fail"))
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // The same grid and payment are used again, so the failed attempt must have left the grid
        // fit for saving.
        const auto again = save(member(total(*g)), *g, f, Decimal(100));
        QVERIFY2(again.ok, qPrintable(again.message));
        // The number is still 0001: the failed sale used none up.
        QCOMPARE(seen("SELECT COUNT(*), MIN(BillNO) FROM T_Bill"), QStringList{"1|202605060001"});
        QCOMPARE(seen("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"3"});
        // 100 - 10: the card was charged once, over two attempts.
        QCOMPARE(seen("SELECT Ye FROM T_Customer"), QStringList{"90"});
    }

    void shortStockOverTwoLines()
    {
        // 否 in option 47 turns the stock test on.
        QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // 3 + 3 of batch B1 against 5 on hand: each line fits, both do not.
        auto g = lines({{"P2", "薯片", "3", "2", "B1"}, {"P1", "可乐", "1", "2"}, {"P2", "薯片", "3", "2", "B1"}});
        // The message gives the 5 on hand, not what is left after the first line.
        const auto r = save(walkIn(total(*g)), *g, cash("14.00", "14"));
        QCOMPARE(r.message, QStringLiteral("【薯片】当前库存为5，不足本单销售数量！"));
        QCOMPARE(count("T_Bill"), 0);
        // Another batch of the product holds nothing; the sold-out batch passes at its stock.
        auto other = lines({{"P2", "薯片", "1", "2", "B2"}});
        QCOMPARE(save(walkIn(total(*other)), *other, cash("2.00", "2")).message,
                 QStringLiteral("【薯片】当前库存为0，不足本单销售数量！"));
        // Selling exactly what is there is allowed: 5 of 5.
        auto exact = lines({{"P2", "薯片", "5", "2", "B1"}});
        QVERIFY(save(walkIn(total(*exact)), *exact, cash("10.00", "10")).ok);
        // With the test off (the seed's "是") short stock is sold.
        QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '47'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // The same line of batch B2 that was refused above now goes through with nothing in stock.
        QVERIFY(save(walkIn(total(*other)), *other, cash("2.00", "2")).ok);
    }

    // The stock row each line takes from: 1002's 白40 holds 4 of 49, a
    // colour without a row nothing; a line of no colour is the product's 白39.
    void shortStockByRow_data()
    {
        // An empty message stands for a sale that goes through.
        QTest::addColumn<QStringList>("lines"); // colour|size|quantity
        QTest::addColumn<QString>("message");
        // The product as a whole has plenty, but 白40 holds 4 and 6 are asked for.
        QTest::newRow("six of 白40") << QStringList{"白|40|6"} << "【鞋】当前库存为4，不足本单销售数量！";
        QTest::newRow("six of 白39") << QStringList{"白|39|6"} << "";
        // Both lines draw on 白39, 30 + 6 = 36 together, and the row covers that.
        QTest::newRow("no colour: 白39") << QStringList{"||30", "白|39|6"} << "";
        // The first line fits its row; the second has no row to take from and is reported with 0.
        QTest::newRow("a colour without a row")
            << QStringList{"白|41|9", "黑|40|1"} << "【鞋】当前库存为0，不足本单销售数量！";
    }
    void shortStockByRow()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        // Puts the rows of product 1002 into 总仓, the store that walkIn() sells from.
        QVERIFY(stocktest::shoeRows(QStringLiteral("总仓")));
        QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QList<LineSpec> specs;
        for (const QString& l : lines)
            specs.append({"1002", "鞋", l.section('|', 2), "80"});
        // this-> is needed because the fetched list of the same name hides the method.
        auto g = this->lines(specs);
        // Grid rows count from 1 and the list from 0. Colour and size are added here because
        // LineSpec has no place for them.
        for (int r = 1; r <= lines.size(); ++r) {
            g->setItem(r, "ys", lines.at(r - 1).section('|', 0, 0));
            g->setItem(r, "size", lines.at(r - 1).section('|', 1, 1));
        }
        const QStringList stock = rows("SELECT * FROM T_Store ORDER BY IID");
        // Pays exactly the total, so that the stock test alone decides the result.
        const QString paid = total(*g).toString();
        const auto r = save(walkIn(total(*g)), *g, cash(paid, paid));
        QCOMPARE(r.ok, message.isEmpty());
        // The checks below are about refusals: no bill and the stock rows unchanged.
        if (r.ok)
            return;
        QCOMPARE(r.message, message);
        QCOMPARE(count("T_Bill"), 0);
        QCOMPARE(rows("SELECT * FROM T_Store ORDER BY IID"), stock);
    }

    void numbersFollowTheDeliveryNotes()
    {
        // Sets prefix, suffix, number of digits and pattern of the number. The pattern is year,
        // month, day and running number, here with three digits.
        for (const auto& [id, v] : QList<std::pair<const char*, const char*>>{
                 {"6", "XS"}, {"7", "-A"}, {"8", "3"}, {"9", "[年][月][日][流水号]"}})
            QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?",
                                         {QString::fromUtf8(v), QString::fromLatin1(id)}),
                     0);
        // An existing note of the same day with running number 041 and key 7: the sale has to go
        // on from both, with 042 and key 8.
        QCOMPARE(rt::sqlca().execute("INSERT INTO T_Bill (IID, BillNO, NDate) VALUES (7, '20260506041', "
                                     "'2026-05-06 00:00:00')"),
                 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        auto g = lines({{"P1", "可乐", "1", "2"}});
        const auto r = save(walkIn(total(*g)), *g, cash("2.00", "2"));
        QVERIFY2(r.ok, qPrintable(r.message));
        // The prefix only in the shown number, no suffix.
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO FROM T_Bill WHERE IsPos = 1"),
                 QStringList{"8|20260506042|XS20260506042"});
    }
};

QTEST_MAIN(TestTillSale)
#include "test_till_sale.moc"
