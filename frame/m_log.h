#pragma once

#include "runtime/ui/menu.h"

// The toolbar of the operation-log window: seven items, none on the menu
// bar, each relaying its event to gv_window.
class m_log : public rt::Menu {
    Q_OBJECT
public:
    m_log();

    // The Chinese captions in item order, as the window translates them.
    static QStringList captions();
    static QStringList itemNames();
};
