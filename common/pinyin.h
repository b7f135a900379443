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

// The search code the connected database's routine USP_GetPinYin gives for
// the text, without blanks around it. "" when the database has no such
// function (a file has no stored routines) or its call fails; nothing is
// shown, and the work pending on the connection stays as it was.
QString f_cncode(const rt::Value& as_inputstring);
