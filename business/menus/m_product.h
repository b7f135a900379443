#pragma once

#include "business/menus/menu_table.h"

// The product list's menu: add, edit, delete, delete all, import, export,
// print, barcode labels, close.
class m_product : public bizcore::MenuTable {
    Q_OBJECT
public:
    m_product();
};
