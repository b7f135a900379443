#pragma once

#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

// The login dialog: the only way into the client. It returns only after a
// confirmed login (gs_userid, gs_username, gv_year, gv_month set); closed
// any other way it ends the program.
class w_login : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_login();

    // Names the login's faces to the font preload, to be resolved before
    // the login is built.
    static void nameFacesAhead();
    // The installation's initial password: the [Server] setting "InitPwd"
    // of "System.ini" (protected or clear), by default the installer's.
    static QString initialPassword();

    void open() override;
    void close() override;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

public:
    // Control events.
    void ddlb_user_ue_key(int key, int keyflags);
    void cb_ok_ue_key(int key, int keyflags);
    void cb_ok_clicked();
    void cb_cancel_clicked();

    QWidget* dw_top = nullptr;
    QLabel* p_logo = nullptr;
    QLabel* st_title = nullptr;
    QLabel* st_3 = nullptr;
    QGroupBox* gb_1 = nullptr;
    QLabel* st_user = nullptr;
    QComboBox* ddlb_user = nullptr;
    QLabel* st_2 = nullptr;
    rt::SingleLineEdit* sle_pwd = nullptr;
    QCheckBox* cbx_reg = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    QLabel* st_msg = nullptr;
    // The user list (never visible).
    rt::DataStore dw_user;

    int ii_ok = 0;

    // Whether the hint is final: the initial account's stored hash is checked
    // against the initial password after the window first painted.
    bool hintDecided() const { return !m_hintPending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readUsers(const QString& rememberedId);
    // Puts the hash in place of a password that older data kept in clear.
    void upgradePassword(int row, const QString& password);
    // Adds the initial password to the hint while the initial account still has it.
    void decideHint();
    void showHint(const QString& text);

    QString m_hintAccount; // "初始账号" and the account
    QString m_hintStored;  // its stored password
    bool m_hintPending = false;
    bool m_hintQueued = false;
};
