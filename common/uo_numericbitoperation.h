#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Bit operations on longs (signed 32-bit), worked out one bit or one digit at
// a time. Bits count 1 to 32 from the least significant end. Every argument
// may be null (std::nullopt), and a null argument gives a null result.
//
// Negative numbers have no bits here: of_getbit reads every bit of one as
// false, so AND, OR and XOR take a negative operand as 0 and give results in
// 0 ... 2147483647, and of_binary and of_bitwisenot give null for one.
class uo_numericbitoperation {
public:
    using Long = std::optional<int32_t>;

    // Whether bit ai_bit of al_decimal is 1. A bit number outside 1 ... 32
    // names no bit and reads as false.
    std::optional<bool> of_getbit(Long al_decimal, std::optional<uint16_t> ai_bit) const;
    // Binary digits, most significant first, no leading zeros ("0" for 0).
    std::optional<QString> of_binary(Long al_decimal) const;
    Long of_bitwiseand(Long al_value1, Long al_value2) const;
    // The complement of the significant digits only: 2^k - 1 - value for a
    // value of k binary digits (k = 1 for 0).
    Long of_bitwisenot(Long al_value) const;
    Long of_bitwiseor(Long al_value1, Long al_value2) const;
    Long of_bitwisexor(Long al_value1, Long al_value2) const;
    // The value of a text of "0" and "1" (leading zeros allowed); -1 when it
    // holds any other character; null when it is empty. A digit in place 32
    // or further left weighs -2147483648 and the sum wraps, so 32 digits read
    // as a two's-complement long.
    Long of_decimal(const std::optional<QString>& as_binary) const;

private:
    template <typename Rule> Long combine(Long a, Long b, Rule rule) const;
};
