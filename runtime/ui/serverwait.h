#pragma once

namespace rt {

// From the first window on, a statement that waits on the database server
// for long shows the wait cursor and lets the windows repaint, while the
// keys and clicks made meanwhile go unheard: they would act on a window the
// user no longer saw as it was.
void watchServerWaits();

} // namespace rt
