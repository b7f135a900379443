/*
 * Ties the receipt, current account and invoice windows to the string names they are registered
 * under; each string repeats its class name, so renaming a window means changing both halves of
 * its line.
 */
#include "business/accounts/w_bill_in_wlz.h"
#include "business/accounts/w_bill_pay.h"
#include "business/accounts/w_bill_wlz.h"
#include "business/accounts/w_xs_fp.h"
#include "business/accounts/w_xs_fp_edit.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// Receipts and the current accounts.
void registerAccounts(rt::Registrar& r)
{
    r.window<w_bill_pay>(QStringLiteral("w_bill_pay"));
    r.window<w_bill_wlz>(QStringLiteral("w_bill_wlz"));
    r.window<w_bill_in_wlz>(QStringLiteral("w_bill_in_wlz"));
    r.window<w_xs_fp>(QStringLiteral("w_xs_fp"));
    r.window<w_xs_fp_edit>(QStringLiteral("w_xs_fp_edit"));
}

} // namespace bizcore
