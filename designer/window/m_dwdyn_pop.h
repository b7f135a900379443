#pragma once

#include "designer/model/geometry.h"
#include "runtime/ui/menu.h"

class QMenu;

// The design surface's right-click menu: one item m_pop whose drop-down is
// shown at the pointer; its items trigger their events on the menu's parent
// window, the designer window.
class m_dwdyn_pop : public rt::Menu {
    Q_OBJECT
public:
    m_dwdyn_pop();

    // The item states of one right press.
    void apply(const designer::PopupState& state);
    // Shows m_pop's drop-down at the global point; returns once it closed.
    void popup(QWidget* over, QPoint global);
    // The drop-down as a menu of its own (built afresh).
    QMenu* buildPopup(QWidget* parent);

protected:
    void clicked(const rt::MenuItem& item) override;
};
