#pragma once

#include "frame/record_editor.h"

// The user editor: the account's record, its roles and its rights on three
// tabs. Opened with the user's IID, or "" for a new user. No password is
// read or shown here: a new user starts with the initial password.
class w_user_edit : public frame::RecordEditor {
    Q_OBJECT
public:
    w_user_edit();

    QString is_iid;
    QString is_loginid;

    rt::DataWindow* dw_role = nullptr;
    rt::DataWindow* dw_right = nullptr;
    rt::DataWindow* dw_user_role = nullptr;
    rt::DataWindow* dw_user_right = nullptr;
    rt::DataWindow* dw_role_right = nullptr;

    // The role tick of row changes from its stored value.
    void roleTickChanging(int row);

protected:
    void openingReads(rt::ReadAhead& ahead) override;
    void load() override;
    void save() override;

private:
    bool checkNewUser(const QString& loginId);
};

namespace frame {
// The initial password of new accounts: the [Server] setting "InitPwd" of
// "System.ini" (protected or clear), by default the installation's.
QString initialPassword();
} // namespace frame
