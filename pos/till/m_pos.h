#pragma once

#include "business/menus/item_table_menu.h"

namespace pos {

// The networked till's menu bar and toolbar: eight groups whose items
// relay their events to gv_window, in the chain's menu look.
class m_pos : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_pos();

    // The owning till's changes at its open: the system group's traditional
    // captions for interface language "2", serial tracking only where the
    // batch column is called "串号".
    void applyTillChanges(const QString& lang, const QString& batchName);
};

} // namespace pos
