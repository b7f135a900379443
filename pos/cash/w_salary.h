#pragma once

#include "runtime/app/events.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class DropDownListBox;
class StaticText;
} // namespace rt

namespace pos {

// The shop's salary sheet of a month: a line per salesman, base pay and
// deductions typed, the commission of the month's till sales, the net pay;
// saved per month, printed and exported. A saved month opens as saved.
class w_salary : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_salary, rt::MainWindow)
public:
    w_salary();

    void open() override;
    void activate() override;

    // The chosen month: its saved sheet, else a new one.
    void ue_retrieve();
    // The commission of every line worked out again; typed values stay.
    void ue_calc();
    void ue_save();
    void ue_print();
    void ue_export();

    int year() const;
    int month() const;
    bool ib_saved = false;

    rt::StaticText *st_year = nullptr, *st_month = nullptr, *st_state = nullptr;
    rt::DropDownListBox *ddlb_year = nullptr, *ddlb_month = nullptr;
    rt::CommandButton *cb_read = nullptr, *cb_calc = nullptr, *cb_save = nullptr, *cb_print = nullptr,
                      *cb_export = nullptr, *cb_close = nullptr;
    rt::DataWindow* dw_main = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void showState();
    void say(const QString& text);
};

} // namespace pos
