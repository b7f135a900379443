#pragma once

#include "business/menus/item_table_menu.h"

// Menu and toolbar of the template list w_djsj.
class m_djsj : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_djsj();
};
