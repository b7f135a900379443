/*
 * Checks the text that rt::format makes from a value and a picture. Most tables describe a value
 * as a kind and a text; makeValue builds the real value, and numbers() formats it and compares.
 * The other table slots simply call numbers(), which works because QtTest fetches from the row of
 * the slot now running, provided that all tables use the columns from addColumns. Values that are
 * awkward to write as text have a slot of their own. The final slot starts the built command-line
 * program, so that program must exist before the test runs.
 */
#include "runtime/core/decimal.h"
#include "runtime/core/format.h"
#include "runtime/core/value.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <cmath>
#include <limits>

using rt::Value;

namespace {

// Values in the tables are written as a kind and a text.
Value makeValue(const QString& kind, const QString& text)
{
    // The kind decides which Value constructor is used, and so which formatting rules apply: "45"
    // as a long and "45" as a string take different ways through format.
    if (kind == u"null")
        return Value();
    // Qt's 64-bit type and int64_t can be different C++ types of the same size, so the cast fixes
    // which one reaches the constructor.
    if (kind == u"long")
        return Value(static_cast<int64_t>(text.toLongLong()));
    if (kind == u"dec") {
        // Parsing straight from text keeps decimals exact. Going through a double would lose ties
        // such as 1.005, which the rounding rows depend on.
        const auto d = rt::Decimal::parse(text);
        if (!d)
            qFatal("bad decimal in table: %s", qPrintable(text));
        return Value(*d);
    }
    if (kind == u"dbl")
        return Value(text.toDouble());
    if (kind == u"str")
        return Value(text);
    if (kind == u"date")
        return Value(QDate::fromString(text, Qt::ISODate));
    if (kind == u"dt")
        return Value(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (kind == u"time")
        return Value(QTime::fromString(text, QStringLiteral("HH:mm:ss")));
    qFatal("bad kind in table: %s", qPrintable(kind));
    return Value();
}

// Must run first in each table that numbers() serves, since the names and types here are those it
// fetches.
void addColumns()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");
}

// Pictures and results contain characters such as ￥ and 年, so the literals are read as UTF-8. The
// order matches addColumns.
void row(const char* name, const char* kind, const char* value, const char* picture, const char* expected)
{
    QTest::newRow(name) << QString::fromUtf8(kind) << QString::fromUtf8(value) << QString::fromUtf8(picture)
                        << QString::fromUtf8(expected);
}

// Month 12, day 09, hour 08, minute 05 and second 31 all differ, so a mixed-up part shows in the
// result, and the small ones reveal whether padding took place.
const char* const kMoment = "2017-12-09 08:05:31";

} // namespace

class TestFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A '0' place is filled even when the number has no digit for it, while a '#' place stays
    // empty. That is why 0.5 gives ".50" under "##########.00" and 5 gives "0005" under "0000".
    // Digits before the point are written in full even if the picture is too short for them.
    void numbers_data()
    {
        addColumns();
        // The three rule examples.
        row("rule 0.5 ############0.00", "dec", "0.5", "############0.00", "0.50");
        row("rule 0.5 ##########.00", "dec", "0.5", "##########.00", ".50");
        row("rule 5 0000", "long", "5", "0000", "0005");

        // '%' multiplies by 100: a script divides 45 by 100.0 and shows "45%".
        row("percent of 45/100.0", "dbl", "0.45", "##0%", "45%");
        // Rounding comes after the multiplication: 0.455 becomes 45.5 and then 46. Rounding first
        // would lose the half.
        row("percent of decimal", "dec", "0.455", "##0%", "46%");
        row("percent of a whole number", "long", "45", "##0%", "4500%");
        row("percent zero", "long", "0", "##0%", "0%");

        // Whole-number pictures round half away from zero.
        row("######## tie up", "dec", "2.5", "########", "3");
        row("######## tie negative", "dec", "-2.5", "########", "-3");
        row("######## 3.5", "dec", "3.5", "########", "4");
        row("######## 0.5", "dec", "0.5", "########", "1");
        // 0.4 rounds to 0, and with no '0' place there is nothing left to print.
        row("######## below half", "dec", "0.4", "########", "");
        row("######## zero", "long", "0", "########", "");
        row("######## never cut", "long", "1234567890", "########", "1234567890");
        row("## never cut", "long", "123", "##", "123");
        row("## negative", "long", "-7", "##", "-7");
        row("#####", "long", "12345", "#####", "12345");
        row("######", "dec", "123.5", "######", "124");
        row("########0 zero", "long", "0", "########0", "0");
        row("########0 rounds", "dec", "12.4", "########0", "12");
        // The sign is settled after rounding, so -0.4 becomes a plain "0" and not "-0".
        row("#######0 negative to zero", "dec", "-0.4", "#######0", "0");

        // Fixed decimals, exact ties (a double would give 1.00 for 1.005).
        row("0.00 exact tie", "dec", "1.005", "0.00", "1.01");
        row("0.00 exact tie negative", "dec", "-1.005", "0.00", "-1.01");
        row("#0.00 tie", "dec", "0.125", "#0.00", "0.13");
        row("####0.00", "dec", "3.14159", "####0.00", "3.14");
        row("########0.00", "dec", "1234.5", "########0.00", "1234.50");
        row("########0.00 negative", "dec", "-1234.5", "########0.00", "-1234.50");
        row("########0.00 zero", "long", "0", "########0.00", "0.00");
        row("##########0.00 half cent", "dec", "0.005", "##########0.00", "0.01");
        // A half cent rounds away from zero to -0.01 and keeps its minus. In the next row -0.004
        // rounds to zero and loses it.
        row("##########0.00 minus half cent", "dec", "-0.005", "##########0.00", "-0.01");
        row("##########0.00 no minus zero", "dec", "-0.004", "##########0.00", "0.00");
        row("##########.00 whole", "long", "12", "##########.00", "12.00");
        row("##########.00 zero", "long", "0", "##########.00", ".00");
        row("########.00", "dec", "7.5", "########.00", "7.50");
        row("########.##### fraction", "dec", "1.5", "########.#####", "1.5");
        row("########.##### whole drops point", "long", "2", "########.#####", "2");
        // The limit is five decimals and the sixth digit is 6, so 1.1234567 ends in 46 instead of
        // 45.
        row("########.##### rounds", "dec", "1.1234567", "########.#####", "1.12346");
        row("########0.0000", "dec", "1.23456", "########0.0000", "1.2346");
        row("#0.00", "dec", "0.1", "#0.00", "0.10");
        row("0.00 big", "dec", "12345.678", "0.00", "12345.68");
        // The first decimal is required and the second optional: 1 gives "1.0", 1.25 stays, and
        // 1.20 drops its last zero.
        row("#0.0# one", "long", "1", "#0.0#", "1.0");
        row("#0.0# two", "dec", "1.25", "#0.0#", "1.25");
        row("#0.0# tie", "dec", "1.255", "#0.0#", "1.26");
        row("#0.0# drops zero", "dec", "1.20", "#0.0#", "1.2");
        row("#####0.0##", "dec", "1.2345", "#####0.0##", "1.235");
        row("###.#", "dec", "12.34", "###.#", "12.3");
        row("###.# whole", "long", "12", "###.#", "12");
        // The tie 0.05 goes up to 0.1, and the '#' before the point leaves out the leading zero.
        row("###.# small", "dec", "0.05", "###.#", ".1");
        // Optional decimals: no point unless a decimal digit follows it.
        row("#,##0.## whole", "long", "10", "#,##0.##", "10");
        row("#,##0.## one decimal", "dec", "10.5", "#,##0.##", "10.5");
        row("#,##0.## two decimals", "dec", "10.25", "#,##0.##", "10.25");
        row("#,##0.## trailing zeros", "dec", "36.00", "#,##0.##", "36");
        // The optional decimals are dropped after rounding: 104.996 becomes 105.00, both zeros go,
        // and the point goes with them.
        row("#,##0.## rounds to whole", "dec", "104.996", "#,##0.##", "105");
        // The line masks of the column settings print as the narrower
        // pictures did, whatever the figure's places.
        row("##,##0.00 groups past its places", "dec", "1234567.891", "##,##0.00", "1,234,567.89");
        row("##,##0.## as #,##0.##", "dec", "99999.5", "##,##0.##", "99,999.5");
        row("#,##0.## zero", "long", "0", "#,##0.##", "0");
        row("#,##0.## negative whole", "dec", "-105", "#,##0.##", "-105");
        row("#,##0.## grouped whole", "long", "1234", "#,##0.##", "1,234");
        row("#,##0.## double whole", "dbl", "36", "#,##0.##", "36");
        // For zero even the point disappears, since no digit stands on either side of it.
        row("#.## zero shows nothing", "long", "0", "#.##", "");
        row("#.## below one", "dec", "0.5", "#.##", ".5");
        row("0.# whole keeps the zero", "long", "0", "0.#", "0");
        // Only the point and the unused places vanish; the text that follows them is still
        // printed.
        row("#,##0.## text after", "long", "10", "#,##0.##\"件\"", "10件");
        row("#0.0# a fixed decimal keeps it", "long", "10", "#0.0#", "10.0");
        row("000", "long", "7", "000", "007");
        row("00 line number", "long", "1", "00", "01");
        row("00000", "long", "42", "00000", "00042");
        row("0000000000", "long", "123", "0000000000", "0000000123");
        row("0000 never cut", "long", "12345", "0000", "12345");
        // The minus takes none of the four places, so the digits are still padded to four.
        row("0000 negative", "long", "-5", "0000", "-0005");

        // Grouping only where the picture has a comma.
        row("###,###.00", "dec", "1234567.891", "###,###.00", "1,234,567.89");
        row("###,###.00 small", "long", "12", "###,###.00", "12.00");
        row("###,###.00 below one", "dec", "0.5", "###,###.00", ".50");
        row("###,###.000000", "dec", "1234.5", "###,###.000000", "1,234.500000");
        row("#,##0.00 negative", "dec", "-1234567.5", "#,##0.00", "-1,234,567.50");
        // Groups are formed from the rounded number. The tie 999.995 becomes 1000.00, and the new
        // fourth digit needs its comma.
        row("#,##0.00 carry into group", "dec", "999.995", "#,##0.00", "1,000.00");
        row("#,##0.00 zero", "long", "0", "#,##0.00", "0.00");
        row("no comma no groups", "long", "1234567", "0", "1234567");

        // Literal text stays where it is; the single-section minus leads.
        row("currency prefix", "dec", "-1234.5", "￥#,##0.00", "-￥1,234.50");
        row("unit suffix", "long", "3", "0.00元", "3.00元");
        row("quoted text", "long", "3", "0.0\" kg\"", "3.0 kg");
        // The backslash makes the first '#' plain text, so only the '0' takes the digit.
        row("escaped placeholder", "long", "5", "\\#0", "#5");
        // Digits fill the places from the right: 4567, then 123, then 555, with the literals
        // staying between them. With only seven digits the first three places are empty, which
        // leaves "()" in front.
        row("text between digits", "long", "5551234567", "(###) ###-####", "(555) 123-4567");
        row("text between digits, few digits", "long", "1234567", "(###) ###-####", "() 123-4567");

        // Doubles are taken at 15 significant digits, then rounded exactly.
        row("double 0.1+0.2", "dbl", "0.30000000000000004", "0.00", "0.30");
        // At 15 significant digits 2.675 is exactly 2.675 and goes up to 2.68. The binary double
        // lies slightly below that, so rounding it directly would give 2.67.
        row("double tie", "dbl", "2.675", "0.00", "2.68");
        row("double negative", "dbl", "-2.5", "########", "-3");

        // Values beyond any picture.
        row("big decimal grouped", "dec", "12345678901234567890123.45", "###,###,##0.00",
            "12,345,678,901,234,567,890,123.45");
        // The magnitude of this value does not fit a signed 64-bit integer, so negating it as one
        // would overflow.
        row("smallest long", "long", "-9223372036854775808", "0", "-9223372036854775808");
        row("largest long grouped", "long", "9223372036854775807", "#,##0", "9,223,372,036,854,775,807");
        // 1e22 is beyond 64-bit integers, so a double with no fraction cannot simply be converted
        // to one here.
        row("huge double", "dbl", "1e22", "#,##0", "10,000,000,000,000,000,000,000");
        row("huge double decimals", "dbl", "-1e22", "0.00", "-10000000000000000000000.00");
        row("many decimals", "dec", "0.1234567890123456789012345678", "0.00", "0.12");
        // Places beyond those of the value are filled with zeros in the text, so a long picture is
        // neither shortened nor refused. The next rows do the same with a long value and with
        // padding in front.
        row("more decimals than a decimal holds", "dec", "1.5", "0.000000000000000000000000000000",
            "1.500000000000000000000000000000");
        row("big decimal many decimals", "dec", "123456789012345678901234567", "0.0000000000000000",
            "123456789012345678901234567.0000000000000000");
        row("long integer picture", "long", "5", "0000000000000000000000000000000000000000",
            "0000000000000000000000000000000000000005");
    }
    void numbers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, picture);
        QFETCH(QString, expected);
        QCOMPARE(rt::format(makeValue(kind, value), picture), expected);
    }

    // Semicolons split a picture into sections for positive, negative, zero and null values, in
    // that order. The unrounded value picks the section, and rounding happens inside it.
    void sections_data()
    {
        addColumns();
        // The third section is a single blank, and it yields an empty text, not a blank.
        const char* money = "########0.00;-########0.00; ";
        row("money positive", "dec", "12.5", money, "12.50");
        row("money negative", "dec", "-12.5", money, "-12.50");
        row("money zero is an empty cell", "dec", "0.00", money, "");
        row("money null", "null", "", money, "");
        // -0.001 picks the negative section, but its minus is left out once the rounded figure is
        // 0.00.
        row("money negative rounding to zero", "dec", "-0.001", money, "0.00");
        // 0.001 is not zero when the section is picked, so it prints "0.00" where a true zero
        // gives an empty text.
        row("money positive rounding to zero", "dec", "0.001", money, "0.00");
        const char* grouped = "###,###,##0.00;-###,###,##0.00; ";
        row("grouped negative", "dec", "-1234567.891", grouped, "-1,234,567.89");
        row("grouped positive", "long", "1234", grouped, "1,234.00");
        row("grouped zero", "long", "0", grouped, "");
        const char* wholeGrouped = "###,###,###;-###,###,###; ";
        row("whole grouped positive", "long", "1234567", wholeGrouped, "1,234,567");
        row("whole grouped negative", "long", "-1234567", wholeGrouped, "-1,234,567");
        row("whole grouped zero", "long", "0", wholeGrouped, "");
        const char* quantity = "#,##0.##;-#,##0.##; ";
        row("quantity whole", "long", "36", quantity, "36");
        row("quantity negative whole", "dec", "-10.00", quantity, "-10");
        row("quantity negative part", "dec", "-10.5", quantity, "-10.5");
        row("whole negative tie", "dec", "-2.5", "########;-########; ", "-3");
        row("whole zero blank", "long", "0", "########;-########; ", "");
        // Nothing after the last semicolon still counts as a zero section, with the same effect as
        // the blank one.
        row("empty zero section", "long", "0", "########;-########;", "");
        row("empty zero section positive", "long", "7", "########;-########;", "7");
        row("four decimals negative", "dec", "-1.23456", "########0.0000;-########0.0000; ", "-1.2346");
        row("four decimals tiny negative", "dec", "-0.00004", "########0.0000;-########0.0000; ", "0.0000");
        row("three decimals zero", "long", "0", "########0.000;-########0.000;", "");
        row("three decimals", "dec", "2.0005", "########0.000;-########0.000;", "2.001");
        const char* qty = "#0.0#######;-#0.0#######; ";
        row("quantity positive", "dec", "1.5", qty, "1.5");
        row("quantity negative", "dec", "-0.123456789", qty, "-0.12345679");
        row("quantity zero", "long", "0", qty, "");
        // With only two sections, zero falls back to the first.
        row("missing zero section", "long", "0", "0.00;-0.00", "0.00");
        // A negative section is in charge of its own sign: the digits come from 5, and no minus is
        // added to the parentheses.
        row("negative section without minus", "long", "-5", "0.00;(0.00)", "(5.00)");
        row("zero section text", "long", "0", "0.00;-0.00;\"zero\";\"none\"", "zero");
        row("null section text", "null", "", "0.00;-0.00;\"zero\";\"none\"", "none");
        row("null section blank", "null", "", "0;-0; ; ", "");
        // Null has no fallback to the first section, so it shows nothing instead of "0.00".
        row("null without section", "null", "", "0.00", "");
        // Only four sections have a meaning, so the "x" has no influence on the result.
        row("fifth section ignored", "long", "-1", "0;-0;z;n;x", "-1");
        // Built at run time from a user's picture F: F + ";-" + F + "; ".
        row("user picture", "dec", "-1.25", "0.0;-0.0; ", "-1.3");
        row("user picture with text", "long", "-5", "0.00\"元\";-0.00\"元\"; ", "-5.00元");
        row("user picture with text zero", "long", "0", "0.00\"元\";-0.00\"元\"; ", "");
        // No section has a digit place, so the value appears as plain text. This is decided before
        // the zero section is considered, which is why the next row gives "0" and not an empty
        // text.
        row("empty user picture", "long", "5", ";-; ", "5");
        row("empty user picture zero", "long", "0", ";-; ", "0");
        row("user text picture", "dec", "5.5", "abc;-abc; ", "5.5");
        // A date is formatted with the first section alone; the minus in the second never appears.
        row("user date picture", "dt", kMoment, "yyyy-mm-dd;-yyyy-mm-dd; ", "2017-12-09");
        // A picture that already has two sections yields five when combined this way. -5 still
        // uses the second, "(0.00)", and the added ones do no harm.
        row("user picture with sections", "long", "-5", "0.00;(0.00);-0.00;(0.00); ", "(5.00)");
    }
    // Reuses the comparison above; the row fetched there belongs to this slot's own table.
    void sections() { numbers(); }

    // A picture that makes no sense never stops formatting: either the value appears plainly or
    // the odd characters are kept as text.
    void badPictures_data()
    {
        addColumns();
        // Without a picture a decimal keeps its stored places, so 1.50 stays "1.50". The keyword
        // [general] shortens it to "1.5".
        row("empty picture", "dec", "1.50", "", "1.50");
        row("blank picture", "long", "12", "  ", "12");
        row("no placeholder", "dec", "12.5", "abc", "12.5");
        row("only separators", "long", "1", ";;;", "1");
        row("only commas", "long", "1234", ",,,", "1234");
        row("only percent", "long", "1", "%", "1");
        // An open quote runs to the end of the picture.
        row("unterminated quote", "long", "7", "0\"abc", "7abc");
        row("quote only", "long", "7", "\"", "7");
        // With nothing after it to escape, the backslash is printed itself.
        row("trailing backslash", "long", "7", "0\\", "7\\");
        // The first point is the decimal point and the second is a literal. Both '#' after the
        // first are decimal places, so 25 is written with a point in its middle.
        row("second point is text", "dec", "1.25", "#.#.#", "1.2.5");
        // The first section has digit places, so the picture is valid and its empty negative
        // section really hides the value, unlike the ";-; " case.
        row("empty negative section", "long", "-1", "0.00;", "");
        // Date letters give a number no place for digits, so its plain text is used.
        row("date picture on a number", "long", "5", "yyyy-mm-dd", "5");
        row("keyword on a number", "dec", "20171209", "[shortdate]", "20171209");
        row("number picture on a date", "date", "2017-12-09", "0.00", "2017-12-09");
        // An unknown word in brackets is literal text, while known ones such as [shortdate] are
        // replaced.
        row("brackets kept as text", "long", "5", "[red]0", "[red]5");
    }
    void badPictures() { numbers(); }

    // The keyword is recognised in any case. It drops the trailing zeros of decimals and otherwise
    // shows the value in its usual text form.
    void general_data()
    {
        addColumns();
        row("decimal shortest", "dec", "1.50", "[general]", "1.5");
        row("decimal whole", "dec", "12.000", "[General]", "12");
        row("long", "long", "-12", "[GENERAL]", "-12");
        row("double", "dbl", "0.1", "[general]", "0.1");
        row("text", "str", "abc", "[general]", "abc");
        row("datetime", "dt", kMoment, "[general]", "2017-12-09 08:05:31");
        row("date", "date", "2017-12-09", "[general]", "2017-12-09");
        row("null", "null", "", "[general]", "");
    }
    void general() { numbers(); }

    // Letters work in both cases, so "mm" means month or minute depending on its neighbours and
    // not on its case.
    void dates_data()
    {
        addColumns();
        row("yyyy-mm-dd", "dt", kMoment, "yyyy-mm-dd", "2017-12-09");
        row("yyyy-mm-dd hh:mm", "dt", kMoment, "yyyy-mm-dd hh:mm", "2017-12-09 08:05");
        row("yyyy-mm-dd hh:mm:ss", "dt", kMoment, "yyyy-mm-dd hh:mm:ss", "2017-12-09 08:05:31");
        row("yyyy-MM-dd HH:mm:ss", "dt", kMoment, "yyyy-MM-dd HH:mm:ss", "2017-12-09 08:05:31");
        row("yyyy/mm/dd", "dt", kMoment, "yyyy/mm/dd", "2017/12/09");
        row("yyyymmdd", "dt", kMoment, "yyyymmdd", "20171209");
        row("YYYYMMDD", "dt", kMoment, "YYYYMMDD", "20171209");
        row("yyyymm", "dt", kMoment, "yyyymm", "201712");
        row("yyyy", "dt", kMoment, "yyyy", "2017");
        row("mmdd", "dt", kMoment, "mmdd", "1209");
        row("hhmmss", "dt", kMoment, "hhmmss", "080531");
        row("hh:mm:ss", "dt", kMoment, "hh:mm:ss", "08:05:31");
        row("hh:mm", "dt", kMoment, "hh:mm", "08:05");
        // The first "mm" follows the year and is the month; the second follows the hour and is the
        // minute, even with no separators between them.
        row("yyyymmddhhmmss", "dt", kMoment, "yyyymmddhhmmss", "20171209080531");
        row("YYYY年M月D日", "dt", kMoment, "YYYY年M月D日", "2017年12月9日");
        // A single letter prints the part without a leading zero, and two letters for the year
        // give its last two digits.
        row("single letters unpadded", "dt", "2017-01-02 03:04:05", "yy-m-d h:m:s", "17-1-2 3:4:5");
        row("mm before seconds is minutes", "dt", kMoment, "mm:ss", "05:31");
        row("afternoon", "dt", "2017-12-09 20:15:00", "hh:mm", "20:15");
        // Each keyword is replaced on its own, and the blank between them stays.
        row("[shortdate] [time]", "dt", kMoment, "[shortdate] [time]", "2017-12-09 08:05:31");
        row("[SHORTDATE]", "dt", kMoment, "[SHORTDATE]", "2017-12-09");
        row("[Time]", "dt", kMoment, "[Time]", "08:05:31");
        row("quoted letters", "dt", kMoment, "yyyy\"year\"", "2017year");
        // A date without a time formats as midnight.
        row("date with time picture", "date", "2017-12-09", "yyyy-mm-dd hh:mm:ss", "2017-12-09 00:00:00");
        row("time alone", "time", "08:05:31", "hh:mm", "08:05");
        row("time keyword", "time", "08:05:31", "[time]", "08:05:31");
        row("null date", "null", "", "yyyy-mm-dd", "");
        // Date texts format as dates; other texts stay as they are.
        row("datetime text", "str", kMoment, "yyyymmdd", "20171209");
        row("datetime text keywords", "str", kMoment, "[shortdate] [time]", "2017-12-09 08:05:31");
        row("date text", "str", "2017-12-09", "YYYY年M月D日", "2017年12月9日");
        row("time text", "str", "08:05:31", "hhmmss", "080531");
        row("non-date text", "str", "abc", "yyyy", "abc");
        // A text is treated as a date only if it reads as one; "12" does not, so it is returned
        // unchanged and not taken as a year.
        row("number text with date picture", "str", "12", "yyyy", "12");
    }
    void dates() { numbers(); }

    // A text that reads as a number follows all number rules, including rounding and the choice of
    // section: "-2.5" becomes "-3", and "0" picks the blank section.
    void numberTexts_data()
    {
        addColumns();
        row("number text", "str", "1234.5", "#,##0.00", "1,234.50");
        row("number text blanks", "str", " 12 ", "0000", "0012");
        row("negative number text", "str", "-2.5", "########;-########; ", "-3");
        row("zero number text", "str", "0", "########0.00;-########0.00; ", "");
        row("non-number text", "str", "abc", "0.00", "abc");
        // A comma keeps a text from being read as a number, so text that is already grouped passes
        // through unchanged.
        row("grouped text is no number", "str", "1,234", "0.00", "1,234");
        row("date text with number picture", "str", "2017-12-09", "0.00", "2017-12-09");
    }
    void numberTexts() { numbers(); }

    // Here the expected text comes from toString, so the slot checks that format falls back to it
    // and not how these values are spelled.
    void oddValuesGiveTheirText()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(rt::format(Value(nan), "0.00"), Value(nan).toString());
        const double inf = std::numeric_limits<double>::infinity();
        QCOMPARE(rt::format(Value(inf), "#,##0"), Value(inf).toString());
        // A percent that no decimal can hold shows the value unformatted.
        const auto big = rt::Decimal::parse(u"99999999999999999999999999999999999999");
        // Stops the slot if parsing failed, since the next line dereferences the result.
        QVERIFY(big);
        QCOMPARE(rt::format(Value(*big), "0%"), Value(*big).toString());
        // A boolean is not treated as the number 1, so the picture has no effect on it.
        QCOMPARE(rt::format(Value(true), "0.00"), Value(true).toString());
    }

    void consoleCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal") << QStringList{"format", "1234.5", "#,##0.00"} << QStringLiteral("1,234.50");
        QTest::newRow("datetime") << QStringList{"format", kMoment, "YYYY年M月D日"} << QStringLiteral("2017年12月9日");
        // The value is passed as text here, and must still be formatted by the number rules.
        QTest::newRow("typed string") << QStringList{"format", "0.5", "0.00", "--type", "string"}
                                      << QStringLiteral("0.50");
    }
    void consoleCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // The build supplies the folder as a macro. The arguments go to the process as a list, so
        // '#' and blanks in them need no shell quoting.
        const QString exe = QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw";
        // Checked beforehand so that a missing program gives a clear message instead of a failed
        // start.
        QVERIFY2(QFileInfo::exists(exe), qPrintable("build tarvo-dw first: " + exe));
        QProcess p;
        p.start(exe, args);
        // Waits without an event loop, for at most 60 seconds, and also fails if the program could
        // not be started.
        QVERIFY(p.waitForFinished(60000));
        // The exit code means something only after a normal exit, so this comparison comes first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The output must be UTF-8 and hold the result with one newline, so any additional message
        // on standard output fails the row.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), expected + "\n");
    }
};

// No application object is created here either; QProcess is used above only through blocking
// calls.
QTEST_APPLESS_MAIN(TestFormat)
#include "test_format.moc"
