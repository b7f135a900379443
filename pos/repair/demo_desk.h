#pragma once

#include <QString>

namespace pos {

// The chain demo's two orders of the repair editor in shop "1": a part
// sold with a repair paid in cash, another left owing ("欠款"), stored by
// saveRepairOrder as the editor stores them. The first failure stops it,
// naming the order.
bool makeDemoEditorOrders(QString* error = nullptr);

} // namespace pos
