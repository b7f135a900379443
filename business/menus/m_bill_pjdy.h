#pragma once

#include "business/menus/item_table_menu.h"

// Menu and toolbar of the cheque window w_bill_pjdy.
class m_bill_pjdy : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_pjdy();
};
