#include "business/accounts/w_bill_pay.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// Receipts and the current accounts.
void registerAccounts(rt::Registrar& r) { r.window<w_bill_pay>(QStringLiteral("w_bill_pay")); }

} // namespace bizcore
