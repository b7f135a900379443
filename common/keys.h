#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace rt {
class Transaction;
}

// Record keys (IID) of new rows: the one place they are taken. On a file,
// the largest key + 1; on a chain's server database, from the table's key
// sequence through the database's key function, since a shop's login sees
// only its own rows and their largest key is no guide. Called inside the
// unit of work that writes the rows (which holds the write lock).
namespace brix {

// The next key of a table; -1 when it cannot be read (the status says why).
qint64 nextKey(rt::Transaction& t, const QString& table);
// The first of count consecutive keys (count >= 1); -1 when they cannot be read.
qint64 nextKeys(rt::Transaction& t, const QString& table, int count);
// The next key of each table, read together; empty when one cannot be read.
QList<qint64> nextKeysOf(rt::Transaction& t, const QStringList& tables);

} // namespace brix
