#pragma once

#include "business/menus/item_table_menu.h"

// The product list's menu: add, edit, delete, delete all, import, export,
// print, barcode labels, close.
class m_product : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_product();
};
