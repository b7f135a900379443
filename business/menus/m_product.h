#pragma once

#include "business/menus/item_table_menu.h"

// The product list's toolbar: add, edit, delete, delete all, import,
// export, print, barcode labels (on the menu bar too), exit; the list
// translates all but 全部删除 and 条码打印.
class m_product : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_product();
};
