#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

Rows ShopDataService::repairCustomer(const QString& custId) const
{
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    r.ok = rt::sqlca().select(QStringLiteral("SELECT CustID, CustName, Address, Tel, LinkMan FROM T_Customer "
                                             "WHERE CustID = ?%1 ORDER BY IID")
                                  .arg(shop.andCond()),
                              shop.bound({Value(custId)}), r.rows)
        == 0;
    if (!r.ok)
        r.error = rt::sqlca().sqlErrText();
    return r;
}

} // namespace pos
