#include "business/accounts/w_bill_in_wlz.h"
#include "business/accounts/w_bill_pay.h"
#include "business/accounts/w_bill_wlz.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// Receipts and the current accounts.
void registerAccounts(rt::Registrar& r)
{
    r.window<w_bill_pay>(QStringLiteral("w_bill_pay"));
    r.window<w_bill_wlz>(QStringLiteral("w_bill_wlz"));
    r.window<w_bill_in_wlz>(QStringLiteral("w_bill_in_wlz"));
}

} // namespace bizcore
