#include "business/purchases/w_bill_in_edit.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The purchase editor, by name for the purchase list and the desk.
void registerPurchases(rt::Registrar& r)
{
    // Each view shows its own purchase.
    r.window<w_bill_in_edit>(QStringLiteral("w_bill_in_edit"), rt::OpenMode::NewInstance);
}

} // namespace bizcore
