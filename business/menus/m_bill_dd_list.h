#pragma once

#include "business/menus/item_table_menu.h"

// The sales-order list's toolbar: fifteen buttons; 打印 (button text
// "打印简体") and 打印繁体 both print the current order, with the print flag
// 0 and 1.
class m_bill_dd_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_dd_list();
};
