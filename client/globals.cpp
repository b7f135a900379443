#include "client/globals.h"

QString gs_userid;
QString gs_username;
QString gs_msgtitle;
QString gv_lang;
