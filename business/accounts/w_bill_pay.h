#pragma once

#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class DatePicker;
class DropDownListBox;
class GroupBox;
class MaskedEdit;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// What receipt entry hands back in the message object beside the amount in
// its number slot: whether a receipt was saved, and which.
struct ReceiptEntryResult {
    bool cancelled = true;
    rt::Decimal amount;
    QString billNo;
    QString payType, rem; // as chosen and typed
    QString salesman;     // the handler chosen
};

// Receipt entry opened with this object (rt::openWithObject) only answers:
// the amount, way and remark come back in ReceiptEntryResult and nothing is
// written, so that the caller writes the payment in its own document's unit.
// An amount other than 0 is the one the form starts with; a number other
// than "" is the one the caller stores the payment under, shown instead of
// a receipt number of the form's own.
struct ReceiptAnswerOnly {
    QString custId, custName;
    rt::Decimal amount;
    QString billNo;
    QString payType; // the way the caller took: the list opens on it when it holds it
};

// Receipt entry for one customer (parameter: its key; a text "key,other"
// gives the key before the comma). A save stores the receipt, rebuilds the
// customer's totals and logs it in one unit of work, then closes; any
// failure keeps everything and the form as it was.
class w_bill_pay : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_pay, rt::ResponseWindow)
public:
    w_bill_pay();

    void open() override;
    void close() override;

    void ue_save();
    void ue_close();
    int fu_calc() { return 1; }
    int fu_getno();
    void pb_find_clicked();

    QString is_custid;
    QString is_custname;

    rt::PictureButton* pb_find = nullptr;
    rt::SingleLineEdit *sle_paybillno = nullptr, *sle_invno = nullptr, *sle_bank = nullptr, *sle_rem = nullptr,
                       *sle_billno = nullptr;
    rt::MaskedEdit *em_invmoney = nullptr, *em_paymoney = nullptr;
    rt::DatePicker *dp_zprq = nullptr, *dp_date = nullptr;
    rt::StaticText *st_7 = nullptr, *st_6 = nullptr, *st_5 = nullptr, *st_4 = nullptr, *st_3 = nullptr,
                   *st_supp = nullptr, *st_2 = nullptr, *st_1 = nullptr, *rem_t = nullptr, *paytype_t = nullptr,
                   *salesmanname_t = nullptr, *senddate_t = nullptr, *billno_t = nullptr;
    rt::DataWindow *dw_ywy = nullptr, *dw_dict = nullptr;
    rt::CommandButton *cb_cancel = nullptr, *cb_ok = nullptr;
    rt::DropDownListBox *ddlb_ywy = nullptr, *ddlb_paytype = nullptr;
    rt::GroupBox* gb_1 = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void say(const QString& text);
    void confineToShop();
    ReceiptEntryResult m_result;
    bool m_confined = false;
    bool m_answerOnly = false;
    QString m_callerNo; // the caller's number of an answer-only receipt
};
