#include "runtime/core/decimal.h"
#include "runtime/core/decimal_text.h"

#include "runtime/core/error.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

// The coefficient keeps at most 38 digits, so that every value has a
// negation and digit counts stay meaningful.
constexpr int MaxDigits = 38;

constexpr u128 pow10u(int n)
{
    u128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

constexpr u128 MaxCoef = pow10u(MaxDigits) - 1;

// Exact intermediate results (products, aligned operands) need up to about
// 80 digits: a minimal unsigned 256-bit integer, four little-endian limbs.
struct U256 {
    uint64_t w[4] = {0, 0, 0, 0};

    U256() = default;
    explicit U256(u128 v)
    {
        w[0] = static_cast<uint64_t>(v);
        w[1] = static_cast<uint64_t>(v >> 64);
    }

    bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool fitsU128() const { return (w[2] | w[3]) == 0; }
    u128 low128() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }

    // Returns false when the product no longer fits.
    bool mulSmall(uint64_t m)
    {
        u128 carry = 0;
        for (auto& limb : w) {
            u128 t = static_cast<u128>(limb) * m + carry;
            limb = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        return carry == 0;
    }

    uint64_t divSmall(uint64_t d)
    {
        u128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            u128 cur = (rem << 64) | w[i];
            w[i] = static_cast<uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<uint64_t>(rem);
    }

    bool mulPow10(int n)
    {
        for (; n > 0; --n)
            if (!mulSmall(10))
                return false;
        return true;
    }

    void add(const U256& o)
    {
        u128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            u128 t = static_cast<u128>(w[i]) + o.w[i] + carry;
            w[i] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
    }

    // Requires *this >= o.
    void sub(const U256& o)
    {
        uint64_t borrow = 0;
        for (int i = 0; i < 4; ++i) {
            uint64_t a = w[i];
            uint64_t r = a - o.w[i] - borrow;
            borrow = (a < o.w[i] || (a == o.w[i] && borrow)) ? 1 : 0;
            w[i] = r;
        }
    }

    int cmp(const U256& o) const
    {
        for (int i = 3; i >= 0; --i) {
            if (w[i] != o.w[i])
                return w[i] < o.w[i] ? -1 : 1;
        }
        return 0;
    }

    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    void setBit(int i) { w[i / 64] |= uint64_t(1) << (i % 64); }
    void shl1()
    {
        for (int i = 3; i > 0; --i)
            w[i] = (w[i] << 1) | (w[i - 1] >> 63);
        w[0] <<= 1;
    }

    int digits() const
    {
        U256 t = *this;
        int n = 0;
        while (!t.isZero()) {
            t.divSmall(10);
            ++n;
        }
        return n;
    }
};

U256 mul128(u128 a, u128 b)
{
    const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
    const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
    U256 r;
    auto addAt = [&r](int pos, u128 v) {
        for (int i = pos; i < 4 && v; ++i) {
            u128 t = static_cast<u128>(r.w[i]) + static_cast<uint64_t>(v);
            r.w[i] = static_cast<uint64_t>(t);
            v = (v >> 64) + (t >> 64);
        }
    };
    addAt(0, static_cast<u128>(a0) * b0);
    addAt(1, static_cast<u128>(a0) * b1);
    addAt(1, static_cast<u128>(a1) * b0);
    addAt(2, static_cast<u128>(a1) * b1);
    return r;
}

// Shift-and-subtract long division; d must not be zero.
void divMod(const U256& n, const U256& d, U256& q, U256& r)
{
    if (d.fitsU128() && d.w[1] == 0) {
        // The usual case (a divisor of up to 19 digits): limb by limb.
        q = n;
        r = U256(u128(q.divSmall(d.w[0])));
        return;
    }
    q = U256();
    r = U256();
    for (int i = 255; i >= 0; --i) {
        r.shl1();
        if (n.bit(i))
            r.w[0] |= 1;
        if (r.cmp(d) >= 0) {
            r.sub(d);
            q.setBit(i);
        }
    }
}

int digitsU128(u128 v)
{
    int n = 0;
    while (v) {
        v /= 10;
        ++n;
    }
    return n;
}

// Safe for the most negative __int128 too, which fromParts may be handed.
u128 magnitude(i128 v) { return v < 0 ? u128(0) - static_cast<u128>(v) : static_cast<u128>(v); }

[[noreturn]] void overflow() { throw RuntimeError(QStringLiteral("Decimal overflow")); }

[[noreturn]] void divideByZero() { throw RuntimeError(QStringLiteral("Division by zero"), RuntimeError::DivideByZero); }

// Drops n trailing digits, rounding half away from zero on the magnitude:
// only the most significant dropped digit decides.
void dropDigits(U256& mag, int n)
{
    if (n <= 0)
        return;
    uint64_t last = 0;
    for (int i = 0; i < n; ++i) {
        last = mag.divSmall(10);
        if (mag.isZero() && i + 1 < n) {
            last = 0;
            break;
        }
    }
    if (last >= 5)
        mag.add(U256(u128(1)));
}

void truncateDigits(U256& mag, int n)
{
    for (int i = 0; i < n && !mag.isZero(); ++i)
        mag.divSmall(10);
}

} // namespace

// Brings an exact magnitude at any scale into range: scale 0..MaxScale and at
// most MaxDigits digits, rounding away decimals where needed. Only a value
// whose integer part is too long throws.
static Decimal makeDecimal(bool negative, U256 mag, int scale)
{
    if (scale >= 0 && scale <= Decimal::MaxScale && mag.fitsU128() && mag.low128() <= MaxCoef) {
        const i128 coef = static_cast<i128>(mag.low128());
        return Decimal::fromParts(negative ? -coef : coef, scale);
    }
    if (scale < 0) {
        if (!mag.mulPow10(-scale))
            overflow();
        scale = 0;
    }
    int drop = 0;
    if (scale > Decimal::MaxScale)
        drop = scale - Decimal::MaxScale;
    const int digits = mag.digits();
    if (digits - drop > MaxDigits)
        drop = digits - MaxDigits;
    if (drop > scale)
        overflow();
    dropDigits(mag, drop);
    scale -= drop;
    // Rounding up may have carried into one more digit (99.95 -> 100.0).
    if (!mag.fitsU128() || mag.low128() > MaxCoef) {
        if (scale == 0)
            overflow();
        dropDigits(mag, 1);
        --scale;
    }
    const i128 coef = static_cast<i128>(mag.low128());
    return Decimal::fromParts(negative ? -coef : coef, scale);
}

Decimal::Decimal(int64_t v) : m_coef(v), m_scale(0) {}

Decimal Decimal::fromParts(__int128 coefficient, int scale)
{
    const u128 mag = magnitude(coefficient);
    if (scale >= 0 && scale <= MaxScale && mag <= MaxCoef) {
        Decimal d;
        d.m_coef = coefficient;
        d.m_scale = scale;
        return d;
    }
    return makeDecimal(coefficient < 0, U256(mag), scale);
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v) || v == 0)
        return Decimal();
    // Fifteen significant digits in exponent form, locale-independent.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    // Read straight from "-d.dddddddddddddde±x" when the decimals fit (every
    // amount a table holds): retrieving a column of numbers does this for
    // each of its values. Others take the general parse.
    {
        const char* p = buf;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        int64_t coef = 0;
        int digits = 0;
        for (; p < res.ptr && *p != 'e'; ++p) {
            if (*p == '.')
                continue;
            coef = coef * 10 + (*p - '0');
            ++digits;
        }
        int exp = 0;
        bool expNegative = false;
        if (p < res.ptr && *p == 'e') {
            ++p;
            expNegative = p < res.ptr && *p == '-';
            if (p < res.ptr && (*p == '-' || *p == '+'))
                ++p;
            for (; p < res.ptr; ++p)
                exp = exp * 10 + (*p - '0');
        }
        int scale = (digits - 1) - (expNegative ? -exp : exp);
        if (digits == 15 && scale >= 0 && scale <= MaxScale) {
            while (scale > 0 && coef % 10 == 0) {
                coef /= 10;
                --scale;
            }
            return fromParts(negative ? -coef : coef, scale);
        }
    }
    auto parsed = parse(QString::fromLatin1(buf, res.ptr - buf));
    if (!parsed)
        overflow();
    return parsed->normalized();
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (n > i && text[n - 1].isSpace())
        --n;
    if (i == n)
        return std::nullopt;

    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }

    // Significant digits without leading zeros; scale counts the digits seen
    // after the point.
    QByteArray digits;
    int scale = 0;
    bool anyDigit = false, seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (!digits.isEmpty() || c != u'0')
                digits.append(static_cast<char>(c.unicode()));
            if (seenPoint)
                ++scale;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (i == n)
            return std::nullopt;
        int exp = 0;
        for (; i < n; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            // Beyond this every exponent over- or underflows alike.
            if (exp < 100000)
                exp = exp * 10 + (c.unicode() - u'0');
        }
        scale += expNegative ? exp : -exp;
    }
    if (i != n)
        return std::nullopt;

    if (digits.isEmpty())
        return fromParts(0, std::clamp(scale, 0, MaxScale));

    // Decimals beyond MaxScale are rounded away; an integer part longer than
    // the coefficient holds is no decimal we can represent.
    if (digits.size() - scale > MaxDigits)
        return std::nullopt;
    bool up = false;
    if (scale > MaxScale) {
        const qsizetype keep = digits.size() - (scale - MaxScale);
        if (keep < 0)
            return fromParts(0, MaxScale);
        up = keep < digits.size() && digits[keep] >= '5';
        digits.truncate(keep);
        scale = MaxScale;
    }
    U256 mag;
    for (char d : digits) {
        mag.mulSmall(10);
        mag.add(U256(u128(d - '0')));
    }
    if (up)
        mag.add(U256(u128(1)));
    try {
        return makeDecimal(negative, mag, scale);
    } catch (const RuntimeError&) {
        return std::nullopt; // rounding carried into a 39th digit
    }
}

int decimalChars(const Decimal& d, char* out)
{
    const i128 coef = d.coefficient();
    const int scale = d.scale();
    u128 mag = magnitude(coef);
    char buf[kDecimalChars];
    int len = 0;
    // A division of 128 bits is a call each: only for the digits past 64 bits.
    while (mag > std::numeric_limits<uint64_t>::max()) {
        buf[len++] = static_cast<char>('0' + static_cast<int>(mag % 10));
        mag /= 10;
    }
    uint64_t low = static_cast<uint64_t>(mag);
    do {
        buf[len++] = static_cast<char>('0' + static_cast<int>(low % 10));
        low /= 10;
    } while (low);
    while (len <= scale)
        buf[len++] = '0';
    int n = 0;
    if (coef < 0)
        out[n++] = '-';
    for (int i = len - 1; i >= 0; --i) {
        out[n++] = buf[i];
        if (i == scale && i > 0)
            out[n++] = '.';
    }
    return n;
}

QString Decimal::toString() const
{
    char buf[kDecimalChars];
    return QString::fromLatin1(buf, decimalChars(*this, buf));
}

QString Decimal::toShortString() const { return normalized().toString(); }

double Decimal::toDouble() const
{
    const QByteArray s = toString().toLatin1();
    double v = 0;
    std::from_chars(s.constData(), s.constData() + s.size(), v);
    return v;
}

int64_t Decimal::toInt64() const
{
    const i128 whole = m_coef / static_cast<i128>(pow10u(m_scale));
    if (whole > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (whole < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
}

bool Decimal::isInteger() const { return m_coef % static_cast<i128>(pow10u(m_scale)) == 0; }

Decimal Decimal::round(int n) const
{
    n = std::min(n, MaxScale);
    if (n >= m_scale) {
        const u128 up = pow10u(n - m_scale);
        if (magnitude(m_coef) > MaxCoef / up)
            return *this; // exact already; more zeros do not fit
        return fromParts(m_coef * static_cast<i128>(up), n);
    }
    U256 mag(magnitude(m_coef));
    const int drop = m_scale - n;
    if (drop > MaxDigits + 1)
        return Decimal::fromParts(0, std::max(n, 0));
    dropDigits(mag, drop);
    return makeDecimal(m_coef < 0, mag, n);
}

Decimal Decimal::truncate(int n) const
{
    n = std::min(n, MaxScale);
    if (n >= m_scale) {
        const u128 up = pow10u(n - m_scale);
        if (magnitude(m_coef) > MaxCoef / up)
            return *this;
        return fromParts(m_coef * static_cast<i128>(up), n);
    }
    U256 mag(magnitude(m_coef));
    truncateDigits(mag, m_scale - n);
    if (mag.isZero())
        return Decimal::fromParts(0, std::max(n, 0));
    return makeDecimal(m_coef < 0, mag, n);
}

Decimal Decimal::floor() const
{
    const Decimal t = truncate(0);
    if (m_coef < 0 && t != *this)
        return t - Decimal(1);
    return t;
}

Decimal Decimal::ceiling() const
{
    const Decimal t = truncate(0);
    if (m_coef > 0 && t != *this)
        return t + Decimal(1);
    return t;
}

Decimal Decimal::abs() const { return m_coef < 0 ? -*this : *this; }

Decimal Decimal::normalized() const
{
    i128 c = m_coef;
    int s = m_scale;
    while (s > 0 && c % 10 == 0) {
        c /= 10;
        --s;
    }
    return fromParts(c, s);
}

Decimal Decimal::operator-() const { return fromParts(-m_coef, m_scale); }

namespace {

// Magnitudes of both operands at their common (larger) scale.
struct Aligned {
    U256 a, b;
    int scale;
};

Aligned align(const Decimal& x, const Decimal& y)
{
    Aligned r;
    r.scale = std::max(x.scale(), y.scale());
    r.a = U256(magnitude(x.coefficient()));
    r.b = U256(magnitude(y.coefficient()));
    r.a.mulPow10(r.scale - x.scale());
    r.b.mulPow10(r.scale - y.scale());
    return r;
}

Decimal addSigned(const Decimal& x, const Decimal& y, bool negateY)
{
    Aligned al = align(x, y);
    const bool nx = x.sign() < 0;
    const bool ny = (y.sign() < 0) != negateY;
    if (nx == ny) {
        al.a.add(al.b);
        return makeDecimal(nx, al.a, al.scale);
    }
    if (al.a.cmp(al.b) >= 0) {
        al.a.sub(al.b);
        return makeDecimal(nx && !al.a.isZero(), al.a, al.scale);
    }
    al.b.sub(al.a);
    return makeDecimal(ny, al.b, al.scale);
}

} // namespace

Decimal Decimal::operator+(const Decimal& o) const
{
    if (m_scale == o.m_scale) {
        i128 r;
        if (!__builtin_add_overflow(m_coef, o.m_coef, &r) && magnitude(r) <= MaxCoef)
            return fromParts(r, m_scale);
    }
    return addSigned(*this, o, false);
}

Decimal Decimal::operator-(const Decimal& o) const
{
    if (m_scale == o.m_scale) {
        i128 r;
        if (!__builtin_sub_overflow(m_coef, o.m_coef, &r) && magnitude(r) <= MaxCoef)
            return fromParts(r, m_scale);
    }
    return addSigned(*this, o, true);
}

Decimal Decimal::operator*(const Decimal& o) const
{
    i128 direct;
    if (m_scale + o.m_scale <= MaxScale && !__builtin_mul_overflow(m_coef, o.m_coef, &direct)
        && magnitude(direct) <= MaxCoef)
        return fromParts(direct, m_scale + o.m_scale);
    const bool negative = (m_coef < 0) != (o.m_coef < 0);
    U256 p = mul128(magnitude(m_coef), magnitude(o.m_coef));
    if (p.isZero())
        return fromParts(0, std::min(m_scale + o.m_scale, MaxScale));
    return makeDecimal(negative, p, m_scale + o.m_scale);
}

Decimal Decimal::operator/(const Decimal& o) const
{
    if (o.m_coef == 0)
        divideByZero();
    // A quotient exact at the dividend's scale keeps at least that scale:
    // 10.00 / 2 is 5.00, as the runtime showed money.
    const int minScale = std::clamp(m_scale - o.m_scale, 0, MaxScale);
    if (m_coef == 0)
        return fromParts(0, minScale);

    const u128 ma = magnitude(m_coef), mb = magnitude(o.m_coef);
    // Scale the dividend so that the integer quotient has more digits than
    // we keep; the first dropped digit then decides the rounding.
    // Never below the divisor's excess scale either, so that the quotient's
    // scale is not negative and no integer digit is lost to rounding.
    const int k = std::max({0, o.m_scale - m_scale, DivisionDigits + 2 + digitsU128(mb) - digitsU128(ma)});
    U256 num(ma);
    num.mulPow10(k);
    U256 q, r;
    divMod(num, U256(mb), q, r);
    int scale = m_scale - o.m_scale + k;

    // Keep DivisionDigits significant digits and at most MaxScale decimals.
    const int qd = q.digits();
    int drop = std::max(qd - DivisionDigits, scale - MaxScale);
    drop = std::min(drop, scale); // never drop integer digits here
    if (drop > 0) {
        dropDigits(q, drop);
        scale -= drop;
    } else {
        // Nothing dropped: the remainder decides.
        U256 twice = r;
        twice.add(r);
        if (twice.cmp(U256(mb)) >= 0)
            q.add(U256(u128(1)));
    }
    const bool negative = (m_coef < 0) != (o.m_coef < 0);
    if (q.isZero())
        return fromParts(0, minScale);
    Decimal d = makeDecimal(negative, q, scale);
    // Strip the padding zeros of the working precision.
    i128 c = d.m_coef;
    int s = d.m_scale;
    while (s > minScale && c % 10 == 0) {
        c /= 10;
        --s;
    }
    return fromParts(c, s);
}

Decimal Decimal::mod(const Decimal& divisor) const
{
    if (divisor.m_coef == 0)
        divideByZero();
    Aligned al = align(*this, divisor);
    U256 q, r;
    divMod(al.a, al.b, q, r);
    return makeDecimal(m_coef < 0 && !r.isZero(), r, al.scale);
}

bool Decimal::operator==(const Decimal& o) const { return (*this <=> o) == std::strong_ordering::equal; }

std::strong_ordering Decimal::operator<=>(const Decimal& o) const
{
    if (sign() != o.sign())
        return sign() <=> o.sign();
    if (m_scale == o.m_scale)
        return m_coef <=> o.m_coef;
    const Aligned al = align(*this, o);
    int c = al.a.cmp(al.b);
    if (sign() < 0)
        c = -c;
    return c <=> 0;
}

} // namespace rt
