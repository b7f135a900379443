// The transaction's cursors: a query read row by row.

#include "runtime/sql/transaction_p.h"
#include "runtime/sql/long_reads.h"

namespace rt {

// ---------------------------------------------------------------- Cursor

Cursor::Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
// The old statement is released first, while m_sql, m_idle and m_generation still describe it;
// overwritten earlier, it would be filed under the wrong text.
Cursor& Cursor::operator=(Cursor&& other) noexcept
{
    if (this != &other) {
        release(true);
        m_transaction = other.m_transaction;
        m_statement = std::move(other.m_statement);
        m_rows = other.m_rows;
        m_columns = other.m_columns;
        m_sql = std::move(other.m_sql);
        m_idle = std::move(other.m_idle);
        m_generation = other.m_generation;
    }
    return *this;
}
Cursor::~Cursor() { release(true); }

void Cursor::release(bool reuse)
{
    if (!m_statement)
        return;
    // The link is weak, so a cursor may outlive the idle store; its statement is then just
    // dropped.
    std::shared_ptr<IdleStatements> idle = m_idle.lock();
    // clearStatements() raises the generation, so a statement prepared before a reconnect never
    // gets back into the store.
    if (reuse && idle && idle->generation == m_generation) {
        // One look-up of the text, which may be long: kept unless one is kept already.
        const auto [at, added] = idle->bySql.try_emplace(m_sql);
        if (added) {
            m_statement->reset();
            at->second = std::move(m_statement);
            // The new entry is already counted: at 65 with evicted going from 0 to 1, 1 % 65 picks
            // the second place. If that is the entry just added, its neighbour goes instead,
            // wrapping to the first.
            if (idle->bySql.size() > kIdleCursorStatements) {
                // Full: another one goes.
                auto out = std::next(idle->bySql.begin(), qsizetype(++idle->evicted % idle->bySql.size()));
                if (out == at)
                    out = std::next(out) == idle->bySql.end() ? idle->bySql.begin() : std::next(out);
                idle->bySql.erase(out);
            }
        }
    }
    // Does nothing after the move above; otherwise it drops a duplicate, stale or failed
    // statement.
    m_statement.reset();
}

int Cursor::columnCount() const { return m_statement ? m_statement->columnCount() : 0; }

QString Cursor::columnName(int column) const
{
    // Columns count from 1 here and from 0 in the statement.
    return m_statement && column >= 1 && column <= m_statement->columnCount() ? m_statement->columnName(column - 1)
                                                                              : QString();
}

QStringList Cursor::columnNames() const
{
    QStringList out;
    for (int i = 0; i < columnCount(); ++i)
        out << m_statement->columnName(i);
    return out;
}

QStringList Cursor::declaredTypes() const
{
    QStringList out;
    for (int i = 0; i < columnCount(); ++i)
        out << m_statement->declaredType(i);
    return out;
}

bool Cursor::next()
{
    // Both false results below release the statement, so calling again after the last row gives
    // -1, not 100, and fails a unit in progress.
    if (!m_statement) {
        if (m_transaction)
            m_transaction->d->fail({0, QStringLiteral("The cursor is not open")});
        return false;
    }
    Transaction::Private& t = *m_transaction->d;
    const Statement::Step s = m_statement->step();
    if (s == Statement::Step::Row) {
        if (m_rows == 0)
            m_columns = m_statement->columnCount();
        ++m_rows;
        t.ok(m_rows);
        return true;
    }
    if (s == Statement::Step::Error) {
        // The error is read before release() destroys the statement holding it.
        t.fail(m_statement->error());
        release(false);
    } else {
        t.notFound();
        // Set after notFound(), which zeroes it: five rows read end with code 100 and nRows 5.
        t.nRows = m_rows;
        // Copied before release() gives the statement away, because readerHeld() needs them later.
        m_longKey = m_statement->longReadKey();
        m_longValues = m_statement->longReadValues();
        release(true);
    }
    return false;
}

void Cursor::readerHeld(qint64 bytes)
{
    if (!m_longKey.isEmpty())
        LongReads::learnRowBytes(m_longKey, m_longValues, bytes);
}

Value Cursor::value(int column) const
{
    if (!m_statement || column < 1 || column > m_columns)
        return Value();
    return m_statement->value(column - 1);
}

RawItem Cursor::raw(int column) const
{
    if (!m_statement || column < 1 || column > m_columns) {
        RawItem r;
        r.kind = RawItem::Null;
        return r;
    }
    return m_statement->raw(column - 1);
}

void Cursor::close() { release(true); }

} // namespace rt
