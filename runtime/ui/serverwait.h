#pragma once

namespace rt {

// From the first window on, a road (the work of one event, until the event
// loop is idle again) that waited on the database server about 0.3 s in
// all, over however many statements, shows the wait cursor until it ends;
// a single wait past a second lets the windows repaint. The keys typed
// meanwhile go to the focused field once it ends, in their order; the
// clicks are dropped: they would act on a window the user no longer saw as
// it was.
void watchServerWaits();

} // namespace rt
