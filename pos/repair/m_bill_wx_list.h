#pragma once

#include "business/menus/item_table_menu.h"

namespace pos {

// The repair list's toolbar: eighteen commands relayed to the active
// window, every item off the menu bar, 查找 off the toolbar too.
class m_bill_wx_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_wx_list();
};

} // namespace pos
