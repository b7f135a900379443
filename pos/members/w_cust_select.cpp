#include "pos/members/w_cust_select.h"

#include "pos/cash/cash_parts.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/dw/datastore.h"

namespace pos {

bool w_cust_select::fillRows(rt::DataStore& rows, const QString& parm)
{
    // A failed read lists nothing, as a search without a match does.
    cash::load(rows, ShopDataService().memberSearch(parm.trimmed()));
    // In card order, the same at every opening.
    rows.setSort(QStringLiteral("custid A"));
    rows.sort();
    return true;
}

} // namespace pos

POS_REGISTER(w_cust_select) { r.window<pos::w_cust_select>(QStringLiteral("w_cust_select")); }
