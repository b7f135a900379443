#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class MaskedEdit;
class StaticText;
} // namespace rt

// The till's quantity dialog: shows the line's quantity and hands the edited
// one back ("" when closed without it). Quantities keep their decimals.
class w_pos_sl : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_sl();

    void open() override;
    void close() override;

    QString is_result;
    bool ib_ok = false;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText* st_zk = nullptr;
    rt::MaskedEdit* em_sl = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;
};
