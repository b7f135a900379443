#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace rt {
class DataStore;
}

namespace bizcore {

// The stock test of a sale (option 47 "否": no sale takes a key below
// zero): the lines are summed per key, store, product and batch, compared
// without case as the server's columns are (a chain till's key adds colour
// and size: its stock moves by address); a key's first line names it. The
// caller sets each key's stock, with a stored copy's own lines of the key
// added back, and asks for the first key short.
class StockTest {
public:
    struct Key {
        QStringList parts; // as the first line gave them
        QString name;      // of the key's first line, trimmed
        rt::Decimal quantity;
        rt::Decimal onHand;
        bool known = true; // false: no stock figure, never short
    };
    // Adds a line's quantity (null: nothing) to its key; the key's index.
    int add(const QStringList& parts, const QString& name, const rt::Value& quantity);
    qsizetype size() const { return m_keys.size(); }
    const QList<Key>& keys() const { return m_keys; }
    Key& operator[](qsizetype at) { return m_keys[at]; }
    // The index of a key, -1 when no line has it.
    int indexOf(const QStringList& parts) const;
    // The first key whose lines take more than its stock: its index.
    std::optional<int> firstShort() const;
    // firstShort's refusal, in shortText's words.
    std::optional<QString> refusal() const;
    // "【name】当前库存为onHand，不足本单销售数量！"
    static QString shortText(const QString& name, const rt::Decimal& onHand);

private:
    static QString idOf(const QStringList& parts);
    QList<Key> m_keys;
    QHash<QString, int> m_at;
};

// The tills' stock check before checkout: the lines summed per key (the
// columns given) against the stock the first of them was entered with (kc);
// the first product short, by its name trimmed, nullopt when none is. A key
// without a stock figure is never short.
std::optional<QString> overStock(const rt::DataStore& lines, const QStringList& keyColumns);

} // namespace bizcore
