#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"
#include "business/stock/stock.h"
#include "business/stock/stock_inserts_p.h"
#include "business/stock/stock_rows.h"
#include "business/stock/writer_p.h"
#include "runtime/app/sourceanchor.h"

#include "client/globals.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using rt::Decimal;
using rt::Value;
using namespace bizcore::detail;

namespace {

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

namespace {

bool insertStockRows(rt::Transaction& t, const QList<StockChange>& keys, const QList<int>& which,
                     const QList<Decimal>& quantities, qint64* firstRow);

} // namespace

TARVO_DEFINES(f_store);
bool f_store(const Value& ls_ck, const Value& ls_pid, const Value& ls_ph)
{
    return bizcore::detail::rebuildStock(ls_ck, ls_pid, ls_ph, QDateTime());
}

bool bizcore::detail::rebuildStock(const Value& ls_ck, const Value& ls_pid, const Value& ls_ph,
                                   const QDateTime& changedFrom)
{
    rt::Transaction& t = rt::sqlca();
    const QString ph = text(ls_ph);
    const QString& whereRow = stockRowWhere();
    const QList<Value> row{ls_ck, ls_pid, ph, ph};
    // Run alone too, the figure written is absolute: the key's rows (and
    // a batch's store-level row) locked before it is summed.
    QList<StockChange> locked{{ls_ck, ls_pid, ph, QDateTime(), false}};
    if (!ph.isEmpty())
        locked.append({ls_ck, ls_pid, QString(), QDateTime(), false});
    if (!lockStockRows(t, locked)) {
        rollbackAlone(t);
        return false;
    }
    // A quantity not read must not overwrite the stock row.
    Decimal lde_yeamount;
    qint64 ll_iid = 0;
    if (!keptStockQuantity(t, ls_ck, ls_pid, ph, changedFrom, lde_yeamount, &ll_iid)) {
        rollbackAlone(t);
        return false;
    }

    if (ll_iid > 0) {
        if (!writeStockRows(t, ls_ck, ls_pid, ph, lde_yeamount)) {
            rollbackAlone(t);
            return false;
        }
        commitAlone(t);
        // Only a key of nothing leaves rows to delete: a colour or size of
        // nothing keeps its row while the product has stock, as the till
        // leaves it.
        if (lde_yeamount.isZero()) {
            t.execute(QStringLiteral("DELETE FROM T_Store") + whereRow + QStringLiteral(" AND Amount = 0"), row);
            if (t.sqlCode() == -1) {
                rollbackAlone(t);
                return false;
            }
            commitAlone(t);
        }
        const int journalled =
            f_upload(QStringLiteral("t_store"),
                     lde_yeamount.isZero() ? QStringLiteral("delete") : QStringLiteral("update"), ll_iid);
        // Alone the stock row stays written whatever the journal did; inside
        // a unit a failed journal has failed the unit, so say so.
        return journalled == 1 || !t.inUnitOfWork();
    }

    // A key that has no row gets one as a set's keys get theirs.
    qint64 ll_new = 0;
    if (!insertStockRows(t, {{ls_ck, ls_pid, ph, QDateTime(), false}}, {0}, {lde_yeamount}, &ll_new)) {
        rollbackAlone(t);
        return false;
    }
    commitAlone(t);
    return f_upload(QStringLiteral("t_store"), QStringLiteral("insert"), ll_new) == 1 || !t.inUnitOfWork();
}

bool bizcore::detail::lockStockRows(rt::Transaction& t, const QList<StockChange>& keys)
{
    const StockLockRead lock = lockedStockRead(t, keys);
    rt::RowSet rows;
    return lock.sql.isEmpty() || t.select(lock.sql, lock.params, rows) != -1;
}

namespace {

// Counts of keys a statement is written for: 1, 2, 4, ... 128, and 200.
bool isKeptSize(int n) { return n == 200 || (n > 0 && (n & (n - 1)) == 0); }

template <typename T> void padToKeptSize(QList<T>& keys)
{
    while (!keys.isEmpty() && !isKeptSize(int(keys.size())))
        keys << keys.last();
}

bool journalStock(rt::Transaction& t, const QList<std::pair<QLatin1String, qint64>>& entries)
{
    return bizcore::detail::writeJournal(t, QStringLiteral("t_store"), entries);
}

} // namespace

namespace {

bool insertStockRows(rt::Transaction& t, const QList<StockChange>& keys, const QList<int>& which,
                     const QList<Decimal>& quantities, qint64* firstRow)
{
    const qint64 first = brix::nextKeys(t, QStringLiteral("T_Store"), int(which.size()));
    if (first <= 0)
        return false;
    const rt::Transaction::Query q = bizcore::detail::newStockRowsQuery(t, keys, which, quantities, first);
    if (t.execute(q.sql, q.params) != 0)
        return false;
    *firstRow = first;
    return true;
}

} // namespace

bool bizcore::detail::rebuildStocks(const QList<StockChange>& keys, int* failed, QList<int>* covered, bool locked)
{
    rt::Transaction& t = rt::sqlca();
    auto fail = [&](int at, const QList<int>& all = {}) {
        if (failed)
            *failed = at;
        if (covered)
            *covered = all.isEmpty() ? QList<int>{at} : all;
        return false;
    };
    if (keys.isEmpty())
        return true;
    // The figures written are absolute: summed only once no other writer
    // holds the rows.
    if (!locked && !lockStockRows(t, keys))
        return fail(0);
    QList<Decimal> quantities;
    QList<qint64> rows;
    QList<bool> several;
    QList<HeldRows> held;
    if (!keptStockQuantities(t, keys, quantities, rows, &several, &held) || quantities.size() != keys.size()
        || several.size() != keys.size())
        return fail(0);

    return writeStockFigures(t, keys, quantities, rows, several, held, nullptr, failed, covered);
}

bool bizcore::detail::lacksRows(const StockChange& k, bool several, const HeldRows& held)
{
    if (!k.variantsNamed || several || !held.known)
        return !k.variantsNamed || !k.variants.isEmpty();
    return std::any_of(k.variants.cbegin(), k.variants.cend(), [&](const std::pair<QString, QString>& v) {
        return !bizcore::movesRow(v.first, v.second, held.colour, held.size, held.pcolour, held.psize);
    });
}

QList<bizcore::NewStockRow> bizcore::detail::lackingRows(const StockChange& k)
{
    using Lacking = bizcore::NewStockRow::Lacking;
    if (!k.variantsNamed)
        return {{k.ck, k.pid, k.ph, Decimal(0), std::nullopt, Lacking{}}};
    QList<bizcore::NewStockRow> out;
    QSet<std::pair<QString, QString>> seen;
    for (const auto& [colour, size] : k.variants)
        if (!seen.contains({colour.toLower(), size.toLower()})) {
            seen.insert({colour.toLower(), size.toLower()});
            out.append({k.ck, k.pid, k.ph, Decimal(0), std::nullopt, Lacking{true, colour, size}});
        }
    return out;
}

bool bizcore::detail::writeStockFigures(rt::Transaction& t, const QList<StockChange>& keys,
                                        const QList<Decimal>& quantities, const QList<qint64>& rows,
                                        const QList<bool>& several, const QList<HeldRows>& held, QueuedKeys* queued,
                                        int* failed, QList<int>* covered)
{
    auto fail = [&](int at, const QList<int>& all = {}) {
        if (failed)
            *failed = at;
        if (covered)
            *covered = all.isEmpty() ? QList<int>{at} : all;
        return false;
    };
    // Queued, every statement goes with the unit's commit: the new rows'
    // keys taken by their statement, their journal rows finding them.
    auto later = [&](const QString& sql, const QList<Value>& params, const QList<int>& covers) {
        return t.executeLater(sql, params, queued ? queued->step(covers) : 0) != -1;
    };
    // Keys without a stock row get one, all in a statement; a key with one
    // row is written by its row's key, one with several by the key's
    // columns (writeStockRows: a colour and size each its own).
    // A key that has rows and may lack one of a colour and size its change
    // names gets it first (a statement for many keys), and is then written
    // as a key of several rows.
    QList<int> byRow, byKey, added;
    QList<bizcore::NewStockRow> lacking;
    QList<int> lackingOf;
    QList<bizcore::MadeAfter> made;
    QList<int> madeOf;
    for (int i = 0; i < keys.size(); ++i) {
        if (rows.at(i) > 0) {
            const HeldRows h = held.value(i);
            const bool lacks = lacksRows(keys.at(i), several.at(i), h);
            if (lacks) {
                for (const bizcore::NewStockRow& r : lackingRows(keys.at(i))) {
                    lacking << r;
                    lackingOf << i;
                }
                if (h.largest >= 0) {
                    made.append({keys.at(i).ck, keys.at(i).pid, keys.at(i).ph, h.largest});
                    madeOf << i;
                }
            }
            (several.at(i) || lacks ? byKey : byRow) << i;
        } else if (!keys.at(i).existingOnly) {
            added << i;
        }
    }
    const brix::ShopScope shop = brix::shopScope(t);
    for (qsizetype at = 0; at < lacking.size(); at += 128) {
        const rt::Transaction::Query q = bizcore::newStockRowsQuery(t, lacking.mid(at, 128), std::nullopt, true, shop);
        QList<int> part = lackingOf.mid(at, 128);
        part.erase(std::unique(part.begin(), part.end()), part.end());
        if (!later(q.sql, q.params, part))
            return fail(part.first(), part);
    }
    QList<qint64> addedRows(keys.size(), 0);
    for (qsizetype at = 0; at < added.size(); at += 128) {
        const QList<int> part = added.mid(at, 128);
        if (queued) {
            // Where the server makes no keys in a statement they are read first.
            rt::Transaction::Query byStatement;
            const bool keyed = t.nextKeysQuery({{QStringLiteral("T_Store"), 1}}, byStatement);
            const qint64 first = keyed ? 0 : brix::nextKeys(t, QStringLiteral("T_Store"), int(part.size()));
            if (!keyed && first <= 0)
                return fail(part.first(), part);
            const rt::Transaction::Query q = bizcore::detail::newStockRowsQuery(t, keys, part, quantities, first);
            if (!later(q.sql, q.params, part))
                return fail(part.first(), part);
            continue;
        }
        qint64 first = 0;
        if (!insertStockRows(t, keys, part, quantities, &first))
            return fail(part.first(), part);
        for (qsizetype n = 0; n < part.size(); ++n)
            addedRows[part.at(n)] = first + n;
    }
    QList<std::pair<QLatin1String, qint64>> journal;
    for (int i = 0; i < keys.size(); ++i) {
        if (rows.at(i) > 0)
            journal.append({quantities.at(i).isZero() ? QLatin1String("delete") : QLatin1String("update"), rows.at(i)});
        else if (addedRows.at(i) > 0)
            journal.append({QLatin1String("insert"), addedRows.at(i)});
    }

    for (qsizetype at = 0; at < byRow.size(); at += 200) {
        QList<int> part = byRow.mid(at, 200);
        const QList<int> named = part;
        // Padded with its last key to a size the connection keeps the
        // statement of: a row named again takes the same amount.
        padToKeptSize(part);
        QStringList cases, marks, zeros;
        QList<Value> caseParams, rowParams, zeroParams;
        for (int i : part) {
            cases << QStringLiteral("WHEN ? THEN CAST(? AS DECIMAL(18,6))");
            caseParams << Value(rows.at(i)) << quantities.at(i);
            marks << QStringLiteral("?");
            rowParams << Value(rows.at(i));
            if (quantities.at(i).isZero())
                zeroParams << Value(rows.at(i));
        }
        // Written with the unit's next statement, as the keys of several
        // rows below: the figures are decided, nothing waits on them.
        if (!later(QStringLiteral("UPDATE T_Store SET Amount = CASE IID ") + cases.join(u' ')
                       + QStringLiteral(" ELSE Amount END WHERE IID IN (") + marks.join(QStringLiteral(", ")) + u')',
                   caseParams + rowParams, named))
            return fail(part.first(), named);
        // Only a zero amount leaves a row to delete.
        padToKeptSize(zeroParams);
        if (!zeroParams.isEmpty()
            && !later(QStringLiteral("DELETE FROM T_Store WHERE Amount = 0 AND IID IN (")
                          + QStringList(zeroParams.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')',
                      zeroParams, named))
            return fail(part.first(), named);
    }
    const QString cond = QStringLiteral("(Ck = ? AND PID = ? AND (Ph = ? OR (Ph IS NULL AND ? = '')))");
    auto keyParams = [&](int i) {
        const StockChange& k = keys.at(i);
        return QList<Value>{k.ck, k.pid, k.ph, k.ph};
    };
    // A key of several rows in a statement the server sums its colours and
    // sizes in, queued with the unit's next statement: no read of a key's
    // rows and lines each (a tidy of many such keys took three trips a key).
    for (int i : byKey) {
        const rt::Transaction::Query q = variantRowsUpdate(t, keys.at(i), quantities.at(i));
        if (!later(q.sql, q.params, {i}))
            return fail(i);
        if (quantities.at(i).isZero()
            && !later(QStringLiteral("DELETE FROM T_Store WHERE Amount = 0 AND ") + cond, keyParams(i), {i}))
            return fail(i);
    }
    // The rows made for keys that had rows, journalled after the keys'
    // own journal rows: their keys are taken after those.
    auto journalMade = [&] {
        for (qsizetype at = 0; at < made.size(); at += 200) {
            const rt::Transaction::Query q = bizcore::madeStockRowsJournal(t, made.mid(at, 200), shop);
            if (!later(q.sql, q.params, madeOf.mid(at, 200)))
                return false;
        }
        return true;
    };
    if (!queued)
        return (journalStock(t, journal) && journalMade()) || fail(0);
    // Queued, a new row's key is not known: its journal row finds it.
    QList<std::pair<qint64, StockChange>> rowsOf;
    QList<int> journalled;
    for (int i = 0; i < keys.size(); ++i)
        if (rows.at(i) > 0 || !keys.at(i).existingOnly) {
            rowsOf.append({rows.at(i) > 0 ? rows.at(i) : 0, keys.at(i)});
            journalled.append(i);
        }
    for (qsizetype at = 0; at < rowsOf.size(); at += 1000) {
        const QList<std::pair<qint64, StockChange>> part = rowsOf.mid(at, 1000);
        const std::optional<JournalKeys> keyed = journalKeys(t, int(part.size()));
        if (!keyed)
            return fail(0);
        const rt::Transaction::Query q = stockJournalQuery(t, part, *keyed);
        if (!later(q.sql, q.params, journalled.mid(at, 1000)))
            return fail(0);
    }
    return journalMade() || fail(0);
}

// A statement per count of entries kept by the connection, their keys taken
// under the write lock (as f_upload's) and bound, one row each.
bool bizcore::detail::writeJournal(rt::Transaction& t, const QString& ls_tablename,
                                   const QList<std::pair<QLatin1String, qint64>>& entries)
{
    constexpr int most = 64;
    // A save writes the same few counts of entries again and again: each
    // count's text is made once per thread.
    thread_local QHash<int, QString> texts[2];
    const brix::ShopScope shop = brix::shopScope(t);
    // Within a shop the rows carry its RegID.
    auto sqlFor = [&](int n) { return journalInsert(shop, journalValues(shop, n)); };
    for (qsizetype at = 0; at < entries.size(); at += most) {
        const int n = int(std::min<qsizetype>(most, entries.size() - at));
        const qint64 first = brix::nextKeys(t, QStringLiteral("T_UploadData"), n);
        QList<Value> params;
        params.reserve(n * 5);
        for (int i = 0; i < n; ++i) {
            params << Value(first + i) << Value(ls_tablename) << Value(QString(entries.at(at + i).first))
                   << Value(entries.at(at + i).second);
            shop.bind(params);
        }
        QHash<int, QString>& known = texts[shop.active ? 1 : 0];
        auto it = known.constFind(n);
        if (it == known.cend())
            it = known.insert(n, sqlFor(n));
        if (first > 0)
            t.execute(*it, params);
        if (first <= 0 || t.sqlCode() != 0) {
            rt::messageBox(gs_msgtitle, QStringLiteral("保存上传数据没有成功！"));
            return false;
        }
    }
    return true;
}

int f_upload_rows(const QString& ls_tablename, const QList<std::pair<QLatin1String, qint64>>& entries)
{
    rt::Transaction& t = rt::sqlca();
    if (!bizcore::detail::writeJournal(t, ls_tablename, entries)) {
        rollbackAlone(t);
        return 0;
    }
    commitAlone(t);
    return 1;
}

TARVO_DEFINES(f_upload);
int f_upload(const Value& ls_tablename, const Value& ls_uploadtype, const Value& ll_dataid)
{
    rt::Transaction& t = rt::sqlca();
    // The key is taken under the write lock of the caller's unit.
    const brix::ShopScope shop = brix::shopScope(t);
    const qint64 key = brix::nextKey(t, QStringLiteral("T_UploadData"));
    if (key > 0)
        t.execute(journalInsert(shop, journalValues(shop, 1)),
                  shop.bound({key, ls_tablename, ls_uploadtype, ll_dataid}));
    if (key > 0 && t.sqlCode() == 0) {
        commitAlone(t);
        return 1;
    }
    rollbackAlone(t);
    rt::messageBox(gs_msgtitle, QStringLiteral("保存上传数据没有成功！"));
    return 0;
}
