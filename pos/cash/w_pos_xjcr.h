#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// Cash put into the drawer ("1", a deposit) or taken out of it ("2", a
// withdrawal) during a shift, confirmed by the cashier's own password.
class w_pos_xjcr : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_xjcr();

    void open() override;
    void cb_ok_clicked();

    QString is_flag;

    rt::StaticText *st_1 = nullptr, *st_user = nullptr, *st_2 = nullptr, *st_total = nullptr, *st_crk = nullptr,
                   *st_4 = nullptr, *st_3 = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::MaskedEdit* em_money = nullptr;
    rt::SingleLineEdit *sle_pwd = nullptr, *sle_rem = nullptr;
    rt::CommandButton *cb_find = nullptr, *cb_ok = nullptr, *cb_close = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;
};

} // namespace pos
