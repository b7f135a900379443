#pragma once

#include "runtime/core/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace rt {

// The runtime's scalar value. Every value may be null; the empty text is not
// null. 16- and 32-bit script integers are carried as Long (64-bit) and cut
// to their width by the conversion functions that need it (builtins).
enum class Type : uint8_t { Null, Boolean, Long, Decimal, Double, String, Date, Time, DateTime, Blob };

class Value {
public:
    Value() = default; // null
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(static_cast<int64_t>(v)) {}
    Value(int64_t v) : m_v(v) {}
    Value(long long v) : m_v(static_cast<int64_t>(v)) {}
    Value(const Decimal& v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char* utf8) : m_v(QString::fromUtf8(utf8)) {}
    Value(QDate v);            // an invalid date is null
    Value(QTime v);            // an invalid time is null
    Value(const QDateTime& v); // an invalid datetime is null
    static Value blob(const QByteArray& bytes);
    static Value null() { return Value(); }

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Long || type() == Type::Decimal || type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isTemporal() const { return type() == Type::Date || type() == Type::Time || type() == Type::DateTime; }

    // Conversions by the runtime's rules. Null gives the type's zero ("" , 0,
    // false, invalid date); check isNull() first where null matters.
    // toString: the general conversion: integers without ".0", decimals
    // exactly as held (scale kept), doubles in the shortest text that reads
    // back the same, booleans "true"/"false", dates "yyyy-mm-dd", times
    // "hh:mm:ss", datetimes "yyyy-mm-dd hh:mm:ss", blobs decoded as UTF-8.
    QString toString() const;
    // A text that is no number gives 0; dates give 0.
    Decimal toDecimal() const;
    double toDouble() const;
    // Truncation toward zero for decimals and doubles; a text that is no number gives 0.
    int64_t toLong() const;
    // Condition value: null is false, numbers are true when not zero, texts
    // "true"/"yes" (any case) or a non-zero number text are true.
    bool toBool() const;
    // Texts are read as ISO forms ("yyyy-mm-dd", "yyyy-m-d", "yyyy/mm/dd",
    // "yyyy-mm-dd hh:mm[:ss]", "hh:mm[:ss]"); anything else gives an invalid result.
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QByteArray toBlob() const; // texts as UTF-8

    // Operators follow the runtime: a null operand gives null. Numbers mix
    // as Long < Decimal < Double (the wider wins); Long / Long gives Decimal.
    // Texts: '+' concatenates (a text with a non-text concatenates its
    // general text form; past MaxTextLength it throws RuntimeError). Date/DateTime + or - a number moves by days
    // (seconds for Time). Division by zero throws RuntimeError.
    friend Value operator+(const Value& a, const Value& b);
    friend Value operator-(const Value& a, const Value& b);
    friend Value operator*(const Value& a, const Value& b);
    friend Value operator/(const Value& a, const Value& b);
    Value operator-() const;
    // a ^ b
    static Value power(const Value& a, const Value& b);

    // Comparisons give Boolean, or null when either side is null. Numbers
    // compare by value across types; texts compare by code units, case
    // sensitive (as the runtime's '=' on strings); a text and a number compare
    // as numbers; dates and datetimes compare by moment.
    static Value equal(const Value& a, const Value& b);
    static Value notEqual(const Value& a, const Value& b);
    static Value less(const Value& a, const Value& b);
    static Value lessEqual(const Value& a, const Value& b);
    static Value greater(const Value& a, const Value& b);
    static Value greaterEqual(const Value& a, const Value& b);
    // Three-valued logic: false AND null = false, true OR null = true, else null.
    static Value logicalAnd(const Value& a, const Value& b);
    static Value logicalOr(const Value& a, const Value& b);
    static Value logicalNot(const Value& a);

    // -1, 0, 1 ordering for sorting: null sorts first; values of mixed kinds
    // compare as above; never throws.
    static int order(const Value& a, const Value& b);

    // Same type and same value (null equals null). For tests and change
    // tracking; 1.50 and 1.5 are the same decimal value.
    bool same(const Value& o) const;
    bool operator==(const Value& o) const { return same(o); }

    // Raw access; valid only when type() matches.
    bool asBool() const { return std::get<bool>(m_v); }
    int64_t asLong() const { return std::get<int64_t>(m_v); }
    const Decimal& asDecimal() const { return std::get<Decimal>(m_v); }
    double asDouble() const { return std::get<double>(m_v); }
    const QString& asString() const { return std::get<QString>(m_v); }
    QDate asDate() const { return std::get<QDate>(m_v); }
    QTime asTime() const { return std::get<QTime>(m_v); }
    const QDateTime& asDateTime() const { return std::get<QDateTime>(m_v); }
    const QByteArray& asBlob() const { return std::get<QByteArray>(m_v); }

    // "null", "'text'", "12", "12.50d", "1.5e0", "date(2017-12-09)": for test failure messages.
    QString debugString() const;

private:
    std::variant<std::monostate, bool, int64_t, Decimal, double, QString, QDate, QTime, QDateTime, QByteArray> m_v;
};

const char* typeName(Type t);

} // namespace rt

Q_DECLARE_METATYPE(rt::Value)
