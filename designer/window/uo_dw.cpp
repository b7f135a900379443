/*
 * Handles row selection and row dragging for a grid. The constructor routes the grid's events to
 * private methods, which share an anchor row (il_lastclickedrow), a flag for a change put off
 * until the button is released, and a flag telling key moves from mouse moves. A press selects
 * rows, collects them in drag_row and begins the drag; a drop on the same grid moves them. The
 * window's callbacks run after this handling.
 */
#include "designer/window/uo_dw.h"

#include "runtime/dw/buffers.h"
#include "runtime/ui/keys.h"

#include <QMouseEvent>

namespace {
// The live keyboard, by the codes the grid's handling asks for.
bool shiftDown() { return rt::keyDown(16); }
bool ctrlDown() { return rt::keyDown(17); }
} // namespace

uo_dw::uo_dw(QWidget* parent) : rt::DataWindow(parent)
{
    rt::trackKeys();
    setDragIcon(QStringLiteral("DragRow.ico"));
    on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        pressed(row);
        return 0;
    });
    on(QStringLiteral("dragdrop"), [this](const QString&, int row, const QString&) {
        dropped(row);
        return 0;
    });
    on(QStringLiteral("ue_key"), [this](int, int) {
        keyDown();
        return 0;
    });
    on(QStringLiteral("rowfocuschanged"), [this](int row) {
        rowFocusChanged(row);
        return 0;
    });
    on(QStringLiteral("retrieveend"), [this](int rows) {
        retrieveEnd(rows);
        return 0;
    });
}

// Replaces the selection with the rows from the anchor to wrow, both included, in either
// direction: anchor 5 and wrow 3 select 5, 4, 3. With no anchor (0) the selection is only cleared.
// Redraw is off meanwhile to avoid flicker.
void uo_dw::uf_shift_clicked(int wrow)
{
    setRedraw(false);
    selectRow(0, false);
    if (il_lastclickedrow > 0) {
        const int step = wrow < il_lastclickedrow ? -1 : 1;
        for (int r = il_lastclickedrow;; r += step) {
            selectRow(r, true);
            if (r == wrow)
                break;
        }
    }
    setRedraw(true);
}

void uo_dw::pressed(int row)
{
    // If the pending edit is not accepted, or the press hit no row, selection and drag stay
    // untouched and only the window's callback runs.
    if (acceptText() != 1 || row < 1) {
        if (onClicked)
            onClicked(row);
        return;
    }
    if (multi()) {
        ib_action_key = false;
        if (shiftDown()) {
            uf_shift_clicked(row);
        } else if (isSelected(row)) {
            // Nothing is deselected yet, because this press may start a drag of all the selected
            // rows; buttonUp() completes it.
            il_lastclickedrow = row;
            ib_action_on_buttonup = true;
        } else if (ctrlDown()) {
            il_lastclickedrow = row;
            selectRow(row, true);
        } else {
            il_lastclickedrow = row;
            setRow(row);
            selectRow(0, false);
            selectRow(row, true);
        }
    }
    if (drag_enabled) {
        drag_row.clear();
        if (!highlight_row) {
            drag_row << row;
        } else {
            // Walks the selected rows from the top, so drag_row is in ascending order, which
            // dropped() relies on.
            for (int r = getSelectedRow(0); r > 0; r = getSelectedRow(r))
                drag_row << r;
        }
        drag_row_number = int(drag_row.size());
        drag(DragMode::Begin);
    }
    if (onClicked)
        onClicked(row);
}

void uo_dw::keyDown()
{
    // The grid's own arrow keys then move the current row one step; its
    // row-focus change extends the selection while Shift is held.
    if (multi())
        ib_action_key = true;
}

// Brings the selection in line with the new current row. With highlight_row alone exactly that row
// is selected; with highlight_rows the result depends on Shift, Ctrl and whether a key caused the
// move.
void uo_dw::rowFocusChanged(int row)
{
    int r = row;
    if (r < 1 && rowCount() > 0)
        r = getRow();
    if (!highlight_row)
        return;
    if (!highlight_rows) {
        if (r > 0) {
            selectRow(0, false);
            selectRow(r, true);
        }
        return;
    }
    if (r < 1)
        return;
    const bool shift = shiftDown(), ctrl = ctrlDown();
    // The flag stays set over repeated key moves until the next press on a row clears it. Shift
    // alone extends from the anchor and leaves the anchor where it is; the other two cases move it
    // to the new row.
    if (ib_action_key) {
        if (shift && !ctrl) {
            uf_shift_clicked(r);
        } else if (ctrl && !shift) {
            selectRow(r, !isSelected(r));
            il_lastclickedrow = r;
        } else {
            selectRow(0, false);
            selectRow(r, true);
            il_lastclickedrow = r;
        }
        return;
    }
    if (!shift && !ctrl)
        selectRow(0, false);
    selectRow(r, true);
}

void uo_dw::retrieveEnd(int rows)
{
    if (!highlight_row || rows < 1)
        return;
    // A selection that survived the retrieve wins over the current row, and the row found becomes
    // the anchor.
    int r = getSelectedRow(0);
    if (r < 1)
        r = getRow();
    selectRow(r, true);
    il_lastclickedrow = r;
}

void uo_dw::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes its own release handling before the selection changes.
    rt::DataWindow::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        buttonUp();
}

void uo_dw::buttonUp()
{
    if (!multi() || !ib_action_on_buttonup)
        return;
    ib_action_on_buttonup = false;
    // Finishes a press on a selected row: with Ctrl that row leaves the selection, otherwise it
    // alone stays selected. The anchor is then reset to 0.
    if (ctrlDown()) {
        selectRow(il_lastclickedrow, false);
    } else {
        selectRow(0, false);
        selectRow(il_lastclickedrow, true);
    }
    il_lastclickedrow = 0;
}

void uo_dw::dropped(int row)
{
    rt::DataWindow* source = draggedObject();
    // Rows move only when the drag began in this grid; the count check also keeps first() off an
    // empty list.
    if (source == this && change_rows && drag_row_number > 0 && row >= 1) {
        const int first = drag_row.first();
        const int last = drag_row.at(drag_row_number - 1);
        // A drop between the first and last dragged row moves nothing, even on an unselected row:
        // with 2 and 5 dragged, a drop on 3 is ignored.
        if (row < first || row > last) {
            const bool up = row < first;
            // Going up, the target advances after each move to keep the rows in order. Going down
            // it stays put, and the rows still waiting are renumbered, since each removal above
            // shifts them. Rows 2 and 3 dropped on 5 use target 6: row 2 moves, 3 becomes 2, and
            // row 2 moves again.
            int at = up ? row : row + 1;
            for (int k = 0; k < drag_row_number; ++k) {
                const int r = drag_row[k];
                dataStore().rowsMove(r, r, rt::Buffer::Primary, dataStore(), at, rt::Buffer::Primary);
                if (up) {
                    ++at;
                } else {
                    for (int j = k + 1; j < drag_row_number; ++j)
                        --drag_row[j];
                }
            }
            drag_row_number = 0;
        }
    }
    if (onDrop)
        onDrop(source, row);
}
