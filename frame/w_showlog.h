#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// One log entry in full; opened with the entry's text.
class w_showlog : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_showlog();

    void open() override;
    void activate() override;

    rt::DataWindow* dw_bg = nullptr;
    rt::MultiLineEdit* mle_1 = nullptr;
    rt::CommandButton* cb_close = nullptr;
};
