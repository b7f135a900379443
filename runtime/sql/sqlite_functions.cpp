/*
 * Reads dates and times from UTF-8 text, defines the SQL functions a connection gets on top of
 * SQLite's own, and rewrites SQL so that three of them can be called. The parsers share one
 * cursor, an index that each helper moves past what it has read. They serve both the column
 * readers of a statement and the year, month and day functions here. registerSqliteFunctions runs
 * once for each opened handle, while adaptToSqlite runs on statement text before it is prepared.
 * Without that rewrite, calls to left, right and isnull would meet SQLite's keywords of the same
 * names.
 */
#include "runtime/core/clock.h"
#include "runtime/sql/sqlite_support.h"

#include <sqlite3.h>

#include <cmath>

namespace rt::sqlengine {

namespace {

// Reads 1..maxDigits digits at s[i]; false when there is none.
bool digits(const char* s, int n, int& i, int maxDigits, int& out)
{
    int start = i;
    out = 0;
    // At most four digits are asked for, so the sum cannot overflow an int. A digit beyond the
    // limit stays at s[i] for the caller to judge.
    while (i < n && i - start < maxDigits && s[i] >= '0' && s[i] <= '9')
        out = out * 10 + (s[i++] - '0');
    return i > start;
}

// Takes year, month and day with one or two digits for the last two, so 2024-1-5 and 2024/01/05
// both pass. On failure the cursor and out may already have changed.
bool datePart(const char* s, int n, int& i, QDate& out)
{
    int y, m, d;
    if (!digits(s, n, i, 4, y) || i >= n || (s[i] != '-' && s[i] != '/'))
        return false;
    // The second separator must equal the first: 2024-01/05 is refused.
    const char sep = s[i++];
    if (!digits(s, n, i, 2, m) || i >= n || s[i] != sep)
        return false;
    ++i;
    if (!digits(s, n, i, 2, d))
        return false;
    out = QDate(y, m, d);
    // The digits alone allow 2024-02-30; QDate's own check turns it down.
    return out.isValid();
}

// Seconds and fraction are optional, and text after the time is left unread at the cursor for the
// caller.
bool timePart(const char* s, int n, int& i, QTime& out)
{
    int h, mi, sec = 0, ms = 0;
    if (!digits(s, n, i, 2, h) || i >= n || s[i] != ':')
        return false;
    ++i;
    if (!digits(s, n, i, 2, mi))
        return false;
    if (i < n && s[i] == ':') {
        ++i;
        if (!digits(s, n, i, 2, sec))
            return false;
        if (i < n && s[i] == '.') {
            ++i;
            int start = i, frac = 0;
            digits(s, n, i, 3, frac);
            // Scales a short fraction to milliseconds: ".5" reads 5 and becomes 500, ".25" becomes
            // 250. Digits past the third are skipped, not rounded.
            for (int k = i - start; k < 3; ++k)
                frac *= 10;
            ms = frac;
            while (i < n && s[i] >= '0' && s[i] <= '9')
                ++i;
        }
    }
    out = QTime(h, mi, sec, ms);
    return out.isValid();
}

bool onlyBlanks(const char* s, int n, int i)
{
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i == n;
}

} // namespace

// A time after the date is dropped, but it must be a valid one: "2024-01-05 25:00" gives an
// invalid date, not the fifth of January.
QDate parseIsoDate(const char* s, int n)
{
    int i = 0;
    QDate d;
    if (!datePart(s, n, i, d))
        return {};
    if (onlyBlanks(s, n, i))
        return d;
    // onlyBlanks returns true at the end of the text, so i is below n here and s[i] may be read.
    if (s[i] != ' ' && s[i] != 'T')
        return {};
    ++i;
    QTime t;
    return timePart(s, n, i, t) ? d : QDate();
}

// A date alone means midnight. When this returns false, the outputs may already hold part of the
// text, so callers must look at the result first.
bool parseIsoMoment(const char* s, int n, QDate* date, QTime* time)
{
    int i = 0;
    if (!datePart(s, n, i, *date))
        return false;
    if (onlyBlanks(s, n, i)) {
        *time = QTime(0, 0);
        return true;
    }
    if (s[i] != ' ' && s[i] != 'T')
        return false;
    ++i;
    return timePart(s, n, i, *time);
}

QDateTime parseIsoDateTime(const char* s, int n)
{
    QDate d;
    QTime t;
    if (!parseIsoMoment(s, n, &d, &t))
        return {};
    return QDateTime(d, t);
}

QTime parseIsoTime(const char* s, int n)
{
    int i = 0;
    QTime t;
    // A full date fails here at once, since "2024-" has no colon after its first two digits, and
    // goes on to the date and time parse below.
    if (timePart(s, n, i, t) && (i == n || s[i] == ' ' || s[i] == '.'))
        return t;
    const QDateTime dt = parseIsoDateTime(s, n);
    return dt.isValid() ? dt.time() : QTime();
}

namespace {

QString textArg(sqlite3_value* v)
{
    // The text call comes before the byte count because it may convert the value to UTF-8, and the
    // count must be that of the converted text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLite has to take its own copy, as b is gone when this returns.
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// Positions and lengths count UTF-16 code units, as every text function of
// the runtime does; a Chinese character is one.
void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    // QString::left gives the whole string for a negative count, so zero and below are handled
    // apart.
    resultText(ctx, n <= 0 ? QString() : textArg(argv[0]).left(n));
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    resultText(ctx, n <= 0 ? QString() : textArg(argv[0]).right(n));
}

// Start counts from 1: mid('abcde', 2, 3) takes s.mid(1, 3), "bcd". A start outside the text gives
// an empty string, and a length past the end is cut there.
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = textArg(argv[0]);
    const qint64 start = sqlite3_value_int64(argv[1]);
    if (start < 1 || start > s.size())
        return resultText(ctx, QString());
    if (argc == 2)
        return resultText(ctx, s.mid(start - 1));
    const qint64 len = sqlite3_value_int64(argv[2]);
    resultText(ctx, len <= 0 ? QString() : s.mid(start - 1, len));
}

void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, textArg(argv[0]).size());
}

// Part picks the field: 0 the year, 1 the month, 2 the day. Text that parseIsoDate refuses gives
// null instead of an error.
template <int Part> void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QDate d = parseIsoDate(p, sqlite3_value_bytes(argv[0]));
    if (!d.isValid())
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

// The largest whole number not above the value; a text that is no number is 0.
void fnInt(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    // Text that looks like a number is converted first, so '12.7' arrives as a float and gives 12;
    // -2.5 gives -3.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return sqlite3_result_int64(ctx, sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = std::floor(sqlite3_value_double(v));
        // The bounds lie just inside the 64-bit range, where the cast is defined. Larger values
        // stay doubles.
        if (d >= -9.2e18 && d <= 9.2e18)
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
        return sqlite3_result_double(ctx, d);
    }
    default: return sqlite3_result_int64(ctx, 0);
    }
}

// isnull(x): whether x is null; isnull(x, y): x, or y when x is null.
void fnIsNull(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc == 1)
        return sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// nz(x): x, or "" when x is null; nz(x, y): x, or y.
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        return sqlite3_result_value(ctx, argv[0]);
    if (argc == 2)
        return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// The text has the form that parseIsoDateTime reads back, to the whole second.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, rt::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

} // namespace

bool registerSqliteFunctions(sqlite3* db)
{
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    // SQLite picks an entry by name and argument count, so a function that reads argv[1] gets
    // there only when it was given. The deterministic flag lets SQLite reuse a result for equal
    // arguments, which the clock functions must not allow.
    static const Fn fns[] = {
        {"left", 2, fnLeft, true},
        {"right", 2, fnRight, true},
        {"mid", 2, fnMid, true},
        {"mid", 3, fnMid, true},
        {"len", 1, fnLen, true},
        {"year", 1, fnDatePart<0>, true},
        {"month", 1, fnDatePart<1>, true},
        {"day", 1, fnDatePart<2>, true},
        {"int", 1, fnInt, true},
        {"isnull", 1, fnIsNull, true},
        {"isnull", 2, fnIsNull, true},
        {"nz", 1, fnNz, true},
        {"nz", 2, fnNz, true},
        {"now", 0, fnNow, false},
        {"getdate", 0, fnNow, false},
    };
    bool ok = true;
    for (const Fn& f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The call stands before "&& ok" so that one failure does not keep the remaining functions
        // from being registered.
        ok =
            sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr) == SQLITE_OK
            && ok;
    }
    return ok;
}

// Quotes left, right and isnull where an opening parenthesis follows: Left (a, 2) becomes "left"
// (a, 2), which SQLite takes as a function name, while LEFT JOIN stays as it is. Line breaks are
// neither added nor removed, so a line counted in the result is also the line in the source.
// Adapting a text twice changes nothing more, since quoted names are skipped.
QByteArray adaptToSqlite(const QByteArray& sql)
{
    const char* s = sql.constData();
    const int n = sql.size();
    QByteArray out;
    // Everything before this offset is already in out; the rest is copied only when a word is
    // replaced.
    int copied = 0;
    auto isWord = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || static_cast<unsigned char>(c) >= 0x80;
    };
    int i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    // A doubled quote stands for one inside the text, as in 'it''s', and does not
                    // end it. Brackets have no such form.
                    if (close != ']' && i + 1 < n && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // With no closing quote this steps one past n, which just ends the loop; copied is set
            // only from a word's end and stays within the text.
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/'))
                ++i;
            i += 2;
        } else if (isWord(c)) {
            const int start = i;
            while (i < n && isWord(s[i]))
                ++i;
            const int len = i - start;
            // The three words have 4, 5 and 6 letters, so other lengths are passed over without
            // making a lowercase copy.
            if (len >= 4 && len <= 6) {
                const QByteArray word = QByteArray(s + start, len).toLower();
                if (word == "left" || word == "right" || word == "isnull") {
                    int j = i;
                    while (j < n && (s[j] == ' ' || s[j] == '\t' || s[j] == '\r' || s[j] == '\n'))
                        ++j;
                    if (j < n && s[j] == '(') {
                        out.append(s + copied, start - copied);
                        out.append('"').append(word).append('"');
                        copied = i;
                    }
                }
            }
        } else {
            ++i;
        }
    }
    // A replaced word ends at offset 4 or later, so zero means nothing was replaced and the input
    // goes back as it came.
    if (copied == 0)
        return sql;
    out.append(s + copied, n - copied);
    return out;
}

} // namespace rt::sqlengine
