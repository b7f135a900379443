// The checkout's work before the save: the payment checks with a
// rounding-off, and the gifts' cost charged to the sale's main line.

#include "business/till/till_sale.h"
#include "pos/checkout/gift_cost.h"
#include "runtime/dw/datastore.h"

#include <QtTest>

using rt::Decimal;

namespace {

// Empty text counts as 0; other text has to be a number, since the parse result is dereferenced
// unchecked.
Decimal d(const QString& t) { return t.isEmpty() ? Decimal(0) : *Decimal::parse(t); }

// Null shows as ~ so that it can't pass for 0, and normalizing makes 15.00 and 15 compare equal.
QString shown(const rt::Value& v) { return v.isNull() ? QStringLiteral("~") : v.toDecimal().normalized().toString(); }

} // namespace

class TestCheckoutLines : public QObject {
    Q_OBJECT

private slots:
    // The payable is total less ml. Accepted rows expect it in yfje, the change in zl, and in xj
    // the cash less that change.
    void roundingOff_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("ml");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("values"); // yfje|zl|xj when accepted
        QTest::newRow("none") << "100" << "0.00" << "100" << "" << "100|0|100";
        QTest::newRow("half off") << "100.5" << "0.5" << "100" << "" << "100|0|100";
        // Payable 98.3 - 0.3 = 98; of the 100 handed over 2 go back, so xj ends at 98.
        QTest::newRow("change from the payable") << "98.3" << "0.3" << "100" << "" << "98|2|98";
        QTest::newRow("short of the payable") << "98.3" << "0.3" << "97.99" << "支付金额小于应付金额，不能结账！"
                                              << "";
        // The limit itself is allowed: all 20 rounded off leaves 0 to pay, while 20.01 in the next
        // row is refused.
        QTest::newRow("the whole total") << "20" << "20" << "0" << "" << "0|0|0";
        QTest::newRow("above the total") << "20" << "20.01" << "0" << "抹零金额不正确！"
                                         << "";
        QTest::newRow("a surcharge") << "20" << "-1" << "21" << "抹零金额不正确！"
                                     << "";
        // On a refund the rounding-off carries the total's sign: -50.4 - (-0.4) = -50.
        QTest::newRow("refund, off its total") << "-50.4" << "-0.4" << "-50" << "" << "-50|0|-50";
        QTest::newRow("refund, the other way") << "-50" << "0.4" << "-49.6" << "抹零金额不正确！"
                                               << "";
        QTest::newRow("nothing to round") << "0" << "0.5" << "0" << "抹零金额不正确！"
                                          << "";
        QTest::newRow("letters count 0") << "100" << "abc" << "100" << "" << "100|0|100";
        QTest::newRow("empty") << "100" << "" << "100" << "" << "100|0|100";
    }
    void roundingOff()
    {
        QFETCH(QString, total);
        QFETCH(QString, ml);
        QFETCH(QString, cash);
        QFETCH(QString, message);
        QFETCH(QString, values);
        bizcore::till::PaymentFields f;
        f.zje = total;
        f.ml = ml;
        f.xj = cash;
        f.zl = QStringLiteral("0.00");
        const bizcore::till::Payment p = bizcore::till::checkPayment(f, Decimal(0), 1, QDate(2026, 12, 1));
        QCOMPARE(p.message, message);
        QCOMPARE(p.ok, message.isEmpty());
        if (p.ok)
            QCOMPARE(QStringList({p.yfje.normalized().toString(), p.zl.normalized().toString(),
                                  p.xj.normalized().toString()})
                         .join(u'|'),
                     values);
        // The separate check must agree with checkPayment, and only the rounding-off message means
        // refused: the row short of the payable still expects true here. d() can't take "abc", so
        // it goes in as empty, which is 0.
        QCOMPARE(bizcore::till::roundingOffAllowed(d(ml == "abc" ? "" : ml), d(total)),
                 message != bizcore::till::roundingOffWrong());
    }

    // Lines: name|price|inprice|amount|storeprice|billmoney|tcfs|tcbl, with
    // inmoney, lr, jf and tcmoney as the till left them (1, 2, 3, 4).
    void gifts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("after"); // inmoney|lr|jf|tcmoney of each line
        using L = QStringList;
        // The very values each line starts with, so a line left alone shows them again.
        const L untouched{"1|2|3|4", "1|2|3|4"};
        QTest::newRow("no gift") << L{"衬衫|10|6|2|12|20|1|0.1", "裤子|20|12|1|20|20|1|0.1"} << untouched;
        // Cost 6 x 2 plus the gift's 1.5 x 2 gives 15, profit 20 - 15 = 5, commission in mode 1 is
        // 20 x 0.1 = 2.
        QTest::newRow("one gift, by amount")
            << L{"衬衫|10|6|2|12|20|1|0.1", "袜子(赠送)|0|1.5|2|3|0|1|0.1"} << L{"15|5|3|2", "0|0|0|0"};
        // Both gifts land on the one paid line, wherever it stands: 12 + 3 + 2 = 17, profit 3, and
        // mode 3 takes 3 x 0.5 = 1.5.
        QTest::newRow("two gifts, by profit")
            << L{"袜子(赠送)|0|1.5|2|3|0||", "衬衫|10|6|2|12|20|3|0.5", "帽子赠送|0|2|1|5|0||"}
            << L{"0|0|0|0", "17|3|3|1.5", "0|0|0|0"};
        // The tie is in billmoney, 20 each, though the prices differ. Mode 2 goes by amount: 2 x
        // 0.5 = 1.
        QTest::newRow("tied largest: the first")
            << L{"衬衫|10|6|2|12|20|2|0.5", "裤子|20|12|1|20|20|2|0.5", "袜子(赠送)|0|1|1|3|0||"}
            << L{"13|7|3|1", "1|2|3|4", "0|0|0|0"};
        QTest::newRow("gift without cost")
            << L{"衬衫|10|6|2|12|20|3|0.5", "袜子(赠送)|0||2|3|0||"} << L{"12|8|3|4", "0|0|0|0"};
        // 20 - 8 x 2 = 4 above the list price, less the gift's 3, leaves 1; the 0.5 in tcbl plays
        // no part.
        QTest::newRow("mode 4: above the list price, less the gifts")
            << L{"衬衫|10|6|2|8|20|4|0.5", "袜子(赠送)|0|1.5|2|3|0||"} << L{"15|5|3|1", "0|0|0|0"};
        // The commission may go negative: 20 - 24 - 1 = -5.
        QTest::newRow("mode 4 below the list price")
            << L{"衬衫|10|6|2|12|20|4|0", "袜子(赠送)|0|1|1|3|0||"} << L{"13|7|3|-5", "0|0|0|0"};
        QTest::newRow("no mode: no commission")
            << L{"衬衫|10|6|2|12|20||0.5", "袜子(赠送)|0|1|1|3|0||"} << L{"13|7|3|0", "0|0|0|0"};
        // The name alone doesn't make a gift: this line has a price, so it keeps its values and
        // its cost stays off the main line.
        QTest::newRow("named a gift but sold")
            << L{"衬衫|10|6|2|12|20|1|0.1", "赠送装|5|1|1|5|5|1|0.1"} << L{"12|8|3|2", "1|2|3|4"};
        QTest::newRow("a gift taken for points keeps the points spent")
            << L{"衬衫|10|6|2|12|20|1|0.1", "袜子(赠送)(积分兑换)|0|1.5|2|3|0|1|0.1"} << L{"15|5|3|2", "0|0|3|0"};
        // With no paid line to carry the cost, nothing is changed, not even the gifts' own
        // figures.
        QTest::newRow("everything free") << L{"袜子(赠送)|0|1|1|3|0||", "帽子(赠送)|0|2|1|3|0||"} << untouched;
    }
    void gifts()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, after);
        rt::DataStore g;
        g.setDataObject(QStringLiteral("dw_pos_det"));
        const char* cols[] = {"productname", "price", "inprice", "amount", "storeprice", "billmoney", "tcfs", "tcbl"};
        for (const QString& l : lines) {
            const QStringList f = l.split(u'|');
            const int r = g.insertRow(0);
            g.setItem(r, "productname", f[0]);
            for (int i = 1; i < 8; ++i) {
                // An empty field is left unset instead of written as 0, which is how a gift
                // without cost or a line without a mode is made.
                if (f[i].isEmpty())
                    continue;
                // Index 6 is tcfs, the mode, set as a whole number; the other columns take
                // decimals.
                if (i == 6)
                    g.setItem(r, cols[i], f[i].toLongLong());
                else
                    g.setItem(r, cols[i], d(f[i]));
            }
            // Four different values, so that a column skipped or mixed up shows in the comparison.
            for (const auto& [c, v] : {std::pair{"inmoney", 1}, {"lr", 2}, {"jf", 3}, {"tcmoney", 4}})
                g.setItem(r, c, Decimal(v));
        }
        // Twice over the same lines: the same values.
        for (int round = 0; round < 2; ++round) {
            // The second pass starts from the first one's results, so the cost has to be worked
            // out afresh from inprice and amount; adding to inmoney would turn 15 into 18.
            pos::chargeGiftsToMainLine(g);
            QStringList seen;
            for (int r = 1; r <= g.rowCount(); ++r)
                seen << QStringList{shown(g.getItem(r, "inmoney")), shown(g.getItem(r, "lr")),
                                    shown(g.getItem(r, "jf")), shown(g.getItem(r, "tcmoney"))}
                            .join(u'|');
            QCOMPARE(seen, after);
        }
    }
};

QTEST_MAIN(TestCheckoutLines)
#include "test_checkout_lines.moc"
