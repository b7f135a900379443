#pragma once

#include "business/menus/item_table_menu.h"

#include <QStringList>

// The supplier list's toolbar: add, edit, delete, import, print, exit, none
// on the menu bar, each relaying its event to gv_window; the list
// translates every caption.
class m_supp : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_supp();
    // The captions the list translates, in item order.
    static QStringList captions();
};

// The salesman list's toolbar: m_supp without import.
class m_tool : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_tool();
    static QStringList captions();
};
