#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

Rows ShopDataService::saleOfSerial(const QString& ph) const
{
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    r.ok = rt::sqlca().select(QStringLiteral("SELECT CustID, CustName, ProductID, ProductName, Ys, Size, Ph FROM "
                                             "T_BillDetail WHERE Ph = ?%1 ORDER BY NDate IS NULL, NDate DESC, IID DESC "
                                             "LIMIT 1")
                                  .arg(shop.andCond()),
                              shop.bound({Value(ph)}), r.rows)
        == 0;
    if (!r.ok)
        r.error = rt::sqlca().sqlErrText();
    return r;
}

} // namespace pos
