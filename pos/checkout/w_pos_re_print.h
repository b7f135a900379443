#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class GroupBox;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// The receipt re-print of the networked till: the store's (gv_ck) 100
// newest till sales of the shop, found by amount or shown number, and the
// chosen one's receipt printed again.
class w_pos_re_print : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_re_print, rt::ResponseWindow)
public:
    w_pos_re_print();

    void open() override;
    void ue_refresh();
    void pb_find_clicked();
    void cb_print_clicked();
    int fu_print(const QString& billNo);

    // The filter a typed key makes: "" for none; a number matches the
    // amount or the shown number, any other text the shown number, without
    // regard to case and as a quoted literal.
    static QString filterFor(const QString& typed);

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText* st_find = nullptr;
    rt::SingleLineEdit* sle_find = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::CommandButton *cb_print = nullptr, *cb_close = nullptr;
    rt::DataWindow *dw_bill = nullptr, *dw_hy = nullptr, *dw_pay = nullptr, *dw_print = nullptr;

private:
    // The list's first line made current and highlighted.
    void firstCurrent();
};

} // namespace pos
