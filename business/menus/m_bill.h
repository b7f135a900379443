#pragma once

#include "runtime/ui/menu.h"

// The delivery-note editor's menu: each item relays its event to the active
// module window (gv_window). The look of the document menus comes later; the
// items and their events are these.
class m_bill : public rt::Menu {
    Q_OBJECT
public:
    m_bill();
};
