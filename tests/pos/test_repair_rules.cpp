// The repair order editor's rules over small cases: a scanned line's
// member prices, a line's money, and the payment row of a new order.

#include "pos/repair/repair_order_rules.h"

#include <QtTest>

using rt::Decimal;
using rt::Value;

namespace {

// Dereferences the parse result unchecked, so text has to be a valid decimal. fromLatin1 reads it
// byte by byte, which is enough for digits, a sign and a point.
Decimal d(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
// The tests compare texts, so the scale has to be taken out first: a rounded 36.999 is expected as
// "37", not as "37.00".
QString s(const Decimal& v) { return v.normalized().toString(); }

} // namespace

// Runs the pricing and payment rules as plain functions, with no window or database behind them. A
// _data slot fills a table, and the slot of the same name runs once per row, joins the fields of
// the result with "|" and compares that one text with the "expected" column. A new field in a
// result therefore has to be added both to the join and to every row's expected text.
class TestRepairRules : public QObject {
    Q_OBJECT

private slots:
    // Product prices: base cost 60, base price 100, Price2 80, Price3
    // empty, Price4 120, Price5 0.
    void linePrices_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("option46");
        QTest::addColumn<QString>("lastPrice");
        QTest::addColumn<QString>("expected"); // InPrice|Price|Zk
        // The level price would be 120 and option "2" asks for it, yet a last price above 0 is
        // taken first. Zk stays 0.
        QTest::newRow("last price wins over a level") << "高级会员"
                                                      << "2"
                                                      << "95"
                                                      << "60|95|0";
        QTest::newRow("last price, no level") << ""
                                              << "1"
                                              << "95"
                                              << "60|95|0";
        // 高级会员 reads the third entry of the price list, 120. Option "2" makes it the selling
        // price, so the base price 100 is not seen.
        QTest::newRow("level price as the price") << "高级会员"
                                                  << "2"
                                                  << "0"
                                                  << "60|120|0";
        // With option "1" the customer's level does not move the price: 100 stays and the 120 goes
        // into Zk beside it.
        QTest::newRow("level price into Zk") << "高级会员"
                                             << "1"
                                             << "0"
                                             << "60|100|120";
        // An option without text acts like "1". 普通会员 reads the first entry, 80, and it lands in
        // Zk.
        QTest::newRow("option empty: into Zk") << "普通会员"
                                               << ""
                                               << "0"
                                               << "60|100|80";
        // With no level there is nothing to look up, so option "2" falls back to the base price
        // 100.
        QTest::newRow("no level") << ""
                                  << "2"
                                  << "0"
                                  << "60|100|0";
        // A level name outside the known ones differs from an empty one: under option "2" the
        // price becomes 0 and the base price is not used instead.
        QTest::newRow("an unknown level sells at 0") << "钻石会员"
                                                     << "2"
                                                     << "0"
                                                     << "60|0|0";
        // 中级会员 reads the second entry, which is null. A null counts as 0 here, without a fallback
        // to the base price.
        QTest::newRow("an empty level price sells at 0") << "中级会员"
                                                         << "2"
                                                         << "0"
                                                         << "60|0|0";
        QTest::newRow("a level price of 0 sells at 0") << "特级会员"
                                                       << "2"
                                                       << "0"
                                                       << "60|0|0";
        QTest::newRow("a level price of 0 fills no Zk") << "特级会员"
                                                        << "1"
                                                        << "0"
                                                        << "60|100|0";
        // Only a last price above 0 counts. With -5 the rule goes on to the level, and option "2"
        // gives 80.
        QTest::newRow("a negative last price is none") << "普通会员"
                                                       << "2"
                                                       << "-5"
                                                       << "60|80|0";
    }
    void linePrices()
    {
        QFETCH(QString, level);
        QFETCH(QString, option46);
        QFETCH(QString, lastPrice);
        // The position selects the level, so the order Price2 to Price5 matters. The second entry
        // is a null Value and the fourth a real 0, to cover both ways a level price can be
        // missing.
        const std::array<Value, 4> prices{Value(d("80")), Value(), Value(d("120")), Value(d("0"))};
        const pos::LinePrice p =
            pos::scannedLinePrice(level, option46, *Decimal::parse(lastPrice), d("60"), d("100"), prices);
        QTEST(s(p.inPrice) + u'|' + s(p.price) + u'|' + s(p.zk), "expected");
    }

    void lineMoney_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("inPrice");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("expected"); // InMoney|BillMoney|Lr
        // 3 × 10.111 = 30.333 gives 30.33, and 3 × 12.333 = 36.999 gives 37. The profit is the
        // difference of the two rounded sums: 37 − 30.33 = 6.67.
        QTest::newRow("each rounded, then the profit") << "3"
                                                       << "10.111"
                                                       << "12.333"
                                                       << "30.33|37|6.67";
        // 1.5 × 3.335 = 5.0025, which rounds to 5. 1.5 × 4 is 6, so the profit is 1.
        QTest::newRow("a fractional quantity") << "1.5"
                                               << "3.335"
                                               << "4"
                                               << "5|6|1";
        // The profit keeps its sign: 15 − 20 stays -5 and is not held at 0.
        QTest::newRow("a loss") << "2"
                                << "10"
                                << "7.5"
                                << "20|15|-5";
        QTest::newRow("nothing") << "0"
                                 << "10"
                                 << "12"
                                 << "0|0|0";
    }
    void lineMoney()
    {
        QFETCH(QString, amount);
        QFETCH(QString, inPrice);
        QFETCH(QString, price);
        const pos::LineMoney m =
            pos::repairLineMoney(*Decimal::parse(amount), *Decimal::parse(inPrice), *Decimal::parse(price));
        QTEST(s(m.inMoney) + u'|' + s(m.billMoney) + u'|' + s(m.lr), "expected");
    }

    // The payment way as the list holds it: the name, 100 blanks, the code.
    void paymentRow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("expected"); // write|Xj|PayXj|Yhk|Qtzffs|Qtzfje|PayMoney|IsSk
        // The result must carry the name alone, so the rule has to drop both these blanks and the
        // code that follows them.
        const QString pad(100, u' ');
        // Cash fills two fields with the same 37, Xj and PayXj. PayMoney is still 37, so the two
        // are not added together.
        QTest::newRow("现金") << "现金" + pad + "01"
                              << "37"
                              << "1|37|37|0||0|37|已结账";
        QTest::newRow("刷卡") << "刷卡" + pad + "02"
                              << "37"
                              << "1|0|0|37||0|37|已结账";
        // Owing is no payment: nothing is to be written, every amount is 0 and the order stays
        // 未结账, although its total is 37.
        QTest::newRow("欠款 writes none") << "欠款" + pad + "03"
                                          << "37"
                                          << "0|0|0|0||0|0|未结账";
        QTest::newRow("月结 writes none") << "月结" + pad + "04"
                                          << "37"
                                          << "0|0|0|0||0|0|未结账";
        // A way that has no column of its own keeps its name in Qtzffs and its amount in Qtzfje.
        QTest::newRow("another way") << "微信" + pad + "05"
                                     << "37"
                                     << "1|0|0|0|微信|37|37|已结账";
        // An empty way is still written as a payment. It takes the path of the other ways, with an
        // empty name and the full 37 in Qtzfje.
        QTest::newRow("no way chosen") << ""
                                       << "37"
                                       << "1|0|0|0||37|37|已结账";
        // A total of 0 outweighs the chosen way: even cash writes no row and leaves the order 未结账.
        QTest::newRow("total 0 writes none") << "现金" + pad + "01"
                                             << "0"
                                             << "0|0|0|0||0|0|未结账";
        // The text has neither blanks nor code here, so the whole of it is the name. 22 characters
        // are cut to 20, counted in characters and not in bytes.
        QTest::newRow("a name cut at 20") << QString(22, u'长') << "5"
                                          << "1|0|0|0|" + QString(20, u'长') + "|5|5|已结账";
    }
    void paymentRow()
    {
        QFETCH(QString, way);
        QFETCH(QString, total);
        const pos::RepairPaymentRow r = pos::repairPaymentRow(way, *Decimal::parse(total));
        // The fields follow the order given at the "expected" column. A swap here would compare
        // the wrong amounts, since most rows hold the same 37 in several places.
        QTEST(QStringList(
                  {r.write ? "1" : "0", s(r.xj), s(r.payXj), s(r.yhk), r.qtzffs, s(r.qtzfje), s(r.received), r.isSk})
                  .join(u'|'),
              "expected");
    }
};

QTEST_MAIN(TestRepairRules)
#include "test_repair_rules.moc"
