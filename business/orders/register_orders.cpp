#include "business/orders/w_bill_dd_edit.h"
#include "business/orders/w_bill_dd_list.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The sales-order list, and its editor by name.
void registerOrders(rt::Registrar& r)
{
    // Each order opened from the list shows in a window of its own.
    r.window<w_bill_dd_list>(QStringLiteral("w_bill_dd_list"));
    r.window<w_bill_dd_edit>(QStringLiteral("w_bill_dd_edit"), rt::OpenMode::NewInstance);
}

} // namespace bizcore
