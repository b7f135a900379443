/*
 * Runs a save as one unit of work with few trips to the server. The work callback queues reads,
 * key ranges and clock-code windows, send() fetches them together, and the answers are then taken
 * by index or table name before the writes are queued. run() clears the state before each attempt,
 * so the callback must build everything anew. Units nested on the same transaction join the
 * outermost one, found through a per-thread list, which also holds the writes kept back. A write's
 * step id leads from a late error back to the name in force when the write was queued.
 */
#include "common/shop_unit.h"

#include "common/keys.h"
#include "runtime/sql/row_writer.h"

namespace brix {

namespace {

const QString kClockForm = QStringLiteral("yyyyMMddhhmmss");

// The units whose work runs now on this thread, the innermost last.
thread_local QList<ShopUnit*> running;

// Puts the shop's condition where the statement has %1 and binds RegID last, so %1 must stand
// after the statement's other question marks and only once. A statement without %1 goes out as
// written, not confined to the shop.
rt::Transaction::Query inShop(const ShopScope& shop, const QString& sql, QList<rt::Value> params,
                              const QString& alias = {})
{
    if (!sql.contains(QLatin1String("%1")))
        return {sql, params};
    shop.bind(params);
    return {sql.arg(shop.andCond(alias)), params};
}

} // namespace

QList<rt::Transaction::Query> clockCodeReads(const ShopScope& shop, const ClockColumns& columns, const QDateTime& at)
{
    QList<rt::Transaction::Query> reads;
    // The first argument puts %1 back as itself, so that inShop still finds it. The codes are
    // fixed-width digits, so text order is time order: from 10:00:00 the window takes codes from
    // ...100000 up to, but not including, ...110000.
    for (const auto& [table, column] : columns)
        reads << inShop(
            shop,
            QStringLiteral("SELECT %2 FROM %3 WHERE %2 >= ? AND %2 < ?%1").arg(QStringLiteral("%1"), column, table),
            {at.toString(kClockForm), at.addSecs(3600).toString(kClockForm)});
    return reads;
}

// The answers must come from clockCodeReads for the same moment, as only that hour's codes are
// known to be held. With ...100000 and ...100001 held, a call for 10:00:00 gives ...100002; with
// all 3600 seconds held it gives nullopt.
std::optional<QString> freeClockCode(const QDateTime& at, const QList<rt::RowSet>& answers, const QSet<QString>& taken,
                                     const QString& tail)
{
    // The code columns compare without case (NOCASE, citext).
    QSet<QString> held;
    for (const QString& code : taken)
        held.insert(code.toLower());
    for (const rt::RowSet& rows : answers)
        for (int r = 1; r <= rows.rowCount(); ++r)
            if (const rt::Value v = rows.value(r, 1); !v.isNull())
                held.insert(v.toString().trimmed().toLower());
    QDateTime moment = at;
    for (int i = 0; i < 3600; ++i, moment = moment.addSecs(1))
        if (const QString code = moment.toString(kClockForm) + tail; !held.contains(code.toLower()))
            return code;
    return std::nullopt;
}

// Goes on hour by hour, each hour costing a trip of its own. Empty when a read fails or no hour up
// to the 24th has a free second.
QString laterClockCode(rt::Transaction& t, const ShopScope& shop, const ClockColumns& columns, const QDateTime& at,
                       const QSet<QString>& taken, const QString& tail, int firstHour)
{
    // A day of seconds is more than any burst of saves can take.
    for (int hour = firstHour; hour < 24; ++hour) {
        const QDateTime from = at.addSecs(3600 * hour);
        QList<rt::RowSet> answers;
        if (t.selectMany(clockCodeReads(shop, columns, from), answers) != 0)
            return {};
        if (const std::optional<QString> free = freeClockCode(from, answers, taken, tail))
            return *free;
    }
    return {};
}

ShopUnit::ShopUnit(rt::Transaction& t) : ShopUnit(t, shopScope(t)) {}

ShopUnit::ShopUnit(rt::Transaction& t, const ShopScope& shop) : m_t(t), m_shop(shop) {}

// m_outer is left alone: run() sets it before the first attempt, and it must hold for all of them.
void ShopUnit::reset()
{
    m_asked.clear();
    m_wantKeys.clear();
    m_wantColumns.clear();
    m_windows.clear();
    m_given.clear();
    m_answers.clear();
    m_keys.clear();
    m_steps.clear();
    m_failing.clear();
    m_failingSays.clear();
    m_refusal.clear();
    m_failure.clear();
    m_failedStep.clear();
    m_failureSays.clear();
    m_refusalNow = {};
    m_refusalTold.reset();
    m_keep = false;
    m_kept.clear();
    m_failingNumber = m_failureNumber = 0;
    m_stepFailed = false;
    m_collector.reset();
    m_answerLost = m_commitSent = false;
}

bool ShopUnit::run(const std::function<bool(ShopUnit&)>& work, int attempts)
{
    // Inside another unit's open work on the same transaction this one is
    // part of it: one commit, one space of step ids, one outcome.
    m_outer = nullptr;
    for (qsizetype i = running.size() - 1; i >= 0 && !m_outer && m_t.inUnitOfWork(); --i)
        if (&running.at(i)->m_t == &m_t)
            m_outer = &running.at(i)->outermost();
    running.append(this);
    // reset() clears these too, yet the caller may have named the step before run(); each attempt
    // starts with that name again.
    const QString said = m_failing, says = m_failingSays;
    const int number = m_failingNumber;
    bool sent = false;
    const bool done = rt::UnitOfWork::run(
        m_t,
        [&] {
            reset();
            failing(said, number, says);
            // The collector's writes are left to the outermost unit, and the kept writes go last.
            // sent turns true only when all of this succeeded, so that just the commit remains.
            sent = work(*this) && (m_outer || !m_collector || m_collector->write(*this)) && sendWrites();
            return sent;
        },
        attempts);
    if (!done)
        noteFailedStep(m_t.failedStep());
    // A refusal or a failed write was answered: the connection stayed.
    m_answerLost = !done && sent && !m_outer && m_refusal.isEmpty()
        && (m_t.sqlDBCode() == rt::sqlengine::kCodeLost || m_t.unitLostConnection() || !m_t.nativeHandle());
    m_commitSent = sent;
    m_collector.reset();
    running.removeLast();
    m_outer = nullptr;
    return done;
}

int ShopUnit::read(const QString& sql, QList<rt::Value> params, const QString& alias)
{
    return read(inShop(m_shop, sql, std::move(params), alias));
}

int ShopUnit::read(const rt::Transaction::Query& q)
{
    m_asked.append(q);
    // The place the answer will have once send() has run: with two answers in and one read
    // waiting, the new read gets 3. Until then answer() gives an empty set for it.
    return int(m_answers.size() + m_asked.size()) - 1;
}

void ShopUnit::keys(const QString& table, int count)
{
    if (count > 0)
        m_wantKeys.append({table, count});
}

void ShopUnit::writes(const QStringList& tables) { m_wantColumns += tables; }

int ShopUnit::clockCodes(const QString& table, const QString& column, const QDateTime& at)
{
    return clockCodes(ClockColumns{{table, column}}, at);
}

int ShopUnit::clockCodes(const ClockColumns& columns, const QDateTime& at)
{
    int first = -1;
    for (const rt::Transaction::Query& q : clockCodeReads(m_shop, columns, at)) {
        const int index = read(q);
        first = first < 0 ? index : first;
    }
    // The reads of one window lie side by side, so the first index and the number of columns are
    // enough for clockCode() to find all their answers.
    m_windows.insert(first, {columns, at});
    return first;
}

// One trip carries the queued reads, then the key query, then the column reads, and the answers
// are told apart by position alone. With three reads and a key query, the keys are at 3 and the
// columns start at 4. False when the trip fails or a table gets no key above 0.
bool ShopUnit::send()
{
    QList<rt::Transaction::Query> queries = m_asked;
    const int asked = int(m_asked.size());
    rt::Transaction::Query keyRead;
    const bool keysWith = !m_wantKeys.isEmpty() && m_t.nextKeysQuery(m_wantKeys, keyRead);
    if (keysWith)
        queries << keyRead;
    const QList<std::pair<QString, rt::Transaction::Query>> columns = m_t.columnReads(m_wantColumns);
    for (const auto& c : columns)
        queries << c.second;
    m_asked.clear();
    m_wantColumns.clear();
    QList<rt::RowSet> answers;
    if (!queries.isEmpty() && m_t.selectMany(queries, answers) == -1)
        return false;
    m_answers += answers.mid(0, asked);
    for (int i = 0; i < columns.size(); ++i)
        m_t.keepColumns(columns.at(i).first, answers.at(asked + (keysWith ? 1 : 0) + i));
    const QList<std::pair<QString, int>> wants = std::exchange(m_wantKeys, {});
    if (keysWith) {
        const QList<rt::Value> row = answers.at(asked).rowCount() == 1 ? answers.at(asked).row(1) : QList<rt::Value>();
        for (int i = 0; i < wants.size(); ++i) {
            const qint64 first = row.value(i).isNull() ? 0 : row.value(i).toLong();
            if (first <= 0)
                return false;
            m_keys.insert(wants.at(i).first, {first, wants.at(i).second});
        }
    } else {
        // Without a combined key query each table's range is fetched by a call of its own.
        for (const auto& [table, count] : wants) {
            const qint64 first = nextKeys(m_t, table, count);
            if (first <= 0)
                return false;
            m_keys.insert(table, {first, count});
        }
    }
    return true;
}

const rt::RowSet& ShopUnit::answer(int at) const
{
    static const rt::RowSet none;
    return at >= 0 && at < m_answers.size() ? m_answers.at(at) : none;
}

QList<rt::Value> ShopUnit::first(int at) const
{
    const rt::RowSet& a = answer(at);
    return a.rowCount() > 0 ? a.row(1) : QList<rt::Value>();
}

// Hands out the range send() reserved, one key a call: a range of two from 500 gives 500, 501,
// then 0. A table no keys were asked for gives 0 as well.
qint64 ShopUnit::key(const QString& table)
{
    auto it = m_keys.find(table);
    if (it == m_keys.end() || it->second <= 0)
        return 0;
    --it->second;
    return it->first++;
}

QString ShopUnit::clockCode(int at)
{
    const auto w = m_windows.constFind(at);
    if (w == m_windows.cend())
        return {};
    // m_given holds the codes this unit has handed out, which the answers read earlier cannot
    // show; without it two calls on one window would give the same code.
    const std::optional<QString> free = freeClockCode(w->at, m_answers.mid(at, w->columns.size()), m_given);
    const QString code = free ? *free : laterClockCode(m_t, m_shop, w->columns, w->at, m_given);
    if (!code.isEmpty())
        m_given.insert(code);
    return code;
}

// Returns false so that the work can end with it directly. The text set here also keeps
// noteFailedStep from recording a failure over it.
bool ShopUnit::refuse(const QString& text)
{
    m_refusal = text;
    return false;
}

QString ShopUnit::refusal() const
{
    // Asked once, when told: after the rollback the figures are as committed.
    if (!m_refusalTold)
        m_refusalTold = m_refusalNow ? m_refusalNow() : QString();
    return m_refusalTold->isEmpty() ? m_refusal : *m_refusalTold;
}

int ShopUnit::step(bool guarded, const QString& refusal, const std::function<QString()>& refusalNow, int count,
                   bool rows)
{
    // The step takes the name, number and text in force now, so failing() has to be called before
    // the write it describes.
    return steps().add({.name = m_failing,
                        .number = m_failingNumber,
                        .rows = rows,
                        .refusal = refusal,
                        .failText = m_failingSays,
                        .guarded = guarded,
                        .refusalNow = refusalNow},
                       count);
}

int ShopUnit::queued(int count, bool rows)
{
    // The writer's statements follow what was queued before them.
    outermost().sendWrites();
    return step(false, {}, {}, count, rows);
}

// Takes effect only on a server and inside an open unit of work; otherwise later() goes on handing
// its writes over at once.
void ShopUnit::keepWrites() { m_keep = m_t.onServer() && m_t.inUnitOfWork(); }

bool ShopUnit::sendWrites()
{
    // The list is emptied before sending: after a failure the remaining writes are dropped, not
    // sent by a later call.
    for (const Kept& k : std::exchange(m_kept, {}))
        if (m_t.executeLater(k.q.sql, k.q.params, k.id, k.expectRows) == -1) {
            noteFailedStep(k.id);
            return false;
        }
    return true;
}

bool ShopUnit::later(const QString& sql, QList<rt::Value> params, int expectRows, const QString& refusal,
                     const std::function<QString()>& refusalNow)
{
    const rt::Transaction::Query q = inShop(m_shop, sql, std::move(params));
    // Only a guard refuses: a write without one fails as its step says.
    const int id = expectRows >= 0 ? step(true, refusal, refusalNow) : step();
    // True here means only that the write was kept; an error in it shows when sendWrites() hands
    // it over.
    if (ShopUnit& outer = outermost(); outer.m_keep) {
        outer.m_kept.append({q, id, expectRows});
        return true;
    }
    if (m_t.executeLater(q.sql, q.params, id, expectRows) != -1)
        return true;
    noteFailedStep(id);
    return false;
}

bool ShopUnit::insertLater(rt::RowWriter& row)
{
    m_shop.write(row);
    // Kept writes go first, or this row would overtake statements queued before it.
    if (!outermost().sendWrites())
        return false;
    const int id = step();
    row.setLater(id);
    if (row.insert() == 0)
        return true;
    noteFailedStep(id);
    return false;
}

// Unlike insertLater, this adds no RegID: on a chain's database the row must already be confined
// by the caller. A negative expectRows means no guard, so any number of rows passes.
bool ShopUnit::updateLater(rt::RowWriter& row, int expectRows, const QString& refusal)
{
    if (!outermost().sendWrites())
        return false;
    const int id = expectRows >= 0 ? step(true, refusal) : step();
    row.setLater(id, expectRows);
    if (row.update() >= 0)
        return true;
    noteFailedStep(id);
    return false;
}

void ShopUnit::noteFailedStep(int failedStep)
{
    // The first cause stands; errors that follow from it must not replace it.
    if (!m_refusal.isEmpty() || !m_failure.isEmpty())
        return;
    if (const LaterStep* s = steps().find(failedStep)) {
        m_stepFailed = true;
        m_failedStep = steps().nameOf(failedStep);
        m_failureNumber = s->number;
        if (const std::optional<QString> refused = steps().refusalOf(failedStep, m_t)) {
            m_refusal = *refused;
            m_refusalNow = s->refusalNow;
        } else {
            m_failure = m_failedStep;
            m_failureSays = s->failText;
        }
        return;
    }
    // No step has this id, so the name last given to failing() is the nearest known place.
    m_failure = m_failing;
    m_failureNumber = m_failingNumber;
}

} // namespace brix
