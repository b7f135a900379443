#pragma once

#include "business/till/till_records.h"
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

class QLabel;

namespace pos {

// Checkout of the networked till: the sale's total, a rounding-off, the
// payable split over cash and six other ways, the change; F5 stores the
// sale through the shop data service, Esc leaves. Answers "1" for a stored
// sale, "0" otherwise.
class w_pos_pay : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_pay, rt::ResponseWindow)
public:
    w_pos_pay();

    void open() override;
    void close() override;

    virtual void ue_save();
    virtual int fu_zl();
    // The receipt of the stored sale; 1 when it printed.
    virtual int fu_print(const QString& billNo);
    void cb_ok_clicked();
    void cb_cancel_clicked();

    st_pos st_data;
    QString is_save = QStringLiteral("0");

    rt::MaskedEdit* em_zfb = nullptr;
    rt::StaticText* st_11 = nullptr;
    rt::MaskedEdit* em_wx = nullptr;
    rt::StaticText* st_7 = nullptr;
    rt::MaskedEdit* em_yhk = nullptr;
    rt::StaticText* st_5 = nullptr;
    rt::DataWindow *dw_hy = nullptr, *dw_pay = nullptr, *dw_print = nullptr, *dw_kc = nullptr;
    rt::CheckBox* cbx_print = nullptr;
    rt::CommandButton *cb_cancel = nullptr, *cb_ok = nullptr;
    rt::MaskedEdit* em_qtzf = nullptr;
    rt::DropDownListBox* ddplb_qt = nullptr;
    rt::StaticText* st_10 = nullptr;
    rt::MaskedEdit* em_yhq = nullptr;
    rt::StaticText* st_9 = nullptr;
    rt::MaskedEdit* em_hyk = nullptr;
    rt::StaticText *st_8 = nullptr, *st_zl = nullptr, *st_6 = nullptr, *st_yfje = nullptr, *st_4 = nullptr;
    rt::MaskedEdit* em_xj = nullptr;
    rt::StaticText* st_3 = nullptr;
    rt::MaskedEdit* em_ml = nullptr;
    rt::StaticText *st_2 = nullptr, *st_zje = nullptr, *st_1 = nullptr;
    rt::GroupBox *gb_1 = nullptr, *gb_2 = nullptr;

    // The key this dialog's saves go under: a save whose answer was lost is
    // found again by it instead of stored twice.
    QString saveKey() const { return is_savekey; }
    // The notice standing while a lost answer is found out; "" when none.
    QString serverNotice() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void propose(rt::MaskedEdit* field, bool evenZero);
    void em_ml_losefocus();
    void postChange();

    QString is_savekey;
    QLabel* m_notice = nullptr;
};

// A checkout of the payment window's face whose own routines do nothing:
// amounts can be typed and Enter walks the fields as there, but nothing is
// read, computed, saved, printed or kept; 关闭 sets is_save "0" and closes.
class w_pos_js : public w_pos_pay {
    Q_OBJECT
public:
    w_pos_js();

    void open() override {}
    void close() override {}

    void ue_save() override {}
    int fu_zl() override { return 1; }
    QString fu_getno() { return {}; }
    int fu_print(const QString&) override { return 1; }
    int fu_syntax() { return 1; }
};

} // namespace pos
