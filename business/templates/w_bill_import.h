#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

// The layout import: shows the layout text of the templates of one style
// name, copies it to the clipboard, and writes an edited or pasted text
// back into every template of that style. A template without a style name
// (every delivery-note template) is opened by its key instead, as the
// object parameter ByKey, and the text goes back into that row alone.
class w_bill_import : public rt::ResponseWindow {
    Q_OBJECT
public:
    struct ByKey {
        int iid = 0;
    };

    w_bill_import();

    void open() override;

    void cb_copy_clicked();
    void cb_ok_clicked();

    QString is_stylename;
    int ii_iid = 0; // the template opened by its key; 0 when by style name

    rt::MultiLineEdit* mle_syntax = nullptr;
    rt::CommandButton* cb_copy = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
};
