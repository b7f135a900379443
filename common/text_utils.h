#pragma once

#include "runtime/core/value.h"

#include <QString>
#include <QStringList>

// Plain text helpers. Positions and lengths count characters.

// The pieces of ps_allchar between separators, in order: "a,,b" gives a, "",
// b; a leading separator gives an empty first piece, a trailing one no empty
// last piece, "" no piece at all. A separator of several characters is skipped
// whole. A null text gives no piece; a null or empty separator the whole text.
QStringList f_split(const rt::Value& ps_allchar, const rt::Value& ps_char);

// Appends ls_str and a line end to the file ls_file, creating it when it is
// missing. Always 1: a file that cannot be written is silently skipped.
int f_strtofile(const rt::Value& ls_str, const rt::Value& ls_file);

// ls_str with every ls_a replaced by ls_b. Text that a replacement makes
// takes part in later searches ("aaaa", "aa" -> "a" gives "a") as long as
// every replacement shortens the text; a replacement at least as long as what
// it replaces is not searched again, so the replacing always ends. A null text
// stays null; a null or empty ls_a leaves the text as it is; a null ls_b gives
// null once there is something to replace. A result longer than the
// runtime's maximum text length throws rt::RuntimeError naming the limit.
rt::Value f_replace(const rt::Value& ls_str, const rt::Value& ls_a, const rt::Value& ls_b);

// ls_str wrapped to the column width ll_collen by inserting CR LF, each
// character's width estimated from the font size ll_font (8 to 12 points; any
// other size has no widths). The character that reaches the width starts the
// new line, and the new line counts from 0. A null text gives "".
QString f_zdzh(const rt::Value& ls_str, const rt::Value& ll_font, const rt::Value& ll_collen);
