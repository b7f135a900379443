#pragma once

#include "runtime/ui/datawindow.h"

#include <functional>

// A grid whose rows are dragged out of it and, when change_rows is on,
// moved by dropping them back onto it. highlight_row keeps the current row
// selected; with highlight_rows too, Shift and Ctrl select several rows by
// mouse and keyboard. Its own handling of a press and of a drop runs before
// its window's (onClicked, onDrop).
class uo_dw : public rt::DataWindow {
    Q_OBJECT
public:
    explicit uo_dw(QWidget* parent = nullptr);

    bool highlight_row = false;
    bool highlight_rows = false;
    bool drag_enabled = false;
    bool change_rows = false;

    QList<int> drag_row;
    int drag_row_number = 0;
    int il_lastclickedrow = 0;
    // A press on a selected row changes the selection at the release, so
    // that a drag it starts carries every selected row.
    bool ib_action_on_buttonup = false;
    // The row moved by a key: the row-focus change selects as the keys say.
    bool ib_action_key = false;

    // Rows from the anchor to wrow selected, the others not.
    void uf_shift_clicked(int wrow);

    std::function<void(int row)> onClicked;
    // A drop on this grid: the dragged control and the row under the drop.
    std::function<void(rt::DataWindow* source, int row)> onDrop;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool multi() const { return highlight_row && highlight_rows; }
    void pressed(int row);
    void dropped(int row);
    void keyDown();
    void rowFocusChanged(int row);
    void retrieveEnd(int rows);
    void buttonUp();
};
