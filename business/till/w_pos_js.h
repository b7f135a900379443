/*
 * Declares the payment dialog, which keeps its working amounts in the controls: the calculations
 * read field texts and write their results back as text. The sale comes in as a message object and
 * the answer goes out as the message parameter, with st_data and is_save holding them in between.
 * The control pointers are null until the constructor has bound them.
 */
#pragma once

#include "business/till/till_records.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

namespace rt {
class CheckBox;
class CommandButton;
class DataWindow;
class DropDownListBox;
class GroupBox;
class MaskedEdit;
class StaticText;
} // namespace rt

// Checkout of the first-edition till: the payment split over seven ways,
// the change, the save of the sale in one unit, the receipt. Answers "1"
// for a stored sale, "0" otherwise.
class w_pos_js : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_js, rt::ResponseWindow)
public:
    w_pos_js();

    void open() override;
    void close() override;

    void ue_save();
    int fu_zl();
    int fu_print(const QString& billNo);
    void em_tax_losefocus();
    void cb_ok_clicked();
    void cb_cancel_clicked();

    // Filled in open(); ue_save() does nothing when it carries no line grid.
    st_pos st_data;
    // Becomes "1" only after the sale was saved, and close() reads it.
    QString is_save = QStringLiteral("0");

    rt::StaticText *st_yfje = nullptr, *st_tax = nullptr, *st_4 = nullptr, *st_2 = nullptr;
    // em_tax is the rate in percent; the tax amount is in st_tax.
    rt::MaskedEdit *em_tax = nullptr, *em_zfb = nullptr;
    rt::StaticText* st_11 = nullptr;
    rt::MaskedEdit* em_wx = nullptr;
    rt::StaticText* st_7 = nullptr;
    rt::MaskedEdit* em_yhk = nullptr;
    rt::StaticText* st_5 = nullptr;
    rt::DataWindow *dw_print = nullptr, *dw_kc = nullptr;
    rt::CheckBox* cbx_print = nullptr;
    rt::CommandButton *cb_cancel = nullptr, *cb_ok = nullptr;
    rt::MaskedEdit* em_qtzf = nullptr;
    rt::DropDownListBox* ddplb_qt = nullptr;
    rt::StaticText* st_10 = nullptr;
    rt::MaskedEdit* em_yhq = nullptr;
    rt::StaticText* st_9 = nullptr;
    rt::MaskedEdit* em_hyk = nullptr;
    rt::StaticText *st_8 = nullptr, *st_zl = nullptr, *st_6 = nullptr;
    rt::MaskedEdit* em_xj = nullptr;
    rt::StaticText *st_3 = nullptr, *st_zje = nullptr, *st_1 = nullptr;
    rt::GroupBox *gb_1 = nullptr, *gb_2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString settingsFile() const;
};
