#pragma once

namespace rt {
class Window;
}

// Signing in again while the program runs: after idle time and at a change
// of cashier at either till.
namespace relogin {

// Each open till holds the sale on its screen with its member and salesman
// (its "ue_holdsale", which 取单 brings back), then closes; a till whose
// sale could not be held stays open. For a login that gives up, before the
// program ends.
void holdSales();

// Opens the login and waits for it. A login that gives up has ended the
// program, the tills' sales held first. The same user again changes
// nothing. Another user must not go on in what was built for the one
// before: the first user's windows close, the tills among them holding
// their sales first; the shop's session is read again for the new user; and
// the windows kept rebuild themselves for that user ("ue_userchanged").
// Kept are the window the change was asked in (from, the till, whose sale
// stays on screen for the new cashier) and the desk; with no from (the idle
// time-out) nothing is kept, and the caller opens its main window anew. A
// till that could not hold its sale is kept too, and with it the desk,
// whose close would take every window along. True when another user
// signed in.
bool signIn(rt::Window* from);

} // namespace relogin
