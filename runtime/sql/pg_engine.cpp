// PostgreSQL through libpq: the second engine behind the transaction, for a
// shop whose clients share one database server. Statements are prepared once
// (the server infers each parameter's type from its use) and values travel as
// text, so numerics stay exact; results are read whole, so a cursor never
// holds the connection and a reader never holds a lock.

#include "runtime/core/clock.h"
#include "runtime/core/decimal_text.h"
#include "runtime/sql/chain_server.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/moment_text.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/sqlite_support.h"

#include <QLibrary>
#include <QList>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QVector>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <QStringEncoder>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace rt::sqlengine {

namespace {

std::atomic<qint64> g_roundTrips{0};

// libpq is opened at the first connect, not when the program starts: it
// brings some twenty libraries (TLS, Kerberos, LDAP) that a client on a
// database file never uses, and every start would load and relocate them.
#define TARVO_PQ_FUNCTIONS(X)                                                                                          \
    X(PQclear)                                                                                                         \
    X(PQcmdStatus)                                                                                                     \
    X(PQcmdTuples)                                                                                                     \
    X(PQconnectdb)                                                                                                     \
    X(PQconsumeInput)                                                                                                  \
    X(PQencryptPasswordConn)                                                                                           \
    X(PQerrorMessage)                                                                                                  \
    X(PQfinish)                                                                                                        \
    X(PQfmod)                                                                                                          \
    X(PQflush)                                                                                                         \
    X(PQfname)                                                                                                         \
    X(PQfreemem)                                                                                                       \
    X(PQftable)                                                                                                        \
    X(PQftype)                                                                                                         \
    X(PQgetResult)                                                                                                     \
    X(PQgetisnull)                                                                                                     \
    X(PQgetlength)                                                                                                     \
    X(PQgetvalue)                                                                                                      \
    X(PQisBusy)                                                                                                        \
    X(PQnfields)                                                                                                       \
    X(PQnparams)                                                                                                       \
    X(PQntuples)                                                                                                       \
    X(PQparamtype)                                                                                                     \
    X(PQresultErrorField)                                                                                              \
    X(PQresultErrorMessage)                                                                                            \
    X(PQresultStatus)                                                                                                  \
    X(PQsendDescribePrepared)                                                                                          \
    X(PQsendPrepare)                                                                                                   \
    X(PQsendQuery)                                                                                                     \
    X(PQsendQueryParams)                                                                                               \
    X(PQsendQueryPrepared)                                                                                             \
    X(PQsetNoticeProcessor)                                                                                            \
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
        return l;
    }();
    return lib;
}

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
int codeOfState(const char* state)
{
    if (!state || std::strlen(state) != 5)
        return 1;
    const QByteArray s(state, 5);
    if (s == "23505")
        return 2067; // unique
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
    if (s.startsWith("08") || s.startsWith("57P"))
        return kCodeLost;
    return 1;
}

ErrorInfo errorOfConnection(PGconn* c)
{
    if (!c)
        return {21, QStringLiteral("Not connected to a database")};
    QString text = QString::fromUtf8(pq().PQerrorMessage(c)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The database server did not answer");
    return {pq().PQstatus(c) == CONNECTION_BAD ? kCodeLost : 1, text};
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
    // A primary key's clash, as SQLite's extended code tells it from other unique ones.
    if (const char* constraint = pq().PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
        code == 2067 && constraint && QByteArray(constraint).endsWith("_pkey"))
        code = kCodeKeyTaken;
    return {code, text};
}

bool failed(const PGresult* r)
{
    const ExecStatusType s = r ? pq().PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK;
}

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

// Shared by the engine and its statements: a statement outliving its
// connection finds it gone.
struct Connection {
    PGconn* conn = nullptr;
    qint64 changes = 0;
    int counter = 0;
    Oid citext = 0;
    // Round trips waited on, and how many of them were the set-up's.
    qint64 trips = 0;
    qint64 setUpTrips = 0;
    // Prepared statements whose objects are gone, dropped in one go.
    QList<QByteArray> stale;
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

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        if (events >= 0)
            ::close(events);
        if (timer >= 0)
            ::close(timer);
    }

    // What send() sent, answered as PQexec answers (an error wins, else the
    // last result), or null. A server that gives no answer by the deadline
    // (a frozen backend, a pulled cable) costs the connection, never the
    // client: the wait ends and the connection is given up.
    template <class Send> PGresult* run(const Send& send)
    {
        if (!conn || !send(conn))
            return nullptr;
        g_roundTrips.fetch_add(1, std::memory_order_relaxed);
        ++trips;
        return answer();
    }

    // The answer to what was sent, as run() gives it.
    PGresult* answer()
    {
        const LibPq& q = pq();
        const qint64 deadline = deadlineMs > 0 ? steadyNs() + qint64(deadlineMs) * 1000000 : 0;
        if (!flush(deadline)) {
            timedOut();
            return nullptr;
        }
        LongWait slow;
        bool timed = deadline > 0 && armFor(deadline);
        PGresult* keep = nullptr;
        for (;;) {
            while (q.PQisBusy(conn)) {
                pollfd p[2] = {{q.PQsocket(conn), POLLIN, 0}, {timer, POLLIN, 0}};
                // Without the timer, the wait has a time-out of its own.
                int wait = -1;
                if (deadline > 0 && !timed)
                    wait = int(std::clamp<qint64>((deadline - steadyNs() + 999999) / 1000000, 0, INT_MAX));
                const int signal = slow.msToNext();
                if (signal >= 0 && (wait < 0 || signal < wait))
                    wait = signal;
                int n = 0;
                if (timed && watch()) {
                    epoll_event ready[2];
                    n = ::epoll_wait(events, ready, 2, signal);
                    for (int i = 0; i < n; ++i)
                        p[ready[i].data.u32].revents = short(ready[i].events);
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
                    if (keep)
                        q.PQclear(keep);
                    timedOut();
                    return nullptr;
                }
                if (n < 0 || !q.PQconsumeInput(conn))
                    break; // the result below carries the reason
            }
            PGresult* r = q.PQgetResult(conn);
            if (!r)
                break;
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
        return keep;
    }

    // A wait the interface is told of once it lasted about a second: then
    // every 50 ms, and when it ends.
    struct LongWait {
        ServerWaitSignal tell = serverWaitSignal();
        qint64 next = tell ? steadyNs() + 1000000000 : 0;
        bool told = false;

        LongWait() = default;
        LongWait(const LongWait&) = delete;
        LongWait& operator=(const LongWait&) = delete;
        ~LongWait()
        {
            if (told)
                tell(false);
        }
        // Milliseconds to the next signal; -1 for none.
        int msToNext() const
        {
            return next > 0 ? int(std::clamp<qint64>((next - steadyNs() + 999999) / 1000000, 0, INT_MAX)) : -1;
        }
        void signal()
        {
            if (next == 0 || steadyNs() < next)
                return;
            told = true;
            tell(true);
            next = steadyNs() + 50000000;
        }
    };

    // What libpq holds of the request sent to the server by the deadline
    // (the connection does not block: a server that reads nothing, its
    // socket full, would hold a send for ever). Input is taken meanwhile,
    // as libpq asks. False when the deadline passed first; a broken
    // connection is true, its result says why.
    bool flush(qint64 deadline)
    {
        const LibPq& q = pq();
        int pending;
        while ((pending = q.PQflush(conn)) == 1) {
            pollfd p{q.PQsocket(conn), POLLIN | POLLOUT, 0};
            const int wait =
                deadline > 0 ? int(std::clamp<qint64>((deadline - steadyNs() + 999999) / 1000000, 0, INT_MAX)) : -1;
            const int n = ::poll(&p, 1, wait);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                return false;
            if (n < 0 || ((p.revents & POLLIN) && !q.PQconsumeInput(conn)))
                return true;
        }
        return true;
    }

    void timedOut()
    {
        drop({kCodeInterrupted,
              QStringLiteral("数据库服务器没有答复：%1 秒内没有回音，连接已断开").arg((deadlineMs + 999) / 1000)});
    }

    // The socket and the timer in the watched set; false when they cannot be.
    bool watch()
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

    static qint64 steadyNs()
    {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    // The timer fires by `at`: left as it is when it fires before (a wait
    // it wakes too early arms it again), else set. False without a timer.
    bool armFor(qint64 at)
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

    PGresult* exec(const char* sql)
    {
        return run([sql](PGconn* c) { return pq().PQsendQuery(c, sql); });
    }

    // The error of a failed result in the system's words; a connection that
    // broke with it is given up.
    ErrorInfo errorOf(const PGresult* r)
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

    void drop(const ErrorInfo& why)
    {
        if (conn)
            pq().PQfinish(conn);
        conn = nullptr;
        stale.clear();
        lost = true;
        lostError = why;
    }

    void dropStale()
    {
        if (!conn || stale.isEmpty() || pq().PQtransactionStatus(conn) == PQTRANS_INERROR)
            return;
        QByteArray sql;
        for (const QByteArray& name : std::as_const(stale))
            sql += "DEALLOCATE " + name + ";";
        stale.clear();
        Result r(exec(sql.constData()));
    }
};

bool isTextType(Oid t, Oid citext)
{
    return t == kText || t == kVarchar || t == kBpchar || (citext && t == citext) || t == 0
        || t == 705 /*unknown*/ || t == 19;
}

// The moment written by hand, for a year from 1 to 9999.
bool writeCommonMoment(char* buf, QDate d, QTime t)
{
    return writeMoment(buf, d, t) > 0 && std::memcmp(buf, "0000", 4) != 0;
}

QByteArray momentText(QDate d, QTime t, bool withTime)
{
    char buf[kMomentBytes];
    if (!writeCommonMoment(buf, d, t))
        return (d.toString(QStringLiteral("yyyy-MM-dd"))
                + (withTime ? t.toString(QStringLiteral(" hh:mm:ss")) : QString()))
            .toUtf8();
    return QByteArray(buf, withTime ? kMomentBytes : 10);
}

// A moment's text appended to out.
void appendMoment(std::string& out, QDate d, QTime t, bool withTime)
{
    char buf[kMomentBytes];
    if (!writeCommonMoment(buf, d, t)) {
        out += momentText(d, t, withTime).toStdString();
        return;
    }
    out.append(buf, withTime ? kMomentBytes : 10);
}

// The text in UTF-8 appended to out, as QString::toUtf8 gives it.
void appendUtf8(std::string& out, const QString& s)
{
    const auto* p = reinterpret_cast<const char16_t*>(s.constData());
    const size_t n = size_t(s.size());
    size_t ascii = 0;
    while (ascii < n && p[ascii] < 0x80)
        ++ascii;
    const size_t at = out.size();
    if (ascii == n) {
        out.resize(at + n);
        for (size_t i = 0; i < n; ++i)
            out[at + i] = char(p[i]);
        return;
    }
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    out.resize(at + size_t(utf8.requiredSpace(s.size())));
    char* end = utf8.appendToBuffer(out.data() + at, s);
    out.resize(size_t(end - out.data()));
}

// Whether the bytes are only blanks, as QByteArray::trimmed sees them.
bool isBlank(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != ' ' && (p[i] < '\t' || p[i] > '\r'))
            return false;
    }
    return true;
}

// "\x4142..." as the server sends bytea in text.
QByteArray byteaOfText(const char* p, int n)
{
    if (n >= 2 && p[0] == '\\' && p[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(p + 2, n - 2));
    size_t len = 0;
    unsigned char* raw = pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &len);
    QByteArray out(reinterpret_cast<const char*>(raw), int(len));
    pq().PQfreemem(raw);
    return out;
}

bool writesData(const QString& sql, const QString& kw)
{
    if (kw == QLatin1String("SELECT") || kw == QLatin1String("VALUES") || kw == QLatin1String("SHOW")
        || kw == QLatin1String("EXPLAIN") || kw == QLatin1String("TABLE")) {
        return sql.contains(QLatin1String(" FOR UPDATE"), Qt::CaseInsensitive);
    }
    if (kw == QLatin1String("WITH")) {
        static const QStringList words{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
        const QString up = sql.toUpper();
        for (const QString& w : words) {
            if (up.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(w))))
                return true;
        }
        return false;
    }
    return true;
}

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<Connection> conn, QByteArray text, int params, int nowParam, bool prepared,
                QStringList after, bool readOnly)
        : m_c(std::move(conn)), m_text(std::move(text)), m_params(params), m_nowParam(nowParam), m_prepared(prepared),
          m_after(std::move(after)), m_readOnly(readOnly)
    {
    }

    ~PgStatement() override
    {
        if (!m_name.isEmpty())
            m_c->stale.append(m_name);
    }

    // Parses the statement on the server and learns its parameters' and
    // columns' types. False with the error kept.
    bool describe()
    {
        if (!m_prepared) {
            m_paramTypes.fill(0, m_params + (m_nowParam > 0 ? 1 : 0));
            return true;
        }
        m_c->dropStale();
        const QByteArray name = "rt_" + QByteArray::number(++m_c->counter);
        Result p(m_c->run(
            [&](PGconn* c) { return pq().PQsendPrepare(c, name.constData(), m_text.constData(), 0, nullptr); }));
        if (failed(p.r)) {
            m_error = m_c->errorOf(p.r);
            return false;
        }
        m_name = name;
        Result d(m_c->run([&](PGconn* c) { return pq().PQsendDescribePrepared(c, name.constData()); }));
        if (failed(d.r)) {
            m_error = m_c->errorOf(d.r);
            return false;
        }
        const int np = pq().PQnparams(d.r);
        m_paramTypes.resize(np);
        for (int i = 0; i < np; ++i)
            m_paramTypes[i] = pq().PQparamtype(d.r, i);
        const int nf = pq().PQnfields(d.r);
        m_types.resize(nf);
        m_mods.resize(nf);
        m_fromTable.resize(nf);
        m_names.clear();
        for (int i = 0; i < nf; ++i) {
            m_types[i] = pq().PQftype(d.r, i);
            m_mods[i] = pq().PQfmod(d.r, i);
            m_fromTable[i] = pq().PQftable(d.r, i) != InvalidOid;
            m_names << QString::fromUtf8(pq().PQfname(d.r, i));
        }
        return true;
    }

    const ErrorInfo& lastError() const { return m_error; }

    bool bind(const QList<Value>& params) override
    {
        reset();
        if (!alive())
            return false;
        if (params.size() != m_params) {
            m_error = {
                25,
                QStringLiteral("The statement takes %1 parameters, %2 were given").arg(m_params).arg(params.size())};
            return false;
        }
        m_texts.clear();
        m_args.resize(size_t(m_paramTypes.size()));
        for (Arg& a : m_args)
            a.clear();
        for (int i = 0; i < params.size(); ++i)
            bindOne(i, params.at(i));
        return true;
    }

    bool bindTextBytes(int index, const QByteArray& utf8) override
    {
        if (!alive())
            return false;
        if (index < 0 || index >= int(m_args.size())) {
            m_error = {25, QStringLiteral("No parameter %1").arg(index + 1)};
            return false;
        }
        Arg& a = m_args[size_t(index)];
        a.clear();
        a.hold(utf8);
        a.binary = m_paramTypes.value(index) == kBytea;
        return true;
    }

    Step step() override
    {
        if (!alive())
            return Step::Error;
        if (!m_ran) {
            m_ran = true;
            if (!run())
                return Step::Error;
        }
        if (!m_result.r)
            return Step::Done;
        if (++m_row < pq().PQntuples(m_result.r))
            return Step::Row;
        m_result = Result();
        return Step::Done;
    }

    void reset() override
    {
        m_result = Result();
        m_ran = false;
        m_row = -1;
    }

    int parameterCount() const override { return m_params; }
    int columnCount() const override { return m_types.size(); }
    QString columnName(int c) const override { return m_names.value(c); }
    QString declaredType(int c) const override;
    Value value(int c) const override;
    RawItem raw(int c) const override;

    QByteArray bytes(int c) const override
    {
        const char* p = pq().PQgetvalue(m_result.r, m_row, c);
        const int n = pq().PQgetlength(m_result.r, m_row, c);
        return m_types.at(c) == kBytea ? byteaOfText(p, n) : QByteArray(p, n);
    }

    bool isNull(int c) const override { return pq().PQgetisnull(m_result.r, m_row, c); }
    bool readOnly() const override { return m_readOnly; }
    ErrorInfo error() const override { return m_error; }

private:
    bool alive()
    {
        if (m_c->conn)
            return true;
        m_error = m_c->errorOf(nullptr);
        return false;
    }

    void bindOne(int i, const Value& v)
    {
        const Oid t = m_paramTypes.value(i);
        Arg& a = m_args[size_t(i)];
        a.at = m_texts.size();
        switch (v.type()) {
        case Type::Null: a.null = true; return;
        case Type::Boolean: m_texts += t == kBool ? (v.asBool() ? "true" : "false") : (v.asBool() ? "1" : "0"); break;
        case Type::Long: {
            char buf[24];
            m_texts.append(buf,
                           size_t(std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v.asLong())).ptr - buf));
            break;
        }
        case Type::Decimal: {
            char buf[kDecimalChars];
            m_texts.append(buf, size_t(decimalChars(v.asDecimal(), buf)));
            break;
        }
        case Type::Double: m_texts += QByteArray::number(v.asDouble(), 'g', 17).toStdString(); break;
        case Type::String:
            appendUtf8(m_texts, v.asString());
            // SQLite keeps "" in a number or date column; the server takes
            // no text there, and "" reads back as no value anyway.
            if (!isTextType(t, m_c->citext) && t != kBytea && isBlank(m_texts.data() + a.at, m_texts.size() - a.at))
                a.null = true;
            break;
        case Type::Date: appendMoment(m_texts, v.asDate(), QTime(0, 0), t != kDate); break;
        case Type::Time: m_texts += v.asTime().toString(QStringLiteral("hh:mm:ss")).toStdString(); break;
        case Type::DateTime: {
            const QDateTime& dt = v.asDateTime();
            appendMoment(m_texts, dt.date(), dt.time(), t != kDate);
            break;
        }
        case Type::Blob:
            a.hold(v.asBlob());
            a.binary = t == kBytea;
            return;
        }
        a.held = false;
        a.size = int(m_texts.size() - a.at);
        // libpq reads a text parameter up to its 0 byte.
        m_texts += '\0';
    }

    bool run()
    {
        m_c->changes = 0;
        if (m_nowParam > 0 && m_nowParam <= int(m_args.size())) {
            const QDateTime n = rt::now();
            Arg& a = m_args[size_t(m_nowParam - 1)];
            a.clear();
            a.hold(momentText(n.date(), n.time(), true));
        }
        const int n = int(m_args.size());
        QVarLengthArray<const char*, 16> values(n);
        QVarLengthArray<int, 16> lengths(n);
        QVarLengthArray<int, 16> formats(n);
        bool binary = false;
        for (int i = 0; i < n; ++i) {
            const Arg& a = m_args[size_t(i)];
            values[i] = a.null ? nullptr : a.held ? a.own.constData() : m_texts.data() + a.at;
            lengths[i] = a.held ? int(a.own.size()) : a.size;
            formats[i] = a.binary ? 1 : 0;
            binary = binary || a.binary;
        }
        // All in text: no format codes on the wire (libpq's default).
        const int* format = binary ? formats.data() : nullptr;
        Result r(m_c->run([&](PGconn* c) {
            return m_prepared
                ? pq().PQsendQueryPrepared(c, m_name.constData(), n, values.data(), lengths.data(), format, 0)
                : pq().PQsendQueryParams(c, m_text.constData(), n, nullptr, values.data(), lengths.data(), format, 0);
        }));
        if (failed(r.r)) {
            m_error = m_c->errorOf(r.r);
            return false;
        }
        m_c->changes = std::strtoll(pq().PQcmdTuples(r.r), nullptr, 10);
        for (const QString& more : std::as_const(m_after)) {
            const QByteArray sql = more.toUtf8();
            Result a(m_c->exec(sql.constData()));
            if (failed(a.r)) {
                m_error = m_c->errorOf(a.r);
                return false;
            }
        }
        if (pq().PQresultStatus(r.r) == PGRES_TUPLES_OK && pq().PQnfields(r.r) > 0) {
            // A statement run without a description learns its columns here.
            if (!m_prepared && m_types.isEmpty()) {
                const int nf = pq().PQnfields(r.r);
                for (int i = 0; i < nf; ++i) {
                    m_types << pq().PQftype(r.r, i);
                    m_mods << pq().PQfmod(r.r, i);
                    m_fromTable << (pq().PQftable(r.r, i) != InvalidOid);
                    m_names << QString::fromUtf8(pq().PQfname(r.r, i));
                }
            }
            m_result = std::move(r);
            m_row = -1;
        }
        return true;
    }

    std::shared_ptr<Connection> m_c;
    QByteArray m_text;
    QByteArray m_name;
    int m_params = 0;
    int m_nowParam = 0;
    bool m_prepared = true;
    QStringList m_after;
    bool m_readOnly = false;

    QVector<Oid> m_paramTypes;
    QVector<Oid> m_types;
    QVector<int> m_mods;
    QVector<bool> m_fromTable;
    QStringList m_names;

    // A parameter bound: its text in m_texts (from at, size bytes and a 0
    // byte), which keeps its memory from run to run, or bytes held as they
    // came (a blob, a template's text; shared, not copied). One not bound
    // holds no bytes: an empty text.
    struct Arg {
        size_t at = 0;
        int size = 0;
        bool null = false;
        bool binary = false;
        bool held = true;
        QByteArray own;

        void clear()
        {
            size = 0;
            null = binary = false;
            held = true;
            if (!own.isNull())
                own = QByteArray();
        }
        void hold(const QByteArray& bytes)
        {
            own = bytes;
            held = true;
        }
    };
    std::string m_texts;
    std::vector<Arg> m_args;

    Result m_result;
    int m_row = -1;
    bool m_ran = false;
    ErrorInfo m_error;
};

QString PgStatement::declaredType(int c) const
{
    // As SQLite reports it: a table's column has the schema's type, an
    // expression none.
    if (!m_fromTable.value(c))
        return QString();
    const Oid t = m_types.at(c);
    const int mod = m_mods.at(c);
    switch (t) {
    case kInt2:
    case kInt4: return QStringLiteral("INTEGER");
    case kInt8: return QStringLiteral("BIGINT");
    case kNumeric:
        if (mod >= 4)
            return QStringLiteral("DECIMAL(%1,%2)").arg(((mod - 4) >> 16) & 0xffff).arg((mod - 4) & 0xffff);
        return QStringLiteral("DECIMAL");
    case kFloat4: return QStringLiteral("REAL");
    case kFloat8: return QStringLiteral("DOUBLE");
    case kVarchar:
    case kBpchar: return mod >= 4 ? QStringLiteral("VARCHAR(%1)").arg(mod - 4) : QStringLiteral("VARCHAR");
    case kTimestamp:
    case kTimestampTz: return QStringLiteral("DATETIME");
    case kDate: return QStringLiteral("DATE");
    case kTime: return QStringLiteral("TIME");
    case kBool: return QStringLiteral("BOOLEAN");
    case kBytea: return QStringLiteral("BLOB");
    default: return QStringLiteral("TEXT");
    }
}

// A numeric as the server writes it ("-123.4500"), without a QString on the
// way; other forms (exponents, NaN, more than 38 digits) go through parse.
// Trailing zeros of the column's scale go, as the file engine reads the same
// value ("12.00" is 12, "3.50" is 3.5): dropped from the text, which spares
// the divisions of Decimal::normalized.
std::optional<Decimal> numericOf(const char* p, int n)
{
    auto parsed = [&]() -> std::optional<Decimal> {
        if (auto d = Decimal::parse(QString::fromLatin1(p, n)))
            return d->normalized();
        return std::nullopt;
    };
    int i = 0;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    int end = n;
    if (const void* dot = i < n ? std::memchr(p + i, '.', size_t(n) - size_t(i)) : nullptr) {
        const int at = int(static_cast<const char*>(dot) - p);
        while (end > at + 1 && p[end - 1] == '0')
            --end;
        if (end == at + 1)
            end = at; // "12." of "12.00"
    }
    int64_t small = 0;
    __int128 c = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const char ch = p[i];
        if (ch >= '0' && ch <= '9') {
            ++digits;
            if (digits <= 18)
                small = small * 10 + (ch - '0');
            else if (digits > 38)
                return parsed();
            else
                c = c * 10 + (ch - '0');
            if (digits == 18)
                c = small;
            scale += point ? 1 : 0;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            return parsed();
        }
    }
    if (digits == 0)
        return parsed();
    if (digits < 18)
        c = small;
    if (scale > Decimal::MaxScale)
        return parsed();
    return Decimal::fromParts(negative ? -c : c, scale);
}

// A moment as the server writes it, without a zone suffix it may carry.
int momentLength(const char* p, int n)
{
    for (int i = 19; i < n; ++i) {
        if (p[i] == '+' || (p[i] == '-' && i > 10))
            return i;
    }
    return n;
}

Value PgStatement::value(int c) const
{
    if (pq().PQgetisnull(m_result.r, m_row, c))
        return Value();
    const char* p = pq().PQgetvalue(m_result.r, m_row, c);
    const int n = pq().PQgetlength(m_result.r, m_row, c);
    switch (m_types.at(c)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return Value(static_cast<int64_t>(std::strtoll(p, nullptr, 10)));
    case kBool:
        // A comparison's result, an integer in SQLite.
        return Value(static_cast<int64_t>(p[0] == 't' ? 1 : 0));
    case kNumeric:
        if (auto d = numericOf(p, n))
            return Value(*d);
        return Value(QString::fromLatin1(p, n));
    case kFloat4:
    case kFloat8: return Value(std::strtod(p, nullptr));
    case kDate:
        if (const QDate d = parseIsoDate(p, n); d.isValid())
            return Value(d);
        break;
    case kTimestamp:
    case kTimestampTz:
        if (const QDateTime dt = parseIsoDateTime(p, momentLength(p, n)); dt.isValid())
            return Value(dt);
        break;
    case kTime:
        if (const QTime t = parseIsoTime(p, n); t.isValid())
            return Value(t);
        break;
    case kBytea: return Value::blob(byteaOfText(p, n));
    default: break;
    }
    return Value(QString::fromUtf8(p, n));
}

RawItem PgStatement::raw(int c) const
{
    RawItem r;
    const LibPq& q = pq();
    const char* p = q.PQgetvalue(m_result.r, m_row, c);
    const int n = q.PQgetlength(m_result.r, m_row, c);
    // Only an empty item may be null: the third call only for those.
    if (n == 0 && q.PQgetisnull(m_result.r, m_row, c)) {
        r.kind = RawItem::Null;
        return r;
    }
    switch (m_types.at(c)) {
    case kInt2:
    case kInt4:
    case kInt8:
        r.kind = RawItem::Long;
        r.i = std::strtoll(p, nullptr, 10);
        break;
    case kNumeric:
        if (auto d = numericOf(p, n)) {
            r.kind = RawItem::Decimal;
            r.dec = *d;
        }
        break;
    case kFloat4:
    case kFloat8:
        r.kind = RawItem::Double;
        r.d = std::strtod(p, nullptr);
        break;
    case kTimestamp: {
        QDate d;
        QTime t;
        if (parseIsoMoment(p, n, &d, &t)) {
            r.kind = RawItem::DateTime;
            r.i = d.toJulianDay();
            r.ms = t.msecsSinceStartOfDay();
        }
        break;
    }
    case kBytea:
    case kBool:
    case kDate:
    case kTime:
    case kTimestampTz:
    case kOid: break;
    default:
        r.kind = RawItem::Text;
        r.text = p;
        r.size = n;
        break;
    }
    return r;
}

int lineAt(const QString& text, int offset)
{
    int i = offset;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return int(text.left(i).count(QLatin1Char('\n'))) + 1;
}

void quietNotices(void*, const char*) {}

// How long the session's set-up may take, and how much longer than the
// server's own statement time-out the engine waits for an answer.
constexpr int kSetUpDeadlineMs = 15000;
constexpr int kDeadlineGraceMs = 2000;

class PgEngine final : public Engine {
public:
    PgEngine() : m_c(std::make_shared<Connection>()) {}
    ~PgEngine() override { close(); }

    bool open(const QString& target, bool) override
    {
        close();
        if (!pq().error.isEmpty()) {
            m_error = {10, pq().error};
            return false;
        }
        PGconn* conn = pq().PQconnectdb(target.toUtf8().constData());
        if (!conn || pq().PQstatus(conn) != CONNECTION_OK) {
            // libpq's text names host and user, never the password.
            m_error = {10, QString::fromUtf8(conn ? pq().PQerrorMessage(conn) : "out of memory").trimmed()};
            if (conn)
                pq().PQfinish(conn);
            return false;
        }
        pq().PQsetNoticeProcessor(conn, quietNotices, nullptr);
        // Sends wait on the server as answers do, within the deadline
        // (Connection::flush); the close's farewell then never waits.
        pq().PQsetnonblocking(conn, 1);
        m_c->conn = conn;
        m_lockWait = kLockWaitMs;
        m_lockWaitInTransaction = false;
        m_c->deadlineMs = kSetUpDeadlineMs;
        // Texts in and out are UTF-8; moments as ISO texts; a unit waits for
        // another's write lock as long as SQLite's busy time-out, whatever
        // the statement time-out the connection string set.
        Result s(m_c->exec("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET lock_timeout = '10s'; "
                           "SELECT (SELECT oid FROM pg_type WHERE typname = 'citext'), "
                           "CAST(extract(epoch FROM CAST(current_setting('statement_timeout') AS interval)) AS "
                           "integer)"));
        if (failed(s.r)) {
            m_error = m_c->errorOf(s.r);
            close();
            return false;
        }
        m_c->citext = pq().PQgetisnull(s.r, 0, 0) ? 0 : Oid(QByteArray(pq().PQgetvalue(s.r, 0, 0)).toUInt());
        m_c->timeoutSeconds = QByteArray(pq().PQgetvalue(s.r, 0, 1)).toInt();
        // The server keeps its own time-out; the engine waits a little
        // longer, for a backend that cannot.
        m_c->deadlineMs = m_c->timeoutSeconds > 0 ? m_c->timeoutSeconds * 1000 + kDeadlineGraceMs : 0;
        readChain();
        m_c->setUpTrips = m_c->trips;
        return true;
    }

    void close() override
    {
        if (m_c->conn)
            pq().PQfinish(m_c->conn);
        m_c->conn = nullptr;
        m_c->stale.clear();
        // Statements still held see the connection gone.
        m_c = std::make_shared<Connection>();
    }

    bool isOpen() const override { return m_c->conn != nullptr; }
    qint64 roundTrips() const override { return m_c->trips - m_c->setUpTrips; }
    qint64 setUpRoundTrips() const override { return m_c->setUpTrips; }
    void* nativeHandle() const override { return m_c->conn; }

    std::unique_ptr<Statement> prepare(const QString& sql, QString* tail) override
    {
        if (tail)
            tail->clear();
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return nullptr;
        }
        const int end = pg::statementEnd(sql, 0);
        QString one = sql.left(end);
        if (tail)
            *tail = sql.mid(end);
        if (pg::isBlank(one)) {
            m_error = {21, QStringLiteral("No statement to run")};
            return nullptr;
        }
        if (one.endsWith(QLatin1Char(';')))
            one.chop(1);
        std::unique_ptr<PgStatement> st = make(one);
        if (!st->describe()) {
            m_error = st->lastError();
            return nullptr;
        }
        return st;
    }

    bool executeScript(const QString& script, int* failedLine) override
    {
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        int from = 0;
        while (from < script.size()) {
            const int end = pg::statementEnd(script, from);
            QString one = script.mid(from, end - from);
            if (!pg::isBlank(one)) {
                if (one.endsWith(QLatin1Char(';')))
                    one.chop(1);
                std::unique_ptr<PgStatement> st = make(one, false);
                st->bind({});
                Statement::Step s;
                while ((s = st->step()) == Statement::Step::Row) {}
                if (s == Statement::Step::Error) {
                    m_error = st->error();
                    if (failedLine)
                        *failedLine = lineAt(script, from);
                    return false;
                }
            }
            from = end;
        }
        return true;
    }

    bool run(const char* sql)
    {
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        Result r(m_c->exec(sql));
        if (failed(r.r)) {
            m_error = m_c->errorOf(r.r);
            return false;
        }
        return true;
    }

    bool beginWrite() override
    {
        if (m_shop)
            return beginShopWrite();
        // One writer at a time per database, as SQLite's write lock: keys
        // read as the largest + 1 stay unique across clients. Readers take
        // no part in it.
        const QByteArray sql = "BEGIN; SELECT pg_advisory_xact_lock(" + QByteArray::number(pg::kUnitLockKey) + ")";
        if (run(sql.constData()))
            return true;
        const ErrorInfo e = m_error;
        if (m_c->conn && pq().PQtransactionStatus(m_c->conn) != PQTRANS_IDLE)
            run("ROLLBACK");
        m_error = e;
        return false;
    }

    void setLockWait(int ms) override
    {
        const ErrorInfo before = m_error;
        m_lockWait = std::max(ms, 1);
        // Set inside a transaction, the setting goes with its rollback.
        m_lockWaitInTransaction = inTransaction();
        if (m_c->conn)
            run(("SET lock_timeout = " + QByteArray::number(m_lockWait)).constData());
        m_error = before;
    }

    bool commit() override
    {
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        Result r(m_c->exec("COMMIT"));
        if (failed(r.r)) {
            m_error = m_c->errorOf(r.r);
            return false;
        }
        // The server answers a commit of a failed transaction by rolling it back.
        if (std::strcmp(pq().PQcmdStatus(r.r), "ROLLBACK") == 0) {
            m_error = {1, QStringLiteral("The transaction was rolled back: a statement in it had failed")};
            keepLockWait();
            return false;
        }
        m_lockWaitInTransaction = false;
        return true;
    }

    bool rollback() override
    {
        const bool ok = run("ROLLBACK");
        keepLockWait();
        return ok;
    }

    bool keysFromSequences() const override { return m_sequenceKeys; }
    bool enforcesLengths() const override { return true; }
    std::optional<QString> loginShop() const override { return m_shop; }

    bool inTransaction() const override
    {
        if (!m_c->conn)
            return false;
        const PGTransactionStatusType s = pq().PQtransactionStatus(m_c->conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    qint64 changes() const override { return m_c->changes; }
    ErrorInfo error() const override { return m_error; }
    bool lost() const override { return m_c->lost; }

    QString passwordVerifier(const QString& user, const QString& password) override
    {
        if (!m_c->conn)
            return {};
        char* v = pq().PQencryptPasswordConn(m_c->conn, password.toUtf8().constData(), user.toUtf8().constData(),
                                             "scram-sha-256");
        if (!v) {
            m_error = {1, QString::fromUtf8(pq().PQerrorMessage(m_c->conn)).trimmed()};
            return {};
        }
        const QString out = QString::fromLatin1(v);
        pq().PQfreemem(v);
        return out;
    }

private:
    // The lock wait set in a transaction that was rolled back, set again.
    void keepLockWait()
    {
        if (!m_lockWaitInTransaction)
            return;
        m_lockWaitInTransaction = false;
        const ErrorInfo before = m_error;
        if (m_c->conn)
            run(("SET lock_timeout = " + QByteArray::number(m_lockWait)).constData());
        m_error = before;
    }

    // Whether the database is a chain's, and the shop of this login there.
    void readChain()
    {
        m_sequenceKeys = false;
        m_shop.reset();
        Result r(m_c->exec("SELECT to_regproc('public.rt_next_key') IS NOT NULL, "
                           "to_regclass('public.t_shoplogin') IS NOT NULL"));
        if (failed(r.r) || pq().PQntuples(r.r) != 1)
            return;
        m_sequenceKeys = pq().PQgetvalue(r.r, 0, 0)[0] == 't';
        if (pq().PQgetvalue(r.r, 0, 1)[0] != 't')
            return;
        Result shop(m_c->exec("SELECT regid FROM t_shoplogin WHERE loginname = session_user"));
        if (!failed(shop.r) && pq().PQntuples(shop.r) == 1)
            m_shop = QString::fromUtf8(pq().PQgetvalue(shop.r, 0, 0));
    }

    // A shop's units of work wait for each other only: the lock is the row of
    // its shop, which row-level security lets no other shop's login see, let
    // alone lock. An advisory lock would be open to every login.
    bool beginShopWrite()
    {
        // Sent with the BEGIN: one round trip.
        Result r(m_c->exec("BEGIN; SELECT 1 FROM t_shoplogin WHERE loginname = session_user FOR UPDATE"));
        if (!failed(r.r) && pq().PQntuples(r.r) == 1)
            return true;
        const ErrorInfo e = failed(r.r)
            ? m_c->errorOf(r.r)
            : ErrorInfo{1, QStringLiteral("The login has no shop of this chain's database")};
        if (m_c->conn && pq().PQtransactionStatus(m_c->conn) != PQTRANS_IDLE)
            run("ROLLBACK");
        m_error = e;
        return false;
    }

    std::unique_ptr<PgStatement> make(const QString& one, bool prepared = true)
    {
        QStringList after;
        const QString kw = pg::firstWord(one);
        const QString ddl = pg::translateDdl(one, &after);
        int params = 0, nowParam = 0;
        const QByteArray text = pg::adaptStatement(ddl, &params, &nowParam);
        const bool dml = kw == QLatin1String("SELECT") || kw == QLatin1String("INSERT") || kw == QLatin1String("UPDATE")
            || kw == QLatin1String("DELETE") || kw == QLatin1String("WITH") || kw == QLatin1String("VALUES");
        // Other statements (schema changes, settings) are not prepared: they
        // run as they are, once.
        auto st =
            std::make_unique<PgStatement>(m_c, text, params, nowParam, prepared && dml, after, !writesData(one, kw));
        return st;
    }

    std::shared_ptr<Connection> m_c;
    ErrorInfo m_error;
    int m_lockWait = kLockWaitMs;
    bool m_lockWaitInTransaction = false;
    bool m_sequenceKeys = false;
    std::optional<QString> m_shop;
};

} // namespace

std::unique_ptr<Engine> createPostgresEngine() { return std::make_unique<PgEngine>(); }

qint64 postgresRoundTrips() { return g_roundTrips.load(std::memory_order_relaxed); }

} // namespace rt::sqlengine
