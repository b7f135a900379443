#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QList>
#include <QString>

namespace bizcore::detail {

// Alone, a writer settles the connection (the caller's pending work with
// it); inside a unit of work the unit settles everything once.
inline void commitAlone(rt::Transaction& t)
{
    if (!t.inUnitOfWork())
        t.commit();
}

inline void rollbackAlone(rt::Transaction& t)
{
    if (!t.inUnitOfWork())
        t.rollback();
}

// The one value of a query; null when it found no row or failed.
inline rt::Value selectValue(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params)
{
    QList<rt::Value> row;
    if (t.selectInto(sql, params, row) != 0 && t.sqlCode() != -1)
        return rt::Value();
    return row.isEmpty() ? rt::Value() : row.first();
}

// A sum read from the engine, which adds in binary floating point: rounded
// back to the scale of the column it adds, it is the exact decimal sum.
// No rows (null) count as 0.
inline rt::Decimal exactSum(const rt::Value& v, int scale)
{
    return v.isNull() ? rt::Decimal(0) : v.toDecimal().round(scale);
}

// Journal rows of one table, one per key in the order given (f_upload's
// rows), without settling the connection; false after a message box.
bool writeJournal(rt::Transaction& t, const QString& table, const QList<std::pair<QLatin1String, qint64>>& entries);

} // namespace bizcore::detail
