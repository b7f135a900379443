#pragma once

#include "business/documents/unsaved_changes.h"
#include "runtime/ui/window.h"

#include <optional>

namespace rt {
class CommandButton;
class DataWindow;
class DatePicker;
class DropDownListBox;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// Records one invoice issued to one customer (parameter: its key): the
// number typed from the paper invoice, the amount, the salesman, a remark.
// The save stores the invoice, raises the customer's invoiced total and logs
// it in one unit of work, then closes; a refusal or failure keeps the
// database and the form as they were. Nothing is handed back. Closed with
// what was typed unsaved, it asks whether to save; 取消 discards.
class w_xs_fp_edit : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_xs_fp_edit, rt::ResponseWindow)
public:
    w_xs_fp_edit();

    void openingReads(rt::ReadAhead& ahead) override;
    void open() override;
    int closeQuery() override;

    void ue_save();
    void ue_close();
    // Does nothing. 1.
    int fu_calc() { return 1; }
    // Proposes a receipt-form number ("SK" + yyyymm + four digits, counted
    // over the receipts) into sle_billno; nothing calls it: the number is
    // typed from the paper invoice. 1.
    int fu_getno();

    QString is_custid;
    QString is_custname;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_2 = nullptr, *st_supp = nullptr, *senddate_t = nullptr, *billno_t = nullptr, *st_1 = nullptr,
                   *salesmanname_t = nullptr, *rem_t = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::SingleLineEdit *sle_billno = nullptr, *sle_rem = nullptr;
    rt::MaskedEdit* em_paymoney = nullptr;
    rt::DropDownListBox* ddlb_ywy = nullptr;
    rt::DataWindow* dw_ywy = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;

private:
    void say(const QString& text);

    std::optional<bizcore::UnsavedChanges> m_changes;
};
