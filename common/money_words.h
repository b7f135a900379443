#pragma once

#include "runtime/core/value.h"

#include <QString>

// Amounts of money in Chinese capital money words, as printed beside the
// figures on documents and cheques: 1005 is "壹仟零伍元整", -0.5 "负伍角整".
// The amount is rounded to fen (half away from zero). Zero and null give "".

// The myriad word follows gv_lang: "万" for "1", "萬" for any other value.
QString f_chnmoney(const rt::Value& ld_money);
// As f_chnmoney with the simplified myriad word, whatever gv_lang holds.
QString f_bignum(const rt::Value& ld_money);
