#pragma once

#include "business/menus/item_table_menu.h"

// The customer list's menu: add, edit, delete, delete all, import, export,
// print, column settings, close.
class m_cust : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_cust();
};
