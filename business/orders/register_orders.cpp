#include "business/orders/w_bill_bj_edit.h"
#include "business/orders/w_bill_bj_list.h"
#include "business/orders/w_bill_dd_edit.h"
#include "business/orders/w_bill_dd_list.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The sales-order and quotation lists, and their editors by name.
void registerOrders(rt::Registrar& r)
{
    // Each order opened from the list shows in a window of its own.
    r.window<w_bill_dd_list>(QStringLiteral("w_bill_dd_list"));
    r.window<w_bill_dd_edit>(QStringLiteral("w_bill_dd_edit"), rt::OpenMode::NewInstance);
    // The quotation list, and its editor, one window per quotation.
    r.window<w_bill_bj_list>(QStringLiteral("w_bill_bj_list"));
    r.window<w_bill_bj_edit>(QStringLiteral("w_bill_bj_edit"), rt::OpenMode::NewInstance);
}

} // namespace bizcore
