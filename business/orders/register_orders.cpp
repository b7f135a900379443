#include "business/orders/w_bill_dd_edit.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The sales-order editor, by name for the order list.
void registerOrders(rt::Registrar& r)
{
    // Each order opened from the list shows in a window of its own.
    r.window<w_bill_dd_edit>(QStringLiteral("w_bill_dd_edit"), rt::OpenMode::NewInstance);
}

} // namespace bizcore
