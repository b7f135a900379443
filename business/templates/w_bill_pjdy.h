#pragma once

#include "frame/list_nav.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QFrame>

class m_bill_pjdy;

// Cheque printing: a cheque form laid out from the chosen cheque template,
// filled in with the date and amount written out in capital words, printed
// onto a pre-printed cheque and recorded in T_Bill_Pj; the cheques issued in
// a period and the month's purchases and supplier payments beside it.
class w_bill_pjdy : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_pjdy, frame::ListNav<rt::MainWindow>)
public:
    w_bill_pjdy();

    void open() override;
    void activate() override;

    // Form (w_bill_pjdy_form.cpp)
    int fu_setdw();
    void dw_zp_itemchanged(int row, const QString& column, const QString& data);
    int dw_zp_keyenter();
    void dw_zp_doubleclicked(const QString& column);

    // Printing and design (w_bill_pjdy_print.cpp)
    void ue_print();
    void ue_sj();
    // A new purchase in its editor; the lists are read again after.
    void ue_new();
    // The checks of the filled-in form: "" when it may be printed, else the
    // message that stops it.
    QString fu_check() const;

    // Lists
    void ue_refresh();
    int fu_seek(int li_flag) override;
    void fu_showtab(int tab);
    void dw_fkjl_doubleclicked(int row);

    m_bill_pjdy* menu = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::DatePicker* dp_start = nullptr;
    rt::StaticText* st_2 = nullptr;
    rt::DatePicker* dp_end = nullptr;
    rt::StaticText* st_gys = nullptr;
    rt::SingleLineEdit* sle_supp = nullptr;
    rt::PictureButton* pb_find = nullptr;
    QFrame* ln_1 = nullptr;
    rt::DataWindow* dw_pj = nullptr;
    rt::TabControl* tab_1 = nullptr;
    rt::DataWindow* dw_back = nullptr;
    rt::DataWindow* dw_zp = nullptr;
    rt::DataWindow* dw_list = nullptr;
    rt::DataWindow* dw_fkjl = nullptr;
    rt::DataWindow* dw_supp = nullptr;
    rt::DataWindow* dw_print = nullptr;

    // The template the form was laid out from (its IID; 0 before any).
    int ii_styleid = 0;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    // The cheques' list: the period and the payee typed.
    QList<rt::Value> listArguments() const;
    // The payments' list: this month to today.
    static QList<rt::Value> paymentArguments();
    // The first template's read, sent with the opening's first trip; the
    // first form takes it.
    rt::Transaction::Query m_pickedTemplate;
};
