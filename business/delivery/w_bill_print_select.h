#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
} // namespace rt

// "单据打印项目选择": the lines of one delivery note ("XS" + number) or sales
// order (any other kind + number), all ticked; confirming answers the keys
// of the unticked lines joined by "," ("" when none, and for the close box).
class w_bill_print_select : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_print_select();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    QString is_select;

    rt::DataWindow* dw_print = nullptr;
    rt::CommandButton* cb_ok = nullptr;
};
