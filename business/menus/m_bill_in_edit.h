#pragma once

#include "business/menus/item_table_menu.h"

// The toolbar of the purchase and the quotation editor: new line, delete
// line, save, the four line steps (buttons 首张 and 末张 until the window's
// captions replace them), settings, exit. The quotation editor declares no
// settings event, so 设置 does nothing there.
class m_bill_in_edit : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_in_edit();
};
