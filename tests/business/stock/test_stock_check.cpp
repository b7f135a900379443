/*
 * Checks when a set of sale or document lines asks for more than the stock holds, and what the
 * refusal then says. Lines go into a StockTest, which sums them by key; a test sets the stock
 * figure of a key by hand or gets it by regrouping the keys onto colour and size rows. The refusal
 * text and the number of the line that went over are then compared with the data row. Keys have to
 * be added before their stock is set, since the figure is stored on the entry that adding makes.
 * The last test builds its keys from a till's DataStore instead.
 */
#include "business/stock/stock_check.h"
#include "runtime/dw/datastore.h"

#include <QHash>
#include <QTest>

using bizcore::StockTest;
using rt::Decimal;
using rt::Value;

namespace {

// Dereferences the parse result without looking at it, so the text has to be a valid decimal; an
// empty quantity must be dealt with by the caller.
Decimal d(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

} // namespace

class TestStockCheck : public QObject {
    Q_OBJECT

private slots:
    // The lines of one key summed against its stock, the stored copy's own
    // lines of the key added back by the caller.
    void firstShort_data()
    {
        // An empty quantity becomes a null Value further down, which is not the same input as "0".
        QTest::addColumn<QList<QStringList>>("lines"); // product, batch, quantity ("" null)
        QTest::addColumn<QStringList>("onHand");       // per key, in the lines' order
        QTest::addColumn<QString>("refusal");
        // Neither line passes 5 alone; 3 + 3 = 6 does, so only a sum per key can refuse here.
        QTest::newRow("two lines of one key over its stock")
            << QList<QStringList>{{"P1", "", "3"}, {"P1", "", "3"}} << QStringList{"5"}
            << "【一】当前库存为5，不足本单销售数量！";
        QTest::newRow("keys told apart by batch")
            << QList<QStringList>{{"P1", "B1", "3"}, {"P1", "B2", "3"}} << QStringList{"3", "3"} << "";
        QTest::newRow("a key without regard to case") << QList<QStringList>{{"P1", "b1", "3"}, {"p1", "B1", "3"}}
                                                      << QStringList{"5"} << "【一】当前库存为5，不足本单销售数量！";
        QTest::newRow("all of the stock") << QList<QStringList>{{"P1", "", "5"}} << QStringList{"5"} << "";
        // Comparing quantity with stock alone would refuse this, as -3 is more than -5. A key
        // whose lines take nothing on balance has to pass, however low its stock is.
        QTest::newRow("a line back with the stock below zero")
            << QList<QStringList>{{"P1", "", "-3"}} << QStringList{"-5"} << "";
        QTest::newRow("a sale and its return of one key")
            << QList<QStringList>{{"P1", "", "4"}, {"P1", "", "-4"}} << QStringList{"0"} << "";
        QTest::newRow("a line without quantity") << QList<QStringList>{{"P1", "", ""}} << QStringList{"0"} << "";
        // P2 sums to 0.5 + 1 = 1.5 against 1.25. The message carries P2's name and the stock
        // figure, not the quantity asked for.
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
        // The name is chosen without regard to case, so "p1" and "P1" carry the same one. It is
        // padded with spaces while the expected text has 【一】, so the refusal has to trim it.
        for (const QStringList& l : lines)
            t.add({"A", l.at(0), l.at(1)}, l.at(0).compare("P1", Qt::CaseInsensitive) == 0 ? " 一 " : "二",
                  l.at(2).isEmpty() ? Value() : Value(d(l.at(2).toLatin1().constData())));
        // Checked before the loop, which indexes the entries by position: lines that fail to
        // merge, or merge wrongly, show up here first.
        QCOMPARE(t.size(), onHand.size());
        for (qsizetype i = 0; i < onHand.size(); ++i)
            t[i].onHand = d(onHand.at(i).toLatin1().constData());
        // No refusal is turned into an empty string, which is how the data rows write "passes".
        QCOMPARE(t.refusal().value_or(QString()), refusal);
    }

    // A key without a stock figure (a till line entered without one) is
    // never short.
    void unknownStock()
    {
        StockTest t;
        // add returns the index of the entry it filled, so the entry can be marked at once. Its
        // stock is left unset; with known false the 2 asked for must not be held against it.
        t[t.add({"A", "P1", ""}, "一", Value(d("2")))].known = false;
        QVERIFY(!t.firstShort());
        // The lookup ignores case in store and product, but another product, another store or an
        // added colour is a different key and gives -1.
        QCOMPARE(t.indexOf({"a", "p1", ""}), 0);
        QCOMPARE(t.indexOf({"A", "P2", ""}), -1);
        QCOMPARE(t.indexOf({"B", "P1", ""}), -1);
        QCOMPARE(t.indexOf({"A", "P1", "", "红"}), -1);
    }

    // An edit or a delete: what the stored copy took of a key is what the
    // lines may take again; a key is short only where they take more than
    // before, beyond its stock now, and the refusal names the stock as if
    // the stored copy had never moved it, at the line that went over.
    void storedCopy_data()
    {
        QTest::addColumn<QStringList>("lines"); // quantities of one key's lines, in order
        QTest::addColumn<QString>("stored");    // what the stored copy took
        QTest::addColumn<QString>("onHand");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("line");
        // The stock is 0, but the 5 the stored copy took come back first: 0 + 5 covers the 5 asked
        // for.
        QTest::newRow("unchanged") << QStringList{"5"} << "5"
                                   << "0"
                                   << "" << 0;
        QTest::newRow("two more than the stock") << QStringList{"4", "3"} << "5"
                                                 << "1"
                                                 << "【一】当前库存为6，不足本单销售数量！" << 2;
        // Available is -3 + 5 = 2, less than the 3 asked for. It still passes because 3 is not
        // more than the 5 taken before.
        QTest::newRow("less than before, the stock below zero") << QStringList{"3"} << "5"
                                                                << "-3"
                                                                << "" << 0;
        // The stored copy added 6, of which 1 is left. Taking the 6 back gives 1 - 6 = -5, and
        // with no lines there is no line to name, hence 0.
        QTest::newRow("what it added, taken back, used since") << QStringList{} << "-6"
                                                               << "1"
                                                               << "【一】当前库存为-5，不足本单销售数量！" << 0;
        QTest::newRow("what it added, taken back, still there") << QStringList{} << "-6"
                                                                << "6"
                                                                << "" << 0;
        // Adding 2 instead of 5 leaves 2 - 5 = -3 before the new line and -1 after it. The line
        // itself takes nothing, so none is named.
        QTest::newRow("adding less than before") << QStringList{"-2"} << "-5"
                                                 << "2"
                                                 << "【一】当前库存为-3，不足本单销售数量！" << 0;
    }
    void storedCopy()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        QFETCH(QString, onHand);
        QFETCH(QString, refusal);
        QFETCH(int, line);
        StockTest t;
        for (qsizetype i = 0; i < lines.size(); ++i)
            t.add({"A", "P1", ""}, "一", Value(d(lines.at(i).toLatin1().constData())), int(i) + 1);
        // The stored key is written in lower case and has to land on the entry the lines made.
        // Where there are no lines, this call makes the entry, so the size is 1 either way.
        t.addStored({"a", "p1", ""}, "一", d(stored.toLatin1().constData()));
        QCOMPARE(t.size(), 1);
        t[0].onHand = d(onHand.toLatin1().constData());
        QCOMPARE(t.refusal().value_or(QString()), refusal);
        // The line is compared only when the key is short; the 0 of the passing rows is not looked
        // at here.
        if (t.firstShort())
            QCOMPARE(t.lineShort(*t.firstShort()), line);
    }

    // The lines regrouped by the stock row each moves: the row of the line's
    // colour and size (without case), the product's own (白 39) where a line
    // names none or the product's; a colour and size without a row holds
    // nothing yet, as the save makes it one; a line of a colour and no size
    // moves the lowest row of that colour, as the rebuild moves it.
    void byRow_data()
    {
        QTest::addColumn<QStringList>("rows");         // colour|size|stock; "-": the key not read
        QTest::addColumn<QList<QStringList>>("lines"); // colour, size, quantity ("stored": the stored copy's)
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("line");
        // Each item is colour, size and stock, so 白40 holds 4 and 白39, the product's own row,
        // holds 36.
        const QStringList shoes{"白|39|36", "白|40|4", "白|41|9", "黑|L|2"};
        const QString short4 = QStringLiteral("【鞋】当前库存为4，不足本单销售数量！");
        QTest::newRow("six of a row of four, the product 49")
            << shoes << QList<QStringList>{{"白", "40", "6"}} << short4 << 1;
        QTest::newRow("six of a row of 36") << shoes << QList<QStringList>{{"白", "39", "6"}} << "" << 0;
        QTest::newRow("a row's lines summed, the others apart")
            << shoes << QList<QStringList>{{"白", "40", "3"}, {"白", "39", "30"}, {"白", "40", "2"}} << short4 << 3;
        // All three lines move 白39: 30 + 6 = 36 just fits, and the last 1 makes 37.
        QTest::newRow("no colour and the product's own are one row")
            << shoes << QList<QStringList>{{"", "", "30"}, {"白", "39", "6"}, {"白", "", "1"}}
            << "【鞋】当前库存为36，不足本单销售数量！" << 3;
        QTest::newRow("a size without regard to case")
            << shoes << QList<QStringList>{{"黑", "l", "2"}, {"黑", "L", "1"}}
            << "【鞋】当前库存为2，不足本单销售数量！" << 2;
        QTest::newRow("a colour without a row holds nothing")
            << shoes << QList<QStringList>{{"白", "42", "1"}} << "【鞋】当前库存为0，不足本单销售数量！" << 1;
        QTest::newRow("a colour without a row given back")
            << shoes << QList<QStringList>{{"白", "42", "-1"}} << "" << 0;
        QTest::newRow("no colour, the product's row") << shoes << QList<QStringList>{{"", "", "36"}} << "" << 0;
        // The stored 4 return to the same row, so 4 + 4 = 8 stand against 9. In the next case they
        // return to 白39 and do not help 白40.
        QTest::newRow("the stored copy's line of the row")
            << shoes << QList<QStringList>{{"白", "40", "9"}, {"stored", "", "", "白", "40", "4"}}
            << "【鞋】当前库存为8，不足本单销售数量！" << 1;
        QTest::newRow("the stored copy's line of another row")
            << shoes << QList<QStringList>{{"白", "40", "6"}, {"stored", "", "", "白", "39", "4"}} << short4 << 1;
        QTest::newRow("a key of one row: another colour holds nothing yet")
            << QStringList{"红|M|5"} << QList<QStringList>{{"白", "S", "2"}} << "【鞋】当前库存为0，不足本单销售数量！"
            << 1;
        QTest::newRow("a key of one row: the product's own holds nothing yet")
            << QStringList{"红|M|5"} << QList<QStringList>{{"", "", "1"}} << "【鞋】当前库存为0，不足本单销售数量！"
            << 1;
        // The line without a size joins 红M: 2 + 3 = 5 fits, and the third line brings it to 6.
        QTest::newRow("a key of one row: a colour of no size moves it")
            << QStringList{"红|M|5"} << QList<QStringList>{{"红", "M", "2"}, {"红", "", "3"}, {"红", "M", "1"}}
            << "【鞋】当前库存为5，不足本单销售数量！" << 3;
        QTest::newRow("a row of no colour stands for the product's own")
            << QStringList{"||5"} << QList<QStringList>{{"", "", "4"}, {"白", "39", "2"}}
            << "【鞋】当前库存为5，不足本单销售数量！" << 2;
        // The 1 given back to 白41 does not cover the 1 taken from 白40, as they are separate keys
        // even without rows.
        QTest::newRow("a key without rows, by colour")
            << QStringList{} << QList<QStringList>{{"白", "40", "1"}, {"白", "41", "-1"}}
            << "【鞋】当前库存为0，不足本单销售数量！" << 1;
        QTest::newRow("a key not read is never short")
            << QStringList{"-"} << QList<QStringList>{{"白", "40", "6"}} << "" << 0;
    }
    void byRow()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<QStringList>, lines);
        QFETCH(QString, refusal);
        QFETCH(int, line);
        QHash<QString, bizcore::StockRows> read;
        // Two states are kept apart: with "-" the hash has no entry and the stock is unknown,
        // while an empty list makes an entry without rows, where a colour holds 0.
        if (rows != QStringList{"-"}) {
            // The entry is found by store, product and batch; colour and size are left to the rows
            // inside it.
            bizcore::StockRows& k = read[StockTest::rowsKey("门市", "1002", "")];
            k.colour = "白";
            k.size = "39";
            for (const QString& r : rows)
                k.rows.append(
                    {r.section('|', 0, 0), r.section('|', 1, 1), d(r.section('|', 2).toLatin1().constData())});
        }
        StockTest t;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList& l = lines.at(i);
            // A stored line has its colour, size and quantity at positions 3 to 5 and gets no line
            // number; the others are numbered by their place in the list, from 1.
            if (l.first() == "stored")
                t.addStored({"门市", "1002", "", l.at(3), l.at(4)}, "鞋", d(l.at(5).toLatin1().constData()));
            else
                t.add({"门市", "1002", "", l.at(0), l.at(1)}, "鞋", Value(d(l.at(2).toLatin1().constData())),
                      int(i) + 1);
        }
        // The stock figures come from the rows read: nothing here sets onHand, and the regrouped
        // result is a separate object.
        const StockTest byRow = t.byRow(read);
        QCOMPARE(byRow.refusal().value_or(QString()), refusal);
        QCOMPARE(byRow.firstShort() ? byRow.lineShort(*byRow.firstShort()) : 0, line);
    }

    // One key for both tills: the chain's lines by colour and size, the
    // first edition's by store, product and batch alone.
    void tillKeys()
    {
        rt::DataStore lines;
        QCOMPARE(lines.create(QStringLiteral("release 22;\ntable(column=(type=char(20) name=productid)\n"
                                             "column=(type=char(20) name=productname)\n"
                                             "column=(type=char(20) name=ph)\ncolumn=(type=char(20) name=ys)\n"
                                             "column=(type=char(20) name=size)\n"
                                             "column=(type=decimal(6) name=amount)\n"
                                             "column=(type=decimal(6) name=kc))")),
                 1);
        // Two lines of one product differing in colour alone, 2 each against a stock of 3: within
        // it apart, over it together.
        for (const auto& [colour, amount] : {std::pair{"红", "2"}, std::pair{"白", "2"}}) {
            const int r = lines.insertRow(0);
            // The code is padded with spaces, while the lookup below uses "P1": the key must be
            // built from the trimmed text.
            lines.setItem(r, QStringLiteral("productid"), QStringLiteral(" P1 "));
            lines.setItem(r, QStringLiteral("productname"), QStringLiteral("衬衫"));
            lines.setItem(r, QStringLiteral("ys"), QString::fromUtf8(colour));
            lines.setItem(r, QStringLiteral("amount"), d(amount));
            lines.setItem(r, QStringLiteral("kc"), d("3"));
        }
        // With true the colour is part of the key, so the lines stay apart and 白, entered second,
        // is at index 1. With false they merge into one key of 2 + 2 = 4.
        const StockTest chain = bizcore::tillStockTest(lines, QStringLiteral("门店"), true);
        QCOMPARE(chain.size(), 2);
        QCOMPARE(chain.indexOf({"门店", "P1", "", "白", ""}), 1);
        const StockTest first = bizcore::tillStockTest(lines, QStringLiteral("门店"), false);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.keys().at(0).quantity, d("4"));
        // Each line's 2 is within the 3 in stock, so this refusal has to come from the summed 4.
        QCOMPARE(bizcore::overStock(lines, QStringLiteral("门店")).value_or(QString()),
                 QStringLiteral("【衬衫】库存不足，请修改后再收款！"));
    }
};

QTEST_MAIN(TestStockCheck)
#include "test_stock_check.moc"
