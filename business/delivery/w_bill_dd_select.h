#pragma once

#include "runtime/ui/window.h"

#include <QStringList>

namespace rt {
class CheckBox;
class CommandButton;
class DataWindow;
} // namespace rt

// What the order picker hands back beside its text "no,no…": whether OK
// closed it, and the ticked order numbers unjoined.
struct DdPickResult {
    bool cancelled = true;
    QStringList billNos;
};

// The sales orders to make a delivery note from: those not yet turned into
// a note, or all with "显示已开单记录"; OK hands back the ticked ones in the
// list's order.
class w_bill_dd_select : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_dd_select();

    void open() override;
    void close() override;
    int fu_retrieve();
    void cb_ok_clicked();

    rt::DataWindow* dw_1 = nullptr;
    rt::CheckBox* cbx_all = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

private:
    DdPickResult m_result;
};
