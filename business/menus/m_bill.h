#pragma once

#include "business/menus/item_table_menu.h"

// The delivery-note editor's toolbar: 19 items, 17 buttons by definition;
// the editor hides 修改 and 签回 and translates all but 复制 and 导入.
class m_bill : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill();
};
