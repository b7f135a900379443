#include "business/stock/stock_rows.h"

#include "business/stock/kept_balances_p.h"

#include <QStringList>

using rt::Decimal;
using rt::Value;

rt::Transaction::Query bizcore::newStockRowsQuery(const QList<NewStockRow>& rows,
                                                  const rt::Transaction::Query& firstKey, bool skipTaken,
                                                  const brix::ShopScope& shop)
{
    // The newest line of the key in a line table (by NDate, then key).
    auto newest = [&](const char* table) {
        return QStringLiteral("(SELECT l.IID FROM %1 l WHERE l.ProductID = k.pid AND COALESCE(l.Ph, '') = k.ph "
                              "AND l.Ck = k.ck%2 ORDER BY l.NDate DESC, l.IID DESC LIMIT 1)")
            .arg(QLatin1String(table), shop.andCond(QStringLiteral("l")));
    };
    // Padded to a count of 1, 2, 4, ... with rows numbered 0, which write
    // nothing: a few texts the connection keeps prepared.
    qsizetype size = 1;
    while (size < rows.size())
        size *= 2;
    QStringList marks;
    QList<Value> params;
    for (qsizetype n = 0; n < size; ++n) {
        const NewStockRow& r = rows.at(std::min(n, rows.size() - 1));
        marks << QStringLiteral("(%1, ?, CAST(? AS CITEXT), CAST(? AS CITEXT), CAST(? AS DECIMAL(18,6)), %2, "
                                "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS DECIMAL(18,6)), "
                                "CAST(? AS DECIMAL(18,6)), CAST(? AS TIMESTAMP))")
                     .arg(n < rows.size() ? n + 1 : 0)
                     .arg(r.address ? 1 : 0);
        params << r.ck << r.pid << Value(r.ph) << r.quantity;
        if (r.address)
            params << r.address->colour << r.address->size << r.address->cost << r.address->price
                   << r.address->stamp;
        else
            params << Value() << Value() << Value() << Value() << Value();
    }
    // The newest purchase line's, the newest delivery line's, the product's.
    for (int i = 0; i < 3; ++i)
        shop.bind(params);
    params << firstKey.params;
    // Within a shop the rows carry its RegID.
    shop.bind(params);
    // A purchase line, when the key has one, gives the origin data and the
    // cost; else a delivery line. A product without a retail price takes
    // the newest delivery line's prices. An address keeps what it moved.
    rt::Transaction::Query q;
    q.sql =
        QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, PName, Spell, GG, Unit, ProductType, Ph, InPrice, Price, "
                       "PrePrice, Amount, CD, Scrq, Bzq, Dqsj, Ys, Size, PP, HH, TypeCode, TM, SuppName, NDate%1) "
                       "WITH k(n, ck, pid, ph, amount, addr, ys, size, kcost, kprice, stamp) AS (VALUES ")
            .arg(shop.active ? QStringLiteral(", RegID") : QString())
        + marks.join(QStringLiteral(", "))
        // Materialized: read again and again below, each newest line would
        // be looked up at every mention.
        + QStringLiteral("), x AS MATERIALIZED (SELECT k.*, ") + newest("T_BillInDetail") + QStringLiteral(" AS inl, ")
        + newest("T_BillDetail")
        + QStringLiteral(
              " AS outl FROM k WHERE k.n > 0), y AS (SELECT x.*, p.IID AS known, p.ProductName, p.Spell, p.GG, p.Unit, "
              "p.ProductType, p.InPrice AS pin, p.Price AS pprice, (p.Price IS NULL OR p.Price = 0) AS needprice, "
              "p.Ys AS pys, p.Size AS psize, p.PP AS ppp, p.HH AS phh, p.TypeCode AS ptypecode, p.TM AS ptm, "
              "i.InPrice AS iin, i.CD AS icd, i.Scrq AS iscrq, i.Bzq AS ibzq, i.Dqsj AS idqsj, i.SuppName AS isupp, "
              "o.InPrice AS oin, o.Price AS oprice, o.CD AS ocd, o.Scrq AS oscrq, o.Bzq AS obzq, o.Dqsj AS odqsj "
              "FROM x LEFT JOIN T_Product p ON p.ProductID = x.pid%4 LEFT JOIN T_BillInDetail i ON i.IID = x.inl "
              "LEFT JOIN T_BillDetail o ON o.IID = x.outl), z AS (SELECT y.*, CASE WHEN y.addr = 1 THEN y.kprice "
              "WHEN y.needprice AND y.outl IS NOT NULL THEN y.oprice ELSE y.pprice END AS price FROM y) "
              "SELECT m.top + z.n, z.ck, z.pid, CASE WHEN z.known IS NULL THEN '' ELSE z.ProductName END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.Spell END, CASE WHEN z.known IS NULL THEN '' ELSE z.GG END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.Unit END, "
              "CASE WHEN COALESCE(z.ProductType, '') = '' THEN '无' ELSE z.ProductType END, z.ph, "
              "CASE WHEN z.addr = 1 THEN z.kcost WHEN z.inl IS NOT NULL THEN z.iin WHEN z.outl IS NOT NULL THEN z.oin "
              "ELSE z.pin END, z.price, z.price, z.amount, "
              "COALESCE(CASE WHEN z.inl IS NOT NULL THEN z.icd ELSE z.ocd END, ''), "
              "CASE WHEN z.inl IS NOT NULL THEN z.iscrq ELSE z.oscrq END, "
              "COALESCE(CASE WHEN z.inl IS NOT NULL THEN z.ibzq ELSE z.obzq END, ''), "
              "CASE WHEN z.inl IS NOT NULL THEN z.idqsj ELSE z.odqsj END, "
              "CASE WHEN z.addr = 1 THEN z.ys WHEN z.known IS NULL THEN '' ELSE z.pys END, "
              "CASE WHEN z.addr = 1 THEN z.size WHEN z.known IS NULL THEN '' ELSE z.psize END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.ppp END, CASE WHEN z.known IS NULL THEN '' ELSE z.phh END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.ptypecode END, CASE WHEN z.known IS NULL THEN '' ELSE z.ptm END, "
              "CASE WHEN z.inl IS NOT NULL THEN COALESCE(z.isupp, '') ELSE '' END, z.stamp%1 "
              "FROM (SELECT (%3) - 1 AS top%2) m CROSS JOIN z ORDER BY z.n%5")
              .arg(shop.active ? QStringLiteral(", m.reg") : QString(),
                   shop.active ? QStringLiteral(", CAST(? AS TEXT) AS reg") : QString(), firstKey.sql,
                   shop.andCond(QStringLiteral("p")), skipTaken ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString());
    q.params = params;
    return q;
}

rt::Transaction::Query bizcore::detail::newStockRowsQuery(rt::Transaction& t, const QList<StockChange>& keys,
                                                          const QList<int>& which, const QList<Decimal>& quantities,
                                                          qint64 first)
{
    QList<NewStockRow> rows;
    rows.reserve(which.size());
    for (const int i : which)
        rows << NewStockRow{keys.at(i).ck, keys.at(i).pid, keys.at(i).ph, quantities.at(i), std::nullopt};
    // Keys taken ahead, else by the statement itself.
    const rt::Transaction::Query firstKey =
        first > 0 ? rt::Transaction::Query{QStringLiteral("CAST(? AS BIGINT)"), {Value(first)}}
                  : rt::Transaction::Query{QStringLiteral("rt_next_key(CAST(? AS TEXT), CAST(? AS INTEGER))"),
                                           {Value(QStringLiteral("T_Store")), Value(qint32(which.size()))}};
    return bizcore::newStockRowsQuery(rows, firstKey, first <= 0, brix::shopScope(t));
}
