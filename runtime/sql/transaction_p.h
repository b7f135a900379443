#pragma once

// The transaction's state, shared by its sections' files.

#include "runtime/sql/transaction.h"

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/database_check.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/schema_additions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace rt {

using sqlengine::Statement;

// Cursors' statements kept prepared once their cursor is done, one per text:
// a window refreshed again runs the same SELECT without preparing it anew.
// A reconnect or a schema change makes them stale (a new generation).
struct IdleStatements {
    quint64 generation = 0;
    quint64 evicted = 0; // full: one goes, a different place each time (as the statement cache)
    std::unordered_map<QString, std::unique_ptr<Statement>> bySql;
};

namespace txn {

constexpr int kCachedStatements = 256;
constexpr int kIdleCursorStatements = 64;

const QString& notConnectedText();
// A failure because another client held the lock says so, before the
// engine's own words.
sqlengine::ErrorInfo inOwnWords(sqlengine::ErrorInfo e);
// The first word of a statement, after blanks, comments and "(": compare it
// with isWord.
QStringView leadingKeyword(const QString& sql);
// Whether a keyword is word (upper case, ASCII), without regard to case.
bool isWord(QStringView keyword, QLatin1String word);
bool onlySeparators(const QString& tail);
// "COMMIT", "END", "ROLLBACK", optionally with TRANSACTION or WORK.
bool endsTransaction(const QString& sql);

} // namespace txn

using namespace txn;

struct Transaction::Private {
    ReadAhead* ahead = nullptr; // the innermost live one
    OpeningReads* opening = nullptr; // the innermost live one
    QString dbms = QStringLiteral("ODBC");
    QString dbParm;
    bool autoCommit = false;
    std::unique_ptr<sqlengine::Engine> engine;
    bool server = false; // engine is the database server's
    QString path;
    // A server connection is kept up from connect() to disconnect(): what
    // the engine opened, to open it again when the connection broke.
    QString target;
    bool wanted = false;
    // Work pending outside a unit of work went with a broken connection:
    // the next commit must not report it saved.
    bool lostPending = false;
    QStringList requiredTables;
    QSet<QString> addedTables; // schema additions present, in small letters
    bool chain = false;

    int code = 0;
    int dbCode = 0;
    QString errText;
    qint64 nRows = 0;

    QHash<QString, std::shared_ptr<Statement>> cache;
    quint64 evicted = 0; // turns the place evicted, so that no kept statement goes every time
    std::shared_ptr<IdleStatements> idle = std::make_shared<IdleStatements>();
    QHash<QString, std::shared_ptr<TableColumns>> tables; // by table name in small letters, and as asked for

    int unitDepth = 0;
    RepeatUnitsForTests* repeating = nullptr; // the innermost live one
    // The scopes in force (enterScope), innermost last: each its own number
    // and the connection it was entered on (opens at the time).
    struct Scope {
        int id = 0;
        quint64 opens = 0;
    };
    QList<Scope> scopes;
    int lastScope = 0;
    quint64 opens = 0; // connections opened, a reopen too
    int scope() const { return scopes.isEmpty() ? 0 : scopes.last().id; }
    int failedQuery = -1;
    int failedStep = 0;
    int laterStep = 0; // the step of the queued write that runs at once (a file)
    bool unitFailed = false;
    QString unitFailure;
    int unitFailureCode = 0;
    // The unit's connection broke after it began: what the unit read went
    // with it, so nothing more of the unit runs, on a new connection least
    // of all (its statements there would go on in a transaction of their
    // own, on what the lost one read). Its error is every later statement's.
    bool unitLost = false;
    sqlengine::ErrorInfo unitLostError;
    // The unit's BEGIN is queued or sent: a connection gone since (a
    // time-out drops it too) is never opened again inside the unit, which
    // would read there outside its transaction and lock.
    bool unitBegun = false;
    // A statement that changes data ran in the unit (one that failed did
    // nothing: the server keeps nothing of a transaction it lost).
    bool unitWrote = false;
    bool writing = false; // the statement of the call is one that changes data

    // One wait for other sessions' locks that every statement of a user
    // action shares (LockBudget), and the wait the engine was last given.
    int budgetDepth = 0;
    QDeadlineTimer budget;
    int lockWait = sqlengine::kLockWaitMs;

    bool connected() const { return engine && engine->isOpen(); }

    // The engine waits for a lock no longer than what is left of the
    // budget. It is told again only once the budget ran down by a fifth of
    // a second more (force: at once), so that a quick action costs no
    // round trip to the server.
    void spendBudget(bool force = false)
    {
        if (budgetDepth == 0 || !connected())
            return;
        const int left = int(std::clamp<qint64>(budget.remainingTime(), 1, sqlengine::kLockWaitMs));
        if (!force && left > lockWait - 200)
            return;
        engine->setLockWait(left);
        lockWait = left;
    }

    int ok(qint64 rows = 0)
    {
        code = 0;
        dbCode = 0;
        errText.clear();
        nRows = rows;
        return 0;
    }

    int notFound()
    {
        code = 100;
        dbCode = 0;
        errText.clear();
        nRows = 0;
        return 100;
    }

    int fail(sqlengine::ErrorInfo e)
    {
        e = inOwnWords(e);
        code = -1;
        dbCode = e.dbCode;
        errText = e.text;
        nRows = 0;
        // A failed statement fails the unit it belongs to: the unit must
        // not commit the statements around it.
        if (unitDepth > 0 && !unitFailed) {
            unitFailed = true;
            unitFailure = e.text;
            unitFailureCode = e.dbCode;
            const int queued = connected() ? engine->failedStep() : 0;
            failedStep = queued > 0 ? queued : laterStep;
        }
        if (unitDepth > 0 && e.dbCode == sqlengine::kCodeLost && !unitLost) {
            unitLost = true;
            unitLostError = e;
        }
        return -1;
    }

    int failNotConnected() { return fail({0, notConnectedText()}); }

    // The server connection opened again after it broke; false with the
    // status set.
    bool reopen()
    {
        clearCache();
        if (engine->open(target, false)) {
            ++opens;
            lockWait = sqlengine::kLockWaitMs;
            spendBudget();
            return true;
        }
        // libpq says "timeout expired" for a server that took the call and
        // never answered; anything else it refused.
        // A pair's is told already, each server once.
        const QString why = engine->error().text;
        fail({sqlengine::kCodeLost,
              why.startsWith(QStringLiteral("没有连上数据库服务器")) ? why
                  : why.contains(QLatin1String("timeout expired"))
                  ? QStringLiteral("数据库服务器没有答复：%1").arg(why)
                  : QStringLiteral("数据库服务器拒绝连接：%1").arg(why)});
        return false;
    }

    // Connected, or connected again after the connection broke.
    bool ensureOpen()
    {
        if (connected())
            return true;
        if (wanted && server && unitDepth > 0 && unitLost) {
            fail(unitLostError);
            return false;
        }
        if (wanted && server && unitDepth > 0 && unitBegun) {
            fail({0, sqlengine::lostChangesText()});
            return false;
        }
        // A new connection would read without the scope's setting.
        if (wanted && server && !scopes.isEmpty()) {
            fail({sqlengine::kCodeLost, notConnectedText()});
            return false;
        }
        if (wanted && server)
            return reopen();
        failNotConnected();
        return false;
    }

    // One call's work on the server. A connection that turns out broken
    // (the server restarted since the last statement) is opened again and
    // the work runs once more, where nothing can be lost or done twice by
    // it: outside a unit of work, with no transaction open, and, when
    // every statement commits itself, for a query only. A transaction that
    // was open outside a unit is gone with the connection, and the next
    // commit says so.
    template <class Work> int again(const QString& sql, const Work& work)
    {
        const bool open = connected();
        const bool hadTransaction = open && engine->inTransaction();
        const bool mayRepeat = server && open && unitDepth == 0 && !hadTransaction && !lostPending && scopes.isEmpty()
            && (!autoCommit || isWord(leadingKeyword(sql), QLatin1String("SELECT")));
        // A unit whose BEGIN goes with this call has lost nothing when the
        // connection turns out broken: it begins again on a new one.
        const bool freshUnit =
            server && open && unitDepth > 0 && !unitFailed && !lostPending && scopes.isEmpty() && engine->unitUnsent();
        writing = false;
        const int rc = work();
        spendBudget();
        if (rc != -1 && writing && unitDepth > 0)
            unitWrote = true;
        if (rc != -1 || !server || !wanted || connected())
            return rc;
        if (hadTransaction && unitDepth == 0)
            lostPending = true;
        if ((!mayRepeat && !freshUnit) || dbCode != sqlengine::kCodeLost)
            return rc;
        if (freshUnit) {
            unitFailed = unitLost = false;
            unitFailure.clear();
            unitFailureCode = 0;
            failedStep = 0;
        }
        if (!reopen())
            return -1;
        if (freshUnit && !engine->beginWrite()) {
            fail(engine->error());
            return -1;
        }
        const int second = work();
        spendBudget();
        return second;
    }

    // A prepared, bound statement, or null with the status set. Statements
    // without a further statement behind them are kept for the next run.
    std::shared_ptr<Statement> prepare(const QString& sql, const QList<Value>& params)
    {
        if (!ensureOpen())
            return nullptr;
        std::shared_ptr<Statement> st = cache.value(sql);
        if (!st) {
            QString tail;
            std::unique_ptr<Statement> fresh = engine->prepare(sql, &tail);
            if (!fresh) {
                fail(engine->error());
                return nullptr;
            }
            if (!onlySeparators(tail)) {
                fail(
                    {0, QStringLiteral("Only one statement can run at a time: \"%1\" follows it").arg(tail.trimmed())});
                return nullptr;
            }
            st = std::move(fresh);
            st->keep();
            // Full: one goes, not all. Texts that vary with a count (a
            // document's lines) would otherwise push the ones every save
            // runs out again and again.
            if (cache.size() >= kCachedStatements)
                cache.erase(std::next(cache.begin(), qsizetype(++evicted % quint64(cache.size()))));
            cache.insert(sql, st);
        }
        if (!st->bind(params)) {
            fail(st->error());
            st->reset();
            return nullptr;
        }
        return st;
    }

    // Opens the transaction a writing statement belongs to.
    bool beforeWrite(const Statement& st)
    {
        writing = !st.readOnly();
        if (autoCommit || st.readOnly() || engine->inTransaction())
            return true;
        if (engine->beginWrite())
            return true;
        fail(engine->error());
        return false;
    }

    // One statement run to its end; kw its leading keyword.
    int executeOnce(const QString& sql, const QList<Value>& params, QStringView kw)
    {
        std::shared_ptr<Statement> st = prepare(sql, params);
        if (!st)
            return code;
        if (!beforeWrite(*st)) {
            st->reset();
            return code;
        }
        return runToEnd(*st, kw);
    }

    // A statement prepared, bound and let write, run to its end (on a server
    // it may have run already): execute()'s status and count.
    int runToEnd(Statement& st, QStringView kw)
    {
        qint64 rows = 0;
        Statement::Step s;
        while ((s = st.step()) == Statement::Step::Row)
            ++rows;
        if (s == Statement::Step::Error) {
            fail(st.error());
            return -1;
        }
        st.reset();
        if (isWord(kw, QLatin1String("UPDATE")) || isWord(kw, QLatin1String("DELETE"))) {
            const qint64 changed = engine->changes();
            return changed == 0 ? notFound() : ok(changed);
        }
        if (isWord(kw, QLatin1String("INSERT")) || isWord(kw, QLatin1String("REPLACE")))
            return ok(engine->changes());
        return ok(rows);
    }

    // The rows of a statement prepared and bound (run now, or with others).
    int readRows(Statement& st, RowSet& out)
    {
        out.clear();
        const int n = st.columnCount();
        out.m_columns = n;
        for (int i = 0; i < n; ++i) {
            out.m_names << st.columnName(i);
            out.m_types << st.declaredType(i);
        }
        qint64 rows = 0;
        Statement::Step s;
        while ((s = st.step()) == Statement::Step::Row) {
            for (int i = 0; i < n; ++i)
                out.m_values.append(st.value(i));
            ++rows;
        }
        if (s == Statement::Step::Error) {
            out.m_values.clear();
            fail(st.error());
            return -1;
        }
        st.reset();
        return ok(rows);
    }

    void clearStatements()
    {
        cache.clear();
        idle->bySql.clear();
        ++idle->generation;
    }

    void clearCache()
    {
        clearStatements();
        tables.clear();
    }
};

} // namespace rt
