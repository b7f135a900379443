/*
 * Answers whether products, customers and categories are still in use, and removes the stock rows
 * of products about to go. Each question is written as an inner SELECT and handed to one helper,
 * which wraps it in SELECT EXISTS and reads a single value. The document tables stand in two
 * lists, from which the UNION ALL text is built. The deletes run on the shared session transaction
 * and neither commit nor roll back, so the caller owns the unit of work and has to act on a false
 * result.
 */
#include "business/masterdata/references.h"

#include "common/shop_scope.h"
#include "runtime/sql/transaction.h"

#include <QStringList>

namespace bizcore {

namespace {

// Both product checks build their text from this list, and productInDocuments() binds one value
// per entry, so a table added here needs no other change as long as it has a ProductID column.
const QStringList kProductLines = {QStringLiteral("T_BillDetail"),   QStringLiteral("T_BillDdDetail"),
                                   QStringLiteral("T_BillBjDetail"), QStringLiteral("T_BillInDetail"),
                                   QStringLiteral("T_BillDbDetail"), QStringLiteral("T_BillSyDetail"),
                                   QStringLiteral("T_BillPdDetail")};
// These tables are searched by CustID, and the same column name goes into each branch.
const QStringList kCustomerHeads = {QStringLiteral("T_Bill"), QStringLiteral("T_Bill_Dd"), QStringLiteral("T_Bill_Bj"),
                                    QStringLiteral("T_BillOutPay"), QStringLiteral("T_BillOutFp")};

bool exists(const QString& sql, const QList<rt::Value>& params = {})
{
    QList<rt::Value> row;
    const int rc = rt::sqlca().selectInto(QStringLiteral("SELECT EXISTS (") + sql + u')', params, row);
    // A failed read answers true, so that the caller refuses the delete.
    if (rc != 0 || row.isEmpty())
        return true;
    return row.first().toLong() != 0;
}

// For tables A and B, column CustID and condition "%1 = ?" this gives "SELECT 1 FROM A WHERE
// CustID = ? UNION ALL SELECT 1 FROM B WHERE CustID = ?". Each branch has its own placeholder, so
// the value is bound once per table.
QString anyOf(const QStringList& tables, const QString& column, const QString& condition)
{
    QStringList parts;
    for (const QString& t : tables)
        parts << QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(t, condition.arg(column));
    return parts.join(QStringLiteral(" UNION ALL "));
}

} // namespace

bool productHasStock(const QString& productId)
{
    // A null Amount counts as 0; a negative one counts as stock.
    return exists(QStringLiteral("SELECT 1 FROM T_Store WHERE PID = ? AND COALESCE(Amount, 0) <> 0"),
                  {rt::Value(productId)});
}

bool productInDocuments(const QString& productId)
{
    QList<rt::Value> params;
    for (qsizetype i = 0; i < kProductLines.size(); ++i)
        params << rt::Value(productId);
    return exists(anyOf(kProductLines, QStringLiteral("ProductID"), QStringLiteral("%1 = ?")), params);
}

bool customerInDocuments(const QString& custId)
{
    QList<rt::Value> params;
    for (qsizetype i = 0; i < kCustomerHeads.size(); ++i)
        params << rt::Value(custId);
    return exists(anyOf(kCustomerHeads, QStringLiteral("CustID"), QStringLiteral("%1 = ?")), params);
}

bool anyProductReferenced()
{
    // The condition refers to the outer row p, so no parameters are bound.
    return exists(QStringLiteral("SELECT 1 FROM T_Product p WHERE EXISTS (SELECT 1 FROM T_Store s WHERE s.PID = "
                                 "p.ProductID AND COALESCE(s.Amount, 0) <> 0) OR EXISTS (")
                  + anyOf(kProductLines, QStringLiteral("ProductID"), QStringLiteral("%1 = p.ProductID")) + u')');
}

bool deleteProductStockRows(const QString& productId)
{
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope(t);
    const QList<rt::Value> params = shop.bound({rt::Value(productId)});
    for (const char* table : {"T_StoreKept", "T_Store"}) {
        t.execute(QStringLiteral("DELETE FROM %1 WHERE PID = ?").arg(QLatin1String(table)) + shop.andCond(), params);
        // Code 100 means that no row matched, which is fine for a product that never had stock.
        if (t.sqlCode() != 0 && t.sqlCode() != 100)
            return false;
    }
    return true;
}

bool deleteAllProductStockRows()
{
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope(t);
    // The shop condition stands twice in the statement, in the subselect and on the stock rows, so
    // its parameters are bound twice.
    const QList<rt::Value> params = shop.bound(shop.bound({}));
    for (const char* table : {"T_StoreKept", "T_Store"}) {
        t.execute(QStringLiteral("DELETE FROM %1 WHERE PID IN (SELECT ProductID FROM T_Product WHERE %2)")
                          .arg(QLatin1String(table), shop.cond())
                      + shop.andCond(),
                  params);
        if (t.sqlCode() != 0 && t.sqlCode() != 100)
            return false;
    }
    return true;
}

bool anyCustomerReferenced()
{
    return exists(QStringLiteral("SELECT 1 FROM T_Customer c WHERE EXISTS (")
                  + anyOf(kCustomerHeads, QStringLiteral("CustID"), QStringLiteral("%1 = c.CustID")) + u')');
}

bool categoryHoldsProducts(const QString& code)
{
    // Code "01" binds the length 2, so "0102" matches through its first two characters. Comparing
    // with substr keeps % and _ in a code from acting as wildcards, as they would with LIKE.
    return exists(QStringLiteral("SELECT 1 FROM T_Product WHERE TypeCode = ? OR substr(TypeCode, 1, ?) = ?"),
                  {rt::Value(code), rt::Value(int(code.size())), rt::Value(code)});
}

} // namespace bizcore
