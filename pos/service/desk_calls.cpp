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

Rows ShopDataService::deskCustomers(const QString& text) const
{
    const QString begins = text + u'%';
    const QString inside = u'%' + text + u'%';
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    r.ok = rt::sqlca().select(
               QStringLiteral(
                   "SELECT 0 AS RowID, IID, CustID, CustName, Spell, Province, City, Town, Address, PhoneNo, Tel, "
                   "ZipCode, Bank, AccNo, LinkMan, SellNum, Zk, SellMoney, PayMoney, ZkMoney, AccMoney, CustLevel, "
                   "FpMoney, Yszk, Jf, Rem, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, "
                   "Rem13, Rem14, Rem15, Rem16, Rem17, Rem18, Rem19, Rem20, RegID FROM T_Customer WHERE (CustID LIKE "
                   "? OR CustName LIKE ? OR LOWER(Spell) LIKE LOWER(?) OR Tel LIKE ? OR Address LIKE ?)%1 ORDER BY IID")
                   .arg(shop.andCond()),
               shop.bound({Value(begins), Value(inside), Value(inside), Value(begins), Value(inside)}), r.rows)
        == 0;
    if (!r.ok)
        r.error = rt::sqlca().sqlErrText();
    return r;
}

Rows ShopDataService::deskStock() const
{
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    r.ok = rt::sqlca().select(QStringLiteral("SELECT IID, Ck, PID, PName, Spell, GG, Ys, Size, Unit, ProductType, Ph, "
                                             "InPrice, Price, PrePrice, Amount, 0 AS Dd_Amount, 0 AS MinNum, 0 AS "
                                             "MaxNum FROM T_Store WHERE 1 = 1%1 ORDER BY IID")
                                  .arg(shop.andCond()),
                              shop.bound({}), r.rows)
        == 0;
    if (!r.ok)
        r.error = rt::sqlca().sqlErrText();
    return r;
}

} // namespace pos
