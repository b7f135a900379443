#include "business/stock/stock_rows.h"

#include "business/stock/kept_balances_p.h"

#include <QStringList>

#include <algorithm>

using rt::Decimal;
using rt::Value;

rt::Transaction::Query bizcore::newStockRowsQuery(rt::Transaction& t, const QList<NewStockRow>& rows,
                                                  const std::optional<rt::Transaction::Query>& firstKey, bool skipTaken,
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
            params << r.address->colour << r.address->size << r.address->cost << r.address->price << r.address->stamp;
        else
            params << Value() << Value() << Value() << Value() << Value();
    }
    // The newest purchase line's, the newest delivery line's, the product's.
    for (int i = 0; i < 3; ++i)
        shop.bind(params);
    // A rebuilt key's lines by colour and size (a table without sizes moves
    // the empty one), as the rebuild of a key's several rows sums them.
    // Addresses alone (the till's, the repair desk's) read no lines.
    const bool rebuilt = std::any_of(rows.cbegin(), rows.cend(), [](const NewStockRow& r) { return !r.address; });
    QStringList arms;
    for (const detail::kept::MovementArm& a : detail::kept::kMovementArms) {
        const rt::TableColumns* columns = rebuilt ? t.tableColumns(QLatin1String(a.table)) : nullptr;
        const bool sized = columns && columns->find(QStringLiteral("Size"));
        if (rebuilt)
            arms << QStringLiteral("SELECT z.n AS n, COALESCE(d.Ys, '') AS y, %1 AS s, %2d.Amount AS a FROM z JOIN %3 "
                                   "d ON d.ProductID = z.pid AND d.%4 = z.ck AND (z.ph = '' OR d.Ph = z.ph) WHERE "
                                   "z.addr = 0%5")
                        .arg(sized ? QStringLiteral("COALESCE(d.Size, '')")
                                   : QStringLiteral("CAST('' AS VARCHAR(255))"),
                             QLatin1String(a.sign), QLatin1String(a.table), QLatin1String(a.storeColumn),
                             a.notCancelled("d."));
    }
    if (!rebuilt)
        arms << QStringLiteral("SELECT 0 AS n, '' AS y, '' AS s, CAST(0 AS DECIMAL(18,6)) AS a WHERE 1 = 0");
    // The rows' keys: the first rows' (one a key) taken ahead, a key's
    // further rows after them; where the server gives keys, taken by the
    // statement: all of them at once, or the further rows' alone after the
    // keys taken ahead.
    rt::Transaction::Query sequence;
    const bool bySequence = t.nextKeysQuery({{QStringLiteral("T_Store"), 1}}, sequence);
    const QString all = QStringLiteral("rt_next_key(CAST(? AS TEXT), CAST((SELECT COUNT(*) FROM w) AS INTEGER))");
    if (firstKey)
        params << firstKey->params;
    else
        params << Value(QStringLiteral("T_Store"));
    // The count of first rows, bound: a text per padded count, not per count.
    params << Value(qint64(rows.size()));
    const bool furtherBySequence = firstKey && bySequence;
    if (furtherBySequence)
        params << Value(QStringLiteral("T_Store"));
    // Within a shop the rows carry its RegID.
    shop.bind(params);
    // A purchase line, when the key has one, gives the origin data and the
    // cost; else a delivery line. A product without a retail price takes
    // the newest delivery line's prices. An address keeps what it moved.
    // A rebuilt key gets a row for each colour and size its lines leave
    // something of, a line whose colour and size are each empty or the
    // product's own counting as the product's; the product's alone where they leave
    // nothing. The lowest row (the product's where it has one) holds what
    // the others leave, the others each their own lines, as the rebuild
    // of a key's several rows writes them.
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
              "FROM x LEFT JOIN T_Product p ON p.ProductID = x.pid%1 LEFT JOIN T_BillInDetail i ON i.IID = x.inl "
              "LEFT JOIN T_BillDetail o ON o.IID = x.outl), z AS MATERIALIZED (SELECT y.*, CASE WHEN y.addr = 1 "
              "THEN y.kprice WHEN y.needprice AND y.outl IS NOT NULL THEN y.oprice ELSE y.pprice END AS price, CASE "
              "WHEN y.known IS NULL THEN '' ELSE COALESCE(y.pys, '') END AS py, CASE WHEN y.known IS NULL THEN '' "
              "ELSE COALESCE(y.psize, '') END AS ps FROM y), mv AS (")
              .arg(shop.andCond(QStringLiteral("p")))
        + arms.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(
              "), g AS (SELECT mv.n AS n, CASE WHEN (mv.y = '' OR mv.y = z.py) AND (mv.s = '' OR mv.s = z.ps) THEN 0 "
              "ELSE 1 END AS o, CASE WHEN (mv.y = '' OR mv.y = z.py) AND (mv.s = '' OR mv.s = z.ps) THEN z.py ELSE "
              "mv.y END AS y, CASE WHEN (mv.y = '' OR mv.y = z.py) AND (mv.s = '' OR mv.s = z.ps) THEN z.ps ELSE "
              "mv.s END AS s, mv.a AS a FROM mv JOIN z ON z.n = mv.n), v AS (SELECT n, o, y, s, SUM(a) AS a FROM g "
              "GROUP BY n, o, y, s), vr AS (SELECT n, o, y, s, a FROM v WHERE a <> 0 UNION ALL SELECT z.n, 0, z.py, "
              "z.ps, 0 FROM z WHERE z.addr = 0 AND NOT EXISTS (SELECT 1 FROM v WHERE v.n = z.n AND v.a <> 0) UNION "
              "ALL SELECT z.n, 0, z.ys, z.size, 0 FROM z WHERE z.addr = 1), w AS (SELECT vr.*, row_number() OVER "
              "(PARTITION BY vr.n ORDER BY vr.o, vr.y, vr.s) AS r FROM vr), e AS (SELECT w.*, row_number() OVER "
              "(PARTITION BY CASE WHEN w.r = 1 THEN 0 ELSE 1 END ORDER BY w.n, w.r) AS f, CASE WHEN w.r = 1 THEN "
              "COALESCE((SELECT SUM(b.a) FROM w b WHERE b.n = w.n AND b.r > 1), 0) END AS others FROM w) "
              "SELECT CASE WHEN e.r = 1 THEN m.top + z.n ELSE %5 + e.f END, z.ck, z.pid, CASE WHEN z.known IS NULL "
              "THEN '' ELSE z.ProductName END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.Spell END, CASE WHEN z.known IS NULL THEN '' ELSE z.GG END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.Unit END, "
              "CASE WHEN COALESCE(z.ProductType, '') = '' THEN '无' ELSE z.ProductType END, z.ph, "
              "CASE WHEN z.addr = 1 THEN z.kcost WHEN z.inl IS NOT NULL THEN z.iin WHEN z.outl IS NOT NULL THEN z.oin "
              "ELSE z.pin END, z.price, z.price, CASE WHEN e.r = 1 THEN z.amount - e.others ELSE e.a END, "
              "COALESCE(CASE WHEN z.inl IS NOT NULL THEN z.icd ELSE z.ocd END, ''), "
              "CASE WHEN z.inl IS NOT NULL THEN z.iscrq ELSE z.oscrq END, "
              "COALESCE(CASE WHEN z.inl IS NOT NULL THEN z.ibzq ELSE z.obzq END, ''), "
              // The product's own row keeps its colour and size as the
              // product holds them (none stays none).
              "CASE WHEN z.inl IS NOT NULL THEN z.idqsj ELSE z.odqsj END, CASE WHEN e.o = 0 AND z.addr = 0 AND "
              "z.known IS NOT NULL THEN z.pys ELSE e.y END, CASE WHEN e.o = 0 AND z.addr = 0 AND z.known IS NOT NULL "
              "THEN z.psize ELSE e.s END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.ppp END, CASE WHEN z.known IS NULL THEN '' ELSE z.phh END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.ptypecode END, CASE WHEN z.known IS NULL THEN '' ELSE z.ptm END, "
              "CASE WHEN z.inl IS NOT NULL THEN COALESCE(z.isupp, '') ELSE '' END, z.stamp%1 "
              "FROM (SELECT (%3) - 1 AS top, CAST(? AS BIGINT) AS firsts%6%2) m CROSS JOIN e JOIN z ON z.n = e.n ORDER BY e.n, e.r%4")
              .arg(shop.active ? QStringLiteral(", m.reg") : QString(),
                   shop.active ? QStringLiteral(", CAST(? AS TEXT) AS reg") : QString(), firstKey ? firstKey->sql : all,
                   skipTaken ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString(),
                   furtherBySequence ? QStringLiteral("m.further") : QStringLiteral("m.top + m.firsts"),
                   furtherBySequence
                       ? QStringLiteral(", (SELECT rt_next_key(CAST(? AS TEXT), CAST(c.c AS INTEGER)) - 1 FROM (SELECT "
                                        "COUNT(*) AS c FROM w WHERE w.r > 1) c WHERE c.c > 0) AS further")
                       : QString());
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
    std::optional<rt::Transaction::Query> firstKey;
    if (first > 0)
        firstKey = rt::Transaction::Query{QStringLiteral("CAST(? AS BIGINT)"), {Value(first)}};
    return bizcore::newStockRowsQuery(t, rows, firstKey, first <= 0, brix::shopScope(t));
}
