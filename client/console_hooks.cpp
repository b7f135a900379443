// Entry points of the client library for the developer console beside it.

#include "client/startup.h"

#include <QString>

// Keeps the login `tarvo-dw newdb --server` made for the user who ran it,
// where the start-up of a client of that database looks for it.
extern "C" __attribute__((visibility("default"))) int tarvo_console_remember_login(const char* host, const char* port,
                                                                                   const char* database,
                                                                                   const char* user,
                                                                                   const char* password)
{
    startup::rememberLogin(QString::fromUtf8(host), QString::fromUtf8(port), QString::fromUtf8(database),
                           QString::fromUtf8(user), QString::fromUtf8(password));
    return 1;
}

// Keeps a login of a chain (the office's, a shop's) under its own name.
extern "C" __attribute__((visibility("default"))) int tarvo_console_keep_login(const char* host, const char* port,
                                                                               const char* database, const char* user,
                                                                               const char* password)
{
    startup::keepLogin(QString::fromUtf8(host), QString::fromUtf8(port), QString::fromUtf8(database),
                       QString::fromUtf8(user), QString::fromUtf8(password));
    return 1;
}
