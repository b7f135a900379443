#pragma once

#include "pos/service/shop_data_service.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DropDownListBox;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// The cashier's shift handover ("收银交班"): what the drawer should hold
// since the last handover, the cash handed in and where it goes. The
// confirmation closes the shift over the figures shown, or shows the
// figures of the moment when a sale or movement arrived meanwhile.
class w_pos_accend : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_accend();

    void open() override;
    // st_balance: the drawer total less the cash handed in, as shown.
    int fu_js();
    void cb_ok_clicked();
    // The movement list of a figure's kind (1 deposits, 2 withdrawals) over
    // the period the figure counted.
    void openMovements(int flag);

    rt::StaticText *st_1 = nullptr, *st_user = nullptr, *st_5 = nullptr, *st_predate = nullptr, *st_6 = nullptr,
                   *st_premoney = nullptr, *st_7 = nullptr, *st_inmoney = nullptr, *st_9 = nullptr,
                   *st_outmoney = nullptr, *st_11 = nullptr, *st_cash = nullptr, *st_8 = nullptr, *st_hycz = nullptr,
                   *st_2 = nullptr, *st_total = nullptr, *st_crk = nullptr, *st_13 = nullptr, *st_balance = nullptr,
                   *st_4 = nullptr, *st_12 = nullptr, *st_3 = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::MaskedEdit* em_money = nullptr;
    rt::SingleLineEdit *sle_pwd = nullptr, *sle_rem = nullptr;
    rt::DropDownListBox* ddplb_zh = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void show(const ShiftFigures& f);
    ShiftFigures m_shown;
};

} // namespace pos
