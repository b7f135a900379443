/*
 * Answers the desk's lookups of a sold serial, of customers and of stock. Each method supplies a
 * statement and its values to deskRead, which adds the current shop's condition and returns the
 * rows or the error text.
 */
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

namespace {

// A read of the shop's rows: the shop's condition stands where sql has %1.
Rows deskRead(const QString& sql, const QList<Value>& values)
{
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    // The shop's values follow the statement's own, so %1 has to stand after the last ? in the
    // text.
    r.ok = rt::sqlca().select(sql.arg(shop.andCond()), shop.bound(values), r.rows) == 0;
    if (!r.ok)
        r.error = rt::sqlca().sqlErrText();
    return r;
}

} // namespace

Rows ShopDataService::saleOfSerial(const QString& ph) const
{
    // Dated lines sort before undated ones, then the newest date and the highest IID win, so a
    // serial sold twice gives its latest sale.
    return deskRead(QStringLiteral("SELECT CustID, CustName, ProductID, ProductName, Ys, Size, Ph FROM T_BillDetail "
                                   "WHERE Ph = ?%1 ORDER BY NDate IS NULL, NDate DESC, IID DESC LIMIT 1"),
                    {Value(ph)});
}

Rows ShopDataService::deskCustomers(const QString& text) const
{
    // Typing 13 finds codes and phone numbers that begin with 13, but names, spellings and
    // addresses that contain it anywhere.
    const QString begins = text + u'%';
    const QString inside = u'%' + text + u'%';
    return deskRead(
        QStringLiteral(
            "SELECT IID, CustID, CustName, Spell, Province, City, Town, Address, PhoneNo, Tel, ZipCode, "
            "Bank, AccNo, LinkMan, SellNum, Zk, SellMoney, PayMoney, ZkMoney, AccMoney, CustLevel, FpMoney, Yszk, Jf, "
            "Rem, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, Rem13, Rem14, Rem15, "
            "Rem16, Rem17, Rem18, Rem19, Rem20, RegID FROM T_Customer WHERE (CustID LIKE ? OR CustName LIKE ? OR "
            "LOWER(Spell) LIKE LOWER(?) OR Tel LIKE ? OR Address LIKE ?)%1 ORDER BY IID"),
        {Value(begins), Value(inside), Value(inside), Value(begins), Value(inside)});
}

Rows ShopDataService::deskStock() const
{
    // The condition 1 = 1 gives the shop's AND something to follow.
    return deskRead(QStringLiteral("SELECT IID, Ck, PID, PName, Spell, GG, Ys, Size, Unit, ProductType, Ph, InPrice, "
                                   "Price, PrePrice, Amount, 0 AS Dd_Amount, 0 AS MinNum, 0 AS MaxNum FROM T_Store "
                                   "WHERE 1 = 1%1 ORDER BY IID"),
                    {});
}

} // namespace pos
