#pragma once

namespace rt {

// From the first window on, a road (the work of one event, until the event
// loop is idle again) that waits on the database server shows the wait
// cursor once 0.3 s of the clock have passed since its click, its waits
// over however many statements and its own work between them alike, until
// it ends;
// a single wait past a second lets the windows repaint. The keys typed
// meanwhile go to the focused field once it ends, in their order; the
// clicks are dropped: they would act on a window the user no longer saw as
// it was.
void watchServerWaits();

} // namespace rt
