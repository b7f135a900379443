#pragma once

namespace rt {
class DataWindow;
}

namespace pos {

// The current line's money in a repair window's grid: quantity × price,
// whatever length the line carries, its cost and margin beside it. A cost
// the user may not see is emptied first, whatever filled it. False without
// a current line.
bool computeRepairLine(rt::DataWindow& lines, bool costHidden);

} // namespace pos
