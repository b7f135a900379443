#pragma once

#include "runtime/ui/window.h"

struct st_readcard;

namespace rt {
class CommandButton;
class DataWindow;
class DropDownListBox;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// One customer: a new one (parameter "") or a stored one (its IID), with
// the extra fields of the customer column settings in dw_det.
class w_cust_edit : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_cust_edit();

    void open() override;
    int fu_setdw();
    void cb_ok_clicked();
    void cb_cancel_clicked();
    void st_1_clicked();
    // The card's fields into the editor; a stored customer keeps its code.
    void fillFromCard(const st_readcard& card);

    // The code proposed for a new customer: the largest all-digit code plus
    // 1, at least five digits.
    static QString proposedCode();

    long long ii_iid = 0;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_3 = nullptr, *st_4 = nullptr, *st_5 = nullptr, *st_6 = nullptr,
                   *st_7 = nullptr, *st_8 = nullptr, *st_9 = nullptr, *st_10 = nullptr, *st_11 = nullptr,
                   *st_12 = nullptr, *st_13 = nullptr, *st_14 = nullptr, *st_15 = nullptr, *st_16 = nullptr,
                   *st_17 = nullptr;
    rt::SingleLineEdit *sle_code = nullptr, *sle_name = nullptr, *sle_pym = nullptr, *sle_zk = nullptr,
                       *sle_prov = nullptr, *sle_city = nullptr, *sle_town = nullptr, *sle_address = nullptr,
                       *sle_phoneno = nullptr, *sle_tel = nullptr, *sle_man = nullptr, *sle_zipcode = nullptr,
                       *sle_bank = nullptr, *sle_accno = nullptr, *sle_jf = nullptr, *sle_ye = nullptr;
    rt::DropDownListBox* ddlb_level = nullptr;
    rt::DataWindow* dw_det = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;
};
