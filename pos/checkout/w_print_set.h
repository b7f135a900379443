#pragma once

#include "business/till/w_print_set.h"

namespace rt {
class PictureButton;
}

namespace pos {

// The networked till's receipt settings: the first edition's window with
// a second template and its printer, the logo, the stores of the
// dictionary and the designer of template one. OK writes the ten settings
// in one write of "PosSet.txt"; a failed write changes nothing.
class w_print_set : public ::w_print_set {
    Q_OBJECT
public:
    w_print_set();

    void open() override;
    // No list to fill: the two template names are typed.
    int fu_getmodels() override;
    void cb_ok_clicked();
    void ck_t_clicked();
    void st_7_clicked();

    // The settings OK stores, in the order it stores them.
    static const QStringList& settingNames();

    rt::StaticText *st_9 = nullptr, *st_10 = nullptr, *st_11 = nullptr, *st_7 = nullptr, *ck_t = nullptr;
    rt::DropDownListBox* ddplb_printer2 = nullptr;
    rt::SingleLineEdit *sle_model = nullptr, *sle_model2 = nullptr;
    rt::CommandButton* cb_logo = nullptr;
};

} // namespace pos
