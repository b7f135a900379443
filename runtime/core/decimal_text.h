#pragma once

#include "runtime/core/decimal.h"

namespace rt {

// Decimal::toString's text as bytes, for a caller that sends bytes: into out
// (at least kDecimalChars of them), the number written.
constexpr int kDecimalChars = 48;
int decimalChars(const Decimal& d, char* out);

} // namespace rt
