#pragma once

#include "business/menus/item_table_menu.h"

// The document editor's eight commands as a toolbar of its own, for a
// window that names it: new, delete, save, the four steps (their menu texts
// 首条…末条, their buttons 首张…末张), exit. The sales-order editor declares
// every event it relays; it carries m_bill_dd all the same.
class m_bill_dd_edit : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_dd_edit();
};

// Its twin for the quotation editor: the same buttons and events; the save
// and first items are m_0 and m_2, the steps read 上一条 and 下一条 on the
// menu and are named after their buttons.
class m_bill_bj_edit : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_bj_edit();
};
