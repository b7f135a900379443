#pragma once

#include "business/till/till_report.h"

namespace rt {
class CommandButton;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The top-up history: the member top-ups of a period, narrowed by the
// beginning of the card number and of the recording user's name.
class w_pos_hycz_list : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_hycz_list, bizcore::TillReport)
public:
    w_pos_hycz_list();

    void ue_refresh();
    void cb_export_clicked();
    // The export's second title line for the pickers as they stand.
    QString exportTitle2() const;
    // That line for a period and the logged-in cashier.
    static QString exportTitle2(const QDateTime& start, const QDateTime& end);

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_4 = nullptr, *st_3 = nullptr;
    rt::SingleLineEdit *sle_kh = nullptr, *sle_jbr = nullptr;
    rt::PictureButton* pb_refresh = nullptr;
    rt::CommandButton *cb_print = nullptr, *cb_export = nullptr, *cb_exit = nullptr;
};
