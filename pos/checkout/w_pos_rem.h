#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class MultiLineEdit;
} // namespace rt

namespace pos {

// The remark of a sale line: opened with the line's remark, it answers the
// edited text on 确定; any other way out answers a cancel, so the caller
// keeps the remark it had.
class w_pos_rem : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_rem();

    void open() override;
    void close() override;

    QString is_result;
    bool ib_ok = false;

    rt::MultiLineEdit* mle_rem = nullptr;
    rt::CommandButton *cb_close = nullptr, *cb_ok = nullptr;
    rt::GroupBox* gb_1 = nullptr;
};

} // namespace pos
