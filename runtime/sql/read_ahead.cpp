// Reads of an opening sent together ahead of the code that makes them.

#include "runtime/sql/transaction_p.h"

#include <QSet>

namespace rt {

ReadAhead::ReadAhead(Transaction& t) : m_t(t), m_outer(t.d->ahead) { t.d->ahead = this; }

ReadAhead::~ReadAhead()
{
    // Objects end in reverse order of their making; any other order leaves
    // the outer ones answering.
    if (m_t.d->ahead != this)
        return;
    m_t.d->ahead = m_outer;
    // Within an outer one the answers serve as long as it lives; one that
    // waits for a commit keeps only its own.
    if (m_outer && !m_outer->m_afterCommit)
        for (Answer& a : m_answers)
            if (a.read)
                m_outer->m_answers.append(std::move(a));
}

void ReadAhead::add(const QString& sql, const QList<Value>& params)
{
    // Once each, and not again what an outer one holds.
    if (find(sql, params))
        return;
    for (const Answer& a : std::as_const(m_answers))
        if (a.query.sql == sql && a.query.params == params)
            return;
    m_answers.append({{sql, params}, RowSet(), false});
}

bool ReadAhead::send()
{
    QList<Transaction::Query> queries;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < m_answers.size(); ++i)
        if (!m_answers.at(i).read) {
            queries << m_answers.at(i).query;
            at << i;
        }
    if (queries.isEmpty())
        return true;
    const int code = m_t.d->code;
    const int dbCode = m_t.d->dbCode;
    const QString text = m_t.d->errText;
    QList<RowSet> rows;
    if (m_t.selectMany(queries, rows) == -1) {
        // A read of the opening then fails by itself, with its own text.
        m_t.d->code = code;
        m_t.d->dbCode = dbCode;
        m_t.d->errText = text;
        for (qsizetype i = at.size() - 1; i >= 0; --i)
            m_answers.removeAt(at.at(i));
        return false;
    }
    for (qsizetype i = 0; i < at.size(); ++i) {
        Answer& a = m_answers[at.at(i)];
        a.rows = std::move(rows[i]);
        a.read = true;
    }
    return true;
}

void ReadAhead::sendWithCommit()
{
    if (m_t.d->unitDepth == 0) {
        send();
        return;
    }
    for (Answer& a : m_answers)
        if (!a.read)
            a.withCommit = true;
}

void ReadAhead::sendWithNextCommit()
{
    m_afterCommit = true;
    for (Answer& a : m_answers)
        if (!a.read)
            a.withCommit = true;
}

bool Transaction::engineCommit()
{
    struct Riding {
        ReadAhead* ahead;
        qsizetype at;
        std::shared_ptr<Statement> statement;
    };
    std::vector<Riding> riding;
    for (ReadAhead* r = d->ahead; r; r = r->m_outer)
        for (qsizetype i = 0; i < r->m_answers.size(); ++i)
            if (const ReadAhead::Answer& a = r->m_answers.at(i); !a.read && (a.withCommit || r->m_afterCommit))
                riding.push_back({r, i, nullptr});
    if (riding.empty())
        return d->engine->commit();
    // The reads are none of the unit's: one that fails fails no unit.
    const bool failed = d->unitFailed;
    const QString failure = d->unitFailure;
    const int failureCode = d->unitFailureCode, step = d->failedStep;
    const auto theUnits = qScopeGuard([&] {
        d->unitFailed = failed;
        d->unitFailure = failure;
        d->unitFailureCode = failureCode;
        d->failedStep = step;
    });
    // A read that cannot be prepared goes to the server by itself later.
    // A text asked twice (an option by another key) reads the second time in
    // a statement of its own: the kept one holds one binding.
    std::vector<Statement*> reads;
    QSet<QString> seen;
    for (Riding& r : riding) {
        const Transaction::Query& q = r.ahead->m_answers.at(r.at).query;
        if (seen.contains(q.sql)) {
            r.statement = d->engine->prepare(q.sql, nullptr);
            if (r.statement && !r.statement->bind(q.params))
                r.statement.reset();
        } else {
            seen.insert(q.sql);
            r.statement = d->prepare(q.sql, q.params);
        }
        if (r.statement)
            reads.push_back(r.statement.get());
    }
    const bool committed = d->engine->commitThenRead(reads);
    for (Riding& r : riding) {
        ReadAhead::Answer& a = r.ahead->m_answers[r.at];
        a.withCommit = false;
        if (!r.statement)
            continue;
        if (committed && d->readRows(*r.statement, a.rows) != -1)
            a.read = true;
        else
            r.statement->reset();
    }
    // Those not answered are let go, last first so that places hold.
    for (auto it = riding.rbegin(); it != riding.rend(); ++it)
        if (!it->ahead->m_answers.at(it->at).read)
            it->ahead->m_answers.removeAt(it->at);
    return committed;
}

const RowSet* ReadAhead::find(const QString& sql, const QList<Value>& params) const
{
    for (const ReadAhead* r = this; r; r = r->m_outer)
        for (const Answer& a : r->m_answers)
            if (a.read && a.query.sql == sql && a.query.params == params)
                return &a.rows;
    return nullptr;
}

const RowSet* Transaction::answeredAhead(const QString& sql, const QList<Value>& params)
{
    if (!d->ahead)
        return nullptr;
    const RowSet* rows = d->ahead->find(sql, params);
    if (rows)
        d->ok(rows->rowCount());
    return rows;
}

void Transaction::dropAnswersAhead()
{
    // Those waiting for the commit are read after what the unit writes.
    for (ReadAhead* r = d->ahead; r; r = r->m_outer)
        r->m_answers.removeIf([r](const ReadAhead::Answer& a) { return a.read || !(a.withCommit || r->m_afterCommit); });
}

} // namespace rt
