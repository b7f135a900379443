/*
 * Reads a repair order and its lines for the current shop. The two methods ending in Read only
 * build a query, which a caller can send itself, while the others run theirs through rowsOf.
 */
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

namespace {

Rows rowsOf(const rt::Transaction::Query& q)
{
    Rows r;
    r.ok = rt::sqlca().select(q.sql, q.params, r.rows) == 0;
    if (!r.ok) {
        r.error = rt::sqlca().sqlErrText();
        // A failed read hands over no rows, even if some had arrived.
        r.rows.clear();
    }
    return r;
}

Rows shopRows(const QString& sql, const QList<Value>& params)
{
    const brix::ShopScope shop = brix::shopScope();
    return rowsOf({sql.arg(shop.andCond()), shop.bound(params)});
}

} // namespace

Rows ShopDataService::repairOrder(const QString& iid) const
{
    return rowsOf(repairOrderRead(iid));
}

rt::Transaction::Query ShopDataService::repairOrderRead(const QString& iid)
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT * FROM T_Bill_Wx WHERE IID = ?%1").arg(shop.andCond()), shop.bound({Value(iid)})};
}

rt::Transaction::Query ShopDataService::repairOrderLinesRead(const QString& iid)
{
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> params{Value(iid)};
    // The shop is bound twice, once for the inner order and once for the outer lines, after the
    // IID and in the order of the placeholders. The outer condition keeps out another shop's lines
    // with the same BillNO. An unknown IID yields no lines.
    shop.bind(params);
    shop.bind(params);
    return {QStringLiteral("SELECT * FROM T_BillWxDetail WHERE BillNO = (SELECT h.BillNO FROM T_Bill_Wx h WHERE h.IID "
                           "= ?%1)%2 ORDER BY SortID, IID")
                .arg(shop.andCond(QStringLiteral("h")), shop.andCond()),
            params};
}

Rows ShopDataService::repairOrderLinesOf(const QString& iid) const
{
    return rowsOf(repairOrderLinesRead(iid));
}

Rows ShopDataService::repairOrderLines(const QString& billNo) const
{
    return shopRows(QStringLiteral("SELECT * FROM T_BillWxDetail WHERE BillNO = ?%1 ORDER BY SortID, IID"),
                    {Value(billNo)});
}

} // namespace pos
