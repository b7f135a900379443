/*
 * Passes menu events on to the window in gv_window, setting the print flag by callback.
 */
#include "frame/menu_relay.h"

#include "client/globals.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"

namespace frame {

bool relayToWindow(const QString& eventName) { return rt::relayEvent(gv_window, eventName); }

bool relayPrintToWindow(const QString& eventName, int isPrintBig)
{
    return rt::relayEvent(gv_window, eventName, [isPrintBig] { gi_isprintbig = static_cast<qint16>(isPrintBig); });
}

void installMenuRelay()
{
    // Read at each call, not captured once, so the target follows gv_window as windows change.
    rt::setMenuRelayTarget([] { return gv_window; });
    rt::setPrintFlagHandler([](int v) { gi_isprintbig = static_cast<qint16>(v); });
}

} // namespace frame
