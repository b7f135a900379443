#pragma once

#include "runtime/ui/window.h"

class QGroupBox;

namespace rt {
class CommandButton;
class DataWindow;
class DropDownListBox;
class StaticText;
} // namespace rt

// The sign-back state dialog "签回状态": the states of the dictionary list
// "签回状态" after an empty entry. Answers the chosen state, or "" for the
// empty entry, Cancel and the close box.
class w_billstatus : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_billstatus();

    void open() override;
    void close() override;

    QString is_type;

    rt::CommandButton *cb_cancel = nullptr, *cb_ok = nullptr;
    rt::DropDownListBox* ddlb_type = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::DataWindow* dw_dict = nullptr;
    QGroupBox* gb_1 = nullptr;
};
