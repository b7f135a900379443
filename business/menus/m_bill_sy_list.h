#pragma once

#include "business/menus/item_table_menu.h"

// The toolbar of the loss and overflow list and the stocktaking list: the
// transfer list's nine buttons; each list answers them with its own events.
class m_bill_sy_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_sy_list();
};
