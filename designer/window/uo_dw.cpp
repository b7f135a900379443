#include "designer/window/uo_dw.h"

#include "runtime/dw/buffers.h"

#include <QGuiApplication>

uo_dw::uo_dw(QWidget* parent) : rt::DataWindow(parent)
{
    setDragIcon(QStringLiteral("DragRow.ico"));
    on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        pressed(row);
        return 0;
    });
    on(QStringLiteral("dragdrop"), [this](const QString&, int row, const QString&) {
        dropped(row);
        return 0;
    });
}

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
    if (acceptText() != 1 || row < 1) {
        if (onClicked)
            onClicked(row);
        return;
    }
    if (highlight_row && highlight_rows) {
        const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
        if (m & Qt::ShiftModifier) {
            uf_shift_clicked(row);
        } else if (m & Qt::ControlModifier) {
            il_lastclickedrow = row;
            selectRow(row, !isSelected(row));
        } else {
            il_lastclickedrow = row;
            selectRow(0, false);
            selectRow(row, true);
        }
    } else if (highlight_row) {
        selectRow(0, false);
        selectRow(row, true);
    }
    if (drag_enabled) {
        drag_row.clear();
        if (!highlight_row) {
            drag_row << row;
        } else {
            for (int r = getSelectedRow(0); r > 0; r = getSelectedRow(r))
                drag_row << r;
        }
        drag_row_number = int(drag_row.size());
        drag(DragMode::Begin);
    }
    if (onClicked)
        onClicked(row);
}

void uo_dw::dropped(int row)
{
    rt::DataWindow* source = draggedObject();
    if (source == this && change_rows && drag_row_number > 0 && row >= 1) {
        const int first = drag_row.first();
        const int last = drag_row.at(drag_row_number - 1);
        if (row < first || row > last) {
            const bool up = row < first;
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
