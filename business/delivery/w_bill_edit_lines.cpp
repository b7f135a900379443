// The lines of the delivery-note editor: the base's line entry and scanned
// codes, and the find picture.

#include "business/delivery/w_bill_edit.h"

#include "common/options.h"
#include "runtime/app/events.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

void w_bill_edit::wireLines()
{
    wireLineEntry();
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString& dwo) {
        // The find picture searches every product for that line.
        lineFindClicked(row, dwo, ii_isfind);
        return 0;
    });
}

QString w_bill_edit::lineStore() const { return ddlb_ck->text(); }

QString w_bill_edit::linePartner() const { return sle_cust->text(); }
