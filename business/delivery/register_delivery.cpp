#include "business/delivery/w_bill_copy.h"
#include "business/delivery/w_bill_dd_select.h"
#include "business/delivery/w_bill_edit.h"
#include "business/delivery/w_bill_exp.h"
#include "business/delivery/w_bill_exp_list.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The delivery-note editor and its menu, by name for the desk and the lists.
void registerDelivery(rt::Registrar& r)
{
    // Each 查看 shows the note asked for in a window of its own.
    r.window<w_bill_edit>(QStringLiteral("w_bill_edit"), rt::OpenMode::NewInstance);
    r.menu<m_bill>(QStringLiteral("m_bill"));
    r.window<w_bill_copy>(QStringLiteral("w_bill_copy"));
    r.window<w_bill_dd_select>(QStringLiteral("w_bill_dd_select"));
    // Each open shows the waybill asked for.
    r.window<w_bill_exp>(QStringLiteral("w_bill_exp"), rt::OpenMode::NewInstance);
    r.window<w_bill_exp_list>(QStringLiteral("w_bill_exp_list"));
}

} // namespace bizcore
