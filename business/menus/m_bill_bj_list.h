#pragma once

#include "business/menus/item_table_menu.h"

// The quotation list's toolbar: ten buttons; print and view store the
// print flag 0, so a quotation printed from here is never converted. The
// list keeps the captions as created.
class m_bill_bj_list : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_bill_bj_list();
};
