#pragma once

#include "business/till/till_report.h"

namespace rt {
class DropDownListBox;
class StaticText;
} // namespace rt

// The till takings report: per cashier and booking day, what was taken in
// each way, with a grand-total line; a credit sale's "欠款" has its own
// column and is no takings.
class w_pos_rpt : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_rpt, bizcore::TillReport)
public:
    w_pos_rpt();

    void open() override;
    void ue_refresh();

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_4 = nullptr, *st_refresh = nullptr, *st_export = nullptr,
                   *st_print = nullptr, *st_exit = nullptr;
    rt::DropDownListBox* ddlb_ywy = nullptr;
};
