#pragma once

#include <functional>

namespace rt {

// Work the program put off until its first window shows: the host loads the
// client libraries the start-up does not need then. A lookup by name that
// would miss (a class, a function, a layout) or a listing of every name
// finishes it first, so that nothing deferred is found missing.
void deferLoad(std::function<void()> load);
// Runs the deferred work if some is pending; true when it ran now.
bool finishDeferredLoad();

} // namespace rt
