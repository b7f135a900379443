// One connection to a PostgreSQL server through libpq: the statements of a
// round trip sent together in pipeline mode, their answers read in order,
// the server's errors in the runtime's terms, and a developer's trace.
#include "runtime/sql/pg_connection.h"

#include "runtime/sql/chain_server.h"
#include "runtime/sql/long_reads.h"
#include "runtime/sql/pg_nodes.h"

#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace rt::sqlengine {

namespace {
std::atomic<qint64> g_roundTrips{0};
} // namespace

qint64 postgresRoundTrips() { return g_roundTrips.load(std::memory_order_relaxed); }

namespace {
QMutex g_lockedMutex;
std::vector<LockedUnit> g_locked;
} // namespace

std::vector<LockedUnit> takeLockedUnits()
{
    QMutexLocker hold(&g_lockedMutex);
    return std::exchange(g_locked, {});
}

namespace pg {

namespace {
ErrorInfo errorOfConnection(PGconn* c)
{
    if (!c)
        return {21, QStringLiteral("Not connected to a database")};
    QString text = QString::fromUtf8(pq().PQerrorMessage(c)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The database server did not answer");
    return {pq().PQstatus(c) == CONNECTION_BAD ? kCodeLost : 1, text};
}
} // namespace

namespace {
// A developer's view of what each round trip carries (TARVO_TRIP_TRACE set):
// the texts sent, printed as the trip's answers are read. Values are not.
// A text that sets a password is cut before it.
QByteArray traced(const char* sql)
{
    QByteArray t = QByteArray(sql).simplified();
    if (const qsizetype at = t.toUpper().indexOf("PASSWORD"); at >= 0)
        t = t.left(at) + "…";
    return t.left(220);
}

struct TripTrace {
    QByteArrayList texts;
    QHash<QByteArray, QByteArray> named;
    decltype(&::PQsendQueryParams) params = nullptr;
    decltype(&::PQsendPrepare) prepare = nullptr;
    decltype(&::PQsendQueryPrepared) prepared = nullptr;
};
TripTrace* g_trace = nullptr;

void traceSends(LibPq& l)
{
    g_trace = new TripTrace;
    g_trace->params = l.PQsendQueryParams;
    g_trace->prepare = l.PQsendPrepare;
    g_trace->prepared = l.PQsendQueryPrepared;
    l.PQsendQueryParams = [](PGconn* c, const char* sql, int n, const Oid* t, const char* const* v, const int* len,
                             const int* f, int rf) {
        g_trace->texts << traced(sql);
        return g_trace->params(c, sql, n, t, v, len, f, rf);
    };
    l.PQsendPrepare = [](PGconn* c, const char* name, const char* sql, int n, const Oid* t) {
        g_trace->named.insert(QByteArray(name), traced(sql));
        if (!*name)
            g_trace->texts << "(parse) " + traced(sql);
        return g_trace->prepare(c, name, sql, n, t);
    };
    l.PQsendQueryPrepared = [](PGconn* c, const char* name, int n, const char* const* v, const int* len, const int* f,
                               int rf) {
        g_trace->texts << g_trace->named.value(QByteArray(name), "(named) " + QByteArray(name));
        return g_trace->prepared(c, name, n, v, len, f, rf);
    };
}

void traceTrip()
{
    if (!g_trace)
        return;
    fprintf(stderr, "TRIP %lld\n", static_cast<long long>(g_roundTrips.load()));
    for (const QByteArray& t : std::as_const(g_trace->texts))
        fprintf(stderr, "   %s\n", t.constData());
    g_trace->texts.clear();
}
} // namespace

const LibPq& pq()
{
    static const LibPq lib = [] {
        LibPq l;
        // Never unloaded: connections live until the program ends.
        QLibrary file(QStringLiteral("pq"), 5);
        if (!file.load()) {
            l.error = QStringLiteral("the PostgreSQL client library could not be loaded: %1").arg(file.errorString());
            return l;
        }
#define TARVO_PQ_RESOLVE(f)                                                                                            \
    l.f = reinterpret_cast<decltype(&::f)>(file.resolve(#f));                                                          \
    if (!l.f && l.error.isEmpty())                                                                                     \
        l.error = QStringLiteral("the PostgreSQL client library has no %1").arg(QLatin1String(#f));
        TARVO_PQ_FUNCTIONS(TARVO_PQ_RESOLVE)
#undef TARVO_PQ_RESOLVE
        if (qEnvironmentVariableIsSet("TARVO_TRIP_TRACE"))
            traceSends(l);
        return l;
    }();
    return lib;
}
int codeOfState(const char* state)
{
    if (!state || std::strlen(state) != 5)
        return 1;
    const QByteArray s(state, 5);
    if (s == "23505")
        return kCodeValueTaken;
    if (s == "23502")
        return 1299; // not null
    if (s.startsWith("23"))
        return 19; // constraint
    if (s == "55P03" || s == "40P01" || s == "40001")
        return 5; // busy
    if (s == "57014")
        return kCodeInterrupted;
    if (s == kChainKeysUsedUpState)
        return kCodeKeysUsedUp;
    if (s == "25006")
        return kCodeReadOnly;
    if (s.startsWith("08") || s.startsWith("57P"))
        return kCodeLost;
    return 1;
}
ErrorInfo errorOfResult(PGconn* c, const PGresult* r)
{
    if (!r)
        return errorOfConnection(c);
    const char* state = pq().PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && (std::strcmp(state, "55P03") == 0))
        return {5, QStringLiteral("database is locked")};
    const char* primary = pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    QString text = primary ? QString::fromUtf8(primary) : QString::fromUtf8(pq().PQresultErrorMessage(r)).trimmed();
    if (text.isEmpty())
        return errorOfConnection(c);
    if (const char* detail = pq().PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
    int code = state ? codeOfState(state) : (pq().PQstatus(c) == CONNECTION_BAD ? kCodeLost : 1);
    // A session on a standby: the server is named as a pair's notice names
    // it, not by the statement it refused.
    if (code == kCodeReadOnly)
        return {code,
                QStringLiteral("数据库服务器 %1:%2 是只读的备用服务器")
                    .arg(QString::fromUtf8(pq().PQhost(c)), QString::fromUtf8(pq().PQport(c)))};
    // A primary key's clash, as SQLite's extended code tells it from other unique ones.
    if (const char* constraint = pq().PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
        code == kCodeValueTaken && constraint && QByteArray(constraint).endsWith("_pkey"))
        code = kCodeKeyTaken;
    return {code, text};
}

bool failed(const PGresult* r)
{
    const ExecStatusType s = r ? pq().PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK;
}
Item Connection::plain(const char* sql, std::function<void(Result&&, const ErrorInfo*)> take)
{
    Item i;
    i.send = [sql](PGconn* c) { return pq().PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0); };
    i.take = std::move(take);
    return i;
}

Item Connection::plain(QByteArray sql)
{
    Item i;
    i.send = [sql = std::move(sql)](PGconn* c) {
        return pq().PQsendQueryParams(c, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    };
    return i;
}

PGresult* Connection::exec(const char* sql)
{
    PGresult* out = nullptr;
    std::vector<Item> one;
    one.push_back(plain(sql, [&](Result&& r, const ErrorInfo*) { std::swap(out, r.r); }));
    trip(std::move(one));
    return out;
}

bool Connection::trip(std::vector<Item>&& own)
{
    readStreamAhead();
    // Housekeeping alone is no trip's reason: it waits for one.
    if (own.empty() && !beginPending
        && std::all_of(queued.begin(), queued.end(), [](const Item& i) { return i.quiet; }))
        return true;
    // Answers read ahead of the trip in flight are its reader's: this trip
    // reads its own off the connection, its stream's whole.
    std::deque<PGresult*> theirs = std::exchange(tripAhead, {});
    failedStep = 0;
    std::vector<Item> items;
    items.reserve(queued.size() + own.size());
    // A DEALLOCATE in a transaction would share its fate: it waits for
    // the next trip outside one, and goes before everything else.
    const bool idle = conn && pq().PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (idle)
        transactionFailure.reset();
    std::vector<Item> later;
    for (Item& i : queued) {
        if (i.quiet && idle)
            items.push_back(std::move(i));
    }
    for (Item& i : queued) {
        if (i.quiet && !idle)
            later.push_back(std::move(i));
        else if (!i.quiet)
            items.push_back(std::move(i));
    }
    queued = std::move(later);
    for (Item& i : own)
        items.push_back(std::move(i));
    if (beginPending) {
        locking = true;
        lockTrips = 0;
    }
    beginPending = false;
    const bool ok = send(items);
    if (!theirs.empty()) {
        readStreamAhead();
        for (PGresult* r : theirs)
            if (conn)
                tripAhead.push_back(r);
            else if (r)
                pq().PQclear(r);
    }
    if (locking && (!conn || pq().PQtransactionStatus(conn) == PQTRANS_IDLE))
        lockEnded();
    return ok;
}

void Connection::lockEnded()
{
    {
        QMutexLocker hold(&g_lockedMutex);
        // Nobody may ever take them: the oldest go.
        if (g_locked.size() >= 10000)
            g_locked.erase(g_locked.begin(), g_locked.begin() + 5000);
        g_locked.push_back({lockTrips, QString::fromUtf8(lockFirst)});
    }
    locking = false;
    lockTrips = 0;
    lockFirst.clear();
}

void Connection::dropUnsent()
{
    const ErrorInfo none{1, QStringLiteral("Not sent: the transaction was rolled back")};
    std::vector<Item> keep;
    for (Item& i : queued) {
        if (!i.unit)
            keep.push_back(std::move(i));
        else if (i.take)
            i.take(Result(), &none);
    }
    queued = std::move(keep);
    beginPending = false;
}

bool Connection::unitQueued() const
{
    return std::any_of(queued.begin(), queued.end(), [](const Item& i) { return i.write; });
}

bool Connection::send(std::vector<Item>& items)
{
    const LibPq& q = pq();
    const size_t n = items.size();
    std::vector<Result> results(n);
    std::vector<char> synced(n, 0);
    size_t sent = 0;
    if (conn && n > 0 && q.PQenterPipelineMode(conn) == 1) {
        // libpq pushes each segment out at its sync: corked, a trip's
        // segments leave together, so a client paused between two of them
        // (a loaded machine) cannot be answered the first before it sent
        // the next. A Unix socket refuses the option; it has no packets.
        const int fd = n > 1 ? q.PQsocket(conn) : -1;
        const int on = 1;
        const bool corked = fd >= 0 && ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on) == 0;
        for (; sent < n; ++sent) {
            const Item& i = items[sent];
            if (!i.send(conn))
                break;
            const bool last = sent + 1 == n;
            const bool nextApart = !last && (items[sent + 1].quiet || items[sent + 1].segment || items[sent + 1].alone);
            if (last || i.quiet || i.alone || nextApart) {
                if (q.PQpipelineSync(conn) != 1) {
                    ++sent;
                    break;
                }
                synced[sent] = 1;
            }
        }
        // What was sent is read to its end, a failed send or not.
        if (sent > 0 && !synced[sent - 1] && q.PQpipelineSync(conn) == 1)
            synced[sent - 1] = 1;
        if (corked) {
            const int off = 0;
            ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
        }
        syncsDue = int(std::count(synced.begin(), synced.end(), 1));
        if (sent > 0) {
            // The stream's batch is the last item's, or, held, the one before
            // its COMMIT.
            std::shared_ptr<Stream> rows = sent == n ? items[n - 1].rows : nullptr;
            size_t at = sent - 1;
            if (sent == n && !rows && n >= 2 && items[n - 2].rows && items[n - 2].rows->held) {
                rows = items[n - 2].rows;
                at = n - 2;
            }
            read(results, synced, sent, rows, at);
        }
        if (conn && q.PQstatus(conn) != CONNECTION_BAD && !stream && endsDue == 0)
            q.PQexitPipelineMode(conn);
    }
    // The first failure is every skipped item's; a queued write's names
    // its step.
    std::optional<ErrorInfo> first;
    std::vector<std::optional<ErrorInfo>> errors(n);
    for (size_t i = 0; i < n; ++i) {
        const ExecStatusType st = results[i].r ? q.PQresultStatus(results[i].r) : PGRES_FATAL_ERROR;
        if (results[i].r && st != PGRES_FATAL_ERROR && st != PGRES_PIPELINE_ABORTED && st != PGRES_BAD_RESPONSE)
            continue;
        if (st == PGRES_PIPELINE_ABORTED && !first)
            continue;
        ErrorInfo e = st == PGRES_PIPELINE_ABORTED ? *first : errorOf(results[i].r);
        if (const char* state = results[i].r ? q.PQresultErrorField(results[i].r, PG_DIAG_SQLSTATE) : nullptr;
            state && std::strcmp(state, "25P02") == 0 && transactionFailure)
            e = *transactionFailure;
        if (results[i].r && !items[i].refused.isEmpty()) {
            const char* state = q.PQresultErrorField(results[i].r, PG_DIAG_SQLSTATE);
            if (state && std::strcmp(state, "22012") == 0)
                e = {kCodeRefused, items[i].refused};
        }
        errors[i] = e;
        if (!first && !items[i].quiet) {
            first = e;
            failedStep = std::max(items[i].step, 0);
        }
    }
    if (first && !transactionFailure && conn && q.PQtransactionStatus(conn) == PQTRANS_INERROR)
        transactionFailure = first;
    for (size_t i = 0; i < n; ++i) {
        if (!errors[i] && !results[i].r && first)
            errors[i] = first;
        if (errors[i] && first && !items[i].quiet && results[i].r
            && q.PQresultStatus(results[i].r) == PGRES_PIPELINE_ABORTED)
            errors[i] = first;
        if (items[i].take)
            items[i].take(std::move(results[i]), errors[i] ? &*errors[i] : nullptr);
    }
    return !first;
}

void Connection::read(std::vector<Result>& results, const std::vector<char>& synced, size_t sent,
                      const std::shared_ptr<Stream>& rows, size_t at)
{
    const LibPq& q = pq();
    g_roundTrips.fetch_add(1, std::memory_order_relaxed);
    traceTrip();
    ++trips;
    if (locking)
        ++lockTrips;
    // Each statement may take the server's time-out, counted from the answer
    // before it: a server that answers nothing is given up on within one
    // deadline, however many statements the trip carries.
    auto next = [this] { return deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : qint64(0); };
    // The server thinks before a long read's first rows: what they take
    // is made ready meanwhile, not faulted in as they come.
    struct Readying {
        qint64& bytes;
        ~Readying() { bytes = 0; }
    } readyingFor{readying};
    readying = rows && rows->copy && LongReads::readier() ? rows->readyBytes : 0;
    qint64 deadline = next();
    if (!flush(deadline)) {
        timedOut();
        return;
    }
    LongWait slow;
    bool timed = deadline > 0 && armFor(deadline);
    for (size_t i = 0; i < sent && conn; ++i) {
        PGresult* keep = nullptr;
        for (;;) {
            if (!awaitResult(deadline, timed, slow))
                break;
            PGresult* r = nextResult();
            if (!r)
                break;
            // A COPY's rows follow as its reader takes them, then its end
            // and its sync (pullCopyRow).
            if (rows && rows->copy && i == at && q.PQresultStatus(r) == PGRES_COPY_OUT) {
                readying = 0;
                if (keep)
                    q.PQclear(keep);
                results[i] = Result(r);
                stream = rows;
                return;
            }
            if (q.PQresultStatus(r) == PGRES_COPY_OUT) {
                // A COPY anywhere else has no reader: its rows are dropped
                // (its statement fails, finding no stream).
                for (char* row = nullptr; q.PQgetCopyData(conn, &row, 0) > 0; row = nullptr)
                    q.PQfreemem(row);
            }
            if (q.PQresultStatus(r) == PGRES_PIPELINE_SYNC && !keep) {
                q.PQclear(r);
                continue;
            }
            if (keep && q.PQresultStatus(keep) == PGRES_FATAL_ERROR) {
                q.PQclear(r);
                continue;
            }
            if (keep)
                q.PQclear(keep);
            keep = r;
            if (q.PQstatus(conn) == CONNECTION_BAD)
                break;
        }
        results[i] = Result(keep);
        if (!conn || q.PQstatus(conn) == CONNECTION_BAD)
            return;
        deadline = next();
        // The segment's sync; a failure before it is the segment's end
        // failing (its implicit commit), which is the item's.
        for (int nulls = 0, ended = 0; synced[i] && !ended && nulls < 2;) {
            if (!awaitResult(deadline, timed, slow))
                return;
            PGresult* r = nextResult();
            if (!r) {
                ++nulls;
                continue;
            }
            ended = q.PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            if (!ended && pg::failed(r) && !pg::failed(results[i].r))
                results[i] = Result(r);
            else
                q.PQclear(r);
            if (!conn || q.PQstatus(conn) == CONNECTION_BAD)
                return;
        }
    }
    // The cursor's first batch: a full one may have more behind it, asked
    // for now; a shorter one was its last.
    const PGresult* first = rows && sent > 0 && conn ? results[at].r : nullptr;
    // A held cursor's COMMIT: after a failed batch a rollback, the cursor
    // gone with it; failed itself (a row after the batch failed as the
    // server kept them), the batch read, then that failure.
    if (rows && rows->held
        && (!first || q.PQresultStatus(first) != PGRES_TUPLES_OK || at + 1 >= sent || pg::failed(results[at + 1].r))) {
        rows->held = false;
        if (first && q.PQresultStatus(first) == PGRES_TUPLES_OK)
            rows->failure = at + 1 < sent ? errorOf(results[at + 1].r) : errorOf(nullptr);
        return;
    }
    if (!first || q.PQresultStatus(first) != PGRES_TUPLES_OK || q.PQntuples(first) < kCursorBatch) {
        // Its own transaction ends, failed or not; a failure inside the
        // caller's leaves it failed.
        if (rows && conn && (rows->own || rows->held || (first && q.PQresultStatus(first) == PGRES_TUPLES_OK)))
            closeCursor(*rows);
        return;
    }
    if (rows->held)
        longReads.insert(rows->text);
    stream = rows;
    if (!fetchNext(*rows))
        endStream();
}

bool Connection::awaitResult(qint64 deadline, bool& timed, LongWait& slow)
{
    const LibPq& q = pq();
    const qint64 from = steadyNs();
    while (busy()) {
        if (readying > 0) {
            // A slice made ready between looks at the socket, while nothing
            // came and no deadline passed.
            pollfd s{q.PQsocket(conn), POLLIN, 0};
            if (::poll(&s, 1, 0) == 0 && (deadline == 0 || steadyNs() < deadline)) {
                if (!LongReads::readier()(readying))
                    readying = 0;
                slow.signal();
                continue;
            }
        }
        int probeFd = -1, probeWake = -1;
        short probeEvents = 0;
        if (!nodes.isEmpty() && probeStep(from, &probeFd, &probeEvents, &probeWake)) {
            endProbe();
            return false;
        }
        pollfd p[3] = {{q.PQsocket(conn), POLLIN, 0}, {timer, POLLIN, 0}, {probeFd, probeEvents, 0}};
        // Without the timer, the wait has a time-out of its own.
        int wait = -1;
        if (deadline > 0 && !timed)
            wait = int(std::clamp<qint64>((deadline - steadyNs() + 999999) / 1000000, 0, INT_MAX));
        int signal = slow.msToNext();
        if (probeWake >= 0 && (signal < 0 || probeWake < signal))
            signal = probeWake;
        if (signal >= 0 && (wait < 0 || signal < wait))
            wait = signal;
        int n = 0;
        if (timed && probeFd < 0 && watch()) {
            epoll_event ready[2];
            n = ::epoll_wait(events, ready, 2, signal);
            for (int i = 0; i < n; ++i)
                p[ready[i].data.u32].revents = short(ready[i].events);
        } else if (probeFd >= 0) {
            // The timer's slot stays in place when there is none.
            if (!timed)
                p[1].fd = -1;
            n = ::poll(p, 3, wait);
            if (n > 0 && p[2].revents && !p[0].revents && !(timed && p[1].revents))
                continue; // the probe's, taken on at the loop's top
        } else {
            n = ::poll(p, timed ? 2 : 1, wait);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0 && timed && p[1].revents && !p[0].revents) {
            uint64_t fired = 0;
            [[maybe_unused]] const ssize_t r = ::read(timer, &fired, sizeof fired);
            armedAt = 0;
            // Armed for an earlier statement's deadline: not this one's yet.
            if (steadyNs() < deadline) {
                timed = armFor(deadline);
                continue;
            }
            n = 0;
        } else if (n == 0 && (deadline == 0 || steadyNs() < deadline)) {
            slow.signal();
            continue;
        }
        if (n == 0) {
            endProbe();
            timedOut();
            return false;
        }
        if (n < 0 || !q.PQconsumeInput(conn)) {
            endProbe();
            return true; // the result carries the reason
        }
    }
    endProbe();
    return conn != nullptr;
}

namespace {

constexpr qint64 kProbeAfterNs = 5000000000LL;
constexpr qint64 kProbeEveryNs = 2000000000LL;
// The process's one probe: a connection that holds it, any other waits.
std::atomic<const Connection*> g_prober{nullptr};

int msUntil(qint64 at, qint64 now) { return int(std::clamp<qint64>((at - now + 999999) / 1000000, 0, INT_MAX)); }

} // namespace

bool Connection::probeStep(qint64 from, int* fd, short* events, int* wakeMs)
{
    const LibPq& q = pq();
    const qint64 now = steadyNs();
    if (!probe) {
        const qint64 due = std::max(from + kProbeAfterNs, probeNext);
        if (now < due) {
            *wakeMs = msUntil(due, now);
            return false;
        }
        const Connection* none = nullptr;
        if (!g_prober.compare_exchange_strong(none, this)) {
            probeNext = now + kProbeEveryNs;
            *wakeMs = msUntil(probeNext, now);
            return false;
        }
        probeStarted = now;
        probeNext = now + kProbeEveryNs;
        // The next other node that has an address. Of one left behind (an
        // old primary that took a session and committed nothing, its keeper
        // gone: read-write still) a read-write answer says nothing of where
        // the primary is; a read-only one says it is a standby now.
        QString other, address;
        for (qsizetype k = 0; k < nodes.size() && other.isEmpty(); ++k) {
            const qsizetype i = (probeNode + k) % nodes.size();
            if (nodes.at(i) != node && !addresses.value(i).isEmpty()) {
                other = nodes.at(i);
                address = addresses.at(i);
                probeNode = i + 1;
            }
        }
        probeTarget = other;
        probeTrusted = other.isEmpty() || !nodeLeftBehind(nodes, other);
        if (!other.isEmpty()) {
            const qsizetype colon = other.lastIndexOf(QLatin1Char(':'));
            const QByteArray host = other.left(colon).toUtf8(), port = other.mid(colon + 1).toUtf8(),
                             addr = address.toUtf8();
            char* bad = nullptr;
            PQconninfoOption* options = q.PQconninfoParse(target.constData(), &bad);
            if (bad)
                q.PQfreemem(bad);
            std::vector<const char*> keys{"host", "hostaddr", "port", "target_session_attrs"},
                values{host.constData(), addr.constData(), port.constData(), "read-write"};
            for (const PQconninfoOption* o = options; o && o->keyword; ++o)
                if (o->val && std::strcmp(o->keyword, "host") != 0 && std::strcmp(o->keyword, "hostaddr") != 0
                    && std::strcmp(o->keyword, "port") != 0 && std::strcmp(o->keyword, "target_session_attrs") != 0) {
                    keys.push_back(o->keyword);
                    values.push_back(o->val);
                }
            keys.push_back(nullptr);
            values.push_back(nullptr);
            probe = q.PQconnectStartParams(keys.data(), values.data(), 0);
            if (options)
                q.PQconninfoFree(options);
            probeState = PGRES_POLLING_WRITING;
        }
        if (!probe || q.PQstatus(probe) == CONNECTION_BAD) {
            endProbe();
            *wakeMs = msUntil(probeNext, now);
            return false;
        }
    } else if (probeState != PGRES_POLLING_OK && probeState != PGRES_POLLING_FAILED) {
        probeState = q.PQconnectPoll(probe);
    }
    if (probeState == PGRES_POLLING_OK && q.PQstatus(probe) == CONNECTION_OK) {
        if (!probeTrusted) {
            endProbe();
            *wakeMs = msUntil(probeNext, now);
            return false;
        }
        leftFor(probeTarget);
        return true;
    }
    if (probeState == PGRES_POLLING_FAILED && std::strstr(q.PQerrorMessage(probe), "read-only"))
        nodeDemoted(nodes, probeTarget);
    // Failed, or past the connect time-out (PQconnectPoll keeps none).
    if (probeState == PGRES_POLLING_FAILED || (connectMs > 0 && now - probeStarted >= qint64(connectMs) * 1000000)) {
        endProbe();
        *wakeMs = msUntil(probeNext, now);
        return false;
    }
    *fd = q.PQsocket(probe);
    *events = probeState == PGRES_POLLING_READING ? short(POLLIN) : short(POLLOUT);
    const qint64 limit = connectMs > 0 ? probeStarted + qint64(connectMs) * 1000000 : 0;
    *wakeMs = limit > 0 ? msUntil(limit, now) : -1;
    return false;
}

void Connection::endProbe()
{
    if (probe) {
        pq().PQfinish(probe);
        probe = nullptr;
    }
    const Connection* self = this;
    g_prober.compare_exchange_strong(self, nullptr);
}

// The hung node is left, never cancelled (libpq's cancel waits for the
// server to close the connection, which a hung postmaster never does), and
// goes last in its pair's order. Its commit's answer, if one was sent, is
// lost: a save's retry finds it by its key or stores it once.
void Connection::leftFor(const QString& other)
{
    nodeTimedOut(nodes, node);
    nodeAnswered(nodes, other);
    drop({kCodeLost, QStringLiteral("数据库服务器 %1 没有答复，%2 已接替它：正在重新连接").arg(node, other)});
}

// A send that waits on a hung primary (its kernel's buffers full) is left
// for the other node as an answer's wait is (probeStep): the connection is
// dropped, and the read finds it gone.
bool Connection::flush(qint64 deadline)
{
    const LibPq& q = pq();
    const qint64 from = steadyNs();
    while (q.PQflush(conn) == 1) {
        int probeFd = -1, probeWake = -1;
        short probeEvents = 0;
        if (!nodes.isEmpty() && probeStep(from, &probeFd, &probeEvents, &probeWake)) {
            endProbe();
            return true;
        }
        pollfd p[2] = {{q.PQsocket(conn), POLLIN | POLLOUT, 0}, {probeFd, probeEvents, 0}};
        int wait = deadline > 0 ? msUntil(deadline, steadyNs()) : -1;
        if (probeWake >= 0 && (wait < 0 || probeWake < wait))
            wait = probeWake;
        const int n = ::poll(p, 2, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && deadline > 0 && steadyNs() >= deadline) {
            endProbe();
            return false;
        }
        if (n == 0 || (n > 0 && !p[0].revents))
            continue; // the probe's, taken on at the loop's top
        if (n < 0 || ((p[0].revents & POLLIN) && !q.PQconsumeInput(conn))) {
            endProbe();
            return true;
        }
    }
    endProbe();
    return true;
}

// Given up, never cancelled: a commit cancelled while it waits for a
// synchronous standby answers "COMMIT" with a warning alone, for a
// transaction that a failover then rewinds away. Its answer is lost, and a
// save's retry finds it by its key or stores it once. The node goes last in
// its pair's order: it may take connections and commit nothing.
void Connection::timedOut()
{
    if (!nodes.isEmpty())
        nodeTimedOut(nodes, node);
    drop({kCodeInterrupted,
          QStringLiteral("数据库服务器没有答复：%1 秒内没有回音，连接已断开").arg((deadlineMs + 999) / 1000)});
}

bool Connection::watch()
{
    const int socket = pq().PQsocket(conn);
    if (events >= 0 && watched == socket)
        return true;
    if (events < 0) {
        events = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event t{};
        t.events = EPOLLIN;
        t.data.u32 = 1;
        if (events >= 0 && ::epoll_ctl(events, EPOLL_CTL_ADD, timer, &t) != 0) {
            ::close(events);
            events = -1;
        }
        if (events < 0)
            return false;
    }
    if (watched >= 0)
        ::epoll_ctl(events, EPOLL_CTL_DEL, watched, nullptr);
    watched = -1;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = 0;
    if (::epoll_ctl(events, EPOLL_CTL_ADD, socket, &e) != 0)
        return false;
    watched = socket;
    return true;
}

qint64 Connection::steadyNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool Connection::armFor(qint64 at)
{
    if (timer < 0)
        timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer < 0)
        return false;
    if (armedAt > 0 && armedAt <= at)
        return true;
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(at / 1000000000);
    spec.it_value.tv_nsec = long(at % 1000000000);
    if (::timerfd_settime(timer, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        armedAt = 0;
        return false;
    }
    armedAt = at;
    return true;
}

ErrorInfo Connection::errorOf(const PGresult* r)
{
    if (!conn)
        return lost ? lostError : ErrorInfo{21, QStringLiteral("Not connected to a database")};
    ErrorInfo e = errorOfResult(conn, r);
    if (pq().PQstatus(conn) == CONNECTION_BAD) {
        e = {kCodeLost, QStringLiteral("与数据库服务器的连接已中断：%1").arg(e.text)};
        drop(e);
    } else if (e.dbCode == kCodeInterrupted) {
        e.text = QStringLiteral("数据库服务器执行语句超过 %1 秒，已取消（%2）").arg(timeoutSeconds).arg(e.text);
    }
    return e;
}

void Connection::drop(const ErrorInfo& why)
{
    if (stream) {
        stream->failure = why;
        stream.reset();
    }
    if (conn)
        pq().PQfinish(conn);
    conn = nullptr;
    syncsDue = 0;
    endsDue = 0;
    ownOpen = 0;
    for (PGresult* r : std::exchange(tripAhead, {}))
        if (r)
            pq().PQclear(r);
    queued.clear();
    beginPending = false;
    if (locking)
        lockEnded();
    lost = true;
    lostError = why;
}

namespace {

// A stream's answer that fails it; its end and its sync do not.
bool streamFailed(const PGresult* r)
{
    const ExecStatusType s = pq().PQresultStatus(r);
    return s == PGRES_FATAL_ERROR || s == PGRES_BAD_RESPONSE;
}

} // namespace

Result Connection::nextRow(Stream& s)
{
    if (s.ahead.empty() && stream.get() == &s) {
        Result r = pullRow(s);
        // Else the interface, told of the wait, may have read the rest into it.
        if (r.r || s.ahead.empty())
            return r;
    }
    if (s.ahead.empty())
        return {};
    Result r = std::move(s.ahead.front());
    s.ahead.pop_front();
    return r;
}

void Connection::readStreamAhead()
{
    readTripAhead();
    while (stream) {
        const std::shared_ptr<Stream> s = stream;
        Result r = pullRow(*s);
        if (!r.r)
            break;
        s->ahead.push_back(std::move(r));
    }
    settleEnds();
}

void Connection::readTripAhead()
{
    // A COPY's sync comes after its rows: they are read first.
    readCopyAhead();
    if (syncsDue == 0)
        return;
    const LibPq& q = pq();
    // Quiet: the interface that runs this statement is inside that trip's
    // wait. Read aside first, where the waits below do not take them.
    std::deque<PGresult*> ahead = std::exchange(tripAhead, {});
    LongWait quiet(nullptr);
    bool ended = false;
    while (conn && syncsDue > 0) {
        const qint64 deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
        bool timed = deadline > 0 && armFor(deadline);
        if (!awaitResult(deadline, timed, quiet))
            break;
        PGresult* r = nextResult();
        // Two ends in a row: libpq has nothing more of it.
        if (!r && ended) {
            syncsDue = 0;
            break;
        }
        ended = !r;
        ahead.push_back(r);
        if (q.PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    for (PGresult* r : ahead)
        if (conn)
            tripAhead.push_back(r);
        else if (r)
            q.PQclear(r);
}

PGresult* Connection::nextResult()
{
    if (!tripAhead.empty()) {
        PGresult* r = tripAhead.front();
        tripAhead.pop_front();
        return r;
    }
    if (!conn)
        return nullptr;
    PGresult* r = pq().PQgetResult(conn);
    if (r && syncsDue > 0 && pq().PQresultStatus(r) == PGRES_PIPELINE_SYNC)
        --syncsDue;
    return r;
}

bool Connection::busy() { return conn && tripAhead.empty() && pq().PQisBusy(conn); }

void Connection::dropStream(Stream& s)
{
    if (s.copy) {
        // A COPY has no end but its last row: the rest is read and dropped.
        for (std::string row; stream.get() == &s && pullCopyRow(s, row, false);)
            ;
        s.copyAhead.clear();
        return;
    }
    if (stream.get() == &s)
        pullRow(s, false);
    s.ahead.clear();
}

bool Connection::nextCopyRow(Stream& s, std::string& out)
{
    if (s.copyAhead.empty() && stream.get() == &s && pullCopyRow(s, out, true))
        return true;
    // Else the interface, told of the wait, may have read the rest into it.
    if (s.copyAhead.empty())
        return false;
    out = std::move(s.copyAhead.front());
    s.copyAhead.pop_front();
    return true;
}

void Connection::readCopyAhead()
{
    while (stream && stream->copy) {
        const std::shared_ptr<Stream> s = stream;
        std::string row;
        if (!pullCopyRow(*s, row, false))
            break;
        s->copyAhead.push_back(std::move(row));
    }
}

bool Connection::pullCopyRow(Stream& s, std::string& out, bool loud)
{
    const LibPq& q = pq();
    LongWait quiet(nullptr);
    // Each row within the deadline, counted from the one before.
    qint64 deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
    int got = 0;
    while (conn && stream.get() == &s) {
        char* buf = nullptr;
        got = q.PQgetCopyData(conn, &buf, 1);
        if (got > 0) {
            out.assign(buf, size_t(got) - (buf[got - 1] == '\n' ? 1 : 0));
            q.PQfreemem(buf);
            return true;
        }
        if (got < 0)
            break;
        // Nothing whole yet: the socket, the deadline and the interface's
        // signals (which may run a statement that reads the rest ahead).
        if (loud && !s.wait)
            s.wait = std::make_unique<LongWait>();
        LongWait& slow = loud ? *s.wait : quiet;
        int wait = deadline > 0 ? int(std::clamp<qint64>((deadline - steadyNs() + 999999) / 1000000, 0, INT_MAX)) : -1;
        if (const int signal = slow.msToNext(); signal >= 0 && (wait < 0 || signal < wait))
            wait = signal;
        pollfd p{q.PQsocket(conn), POLLIN, 0};
        const int n = ::poll(&p, 1, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            if (deadline > 0 && steadyNs() >= deadline) {
                timedOut();
                break;
            }
            slow.signal();
            continue;
        }
        if (n < 0 || !q.PQconsumeInput(conn))
            got = -2; // the result says why
        else
            deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
        if (got == -2)
            break;
    }
    if (!conn || stream.get() != &s) {
        if (!conn && !s.failure)
            s.failure = errorOf(nullptr);
        if (!conn)
            stream.reset();
        return false;
    }
    // Its end: the COPY's result (a row that failed fails it), then its sync.
    for (;;) {
        const qint64 until = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
        bool timed = until > 0 && armFor(until);
        if (!awaitResult(until, timed, quiet))
            break;
        PGresult* r = nextResult();
        if (!r)
            continue;
        const ExecStatusType st = q.PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            q.PQclear(r);
            break;
        }
        if (streamFailed(r) && !s.failure)
            s.failure = errorOf(r);
        q.PQclear(r);
        if (!conn || q.PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    if (!conn || stream.get() != &s) {
        if (!s.failure)
            s.failure = errorOf(nullptr);
        if (!conn)
            stream.reset();
        return false;
    }
    if (got == -2 && !s.failure)
        s.failure = errorOf(nullptr);
    endStream();
    return false;
}

bool Connection::fetchNext(Stream& s)
{
    const LibPq& q = pq();
    const QByteArray sql = "FETCH FORWARD " + QByteArray::number(kCursorBatch) + " FROM " + s.cursor;
    // A statement run inside the first batch's wait (readTripAhead) may
    // have ended the pipeline its trip began.
    if (q.PQenterPipelineMode(conn) != 1
        || q.PQsendQueryParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1
        || q.PQpipelineSync(conn) != 1) {
        // Half sent, the connection's state is nobody's to know: given up.
        s.failure = errorOf(nullptr);
        drop(*s.failure);
        return false;
    }
    // A round trip of its own, if one its reader rarely waits for whole.
    ++syncsDue;
    g_roundTrips.fetch_add(1, std::memory_order_relaxed);
    traceTrip();
    ++trips;
    if (locking)
        ++lockTrips;
    if (!flush(deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0)) {
        timedOut();
        return false;
    }
    return conn != nullptr;
}

void Connection::closeCursor(Stream& s)
{
    if (s.own) {
        s.own = false;
        ownOpen = std::max(ownOpen - 1, 0);
        endOwn();
        return;
    }
    if (s.guest)
        return;
    if (s.held) {
        // Outside a transaction, with the next trip that goes outside one.
        s.held = false;
        Item i = plain("CLOSE " + s.cursor);
        i.quiet = true;
        queued.push_back(std::move(i));
        return;
    }
    Item i = plain("CLOSE " + s.cursor);
    i.unit = true;
    queued.push_back(std::move(i));
}

void Connection::endOwn()
{
    const LibPq& q = pq();
    if (!conn)
        return;
    if (q.PQenterPipelineMode(conn) != 1
        || q.PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1
        || q.PQpipelineSync(conn) != 1) {
        drop(errorOf(nullptr));
        return;
    }
    ++endsDue;
    if (!flush(deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0))
        timedOut();
}

void Connection::settleEnds()
{
    const LibPq& q = pq();
    LongWait quiet(nullptr);
    while (conn && endsDue > 0) {
        const qint64 deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
        bool timed = deadline > 0 && armFor(deadline);
        if (!awaitResult(deadline, timed, quiet))
            break;
        PGresult* r = q.PQgetResult(conn);
        if (!r)
            continue;
        if (q.PQresultStatus(r) == PGRES_PIPELINE_SYNC)
            --endsDue;
        // A read's transaction has nothing to fail by but a broken
        // connection, which the next statement finds.
        q.PQclear(r);
        if (q.PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    if (!conn || q.PQstatus(conn) == CONNECTION_BAD) {
        endsDue = 0;
        return;
    }
    if (endsDue == 0 && !stream && syncsDue == 0 && q.PQpipelineStatus(conn) != PQ_PIPELINE_OFF)
        q.PQexitPipelineMode(conn);
}

// The open stream's next batch off the connection, each answer within the
// deadline as a trip's are; a full one sends the FETCH of the next (more),
// the last one (or a failure) ends the stream and the pipeline.
Result Connection::pullRow(Stream& s, bool more)
{
    const LibPq& q = pq();
    if (busy()) {
        // The interface told of the wait may read on the connection (which
        // reads this stream's rest into it): this pull then has nothing more.
        if (!s.wait)
            s.wait = std::make_unique<LongWait>();
        if (stream.get() != &s)
            return {};
        const qint64 deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
        bool timed = deadline > 0 && armFor(deadline);
        // Past the deadline the connection is given up (drop ends the stream).
        if (!awaitResult(deadline, timed, *s.wait) || stream.get() != &s)
            return {};
    }
    if (!conn) {
        s.failure = errorOf(nullptr);
        stream.reset();
        return {};
    }
    // The FETCH's answer, then its end and its sync, which follow it at
    // once: no wait the interface is told of, which could run a statement
    // before the sync is read.
    Result batch;
    LongWait quiet(nullptr);
    for (bool first = true;; first = false) {
        if (!first) {
            const qint64 deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
            bool timed = deadline > 0 && armFor(deadline);
            if (!awaitResult(deadline, timed, quiet))
                break;
        }
        PGresult* r = nextResult();
        if (!r)
            continue;
        const ExecStatusType st = q.PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            q.PQclear(r);
            break;
        }
        if (st == PGRES_TUPLES_OK && !batch.r) {
            batch = Result(r);
        } else {
            if (streamFailed(r) && !s.failure)
                s.failure = errorOf(r); // a broken connection is dropped by it, its stream ended
            q.PQclear(r);
        }
        if (!conn || q.PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    if (!conn) {
        if (!s.failure)
            s.failure = errorOf(nullptr);
        stream.reset();
        return {};
    }
    if (stream.get() != &s)
        return {};
    const bool full = batch.r && !s.failure && q.PQntuples(batch.r) >= kCursorBatch;
    if (!full || !more || !fetchNext(s))
        endStream();
    if (!batch.r || q.PQntuples(batch.r) == 0)
        return {};
    return batch;
}

void Connection::endStream()
{
    const LibPq& q = pq();
    const std::shared_ptr<Stream> s = std::move(stream);
    if (!conn) {
        if (!s->failure)
            s->failure = errorOf(nullptr);
        return;
    }
    // One inside the caller's transaction that failed goes with its rollback.
    if (!s->copy && (s->own || s->held || !s->failure))
        closeCursor(*s);
    if (q.PQstatus(conn) != CONNECTION_BAD && endsDue == 0)
        q.PQexitPipelineMode(conn);
    if (s->failure && !transactionFailure && q.PQtransactionStatus(conn) == PQTRANS_INERROR)
        transactionFailure = s->failure;
    if (locking && q.PQtransactionStatus(conn) == PQTRANS_IDLE)
        lockEnded();
}

Connection::~Connection()
{
    endProbe();
    queued.clear();
    for (PGresult* r : tripAhead)
        if (r)
            pq().PQclear(r);
    if (events >= 0)
        ::close(events);
    if (timer >= 0)
        ::close(timer);
}

PGconn* connectPolled(const char* const* keys, const char* const* values, int ms, bool* timedOut)
{
    const LibPq& q = pq();
    *timedOut = false;
    PGconn* c = q.PQconnectStartParams(keys, values, 0);
    if (!c || q.PQstatus(c) == CONNECTION_BAD)
        return c;
    Connection::LongWait slow;
    const qint64 deadline = ms > 0 ? Connection::steadyNs() + qint64(ms) * 1000000 : 0;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        int wait = deadline > 0 ? msUntil(deadline, Connection::steadyNs()) : -1;
        if (const int signal = slow.msToNext(); signal >= 0 && (wait < 0 || signal < wait))
            wait = signal;
        pollfd p{q.PQsocket(c), state == PGRES_POLLING_READING ? short(POLLIN) : short(POLLOUT), 0};
        const int n = ::poll(&p, 1, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            if (deadline > 0 && Connection::steadyNs() >= deadline) {
                q.PQfinish(c);
                *timedOut = true;
                return nullptr;
            }
            slow.signal();
            continue;
        }
        state = q.PQconnectPoll(c);
    }
    return c;
}

} // namespace pg

} // namespace rt::sqlengine
