#pragma once

// The PostgreSQL engine's connection: libpq, opened at its first use, and
// the round trips, each a pipeline of what is queued and what a call sends,
// answered in order. Private to runtime/sql/.

#include "runtime/sql/engine.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt::sqlengine::pg {

// libpq is opened at the first connect, not when the program starts: it
// brings some twenty libraries (TLS, Kerberos, LDAP) that a client on a
// database file never uses, and every start would load and relocate them.
#define TARVO_PQ_FUNCTIONS(X)                                                                                          \
    X(PQclear)                                                                                                         \
    X(PQcmdStatus)                                                                                                     \
    X(PQcmdTuples)                                                                                                     \
    X(PQconnectdb)                                                                                                     \
    X(PQconnectdbParams)                                                                                               \
    X(PQconninfoFree)                                                                                                  \
    X(PQconnectPoll)                                                                                                   \
    X(PQconnectStartParams)                                                                                            \
    X(PQconninfoParse)                                                                                                 \
    X(PQconsumeInput)                                                                                                  \
    X(PQdb)                                                                                                            \
    X(PQencryptPasswordConn)                                                                                           \
    X(PQenterPipelineMode)                                                                                             \
    X(PQerrorMessage)                                                                                                  \
    X(PQescapeLiteral)                                                                                                 \
    X(PQexitPipelineMode)                                                                                              \
    X(PQfinish)                                                                                                        \
    X(PQfmod)                                                                                                          \
    X(PQflush)                                                                                                         \
    X(PQfname)                                                                                                         \
    X(PQfreemem)                                                                                                       \
    X(PQftable)                                                                                                        \
    X(PQftype)                                                                                                         \
    X(PQgetCopyData)                                                                                                   \
    X(PQgetResult)                                                                                                     \
    X(PQgetisnull)                                                                                                     \
    X(PQgetlength)                                                                                                     \
    X(PQgetvalue)                                                                                                      \
    X(PQhost)                                                                                                          \
    X(PQisBusy)                                                                                                        \
    X(PQnfields)                                                                                                       \
    X(PQnparams)                                                                                                       \
    X(PQntuples)                                                                                                       \
    X(PQparamtype)                                                                                                     \
    X(PQport)                                                                                                          \
    X(PQpipelineStatus)                                                                                                  \
    X(PQpipelineSync)                                                                                                  \
    X(PQresultErrorField)                                                                                              \
    X(PQresultErrorMessage)                                                                                            \
    X(PQresultStatus)                                                                                                  \
    X(PQsendDescribePrepared)                                                                                          \
    X(PQsendPrepare)                                                                                                   \
    X(PQsendQuery)                                                                                                     \
    X(PQsendQueryParams)                                                                                               \
    X(PQsendQueryPrepared)                                                                                             \
    X(PQsetNoticeProcessor)                                                                                            \
    X(PQsetSingleRowMode)                                                                                              \
    X(PQsetnonblocking)                                                                                                \
    X(PQsocket)                                                                                                        \
    X(PQstatus)                                                                                                        \
    X(PQtransactionStatus)                                                                                             \
    X(PQunescapeBytea)

struct LibPq {
#define TARVO_PQ_MEMBER(f) decltype(&::f) f = nullptr;
    TARVO_PQ_FUNCTIONS(TARVO_PQ_MEMBER)
#undef TARVO_PQ_MEMBER
    QString error; // why it cannot be used; empty when it can
};
const LibPq& pq();

// Type oids of the server's catalogue (fixed across versions).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};
// The codes of the SQLite engine for the same faults, so that callers
// reading sqlDBCode() see one set.
int codeOfState(const char* state);
ErrorInfo errorOfResult(PGconn* c, const PGresult* r);
bool failed(const PGresult* r);

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* p) : r(p) {}
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept
    {
        std::swap(r, o.r);
        return *this;
    }
    ~Result()
    {
        if (r)
            pq().PQclear(r);
    }
};
struct Stream;

// One statement of a round trip: what it sends and what it makes of its
// answer.
struct Item {
    std::function<bool(PGconn*)> send;
    // Its answer (an error wins, else its last result), and null when it
    // succeeded or its failure: its own, or the trip's first when it was
    // skipped for that one (or never sent).
    std::function<void(Result&&, const ErrorInfo*)> take;
    int step = 0; // a queued write's, named by failedStep
    // Part of the open transaction's work: a rollback drops it unsent.
    bool unit = false;
    // Housekeeping (a DEALLOCATE): sent outside a transaction only, in a
    // segment of its own, and its failure is nobody's.
    bool quiet = false;
    // Begins a segment (a sync before it): a failure before it, outside a
    // transaction, does not skip it.
    bool segment = false;
    // A segment of its own: a sync after it as well.
    bool alone = false;
    // A queued write (or its prepare): what makes a unit's work more than its BEGIN.
    bool write = false;
    // What its failure says when the server refused it by dividing by zero
    // (a guard that changed other than the rows it must); "" for its own text.
    QString refused;
    // A FETCH of a server cursor whose further batches come as its reader
    // takes them, into this stream (Connection::stream): as the trip's last
    // item, its answer is the first batch. The statement holds it from the
    // start: the interface, told that the trip's wait ended, may run
    // another trip before the answer is taken, which reads the rest into it.
    std::shared_ptr<Stream> rows;
};

// Shared by the engine and its statements: a statement outliving its
// connection finds it gone.
struct Connection {
    PGconn* conn = nullptr;
    qint64 changes = 0;
    int counter = 0;
    Oid citext = 0;
    // The server and database, which the parameter types kept by statement
    // text belong to.
    QByteArray where;
    // A pair's nodes, "host:port" each, and the one connected to (nothing
    // for one server).
    QStringList nodes;
    QString node;
    // A pair's connect string, its connect time-out (ms) and each node's
    // address (nodes' order, "" where unknown), looked up as it connected,
    // so that a probe of the other node looks no name up.
    QByteArray target;
    int connectMs = 0;
    QStringList addresses;
    // The probe of a long wait on a pair: a connection being made to the
    // other node, when it began, when the next may, which node is next.
    PGconn* probe = nullptr;
    PostgresPollingStatusType probeState = PGRES_POLLING_WRITING;
    qint64 probeStarted = 0;
    qint64 probeNext = 0;
    qsizetype probeNode = 0;
    QString probeTarget;      // the node it asks
    bool probeTrusted = true; // a read-write answer of it counts
    // Round trips waited on, and how many of them were the set-up's.
    qint64 trips = 0;
    qint64 setUpTrips = 0;
    // What goes to the server with the next round trip, in order: a unit's
    // BEGIN and lock, its queued writes, lock waits, DEALLOCATEs.
    std::vector<Item> queued;
    // The transaction's BEGIN is queued, not yet sent.
    bool beginPending = false;
    // A unit of work holds the write lock since the trip that took it: the
    // trips it has waited on since, and its first statement (its name).
    bool locking = false;
    qint64 lockTrips = 0;
    QByteArray lockFirst;
    void lockEnded();
    // The step of the queued write whose failure failed the last trip.
    int failedStep = 0;
    // What failed the open transaction: every later statement of it fails
    // by that, not by the server's "current transaction is aborted".
    std::optional<ErrorInfo> transactionFailure;
    // The server's statement time-out (seconds, 0 none) and how long the
    // engine waits for any answer (ms, 0 for ever).
    int timeoutSeconds = 0;
    int deadlineMs = 0;
    // The connection broke; why, for every statement that still tries it.
    bool lost = false;
    ErrorInfo lostError;
    // The deadline's timer, kept from answer to answer: a wait with a
    // time-out of its own costs the kernel a timer set up and taken down at
    // every answer. It fires at armedAt (steady clock, ns; 0: not armed).
    int timer = -1;
    qint64 armedAt = 0;
    // The socket and the timer, watched from answer to answer (a poll()
    // would hang the waits on both and take them down each time).
    int events = -1;
    int watched = -1;
    // A read whose rows are still coming, a cursor's batch at a time, the
    // next batch's FETCH sent as one is taken (the server works on it while
    // the reader makes its rows), the pipeline not ended: a year's list is
    // never held whole beside the rows its reader makes of it. Another round
    // trip first reads the rest into the stream (readStreamAhead).
    std::shared_ptr<Stream> stream;
    // The syncs of the trip in flight whose answers are still on the
    // connection, and the answers read ahead of that trip's reader, in order
    // (a null is a statement's end): a statement the interface runs while
    // the trip waits (a timer, a repaint that reads) first takes the trip's
    // answers off the connection (readTripAhead), else each would take the
    // other's.
    int syncsDue = 0;
    std::deque<PGresult*> tripAhead;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // A wait the interface is told of: as it begins, whenever it asks to
    // hear again, and as it ends, with how long it has lasted.
    struct LongWait {
        ServerWaitSignal tell = serverWaitSignal();
        qint64 start = tell ? steadyNs() : 0;
        qint64 next = tell ? due(tell(true, 0)) : 0;

        LongWait() = default;
        // One the interface is not told of (tell null).
        explicit LongWait(ServerWaitSignal signal) : tell(signal), start(tell ? steadyNs() : 0), next(0) {}
        LongWait(const LongWait&) = delete;
        LongWait& operator=(const LongWait&) = delete;
        ~LongWait()
        {
            if (tell)
                tell(false, waited());
        }
        int waited() const { return int(std::min<qint64>((steadyNs() - start) / 1000000, INT_MAX)); }
        qint64 due(int ms) const { return ms < 0 ? 0 : steadyNs() + qint64(ms) * 1000000; }
        // Milliseconds to the next signal; -1 for none.
        int msToNext() const
        {
            return next > 0 ? int(std::clamp<qint64>((next - steadyNs() + 999999) / 1000000, 0, INT_MAX)) : -1;
        }
        void signal()
        {
            if (next == 0 || steadyNs() < next)
                return;
            next = due(tell(true, waited()));
        }
    };

    // The statement's text alone, its answer taken by take.
    static Item plain(const char* sql, std::function<void(Result&&, const ErrorInfo*)> take = {});

    static Item plain(QByteArray sql);

    // One statement's answer in a trip of its own (with what is queued), as
    // PQexec answers: null when the connection is gone.
    PGresult* exec(const char* sql);

    // What is queued and the items, sent together and answered in one round
    // trip (libpq's pipeline). False when any of them failed; the items'
    // take say which and why. A server that gives no answer by the deadline
    // (a frozen backend, a pulled cable) costs the connection, never the
    // client: the wait ends and the connection is given up.
    bool trip(std::vector<Item>&& own);

    // The unit's work queued and not sent, dropped (a rollback).
    void dropUnsent();

    bool unitQueued() const;

    bool send(std::vector<Item>& items);

    // The answers to the first `sent` items and their syncs.
    // A stream opened by the last of them (rows; a held one's by the one at
    // `at`, before its COMMIT) leaves the rest of its answer on the
    // connection.
    void read(std::vector<Result>& results, const std::vector<char>& synced, size_t sent,
              const std::shared_ptr<Stream>& rows = nullptr, size_t at = 0);

    // Waits until libpq has the next result whole. False when the deadline
    // passed first: the connection is given up. A broken connection is
    // true: its result says why.
    bool awaitResult(qint64 deadline, bool& timed, LongWait& slow);
    // The memory of a COPY's rows still to make ready while awaitResult waits
    // for its first answer (LongReads::readier), bytes.
    qint64 readying = 0;

    // What libpq holds of the request sent to the server by the deadline
    // (the connection does not block: a server that reads nothing, its
    // socket full, would hold a send for ever). Input is taken meanwhile,
    // as libpq asks. False when the deadline passed first; a broken
    // connection is true, its result says why.
    bool flush(qint64 deadline);

    void timedOut();

    // The probe of the wait that began at `from`: started 5 s into it and
    // again every 2 s while none is out (one in the process at a time),
    // taken on by PQconnectPoll without blocking. True when the other node
    // answered read-write: the node waited on is not the primary any more.
    // *fd and *events: the probe's socket and what it waits for (-1: none);
    // *wakeMs: when the probe must be looked at again (-1: never).
    bool probeStep(qint64 from, int* fd, short* events, int* wakeMs);
    void endProbe();
    // The wait given up for the other node that answered read-write.
    void leftFor(const QString& other);

    // The socket and the timer in the watched set; false when they cannot be.
    bool watch();

    static qint64 steadyNs();

    // The timer fires by `at`: left as it is when it fires before (a wait
    // it wakes too early arms it again), else set. False without a timer.
    bool armFor(qint64 at);

    // The error of a failed result in the system's words; a connection that
    // broke with it is given up.
    ErrorInfo errorOf(const PGresult* r);

    void drop(const ErrorInfo& why);

    // The stream's next batch of rows: one read ahead, else the server's.
    // Null at its end (the connection free again) or its failure (s.failure).
    Result nextRow(Stream& s);
    // The answers of the trip in flight and the open stream's rows, all
    // read ahead of their readers: the connection is needed.
    void readStreamAhead();
    void readTripAhead();
    // The rest of the open COPY stream read into it.
    void readCopyAhead();
    // The next answer: one read ahead, else libpq's.
    PGresult* nextResult();
    bool busy();
    // The stream's rows dropped, the rest of them read off the connection.
    void dropStream(Stream& s);
    // A COPY stream's next row (its text line, without its newline) into
    // out: one read ahead, else the server's. False at its end (the
    // connection free again) or its failure (s.failure).
    bool nextCopyRow(Stream& s, std::string& out);

private:
    // The COPY stream's next row off the connection; false at its end, its
    // result and sync read.
    // loud: a wait the interface is told of (the reader's, not one ahead).
    bool pullCopyRow(Stream& s, std::string& out, bool loud);
    // more: a full batch asks for the next (false: the reader is done).
    Result pullRow(Stream& s, bool more = true);
    void endStream();
    // The next batch's FETCH sent with its sync, its answer read later.
    bool fetchNext(Stream& s);
    // The stream's cursor done with: one in a transaction of its own ends
    // it (endOwn); one inside the caller's is closed with the next trip, as
    // the transaction's work (a rollback drops it, as it drops the cursor).
    void closeCursor(Stream& s);
    // The COMMIT of a cursor's own transaction sent, its answer read by
    // the next use of the connection (settleEnds).
    void endOwn();

public:
    // The answers of the cursors' own COMMITs still on the connection, read
    // and dropped: the next statement or question of the transaction's
    // state sees the connection as the cursor found it.
    void settleEnds();
    int endsDue = 0;
    // Cursors in transactions of their own whose COMMIT is not sent yet: a
    // cursor declared meanwhile (a statement inside the first one's wait)
    // is their guest, and their COMMIT ends it.
    int ownOpen = 0;
    // The texts whose cursors ran past their first batch: declared without
    // a hold from then on.
    QSet<QByteArray> longReads;
};

// Rows a FETCH asks for: a batch of a year's list is a few MB in libpq
// beside the cells made of the one before.
constexpr int kCursorBatch = 10000;

struct Stream {
    // Rows of a COPY of the statement to the client instead of a cursor's
    // batches: the server may plan it with workers and sends it as it
    // goes, a row a line of text; no cursor to close.
    bool copy = false;
    std::deque<std::string> copyAhead;
    // The server's cursor its rows come from, and whether it reads in a
    // transaction of its own (declared outside one).
    QByteArray cursor;
    bool own = false;
    bool guest = false;
    // Declared WITH HOLD in a transaction of its own that its first trip
    // committed: its CLOSE goes with a later trip, nobody waiting on it.
    bool held = false;
    QByteArray text; // its statement's
    // A COPY's: what its reader's rows took when last read, made ready
    // while its first rows are awaited.
    qint64 readyBytes = 0;
    // Rows read ahead of its reader, when another trip needed the connection.
    std::deque<Result> ahead;
    std::optional<ErrorInfo> failure;
    // The interface's wait, told once for the whole read.
    std::unique_ptr<Connection::LongWait> wait;
};

// A connection to one server made without blocking the thread on it:
// PQconnectPoll within ms (0: no limit of its own), the interface told of
// the wait as of a statement's, so that its windows repaint and keep what
// is typed meanwhile. Null when past ms (*timedOut set) or out of memory;
// otherwise libpq's connection, made or failed.
PGconn* connectPolled(const char* const* keys, const char* const* values, int ms, bool* timedOut);

} // namespace rt::sqlengine::pg
