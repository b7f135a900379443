#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace rt {

// Exact fixed-point decimal: a signed 128-bit coefficient and a scale
// (number of decimals, 0..MaxScale). Holds at least 28 significant digits
// exactly. Addition, subtraction and multiplication are exact while the result
// fits; division rounds to DivisionDigits significant digits. Every rounding
// is half away from zero. A result that cannot be held throws
// rt::RuntimeError (overflow), division by zero throws
// RuntimeError::DivideByZero.
//
// Result scales: + and - keep the larger scale, * the sum of the scales;
// where the exact result needs more than 38 digits or a scale above MaxScale,
// decimals are rounded away, and only a too long integer part overflows. A
// quotient never rounds away integer digits (one above 10^28 keeps them all,
// rounded to whole units); it drops the trailing zeros of its working
// precision but keeps the dividend's scale less the divisor's
// (10.00 / 2 = 5.00, 10 / 4 = 2.5).
class Decimal {
public:
    static constexpr int MaxScale = 28;
    static constexpr int DivisionDigits = 28;

    constexpr Decimal() = default;
    Decimal(int v) : Decimal(static_cast<int64_t>(v)) {}
    Decimal(int64_t v);
    Decimal(long long v) : Decimal(static_cast<int64_t>(v)) {} // qint64
    // From a coefficient and a scale: fromParts(12345, 2) is 123.45.
    static Decimal fromParts(__int128 coefficient, int scale);
    // Nearest decimal to a double, with at most 15 significant digits (what a
    // double holds reliably), trailing zeros removed. NaN and infinities give 0.
    static Decimal fromDouble(double v);

    // Parses "-123.4500", "+1", ".5", "5.", "1e3", "1.5E-2", surrounding blanks
    // allowed; no thousands separators. nullopt for anything else or for a
    // value that does not fit.
    static std::optional<Decimal> parse(QStringView text);

    // Plain text without exponent and without loss: the scale's decimals are
    // kept ("1.50" stays "1.50"); "-0" is never produced.
    QString toString() const;
    // Shortest exact text: trailing decimal zeros and a trailing "." removed.
    QString toShortString() const;

    double toDouble() const;
    // Truncation toward zero; values beyond int64 saturate.
    int64_t toInt64() const;

    __int128 coefficient() const { return m_coef; }
    int scale() const { return m_scale; }
    int sign() const { return m_coef > 0 ? 1 : (m_coef < 0 ? -1 : 0); }
    bool isZero() const { return m_coef == 0; }
    bool isInteger() const;

    // Round to n decimals, half away from zero; negative n rounds to tens,
    // hundreds... The result has scale max(n, 0).
    Decimal round(int n) const;
    // Cut to n decimals toward zero.
    Decimal truncate(int n) const;
    Decimal floor() const;
    Decimal ceiling() const;
    Decimal abs() const;
    // Remainder with the sign of the dividend (mod(-7, 3) = -1).
    Decimal mod(const Decimal& divisor) const;
    // Same value with trailing decimal zeros removed.
    Decimal normalized() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal operator/(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

    // By value: 1.50 == 1.5.
    bool operator==(const Decimal& o) const;
    std::strong_ordering operator<=>(const Decimal& o) const;

private:
    __int128 m_coef = 0;
    int m_scale = 0;
};

} // namespace rt
