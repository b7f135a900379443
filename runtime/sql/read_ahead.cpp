// Reads of an opening sent together ahead of the code that makes them.

#include "runtime/sql/transaction_p.h"

namespace rt {

ReadAhead::ReadAhead(Transaction& t) : m_t(t), m_outer(t.d->ahead) { t.d->ahead = this; }

ReadAhead::~ReadAhead()
{
    // Objects end in reverse order of their making; any other order leaves
    // the outer ones answering.
    if (m_t.d->ahead != this)
        return;
    m_t.d->ahead = m_outer;
    // Within an outer one the answers serve as long as it lives.
    if (m_outer)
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
    for (ReadAhead* r = d->ahead; r; r = r->m_outer)
        r->m_answers.clear();
}

} // namespace rt
