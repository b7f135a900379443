#pragma once

#include "runtime/core/value.h"
#include "runtime/sql/rawitem.h"
#include "runtime/sql/transaction.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The database engine behind rt::Transaction. Nothing outside runtime/sql/
// sees an engine; a second engine (PostgreSQL) implements the same two
// interfaces. Columns are 0-based here; the transaction's API is 1-based.
namespace rt::sqlengine {

// How a column's stored values read back, decided by its declared type.
enum class ColumnKind : uint8_t { Any, Long, Decimal, Double, String, Date, DateTime, Time, Boolean, Blob };

ColumnKind columnKind(const QString& declaredType);

struct ErrorInfo {
    int dbCode = 0;
    QString text;
};

// How long one unit of work waits for another client's lock, in all; a
// server session whose statement time-out is not well above it waits four
// fifths of that time-out, so that the lock's refusal comes first.
constexpr int kLockWaitMs = 10000;

class Statement {
public:
    enum class Step { Row, Done, Error };

    virtual ~Statement() = default;
    // Binds the values to ?1..?n; clears what an earlier run left.
    virtual bool bind(const QList<Value>& params) = 0;
    // Binds bytes as text to one parameter (0-based), for templates stored as text.
    virtual bool bindTextBytes(int index, const QByteArray& utf8) = 0;
    virtual Step step() = 0;
    // Back to before the first step; keeps the statement for another run.
    virtual void reset() = 0;
    virtual int parameterCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString declaredType(int column) const = 0;
    // The current row's value, mapped by the column's declared type.
    virtual Value value(int column) const = 0;
    // The same item in parts; Other when only value() gives it.
    virtual RawItem raw(int column) const
    {
        (void)column;
        return {};
    }
    virtual QByteArray bytes(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // True when the statement cannot change the database.
    virtual bool readOnly() const = 0;
    virtual ErrorInfo error() const = 0;
    // It is kept for runs to come (a server prepares it under a name).
    virtual void keep() {}
    // Once its rows ended: the key its read is learnt by (LongReads) when
    // it was a long one; empty otherwise.
    virtual QByteArray longReadKey() const { return {}; }
    // The values it ran with, as one text (LongReads::learnRowBytes).
    virtual QByteArray longReadValues() const { return {}; }
    // It ran, with others (Engine::runTogether), and failed: step() says so.
    virtual bool failed() const { return false; }
    // Its rows come as its steps take them, not whole before the first (a
    // server's answer of a year's lines is not held beside what its reader
    // makes of it). Before its run.
    virtual void streamRows() {}
    // Its caller knows it long (a report's year of lines): streamed, it is
    // read as a long read learnt before is, from its first run on, however
    // little the folder has learnt. Before its run.
    virtual void declareLong() {}
};

class Engine {
public:
    virtual ~Engine() = default;
    // create: make the file when it is missing (database creation only).
    virtual bool open(const QString& target, bool create) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // One statement; *tail receives what follows it (may be only blanks).
    virtual std::unique_ptr<Statement> prepare(const QString& sql, QString* tail = nullptr) = 0;
    // Statements separated by ";" run in order, stopping at the first failure;
    // *failedLine tells where that statement starts (1-based).
    virtual bool executeScript(const QString& script, int* failedLine = nullptr) = 0;
    // Takes the write lock at once (waits for it up to the busy time-out): a
    // chain's shop login takes its shop's row lock, other logins the database's.
    virtual bool beginWrite() = 0;
    // How long a statement waits for another client's lock from now on
    // (kLockWaitMs after open(); never past a server session's own wait).
    virtual void setLockWait(int ms) = 0;
    // Statements prepared and bound, run together: on a server in one round
    // trip, each in a segment of its own (outside a transaction one that
    // fails spoils none of the others). Their steps then read what came.
    // Elsewhere each runs at its first step.
    virtual void runTogether(const std::vector<Statement*>& statements) { (void)statements; }
    // A bound write that goes with the next round trip (the next statement
    // that needs an answer, or the commit) instead of one of its own; the
    // engine copies its values. refused: its failure's text when the server
    // refused it by a division by zero (a guard on the rows it changed).
    // False where writes are not queued (a file: run it now).
    virtual bool queueWrite(Statement& statement, int step, const QString& refused)
    {
        (void)statement;
        (void)step;
        (void)refused;
        return false;
    }
    // A statement of the session's own (a setting; "?" placeholders, its
    // values texts) that goes with the next round trip in a segment of its
    // own before that trip's statements, outside a transaction as inside;
    // answer takes its first row's texts then (null: it failed). False
    // where nothing is queued (a file, or not connected): then it never runs.
    virtual bool queueSession(const QByteArray& sql, const QList<QByteArray>& values,
                              std::function<void(const QList<QByteArray>* row)> answer)
    {
        (void)sql;
        (void)values;
        (void)answer;
        return false;
    }
    // The step of the queued write whose failure failed the last round trip;
    // 0 when none did.
    virtual int failedStep() const { return 0; }
    // The transaction is begun and nothing of it has been sent or queued but
    // its BEGIN: a broken connection loses nothing of it.
    virtual bool unitUnsent() const { return false; }
    virtual bool commit() = 0;
    // The commit, then reads prepared and bound that see what it stored: on
    // a server in its round trip, each in a segment of its own after it;
    // elsewhere each runs at its first step. False when the commit failed
    // (the reads' answers are then not to be taken).
    virtual bool commitThenRead(const std::vector<Statement*>& reads)
    {
        if (!commit())
            return false;
        runTogether(reads);
        return true;
    }
    virtual bool rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual qint64 changes() const = 0;
    virtual ErrorInfo error() const = 0;
    // The connection broke (the server went away, or stopped answering past
    // its deadline): the engine is closed, and open() again may go on.
    virtual bool lost() const { return false; }
    // The server answers a statement of nothing within ms; false when it
    // did not (the connection is then given up, as at any deadline).
    virtual bool answersWithin(int ms)
    {
        (void)ms;
        return isOpen();
    }
    // A chain's server database gives keys from its shops' counters
    // (rt_next_key), which the shops' row-level security cannot hide.
    virtual bool keysFromSequences() const { return false; }
    // Whether a text longer than its column's declared length is refused
    // (a server does; a file keeps it whole).
    virtual bool enforcesLengths() const { return false; }
    // Round trips waited on since open(), its own set-up apart; 0 in a file.
    virtual qint64 roundTrips() const { return 0; }
    virtual qint64 setUpRoundTrips() const { return 0; }
    // The engine's own connection (sqlite3*, PGconn*), null when closed: for
    // benches that hold this layer against the bare engine in one transaction.
    virtual void* nativeHandle() const { return nullptr; }
    // The shop of the login on a chain's server database (its row of
    // T_ShopLogin; "" = the chain's office); nullopt elsewhere, and for a
    // login that has no row (the database's owner, for set-up).
    virtual std::optional<QString> loginShop() const { return std::nullopt; }
    // Whether the database is a chain's (its T_ShopLogin has a row this login
    // sees), where the connection's set-up asked; nullopt where it did not.
    virtual std::optional<bool> chainDatabase() const { return std::nullopt; }
    // A table's columns (declared types as declaredType gives them, and
    // those a row left without them fills itself) as the connection's set-up
    // read every visible table's; false where it did not, or the schema
    // changed through this connection since.
    virtual bool knownColumns(const QString& table, QStringList* names, QStringList* types,
                              QStringList* defaulted) const
    {
        (void)table;
        (void)names;
        (void)types;
        (void)defaulted;
        return false;
    }
    // The form a server keeps a login's password in (a SCRAM verifier), so
    // that no statement carries the clear text; "" where there is none.
    virtual QString passwordVerifier(const QString& user, const QString& password)
    {
        (void)user;
        (void)password;
        return {};
    }
};

std::unique_ptr<Engine> createSqliteEngine();
// target: a libpq connection string.
std::unique_ptr<Engine> createPostgresEngine();
// The statements this process has sent to a server and waited on, each a
// round trip (a prepare and its description count as theirs): what the
// load bench counts per sale.
qint64 postgresRoundTrips();
// A unit of work that held a server's write lock (its shop's row, or the
// database's): the round trips it waited on from the one that took the lock
// to the one that ended it, which every other writer of its shop waits
// through, and its first statement after the lock (what it was).
struct LockedUnit {
    qint64 trips = 0;
    QString first;
};
// The units this process has ended since the last call, oldest first.
std::vector<LockedUnit> takeLockedUnits();
// The parameter types and long reads this process has learnt of statements'
// texts, dropped (the long reads' file read again): as a new process starts
// (a test or a bench of a first use).
void forgetPostgresTypes();

} // namespace rt::sqlengine
