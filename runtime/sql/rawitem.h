#pragma once

#include "runtime/core/decimal.h"

#include <cstdint>

namespace rt {

// One item of the current row in parts, for readers that keep values in a
// form of their own: what Statement::value() gives, without an rt::Value (and
// without a QDateTime or QString). Other: the item needs value().
struct RawItem {
    enum Kind : uint8_t { Null, Long, Decimal, Double, Text, Date, Time, DateTime, Other };
    Kind kind = Other;
    int64_t i = 0;              // Long; Date and DateTime: the Julian day
    int ms = 0;                 // Time and DateTime: milliseconds since midnight
    double d = 0;               // Double
    rt::Decimal dec;            // Decimal
    const char* text = nullptr; // Text: UTF-8, valid until the next step
    int size = 0;               // Text: bytes
};

} // namespace rt
