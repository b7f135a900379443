#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// The template picker: the templates of one kind with the kind's default
// preselected; hands back the chosen template's IID (0 for none) and can
// make a template the default. Ctrl + double-click opens the layout import
// for the row's style name.
class w_bill_style : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_style();

    void open() override;
    void close() override;

    void cb_ok_clicked();
    void cb_cancel_clicked();
    void cb_default_clicked();
    void dw_style_doubleclicked(int row);

    QString is_billtype;
    int ii_styleid = 0;

    rt::StaticText* st_msg = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_default = nullptr;
    rt::DataWindow* dw_bg = nullptr;
    rt::DataWindow* dw_style = nullptr;
    rt::DataWindow* dw_1 = nullptr;
};
