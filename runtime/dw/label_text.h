#pragma once

#include <QString>

namespace rt {

class DataStore;

// Whether a modify command only gives one text object a new text (a label
// code keeps up to date, "第3页,共9页"): no column, filter, sort or editor
// changes with it.
bool isLabelText(const DataStore& store, const QString& command);

} // namespace rt
