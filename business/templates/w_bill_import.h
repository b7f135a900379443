#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

// The layout import: shows the layout text of the templates of one style
// name, copies it to the clipboard, and writes an edited or pasted text
// back into every template of that style.
class w_bill_import : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_import();

    void open() override;

    void cb_copy_clicked();
    void cb_ok_clicked();

    QString is_stylename;

    rt::MultiLineEdit* mle_syntax = nullptr;
    rt::CommandButton* cb_copy = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
};
