#pragma once

#include <functional>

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

// The keys typed during the road so far are dropped: the box about to show
// tells an outcome the user must read, and a key typed while the work
// waited (Esc, Enter) would close it unseen.
void forgetKeysTyped();

// Told true once a single wait of a road on the server has lasted a second,
// as the windows are first serviced within it, and false as that road ends
// (before its kept keys are given): a window shows meanwhile that it waits
// (a till's notice while its server hangs). One at a time; empty for none.
void setLongWaitNotice(std::function<void(bool)> notice);

} // namespace rt
