#include "business/stock/stock_rows.h"

#include "business/stock/kept_balances_p.h"
#include "business/stock/stock_inserts_p.h"

#include <QStringList>

#include <algorithm>

using rt::Decimal;
using rt::Value;

QString bizcore::standsSql(const QString& c, const QString& s, const QString& py, const QString& ps, int part)
{
    return QStringLiteral("CASE WHEN (%1 = '' OR LOWER(%1) = LOWER(%3)) AND (%2 = '' OR LOWER(%2) = LOWER(%4)) THEN "
                          "LOWER(%5) ELSE LOWER(%6) END")
        .arg(c, s, py, ps, part == 0 ? py : ps, part == 0 ? c : s);
}

QString bizcore::lineRowSql(const QString& rows, const QString& c, const QString& s, const QString& py,
                            const QString& ps)
{
    const QString ry = QStringLiteral("r.ry"), rz = QStringLiteral("r.rz");
    return QStringLiteral("COALESCE((SELECT MIN(r.iid) FROM %1 r WHERE %2 = %3 AND %4 = %5), CASE WHEN (%6 = '' OR "
                          "LOWER(%6) = LOWER(%8)) AND (%7 = '' OR LOWER(%7) = LOWER(%9)) AND (%8 <> '' OR %9 <> '') "
                          "THEN NULL ELSE (SELECT MIN(r.iid) FROM %1 r WHERE (%6 = '' OR LOWER(%6) = LOWER(r.ry)) AND "
                          "(%7 = '' OR LOWER(%7) = LOWER(r.rz))) END)")
        .arg(rows, standsSql(ry, rz, py, ps, 0), standsSql(c, s, py, ps, 0), standsSql(ry, rz, py, ps, 1),
             standsSql(c, s, py, ps, 1), c, s, py, ps);
}

std::pair<QString, QString> bizcore::standsFor(const QString& colour, const QString& size, const QString& pcolour,
                                               const QString& psize)
{
    const bool own = (colour.isEmpty() || colour.compare(pcolour, Qt::CaseInsensitive) == 0)
        && (size.isEmpty() || size.compare(psize, Qt::CaseInsensitive) == 0);
    return own ? std::pair{pcolour.toLower(), psize.toLower()} : std::pair{colour.toLower(), size.toLower()};
}

bool bizcore::movesRow(const QString& colour, const QString& size, const QString& rowColour, const QString& rowSize,
                       const QString& pcolour, const QString& psize)
{
    const auto line = standsFor(colour, size, pcolour, psize);
    if (line == standsFor(rowColour, rowSize, pcolour, psize))
        return true;
    if (line == std::pair{pcolour.toLower(), psize.toLower()} && (!pcolour.isEmpty() || !psize.isEmpty()))
        return false;
    return (colour.isEmpty() || colour.compare(rowColour, Qt::CaseInsensitive) == 0)
        && (size.isEmpty() || size.compare(rowSize, Qt::CaseInsensitive) == 0);
}

namespace {

// The rows of the key of z-like alias k, as lineRowSql reads them.
QString keyRows(const QString& k)
{
    return QStringLiteral("(SELECT st.IID AS iid, COALESCE(st.Ys, '') AS ry, COALESCE(st.Size, '') AS rz FROM T_Store "
                          "st WHERE st.Ck = %1.ck AND st.PID = %1.pid AND (st.Ph = %1.ph OR (st.Ph IS NULL AND %1.ph = "
                          "'')))")
        .arg(k);
}

} // namespace

rt::Transaction::Query bizcore::newStockRowsQuery(rt::Transaction& t, const QList<NewStockRow>& given,
                                                  const std::optional<rt::Transaction::Query>& firstKey, bool skipTaken,
                                                  const brix::ShopScope& shop)
{
    // A key's first rows and addresses take the first keys, one each in
    // order; lacking rows none of them: they go last.
    QList<NewStockRow> rows;
    rows.reserve(given.size());
    for (const NewStockRow& r : given)
        if (!r.lacking)
            rows << r;
    const qsizetype firsts = rows.size();
    for (const NewStockRow& r : given)
        if (r.lacking)
            rows << r;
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
                     .arg(r.address       ? 1
                              : r.lacking ? 2
                                          : 0);
        params << r.ck << r.pid << Value(r.ph) << r.quantity;
        if (r.address)
            params << r.address->colour << r.address->size << r.address->cost << r.address->price << r.address->stamp;
        else if (r.lacking && r.lacking->named)
            params << Value(r.lacking->colour) << Value(r.lacking->size) << Value() << Value() << Value();
        else
            params << Value() << Value() << Value() << Value() << Value();
    }
    // The newest purchase line's, the newest delivery line's, the product's.
    for (int i = 0; i < 3; ++i)
        shop.bind(params);
    // A rebuilt key's lines by colour and size (a table without sizes moves
    // the empty one), as the rebuild of a key's several rows sums them; a
    // lacking row's only where its colour and size may lack a row.
    // Addresses alone (the till's, the repair desk's) read no lines.
    const bool rebuilt = std::any_of(rows.cbegin(), rows.cend(), [](const NewStockRow& r) { return !r.address; });
    QStringList arms;
    for (const detail::kept::MovementArm& a : detail::kept::kMovementArms) {
        const rt::TableColumns* columns = rebuilt ? t.tableColumns(QLatin1String(a.table)) : nullptr;
        const bool sized = columns && columns->find(QStringLiteral("Size"));
        if (rebuilt)
            arms << QStringLiteral("SELECT z.n AS n, COALESCE(d.Ys, '') AS y, %1 AS s, %2d.Amount AS a FROM z JOIN %3 "
                                   "d ON d.ProductID = z.pid AND d.%4 = z.ck AND (z.ph = '' OR d.Ph = z.ph) WHERE "
                                   "z.sums = 1%5")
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
    // keys taken ahead. Lacking rows alone, where the server gives none,
    // after the largest.
    rt::Transaction::Query sequence;
    const bool bySequence = t.nextKeysQuery({{QStringLiteral("T_Store"), 1}}, sequence);
    const QString all = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM w) THEN rt_next_key(CAST(? AS TEXT), "
                                       "CAST((SELECT COUNT(*) FROM w) AS INTEGER)) END");
    std::optional<rt::Transaction::Query> first = firstKey;
    if (!first && !bySequence)
        first = rt::Transaction::Query{QStringLiteral("(SELECT COALESCE(MAX(IID), 0) + 1 FROM T_Store)"), {}};
    if (first)
        params << first->params;
    else
        params << Value(QStringLiteral("T_Store"));
    // The count of first rows, bound: a text per padded count, not per count.
    params << Value(qint64(firsts));
    const bool furtherBySequence = first && bySequence;
    if (furtherBySequence)
        params << Value(QStringLiteral("T_Store"));
    // Within a shop the rows carry its RegID.
    shop.bind(params);
    // What a line or row of the lines' colour and size stands for.
    const QString isOwn = QStringLiteral("(mv.y = '' OR LOWER(mv.y) = LOWER(z.py)) AND (mv.s = '' OR LOWER(mv.s) = "
                                         "LOWER(z.ps))");
    const QString candidate0 = standsSql(QStringLiteral("COALESCE(z.ys, '')"), QStringLiteral("COALESCE(z.size, '')"),
                                         QStringLiteral("z.py"), QStringLiteral("z.ps"), 0);
    const QString candidate1 = standsSql(QStringLiteral("COALESCE(z.ys, '')"), QStringLiteral("COALESCE(z.size, '')"),
                                         QStringLiteral("z.py"), QStringLiteral("z.ps"), 1);
    const QString candidateRow =
        lineRowSql(keyRows(QStringLiteral("z0")), QStringLiteral("COALESCE(z0.ys, '')"),
                   QStringLiteral("COALESCE(z0.size, '')"), QStringLiteral("z0.py"), QStringLiteral("z0.ps"))
        + QStringLiteral(" IS NOT NULL");
    // A purchase line, when the key has one, gives the origin data and the
    // cost; else a delivery line. A product without a retail price takes
    // the newest delivery line's prices. An address keeps what it moved.
    // A rebuilt key gets a row for each colour and size its lines leave
    // something of, a line whose colour and size are each empty or the
    // product's own counting as the product's; the product's alone where they leave
    // nothing. The lowest row (the product's where it has one) holds what
    // the others leave, the others each their own lines, as the rebuild
    // of a key's several rows writes them. A key that has rows gets those
    // of the colours and sizes lacking one whose lines leave something,
    // each its own lines.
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
              "LEFT JOIN T_BillDetail o ON o.IID = x.outl), z0 AS (SELECT y.*, CASE WHEN y.addr = 1 "
              "THEN y.kprice WHEN y.needprice AND y.outl IS NOT NULL THEN y.oprice ELSE y.pprice END AS price, CASE "
              "WHEN y.known IS NULL THEN '' ELSE COALESCE(y.pys, '') END AS py, CASE WHEN y.known IS NULL THEN '' "
              "ELSE COALESCE(y.psize, '') END AS ps FROM y), z AS MATERIALIZED (SELECT z0.*, CASE WHEN z0.addr = 1 "
              "THEN 0 WHEN z0.addr = 2 AND z0.ys IS NOT NULL AND ")
              .arg(shop.andCond(QStringLiteral("p")))
        + candidateRow + QStringLiteral(" THEN 0 ELSE 1 END AS sums FROM z0), mv AS (")
        + arms.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral("), g AS (SELECT mv.n AS n, CASE WHEN %1 THEN 0 ELSE 1 END AS o, CASE WHEN %1 THEN z.py ELSE "
                         "mv.y END AS y, CASE WHEN %1 THEN z.ps ELSE mv.s END AS s, CASE WHEN %1 THEN LOWER(z.py) ELSE "
                         "LOWER(mv.y) END AS ly, CASE WHEN %1 THEN LOWER(z.ps) ELSE LOWER(mv.s) END AS ls, mv.a AS a "
                         "FROM mv JOIN z ON z.n = mv.n), v AS (SELECT n, o, MIN(y) AS y, MIN(s) AS s, ly, ls, SUM(a) "
                         "AS a FROM g GROUP BY n, o, ly, ls), vr AS (SELECT v.n, z.addr AS d, v.o, v.y, v.s, v.a FROM "
                         "v JOIN z ON z.n = v.n WHERE v.a <> 0 AND (z.addr = 0 OR ((z.ys IS NULL OR (v.ly = %2 AND "
                         "v.ls = %3)) AND ")
              .arg(isOwn, candidate0, candidate1)
        + lineRowSql(keyRows(QStringLiteral("z")), QStringLiteral("v.y"), QStringLiteral("v.s"), QStringLiteral("z.py"),
                     QStringLiteral("z.ps"))
        + QStringLiteral(
              " IS NULL)) UNION ALL SELECT z.n, 0, 0, z.py, z.ps, 0 FROM z WHERE z.addr = 0 AND NOT EXISTS (SELECT 1 FROM v "
              "WHERE v.n = z.n AND v.a <> 0) UNION ALL SELECT z.n, 1, 0, z.ys, z.size, 0 FROM z WHERE z.addr = 1), w "
              "AS (SELECT vr.*, row_number() OVER (PARTITION BY vr.n ORDER BY vr.o, vr.y, vr.s) + CASE WHEN vr.d = 2 "
              "THEN 1 ELSE 0 END AS r FROM vr), e AS (SELECT w.*, row_number() OVER "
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
              "CASE WHEN z.inl IS NOT NULL THEN z.idqsj ELSE z.odqsj END, CASE WHEN e.o = 0 AND z.addr <> 1 AND "
              "z.known IS NOT NULL THEN z.pys ELSE e.y END, CASE WHEN e.o = 0 AND z.addr <> 1 AND z.known IS NOT NULL "
              "THEN z.psize ELSE e.s END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.ppp END, CASE WHEN z.known IS NULL THEN '' ELSE z.phh END, "
              "CASE WHEN z.known IS NULL THEN '' ELSE z.ptypecode END, CASE WHEN z.known IS NULL THEN '' ELSE z.ptm END, "
              "CASE WHEN z.inl IS NOT NULL THEN COALESCE(z.isupp, '') ELSE '' END, z.stamp%1 "
              "FROM (SELECT (%3) - 1 AS top, CAST(? AS BIGINT) AS firsts%6%2) m CROSS JOIN e JOIN z ON z.n = e.n "
              "WHERE 1 = 1 ORDER BY e.n, e.r%4")
              .arg(shop.active ? QStringLiteral(", m.reg") : QString(),
                   shop.active ? QStringLiteral(", CAST(? AS TEXT) AS reg") : QString(), first ? first->sql : all,
                   skipTaken ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString(),
                   furtherBySequence ? QStringLiteral("m.further") : QStringLiteral("m.top + m.firsts"),
                   furtherBySequence
                       ? QStringLiteral(", (SELECT rt_next_key(CAST(? AS TEXT), CAST(c.c AS INTEGER)) - 1 FROM (SELECT "
                                        "COUNT(*) AS c FROM w WHERE w.r > 1) c WHERE c.c > 0) AS further")
                       : QString());
    q.params = params;
    return q;
}

rt::Transaction::Query bizcore::madeStockRowsJournal(rt::Transaction& t, const QList<MadeAfter>& keys,
                                                     const brix::ShopScope& shop)
{
    QStringList values;
    QList<Value> params;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        values << QStringLiteral("(%1, CAST(? AS TEXT), CAST(? AS CITEXT), CAST(? AS CITEXT), CAST(? AS BIGINT))")
                      .arg(i + 1);
        params << keys.at(i).ck << keys.at(i).pid << Value(keys.at(i).ph) << Value(keys.at(i).after);
    }
    rt::Transaction::Query sequence;
    const bool bySequence = t.nextKeysQuery({{QStringLiteral("T_UploadData"), 1}}, sequence);
    // In the order of the text: the rows' shop, the keys', the journal's shop.
    shop.bind(params);
    if (bySequence)
        params << Value(QStringLiteral("T_UploadData"));
    shop.bind(params);
    // The key before the first: taken by the statement where the server
    // gives keys, else the largest.
    const QString base = bySequence
        ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM r) THEN rt_next_key(CAST(? AS TEXT), CAST((SELECT COUNT(*) "
                         "FROM r) AS INTEGER)) - 1 END")
        : QStringLiteral("(SELECT COALESCE(MAX(IID), 0) FROM T_UploadData)");
    return {
        detail::journalInsert(
            shop,
            QStringLiteral("WITH v(n, ck, pid, ph, after) AS (VALUES ") + values.join(QStringLiteral(", "))
                + QStringLiteral("), r AS (SELECT s.IID AS iid, row_number() OVER (ORDER BY s.IID) AS n FROM v JOIN "
                                 "T_Store s ON s.Ck = v.ck AND s.PID = v.pid AND (s.Ph = v.ph OR (s.Ph IS NULL AND "
                                 "v.ph = '')) AND s.IID > v.after%3) SELECT m.k + r.n, 't_store', 'insert', r.iid%1 "
                                 "FROM (SELECT %2 AS k%4) m CROSS JOIN r WHERE 1 = 1 ORDER BY r.n")
                      .arg(shop.active ? QStringLiteral(", m.reg") : QString(), base, shop.andCond(QStringLiteral("s")),
                           shop.active ? QStringLiteral(", CAST(? AS TEXT) AS reg") : QString())),
        params};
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
