#pragma once

#include <QString>

// The application object's global variables, seen by every client library by
// name. They live at global scope because the name `delivo` is already the
// application class. Start-up and login set them; nothing else writes them.

// Login ID of the current user (`T_User.LoginID`); empty before the first login.
extern QString gs_userid;
// Display name of the current user, set together with gs_userid.
extern QString gs_username;
// Title of every message box: the product title chosen at start-up.
extern QString gs_msgtitle;
// Language selector from the start-up setting "Lang": "1" simplified Chinese,
// "2" traditional Chinese, anything else English.
extern QString gv_lang;
