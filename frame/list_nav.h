#pragma once

#include "runtime/app/events.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// What the list windows and document editors of the system share: the close
// event, the four navigation events that hand over to the window's own
// fu_seek, and the rules of a list grid (one highlighted row, the current
// one; key presses that do nothing).

namespace frame {

// ue_close closes the window that declares it; its close event then runs.
template <class Base> class CloseEvent : public Base {
    RT_USER_EVENTS(CloseEvent, Base)
public:
    using Base::Base;
    void ue_close() { rt::close(this); }
};

template <class Base> const rt::EventTable<CloseEvent<Base>>& CloseEvent<Base>::userEvents()
{
    static const rt::EventTable<CloseEvent<Base>> table{{"ue_close", &CloseEvent::ue_close}};
    return table;
}

// ue_first, ue_prev, ue_next and ue_end call fu_seek with 1, 2, 3 and 4 and
// ignore its result; what fu_seek does belongs to each window.
template <class Base> class ListNav : public CloseEvent<Base> {
    RT_USER_EVENTS(ListNav, CloseEvent<Base>)
public:
    using CloseEvent<Base>::CloseEvent;
    virtual int fu_seek(int li_flag) = 0;
    void ue_first() { fu_seek(1); }
    void ue_prev() { fu_seek(2); }
    void ue_next() { fu_seek(3); }
    void ue_end() { fu_seek(4); }
};

template <class Base> const rt::EventTable<ListNav<Base>>& ListNav<Base>::userEvents()
{
    static const rt::EventTable<ListNav<Base>> table{{"ue_first", &ListNav::ue_first},
                                                     {"ue_prev", &ListNav::ue_prev},
                                                     {"ue_next", &ListNav::ue_next},
                                                     {"ue_end", &ListNav::ue_end}};
    return table;
}

// Moves the grid's current row: 1 first, 2 previous, 3 next, 4 last; at
// either end the row stays, and any other flag leaves it. The grid then
// scrolls to the row. Nothing happens without rows. Returns 1.
int seekRow(rt::DataWindow& dw, int li_flag);

// Makes row the current row and the only highlighted one; 0 does nothing.
void highlightOnly(rt::DataWindow& dw, int row);

// The row-focus-changed and key-press events of a list grid.
void useListGridRules(rt::DataWindow& dw);

// The passive background panel of layout dw_bg at the top left corner of a
// window, behind its other controls (so first in its table); sizes in
// layout units.
rt::ControlRow backgroundRow(int width, int height);
rt::DataWindow* backgroundPanel(QWidget* parent, int width, int height);

} // namespace frame
