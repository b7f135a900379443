#pragma once

#include "runtime/ui/menu.h"

// The dictionary's own toolbar: add, edit, delete, print, exit, none on the
// menu bar, each relaying its event to gv_window. No window carries it (the
// dictionary window carries m_user, which has the same buttons).
class m_dict : public rt::Menu {
    Q_OBJECT
public:
    m_dict();
};
