#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// What the expression dialog hands back beside its text result: whether OK
// stored the text. A caller changes nothing when it was cancelled.
struct ExpDialogOutcome {
    bool cancelled = true;
};

// The expression of one line column: read from T_Bill_Col, checked on an
// empty line of its kind's line layout, stored by OK.
class w_bill_set_exp : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_set_exp();

    void open() override;
    void close() override;

    // 1 when the text evaluates on an empty line and calls only allowed functions.
    int fu_check(const QString& text) const;
    // The layout of that line: the delivery note's, the purchase's or the
    // order's editor lines by the kind (the delivery note's while the
    // kind's own is not registered).
    QString lineLayout() const;
    void cb_check_clicked();
    void cb_ok_clicked();

    QString is_colname;
    QString is_flag;
    QString is_exp;
    bool ib_ok = false;

    rt::MultiLineEdit* mle_exp = nullptr;
    rt::DataWindow* dw_list = nullptr;
    rt::CommandButton* cb_check = nullptr;
    rt::CommandButton* cb_ok = nullptr;
};
