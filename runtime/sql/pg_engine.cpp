// PostgreSQL through libpq: the second engine behind the transaction, for a
// shop whose clients share one database server. A statement goes in one
// round trip (the unnamed statement, or one the transaction keeps prepared
// with its first run; the server infers each parameter's type from its use)
// and values travel as text, so numerics stay exact; results are read whole,
// so a cursor never holds the connection and a reader never holds a lock.

#include "runtime/core/clock.h"
#include "runtime/core/decimal_text.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/moment_text.h"
#include "runtime/sql/pg_connection.h"
#include "runtime/sql/pg_nodes.h"
#include "runtime/sql/pg_statement_p.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/sqlite_support.h"

#include <QList>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QVector>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include <QStringEncoder>

#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace rt::sqlengine {

using namespace pgstatement;

namespace {

using namespace pg;

int lineAt(const QString& text, int offset)
{
    int i = offset;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return int(text.left(i).count(QLatin1Char('\n'))) + 1;
}

void quietNotices(void*, const char*) {}

// A connection to what target names. A pair's host list (several hosts)
// goes in the order its nodes' memory gives, that order in *tried, its
// nodes in *nodes. Only a session of the primary's (read-write) adds to
// that memory: a standby's that answered or timed out says nothing of where
// the primary is, and its own order, the primary first, finds a silent
// standby once a pass. A pair's nodes are tried one by one without
// blocking (connectPolled, within the connect time-out each), so that a
// till reconnecting while its pair fails over keeps its windows painted;
// what the nodes before the one returned said goes into *said.
int connectTimeoutMs(const QString& target);

PGconn* connectTo(const QString& target, QStringList* nodes, QStringList* tried, QString* said)
{
    const LibPq& q = pq();
    const QByteArray text = target.toUtf8();
    char* bad = nullptr;
    PQconninfoOption* options = q.PQconninfoParse(text.constData(), &bad);
    if (bad)
        q.PQfreemem(bad);
    QByteArray host, port, attrs;
    for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (o->val && std::strcmp(o->keyword, "host") == 0)
            host = o->val;
        else if (o->val && std::strcmp(o->keyword, "port") == 0)
            port = o->val;
        else if (o->val && std::strcmp(o->keyword, "target_session_attrs") == 0)
            attrs = o->val;
    }
    if (!host.contains(',')) {
        if (options)
            q.PQconninfoFree(options);
        // A named server is told in the pair's words too.
        if (!host.isEmpty())
            *tried = nodesOf(QString::fromUtf8(host), QString::fromUtf8(port));
        // libpq says what it could not read.
        return q.PQconnectdb(text.constData());
    }
    const QStringList all = nodesOf(QString::fromUtf8(host), QString::fromUtf8(port));
    if (attrs == "read-write")
        *nodes = all;
    *tried = orderedNodes(all);
    const int ms = connectTimeoutMs(target);
    PGconn* conn = nullptr;
    // A node at a time, prefer-standby asks each for a standby first and
    // then takes any, as libpq's own pass over the hosts does: asked of one
    // node alone it would take the first that answers, the primary.
    const bool standbyFirst = attrs == "prefer-standby";
    for (int pass = standbyFirst ? 0 : 1; pass < 2 && !(conn && q.PQstatus(conn) == CONNECTION_OK); ++pass)
        for (qsizetype i = 0; i < tried->size(); ++i) {
            const QString& n = tried->at(i);
            const qsizetype colon = n.lastIndexOf(QLatin1Char(':'));
            const QByteArray oneHost = n.left(colon).toUtf8(), onePort = n.mid(colon + 1).toUtf8();
            std::vector<const char*> keys, values;
            for (const PQconninfoOption* o = options; o->keyword; ++o) {
                if (!o->val)
                    continue;
                keys.push_back(o->keyword);
                values.push_back(std::strcmp(o->keyword, "host") == 0       ? oneHost.constData()
                                     : std::strcmp(o->keyword, "port") == 0 ? onePort.constData()
                                     : pass == 0 && std::strcmp(o->keyword, "target_session_attrs") == 0 ? "standby"
                                                                                                         : o->val);
            }
            keys.push_back(nullptr);
            values.push_back(nullptr);
            if (conn)
                q.PQfinish(conn);
            bool timedOut = false;
            conn = connectPolled(keys.data(), values.data(), ms, &timedOut);
            if (conn && q.PQstatus(conn) == CONNECTION_OK)
                break;
            // libpq's words, as its own pass over the hosts would say them.
            const QString why = timedOut
                ? QStringLiteral("connection to server at \"%1\", port %2 failed: timeout expired\n")
                      .arg(QString::fromUtf8(oneHost), QString::fromUtf8(onePort))
                : QString();
            const QString told = conn ? QString::fromUtf8(q.PQerrorMessage(conn)) : why;
            if (pass == 0)
                continue; // the pass that takes any node says why each failed
            // One that took the call and ended it before a session (a relay
            // whose server is gone, a server starting up or that crashed) goes
            // last next time; one refused, silent or read-only is passed as
            // libpq's own pass over the hosts passes it.
            const QString lower = told.toLower();
            if (!nodes->isEmpty() && i + 1 < tried->size() && !timedOut && !lower.contains(QLatin1String("refused"))
                && !lower.contains(QLatin1String("read-only")) && !lower.contains(QLatin1String("hot standby")))
                nodeTimedOut(*nodes, n);
            if (i + 1 < tried->size() || !conn)
                *said += told;
        }
    q.PQconninfoFree(options);
    return conn;
}

// The connect string's connect_timeout in ms (libpq's: 2 s at the least),
// 0 for none.
int connectTimeoutMs(const QString& target)
{
    const LibPq& q = pq();
    char* bad = nullptr;
    PQconninfoOption* options = q.PQconninfoParse(target.toUtf8().constData(), &bad);
    if (bad)
        q.PQfreemem(bad);
    int seconds = 0;
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
        if (o->val && std::strcmp(o->keyword, "connect_timeout") == 0)
            seconds = std::atoi(o->val);
    if (options)
        q.PQconninfoFree(options);
    return seconds <= 0 ? 0 : std::max(seconds, 2) * 1000;
}

// Each node's numeric address ("" where none is found), looked up once
// as the pair's connection opens, when libpq has just done the same.
QStringList addressesOf(const QStringList& nodes)
{
    QStringList out;
    for (const QString& n : nodes) {
        const QByteArray host = n.left(n.lastIndexOf(QLatin1Char(':'))).toUtf8();
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        char text[INET6_ADDRSTRLEN] = {};
        if (::getaddrinfo(host.constData(), nullptr, &hints, &found) == 0 && found) {
            const void* at = found->ai_family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr)
                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
            if (!::inet_ntop(found->ai_family, at, text, sizeof text))
                text[0] = 0;
        }
        if (found)
            ::freeaddrinfo(found);
        out << QString::fromLatin1(text);
    }
    return out;
}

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
        QStringList nodes, tried;
        QString said;
        PGconn* conn = connectTo(target, &nodes, &tried, &said);
        if (!conn || pq().PQstatus(conn) != CONNECTION_OK) {
            // libpq's text names host and user, never the password; it is
            // told in the system's words, each node once.
            const QString text = (said
                                  + QString::fromUtf8(conn                 ? pq().PQerrorMessage(conn)
                                                          : said.isEmpty() ? "out of memory"
                                                                           : ""))
                                     .trimmed();
            m_error = {10, tried.isEmpty() ? text : pairRefusal(tried, text)};
            if (conn)
                pq().PQfinish(conn);
            return false;
        }
        pq().PQsetNoticeProcessor(conn, quietNotices, nullptr);
        // Sends wait on the server as answers do, within the deadline
        // (Connection::flush); the close's farewell then never waits.
        pq().PQsetnonblocking(conn, 1);
        m_c->conn = conn;
        m_c->where = QByteArray(pq().PQhost(conn)) + ':' + pq().PQport(conn) + '/' + pq().PQdb(conn);
        if (!nodes.isEmpty()) {
            m_c->nodes = nodes;
            m_c->node = QString::fromUtf8(QByteArray(pq().PQhost(conn)) + ':' + pq().PQport(conn));
            nodeAnswered(nodes, m_c->node);
            m_c->target = target.toUtf8();
            m_c->connectMs = connectTimeoutMs(target);
            m_c->addresses = addressesOf(nodes);
        }
        m_lockWait = kLockWaitMs;
        m_lockCap = kLockWaitMs;
        m_c->deadlineMs = kSetUpDeadlineMs;
        if (!setUp()) {
            close();
            return false;
        }
        // The server keeps its own time-out; the engine waits a little
        // longer, for a backend that cannot.
        m_c->deadlineMs = m_c->timeoutSeconds > 0 ? m_c->timeoutSeconds * 1000 + kDeadlineGraceMs : 0;
        m_c->setUpTrips = m_c->trips;
        return true;
    }

    void close() override
    {
        if (m_c->stream) {
            m_c->stream->failure = ErrorInfo{21, QStringLiteral("Not connected to a database")};
            m_c->stream.reset();
        }
        if (m_c->conn)
            pq().PQfinish(m_c->conn);
        m_c->conn = nullptr;
        m_c->queued.clear();
        m_columns.clear();
        // Statements still held see the connection gone.
        m_c = std::make_shared<Connection>();
    }

    bool isOpen() const override { return m_c->conn != nullptr; }
    bool knownColumns(const QString& table, QStringList* names, QStringList* types,
                      QStringList* defaulted) const override
    {
        const auto it = m_columns.constFind(table.toLower());
        if (it == m_columns.constEnd() || !m_c->conn)
            return false;
        *names = it->names;
        *types = it->types;
        *defaulted = it->defaulted;
        return true;
    }
    qint64 roundTrips() const override { return m_c->trips - m_c->setUpTrips; }
    qint64 setUpRoundTrips() const override { return m_c->setUpTrips; }
    void* nativeHandle() const override
    {
        // Free of a cursor's COMMIT still to be answered.
        m_c->settleEnds();
        return m_c->conn;
    }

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
        return make(one);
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

    bool beginWrite() override
    {
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        // Sent with the unit's first statement, not alone: BEGIN, the lock
        // wait left to the user's action, and the lock.
        queueUnit(Connection::plain("BEGIN"));
        if (m_lockWait != m_lockCap)
            queueUnit(Connection::plain("SET LOCAL lock_timeout = " + QByteArray::number(m_lockWait)));
        if (m_shop) {
            // A shop's units of work wait for each other only: the lock is
            // the row of its shop, which row-level security lets no other
            // shop's login see, let alone lock. An advisory lock would be
            // open to every login. No row: the division refuses the unit.
            Item lock = Connection::plain("SELECT 1 / count(*) FROM (SELECT 1 FROM t_shoplogin "
                                          "WHERE loginname = session_user FOR UPDATE) AS shop");
            lock.refused = QStringLiteral("本数据库登录不是连锁数据库中任何门店的登录，数据没有保存！");
            queueUnit(std::move(lock));
        } else {
            // One writer at a time per database, as SQLite's write lock: keys
            // read as the largest + 1 stay unique across clients. Readers
            // take no part in it.
            queueUnit(Connection::plain("SELECT pg_advisory_xact_lock(" + QByteArray::number(pg::kUnitLockKey) + ")"));
        }
        m_c->beginPending = true;
        return true;
    }

    void setLockWait(int ms) override
    {
        m_lockWait = std::clamp(ms, 1, m_lockCap);
        // Local to the transaction, which ends it; a BEGIN sets it anew.
        if (m_c->conn && inTransaction())
            queueUnit(Connection::plain("SET LOCAL lock_timeout = " + QByteArray::number(m_lockWait)));
    }

    bool commit() override { return commitThenRead({}); }

    bool commitThenRead(const std::vector<Statement*>& reads) override
    {
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        // A unit that sent nothing and queued no write has nothing to commit.
        if (m_c->beginPending && !m_c->unitQueued()) {
            m_c->dropUnsent();
            if (!reads.empty())
                runTogether(reads);
            return true;
        }
        std::optional<ErrorInfo> bad;
        bool rolledBack = false;
        std::vector<Item> one;
        one.push_back(Connection::plain("COMMIT", [&](Result&& r, const ErrorInfo* e) {
            if (e)
                bad = *e;
            // The server answers a commit of a failed transaction by rolling it back.
            else if (std::strcmp(pq().PQcmdStatus(r.r), "ROLLBACK") == 0)
                rolledBack = true;
        }));
        // The reads after it, each in a segment of its own: what the
        // commit stored, in the same round trip.
        std::vector<PgStatement*> ran;
        for (Statement* s : reads) {
            auto* st = static_cast<PgStatement*>(s);
            if (st->failed())
                continue;
            const size_t at = one.size();
            st->items(one);
            one[at].segment = true;
            ran.push_back(st);
        }
        for (PgStatement* st : ran)
            st->ranWith();
        m_c->trip(std::move(one));
        if (!bad && !rolledBack)
            for (PgStatement* st : ran)
                st->runAgainIfTaught();
        if (bad) {
            m_error = *bad;
            // A write queued with the commit failed: the commit was skipped.
            if (m_c->conn && pq().PQtransactionStatus(m_c->conn) != PQTRANS_IDLE) {
                const int step = m_c->failedStep;
                Result r(m_c->exec("ROLLBACK"));
                m_c->failedStep = step;
            }
            return false;
        }
        if (rolledBack) {
            m_error = {1, QStringLiteral("The transaction was rolled back: a statement in it had failed")};
            return false;
        }
        return true;
    }

    bool rollback() override
    {
        m_c->dropUnsent();
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        m_c->settleEnds();
        if (!m_c->conn || pq().PQtransactionStatus(m_c->conn) == PQTRANS_IDLE)
            return true;
        Result r(m_c->exec("ROLLBACK"));
        if (failed(r.r)) {
            m_error = m_c->errorOf(r.r);
            return false;
        }
        return true;
    }

    bool keysFromSequences() const override { return m_sequenceKeys; }
    bool enforcesLengths() const override { return true; }
    std::optional<QString> loginShop() const override { return m_shop; }
    std::optional<bool> chainDatabase() const override { return m_chain; }

    bool inTransaction() const override
    {
        // A stream still coming keeps the connection busy, whatever the
        // transaction it reads in.
        m_c->readStreamAhead();
        if (!m_c->conn)
            return false;
        if (m_c->beginPending)
            return true;
        const PGTransactionStatusType s = pq().PQtransactionStatus(m_c->conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    bool unitUnsent() const override { return m_c->conn && m_c->beginPending && !m_c->unitQueued(); }

    void runTogether(const std::vector<Statement*>& statements) override
    {
        std::vector<Item> items;
        std::vector<PgStatement*> ran;
        // Outside a transaction each goes in a segment of its own, so that
        // one that fails skips none of the others; inside one a failure
        // fails the rest anyway, and one sync sends them all at once.
        const bool apart = !inTransaction();
        for (Statement* s : statements) {
            auto* st = static_cast<PgStatement*>(s);
            if (st->failed())
                continue;
            const size_t at = items.size();
            st->items(items);
            items[at].segment = apart;
            ran.push_back(st);
        }
        if (!m_c->conn) {
            for (PgStatement* st : ran)
                st->ranWith(m_c->errorOf(nullptr));
            return;
        }
        for (PgStatement* st : ran)
            st->ranWith();
        m_c->trip(std::move(items));
        for (PgStatement* st : ran)
            st->runAgainIfTaught();
    }

    bool queueWrite(Statement& statement, int step, const QString& refused) override
    {
        if (!m_c->conn) {
            m_error = m_c->errorOf(nullptr);
            return false;
        }
        std::vector<Item> items;
        static_cast<PgStatement&>(statement).items(items, true, step, refused);
        for (Item& i : items)
            m_c->queued.push_back(std::move(i));
        return true;
    }

    bool queueSession(const QByteArray& sql, const QList<QByteArray>& values,
                      std::function<void(const QList<QByteArray>* row)> answer) override
    {
        if (!m_c->conn)
            return false;
        int count = 0, now = 0;
        const QByteArray text = pg::adaptStatement(QString::fromUtf8(sql), &count, &now);
        if (count != values.size() || now != 0)
            return false;
        Item i = Connection::plain(text);
        i.alone = true;
        i.send = [text, values](PGconn* c) {
            QVarLengthArray<const char*, 8> v;
            for (const QByteArray& b : values)
                v.append(b.constData());
            return pq().PQsendQueryParams(c, text.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        };
        i.take = [answer = std::move(answer)](Result&& r, const ErrorInfo* e) {
            if (!answer)
                return;
            if (e || !r.r || pq().PQntuples(r.r) < 1) {
                answer(nullptr);
                return;
            }
            QList<QByteArray> row;
            for (int c = 0; c < pq().PQnfields(r.r); ++c)
                row << QByteArray(pq().PQgetvalue(r.r, 0, c));
            answer(&row);
        };
        m_c->queued.push_back(std::move(i));
        return true;
    }

    int failedStep() const override { return m_c->failedStep; }

    qint64 changes() const override { return m_c->changes; }
    ErrorInfo error() const override { return m_error; }
    bool lost() const override { return m_c->lost; }
    bool answersWithin(int ms) override
    {
        if (!m_c->conn)
            return false;
        const int kept = std::exchange(m_c->deadlineMs, ms);
        Result r(m_c->exec("SELECT 1"));
        if (m_c->conn)
            m_c->deadlineMs = kept;
        return m_c->conn && !failed(r.r);
    }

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
    void queueUnit(Item i)
    {
        i.unit = true;
        m_c->queued.push_back(std::move(i));
    }

    // The session's settings, and what the database is to it, in one round
    // trip: texts in and out are UTF-8, moments ISO texts, a unit waits for
    // another's write lock as long as SQLite's busy time-out (whatever the
    // statement time-out of the connection string); the citext type, the
    // statement time-out; whether keys come from the shops' counters, and a
    // chain's T_ShopLogin with the shop of this login.
    bool setUp()
    {
        m_sequenceKeys = false;
        m_shop.reset();
        m_chain = false;
        std::optional<ErrorInfo> bad;
        Result settings;
        Result chain;
        std::vector<Item> items;
        items.push_back(Connection::plain("SET client_encoding = 'UTF8'"));
        items.push_back(Connection::plain("SET DateStyle = 'ISO, YMD'"));
        // The wait for a lock ends well before the statement's time-out, so
        // that a lock held by a frozen session is refused as held (55P03),
        // never as the server's cancelled statement: at most kLockWaitMs,
        // four fifths of a shorter time-out. The wait comes back in
        // milliseconds beside the setting, which the server shows with its
        // unit ("10s"): no wait a budget gives later may pass it.
        static const QByteArray lockWait = "SELECT set_config('lock_timeout', CAST(w AS text), false), w FROM (SELECT "
                                           "CASE WHEN t > 0 AND t * 4 / 5 < "
            + QByteArray::number(kLockWaitMs) + " THEN GREATEST(t * 4 / 5, 1) ELSE " + QByteArray::number(kLockWaitMs)
            + " END AS w FROM (SELECT CAST(extract(epoch FROM CAST(current_setting('statement_timeout') "
              "AS interval)) * 1000 AS bigint) AS t) AS s) AS v";
        int lockCap = kLockWaitMs;
        items.push_back(Connection::plain(lockWait.constData(), [&](Result&& r, const ErrorInfo* e) {
            bool ok = false;
            const int ms =
                !e && r.r && pq().PQntuples(r.r) == 1 ? QByteArray(pq().PQgetvalue(r.r, 0, 1)).toInt(&ok) : 0;
            if (ok)
                lockCap = std::clamp(ms, 1, kLockWaitMs);
        }));
        items.push_back(Connection::plain(
            "SELECT (SELECT oid FROM pg_type WHERE typname = 'citext'), "
            "CAST(extract(epoch FROM CAST(current_setting('statement_timeout') AS interval)) AS integer), "
            "to_regproc('public.rt_next_key') IS NOT NULL",
            [&](Result&& r, const ErrorInfo* e) {
                if (e)
                    bad = *e;
                else
                    settings = std::move(r);
            }));
        // A database without the table fails this one alone.
        Item shop = Connection::plain("SELECT regid, true FROM t_shoplogin WHERE loginname = session_user "
                                      "UNION ALL SELECT NULL, EXISTS (SELECT 1 FROM t_shoplogin)",
                                      [&](Result&& r, const ErrorInfo* e) {
                                          if (!e)
                                              chain = std::move(r);
                                      });
        shop.quiet = true;
        items.push_back(std::move(shop));
        // Every visible table's columns, so that no writer reads a table's
        // columns later, inside its unit's lock. A domain's column is its
        // base type, as an answer's description gives it.
        m_columns.clear();
        Item columns = Connection::plain(
            "SELECT lower(c.relname), a.attname, CASE WHEN y.typtype = 'd' THEN y.typbasetype ELSE a.atttypid END, "
            "CASE WHEN y.typtype = 'd' THEN y.typtypmod ELSE a.atttypmod END, "
            "a.atthasdef OR a.attidentity <> '' OR a.attgenerated <> '' "
            "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_type y ON y.oid = a.atttypid "
            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
            "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND pg_catalog.pg_table_is_visible(c.oid) "
            "ORDER BY 1, a.attnum",
            [this](Result&& r, const ErrorInfo* e) {
                if (e || !r.r)
                    return;
                const LibPq& q = pq();
                for (int i = 0, n = q.PQntuples(r.r); i < n; ++i) {
                    KnownTable& t = m_columns[QString::fromUtf8(q.PQgetvalue(r.r, i, 0))];
                    const QString name = QString::fromUtf8(q.PQgetvalue(r.r, i, 1));
                    t.names << name;
                    t.types << declaredTypeOf(Oid(QByteArray(q.PQgetvalue(r.r, i, 2)).toUInt()),
                                              QByteArray(q.PQgetvalue(r.r, i, 3)).toInt());
                    if (q.PQgetvalue(r.r, i, 4)[0] == 't')
                        t.defaulted << name;
                }
            });
        columns.quiet = true;
        items.push_back(std::move(columns));
        m_c->trip(std::move(items));
        if (bad || !settings.r || pq().PQntuples(settings.r) != 1) {
            m_error = bad ? *bad : m_c->errorOf(settings.r);
            return false;
        }
        const LibPq& q = pq();
        m_c->citext = q.PQgetisnull(settings.r, 0, 0) ? 0 : Oid(QByteArray(q.PQgetvalue(settings.r, 0, 0)).toUInt());
        m_c->timeoutSeconds = QByteArray(q.PQgetvalue(settings.r, 0, 1)).toInt();
        m_lockCap = lockCap;
        m_lockWait = lockCap;
        m_sequenceKeys = q.PQgetvalue(settings.r, 0, 2)[0] == 't';
        if (const int rows = chain.r ? q.PQntuples(chain.r) : 0; rows > 0) {
            m_chain = q.PQgetvalue(chain.r, rows - 1, 1)[0] == 't';
            if (rows == 2)
                m_shop = QString::fromUtf8(q.PQgetvalue(chain.r, 0, 0));
        }
        return true;
    }

    std::unique_ptr<PgStatement> make(const QString& one, bool dmlMayKeep = true)
    {
        QStringList after;
        const QString kw = pg::firstWord(one);
        const QString ddl = pg::translateDdl(one, &after);
        int params = 0, nowParam = 0;
        QVector<bool> textParams;
        const QByteArray text = pg::adaptStatement(ddl, &params, &nowParam, &textParams);
        const bool dml = kw == QLatin1String("SELECT") || kw == QLatin1String("INSERT") || kw == QLatin1String("UPDATE")
            || kw == QLatin1String("DELETE") || kw == QLatin1String("WITH") || kw == QLatin1String("VALUES");
        // A schema change may change what the kept types of a text are.
        if (!dml && (kw == QLatin1String("CREATE") || kw == QLatin1String("ALTER") || kw == QLatin1String("DROP"))) {
            forgetTypes();
            m_columns.clear();
        }
        // Other statements (schema changes, settings) run as they are, once.
        const bool readOnly = !writesData(one, kw);
        auto st = std::make_unique<PgStatement>(m_c, text, params, nowParam, dmlMayKeep && dml, after, readOnly,
                                                std::move(textParams));
        st->setCursorable(readOnly
                          && (kw == QLatin1String("SELECT") || kw == QLatin1String("VALUES")
                              || kw == QLatin1String("WITH") || kw == QLatin1String("TABLE")));
        return st;
    }

    struct KnownTable {
        QStringList names, types, defaulted;
    };
    // The set-up's read of the tables' columns, by table in small letters.
    QHash<QString, KnownTable> m_columns;
    std::shared_ptr<Connection> m_c;
    ErrorInfo m_error;
    int m_lockWait = kLockWaitMs;
    // The session's own lock wait, set up within the statement time-out.
    int m_lockCap = kLockWaitMs;
    bool m_sequenceKeys = false;
    bool m_chain = false;
    std::optional<QString> m_shop;
};

} // namespace

std::unique_ptr<Engine> createPostgresEngine() { return std::make_unique<PgEngine>(); }

void forgetPostgresTypes()
{
    forgetTypes();
    LongReads::reload();
}

} // namespace rt::sqlengine
