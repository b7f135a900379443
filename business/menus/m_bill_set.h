#pragma once

#include "business/menus/item_table_menu.h"

// The column settings' toolbar: save, move up, move down, expression, exit.
// The move items' buttons read 向上移动 and 向下移动, and the window
// translates those texts into caption and button alike.
class m_bill_set : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_set();
};
