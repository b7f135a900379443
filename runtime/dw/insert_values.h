#pragma once

#include "runtime/core/value.h"

#include <QString>

namespace rt {

class DataStore;

// A column every row ds.update() inserts carries beside its layout's own (a
// key of the table that the layout does not show); the same column again
// replaces its value. A new layout, or rows shared from another store,
// start without any.
void setInsertValue(DataStore& ds, const QString& column, const Value& value);

} // namespace rt
