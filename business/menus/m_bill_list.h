#pragma once

#include "business/menus/item_table_menu.h"

// The delivery-note list's toolbar: 22 items; the list hides save, add-row
// and delete-row (19 buttons), translates all but 作废, and in the receipt
// edition drops 发货, 收款 and 快递单 (16).
class m_bill_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_list();
};
