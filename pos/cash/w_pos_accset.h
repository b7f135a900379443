#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DropDownListBox;
class GroupBox;
class StaticText;
} // namespace rt

namespace pos {

// The money account that receives each way of payment: till settings "Xj",
// "Sk", "Wx" and "Zfb", written to "PosSet.txt" in one write.
class w_pos_accset : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_accset();

    void open() override;
    void cb_ok_clicked();

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_3 = nullptr, *st_4 = nullptr;
    rt::DropDownListBox *ddplb_xj = nullptr, *ddplb_sk = nullptr, *ddplb_wx = nullptr, *ddplb_zfb = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;
};

} // namespace pos
