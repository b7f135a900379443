#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class DatePicker;
class DropDownListBox;
class MultiLineEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// "接件登记": books one device in as a new repair order (RepairStore). An
// advance above 0 is answered by the receipt window first; head, line, a
// customer the shop lacks and that payment are then written together.
class w_bill_wx_reg : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wx_reg, rt::ResponseWindow)
public:
    w_bill_wx_reg();

    void open() override;
    void activate() override;

    void ue_save();
    void ue_close();
    int fu_getno();
    int fu_print(const QString&) { return 1; }
    int fu_loadbill(const QString&) { return 0; }

    // The customer search and the five item pickers (label clicks).
    void custname_t_clicked();
    void pick(const QString& dictName, QWidget* field);

    rt::StaticText *custname_t = nullptr, *linkman_t = nullptr, *tel_t = nullptr, *ck_t = nullptr,
                   *address_t = nullptr, *rem1_t = nullptr, *orderno_t = nullptr, *rem8_t = nullptr, *st_1 = nullptr,
                   *rem5_t = nullptr, *senddate_t = nullptr, *rem12_t = nullptr, *rem7_t = nullptr, *rem9_t = nullptr,
                   *rem6_t = nullptr, *rem3_t = nullptr, *rem2_t = nullptr, *st_2 = nullptr, *paytype_t = nullptr,
                   *rem_t = nullptr;
    rt::SingleLineEdit *sle_custname = nullptr, *sle_linkman = nullptr, *sle_tel = nullptr, *sle_address = nullptr,
                       *sle_rem1 = nullptr, *sle_orderno = nullptr, *sle_rem8 = nullptr, *sle_config = nullptr,
                       *sle_rem5 = nullptr, *sle_rem12 = nullptr, *sle_rem7 = nullptr, *sle_rem9 = nullptr,
                       *sle_rem6 = nullptr, *sle_rem2 = nullptr, *sle_yfmoney = nullptr, *sle_cust = nullptr,
                       *sle_billno = nullptr, *sle_showno = nullptr;
    rt::MultiLineEdit *mle_rem3 = nullptr, *mle_rem = nullptr;
    rt::DropDownListBox *ddlb_ck = nullptr, *ddlb_paytype = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::DataWindow *dw_cust = nullptr, *dw_bill_m = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;

private:
    void say(const QString& text);
};

} // namespace pos
