// The runtime's transaction object: a connection's statements, its units
// of work and their commit, and the errors it tells in the user's words.
#include "runtime/sql/transaction_p.h"

namespace rt {

namespace sqlengine {
QString lostChangesText() { return QStringLiteral("与数据库服务器的连接已中断，尚未提交的修改没有保存"); }
} // namespace sqlengine

namespace txn {

const QString& notConnectedText()
{
    static const QString t = QStringLiteral("Not connected to a database");
    return t;
}

// A failure because another client held the lock says so, before the
// engine's own words.
sqlengine::ErrorInfo inOwnWords(sqlengine::ErrorInfo e)
{
    static const QString held = QStringLiteral("另一个客户端占用着数据库");
    if (isBusyCode(e.dbCode) && !e.text.startsWith(held))
        e.text = held + QStringLiteral("（%1）").arg(e.text);
    return e;
}

// The first word of a statement, after blanks, comments and "(": compare it
// with isWord.
QStringView leadingKeyword(const QString& sql)
{
    int i = 0;
    const int n = sql.size();
    for (;;) {
        while (i < n && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
            ++i;
        if (i + 1 < n && sql.at(i) == QLatin1Char('-') && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (i + 1 < n && sql.at(i) == QLatin1Char('/') && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    const int start = i;
    while (i < n && sql.at(i).isLetter())
        ++i;
    return QStringView(sql).mid(start, i - start);
}

// Whether a keyword is word (upper case, ASCII), without regard to case.
bool isWord(QStringView keyword, QLatin1String word)
{
    if (keyword.size() != word.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        const char16_t c = keyword[i].unicode();
        if ((c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c) != char16_t(uchar(word[i].toLatin1())))
            return false;
    }
    return true;
}

bool onlySeparators(const QString& tail)
{
    for (QChar c : tail) {
        if (!c.isSpace() && c != QLatin1Char(';'))
            return false;
    }
    return true;
}

// "COMMIT", "END", "ROLLBACK", optionally with TRANSACTION or WORK.
bool endsTransaction(const QString& sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    const QStringList words = s.simplified().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > 2)
        return false;
    if (words.size() == 2 && words.at(1) != QLatin1String("TRANSACTION") && words.at(1) != QLatin1String("WORK")
        && words.at(1) != QLatin1String("TRAN"))
        return false;
    return words.at(0) == QLatin1String("COMMIT") || words.at(0) == QLatin1String("END")
        || words.at(0) == QLatin1String("ROLLBACK");
}

} // namespace txn

// ---------------------------------------------------------------- RowSet

int RowSet::column(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

void RowSet::clear()
{
    m_names.clear();
    m_types.clear();
    m_values.clear();
    m_columns = 0;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction() : d(std::make_unique<Private>()) {}

Transaction::~Transaction()
{
    if (d->connected()) {
        if (d->engine->inTransaction())
            d->engine->rollback();
        d->clearCache();
        d->engine->close();
    }
}

QString Transaction::dbms() const { return d->dbms; }
void Transaction::setDbms(const QString& dbms) { d->dbms = dbms; }
QString Transaction::dbParm() const { return d->dbParm; }
void Transaction::setDbParm(const QString& dbParm) { d->dbParm = dbParm; }
bool Transaction::autoCommit() const { return d->autoCommit; }

void Transaction::setRequiredTables(const QStringList& tables) { d->requiredTables = tables; }

bool Transaction::hasAddedTable(const QString& table) const
{
    return d->connected() && d->addedTables.contains(table.toLower());
}

bool Transaction::tableExists(const QString& table) const
{
    if (!d->connected() || table.isEmpty())
        return false;
    const std::optional<QSet<QString>> names = sqlengine::tableNames(*d->engine, d->server);
    return names && names->contains(table.toLower());
}

bool Transaction::functionExists(const QString& name) const
{
    return d->connected() && sqlengine::functionExists(*d->engine, d->server, name);
}

bool Transaction::onServer() const { return d->connected() && d->server; }

void Transaction::setAutoCommit(bool on)
{
    // Switching it on settles nothing by itself; what is pending stays
    // pending until the next commit or rollback.
    d->autoCommit = on;
}

int Transaction::connect() { return connect(d->dbParm); }

int Transaction::connect(const QString& dbParm)
{
    d->dbParm = dbParm;
    if (d->connected() || d->wanted)
        disconnect();
    DataSource source;
    QString why;
    if (!resolveDataSource(dbParm, &source, &why))
        return d->fail({0, why});
    if (!d->engine || d->server != source.server) {
        d->engine = source.server ? sqlengine::createPostgresEngine() : sqlengine::createSqliteEngine();
        d->server = source.server;
    }
    d->target = source.server ? serverConnectionInfo(source) : source.path;
    if (!d->engine->open(d->target, false))
        return d->fail(d->engine->error());
    ++d->opens;
    d->addedTables.clear();
    // A server's set-up asked whether it is a chain's already.
    const std::optional<bool> chain = d->engine->chainDatabase();
    d->chain = chain ? *chain : sqlengine::isChainDatabase(*d->engine, source.server);
    sqlengine::ErrorInfo missing;
    sqlengine::applyAdditions(*d->engine, source.server, d->chain, d->addedTables, d->requiredTables, &missing);
    if (!missing.text.isEmpty()) {
        d->engine->close();
        return d->fail(missing);
    }
    d->path = source.server ? QString() : source.path;
    d->wanted = source.server;
    d->lostPending = false;
    return d->ok();
}

bool Transaction::applySchemaAdditions()
{
    if (!d->connected() || d->engine->inTransaction() || inUnitOfWork())
        return false;
    sqlengine::applyAdditions(*d->engine, d->server, d->chain, d->addedTables);
    return true;
}

int Transaction::disconnect()
{
    if (!d->connected()) {
        if (!d->wanted)
            return d->failNotConnected();
        // The connection broke: nothing is left to settle or close.
        d->wanted = false;
        d->lostPending = false;
        d->clearCache();
        return d->ok();
    }
    d->wanted = false;
    d->lostPending = false;
    bool committed = true;
    sqlengine::ErrorInfo err;
    if (d->engine->inTransaction()) {
        if (d->unitDepth > 0) {
            d->engine->rollback();
        } else if (!d->engine->commit()) {
            committed = false;
            err = d->engine->error();
            d->engine->rollback();
        }
    }
    if (d->unitDepth > 0) {
        d->unitFailed = true;
        d->unitFailure = QStringLiteral("Disconnected inside a unit of work");
    }
    d->clearCache();
    d->engine->close();
    d->path.clear();
    return committed ? d->ok() : d->fail(err);
}

bool Transaction::isConnected() const { return d->connected() || d->wanted; }
void* Transaction::nativeHandle() const { return d->connected() ? d->engine->nativeHandle() : nullptr; }
bool Transaction::answersWithin(int ms) { return d->connected() && d->engine->answersWithin(ms); }
QString Transaction::databasePath() const { return d->connected() ? d->path : QString(); }

int Transaction::sqlCode() const { return d->code; }
int Transaction::sqlDBCode() const { return d->dbCode; }
QString Transaction::sqlErrText() const { return d->errText; }
qint64 Transaction::sqlNRows() const { return d->nRows; }

int Transaction::execute(const QString& sql, const QList<Value>& params)
{
    // Settling goes through commit() and rollback() so that a unit of work
    // keeps its meaning when a script sends the words as text.
    const QStringView kw = leadingKeyword(sql);
    const bool commitWord = isWord(kw, QLatin1String("COMMIT")) || isWord(kw, QLatin1String("END"));
    if ((commitWord || isWord(kw, QLatin1String("ROLLBACK"))) && params.isEmpty() && endsTransaction(sql))
        return commitWord ? commit() : rollback();
    dropAnswersAhead();
    if (isWord(kw, QLatin1String("BEGIN")) && !d->autoCommit && isConnected())
        return d->fail({0, QStringLiteral("A transaction opens by itself with the first change")});
    const int status = d->again(sql, [&] { return d->executeOnce(sql, params, kw); });
    // Kept statements may no longer describe the tables.
    if (isWord(kw, QLatin1String("CREATE")) || isWord(kw, QLatin1String("ALTER")) || isWord(kw, QLatin1String("DROP")))
        d->clearStatements();
    return status;
}

int Transaction::executeOrQuery(const QString& sql, const QList<Value>& params, Cursor& rows)
{
    rows = Cursor();
    const QStringView kw = leadingKeyword(sql);
    // The words that settle or open a transaction have no rows and their
    // meaning in execute().
    for (const char* word : {"COMMIT", "END", "ROLLBACK", "BEGIN"})
        if (isWord(kw, QLatin1String(word)))
            return execute(sql, params);
    Cursor c = query(sql, params);
    if (!c.isValid())
        return d->code;
    if (c.columnCount() > 0) {
        rows = std::move(c);
        return d->code;
    }
    // No rows to read: a file runs it now, a server ran it as it opened it
    // (its columns come with its answer). Once either way.
    const int status = d->runToEnd(*c.m_statement, kw);
    c.release(false);
    if (isWord(kw, QLatin1String("CREATE")) || isWord(kw, QLatin1String("ALTER")) || isWord(kw, QLatin1String("DROP")))
        d->clearStatements();
    return status;
}

int Transaction::selectInto(const QString& sql, const QList<Value>& params, QList<Value>& row)
{
    if (const RowSet* ahead = answeredAhead(sql, params)) {
        if (ahead->rowCount() == 0)
            return d->notFound();
        if (ahead->rowCount() > 1)
            return d->fail({0, QStringLiteral("Select returned more than one row")});
        row = ahead->row(1);
        return d->ok(1);
    }
    return d->again(sql, [&] { return selectIntoOnce(sql, params, row); });
}

int Transaction::selectIntoAside(const QString& sql, const QList<Value>& params, QList<Value>& row)
{
    // A server refuses every later statement of a transaction in which one
    // failed, until it is rolled back: the savepoint takes that failure alone.
    const bool guarded = d->connected() && d->server && d->engine->inTransaction();
    const bool unitFailed = d->unitFailed;
    const QString unitFailure = d->unitFailure;
    const int unitFailureCode = d->unitFailureCode;
    const bool saved = guarded && d->engine->executeScript(QStringLiteral("SAVEPOINT rt_aside"));
    const int rc = guarded && !saved ? d->fail(d->engine->error()) : selectInto(sql, params, row);
    // The engine's own statements: the status stays the query's.
    if (saved && d->connected())
        d->engine->executeScript(rc == -1 ? QStringLiteral("ROLLBACK TO SAVEPOINT rt_aside; RELEASE SAVEPOINT rt_aside")
                                          : QStringLiteral("RELEASE SAVEPOINT rt_aside"));
    if (rc == -1 && !d->unitLost) {
        d->unitFailed = unitFailed;
        d->unitFailure = unitFailure;
        d->unitFailureCode = unitFailureCode;
    }
    return rc;
}

int Transaction::selectIntoOnce(const QString& sql, const QList<Value>& params, QList<Value>& row)
{
    std::shared_ptr<Statement> st = d->prepare(sql, params);
    if (!st)
        return d->code;
    if (!d->beforeWrite(*st)) {
        st->reset();
        return d->code;
    }
    Statement::Step s = st->step();
    if (s == Statement::Step::Error) {
        d->fail(st->error());
        return -1;
    }
    if (s == Statement::Step::Done) {
        st->reset();
        return d->notFound();
    }
    const int n = st->columnCount();
    row.resize(n);
    for (int i = 0; i < n; ++i)
        row[i] = st->value(i);
    s = st->step();
    st->reset();
    if (s == Statement::Step::Row)
        return d->fail({0, QStringLiteral("Select returned more than one row")});
    if (s == Statement::Step::Error) {
        d->fail(st->error());
        return -1;
    }
    return d->ok(1);
}

int Transaction::select(const QString& sql, const QList<Value>& params, RowSet& out)
{
    if (const RowSet* ahead = answeredAhead(sql, params)) {
        out = *ahead;
        return 0;
    }
    const int rc = d->again(sql, [&] { return selectOnce(sql, params, out); });
    if (rc == 0 && d->opening && d->unitDepth == 0 && d->opening->m_ahead->m_scope == d->scope())
        d->opening->keep(sql, params, out);
    return rc;
}

int Transaction::selectOnce(const QString& sql, const QList<Value>& params, RowSet& out)
{
    out.clear();
    // Read whole before it returns, so the statement is the kept one a
    // single-row select uses: on a server a select run again is neither
    // prepared nor deallocated again, each a round trip.
    std::shared_ptr<Statement> kept = d->prepare(sql, params);
    if (!kept)
        return d->code;
    if (!d->beforeWrite(*kept)) {
        kept->reset();
        return d->code;
    }
    return d->readRows(*kept, out);
}

Cursor Transaction::query(const QString& sql, const QList<Value>& params)
{
    Cursor c;
    d->again(sql, [&] {
        c = queryOnce(sql, params);
        return c.isValid() ? 0 : -1;
    });
    c.m_transaction = this;
    return c;
}

Cursor Transaction::queryLong(const QString& sql, const QList<Value>& params)
{
    Cursor c;
    d->again(sql, [&] {
        c = queryOnce(sql, params, true);
        return c.isValid() ? 0 : -1;
    });
    c.m_transaction = this;
    return c;
}

Cursor Transaction::queryOnce(const QString& sql, const QList<Value>& params, bool longRead)
{
    Cursor c;
    c.m_transaction = this;
    if (!d->ensureOpen())
        return c;
    // A cursor owns its statement: it may stay open while others run. On a
    // server a statement is prepared each time: the round trip finds a
    // broken connection while it can still be opened again and the query
    // repeated.
    std::unique_ptr<Statement> st;
    auto it = d->server ? d->idle->bySql.end() : d->idle->bySql.find(sql);
    if (it != d->idle->bySql.end()) {
        st = std::move(it->second);
        d->idle->bySql.erase(it);
    } else {
        QString tail;
        st = d->engine->prepare(sql, &tail);
        if (!st) {
            d->fail(d->engine->error());
            return c;
        }
        if (!onlySeparators(tail)) {
            d->fail({0, QStringLiteral("Only one statement can run at a time: \"%1\" follows it").arg(tail.trimmed())});
            return c;
        }
    }
    if (!st->bind(params)) {
        d->fail(st->error());
        return c;
    }
    if (!d->beforeWrite(*st))
        return c;
    // Run now on a server (its columns come with its first row), so that a
    // broken connection is found while the query may still run again; its
    // rows come as the cursor takes them.
    if (d->server) {
        st->streamRows();
        if (longRead)
            st->declareLong();
    }
    if (d->server && (st->columnCount(), st->failed())) {
        d->fail(st->error());
        return c;
    }
    c.m_statement = std::move(st);
    c.m_sql = sql;
    if (!d->server)
        c.m_idle = d->idle;
    c.m_generation = d->idle->generation;
    d->ok();
    return c;
}

namespace {

// A statement's answer, already run, read in place by a reader.
class StatementRows : public RowSource {
public:
    explicit StatementRows(Statement& st) : m_st(st) {}
    int columnCount() const override { return m_st.columnCount(); }
    QString columnName(int column) const override { return m_st.columnName(column - 1); }
    bool next() override
    {
        if (m_done)
            return false;
        const Statement::Step s = m_st.step();
        if (s == Statement::Step::Row) {
            ++m_rows;
            return true;
        }
        m_done = true;
        m_failed = s == Statement::Step::Error;
        return false;
    }
    Value value(int column) const override { return m_st.value(column - 1); }
    RawItem raw(int column) const override { return m_st.raw(column - 1); }
    // The rest of the answer, where the reader stopped early.
    void finish()
    {
        while (next()) {}
    }
    bool failed() const { return m_failed; }
    qint64 rows() const { return m_rows; }

private:
    Statement& m_st;
    qint64 m_rows = 0;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace

int Transaction::selectMany(const QList<Query>& queries, QList<RowSet>& out)
{
    out.clear();
    // An opening's learnt reads not sent yet go with all of these that may
    // be learnt, in one trip.
    if (OpeningReads* o = d->opening; o && o->m_pending && d->unitDepth == 0 && o->m_ahead->m_scope == d->scope())
        for (const Query& q : queries)
            if (OpeningReads::learnable(q.sql))
                o->m_ahead->add(q.sql, q.params);
    // Those answered ahead taken from there, the rest read together.
    QList<RowSet> rows(queries.size());
    QList<Query> rest;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < queries.size(); ++i) {
        if (const RowSet* ahead = answeredAhead(queries.at(i).sql, queries.at(i).params)) {
            rows[i] = *ahead;
        } else {
            rest << queries.at(i);
            at << i;
        }
    }
    if (!rest.isEmpty()) {
        QList<RowSet> read;
        if (selectManyOnce(rest, read) == -1) {
            if (d->failedQuery >= 0 && d->failedQuery < at.size())
                d->failedQuery = int(at.at(d->failedQuery));
            return -1;
        }
        const bool keep = d->opening && d->unitDepth == 0 && d->opening->m_ahead->m_scope == d->scope();
        for (qsizetype j = 0; j < at.size(); ++j) {
            if (keep)
                d->opening->keep(rest.at(j).sql, rest.at(j).params, read.at(j));
            rows[at.at(j)] = std::move(read[j]);
        }
    }
    d->failedQuery = -1;
    out = std::move(rows);
    return d->ok(0);
}

int Transaction::selectManyOnce(const QList<Query>& queries, QList<RowSet>& out)
{
    out.clear();
    QList<RowSet> rows;
    const int rc = selectEach(queries, [&](qsizetype i, const Query& q, Statement* st) {
        if (i == 0)
            rows.clear();
        RowSet one;
        if (st ? d->readRows(*st, one) == -1 : selectOnce(q.sql, q.params, one) == -1)
            return false;
        rows.append(std::move(one));
        return true;
    });
    if (rc == -1)
        return -1;
    out = std::move(rows);
    return rc;
}

int Transaction::selectMany(const QList<Query>& queries, const QList<RowsReader>& readers)
{
    // Read ahead whole (a sign-in's reads sent with others): no trip.
    QList<const RowSet*> held;
    for (const Query& q : queries)
        if (const RowSet* ahead = answeredAhead(q.sql, q.params))
            held << ahead;
    if (!queries.isEmpty() && held.size() == queries.size()) {
        for (qsizetype i = 0; i < queries.size(); ++i) {
            RowSetSource rows(*held.at(i));
            if (!readers.at(i)(rows)) {
                d->failedQuery = int(i);
                if (d->code != -1)
                    d->fail({0, QStringLiteral("The answer of \"%1\" was not taken").arg(queries.at(i).sql)});
                return -1;
            }
        }
        d->failedQuery = -1;
        return d->ok(0);
    }
    return selectEach(queries, [&](qsizetype i, const Query& q, Statement* st) {
        const RowsReader& read = readers.at(i);
        if (!st) {
            Cursor c = queryOnce(q.sql, q.params);
            if (!c.isValid())
                return false;
            const bool ok = read(c);
            if (!ok || d->code == -1) {
                if (d->code != -1)
                    d->fail({0, QStringLiteral("The answer of \"%1\" was not taken").arg(q.sql)});
                return false;
            }
            d->ok(c.m_rows);
            return true;
        }
        StatementRows answer(*st);
        const bool ok = read(answer);
        answer.finish();
        if (answer.failed()) {
            d->fail(st->error());
            return false;
        }
        st->reset();
        if (!ok) {
            d->fail({0, QStringLiteral("The answer of \"%1\" was not taken").arg(q.sql)});
            return false;
        }
        d->ok(answer.rows());
        return true;
    });
}

int Transaction::selectEach(const QList<Query>& queries,
                            const std::function<bool(qsizetype, const Query&, sqlengine::Statement*)>& take)
{
    d->failedQuery = -1;
    if (queries.isEmpty())
        return d->ok(0);
    const int rc = d->again(queries.first().sql, [&] {
        if (!d->server) {
            for (qsizetype i = 0; i < queries.size(); ++i)
                if (!take(i, queries.at(i), nullptr)) {
                    d->failedQuery = int(i);
                    return -1;
                }
            return d->ok(0);
        }
        // Each prepared and bound, then all sent in one round trip. A text
        // asked twice runs the second time in a statement of its own.
        std::vector<std::shared_ptr<Statement>> statements;
        std::vector<Statement*> together;
        QSet<QString> seen;
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const Query& q = queries.at(i);
            std::shared_ptr<Statement> st;
            if (seen.contains(q.sql)) {
                st = d->engine->prepare(q.sql, nullptr);
                if (!st)
                    d->fail(d->engine->error());
                else if (!st->bind(q.params))
                    d->fail(st->error()), st.reset();
            } else {
                seen.insert(q.sql);
                st = d->prepare(q.sql, q.params);
            }
            if (!st || !d->beforeWrite(*st)) {
                d->failedQuery = int(i);
                return -1;
            }
            together.push_back(st.get());
            statements.push_back(std::move(st));
        }
        d->engine->runTogether(together);
        for (size_t i = 0; i < statements.size(); ++i)
            if (!take(qsizetype(i), queries.at(qsizetype(i)), statements[i].get())) {
                d->failedQuery = int(i);
                // The others' answers are let go too.
                for (size_t j = i + 1; j < statements.size(); ++j)
                    statements[j]->reset();
                return -1;
            }
        return d->ok(0);
    });
    return rc;
}

int Transaction::failedQuery() const { return d->failedQuery; }

namespace {

// A write that must change exactly rows rows, refused on the server before
// the commit: a division by zero where it changed other than those.
QString rowsChecked(QString sql, int rows)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    // count(*) is the statement's own: the planner cannot fold it.
    return QStringLiteral("WITH rt_changed AS (%1 RETURNING 1) "
                          "SELECT 1 / (CASE WHEN count(*) = %2 THEN 1 ELSE 0 END) FROM rt_changed")
        .arg(sql)
        .arg(rows);
}

} // namespace

QString Transaction::rowsRefusedText() { return QStringLiteral("数据已被其他用户修改，没有保存，请重试！"); }

int Transaction::executeLater(const QString& sql, const QList<Value>& params, int step, int expectRows)
{
    dropAnswersAhead();
    const bool inUnit = d->unitDepth > 0;
    if (inUnit && d->server && d->connected()) {
        const QString text = expectRows >= 0 ? rowsChecked(sql, expectRows) : sql;
        return d->again(text, [&] {
            std::shared_ptr<Statement> st = d->prepare(text, params);
            if (!st)
                return d->code;
            if (!d->beforeWrite(*st)) {
                st->reset();
                return d->code;
            }
            const bool queued = d->engine->queueWrite(*st, step, expectRows >= 0 ? rowsRefusedText() : QString());
            st->reset();
            if (!queued) {
                d->laterStep = step;
                d->fail(d->engine->error());
                d->laterStep = 0;
                return -1;
            }
            return d->ok();
        });
    }
    // Run now: a file, or outside a unit of work.
    d->laterStep = inUnit ? step : 0;
    const auto later = qScopeGuard([&] { d->laterStep = 0; });
    const int rc = execute(sql, params);
    if (rc == -1)
        return -1;
    if (expectRows >= 0 && d->nRows != expectRows)
        return d->fail({sqlengine::kCodeRefused, rowsRefusedText()});
    return rc;
}

int Transaction::failedStep() const { return d->failedStep; }

qint64 Transaction::roundTrips() const { return d->engine ? d->engine->roundTrips() : 0; }
qint64 Transaction::setUpRoundTrips() const { return d->engine ? d->engine->setUpRoundTrips() : 0; }

int Transaction::selectBlob(const QString& sql, const QList<Value>& params, QByteArray& out)
{
    if (const RowSet* ahead = answeredAhead(sql, params)) {
        if (ahead->rowCount() == 0)
            return d->notFound();
        if (ahead->rowCount() > 1)
            return d->fail({0, QStringLiteral("Select returned more than one row")});
        const Value v = ahead->row(1).value(0);
        out = v.isNull() ? QByteArray() : v.toBlob();
        return d->ok(1);
    }
    const int rc = d->again(sql, [&] { return selectBlobOnce(sql, params, out); });
    // Kept as a select's answer is: the same template read again in the
    // opening takes it.
    if (rc == 0 && d->opening && d->unitDepth == 0 && d->opening->m_ahead->m_scope == d->scope()) {
        RowSet kept;
        kept.m_columns = 1;
        kept.m_names << QStringLiteral("blob");
        kept.m_types << QString();
        kept.m_values << Value::blob(out);
        d->opening->keep(sql, params, kept);
    }
    return rc;
}

int Transaction::selectBlobOnce(const QString& sql, const QList<Value>& params, QByteArray& out)
{
    std::shared_ptr<Statement> st = d->prepare(sql, params);
    if (!st)
        return d->code;
    if (st->columnCount() < 1) {
        st->reset();
        return d->fail({0, QStringLiteral("A blob select must read one column")});
    }
    Statement::Step s = st->step();
    if (s == Statement::Step::Error) {
        d->fail(st->error());
        return -1;
    }
    if (s == Statement::Step::Done) {
        st->reset();
        return d->notFound();
    }
    const QByteArray bytes = st->isNull(0) ? QByteArray() : st->bytes(0);
    s = st->step();
    st->reset();
    if (s == Statement::Step::Row)
        return d->fail({0, QStringLiteral("Select returned more than one row")});
    out = bytes;
    return d->ok(1);
}

int Transaction::updateBlob(const QString& sql, const QByteArray& data, const QList<Value>& params)
{
    dropAnswersAhead();
    return d->again(sql, [&] { return updateBlobOnce(sql, data, params); });
}

int Transaction::updateBlobOnce(const QString& sql, const QByteArray& data, const QList<Value>& params)
{
    QList<Value> all;
    all.reserve(params.size() + 1);
    all.append(Value());
    all.append(params);
    std::shared_ptr<Statement> st = d->prepare(sql, all);
    if (!st)
        return d->code;
    if (!st->bindTextBytes(0, data)) {
        d->fail(st->error());
        st->reset();
        return -1;
    }
    if (!d->beforeWrite(*st)) {
        st->reset();
        return d->code;
    }
    Statement::Step s;
    while ((s = st->step()) == Statement::Step::Row) {}
    if (s == Statement::Step::Error) {
        d->fail(st->error());
        return -1;
    }
    st->reset();
    const qint64 changed = d->engine->changes();
    return changed == 0 ? d->notFound() : d->ok(changed);
}

int Transaction::refuseStatement(const QString& text, int dbCode) { return d->fail({dbCode, text}); }

const TableColumn* TableColumns::find(const QString& name) const
{
    // Mostly spelt as declared: found without a copy in small letters.
    auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &columns.at(*it);
}

namespace {

TableColumn::Kind kindOf(const QString& type)
{
    using K = TableColumn::Kind;
    switch (sqlengine::columnKind(type)) {
    case sqlengine::ColumnKind::Long: return K::Integer;
    case sqlengine::ColumnKind::Decimal: return K::Decimal;
    case sqlengine::ColumnKind::Double: return K::Real;
    case sqlengine::ColumnKind::String: return K::Text;
    case sqlengine::ColumnKind::Date: return K::Date;
    case sqlengine::ColumnKind::DateTime: return K::DateTime;
    case sqlengine::ColumnKind::Time: return K::Time;
    case sqlengine::ColumnKind::Boolean: return K::Boolean;
    case sqlengine::ColumnKind::Blob: return K::Blob;
    case sqlengine::ColumnKind::Any: break;
    }
    return K::Other;
}

// "VARCHAR(50)" -> 50; -1 without a length.
int lengthOf(const QString& type)
{
    const qsizetype open = type.indexOf(u'(');
    const qsizetype close = type.indexOf(u')', open);
    if (open < 0 || close < 0 || type.indexOf(u',') >= 0)
        return -1;
    bool ok = false;
    const int n = type.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok ? n : -1;
}

// "DECIMAL(18,2)" -> 2; -1 without a scale.
int scaleOf(const QString& type)
{
    const qsizetype comma = type.indexOf(u',');
    const qsizetype close = type.indexOf(u')', comma);
    if (comma < 0 || close < 0)
        return -1;
    bool ok = false;
    const int n = type.mid(comma + 1, close - comma - 1).trimmed().toInt(&ok);
    return ok ? n : -1;
}

} // namespace

namespace {
// The column of a server's read of a table's columns that names those that
// take a default.
constexpr char kDefaultedColumn[] = "rt_defaulted";

// A table's columns, read without a row; a server names after them those
// that a row left without them fills itself (a default, an identity, a
// generated value), in the same statement. table: a plain identifier.
QString columnsSql(const QString& table, bool server)
{
    if (!server)
        return QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table);
    return QStringLiteral("SELECT t.*, (SELECT string_agg(a.attname, ',') FROM pg_catalog.pg_attribute a "
                          "WHERE a.attrelid = CAST('%1' AS regclass) AND a.attnum > 0 AND NOT a.attisdropped "
                          "AND (a.atthasdef OR a.attidentity <> '' OR a.attgenerated <> '')) AS %2 "
                          "FROM (SELECT 1) AS rt_one LEFT JOIN %1 AS t ON 1 = 0")
        .arg(table, QLatin1String(kDefaultedColumn));
}
} // namespace

const TableColumns* Transaction::tableColumns(const QString& table)
{
    // A writer asks for its table with every row, spelt as before: that
    // spelling is a key as well as the small letters.
    if (const auto it = d->tables.constFind(table); it != d->tables.constEnd() && d->connected()) {
        d->ok();
        return it->get();
    }
    const QString key = table.toLower();
    if (const auto it = d->tables.constFind(key); it != d->tables.constEnd() && d->connected()) {
        d->tables.insert(table, *it);
        d->ok();
        return it->get();
    }
    // The name goes into the text: only a plain identifier is sent.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch()) {
        d->fail({0, QStringLiteral("\"%1\" is no table name").arg(table)});
        return nullptr;
    }
    if (d->server) {
        // The connection's set-up read them.
        if (QStringList names, types, defaulted; d->engine->knownColumns(table, &names, &types, &defaulted)) {
            keptColumns(table, names, types, &defaulted);
            d->ok();
            return d->tables.value(key).get();
        }
        // Read ahead with an opening's other reads (columnReads).
        if (const RowSet* ahead = answeredAhead(columnsSql(table, true), {})) {
            keepColumns(table, *ahead);
            d->ok();
            return d->tables.value(key).get();
        }
        std::shared_ptr<Statement> st = d->prepare(columnsSql(table, true), {});
        RowSet rows;
        if (!st || d->readRows(*st, rows) == -1)
            return nullptr;
        keepColumns(table, rows);
        d->ok();
        return d->tables.value(key).get();
    }
    std::shared_ptr<Statement> st = d->prepare(columnsSql(table, false), {});
    if (!st)
        return nullptr;
    QStringList names, types;
    const int columns = st->columnCount();
    // Asking a server for them runs the statement: one that failed there
    // (the connection gone with a time-out) reads no columns.
    if (st->failed()) {
        d->fail(st->error());
        st->reset();
        return nullptr;
    }
    for (int i = 0; i < columns; ++i) {
        names << st->columnName(i);
        types << st->declaredType(i);
    }
    st->reset();
    // Those that take a default, as a server names them: a file's row
    // writer then leaves out the others where a statement's rows have none.
    QStringList defaulted;
    std::shared_ptr<Statement> dflt = d->prepare(
        QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE dflt_value IS NOT NULL"), {Value(table)});
    RowSet given;
    if (!dflt || d->readRows(*dflt, given) == -1)
        return nullptr;
    for (int r = 1; r <= given.rowCount(); ++r)
        defaulted << given.value(r, 1).toString();
    const TableColumns* c = keptColumns(table, names, types, &defaulted);
    d->ok();
    return c;
}

const TableColumns* Transaction::keptColumns(const QString& table, const QStringList& names, const QStringList& types,
                                             const QStringList* defaulted)
{
    static std::atomic<quint64> reads{0};
    auto c = std::make_shared<TableColumns>();
    c->table = table;
    c->serial = ++reads;
    for (int i = 0; i < names.size(); ++i) {
        TableColumn col;
        col.name = names.at(i);
        col.type = types.value(i);
        col.kind = kindOf(col.type);
        if (col.kind == TableColumn::Kind::Decimal)
            col.scale = scaleOf(col.type);
        else if (col.kind == TableColumn::Kind::Text && d->engine->enforcesLengths())
            col.length = lengthOf(col.type);
        if (defaulted)
            col.defaulted = defaulted->contains(col.name, Qt::CaseInsensitive);
        c->m_index.insert(col.name.toLower(), int(c->columns.size()));
        c->m_index.insert(col.name, int(c->columns.size()));
        c->columns << col;
    }
    d->tables.insert(table.toLower(), c);
    d->tables.insert(table, c);
    return c.get();
}

QList<std::pair<QString, Transaction::Query>> Transaction::columnReads(const QStringList& tables) const
{
    QList<std::pair<QString, Query>> reads;
    // A file's read costs no trip, and its columns read with others could
    // not say which fill themselves: tableColumns reads them there, with
    // those, the first time a writer asks (kept without them, a document's
    // save wrote every line column it had no value for).
    if (!d->server)
        return reads;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList names, types, defaulted;
    for (const QString& table : tables)
        if (d->connected() && !d->tables.contains(table.toLower()) && plain.match(table).hasMatch()
            && !d->engine->knownColumns(table, &names, &types, &defaulted)
            && std::none_of(reads.cbegin(), reads.cend(), [&](const auto& r) { return r.first == table; }))
            reads.append({table, {columnsSql(table, true), {}}});
    return reads;
}

void Transaction::keepColumns(const QString& table, const RowSet& answer)
{
    if (!d->connected() || answer.columnCount() == 0)
        return;
    // A server's read names the columns that take a default after the table's.
    const int last = answer.columnCount();
    if (answer.columnNames().last().compare(QLatin1String(kDefaultedColumn), Qt::CaseInsensitive) != 0
        || answer.rowCount() != 1) {
        keptColumns(table, answer.columnNames(), answer.declaredTypes());
        return;
    }
    const QStringList defaulted = answer.value(1, last).toString().split(u',', Qt::SkipEmptyParts);
    keptColumns(table, answer.columnNames().mid(0, last - 1), answer.declaredTypes().mid(0, last - 1), &defaulted);
}

int Transaction::executeScript(const QString& script)
{
    dropAnswersAhead();
    if (!d->ensureOpen())
        return d->code;
    // Schema changes make kept statements stale.
    d->clearCache();
    int line = 0;
    if (!d->engine->executeScript(script, &line)) {
        sqlengine::ErrorInfo e = d->engine->error();
        e.text = QStringLiteral("line %1: %2").arg(line).arg(e.text);
        d->fail(e);
        return -1;
    }
    if (d->unitDepth > 0)
        d->unitWrote = true;
    return d->ok();
}

int Transaction::commit()
{
    if (d->lostPending) {
        d->lostPending = false;
        if (d->connected() && d->engine->inTransaction())
            d->engine->rollback();
        return d->fail({sqlengine::kCodeLost, sqlengine::lostChangesText()});
    }
    if (!d->connected())
        return d->wanted ? d->ok() : d->failNotConnected();
    if (d->unitDepth > 0)
        return d->ok();
    if (d->engine->inTransaction() && !engineCommit())
        return d->fail(d->engine->error());
    return d->ok();
}

int Transaction::rollback()
{
    d->lostPending = false;
    if (!d->connected())
        return d->wanted ? d->ok() : d->failNotConnected();
    if (d->unitDepth > 0 && !d->unitFailed) {
        d->unitFailed = true;
        d->unitFailure = QStringLiteral("The unit of work was rolled back");
    }
    if (d->engine->inTransaction() && !d->engine->rollback())
        return d->fail(d->engine->error());
    return d->ok();
}

bool Transaction::inUnitOfWork() const { return d->unitDepth > 0; }

bool Transaction::unitLostConnection() const { return d->unitDepth > 0 && d->unitLost; }
bool Transaction::transactionOpen() const { return d->connected() && d->engine->inTransaction(); }

bool Transaction::isChainDatabase() const { return d->connected() && d->chain; }

std::optional<QString> Transaction::loginShop() const { return d->connected() ? d->engine->loginShop() : std::nullopt; }

namespace {

// A plain table name: a letter or underscore, then letters, digits and
// underscores.
bool plainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && (i == 0 || c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

} // namespace

qint64 Transaction::nextKey(const QString& table, int count)
{
    if (!plainName(table) || count < 1)
        return refuseStatement(QStringLiteral("No keys of \"%1\" (%2)").arg(table).arg(count)), 0;
    if (!d->ensureOpen())
        return 0;
    QList<Value> row;
    // A save takes keys of a few tables, again and again.
    thread_local QHash<QString, QString> largest;
    auto text = largest.constFind(table);
    if (text == largest.cend()) {
        if (largest.size() >= 256)
            largest.clear();
        text = largest.insert(table, QStringLiteral("SELECT coalesce(max(IID), 0) + 1 FROM %1").arg(table));
    }
    if (!d->engine->keysFromSequences()) {
        const int rc = selectInto(*text, {}, row);
        if (rc != 0 || row.isEmpty() || row.first().isNull())
            return rc == 0 ? (d->fail({0, QStringLiteral("No key for %1").arg(table)}), 0) : 0;
        return row.first().toLong();
    }
    // The server gives kChainKeysPerCall keys a call at most. Inside a unit
    // the counter's row stays locked from the first call, so the next ones
    // continue it; outside one another session may come between.
    qint64 first = 0;
    for (int taken = 0; taken < count;) {
        const int n = std::min(count - taken, kChainKeysPerCall);
        const int rc = selectInto(QStringLiteral("SELECT rt_next_key(?, ?)"), {Value(table), Value(qint32(n))}, row);
        if (rc != 0 || row.isEmpty() || row.first().isNull())
            return rc == 0 ? (d->fail({0, QStringLiteral("No key for %1").arg(table)}), 0) : 0;
        const qint64 k = row.first().toLong();
        if (taken == 0)
            first = k;
        else if (k != first + taken)
            return d->fail({0, QStringLiteral("No %1 consecutive keys of %2").arg(count).arg(table)}), 0;
        taken += n;
    }
    return first;
}

bool Transaction::nextKeysQuery(const QList<std::pair<QString, int>>& wants, Query& out) const
{
    bool together = d->connected() && d->engine->keysFromSequences() && !wants.isEmpty();
    for (const auto& [table, count] : wants)
        together = together && plainName(table) && count >= 1 && count <= kChainKeysPerCall;
    if (!together)
        return false;
    QStringList calls;
    out.params.clear();
    for (const auto& [table, count] : wants) {
        calls << QStringLiteral("rt_next_key(?, ?)");
        out.params << Value(table) << Value(qint32(count));
    }
    out.sql = QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
    return true;
}

QList<qint64> Transaction::nextKeys(const QList<std::pair<QString, int>>& wants)
{
    QList<qint64> keys;
    if (!d->ensureOpen())
        return keys;
    Query together;
    if (!nextKeysQuery(wants, together)) {
        for (const auto& [table, count] : wants) {
            const qint64 k = nextKey(table, count);
            if (k <= 0)
                return {};
            keys << k;
        }
        return keys;
    }
    // A save's head, lines and payment keys: one round trip, not one each.
    QList<Value> row;
    const int rc = selectInto(together.sql, together.params, row);
    if (rc != 0 || row.size() != wants.size())
        return rc == 0 ? (d->fail({0, QStringLiteral("No keys for %1").arg(wants.first().first)}), QList<qint64>())
                       : QList<qint64>();
    for (const Value& v : row) {
        if (v.isNull() || v.toLong() <= 0)
            return d->fail({0, QStringLiteral("No keys for %1").arg(wants.first().first)}), QList<qint64>();
        keys << v.toLong();
    }
    return keys;
}

bool Transaction::enterScope(const Query& set, std::function<void(const QList<QByteArray>* row)> answer)
{
    if (!d->server || !d->connected() || !d->scopes.isEmpty() || d->engine->inTransaction())
        return false;
    QList<QByteArray> values;
    for (const Value& v : set.params)
        values << v.toString().toUtf8();
    if (!d->engine->queueSession(set.sql.toUtf8(), values, std::move(answer)))
        return false;
    d->scopes.append({++d->lastScope, d->opens});
    return true;
}

void Transaction::leaveScope(const Query& reset)
{
    if (d->scopes.isEmpty())
        return;
    const Private::Scope left = d->scopes.takeLast();
    // A connection opened since has none of it.
    if (left.opens != d->opens || !d->connected())
        return;
    QList<QByteArray> values;
    for (const Value& v : reset.params)
        values << v.toString().toUtf8();
    d->engine->queueSession(reset.sql.toUtf8(), values, {});
}

bool Transaction::scopeIntact() const
{
    return !d->scopes.isEmpty() && d->scopes.last().opens == d->opens && d->connected();
}

} // namespace rt
