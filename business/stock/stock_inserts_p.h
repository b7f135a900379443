#pragma once

// The two tables every stock write ends in, each inserted into by one
// statement head: the journal a chain's shop uploads (T_UploadData) and the
// kept stock balances (T_StoreKept). Their rows come bound (a VALUES list)
// or made by the server from the caller's SELECT (or WITH and its SELECT),
// so that a planned write stays one statement; the caller's text is kept
// as it is, so each statement's text stays what the server caches.

#include "common/shop_scope.h"

#include <QString>
#include <QStringList>

namespace bizcore::detail {

// rows: a VALUES list, else a SELECT of the key, table, kind and row (in a
// shop then its RegID), the keys in the order they are given.
inline QString journalInsert(const brix::ShopScope& shop, const QString& rows)
{
    return QStringLiteral("INSERT INTO T_UploadData (IID, TableName, UploadType, DataID%1) ")
               .arg(shop.active ? QStringLiteral(", RegID") : QString())
        + rows;
}

// The VALUES list of count bound rows: key, table, kind, row (in a shop
// then its RegID) each.
inline QString journalValues(const brix::ShopScope& shop, int count)
{
    const QString row = shop.active ? QStringLiteral("(?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
    QString rows = QStringLiteral("VALUES ");
    for (int i = 0; i < count; ++i)
        rows += (i ? QStringLiteral(", ") : QString()) + row;
    return rows;
}

// rows: a VALUES list, else a SELECT of product, store, batch, the month's
// start and the amount (in a shop then its RegID).
inline QString keptInsert(const brix::ShopScope& shop, const QString& rows)
{
    return QStringLiteral("INSERT INTO T_StoreKept (PID, Ck, Ph, KeptDate, Amount%1) ")
               .arg(shop.active ? QStringLiteral(", RegID") : QString())
        + rows;
}

// The VALUES list of bound rows, a mark each.
inline QString keptValues(const QStringList& marks)
{
    return QStringLiteral("VALUES ") + marks.join(QStringLiteral(", "));
}

} // namespace bizcore::detail
