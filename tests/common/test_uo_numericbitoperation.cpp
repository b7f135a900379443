/*
 * Checks uo_numericbitoperation, whose methods work on optional numbers and texts, with an empty
 * optional for null. Each table slot feeds the slot of the same name, and the last test ties the
 * methods together by running numbers through of_binary, of_getbit and of_decimal. Across the
 * tables, null input gives null, and negative numbers are not read as two's complement patterns:
 * no bit is set in them, they count as 0 in and, or and xor, and they have no binary text or
 * complement.
 */
#include "common/uo_numericbitoperation.h"

#include <QtTest>
#include <optional>

using Long = std::optional<int32_t>;
using Text = std::optional<QString>;
using Flag = std::optional<bool>;

Q_DECLARE_METATYPE(Long)
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Flag)
Q_DECLARE_METATYPE(std::optional<uint16_t>)

namespace {
// These constants are typed because a test row accepts only a value of exactly its column's type;
// a bare std::nullopt has a type of its own.
const Long null = std::nullopt;
const Text nullText = std::nullopt;
const Flag nullFlag = std::nullopt;

QString times(QChar c, int n) { return QString(n, c); }
} // namespace

class TestNumericBitOperation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getbit_data();
    void getbit();
    void binary_data();
    void binary();
    void combine_data();
    void combine();
    void bitwisenot_data();
    void bitwisenot();
    void decimal_data();
    void decimal();
    void allBitsOfAPositiveNumber();

private:
    uo_numericbitoperation bits;
};

// Bits are numbered from 1 at the low end: 5 is 101 in binary, so bits 1 and 3 are set and bit 2
// is not. Bit numbers outside 1 to 32 answer false, not null.
void TestNumericBitOperation::getbit_data()
{
    QTest::addColumn<Long>("value");
    QTest::addColumn<std::optional<uint16_t>>("bit");
    QTest::addColumn<Flag>("result");
    QTest::newRow("5, 1") << Long(5) << std::optional<uint16_t>(1) << Flag(true);
    QTest::newRow("5, 2") << Long(5) << std::optional<uint16_t>(2) << Flag(false);
    QTest::newRow("5, 3") << Long(5) << std::optional<uint16_t>(3) << Flag(true);
    QTest::newRow("max, 31") << Long(2147483647) << std::optional<uint16_t>(31) << Flag(true);
    QTest::newRow("max, 32") << Long(2147483647) << std::optional<uint16_t>(32) << Flag(false);
    QTest::newRow("-1, 1") << Long(-1) << std::optional<uint16_t>(1) << Flag(false);
    QTest::newRow("min, 32") << Long(INT32_MIN) << std::optional<uint16_t>(32) << Flag(false);
    QTest::newRow("null, 1") << null << std::optional<uint16_t>(1) << nullFlag;
    QTest::newRow("5, null") << Long(5) << std::optional<uint16_t>() << nullFlag;
    // No such bit: read as not set rather than a division by zero.
    QTest::newRow("5, 0") << Long(5) << std::optional<uint16_t>(0) << Flag(false);
    QTest::newRow("5, 33") << Long(5) << std::optional<uint16_t>(33) << Flag(false);
    QTest::newRow("-1, 65535") << Long(-1) << std::optional<uint16_t>(65535) << Flag(false);
}

void TestNumericBitOperation::getbit()
{
    QFETCH(Long, value);
    QFETCH(std::optional<uint16_t>, bit);
    QFETCH(Flag, result);
    QCOMPARE(bits.of_getbit(value, bit), result);
}

// The text carries no leading zeros, except that 0 itself is "0"; 1024 takes eleven digits and the
// largest number 31 ones.
void TestNumericBitOperation::binary_data()
{
    QTest::addColumn<Long>("value");
    QTest::addColumn<Text>("result");
    QTest::newRow("0") << Long(0) << Text("0");
    QTest::newRow("1") << Long(1) << Text("1");
    QTest::newRow("5") << Long(5) << Text("101");
    QTest::newRow("6") << Long(6) << Text("110");
    QTest::newRow("1024") << Long(1024) << Text("10000000000");
    QTest::newRow("max") << Long(2147483647) << Text(times('1', 31));
    QTest::newRow("-1") << Long(-1) << nullText;
    QTest::newRow("null") << null << nullText;
}

void TestNumericBitOperation::binary()
{
    QFETCH(Long, value);
    QFETCH(Text, result);
    QCOMPARE(bits.of_binary(value), result);
}

void TestNumericBitOperation::combine_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<Long>("a");
    QTest::addColumn<Long>("b");
    QTest::addColumn<Long>("result");
    QTest::newRow("12 and 10") << "and" << Long(12) << Long(10) << Long(8);
    QTest::newRow("12 or 10") << "or" << Long(12) << Long(10) << Long(14);
    QTest::newRow("12 xor 10") << "xor" << Long(12) << Long(10) << Long(6);
    QTest::newRow("5 xor 5") << "xor" << Long(5) << Long(5) << Long(0);
    QTest::newRow("4 or 8") << "or" << Long(4) << Long(8) << Long(12);
    QTest::newRow("12 or 1") << "or" << Long(12) << Long(1) << Long(13);
    QTest::newRow("flags of the properties dialog") << "or" << Long(4 | 8) << Long(1) << Long(13);
    // A negative operand counts as 0: -1 and 5 gives 0, where the bit pattern of -1 would give 5,
    // and -8 xor 3 gives 3.
    QTest::newRow("-1 and 5") << "and" << Long(-1) << Long(5) << Long(0);
    QTest::newRow("-1 or 5") << "or" << Long(-1) << Long(5) << Long(5);
    QTest::newRow("-8 xor 3") << "xor" << Long(-8) << Long(3) << Long(3);
    QTest::newRow("max and max") << "and" << Long(2147483647) << Long(2147483647) << Long(2147483647);
    QTest::newRow("max xor 1") << "xor" << Long(2147483647) << Long(1) << Long(2147483646);
    QTest::newRow("5 or null") << "or" << Long(5) << null << null;
    QTest::newRow("null and 5") << "and" << null << Long(5) << null;
    QTest::newRow("null xor null") << "xor" << null << null << null;
}

void TestNumericBitOperation::combine()
{
    QFETCH(QString, op);
    QFETCH(Long, a);
    QFETCH(Long, b);
    QFETCH(Long, result);
    // Any op other than "and" and "or" runs of_bitwisexor, so a misspelt name in a row is not
    // reported as such.
    const Long got = op == "and" ? bits.of_bitwiseand(a, b)
        : op == "or"             ? bits.of_bitwiseor(a, b)
                                 : bits.of_bitwisexor(a, b);
    QCOMPARE(got, result);
}

// Only the digits of the binary text are flipped, not all 32 bits: 5 is 101 and becomes 010, which
// is 2; 8 is 1000 and becomes 0111, which is 7. The single digit of 0 becomes 1.
void TestNumericBitOperation::bitwisenot_data()
{
    QTest::addColumn<Long>("value");
    QTest::addColumn<Long>("result");
    QTest::newRow("5") << Long(5) << Long(2);
    QTest::newRow("0") << Long(0) << Long(1);
    QTest::newRow("1") << Long(1) << Long(0);
    QTest::newRow("8") << Long(8) << Long(7);
    QTest::newRow("max") << Long(2147483647) << Long(0);
    QTest::newRow("1073741824") << Long(1073741824) << Long(1073741823);
    QTest::newRow("-5") << Long(-5) << null;
    QTest::newRow("null") << null << null;
}

void TestNumericBitOperation::bitwisenot()
{
    QFETCH(Long, value);
    QFETCH(Long, result);
    QCOMPARE(bits.of_bitwisenot(value), result);
}

// Characters other than 0 and 1, blanks and signs included, make the answer -1, whereas empty or
// null text gives null.
void TestNumericBitOperation::decimal_data()
{
    QTest::addColumn<Text>("text");
    QTest::addColumn<Long>("result");
    QTest::newRow("101") << Text("101") << Long(5);
    QTest::newRow("0101") << Text("0101") << Long(5);
    QTest::newRow("0") << Text("0") << Long(0);
    QTest::newRow("empty") << Text("") << null;
    QTest::newRow("null") << nullText << null;
    QTest::newRow("102") << Text("102") << Long(-1);
    QTest::newRow("leading space") << Text(" 101") << Long(-1);
    QTest::newRow("bad digit after good ones") << Text("1111x") << Long(-1);
    QTest::newRow("sign") << Text("-1") << Long(-1);
    // The 32nd digit from the right is the sign bit, so 1 and 31 zeros is the smallest number and
    // 32 ones is -1, the same value that marks malformed text.
    QTest::newRow("1 and 31 zeros") << Text("1" + times('0', 31)) << Long(INT32_MIN);
    QTest::newRow("31 ones") << Text(times('1', 31)) << Long(2147483647);
    QTest::newRow("32 ones") << Text(times('1', 32)) << Long(-1);
    QTest::newRow("33 ones") << Text(times('1', 33)) << Long(2147483647);
    // Zeros in front add nothing however many there are; places past 32 matter only once they hold
    // a 1.
    QTest::newRow("leading zeros beyond 32 places") << Text(times('0', 40) + "110") << Long(6);
    // Longer than a 16-bit counter reaches: still read, never an error.
    QTest::newRow("40000 zeros and a one") << Text(times('0', 40000) + "1") << Long(1);
}

void TestNumericBitOperation::decimal()
{
    QFETCH(Text, text);
    QFETCH(Long, result);
    QCOMPARE(bits.of_decimal(text), result);
}

void TestNumericBitOperation::allBitsOfAPositiveNumber()
{
    // of_binary and of_getbit agree on every bit, and of_decimal reads
    // of_binary back.
    for (int32_t v : {1, 2, 3, 255, 256, 65535, 123456789, 1431655765, 2147483647}) {
        // Every number in the list is positive, so of_binary has a text to give; a negative one
        // added here would dereference an empty optional.
        const QString text = *bits.of_binary(v);
        for (int n = 1; n <= 32; ++n) {
            // Digit n counts from the right end of the text: for 3, "11", n = 1 and 2 read the two
            // ones, and from n = 3 on the text is used up and the bit must be clear.
            const bool set = n <= text.size() && text.at(text.size() - n) == QLatin1Char('1');
            QCOMPARE(*bits.of_getbit(v, uint16_t(n)), set);
        }
        QCOMPARE(bits.of_decimal(text), Long(v));
        QCOMPARE(bits.of_bitwiseor(v, 0), Long(v));
        QCOMPARE(bits.of_bitwiseand(v, v), Long(v));
        QCOMPARE(bits.of_bitwisexor(v, v), Long(0));
    }
}

QTEST_MAIN(TestNumericBitOperation)
#include "test_uo_numericbitoperation.moc"
