#pragma once

#include "business/reports/report_base.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class DropDownListBox;
class GroupBox;
class StaticText;
class TabControl;
} // namespace rt

namespace pos {

// The day report of the networked till: what the logged-in cashier handed
// over at the closings of a period, by way of payment, with the top-ups,
// and the cash total in figures and in words.
class w_pos_rpt : public bizcore::ReportBase<rt::ResponseWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_rpt, bizcore::ReportBase<rt::ResponseWindow>)
public:
    w_pos_rpt();

    void open() override;
    void ue_refresh();

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_3 = nullptr;
    rt::DropDownListBox* ddplb_syy = nullptr;
    rt::CommandButton *cb_refresh = nullptr, *cb_print = nullptr, *cb_close = nullptr;
    rt::TabControl* tab_1 = nullptr;
    rt::DataWindow* dw_rpt = nullptr;
};

} // namespace pos
