// The document store's delete and what a save shares with it: the stored
// copy's change stamp, its lines' and totals' reads, and the removal of its
// rows with the rebuild of what they moved, in the caller's unit.
#include "business/documents/document_store.h"
#include "business/documents/document_store_p.h"

#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_unit.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QUuid>

using rt::Value;

namespace bizcore {

using namespace storeparts;

namespace {

QString kindDeleteFailed(const DocumentStoreSpec& s)
{
    return s.deleteFailed.isEmpty() ? QStringLiteral("删除") + s.name + QStringLiteral("失败！") : s.deleteFailed;
}

} // namespace

std::optional<qint64> DocumentStore::storedStamp(const QString& headTable, const Value& key, const QString& keyColumn)
{
    if (!hasStamp(headTable))
        return std::nullopt;
    const rt::Transaction::Query q = storedStampRead(headTable, key, keyColumn);
    QList<Value> row;
    if (db().selectInto(q.sql, q.params, row) != 0 || row.isEmpty())
        return std::nullopt;
    return row.first().toLong();
}

rt::Transaction::Query DocumentStore::storedStampRead(const QString& headTable, const Value& key,
                                                      const QString& keyColumn)
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3 = ?%4")
                .arg(kStamp, headTable, keyColumn, shop.andCond()),
            shop.bound({key})};
}

QString DocumentStore::changedText() { return QStringLiteral("该单据已被其他用户修改，请重新打开后再保存！"); }

QString DocumentStore::removedText() { return QStringLiteral("该单据已被其他用户删除！"); }

QString noLinesText() { return QStringLiteral("产品数据不允许为空！"); }

QString DocumentStore::newTextKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

StoreOutcome DocumentStore::remove(qint64 iid) const { return removeKey(iid); }

StoreOutcome DocumentStore::remove(const QString& key) const { return removeKey(key); }

StoreOutcome DocumentStore::removeKey(const Value& key) const
{
    StoreOutcome result;
    const QString failed = kindDeleteFailed(m_spec);
    bool ran = false;
    brix::ShopUnit unit(db(), shopOf(m_spec));
    const bool ok = unit.run([&](brix::ShopUnit& u) {
        ran = true;
        DeleteContext c{m_spec, u, shopOf(m_spec), m_spec.textKeys ? 0 : key.toLong(), {}, {}, {}, {}};
        if (m_spec.textKeys)
            c.key = key.toString();
        c.recalc.setShop(c.shop);
        const bool done = removeOnce(c);
        if (!done)
            c.out.message = deleteFailedText(c.out.message, failed);
        // What the unit writes next (the collected rebuild) says its own
        // text; no step's label of the work.
        u.failing(QString());
        result = c.out;
        return done;
    });
    if (!ok && (!ran || result.ok)) {
        result.ok = false;
        if (ran && !unit.commitSent() && unit.failure().isEmpty() && heldText().isEmpty() && !connectionLost()) {
            // The log row written on a file has said why (f_log).
            result.step = QStringLiteral("log");
            result.message.clear();
        } else {
            result.message = deleteFailedText(unit.commitSent() ? QString() : unit.failure(), failed);
        }
    }
    return result;
}

void DocumentStore::removeAhead(rt::ReadAhead& ahead, const Value& key) const
{
    // The head's columns with it where this connection has not read them:
    // its stamp is then known without a round trip of its own.
    const QList<std::pair<QString, rt::Transaction::Query>> columns = db().columnReads({m_spec.headTable});
    for (const auto& [table, read] : columns)
        ahead.add(read.sql, read.params);
    QStringList cols;
    const rt::Transaction::Query q =
        storedRead(m_spec, shopOf(m_spec), key, columns.isEmpty() ? hasStamp(m_spec.headTable) : true, false, cols);
    ahead.add(q.sql, q.params);
    // What the delete rebuilds and journals, by the head's key: none of it
    // then waits inside the lock.
    if (!m_spec.deleteTogether)
        return;
    for (const rt::Transaction::Query& r : storedRecalcReads(key))
        ahead.add(r.sql, r.params);
    if (m_spec.journalDeletes && !m_spec.lineTable.isEmpty()) {
        const rt::Transaction::Query lines = storedLinesRead(key);
        ahead.add(lines.sql, lines.params);
    }
}

void DocumentStore::removeAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, const Value& key) const
{
    removeAhead(ahead, key);
    if (m_spec.deleteTogether && m_spec.rebuilds)
        UnitWrites::of(unit).removes(m_spec.kind, m_spec.keyColumn, key,
                                     m_spec.stockRule == DocumentStoreSpec::StockRule::Rebuilt);
}

QList<rt::Transaction::Query> DocumentStore::storedRecalcReads(const Value& key) const
{
    if (!m_spec.rebuilds)
        return {};
    RecalcSet r;
    r.setShop(shopOf(m_spec));
    return r.storedReads(m_spec.kind, m_spec.keyColumn, key, m_spec.stockRule == DocumentStoreSpec::StockRule::Rebuilt);
}

rt::Transaction::Query DocumentStore::storedLinesRead(const Value& key) const
{
    const brix::ShopScope shop = shopOf(m_spec);
    QList<Value> params{key};
    shop.bind(params);
    shop.bind(params);
    return {
        QStringLiteral("SELECT l.%1 FROM %2 l WHERE l.%3 = (SELECT h.%3 FROM %4 h WHERE h.%5 = ?%6)%7 ORDER BY l.%1")
            .arg(m_spec.keyColumn, m_spec.lineTable, m_spec.numberColumn, m_spec.headTable, m_spec.keyColumn,
                 shop.andCond(QStringLiteral("h")), shop.andCond(QStringLiteral("l"))),
        params};
}

bool DocumentStore::removeOnce(DeleteContext& c) const
{
    const DocumentStoreSpec& s = m_spec;
    const Value key = s.textKeys ? Value(c.key) : Value(c.iid);
    // Together, the writes go with the commit and the reads may have come
    // before the lock: the head goes only as it was read, and only as many
    // lines as the hook read.
    const bool together = s.deleteTogether;
    const bool stamped = together && hasStamp(s.headTable);
    if (!readStored(s, c.shop, key, c.storedRow, stamped)) {
        if (!s.deleteGoneDone || db().sqlCode() != 100)
            return false;
        c.out.ok = true;
        return true;
    }
    c.billNo = text(c.storedValue(s.numberColumn));
    c.out.billNo = c.billNo;
    // Together, the reads by the head's key: sent ahead with the question
    // where a list deletes (removeAhead).
    QList<Value> lineKeys;
    if (together && s.journalDeletes && !s.lineTable.isEmpty()) {
        const rt::Transaction::Query q = storedLinesRead(key);
        rt::RowSet lines;
        if (db().select(q.sql, q.params, lines) != 0)
            return false;
        for (int r = 1; r <= lines.rowCount(); ++r)
            lineKeys << lines.value(r, 1);
        if (c.lines < 0)
            c.lines = lines.rowCount();
    }
    if (s.beforeRemove && !s.beforeRemove(c))
        return false;
    if (s.rebuilds && together) {
        QList<rt::RowSet> answers;
        for (const rt::Transaction::Query& q : storedRecalcReads(key)) {
            answers.append(rt::RowSet());
            if (db().select(q.sql, q.params, answers.last()) != 0)
                return false;
        }
        c.recalc.addStoredRead(s.kind, answers, s.stockRule == DocumentStoreSpec::StockRule::Rebuilt);
    } else if (s.rebuilds)
        c.recalc.addStored(s.kind, c.billNo, s.stockRule == DocumentStoreSpec::StockRule::Rebuilt);
    // The journal, log and rebuild go to the outermost unit, written once
    // for every document it removes.
    UnitWrites& collected = UnitWrites::of(c.unit);
    // Within a list's unit a failed remove says the kind's own text for it
    // (none: said as the commit's); alone the delete words its failure.
    const bool ownTexts = c.unit.isPart();
    auto failedWith = [&](const QString& text) {
        c.out.message = text;
        if (s.deleteShowsError)
            c.out.message = (text.isEmpty() ? kindDeleteFailed(s) : text) + db().sqlErrText();
        return false;
    };
    auto remove = [&](const QString& table, const QString& column, const Value& value, int step, int expectRows,
                      const QString& also = {}, const QList<Value>& alsoParams = {}) {
        if (!together)
            return removeRows(c.shop, table, column, value) != -1;
        QList<Value> params{value};
        params += alsoParams;
        c.shop.bind(params);
        const QString sql =
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?%3%4").arg(table, column, also, c.shop.andCond());
        const QString& own = step == s.steps.deleteHead
            ? s.deleteHeadFailed
            : (table == s.lineTable ? s.deleteLinesFailed : s.deleteLinkedFailed);
        // A kind that shows the database's text has it follow its own.
        c.unit.failing(ownTexts ? own : QStringLiteral("delete"), step,
                       ownTexts && s.deleteShowsError && !own.isEmpty() ? own : QString());
        return c.unit.later(sql, params, expectRows);
    };
    const bool headRemoved = stamped ? remove(s.headTable, s.keyColumn, key, s.steps.deleteHead, 1,
                                              QStringLiteral(" AND COALESCE(%1, 0) = ?").arg(kStamp),
                                              {Value(qint64(c.storedValue(kStamp).toLong()))})
                                     : remove(s.headTable, s.keyColumn, key, s.steps.deleteHead, together ? 1 : -1);
    if (!headRemoved)
        return failedWith(s.deleteHeadFailed);
    if (!s.lineTable.isEmpty() && !remove(s.lineTable, s.numberColumn, c.billNo, s.steps.deleteLines, c.lines))
        return failedWith(s.deleteLinesFailed);
    for (const auto& [table, column] : s.linkedByKey)
        if (!remove(table, column, key, s.steps.deleteLines, -1))
            return failedWith(s.deleteLinkedFailed);
    if (together && s.journalDeletes) {
        QList<std::pair<QString, Value>> entries{{s.headTable.toLower(), key}};
        for (const Value& line : std::as_const(lineKeys))
            entries.append({s.lineTable.toLower(), line});
        for (const auto& [table, id] : entries)
            collected.journal(table, QLatin1String("delete"), id.toLong());
    }
    return removedRest(c);
}

bool DocumentStore::removedRest(DeleteContext& c) const
{
    const DocumentStoreSpec& s = m_spec;
    UnitWrites& collected = UnitWrites::of(c.unit);
    // A kind whose own rows count in no totals hands over the partners its
    // hook named (the payments a repair order's delete takes away).
    if (s.rebuilds || s.partnerTotals) {
        collected.set().add(c.recalc);
        collected.failingAs(s.deleteRecalcFailed.isEmpty() ? kindDeleteFailed(s) : s.deleteRecalcFailed);
    }
    const QString log =
        s.deleteLogText ? s.deleteLogText(c) : QStringLiteral("删除") + s.name + QStringLiteral("：") + c.billNo;
    if (!log.isEmpty())
        collected.log(log);
    c.out.ok = true;
    c.out.iid = c.iid;
    c.out.key = c.key;
    return true;
}

} // namespace bizcore
