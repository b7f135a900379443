#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class SingleLineEdit;
class StaticText;
class TabControl;
} // namespace rt

// The till's returns dialog: finds a sold line by product or by sales
// number and hands its key and the quantity to take back to the till. A
// voided line is not offered; a quantity above what is left of the line
// (sold less returned, none returned counting 0) is refused. Answers an
// st_parm: value01 the line's key, value02 the quantity as typed.
class w_pos_th : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_th();

    void open() override;
    void close() override;
    void cb_find_clicked();
    void cb_th_clicked();
    void tab_1_selectionchanged(int newIndex);

    QString is_state;
    QString value01, value02; // the line's key and the quantity, once confirmed

    rt::TabControl* tab_1 = nullptr;
    rt::StaticText *st_find = nullptr, *st_msg = nullptr, *st_num = nullptr;
    rt::SingleLineEdit *sle_value = nullptr, *sle_amount = nullptr;
    rt::CommandButton *cb_find = nullptr, *cb_th = nullptr, *cb_close = nullptr;
    rt::DataWindow* dw_th = nullptr;

protected:
    // The show flags' columns on the grid's layout as it came; serials and
    // sizes show the batch, and the colour and size, whatever the flags say.
    void applyShowFlags(bool serials = false, bool sizes = false);
};
