// The recalculation set: the keys and partners a change touches, collected
// from its lines and stored copies, planned and rebuilt once, each side of
// partners by one loop. The batch a list's delete runs in is recalc_batch.cpp.

#include "business/stock/recalcset.h"
#include "business/stock/recalcset_p.h"

#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"
#include "business/stock/stock.h"
#include "common/keys.h"
#include "common/options.h"
#include "common/shop_unit.h"
#include "runtime/sql/engine.h"

#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QSet>

#include <utility>

using rt::Value;

namespace bizcore {

namespace detail::recalc {

Tables tablesOf(DocKind kind)
{
    switch (kind) {
    case DocKind::Delivery: return {"T_Bill", "T_BillDetail", "CustID"};
    case DocKind::Purchase: return {"T_BillIn", "T_BillInDetail", "SuppID", true};
    case DocKind::Transfer: return {"T_BillDb", "T_BillDbDetail", nullptr};
    case DocKind::Loss: return {"T_BillSy", "T_BillSyDetail", nullptr};
    case DocKind::Stocktaking: return {"T_BillPd", "T_BillPdDetail", nullptr};
    case DocKind::Receipt: return {"T_BillOutPay", nullptr, "CustID"};
    case DocKind::SupplierPayment: return {"T_BillInPay", nullptr, "SuppID", true};
    case DocKind::Invoice: return {"T_BillOutFp", nullptr, "CustID"};
    }
    return {"", nullptr, nullptr};
}

} // namespace detail::recalc

using namespace detail::recalc;

namespace {

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

// Product codes and batches compare without regard to case, as the
// database compares them; store names as they are written.
QString stockId(const Value& ck, const Value& pid, const QString& ph)
{
    return detail::kept::stockKeyText(ck, pid, ph);
}

} // namespace

void RecalcSet::addStock(const Value& ck, const Value& pid, const Value& ph) { addKey(ck, pid, ph, QDateTime()); }

void RecalcSet::addStock(const Value& ck, const Value& pid, const Value& ph, const Value& date)
{
    addKey(ck, pid, ph, date.isNull() ? QDateTime() : date.toDateTime());
}

void RecalcSet::addStock(const Value& ck, const Value& pid, const Value& ph, const Value& date, const Value& colour,
                         const Value& size)
{
    const std::pair<QString, QString> variant{text(colour), text(size)};
    addKey(ck, pid, ph, date.isNull() ? QDateTime() : date.toDateTime(), &variant);
}

namespace {

// A colour and size added to a key's: once each, without regard to case.
void addVariant(QList<std::pair<QString, QString>>& variants, const std::pair<QString, QString>& v)
{
    for (const auto& [colour, size] : variants)
        if (colour.compare(v.first, Qt::CaseInsensitive) == 0 && size.compare(v.second, Qt::CaseInsensitive) == 0)
            return;
    variants.append(v);
}

} // namespace

void RecalcSet::addKey(const Value& ck, const Value& pid, const Value& ph, const QDateTime& since,
                       const std::pair<QString, QString>* variant)
{
    if (pid.isNull())
        return;
    const QString batch = text(ph);
    const QString seen = stockId(ck, pid, batch);
    const auto it = m_stockSeen.constFind(seen);
    if (it == m_stockSeen.cend()) {
        m_stockSeen.insert(seen, int(m_stock.size()));
        StockKey k{ck, pid, batch, since, seen, variant != nullptr, {}};
        if (variant)
            k.variants.append(*variant);
        m_stock.append(k);
        return;
    }
    // From nothing stays from nothing; else the earlier date.
    StockKey& k = m_stock[it.value()];
    if (k.since.isValid() && (!since.isValid() || since < k.since))
        k.since = since;
    // A key added once without its colour and size may have moved any.
    if (!variant) {
        k.named = false;
        k.variants.clear();
    } else if (k.named) {
        addVariant(k.variants, *variant);
    }
}

void RecalcSet::addKeyOf(const StockKey& k)
{
    if (!k.named) {
        addKey(k.ck, k.pid, k.ph, k.since);
        return;
    }
    for (const auto& v : k.variants)
        addKey(k.ck, k.pid, k.ph, k.since, &v);
}

// What tells a side's partners from the other's: their totals' functions,
// the kept figures' sides they void and the call a failure names.
struct RecalcSet::Side {
    const char* call;
    const char* keptSides; // T_PartnerKept.Side
    detail::CustomerPlan (*planRead)(rt::Transaction&, const Value&);
    detail::Planned (*planned)(rt::Transaction&, const detail::CustomerPlan&, const rt::RowSet&, const QDateTime&, int,
                               bool);
    detail::Planned (*atCommit)(rt::Transaction&, const Value&, const QDateTime&, int);
    bool (*rebuild)(const Value&, const QDateTime&, int);
};

const RecalcSet::Side RecalcSet::kCustomers{"f_custacc",
                                            "'C', 'B'",
                                            detail::plannedCustomerRead,
                                            detail::rebuildCustomerPlanned,
                                            detail::rebuildCustomerAtCommit,
                                            detail::rebuildCustomer};
const RecalcSet::Side RecalcSet::kSuppliers{"f_suppacc",
                                            "'S'",
                                            detail::plannedSupplierRead,
                                            detail::rebuildSupplierPlanned,
                                            detail::rebuildSupplierAtCommit,
                                            detail::rebuildSupplier};

void RecalcSet::Partners::add(const Value& code, const QDateTime& since)
{
    const QString key = text(code).toLower();
    if (key.isEmpty())
        return;
    const auto it = seen.constFind(key);
    if (it == seen.cend()) {
        seen.insert(key, int(list.size()));
        list.append({code, since});
        return;
    }
    Partner& p = list[it.value()];
    if (p.since.isValid() && (!since.isValid() || since < p.since))
        p.since = since;
}

void RecalcSet::Partners::plan(const detail::CustomerPlan& read, const rt::RowSet& answer)
{
    if (!read.sql.isEmpty())
        plans.insert(text(read.code), {read, answer});
}

namespace {
QDateTime dateOf(const Value& v) { return v.isNull() ? QDateTime() : v.toDateTime(); }
} // namespace

void RecalcSet::addCustomer(const Value& custid) { m_customers.add(custid, QDateTime()); }

void RecalcSet::addSupplier(const Value& suppid) { m_suppliers.add(suppid, QDateTime()); }

void RecalcSet::addCustomer(const Value& custid, const Value& date) { m_customers.add(custid, dateOf(date)); }

void RecalcSet::addSupplier(const Value& suppid, const Value& date) { m_suppliers.add(suppid, dateOf(date)); }

void RecalcSet::add(const RecalcSet& other)
{
    for (const StockKey& k : other.m_stock)
        addKeyOf(k);
    for (const Partner& c : other.m_customers.list)
        m_customers.add(c.code, c.since);
    for (const Partner& p : other.m_suppliers.list)
        m_suppliers.add(p.code, p.since);
}

QList<rt::Transaction::Query> RecalcSet::collectQueries(DocKind kind, const QString& where, const QList<Value>& params,
                                                        bool stock, bool lineSums, bool grouped)
{
    const Tables tb = tablesOf(kind);
    QList<rt::Transaction::Query> queries;
    if (tb.lines && stock) {
        // The earliest date of each key's lines (a line without one makes
        // the key rebuild from nothing), by the colours and sizes they move
        // (none where the table keeps none).
        const rt::TableColumns* columns = rt::sqlca().tableColumns(QLatin1String(tb.lines));
        QString variant, byVariant;
        for (const char* column : {"Ys", "Size"}) {
            const bool kept = columns && columns->find(QLatin1String(column));
            variant += kept ? QStringLiteral(", COALESCE(%1, '')").arg(QLatin1String(column)) : QStringLiteral(", ''");
            if (kept)
                byVariant += QStringLiteral(", COALESCE(%1, '')").arg(QLatin1String(column));
        }
        // A stock test's sums ride along, in the order its own read of
        // them would give.
        const QString sums = lineSums ? QStringLiteral(", SUM(Amount), MIN(ProductName)") : QString();
        // One document's lines are hardly fewer keys than lines: they come
        // as they are, merged as keys are added, without a sort per store.
        grouped = grouped || lineSums;
        auto keys = [&](const char* store) {
            if (!grouped)
                return QStringLiteral("SELECT %1, ProductID, Ph, NDate, CASE WHEN NDate IS NULL THEN 1 ELSE 0 END%4 "
                                      "FROM %2%3")
                    .arg(QLatin1String(store), QLatin1String(tb.lines), where, variant);
            return QStringLiteral(
                       "SELECT %1, ProductID, Ph, MIN(NDate), SUM(CASE WHEN NDate IS NULL THEN 1 ELSE 0 END)%4%6 "
                       "FROM %2%3 GROUP BY %1, ProductID, Ph%5")
                .arg(QLatin1String(store), QLatin1String(tb.lines), where, variant, byVariant, sums);
        };
        rt::Transaction::Query q{keys("Ck"), params};
        if (lineSums && kind != DocKind::Transfer)
            q.sql += QStringLiteral(" ORDER BY ProductID, COALESCE(Ph, '')") + byVariant;
        // A transfer moves stock out of Ck and into DrCk.
        if (kind == DocKind::Transfer) {
            q.sql += QStringLiteral(" UNION ALL ") + keys("DrCk");
            q.params += params;
        }
        queries << q;
    }
    if (tb.partner)
        queries << rt::Transaction::Query{
            QStringLiteral(
                "SELECT %1, MIN(NDate), SUM(CASE WHEN NDate IS NULL THEN 1 ELSE 0 END) FROM %2%3 GROUP BY %1")
                .arg(QLatin1String(tb.partner), QLatin1String(tb.head), where),
            params};
    return queries;
}

void RecalcSet::collected(DocKind kind, const QList<rt::RowSet>& answers, bool stock)
{
    const Tables tb = tablesOf(kind);
    int at = 0;
    if (tb.lines && stock) {
        const rt::RowSet& rows = answers.at(at++);
        // A document's lines mostly share their date: its text is read once.
        Value lastText;
        QDateTime lastDate;
        for (int r = 1; r <= rows.rowCount(); ++r) {
            const bool undated = rows.value(r, 5).toLong() > 0;
            const Value date = rows.value(r, 4);
            const std::pair<QString, QString> variant{text(rows.value(r, 6)), text(rows.value(r, 7))};
            if (undated || date.isNull()) {
                addKey(rows.value(r, 1), rows.value(r, 2), rows.value(r, 3), QDateTime(), &variant);
                continue;
            }
            if (!date.isString() || !lastText.isString() || date.toString() != lastText.toString()) {
                lastText = date;
                lastDate = dateOf(date);
            }
            addKey(rows.value(r, 1), rows.value(r, 2), rows.value(r, 3), lastDate, &variant);
        }
    }
    if (tb.partner) {
        const rt::RowSet& rows = answers.at(at);
        for (int r = 1; r <= rows.rowCount(); ++r) {
            const Value date = rows.value(r, 3).toLong() > 0 ? Value() : rows.value(r, 2);
            tb.supplier ? addSupplier(rows.value(r, 1), date) : addCustomer(rows.value(r, 1), date);
        }
    }
}

void RecalcSet::collect(DocKind kind, const QString& where, const QList<Value>& params, bool stock, bool grouped)
{
    // Its keys and its partner in one round trip.
    const QList<rt::Transaction::Query> queries = collectQueries(kind, where, params, stock, false, grouped);
    QList<rt::RowSet> answers;
    if (!queries.isEmpty() && rt::sqlca().selectMany(queries, answers) != -1 && answers.size() == queries.size())
        collected(kind, answers, stock);
}

void RecalcSet::addStored(DocKind kind, const QString& billNo, bool stock)
{
    const brix::ShopScope s = shop();
    collect(kind, QStringLiteral(" WHERE BillNO = ?") + s.andCond(), s.bound({billNo}), stock, false);
}

QList<rt::Transaction::Query> RecalcSet::storedReads(DocKind kind, const QString& keyColumn, const Value& key,
                                                     bool stock, bool lineSums) const
{
    const brix::ShopScope s = shop();
    QList<Value> params{key};
    s.bind(params);
    s.bind(params);
    return collectQueries(
        kind,
        QStringLiteral(" WHERE BillNO = (SELECT h.BillNO FROM %1 h WHERE h.%2 = ?%3)%4")
            .arg(QLatin1String(tablesOf(kind).head), keyColumn, s.andCond(QStringLiteral("h")), s.andCond()),
        params, stock, lineSums, false);
}

void RecalcSet::addStoredRead(DocKind kind, const QList<rt::RowSet>& answers, bool stock)
{
    collected(kind, answers, stock);
}

void RecalcSet::addEveryStored(DocKind kind)
{
    const brix::ShopScope s = shop();
    collect(kind, s.active ? QStringLiteral(" WHERE ") + s.cond() : QString(), s.bound({}), true, true);
}

void RecalcSet::addLines(DocKind kind, const rt::DataStore& lines)
{
    const int ck = lines.columnNumber(QStringLiteral("ck"));
    const int pid = lines.columnNumber(QStringLiteral("productid"));
    const int ph = lines.columnNumber(QStringLiteral("ph"));
    const int drck = kind == DocKind::Transfer ? lines.columnNumber(QStringLiteral("drck")) : 0;
    if (ck == 0 || pid == 0)
        return;
    const struct {
        rt::Buffer buffer;
        int count;
    } buffers[] = {{rt::Buffer::Primary, lines.rowCount()},
                   {rt::Buffer::Filter, lines.filteredCount()},
                   {rt::Buffer::Delete, lines.deletedCount()}};
    for (const auto& b : buffers) {
        for (int r = 1; r <= b.count; ++r) {
            // A line whose product or store was changed in the editor also
            // takes stock away from where it stood when it was read.
            for (bool original : {false, true}) {
                const Value p = lines.getItem(r, pid, b.buffer, original);
                const Value batch = ph ? lines.getItem(r, ph, b.buffer, original) : Value();
                addStock(lines.getItem(r, ck, b.buffer, original), p, batch);
                if (drck)
                    addStock(lines.getItem(r, drck, b.buffer, original), p, batch);
            }
        }
    }
}

QList<detail::StockChange> RecalcSet::changes() const
{
    // A batch's lines count in its store-level row too (every batch of
    // the store and product): where that row exists it is rebuilt with
    // the batch, or it would keep its figure until the reorganisation.
    // The set's keys are distinct already: only store-level keys of
    // batches are looked up among them.
    QList<detail::StockChange> keys;
    keys.reserve(m_stock.size());
    bool batches = false;
    for (const StockKey& k : m_stock) {
        keys.append({k.ck, k.pid, k.ph, k.since, false, k.named, k.variants});
        batches = batches || !k.ph.isEmpty();
    }
    if (batches) {
        QHash<QString, int> at;
        at.reserve(m_stock.size() * 2);
        for (qsizetype i = 0; i < m_stock.size(); ++i)
            at.insert(m_stock.at(i).id, int(i));
        for (const StockKey& k : m_stock) {
            if (k.ph.isEmpty())
                continue;
            const QString id = stockId(k.ck, k.pid, QString());
            const auto it = at.constFind(id);
            if (it == at.cend()) {
                at.insert(id, int(keys.size()));
                keys.append({k.ck, k.pid, QString(), k.since, true, k.named, k.variants});
                continue;
            }
            // A key already (of its own, or another batch's store-level
            // one): the earlier date, the colours and sizes of both.
            detail::StockChange& c = keys[it.value()];
            if (c.changedFrom.isValid() && (!k.since.isValid() || k.since < c.changedFrom))
                c.changedFrom = k.since;
            c.variantsNamed = c.variantsNamed && k.named;
            if (!c.variantsNamed)
                c.variants.clear();
            for (const auto& v : k.variants)
                if (c.variantsNamed)
                    addVariant(c.variants, v);
        }
    }
    return keys;
}

bool RecalcSet::run()
{
    m_failure.clear();
    // Every attempt rebuilds every key from the lines as they stand, so a
    // unit lost to another client's long hold of the lock runs again whole.
    int attempt = 0;
    const bool done = rt::UnitOfWork::run(rt::sqlca(), [this, &attempt] {
        m_failure.clear();
        // A plan was read in the caller's unit: an attempt of a unit of
        // the set's own after it would write from a stale read.
        const bool plans = attempt++ == 0;
        QList<detail::StockChange> keys = changes();
        if (plans && !keys.isEmpty() && !m_stockPlan.sql.isEmpty()) {
            const detail::StockChange first = keys.first();
            if (!detail::rebuildStocksPlanned(rt::sqlca(), m_stockPlan, m_stockAnswer, keys, m_journalKey,
                                              m_laterStep)) {
                m_failure = QStringLiteral("f_store(%1, %2, %3)").arg(text(first.ck), text(first.pid), first.ph);
                return false;
            }
        }
        int failed = 0;
        QList<int> covered;
        if (!detail::rebuildStocks(keys, &failed, &covered, m_stockLocked)) {
            // A statement writes many keys: it names them all, the first few.
            if (covered.isEmpty())
                covered = {failed};
            QStringList calls;
            for (qsizetype i = 0; i < covered.size() && i < 8; ++i) {
                const detail::StockChange& k = keys.at(covered.at(i));
                calls << QStringLiteral("f_store(%1, %2, %3)").arg(text(k.ck), text(k.pid), k.ph);
            }
            if (covered.size() > 8)
                calls << QStringLiteral("…");
            m_failure = calls.join(QStringLiteral(", "));
            return false;
        }
        // Nothing read for them: written by the server with the commit.
        const bool atCommit = m_partnersAtCommit && m_laterStep > 0;
        return rebuildPartners(m_customers, plans, atCommit) && rebuildPartners(m_suppliers, plans, atCommit);
    });
    if (!done && m_failure.isEmpty())
        m_failure = rt::sqlca().sqlErrText();
    return done;
}

bool RecalcSet::rebuildPartners(const Partners& partners, bool plans, bool atCommit)
{
    const Side& side = *partners.side;
    rt::Transaction& t = rt::sqlca();
    for (const Partner& p : partners.list) {
        detail::Planned planned = detail::Planned::NotHeld;
        if (atCommit) {
            planned = side.atCommit(t, p.code, p.since, m_laterStep);
        } else if (const auto plan = partners.plans.constFind(text(p.code)); plans && plan != partners.plans.cend()) {
            planned = side.planned(t, plan->read, plan->answer, p.since, m_laterStep,
                                   partners.voided.contains(text(p.code).toLower()));
        }
        if (planned == detail::Planned::Done)
            continue;
        if (planned == detail::Planned::Failed || !side.rebuild(p.code, p.since, m_laterStep)) {
            m_failure = QStringLiteral("%1(%2)").arg(QLatin1String(side.call), text(p.code));
            return false;
        }
    }
    return true;
}

detail::CustomerPlan RecalcSet::customerPlanRead(const Value& custid)
{
    return kCustomers.planRead(rt::sqlca(), custid);
}

void RecalcSet::planCustomer(const detail::CustomerPlan& read, const rt::RowSet& answer)
{
    m_customers.plan(read, answer);
}

detail::StockPlan RecalcSet::stockPlanRead(const QStringList& stores, const rt::DataStore& lines, int productColumn,
                                           int batchColumn, bool loaded)
{
    return detail::plannedStockRead(rt::sqlca(), stockKeysOf(stores, lines, productColumn, batchColumn, loaded));
}

QList<detail::StockChange> RecalcSet::stockKeysOf(const QStringList& stores, const rt::DataStore& lines,
                                                  int productColumn, int batchColumn, bool loaded)
{
    QList<detail::StockChange> keys;
    QSet<QString> seen;
    auto want = [&](const QString& store, const QString& pid, const QString& ph, bool existingOnly) {
        if (!pid.trimmed().isEmpty() && !seen.contains(stockId(store, pid, ph))) {
            seen.insert(stockId(store, pid, ph));
            keys.append({store, pid, ph, QDateTime(), existingOnly});
        }
    };
    auto add = [&](const QString& pid, const QString& ph) {
        for (const QString& store : stores) {
            want(store, pid, ph, false);
            if (!ph.isEmpty())
                want(store, pid, QString(), true);
        }
    };
    for (int r = 1; productColumn > 0 && r <= lines.rowCount(); ++r)
        add(text(lines.getItem(r, productColumn)), batchColumn > 0 ? text(lines.getItem(r, batchColumn)) : QString());
    // The lines as they were loaded, of an edited document: what its stored
    // copy most likely holds, whose keys the change moves too.
    if (loaded && productColumn > 0) {
        const struct {
            rt::Buffer buffer;
            int count;
        } buffers[] = {{rt::Buffer::Primary, lines.rowCount()},
                       {rt::Buffer::Filter, lines.filteredCount()},
                       {rt::Buffer::Delete, lines.deletedCount()}};
        for (const auto& b : buffers)
            for (int r = 1; r <= b.count; ++r)
                for (bool original : {false, true})
                    add(text(lines.getItem(r, productColumn, b.buffer, original)),
                        batchColumn > 0 ? text(lines.getItem(r, batchColumn, b.buffer, original)) : QString());
    }
    return keys;
}

QStringList RecalcSet::stockLineTables()
{
    QStringList tables;
    for (const detail::kept::MovementArm& a : detail::kept::kMovementArms)
        if (!tables.contains(QLatin1String(a.table)))
            tables << QLatin1String(a.table);
    return tables;
}

void RecalcSet::planStock(const detail::StockPlan& read, const rt::RowSet& answer, qint64 journalKey)
{
    m_stockPlan = read;
    m_stockAnswer = answer;
    m_journalKey = journalKey;
}

void RecalcSet::planFreshStock(const QList<detail::StockChange>& keys)
{
    if (!m_stockPlan.sql.isEmpty())
        m_stockPlan.fresh += keys;
}

detail::CustomerPlan RecalcSet::supplierPlanRead(const Value& suppid)
{
    return kSuppliers.planRead(rt::sqlca(), suppid);
}

void RecalcSet::planSupplier(const detail::CustomerPlan& read, const rt::RowSet& answer)
{
    m_suppliers.plan(read, answer);
}

bool RecalcSet::voidPartnersLater(int step)
{
    rt::Transaction& t = rt::sqlca();
    if (!t.hasAddedTable(detail::keptPartnerTable))
        return true;
    const brix::ShopScope s = shop();
    // The kept figures after the change stand on what it took away (an
    // earlier month's, or kept ahead of the clock): they go, and its plan
    // reads those before it. Mostly there are none.
    for (Partners* partners : {&m_customers, &m_suppliers})
        for (const Partner& p : std::as_const(partners->list)) {
            QList<Value> params{p.code};
            s.bind(params);
            if (p.since.isValid())
                params << p.since;
            partners->voided.insert(text(p.code).toLower());
            if (t.executeLater(QStringLiteral("DELETE FROM T_PartnerKept WHERE Side IN (%1) AND Code = ?%2%3")
                                   .arg(QLatin1String(partners->side->keptSides), s.andCond(),
                                        p.since.isValid() ? QStringLiteral(" AND KeptDate > ?") : QString()),
                               params, step)
                == -1)
                return false;
        }
    return true;
}

QList<rt::Transaction::Query> RecalcSet::planReads()
{
    rt::Transaction& t = rt::sqlca();
    QList<rt::Transaction::Query> reads;
    m_askedLock = false;
    m_askedLines = false;
    m_partnersAtCommit = false;
    m_askedStock = {};
    m_customers.asked.clear();
    m_suppliers.asked.clear();
    if (!t.onServer())
        return reads;
    // The rows first, in the trip that takes the shop's lock: the plans'
    // reads after them count what another writer committed meanwhile.
    const QList<detail::StockChange> keys = changes();
    const detail::StockLockRead lock = detail::lockedStockRead(t, keys);
    if (!lock.sql.isEmpty()) {
        reads.append({lock.sql, lock.params});
        m_askedLock = true;
    }
    m_askedStock = detail::plannedStockRead(t, keys);
    if (!m_askedStock.sql.isEmpty())
        reads.append({m_askedStock.sql, m_askedStock.params});
    for (Partners* partners : {&m_customers, &m_suppliers})
        for (const Partner& p : std::as_const(partners->list))
            if (const detail::CustomerPlan plan = partners->side->planRead(t, p.code); !plan.sql.isEmpty()) {
                reads.append({plan.sql, plan.params});
                partners->asked.append(plan);
            }
    return reads;
}

QList<rt::Transaction::Query> RecalcSet::planReadsOf(const QList<detail::StockLockLines>& stored)
{
    rt::Transaction& t = rt::sqlca();
    QList<rt::Transaction::Query> reads;
    m_askedLock = false;
    m_askedStock = {};
    m_customers.asked.clear();
    m_suppliers.asked.clear();
    if (!t.onServer())
        return reads;
    m_askedLines = true;
    m_partnersAtCommit = true;
    if (stored.isEmpty())
        return reads;
    const detail::StockLockRead lock = detail::lockedStockRead(t, {}, stored);
    if (!lock.sql.isEmpty()) {
        reads.append({lock.sql, lock.params});
        m_askedLock = true;
    }
    m_askedStock = detail::plannedStockReadOf(t, stored);
    if (!m_askedStock.sql.isEmpty())
        reads.append({m_askedStock.sql, m_askedStock.params});
    return reads;
}

void RecalcSet::planned(const QList<rt::RowSet>& answers)
{
    int at = m_askedLock ? 1 : 0;
    // By the documents' lines, only the keys found there are locked: any
    // other the rebuild locks itself.
    m_stockLocked = m_askedLines ? m_stock.isEmpty() : m_askedLock || m_stock.isEmpty();
    if (!m_askedStock.sql.isEmpty())
        planStock(m_askedStock, answers.value(at++), 0);
    for (Partners* partners : {&m_customers, &m_suppliers})
        for (const detail::CustomerPlan& plan : std::as_const(partners->asked))
            partners->plan(plan, answers.value(at++));
}

} // namespace bizcore
