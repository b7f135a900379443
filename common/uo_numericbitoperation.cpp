/*
 * Works out bits by division, remainder and digit texts. AND, OR and XOR share the loop in
 * combine, which reads both operands through of_getbit and adds up place values; NOT turns the
 * number to digits, flips them and reads them back with of_decimal. Nothing is kept between calls,
 * and sums are built unsigned so that overflow wraps instead of being undefined.
 */
#include "common/uo_numericbitoperation.h"

#include <cmath>

namespace {

// 2^(n-1) as a long: powers of 2^31 and more do not fit and are stored as
// the smallest long.
uint32_t placeValue(int64_t n)
{
    // Tested before the shift, because shifting a 32-bit value by 32 or more is undefined.
    if (n - 1 >= 31)
        return 0x80000000u;
    return uint32_t(1) << (n - 1);
}

} // namespace

std::optional<bool> uo_numericbitoperation::of_getbit(Long al_decimal, std::optional<uint16_t> ai_bit) const
{
    if (!al_decimal || !ai_bit)
        return std::nullopt;
    // The divisor is 2^(bit - 1) cut to 32 unsigned bits: 0 for bit 0 (whose
    // exponent wraps) and above 32. Such a bit does not exist and is not set.
    const uint32_t exponent = uint32_t(*ai_bit) - 1u;
    if (exponent >= 32)
        return false;
    const double divisor = std::ldexp(1.0, int(exponent));
    // The quotient is exact: a double holds any 32-bit number and the divisor is a power of two.
    // For 6 and bit 3, 6 / 4 is 1.5, and the floor of its remainder by 2 is 1, so the bit is set.
    const double quotient = double(*al_decimal) / divisor;
    // The remainder keeps the quotient's sign, so a negative number has no bit.
    return std::floor(std::fmod(quotient, 2.0)) > 0;
}

std::optional<QString> uo_numericbitoperation::of_binary(Long al_decimal) const
{
    if (!al_decimal || *al_decimal < 0)
        return std::nullopt;
    int32_t n = *al_decimal;
    if (n == 0)
        return QStringLiteral("0");
    QString digits;
    // Remainders come out lowest digit first, hence the prepend: 6 yields 0, 1, 1 and reads 110.
    while (n != 0) {
        digits.prepend(QLatin1Char(n % 2 ? '1' : '0'));
        n /= 2;
    }
    return digits;
}

template <typename Rule> uo_numericbitoperation::Long uo_numericbitoperation::combine(Long a, Long b, Rule rule) const
{
    if (!a || !b)
        return std::nullopt;
    bool bits1[33] = {};
    bool bits2[33] = {};
    for (int n = 1; n <= 32; ++n) {
        bits1[n] = *of_getbit(a, uint16_t(n));
        bits2[n] = *of_getbit(b, uint16_t(n));
    }
    uint32_t result = 0;
    // Bit 32 reads false for every long, so the result stays non-negative while the rule gives
    // false for two false bits.
    for (int n = 1; n <= 32; ++n)
        if (rule(bits1[n], bits2[n]))
            result += placeValue(n);
    return int32_t(result);
}

uo_numericbitoperation::Long uo_numericbitoperation::of_bitwiseand(Long al_value1, Long al_value2) const
{
    return combine(al_value1, al_value2, [](bool x, bool y) { return x && y; });
}

uo_numericbitoperation::Long uo_numericbitoperation::of_bitwiseor(Long al_value1, Long al_value2) const
{
    return combine(al_value1, al_value2, [](bool x, bool y) { return x || y; });
}

uo_numericbitoperation::Long uo_numericbitoperation::of_bitwisexor(Long al_value1, Long al_value2) const
{
    return combine(al_value1, al_value2, [](bool x, bool y) { return x != y; });
}

uo_numericbitoperation::Long uo_numericbitoperation::of_bitwisenot(Long al_value) const
{
    if (!al_value)
        return std::nullopt;
    // 5 becomes 101, then 010, which reads as 2. A negative number has no digits, so complement
    // stays empty and of_decimal gives null.
    const std::optional<QString> digits = of_binary(al_value);
    QString complement;
    if (digits)
        for (QChar c : *digits)
            complement.append(QLatin1Char(c == QLatin1Char('0') ? '1' : '0'));
    return of_decimal(complement);
}

uo_numericbitoperation::Long uo_numericbitoperation::of_decimal(const std::optional<QString>& as_binary) const
{
    if (!as_binary || as_binary->isEmpty())
        return std::nullopt;
    const int64_t length = as_binary->size();
    uint32_t value = 0;
    // Weights count from the right end: in 110 the first digit weighs placeValue(3) = 4.
    for (int64_t position = 1; position <= length; ++position) {
        const QChar c = as_binary->at(position - 1);
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return -1;
        if (c == QLatin1Char('1'))
            value += placeValue(length - position + 1);
    }
    return int32_t(value);
}
