#pragma once

#include "business/menus/item_table_menu.h"

// The customer list's toolbar: add, edit, delete, delete all, import,
// export, print, column settings, exit; the list translates all but 全部删除.
class m_cust : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_cust();
};
