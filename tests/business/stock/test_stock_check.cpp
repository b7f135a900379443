#include "business/stock/stock_check.h"

#include <QTest>

using bizcore::StockTest;
using rt::Decimal;
using rt::Value;

namespace {

Decimal d(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

} // namespace

class TestStockCheck : public QObject {
    Q_OBJECT

private slots:
    // The lines of one key summed against its stock, the stored copy's own
    // lines of the key added back by the caller.
    void firstShort_data()
    {
        QTest::addColumn<QList<QStringList>>("lines"); // product, batch, quantity ("" null)
        QTest::addColumn<QStringList>("onHand");       // per key, in the lines' order
        QTest::addColumn<QString>("refusal");
        QTest::newRow("two lines of one key over its stock")
            << QList<QStringList>{{"P1", "", "3"}, {"P1", "", "3"}} << QStringList{"5"}
            << "【一】当前库存为5，不足本单销售数量！";
        QTest::newRow("keys told apart by batch")
            << QList<QStringList>{{"P1", "B1", "3"}, {"P1", "B2", "3"}} << QStringList{"3", "3"} << "";
        QTest::newRow("a key without regard to case") << QList<QStringList>{{"P1", "b1", "3"}, {"p1", "B1", "3"}}
                                                      << QStringList{"5"} << "【一】当前库存为5，不足本单销售数量！";
        QTest::newRow("all of the stock") << QList<QStringList>{{"P1", "", "5"}} << QStringList{"5"} << "";
        QTest::newRow("a line back with the stock below zero")
            << QList<QStringList>{{"P1", "", "-3"}} << QStringList{"-5"} << "";
        QTest::newRow("a sale and its return of one key")
            << QList<QStringList>{{"P1", "", "4"}, {"P1", "", "-4"}} << QStringList{"0"} << "";
        QTest::newRow("a line without quantity") << QList<QStringList>{{"P1", "", ""}} << QStringList{"0"} << "";
        QTest::newRow("the second key short, named by its first line")
            << QList<QStringList>{{"P1", "", "1"}, {"P2", "", "0.5"}, {"P2", "", "1"}} << QStringList{"9", "1.25"}
            << "【二】当前库存为1.25，不足本单销售数量！";
    }
    void firstShort()
    {
        QFETCH(QList<QStringList>, lines);
        QFETCH(QStringList, onHand);
        QFETCH(QString, refusal);
        StockTest t;
        for (const QStringList& l : lines)
            t.add({l.at(0), l.at(1)}, l.at(0).compare("P1", Qt::CaseInsensitive) == 0 ? " 一 " : "二",
                  l.at(2).isEmpty() ? Value() : Value(d(l.at(2).toLatin1().constData())));
        QCOMPARE(t.size(), onHand.size());
        for (qsizetype i = 0; i < onHand.size(); ++i)
            t[i].onHand = d(onHand.at(i).toLatin1().constData());
        QCOMPARE(t.refusal().value_or(QString()), refusal);
    }

    // A key without a stock figure (a till line entered without one) is
    // never short.
    void unknownStock()
    {
        StockTest t;
        t[t.add({"P1", ""}, "一", Value(d("2")))].known = false;
        QVERIFY(!t.firstShort());
        QCOMPARE(t.indexOf({"p1", ""}), 0);
        QCOMPARE(t.indexOf({"P2", ""}), -1);
    }
};

QTEST_MAIN(TestStockCheck)
#include "test_stock_check.moc"
