#pragma once

namespace rt {

// A pause of ms the windows are serviced through as during a wait on the
// server (serverWaitSignal): they repaint and keep what is typed, and
// nothing else runs. A save that lost its server waits so between tries.
void pauseAsAServerWait(int ms);

} // namespace rt
