#pragma once

#include "business/menus/item_table_menu.h"

#include <QStringList>

// The toolbar of the two stock windows: refresh, print, price change (item
// m_0), delete, the four row steps, export, exit; none on the menu bar,
// each relaying its event to gv_window.
class m_store : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_store();

    // The captions the stock query translates; the movement query adds 导出.
    static QStringList translatedCaptions();
};
