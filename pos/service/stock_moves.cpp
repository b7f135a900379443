/*
 * Nets stock changes per address (store, product, colour, size, batch) and turns the nets into one
 * stock query and one batched update. Changes are gathered with add, read asks what lies at the
 * addresses whose net isn't zero, and write queues the update on the unit and makes stock for
 * addresses without a row. The steps are matched by position alone, in the order moving gives, so
 * no change may be added between read and write.
 */
#include "pos/service/stock_moves.h"

using rt::Value;

namespace pos {

// Case is folded in every part but the store, as in read, which compares the store as TEXT and the
// rest as CITEXT. Nothing is trimmed here.
QStringList StockMoves::keyOf(const StockChange& change)
{
    return {change.store, change.productId.toLower(), change.colour.toLower(), change.size.toLower(),
            change.batch.toLower()};
}

void StockMoves::add(const StockChange& change)
{
    const QStringList key = keyOf(change);
    auto it = m_moves.find(key);
    if (it == m_moves.end()) {
        m_moves.insert(key, change);
        return;
    }
    // Only the quantity is summed; the other fields stay those of the first change. After +3 and
    // -3 the entry remains with zero, and moving passes over it.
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

// Counts from 1 like the rows of read's answer; 0 when the address nets to zero or was never
// added.
int StockMoves::rowOf(const StockChange& change) const { return int(moving().indexOf(keyOf(change))) + 1; }

rt::Decimal StockMoves::onHand(const rt::RowSet& answer, int row)
{
    // The sum is null when the address has no stock row, since the left join still returns its
    // line.
    const Value v = answer.value(row, 4);
    return v.isNull() ? rt::Decimal(0) : v.toDecimal();
}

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
        // As the first change spelled them; the server matches without case.
        const StockChange& m = *m_moves.constFind(k);
        // Seven values per key, in the order column1 to column7. The number is taken after the
        // mark is appended, so it starts at 1. The closing blank stands in for a null colour, size
        // or batch in the joins.
        params << Value(qint64(marks.size())) << m.store << m.productId << m.colour << m.size << m.batch << QString();
    }
    // Bound twice because the shop's condition appears twice, for s and then for l, both after the
    // VALUES.
    shop.bind(params);
    shop.bind(params);
    // VALUES names its columns column1 … on both engines.
    return rt::Transaction::Query{
        QStringLiteral("SELECT a.n, a.cnt, a.low, a.total, l.Amount FROM (SELECT k.column1 AS n, COUNT(s.IID) AS "
                       "cnt, MIN(s.IID) AS low, SUM(s.Amount) AS total FROM (VALUES %1) k LEFT JOIN T_Store s ON "
                       "s.Ck = k.column2 AND s.PID = k.column3 AND COALESCE(s.Ys, k.column7) = k.column4 AND "
                       "COALESCE(s.Size, k.column7) = k.column5 AND COALESCE(s.Ph, k.column7) = k.column6%2 GROUP BY "
                       "k.column1) a LEFT JOIN T_Store l ON l.IID = a.low%3 ORDER BY a.n")
            .arg(marks.join(QStringLiteral(", ")), shop.andCond(QStringLiteral("s")), shop.andCond(QStringLiteral("l"))),
        params};
}

std::optional<rt::Transaction::Query> keptStockVoid(const QList<StockChange>& moved, const brix::ShopScope& shop)
{
    if (moved.isEmpty())
        return std::nullopt;
    QStringList terms;
    QList<Value> params;
    for (const StockChange& m : moved) {
        // Typed, so that a blank batch asks the server nothing in a trip of its own.
        terms << QStringLiteral("(PID = CAST(? AS CITEXT) AND Ck = CAST(? AS TEXT) AND (Ph = CAST(? AS CITEXT) OR Ph = "
                                "CAST(? AS CITEXT)))");
        // The blank is the second batch compared, so kept rows with a blank batch go whichever
        // batch moved.
        params << m.productId << m.store << m.batch << QString();
    }
    shop.bind(params);
    return rt::Transaction::Query{QStringLiteral("DELETE FROM T_StoreKept WHERE (") + terms.join(QStringLiteral(" OR "))
                                      + QStringLiteral(")") + shop.andCond(),
                                  params};
}

QList<StockMoves::Rows> StockMoves::rowsIn(const rt::RowSet& answer) const
{
    QList<Rows> rows;
    const qsizetype n = moving().size();
    for (int i = 1; i <= n; ++i) {
        // Column 5 is the amount in the lowest row; that row's key is column 3.
        const Value low = answer.value(i, 5);
        rows.append({answer.value(i, 2).toLong(), answer.value(i, 3),
                     low.isNull() ? rt::Decimal(0) : low.toDecimal(), onHand(answer, i)});
    }
    return rows;
}

bool StockMoves::write(bizcore::SaveContext& c, const rt::RowSet& answer, const Write& how) const
{
    return write(c.unit, c.shop, c.out.step, [&c](const QString& text) { return c.refuse(text); }, rowsIn(answer),
                 how);
}

bool StockMoves::write(bizcore::DeleteContext& c, const QList<Rows>& rows, const Write& how) const
{
    return write(c.unit, c.shop, c.out.step, [&c](const QString& text) { return c.refuse(text); }, rows, how);
}

bool StockMoves::write(brix::ShopUnit& unit, const brix::ShopScope& shop, QString& failedStep,
                       const std::function<bool(const QString&)>& refuse, const QList<Rows>& found,
                       const Write& how) const
{
    const QList<QStringList> keys = moving();
    QStringList marks;
    QList<Value> params, rows;
    QList<StockChange> made, moved;
    for (int i = 0; i < keys.size(); ++i) {
        const StockChange& move = *m_moves.constFind(keys.at(i));
        if (how.products && !how.products->contains(move.productId.trimmed().toLower()))
            continue;
        moved << move;
        // The index counts the keys skipped above too, which keeps it in step with the rows found.
        const Rows at = found.value(i);
        if (at.count == 0) {
            made << move;
            continue;
        }
        // The least the lowest row may hold after the take: what the
        // address's other rows leave short.
        const bool checked = how.noneBelowZero && move.quantity.sign() < 0;
        marks << QStringLiteral("(CAST(? AS BIGINT), CAST(? AS DECIMAL(18,6)), CAST(? AS INTEGER), "
                                "CAST(? AS DECIMAL(18,6)))");
        // With 3 in the lowest row and 5 in another, the floor is 3 - 8 = -5. Taking 7 leaves -4
        // and passes; taking 9 leaves -6 and the row is not updated. The lowest row alone may thus
        // go negative while the address's total does not.
        params << at.low << Value(move.quantity) << Value(checked ? 1 : 0) << Value(at.lowAmount - at.total);
        rows << at.low;
    }
    if (!marks.isEmpty()) {
        params << rows;
        shop.bind(params);
        // The row's key, its change, whether it is checked, the least it may
        // hold after it.
        unit.failing(how.step);
        // A row held back by the floor makes the statement touch fewer rows than the count passed
        // with the refusal texts.
        if (!unit.later(
                QStringLiteral("UPDATE T_Store SET Amount = COALESCE(T_Store.Amount, 0) + k.column2 FROM (VALUES "
                               "%1) k WHERE T_Store.IID IN (%2)%3 AND k.column1 = T_Store.IID AND (k.column3 = 0 "
                               "OR COALESCE(T_Store.Amount, 0) + k.column2 >= k.column4)")
                    .arg(marks.join(QStringLiteral(", ")),
                         QStringList(rows.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                         shop.andCond(QStringLiteral("T_Store"))),
                params, int(rows.size()), how.refusal, how.refusalNow))
            return false;
    }
    unit.failing(how.step);
    if (how.voidKept)
        if (const std::optional<rt::Transaction::Query> q = keptStockVoid(moved, shop);
            q && !unit.later(q->sql, q->params))
            return false;
    // An address without a row yet (rare): made now.
    const ShopDataService service;
    // These go through the service one by one, after the update is queued; the first failure ends
    // the write with its step named.
    for (const StockChange& move : made) {
        QString error;
        if (!service.adjustStock(move, &error)) {
            failedStep = how.step;
            return refuse(how.madeFailure ? how.madeFailure(error) : how.refusal + error);
        }
    }
    return true;
}

} // namespace pos
