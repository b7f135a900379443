#pragma once

#include "business/menus/item_table_menu.h"

// Menu and toolbar of the column settings window w_bill_set.
class m_bill_set : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_set();
};
