#pragma once

#include "business/menus/item_table_menu.h"

// The customer current account's toolbar: ten buttons; the window
// re-captions nine of them (设计 keeps its caption). 查看 prints as written.
class m_bill_wlz : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_wlz();
};

// The supplier current account's toolbar: eight buttons, all translated.
class m_bill_in_wlz : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_in_wlz();
};
