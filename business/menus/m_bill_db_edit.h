#pragma once

#include "business/menus/item_table_menu.h"

// The toolbar of the transfer, loss and overflow and stocktaking editors:
// new line, delete line, save, the four line steps (buttons 首张 to 末张
// until the window's captions replace them), exit.
class m_bill_db_edit : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_db_edit();
};
