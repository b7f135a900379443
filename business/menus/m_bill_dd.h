#pragma once

#include "business/menus/item_table_menu.h"

// The sales-order editor's toolbar: thirteen buttons; 修改 relays an event
// the editor does not declare, so it does nothing there.
class m_bill_dd : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_dd();
};
