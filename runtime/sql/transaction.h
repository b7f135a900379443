#pragma once

#include "runtime/core/value.h"
#include "runtime/sql/rawitem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace rt {

namespace sqlengine {
class Statement;

// Engine codes (sqlDBCode()) of faults beyond a statement's own, the same
// for both engines.
constexpr int kCodeInterrupted = 9;   // the statement ran past its time-out and was stopped
constexpr int kCodeLost = 10;         // the connection to the database broke
constexpr int kCodeKeyTaken = 1555;   // a row holds the primary key already (SQLite's extended code)
constexpr int kCodeValueTaken = 2067; // a row holds the value of another unique index already (SQLite's)
constexpr int kCodeKeysUsedUp = 9001; // the shop's key counter of a chain's server has no keys left
constexpr int kCodeTooLong = 9002;    // a text longer than its column takes, refused before it was sent
// A write that changed other rows than it was given to (executeLater's
// expectRows) or the unit's lock refused: the data is not as the unit read
// it, or the login may not write. Its text is the caller's refusal.
constexpr int kCodeRefused = 9003;
// The server takes no writes: a standby (a folder naming it alone).
constexpr int kCodeReadOnly = 9004;

// What a unit of work that lost its server connection says of its changes.
QString lostChangesText();
} // namespace sqlengine

class Transaction;
class RepeatUnitsForTests;

// A table's columns as the database declares them.
struct TableColumn {
    enum class Kind : uint8_t { Other, Integer, Decimal, Real, Text, Date, DateTime, Time, Boolean, Blob };
    QString name; // as the database spells it
    QString type; // "DECIMAL(18,2)", "VARCHAR(50)", ...
    Kind kind = Kind::Other;
    int scale = -1; // a decimal's declared scale; -1 when it declares none
    // The characters a text column takes where the database enforces it; -1
    // where it declares none or keeps any text (SQLite).
    int length = -1;
    // Whether a row written without it may hold something else than no
    // value (a default, a generated value); true where it is not known.
    bool defaulted = true;
};

struct TableColumns {
    QString table;
    QList<TableColumn> columns;
    // Differs between any two reads of any table's columns: what was worked
    // out from one read holds while the serial is the same.
    quint64 serial = 0;
    // The column of a name without regard to case; null when there is none.
    const TableColumn* find(const QString& name) const;

private:
    friend class Transaction;
    QHash<QString, int> m_index; // small letters, and as declared
};

// Rows of a query held in memory: column names, declared types and values
// (one flat list, row after row). Rows and columns count from 1.
class RowSet {
public:
    int rowCount() const { return m_columns ? int(m_values.size() / m_columns) : 0; }
    int columnCount() const { return m_columns; }
    const QStringList& columnNames() const { return m_names; }
    // As the table declares them ("NUMERIC", "TEXT", ...); "" for an expression.
    const QStringList& declaredTypes() const { return m_types; }
    // The column of a name without regard to case; 0 when there is none.
    int column(const QString& name) const;
    const Value& value(int row, int column) const { return m_values.at((row - 1) * m_columns + (column - 1)); }
    QList<Value> row(int row) const { return m_values.mid((row - 1) * m_columns, m_columns); }
    const QList<Value>& values() const { return m_values; }
    void clear();

private:
    friend class Transaction;
    QStringList m_names;
    QStringList m_types;
    QList<Value> m_values;
    int m_columns = 0;
};

// An answer read row by row, each item whole (value) or in parts (raw: for
// readers that store items in their own form, no rt::Value, QString or
// QDateTime built; kind Other is read with value(); texts are valid until
// next()). Columns count from 1.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool next() = 0;
    virtual Value value(int column) const = 0;
    virtual RawItem raw(int column) const = 0;
    // What the reader's rows took once it read them all (bytes): a long
    // read's next run makes that memory ready while it waits for its first
    // rows.
    virtual void readerHeld(qint64 bytes) { (void)bytes; }
};

// An answer held in memory (one read ahead), row by row as a cursor gives it.
class RowSetSource : public RowSource {
public:
    explicit RowSetSource(const RowSet& rows) : m_rows(rows) {}
    int columnCount() const override { return m_rows.columnCount(); }
    QString columnName(int column) const override { return m_rows.columnNames().value(column - 1); }
    bool next() override { return ++m_row <= m_rows.rowCount(); }
    Value value(int column) const override { return m_rows.value(m_row, column); }
    RawItem raw(int) const override { return {}; }

private:
    const RowSet& m_rows;
    int m_row = 0;
};

// A query read row by row. next() sets the transaction's status: 0 with a
// row, 100 after the last one, -1 on an error. A cursor must not outlive its
// transaction; a disconnect ends it (next() then fails).
struct IdleStatements;

class Cursor : public RowSource {
public:
    Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();

    // False when the statement could not be prepared or bound.
    bool isValid() const { return m_statement != nullptr; }
    int columnCount() const override;
    QString columnName(int column) const override;
    QStringList columnNames() const;
    QStringList declaredTypes() const;
    bool next() override;
    // The current row's value, 1-based.
    Value value(int column) const override;
    RawItem raw(int column) const override;
    void readerHeld(qint64 bytes) override;
    void close();

private:
    friend class Transaction;
    // Gives the statement back to the connection for the next cursor of the
    // same text (reuse: the statement ran to its end or was closed cleanly).
    void release(bool reuse);
    Transaction* m_transaction = nullptr;
    std::unique_ptr<sqlengine::Statement> m_statement;
    qint64 m_rows = 0;
    // The statement's columns once it gave a row: a long read asks for
    // every item, and asking the statement each time cost more than the
    // item's own check.
    int m_columns = 0;
    QString m_sql;
    // A long read's key and values, once its rows ended (LongReads).
    QByteArray m_longKey;
    QByteArray m_longValues;
    std::weak_ptr<IdleStatements> m_idle;
    quint64 m_generation = 0;
};

// The runtime's transaction object: one database connection with the status
// of its last statement. Nothing commits by itself (unless autoCommit is set):
// the first statement that writes after a connect, commit or rollback opens a
// transaction holding the write lock, and commit() or rollback() settles it.
// Reads outside a transaction see what others committed.
//
// Status after every call: sqlCode() 0 success, 100 no row (a select-into
// that found none, an UPDATE or DELETE that changed none), -1 error with the
// engine's text in sqlErrText() and its code in sqlDBCode(); sqlNRows() the
// rows changed, or read. Failures are statuses, never exceptions.
// Parameters are "?" placeholders bound in order.
class Transaction {
public:
    Transaction();
    ~Transaction(); // rolls back what is pending and disconnects
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Properties as the scripts set them before connect().
    QString dbms() const;
    void setDbms(const QString& dbms);
    QString dbParm() const;
    void setDbParm(const QString& dbParm);
    bool autoCommit() const;
    void setAutoCommit(bool on);
    // Tables a connect requires: a database without one of them is refused,
    // as a file that is no database is.
    void setRequiredTables(const QStringList& tables);
    // A table of rt::schemaAdditions that this connection's database holds
    // (it had it, or the connect created it).
    bool hasAddedTable(const QString& table) const;
    // Whether the connected database's catalogue holds a table or view of
    // the name, letter case aside; false when not connected or when the
    // catalogue does not answer. The status of the last statement stays.
    bool tableExists(const QString& table) const;
    // Whether the connected database holds a function of the name, written
    // as a statement writes it unquoted, that a query can call; false in a
    // file (no stored routines there), when not connected and when the
    // catalogue does not answer. The status of the last statement stays.
    bool functionExists(const QString& name) const;
    // Connected to a database on a server (PostgreSQL), not a file.
    bool onServer() const;
    // Creates what rt::schemaAdditions and rt::indexAdditions name that the
    // database lacks, as a connect does: for additions of a library loaded
    // after the connect. Not inside pending work, which the statements would
    // join; false then, or when not connected.
    bool applySchemaAdditions();

    // dbParm: "ConnectString='DSN=<name>;UID=…;PWD=…'" (the data source is
    // looked up in the per-user registry, its DBQ value is the database path),
    // "ConnectString='DBQ=<path>'", or a plain file path. The file must exist
    // and be a database holding the required tables; otherwise sqlErrText()
    // says why and nothing stays connected.
    // A data source (or connect string) with Driver "PostgreSQL" names a
    // database on a server instead (see data_source.h); everything else
    // behaves the same on it.
    int connect();
    int connect(const QString& dbParm);
    // A connection to a server that breaks (the server restarted, or gave no
    // answer past the statement time-out) is opened again by the next call.
    // A call outside a unit of work with no transaction open that finds the
    // connection broken opens it again and runs once more; a unit of work in
    // flight fails whole (each of its statements after the break fails with
    // it, none on a new connection), and the next unit connects again. sqlErrText() then
    // gives the system's text with the server's reason.
    //
    // Commits what is pending (an open unit of work is rolled back instead),
    // then closes the connection.
    int disconnect();
    bool isConnected() const;
    // The engine's own connection (sqlite3*, PGconn*); null when not
    // connected. Statements run on it join whatever this connection has
    // open. For benches that measure this layer against the bare engine.
    void* nativeHandle() const;
    // The server answers a statement of nothing within ms (a connection
    // idle a while, that a report is about to wait on); false when it did
    // not, the connection then given up.
    bool answersWithin(int ms);
    // The file connected to; "" when not connected or connected to a server.
    QString databasePath() const;

    int sqlCode() const;
    int sqlDBCode() const;
    QString sqlErrText() const;
    qint64 sqlNRows() const;

    // One statement (a trailing ";" is allowed).
    int execute(const QString& sql, const QList<Value>& params = {});
    // A query of one row into row (as many values as columns). No row: 100
    // and row unchanged. More than one row: -1, and row holds the first.
    int selectInto(const QString& sql, const QList<Value>& params, QList<Value>& row);
    // The same for a query that may fail without harm (a routine of the
    // database that raises): its failure leaves the work pending as it was.
    // On a server, inside an open transaction, it runs behind a savepoint
    // that a failure rolls back to, and a unit of work does not fail by it;
    // a broken connection still fails the unit.
    int selectIntoAside(const QString& sql, const QList<Value>& params, QList<Value>& row);
    // All rows of a query; 0 also when there are none (sqlNRows() counts them).
    int select(const QString& sql, const QList<Value>& params, RowSet& out);
    Cursor query(const QString& sql, const QList<Value>& params = {});
    // The same for a read its caller knows long (Statement::declareLong): on
    // a server its first run is read as a long read learnt before.
    Cursor queryLong(const QString& sql, const QList<Value>& params);
    // One statement of a kind the caller does not know (a console's): a
    // query's rows come in rows; any other statement runs once, as execute()
    // runs it, with its status and count, and rows stays not valid.
    int executeOrQuery(const QString& sql, const QList<Value>& params, Cursor& rows);

    // Queries that do not depend on each other, all answered in order (out
    // holds a RowSet for each), on a server in one round trip. The status as
    // select()'s: on a failure -1 with the first failing query's text,
    // failedQuery() its index (0-based; -1 when none failed) and out empty.
    // Inside a unit of work they join it, and a failure fails the unit as any
    // statement's does. A SELECT of a function (rt_next_key, ...) is one too.
    struct Query {
        QString sql;
        QList<Value> params;
    };
    // A query a live ReadAhead answers is taken from there, as select()
    // takes it, and an opening learns them as it learns a select.
    int selectMany(const QList<Query>& queries, QList<RowSet>& out);
    // The same with each answer handed to its reader as it is read, so that
    // the rows go straight into the reader's own form; a reader may run
    // again when the queries are sent again after a broken connection. A
    // reader's false fails the call as a failing query does (its text the
    // status's, where the reader set one). Where a live ReadAhead answers
    // every query, each reader reads its answer from there.
    using RowsReader = std::function<bool(RowSource&)>;
    int selectMany(const QList<Query>& queries, const QList<RowsReader>& readers);
    int failedQuery() const;
    // The answer a live ReadAhead holds for this text and these values, with
    // the status set as a read's; null when none holds one.
    const RowSet* answeredAhead(const QString& sql, const QList<Value>& params);

    // A write inside a unit of work whose answer the caller does not wait
    // for: on a server it goes together with the next statement that needs
    // an answer (a select, selectMany, execute) or with the unit's commit,
    // in the same round trip and in order; the status is 0 until then. With
    // expectRows >= 0 the write must change exactly that many rows, else the
    // unit fails (decided on the server before the commit) with the code
    // kCodeRefused. When it fails,
    // the unit fails, nothing of it is stored, sqlErrText() says why and
    // failedStep() gives step (0: no queued write failed), so that the
    // caller names its own numbered step. A file runs it at once, with the
    // same outcome. Outside a unit of work it runs at once, as execute().
    int executeLater(const QString& sql, const QList<Value>& params, int step = 0, int expectRows = -1);
    // The text of a guard's refusal that gives none of its own.
    static QString rowsRefusedText();
    // The step of the write that failed the last unit of work; 0 for none.
    // Kept until the next unit begins.
    int failedStep() const;

    // A setting of the session that changes what the reads after it see (a
    // chain office's report of its shops), in force until leaveScope: on a
    // server set sent with the next round trip, ahead of its statements, not
    // by itself, and answer given its row of texts then (null: it failed);
    // reset likewise once the scope ends, so that it costs no trip of its
    // own either. Inside it no answer read ahead outside it is taken (nor
    // one read inside it outside), no opening learns a read, and a broken
    // connection is not opened again (a read there would go without the
    // setting): the reads fail. False (nothing entered) in a file, when not
    // connected, inside a transaction or inside another scope.
    bool enterScope(const Query& set, std::function<void(const QList<QByteArray>* row)> answer = {});
    void leaveScope(const Query& reset);
    // Inside a scope whose connection held since it was entered.
    bool scopeIntact() const;

    // The round trips to the server this connection waited on since it was
    // opened (a pipeline of several statements is one), its own set-up
    // (settings, what the login's shop is) apart: setUpRoundTrips(). 0 in a
    // file. For benches and tests; sqlengine::postgresRoundTrips() counts
    // the whole process's.
    qint64 roundTrips() const;
    qint64 setUpRoundTrips() const;
    // The first column of the one row as its stored bytes (a template's text
    // in UTF-8). No row: 100 and out unchanged.
    int selectBlob(const QString& sql, const QList<Value>& params, QByteArray& out);
    // An UPDATE whose first "?" takes data (stored as text, byte for byte);
    // params bind the placeholders after it.
    int updateBlob(const QString& sql, const QByteArray& data, const QList<Value>& params = {});
    // Statements separated by ";", run as written (the script's own BEGIN and
    // COMMIT hold; without them each statement settles itself unless a
    // transaction is already open). Stops at the first failure.
    int executeScript(const QString& script);

    // Inside a unit of work commit() only joins the unit (status 0) and
    // rollback() undoes the whole unit and marks it failed.
    int commit();
    int rollback();
    bool inUnitOfWork() const;
    // Inside a unit of work: whether it lost its server connection (what
    // failed since, a rollback included, may say otherwise).
    bool unitLostConnection() const;
    // Whether the connection has a transaction open (a unit's, or one a
    // statement or script began).
    bool transactionOpen() const;

    // The first of count consecutive new keys of table's IID, taken inside
    // the saving unit of work: the largest + 1 in a file and a first-edition
    // server database, the next of the login's shop's counter of the table
    // on a chain's server database (where row-level security would hide the
    // largest). 0 with the status -1 on a failure.
    qint64 nextKey(const QString& table, int count = 1);
    // nextKey for each (table, count), the first key of each in order: on a
    // chain's server database in one statement. Empty on a failure.
    QList<qint64> nextKeys(const QList<std::pair<QString, int>>& wants);
    // That one statement, for a caller that reads it with others
    // (selectMany; its row holds the first key of each); false where the
    // keys are taken one by one (a file).
    bool nextKeysQuery(const QList<std::pair<QString, int>>& wants, Query& out) const;
    // The database is a chain's: its T_ShopLogin has a row this login sees
    // (read once per connect).
    bool isChainDatabase() const;
    // The shop of the connected login on a chain's server database (""
    // for the chain's office); nullopt in a file, a first-edition database,
    // and for a login without a shop (the database's owner).
    std::optional<QString> loginShop() const;

    // The columns of a table as this connection's database declares them,
    // read once per table and connection (a connect or a script reads them
    // again; a server's set-up reads every table's, so that none is read
    // inside a unit). Null when the table cannot be read: the status says why.
    const TableColumns* tableColumns(const QString& table);
    // The reads tableColumns would make for those of tables it has not read
    // on this connection, for a caller that reads them with others
    // (selectMany), each answer then handed to keepColumns; none on a file.
    QList<std::pair<QString, Query>> columnReads(const QStringList& tables) const;
    void keepColumns(const QString& table, const RowSet& answer);

private:
    // defaulted: the columns that take a default, where the read named them.
    const TableColumns* keptColumns(const QString& table, const QStringList& names, const QStringList& types,
                                    const QStringList* defaulted = nullptr);
    int selectIntoOnce(const QString& sql, const QList<Value>& params, QList<Value>& row);
    int selectOnce(const QString& sql, const QList<Value>& params, RowSet& out);
    // selectMany with nothing taken from what was read ahead.
    int selectManyOnce(const QList<Query>& queries, QList<RowSet>& out);
    // selectMany's road: each query's answer to take, with its statement
    // already run on a server, or none where take runs the query itself.
    int selectEach(const QList<Query>& queries,
                   const std::function<bool(qsizetype, const Query&, sqlengine::Statement*)>& take);
    Cursor queryOnce(const QString& sql, const QList<Value>& params, bool longRead = false);
    int selectBlobOnce(const QString& sql, const QList<Value>& params, QByteArray& out);
    int updateBlobOnce(const QString& sql, const QByteArray& data, const QList<Value>& params);

    friend class Cursor;
    friend class UnitOfWork;
    friend class RepeatUnitsForTests;
    friend class LockBudget;
    friend class RowWriter;
    // A statement refused before it reached the engine: status -1 with text,
    // and the unit of work it belongs to fails.
    int refuseStatement(const QString& text, int dbCode = 0);
    friend class ReadAhead;
    friend class OpeningReads;
    void dropAnswersAhead();
    // The engine's commit, with the reads live ReadAheads send with it.
    bool engineCommit();
    struct Private;
    std::unique_ptr<Private> d;
};

// A window's opening reads that do not depend on each other, sent in one
// round trip before the code that makes them runs: while it lives, a
// select, a selectInto, a selectBlob or a store's retrieve of the same text and values
// takes the answer read ahead, as often as it is made, instead of asking
// again. A write through the transaction drops every answer, and nothing
// outlives the object (or the outermost one it was made within), so that
// no later opening sees what this one read. A read that does not match goes
// to the server as before.
class ReadAhead {
public:
    explicit ReadAhead(Transaction& t);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    void add(const QString& sql, const QList<Value>& params = {});
    // The innermost live one on t (reads another library adds to a caller's
    // trip); null when none.
    static ReadAhead* current(Transaction& t);
    // Whether reads were added since the last send: its send() is a trip.
    bool waiting() const;
    // The reads added since the last send, together (once each). False on a
    // failure: then nothing of them is answered ahead and the status is left
    // as it was, each read going to the server by itself.
    bool send();
    // The same sent with the commit of the unit of work now open, after it
    // (on a server in its round trip): the answers are what the unit stored,
    // taken as send()'s are; a unit that does not commit answers none, each
    // read then going to the server by itself. Outside a unit: send().
    void sendWithCommit();
    // The same with the next unit's commit while this lives, that unit
    // begun or not: what a command reads once a call that runs its own unit
    // stored (a list's re-read after an editor's save). None commits: the
    // reads go to the server by themselves.
    void sendWithNextCommit();
    // The same with the next round trip a read ahead made within this one
    // sends (an opening's first) while this lives: what a command reads
    // once a window it opens has read, nothing written between (a list's
    // re-read after the editor it opened). Inner answers are not kept;
    // none sent, or a write first: each read goes to the server by itself.
    void sendWithNextTrip();

private:
    friend class Transaction;
    friend class OpeningReads;
    const RowSet* find(const QString& sql, const QList<Value>& params) const;
    struct Answer {
        Transaction::Query query;
        RowSet rows;
        bool read = false;
        bool withCommit = false;
        bool withNextTrip = false;
    };
    Transaction& m_t;
    ReadAhead* m_outer = nullptr;
    int m_scope = 0; // the transaction's scope it reads in (enterScope)
    QList<Answer> m_answers;
    bool m_afterCommit = false; // sendWithNextCommit: inner answers not kept
    bool m_nextTrip = false;    // sendWithNextTrip: inner answers not kept
    bool m_opening = false;     // an OpeningReads' own
};

// A window's opening with the reads it made last time sent ahead: the
// reads (select, selectInto, selectBlob, a store's retrieve; outside a unit
// of work) one opening of a key made are learnt, each with the writes before
// it, and the next opening of that key sends them together in one round trip
// with its first read (none when it reads nothing); each read of the same
// text and values then takes its answer as a ReadAhead's does, and one that
// differs (its values came from an answer that changed) goes to the server.
// A write lets every answer go; the reads the last opening made after as
// many writes are then sent together again, answered fresh: with the commit
// of that write's work, else with the next read. A select the server
// answered within the opening answers the same select again until the next
// write. A read the last opening did not make is kept for one opening more,
// so that openings that take turns between two forms (a process's first
// and its later ones) find either. The learnt reads are kept in the file
// given to setFile (a fresh process reads them from there), else for the
// process.
// An opening of one of many like things (a stored document among its
// list's others) is given the values it is opened on: a value a read binds
// that is one of them is learnt as its place among them, and the next
// opening sends that read with its own value there.
class OpeningReads {
public:
    OpeningReads(Transaction& t, const QString& key);
    OpeningReads(Transaction& t, const QString& key, const QList<Value>& values);
    ~OpeningReads();
    OpeningReads(const OpeningReads&) = delete;
    OpeningReads& operator=(const OpeningReads&) = delete;

    // Where the learnt reads are kept ("": in the process only); what the
    // file holds is read at the next opening.
    static void setFile(const QString& path);
    static QString file();
    // What the process learnt, let go (the file's stay): as a new process.
    static void forget();
    // Whether a text may be sent ahead of the code that makes it: a plain
    // read that neither locks nor moves a counter.
    static bool learnable(const QString& sql);
    // The innermost opening on t; null when none.
    static OpeningReads* current(Transaction& t);
    // Nothing of this opening is learnt: it opened nothing after all.
    void giveUp();
    // Reads the opening declares before it reads anything (its window's
    // openingReads): added to its first round trip, with the learnt ones.
    void declare(const std::function<void(ReadAhead&)>& reads);
    // A small settings table read whole (sql: the read, without values),
    // once within the innermost opening on t: the table's lookups there are
    // answered from its rows instead of a trip each. Sent with the opening's
    // first trip where it is one of wholeReads (an opening nothing was
    // learnt for) or what the last opening learnt. Null where the opening
    // does not hold it back, outside an opening, inside a unit of work or a
    // scope, and when the read failed: the caller then reads as before.
    static const RowSet* whole(Transaction& t, const QString& sql);
    // The whole reads every opening sends with its first trip unless what
    // it learnt says it reads none of them.
    static void setWholeReads(const QStringList& sqls);
    // The same for a read whose text or values are the session's (a
    // table its readers hold to the shop's rows and the shared ones, with
    // the same condition): read is asked for them at each opening that
    // sends it, and an empty text sends nothing. One per name; a second
    // replaces the first.
    static void setWholeRead(const QString& name, const std::function<Transaction::Query()>& read);
    // whole() for such a read, its values as read gave them.
    static const RowSet* whole(Transaction& t, const QString& sql, const QList<Value>& params);

    // A read learnt: its text and values, the writes of the opening before
    // it, and the openings since one made it.
    struct Read {
        Transaction::Query query;
        int phase = 0;
        int age = 0;
        QList<int> places; // per value, its place among the opening's values; -1 (or none): as learnt
    };

private:
    friend class Transaction;
    friend class ReadAhead;
    void note(const QString& sql, const QList<Value>& params);
    void sendPending(const QString& sql, const QList<Value>& params);
    bool sendNow();
    void keep(const QString& sql, const QList<Value>& params, const RowSet& rows);
    // After a write: the learnt reads that came after as many writes, to be
    // sent again (with the commit, else with the next read).
    void afterWrite();
    void arm();
    Transaction& m_t;
    OpeningReads* m_outer = nullptr;
    QString m_key;
    QList<Value> m_values;
    bool m_learning = true;
    bool m_pending = false;   // the learnt reads, not yet sent
    int m_phase = 0;          // the writes so far, those with no read between them as one
    bool m_phaseRead = false; // a read was made since the last write
    QList<Read> m_learnt;
    QList<Read> m_made;
    std::unique_ptr<ReadAhead> m_ahead;
};

// Whether an engine code says another client held the lock too long (or a
// deadlock or serialization conflict): the work may succeed when run again.
inline bool isBusyCode(int dbCode) { return (dbCode & 0xff) == 5; }

// What the interface does while a statement waits on the database server,
// on the thread that waits: called as each wait begins, again once the
// milliseconds it answered have passed, and once with waiting false when the
// answer came or the wait was given up; each time with the milliseconds the
// wait has lasted. It answers when to be called again (-1: not before the
// wait ends). None until the interface sets one.
using ServerWaitSignal = int (*)(bool waiting, int waitedMs);
void setServerWaitSignal(ServerWaitSignal signal);
ServerWaitSignal serverWaitSignal();

// The process's global transaction (the scripts' sqlca). It disconnects when
// the application object ends.
Transaction& sqlca();

// One user action's database work: begins with the write lock (waiting for it
// up to 10 s), so that keys read as the largest IID + 1 and document numbers
// stay unique across clients (on a chain's server database the lock is the
// login's shop's, and other shops' units go on meanwhile); work left pending before it becomes part of
// it. Inside it the transaction's commits join the
// unit; a rollback, a failed statement or leaving the scope without commit()
// rolls the whole unit back. A unit opened inside another joins the outer
// one: only the outermost commit() commits.
class UnitOfWork {
public:
    explicit UnitOfWork(Transaction& t = sqlca());
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // True when the unit's work is (or, for an inner unit, may still be)
    // committed; false when it was rolled back. Sets the transaction's status.
    bool commit();
    bool failed() const;

    // work in a unit of its own, committed when work returns true. A unit
    // lost because another client held the lock past the wait (engine code
    // 5: busy, lock time-out, deadlock), because the server connection broke
    // before its first change (kCodeLost; it runs on a new connection), or,
    // on a chain's server database, because another session of the shop
    // holds a key it was given (kCodeKeyTaken; the shop's counters move past
    // its highest keys first, so the next attempt takes free ones) is rolled
    // back and run again, up to attempts times in all; so, once, is a unit
    // on a server that met a value of a unique index written meanwhile by a
    // session outside the lock (kCodeValueTaken: a document's number, which
    // the next attempt proposes afresh); work
    // must therefore be whole, with nothing kept from an attempt before. Only the owner of the outermost unit may
    // retry: inside a caller's unit, or with work left pending before it,
    // work runs once and a failure fails the caller's unit as any other.
    static bool run(Transaction& t, const std::function<bool()>& work, int attempts = 3);

private:
    Transaction& m_t;
    bool m_done = false;
};

// Tests: while one lives, every outermost unit run by UnitOfWork::run on t
// does its work once, is rolled back as after a lost lock, and runs it again,
// so that work that keeps anything from an attempt before shows.
class RepeatUnitsForTests {
public:
    explicit RepeatUnitsForTests(Transaction& t = sqlca());
    ~RepeatUnitsForTests();
    RepeatUnitsForTests(const RepeatUnitsForTests&) = delete;
    RepeatUnitsForTests& operator=(const RepeatUnitsForTests&) = delete;
    // The units rolled back so far.
    int repeated() const { return m_repeated; }

private:
    friend class UnitOfWork;
    Transaction& m_t;
    int m_repeated = 0;
    RepeatUnitsForTests* m_outer = nullptr;
};

// One user action's wait for other sessions' locks, from its first read to
// its commit: while it lives, the statements on t wait for locks 10 s at
// most in all, the attempts of UnitOfWork::run included, instead of 10 s
// each. One opened inside another joins it.
class LockBudget {
public:
    explicit LockBudget(Transaction& t = sqlca());
    ~LockBudget();
    LockBudget(const LockBudget&) = delete;
    LockBudget& operator=(const LockBudget&) = delete;

    // What is left of it, in milliseconds.
    qint64 remaining() const;

private:
    Transaction& m_t;
};

} // namespace rt
