#pragma once

#include "business/menus/item_table_menu.h"

// The courier waybill window's toolbar: save, print, recipient (also on the
// menu bar), the four template commands, exit; print stores no print flag.
// The window keeps the captions as created.
class m_bill_exp : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_exp();
};
