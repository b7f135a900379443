#pragma once

#include "business/menus/item_table_menu.h"

// The till's menu bar: five groups and 退出系统, captions as written, no
// toolbar and no shortcut keys (the keys are the till window's), in the
// till's own look. Every command relays its event to gv_window.
class m_pos : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_pos();
};
