#pragma once

#include "business/menus/item_table_menu.h"

// The sales-invoice status list's toolbar: invoice, the four row steps,
// export, print, exit; its print stores no print flag.
class m_xs_fp : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_xs_fp();
};
