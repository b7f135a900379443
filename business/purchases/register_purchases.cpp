#include "business/purchases/w_bill_in_edit.h"
#include "business/purchases/w_bill_in_list.h"
#include "business/purchases/w_bill_in_pay.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The purchase editor, list and supplier payment, by name for the desk,
// the list and the supplier current account.
void registerPurchases(rt::Registrar& r)
{
    // Each view shows its own purchase.
    r.window<w_bill_in_edit>(QStringLiteral("w_bill_in_edit"), rt::OpenMode::NewInstance);
    r.window<w_bill_in_list>(QStringLiteral("w_bill_in_list"));
    r.window<w_bill_in_pay>(QStringLiteral("w_bill_in_pay"));
}

} // namespace bizcore
