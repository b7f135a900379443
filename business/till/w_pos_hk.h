#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class MaskedEdit;
class StaticText;
} // namespace rt

// The member card change: moves the swiped member and the member's history
// to a new card number. Hands back the new number after the change, ""
// otherwise.
class w_pos_hk : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_hk();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    QString is_result;
    // Whether a completed change says so before the dialog closes.
    bool ib_tell_done = true;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_kh = nullptr, *st_zk = nullptr;
    rt::MaskedEdit* em_kh = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;
};
