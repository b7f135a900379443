#pragma once

#include "business/till/till_report.h"

namespace rt {
class DropDownListBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The till's sales and payments list: the payment rows of a period with
// their split, narrowed by cashier, salesman and member card; a click on a
// row lists that sale's lines below, a click on a heading sorts.
class w_pos_paylist : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_paylist, bizcore::TillReport)
public:
    w_pos_paylist();

    void open() override;
    void ue_refresh();
    void dw_main_clicked(int row, const QString& dwo);

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_3 = nullptr, *st_6 = nullptr, *st_4 = nullptr,
                   *st_refresh = nullptr;
    rt::SingleLineEdit* sle_hykh = nullptr;
    rt::DropDownListBox *ddlb_xsy = nullptr, *ddlb_ywy = nullptr;
    rt::DataWindow* dw_det = nullptr;
};
