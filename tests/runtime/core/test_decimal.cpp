/*
 * Exercises a decimal number type that stores an integer coefficient with a scale of 0 to 28 and
 * at most 38 digits. Tables of texts go through parsing, arithmetic, rounding, remainder,
 * comparison and double conversion, and results are mostly compared as text, so a wrong number of
 * decimals fails even where the value is right. Errors are turned into words by a small helper,
 * which lets a table list "overflow" or "div0" beside ordinary results. Two tests add
 * pseudo-random values from fixed seeds, so a failing value turns up again in the next run.
 */
#include "runtime/core/decimal.h"
#include "runtime/core/error.h"

#include <QRandomGenerator>
#include <QtTest>
#include <charconv>
#include <cmath>
#include <limits>

using rt::Decimal;

namespace {

Decimal dec(const char* text)
{
    // A literal that does not parse ends the whole run with its text, before the empty optional
    // could be dereferenced.
    const auto d = Decimal::parse(QString::fromLatin1(text));
    if (!d)
        qFatal("bad decimal literal in test: %s", text);
    return *d;
}

// Outcome of an operation as text: the result, "overflow" or "div0".
template <class F> QString outcome(F f)
{
    // The callable runs inside the try block, so callers must pass the operation itself and not a
    // finished result. Any RuntimeError other than DivideByZero is reported as overflow; other
    // exception types pass through.
    try {
        return f().toString();
    } catch (const rt::RuntimeError& e) {
        return e.code() == rt::RuntimeError::DivideByZero ? QStringLiteral("div0") : QStringLiteral("overflow");
    }
}

// The largest magnitude the type holds: one more needs a 39th digit and overflows.
const char* Max38 = "99999999999999999999999999999999999999";

} // namespace

// A slot named like another with _data appended fills the table for it. Rows are independent, and
// the row name is what a failure message shows.
class TestDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseAccepts_data()
    {
        // Parsing keeps the decimals as written, so "-123.4500" has scale 4. An exponent shifts
        // the scale: "1.50e1" is 150 with scale 2 - 1 = 1, hence "15.0". If the scale would go
        // below zero, as for "1e3", the coefficient is multiplied out instead.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("scale kept") << "-123.4500"
                                    << "-123.4500";
        QTest::newRow("plus sign") << "+1"
                                   << "1";
        QTest::newRow("leading point") << ".5"
                                       << "0.5";
        QTest::newRow("trailing point") << "5."
                                        << "5";
        QTest::newRow("exponent") << "1e3"
                                  << "1000";
        QTest::newRow("negative exponent") << "1.5E-2"
                                           << "0.015";
        QTest::newRow("exponent with plus") << "2.5e+1"
                                            << "25";
        QTest::newRow("exponent keeps decimals") << "1.50e1"
                                                 << "15.0";
        QTest::newRow("blanks around") << " \t 42 \n"
                                       << "42";
        QTest::newRow("leading zeros") << "0001.10"
                                       << "1.10";
        // Zero carries no sign, but its scale survives.
        QTest::newRow("negative zero") << "-0.00"
                                       << "0.00";
        QTest::newRow("38 digits") << Max38 << Max38;
        QTest::newRow("scale 28") << "0.1234567890123456789012345678"
                                  << "0.1234567890123456789012345678";
        // Decimals beyond the 28th are rounded, not rejected: five in the 29th place goes up to
        // one in the 28th.
        QTest::newRow("29th decimal rounds up") << "0.00000000000000000000000000005"
                                                << "0.0000000000000000000000000001";
        QTest::newRow("29th decimal rounds down") << "-1.00000000000000000000000000004"
                                                  << "-1.0000000000000000000000000000";
        QTest::newRow("long fraction") << "0.3333333333333333333333333333333333333333333333333333"
                                       << "0.3333333333333333333333333333";
    }
    void parseAccepts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto d = Decimal::parse(text);
        QVERIFY2(d.has_value(), qPrintable(text));
        QCOMPARE(d->toString(), expected);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        // Rejection means an empty optional, not an exception, and that includes values out of
        // range: 1e38 is well formed but needs 39 digits. Grouping commas, hexadecimal, inner
        // blanks and full-width digits are refused as well. The empty text needs a row name of its
        // own.
        for (const char* t : {"",      "   ",  "abc", "12abc", "1,000",
                              "1.2.3", "--1",  "+-1", ".",     "-",
                              "e3",    "1e",   "1e+", "1 2",   "0x10",
                              "1e3.5", "nan",  "inf", "１２",  "100000000000000000000000000000000000000",
                              "1e38",  "-1E40"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromUtf8(t);
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!Decimal::parse(text).has_value());
    }

    void texts_data()
    {
        // The value is coefficient / 10^scale, so -5 with scale 3 is -0.005. The plain text shows
        // every decimal of the scale; the shortest one drops trailing zeros, and the point too
        // when no decimals remain, as in 100 with scale 2: "1.00" against "1".
        QTest::addColumn<qint64>("coefficient");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("money") << qint64(12345) << 2 << "123.45"
                               << "123.45";
        QTest::newRow("small negative") << qint64(-5) << 3 << "-0.005"
                                        << "-0.005";
        QTest::newRow("trailing zero") << qint64(150) << 2 << "1.50"
                                       << "1.5";
        QTest::newRow("whole") << qint64(100) << 2 << "1.00"
                               << "1";
        QTest::newRow("zero") << qint64(0) << 2 << "0.00"
                              << "0";
        QTest::newRow("negative zero coefficient") << qint64(-0) << 0 << "0"
                                                   << "0";
    }
    void texts()
    {
        QFETCH(qint64, coefficient);
        QFETCH(int, scale);
        const Decimal d = Decimal::fromParts(coefficient, scale);
        // QTEST compares with the column of that name in the current row, so no QFETCH is needed
        // for it.
        QTEST(d.toString(), "plain");
        QTEST(d.toShortString(), "shortest");
    }

    void fromPartsOutOfRange()
    {
        // A scale beyond 28 rounds, a negative one multiplies out.
        QCOMPARE(Decimal::fromParts(15, 29).toString(), QStringLiteral("0.0000000000000000000000000002"));
        // 12 with scale -3 is 12 * 1000. In the same way 1 with scale -38 would be 10^38, one
        // digit too many, so that call throws.
        QCOMPARE(Decimal::fromParts(12, -3).toString(), QStringLiteral("12000"));
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, Decimal::fromParts(1, -38));
        // Only the top bit is set, which as a signed value is -2^127. Its magnitude has 39 digits
        // and no positive counterpart in __int128. With scale 0 there are no decimals to give up,
        // so it throws; with scale 10 the last decimal is rounded away and 38 digits remain,
        // ending in 588410573 instead of 5884105728.
        const __int128 lowest = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, Decimal::fromParts(lowest, 0));
        QCOMPARE(Decimal::fromParts(lowest, 10).toString(), QStringLiteral("-17014118346046923173168730371.588410573"));
    }

    void arithmetic_data()
    {
        // Sums and differences take the larger scale of the two operands: 1.50 + 2 is 3.50. Only
        // when the result would need more than 38 digits are decimals given up.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("add tenths") << "0.1"
                                    << "+"
                                    << "0.2"
                                    << "0.3";
        QTest::newRow("add across scales") << "1.50"
                                           << "+"
                                           << "2"
                                           << "3.50";
        QTest::newRow("carry into 29th digit") << "9999999999999999999999999999"
                                               << "+"
                                               << "1"
                                               << "10000000000000000000000000000";
        QTest::newRow("scale 28 sums") << "0.0000000000000000000000000001"
                                       << "+"
                                       << "0.0000000000000000000000000001"
                                       << "0.0000000000000000000000000002";
        QTest::newRow("29 significant digits") << "1"
                                               << "+"
                                               << "0.0000000000000000000000000001"
                                               << "1.0000000000000000000000000001";
        // A result of zero keeps the scale but loses the sign.
        QTest::newRow("sum to zero has no sign") << "-1.5"
                                                 << "+"
                                                 << "1.5"
                                                 << "0.0";
        // The exact sum has 39 digits at scale 1. The decimal is dropped, and .4 rounds down.
        QTest::newRow("too wide sum rounds decimals") << Max38 << "+"
                                                      << "0.4" << Max38;
        // The exact sum ends in .55. One decimal has to go, and the half rounds up to .6.
        QTest::newRow("too wide sum rounds up") << "9999999999999999999999999999999999999.4"
                                                << "+"
                                                << "0.15"
                                                << "9999999999999999999999999999999999999.6";
        // Without decimals to give up, the 39th digit is an error.
        QTest::newRow("add overflow") << Max38 << "+"
                                      << "1"
                                      << "overflow";
        QTest::newRow("sub below scale 28") << "1"
                                            << "-"
                                            << "0.0000000000000000000000000001"
                                            << "0.9999999999999999999999999999";
        QTest::newRow("sub tenths") << "0.3"
                                    << "-"
                                    << "0.1"
                                    << "0.2";
        QTest::newRow("sub crosses zero") << "1.25"
                                          << "-"
                                          << "3"
                                          << "-1.75";
        QTest::newRow("sub to zero") << "-2.5"
                                     << "-"
                                     << "-2.5"
                                     << "0.0";
        QTest::newRow("sub overflow") << "-99999999999999999999999999999999999999"
                                      << "-"
                                      << "1"
                                      << "overflow";
        // A product has the sum of both scales, here 1 + 2 = 3, and trailing zeros are not
        // removed.
        QTest::newRow("mul keeps both scales") << "1.5"
                                               << "*"
                                               << "2.00"
                                               << "3.000";
        QTest::newRow("mul by zero") << "-0.5"
                                     << "*"
                                     << "0"
                                     << "0.0";
        QTest::newRow("mul exact") << "1.1"
                                   << "*"
                                   << "1.1"
                                   << "1.21";
        QTest::newRow("mul signs") << "-1.5"
                                   << "*"
                                   << "-4"
                                   << "6.0";
        // Scales 15 and 14 add up to 29, one too many. The exact product is 1.5 * 10^-28, so the
        // last place rounds up to 2.
        QTest::newRow("mul beyond scale 28 rounds") << "0.000000000000015"
                                                    << "*"
                                                    << "0.00000000000001"
                                                    << "0.0000000000000000000000000002";
        // The scales add up to 20, but the integer part already takes 28 digits, so only 10
        // decimals fit into 38.
        QTest::newRow("mul beyond 38 digits rounds") << "1234567890123456789.1234567891"
                                                     << "*"
                                                     << "1000000000.0000000001"
                                                     << "1234567890123456789246913578.1123456789";
        QTest::newRow("mul fills 38 digits") << "9999999999999999999"
                                             << "*"
                                             << "10000000000000000000"
                                             << "99999999999999999990000000000000000000";
        // The product is 10^38, just past the limit, while the row before stays just within it.
        QTest::newRow("mul overflow") << "10000000000000000000"
                                      << "*"
                                      << "10000000000000000000"
                                      << "overflow";
        // The integer part alone is about 1.2 * 10^39, so giving up decimals cannot help.
        QTest::newRow("mul overflow with decimals") << "12345678901234567890.5"
                                                    << "*"
                                                    << "98765432109876543210.5"
                                                    << "overflow";
        // A quotient that does not end is rounded to 28 significant digits, with a half going away
        // from zero, and has at most 28 decimals. The rows below show which of the two limits
        // applies first.
        QTest::newRow("one third") << "1"
                                   << "/"
                                   << "3"
                                   << "0.3333333333333333333333333333";
        QTest::newRow("two thirds round up") << "2"
                                             << "/"
                                             << "3"
                                             << "0.6666666666666666666666666667";
        QTest::newRow("negative two thirds") << "-2"
                                             << "/"
                                             << "3"
                                             << "-0.6666666666666666666666666667";
        QTest::newRow("exact quotient") << "10"
                                        << "/"
                                        << "4"
                                        << "2.5";
        // Trailing zeros are removed from an exact quotient, but not below the scale of the
        // dividend: 10.00 / 2 stays 5.00, while 10 / 4 is 2.5.
        QTest::newRow("quotient keeps dividend scale") << "10.00"
                                                       << "/"
                                                       << "2"
                                                       << "5.00";
        QTest::newRow("by a fraction") << "100"
                                       << "/"
                                       << "0.01"
                                       << "10000";
        // Two digits before the point leave 26 after it.
        QTest::newRow("28 significant digits") << "7"
                                               << "/"
                                               << "0.3"
                                               << "23.33333333333333333333333333";
        QTest::newRow("sevenths") << "1234.5678"
                                  << "/"
                                  << "0.0007"
                                  << "1763668.285714285714285714286";
        // The scale limit applies first here: 28 decimals, of which the leading zero leaves only
        // 27 significant digits.
        QTest::newRow("capped at scale 28") << "1"
                                            << "/"
                                            << "30"
                                            << "0.0333333333333333333333333333";
        // The limit of 28 significant digits cuts decimals only. An integer part of 32 digits is
        // returned in full.
        QTest::newRow("long integer quotient") << "12345678901234567890123456789012"
                                               << "/"
                                               << "1"
                                               << "12345678901234567890123456789012";
        // The divisor's coefficient, 123456789012345678905, exceeds 2^64, so this row covers a
        // division by a value wider than one machine word.
        QTest::newRow("divisor beyond 64 bits") << "123456789012345678901234567890"
                                                << "/"
                                                << "12345678901234567890.5"
                                                << "9999999999.999999999694999996";
        QTest::newRow("tiny by huge") << "1"
                                      << "/"
                                      << "30000000000000000000000"
                                      << "0.0000000000000000000000333333";
        // The integer part has 37 digits and is kept exact to the units; the fraction is rounded
        // off.
        QTest::newRow("long integer part kept whole") << "-98765432109876543210987654321"
                                                      << "/"
                                                      << "-0.000000012345678901234567891"
                                                      << "8000000072900000662822006025833154782";
        // A third of the smallest step rounds to zero, yet the result still shows the dividend's
        // 28 decimals.
        QTest::newRow("tiny quotient keeps dividend scale") << "0.0000000000000000000000000001"
                                                            << "/"
                                                            << "3"
                                                            << "0.0000000000000000000000000000";
        QTest::newRow("zero dividend") << "0.00"
                                       << "/"
                                       << "7"
                                       << "0.00";
        // Dividing by 0.01 adds two digits to a dividend that already fills the range.
        QTest::newRow("division overflow") << "10000000000000000000000000000000000000"
                                           << "/"
                                           << "0.01"
                                           << "overflow";
        QTest::newRow("divide by zero") << "1"
                                        << "/"
                                        << "0"
                                        << "div0";
        // The divisor is tested by value, so a zero with decimals counts as zero.
        QTest::newRow("divide by zero decimals") << "1.5"
                                                 << "/"
                                                 << "0.00"
                                                 << "div0";
    }
    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        // The optionals are dereferenced unchecked, so operands in the table must be valid
        // decimals. The expected column may hold "overflow" or "div0" because it is compared as
        // text.
        const Decimal x = *Decimal::parse(a), y = *Decimal::parse(b);
        // The operation is wrapped in a lambda so that it throws inside outcome. An operator other
        // than +, - or * is taken as division.
        const QString got = outcome([&] {
            switch (op[0].unicode()) {
            case '+': return x + y;
            case '-': return x - y;
            case '*': return x * y;
            default: return x / y;
            }
        });
        QTEST(got, "expected");
    }

    void round_data()
    {
        // Rounding takes a half away from zero, truncation cuts towards zero: -2.5 gives -3 and
        // -2. Negative places count to the left of the point, so -2 means hundreds.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("truncated");
        QTest::newRow("half up") << "0.5" << 0 << "1"
                                 << "0";
        QTest::newRow("half negative") << "-0.5" << 0 << "-1"
                                       << "0";
        QTest::newRow("2.5") << "2.5" << 0 << "3"
                             << "2";
        QTest::newRow("-2.5") << "-2.5" << 0 << "-3"
                              << "-2";
        // The value is held exactly, so the dropped 5 is a true half and goes up to 1.01. As a
        // binary double, 1.005 lies slightly below the half.
        QTest::newRow("1.005 to 2") << "1.005" << 2 << "1.01"
                                    << "1.00";
        QTest::newRow("-1.005 to 2") << "-1.005" << 2 << "-1.01"
                                     << "-1.00";
        QTest::newRow("1.004 to 2") << "1.004" << 2 << "1.00"
                                    << "1.00";
        QTest::newRow("below half is no negative zero") << "-0.4" << 0 << "0"
                                                        << "0";
        // The carry runs through the point, and the result still has the one decimal asked for.
        QTest::newRow("carry into integer") << "99.95" << 1 << "100.0"
                                            << "99.9";
        QTest::newRow("more places pads") << "1.5" << 4 << "1.5000"
                                          << "1.5000";
        // Padding stops at 28 decimals without an error, even if 40 are requested.
        QTest::newRow("beyond scale 28 caps") << "1.5" << 40 << "1.5000000000000000000000000000"
                                              << "1.5000000000000000000000000000";
        QTest::newRow("hundreds") << "1234.5" << -2 << "1200"
                                  << "1200";
        // 1250 is 12.5 hundreds, so it rounds to 13 hundreds and truncates to 12.
        QTest::newRow("hundreds half") << "1250" << -2 << "1300"
                                       << "1200";
        QTest::newRow("negative hundreds half") << "-1250" << -2 << "-1300"
                                                << "-1200";
        QTest::newRow("to zero hundreds") << "49" << -2 << "0"
                                          << "0";
        QTest::newRow("up to a hundred") << "50" << -2 << "100"
                                         << "0";
        QTest::newRow("far left") << "9.999" << -5 << "0"
                                  << "0";
        // Rounding must happen in one step. Going through 0.445 first would end at 0.45.
        QTest::newRow("first dropped digit decides") << "0.4449" << 2 << "0.44"
                                                     << "0.44";
        QTest::newRow("scale 28 to 27") << "0.0000000000000000000000000005" << 27 << "0.000000000000000000000000001"
                                        << "0.000000000000000000000000000";
    }
    void round()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        const Decimal d = *Decimal::parse(value);
        QTEST(d.round(places).toString(), "rounded");
        QTEST(d.truncate(places).toString(), "truncated");
    }

    void roundOverflow()
    {
        // Rounding 38 nines to tens needs a 39th digit.
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, dec(Max38).round(-1));
    }

    void floorCeiling_data()
    {
        // Both results have scale 0, so -2.00 becomes "-2", and the ceiling of -0.5 is a plain "0"
        // without a sign.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("ceiling");
        QTest::newRow("-0.5") << "-0.5"
                              << "-1"
                              << "0";
        QTest::newRow("0.5") << "0.5"
                             << "0"
                             << "1";
        QTest::newRow("whole") << "2"
                               << "2"
                               << "2";
        QTest::newRow("negative whole with scale") << "-2.00"
                                                   << "-2"
                                                   << "-2";
        // The smallest possible fraction, 10^-28, is still enough to move the result to the next
        // integer.
        QTest::newRow("tiny fraction") << "1.0000000000000000000000000001"
                                       << "1"
                                       << "2";
        QTest::newRow("negative tiny fraction") << "-1.0000000000000000000000000001"
                                                << "-2"
                                                << "-1";
    }
    void floorCeiling()
    {
        QFETCH(QString, value);
        const Decimal d = *Decimal::parse(value);
        QTEST(d.floor().toString(), "floor");
        QTEST(d.ceiling().toString(), "ceiling");
    }

    void mod_data()
    {
        // The remainder belongs to a quotient cut towards zero, so it takes the sign of the
        // dividend: -7 = -2 * 3 - 1 gives -1, and 7 with -3 gives 1. Operands with decimals are
        // allowed: 1 = 3 * 0.3 + 0.1.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("positive") << "7"
                                  << "3"
                                  << "1";
        QTest::newRow("negative dividend") << "-7"
                                           << "3"
                                           << "-1";
        QTest::newRow("negative divisor") << "7"
                                          << "-3"
                                          << "1";
        QTest::newRow("both negative") << "-7"
                                       << "-3"
                                       << "-1";
        QTest::newRow("fraction") << "5.5"
                                  << "2"
                                  << "1.5";
        QTest::newRow("negative fraction") << "-5.5"
                                           << "2"
                                           << "-1.5";
        QTest::newRow("fractional divisor") << "1"
                                            << "0.3"
                                            << "0.1";
        // An exact multiple leaves zero with the decimals of the operands, not a small residue as
        // binary doubles could.
        QTest::newRow("exact") << "0.3"
                               << "0.1"
                               << "0.0";
        QTest::newRow("negative exact has no sign") << "-6"
                                                    << "3"
                                                    << "0";
        QTest::newRow("dividend smaller") << "2"
                                          << "7"
                                          << "2";
        QTest::newRow("by zero") << "1"
                                 << "0"
                                 << "div0";
    }
    void mod()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const Decimal x = *Decimal::parse(a), y = *Decimal::parse(b);
        QTEST(outcome([&] { return x.mod(y); }), "expected");
    }

    void fromDouble_data()
    {
        // A double is taken over with 15 significant digits and without trailing zeros. That hides
        // binary noise: 0.1 + 0.2 is slightly more than 0.3 as a double but arrives as 0.3. The
        // price is that longer integers are rounded, as the row with 123456789012345678 shows.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("2.675") << 2.675 << "2.675";
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << "0.3";
        QTest::newRow("third") << (1.0 / 3) << "0.333333333333333";
        QTest::newRow("negative") << -1234.5 << "-1234.5";
        QTest::newRow("large") << 1e20 << "100000000000000000000";
        QTest::newRow("small") << 1e-20 << "0.00000000000000000001";
        QTest::newRow("15 digits only") << 123456789012345678.0 << "123456789012346000";
        // Values too small for 28 decimals become zero quietly, whereas values too large throw.
        QTest::newRow("below scale 28") << 1e-30 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        // NaN and infinity become zero as well and raise no error, so a caller cannot tell them
        // from a real zero.
        QTest::newRow("nan") << std::nan("") << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
        QTest::newRow("too large") << 1e40 << "overflow";
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QTEST(outcome([&] { return Decimal::fromDouble(value); }), "expected");
    }

    // The conversion reads the digits of the double's 15-digit exponent form
    // directly where it can; it gives what parsing that text gives, for
    // amounts, tiny and huge values and the scale limits alike.
    void fromDoubleAgreesWithItsText()
    {
        QList<double> values{1.0,     -1.0,   0.5,    99999999999999.9, 999999999999999.0, 1e15,  1e16,
                             1e-14,   1e-13,  1e-28,  1.5e-28,          1e-27,             12.34, -0.07,
                             5e-324,  1e300,  -1e-5,  123456.789,       0.000123456789012, 7e14};
        // The fixed seed makes the sequence repeatable.
        QRandomGenerator rng(36);
        for (int i = 0; i < 20000; ++i) {
            // Whole cents between -10000000.00 and 9999999.99.
            const double money = double(int64_t(rng.bounded(2000000000)) - 1000000000) / 100.0;
            // Next to the amount itself go a seventh of it, which usually uses all 15 digits, and
            // a number scaled by a power of two from -100 to 99, which covers tiny and huge
            // magnitudes.
            values << money << money / 7.0 << std::ldexp(rng.generateDouble() - 0.5, int(rng.bounded(200)) - 100);
        }
        for (const double v : values) {
            char buf[64];
            // One digit before the point and 14 after it make the 15 significant digits. to_chars
            // writes no terminating zero, so the length has to come from res.ptr.
            const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
            const QString text = QString::fromLatin1(buf, res.ptr - buf);
            const std::optional<Decimal> viaText = Decimal::parse(text);
            // The text always has 14 decimals in its mantissa, so the parsed value is normalized
            // to match the dropped zeros of fromDouble. A text that parse refuses, such as that of
            // 1e300, corresponds to an overflow.
            const QString expected = viaText ? viaText->normalized().toString() : QStringLiteral("overflow");
            QCOMPARE(outcome([&] { return Decimal::fromDouble(v); }), expected);
        }
    }

    void toNumbers()
    {
        QCOMPARE(dec("0.1").toDouble(), 0.1);
        QCOMPARE(dec("-123.4500").toDouble(), -123.45);
        // Conversion to an integer cuts towards zero in both directions.
        QCOMPARE(dec("-2.9").toInt64(), int64_t(-2));
        QCOMPARE(dec("2.9").toInt64(), int64_t(2));
        // Values outside the 64-bit range are clamped to its ends and do not throw.
        QCOMPARE(dec(Max38).toInt64(), std::numeric_limits<int64_t>::max());
        QCOMPARE((-dec(Max38)).toInt64(), std::numeric_limits<int64_t>::min());
        // The lowest int64_t has no positive counterpart, so building and printing it must not
        // rely on negating it in 64 bits.
        QCOMPARE(Decimal(std::numeric_limits<int64_t>::min()).toString(), QStringLiteral("-9223372036854775808"));
    }

    void compare_data()
    {
        // Comparison goes by value and ignores the scale; expected is the sign of a compared with
        // b.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("scales equal by value") << "1.50"
                                               << "1.5" << 0;
        QTest::newRow("zeros") << "-0.00"
                               << "0" << 0;
        QTest::newRow("last place of 28") << "1.0000000000000000000000000001"
                                          << "1" << 1;
        QTest::newRow("negatives") << "-2"
                                   << "-1.5" << -1;
        // The coefficients -125 and -13 would order the wrong way round, so the scales have to be
        // taken into account.
        QTest::newRow("negatives across scales") << "-1.25"
                                                 << "-1.3" << 1;
        // Bringing both to scale 28 would need 66 digits, far more than 128 bits hold, so the
        // comparison has to cope without such an alignment.
        QTest::newRow("extremes") << Max38 << "0.0000000000000000000000000001" << 1;
        QTest::newRow("sign first") << "-99999999999999999999999999999999999999"
                                    << "0.0000000000000000000000000001" << -1;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        const Decimal x = *Decimal::parse(a), y = *Decimal::parse(b);
        // The ordering is not an integer and is mapped to -1, 0 or 1 by hand. The swapped
        // comparison must give the opposite sign, and == must agree with both.
        const auto c = x <=> y;
        QCOMPARE(c < 0 ? -1 : (c > 0 ? 1 : 0), expected);
        const auto r = y <=> x;
        QCOMPARE(r < 0 ? -1 : (r > 0 ? 1 : 0), -expected);
        QCOMPARE(x == y, expected == 0);
    }

    // Identities that must hold exactly wherever no rounding is involved.
    void exactIdentities()
    {
        // The ranges are chosen so that nothing rounds: coefficients have at most 18 digits and
        // scales go up to 10. An aligned sum then needs at most 29 digits and a product 36 digits
        // with scale 20, all within the limits. Wider ranges would break the identities without
        // any error in the arithmetic.
        QRandomGenerator rng(20171209);
        for (int i = 0; i < 2000; ++i) {
            const auto coef = [&] {
                const qint64 v = static_cast<qint64>(rng.generate64() % 1000000000000000000ULL);
                return rng.bounded(2) ? -v : v;
            };
            const Decimal a = Decimal::fromParts(coef(), rng.bounded(11));
            Decimal b = Decimal::fromParts(coef(), rng.bounded(11));
            // A zero divisor would throw in the division and in mod below.
            if (b.isZero())
                b = Decimal(7);
            const QString where = a.toString() + QStringLiteral(" and ") + b.toString();
            // Equality is by value, which matters because the sum may have more decimals than a.
            QVERIFY2((a + b) - b == a, qPrintable(where));
            QVERIFY2((a * b) / b == a, qPrintable(where));
            const Decimal r = a.mod(b);
            // The remainder is smaller than the divisor in magnitude and is either zero or has the
            // sign of the dividend.
            QVERIFY2(r.abs() < b.abs() && (r.isZero() || r.sign() == a.sign()), qPrintable(where));
            // The text form must bring back the scale too, which == alone would not notice.
            QVERIFY2(*Decimal::parse(a.toString()) == a && Decimal::parse(a.toString())->scale() == a.scale(),
                     qPrintable(where));
            const auto c = a <=> b;
            // Doubles carry fewer digits than these decimals, so close values can fall together.
            // The order has to agree only where the doubles lie at least 1e-9 apart.
            QVERIFY2((c < 0) == (a.toDouble() < b.toDouble()) || std::fabs(a.toDouble() - b.toDouble()) < 1e-9,
                     qPrintable(where));
        }
    }

    void queries()
    {
        // Being an integer depends on the value, not on the scale: three zero decimals do no harm.
        QVERIFY(dec("3.000").isInteger());
        QVERIFY(!dec("3.001").isInteger());
        QCOMPARE(dec("-0.00").sign(), 0);
        QCOMPARE(dec("-0.01").sign(), -1);
        // Normalizing removes trailing zeros only, so 1.2300 keeps two decimals.
        QCOMPARE(dec("1.2300").normalized().scale(), 2);
        QCOMPARE(dec("-7.5").abs().toString(), QStringLiteral("7.5"));
        QCOMPARE((-Decimal(0)).toString(), QStringLiteral("0"));
    }
};

QTEST_APPLESS_MAIN(TestDecimal)
#include "test_decimal.moc"
