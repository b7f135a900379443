#pragma once

#include "runtime/core/value.h"

#include <QString>

// The search code of a name: for each character of GB2312's first level the
// upper-case initial of its pinyin, found by the character's GB2312 code
// against the first character of each initial ("张三" gives "ZS"). Characters
// of the second level take "Z". Everything below "阿" (ASCII, symbols,
// full-width forms) and every character GB2312 cannot encode is copied
// unchanged, so the code has as many characters as the name. Null gives "".
QString f_getpy(const rt::Value& as_str);
