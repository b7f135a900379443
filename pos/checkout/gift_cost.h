#pragma once

namespace rt {
class DataStore;
}

namespace pos {

// A line given away (its name holds "赠送" and its price is 0) carries no
// cost, profit, points or commission of its own, but for the points a
// redemption on it spent: its cost goes to the main line, the first line
// of the largest amount, whose cost, profit and commission are worked out
// again with it. Nothing changes without a gift or when the largest amount
// is not above 0. Run again over the same lines it gives the same values.
// A missing cost, amount or rate counts 0.
void chargeGiftsToMainLine(rt::DataStore& lines);

} // namespace pos
