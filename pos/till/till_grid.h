#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QString>

namespace rt {
class DataStore;
}

namespace pos {

struct Rows;

// Appends an answer's rows to a grid, column by name (columns the grid
// lacks are left out); the rows count as retrieved, not as changes.
void fillByName(rt::DataStore& grid, const Rows& answer);
void fillByName(rt::DataStore& grid, const rt::DataStore& from);

// A grid's or an answer's value as the till computes with it: null or no
// number is 0 (a text is read as a number); null text is "".
rt::Decimal decimalOf(const rt::Value& v);
QString textOf(const rt::Value& v);

// A sale line taken for points is known by this mark in its name (its
// remark may be changed): the points it spent stay with it through every
// later change of the line and at the checkout.
QString redemptionMark();
bool isRedemption(const rt::DataStore& lines, int row);

} // namespace pos
