#pragma once

#include "common/paged_picker.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// The address book: every customer with a telephone, ticked one by one or
// all at once. The text result is the ticked numbers joined by "," in row
// order ("" when cancelled or nothing ticked); the object slot holds a
// brix::PickerResult whose cancelled flag tells the two apart.
class w_txl : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_txl();

    void open() override;
    void close() override;

    void cbx_all_clicked();
    void cb_ok_clicked();
    void cb_cancel_clicked();

    rt::DataWindow* dw_txl = nullptr;
    rt::CheckBox* cbx_all = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

    QString is_tel;

private:
    bool m_chosen = false;
};
