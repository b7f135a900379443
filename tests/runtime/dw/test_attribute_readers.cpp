// The typed readers of layout attributes: every spelling layout text takes
// for a flag, a number and a text, and the fallback when the attribute is
// missing or holds something of another kind.

#include "runtime/dw/layouttext.h"

#include <QtTest>

#include <cmath>

using rt::AttributeList;

namespace {

// Builds a list with the single attribute v, the name that all the readers below ask for.
AttributeList withValue(const QString& value)
{
    AttributeList a;
    a.set(QStringLiteral("v"), value);
    return a;
}

} // namespace

// Each reader is run on the same list with different fallbacks, which separates a value that was
// read from one that was filled in.
class TestAttributeReaders : public QObject {
    Q_OBJECT

private slots:
    // Where the two answer columns agree, the text was understood; where they are 0 and 1, the
    // reader returned its fallback.
    void flag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("fallbackFalse"); // answer with fallback false
        QTest::addColumn<int>("fallbackTrue");  // answer with fallback true
        QTest::newRow("yes") << "yes" << true << 1 << 1;
        QTest::newRow("YES") << "YES" << true << 1 << 1;
        QTest::newRow("Yes") << "Yes" << true << 1 << 1;
        QTest::newRow("no") << "no" << true << 0 << 0;
        QTest::newRow("NO") << "NO" << true << 0 << 0;
        QTest::newRow("1") << "1" << true << 1 << 1;
        QTest::newRow("0") << "0" << true << 0 << 0;
        QTest::newRow("true") << "true" << true << 1 << 1;
        QTest::newRow("TRUE") << "TRUE" << true << 1 << 1;
        QTest::newRow("false") << "false" << true << 0 << 0;
        QTest::newRow("False") << "False" << true << 0 << 0;
        QTest::newRow("blanks") << "  yes " << true << 1 << 1;
        // Only the part before the tab is read, here "1"; the expression after it is not
        // evaluated.
        QTest::newRow("expression default") << "1\tif(a > 1, 0, 1)" << true << 1 << 1;
        QTest::newRow("expression default no") << "0\tif(a > 1, 0, 1)" << true << 0 << 0;
        // An attribute that is present but empty gives the fallback, like a missing one.
        QTest::newRow("empty") << "" << true << 0 << 1;
        QTest::newRow("other word") << "maybe" << true << 0 << 1;
        // Only 0 and 1 count as flags among numbers; 2 is not taken as true.
        QTest::newRow("other number") << "2" << true << 0 << 1;
        QTest::newRow("missing") << "" << false << 0 << 1;
    }
    void flag()
    {
        QFETCH(QString, value);
        QFETCH(bool, present);
        QFETCH(int, fallbackFalse);
        QFETCH(int, fallbackTrue);
        const AttributeList a = present ? withValue(value) : AttributeList();
        // Called without a fallback, which must mean false.
        QCOMPARE(a.flag(u"v"), bool(fallbackFalse));
        QCOMPARE(a.flag(u"V", false), bool(fallbackFalse)); // names match without regard to case
        QCOMPARE(a.flag(u"v", true), bool(fallbackTrue));
        // parseFlag() should give a value just where both answers agree: "no" is 0 and 0, so it
        // has one, while "maybe" is 0 and 1, so it has none.
        if (present)
            QCOMPARE(rt::parseFlag(value).has_value(), fallbackFalse == fallbackTrue);
    }

    // No row holds the number -7 itself, so that result can only be the fallback.
    void number_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected"); // with fallback -7
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("decimal") << "2.5" << true << 2.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("plus") << "+4" << true << 4.0;
        QTest::newRow("blanks") << " 7 " << true << 7.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("colour code") << "1073741824" << true << 1073741824.0;
        QTest::newRow("leading zeros") << "007" << true << 7.0;
        QTest::newRow("fifteen digits") << "-999999999999999" << true << -999999999999999.0;
        // Above 2 to the 53rd a double cannot hold every whole number, so ...567 becomes its
        // nearest neighbour ...568.
        QTest::newRow("seventeen digits") << "12345678901234567" << true << 12345678901234568.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("sign alone") << "-" << true << -7.0;
        QTest::newRow("two signs") << "+-3" << true << -7.0;
        // Blanks are dropped at the ends only; one between digits makes the text invalid.
        QTest::newRow("digits then blank inside") << "1 2" << true << -7.0;
        QTest::newRow("expression default") << "9\tif(a, 1, 2)" << true << 9.0;
        QTest::newRow("empty") << "" << true << -7.0;
        QTest::newRow("word") << "yes" << true << -7.0;
        QTest::newRow("trailing text") << "12px" << true << -7.0;
        // The words for infinity and NaN are refused, though common number parsers accept them.
        QTest::newRow("infinite") << "inf" << true << -7.0;
        QTest::newRow("not a number") << "nan" << true << -7.0;
        QTest::newRow("missing") << "" << false << -7.0;
    }
    void number()
    {
        QFETCH(QString, value);
        QFETCH(bool, present);
        QFETCH(double, expected);
        const AttributeList a = present ? withValue(value) : AttributeList();
        QCOMPARE(a.number(u"v", -7), expected);
        // Without a fallback the reader uses 0, so rows that expect -7 above expect 0 here.
        QCOMPARE(a.number(u"v"), expected == -7.0 ? 0.0 : expected);
    }

    // A negative zero stays one, as the general conversion gives it.
    void negativeZero() { QVERIFY(std::signbit(*rt::parseNumber(QStringLiteral("-0")))); }

    // Unlike the other two readers, an empty attribute counts as a value and gives "", not the
    // fallback.
    void text_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected"); // with fallback "none"
        QTest::newRow("plain") << "Arial" << true << "Arial";
        // The blanks at both ends are removed, so a font name can be used as it is.
        QTest::newRow("blanks") << "  宋体 " << true << "宋体";
        QTest::newRow("expression default") << "red\tif(a, 'red', 'blue')" << true << "red";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("missing") << "" << false << "none";
    }
    void text()
    {
        QFETCH(QString, value);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        const AttributeList a = present ? withValue(value) : AttributeList();
        QCOMPARE(a.text(u"v", QStringLiteral("none")), expected);
    }
};

// The moc file that follows is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAttributeReaders)
#include "test_attribute_readers.moc"
