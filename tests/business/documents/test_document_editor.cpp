// What the document editors share beyond one editor: the fixed line
// formula, the product search that takes a code from its start, and the
// stock batches of a chosen store read by exact keys.

#include "business/documents/document_editor.h"

#include "tests/business/delivery/delivery_fixture.h"

#include <QtTest>

using bizcore::DocumentEditor;
using deliverytest::run;
using rt::Decimal;
using rt::Value;

namespace {

// Empty text becomes null, which the formula must tell from 0; other text has to be a valid
// number.
Value v(const QString& t) { return t.isEmpty() ? Value() : Value(*Decimal::parse(t)); }
// Null shows as ~ so that a comparison cannot take it for 0.
QString s(const Value& x) { return x.isNull() ? QStringLiteral("~") : x.toDecimal().toShortString(); }

} // namespace

// init and cleanup run around every data row, so each starts from a new setup and the inserts can
// use the same fixed IIDs again.
class TestDocumentEditor : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void lineFormula_data()
    {
        QTest::addColumn<QStringList>("in");  // amount, inprice, price, length, width, height
        QTest::addColumn<QStringList>("out"); // area, inmoney, billmoney, lr
        // 1000 x 2000 x 500 / 1000000000 gives 1 a piece, so 3 for three pieces; lr is billmoney
        // less inmoney, 15 - 6 = 9.
        QTest::newRow("1000/2000/500 x 3")
            << QStringList{"3", "2", "5", "1000", "2000", "500"} << QStringList{"3", "6", "15", "9"};
        // A length of 0 leaves the money on the quantity: 3 x 2.345 = 7.035 is rounded to 7.04,
        // and 3 x 5.555 = 16.665 to 16.67.
        QTest::newRow("length 0") << QStringList{"3", "2.345", "5.555", "0", "2000", "500"}
                                  << QStringList{"0", "7.04", "16.67", "9.63"};
        QTest::newRow("no sizes") << QStringList{"3", "2", "5", "", "", ""} << QStringList{"~", "6", "15", "9"};
        // With a length given, a height of 0 makes the area 0 and the money with it, although
        // quantity and prices are set.
        QTest::newRow("height 0") << QStringList{"3", "2", "5", "1000", "2000", "0"} << QStringList{"0", "0", "0", "0"};
        // A null price makes billmoney and lr null, while inmoney is still 3 x 2 = 6.
        QTest::newRow("no price") << QStringList{"3", "2", "", "", "", ""} << QStringList{"~", "6", "~", "~"};
        QTest::newRow("no quantity") << QStringList{"", "2", "5", "", "", ""} << QStringList{"~", "~", "~", "~"};
        // A price of 0 is a value, unlike a null one, so lr is 0 - 6 = -6.
        QTest::newRow("cost price alone")
            << QStringList{"4", "1.5", "0", "", "", ""} << QStringList{"~", "6", "0", "-6"};
    }
    void lineFormula()
    {
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        const auto a = DocumentEditor::lineAmounts(v(in[0]), v(in[1]), v(in[2]), v(in[3]), v(in[4]), v(in[5]));
        QCOMPARE((QStringList{s(a.goodsArea), s(a.inMoney), s(a.billMoney), s(a.lr)}), out);
    }

    void productSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QString>("found"); // product codes, "," between
        QTest::newRow("code from its start") << "01" << true << "01,010";
        QTest::newRow("code anywhere") << "01" << false << "01,010,101";
        // Product AB is not found, as codes are compared with their case; X2 comes by its
        // dimensions AB-1, where case does not count.
        QTest::newRow("code as typed") << "ab" << true << "X2";
        QTest::newRow("name inside") << "钢" << true << "01,101";
        QTest::newRow("pinyin any case") << "gG" << true << "01";
        QTest::newRow("dimensions any case") << "ab-1" << true << "X2";
        QTest::newRow("a quote") << "O'B" << true << "X1";
        QTest::newRow("a quote that would widen") << "' OR '1'='1" << true << "";
        // The _ stands for one character, so 0_0 matches 010.
        QTest::newRow("a typed wildcard stays one") << "0_0" << true << "010";
    }
    void productSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, fromStart);
        QFETCH(QString, found);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG) VALUES "
                    "(1, '01', '钢管', 'GG', ''), (2, '101', '钢板', 'GB', ''), (3, '010', '木板', 'MB', ''),"
                    "(4, 'X1', 'O''Brien', 'OB', ''), (5, 'X2', '扁铁', 'BT', 'AB-1'), (6, 'AB', '铜线', 'TX', '')"));
        rt::DataStore products;
        QCOMPARE(products.setDataObject(QStringLiteral("dw_product_find")), 1);
        products.setTransObject(rt::sqlca());
        QVERIFY(products.retrieve() == 6);
        QCOMPARE(products.setFilter(DocumentEditor::productSearchFilter(text, fromStart)), 1);
        products.filter();
        QStringList codes;
        for (int r = 1; r <= products.rowCount(); ++r)
            codes << products.getItemString(r, QStringLiteral("productid"));
        codes.sort();
        QCOMPARE(codes.join(u','), found);
    }

    // A chosen store and product are keys: "A" is not "AB", "01" not "101".
    void stockBatchesByExactKeys()
    {
        // Rows 2 and 3 each miss one key, by a longer store name or product code. Rows 1 and 4
        // match both, and the empty batch of row 4 is returned as a batch of its own.
        QVERIFY(run("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, InPrice, Price) VALUES "
                    "(1, 'A', '01', 'B1', 5, 1, 2), (2, 'AB', '01', 'B2', 6, 1, 2), (3, 'A', '101', 'B3', 7, 1, 2),"
                    "(4, 'A', '01', '', 8, 3, 4)"));
        QStringList got;
        for (const auto& b : DocumentEditor::stockBatches(QStringLiteral("A"), QStringLiteral("01")))
            got << b.ph.toString() + u'|' + b.amount.toDecimal().toShortString() + u'|'
                    + b.price.toDecimal().toShortString();
        // Not sorted first, so the order in which the batches come back is checked too.
        QCOMPARE(got, (QStringList{"B1|5|2", "|8|4"}));
        QVERIFY(DocumentEditor::stockBatches(QStringLiteral("C"), QStringLiteral("01")).isEmpty());
    }
};

QTEST_MAIN(TestDocumentEditor)
#include "test_document_editor.moc"
