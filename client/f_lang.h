#pragma once

#include <QString>

// The caption ls_cn in the interface language gv_lang: unchanged for "1";
// otherwise the traditional ("2") or English (any other value) wording of the
// first row of gds_lang whose cn is exactly ls_cn, without leading and
// trailing blanks (an empty or null wording gives ""); ls_cn unchanged when
// no row has it. gds_lang not made yet is the null-object runtime error.
// Registered as the global function f_lang for other libraries and layouts.
QString f_lang(const QString& ls_cn);
