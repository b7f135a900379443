#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// Where a serial has been: every line of the shop whose serial ends with
// the typed text, stock-in, stocktaking, transfer, sale and repair, in that
// order. Purchase prices only for a user with right "100103".
class w_chzz : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_chzz, rt::ResponseWindow)
public:
    w_chzz();

    void open() override;
    void ue_refresh();

    rt::StaticText* st_1 = nullptr;
    rt::SingleLineEdit* sle_value = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;
    rt::DataWindow* dw_find = nullptr;
};

} // namespace pos
