#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class DatePicker;
class DropDownListBox;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// A payment to one supplier (parameter: its key): the supplier's name and
// what is owed to it, the proposed number, the way, amount, handler and
// remark. A save stores the payment, rebuilds the supplier's totals and
// logs it in one unit of work, then closes; a refusal or failure keeps the
// dialog with everything entered.
class w_bill_in_pay : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_in_pay, rt::ResponseWindow)
public:
    w_bill_in_pay();

    void open() override;

    void ue_save();
    void ue_close();
    // The number a payment saved now would take, into sle_billno. 1.
    int fu_getno();

    QString is_suppid;
    QString is_suppname;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_2 = nullptr, *st_supp = nullptr, *st_qk = nullptr, *st_qkze = nullptr, *senddate_t = nullptr,
                   *billno_t = nullptr, *paytype_t = nullptr, *st_1 = nullptr, *salesmanname_t = nullptr,
                   *rem_t = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::SingleLineEdit *sle_billno = nullptr, *sle_rem = nullptr;
    rt::DropDownListBox *ddlb_paytype = nullptr, *ddlb_ywy = nullptr;
    rt::MaskedEdit* em_paymoney = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;
    rt::DataWindow *dw_dict = nullptr, *dw_ywy = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void say(const QString& text);
};
