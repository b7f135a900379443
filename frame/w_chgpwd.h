#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

class QGroupBox;
class QLabel;

// The change of one's own password: the row of T_User whose LoginID is
// gs_userid. The old password is checked as the login checks it; only the
// new one's hash is stored.
class w_chgpwd : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_chgpwd();

    void open() override;

    void cb_ok_clicked();

    QLabel* p_login = nullptr;
    QLabel* p_2 = nullptr;
    QLabel* st_1 = nullptr;
    QLabel* st_3 = nullptr;
    QGroupBox* gb_1 = nullptr;
    QLabel* st_user = nullptr;
    rt::SingleLineEdit* sle_oldpwd = nullptr;
    QLabel* st_2 = nullptr;
    rt::SingleLineEdit* sle_pwd = nullptr;
    QLabel* st_6 = nullptr;
    rt::SingleLineEdit* sle_pwd2 = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
};
