#pragma once

#include "runtime/core/builtins.h"

#include <QString>

namespace bizcore {

// Leading and trailing blanks (U+0020) off, as the runtime's trim: codes and
// names read from the tables and typed search keys.
inline QString blankTrim(const QString& s) { return rt::trim(rt::Value(s)).toString(); }

} // namespace bizcore
