#pragma once

// Where the start-up's time goes: with TARVO_STARTUP_TRACE set, each mark
// prints to stderr the milliseconds since the first mark (taken as early as
// the program can) and since the mark before, and the processor time of the
// process so far and since the mark before, with this thread's share. Costs
// nothing else.
namespace rt {

void startupMark(const char* what);

} // namespace rt
