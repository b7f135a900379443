// The kept tables' machinery every ledger shares (the tables, the latest
// kept row read with the movements since it, the figures rebuilt from it
// and the rows written back) and one stock key's quantity through it. The
// partners' ledgers and the stock set's quantities keep files of their own.

#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"

#include "business/stock/stock_rows.h"
#include "business/stock/writer_p.h"

#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <map>
#include <tuple>

using rt::Decimal;
using rt::Value;

namespace bizcore::detail {

using namespace kept;

namespace kept {

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

QString keyMark(const QString& column)
{
    // The kept tables' key columns: a store as written, the rest without
    // regard to case.
    static const QHash<QString, QString> marks{
        {QStringLiteral("side"), QStringLiteral("CAST(? AS TEXT)")},
        {QStringLiteral("ck"), QStringLiteral("CAST(? AS TEXT)")},
        {QStringLiteral("code"), QStringLiteral("CAST(? AS CITEXT)")},
        {QStringLiteral("pid"), QStringLiteral("CAST(? AS CITEXT)")},
        {QStringLiteral("ph"), QStringLiteral("CAST(? AS CITEXT)")},
        {QStringLiteral("regid"), QStringLiteral("CAST(? AS CITEXT)")},
    };
    return marks.value(column.toLower(), QStringLiteral("?"));
}

QString keyCond(const KeptShape& shape, const QString& prefix)
{
    QStringList cond;
    for (const QString& c : shape.keyColumns)
        cond << prefix + c + QStringLiteral(" = ") + keyMark(c);
    return cond.join(QStringLiteral(" AND "));
}

QString keyMarks(const KeptShape& shape)
{
    QStringList marks;
    for (const QString& c : shape.keyColumns)
        marks << keyMark(c);
    return marks.join(QStringLiteral(", "));
}

QString stockKeyText(const Value& ck, const Value& pid, const QString& ph)
{
    // Made once per key of every save: one text, not one per part joined.
    const QString store = text(ck), product = text(pid).toLower(), batch = ph.toLower();
    QString id;
    id.reserve(store.size() + product.size() + batch.size() + 2);
    id.append(store).append(QChar(0)).append(product).append(QChar(0)).append(batch);
    return id;
}

// Two columns, each a text of parts apart by a unit separator: one read of
// the key's rows (the largest key, the least colour and size: the row's own
// where it has one) and one of the product; a file's save reads them for
// every key.
QString heldRowsColumns(const QString& alias, const QString& product)
{
    const QString apart = QStringLiteral(" || '\x1f' || ");
    return QStringLiteral("(SELECT COALESCE(CAST(CASE WHEN COUNT(*) > 1 THEN -MIN(st.IID) ELSE MIN(st.IID) END AS "
                          "TEXT), '')%3COALESCE(CAST(MAX(st.IID) AS TEXT), '')%3COALESCE(MIN(COALESCE(st.Ys, '')), "
                          "'')%3COALESCE(MIN(COALESCE(st.Size, '')), '') FROM T_Store st WHERE st.Ck = %1.ck AND "
                          "st.PID = %1.pid AND (st.Ph = %1.ph OR (st.Ph IS NULL AND %1.ph = ''))), "
                          "COALESCE(%2.Ys, '')%3COALESCE(%2.Size, '')")
        .arg(alias, product, apart);
}

// A product code is one product (ux_product_productid): the joined row is
// its one row, read without a look of its own for each key.
QString heldProductJoin(const QString& alias, const QString& product, const brix::ShopScope& shop)
{
    return QStringLiteral(" LEFT JOIN T_Product %2 ON %2.ProductID = %1.pid%3")
        .arg(alias, product, shop.andCond(product));
}

void heldRowsBind(QList<Value>& params, const brix::ShopScope& shop) { shop.bind(params); }

HeldRows heldRowsAt(const rt::RowSet& rows, int row, int first)
{
    // Cut at the separators without a list of the parts: a save reads
    // these for every key it rebuilds.
    const QString held = text(rows.value(row, first)), product = text(rows.value(row, first + 1));
    qsizetype cuts[3];
    int count = 0;
    for (qsizetype at = held.indexOf(QChar(0x1f)); at >= 0; at = held.indexOf(QChar(0x1f), at + 1)) {
        if (count == 3)
            return {};
        cuts[count++] = at;
    }
    const qsizetype cut = product.indexOf(QChar(0x1f));
    if (count != 3 || cut < 0 || product.indexOf(QChar(0x1f), cut + 1) >= 0)
        return {};
    const QStringView v(held);
    const QStringView firstRow = v.first(cuts[0]), largest = v.sliced(cuts[0] + 1, cuts[1] - cuts[0] - 1);
    HeldRows h;
    h.row = firstRow.isEmpty() ? 0 : firstRow.toLongLong();
    h.largest = largest.isEmpty() ? 0 : largest.toLongLong();
    h.known = true;
    h.colour = held.sliced(cuts[1] + 1, cuts[2] - cuts[1] - 1);
    h.size = held.sliced(cuts[2] + 1);
    h.pcolour = product.first(cut);
    h.psize = product.sliced(cut + 1);
    return h;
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
        QStringLiteral(
            "CREATE INDEX ix_billindetail_product_date ON T_BillInDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral(
            "CREATE INDEX ix_billdbdetail_product_date ON T_BillDbDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billdbdetail_product_to_date ON T_BillDbDetail (ProductID, Drck, NDate, Ph, "
                       "Amount)"),
        QStringLiteral(
            "CREATE INDEX ix_billsydetail_product_date ON T_BillSyDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral(
            "CREATE INDEX ix_billpddetail_product_date ON T_BillPdDetail (ProductID, Ck, NDate, Ph, Amount)"),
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
        {{build(false, false, false), build(false, false, true)},
         {build(false, true, false), build(false, true, true)}},
        {{build(true, false, false), build(true, false, true)}, {build(true, true, false), build(true, true, true)}}};
    return forms[batchForm ? 1 : 0][since ? 1 : 0][byMonth ? 1 : 0];
}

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
    static const QString sql = QStringLiteral("(SELECT MIN(IID) FROM T_Store") + stockRowWhere() + QStringLiteral(")");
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
    // The key's largest row before: rows made below take larger keys, and
    // their journal rows find them so.
    QList<Value> largest;
    if (t.selectInto(QStringLiteral("SELECT MAX(IID) FROM T_Store") + stockRowWhere(), key, largest) != 0
        || largest.isEmpty())
        return false;
    // Each colour and size its lines leave something of gets its row, as
    // a key's first rows do; then every row is written from its lines: each
    // its own colour's and size's, the lowest what the quantity leaves.
    const brix::ShopScope shop = brix::shopScope(t);
    const rt::Transaction::Query made = bizcore::newStockRowsQuery(
        t, {{ck, pid, ph, quantity, std::nullopt, bizcore::NewStockRow::Lacking{}}}, std::nullopt, true, shop);
    if (t.execute(made.sql, made.params) == -1)
        return false;
    const rt::Transaction::Query q = variantRowsUpdate(t, {ck, pid, ph, QDateTime(), false}, quantity);
    if (t.execute(q.sql, q.params) == -1)
        return false;
    const rt::Transaction::Query journal =
        bizcore::madeStockRowsJournal(t, {{ck, pid, ph, largest.first().toLong()}}, shop);
    return t.execute(journal.sql, journal.params) != -1;
}

QDateTime monthStart(const QDateTime& moment)
{
    const QDate d = moment.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
}

namespace kept {

QString latestKeptCte(const KeptShape& shape)
{
    return QStringLiteral("WITH ld AS (SELECT KeptDate AS d, %1 FROM %2 WHERE %3 AND KeptDate IS NOT NULL "
                          "ORDER BY KeptDate DESC LIMIT 1) ")
        .arg(shape.figureColumns.join(QStringLiteral(", ")), shape.table, keyCond(shape));
}

} // namespace kept

namespace {

// The read of readLatest below: the recent sums (r1, …), the latest kept
// date and its figures, the extra. Made once per thread and form: a save
// runs it for every key it rebuilds. With the recent sums the latest kept
// row is found once, before them (ld), and the sums are the statement's own
// aggregate: no derived table of them is made and joined.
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
        sql += QStringLiteral(" FROM (SELECT MAX(KeptDate) AS d FROM %1 WHERE %2) ld LEFT JOIN %1 l ON %3 AND "
                              "l.KeptDate = ld.d")
                   .arg(shape.table, keyCond(shape), keyCond(shape, QStringLiteral("l.")));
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

} // namespace

namespace kept {

bool keptFigures(rt::Transaction& t, const KeptShape& shape, const QList<Value>& key,
                 const QList<QList<Value>>& clearAlso, const QDateTime& changedFrom, const Movements& movements,
                 QList<Decimal>& totals, const QString& extra, const QList<Value>& extraParams, Value* extraOut,
                 const Recent& recent)
{
    const int n = int(shape.figureColumns.size());
    const bool kept = t.hasAddedTable(shape.table);
    const QString ofKey = QStringLiteral(" WHERE ") + keyCond(shape);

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
    const QString row = QLatin1Char('(') + keyMarks(shape) + QStringLiteral(", ?").repeated(1 + n) + shop.insertMark()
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

} // namespace kept

bool keptStockQuantity(rt::Transaction& t, const Value& ck, const Value& pid, const QString& ph,
                       const QDateTime& changedFrom, Decimal& quantity, qint64* stockRow)
{
    static const KeptShape shape{keptStockTable,
                                 {QStringLiteral("PID"), QStringLiteral("Ck"), QStringLiteral("Ph")},
                                 {QStringLiteral("Amount")},
                                 {6}};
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
    const bool ok = keptFigures(
        t, shape, key, clearAlso, changedFrom,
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

} // namespace bizcore::detail
