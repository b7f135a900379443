#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <functional>

namespace rt {

// The runtime's text, number and date built-ins.
//
// Every function takes and gives rt::Value so that null passes through as the
// runtime's does: a null argument gives a null result (isNull excepted).
// Positions are 1-based; lengths and positions count UTF-16 code units, so a
// Chinese character counts one. Texts are taken from any value by its general
// text form, numbers from texts by the runtime's rule (no number gives 0).
//
// Where the runtime's name is a C++ keyword or already names the clock, the
// C++ name differs: char -> character, long -> longValue, int -> intFloor,
// double -> doubleValue, today -> todayValue, now -> nowValue.

// --- text --------------------------------------------------------------
Value len(const Value& s);                  // blobs: bytes
Value left(const Value& s, const Value& n); // n >= length: whole text; n < 0: ""
Value right(const Value& s, const Value& n);
Value mid(const Value& s, const Value& start);                   // to the end
Value mid(const Value& s, const Value& start, const Value& n);   // start past the end or < 1: ""
Value pos(const Value& s, const Value& sub);                     // case-sensitive; 0 when none
Value pos(const Value& s, const Value& sub, const Value& start); // start < 1: 0
// Replaces n characters from start with the new text; a start past the end
// appends, n past the end replaces to the end, n = 0 inserts.
// space, fill and replace give null when the result would be longer than
// MaxTextLength (runtime/core/limits.h); called by name they throw
// RuntimeError with the limit's text instead, which an expression reports.
Value replace(const Value& s, const Value& start, const Value& n, const Value& with);
Value trim(const Value& s); // blanks (U+0020) only
Value leftTrim(const Value& s);
Value rightTrim(const Value& s);
Value lower(const Value& s);
Value upper(const Value& s);
Value space(const Value& n);                        // n <= 0: ""
Value fill(const Value& chars, const Value& n);     // chars repeated and cut to n
Value character(const Value& code);                 // text: its first character; 0 or no code unit: ""
Value asc(const Value& c);                          // code of the first character; "" gives 0
Value string(const Value& v);                       // the general conversion
Value string(const Value& v, const Value& picture); // display format
Value wordCap(const Value& s);                      // a word starts after a blank
Value reverse(const Value& s);                      // keeps surrogate pairs whole
// Regular-expression search anywhere in s, case-sensitive. Special are
// ^ $ . [ ] * + ? and \ (escape; \d \w \s as usual); ( ) { } | are plain
// characters as in the runtime's patterns. An invalid pattern gives false.
Value match(const Value& s, const Value& pattern);

// --- tests -------------------------------------------------------------
Value isNumber(const Value& v); // a decimal number text, or a number
Value isNull(const Value& v);   // never null
Value isDate(const Value& v);   // whether date() reads a real day from it ("2017-02-30" does not)
Value isTime(const Value& v);   // whether time() reads a real time from it; "" is no time

// --- numbers -----------------------------------------------------------
Value dec(const Value& v);
Value longValue(const Value& v); // toward zero; outside the 32-bit range: 0
Value integer(const Value& v);   // toward zero; outside -32768..32767: 0
Value doubleValue(const Value& v);
Value real(const Value& v);
Value number(const Value& v);                // texts give their exact decimal; numbers unchanged
Value round(const Value& x, const Value& n); // half away from zero, exact
Value truncate(const Value& x, const Value& n);
Value intFloor(const Value& x); // the runtime's int(): floor(-0.5) = -1
Value ceiling(const Value& x);
Value abs(const Value& x);
Value mod(const Value& x, const Value& y); // sign of x; y = 0 throws
Value sign(const Value& x);
Value rand(const Value& n); // 1..n; n < 1 gives 0
Value sqrt(const Value& x); // outside the domain: null
Value exp(const Value& x);
Value log(const Value& x); // natural; x <= 0: null
Value logTen(const Value& x);
Value sin(const Value& x);
Value cos(const Value& x);
Value tan(const Value& x);
Value pi(const Value& n = Value(1)); // n times pi
Value max(const Value& a, const Value& b);
Value min(const Value& a, const Value& b);

// --- dates and times ---------------------------------------------------
// date: from a date, the date part of a datetime, or a text "yyyy-mm-dd",
// "yyyy-m-d", "yyyy/mm/dd" optionally followed by a time; a text that names
// no real day gives null.
Value date(const Value& v);
Value date(const Value& year, const Value& month, const Value& day);
// time: from a time, the time of a datetime, or a text "hh:mm[:ss[.ffffff]]"
// (optionally after a date); "" is 00:00:00; anything else null.
Value time(const Value& v);
Value time(const Value& hour, const Value& minute, const Value& second);
Value datetime(const Value& d); // a date gives its 00:00:00
Value datetime(const Value& d, const Value& t);
Value todayValue(); // the clock's date
Value nowValue();   // the clock's moment, whole seconds
Value relativeDate(const Value& d, const Value& days);
// Times stay within the day (clamped to 00:00:00 and 23:59:59); a datetime
// moves freely.
Value relativeTime(const Value& t, const Value& seconds);
Value daysAfter(const Value& from, const Value& to);    // to - from in days
Value secondsAfter(const Value& from, const Value& to); // to - from in seconds
Value dayNumber(const Value& d);                        // Sunday = 1 .. Saturday = 7
Value dayName(const Value& d);                          // "Sunday" .. "Saturday"
Value year(const Value& d);
Value month(const Value& d);
Value day(const Value& d);
Value hour(const Value& t);
Value minute(const Value& t);
Value second(const Value& t);

// --- by name -----------------------------------------------------------
// For the expression engine: each built-in under its lowercase runtime name.
// call() reads missing arguments as null; the caller checks the count.
struct BuiltinFunction {
    QString name;
    int minArgs;
    int maxArgs;
    std::function<Value(const QList<Value>&)> call;
};

const QList<BuiltinFunction>& builtinFunctions();
// Case-insensitive lookup; nullptr for an unknown name.
const BuiltinFunction* findBuiltin(QStringView name);

} // namespace rt
