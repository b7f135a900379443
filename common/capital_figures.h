#pragma once

#include "runtime/core/value.h"

#include <QString>

// Numbers written figure by figure in capital digits, without place words.

// One part of a date for a cheque's date line. ls_type "y": the year in at
// least four figures (2015 gives 贰零壹伍); any other type, null included:
// a month or day in at least two figures, from 10 on with 拾 between them
// (5 gives 零伍, 15 壹拾伍, 10 壹拾零). A null number gives "".
QString f_bigdate(const rt::Value& ls_type, const rt::Value& ll_num);

// The figures of an amount rounded to fen, yuan digits then jiao and fen,
// each after li_space blanks: 0.50 gives 伍零, 100 gives 壹零零零零. A minus
// sign gets its blanks but no figure. A null amount gives ""; a null or
// negative li_space puts no blanks.
QString f_chnmoney2(const rt::Value& ld_money, const rt::Value& li_space);
