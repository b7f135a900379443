// Stock moved by address: the read of each moving address's rows, their one
// guarded update with the unit's commit, and a row made where an address has
// none.

#include "business/stock/stock_moves.h"
#include "business/stock/stock_rows.h"

#include "common/keys.h"
#include "common/shop_unit.h"
#include "runtime/core/clock.h"

using rt::Value;

namespace bizcore {

// Only builds the statement and does not run it; write() queues or executes it. Where the key
// cannot be taken by the statement, though, brix::nextKeys has already run on t by the time this
// returns, so call it only for a row that will be made.
std::optional<rt::Transaction::Query> newStockRow(rt::Transaction& t, const StockMove& move,
                                                  const brix::ShopScope& shop, bool* keyed)
{
    rt::Transaction::Query key;
    // Only the yes or no matters here; the query put into key is not used. keyed is set before any
    // key is taken, so the caller can read it even when nothing is returned.
    const bool itself = t.nextKeysQuery({{QStringLiteral("T_Store"), 1}}, key);
    if (keyed)
        *keyed = itself;
    std::optional<rt::Transaction::Query> first;
    if (!itself) {
        const qint64 iid = brix::nextKeys(t, QStringLiteral("T_Store"), 1);
        if (iid <= 0)
            return std::nullopt;
        first = rt::Transaction::Query{QStringLiteral("CAST(? AS BIGINT)"), {Value(iid)}};
    }
    return newStockRowsQuery(t,
                             {{move.store, move.productId, move.batch, move.quantity,
                               NewStockRow::Address{move.colour, move.size, move.cost, move.price, rt::now()}}},
                             first, false, shop);
}

// The store keeps its case while the other parts are lowered, matching read(), which compares the
// store as TEXT and the rest as CITEXT. Products "A1" and "a1" thus share one entry, but stores
// "X" and "x" make two.
QStringList StockMoves::keyOf(const StockMove& change)
{
    return {change.store, change.productId.toLower(), change.colour.toLower(), change.size.toLower(),
            change.batch.toLower()};
}

// The first change of an address fixes its spelling, cost and price; later ones add only their
// quantity. After -2 and +2 the entry stays in the map with 0, and moving() leaves it out.
void StockMoves::add(const StockMove& change)
{
    const QStringList key = keyOf(change);
    auto it = m_moves.find(key);
    if (it == m_moves.end()) {
        m_moves.insert(key, change);
        return;
    }
    it->quantity += change.quantity;
}

// The map's key order numbers the addresses for read(), rowsIn(), rowOf() and write(). Finish
// every add() before read(): a new address, or one whose sum becomes or stops being 0, shifts the
// numbers after it, and rows already found would be paired with the wrong address.
QList<QStringList> StockMoves::moving() const
{
    QList<QStringList> out;
    for (auto it = m_moves.cbegin(); it != m_moves.cend(); ++it)
        if (!it->quantity.isZero())
            out << it.key();
    return out;
}

bool StockMoves::isEmpty() const { return moving().isEmpty(); }

// indexOf gives -1 for an address that does not move, so adding 1 yields both the 1-based row and
// the 0 for none.
int StockMoves::rowOf(const StockMove& change) const { return int(moving().indexOf(keyOf(change))) + 1; }

// Column 4 is the sum over the address's rows; it is null when the address has no row, which
// counts as 0.
rt::Decimal StockMoves::onHand(const rt::RowSet& answer, int row)
{
    const Value v = answer.value(row, 4);
    return v.isNull() ? rt::Decimal(0) : v.toDecimal();
}

// Both joins are LEFT and the shop's condition sits in their ON parts, so an address without a
// stock row still answers, with count 0 and a null key. rowsIn() needs that one row per address,
// in order.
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
        const StockMove& m = *m_moves.constFind(k);
        // The mark is appended first, so its size is the 1-based number n. The last value is the
        // blank that stands in for a null colour, size or batch in the stock row.
        params << Value(qint64(marks.size())) << m.store << m.productId << m.colour << m.size << m.batch << QString();
    }
    // Bound twice because the text holds the shop's condition twice, for s and then for l, both
    // after the keys.
    shop.bind(params);
    shop.bind(params);
    // VALUES names its columns column1 … on both engines.
    return rt::Transaction::Query{
        QStringLiteral("SELECT a.n, a.cnt, a.low, a.total, l.Amount FROM (SELECT k.column1 AS n, COUNT(s.IID) AS "
                       "cnt, MIN(s.IID) AS low, SUM(s.Amount) AS total FROM (VALUES %1) k LEFT JOIN T_Store s ON "
                       "s.Ck = k.column2 AND s.PID = k.column3 AND COALESCE(s.Ys, k.column7) = k.column4 AND "
                       "COALESCE(s.Size, k.column7) = k.column5 AND COALESCE(s.Ph, k.column7) = k.column6%2 GROUP BY "
                       "k.column1) a LEFT JOIN T_Store l ON l.IID = a.low%3 ORDER BY a.n")
            .arg(marks.join(QStringLiteral(", ")), shop.andCond(QStringLiteral("s")),
                 shop.andCond(QStringLiteral("l"))),
        params};
}

// Quantities are not looked at: each move passed in voids its key. The blank bound beside the
// batch reaches the store-level key; for a move without a batch both terms name the same rows.
std::optional<rt::Transaction::Query> keptStockVoid(const QList<StockMove>& moved, const brix::ShopScope& shop)
{
    if (moved.isEmpty())
        return std::nullopt;
    QStringList terms;
    QList<Value> params;
    for (const StockMove& m : moved) {
        // Typed, so that a blank batch asks the server nothing in a trip of its own.
        terms << QStringLiteral("(PID = CAST(? AS CITEXT) AND Ck = CAST(? AS TEXT) AND (Ph = CAST(? AS CITEXT) OR Ph = "
                                "CAST(? AS CITEXT)))");
        params << m.productId << m.store << m.batch << QString();
    }
    shop.bind(params);
    return rt::Transaction::Query{QStringLiteral("DELETE FROM T_StoreKept WHERE (") + terms.join(QStringLiteral(" OR "))
                                      + QStringLiteral(")") + shop.andCond(),
                                  params};
}

// Takes answer row i for address i without comparing n, so it must get the answer of read() on the
// same set of moves.
QList<StockMoves::Rows> StockMoves::rowsIn(const rt::RowSet& answer) const
{
    QList<Rows> rows;
    const qsizetype n = moving().size();
    for (int i = 1; i <= n; ++i) {
        const Value low = answer.value(i, 5);
        rows.append({answer.value(i, 2).toLong(), answer.value(i, 3), low.isNull() ? rt::Decimal(0) : low.toDecimal(),
                     onHand(answer, i)});
    }
    return rows;
}

rt::Transaction::Query StockMoves::rowsColumns(const QString& alias, const QString& store, const QString& product,
                                               const brix::ShopScope& shop)
{
    // The blank bound and cast: it asks the server no type.
    const QString blank = QStringLiteral("CAST(? AS VARCHAR(50))");
    // Each of the three columns uses the blank twice, once per side, so a null and an empty text
    // compare equal. That makes six blanks per use of this text.
    QString same;
    for (const char* column : {"Ys", "Size", "Ph"})
        same += QStringLiteral(" AND COALESCE(o.%1, %2) = COALESCE(%3.%1, %2)")
                    .arg(QString::fromLatin1(column), blank, alias);
    const QString from = QStringLiteral("FROM T_Store o WHERE o.Ck = %1.%2 AND o.PID = %1.%3%4%5")
                             .arg(alias, store, product, same, shop.andCond(QStringLiteral("o")));
    QList<Value> params;
    // The FROM text is repeated in four subselects, so its parameters are too: 24 blanks in all,
    // with the shop's binding after each six.
    for (int read = 0; read < 4; ++read) {
        for (int i = 0; i < 6; ++i)
            params << QString();
        shop.bind(params);
    }
    return {QStringLiteral("(SELECT COUNT(o.IID) %1), (SELECT MIN(o.IID) %1), (SELECT SUM(o.Amount) %1), "
                           "(SELECT o.Amount %1 ORDER BY o.IID LIMIT 1)")
                .arg(from),
            params};
}

// The columns come as count, lowest key, total, lowest's stock, while Rows holds the lowest's
// stock before the total; hence 3 before 2.
StockMoves::Rows StockMoves::rowsAt(const QList<Value>& row, int first)
{
    auto amount = [&](int i) {
        const Value v = row.value(first + i);
        return v.isNull() ? rt::Decimal(0) : v.toDecimal();
    };
    return {row.value(first).toLong(), row.value(first + 1), amount(3), amount(2)};
}

// Changes that net to 0 are skipped, and of several entries for one address the last wins. Gaps
// are padded with a count of 0, which write() takes as an address without a row and makes one, so
// found must cover every moving address that has rows.
QList<StockMoves::Rows> StockMoves::rowsOf(const QList<std::pair<StockMove, Rows>>& found) const
{
    QList<Rows> rows;
    for (const auto& [move, at] : found)
        if (const int n = rowOf(move); n > 0) {
            while (rows.size() < n)
                rows.append(Rows{});
            rows[n - 1] = at;
        }
    return rows;
}

bool StockMoves::write(brix::ShopUnit& unit, const QList<Rows>& found, const Write& how, const Refuse& refuse) const
{
    const brix::ShopScope& shop = unit.shop();
    const QList<QStringList> keys = moving();
    QStringList marks;
    QList<Value> params, rows;
    QList<StockMove> made, moved;
    for (int i = 0; i < keys.size(); ++i) {
        const StockMove& move = *m_moves.constFind(keys.at(i));
        // Skipping leaves i in step with found, whose entries cover all moving addresses. A
        // skipped move also keeps its kept balances, as it never enters moved.
        if (how.products && !how.products->contains(move.productId.trimmed().toLower()))
            continue;
        moved << move;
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
        // Example: the lowest row holds 2 and the others 3, so the least is 2 - 5 = -3. Taking 4
        // leaves -2 and passes; taking 6 leaves -4 and the row is not updated.
        params << at.low << Value(move.quantity) << Value(checked ? 1 : 0) << Value(at.lowAmount - at.total);
        rows << at.low;
    }
    if (!marks.isEmpty()) {
        // The keys go in again for the IN list, which follows the VALUES in the text; the shop
        // comes last.
        params << rows;
        shop.bind(params);
        // The row's key, its change, whether it is checked, the least it may
        // hold after it.
        unit.failing(how.step);
        // The number of rows is the guard: a row that has gone, or whose stock no longer covers
        // the take, leaves the update short of it.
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
    // Named again because the block above is skipped when no address has a row.
    unit.failing(how.step);
    if (how.voidKept)
        if (const std::optional<rt::Transaction::Query> q = keptStockVoid(moved, shop);
            q && !unit.later(q->sql, q->params))
            return false;
    // An address without a row yet: where the statement takes its key (a
    // chain's server) its row goes with the commit, its key and its
    // product's names taken by the statement (no trip of its own inside the
    // lock); else it is made now, its key taken first.
    rt::Transaction& t = unit.t();
    for (const StockMove& move : made) {
        bool keyed = false;
        const std::optional<rt::Transaction::Query> q = newStockRow(t, move, shop, &keyed);
        if (q && keyed) {
            // Queued like the update, and expected to insert exactly one row.
            if (!unit.later(q->sql, q->params, 1, how.refusal))
                return false;
        } else if (!q || t.execute(q->sql, q->params) != 0) {
            const QString error = t.sqlErrText();
            const QString text = how.madeFailure ? how.madeFailure(error) : how.refusal + error;
            // The callback's result becomes that of write(), and the addresses still left in made
            // get no row.
            return refuse ? refuse(how.step, text) : unit.refuse(text);
        }
    }
    return true;
}

} // namespace bizcore
