#pragma once

#include "business/reports/report_window.h"

// The invoicing status (开票情况): every customer whose balance is not 0 and
// whose name begins with the name box's text as typed (blanks count; "%"
// and "_" are wildcards), with its sales, what was invoiced and what is
// still to be invoiced. 开票 records an invoice for the current row's
// customer in w_xs_fp_edit, then refreshes. The name box's search fills in
// a name and waits for the next refresh; headings do not sort.
class w_xs_fp : public bizcore::ReportWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_xs_fp, bizcore::ReportWindow)
public:
    w_xs_fp();

    QList<rt::Value> arguments() const override;
    void ue_new();

private:
    static bizcore::ReportSpec specOf();
};
