#pragma once

#include "business/accounts/account_list.h"

// The supplier current account: purchases and supplier payments of a
// period with the balance after each row (discounts lower it) and the
// totals. From the current row: the purchase in its editor, a payment to
// its supplier.
class w_bill_in_wlz : public bizcore::AccountList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_in_wlz, bizcore::AccountList)
public:
    w_bill_in_wlz();

    void open() override;

    void ue_view();
    void ue_pay();
    // Declared for the menus; they do nothing here.
    void ue_print() {}
    void ue_del() {}
    void ue_new() {}

    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);
    QString fu_gbtobig(const QString& ls_src);
    // The print grid in traditional characters. 1.
    int fu_setbig();

    rt::SingleLineEdit* sle_supp = nullptr;
    rt::DataWindow* dw_supp = nullptr;
    rt::DataWindow* dw_print = nullptr; // hidden: a purchase print layout, printed by nothing here
};
