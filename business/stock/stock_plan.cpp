// The stock of a change's keys planned ahead: read in the change's first
// round trip, written with its commit (detail::plannedStockRead).

#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"
#include "business/stock/stock_inserts_p.h"
#include "business/stock/stock_rows.h"
#include "business/stock/writer_p.h"

#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QMap>

using rt::Decimal;
using rt::Value;

namespace bizcore::detail {

using namespace kept;

namespace {

const KeptShape& stockShape()
{
    static const KeptShape shape{keptStockTable,
                                 {QStringLiteral("PID"), QStringLiteral("Ck"), QStringLiteral("Ph")},
                                 {QStringLiteral("Amount")},
                                 {6}};
    return shape;
}

QString stockKeyId(const Value& ck, const Value& pid, const QString& ph) { return stockKeyText(ck, pid, ph); }

// The plan's read for count keys: rows led by 0 (n, the latest kept date's
// amount, that date, a null, heldRowsColumns' with the first stock row
// negated when there are several),
// then rows led by 1 (n, year, month, quantity) of the movements since the
// latest kept date (all of them without one) before the month's start.
// Parameters: the keys' (product, store, batch), then the month's start
// twice per kind of line.
// keys: the CTE k(n, pid, ck, ph) ("" for count keys bound); named: the
// rows led by 0 name their key too (product, store, batch).
QString stockPlanSqlText(const brix::ShopScope& shop, int count, const QString& keys = {}, bool named = false)
{
    QStringList rows;
    for (int i = 1; keys.isEmpty() && i <= count; ++i)
        rows << QStringLiteral("(%1, CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT))").arg(i);
    QStringList arms;
    for (const MovementArm& a : kMovementArms)
        arms << QStringLiteral("SELECT l.n AS n, year(d.NDate) AS y, month(d.NDate) AS m, %1d.Amount AS a FROM l "
                               "CROSS JOIN %2 d WHERE d.ProductID = l.pid AND d.%3 = l.ck AND (l.ph = '' OR d.Ph = "
                               "l.ph) AND ((l.d IS NULL AND (d.NDate IS NULL OR d.NDate < ?)) OR (d.NDate >= l.d AND "
                               "d.NDate < ?))%4")
                    .arg(QLatin1String(a.sign), QLatin1String(a.table), QLatin1String(a.storeColumn),
                         a.notCancelled("d.", "0 * l.n"));
    const QString ofKey = QStringLiteral(" FROM T_StoreKept s WHERE s.PID = l.pid AND s.Ck = l.ck AND s.Ph = l.ph");
    return (keys.isEmpty() ? QStringLiteral("WITH k(n, pid, ck, ph) AS NOT MATERIALIZED (VALUES ")
                    + rows.join(QStringLiteral(", ")) + QStringLiteral(")")
                           : keys)
        + QStringLiteral(", l AS (SELECT k.n, k.pid, k.ck, k.ph, (SELECT MAX(s.KeptDate) FROM T_StoreKept s WHERE "
                         "s.PID = k.pid AND s.Ck = k.ck AND s.Ph = k.ph) AS d FROM k) SELECT 0, l.n, NULL, NULL, "
                         "(SELECT s.Amount")
        + ofKey
        + QStringLiteral(" AND s.KeptDate = l.d), l.d, NULL%1, %3 FROM l%4 UNION ALL SELECT 1, x.n, x.y, x.m, "
                         "SUM(x.a), NULL, NULL%2, NULL, NULL FROM (")
              .arg(named ? QStringLiteral(", l.pid, l.ck, l.ph") : QString(),
                   named ? QStringLiteral(", NULL, NULL, NULL") : QString(),
                   heldRowsColumns(QStringLiteral("l"), QStringLiteral("p")),
                   heldProductJoin(QStringLiteral("l"), QStringLiteral("p"), shop))
        + arms.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") x GROUP BY x.n, x.y, x.m");
}

// The keys of stored documents' lines as stockPlanSqlText's k: each line's
// key in each store it moves, a batch's store-level key beside it,
// numbered in key order. Parameters: per document kind and store column
// the documents' keys and the shop's twice (storedLinesWhere's).
QString storedKeysCte(const QList<StockLockLines>& stored, const brix::ShopScope& shop, qsizetype more = 0)
{
    QStringList arms;
    for (const StockLockLines& d : stored)
        for (const QString& store : d.storeColumns)
            arms << QStringLiteral("SELECT CAST(l.ProductID AS CITEXT) AS pid, CAST(l.%1 AS TEXT) AS ck, "
                                   "CAST(COALESCE(l.Ph, '') AS CITEXT) AS ph FROM %2 l WHERE l.ProductID IS NOT NULL "
                                   "AND l.%3 IN (SELECT h.%3 FROM %4 h WHERE h.%5 IN (%6)%7)%8")
                        .arg(store, d.lineTable, d.numberColumn, d.headTable, d.keyColumn,
                             QStringList(qMax<qsizetype>(d.keys.size(), 1), QStringLiteral("?"))
                                 .join(QStringLiteral(", ")),
                             shop.andCond(QStringLiteral("h")), shop.andCond(QStringLiteral("l")));
    // …and more keys bound after them.
    if (more > 0)
        arms << QStringLiteral("SELECT v.pid, v.ck, v.ph FROM (VALUES ")
                + QStringList(more, QStringLiteral("(CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT))"))
                      .join(QStringLiteral(", "))
                + QStringLiteral(") v(pid, ck, ph)");
    // Distinct as the stock rows' keys compare: products and batches without case.
    return QStringLiteral("WITH sl AS MATERIALIZED (") + arms.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral("), sk AS (SELECT pid, ck, ph FROM sl UNION SELECT pid, ck, CAST('' AS CITEXT) FROM sl "
                         "WHERE ph <> ''), k(n, pid, ck, ph) AS (SELECT CAST(row_number() OVER (ORDER BY ck, pid, ph) "
                         "AS INTEGER), pid, ck, ph FROM sk)");
}

QList<Value> storedKeysParams(const QList<StockLockLines>& stored, const brix::ShopScope& shop)
{
    QList<Value> params;
    for (const StockLockLines& d : stored)
        for (qsizetype c = 0; c < d.storeColumns.size(); ++c) {
            params += d.keys.isEmpty() ? QList<Value>{d.key} : d.keys;
            shop.bind(params);
            shop.bind(params);
        }
    return params;
}

QString stockPlanSql(const brix::ShopScope& shop, int count)
{
    thread_local QHash<int, QString> texts[2];
    return keptText(texts[shop.active ? 1 : 0], count, [&] { return stockPlanSqlText(shop, count); });
}

// The key's quantity as the update of its stock row runs: the kept figure
// at the month's start and the movements since. Parameters: the figure,
// then per kind of line product, store, (batch), the month's start.
const QString& plannedAmountSql(bool batch)
{
    auto build = [](bool withBatch) {
        const QString sums = buildMovements(withBatch, QStringLiteral("?"), false);
        return QStringLiteral("ROUND(CAST(? AS DECIMAL(18,6)) + COALESCE((SELECT SUM(a)")
            + sums.mid(sums.indexOf(QStringLiteral(" FROM ("))) + QStringLiteral("), 0), 6)");
    };
    static const QString forms[2] = {build(false), build(true)};
    return forms[batch ? 1 : 0];
}

// The key's kept figure at the month's start, as the statements before
// wrote it: what the update of a key recounted by the server starts from.
// Parameters: product, store, batch, the month's start.
const QString& keptAmountSql(bool batch)
{
    static const QString kept = QStringLiteral(
        "COALESCE((SELECT k.Amount FROM T_StoreKept k WHERE k.PID = CAST(? AS CITEXT) AND k.Ck = CAST(? AS TEXT) AND "
        "k.Ph = CAST(? AS CITEXT) AND k.KeptDate = ?), 0)");
    auto build = [](bool withBatch) {
        QString sql = plannedAmountSql(withBatch);
        return sql.replace(sql.indexOf(QLatin1String("CAST(? AS DECIMAL(18,6))")), 24, kept);
    };
    static const QString forms[2] = {build(false), build(true)};
    return forms[batch ? 1 : 0];
}

// A key's kept figure at the month's start written by the server from the
// latest kept row left (none: from nothing) and the lines since, when the
// month's own row is not left. Parameters: product, store, batch, the
// month's start, per kind of line product, store, (batch), the month's
// start twice, (the shop), then product, store, batch twice, the month's
// start.
QString recountKeptSql(bool batch, const brix::ShopScope& shop)
{
    QStringList arms;
    for (const MovementArm& a : kMovementArms)
        arms << QStringLiteral("SELECT %1d.Amount AS a FROM %2 d WHERE d.ProductID = CAST(? AS CITEXT) AND d.%3 = "
                               "CAST(? AS TEXT)%4 AND ((l.d IS NULL AND (d.NDate IS NULL OR d.NDate < ?)) OR (d.NDate "
                               ">= l.d AND d.NDate < ?))%5")
                    .arg(QLatin1String(a.sign), QLatin1String(a.table), QLatin1String(a.storeColumn),
                         batch ? QStringLiteral(" AND d.Ph = CAST(? AS CITEXT)") : QString(), a.notCancelled("d."));
    return keptInsert(
        shop,
        QStringLiteral("SELECT CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT), ?, "
                       "ROUND(COALESCE(b.Amount, 0) + COALESCE((SELECT SUM(x.a) FROM (")
            + arms.join(QStringLiteral(" UNION ALL "))
            + QStringLiteral(") x), 0), 6)%1 FROM (SELECT (SELECT MAX(s.KeptDate) FROM T_StoreKept s WHERE s.PID = "
                             "CAST(? AS CITEXT) AND s.Ck = CAST(? AS TEXT) AND s.Ph = CAST(? AS CITEXT)) AS d) l "
                             "LEFT JOIN T_StoreKept b ON b.PID = CAST(? AS CITEXT) AND b.Ck = CAST(? AS TEXT) AND "
                             "b.Ph = CAST(? AS CITEXT) AND b.KeptDate = l.d WHERE l.d IS NULL OR l.d < ?")
                  .arg(shop.active ? QStringLiteral(", CAST(? AS TEXT)") : QString()));
}

// A planned key's rows: store, product, batch twice.
QString plannedKeyWhere(const char* alias = "")
{
    return QStringLiteral(
               " WHERE %1Ck = CAST(? AS TEXT) AND %1PID = CAST(? AS CITEXT) AND (%1Ph = CAST(? AS CITEXT) OR "
               "(%1Ph IS NULL AND CAST(? AS TEXT) = ''))")
        .arg(QLatin1String(alias));
}

// The amount of each of a key's rows, as writeStockRows gives it: each
// row the lines that move it (lineRowSql: the lowest row of what a line
// stands for, else the lowest it names; a row no line moves nothing), the
// lowest row what the quantity leaves. Parameters: variantsParams' (the
// product and the key), per kind of line product, store, (batch), then
// plannedAmountSql's (recounted: keptAmountSql's).
QString variantsSql(rt::Transaction& t, bool batch, const QString& amount)
{
    const brix::ShopScope shop = brix::shopScope(t);
    return QStringLiteral("(WITH pv AS (SELECT COALESCE(MIN(p.Ys), '') AS py, COALESCE(MIN(p.Size), '') AS ps FROM "
                          "T_Product p WHERE p.ProductID = CAST(? AS CITEXT)%1), rs AS (SELECT IID AS iid, "
                          "COALESCE(Ys, '') AS ry, COALESCE(Size, '') AS rz FROM T_Store")
               .arg(shop.andCond(QStringLiteral("p")))
        + plannedKeyWhere() + QStringLiteral("), fv AS (SELECT MIN(iid) AS iid FROM rs), mv(y, z, a) AS (")
        + variantMovementsSql(t, batch) + QStringLiteral("), mt AS (SELECT ")
        + bizcore::lineRowSql(QStringLiteral("rs"), QStringLiteral("mv.y"), QStringLiteral("mv.z"),
                              QStringLiteral("pv.py"), QStringLiteral("pv.ps"))
        + QStringLiteral(
               " AS iid, mv.a AS a FROM mv CROSS JOIN pv) SELECT CASE WHEN T_Store.IID = (SELECT iid FROM fv) "
               "THEN ")
        + amount
        + QStringLiteral(" - COALESCE((SELECT SUM(mt.a) FROM mt WHERE mt.iid <> (SELECT iid FROM fv)), 0) ELSE "
                         "COALESCE((SELECT SUM(mt.a) FROM mt WHERE mt.iid = T_Store.IID), 0) END)");
}

// variantsSql's first parameters: the product (and the shop), the key.
QList<Value> variantsParams(rt::Transaction& t, const StockChange& k)
{
    QList<Value> params{k.pid};
    brix::shopScope(t).bind(params);
    params << k.ck << k.pid << Value(k.ph) << Value(k.ph);
    return params;
}

QString plannedVariantsSql(rt::Transaction& t, bool batch, bool recounted)
{
    return variantsSql(t, batch, recounted ? keptAmountSql(batch) : plannedAmountSql(batch));
}

} // namespace

rt::Transaction::Query variantRowsUpdate(rt::Transaction& t, const StockChange& k, const Decimal& quantity)
{
    const bool batch = !k.ph.isEmpty();
    const QList<Value> key{k.ck, k.pid, Value(k.ph), Value(k.ph)};
    QList<Value> variants;
    for (int arm = 0; arm < kArmCount; ++arm) {
        variants << k.pid << k.ck;
        if (batch)
            variants << Value(k.ph);
    }
    const QList<Value> amount{quantity};
    return {QStringLiteral("UPDATE T_Store SET Amount = ")
                + variantsSql(t, batch, QStringLiteral("CAST(? AS DECIMAL(18,6))")) + plannedKeyWhere(),
            variantsParams(t, k) + variants + amount + key};
}

StockLockRead lockedStockRead(rt::Transaction& t, const QList<StockChange>& keys, const StockLockLines* stored)
{
    return lockedStockRead(t, keys, stored ? QList<StockLockLines>{*stored} : QList<StockLockLines>());
}

StockLockRead lockedStockRead(rt::Transaction& t, const QList<StockChange>& keys,
                              const QList<StockLockLines>& storedLines)
{
    StockLockRead read;
    if (!t.onServer() || (keys.isEmpty() && storedLines.isEmpty()))
        return read;
    const brix::ShopScope shop = brix::shopScope(t);
    QStringList arms;
    if (!keys.isEmpty()) {
        QStringList rows;
        for (const StockChange& k : keys) {
            rows << QStringLiteral("(CAST(? AS TEXT), CAST(? AS CITEXT), CAST(? AS CITEXT))");
            read.params << k.ck << k.pid << Value(k.ph);
        }
        arms << QStringLiteral("SELECT st.IID FROM (VALUES ") + rows.join(QStringLiteral(", "))
                + QStringLiteral(") k(ck, pid, ph) JOIN T_Store st ON st.PID = k.pid AND st.Ck = k.ck AND (st.Ph = "
                                 "k.ph OR (st.Ph IS NULL AND k.ph = ''))");
    }
    // A stored line moves its own key and its store-level key.
    for (const StockLockLines& stored : storedLines)
        for (const QString& store : stored.storeColumns) {
            const bool several = !stored.keys.isEmpty();
            arms << QStringLiteral("SELECT st.IID FROM %1 l JOIN T_Store st ON st.PID = l.ProductID AND st.Ck = l.%2 "
                                   "AND (st.Ph = l.Ph OR st.Ph IS NULL OR st.Ph = '') WHERE l.%3 %8 (SELECT h.%3 FROM "
                                   "%4 h WHERE h.%5 %9%6)%7")
                        .arg(stored.lineTable, store, stored.numberColumn, stored.headTable, stored.keyColumn,
                             shop.andCond(QStringLiteral("h")), shop.andCond(QStringLiteral("l")),
                             several ? QStringLiteral("IN") : QStringLiteral("="),
                             several ? QStringLiteral("IN (")
                                     + QStringList(stored.keys.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                                     + QStringLiteral(")")
                                     : QStringLiteral("= ?"));
            read.params += several ? stored.keys : QList<Value>{stored.key};
            shop.bind(read.params);
            shop.bind(read.params);
        }
    // In the order of their keys, as every locker takes them: no two wait on each other.
    read.sql = QStringLiteral("SELECT IID FROM T_Store WHERE IID IN (") + arms.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(")") + shop.andCond() + QStringLiteral(" ORDER BY IID FOR UPDATE");
    shop.bind(read.params);
    return read;
}

StockPlan plannedStockRead(rt::Transaction& t, const QList<StockChange>& keys)
{
    StockPlan plan;
    if (!t.hasAddedTable(keptStockTable) || keys.isEmpty() || keys.size() > kSetChunk)
        return plan;
    plan.keys = keys;
    plan.month = monthStart(rt::now()).date();
    const brix::ShopScope shop = brix::shopScope(t);
    plan.sql = stockPlanSql(shop, int(keys.size()));
    for (const StockChange& k : keys)
        plan.params << k.pid << k.ck << Value(k.ph);
    heldRowsBind(plan.params, shop);
    const QDateTime start(plan.month, QTime(0, 0));
    for (int arm = 0; arm < kArmCount; ++arm)
        plan.params << start << start;
    return plan;
}

StockPlan plannedStockReadOf(rt::Transaction& t, const QList<StockLockLines>& stored, const QList<StockChange>& keys)
{
    StockPlan plan;
    if (!t.hasAddedTable(keptStockTable) || stored.isEmpty() || keys.size() > kSetChunk)
        return plan;
    const brix::ShopScope shop = brix::shopScope(t);
    plan.month = monthStart(rt::now()).date();
    plan.sql = stockPlanSqlText(shop, 0, storedKeysCte(stored, shop, keys.size()), true);
    plan.params = storedKeysParams(stored, shop);
    for (const StockChange& k : keys)
        plan.params << k.pid << k.ck << Value(k.ph);
    heldRowsBind(plan.params, shop);
    const QDateTime start(plan.month, QTime(0, 0));
    for (int arm = 0; arm < kArmCount; ++arm)
        plan.params << start << start;
    return plan;
}

bool rebuildStocksPlanned(rt::Transaction& t, const StockPlan& plan, const rt::RowSet& answer, QList<StockChange>& keys,
                          qint64 journalKey, int laterStep)
{
    const QDate month = monthStart(rt::now()).date();
    if (plan.sql.isEmpty() || plan.month != month)
        return true;
    // Keys the server found (plannedStockReadOf) are those its answer names.
    QList<StockChange> planKeys = plan.keys;
    if (planKeys.isEmpty()) {
        for (int r = 1; r <= answer.rowCount(); ++r) {
            const int n = int(answer.value(r, 2).toLong()) - 1;
            if (answer.value(r, 1).toLong() != 0 || n < 0 || n > answer.rowCount())
                continue;
            if (n >= planKeys.size())
                planKeys.resize(n + 1);
            planKeys[n] = {answer.value(r, 9), answer.value(r, 8), text(answer.value(r, 10)), {}, false};
        }
    }
    // The answer's keys, then the fresh ones, each read as holding nothing.
    const int answered = int(planKeys.size());
    planKeys += plan.fresh;
    const int count = int(planKeys.size());
    QList<QDateTime> base(count);
    QList<Decimal> sums(count, Decimal(0));
    QList<qint64> rows(count, 0);
    QList<bool> several(count, false), read(count, false);
    QList<HeldRows> held(count);
    QList<QMap<QDate, QList<Decimal>>> months(count);
    const KeptShape& shape = stockShape();
    for (int n = answered; n < count; ++n)
        read[n] = true;
    for (int r = 1; r <= answer.rowCount(); ++r) {
        const int n = int(answer.value(r, 2).toLong()) - 1;
        if (n < 0 || n >= answered)
            return true; // not the plan's answer: rebuilt as without one
        if (answer.value(r, 1).toLong() != 0) {
            QList<Decimal> undated;
            addMonthRow(shape, answer, r, 3, undated, months[n]);
            if (!undated.isEmpty())
                sums[n] += undated.first();
            continue;
        }
        read[n] = true;
        base[n] = answer.value(r, 6).isNull() ? QDateTime() : keptDate(answer.value(r, 6));
        if (base.at(n).isValid())
            sums[n] += exactSum(answer.value(r, 5), 6);
        held[n] = heldRowsAt(answer, r, plan.keys.isEmpty() ? 11 : 8);
        const qint64 row = held.at(n).row;
        rows[n] = row < 0 ? -row : row;
        several[n] = row < 0;
    }
    QHash<QString, int> planned;
    for (int n = 0; n < count; ++n)
        planned.insert(stockKeyId(planKeys.at(n).ck, planKeys.at(n).pid, planKeys.at(n).ph), n);
    // A product's keys of a store (its batches and their store-level key)
    // go one way together: a key the rebuild voids another's kept rows for.
    QHash<QString, bool> holds;
    QList<int> at(keys.size(), -1);
    // A key without a row gets one from a statement that takes its key
    // itself, where the server makes keys so.
    rt::Transaction::Query keyRead;
    const bool keyed = t.nextKeysQuery({{QStringLiteral("T_Store"), 1}}, keyRead);
    for (int i = 0; i < keys.size(); ++i) {
        const StockChange& k = keys.at(i);
        const QString product = text(k.ck) + QChar(0) + text(k.pid).toLower();
        const auto it = planned.constFind(stockKeyId(k.ck, k.pid, k.ph));
        const int n = it == planned.cend() ? -1 : it.value();
        at[i] = n;
        // A key changed before the month (or from nothing) is recounted by
        // the server from the kept rows its change leaves.
        const bool held = n >= 0 && read.at(n) && (!base.at(n).isValid() || base.at(n).date() <= month)
            && (rows.at(n) > 0 || k.existingOnly || keyed);
        holds[product] = holds.value(product, true) && held;
    }
    const brix::ShopScope shop = brix::shopScope(t);
    const QDateTime start(month, QTime(0, 0));
    auto run = [&](const QString& sql, const QList<Value>& params) {
        return (laterStep > 0 ? t.executeLater(sql, params, laterStep) : t.execute(sql, params)) != -1;
    };
    QStringList marks;
    QList<Value> keptParams;
    QList<std::pair<qint64, StockChange>> journal;
    QList<bizcore::MadeAfter> made;
    QList<StockChange> rest;
    for (int i = 0; i < keys.size(); ++i) {
        const StockChange& k = keys.at(i);
        if (!holds.value(text(k.ck) + QChar(0) + text(k.pid).toLower())) {
            rest.append(k);
            continue;
        }
        const int n = at.at(i);
        const bool batch = !k.ph.isEmpty();
        const bool recounted = !k.changedFrom.isValid() || k.changedFrom.date() < month;
        QList<Decimal> totals{sums.at(n)};
        QList<std::pair<QDate, QList<Decimal>>> writes;
        if (recounted) {
            // Its kept rows after the change go (all of them without its
            // date), and the month's start is kept again from the one left.
            QList<Value> kept{k.pid, k.ck, Value(k.ph)};
            if (k.changedFrom.isValid())
                kept << k.changedFrom;
            if (!run(
                    QStringLiteral("DELETE FROM T_StoreKept WHERE PID = CAST(? AS CITEXT) AND Ck = CAST(? AS TEXT) AND "
                                   "Ph = CAST(? AS CITEXT)")
                        + (k.changedFrom.isValid() ? QStringLiteral(" AND KeptDate > ?") : QString()),
                    kept))
                return false;
            QList<Value> params{k.pid, k.ck, Value(k.ph), start};
            for (int arm = 0; arm < kArmCount; ++arm) {
                params << k.pid << k.ck;
                if (batch)
                    params << Value(k.ph);
                params << start << start;
            }
            shop.bind(params);
            params << k.pid << k.ck << Value(k.ph) << k.pid << k.ck << Value(k.ph) << start;
            if (!run(recountKeptSql(batch, shop), params))
                return false;
        } else {
            planKept(month, base.at(n), months.at(n), totals, writes);
        }
        for (const auto& [date, figures] : writes) {
            marks << (shop.active ? QStringLiteral("(CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT), ?, "
                                                   "CAST(? AS DECIMAL(18,6)), ?)")
                                  : QStringLiteral("(CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT), ?, "
                                                   "CAST(? AS DECIMAL(18,6)))"));
            keptParams << k.pid << k.ck << Value(k.ph) << QDateTime(date, QTime(0, 0)) << figures.first();
            shop.bind(keptParams);
        }
        const bool added = rows.at(n) <= 0 && !k.existingOnly;
        if (rows.at(n) <= 0 && !added)
            continue;
        if (added) {
            // Its row first, then its amount as any row's; kept at nothing
            // too, as the recount writes a key's first row.
            const rt::Transaction::Query q =
                newStockRowsQuery(t, keys, {i}, QList<Decimal>(keys.size(), Decimal(0)), 0);
            if (!run(q.sql, q.params))
                return false;
        }
        // A key that has rows gets those of the colours and sizes its
        // change names that lack one, and is written as a key of several.
        const bool lacks = !added && lacksRows(k, several.at(n), held.at(n));
        if (lacks) {
            const rt::Transaction::Query q = bizcore::newStockRowsQuery(t, lackingRows(k), std::nullopt, true, shop);
            if (!run(q.sql, q.params))
                return false;
            if (held.at(n).largest >= 0)
                made.append({k.ck, k.pid, k.ph, held.at(n).largest});
        }
        // The key's row by its key; a key of several rows as writeStockRows
        // writes them, the server summing each colour and size's lines.
        QList<Value> amount = recounted ? QList<Value>{k.pid, k.ck, Value(k.ph), start} : QList<Value>{totals.first()};
        for (int arm = 0; arm < kArmCount; ++arm) {
            amount << k.pid << k.ck;
            if (batch)
                amount << Value(k.ph);
            amount << start;
        }
        const QList<Value> key{k.ck, k.pid, Value(k.ph), Value(k.ph)};
        if (several.at(n) || added || lacks) {
            QList<Value> variants;
            for (int arm = 0; arm < kArmCount; ++arm) {
                variants << k.pid << k.ck;
                if (batch)
                    variants << Value(k.ph);
            }
            if (!run(QStringLiteral("UPDATE T_Store SET Amount = ") + plannedVariantsSql(t, batch, recounted)
                         + plannedKeyWhere(),
                     variantsParams(t, k) + variants + amount + key))
                return false;
        } else if (!run(QStringLiteral("UPDATE T_Store SET Amount = ")
                            + (recounted ? keptAmountSql(batch) : plannedAmountSql(batch))
                            + QStringLiteral(" WHERE IID = CAST(? AS BIGINT)"),
                        amount + QList<Value>{Value(rows.at(n))})) {
            return false;
        }
        // Only a key of nothing leaves rows to delete (its rows then sum to
        // nothing): a colour or size of nothing keeps its row meanwhile.
        if (!added
            && !run(QStringLiteral("DELETE FROM T_Store") + plannedKeyWhere()
                        + QStringLiteral(" AND Amount = 0 AND (SELECT SUM(s.Amount) FROM T_Store s")
                        + plannedKeyWhere("s.") + QStringLiteral(") = 0"),
                    key + key))
            return false;
        journal << std::pair{added ? qint64(0) : rows.at(n), k};
    }
    if (!marks.isEmpty() && !run(keptInsert(shop, keptValues(marks)), keptParams))
        return false;
    if (!journal.isEmpty()) {
        const std::optional<JournalKeys> journalKeyed =
            journalKeys(t, int(journal.size()), journalKey > 0 && journal.size() <= answered ? journalKey : 0);
        if (!journalKeyed)
            return false;
        const rt::Transaction::Query q = stockJournalQuery(t, journal, *journalKeyed);
        if (!run(q.sql, q.params))
            return false;
    }
    // The rows made for keys that had rows, after the keys' own journal rows.
    if (!made.isEmpty()) {
        const rt::Transaction::Query q = bizcore::madeStockRowsJournal(t, made, shop);
        if (!run(q.sql, q.params))
            return false;
    }
    keys = rest;
    return true;
}

rt::Transaction::Query stockJournalQuery(rt::Transaction& t, const QList<std::pair<qint64, StockChange>>& journal,
                                         const JournalKeys& keyed)
{
    const brix::ShopScope shop = brix::shopScope(t);
    // Deleted where the key holds nothing, else updated, a new row
    // inserted: as rebuildStocks journals them.
    QStringList values;
    QList<Value> params;
    for (qsizetype i = 0; i < journal.size(); ++i) {
        values << QStringLiteral("(%1, CAST(? AS BIGINT), CAST(? AS TEXT), CAST(? AS CITEXT), CAST(? AS CITEXT))")
                      .arg(i + 1);
        const StockChange& k = journal.at(i).second;
        params << Value(journal.at(i).first) << k.ck << k.pid << Value(k.ph);
    }
    params << keyed.params;
    shop.bind(params);
    const QString sql = journalInsert(
        shop,
        QStringLiteral("WITH v(n, d, ck, pid, ph) AS (VALUES ") + values.join(QStringLiteral(", "))
            + QStringLiteral(
                  ") SELECT m.k + v.n, 't_store', CASE WHEN v.d = 0 THEN 'insert' WHEN COALESCE((SELECT "
                  "SUM(s.Amount) FROM T_Store s WHERE s.Ck = v.ck AND s.PID = v.pid AND (s.Ph = v.ph OR "
                  "(s.Ph IS NULL AND v.ph = ''))), 0) = 0 THEN 'delete' ELSE 'update' END, CASE WHEN v.d = 0 "
                  "THEN (SELECT MIN(s.IID) FROM T_Store s WHERE s.Ck = v.ck AND s.PID = v.pid AND (s.Ph = "
                  "v.ph OR (s.Ph IS NULL AND v.ph = ''))) ELSE v.d END%1 FROM (SELECT %3 AS "
                  "k%2) m CROSS JOIN v ORDER BY v.n")
                  .arg(shop.active ? QStringLiteral(", m.reg") : QString(),
                       shop.active ? QStringLiteral(", CAST(? AS TEXT) AS reg") : QString(), keyed.base));
    return {sql, params};
}

std::optional<JournalKeys> journalKeys(rt::Transaction& t, int count, qint64 given)
{
    const QString table = QStringLiteral("T_UploadData");
    if (rt::Transaction::Query byStatement; given <= 0 && t.nextKeysQuery({{table, count}}, byStatement))
        return JournalKeys{QStringLiteral("rt_next_key(CAST(? AS TEXT), CAST(? AS INTEGER)) - 1"),
                           {Value(table), Value(qint32(count))}};
    const qint64 first = given > 0 ? given : brix::nextKeys(t, table, count);
    if (first <= 0)
        return std::nullopt;
    return JournalKeys{QStringLiteral("CAST(? AS BIGINT)"), {Value(first - 1)}};
}

} // namespace bizcore::detail
