#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// Names a new product category or renames one. The parameter is
// "code,name" (an empty name: a new category); the text result is the name
// saved, "" after Cancel, the given name when closed otherwise.
class w_prodtype_edit : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_prodtype_edit();

    void open() override;
    void close() override;
    void cb_ok_clicked();
    void cb_cancel_clicked();

    QString is_code;
    QString is_name;
    int ii_worktype = 1;
    bool saved() const { return m_saved; }

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::StaticText* st_code = nullptr;
    rt::StaticText* st_2 = nullptr;
    rt::SingleLineEdit* sle_name = nullptr;
    rt::StaticText* st_3 = nullptr;
    rt::SingleLineEdit* sle_spell = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

private:
    bool m_saved = false;
};
