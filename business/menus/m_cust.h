#pragma once

#include "business/menus/menu_table.h"

// The customer list's menu: add, edit, delete, delete all, import, export,
// print, column settings, close.
class m_cust : public bizcore::MenuTable {
    Q_OBJECT
public:
    m_cust();
};
