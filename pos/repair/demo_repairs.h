#pragma once

#include <QString>

namespace pos {

// The chain demo's repair desk in shop "1": seven orders, one in each
// progress state, one with an advance paid at intake, booked through the
// intake's store and moved on by the list's commands; two with a part and
// labour saved as the processing window saves them. The first failure
// stops it, naming the step.
bool makeDemoRepairs(QString* error = nullptr);

} // namespace pos
