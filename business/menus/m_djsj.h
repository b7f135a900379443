#pragma once

#include "business/menus/item_table_menu.h"

// The template list's toolbar: add, save, edit, delete, rename, copy, make
// default, exit; the list translates all but 设为默认.
class m_djsj : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_djsj();
};
