#pragma once

#include "business/accounts/account_list.h"

// The customer current account: delivery notes and receipts of a period in
// the order recorded, the balance after each row from the balance before
// the period, and the totals. From the current row: the note in its
// editor, a receipt for its customer, its receipt printed; the receipt
// template in the designer.
class w_bill_wlz : public bizcore::AccountList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wlz, bizcore::AccountList)
public:
    w_bill_wlz();

    void ue_print();
    void ue_view();
    void ue_sk();
    void ue_sj();

    rt::SingleLineEdit *sle_cust = nullptr, *sle_custid = nullptr;
    rt::DataWindow *dw_cust = nullptr, *dw_sj = nullptr;
};
