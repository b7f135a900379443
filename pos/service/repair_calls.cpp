/*
 * Looks up a repair's customer and the last price that customer had for a product, within the
 * shop.
 */
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

Rows ShopDataService::repairCustomer(const QString& custId) const
{
    return readInShop(QStringLiteral("SELECT CustID, CustName, Address, Tel, LinkMan FROM T_Customer "
                                     "WHERE CustID = ?%1 ORDER BY IID"),
                      {Value(custId)});
}

Rows ShopDataService::lastPrice(const QString& custId, const QString& productId, const QString& batch) const
{
    // The third value replaces a Ph that is NULL before it is compared with batch, so the values
    // must keep this order. The newest line wins, with the higher IID deciding between equal
    // dates.
    return readInShop(QStringLiteral("SELECT Price FROM t_billscdetail WHERE CustID = ? AND ProductID = ? "
                                     "AND COALESCE(Ph, ?) = ?%1 ORDER BY NDate DESC, IID DESC LIMIT 1"),
                      {Value(custId), Value(productId), Value(QString()), Value(batch)});
}

} // namespace pos
