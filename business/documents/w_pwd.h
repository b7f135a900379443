#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The password prompt "请输入密码": one masked entry and "确定(&O)". It
// checks nothing; it answers the typed text when confirmed (the button or
// Enter in the entry), else "" and cancelled (bizcore::PasswordAnswer).
class w_pwd : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pwd();

    void open() override;
    void close() override;
    void confirm();

    rt::CommandButton* cb_ok = nullptr;
    rt::StaticText* st_pwd = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::SingleLineEdit* sle_pwd = nullptr;

private:
    bool m_confirmed = false;
};
