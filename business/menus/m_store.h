#pragma once

#include "business/menus/item_table_menu.h"

// The toolbar of the two stock windows: refresh, print, price change (item
// m_0), delete, the four row steps, export, exit; none on the menu bar,
// each relaying its event to gv_window. 上条 has no button text of its own
// until the windows caption it. The stock query translates all but 调价,
// 删除 and 导出, the movement query 导出 too.
class m_store : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_store();
};
