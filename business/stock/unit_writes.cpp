// What a shop's unit collects from its parts (a list's deletes, a void):
// one recalculation set, the checks, journal and log rows, read ahead of
// the lock where the server allows and written with the commit.

#include "business/stock/recalcset.h"
#include "business/stock/recalcset_p.h"

#include "business/stock/kept_balances_p.h"
#include "business/stock/stock.h"
#include "business/stock/stock_inserts_p.h"
#include "common/options.h"
#include "common/shop_unit.h"

#include "runtime/sql/transaction.h"

#include <QSet>

#include <optional>
#include <utility>

using rt::Value;

namespace bizcore {

using namespace detail::recalc;

bool UnitWrites::writesLater() const
{
    rt::Transaction& t = rt::sqlca();
    return t.onServer() && t.inUnitOfWork();
}

void UnitWrites::journal(const QString& table, QLatin1String type, qint64 id) { m_journal.append({table, type, id}); }

void UnitWrites::log(const QString& text) { m_logs << text; }

void UnitWrites::check(const QList<rt::Transaction::Query>& reads, Decision decide)
{
    m_checks.append({reads, std::move(decide)});
}

bool UnitWrites::runPlanned(brix::ShopUnit& u)
{
    rt::Transaction& t = u.t();
    // The deletes (and the kept figures they void) go first in the trip
    // that takes the lock; the stock rows locked and the plans read after
    // them; every figure, journal and log row then with the commit.
    if (!u.sendWrites())
        return false;
    if (!m_failing.isEmpty())
        u.failing(m_failing);
    if (!m_set.voidPartnersLater(u.queued()))
        return false;
    QList<rt::Transaction::Query> reads =
        m_partnersAtCommit && m_set.changes().isEmpty() ? m_set.planReadsOf({}) : m_set.planReads();
    const qsizetype planned = reads.size();
    for (const Check& c : std::as_const(m_checks))
        reads += c.reads;
    const qsizetype checked = reads.size();
    const int stockKeys = int(m_set.changes().size());
    const int journalKeys = int(m_journal.size()) + stockKeys;
    bool keysRead = false;
    if (rt::Transaction::Query q;
        journalKeys > 0 && t.nextKeysQuery({{QStringLiteral("T_UploadData"), journalKeys}}, q)) {
        reads.append(q);
        keysRead = true;
    }
    QList<rt::RowSet> answers;
    if (!reads.isEmpty() && t.selectMany(reads, answers) == -1)
        return false;
    m_set.planned(answers.mid(0, planned));
    if (!decideChecks(u, answers, planned))
        return false;
    qint64 key = 0;
    if (keysRead && answers.value(checked).rowCount() == 1)
        key = answers.value(checked).value(1, 1).toLong();
    return writePlanned(u, key);
}

// The checks decide on their answers, read after the plan's (from at): the
// first refusal is the unit's.
bool UnitWrites::decideChecks(brix::ShopUnit& u, const QList<rt::RowSet>& answers, qsizetype at)
{
    for (const Check& c : std::exchange(m_checks, {})) {
        const std::optional<QString> refusal = c.decide(answers.mid(at, c.reads.size()));
        at += c.reads.size();
        if (refusal)
            return u.refuse(*refusal);
    }
    return true;
}

bool UnitWrites::runReadAhead(brix::ShopUnit& u)
{
    // Every read went in the trip that took the lock (answered there, or
    // read now where that trip failed): taken before the kept writes,
    // which let the answers go.
    QList<rt::Transaction::Query> reads = m_aheadPlan;
    const qsizetype planned = reads.size();
    for (const Check& c : std::as_const(m_checks))
        reads += c.reads;
    QList<rt::RowSet> answers;
    if (!reads.isEmpty() && u.t().selectMany(reads, answers) == -1)
        return false;
    m_set.planned(answers.mid(0, planned));
    if (!decideChecks(u, answers, planned) || !u.sendWrites())
        return false;
    return writePlanned(u, 0);
}

bool UnitWrites::writePlanned(brix::ShopUnit& u, qint64 key)
{
    rt::Transaction& t = u.t();
    m_set.planStockJournal(key > 0 ? key + m_journal.size() : 0);
    if (!m_failing.isEmpty())
        u.failing(m_failing);
    m_set.setLaterStep(u.queued());
    if (!m_set.isEmpty() && !m_set.run())
        return false;
    if (!m_journal.isEmpty()) {
        const QList<Journal> journal = std::exchange(m_journal, {});
        const brix::ShopScope shop = brix::shopScope(t);
        const std::optional<detail::JournalKeys> keys = detail::journalKeys(t, int(journal.size()), key);
        if (!keys)
            return false;
        QStringList marks;
        QList<Value> params = keys->params;
        for (const Journal& j : journal) {
            marks << QStringLiteral("(%1, CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS BIGINT)%2)")
                         .arg(marks.size() + 1)
                         .arg(shop.active ? QStringLiteral(", CAST(? AS TEXT)") : QString());
            params << j.table << QString(j.type) << Value(j.id);
            shop.bind(params);
        }
        const QString sql = detail::journalInsert(
            shop,
            QStringLiteral("SELECT m.k + v.n, v.t, v.u, v.d%1 FROM (SELECT %2 AS k) m CROSS JOIN (VALUES %3) "
                           "v(n, t, u, d%4) ORDER BY v.n")
                .arg(shop.active ? QStringLiteral(", v.r") : QString(), keys->base, marks.join(QStringLiteral(", ")),
                     shop.active ? QStringLiteral(", r") : QString()));
        if (!u.later(sql, params))
            return false;
    }
    for (const QString& text : std::exchange(m_logs, {})) {
        const rt::Transaction::Query q = logInsert(text);
        if (!u.later(q.sql, q.params))
            return false;
    }
    return true;
}

void UnitWrites::removes(DocKind kind, const QString& keyColumn, const Value& key, bool stock)
{
    const Tables tb = tablesOf(kind);
    if (!tb.lines || !stock)
        return;
    for (detail::StockLockLines& d : m_removed)
        if (d.headTable == QLatin1String(tb.head) && d.keyColumn == keyColumn) {
            if (!d.keys.contains(key))
                d.keys.append(key);
            return;
        }
    QStringList stores{QStringLiteral("Ck")};
    if (kind == DocKind::Transfer)
        stores << QStringLiteral("DrCk");
    m_removed.append(
        {QLatin1String(tb.head), keyColumn, QLatin1String(tb.lines), QStringLiteral("BillNO"), stores, Value(), {key}});
}

void UnitWrites::readAfterLock(const rt::Transaction::Query& q) { m_afterLock.append(q); }

void UnitWrites::readAhead(rt::ReadAhead& ahead)
{
    if (!writesLater())
        return;
    // No document named for the plan (kinds without stock): the batch
    // plans as without reads.
    m_readAhead = !m_removed.isEmpty();
    if (!m_readAhead && !ahead.waiting())
        return;
    m_aheadPlan = m_readAhead ? m_set.planReadsOf(m_removed) : QList<rt::Transaction::Query>();
    for (const rt::Transaction::Query& q : std::as_const(m_aheadPlan))
        ahead.add(q.sql, q.params);
    for (const rt::Transaction::Query& q : std::as_const(m_afterLock))
        ahead.add(q.sql, q.params);
}

bool UnitWrites::rebuildNow(brix::ShopUnit& u, bool withCommit)
{
    if (withCommit)
        m_set.setLaterStep(u.queued());
    if (!m_set.run())
        return false;
    RecalcSet written;
    written.setShop(u.shop());
    m_set = std::move(written);
    return true;
}

bool UnitWrites::write(brix::ShopUnit& u)
{
    // Nothing handed over, or written at its part's step already.
    if (m_set.isEmpty() && m_journal.isEmpty() && m_logs.isEmpty() && m_checks.isEmpty() && m_removed.isEmpty())
        return true;
    if (writesLater() && m_readAhead)
        return runReadAhead(u);
    if (writesLater())
        return runPlanned(u);
    // A file ran every write at once: the checks decide on the stock as it
    // stands (the removed lines moved none of it yet), the rebuild follows.
    if (!u.sendWrites())
        return false;
    QList<rt::Transaction::Query> reads;
    for (const Check& c : std::as_const(m_checks))
        reads += c.reads;
    QList<rt::RowSet> answers;
    if (!reads.isEmpty() && u.t().selectMany(reads, answers) == -1)
        return false;
    if (!decideChecks(u, answers, 0))
        return false;
    if (!m_failing.isEmpty())
        u.failing(m_failing);
    if (!(m_set.isEmpty() || m_set.run()))
        return false;
    // f_upload_rows and f_log say why they failed themselves. A table's run
    // of rows is one statement, their keys in the order given.
    u.failing(QString());
    const QList<Journal> journal = std::exchange(m_journal, {});
    for (qsizetype at = 0, end = 0; at < journal.size(); at = end) {
        QList<std::pair<QLatin1String, qint64>> rows;
        for (end = at; end < journal.size() && journal.at(end).table == journal.at(at).table; ++end)
            rows.append({journal.at(end).type, journal.at(end).id});
        if (f_upload_rows(journal.at(at).table, rows) != 1)
            return false;
    }
    for (const QString& text : std::exchange(m_logs, {}))
        if (f_log(text) != 1)
            return false;
    return true;
}

} // namespace bizcore
