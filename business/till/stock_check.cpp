/*
 * Adds up the sale quantities per key in one pass over the lines, then compares each sum with the
 * stock figure taken from the key's first line. Keys keep the order of their first lines, which
 * decides the product named when several are short.
 */
#include "business/till/stock_check.h"

#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"

namespace bizcore {

std::optional<QString> overStock(const rt::DataStore& lines, const QStringList& keyColumns)
{
    struct Key {
        QString id, name;
        rt::Value kc;
        rt::Decimal quantity;
    };
    QList<Key> keys;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        QString id;
        // The zero character ends each value, so "ab","c" and "a","bc" stay different keys.
        for (const QString& c : keyColumns)
            id += lines.getItemString(r, c) + QChar(0);
        auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.id == id; });
        if (it == keys.end()) {
            keys.append({id, lines.getItemString(r, QStringLiteral("productname")).trimmed(),
                         lines.getItem(r, QStringLiteral("kc")), rt::Decimal(0)});
            it = keys.end() - 1;
        }
        const rt::Value amount = lines.getItem(r, QStringLiteral("amount"));
        if (!amount.isNull())
            it->quantity += amount.toDecimal();
    }
    for (const Key& k : keys)
        if (!k.kc.isNull() && k.quantity > k.kc.toDecimal())
            return k.name;
    return std::nullopt;
}

} // namespace bizcore
