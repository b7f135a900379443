/*
 * Moves and highlights the current row of list grids and builds their background panel. Once
 * useListGridRules is applied, a row change made by seekRow reaches highlightOnly through the
 * grid's rowfocuschanged event.
 */
#include "frame/list_nav.h"

#include "runtime/ui/controls.h"

namespace frame {

int seekRow(rt::DataWindow& dw, int li_flag)
{
    const int count = dw.rowCount();
    if (count < 1)
        return 1;
    int row = dw.getRow();
    switch (li_flag) {
    case 1: row = 1; break;
    // Rows count from 1, and a current row of 0 also goes to 1. With 5 rows, flag 3 on row 5 stays
    // at 5.
    case 2: row = row <= 1 ? 1 : row - 1; break;
    case 3: row = row >= count ? count : row + 1; break;
    case 4: row = count; break;
    default: break;
    }
    if (li_flag >= 1 && li_flag <= 4)
        dw.setRow(row);
    dw.scrollToRow(row);
    return 1;
}

void highlightOnly(rt::DataWindow& dw, int row)
{
    if (row <= 0)
        return;
    // When called from rowfocuschanged the row is already current, so the focus is not set again.
    if (dw.getRow() != row)
        dw.setRow(row);
    // Row 0 stands for all rows.
    dw.selectRow(0, false);
    dw.selectRow(row, true);
}

void useListGridRules(rt::DataWindow& dw)
{
    rt::DataWindow* grid = &dw;
    dw.on(QStringLiteral("rowfocuschanged"), [grid](int currentrow) { highlightOnly(*grid, currentrow); });
    dw.on(QStringLiteral("ue_key"), [](int, int) {});
}

} // namespace frame

rt::ControlRow frame::backgroundRow(int width, int height)
{
    using namespace rt::ctl;
    return {Grid, "dw_bg", "dw_bg", 0, 0, width, height, 0, NoFrame | NoFocus | Transparent | NoScrollBars};
}

rt::DataWindow* frame::backgroundPanel(QWidget* parent, int width, int height)
{
    const rt::ControlRow rows[] = {backgroundRow(width, height)};
    rt::DataWindow* dw = nullptr;
    rt::ControlSet(parent->window(), parent, rows).bind("dw_bg", dw);
    return dw;
}
