/*
 * Checks the built-in functions of the script runtime, mostly through the table that maps names to
 * functions. The data rows give a name, arguments and an expected value. byName() looks the
 * function up, checks the argument count, calls it and compares the result by value, while
 * resultText() compares the text, where the scale of a decimal shows. The remaining tests cover
 * what a row can't express: the content of the table itself, the clock, random numbers,
 * exceptions, and a replace-all loop built from several functions. Each row stands alone, with no
 * state shared between them.
 */
#include "runtime/core/builtins.h"
#include "runtime/core/clock.h"
#include "runtime/core/error.h"

#include <QtTest>

#include <cmath>

using rt::Value;
using Args = QList<Value>;

namespace {

const Value N; // null

// The parse result is dereferenced directly, so the text must be a valid decimal. Going through
// text keeps the written scale, so "12.50" keeps both decimals.
Value D(const char* text) { return Value(*rt::Decimal::parse(QString::fromLatin1(text))); }
// Takes 64 bits, so a row can pass 2147483648, one more than the largest value the long function
// accepts.
Value L(int64_t n) { return Value(n); }
Value S(const char* utf8) { return Value(QString::fromUtf8(utf8)); }
Value Dt(int y, int m, int d) { return Value(QDate(y, m, d)); }
Value Tm(int h, int m, int s) { return Value(QTime(h, m, s)); }
Value DtTm(int y, int mo, int d, int h, int mi, int s) { return Value(QDateTime(QDate(y, mo, d), QTime(h, mi, s))); }

// Five characters, which the text rows count from 1: 送 is 1, 货 is 2, 单 is 3, 管 is 4 and 理 is 5.
const QString Note = QStringLiteral("送货单管理");

// Throws for an unknown name because the QVERIFY macros return without a value and so can't be
// used in a function that returns one.
Value call(const QString& name, const Args& args)
{
    const rt::BuiltinFunction* f = rt::findBuiltin(name);
    if (!f)
        throw std::runtime_error("unknown built-in");
    return f->call(args);
}

} // namespace

class TestBuiltins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the two by name and runs byName() once for each row, so the _data suffix must
    // stay.
    void byName_data();
    void byName();
    void resultText_data();
    void resultText();
    void tableHoldsEveryRuntimeName();
    void lookupIgnoresCase();
    void todayAndNowReadTheClock();
    void randStaysWithinOneToN();
    void modByZeroThrows();
    void replaceAllBuiltOnPosAndReplace();
};

void TestBuiltins::byName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Args>("args");
    QTest::addColumn<Value>("expected");
    // Plain ints and doubles in the braces turn into Values by themselves. The helper functions
    // are needed for the other types, for 64-bit numbers and for null.
    const auto row = [](const char* tag, const char* name, const Args& args, const Value& expected) {
        QTest::newRow(tag) << QString::fromLatin1(name) << args << expected;
    };

    // text: lengths and positions count UTF-16 code units
    row("len chinese", "len", {Note}, L(5));
    row("len empty", "len", {S("")}, L(0));
    row("len null", "len", {N}, N);
    // The second character lies outside the 16-bit range and takes two code units, so the length
    // is 1 + 2 = 3.
    row("len surrogate pair counts two", "len", {S("a𠀀")}, L(3));
    row("len blob bytes", "len", {Value::blob("abc")}, L(3));
    row("left part", "left", {Note, 2}, S("送货"));
    // A count beyond the end is cut to the text: asking for 10 of 5 characters returns all 5,
    // without padding.
    row("left longer than text", "left", {Note, 10}, Value(Note));
    row("left exactly length", "left", {Note, 5}, Value(Note));
    row("left zero", "left", {Note, 0}, S(""));
    row("left negative", "left", {Note, -1}, S(""));
    // Null in either argument gives null, while a zero or negative count gives empty text. Scripts
    // can tell the two results apart.
    row("left null count", "left", {Note, N}, N);
    row("left null text", "left", {N, 2}, N);
    row("right part", "right", {Note, 2}, S("管理"));
    row("right longer than text", "right", {Note, 99}, Value(Note));
    row("right negative", "right", {Note, -3}, S(""));
    // Positions start at 1, so start 3 drops the first two characters. Without a count, the rest
    // of the text is taken.
    row("mid to end", "mid", {Note, 3}, S("单管理"));
    row("mid count", "mid", {Note, 2, 2}, S("货单"));
    row("mid last char", "mid", {Note, 5, 1}, S("理"));
    row("mid start past end", "mid", {Note, 6}, S(""));
    row("mid start past end with count", "mid", {Note, 6, 2}, S(""));
    // Start 0 is not moved up to the first character; the result is empty even though the count is
    // 2.
    row("mid start zero", "mid", {Note, 0, 2}, S(""));
    row("mid count past end", "mid", {Note, 4, 100}, S("管理"));
    row("mid count zero", "mid", {Note, 2, 0}, S(""));
    row("mid null start", "mid", {Note, N}, N);
    row("mid null count", "mid", {Note, 1, N}, N);
    // The result also counts from 1, which leaves 0 free to mean not found.
    row("pos found", "pos", {Note, S("管理")}, L(4));
    row("pos first char", "pos", {Note, S("送")}, L(1));
    row("pos none", "pos", {Note, S("订单")}, L(0));
    row("pos case-sensitive", "pos", {S("ABC"), S("b")}, L(0));
    // The commas are at 2 and 4. Searching from 3 returns 4, counted from the beginning of the
    // text and not from the start position.
    row("pos from start", "pos", {S("a,b,c"), S(","), 3}, L(4));
    // The start position itself is searched too, so a loop must move past a match before it
    // searches again.
    row("pos start on match", "pos", {S("a,b,c"), S(","), 2}, L(2));
    row("pos start past end", "pos", {S("a,b"), S(","), 9}, L(0));
    // Empty text counts as not found, unlike QString::indexOf, which finds it at the start.
    row("pos empty needle", "pos", {S("abc"), S("")}, L(0));
    row("pos null needle", "pos", {S("abc"), N}, N);
    row("pos null start", "pos", {S("abc"), S("b"), N}, N);
    // Removes one character at position 3 and puts two in its place, so the text grows from 5 to 6
    // characters.
    row("replace middle", "replace", {Note, 3, 1, S("退货")}, S("送货退货管理"));
    row("replace inserts with zero count", "replace", {S("abc"), 2, 0, S("X")}, S("aXbc"));
    // A start beyond the end is not an error: the new text is appended and the count has nothing
    // to remove.
    row("replace start past end appends", "replace", {S("abc"), 9, 2, S("X")}, S("abcX"));
    row("replace start just past end", "replace", {S("abc"), 4, 1, S("X")}, S("abcX"));
    // Only "ef" is left from position 5 on, so a count of 10 removes just those two.
    row("replace count past end", "replace", {S("abcdef"), 5, 10, S("X")}, S("abcdX"));
    row("replace with empty deletes", "replace", {S("abcdef"), 2, 3, S("")}, S("aef"));
    row("replace null", "replace", {S("abc"), 1, 1, N}, N);
    row("trim", "trim", {S("  送货 单  ")}, S("送货 单"));
    // Only the space character is trimmed. The tab stays, which QString::trimmed() would remove as
    // well.
    row("trim blanks only", "trim", {S("\tx ")}, S("\tx"));
    row("trim all blanks", "trim", {S("   ")}, S(""));
    row("lefttrim", "lefttrim", {S("  a b  ")}, S("a b  "));
    row("righttrim", "righttrim", {S("  a b  ")}, S("  a b"));
    row("trim null", "trim", {N}, N);
    row("lower", "lower", {S("ABC送货Xy")}, S("abc送货xy"));
    row("upper", "upper", {S("abc送货Xy")}, S("ABC送货XY"));
    row("space", "space", {3}, S("   "));
    row("space negative", "space", {-1}, S(""));
    row("space null", "space", {N}, N);
    // The second argument is the length of the result, not the number of repeats: the
    // two-character pattern is used two and a half times.
    row("fill repeats and cuts", "fill", {S("-*"), 5}, S("-*-*-"));
    row("fill chinese", "fill", {S("送"), 3}, S("送送送"));
    row("fill empty pattern", "fill", {S(""), 3}, S(""));
    row("char a", "char", {97}, S("a"));
    // Lower-case letters start at 97, so 96 plus a column number from 1 to 26 gives that column's
    // letter; 96 + 26 = 122 is z.
    row("char column letter z", "char", {96 + 26}, S("z"));
    row("char chinese", "char", {23435}, S("宋"));
    row("char zero", "char", {0}, S(""));
    // 65535 is the largest value of one code unit. A larger number gives empty text rather than
    // wrapping round to some other character.
    row("char beyond code unit", "char", {70000}, S(""));
    // A text argument is not read as a character code; its first character is returned.
    row("char of text is first char", "char", {S("送货")}, S("送"));
    row("asc", "asc", {S("a")}, L(97));
    row("asc chinese", "asc", {S("送货")}, L(36865));
    row("asc empty", "asc", {S("")}, L(0));
    row("string long", "string", {12}, S("12"));
    row("string decimal keeps scale", "string", {D("12.50")}, S("12.50"));
    row("string date", "string", {Dt(2017, 12, 9)}, S("2017-12-09"));
    row("string datetime", "string", {DtTm(2017, 12, 9, 8, 5, 31)}, S("2017-12-09 08:05:31"));
    row("string null", "string", {N}, N);
    row("string picture zero pad", "string", {5, S("0000")}, S("0005"));
    // In a picture, 0 forces a digit and # shows one only if it is there. So 0.5 becomes "0.50"
    // here and ".50" in the next row, where no 0 stands before the point.
    row("string picture decimals", "string", {D("0.5"), S("############0.00")}, S("0.50"));
    row("string picture no int digit", "string", {D("0.5"), S("##########.00")}, S(".50"));
    row("string picture null value", "string", {N, S("0.00")}, N);
    row("wordcap", "wordcap", {S("hello WORLD  again")}, S("Hello World  Again"));
    row("wordcap chinese", "wordcap", {S("送货 abc")}, S("送货 Abc"));
    row("reverse chinese", "reverse", {S("送货单")}, S("单货送"));
    // Unlike len, reverse treats the pair as one character. Swapping its two code units would
    // leave invalid text.
    row("reverse keeps surrogate pair", "reverse", {S("a𠀀b")}, S("b𠀀a"));
    row("match class and anchors", "match", {S("A123"), S("^[A-Z][0-9]+$")}, Value(true));
    row("match fails", "match", {S("a123"), S("^[A-Z]")}, Value(false));
    // The pattern may match anywhere in the text unless it is anchored with ^ or $.
    row("match anywhere", "match", {S("单号A12"), S("A1")}, Value(true));
    // Parentheses, braces and the bar stand for themselves, so "(x)" finds the literal text in
    // "f(x)" but not a bare "x". They must be escaped before a pattern goes to an ordinary regular
    // expression engine.
    row("match parentheses are plain", "match", {S("f(x)"), S("(x)")}, Value(true));
    row("match parentheses group nothing", "match", {S("x"), S("(x)")}, Value(false));
    row("match braces are plain", "match", {S("aa"), S("^a{2}$")}, Value(false));
    row("match bar is plain", "match", {S("a"), S("a|b")}, Value(false));
    row("match negated class", "match", {S("abc"), S("^[^0-9]+$")}, Value(true));
    // An unclosed class makes the match false instead of raising an error.
    row("match invalid pattern", "match", {S("a"), S("[a")}, Value(false));
    row("match null", "match", {N, S("a")}, N);

    // tests of a value
    row("isnumber decimal", "isnumber", {S("12.5")}, Value(true));
    row("isnumber negative", "isnumber", {S("-3")}, Value(true));
    row("isnumber blanks around", "isnumber", {S(" 7 ")}, Value(true));
    row("isnumber trailing letter", "isnumber", {S("12a")}, Value(false));
    row("isnumber empty", "isnumber", {S("")}, Value(false));
    row("isnumber chinese", "isnumber", {S("十二")}, Value(false));
    row("isnumber of a number", "isnumber", {5}, Value(true));
    // A null value gives null, not false, in the type tests. isnull is the exception and answers
    // true.
    row("isnumber null", "isnumber", {N}, N);
    row("isnull null", "isnull", {N}, Value(true));
    row("isnull empty text", "isnull", {S("")}, Value(false));
    row("isdate short", "isdate", {S("2017-2-3")}, Value(true));
    row("isdate padded", "isdate", {S("2017-02-03")}, Value(true));
    row("isdate slashes", "isdate", {S("2017/12/09")}, Value(true));
    row("isdate feb 30", "isdate", {S("2017-02-30")}, Value(false));
    row("isdate feb 29 non-leap", "isdate", {S("2017-2-29")}, Value(false));
    row("isdate feb 29 leap", "isdate", {S("2016-2-29")}, Value(true));
    row("isdate month 13", "isdate", {S("2017-13-01")}, Value(false));
    // Either - or / may separate the parts, but both separators must be the same.
    row("isdate mixed separators", "isdate", {S("2017-12/09")}, Value(false));
    row("isdate word", "isdate", {S("abc")}, Value(false));
    row("isdate empty", "isdate", {S("")}, Value(false));
    row("isdate with time", "isdate", {S("2017-12-09 23:59:59")}, Value(true));
    // Hours run from 0 to 23, and a bad time makes the whole text invalid even though its date
    // part is good.
    row("isdate bad time", "isdate", {S("2017-12-09 24:00:00")}, Value(false));
    row("isdate null", "isdate", {N}, N);
    row("istime full", "istime", {S("23:59:59")}, Value(true));
    row("istime short", "istime", {S("8:05")}, Value(true));
    row("istime hour 24", "istime", {S("24:00:00")}, Value(false));
    row("istime empty", "istime", {S("")}, Value(false));

    // numbers: conversions
    row("dec text", "dec", {S("12.50")}, D("12.50"));
    // Text that isn't a number converts to 0 in the numeric conversions, while the date function
    // gives null for text it can't read.
    row("dec no number", "dec", {S("abc")}, D("0"));
    row("dec long", "dec", {7}, D("7"));
    row("dec null", "dec", {N}, N);
    // The fraction is cut toward zero, so 12.7 gives 12 and -12.7 gives -12. Compare int, which
    // goes down.
    row("long truncates text", "long", {S("12.7")}, L(12));
    row("long truncates negative", "long", {S("-12.7")}, L(-12));
    row("long truncates double", "long", {-2.9}, L(-2));
    row("long largest", "long", {L(2147483647)}, L(2147483647));
    row("long smallest", "long", {L(-2147483648LL)}, L(-2147483648LL));
    // One above the largest long gives 0; it neither wraps to a negative number nor stops at the
    // limit.
    row("long overflow", "long", {L(2147483648LL)}, L(0));
    // The range is checked before the fraction is cut. Cutting first would give 2147483647, which
    // fits, but the expected result is 0.
    row("long overflow before cut", "long", {D("2147483647.5")}, L(0));
    row("long no number", "long", {S("abc")}, L(0));
    row("integer largest", "integer", {32767}, L(32767));
    // The same order as for long: 32767.5 is already out of range, although its whole part would
    // fit.
    row("integer half above largest", "integer", {D("32767.5")}, L(0));
    row("integer smallest", "integer", {-32768}, L(-32768));
    row("integer below smallest", "integer", {-32769}, L(0));
    row("integer above largest", "integer", {40000}, L(0));
    row("integer text", "integer", {S("12")}, L(12));
    row("integer double truncates", "integer", {12.9}, L(12));
    row("integer no number", "integer", {S("x")}, L(0));
    row("double text", "double", {S("1.5")}, Value(1.5));
    row("double no number", "double", {S("x")}, Value(0.0));
    row("real text", "real", {S("2")}, Value(2.0));
    // Reading text gives a decimal, so 0.1 is held exactly, which a binary double can't do.
    row("number text is exact", "number", {S("0.1")}, D("0.1"));
    row("number no number", "number", {S("x")}, D("0"));

    // numbers: rounding
    row("round half up", "round", {D("2.345"), 2}, D("2.35"));
    row("round half away negative", "round", {D("-2.345"), 2}, D("-2.35"));
    row("round below half", "round", {D("2.344"), 2}, D("2.34"));
    row("round half to whole", "round", {D("0.5"), 0}, D("1"));
    row("round minus half", "round", {D("-0.5"), 0}, D("-1"));
    // The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 needs rounding on the decimal digits as they are read.
    row("round double as read", "round", {2.675, 2}, Value(2.68));
    // Negative decimals round to the left of the point: -2 means hundreds, so 1250 is 12.5
    // hundreds, which rounds to 13 hundreds, or 1300.
    row("round tens", "round", {D("1250"), -2}, D("1300"));
    row("round long tens", "round", {1250, -2}, L(1300));
    row("round long unchanged", "round", {1250, 2}, L(1250));
    row("round text", "round", {S("1.005"), 2}, D("1.01"));
    row("round null", "round", {N, 2}, N);
    row("round null decimals", "round", {D("1.5"), N}, N);
    row("truncate", "truncate", {D("2.349"), 2}, D("2.34"));
    row("truncate negative", "truncate", {D("-2.349"), 2}, D("-2.34"));
    row("truncate double", "truncate", {2.349, 1}, Value(2.3));
    // int goes down to the next whole number, so -0.5 becomes -1, where truncating would give 0.
    row("int floors negative half", "int", {D("-0.5")}, D("-1"));
    row("int floors double", "int", {-0.5}, Value(-1.0));
    row("int positive", "int", {D("2.7")}, D("2"));
    row("int long", "int", {7}, L(7));
    row("ceiling", "ceiling", {D("2.1")}, D("3"));
    // Ceiling goes up, toward zero for negative numbers, so -2.1 becomes -2 and not -3.
    row("ceiling negative", "ceiling", {D("-2.1")}, D("-2"));
    row("ceiling whole", "ceiling", {D("2")}, D("2"));
    row("abs long", "abs", {-5}, L(5));
    row("abs decimal", "abs", {D("-1.25")}, D("1.25"));
    row("abs double", "abs", {-1.5}, Value(1.5));
    row("mod", "mod", {7, 3}, L(1));
    // The quotient is cut toward zero: -7 / 3 gives -2, and -7 - (-2 * 3) leaves -1.
    row("mod sign of dividend", "mod", {-7, 3}, L(-1));
    row("mod decimal", "mod", {D("7.5"), 2}, D("1.5"));
    row("mod null", "mod", {7, N}, N);
    row("sign negative", "sign", {-3}, L(-1));
    row("sign zero", "sign", {0}, L(0));
    row("sign small decimal", "sign", {D("0.01")}, L(1));
    row("sign text", "sign", {S("-0.5")}, L(-1));

    // numbers: functions of expressions
    row("sqrt", "sqrt", {16}, Value(4.0));
    // Arguments outside the domain give null instead of a NaN or infinity, for the logarithms as
    // well.
    row("sqrt negative", "sqrt", {-1}, N);
    row("exp", "exp", {0}, Value(1.0));
    row("log one", "log", {1}, Value(0.0));
    row("log zero", "log", {0}, N);
    row("logten", "logten", {1000}, Value(3.0));
    row("logten negative", "logten", {-10}, N);
    row("sin", "sin", {0}, Value(0.0));
    row("cos", "cos", {0}, Value(1.0));
    row("tan", "tan", {0}, Value(0.0));
    row("pi", "pi", {}, Value(M_PI));
    row("pi times", "pi", {2}, Value(2 * M_PI));
    row("max mixed", "max", {3, D("4.5")}, D("4.5"));
    row("max first", "max", {D("9"), 3}, D("9"));
    // The smaller argument comes back in its own type: the long 3 is not turned into a decimal,
    // although it was compared with one.
    row("min mixed", "min", {3, D("4.5")}, L(3));
    row("max dates", "max", {Dt(2017, 1, 2), Dt(2016, 5, 6)}, Dt(2017, 1, 2));
    row("max null", "max", {N, 1}, N);

    // dates and times
    row("date iso", "date", {S("2017-12-09")}, Dt(2017, 12, 9));
    row("date short", "date", {S("2017-1-5")}, Dt(2017, 1, 5));
    row("date slashes", "date", {S("2017/12/09")}, Dt(2017, 12, 9));
    row("date blanks around", "date", {S(" 2017-12-09 ")}, Dt(2017, 12, 9));
    row("date of datetime text", "date", {S("2017-12-09 23:59:59")}, Dt(2017, 12, 9));
    row("date of datetime", "date", {DtTm(2017, 12, 9, 8, 5, 0)}, Dt(2017, 12, 9));
    row("date invalid day", "date", {S("2017-02-30")}, N);
    row("date word", "date", {S("abc")}, N);
    // Empty text is null as a date but midnight as a time, so the two can't share one rule for
    // empty input.
    row("date empty", "date", {S("")}, N);
    row("date null", "date", {N}, N);
    row("date parts", "date", {2017, 2, 28}, Dt(2017, 2, 28));
    // The parts must form a real date. February 30 gives null and doesn't roll over into March.
    row("date parts invalid", "date", {2017, 2, 30}, N);
    row("time empty is midnight", "time", {S("")}, Tm(0, 0, 0));
    row("time end of day", "time", {S("23:59:59")}, Tm(23, 59, 59));
    // Seconds may be left out, and the parts may be written without leading zeros.
    row("time short", "time", {S("8:5")}, Tm(8, 5, 0));
    row("time fraction", "time", {S("10:11:12.5")}, Value(QTime(10, 11, 12, 500)));
    row("time of datetime", "time", {DtTm(2017, 12, 9, 8, 5, 31)}, Tm(8, 5, 31));
    row("time of datetime text", "time", {S("2017-12-09 08:05:31")}, Tm(8, 5, 31));
    row("time invalid", "time", {S("25:00")}, N);
    row("time word", "time", {S("noon")}, N);
    row("time parts", "time", {23, 59, 59}, Tm(23, 59, 59));
    row("datetime of date", "datetime", {Dt(2017, 12, 9)}, DtTm(2017, 12, 9, 0, 0, 0));
    row("datetime date and time", "datetime", {Dt(2017, 12, 9), Tm(23, 59, 59)}, DtTm(2017, 12, 9, 23, 59, 59));
    row("datetime texts", "datetime", {S("2017-12-09"), S("23:59:59")}, DtTm(2017, 12, 9, 23, 59, 59));
    // Only the time of the second argument is used; its date in 2001 is dropped.
    row("datetime time of a datetime", "datetime", {Dt(2017, 12, 9), DtTm(2001, 1, 1, 8, 0, 1)},
        DtTm(2017, 12, 9, 8, 0, 1));
    row("datetime text", "datetime", {S("2017-12-09 10:11:12")}, DtTm(2017, 12, 9, 10, 11, 12));
    row("datetime bad date", "datetime", {S("2017-02-30"), Tm(1, 0, 0)}, N);
    row("datetime null time", "datetime", {Dt(2017, 12, 9), N}, N);
    row("relativedate over year end", "relativedate", {Dt(2017, 12, 30), 3}, Dt(2018, 1, 2));
    row("relativedate back", "relativedate", {Dt(2017, 3, 1), -1}, Dt(2017, 2, 28));
    // The result is a plain date: the time of day is lost when a datetime is passed.
    row("relativedate of datetime", "relativedate", {DtTm(2017, 12, 9, 8, 0, 0), 1}, Dt(2017, 12, 10));
    row("relativedate of text", "relativedate", {S("2017-12-09"), 1}, Dt(2017, 12, 10));
    row("relativedate null", "relativedate", {Dt(2017, 12, 9), N}, N);
    row("relativetime", "relativetime", {Tm(8, 0, 0), -30}, Tm(7, 59, 30));
    // A time alone has no day to carry into, so 23:59:50 plus 20 seconds stops at 23:59:59 instead
    // of wrapping to 00:00:10.
    row("relativetime stops at day end", "relativetime", {Tm(23, 59, 50), 20}, Tm(23, 59, 59));
    row("relativetime stops at midnight", "relativetime", {Tm(0, 0, 10), -20}, Tm(0, 0, 0));
    // With a date the same 20 seconds do carry over: 10 reach midnight and the other 10 fall in
    // the new year.
    row("relativetime datetime crosses day", "relativetime", {DtTm(2017, 12, 31, 23, 59, 50), 20},
        DtTm(2018, 1, 1, 0, 0, 10));
    row("relativetime datetime back", "relativetime", {DtTm(2018, 1, 1, 0, 0, 10), -20},
        DtTm(2017, 12, 31, 23, 59, 50));
    // Counts from the first argument to the second, so a later second date gives a positive
    // number.
    row("daysafter", "daysafter", {Dt(2017, 12, 1), Dt(2018, 1, 1)}, L(31));
    row("daysafter backwards", "daysafter", {Dt(2018, 1, 1), Dt(2017, 12, 1)}, L(-31));
    // Only two hours apart, but the dates differ by one, and only the dates count.
    row("daysafter datetimes ignore time", "daysafter", {DtTm(2017, 12, 1, 23, 0, 0), DtTm(2017, 12, 2, 1, 0, 0)},
        L(1));
    // 2016 is a leap year, so February 29 lies between the two dates and the result is 2 rather
    // than 1.
    row("daysafter texts", "daysafter", {S("2016-02-28"), S("2016-03-01")}, L(2));
    row("daysafter bad text", "daysafter", {S("x"), Dt(2017, 1, 1)}, N);
    row("secondsafter times", "secondsafter", {Tm(8, 0, 0), Tm(8, 1, 30)}, L(90));
    row("secondsafter across midnight", "secondsafter", {DtTm(2017, 12, 9, 23, 59, 0), DtTm(2017, 12, 10, 0, 1, 0)},
        L(120));
    // The week starts with Sunday as 1 and ends with Saturday as 7. QDate::dayOfWeek() counts
    // Monday as 1 and Sunday as 7, so its result can't be returned as it is.
    row("daynumber sunday", "daynumber", {Dt(2017, 12, 10)}, L(1));
    row("daynumber monday", "daynumber", {Dt(2017, 12, 11)}, L(2));
    row("daynumber saturday", "daynumber", {Dt(2017, 12, 9)}, L(7));
    row("daynumber datetime", "daynumber", {DtTm(2017, 12, 10, 23, 0, 0)}, L(1));
    row("dayname", "dayname", {Dt(2017, 12, 10)}, S("Sunday"));
    row("dayname saturday", "dayname", {Dt(2017, 12, 9)}, S("Saturday"));
    row("year", "year", {Dt(2017, 12, 9)}, L(2017));
    row("month of text", "month", {S("2017-3-9")}, L(3));
    row("day of datetime", "day", {DtTm(2017, 12, 9, 8, 5, 31)}, L(9));
    row("year null", "year", {N}, N);
    row("hour", "hour", {DtTm(2017, 12, 9, 8, 5, 31)}, L(8));
    row("minute", "minute", {Tm(8, 5, 31)}, L(5));
    row("second of text", "second", {S("08:05:31")}, L(31));
}

void TestBuiltins::byName()
{
    QFETCH(QString, name);
    QFETCH(Args, args);
    QFETCH(Value, expected);
    const rt::BuiltinFunction* f = rt::findBuiltin(name);
    QVERIFY2(f, qPrintable(name));
    // Checked before the call, so a row with the wrong number of arguments fails here and not
    // inside the function.
    QVERIFY(args.size() >= f->minArgs && args.size() <= f->maxArgs);
    const Value got = f->call(args);
    // On failure both values are shown in their debug form, since plain text could hide a
    // difference in type.
    QVERIFY2(got.same(expected),
             qPrintable(QStringLiteral("got %1, expected %2").arg(got.debugString(), expected.debugString())));
}

// Results whose text matters beyond their value: decimal scales, double texts.
void TestBuiltins::resultText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Args>("args");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* tag, const char* name, const Args& args, const char* expected) {
        QTest::newRow(tag) << QString::fromLatin1(name) << args << QString::fromUtf8(expected);
    };
    row("dec keeps written scale", "dec", {S("12.50")}, "12.50");
    // Unlike dec in the row above, number drops the zeros at the end of the same text.
    row("number drops trailing zeros", "number", {S("12.50")}, "12.5");
    row("round to whole has no decimals", "round", {D("2.5"), 0}, "3");
    row("round pads to the decimals", "round", {D("2.5"), 2}, "2.50");
    // The number has 20 digits before the point, more than the 15 to 17 a double can hold, so any
    // detour through double would change the text.
    row("round exact beyond doubles", "round", {D("12345678901234567890.125"), 2}, "12345678901234567890.13");
    row("truncate keeps scale", "truncate", {D("2.999"), 1}, "2.9");
    // The same -2.5 gives -3 here, rounded down, and -2 in the next row, cut toward zero.
    row("int of decimal", "int", {D("-2.5")}, "-3");
    row("long of decimal", "long", {D("-2.5")}, "-2");
}

void TestBuiltins::resultText()
{
    QFETCH(QString, name);
    QFETCH(Args, args);
    QFETCH(QString, expected);
    QCOMPARE(call(name, args).toString(), expected);
}

void TestBuiltins::tableHoldsEveryRuntimeName()
{
    // The full list of names scripts can call. A function added to the table must be added here
    // too, or the size comparison below fails.
    const QStringList names =
        QStringLiteral(
            "len left right mid pos replace trim lefttrim righttrim lower upper space fill char asc string "
            "isnumber isnull isdate istime dec long integer double real number round truncate int ceiling abs "
            "mod sign rand sqrt exp log logten sin cos tan pi max min date time datetime today now relativedate "
            "relativetime daysafter secondsafter daynumber dayname year month day hour minute second wordcap "
            "reverse match")
            .split(QLatin1Char(' '));
    QSet<QString> seen;
    for (const rt::BuiltinFunction& f : rt::builtinFunctions()) {
        QVERIFY2(!seen.contains(f.name), qPrintable(f.name));
        seen.insert(f.name);
        // Lookup accepts any case, but the table itself holds lower-case names.
        QCOMPARE(f.name, f.name.toLower());
        QVERIFY(f.minArgs <= f.maxArgs);
        QVERIFY(f.call);
    }
    for (const QString& n : names)
        QVERIFY2(seen.contains(n), qPrintable(n));
    // There are no duplicates in seen and every listed name was found, so equal sizes mean the
    // table holds nothing beyond the list.
    QCOMPARE(seen.size(), names.size());

    // optional arguments
    QCOMPARE(rt::findBuiltin(u"mid")->maxArgs, 3);
    QCOMPARE(rt::findBuiltin(u"pos")->maxArgs, 3);
    QCOMPARE(rt::findBuiltin(u"string")->maxArgs, 2);
    QCOMPARE(rt::findBuiltin(u"datetime")->minArgs, 1);
    QCOMPARE(rt::findBuiltin(u"today")->maxArgs, 0);
}

void TestBuiltins::lookupIgnoresCase()
{
    QVERIFY(rt::findBuiltin(u"LEN"));
    QCOMPARE(rt::findBuiltin(u"RelativeDate")->name, QStringLiteral("relativedate"));
    // A name that isn't built in gives a null pointer, as does an empty one, so callers must test
    // the result before using it.
    QVERIFY(!rt::findBuiltin(u"f_getkey"));
    QVERIFY(!rt::findBuiltin(u""));
}

void TestBuiltins::todayAndNowReadTheClock()
{
    // The 700 milliseconds are there on purpose: now() is expected to drop them and return
    // 08:05:31 exactly.
    rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31, 700)));
    QVERIFY(call(QStringLiteral("today"), {}).same(Dt(2017, 12, 9)));
    QVERIFY(call(QStringLiteral("now"), {}).same(DtTm(2017, 12, 9, 8, 5, 31)));
    // The time of day of now(), as scripts take it.
    QVERIFY(rt::time(rt::nowValue()).same(Tm(8, 5, 31)));
}

void TestBuiltins::randStaysWithinOneToN()
{
    QSet<int64_t> seen;
    // With even draws, the chance that one of six values is missing after 2000 tries is far too
    // small to matter, so the size check below doesn't fail by bad luck.
    for (int i = 0; i < 2000; ++i) {
        const Value v = rt::rand(6);
        QCOMPARE(v.type(), rt::Type::Long);
        QVERIFY(v.asLong() >= 1 && v.asLong() <= 6);
        seen.insert(v.asLong());
    }
    QCOMPARE(seen.size(), 6);
    QVERIFY(rt::rand(1).same(L(1)));
    // An upper limit of 0 gives 0 without an error, the one result here below 1.
    QVERIFY(rt::rand(0).same(L(0)));
    QVERIFY(rt::rand(N).isNull());
}

void TestBuiltins::modByZeroThrows()
{
    QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, rt::mod(7, 0));
    // Zero is recognised by value, whatever its scale, so "0.00" throws too. The double case below
    // also throws, although fmod would return NaN.
    QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, rt::mod(D("7.5"), D("0.00")));
    QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, rt::mod(7.5, 0.0));
}

// Replace-all as the application builds it: search again after the inserted
// text, so a replacement that contains the searched text does not loop.
void TestBuiltins::replaceAllBuiltOnPosAndReplace()
{
    Value s = S("送货单送货");
    const Value from = S("货");
    const Value to = S("货物");
    Value p = rt::pos(s, from);
    while (p.asLong() > 0) {
        s = rt::replace(s, p, rt::len(from), to);
        // The first match is at 2 and the inserted text is 2 long, so the search goes on from 4
        // and finds the next match at 6. After that it starts at 8, past the end of the 7
        // characters, gets 0 and the loop ends. Starting again at 2 would find the inserted text
        // forever.
        p = rt::pos(s, from, p.asLong() + rt::len(to).asLong());
    }
    QCOMPARE(s.toString(), QStringLiteral("送货物单送货物"));
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestBuiltins)
#include "test_builtins.moc"
