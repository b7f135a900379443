// The stock set's quantities: many keys rebuilt in a few statements whose
// number does not grow with theirs (the voided kept balances, the latest
// ones with the stock rows, the movements since, the new kept rows), in
// chunks that stay inside either engine's bound values.

#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"
#include "business/stock/stock_inserts_p.h"

#include "business/stock/writer_p.h"

#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <tuple>
#include <utility>

using rt::Decimal;
using rt::Value;

namespace bizcore::detail {

using namespace kept;

namespace {

// A set's keys as a table k(n, pid, ck, ph[, g]) of bound values, n
// counting from 1, g a group given per key. The codes are cast to the type
// that compares without regard to case, as the columns they meet do on
// either engine. Not materialized: a materialized table of keys makes SQLite
// build a Bloom filter over every line it joins.
QString keyTable(int count, const QList<int>& groups = {})
{
    QStringList rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows
            << (groups.isEmpty()
                    ? QStringLiteral("(%1, CAST(? AS CITEXT), ?, CAST(? AS CITEXT))").arg(i)
                    : QStringLiteral("(%1, CAST(? AS CITEXT), ?, CAST(? AS CITEXT), %2)").arg(i).arg(groups.at(i - 1)));
    return (groups.isEmpty() ? QStringLiteral("k(n, pid, ck, ph)") : QStringLiteral("k(n, pid, ck, ph, g)"))
        + QStringLiteral(" AS NOT MATERIALIZED (VALUES ") + rows.join(QStringLiteral(", ")) + u')';
}

// Every key's latest kept balance: n, its date and amount (in one look at
// the key's kept rows, apart by a unit separator), two nulls, then
// heldRowsColumns' (the key of its first stock row, negated when it has
// several, its rows' largest key and the lowest row's colour and size, in
// one read of its rows; the product's).
QString setLatestSqlText(int count, const brix::ShopScope& shop)
{
    const QString apart = QStringLiteral(" || '\x1f' || ");
    return QStringLiteral("WITH ") + keyTable(count) + QStringLiteral(" SELECT k.n, (SELECT CAST(s.KeptDate AS TEXT)")
        + apart
        + QStringLiteral("COALESCE(CAST(s.Amount AS TEXT), '') FROM T_StoreKept s WHERE s.PID = k.pid AND s.Ck = "
                         "k.ck AND s.Ph = k.ph AND s.KeptDate IS NOT NULL ORDER BY s.KeptDate DESC LIMIT 1), NULL, "
                         "NULL, ")
        + heldRowsColumns(QStringLiteral("k"), QStringLiteral("p")) + QStringLiteral(" FROM k")
        + heldProductJoin(QStringLiteral("k"), QStringLiteral("p"), shop);
}

// The keys' movements by year and month (a null year: lines without a
// date), n, year, month, quantity; the keys of group g (from 1) from the
// g-th bound date on, those of group 0 all of them. The keys lead every
// join: an index range per key whatever the lines' number.
// The cancellation test and the date's bound are tied to k: a test on the
// line's own columns alone lets SQLite (with statistics) build a Bloom
// filter over the joined table first, reading every line ever written. The
// bound's tie is a null of its type, which both engines take the bound
// value's type from.
QString setMovementsSqlText(const QList<int>& groups, int dated)
{
    QStringList arms;
    for (const MovementArm& a : kMovementArms) {
        for (int g = 0; g <= dated; ++g) {
            if (g == 0 && !groups.contains(0))
                continue;
            arms << QStringLiteral("SELECT k.n AS n, year(d.NDate) AS y, month(d.NDate) AS m, %1d.Amount AS a "
                                   "FROM k CROSS JOIN %2 d WHERE k.g = %3 AND d.ProductID = k.pid AND d.%4 = k.ck "
                                   "AND (k.ph = '' OR d.Ph = k.ph)%5%6")
                        .arg(QLatin1String(a.sign), QLatin1String(a.table))
                        .arg(g)
                        .arg(QLatin1String(a.storeColumn),
                             g == 0 ? QString()
                                    : QStringLiteral(" AND d.NDate >= COALESCE(?, CASE WHEN k.n < 0 THEN CAST(NULL "
                                                     "AS TIMESTAMP) END)"),
                             a.notCancelled("d.", "0 * k.n"));
        }
    }
    return QStringLiteral("WITH ") + keyTable(int(groups.size()), groups)
        + QStringLiteral(" SELECT x.n, x.y, x.m, SUM(x.a) FROM (") + arms.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") x GROUP BY x.n, x.y, x.m");
}

QString setLatestSql(int count, const brix::ShopScope& shop)
{
    thread_local QHash<int, QString> texts[2];
    return keptText(texts[shop.active ? 1 : 0], count, [&] { return setLatestSqlText(count, shop); });
}

QString setMovementsSql(const QList<int>& groups, int dated)
{
    thread_local QHash<QList<int>, QString> texts;
    QList<int> key = groups;
    key.append(dated);
    return keptText(texts, key, [&] { return setMovementsSqlText(groups, dated); });
}

// The DELETE of the kept balances the changes void: `dated` terms with a
// date, then `undated` without.
QString voidKeptSql(int dated, int undated)
{
    thread_local QHash<std::pair<int, int>, QString> texts;
    return keptText(texts, std::pair{dated, undated}, [&] {
        QStringList terms;
        for (int i = 0; i < dated; ++i)
            terms << QStringLiteral("(PID = ? AND Ck = ? AND Ph = ? AND KeptDate > ?)");
        for (int i = 0; i < undated; ++i)
            terms << QStringLiteral("(PID = ? AND Ck = ? AND Ph = ?)");
        return QStringLiteral("DELETE FROM T_StoreKept WHERE ") + terms.join(QStringLiteral(" OR "));
    });
}

bool quantitiesOfChunk(rt::Transaction& t, const QList<StockChange>& keys, QList<Decimal>& quantities,
                       QList<qint64>& stockRows, QList<bool>* severalRows, QList<HeldRows>* heldRows)
{
    const int count = int(keys.size());
    QList<Value> keyParams;
    for (const StockChange& k : keys)
        keyParams << k.pid << k.ck << k.ph;
    const brix::ShopScope shop = brix::shopScope(t);
    QList<Value> latestParams = keyParams;
    heldRowsBind(latestParams, shop);
    rt::RowSet rows;
    QList<QDateTime> base(count);
    QList<Decimal> sums(count, Decimal(0));
    QList<qint64> stock(count, 0);
    QList<bool> several(count, false);
    QList<HeldRows> held(count);
    auto readLatest = [&] {
        if (t.select(setLatestSql(count, shop), latestParams, rows) != 0 || rows.rowCount() != count)
            return false;
        // Most of one change's keys share the date of their latest kept
        // balance: it is read from its text once.
        QString lastText;
        QDateTime lastDate;
        for (int r = 1; r <= count; ++r) {
            const int n = int(rows.value(r, 1).toLong()) - 1;
            if (n < 0 || n >= count)
                return false;
            const Value latest = rows.value(r, 2);
            const QString both = latest.isNull() ? QString() : latest.toString();
            const qsizetype cut = both.indexOf(QChar(0x1f));
            if (cut < 0) {
                base[n] = QDateTime();
            } else {
                if (lastDate.isNull() || QStringView(both).first(cut) != lastText) {
                    lastText = both.left(cut);
                    lastDate = Value(lastText).toDateTime();
                }
                base[n] = lastDate;
            }
            held[n] = heldRowsAt(rows, r, 5);
            // The first stock row comes with the rows' other figures: one
            // read of the key's rows.
            const qint64 row = held.at(n).row;
            stock[n] = row < 0 ? -row : row;
            several[n] = row < 0;
            sums[n] = base[n].isValid() ? exactSum(Value(both.mid(cut + 1)), 6) : Decimal(0);
        }
        return true;
    };
    if (!readLatest())
        return false;

    // The kept balances the changes void: a key's after its change (all of
    // them without a date), none where its latest is not after it; for a
    // batch also its store-level key's, which counts the batch's lines too.
    // That key, when among these, carries the earliest of its batches'
    // dates and is voided by its own latest; one outside them is voided
    // whatever it holds. Each kept key once, at its earliest.
    auto idOf = [](const Value& ck, const Value& pid, const QString& ph) { return stockKeyText(ck, pid, ph); };
    QSet<QString> inChunk;
    inChunk.reserve(count);
    for (const StockChange& k : keys)
        inChunk.insert(idOf(k.ck, k.pid, k.ph));
    QList<std::pair<QList<Value>, QDateTime>> clear;
    QHash<QString, int> seen;
    auto voids = [&](const Value& pid, const Value& ck, const QString& ph, const QDateTime& from) {
        const QString id = idOf(ck, pid, ph);
        const auto it = seen.constFind(id);
        if (it == seen.cend()) {
            seen.insert(id, int(clear.size()));
            clear.append({{pid, ck, ph}, from});
            return;
        }
        QDateTime& at = clear[it.value()].second;
        if (at.isValid() && (!from.isValid() || from < at))
            at = from;
    };
    for (int n = 0; n < count; ++n) {
        const StockChange& k = keys.at(n);
        if (base.at(n).isValid() && (!k.changedFrom.isValid() || k.changedFrom < base.at(n)))
            voids(k.pid, k.ck, k.ph, k.changedFrom);
        if (!k.ph.isEmpty() && !inChunk.contains(idOf(k.ck, k.pid, QString())))
            voids(k.pid, k.ck, QString(), k.changedFrom);
    }
    if (!clear.isEmpty()) {
        // The dated terms, then the others, each padded with its last to a
        // count of 1, 2, 4, ...: a few texts the connection keeps prepared.
        int sizes[2] = {0, 0};
        QList<Value> params;
        for (const bool dated : {true, false}) {
            int n = 0;
            QList<Value> last;
            for (const auto& [key, from] : clear) {
                if (from.isValid() != dated)
                    continue;
                last = key;
                if (dated)
                    last.append(from);
                params += last;
                ++n;
            }
            if (n == 0)
                continue;
            int size = 1;
            while (size < n)
                size *= 2;
            for (int i = n; i < size; ++i)
                params += last;
            sizes[dated ? 0 : 1] = size;
        }
        if (t.execute(voidKeptSql(sizes[0], sizes[1]), params) == -1 || !readLatest())
            return false;
    }

    // Keys grouped by the date of their latest kept balance, which most of
    // one change's keys share: one range per group and table.
    QList<int> groups(count, 0);
    QList<QDateTime> since;
    for (int n = 0; n < count; ++n) {
        if (!base.at(n).isValid())
            continue;
        qsizetype g = since.indexOf(base.at(n));
        if (g < 0) {
            g = since.size();
            since.append(base.at(n));
        }
        groups[n] = int(g) + 1;
    }
    QList<Value> params = keyParams;
    // The dates of the groups, once per kind of line.
    for (int arm = 0; arm < kArmCount; ++arm)
        for (const QDateTime& d : since)
            params.append(d);
    if (t.select(setMovementsSql(groups, int(since.size())), params, rows) != 0)
        return false;
    QList<QMap<QDate, QList<Decimal>>> months(count);
    for (int r = 1; r <= rows.rowCount(); ++r) {
        const int n = int(rows.value(r, 1).toLong()) - 1;
        if (n < 0 || n >= count)
            return false;
        const Decimal a = exactSum(rows.value(r, 4), 6);
        // Lines without a date stand before every month.
        if (rows.value(r, 2).isNull() || rows.value(r, 3).isNull()) {
            sums[n] += a;
            continue;
        }
        QList<Decimal>& into = months[n][QDate(int(rows.value(r, 2).toLong()), int(rows.value(r, 3).toLong()), 1)];
        if (into.isEmpty())
            into = {Decimal(0)};
        into[0] += a;
    }

    QStringList marks;
    params.clear();
    const QDate today = rt::today();
    const QDate current(today.year(), today.month(), 1);
    for (int n = 0; n < count; ++n) {
        QList<Decimal> totals{sums.at(n)};
        QList<std::pair<QDate, QList<Decimal>>> writes;
        planKept(current, base.at(n), months.at(n), totals, writes);
        quantities.append(totals.first());
        stockRows.append(stock.at(n));
        if (severalRows)
            severalRows->append(several.at(n));
        if (heldRows)
            heldRows->append(held.at(n));
        for (const auto& [date, figures] : writes) {
            marks << (shop.active ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?)"));
            params << keys.at(n).pid << keys.at(n).ck << keys.at(n).ph << QDateTime(date, QTime(0, 0))
                   << figures.first();
            shop.bind(params);
        }
    }
    return marks.isEmpty() || t.execute(keptInsert(shop, keptValues(marks)), params) == 0;
}

} // namespace

bool rebuildEveryStock(rt::Transaction& t, const QString& keysSql, QueuedKeys& queued, QList<StockChange>& keys)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const QString where = shop.active ? QStringLiteral(" WHERE ") + shop.cond() : QString();
    // The rows locked first: what follows counts what is committed.
    QList<rt::Transaction::Query> reads{
        {QStringLiteral("SELECT IID FROM T_Store") + where + QStringLiteral(" ORDER BY IID FOR UPDATE"),
         shop.bound({})},
        {keysSql, {}},
        {QStringLiteral("SELECT Ck, PID, COALESCE(Ph, ''), MIN(IID), COUNT(*), MAX(IID) FROM T_Store") + where
             + QStringLiteral(" GROUP BY Ck, PID, COALESCE(Ph, '')"),
         shop.bound({})}};
    // Every line's movement by key and month, as each key's read sums them.
    QStringList arms;
    for (const MovementArm& a : kMovementArms)
        arms << QStringLiteral("SELECT d.%1, d.ProductID, COALESCE(d.Ph, ''), year(d.NDate), month(d.NDate), "
                               "SUM(%2d.Amount) FROM %3 d WHERE d.ProductID IS NOT NULL AND d.%1 IS NOT NULL%4 GROUP "
                               "BY d.%1, d.ProductID, COALESCE(d.Ph, ''), year(d.NDate), month(d.NDate)")
                    .arg(QLatin1String(a.storeColumn), QLatin1String(a.sign), QLatin1String(a.table),
                         a.notCancelled("d."));
    reads.append({arms.join(QStringLiteral(" UNION ALL ")), {}});
    QList<rt::RowSet> answers;
    if (t.selectMany(reads, answers) == -1 || answers.size() != reads.size())
        return false;

    // The keys, each once, and a batch's store-level key where it has none of its own.
    keys.clear();
    QSet<QString> seen;
    auto want = [&](const Value& ck, const Value& pid, const QString& ph, bool existingOnly) {
        if (seen.contains(stockKeyText(ck, pid, ph)))
            return;
        seen.insert(stockKeyText(ck, pid, ph));
        keys.append({ck, pid, ph, QDateTime(), existingOnly});
    };
    const rt::RowSet& found = answers.at(1);
    for (int r = 1; r <= found.rowCount(); ++r)
        if (!found.value(r, 1).isNull() && !found.value(r, 2).isNull())
            want(found.value(r, 1), found.value(r, 2), text(found.value(r, 3)), false);
    for (qsizetype i = 0, n = keys.size(); i < n; ++i)
        if (!keys.at(i).ph.isEmpty())
            want(keys.at(i).ck, keys.at(i).pid, QString(), true);

    QHash<QString, std::tuple<qint64, qint64, qint64>> stockRows; // first row, rows, largest
    const rt::RowSet& held = answers.at(2);
    for (int r = 1; r <= held.rowCount(); ++r)
        stockRows.insert(stockKeyText(held.value(r, 1), held.value(r, 2), text(held.value(r, 3))),
                         {held.value(r, 4).toLong(), held.value(r, 5).toLong(), held.value(r, 6).toLong()});
    // The movements by store and product: a key of no batch counts every batch's.
    const rt::RowSet& moved = answers.at(3);
    QHash<QString, QList<int>> byProduct;
    for (int r = 1; r <= moved.rowCount(); ++r)
        byProduct[stockKeyText(moved.value(r, 1), moved.value(r, 2), QString())].append(r);

    QList<Decimal> quantities;
    QList<qint64> rows;
    QList<bool> several;
    QList<HeldRows> heldRows;
    QStringList marks;
    QList<Value> keptParams;
    QList<int> keptKeys;
    struct KeptWrite {
        QStringList marks;
        QList<Value> params;
        QList<int> keys;
    };
    QList<KeptWrite> keptWrites;
    const QDate today = rt::today();
    const QDate current(today.year(), today.month(), 1);
    for (int n = 0; n < keys.size(); ++n) {
        const StockChange& k = keys.at(n);
        const QString batch = k.ph.toLower();
        Decimal undated;
        QMap<QDate, QList<Decimal>> months;
        for (const int r : byProduct.value(stockKeyText(k.ck, k.pid, QString()))) {
            if (!batch.isEmpty() && text(moved.value(r, 3)).toLower() != batch)
                continue;
            const Decimal a = exactSum(moved.value(r, 6), 6);
            if (moved.value(r, 4).isNull() || moved.value(r, 5).isNull()) {
                undated += a;
                continue;
            }
            QList<Decimal>& into = months[QDate(int(moved.value(r, 4).toLong()), int(moved.value(r, 5).toLong()), 1)];
            if (into.isEmpty())
                into = {Decimal(0)};
            into[0] += a;
        }
        QList<Decimal> totals{undated};
        QList<std::pair<QDate, QList<Decimal>>> writes;
        planKept(current, QDateTime(), months, totals, writes);
        quantities.append(totals.first());
        const auto [first, count, largest] = stockRows.value(stockKeyText(k.ck, k.pid, k.ph), {0, 0, 0});
        rows.append(first);
        several.append(count > 1);
        // Every colour and size of its lines: a key's rows are all recounted.
        HeldRows h;
        h.largest = largest;
        heldRows.append(h);
        for (const auto& [date, figures] : writes) {
            marks << (shop.active ? QStringLiteral("(CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT), ?, "
                                                   "CAST(? AS DECIMAL(18,6)), ?)")
                                  : QStringLiteral("(CAST(? AS CITEXT), CAST(? AS TEXT), CAST(? AS CITEXT), ?, "
                                                   "CAST(? AS DECIMAL(18,6)))"));
            keptParams << k.pid << k.ck << k.ph << QDateTime(date, QTime(0, 0)) << figures.first();
            shop.bind(keptParams);
            if (keptKeys.isEmpty() || keptKeys.last() != n)
                keptKeys.append(n);
            if (marks.size() == 1000) {
                keptWrites.append({marks, keptParams, keptKeys});
                marks.clear();
                keptParams.clear();
                keptKeys.clear();
            }
        }
    }
    if (!marks.isEmpty())
        keptWrites.append({marks, keptParams, keptKeys});

    // Every key's kept balances go, those of its lines are written again.
    for (qsizetype at = 0; at < keys.size(); at += 128) {
        const QList<StockChange> part = keys.mid(at, 128);
        int size = 1;
        while (size < part.size())
            size *= 2;
        QList<Value> params;
        QList<int> covered;
        for (int i = 0; i < size; ++i) {
            const StockChange& k = part.at(std::min<qsizetype>(i, part.size() - 1));
            params << k.pid << k.ck << k.ph;
            if (i < part.size())
                covered.append(int(at) + i);
        }
        // Its values' types said: nothing is asked of the server before the commit.
        const QString term =
            QStringLiteral("(PID = CAST(? AS CITEXT) AND Ck = CAST(? AS TEXT) AND Ph = CAST(? AS CITEXT))");
        if (t.executeLater(QStringLiteral("DELETE FROM T_StoreKept WHERE ")
                               + QStringList(size, term).join(QStringLiteral(" OR ")),
                           params, queued.step(covered))
            == -1)
            return false;
    }
    for (const KeptWrite& w : std::as_const(keptWrites))
        if (t.executeLater(keptInsert(shop, keptValues(w.marks)), w.params, queued.step(w.keys)) == -1)
            return false;
    return writeStockFigures(t, keys, quantities, rows, several, heldRows, &queued, nullptr, nullptr);
}

bool keptStockQuantities(rt::Transaction& t, const QList<StockChange>& keys, QList<Decimal>& quantities,
                         QList<qint64>& stockRows, QList<bool>* severalRows, QList<HeldRows>* held)
{
    quantities.clear();
    stockRows.clear();
    if (severalRows)
        severalRows->clear();
    if (held)
        held->clear();
    if (!t.hasAddedTable(keptStockTable)) {
        for (const StockChange& k : keys) {
            Decimal q;
            qint64 row = 0;
            if (!keptStockQuantity(t, k.ck, k.pid, k.ph, k.changedFrom, q, &row))
                return false;
            quantities.append(q);
            stockRows.append(row);
            if (severalRows)
                severalRows->append(true); // not known: written by key
            if (held)
                held->append(HeldRows{});
        }
        return true;
    }
    for (qsizetype at = 0; at < keys.size(); at += kSetChunk)
        if (!quantitiesOfChunk(t, keys.mid(at, kSetChunk), quantities, stockRows, severalRows, held))
            return false;
    return true;
}

} // namespace bizcore::detail
