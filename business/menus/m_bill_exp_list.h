#pragma once

#include "business/menus/item_table_menu.h"

// The courier waybill list's toolbar: nine buttons; print stores the print
// flag 0 first.
class m_bill_exp_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_exp_list();
};
