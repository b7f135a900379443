#pragma once

#include "business/till/member_account.h"

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The member top-up dialog: loads an amount and an optional bonus onto the
// swiped member's balance. Hands back the card number after a committed
// top-up, "" otherwise.
class w_pos_hycz : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_hycz();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    QString is_result;
    bool ib_done = false;
    // The top-up whose commit answer was lost: 确定 again asks by its key.
    bizcore::MemberAccount::Again m_again;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_kh = nullptr, *st_5 = nullptr, *st_name = nullptr, *st_2 = nullptr,
                   *st_money = nullptr, *st_zk = nullptr, *st_3 = nullptr, *st_4 = nullptr;
    rt::MaskedEdit *em_cz = nullptr, *em_zs = nullptr;
    rt::SingleLineEdit* sle_rem = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;
};
