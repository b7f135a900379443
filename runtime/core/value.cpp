/*
 * Converts, calculates with, compares and orders values that hold one of several kinds or null. An
 * arithmetic operator returns null for a null operand, then chooses by kind, and numbers stay Long
 * where they fit, go on in Decimal and turn to Double when a Double takes part. Texts become
 * numbers through numberOfText and dates or times through parseTemporal. Comparisons meet in
 * compareValues, whose empty result for kinds that do not compare is read by equal as different,
 * by less and its relatives as an error, and by order as a cue to sort by kind.
 */
#include "runtime/core/value.h"

#include "runtime/core/error.h"
#include "runtime/core/limits.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

namespace {

constexpr qint64 SecondsPerDay = 86400;

// Gives the shortest digits that read back as the same double, so 0.1 is "0.1" and not a long row
// of digits.
QString doubleText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The number a text holds, or nothing. Whole numbers that fit stay Long,
// other numbers are Decimal, and only what Decimal cannot hold is Double.
std::optional<Value> numberOfText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only a sign in first place and digits count here. A lone "-" passes the loop but fails in
    // toLongLong, as does a number too long for 64 bits; both then go on to Decimal.
    bool plainInteger = true;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+'))) {
            plainInteger = false;
            break;
        }
    }
    if (plainInteger) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return Value(static_cast<int64_t>(v));
    }
    if (auto d = Decimal::parse(t))
        return Value(*d);
    // Same grammar, beyond Decimal's range ("1e300").
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // The pattern also keeps out "inf" and "nan", which from_chars would accept, and what passes
    // is ASCII, so toLatin1 loses nothing.
    if (!number.match(t).hasMatch())
        return std::nullopt;
    QByteArray bytes = t.toLatin1();
    const char* begin = bytes.constData();
    // from_chars takes a leading minus but no plus.
    if (*begin == '+')
        ++begin;
    double v = 0;
    const auto res = std::from_chars(begin, bytes.constData() + bytes.size(), v);
    // A number too large even for a double, such as "1e999", counts as no number.
    if (res.ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    return Value(v);
}

// A value as a number for arithmetic: texts by their number (0 when none).
Value numeric(const Value& v)
{
    if (v.isNumber())
        return v;
    if (v.isString())
        return numberOfText(v.asString()).value_or(Value(int64_t(0)));
    // The remaining kinds give null; the callers rule them out before they come here.
    return Value();
}

// Any text qualifies, even one that holds no number: "abc" * 2 is 0 and not an error.
bool isNumeric(const Value& v) { return v.isNumber() || v.isString(); }

[[noreturn]] void badOperands(const char* op, const Value& a, const Value& b)
{
    throw RuntimeError(
        QStringLiteral("Operator '%1' cannot combine %2 and %3")
            .arg(QLatin1StringView(op), QLatin1StringView(typeName(a.type())), QLatin1StringView(typeName(b.type()))));
}

[[noreturn]] void divideByZero() { throw RuntimeError(QStringLiteral("Division by zero"), RuntimeError::DivideByZero); }

// Needs nothing but < from the type, and gives exactly -1, 0 or 1, which compareValues relies on
// when it multiplies by flip.
int cmp3(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

// A double against an exact number: through the 15-digit decimal the double
// stands for, so that 0.1 equals 0.1; two doubles, or values beyond the
// decimal range, as doubles.
int compareNumbers(const Value& a, const Value& b)
{
    // Two Longs are compared as they are; through double, neighbours above 2^53 could come out
    // equal.
    if (a.type() == Type::Long && b.type() == Type::Long)
        return cmp3(a.asLong(), b.asLong());
    if (a.type() != Type::Double && b.type() != Type::Double) {
        const auto c = a.toDecimal() <=> b.toDecimal();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double da = a.toDouble(), db = b.toDouble();
    const bool bothDouble = a.type() == Type::Double && b.type() == Type::Double;
    // NaN sorts below every number and equals itself, so that order() stays a
    // strict weak ordering.
    if (std::isnan(da) || std::isnan(db))
        return std::isnan(da) ? (std::isnan(db) ? 0 : -1) : 1;
    // The decimal route needs both sides below 1e27: a Double 1e30 against the Long 5 is compared
    // as doubles.
    if (!bothDouble && std::fabs(da) < 1e27 && std::fabs(db) < 1e27) {
        const Decimal xa = a.type() == Type::Double ? Decimal::fromDouble(da) : a.toDecimal();
        const Decimal xb = b.type() == Type::Double ? Decimal::fromDouble(db) : b.toDecimal();
        const auto c = xa <=> xb;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return cmp3(da, db);
}

QDateTime asMoment(const Value& v)
{
    // A date stands for its midnight, so it equals the datetime of that day at 00:00:00.
    if (v.type() == Type::Date)
        return QDateTime(v.asDate(), QTime(0, 0));
    return v.toDateTime();
}

bool isDateLike(const Value& v) { return v.type() == Type::Date || v.type() == Type::DateTime; }

// Compares two non-null values; nullopt when their kinds do not compare.
std::optional<int> compareValues(const Value& a, const Value& b)
{
    const Type ta = a.type(), tb = b.type();
    if (a.isNumber() && b.isNumber())
        return compareNumbers(a, b);
    // Two texts compare by character code even when both hold numbers, so "10" comes before "9".
    if (ta == Type::String && tb == Type::String)
        return cmp3(QString::compare(a.asString(), b.asString(), Qt::CaseSensitive), 0);
    // One number is enough to make the comparison numeric: the text "10" is greater than the
    // number 9, and "abc" equals 0.
    if ((a.isNumber() && tb == Type::String) || (ta == Type::String && b.isNumber()))
        return compareNumbers(numeric(a), numeric(b));
    if (ta == Type::Boolean && tb == Type::Boolean)
        return cmp3(a.asBool(), b.asBool());
    if (isDateLike(a) && isDateLike(b)) {
        if (ta == Type::Date && tb == Type::Date)
            return cmp3(a.asDate(), b.asDate());
        return cmp3(asMoment(a), asMoment(b));
    }
    if (ta == Type::Time && tb == Type::Time)
        return cmp3(a.asTime(), b.asTime());
    // A text against a date or time reads the text in that kind.
    if (ta == Type::String || tb == Type::String) {
        const Value& text = ta == Type::String ? a : b;
        const Value& other = ta == Type::String ? b : a;
        // The comparisons below put the text first; when it is the right operand the sign is
        // turned. With a date of 2 May on the left and the text of 1 May on the right, the text
        // gives -1 and the result is 1.
        const int flip = ta == Type::String ? 1 : -1;
        if (isDateLike(other)) {
            const QDateTime m = text.toDateTime();
            // A text that cannot be read as a date falls through to the end and does not compare.
            if (m.isValid())
                return flip * cmp3(m, asMoment(other));
        } else if (other.type() == Type::Time) {
            const QTime t = text.toTime();
            if (t.isValid())
                return flip * cmp3(t, other.asTime());
        } else if (other.type() == Type::Blob) {
            return flip * cmp3(QString::compare(text.asString(), other.toString()), 0);
        }
    }
    if (ta == Type::Blob && tb == Type::Blob)
        return cmp3(a.asBlob().compare(b.asBlob()), 0);
    // Reached for pairs such as a boolean and a number, or a date and a time.
    return std::nullopt;
}

enum class Op { Add, Sub, Mul, Div };

Value arithmetic(Op op, const Value& a, const Value& b)
{
    const Value x = numeric(a), y = numeric(b);
    const Type tx = x.type(), ty = y.type();
    // One Double operand turns the calculation to Double, even if the other is a Decimal.
    if (tx == Type::Double || ty == Type::Double) {
        const double dx = x.toDouble(), dy = y.toDouble();
        switch (op) {
        case Op::Add: return dx + dy;
        case Op::Sub: return dx - dy;
        case Op::Mul: return dx * dy;
        case Op::Div:
            // Tested by hand because a division of doubles by zero would give infinity or NaN
            // instead of failing.
            if (dy == 0)
                divideByZero();
            return dx / dy;
        }
    }
    // Division is left out so that 7 / 2 is not cut to 3; the quotient of two Longs is therefore a
    // Decimal, even for 6 / 3.
    if (tx == Type::Long && ty == Type::Long && op != Op::Div) {
        // Long arithmetic that leaves int64 goes on exactly in Decimal below.
        const int64_t lx = x.asLong(), ly = y.asLong();
        int64_t r = 0;
        bool overflowed = false;
        switch (op) {
        // The builtins report an overflow, which would be undefined with plain signed operators.
        // 9223372036854775807 + 1 sets the flag, and the sum is made again in Decimal.
        case Op::Add: overflowed = __builtin_add_overflow(lx, ly, &r); break;
        case Op::Sub: overflowed = __builtin_sub_overflow(lx, ly, &r); break;
        case Op::Mul: overflowed = __builtin_mul_overflow(lx, ly, &r); break;
        case Op::Div: break;
        }
        if (!overflowed)
            return r;
    }
    const Decimal dx = x.toDecimal(), dy = y.toDecimal();
    switch (op) {
    case Op::Add: return dx + dy;
    case Op::Sub: return dx - dy;
    case Op::Mul: return dx * dy;
    case Op::Div: return dx / dy;
    }
    return Value();
}

// Moves a date or a datetime by days, a time by seconds; fractions of a day
// move a datetime by the seconds they stand for.
Value moveTemporal(const Value& t, const Value& amount, bool backwards)
{
    // Negate before converting: the smallest long has no positive twin, and
    // unary minus promotes it instead of overflowing.
    Value n = numeric(amount);
    if (backwards)
        n = -n;
    // Far beyond any calendar: no date (and no overflow inside Qt's arithmetic).
    constexpr int64_t MaxDays = int64_t(1) << 40;
    // 2^40 days are about 9.5e16 seconds, well inside 64 bits, so an amount within the limits can
    // be turned to seconds without overflow.
    constexpr int64_t MaxSeconds = MaxDays * SecondsPerDay;
    switch (t.type()) {
    case Type::Date: {
        // A date moves by whole days and toLong drops the fraction of a Double: 1.9 moves it by
        // one day.
        const int64_t days = n.toLong();
        if (days > MaxDays || days < -MaxDays)
            return Value();
        return t.asDate().addDays(days);
    }
    case Type::Time: {
        // QTime::addSecs wraps at midnight, so whole days change nothing; taking them off first
        // makes the count fit an int. 23:59:30 plus 60 is 00:00:30.
        const int64_t secs = n.toLong() % SecondsPerDay;
        return t.asTime().addSecs(static_cast<int>(secs));
    }
    case Type::DateTime: {
        qint64 secs;
        if (n.type() == Type::Double) {
            const double x = n.asDouble() * SecondsPerDay;
            // Tested before rounding, since llround has no defined result for NaN or values beyond
            // 64 bits.
            if (!std::isfinite(x) || x > double(MaxSeconds) || x < -double(MaxSeconds))
                return Value();
            secs = std::llround(x);
        } else {
            const Decimal d = n.toDecimal();
            if (d > Decimal(MaxDays) || d < Decimal(-MaxDays))
                return Value();
            // The product is rounded, not the amount, so half a day stays 43200 seconds.
            secs = (d * Decimal(SecondsPerDay)).round(0).toInt64();
        }
        return t.asDateTime().addSecs(secs);
    }
    default: return Value();
    }
}

// end is set to the place after the day once the digits are read, even when they name no real day
// (month 13), so callers test the returned date first. Text that follows is left to the caller.
QDate parseDate(QStringView s, qsizetype& end)
{
    // yyyy-m-d or yyyy/m/d, one separator kind throughout.
    auto number = [&](qsizetype& i, int minLen, int maxLen, int& out) {
        const qsizetype start = i;
        out = 0;
        // Stops after maxLen digits: "2024-05-123" is read as day 12 with end at the "3", which
        // parseTemporal then refuses.
        while (i < s.size() && i - start < maxLen && s[i] >= u'0' && s[i] <= u'9')
            out = out * 10 + (s[i++].unicode() - u'0');
        return i - start >= minLen;
    };
    qsizetype i = 0;
    int y, m, d;
    if (!number(i, 4, 4, y) || i >= s.size() || (s[i] != u'-' && s[i] != u'/'))
        return QDate();
    // Remembered so that the second separator must match: "2024-5/1" is no date.
    const QChar sep = s[i++];
    if (!number(i, 1, 2, m) || i >= s.size() || s[i] != sep)
        return QDate();
    ++i;
    if (!number(i, 1, 2, d))
        return QDate();
    end = i;
    return QDate(y, m, d);
}

QTime parseTime(QStringView s)
{
    // hh:mm[:ss[.fff]]
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]{1,3})[0-9]*)?)?$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return QTime();
    int ms = 0;
    if (m.hasCaptured(4)) {
        QString f = m.captured(4);
        // The digits are a fraction, so they are filled up on the right: ".5" is 500 ms. The
        // pattern keeps three digits, so ".1239" is 123 ms.
        while (f.size() < 3)
            f += u'0';
        ms = f.toInt();
    }
    // The pattern does not limit the ranges; "25:00" matches it, but QTime makes it an invalid
    // time.
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 0, ms);
}

// Reads "date", "date time" or "time" texts; the parts not given stay invalid.
void parseTemporal(QStringView text, QDate& date, QTime& time, bool& hasDate, bool& hasTime)
{
    const QStringView s = text.trimmed();
    date = QDate();
    time = QTime();
    hasDate = hasTime = false;
    qsizetype end = 0;
    const QDate d = parseDate(s, end);
    if (d.isValid()) {
        if (end == s.size()) {
            date = d;
            hasDate = true;
            return;
        }
        // After a date only a blank or T may follow. What comes next must be a valid time, or the
        // whole text gives nothing, not even its date.
        if (s[end] != u' ' && s[end] != u'T')
            return;
        QStringView rest = s.mid(end + 1).trimmed();
        const QTime t = parseTime(rest);
        if (t.isValid()) {
            date = d;
            time = t;
            hasDate = hasTime = true;
        }
        return;
    }
    // Tried only when the text does not begin with a valid date.
    const QTime t = parseTime(s);
    if (t.isValid()) {
        time = t;
        hasTime = true;
    }
}

} // namespace

// An invalid date leaves the value null, so a failed reading or a move out of the calendar turns
// to null by itself. The two constructors below keep the same rule.
Value::Value(QDate v)
{
    if (v.isValid())
        m_v = v;
}

Value::Value(QTime v)
{
    if (v.isValid())
        m_v = v;
}

Value::Value(const QDateTime& v)
{
    if (v.isValid())
        m_v = v;
}

Value Value::blob(const QByteArray& bytes)
{
    Value v;
    v.m_v = bytes;
    return v;
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Null: return QString();
    case Type::Boolean: return asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Long: return QString::number(asLong());
    case Type::Decimal: return asDecimal().toString();
    case Type::Double: return doubleText(asDouble());
    case Type::String: return asString();
    case Type::Date: return asDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Milliseconds are not written here nor for a datetime, so reading the text back loses them.
    case Type::Time: return asTime().toString(QStringLiteral("HH:mm:ss"));
    case Type::DateTime: return asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Type::Blob: return QString::fromUtf8(asBlob());
    }
    return QString();
}

Decimal Value::toDecimal() const
{
    switch (type()) {
    case Type::Boolean: return Decimal(asBool() ? 1 : 0);
    case Type::Long: return Decimal(asLong());
    case Type::Decimal: return asDecimal();
    case Type::Double: return Decimal::fromDouble(asDouble());
    case Type::String:
    case Type::Blob:
        if (auto n = numberOfText(toString())) {
            if (n->type() == Type::Double)
                return Decimal(); // beyond the decimal range
            return n->toDecimal();
        }
        return Decimal();
    default: return Decimal();
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Boolean: return asBool() ? 1 : 0;
    case Type::Long: return static_cast<double>(asLong());
    case Type::Decimal: return asDecimal().toDouble();
    case Type::Double: return asDouble();
    case Type::String:
    case Type::Blob:
        if (auto n = numberOfText(toString()))
            return n->toDouble();
        return 0;
    default: return 0;
    }
}

int64_t Value::toLong() const
{
    switch (type()) {
    case Type::Boolean: return asBool() ? 1 : 0;
    case Type::Long: return asLong();
    case Type::Decimal: return asDecimal().toInt64();
    case Type::Double: {
        // Cuts towards zero, so -2.7 gives -2.
        const double d = std::trunc(asDouble());
        if (std::isnan(d))
            return 0;
        // As a double this constant is 2^63, one more than the largest long, so equality has to be
        // caught as well. Casting a value out of range would be undefined.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<int64_t>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    case Type::String:
    case Type::Blob:
        // Goes one level deep only, because numberOfText returns a Long, Decimal or Double.
        if (auto n = numberOfText(toString()))
            return n->toLong();
        return 0;
    default: return 0;
    }
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Null: return false;
    case Type::Boolean: return asBool();
    case Type::Long: return asLong() != 0;
    case Type::Decimal: return !asDecimal().isZero();
    case Type::Double: return asDouble() != 0;
    case Type::String: {
        // Apart from the two words a text counts by its number: "2" is true, while "0", "no" and
        // the empty text are false.
        const QString t = asString().trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"yes", Qt::CaseInsensitive) == 0)
            return true;
        if (auto n = numberOfText(t))
            return n->toBool();
        return false;
    }
    // A blob counts by its length and not its content, so one holding just the character 0 is
    // true.
    case Type::Blob: return !asBlob().isEmpty();
    default: return true; // a valid date or time
    }
}

QDate Value::toDate() const
{
    switch (type()) {
    case Type::Date: return asDate();
    case Type::DateTime: return asDateTime().date();
    case Type::String:
    case Type::Blob: {
        QDate d;
        QTime t;
        bool hasDate, hasTime;
        parseTemporal(toString(), d, t, hasDate, hasTime);
        // Stays invalid when the text holds only a time.
        return d;
    }
    default: return QDate();
    }
}

QTime Value::toTime() const
{
    switch (type()) {
    case Type::Time: return asTime();
    case Type::DateTime: return asDateTime().time();
    case Type::String:
    case Type::Blob: {
        QDate d;
        QTime t;
        bool hasDate, hasTime;
        parseTemporal(toString(), d, t, hasDate, hasTime);
        // A text with only a date gives an invalid time here, while toDateTime takes midnight for
        // it.
        return t;
    }
    default: return QTime();
    }
}

QDateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::Date: return QDateTime(asDate(), QTime(0, 0));
    case Type::DateTime: return asDateTime();
    case Type::String:
    case Type::Blob: {
        QDate d;
        QTime t;
        bool hasDate, hasTime;
        parseTemporal(toString(), d, t, hasDate, hasTime);
        // A time alone names no moment, so a datetime needs at least the date.
        if (!hasDate)
            return QDateTime();
        return QDateTime(d, hasTime ? t : QTime(0, 0));
    }
    default: return QDateTime();
    }
}

QByteArray Value::toBlob() const
{
    if (type() == Type::Blob)
        return asBlob();
    // Other kinds give the UTF-8 bytes of their text; null gives empty bytes.
    return toString().toUtf8();
}

Value operator+(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    // Stands before the numeric cases, so one text operand is enough for joining: "1" + 2 is "12",
    // although "3" - 1 is 2.
    if (a.isString() || b.isString()) {
        const QString x = a.toString();
        const QString y = b.toString();
        // Texts that grow by adding to themselves (computed fields that
        // refer to each other) stop at the runtime's maximum text length.
        if (x.size() + y.size() > MaxTextLength)
            throw RuntimeError(textTooLong(u"joining texts with +"));
        return x + y;
    }
    // Dates and times take only true numbers here, in either order; two of them cannot be added
    // and end in badOperands.
    if (a.isTemporal() && b.isNumber())
        return moveTemporal(a, b, false);
    if (a.isNumber() && b.isTemporal())
        return moveTemporal(b, a, false);
    if (a.isNumber() && b.isNumber())
        return arithmetic(Op::Add, a, b);
    badOperands("+", a, b);
}

Value operator-(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    // The amount may also be a text holding a number. Subtracting one date from another is not
    // provided for and raises the error below.
    if (a.isTemporal() && isNumeric(b))
        return moveTemporal(a, b, true);
    if (isNumeric(a) && isNumeric(b))
        return arithmetic(Op::Sub, a, b);
    badOperands("-", a, b);
}

Value operator*(const Value& a, const Value& b)
{
    // The null test comes before the kind test, so null times a boolean is null and not an error.
    if (a.isNull() || b.isNull())
        return Value();
    if (isNumeric(a) && isNumeric(b))
        return arithmetic(Op::Mul, a, b);
    badOperands("*", a, b);
}

Value operator/(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    if (isNumeric(a) && isNumeric(b))
        return arithmetic(Op::Div, a, b);
    badOperands("/", a, b);
}

Value Value::operator-() const
{
    if (isNull())
        return Value();
    if (!isNumeric(*this))
        throw RuntimeError(QStringLiteral("Operator '-' cannot negate %1").arg(QLatin1StringView(typeName(type()))));
    // A text is negated by its number: "5" gives -5, and one without a number gives 0.
    const Value n = numeric(*this);
    switch (n.type()) {
    case Type::Long:
        if (n.asLong() == std::numeric_limits<int64_t>::min())
            return -Decimal(n.asLong());
        return -n.asLong();
    case Type::Decimal: return -n.asDecimal();
    case Type::Double: return -n.asDouble();
    default: return Value();
    }
}

Value Value::power(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    if (!isNumeric(a) || !isNumeric(b))
        badOperands("^", a, b);
    const Value x = numeric(a), y = numeric(b);
    // A Decimal without a fraction, such as 2.0, also takes the exact route.
    const bool integralExponent = y.type() == Type::Long || (y.type() == Type::Decimal && y.asDecimal().isInteger());
    if (x.type() == Type::Double || !integralExponent) {
        const double r = std::pow(x.toDouble(), y.toDouble());
        // An infinite result from base 0 comes from a negative exponent and is a division by zero;
        // for other bases it is an overflow and is returned as it is.
        if (std::isinf(r) && x.toDouble() == 0)
            divideByZero();
        return r;
    }
    // Exact powers by squaring; a negative exponent divides once at the end.
    const Decimal base = x.toDecimal();
    Decimal e = y.toDecimal();
    const bool negative = e.sign() < 0;
    e = e.abs();
    if (base.isZero() && negative)
        divideByZero();
    // These bases and exponents are answered before the limit on the exponent, so 1 to any whole
    // power works. 0 to the power 0 is 1.
    if (base == Decimal(1) || e.isZero())
        return x.type() == Type::Long && !negative ? Value(int64_t(1)) : Value(Decimal(1));
    if (base == Decimal(-1)) {
        const bool odd = !e.mod(Decimal(2)).isZero();
        const int64_t r = odd ? -1 : 1;
        return x.type() == Type::Long && !negative ? Value(r) : Value(Decimal(r));
    }
    // Any other base overflows long before an exponent this large.
    if (e > Decimal(int64_t(1000000)))
        throw RuntimeError(QStringLiteral("Decimal overflow"));
    int64_t n = e.toInt64();
    Decimal result(1), sq = base;
    // The bits of n choose which squares are multiplied in. For 3 to the power 5 (binary 101) the
    // result takes 3, skips 9 and takes 81, giving 243.
    while (n) {
        if (n & 1)
            result *= sq;
        n >>= 1;
        // The square after the last bit is not made: it is not needed, and it could overflow
        // although the result fits.
        if (n)
            sq *= sq;
    }
    if (negative) {
        // A power too small to hold has a reciprocal too large to hold.
        if (result.isZero())
            throw RuntimeError(QStringLiteral("Decimal overflow"));
        // 2 to the power -2 comes here with 4 and gives 0.25; a negative exponent yields a Decimal
        // even for a Long base.
        return Decimal(1) / result;
    }
    // A Long base keeps a Long result as long as it fits: 2 to the power 62 is a Long, 2 to the
    // power 63 a Decimal.
    if (x.type() == Type::Long && result.isInteger() && result >= Decimal(std::numeric_limits<int64_t>::min())
        && result <= Decimal(std::numeric_limits<int64_t>::max()))
        return result.toInt64();
    return result;
}

// Kinds that do not compare are simply not equal, without an error; notEqual mirrors this and
// gives true for them.
Value Value::equal(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    const auto c = compareValues(a, b);
    return c && *c == 0;
}

Value Value::notEqual(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    const auto c = compareValues(a, b);
    return !c || *c != 0;
}

namespace {

// Unlike equality, an order between kinds that do not compare has no answer, so it raises an
// error; op serves only its message.
int orderedCompare(const char* op, const Value& a, const Value& b)
{
    const auto c = compareValues(a, b);
    if (!c)
        badOperands(op, a, b);
    return *c;
}

} // namespace

// Null on either side gives null, neither true nor false; the three functions below follow the
// same rule.
Value Value::less(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    return orderedCompare("<", a, b) < 0;
}

Value Value::lessEqual(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    return orderedCompare("<=", a, b) <= 0;
}

Value Value::greater(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    return orderedCompare(">", a, b) > 0;
}

Value Value::greaterEqual(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    return orderedCompare(">=", a, b) >= 0;
}

// A false operand decides the result even beside null, so that test comes first: false and null is
// false, true and null is null.
Value Value::logicalAnd(const Value& a, const Value& b)
{
    if ((!a.isNull() && !a.toBool()) || (!b.isNull() && !b.toBool()))
        return false;
    if (a.isNull() || b.isNull())
        return Value();
    return true;
}

// The mirror of logicalAnd: true or null is true, false or null is null.
Value Value::logicalOr(const Value& a, const Value& b)
{
    if ((!a.isNull() && a.toBool()) || (!b.isNull() && b.toBool()))
        return true;
    if (a.isNull() || b.isNull())
        return Value();
    return false;
}

Value Value::logicalNot(const Value& a)
{
    if (a.isNull())
        return Value();
    return !a.toBool();
}

// For sorting: gives an int for each pair, where less could give null or raise an error. Null
// comes before other values, and two nulls are level.
int Value::order(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return cmp3(!a.isNull(), !b.isNull());
    try {
        if (const auto c = compareValues(a, b))
            return *c;
    } catch (...) {
        // fall through to the order of kinds
    }
    // The order of the Type enumerators decides here, so rearranging them changes how mixed
    // columns sort.
    return cmp3(static_cast<int>(a.type()), static_cast<int>(b.type()));
}

// Stricter than equal: the kinds must match, so the Long 1 and the Decimal 1 are not the same
// although they are equal. Two nulls are the same, and so are two NaNs.
bool Value::same(const Value& o) const
{
    if (type() != o.type())
        return false;
    switch (type()) {
    case Type::Null: return true;
    case Type::Double: {
        const double x = asDouble(), y = o.asDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    default: return m_v == o.m_v;
    }
}

// The marks keep kinds apart that toString would show alike: 5 is a Long, '5' a text and 5e0 a
// Double, and a Decimal ends in d.
QString Value::debugString() const
{
    switch (type()) {
    case Type::Null: return QStringLiteral("null");
    case Type::String: return u'\'' + asString() + u'\'';
    case Type::Decimal: return asDecimal().toString() + u'd';
    case Type::Double: {
        QString s = doubleText(asDouble());
        // Texts that already have an exponent, and infinity or NaN, get no suffix.
        if (!s.contains(u'e') && std::isfinite(asDouble()))
            s += QStringLiteral("e0");
        return s;
    }
    case Type::Date: return QStringLiteral("date(%1)").arg(toString());
    case Type::Time: return QStringLiteral("time(%1)").arg(toString());
    case Type::DateTime: return QStringLiteral("datetime(%1)").arg(toString());
    case Type::Blob: return QStringLiteral("blob(%1)").arg(QString::fromLatin1(asBlob().toHex()));
    default: return toString();
    }
}

// Returns string literals, so the pointer stays valid and nobody frees it; the operators' error
// messages show these names.
const char* typeName(Type t)
{
    switch (t) {
    case Type::Null: return "null";
    case Type::Boolean: return "boolean";
    case Type::Long: return "long";
    case Type::Decimal: return "decimal";
    case Type::Double: return "double";
    case Type::String: return "string";
    case Type::Date: return "date";
    case Type::Time: return "time";
    case Type::DateTime: return "datetime";
    case Type::Blob: return "blob";
    }
    return "?";
}

} // namespace rt
