#pragma once

namespace rt {

// While held, what postEvent and postCall queued waits, in its order: the
// interface is serviced during a long wait of the script that posted it,
// which has not returned yet.
void holdPosted(bool hold);

} // namespace rt
