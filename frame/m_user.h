#pragma once

#include "runtime/ui/menu.h"

// The toolbar of the plain lists (users, roles, dictionary, SMS templates):
// add, edit, delete, print, exit, none on the menu bar, each relaying its
// event to gv_window. The print item leaves gi_isprintbig alone.
class m_user : public rt::Menu {
    Q_OBJECT
public:
    m_user();

    // The Chinese captions in item order, as the windows translate them.
    static QStringList captions();
    static QStringList itemNames();
};
