#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
} // namespace rt

// The delivery reminder: notes to be delivered today and not yet sent;
// closes itself unseen when there are none.
class w_fhtx : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_fhtx();
    void open() override;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

public:
    rt::CommandButton* cb_1 = nullptr;
    rt::CommandButton* cb_close = nullptr;
    rt::DataWindow* dw_tx = nullptr;
};
