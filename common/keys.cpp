/*
 * Takes keys from the transaction and turns a result not above 0 into -1, so callers have one
 * failure value to test.
 */
#include "common/keys.h"

#include "runtime/sql/transaction.h"

#include <QStringList>

namespace brix {

qint64 nextKey(rt::Transaction& t, const QString& table) { return nextKeys(t, table, 1); }

qint64 nextKeys(rt::Transaction& t, const QString& table, int count)
{
    const qint64 key = t.nextKey(table, count);
    return key > 0 ? key : -1;
}

QList<qint64> nextKeysOf(rt::Transaction& t, const QStringList& tables)
{
    QList<qint64> keys;
    for (const QString& table : tables) {
        const qint64 key = nextKey(t, table);
        // Keys already taken for earlier tables are dropped, so the caller gets all or none.
        if (key <= 0)
            return {};
        keys << key;
    }
    return keys;
}

} // namespace brix
