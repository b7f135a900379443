/*
 * Drives the runtime's value type through its rules for construction, conversion, arithmetic,
 * comparison, logic and sorting. Tables do the bulk of the work: a slot ending in _data fills the
 * rows, and Qt Test then runs the slot of the same name without the suffix once for each row.
 * Columns are fetched by name and by exact C++ type, so both must agree between the two slots.
 * Operations that may raise an error run inside a wrapper that turns the exception into a marker
 * text, so a row can expect an error as it expects a value. On a mismatch the toString() overload
 * prints the debug form, which also shows the kind of a value.
 */
#include "runtime/core/error.h"
#include "runtime/core/value.h"

#include <QtTest>
#include <cmath>
#include <limits>

using rt::Decimal;
using rt::Type;
using rt::Value;

namespace rt {
// Readable failure messages for QCOMPARE on values.
char* toString(const Value& v) { return qstrdup(v.debugString().toUtf8().constData()); }
} // namespace rt

namespace {

// The parse result is dereferenced directly, so the text must be a decimal that parse() accepts.
// Building from text fixes the scale: "1.50" keeps two places, which a double literal could not
// express.
Value dec(const char* text) { return Value(*Decimal::parse(QString::fromLatin1(text))); }

// A default-constructed value is null. The tables use it both as an operand and as an expected
// result.
const Value Null;
const QDate Dec9(2017, 12, 9);
// Built from Dec9, so it must stay below it: globals in one source file are initialised in the
// order of their definitions. The odd seconds make a lost seconds part show up.
const QDateTime Dec9At8(Dec9, QTime(8, 5, 31));
const qint64 LongMax = std::numeric_limits<int64_t>::max();
// Has no positive counterpart in 64 bits, which makes it the edge case for negation and for
// subtracting one.
const qint64 LongMin = std::numeric_limits<int64_t>::min();

// A result, or a marker value for the error it raised.
template <class F> Value outcome(F f)
{
    // Only RuntimeError becomes a marker; another type of exception still leaves the function and
    // reaches the test framework.
    try {
        // A successful result passes through unchanged, so a null result stays null and cannot be
        // mistaken for an error.
        return f();
    } catch (const rt::RuntimeError& e) {
        // Division by zero has its own marker and the other error codes share one: 1 / 0 gives
        // "<div0>", a date plus a date gives "<error>". The markers are plain text values, so no
        // operand in a table should produce these texts by itself.
        return Value(e.code() == rt::RuntimeError::DivideByZero ? "<div0>" : "<error>");
    }
}

} // namespace

// The slots share nothing but the constants above and leave no state behind, so a single test or
// row can be run alone.
class TestValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Invalid Qt dates and times turn into null, while an empty text remains a value. The type
    // checks pin down which kind each constructor picks.
    void construction()
    {
        QVERIFY(Value().isNull());
        QVERIFY(Value(QDate()).isNull());
        // A default QTime is invalid, which is not the same as midnight, QTime(0, 0).
        QVERIFY(Value(QTime()).isNull());
        QVERIFY(Value(QDateTime()).isNull());
        QVERIFY(!Value("").isNull());
        QCOMPARE(Value("").type(), Type::String);
        QCOMPARE(Value(qint64(5)).type(), Type::Long);
        // A plain int has to end up as a long too, though C++ could also convert it to bool or
        // double.
        QCOMPARE(Value(5).type(), Type::Long);
        // An empty byte array still makes a blob, unlike the invalid dates above, which become
        // null.
        QCOMPARE(Value::blob(QByteArray()).type(), Type::Blob);
        // Travels through QVariant (queued signals, item models).
        const QVariant v = QVariant::fromValue(dec("1.50"));
        // Goes in with two decimal places and is compared with one, so this equality ignores
        // trailing zeros.
        QCOMPARE(v.value<Value>(), dec("1.5"));
    }

    // The general text form of each kind. The concatenation rows of the arithmetic table expect
    // the same spellings, for example 1.50 + "x" giving "1.50x".
    void generalText_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << Null << "";
        QTest::newRow("long") << Value(12) << "12";
        QTest::newRow("negative long") << Value(LongMin) << "-9223372036854775808";
        QTest::newRow("decimal keeps scale") << dec("1.50") << "1.50";
        QTest::newRow("decimal negative") << dec("-0.05") << "-0.05";
        // A double without a fraction prints no decimal point, so its text does not tell it from a
        // long; debugString() does.
        QTest::newRow("whole double") << Value(12.0) << "12";
        QTest::newRow("double shortest") << Value(0.1) << "0.1";
        // The shortest digits that read back as the same double: 16 here, while 0.1 needs only
        // one.
        QTest::newRow("double third") << Value(1.0 / 3) << "0.3333333333333333";
        QTest::newRow("true") << Value(true) << "true";
        QTest::newRow("false") << Value(false) << "false";
        QTest::newRow("text") << Value("中文") << "中文";
        QTest::newRow("date") << Value(Dec9) << "2017-12-09";
        QTest::newRow("time") << Value(QTime(8, 5, 1)) << "08:05:01";
        QTest::newRow("datetime") << Value(Dec9At8) << "2017-12-09 08:05:31";
        // Cut, not rounded: 31.999 seconds print as 31, not 32.
        QTest::newRow("datetime drops milliseconds")
            << Value(QDateTime(Dec9, QTime(8, 5, 31, 999))) << "2017-12-09 08:05:31";
        // The bytes of a blob are read as UTF-8.
        QTest::newRow("blob") << Value::blob(QStringLiteral("中文").toUtf8()) << "中文";
    }
    void generalText()
    {
        QFETCH(Value, value);
        QTEST(value.toString(), "text");
    }

    // Each text is read as a decimal, a long and a double, so that a row shows where the three
    // differ.
    void textToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<double>("real");
        // Text that is no number reads as zero in all three forms; it gives neither null nor an
        // error.
        QTest::newRow("not a number") << "abc"
                                      << "0" << qint64(0) << 0.0;
        QTest::newRow("blanks around") << " 12 "
                                       << "12" << qint64(12) << 12.0;
        // The whole text has to be a number. The leading digits are not taken, so the answer is 0
        // and not 12.
        QTest::newRow("trailing garbage") << "12abc"
                                          << "0" << qint64(0) << 0.0;
        QTest::newRow("empty") << ""
                               << "0" << qint64(0) << 0.0;
        QTest::newRow("exponent") << "1e3"
                                  << "1000" << qint64(1000) << 1000.0;
        QTest::newRow("fraction truncates") << "12.7"
                                            << "12.7" << qint64(12) << 12.7;
        // Truncation goes towards zero: -12.7 gives -12, where rounding down would give -13.
        QTest::newRow("negative fraction truncates") << "-12.7"
                                                     << "-12.7" << qint64(-12) << -12.7;
        // The decimal keeps the trailing zeros of the text, while the double only has the numeric
        // value.
        QTest::newRow("money") << "-123.4500"
                               << "-123.4500" << qint64(-123) << -123.45;
        // Three different answers to a number that is too large: the decimal falls back to 0, the
        // long stops at its maximum and the double holds it.
        QTest::newRow("beyond decimal range") << "1e300"
                                              << "0" << LongMax << 1e300;
        QTest::newRow("thousands separator") << "1,000"
                                             << "0" << qint64(0) << 0.0;
        // As a double both the text and the literal round to 9223372036854775808, so that column
        // still matches. The long and the decimal must keep every digit.
        QTest::newRow("largest long") << "9223372036854775807"
                                      << "9223372036854775807" << LongMax << 9223372036854775807.0;
    }
    void textToNumber()
    {
        QFETCH(QString, text);
        const Value v(text);
        QTEST(v.toDecimal().toString(), "decimal");
        // int64_t and qint64 may be different C++ types of the same width, and the column was
        // added as qint64, so the result is cast to match.
        QTEST(qint64(v.toLong()), "whole");
        QTEST(v.toDouble(), "real");
    }

    void numberConversions()
    {
        QCOMPARE(dec("-2.9").toLong(), int64_t(-2));
        QCOMPARE(Value(-2.9).toLong(), int64_t(-2));
        // A plain C++ cast of 1e30 to a 64-bit integer is undefined, so the conversion has to
        // clamp to the limit.
        QCOMPARE(Value(1e30).toLong(), LongMax);
        // NaN has no side to clamp to and gives 0.
        QCOMPARE(Value(std::nan("")).toLong(), int64_t(0));
        // The decimal takes the short digits of the double, not its exact binary value, which
        // begins 0.1000000000000000055.
        QCOMPARE(Value(0.1).toDecimal().toString(), QStringLiteral("0.1"));
        QCOMPARE(Value(7).toDecimal().toString(), QStringLiteral("7"));
        // A date has no reading as a number: the conversion gives 0 and raises nothing.
        QCOMPARE(Value(Dec9).toDecimal().toString(), QStringLiteral("0"));
        QCOMPARE(Null.toLong(), int64_t(0));
        // Qt treats a null QString and "" as equal, so this checks that the text is empty and not
        // which of the two it is.
        QCOMPARE(Null.toString(), QString());
    }

    // Numbers are true when they are not zero. Text is true as the word true or yes, or as a
    // number other than zero; other text is false.
    void toBool_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("null") << Null << false;
        QTest::newRow("zero") << Value(0) << false;
        QTest::newRow("one") << Value(1) << true;
        QTest::newRow("decimal zero") << dec("0.00") << false;
        QTest::newRow("decimal") << dec("0.01") << true;
        // Truncating to a long first would give 0 and so false; the fraction has to count.
        QTest::newRow("double") << Value(-0.5) << true;
        QTest::newRow("true text any case") << Value("TRUE") << true;
        QTest::newRow("yes text") << Value("Yes") << true;
        QTest::newRow("number text") << Value("2") << true;
        QTest::newRow("zero text") << Value("0") << false;
        QTest::newRow("other text") << Value("no") << false;
        QTest::newRow("empty text") << Value("") << false;
    }
    void toBool()
    {
        QFETCH(Value, value);
        QTEST(value.toBool(), "expected");
    }

    // One text is read as a date, a time and a moment. An invalid QDate, QTime or QDateTime in a
    // column means that the text has no such reading.
    void temporalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("datetime");
        // Invalid on purpose: a bare date has no time of its own, though as a moment it starts at
        // 00:00.
        const QTime none;
        QTest::newRow("iso date") << "2017-12-09" << Dec9 << none << QDateTime(Dec9, QTime(0, 0));
        QTest::newRow("short date") << "2017-1-9" << QDate(2017, 1, 9) << none
                                    << QDateTime(QDate(2017, 1, 9), QTime(0, 0));
        QTest::newRow("slashes") << "2017/12/09" << Dec9 << none << QDateTime(Dec9, QTime(0, 0));
        QTest::newRow("datetime") << "2017-12-09 08:05:31" << Dec9 << QTime(8, 5, 31) << Dec9At8;
        QTest::newRow("datetime no seconds")
            << "2017-12-09 08:05" << Dec9 << QTime(8, 5) << QDateTime(Dec9, QTime(8, 5));
        QTest::newRow("blanks") << " 2017-12-09 " << Dec9 << none << QDateTime(Dec9, QTime(0, 0));
        // A bare time gives no moment, since there is no date to attach it to.
        QTest::newRow("time only") << "23:59:59" << QDate() << QTime(23, 59, 59) << QDateTime();
        QTest::newRow("short time") << "8:05" << QDate() << QTime(8, 5) << QDateTime();
        QTest::newRow("no such month") << "2017-13-01" << QDate() << none << QDateTime();
        // 2017 is not a leap year, so the day is checked against the month and the year.
        QTest::newRow("no such day") << "2017-02-29" << QDate() << none << QDateTime();
        // A bad time spoils the whole text: even the date part, valid by itself, is not returned.
        QTest::newRow("no such hour") << "2017-12-09 25:00" << QDate() << none << QDateTime();
        QTest::newRow("no separators") << "20171209" << QDate() << none << QDateTime();
        // Dashes and slashes are both accepted, but not within one date.
        QTest::newRow("mixed separators") << "2017-12/09" << QDate() << none << QDateTime();
        QTest::newRow("trailing garbage") << "2017-12-09x" << QDate() << none << QDateTime();
        QTest::newRow("empty") << "" << QDate() << none << QDateTime();
    }
    void temporalTexts()
    {
        QFETCH(QString, text);
        const Value v(text);
        QTEST(v.toDate(), "date");
        QTEST(v.toTime(), "time");
        QTEST(v.toDateTime(), "datetime");
    }

    // The operator is a text column that arithmetic() turns into a call. Expected values are
    // written in the kind the result should have, so 6 / 3 is written as the decimal 2.
    void arithmetic_data()
    {
        QTest::addColumn<Value>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<Value>("b");
        QTest::addColumn<Value>("expected");
        // Null wins over everything, even over a division by zero.
        QTest::newRow("null + long") << Null << "+" << Value(1) << Null;
        QTest::newRow("long + null") << Value(1) << "+" << Null << Null;
        // Null also wins over concatenation: the result is null, not "a".
        QTest::newRow("text + null") << Value("a") << "+" << Null << Null;
        QTest::newRow("null - decimal") << Null << "-" << dec("1.5") << Null;
        QTest::newRow("null * double") << Null << "*" << Value(2.0) << Null;
        QTest::newRow("null / zero") << Null << "/" << Value(0) << Null;
        QTest::newRow("date + null") << Value(Dec9) << "+" << Null << Null;
        QTest::newRow("null ^ 2") << Null << "^" << Value(2) << Null;

        QTest::newRow("long + long") << Value(2) << "+" << Value(3) << Value(5);
        QTest::newRow("long / long is decimal") << Value(10) << "/" << Value(4) << dec("2.5");
        // The result is a decimal even when the division comes out even, so its kind does not
        // depend on the operands' values.
        QTest::newRow("exact long quotient is decimal") << Value(6) << "/" << Value(3) << dec("2");
        // A quotient without end is cut to a limited number of digits.
        QTest::newRow("long third") << Value(1) << "/" << Value(3) << dec("0.3333333333333333333333333333");
        QTest::newRow("long + decimal") << Value(1) << "+" << dec("0.50") << dec("1.50");
        QTest::newRow("decimal * long") << dec("1.5") << "*" << Value(3) << dec("4.5");
        // A double operand makes the result a double. These fractions are exact in binary, so the
        // sum has no rounding error.
        QTest::newRow("decimal + double") << dec("0.5") << "+" << Value(0.25) << Value(0.75);
        QTest::newRow("long * double") << Value(3) << "*" << Value(0.5) << Value(1.5);

        // A long result that does not fit moves to decimal instead of wrapping round:
        // 9223372036854775807 + 1 keeps all its digits.
        QTest::newRow("long + overflows to decimal") << Value(LongMax) << "+" << Value(1) << dec("9223372036854775808");
        QTest::newRow("long - overflows to decimal")
            << Value(LongMin) << "-" << Value(1) << dec("-9223372036854775809");
        QTest::newRow("long * overflows to decimal")
            << Value(LongMax) << "*" << Value(LongMax) << dec("85070591730234615847396907784232501249");

        QTest::newRow("concatenation") << Value("a") << "+" << Value("b") << Value("ab");
        QTest::newRow("text + long") << Value("n=") << "+" << Value(5) << Value("n=5");
        QTest::newRow("decimal + text") << dec("1.50") << "+" << Value("x") << Value("1.50x");
        // With + a single text operand is enough to concatenate, even if it looks like a number:
        // "12" + 3 is "123". The other operators read the text as a number, so "12" * 2 is 24.
        QTest::newRow("number text + long concatenates") << Value("12") << "+" << Value(3) << Value("123");
        QTest::newRow("text + date") << Value("on ") << "+" << Value(Dec9) << Value("on 2017-12-09");
        QTest::newRow("number text * long") << Value("12") << "*" << Value(2) << Value(24);
        // Text that is no number counts as 0, as in the conversions above.
        QTest::newRow("other text * long") << Value("abc") << "*" << Value(2) << Value(0);
        QTest::newRow("decimal text - long") << Value("1.5") << "-" << Value(1) << dec("0.5");

        QTest::newRow("date + days") << Value(QDate(2017, 12, 31)) << "+" << Value(1) << Value(QDate(2018, 1, 1));
        // Days are counted on the calendar: 2018 has no 29 February, so the day before 1 March is
        // the 28th.
        QTest::newRow("date - days") << Value(QDate(2018, 3, 1)) << "-" << Value(1) << Value(QDate(2018, 2, 28));
        QTest::newRow("days + date") << Value(10) << "+" << Value(Dec9) << Value(QDate(2017, 12, 19));
        QTest::newRow("datetime + days") << Value(Dec9At8) << "+" << Value(1)
                                         << Value(QDateTime(QDate(2017, 12, 10), QTime(8, 5, 31)));
        // The fraction of a day counts for a moment: 0.5 is 12 hours, which takes 08:05:31 to
        // 20:05:31.
        QTest::newRow("datetime + half a day")
            << Value(Dec9At8) << "+" << dec("0.5") << Value(QDateTime(Dec9, QTime(20, 5, 31)));
        // For a time the number means seconds, where for a date or a moment it means days.
        QTest::newRow("time + seconds") << Value(QTime(8, 0)) << "+" << Value(30) << Value(QTime(8, 0, 30));
        // 23:59:50 plus 20 seconds passes midnight by 10 seconds; the day that is gained is
        // dropped.
        QTest::newRow("time wraps at midnight")
            << Value(QTime(23, 59, 50)) << "+" << Value(20) << Value(QTime(0, 0, 10));

        QTest::newRow("long / zero") << Value(1) << "/" << Value(0) << Value("<div0>");
        QTest::newRow("decimal / zero") << dec("1.5") << "/" << dec("0.00") << Value("<div0>");
        // Division by zero is an error for doubles too, where plain C++ floating point would give
        // infinity.
        QTest::newRow("double / zero") << Value(1.0) << "/" << Value(0.0) << Value("<div0>");
        // "abc" reads as 0, so this is a division by zero and not an error about kinds.
        QTest::newRow("by a non-number text") << Value(1) << "/" << Value("abc") << Value("<div0>");
        QTest::newRow("date + date") << Value(Dec9) << "+" << Value(Dec9) << Value("<error>");
        // A boolean is not taken as 0 or 1 in arithmetic.
        QTest::newRow("boolean + long") << Value(true) << "+" << Value(1) << Value("<error>");
        QTest::newRow("date * long") << Value(Dec9) << "*" << Value(2) << Value("<error>");
        // A long can move up to decimal, but a decimal that runs out of digits raises an error.
        QTest::newRow("decimal overflow")
            << dec("99999999999999999999999999999999999999") << "+" << Value(1) << Value("<error>");

        QTest::newRow("long power") << Value(2) << "^" << Value(10) << Value(1024);
        // 2 to the 63rd is one more than the largest long.
        QTest::newRow("long power overflows to decimal") << Value(2) << "^" << Value(63) << dec("9223372036854775808");
        QTest::newRow("negative exponent") << Value(2) << "^" << Value(-1) << dec("0.5");
        // Worked out in decimal, so it is exactly 1.21; the same power in doubles gives
        // 1.2100000000000002.
        QTest::newRow("decimal power exact") << dec("1.1") << "^" << Value(2) << dec("1.21");
        QTest::newRow("fractional exponent") << Value(4) << "^" << Value(0.5) << Value(2.0);
        QTest::newRow("negative base odd") << Value(-2) << "^" << Value(3) << Value(-8);
        QTest::newRow("zero to the zero") << Value(0) << "^" << Value(0) << Value(1);
        // A negative exponent means a reciprocal, here 1 / 0.
        QTest::newRow("zero to negative") << Value(0) << "^" << Value(-1) << Value("<div0>");
        QTest::newRow("power overflow") << Value(10) << "^" << Value(40) << Value("<error>");
        // 0.1 to the power -40 is 10 to the 40th, the same overflow as in the row above, reached
        // from a small base.
        QTest::newRow("reciprocal overflow") << dec("0.1") << "^" << Value(-40) << Value("<error>");
    }
    void arithmetic()
    {
        QFETCH(Value, a);
        QFETCH(QString, op);
        QFETCH(Value, b);
        // The lambda declares no return type, so its branches must all return the same type.
        const Value got = outcome([&] {
            switch (op[0].unicode()) {
            case '+': return a + b;
            case '-': return a - b;
            case '*': return a * b;
            case '/': return a / b;
            // Stands for "^". An unknown operator text would end up here too, so a new operator
            // needs its own case.
            default: return Value::power(a, b);
            }
        });
        QTEST(got, "expected");
    }

    void negation_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<Value>("expected");
        QTest::newRow("null") << Null << Null;
        QTest::newRow("long") << Value(5) << Value(-5);
        // 9223372036854775808 is one above the largest long, so the result becomes a decimal.
        QTest::newRow("smallest long") << Value(LongMin) << dec("9223372036854775808");
        QTest::newRow("decimal") << dec("-1.50") << dec("1.50");
        QTest::newRow("double") << Value(0.5) << Value(-0.5);
        // The text is read as a number first, and the result is a number, not a text.
        QTest::newRow("number text") << Value("3") << Value(-3);
        QTest::newRow("date") << Value(Dec9) << Value("<error>");
    }
    void negation()
    {
        QFETCH(Value, value);
        QTEST(outcome([&] { return -value; }), "expected");
    }

    // The six letters follow the order of the ops array in comparisons(). Equal operands read
    // "TFFTFT": = is true, <> false, < false, <= true, > false, >= true.
    void comparisons_data()
    {
        // Expected results of =, <>, <, <=, >, >=, each "T", "F", "N" (null) or "E" (error).
        QTest::addColumn<Value>("a");
        QTest::addColumn<Value>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null left") << Null << Value(1) << "NNNNNN";
        QTest::newRow("null right") << Value("a") << Null << "NNNNNN";
        // Two nulls are not equal here: the answer is null. order() and same() treat them as
        // equal.
        QTest::newRow("both null") << Null << Null << "NNNNNN";
        QTest::newRow("long and decimal") << Value(1) << dec("1.00") << "TFFTFT";
        QTest::newRow("decimal scales") << dec("1.5") << dec("1.50") << "TFFTFT";
        // The exact binary value of 0.1 lies slightly above the decimal 0.1, so the two only match
        // by the double's short digits.
        QTest::newRow("double and decimal") << Value(0.1) << dec("0.1") << "TFFTFT";
        QTest::newRow("long and double") << Value(2) << Value(2.5) << "FTTTFF";
        // The left side is the next double above 1, so two doubles are compared without any
        // tolerance.
        QTest::newRow("doubles exactly") << Value(1.0000000000000002) << Value(1.0) << "FTFFTT";
        // Converted to doubles both sides would round to the same number and look equal.
        QTest::newRow("large decimal and long") << dec("9223372036854775808") << Value(LongMax) << "FTFFTT";
        QTest::newRow("texts") << Value("abc") << Value("abd") << "FTTTFF";
        QTest::newRow("texts case sensitive") << Value("a") << Value("A") << "FTFFTT";
        // B is code 66 and a is code 97. A dictionary order would put them the other way round.
        QTest::newRow("texts by code units") << Value("B") << Value("a") << "FTTTFF";
        QTest::newRow("empty text and blank") << Value("") << Value(" ") << "FTTTFF";
        // A text against a number compares as numbers. As texts "10" would come before "9".
        QTest::newRow("number text and number") << Value("10") << Value(9) << "FTFFTT";
        QTest::newRow("non-number text is zero") << Value("abc") << Value(0) << "TFFTFT";
        QTest::newRow("booleans") << Value(false) << Value(true) << "FTTTFF";
        QTest::newRow("date and midnight") << Value(Dec9) << Value(QDateTime(Dec9, QTime(0, 0))) << "TFFTFT";
        QTest::newRow("date and later moment") << Value(Dec9) << Value(Dec9At8) << "FTTTFF";
        QTest::newRow("date text and date") << Value("2017-12-09") << Value(Dec9) << "TFFTFT";
        // The time in the text is kept: 08:00 on that day is later than the midnight the date
        // stands for.
        QTest::newRow("datetime text and date") << Value("2017-12-09 08:00") << Value(Dec9) << "FTFFTT";
        QTest::newRow("times") << Value(QTime(8, 0)) << Value(QTime(7, 59, 59)) << "FTFFTT";
        // Kinds that cannot be compared are simply unequal, but asking which is smaller raises an
        // error.
        QTest::newRow("boolean and date") << Value(true) << Value(Dec9) << "FTEEEE";
    }
    void comparisons()
    {
        QFETCH(Value, a);
        QFETCH(Value, b);
        QFETCH(QString, expected);
        using Cmp = Value (*)(const Value&, const Value&);
        // Must stay in the order of the letters in the expected column.
        const Cmp ops[] = {Value::equal,     Value::notEqual, Value::less,
                           Value::lessEqual, Value::greater,  Value::greaterEqual};
        QString got;
        for (Cmp op : ops) {
            // Caught inside the loop, so an error from one operator adds its letter and the
            // remaining ones still run, as "FTEEEE" needs.
            try {
                const Value r = op(a, b);
                // Null is tested first, so asBool() is only asked of a result that is there.
                got += r.isNull() ? u'N' : (r.asBool() ? u'T' : u'F');
            } catch (const rt::RuntimeError&) {
                got += u'E';
            }
        }
        QCOMPARE(got, expected);
    }

    // Null counts as unknown, and the result is null only if the other operand does not settle it:
    // false and null is false, but true and null is null.
    void logic_data()
    {
        QTest::addColumn<Value>("a");
        QTest::addColumn<Value>("b");
        QTest::addColumn<Value>("andResult");
        QTest::addColumn<Value>("orResult");
        const Value T(true), F(false);
        QTest::newRow("T T") << T << T << T << T;
        QTest::newRow("T F") << T << F << F << T;
        QTest::newRow("F F") << F << F << F << F;
        QTest::newRow("F null") << F << Null << F << Null;
        QTest::newRow("null F") << Null << F << F << Null;
        QTest::newRow("T null") << T << Null << Null << T;
        QTest::newRow("null T") << Null << T << Null << T;
        QTest::newRow("null null") << Null << Null << Null << Null;
        QTest::newRow("numbers as conditions") << Value(2) << Value(0) << F << T;
    }
    void logic()
    {
        QFETCH(Value, a);
        QFETCH(Value, b);
        QTEST(Value::logicalAnd(a, b), "andResult");
        QTEST(Value::logicalOr(a, b), "orResult");
    }

    void logicalNot()
    {
        QCOMPARE(Value::logicalNot(Value(true)), Value(false));
        QCOMPARE(Value::logicalNot(Value(false)), Value(true));
        QCOMPARE(Value::logicalNot(Null), Null);
    }

    // A sort order has to answer for every pair here with -1, 0 or 1, including those where the
    // operators above give null or an error.
    void order_data()
    {
        QTest::addColumn<Value>("a");
        QTest::addColumn<Value>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("nulls") << Null << Null << 0;
        QTest::newRow("null first") << Null << Value(-1e300) << -1;
        QTest::newRow("null before empty text") << Null << Value("") << -1;
        QTest::newRow("numbers across kinds") << Value(1) << dec("2.5") << -1;
        QTest::newRow("decimal scales") << dec("2.50") << dec("2.5") << 0;
        QTest::newRow("double and long") << Value(3.5) << Value(3) << 1;
        QTest::newRow("texts") << Value("b") << Value("a") << 1;
        QTest::newRow("dates") << Value(Dec9) << Value(QDate(2018, 1, 1)) << -1;
        // In floating point NaN is neither less than, equal to nor greater than a number, which
        // would upset a sort. Here it gets a fixed place below the numbers.
        QTest::newRow("nan below numbers") << Value(std::nan("")) << Value(-1e300) << -1;
        QTest::newRow("nan equals nan") << Value(std::nan("")) << Value(std::nan("")) << 0;
        // Kinds that cannot be compared are ranked by kind, whatever their values.
        QTest::newRow("boolean before date by kind") << Value(true) << Value(Dec9) << -1;
        QTest::newRow("blob after time by kind") << Value::blob("x") << Value(QTime(1, 0)) << 1;
    }
    void order()
    {
        QFETCH(Value, a);
        QFETCH(Value, b);
        QFETCH(int, expected);
        QCOMPARE(Value::order(a, b), expected);
        // Swapping the operands must flip the sign, or a sort could depend on the order in which
        // it meets the rows.
        QCOMPARE(Value::order(b, a), -expected);
    }

    // A stricter test than equal(): the kind must match too, but the scale of a decimal need not.
    // It answers true or false, never null.
    void same_data()
    {
        QTest::addColumn<Value>("a");
        QTest::addColumn<Value>("b");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nulls") << Null << Null << true;
        QTest::newRow("decimal scales") << dec("1.50") << dec("1.5") << true;
        // equal() calls this pair equal; same() does not, because the kinds differ.
        QTest::newRow("long and decimal differ") << Value(1) << dec("1") << false;
        QTest::newRow("empty text is not null") << Value("") << Null << false;
        QTest::newRow("texts") << Value("a") << Value("a") << true;
        QTest::newRow("nan") << Value(std::nan("")) << Value(std::nan("")) << true;
        QTest::newRow("dates") << Value(Dec9) << Value(QDate(2017, 12, 9)) << true;
    }
    void same()
    {
        QFETCH(Value, a);
        QFETCH(Value, b);
        QTEST(a.same(b), "expected");
    }

    // The spelling shows the kind: quotes for text, a final d for a decimal, an exponent for a
    // double, so that 12 and '12' are told apart in a failure message.
    void debugString_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << Null << "null";
        QTest::newRow("text") << Value("text") << "'text'";
        QTest::newRow("long") << Value(12) << "12";
        QTest::newRow("decimal") << dec("12.50") << "12.50d";
        QTest::newRow("double") << Value(1.5) << "1.5e0";
        QTest::newRow("date") << Value(Dec9) << "date(2017-12-09)";
        QTest::newRow("boolean") << Value(true) << "true";
    }
    void debugString()
    {
        QFETCH(Value, value);
        QTEST(value.debugString(), "text");
    }
};

// Creates no application object, as these tests need no event loop. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestValue)
#include "test_value.moc"
