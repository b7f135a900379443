#include "business/stock/stock_check.h"

#include "runtime/dw/datastore.h"

namespace bizcore {

QString StockTest::idOf(const QStringList& parts)
{
    QString id;
    for (const QString& p : parts)
        id += p.toLower() + QChar(0);
    return id;
}

int StockTest::add(const QStringList& parts, const QString& name, const rt::Value& quantity)
{
    const QString id = idOf(parts);
    auto it = m_at.constFind(id);
    if (it == m_at.cend()) {
        it = m_at.insert(id, int(m_keys.size()));
        m_keys.append({parts, name.trimmed(), rt::Decimal(0), rt::Decimal(0), true});
    }
    if (!quantity.isNull())
        m_keys[*it].quantity += quantity.toDecimal();
    return *it;
}

int StockTest::indexOf(const QStringList& parts) const { return m_at.value(idOf(parts), -1); }

std::optional<int> StockTest::firstShort() const
{
    // A key the lines take nothing from is never short, whatever its stock.
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (const Key& k = m_keys.at(i); k.known && k.quantity.sign() > 0 && k.onHand < k.quantity)
            return int(i);
    return std::nullopt;
}

std::optional<QString> StockTest::refusal() const
{
    if (const std::optional<int> at = firstShort())
        return shortText(m_keys.at(*at).name, m_keys.at(*at).onHand);
    return std::nullopt;
}

QString StockTest::shortText(const QString& name, const rt::Decimal& onHand)
{
    return QStringLiteral("【%1】当前库存为%2，不足本单销售数量！").arg(name, onHand.toShortString());
}

std::optional<QString> overStock(const rt::DataStore& lines, const QStringList& keyColumns)
{
    StockTest test;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        QStringList parts;
        for (const QString& c : keyColumns)
            parts << lines.getItemString(r, c);
        const qsizetype before = test.size();
        const int at = test.add(parts, lines.getItemString(r, QStringLiteral("productname")),
                                lines.getItem(r, QStringLiteral("amount")));
        if (test.size() > before) {
            const rt::Value kc = lines.getItem(r, QStringLiteral("kc"));
            test[at].known = !kc.isNull();
            test[at].onHand = kc.isNull() ? rt::Decimal(0) : kc.toDecimal();
        }
    }
    if (const std::optional<int> at = test.firstShort())
        return test.keys().at(*at).name;
    return std::nullopt;
}

} // namespace bizcore
