#include "pos/service/stock_moves.h"

using rt::Value;

namespace pos {

void StockMoves::add(const StockChange& change)
{
    const QStringList key{change.store, change.productId, change.colour, change.size, change.batch};
    auto it = m_moves.find(key);
    if (it == m_moves.end()) {
        m_moves.insert(key, change);
        return;
    }
    it->quantity += change.quantity;
}

QList<QStringList> StockMoves::moving() const
{
    QList<QStringList> out;
    for (auto it = m_moves.cbegin(); it != m_moves.cend(); ++it)
        if (!it->quantity.isZero())
            out << it.key();
    return out;
}

bool StockMoves::isEmpty() const { return moving().isEmpty(); }

std::optional<rt::Transaction::Query> StockMoves::read(const brix::ShopScope& shop) const
{
    const QList<QStringList> keys = moving();
    if (keys.isEmpty())
        return std::nullopt;
    QStringList marks;
    QList<Value> params;
    for (const QStringList& k : keys) {
        marks << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS CITEXT), CAST(? AS CITEXT), "
                                "CAST(? AS CITEXT), CAST(? AS CITEXT), CAST(? AS CITEXT))");
        params << Value(qint64(marks.size()));
        for (const QString& part : k)
            params << part;
        params << QString();
    }
    shop.bind(params);
    // VALUES names its columns column1 … on both engines.
    return rt::Transaction::Query{
        QStringLiteral("SELECT k.column1, COUNT(s.IID), MIN(s.IID) FROM (VALUES %1) k LEFT JOIN T_Store s ON s.Ck = "
                       "k.column2 AND s.PID = k.column3 AND COALESCE(s.Ys, k.column7) = k.column4 AND "
                       "COALESCE(s.Size, k.column7) = k.column5 AND COALESCE(s.Ph, k.column7) = k.column6%2 GROUP BY "
                       "k.column1 ORDER BY k.column1")
            .arg(marks.join(QStringLiteral(", ")), shop.andCond(QStringLiteral("s"))),
        params};
}

std::optional<rt::Transaction::Query> keptStockVoid(const QList<StockChange>& moved, const brix::ShopScope& shop)
{
    if (moved.isEmpty())
        return std::nullopt;
    QStringList terms;
    QList<Value> params;
    for (const StockChange& m : moved) {
        terms << QStringLiteral("(PID = ? AND Ck = ? AND (Ph = ? OR Ph = ?))");
        params << m.productId << m.store << m.batch << QString();
    }
    shop.bind(params);
    return rt::Transaction::Query{QStringLiteral("DELETE FROM T_StoreKept WHERE (") + terms.join(QStringLiteral(" OR "))
                                      + QStringLiteral(")") + shop.andCond(),
                                  params};
}

bool StockMoves::write(bizcore::SaveContext& c, const rt::RowSet& answer, const QString& step, const QString& refusal,
                       const QSet<QString>* products) const
{
    const QList<QStringList> keys = moving();
    QStringList marks;
    QList<Value> params, rows;
    QList<StockChange> made, moved;
    for (int i = 0; i < keys.size(); ++i) {
        const StockChange& move = *m_moves.constFind(keys.at(i));
        if (products && !products->contains(move.productId.trimmed().toLower()))
            continue;
        moved << move;
        if (answer.value(i + 1, 2).toLong() == 0) {
            made << move;
            continue;
        }
        marks << QStringLiteral("(CAST(? AS BIGINT), CAST(? AS DECIMAL(18,6)))");
        params << answer.value(i + 1, 3) << Value(move.quantity);
        rows << answer.value(i + 1, 3);
    }
    if (!marks.isEmpty()) {
        params << rows;
        c.shop.bind(params);
        if (!c.later(QStringLiteral("UPDATE T_Store SET Amount = COALESCE(T_Store.Amount, 0) + k.column2 FROM (VALUES "
                                    "%1) k WHERE T_Store.IID IN (%2)%3 AND k.column1 = T_Store.IID")
                         .arg(marks.join(QStringLiteral(", ")),
                              QStringList(rows.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                              c.shop.andCond(QStringLiteral("T_Store"))),
                     params, step, 0, int(rows.size()), refusal))
            return false;
    }
    if (const std::optional<rt::Transaction::Query> q = keptStockVoid(moved, c.shop);
        q && !c.later(q->sql, q->params, step))
        return false;
    // An address without a row yet (rare): made now.
    const ShopDataService service;
    for (const StockChange& move : made) {
        QString error;
        if (!service.adjustStock(move, &error)) {
            c.out.step = step;
            return c.refuse(refusal + error);
        }
    }
    return true;
}

} // namespace pos
