#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

// The template name dialog: asks for a template's name, refuses an empty
// one and one that another template bears (of any kind), and hands the
// accepted name back ("" when closed without one). Writes nothing.
class w_bill_name : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_name();

    void open() override;
    void close() override;

    void sle_billname_ue_key(int key, int keyflags);
    void cb_ok_ue_key(int key, int keyflags);
    void cb_ok_clicked();

    QString is_oldname;
    QString is_billname;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText* st_name = nullptr;
    rt::SingleLineEdit* sle_billname = nullptr;
    rt::CommandButton* cb_ok = nullptr;
};
