/*
 * Implements the built-in functions for text, tests, numbers and dates on Value, and a table
 * through which expressions call them by name. Arguments pass through a few shared converters:
 * textOf and countOf for texts and positions, numeric for arithmetic, and dateOf, timeOf and
 * momentOf for the calendar. A null argument makes the result null, except in isNull, which
 * reports it. Input that cannot be read gives 0, an empty text, false, null or an invalid date,
 * depending on the function; mod throws on a zero divisor. The table is built once, on first use,
 * and joins overloads of one name into a single entry that chooses by argument count.
 */
#include "runtime/core/builtins.h"

#include "runtime/core/clock.h"
#include "runtime/core/error.h"
#include "runtime/core/format.h"
#include "runtime/core/limits.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace rt {

namespace {

// Lets the text functions take numbers and dates as well, through their text form. Null is not
// handled here, so callers test for it first.
QString textOf(const Value& v) { return v.isString() ? v.asString() : v.toString(); }

// Counts and positions as the text functions use them; huge values cannot
// address a QString anyway, so they are cut to the int range.
qint64 countOf(const Value& v)
{
    // 5000000000 becomes 2147483647. Because the result fits an int, date() and time() can narrow
    // it without wrapping around.
    const int64_t n = v.toLong();
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return n;
}

bool anyNull(std::initializer_list<const Value*> vs)
{
    for (const Value* v : vs)
        if (v->isNull())
            return true;
    return false;
}

// --- numbers ---

std::optional<Decimal> parseNumberText(const QString& s) { return Decimal::parse(s); }

// The number a value stands for, as Long, Decimal or Double; texts that are
// no number give 0, everything else goes by the runtime's conversion.
Value numeric(const Value& v)
{
    // The result has one of three types only, so the switches of the callers can leave the last of
    // them to default. Null must be dealt with before the call.
    switch (v.type()) {
    case Type::Long:
    case Type::Decimal:
    case Type::Double: return v;
    // A text becomes a Decimal even when it is whole: "7" never takes the Long branch of a caller.
    case Type::String: return Value(parseNumberText(v.asString()).value_or(Decimal(int64_t(0))));
    default: return Value(v.toDecimal());
    }
}

// A double result that is no finite number is null: it has no text and no
// place in a decimal.
Value finiteOrNull(double x)
{
    // The mathematical functions rely on this: they return NaN for arguments outside their domain,
    // and it turns into null here.
    if (!std::isfinite(x))
        return Value();
    return Value(x);
}

double doubleOf(const Value& v)
{
    const Value n = numeric(v);
    switch (n.type()) {
    case Type::Long: return double(n.asLong());
    case Type::Decimal: return n.asDecimal().toDouble();
    default: return n.asDouble();
    }
}

// Whole number toward zero, 0 when the value lies outside lo..hi before it is cut.
Value wholeInRange(const Value& v, int64_t lo, int64_t hi)
{
    // Out-of-range values are not clamped: with the 16-bit limits, 40000 gives 0, not 32767.
    if (v.isNull())
        return Value();
    const Value n = numeric(v);
    switch (n.type()) {
    case Type::Long: {
        const int64_t x = n.asLong();
        return Value(x < lo || x > hi ? int64_t(0) : x);
    }
    case Type::Double: {
        const double x = n.asDouble();
        // The test must come before the cast, since converting a double that int64_t cannot hold
        // is undefined. It looks at the uncut value: with an upper limit of 32767, 32767.5 gives 0
        // although cutting it would give 32767.
        if (!std::isfinite(x) || x < double(lo) || x > double(hi))
            return Value(int64_t(0));
        return Value(int64_t(std::trunc(x)));
    }
    default: {
        const Decimal& d = n.asDecimal();
        if (d < Decimal(lo) || d > Decimal(hi))
            return Value(int64_t(0));
        return Value(d.toInt64());
    }
    }
}

int decimalsArg(const Value& n)
{
    // Beyond these a decimal has nothing left to round.
    const int64_t k = n.toLong();
    // Negative counts address digits left of the point, -2 meaning hundreds. The clamp also keeps
    // the value within int.
    return int(std::clamp<int64_t>(k, -27, Decimal::MaxScale));
}

// Doubles are rounded through the decimal they print as, so that 2.675
// rounds to 2.68 as a user reads it; magnitudes a decimal cannot hold with
// 15 digits keep no fractional digits anyway.
template <typename DecimalOp, typename DoubleOp>
Value roundLike(const Value& x, const Value& n, DecimalOp decOp, DoubleOp dblOp)
{
    // Shared body of round and truncate. The result keeps the numeric type of x. decOp receives
    // the number of places, while dblOp only makes a whole number and leaves the scaling to this
    // function.
    if (anyNull({&x, &n}))
        return Value();
    const int k = decimalsArg(n);
    const Value v = numeric(x);
    switch (v.type()) {
    case Type::Long:
        // A whole number has no fractional digits to drop, so only negative counts change it: 1234
        // with -2 goes through a Decimal and comes back as the Long 1200.
        if (k >= 0)
            return v;
        return Value(decOp(Decimal(v.asLong()), k).toInt64());
    case Type::Double: {
        const double d = v.asDouble();
        if (!std::isfinite(d))
            return Value();
        // Below this magnitude the decimal route is taken for positive and negative counts alike.
        if (std::fabs(d) < 1e15)
            return Value(decOp(Decimal::fromDouble(d), k).toDouble());
        if (k >= 0)
            return v;
        // With k = -3, f is 1000: 1234567890123456 is divided to 1234567890123.456, made whole and
        // multiplied back to 1234567890123000.
        const double f = std::pow(10.0, -k);
        return finiteOrNull(dblOp(d / f) * f);
    }
    default: return Value(decOp(v.asDecimal(), k));
    }
}

// Shared body of intFloor and ceiling. The type is kept, so a Double stays a Double even though
// its value is now whole.
template <typename DecimalOp, typename DoubleOp> Value wholeLike(const Value& x, DecimalOp decOp, DoubleOp dblOp)
{
    if (x.isNull())
        return Value();
    const Value v = numeric(x);
    switch (v.type()) {
    case Type::Long: return v;
    case Type::Double: return finiteOrNull(dblOp(v.asDouble()));
    default: return Value(decOp(v.asDecimal()));
    }
}

// Runs fn on the argument as a double. An fn reports an argument it cannot take by returning NaN,
// and overflow to infinity ends as null in the same way.
template <typename Fn> Value doubleFunction(const Value& x, Fn fn)
{
    if (x.isNull())
        return Value();
    return finiteOrNull(fn(doubleOf(x)));
}

// --- dates and times ---

struct Moment {
    // Stays invalid when the text held a time alone; hasDate tells the two cases apart.
    QDate date;
    QTime time;
    bool hasDate = false;
};

std::optional<QTime> parseTimeText(const QString& s)
{
    // Seconds are optional, and a fraction is accepted only after seconds: "9:05" and "9:05:07.25"
    // match, "9:05.5" does not.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,6}))?)?$)"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    int ms = 0;
    // Pads or cuts the fraction to three digits: "5" becomes "500", "25" becomes "250" and
    // "123456" becomes "123". Without the padding, .5 would count as 5 milliseconds.
    if (m.capturedLength(4) > 0)
        ms = (m.captured(4) + QStringLiteral("00")).left(3).toInt();
    // A missing seconds group is captured as an empty text, which toInt reads as 0. The pattern
    // lets 25:00 through, so the validity test below has to reject it.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// "yyyy-mm-dd", "yyyy-m-d", "yyyy/mm/dd", optionally followed by a time, or
// a time alone. Every part must name a real day or time.
std::optional<Moment> parseMomentText(const QString& text)
{
    const QString s = text.trimmed();
    // The back reference \2 demands the same separator twice, so "2024-01/05" is no date. Whatever
    // follows the blank or T is captured whole and left to parseTimeText.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})([-/])(\d{1,2})\2(\d{1,2})(?:[ T]+(.+))?$)"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) {
        const std::optional<QTime> t = parseTimeText(s);
        if (!t)
            return std::nullopt;
        return Moment{QDate(), *t, false};
    }
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // Rejects days the calendar does not have, such as 2023-02-30, which the pattern accepts.
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0);
    if (m.capturedLength(5) > 0) {
        const std::optional<QTime> pt = parseTimeText(m.captured(5));
        // An unreadable time spoils the whole text instead of falling back to midnight.
        if (!pt)
            return std::nullopt;
        t = *pt;
    }
    return Moment{d, t, true};
}

// Failure is signalled by an invalid QDate, which callers must test. Numbers, times and texts with
// a time alone all end that way.
QDate dateOf(const Value& v)
{
    switch (v.type()) {
    case Type::Date: return v.asDate();
    case Type::DateTime: return v.asDateTime().date();
    case Type::String: {
        const std::optional<Moment> m = parseMomentText(v.asString());
        return m && m->hasDate ? m->date : QDate();
    }
    default: return QDate();
    }
}

// Failure is an invalid QTime. A text with a date alone gives midnight through parseMomentText,
// whereas a value of type Date falls to default and has no time.
QTime timeOf(const Value& v)
{
    switch (v.type()) {
    case Type::Time: return v.asTime();
    case Type::DateTime: return v.asDateTime().time();
    case Type::String: {
        // Blank text counts as midnight. isTime has to exclude this case itself.
        if (v.asString().trimmed().isEmpty())
            return QTime(0, 0);
        const std::optional<Moment> m = parseMomentText(v.asString());
        return m ? m->time : QTime();
    }
    default: return QTime();
    }
}

// A moment with a date: datetimes, dates (at midnight) and texts with a date.
std::optional<QDateTime> momentOf(const Value& v)
{
    switch (v.type()) {
    case Type::DateTime: return v.asDateTime();
    case Type::Date: return QDateTime(v.asDate(), QTime(0, 0));
    case Type::String: {
        const std::optional<Moment> m = parseMomentText(v.asString());
        if (m && m->hasDate)
            return QDateTime(m->date, m->time);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Wall-clock arithmetic: a business day has 86400 seconds whatever the
// time zone does.
qint64 wallSecondsBetween(const QDateTime& a, const QDateTime& b)
{
    // From 23:00 to 01:00 on the next day, one day of 86400 seconds plus a time difference of
    // -79200 gives 7200.
    return a.date().daysTo(b.date()) * 86400 + a.time().secsTo(b.time());
}

QDateTime addWallSeconds(const QDateTime& m, qint64 secs)
{
    // The division drops the milliseconds from the sum; they are added again at the end so that
    // they survive the shift.
    const qint64 total = m.time().msecsSinceStartOfDay() / 1000 + secs;
    qint64 days = total / 86400;
    qint64 rest = total % 86400;
    // In C++ the remainder takes the sign of the dividend, so going back before midnight needs a
    // correction. 00:00:10 minus 20 seconds gives total -10: rest becomes 86390, days becomes -1,
    // and the result is 23:59:50 on the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const int msec = m.time().msec();
    return QDateTime(m.date().addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest * 1000 + msec)));
}

// Only the plain space counts, so the trim functions leave tabs and line breaks in place, unlike
// the trimmed() used on date texts.
bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// Pattern of the runtime's match() in the regular-expression syntax of Qt.
QString translatePattern(const QString& p)
{
    // Copies the pattern while tracking whether the position is inside a bracket class. Outside
    // one, parentheses, braces and the bar are literal characters and get a backslash: "(a|b)"
    // becomes "\(a\|b\)". Other characters, such as ^ $ . * + and ?, keep their regular-expression
    // meaning.
    QString out;
    out.reserve(p.size() + 8);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        // An escaped character is copied together with its backslash and skipped, so it can
        // neither open nor close a class nor be escaped twice.
        if (c == QLatin1Char('\\')) {
            out += c;
            if (i + 1 < p.size())
                out += p.at(++i);
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            else if (c == QLatin1Char('['))
                out += QLatin1Char('\\'); // no POSIX classes inside
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // The negation sign has to be consumed here so that the test for a leading bracket
            // below also works after it.
            if (i + 1 < p.size() && p.at(i + 1) == QLatin1Char('^'))
                out += p.at(++i);
            // A closing bracket in first place is a member of the class: "[]a]" becomes "[\]a]".
            // Without this step the next pass would take it for the end of the class.
            if (i + 1 < p.size() && p.at(i + 1) == QLatin1Char(']')) {
                out += QStringLiteral("\\]");
                ++i;
            }
            continue;
        }
        if (QStringView(u"(){}|").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

// --- text --------------------------------------------------------------

Value len(const Value& s)
{
    if (s.isNull())
        return Value();
    // Blobs are measured in bytes, everything else in UTF-16 units of its text, so a character
    // outside the basic plane counts as 2.
    if (s.type() == Type::Blob)
        return Value(int64_t(s.asBlob().size()));
    return Value(int64_t(textOf(s).size()));
}

Value left(const Value& s, const Value& n)
{
    if (anyNull({&s, &n}))
        return Value();
    const qint64 k = countOf(n);
    // A negative count must not reach QString::left, which would return the whole text for it.
    if (k <= 0)
        return Value(QString());
    return Value(textOf(s).left(k));
}

Value right(const Value& s, const Value& n)
{
    if (anyNull({&s, &n}))
        return Value();
    const qint64 k = countOf(n);
    // Zero and negative counts give an empty text, as in left.
    if (k <= 0)
        return Value(QString());
    return Value(textOf(s).right(k));
}

Value mid(const Value& s, const Value& start)
{
    if (anyNull({&s, &start}))
        return Value();
    const QString t = textOf(s);
    const qint64 st = countOf(start);
    // Positions start at 1, so position 3 of "abcd" gives "cd". A start outside the text gives an
    // empty text, not null.
    if (st < 1 || st > t.size())
        return Value(QString());
    return Value(t.mid(st - 1));
}

Value mid(const Value& s, const Value& start, const Value& n)
{
    if (anyNull({&s, &start, &n}))
        return Value();
    const QString t = textOf(s);
    const qint64 st = countOf(start);
    const qint64 k = countOf(n);
    if (st < 1 || st > t.size() || k <= 0)
        return Value(QString());
    // A count that runs past the end is cut by QString::mid to what is left.
    return Value(t.mid(st - 1, k));
}

Value pos(const Value& s, const Value& sub) { return pos(s, sub, Value(1)); }

Value pos(const Value& s, const Value& sub, const Value& start)
{
    if (anyNull({&s, &sub, &start}))
        return Value();
    const QString t = textOf(s);
    const QString what = textOf(sub);
    const qint64 st = countOf(start);
    // An empty search text is never found, although indexOf alone would report a hit for it.
    if (st < 1 || st > t.size() || what.isEmpty())
        return Value(int64_t(0));
    // indexOf counts from 0 and gives -1 for no hit, so adding 1 yields both the position and the
    // 0 for "not found". Searching "an" in "banana" from 3 starts at index 2, hits index 3 and
    // gives 4.
    return Value(int64_t(t.indexOf(what, st - 1, Qt::CaseSensitive) + 1));
}

Value replace(const Value& s, const Value& start, const Value& n, const Value& with)
{
    if (anyNull({&s, &start, &n, &with}))
        return Value();
    QString t = textOf(s);
    const qint64 st = countOf(start);
    // A start before the text leaves it unchanged.
    if (st < 1)
        return Value(t);
    // Limits the count to the characters that exist from start on, so that the length check below
    // is exact. With 6 characters, start 5 and count 10, k is 6 - 4 = 2. A start beyond the end
    // gives k = 0.
    const qint64 k = std::min<qint64>(std::max<qint64>(0, countOf(n)), t.size() - std::min<qint64>(st - 1, t.size()));
    const QString w = textOf(with);
    // Checked before the new text is built. The null returned here is what the table entry turns
    // into an error.
    if (t.size() - k + w.size() > MaxTextLength)
        return Value();
    // A start beyond the end appends, without filling the gap with blanks.
    if (st > t.size())
        return Value(t + w);
    t.replace(st - 1, k, w);
    return Value(t);
}

Value leftTrim(const Value& s)
{
    if (s.isNull())
        return Value();
    const QString t = textOf(s);
    qsizetype i = 0;
    while (i < t.size() && isBlank(t.at(i)))
        ++i;
    return Value(t.mid(i));
}

Value rightTrim(const Value& s)
{
    if (s.isNull())
        return Value();
    const QString t = textOf(s);
    qsizetype e = t.size();
    while (e > 0 && isBlank(t.at(e - 1)))
        --e;
    return Value(t.left(e));
}

// A null passes through both calls unchanged.
Value trim(const Value& s) { return leftTrim(rightTrim(s)); }

Value lower(const Value& s)
{
    if (s.isNull())
        return Value();
    return Value(textOf(s).toLower());
}

Value upper(const Value& s)
{
    if (s.isNull())
        return Value();
    return Value(textOf(s).toUpper());
}

Value space(const Value& n)
{
    if (n.isNull())
        return Value();
    const qint64 k = countOf(n);
    // The limit is tested before the text is allocated; null stands for "too long" here and in
    // fill.
    if (k > MaxTextLength)
        return Value();
    return Value(k <= 0 ? QString() : QString(k, QLatin1Char(' ')));
}

Value fill(const Value& chars, const Value& n)
{
    if (anyNull({&chars, &n}))
        return Value();
    const QString c = textOf(chars);
    const qint64 k = countOf(n);
    if (k > MaxTextLength)
        return Value();
    // An empty chars has to leave here, because the loop below would never reach its length.
    if (k <= 0 || c.isEmpty())
        return Value(QString());
    QString out;
    out.reserve(k);
    // Whole copies are added until the length is reached and the surplus is cut: "ab" with 5 grows
    // to "ababab" and ends as "ababa".
    while (out.size() < k)
        out += c;
    out.truncate(k);
    return Value(out);
}

Value character(const Value& code)
{
    if (code.isNull())
        return Value();
    // A text is not read as a code: "65" gives "6", while the number 65 gives "A".
    if (code.isString())
        return Value(code.asString().left(1));
    const int64_t c = numeric(code).toLong();
    // One QChar holds a single UTF-16 unit, so codes above 0xFFFF give an empty text, as do zero
    // and negative codes.
    if (c <= 0 || c > 0xFFFF)
        return Value(QString());
    return Value(QString(QChar(char16_t(c))));
}

Value asc(const Value& c)
{
    if (c.isNull())
        return Value();
    const QString t = textOf(c);
    // The empty text gives 0, a code that character() turns back into the empty text.
    return Value(int64_t(t.isEmpty() ? 0 : t.at(0).unicode()));
}

Value string(const Value& v)
{
    if (v.isNull())
        return Value();
    return Value(v.toString());
}

Value string(const Value& v, const Value& picture)
{
    if (anyNull({&v, &picture}))
        return Value();
    return Value(format(v, textOf(picture)));
}

Value wordCap(const Value& s)
{
    if (s.isNull())
        return Value();
    // Lowering everything first makes the rest of each word small: "hELLO wORLD" becomes "Hello
    // World". Words are separated by white space only, so "jean-luc" becomes "Jean-luc".
    QString t = textOf(s).toLower();
    bool atStart = true;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isSpace()) {
            atStart = true;
        } else {
            if (atStart)
                t[i] = c.toUpper();
            atStart = false;
        }
    }
    return Value(t);
}

Value reverse(const Value& s)
{
    if (s.isNull())
        return Value();
    const QString t = textOf(s);
    QString out;
    out.reserve(t.size());
    for (qsizetype i = t.size(); i > 0;) {
        --i;
        // The two halves of a surrogate pair are copied in their original order, since swapped
        // halves are no valid UTF-16.
        if (t.at(i).isLowSurrogate() && i > 0 && t.at(i - 1).isHighSurrogate()) {
            out += t.at(i - 1);
            out += t.at(i);
            --i;
        } else {
            out += t.at(i);
        }
    }
    return Value(out);
}

Value match(const Value& s, const Value& pattern)
{
    if (anyNull({&s, &pattern}))
        return Value();
    // Filters and expressions call this row after row with one pattern.
    thread_local QString lastPattern;
    // The compiled expression is kept per thread, so no lock is needed. It must change only
    // together with lastPattern.
    thread_local QRegularExpression re;
    const QString p = textOf(pattern);
    // An empty pattern on the first call equals the initial lastPattern, and re is then still the
    // empty expression, which is the right one.
    if (p != lastPattern) {
        re.setPattern(translatePattern(p));
        lastPattern = p;
    }
    // A pattern that does not compile matches nothing and raises no error.
    if (!re.isValid())
        return Value(false);
    // The search finds the pattern anywhere in the text; only ^ and $ in the pattern tie it to the
    // ends.
    return Value(re.match(textOf(s)).hasMatch());
}

// --- tests -------------------------------------------------------------

Value isNumber(const Value& v)
{
    if (v.isNull())
        return Value();
    if (v.isNumber())
        return Value(true);
    // Uses the same parser as numeric, so a text that is no number here is one that counts as 0 in
    // arithmetic.
    if (v.isString())
        return Value(parseNumberText(v.asString()).has_value());
    return Value(false);
}

// Answers a null argument with true, where the other tests answer it with null.
Value isNull(const Value& v) { return Value(v.isNull()); }

Value isDate(const Value& v)
{
    if (v.isNull())
        return Value();
    return Value(dateOf(v).isValid());
}

Value isTime(const Value& v)
{
    if (v.isNull())
        return Value();
    // timeOf reads blank text as midnight, which would make it pass as a time below.
    if (v.isString() && v.asString().trimmed().isEmpty())
        return Value(false);
    return Value(timeOf(v).isValid());
}

// --- numbers -----------------------------------------------------------

Value dec(const Value& v)
{
    if (v.isNull())
        return Value();
    const Value n = numeric(v);
    switch (n.type()) {
    case Type::Long: return Value(Decimal(n.asLong()));
    case Type::Double: return Value(Decimal::fromDouble(n.asDouble()));
    default: return n;
    }
}

// The limits are those of 32 bits, although the result is held in an int64_t; integer does the
// same with 16 bits.
Value longValue(const Value& v) { return wholeInRange(v, INT32_MIN, INT32_MAX); }

Value integer(const Value& v) { return wholeInRange(v, INT16_MIN, INT16_MAX); }

Value doubleValue(const Value& v)
{
    if (v.isNull())
        return Value();
    if (v.isString()) {
        if (!parseNumberText(v.asString()))
            return Value(0.0);
        bool ok = false;
        const double d = v.asString().trimmed().toDouble(&ok);
        return Value(ok ? d : doubleOf(v));
    }
    return Value(doubleOf(v));
}

Value real(const Value& v) { return doubleValue(v); }

Value number(const Value& v)
{
    if (v.isNull())
        return Value();
    const Value n = numeric(v);
    // For a text numeric has always produced a Decimal, so asDecimal is valid here. Values that
    // were numbers already keep their type and scale.
    if (v.isString())
        return Value(n.asDecimal().normalized());
    return n;
}

Value round(const Value& x, const Value& n)
{
    // The double operation only sees magnitudes from 1e15 up with a negative count; roundLike
    // sends the others through the decimal one.
    return roundLike(
        x, n, [](const Decimal& d, int k) { return d.round(k); }, [](double d) { return std::round(d); });
}

Value truncate(const Value& x, const Value& n)
{
    return roundLike(
        x, n, [](const Decimal& d, int k) { return d.truncate(k); }, [](double d) { return std::trunc(d); });
}

Value intFloor(const Value& x)
{
    // Goes down, not toward zero: -2.5 gives -3, where truncate with 0 places gives -2.
    return wholeLike(
        x, [](const Decimal& d) { return d.floor(); }, [](double d) { return std::floor(d); });
}

Value ceiling(const Value& x)
{
    return wholeLike(
        x, [](const Decimal& d) { return d.ceiling(); }, [](double d) { return std::ceil(d); });
}

Value abs(const Value& x)
{
    if (x.isNull())
        return Value();
    const Value v = numeric(x);
    switch (v.type()) {
    case Type::Long:
        // The smallest int64_t has no positive counterpart in that type, so this one value is
        // returned as a Decimal.
        if (v.asLong() == std::numeric_limits<int64_t>::min())
            return Value(Decimal(v.asLong()).abs());
        return Value(int64_t(std::llabs(v.asLong())));
    case Type::Double: return Value(std::fabs(v.asDouble()));
    default: return Value(v.asDecimal().abs());
    }
}

Value mod(const Value& x, const Value& y)
{
    if (anyNull({&x, &y}))
        return Value();
    const Value a = numeric(x);
    const Value b = numeric(y);
    // Builds the error without throwing it, so each of the three branches can throw after its own
    // zero test.
    const auto divideByZero = [] {
        return RuntimeError(QStringLiteral("Divide by zero in mod"), RuntimeError::DivideByZero);
    };
    if (a.type() == Type::Long && b.type() == Type::Long) {
        if (b.asLong() == 0)
            throw divideByZero();
        // The smallest int64_t divided by -1 overflows, and that makes % undefined too. The
        // remainder by -1 is 0 in any case.
        if (b.asLong() == -1)
            return Value(int64_t(0));
        // The remainder follows the sign of the dividend: -7 and 3 give -1. fmod below does the
        // same.
        return Value(int64_t(a.asLong() % b.asLong()));
    }
    // One Double is enough to carry both operands over to double arithmetic; a Long beside a
    // Decimal becomes a Decimal instead.
    if (a.type() == Type::Double || b.type() == Type::Double) {
        const double d = doubleOf(b);
        if (d == 0.0)
            throw divideByZero();
        return finiteOrNull(std::fmod(doubleOf(a), d));
    }
    const Decimal da = a.type() == Type::Long ? Decimal(a.asLong()) : a.asDecimal();
    const Decimal db = b.type() == Type::Long ? Decimal(b.asLong()) : b.asDecimal();
    if (db.isZero())
        throw divideByZero();
    return Value(da.mod(db));
}

Value sign(const Value& x)
{
    if (x.isNull())
        return Value();
    const Value v = numeric(x);
    switch (v.type()) {
    case Type::Long: return Value(int64_t(v.asLong() > 0 ? 1 : (v.asLong() < 0 ? -1 : 0)));
    case Type::Double: {
        const double d = v.asDouble();
        // NaN fails both comparisons and gives 0.
        return Value(int64_t(d > 0 ? 1 : (d < 0 ? -1 : 0)));
    }
    default: return Value(int64_t(v.asDecimal().sign()));
    }
}

Value rand(const Value& n)
{
    if (n.isNull())
        return Value();
    const int64_t k = numeric(n).toLong();
    // bounded needs a positive limit. It yields 0 to k - 1, so adding 1 gives 1 to k, both
    // included.
    if (k < 1)
        return Value(int64_t(0));
    return Value(int64_t(QRandomGenerator::global()->bounded(qint64(k)) + 1));
}

Value sqrt(const Value& x)
{
    return doubleFunction(x, [](double d) { return d < 0 ? std::nan("") : std::sqrt(d); });
}

Value exp(const Value& x)
{
    return doubleFunction(x, [](double d) { return std::exp(d); });
}

Value log(const Value& x)
{
    // Zero is refused along with negative numbers, its logarithm being minus infinity.
    return doubleFunction(x, [](double d) { return d <= 0 ? std::nan("") : std::log(d); });
}

Value logTen(const Value& x)
{
    return doubleFunction(x, [](double d) { return d <= 0 ? std::nan("") : std::log10(d); });
}

Value sin(const Value& x)
{
    // Angles are in radians, as in cos and tan, so pi(0.5) is a right angle.
    return doubleFunction(x, [](double d) { return std::sin(d); });
}
Value cos(const Value& x)
{
    return doubleFunction(x, [](double d) { return std::cos(d); });
}
Value tan(const Value& x)
{
    return doubleFunction(x, [](double d) { return std::tan(d); });
}

Value pi(const Value& n)
{
    return doubleFunction(n, [](double d) { return d * 3.14159265358979323846; });
}

Value max(const Value& a, const Value& b)
{
    if (anyNull({&a, &b}))
        return Value();
    // Returns one of the arguments itself, with its type unchanged. When they compare equal, a
    // wins, in min as well.
    return Value::less(a, b).toBool() ? b : a;
}

Value min(const Value& a, const Value& b)
{
    if (anyNull({&a, &b}))
        return Value();
    return Value::greater(a, b).toBool() ? b : a;
}

// --- dates and times ---------------------------------------------------

Value date(const Value& v)
{
    if (v.isNull())
        return Value();
    return Value(dateOf(v));
}

Value date(const Value& y, const Value& m, const Value& d)
{
    if (anyNull({&y, &m, &d}))
        return Value();
    // countOf keeps the narrowing honest: a month of 4294967297 would wrap to 1 in a bare cast,
    // but cut to 2147483647 it stays invalid.
    return Value(QDate(int(countOf(y)), int(countOf(m)), int(countOf(d))));
}

Value time(const Value& v)
{
    if (v.isNull())
        return Value();
    return Value(timeOf(v));
}

Value time(const Value& h, const Value& m, const Value& s)
{
    if (anyNull({&h, &m, &s}))
        return Value();
    return Value(QTime(int(countOf(h)), int(countOf(m)), int(countOf(s))));
}

Value datetime(const Value& d)
{
    if (d.isNull())
        return Value();
    // A text with a time alone has no date to stand on and gives null.
    const std::optional<QDateTime> m = momentOf(d);
    return m ? Value(*m) : Value();
}

Value datetime(const Value& d, const Value& t)
{
    if (anyNull({&d, &t}))
        return Value();
    // Takes only the date part of d; a time of day in it is replaced by t.
    const QDate dd = dateOf(d);
    const QTime tt = timeOf(t);
    if (!dd.isValid() || !tt.isValid())
        return Value();
    return Value(QDateTime(dd, tt));
}

Value todayValue() { return Value(today()); }

Value nowValue() { return Value(now()); }

Value relativeDate(const Value& d, const Value& days)
{
    if (anyNull({&d, &days}))
        return Value();
    // The time of day of a datetime is dropped, so the result is a plain date. Negative counts go
    // back.
    const QDate dd = dateOf(d);
    if (!dd.isValid())
        return Value();
    return Value(dd.addDays(numeric(days).toLong()));
}

Value relativeTime(const Value& t, const Value& seconds)
{
    if (anyNull({&t, &seconds}))
        return Value();
    const int64_t secs = numeric(seconds).toLong();
    // Only a datetime can carry over into another day. A datetime given as text is treated below
    // as a bare time and loses its date.
    if (t.type() == Type::DateTime)
        return Value(addWallSeconds(t.asDateTime(), secs));
    const QTime tt = timeOf(t);
    if (!tt.isValid())
        return Value();
    // A bare time stops at the ends of its day: 23:59:50 plus 20 seconds gives 23:59:59, not
    // 00:00:10. Milliseconds are dropped.
    const int64_t to = std::clamp<int64_t>(tt.msecsSinceStartOfDay() / 1000 + secs, 0, 86399);
    return Value(QTime::fromMSecsSinceStartOfDay(int(to * 1000)));
}

Value daysAfter(const Value& from, const Value& to)
{
    if (anyNull({&from, &to}))
        return Value();
    const QDate a = dateOf(from);
    const QDate b = dateOf(to);
    if (!a.isValid() || !b.isValid())
        return Value();
    // Counts calendar days and ignores the time: 23:59 to 00:01 on the next day is 1. The result
    // is negative when to lies before from.
    return Value(int64_t(a.daysTo(b)));
}

Value secondsAfter(const Value& from, const Value& to)
{
    if (anyNull({&from, &to}))
        return Value();
    const std::optional<QDateTime> ma = momentOf(from);
    const std::optional<QDateTime> mb = momentOf(to);
    // Dates count only when both sides have one. Otherwise the two times of day are compared, and
    // a later time in from gives a negative number.
    if (ma && mb)
        return Value(int64_t(wallSecondsBetween(*ma, *mb)));
    const QTime a = timeOf(from);
    const QTime b = timeOf(to);
    if (!a.isValid() || !b.isValid())
        return Value();
    return Value(int64_t(a.secsTo(b)));
}

Value dayNumber(const Value& d)
{
    if (d.isNull())
        return Value();
    const QDate dd = dateOf(d);
    if (!dd.isValid())
        return Value();
    // Qt numbers Monday 1 to Sunday 7; here Sunday is 1. Sunday gives 7 % 7 + 1 = 1 and Saturday 6
    // % 7 + 1 = 7.
    return Value(int64_t(dd.dayOfWeek() % 7 + 1));
}

Value dayName(const Value& d)
{
    // The order has to match dayNumber, whose result less 1 is the index.
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const Value n = dayNumber(d);
    if (n.isNull())
        return Value();
    return Value(QString::fromLatin1(names[n.asLong() - 1]));
}

namespace {
// part is called with a valid date only; anything unreadable gives null before it runs.
template <typename Part> Value datePart(const Value& d, Part part)
{
    if (d.isNull())
        return Value();
    const QDate dd = dateOf(d);
    return dd.isValid() ? Value(int64_t(part(dd))) : Value();
}

template <typename Part> Value timePart(const Value& t, Part part)
{
    if (t.isNull())
        return Value();
    const QTime tt = timeOf(t);
    return tt.isValid() ? Value(int64_t(part(tt))) : Value();
}
} // namespace

Value year(const Value& d)
{
    return datePart(d, [](QDate x) { return x.year(); });
}
Value month(const Value& d)
{
    return datePart(d, [](QDate x) { return x.month(); });
}
Value day(const Value& d)
{
    return datePart(d, [](QDate x) { return x.day(); });
}
Value hour(const Value& t)
{
    // The text "2024-03-05" gives 0, as it stands for midnight, while a value of type Date gives
    // null.
    return timePart(t, [](QTime x) { return x.hour(); });
}
Value minute(const Value& t)
{
    return timePart(t, [](QTime x) { return x.minute(); });
}
Value second(const Value& t)
{
    return timePart(t, [](QTime x) { return x.second(); });
}

// --- by name -----------------------------------------------------------

namespace {
using Args = QList<Value>;

QList<BuiltinFunction> makeTable()
{
    // Each entry holds the name, the least and greatest number of arguments and the call. The
    // wrappers read arguments with QList::value, which gives a null Value for an index that is not
    // there.
    QList<BuiltinFunction> t;
    const auto add1 = [&t](const char* name, Value (*fn)(const Value&)) {
        t.append({QString::fromLatin1(name), 1, 1, [fn](const Args& a) { return fn(a.value(0)); }});
    };
    const auto add2 = [&t](const char* name, Value (*fn)(const Value&, const Value&)) {
        t.append({QString::fromLatin1(name), 2, 2, [fn](const Args& a) { return fn(a.value(0), a.value(1)); }});
    };
    // The built-ins whose arguments set the length of their result give null
    // past the maximum text length; for an expression that is an error
    // naming the limit. Null arguments give null without one.
    const auto sized = [&t](const char* name, int args, std::function<Value(const Args&)> fn) {
        const QString n = QString::fromLatin1(name);
        // The entry outlives this function, so n and fn are captured by copy.
        t.append({n, args, args, [n, fn](const Args& a) {
                      const Value v = fn(a);
                      // A null result without a null argument is taken as "too long". A function
                      // registered through sized must therefore return null for no other reason.
                      if (v.isNull() && std::none_of(a.begin(), a.end(), [](const Value& x) { return x.isNull(); }))
                          throw RuntimeError(textTooLong(n + QStringLiteral("()")));
                      return v;
                  }});
    };
    const auto add0 = [&t](const char* name, Value (*fn)()) {
        t.append({QString::fromLatin1(name), 0, 0, [fn](const Args&) { return fn(); }});
    };

    add1("len", len);
    add2("left", left);
    add2("right", right);
    t.append({QStringLiteral("mid"), 2, 3, [](const Args& a) {
                  // The number of arguments given selects the overload here, and likewise for the
                  // other names with a range of counts.
                  return a.size() >= 3 ? mid(a.value(0), a.value(1), a.value(2)) : mid(a.value(0), a.value(1));
              }});
    t.append({QStringLiteral("pos"), 2, 3, [](const Args& a) {
                  return a.size() >= 3 ? pos(a.value(0), a.value(1), a.value(2)) : pos(a.value(0), a.value(1));
              }});
    sized("replace", 4, [](const Args& a) { return replace(a.value(0), a.value(1), a.value(2), a.value(3)); });
    add1("trim", trim);
    add1("lefttrim", leftTrim);
    add1("righttrim", rightTrim);
    add1("lower", lower);
    add1("upper", upper);
    sized("space", 1, [](const Args& a) { return space(a.value(0)); });
    sized("fill", 2, [](const Args& a) { return fill(a.value(0), a.value(1)); });
    // Where the name of a built-in is a C++ keyword, as with char, long, double and int, the
    // function behind it is named differently.
    add1("char", character);
    add1("asc", asc);
    t.append({QStringLiteral("string"), 1, 2,
              [](const Args& a) { return a.size() >= 2 ? string(a.value(0), a.value(1)) : string(a.value(0)); }});
    add1("isnumber", isNumber);
    add1("isnull", isNull);
    add1("isdate", isDate);
    add1("istime", isTime);
    add1("dec", dec);
    add1("long", longValue);
    add1("integer", integer);
    add1("double", doubleValue);
    add1("real", real);
    add1("number", number);
    add2("round", round);
    add2("truncate", truncate);
    add1("int", intFloor);
    add1("ceiling", ceiling);
    add1("abs", abs);
    add2("mod", mod);
    add1("sign", sign);
    add1("rand", rand);
    add1("sqrt", sqrt);
    add1("exp", exp);
    add1("log", log);
    add1("logten", logTen);
    add1("sin", sin);
    add1("cos", cos);
    add1("tan", tan);
    t.append({QStringLiteral("pi"), 0, 1, [](const Args& a) { return a.isEmpty() ? pi() : pi(a.value(0)); }});
    add2("max", max);
    add2("min", min);
    // date(y, m, d) and time(h, m, s) share the names of the conversions.
    t.append({QStringLiteral("date"), 1, 3, [](const Args& a) {
                  // With two arguments the third reads as null, and so the result is null.
                  return a.size() >= 2 ? date(a.value(0), a.value(1), a.value(2)) : date(a.value(0));
              }});
    t.append({QStringLiteral("time"), 1, 3, [](const Args& a) {
                  return a.size() >= 2 ? time(a.value(0), a.value(1), a.value(2)) : time(a.value(0));
              }});
    t.append({QStringLiteral("datetime"), 1, 2,
              [](const Args& a) { return a.size() >= 2 ? datetime(a.value(0), a.value(1)) : datetime(a.value(0)); }});
    add0("today", todayValue);
    add0("now", nowValue);
    add2("relativedate", relativeDate);
    add2("relativetime", relativeTime);
    add2("daysafter", daysAfter);
    add2("secondsafter", secondsAfter);
    add1("daynumber", dayNumber);
    add1("dayname", dayName);
    add1("year", year);
    add1("month", month);
    add1("day", day);
    add1("hour", hour);
    add1("minute", minute);
    add1("second", second);
    add1("wordcap", wordCap);
    add1("reverse", reverse);
    add2("match", match);
    return t;
}
} // namespace

const QList<BuiltinFunction>& builtinFunctions()
{
    // Filled on the first call and never changed afterwards, so pointers to its entries stay valid
    // while the program runs.
    static const QList<BuiltinFunction> table = makeTable();
    return table;
}

const BuiltinFunction* findBuiltin(QStringView name)
{
    // A linear search that ignores case. The entry found belongs to the table, and callers must
    // not delete it; an unknown name gives nullptr.
    for (const BuiltinFunction& f : builtinFunctions())
        if (name.compare(f.name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace rt
