#pragma once

#include "business/menus/item_table_menu.h"

// The warehouse-transfer list's toolbar: nine buttons; print and view store
// the print flag 0 first.
class m_bill_db_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_db_list();
};
