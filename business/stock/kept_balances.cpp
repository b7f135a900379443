#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"

#include "business/stock/till_sales.h"
#include "business/stock/writer_p.h"

#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <functional>
#include <iterator>
#include <map>
#include <tuple>

using rt::Decimal;
using rt::Value;

namespace bizcore::detail {

using namespace kept;

namespace kept {

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

QString stockKeyText(const Value& ck, const Value& pid, const QString& ph)
{
    // Made once per key of every save: one text, not one per part joined.
    const QString store = text(ck), product = text(pid).toLower(), batch = ph.toLower();
    QString id;
    id.reserve(store.size() + product.size() + batch.size() + 2);
    id.append(store).append(QChar(0)).append(product).append(QChar(0)).append(batch);
    return id;
}

// The key's movements by month of their date: year, month, quantity. The
// store-level form counts the lines of every batch; cancelled delivery lines
// count in neither. With `since`, only lines dated from it on.
// Parameters per arm: product, store, (batch), (since).
QString buildMovements(bool batch, const QString& from, bool months)
{
    QStringList arms;
    for (const MovementArm& a : kMovementArms)
        arms << QStringLiteral("SELECT %1%2Amount AS a FROM %3 WHERE ProductID = ? AND %4 = ?%5%6%7")
                    .arg(months ? QStringLiteral("year(NDate) AS y, month(NDate) AS m, ") : QString(),
                         QLatin1String(a.sign), QLatin1String(a.table), QLatin1String(a.storeColumn),
                         batch ? QStringLiteral(" AND Ph = ?") : QString(),
                         from.isEmpty() ? QString() : QStringLiteral(" AND NDate >= ") + from, a.notCancelled(""));
    return (months ? QStringLiteral("SELECT y, m, SUM(a) FROM (") : QStringLiteral("SELECT NULL, NULL, SUM(a) FROM ("))
        + arms.join(QStringLiteral(" UNION ALL "))
        + (months ? QStringLiteral(") x GROUP BY y, m") : QStringLiteral(") x"));
}

// The key's movements of every colour and size: colour, size, quantity. A
// line table without a size column (a loss line has none) moves the empty
// size. Parameters per arm: product, store, (batch).
QString variantMovementsSql(rt::Transaction& t, bool batch)
{
    QStringList arms;
    for (const MovementArm& a : kMovementArms) {
        const rt::TableColumns* columns = t.tableColumns(QLatin1String(a.table));
        const bool sized = columns && columns->find(QStringLiteral("Size"));
        arms << QStringLiteral("SELECT COALESCE(Ys, '') AS y, %1 AS z, %2Amount AS a FROM %3 WHERE ProductID = ? "
                               "AND %4 = ?%5%6")
                    .arg(sized ? QStringLiteral("COALESCE(Size, '')") : QStringLiteral("CAST('' AS VARCHAR(255))"),
                         QLatin1String(a.sign), QLatin1String(a.table), QLatin1String(a.storeColumn),
                         batch ? QStringLiteral(" AND Ph = ?") : QString(), a.notCancelled(""));
    }
    return QStringLiteral("SELECT y, z, SUM(a) FROM (") + arms.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") x GROUP BY y, z");
}

// From the figures at `base` (the latest kept row's, or the undated sums
// when none) and the movements of each month since, the key's totals and
// the kept rows to write: one at the start of every month after one with
// movements, up to the current month's start, and one at that start, where
// later rebuilds begin.
void planKept(const QDate& current, const QDateTime& base, const QMap<QDate, QList<Decimal>>& months,
              QList<Decimal>& totals, QList<std::pair<QDate, QList<Decimal>>>& writes)
{
    const int n = int(totals.size());
    QList<Decimal> before = totals;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        for (int i = 0; i < n; ++i)
            totals[i] += it.value().at(i);
        const QDate next = it.key().addMonths(1);
        if (it.key() < current)
            before = totals;
        if (next <= current && (!base.isValid() || next > base.date()))
            writes.append({next, totals});
    }
    if ((!base.isValid() || base.date() < current) && (writes.isEmpty() || writes.last().first != current))
        writes.append({current, before});
}

// A kept date as read: most reads of one thread read the same month's
// start, which is parsed once.
QDateTime keptDate(const Value& v)
{
    if (!v.isString())
        return v.toDateTime();
    thread_local QString lastText;
    thread_local QDateTime lastDate;
    const QString text = v.toString();
    if (lastDate.isNull() || text != lastText) {
        lastText = text;
        lastDate = v.toDateTime();
    }
    return lastDate;
}
// One row of movements summed by month (columns from `at`: year, month,
// then a sum per figure) into its month, or (without a date) into sums:
// movements without a date stand before every month.
void addMonthRow(const KeptShape& shape, const rt::RowSet& rows, int r, int at, QList<Decimal>& sums,
                 QMap<QDate, QList<Decimal>>& months)
{
    const int n = int(shape.figureColumns.size());
    const bool undated = rows.value(r, at).isNull() || rows.value(r, at + 1).isNull();
    QList<Decimal>& into =
        undated ? sums : months[QDate(int(rows.value(r, at).toLong()), int(rows.value(r, at + 1).toLong()), 1)];
    if (into.isEmpty())
        into = QList<Decimal>(n, Decimal(0));
    for (int i = 0; i < n; ++i)
        into[i] += exactSum(rows.value(r, at + 2 + i), shape.scales.at(i));
}

} // namespace kept

const QStringList& keptStockSchema()
{
    static const QStringList statements{
        QStringLiteral("CREATE TABLE T_StoreKept (\n"
                       "  Ck       VARCHAR(255),\n"
                       "  PID      VARCHAR(50) COLLATE NOCASE,\n"
                       "  Ph       VARCHAR(255) COLLATE NOCASE,\n"
                       "  KeptDate DATETIME,\n"
                       "  Amount   DECIMAL(18,6)\n"
                       ")"),
        QStringLiteral("CREATE UNIQUE INDEX ux_storekept_key ON T_StoreKept (PID, Ck, Ph, KeptDate)"),
        QStringLiteral("CREATE INDEX ix_billdetail_product_date ON T_BillDetail (ProductID, Ck, NDate, Ph, IsCancel, "
                       "Amount)"),
        QStringLiteral("CREATE INDEX ix_billindetail_product_date ON T_BillInDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billdbdetail_product_date ON T_BillDbDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billdbdetail_product_to_date ON T_BillDbDetail (ProductID, Drck, NDate, Ph, "
                       "Amount)"),
        QStringLiteral("CREATE INDEX ix_billsydetail_product_date ON T_BillSyDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billpddetail_product_date ON T_BillPdDetail (ProductID, Ck, NDate, Ph, Amount)"),
    };
    return statements;
}

const QStringList& keptPartnerSchema()
{
    static const QStringList statements{
        QStringLiteral("CREATE TABLE T_PartnerKept (\n"
                       "  Side         VARCHAR(1),\n"
                       "  Code         VARCHAR(50) COLLATE NOCASE,\n"
                       "  KeptDate     DATETIME,\n"
                       "  SellNum      INTEGER,\n"
                       "  SellMoney    DECIMAL(18,2),\n"
                       "  PayMoney     DECIMAL(18,2),\n"
                       "  ReceiptMoney DECIMAL(18,2),\n"
                       "  FpMoney      DECIMAL(18,2)\n"
                       ")"),
        QStringLiteral("CREATE UNIQUE INDEX ux_partnerkept_key ON T_PartnerKept (Code, Side, KeptDate)"),
    };
    return statements;
}

namespace {

// Older databases gain the tables at their next connect, and the stock
// rows' unique key. A key's second row of one colour and size is a copy of
// its first or holds nothing (as every recount wrote them; the till refuses
// to move such an address): it goes before the index is made, which it
// would otherwise refuse at every connect.
const bool registered = [] {
    rt::registerSchemaAddition({keptStockTable, keptStockSchema()});
    rt::registerSchemaAddition({keptPartnerTable, keptPartnerSchema()});
    rt::registerIndexAddition(
        {QStringLiteral("ux_store_key"), QStringLiteral("T_Store"),
         QStringLiteral("DELETE FROM T_Store WHERE EXISTS (SELECT 1 FROM T_Store f WHERE f.IID < T_Store.IID AND "
                        "COALESCE(f.RegID, '') = COALESCE(T_Store.RegID, '') AND f.Ck = T_Store.Ck AND f.PID = "
                        "T_Store.PID AND COALESCE(f.Ph, '') = COALESCE(T_Store.Ph, '') AND COALESCE(f.Ys, '') = "
                        "COALESCE(T_Store.Ys, '') AND COALESCE(f.Size, '') = COALESCE(T_Store.Size, ''));\n"
                        "CREATE UNIQUE INDEX ux_store_key ON T_Store (Ck, PID, COALESCE(Ph, ''), COALESCE(Ys, ''), "
                        "COALESCE(Size, ''))")});
    return true;
}();

const QString& movementsSql(bool batchForm, bool since, bool byMonth)
{
    auto build = [](bool batch, bool from, bool months) {
        return buildMovements(batch, from ? QStringLiteral("?") : QString(), months);
    };
    static const QString forms[2][2][2] = {
        {{build(false, false, false), build(false, false, true)}, {build(false, true, false), build(false, true, true)}},
        {{build(true, false, false), build(true, false, true)}, {build(true, true, false), build(true, true, true)}}};
    return forms[batchForm ? 1 : 0][since ? 1 : 0][byMonth ? 1 : 0];
}

// The latest kept row's date in a read with the movements since it (the
// read's ld, see latestSqlText).
const QString kLatestKept = QStringLiteral("(SELECT d FROM ld)");

// The key's quantity since its latest kept balance, a sum (r1) and the
// movements it sums: read with that balance in one statement. Parameters
// per arm: product, store, (batch).
const QString& recentSql(bool batchForm)
{
    auto build = [](bool batch) {
        const QString plain = buildMovements(batch, kLatestKept, false);
        return QStringLiteral("SUM(a) AS r1") + plain.mid(plain.indexOf(QStringLiteral(" FROM (")));
    };
    static const QString forms[2] = {build(false), build(true)};
    return forms[batchForm ? 1 : 0];
}

// The key's stock row, the oldest should there be several. Parameters:
// store, product, batch twice.
const QString& stockRowSql()
{
    static const QString sql =
        QStringLiteral("(SELECT MIN(IID) FROM T_Store") + stockRowWhere() + QStringLiteral(")");
    return sql;
}

} // namespace

const QString& stockRowWhere()
{
    // The batch compared as the column compares it, without regard to case:
    // wrapped in COALESCE it would compare exactly on SQLite, and a batch
    // written "b1" once and "B1" once would get two stock rows.
    static const QString where = QStringLiteral(" WHERE Ck = ? AND PID = ? AND (Ph = ? OR (Ph IS NULL AND ? = ''))");
    return where;
}

bool writeStockRows(rt::Transaction& t, const Value& ck, const Value& pid, const QString& ph, const Decimal& quantity)
{
    const QList<Value> key{ck, pid, ph, ph};
    rt::RowSet rows;
    if (t.select(QStringLiteral("SELECT IID, COALESCE(Ys, ''), COALESCE(Size, '') FROM T_Store") + stockRowWhere()
                     + QStringLiteral(" ORDER BY IID"),
                 key, rows)
        != 0)
        return false;
    auto variantOf = [&](int r) { return std::pair{text(rows.value(r, 2)), text(rows.value(r, 3))}; };
    bool several = false;
    for (int r = 2; r <= rows.rowCount() && !several; ++r)
        several = variantOf(r) != variantOf(1);
    if (!several)
        return t.execute(QStringLiteral("UPDATE T_Store SET Amount = CAST(? AS DECIMAL(18,6))") + stockRowWhere(),
                         QList<Value>{quantity} + key)
            != -1;

    // One row for each colour and size (a chain's product keeps them so):
    // each row its own lines, a second row of one colour and size nothing,
    // the lowest row what the key's quantity leaves, and so the lines of a
    // colour and size without a row of their own.
    QList<Value> params{pid, ck};
    if (!ph.isEmpty())
        params << ph;
    QList<Value> armParams;
    for (int arm = 0; arm < kArmCount; ++arm)
        armParams += params;
    rt::RowSet moved;
    if (t.select(variantMovementsSql(t, !ph.isEmpty()), armParams, moved) != 0)
        return false;
    QMap<std::pair<QString, QString>, Decimal> byVariant;
    for (int r = 1; r <= moved.rowCount(); ++r)
        byVariant[{text(moved.value(r, 1)), text(moved.value(r, 2))}] += exactSum(moved.value(r, 3), 6);
    QList<Decimal> amounts(rows.rowCount(), Decimal(0));
    Decimal others(0);
    QSet<std::pair<QString, QString>> taken;
    for (int r = 2; r <= rows.rowCount(); ++r) {
        const auto v = variantOf(r);
        if (v == variantOf(1) || taken.contains(v))
            continue;
        taken.insert(v);
        amounts[r - 1] = byVariant.value(v, Decimal(0));
        others += amounts.at(r - 1);
    }
    amounts[0] = quantity - others;
    QStringList cases, marks;
    QList<Value> caseParams, rowParams;
    for (int r = 1; r <= rows.rowCount(); ++r) {
        cases << QStringLiteral("WHEN ? THEN CAST(? AS DECIMAL(18,6))");
        caseParams << rows.value(r, 1) << amounts.at(r - 1);
        marks << QStringLiteral("?");
        rowParams << rows.value(r, 1);
    }
    return t.execute(QStringLiteral("UPDATE T_Store SET Amount = CASE IID ") + cases.join(u' ')
                         + QStringLiteral(" ELSE Amount END WHERE IID IN (") + marks.join(QStringLiteral(", ")) + u')',
                     caseParams + rowParams)
        != -1;
}

QDateTime monthStart(const QDateTime& moment)
{
    const QDate d = moment.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
}

namespace {

// The rebuild shared by every kept table. movements(since, byMonth) gives
// the query of the key's movements (then one sum per figure) from `since`
// on or (invalid) all of them, by year and month or (not byMonth) in one
// row of null year and month, and its parameters. clearAlso: keys whose
// kept rows count the same movements and go with the key's. extra: a
// scalar subquery read in the same statement as the latest kept row, into
// *extraOut. recent: a sum per figure (r1, r2, …) of the movements since
// the latest kept row, read in that statement too ("SUM(…) AS r1, … FROM
// (…) x", the latest kept date as kLatestKept); when the latest is the
// current month's start and stays, no other read is needed.
struct Recent {
    QString sums;
    QList<Value> params;
};

// The read of readLatest below: the recent sums (r1, …), the latest kept
// date and its figures, the extra. Made once per thread and form: a save
// runs it for every key it rebuilds. With the recent sums the latest kept
// row is found once, before them (ld), and the sums are the statement's own
// aggregate: no derived table of them is made and joined.
// "WITH ld AS (…) ": the key's latest kept row, its date as d; parameters the key's.
QString latestKeptCte(const KeptShape& shape)
{
    QStringList cond;
    for (const QString& c : shape.keyColumns)
        cond << c + QStringLiteral(" = ?");
    return QStringLiteral("WITH ld AS (SELECT KeptDate AS d, %1 FROM %2 WHERE %3 AND KeptDate IS NOT NULL "
                          "ORDER BY KeptDate DESC LIMIT 1) ")
        .arg(shape.figureColumns.join(QStringLiteral(", ")), shape.table, cond.join(QStringLiteral(" AND ")));
}

QString latestSqlText(const KeptShape& shape, bool kept, const QString& recent, const QString& extra)
{
    if (kept && !recent.isEmpty()) {
        QStringList cols;
        cols << QStringLiteral("(SELECT d FROM ld)");
        for (const QString& f : shape.figureColumns)
            cols << QStringLiteral("(SELECT %1 FROM ld)").arg(f);
        if (!extra.isEmpty())
            cols << extra;
        const qsizetype from = recent.indexOf(QStringLiteral(" FROM ("));
        return latestKeptCte(shape) + QStringLiteral("SELECT ") + recent.left(from) + QStringLiteral(", ")
            + cols.join(QStringLiteral(", ")) + recent.mid(from);
    }
    QStringList cols;
    if (kept) {
        cols << QStringLiteral("ld.d");
        for (const QString& f : shape.figureColumns)
            cols << QStringLiteral("l.") + f;
    }
    if (!extra.isEmpty())
        cols << extra;
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "));
    if (kept) {
        QStringList cond, joined;
        for (const QString& c : shape.keyColumns) {
            cond << c + QStringLiteral(" = ?");
            joined << QStringLiteral("l.") + c + QStringLiteral(" = ?");
        }
        sql += QStringLiteral(" FROM (SELECT MAX(KeptDate) AS d FROM %1 WHERE %2) ld LEFT JOIN %1 l ON %3 AND "
                              "l.KeptDate = ld.d")
                   .arg(shape.table, cond.join(QStringLiteral(" AND ")), joined.join(QStringLiteral(" AND ")));
    }
    return sql;
}

const QString& latestSql(const KeptShape& shape, bool kept, const QString& recent, const QString& extra)
{
    // The shapes and texts are the callers' own statics: their addresses tell the forms apart.
    using Form = std::tuple<const KeptShape*, bool, const QChar*, const QChar*>;
    thread_local std::map<Form, QString> texts;
    const Form form{&shape, kept, recent.isEmpty() ? nullptr : recent.constData(),
                    extra.isEmpty() ? nullptr : extra.constData()};
    auto it = texts.find(form);
    if (it == texts.end()) {
        if (texts.size() >= 64)
            texts.clear();
        it = texts.emplace(form, latestSqlText(shape, kept, recent, extra)).first;
    }
    return it->second;
}

bool writeKept(rt::Transaction& t, const KeptShape& shape, const QList<Value>& key,
               const QList<std::pair<QDate, QList<Decimal>>>& writes, int laterStep = 0);

using Movements = std::function<std::pair<QString, QList<Value>>(const QDateTime& since, bool byMonth)>;
bool keptFigures(rt::Transaction& t, const KeptShape& shape, const QList<Value>& key,
                 const QList<QList<Value>>& clearAlso, const QDateTime& changedFrom, const Movements& movements,
                 QList<Decimal>& totals, const QString& extra = {}, const QList<Value>& extraParams = {},
                 Value* extraOut = nullptr, const Recent& recent = {})
{
    const int n = int(shape.figureColumns.size());
    const bool kept = t.hasAddedTable(shape.table);
    QStringList cond;
    for (const QString& c : shape.keyColumns)
        cond << c + QStringLiteral(" = ?");
    const QString ofKey = QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));

    // The latest kept row (null when none) and the extra: one row. The
    // latest row is found once and joined, not looked for again for every
    // figure.
    QDateTime base;
    QList<Decimal> sums(n, Decimal(0));
    QList<Value> recentValues;
    auto readLatest = [&](bool withRecent) {
        withRecent = withRecent && kept && !recent.sums.isEmpty();
        const int columns = (withRecent ? n : 0) + (kept ? n + 1 : 0) + (extra.isEmpty() ? 0 : 1);
        if (columns == 0)
            return true;
        // In the order of the text: the latest kept row's (first with the
        // recent sums), the select list's, the from clause's.
        QList<Value> params;
        if (withRecent) {
            params = key;
            params += extraParams;
            params += recent.params;
        } else {
            params = extraParams;
            if (kept) {
                params += key;
                params += key;
            }
        }
        QList<Value> row;
        if (t.selectInto(latestSql(shape, kept, withRecent ? recent.sums : QString(), extra), params, row) != 0
            || row.size() != columns)
            return false;
        if (extraOut)
            *extraOut = row.last();
        if (!kept)
            return true;
        const int at = withRecent ? n : 0;
        recentValues = withRecent ? row.mid(0, n) : QList<Value>();
        base = row.at(at).isNull() ? QDateTime() : keptDate(row.at(at));
        for (int i = 0; i < n; ++i)
            sums[i] = base.isValid() ? exactSum(row.at(at + i + 1), shape.scales.at(i)) : Decimal(0);
        return true;
    };
    if (!readLatest(true))
        return false;
    if (kept) {
        // What the changed movements take away: the kept rows after their
        // date (none to take when the latest is not after it).
        const QString after = changedFrom.isValid() ? QStringLiteral(" AND KeptDate > ?") : QString();
        const bool keyClear = !changedFrom.isValid() || (base.isValid() && changedFrom < base);
        QList<QList<Value>> clear = clearAlso;
        if (keyClear)
            clear.prepend(key);
        for (QList<Value> p : clear) {
            if (changedFrom.isValid())
                p.append(changedFrom);
            if (t.execute(QStringLiteral("DELETE FROM ") + shape.table + ofKey + after, p) == -1)
                return false;
        }
        if (keyClear && base.isValid()) {
            recentValues.clear();
            if (!readLatest(false))
                return false;
        }
    }

    // Kept rows are written for closed months only: from the current
    // month's start on, one sum will do.
    const QDate today = rt::today();
    const QDate current(today.year(), today.month(), 1);
    const bool byMonth = kept && (!base.isValid() || base.date() < current);
    rt::RowSet rows;
    if (!byMonth && base.isValid() && !recentValues.isEmpty()) {
        for (int i = 0; i < n; ++i)
            sums[i] += exactSum(recentValues.at(i), shape.scales.at(i));
    } else {
        const auto [sql, params] = movements(base, byMonth);
        if (t.select(sql, params, rows) != 0)
            return false;
    }
    QMap<QDate, QList<Decimal>> months;
    for (int r = 1; r <= rows.rowCount(); ++r)
        addMonthRow(shape, rows, r, 1, sums, months);

    totals = sums;
    if (!kept) {
        for (const QList<Decimal>& m : months)
            for (int i = 0; i < n; ++i)
                totals[i] += m.at(i);
        return true;
    }
    QList<std::pair<QDate, QList<Decimal>>> writes;
    planKept(current, base, months, totals, writes);
    return writeKept(t, shape, key, writes);
}

// The kept rows planKept gives, in one statement (with laterStep, with the
// unit's commit as that step).
bool writeKept(rt::Transaction& t, const KeptShape& shape, const QList<Value>& key,
               const QList<std::pair<QDate, QList<Decimal>>>& writes, int laterStep)
{
    const int n = int(shape.figureColumns.size());
    // Within a shop the rows carry its RegID (unless their key holds it).
    brix::ShopScope shop = brix::shopScope(t);
    if (shape.keyColumns.contains(QStringLiteral("RegID")))
        shop.active = false;
    if (writes.isEmpty())
        return true;
    // One statement for all of them: a document dated months back writes a
    // kept row for every month since.
    const QString row = QLatin1Char('(')
        + QStringList(shape.keyColumns.size() + 1 + n + (shop.active ? 1 : 0), QStringLiteral("?"))
              .join(QStringLiteral(", "))
        + QLatin1Char(')');
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, KeptDate, %3%5) VALUES %4")
                               .arg(shape.table, shape.keyColumns.join(QStringLiteral(", ")),
                                    shape.figureColumns.join(QStringLiteral(", ")),
                                    QStringList(writes.size(), row).join(QStringLiteral(", ")),
                                    shop.active ? QStringLiteral(", RegID") : QString());
    QList<Value> p;
    for (const auto& [date, figures] : writes) {
        QList<Value> one = key;
        one.append(QDateTime(date, QTime(0, 0)));
        for (const Decimal& d : figures)
            one.append(d);
        shop.bind(one);
        p += one;
    }
    return (laterStep > 0 ? t.executeLater(insert, p, laterStep) : t.execute(insert, p)) == 0;
}

} // namespace

bool keptStockQuantity(rt::Transaction& t, const Value& ck, const Value& pid, const QString& ph,
                       const QDateTime& changedFrom, Decimal& quantity, qint64* stockRow)
{
    static const KeptShape shape{keptStockTable, {QStringLiteral("PID"), QStringLiteral("Ck"), QStringLiteral("Ph")},
                                 {QStringLiteral("Amount")}, {6}};
    const bool batchForm = !ph.isEmpty();
    const QList<Value> key{pid, ck, ph};
    // The store-level key counts this batch's lines too.
    QList<QList<Value>> clearAlso;
    if (batchForm)
        clearAlso.append({pid, ck, QString()});
    QList<Decimal> totals;
    Value row;
    Recent recent{recentSql(batchForm), {}};
    for (int i = 0; i < kArmCount; ++i) {
        recent.params << pid << ck;
        if (batchForm)
            recent.params << ph;
    }
    const bool ok = keptFigures(t, shape, key, clearAlso, changedFrom,
                                [&](const QDateTime& since, bool byMonth) {
                                    QList<Value> arm{pid, ck};
                                    if (batchForm)
                                        arm.append(ph);
                                    if (since.isValid())
                                        arm.append(since);
                                    QList<Value> params;
                                    for (int i = 0; i < kArmCount; ++i)
                                        params += arm;
                                    return std::pair{movementsSql(batchForm, since.isValid(), byMonth), params};
                                },
                                totals, stockRowSql(), {ck, pid, ph, ph}, &row, recent);
    if (ok) {
        quantity = totals.value(0);
        if (stockRow)
            *stockRow = row.toLong();
    }
    return ok;
}

namespace {

// How a partner's movements are summed: by year and month, in one row (of
// null year and month), or as the sums (r1, r2, …) read with the latest
// kept totals.
// Plan: by month, each row led by 1 and ended by a null (the latest kept
// row's is led by 0 and ended by its date).
// Arms: the movements themselves, unsummed.
enum class PartnerSums { ByMonth, OneRow, Recent, Plan, Arms };

// Where a partner's movements start: all of them (0), from a bound date
// (1), from its latest kept totals' date (2), or (3) from that date, or
// from the first when none is kept, up to a bound month's start.
QString partnerFrom(const char* alias, int since)
{
    if (since == 0)
        return {};
    if (since == 3)
        return QStringLiteral(" AND (%1NDate >= (SELECT d FROM ld) OR NOT EXISTS (SELECT 1 FROM ld)) AND "
                              "(%1NDate < ? OR %1NDate IS NULL)")
            .arg(QLatin1String(alias));
    return QStringLiteral(" AND %1NDate >= %2").arg(QLatin1String(alias), since == 1 ? QStringLiteral("?") : kLatestKept);
}

QString partnerSumsOf(const QString& arms, int n, PartnerSums form)
{
    static const char* const figures[] = {"n", "s", "p", "r", "f"};
    QStringList sums;
    for (int i = 0; i < n; ++i)
        sums << QStringLiteral("SUM(%1)").arg(QLatin1String(figures[i]))
                    + (form == PartnerSums::Recent ? QStringLiteral(" AS r%1").arg(i + 1) : QString());
    const QString joined = sums.join(QStringLiteral(", "));
    switch (form) {
    case PartnerSums::ByMonth:
        return QStringLiteral("SELECT y, m, ") + joined + QStringLiteral(" FROM (") + arms
            + QStringLiteral(") x GROUP BY y, m");
    case PartnerSums::OneRow:
        // No grouping: an aggregate of one row needs no sort.
        return QStringLiteral("SELECT NULL, NULL, ") + joined + QStringLiteral(" FROM (") + arms + QStringLiteral(") x");
    case PartnerSums::Recent: return joined + QStringLiteral(" FROM (") + arms + QStringLiteral(") x");
    case PartnerSums::Plan:
        return QStringLiteral("SELECT 1, y, m, ") + joined + QStringLiteral(", NULL FROM (") + arms
            + QStringLiteral(") x GROUP BY y, m");
    case PartnerSums::Arms: return arms;
    }
    return {};
}

// The texts of a partner's sums, made once by build(since, shop, form):
// within a shop or not, all or from a bound date, in one row or by month,
// and the recent sums.
struct PartnerForms {
    QString forms[2][2][2];
    QString recent[2];
    const QString& of(int shop, bool since, bool byMonth) const { return forms[shop][since ? 1 : 0][byMonth ? 1 : 0]; }
};

template <class Build> PartnerForms partnerForms(const Build& build)
{
    PartnerForms f;
    for (int shop = 0; shop < 2; ++shop) {
        for (int since = 0; since < 2; ++since)
            for (int month = 0; month < 2; ++month)
                f.forms[shop][since][month] = build(since, shop == 1, month ? PartnerSums::ByMonth : PartnerSums::OneRow);
        f.recent[shop] = build(2, shop == 1, PartnerSums::Recent);
    }
    return f;
}

// A customer's kept totals: within a shop its RegID is part of every kept
// row's key and every movement's condition.
const KeptShape& customerShape(bool shop)
{
    auto shapeOf = [](bool shop) {
        QStringList key{QStringLiteral("Side"), QStringLiteral("Code")};
        if (shop)
            key << QStringLiteral("RegID");
        return KeptShape{keptPartnerTable,
                         key,
                         {QStringLiteral("SellNum"), QStringLiteral("SellMoney"), QStringLiteral("PayMoney"),
                          QStringLiteral("ReceiptMoney"), QStringLiteral("FpMoney")},
                         {0, 2, 2, 2, 2}};
    };
    static const KeptShape shapes[2] = {shapeOf(false), shapeOf(true)};
    return shapes[shop ? 1 : 0];
}

// The sums of a customer's movements; since as partnerFrom's. Not by
// month (from the current month's start): one sum, no month worked out for
// every line.
QString customerSums(int since, bool shop, PartnerSums form)
{
    const bool months = form == PartnerSums::ByMonth || form == PartnerSums::Plan;
    auto ym = [months](const char* alias) {
        return months ? QStringLiteral("year(%1NDate), month(%1NDate)").arg(QLatin1String(alias))
                      : QStringLiteral("NULL, NULL");
    };
    auto in = [shop](const char* alias) {
        return shop ? QStringLiteral(" AND %1RegID = CAST(? AS CITEXT)").arg(QLatin1String(alias)) : QString();
    };
    const QString arms =
        QStringLiteral("SELECT %10 AS y, %11 AS m, 1 AS n, %1 AS s, %2 AS p, 0 AS r, 0 AS f "
                       "FROM T_Bill b WHERE b.CustID = ?%7 AND COALESCE(b.IsCancel, 0) = 0%4 "
                       "UNION ALL SELECT %12, 0, 0, 0, p.PayMoney, 0 FROM T_BillOutPay p "
                       "WHERE p.CustID = ?%8 AND %3%5 "
                       "UNION ALL SELECT %13, 0, 0, 0, 0, PayMoney FROM T_BillOutFp "
                       "WHERE CustID = ?%9%6")
            .arg(tillsale::due(QStringLiteral("b")), tillsale::paidOnNote(QStringLiteral("b")),
                 tillsale::isReceipt(QStringLiteral("p")), partnerFrom("b.", since), partnerFrom("p.", since),
                 partnerFrom("", since), in("b."), in("p."), in(""))
            .arg(months ? QStringLiteral("year(b.NDate)") : QStringLiteral("NULL"),
                 months ? QStringLiteral("month(b.NDate)") : QStringLiteral("NULL"), ym("p."), ym(""));
    return partnerSumsOf(arms, 5, form);
}

// The parameters of a partner's arms: per arm the code, the shop, and the
// date when one is bound.
QList<Value> armParams(int arms, const brix::ShopScope& shop, const Value& code, const QDateTime& since)
{
    QList<Value> params;
    for (int i = 0; i < arms; ++i) {
        params.append(code);
        shop.bind(params);
        if (since.isValid())
            params.append(since);
    }
    return params;
}

QList<Value> customerArmParams(const brix::ShopScope& shop, const Value& custid, const QDateTime& since)
{
    return armParams(3, shop, custid, since);
}

// A supplier's kept totals, within a shop as a customer's.
const KeptShape& supplierShape(bool shop)
{
    auto shapeOf = [](bool shop) {
        QStringList key{QStringLiteral("Side"), QStringLiteral("Code")};
        if (shop)
            key << QStringLiteral("RegID");
        return KeptShape{keptPartnerTable,
                         key,
                         {QStringLiteral("SellNum"), QStringLiteral("SellMoney"), QStringLiteral("PayMoney"),
                          QStringLiteral("ReceiptMoney")},
                         {0, 2, 2, 2}};
    };
    static const KeptShape shapes[2] = {shapeOf(false), shapeOf(true)};
    return shapes[shop ? 1 : 0];
}

QString supplierSums(int since, bool shop, PartnerSums form)
{
    const bool months = form == PartnerSums::ByMonth || form == PartnerSums::Plan;
    const QString from = partnerFrom("", since);
    const QString in = shop ? QStringLiteral(" AND RegID = CAST(? AS CITEXT)") : QString();
    const QString ym = months ? QStringLiteral("year(NDate), month(NDate)") : QStringLiteral("NULL, NULL");
    const QString arms = QStringLiteral("SELECT %3 AS y, %4 AS m, 1 AS n, YfMoney AS s, PayMoney AS p, "
                                        "0 AS r FROM T_BillIn WHERE SuppID = ?%2%1 "
                                        "UNION ALL SELECT %5, 0, 0, 0, PayMoney FROM T_BillInPay "
                                        "WHERE SuppID = ?%2%1")
                             .arg(from, in, months ? QStringLiteral("year(NDate)") : QStringLiteral("NULL"),
                                  months ? QStringLiteral("month(NDate)") : QStringLiteral("NULL"), ym);
    return partnerSumsOf(arms, 4, form);
}

} // namespace

bool keptCustomerTotals(rt::Transaction& t, const Value& custid, const QDateTime& changedFrom, QList<Decimal>& totals)
{
    static const PartnerForms forms = partnerForms(customerSums);
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    const QList<Value> key = shop.bound({QStringLiteral("C"), custid});
    const Recent recent{forms.recent[within], customerArmParams(shop, custid, {})};
    // The notes' money kept for the till's Sales counts the same notes: what
    // voids this key's kept rows voids those too. They are written at month
    // starts up to the current one only, so a change dated in the current
    // month leaves them (and costs no statement).
    QList<QList<Value>> clearAlso;
    if (!changedFrom.isValid() || changedFrom < monthStart(rt::now()))
        clearAlso.append(shop.bound({QStringLiteral("B"), custid}));
    return keptFigures(t, customerShape(shop.active), key, clearAlso, changedFrom,
                       [&](const QDateTime& since, bool byMonth) {
                           return std::pair{forms.of(within, since.isValid(), byMonth),
                                            customerArmParams(shop, custid, since)};
                       },
                       totals, {}, {}, nullptr, recent);
}

CustomerPlan plannedCustomerRead(rt::Transaction& t, const Value& custid)
{
    CustomerPlan plan;
    if (!t.hasAddedTable(keptPartnerTable))
        return plan;
    const brix::ShopScope shop = brix::shopScope(t);
    // The latest kept row (led by 0), then the months since it before this
    // month's start (led by 1): neither changes with what the change writes.
    static const QString texts[2] = {
        latestKeptCte(customerShape(false)) + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, "
                                                             "ReceiptMoney, FpMoney, d FROM ld UNION ALL ")
            + customerSums(3, false, PartnerSums::Plan),
        latestKeptCte(customerShape(true)) + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, "
                                                            "ReceiptMoney, FpMoney, d FROM ld UNION ALL ")
            + customerSums(3, true, PartnerSums::Plan)};
    plan.code = custid;
    plan.month = monthStart(rt::now()).date();
    plan.sql = texts[shop.active ? 1 : 0];
    plan.params = shop.bound({QStringLiteral("C"), custid});
    plan.params += customerArmParams(shop, custid, QDateTime(plan.month, QTime(0, 0)));
    return plan;
}

namespace {

// A partner's kept figures at the month's start read by its totals'
// update, as k's a0, a1, …, where the server wrote them (a change dated
// before the month). Parameters: the key, the month's start.
QString keptAtMonthCte(const KeptShape& shape)
{
    QStringList cond, cols;
    for (const QString& c : shape.keyColumns)
        cond << c + QStringLiteral(" = ?");
    for (qsizetype i = 0; i < shape.figureColumns.size(); ++i)
        cols << QStringLiteral("%1 AS a%2").arg(shape.figureColumns.at(i)).arg(i);
    return QStringLiteral("WITH k AS (SELECT %1 FROM %2 WHERE %3 AND KeptDate = ?) ")
        .arg(cols.join(QStringLiteral(", ")), shape.table, cond.join(QStringLiteral(" AND ")));
}

// The totals' update of a partner: its kept figures (SellNum, SellMoney,
// what was paid, SellMoney less it, FpMoney) bound, or (recounted) read
// from the month's start the statements before kept; then this month's
// movements, the change's own among them, each rounded to its column as
// the sums read are.
QString partnerUpdateText(const QString& table, const QString& codeColumn, const QString& arms, const KeptShape& shape,
                          bool within, bool recounted)
{
    const bool fp = shape.figureColumns.size() > 4;
    const QStringList bound{QStringLiteral("CAST(? AS INTEGER)"), QStringLiteral("CAST(? AS DECIMAL(18,2))"),
                            QStringLiteral("CAST(? AS DECIMAL(18,2))"), QStringLiteral("CAST(? AS DECIMAL(18,2))"),
                            QStringLiteral("CAST(? AS DECIMAL(18,2))")};
    const QStringList read{QStringLiteral("CAST(COALESCE((SELECT a0 FROM k), 0) AS INTEGER)"),
                           QStringLiteral("COALESCE((SELECT a1 FROM k), 0)"),
                           QStringLiteral("COALESCE((SELECT a2 + a3 FROM k), 0)"),
                           QStringLiteral("COALESCE((SELECT a1 - a2 - a3 FROM k), 0)"),
                           QStringLiteral("COALESCE((SELECT a4 FROM k), 0)")};
    const QStringList& f = recounted ? read : bound;
    return QStringLiteral("UPDATE %1 SET (SellNum, SellMoney, PayMoney, AccMoney%2) = (%3SELECT %4 + COALESCE(SUM(n), "
                          "0), ROUND(%5 + COALESCE(SUM(s), 0), 2), ROUND(%6 + COALESCE(SUM(p), 0) + COALESCE(SUM(r), "
                          "0), 2), ROUND(%7 + COALESCE(SUM(s), 0) - COALESCE(SUM(p), 0) - COALESCE(SUM(r), 0), 2)")
               .arg(table, fp ? QStringLiteral(", FpMoney") : QString(),
                    recounted ? keptAtMonthCte(shape) : QString(), f.at(0), f.at(1), f.at(2), f.at(3))
        + (fp ? QStringLiteral(", ROUND(%1 + COALESCE(SUM(f), 0), 2)").arg(f.at(4)) : QString())
        + QStringLiteral(" FROM (") + arms + QStringLiteral(") x) WHERE %1 = ?").arg(codeColumn)
        + (within ? brix::ShopScope{true, {}}.andCond() : QString());
}

// A partner's kept figures at the month's start written by the server from
// the latest kept row left (none: from nothing) and the movements since
// (sums: the plan's movements summed as r1, r2, …, from its latest kept
// date up to the month's start). Parameters: the key (the latest row's), the key and
// the month's start, then the sums'.
QString recountPartnerKeptSql(const KeptShape& shape, const QString& sums)
{
    QStringList figures;
    for (qsizetype i = 0; i < shape.figureColumns.size(); ++i)
        figures << QStringLiteral("ROUND(COALESCE((SELECT %1 FROM ld), 0) + COALESCE(x.r%2, 0), %3)")
                       .arg(shape.figureColumns.at(i))
                       .arg(i + 1)
                       .arg(shape.scales.at(i));
    return QStringLiteral("INSERT INTO %1 (%2, KeptDate, %3) ")
               .arg(shape.table, shape.keyColumns.join(QStringLiteral(", ")), shape.figureColumns.join(QStringLiteral(", ")))
        + latestKeptCte(shape) + QStringLiteral("SELECT %1, ?, %2 FROM (")
                                     .arg(QStringList(shape.keyColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                                          figures.join(QStringLiteral(", ")))
        + QStringLiteral("SELECT ") + sums + QStringLiteral(") x");
}

// A partner's plan written: the kept figures of the months passed, then
// the totals' update (update, its parameters after the kept figures: none
// when recounted); shape and side the partner's. A change dated before the
// month (or without a date) voids the kept rows after it, the sides'
// beside the partner's too (also), and the server keeps the month's start
// again (recount, its parameters after the key's).
Planned partnerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                       const QDateTime& changedFrom, int laterStep, const KeptShape& shape, const QString& side,
                       bool voided, const QStringList& also, const std::pair<QString, QList<Value>>& recount,
                       const std::function<std::pair<QString, QList<Value>>(const QList<Decimal>*)>& update,
                       bool atCommit = false)
{
    const QDate month = monthStart(rt::now()).date();
    if (!atCommit && (plan.sql.isEmpty() || plan.month != month))
        return Planned::NotHeld;
    const brix::ShopScope shop = brix::shopScope(t);
    auto run = [&](const QString& sql, const QList<Value>& params) {
        return (laterStep > 0 ? t.executeLater(sql, params, laterStep) : t.execute(sql, params)) != -1;
    };
    const QList<Value> key = shop.bound({side, plan.code});
    // Voided: the kept rows after the change went before the plan was read.
    const bool before = !changedFrom.isValid() || changedFrom.date() < month;
    if (atCommit || (!voided && before)) {
        QStringList cond;
        for (const QString& c : shape.keyColumns)
            cond << c + QStringLiteral(" = ?");
        const QDateTime start(month, QTime(0, 0));
        // A change of the month at the commit keeps the month's start again
        // too (a row kept ahead of the clock goes with it); the sides beside
        // the partner's stand on the months before it, which it leaves.
        const QDateTime after = before ? changedFrom : start.addSecs(-1);
        const QString where = QStringLiteral("DELETE FROM ") + shape.table + QStringLiteral(" WHERE ")
            + cond.join(QStringLiteral(" AND "))
            + (after.isValid() ? QStringLiteral(" AND KeptDate > ?") : QString());
        for (const QString& sideOf : before ? QStringList{side} + also : QStringList{side}) {
            QList<Value> p = shop.bound({sideOf, plan.code});
            if (after.isValid())
                p << after;
            if (!run(where, p))
                return Planned::Failed;
        }
        QList<Value> params = key;
        params += key;
        params << start;
        params += recount.second;
        if (!run(recount.first, params))
            return Planned::Failed;
        auto [sql, updateParams] = update(nullptr);
        QList<Value> all = key;
        all << start;
        all += updateParams;
        return run(sql, all) ? Planned::Done : Planned::Failed;
    }
    const int n = int(shape.figureColumns.size());
    QDateTime base;
    QList<Decimal> sums(n, Decimal(0));
    for (int r = 1; r <= answer.rowCount(); ++r) {
        if (answer.value(r, 1).toLong() != 0)
            continue;
        base = keptDate(answer.value(r, 4 + n));
        for (int i = 0; i < n; ++i)
            sums[i] = exactSum(answer.value(r, 4 + i), shape.scales.at(i));
    }
    // A kept row after the month's start would be voided by the change.
    if (base.isValid() && base.date() > month)
        return Planned::NotHeld;
    QMap<QDate, QList<Decimal>> months;
    for (int r = 1; r <= answer.rowCount(); ++r)
        if (answer.value(r, 1).toLong() != 0)
            addMonthRow(shape, answer, r, 2, sums, months);
    // Every month read is before this one: the totals are the month start's
    // kept figures, written unless they stand there already.
    QList<Decimal> kept = sums;
    QList<std::pair<QDate, QList<Decimal>>> writes;
    planKept(month, base, months, kept, writes);
    if (!writeKept(t, shape, key, writes, laterStep))
        return Planned::Failed;
    const auto [sql, params] = update(&kept);
    return run(sql, params) ? Planned::Done : Planned::Failed;
}

} // namespace

namespace {

Planned customerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                        const QDateTime& changedFrom, int laterStep, bool voided, bool atCommit)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    static const QString update[2][2] = {
        {partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, false, PartnerSums::Arms), customerShape(false), false, false),
         partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, false, PartnerSums::Arms), customerShape(false), false, true)},
        {partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, true, PartnerSums::Arms), customerShape(true), true, false),
         partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, true, PartnerSums::Arms), customerShape(true), true, true)}};
    static const QString recount[2] = {
        recountPartnerKeptSql(customerShape(false), customerSums(3, false, PartnerSums::Recent)),
        recountPartnerKeptSql(customerShape(true), customerSums(3, true, PartnerSums::Recent))};
    // The notes' money kept for the till's Sales counts the same notes.
    return partnerPlanned(
        t, plan, answer, changedFrom, laterStep, customerShape(shop.active), QStringLiteral("C"), voided,
        {QStringLiteral("B")},
        {recount[within], customerArmParams(shop, plan.code, QDateTime(plan.month, QTime(0, 0)))},
        [&](const QList<Decimal>* kept) {
            QList<Value> params;
            if (kept) {
                const Decimal paid = kept->at(2) + kept->at(3);
                params = {Value(kept->at(0)).toLong(), kept->at(1), paid, kept->at(1) - paid, kept->at(4)};
            }
            params += customerArmParams(shop, plan.code, QDateTime(plan.month, QTime(0, 0)));
            params += shop.bound({plan.code});
            return std::pair{update[within][kept ? 0 : 1], params};
        },
        atCommit);
}

} // namespace

Planned rebuildCustomerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                               const QDateTime& changedFrom, int laterStep, bool voided)
{
    return customerPlanned(t, plan, answer, changedFrom, laterStep, voided, false);
}

Planned rebuildCustomerAtCommit(rt::Transaction& t, const Value& custid, const QDateTime& changedFrom, int laterStep)
{
    if (!t.hasAddedTable(keptPartnerTable))
        return Planned::NotHeld;
    const CustomerPlan plan{custid, monthStart(rt::now()).date(), {}, {}};
    return customerPlanned(t, plan, rt::RowSet(), changedFrom, laterStep, false, true);
}

CustomerPlan plannedSupplierRead(rt::Transaction& t, const Value& suppid)
{
    CustomerPlan plan;
    if (!t.hasAddedTable(keptPartnerTable))
        return plan;
    const brix::ShopScope shop = brix::shopScope(t);
    // As a customer's: the latest kept row, then the months since it.
    static const QString texts[2] = {
        latestKeptCte(supplierShape(false))
            + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, ReceiptMoney, d FROM ld UNION ALL ")
            + supplierSums(3, false, PartnerSums::Plan),
        latestKeptCte(supplierShape(true))
            + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, ReceiptMoney, d FROM ld UNION ALL ")
            + supplierSums(3, true, PartnerSums::Plan)};
    plan.code = suppid;
    plan.month = monthStart(rt::now()).date();
    plan.sql = texts[shop.active ? 1 : 0];
    plan.params = shop.bound({QStringLiteral("S"), suppid});
    plan.params += armParams(2, shop, suppid, QDateTime(plan.month, QTime(0, 0)));
    return plan;
}

namespace {

Planned supplierPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                        const QDateTime& changedFrom, int laterStep, bool voided, bool atCommit)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    static const QString update[2][2] = {
        {partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, false, PartnerSums::Arms), supplierShape(false), false, false),
         partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, false, PartnerSums::Arms), supplierShape(false), false, true)},
        {partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, true, PartnerSums::Arms), supplierShape(true), true, false),
         partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, true, PartnerSums::Arms), supplierShape(true), true, true)}};
    static const QString recount[2] = {
        recountPartnerKeptSql(supplierShape(false), supplierSums(3, false, PartnerSums::Recent)),
        recountPartnerKeptSql(supplierShape(true), supplierSums(3, true, PartnerSums::Recent))};
    return partnerPlanned(t, plan, answer, changedFrom, laterStep, supplierShape(shop.active), QStringLiteral("S"),
                          voided, {},
                          {recount[within], armParams(2, shop, plan.code, QDateTime(plan.month, QTime(0, 0)))},
                          [&](const QList<Decimal>* kept) {
                              QList<Value> params;
                              if (kept) {
                                  const Decimal paid = kept->at(2) + kept->at(3);
                                  params = {Value(kept->at(0)).toLong(), kept->at(1), paid, kept->at(1) - paid};
                              }
                              params += armParams(2, shop, plan.code, QDateTime(plan.month, QTime(0, 0)));
                              params += shop.bound({plan.code});
                              return std::pair{update[within][kept ? 0 : 1], params};
                          },
                          atCommit);
}

} // namespace

Planned rebuildSupplierPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                               const QDateTime& changedFrom, int laterStep, bool voided)
{
    return supplierPlanned(t, plan, answer, changedFrom, laterStep, voided, false);
}

Planned rebuildSupplierAtCommit(rt::Transaction& t, const Value& suppid, const QDateTime& changedFrom, int laterStep)
{
    if (!t.hasAddedTable(keptPartnerTable))
        return Planned::NotHeld;
    const CustomerPlan plan{suppid, monthStart(rt::now()).date(), {}, {}};
    return supplierPlanned(t, plan, rt::RowSet(), changedFrom, laterStep, false, true);
}

bool keptNoteMoney(rt::Transaction& t, const Value& custid, Decimal& money)
{
    auto shapeOf = [](bool shop) {
        QStringList key{QStringLiteral("Side"), QStringLiteral("Code")};
        if (shop)
            key << QStringLiteral("RegID");
        return KeptShape{keptPartnerTable, key, {QStringLiteral("SellMoney")}, {2}};
    };
    static const KeptShape shapes[2] = {shapeOf(false), shapeOf(true)};
    // Every note of the code counts, a cancelled one too.
    auto build = [](int since, bool shop, PartnerSums form) {
        const bool months = form == PartnerSums::ByMonth;
        const QString arms =
            QStringLiteral("SELECT %1 AS y, %2 AS m, BillMoney AS n FROM T_Bill WHERE CustID = ?%3%4")
                .arg(months ? QStringLiteral("year(NDate)") : QStringLiteral("NULL"),
                     months ? QStringLiteral("month(NDate)") : QStringLiteral("NULL"),
                     shop ? QStringLiteral(" AND RegID = CAST(? AS CITEXT)") : QString(), partnerFrom("", since));
        return partnerSumsOf(arms, 1, form);
    };
    static const PartnerForms forms = partnerForms(build);
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    Recent recent{forms.recent[within], shop.bound({custid})};
    // A read, no change: nothing kept is voided.
    static const QDateTime unchanged(QDate(9999, 12, 31), QTime(0, 0));
    QList<Decimal> totals;
    const bool ok = keptFigures(t, shapes[within], shop.bound({QStringLiteral("B"), custid}), {}, unchanged,
                                [&](const QDateTime& since, bool byMonth) {
                                    QList<Value> params = shop.bound({custid});
                                    if (since.isValid())
                                        params.append(since);
                                    return std::pair{forms.of(within, since.isValid(), byMonth), params};
                                },
                                totals, {}, {}, nullptr, recent);
    if (ok)
        money = totals.value(0);
    return ok;
}

bool keptSupplierTotals(rt::Transaction& t, const Value& suppid, const QDateTime& changedFrom, QList<Decimal>& totals)
{
    // Within a shop, as for customers.
    const auto& shapes = supplierShape;
    const auto build = supplierSums;
    static const PartnerForms forms = partnerForms(build);
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    const QList<Value> key = shop.bound({QStringLiteral("S"), suppid});
    const Recent recent{forms.recent[within], armParams(2, shop, suppid, {})};
    return keptFigures(
        t, shapes(shop.active), key, {}, changedFrom,
        [&](const QDateTime& since, bool byMonth) {
            return std::pair{forms.of(within, since.isValid(), byMonth), armParams(2, shop, suppid, since)};
        },
        totals, {}, {}, nullptr, recent);
}

} // namespace bizcore::detail

namespace bizcore::detail {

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
        rows << (groups.isEmpty() ? QStringLiteral("(%1, CAST(? AS CITEXT), ?, CAST(? AS CITEXT))").arg(i)
                                  : QStringLiteral("(%1, CAST(? AS CITEXT), ?, CAST(? AS CITEXT), %2)")
                                        .arg(i)
                                        .arg(groups.at(i - 1)));
    return (groups.isEmpty() ? QStringLiteral("k(n, pid, ck, ph)") : QStringLiteral("k(n, pid, ck, ph, g)"))
        + QStringLiteral(" AS NOT MATERIALIZED (VALUES ") + rows.join(QStringLiteral(", ")) + u')';
}

// Every key's latest kept balance: n, date, amount, and the key of its
// first stock row, negated when it has several (one read of its rows).
QString setLatestSqlText(int count)
{
    const QString ofKey = QStringLiteral(" FROM T_StoreKept s WHERE s.PID = k.pid AND s.Ck = k.ck AND s.Ph = k.ph");
    return QStringLiteral("WITH ") + keyTable(count) + QStringLiteral(" SELECT k.n, (SELECT MAX(s.KeptDate)") + ofKey
        + QStringLiteral("), (SELECT s.Amount") + ofKey
        + QStringLiteral(" ORDER BY s.KeptDate DESC LIMIT 1), (SELECT CASE WHEN COUNT(*) > 1 THEN -MIN(st.IID) ELSE "
                         "MIN(st.IID) END FROM T_Store st WHERE st.Ck = k.ck AND st.PID = k.pid AND (st.Ph = k.ph "
                         "OR (st.Ph IS NULL AND k.ph = ''))) FROM k");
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

QString setLatestSql(int count)
{
    thread_local QHash<int, QString> texts;
    return keptText(texts, count, [&] { return setLatestSqlText(count); });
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
                       QList<qint64>& stockRows, QList<bool>* severalRows)
{
    const int count = int(keys.size());
    QList<Value> keyParams;
    for (const StockChange& k : keys)
        keyParams << k.pid << k.ck << k.ph;
    rt::RowSet rows;
    QList<QDateTime> base(count);
    QList<Decimal> sums(count, Decimal(0));
    QList<qint64> stock(count, 0);
    QList<bool> several(count, false);
    auto readLatest = [&] {
        if (t.select(setLatestSql(count), keyParams, rows) != 0 || rows.rowCount() != count)
            return false;
        // Most of one change's keys share the date of their latest kept
        // balance: it is read from its text once.
        QString lastText;
        QDateTime lastDate;
        for (int r = 1; r <= count; ++r) {
            const int n = int(rows.value(r, 1).toLong()) - 1;
            if (n < 0 || n >= count)
                return false;
            const Value kd = rows.value(r, 2);
            if (kd.isNull()) {
                base[n] = QDateTime();
            } else if (kd.isString()) {
                if (lastDate.isNull() || kd.toString() != lastText) {
                    lastText = kd.toString();
                    lastDate = kd.toDateTime();
                }
                base[n] = lastDate;
            } else {
                base[n] = kd.toDateTime();
            }
            const qint64 row = rows.value(r, 4).toLong();
            stock[n] = row < 0 ? -row : row;
            several[n] = row < 0;
            sums[n] = base[n].isValid() ? exactSum(rows.value(r, 3), 6) : Decimal(0);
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
    const brix::ShopScope shop = brix::shopScope(t);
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
        for (const auto& [date, figures] : writes) {
            marks << (shop.active ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?)"));
            params << keys.at(n).pid << keys.at(n).ck << keys.at(n).ph << QDateTime(date, QTime(0, 0))
                   << figures.first();
            shop.bind(params);
        }
    }
    return marks.isEmpty()
        || t.execute(QStringLiteral("INSERT INTO T_StoreKept (PID, Ck, Ph, KeptDate, Amount%1) VALUES ")
                             .arg(shop.active ? QStringLiteral(", RegID") : QString())
                         + marks.join(QStringLiteral(", ")),
                     params)
        == 0;
}

} // namespace

bool keptStockQuantities(rt::Transaction& t, const QList<StockChange>& keys, QList<Decimal>& quantities,
                         QList<qint64>& stockRows, QList<bool>* severalRows)
{
    quantities.clear();
    stockRows.clear();
    if (severalRows)
        severalRows->clear();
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
        }
        return true;
    }
    for (qsizetype at = 0; at < keys.size(); at += kSetChunk)
        if (!quantitiesOfChunk(t, keys.mid(at, kSetChunk), quantities, stockRows, severalRows))
            return false;
    return true;
}

} // namespace bizcore::detail
