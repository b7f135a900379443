#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

namespace {

Rows shopRows(const QString& sql, const QList<Value>& params)
{
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    r.ok = rt::sqlca().select(sql.arg(shop.andCond()), shop.bound(params), r.rows) == 0;
    if (!r.ok) {
        r.error = rt::sqlca().sqlErrText();
        r.rows.clear();
    }
    return r;
}

} // namespace

Rows ShopDataService::repairOrder(const QString& iid) const
{
    return shopRows(QStringLiteral("SELECT * FROM T_Bill_Wx WHERE IID = ?%1"), {Value(iid)});
}

Rows ShopDataService::repairOrderLines(const QString& billNo) const
{
    return shopRows(QStringLiteral("SELECT * FROM T_BillWxDetail WHERE BillNO = ?%1 ORDER BY SortID, IID"),
                    {Value(billNo)});
}

} // namespace pos
