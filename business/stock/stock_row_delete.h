#pragma once

// The stock query's delete of a stock row that holds nothing: its store
// side, one shop's unit settled as every unit is.

#include "business/documents/command_unit.h"

#include <QString>

namespace bizcore {

// The session's own stock row of key iid deleted, guarded: the row still
// stored, holding 0 as the stored amount says (not the one a grid shows),
// else refused.
CommandOutcome deleteEmptyStockRow(const QString& iid);

} // namespace bizcore
