#pragma once

#include <QString>

// How every menu item of the client acts: it triggers a user event by name
// on the module window in gv_window. The name matches without regard to
// case; an empty or closed gv_window, or a window without that event, makes
// the click do nothing and say nothing. The event runs to its end before the
// call returns, and its value is not read.

namespace frame {

// Returns whether a window was there to receive the event.
bool relayToWindow(const QString& eventName);
// The print and view items: gi_isprintbig becomes isPrintBig (0 or 1) once a
// window is there, then the event is triggered as above.
bool relayPrintToWindow(const QString& eventName, int isPrintBig);

// Points the runtime's menus (rt::Menu items with an event name) at the two
// functions above.
void installMenuRelay();

} // namespace frame
