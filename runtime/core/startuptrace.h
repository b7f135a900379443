#pragma once

// Where the start-up's time goes: with TARVO_STARTUP_TRACE set, each mark
// prints the milliseconds since the first mark (taken as early as the
// program can) and since the mark before, to stderr. Costs nothing else.
namespace rt {

void startupMark(const char* what);

} // namespace rt
