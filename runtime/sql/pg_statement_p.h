// The PostgreSQL engine's values and its statement: how values are bound
// and read as text, the parameter types kept per statement text, and the
// statement that runs on a shared connection. Included by pg_engine.cpp
// alone.
#pragma once

#include "runtime/core/clock.h"
#include "runtime/core/decimal_text.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/long_reads.h"
#include "runtime/sql/moment_text.h"
#include "runtime/sql/pg_connection.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/sqlite_support.h"

#include <QList>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <QVector>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rt::sqlengine::pgstatement {

using namespace pg;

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

// The parameter types the server gave for a statement's text, kept for the
// process by server, database and text: binding needs them (a blank for a
// number is no value, bytes go as bytes), so a text's first use may ask for
// them, never a later one. A schema change forgets them all.
struct TypeCache {
    std::mutex lock;
    QHash<QByteArray, QVector<Oid>> byText;
};

TypeCache& typeCache()
{
    static TypeCache c;
    return c;
}

std::optional<QVector<Oid>> keptTypes(const QByteArray& key)
{
    TypeCache& c = typeCache();
    const std::lock_guard<std::mutex> hold(c.lock);
    const auto it = c.byText.constFind(key);
    if (it == c.byText.constEnd())
        return std::nullopt;
    return *it;
}

void keepTypes(const QByteArray& key, const QVector<Oid>& types)
{
    TypeCache& c = typeCache();
    const std::lock_guard<std::mutex> hold(c.lock);
    if (c.byText.size() >= 4096)
        c.byText.clear();
    c.byText.insert(key, types);
}

// A statement's columns as its cursor's answer described them, kept by
// server, database and text for a read whose reader took more than its
// first batch: such a read comes next time by COPY, whose answer names
// only how many columns it has.
struct Columns {
    QVector<Oid> types;
    QVector<int> mods;
    QVector<bool> fromTable;
    QStringList names;
};

struct ColumnsCache {
    std::mutex lock;
    QHash<QByteArray, Columns> byText;
};

ColumnsCache& columnsCache()
{
    static ColumnsCache c;
    return c;
}

std::optional<Columns> keptColumns(const QByteArray& key)
{
    ColumnsCache& c = columnsCache();
    const std::lock_guard<std::mutex> hold(c.lock);
    const auto it = c.byText.constFind(key);
    if (it == c.byText.constEnd())
        return std::nullopt;
    return *it;
}

void keepColumns(const QByteArray& key, const Columns& columns)
{
    ColumnsCache& c = columnsCache();
    const std::lock_guard<std::mutex> hold(c.lock);
    if (c.byText.size() >= 256)
        c.byText.clear();
    c.byText.insert(key, columns);
}

void forgetColumns(const QByteArray& key)
{
    ColumnsCache& c = columnsCache();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.byText.remove(key);
}

void forgetTypes()
{
    {
        TypeCache& c = typeCache();
        const std::lock_guard<std::mutex> hold(c.lock);
        c.byText.clear();
    }
    ColumnsCache& c = columnsCache();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.byText.clear();
}

// A type the server names for a parameter, so that its value written in
// the text is of the type it was bound as; empty for one left to the text's
// context (as a parameter of no type is).
QByteArray typeName(Oid t, Oid citext)
{
    switch (t) {
    case kBool: return "boolean";
    case kInt2: return "smallint";
    case kInt4: return "integer";
    case kInt8: return "bigint";
    case kText: return "text";
    case kVarchar: return "varchar";
    case kFloat4: return "real";
    case kFloat8: return "double precision";
    case kDate: return "date";
    case kTime: return "time";
    case kTimestamp: return "timestamp";
    case kTimestampTz: return "timestamptz";
    case kNumeric: return "numeric";
    default: return citext && t == citext ? "public.citext" : QByteArray();
    }
}

// A kept statement's name on the server, shared with the items that send
// it; the last of them gone drops it there (with a later round trip).
struct Named {
    QByteArray name;
    bool parsed = false;      // prepared on the server
    bool parseQueued = false; // its prepare is on its way
    std::weak_ptr<Connection> c;

    ~Named()
    {
        if (!parsed && !parseQueued)
            return;
        const std::shared_ptr<Connection> conn = c.lock();
        if (!conn || !conn->conn)
            return;
        Item i = Connection::plain("DEALLOCATE " + name);
        i.quiet = true;
        conn->queued.push_back(std::move(i));
    }
};

// Whether binding the values needs the parameters' types: a blank text is
// no value for a number or date, bytes go as bytes to a bytea only. Other
// values read the same whatever the type, and so does a blank the statement
// casts to text itself (textParams).
bool needsTypes(const QList<Value>& params, const QVector<bool>& textParams)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        const Value& v = params.at(i);
        if (v.type() == Type::Blob)
            return true;
        if (v.type() == Type::String && !textParams.value(i) && v.asString().trimmed().isEmpty())
            return true;
    }
    return false;
}

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<Connection> conn, QByteArray text, int params, int nowParam, bool dml,
                QStringList after, bool readOnly, QVector<bool> textParams = {})
        : m_c(std::move(conn)), m_text(std::move(text)), m_params(params), m_nowParam(nowParam), m_dml(dml),
          m_after(std::move(after)), m_readOnly(readOnly), m_textParams(std::move(textParams))
    {
        m_paramTypes.fill(0, m_params + (m_nowParam > 0 ? 1 : 0));
        if (m_dml) {
            if (std::optional<QVector<Oid>> t = keptTypes(typesKey()); t && t->size() == m_paramTypes.size()) {
                m_paramTypes = *t;
                m_typesKnown = true;
            }
        }
    }

    // Prepared on the server under a name of its own, with its first run.
    void keep() override
    {
        if (!m_dml || m_named)
            return;
        m_named = std::make_shared<Named>();
        m_named->name = "rt_" + QByteArray::number(++m_c->counter);
        m_named->c = m_c;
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
        m_learn = false;
        if (!m_rebind)
            m_learnParams.clear();
        if (m_dml && !m_typesKnown && needsTypes(params, m_textParams)) {
            // A read outside a unit learns them with its own answer: a blank
            // goes as text, and where it was meant for a number or a date
            // the read runs again with them (see learnItems).
            if (mayLearnTypes(params)) {
                m_learn = true;
                m_learnParams = params;
            } else if (!describe()) {
                return false;
            }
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
        if (m_dml && !m_typesKnown && !describe())
            return false;
        Arg& a = m_args[size_t(index)];
        a.clear();
        a.hold(utf8);
        a.binary = m_paramTypes.value(index) == kBytea;
        return true;
    }

    ~PgStatement() override { dropStream(); }

    Step step() override
    {
        if (!ensureRun())
            return Step::Error;
        if (m_copy)
            return copyStep();
        if (!m_result.r)
            return Step::Done;
        if (++m_row < pq().PQntuples(m_result.r))
            return Step::Row;
        m_result = Result();
        if (!m_stream)
            return Step::Done;
        // The next batch of its stream (never an empty one). A reader that
        // takes more than the first has its columns kept: the text's next
        // read comes by COPY.
        m_result = m_c->nextRow(*m_stream);
        m_row = 0;
        if (m_result.r) {
            if (!m_copyKept) {
                m_copyKept = true;
                keepColumns(typesKey(), {m_types, m_mods, m_fromTable, m_names});
                LongReads::learn(typesKey());
            }
            m_longRun = true;
            return Step::Row;
        }
        const std::optional<ErrorInfo> failure = m_stream->failure;
        m_stream.reset();
        if (!failure)
            return Step::Done;
        m_error = *failure;
        m_ok = false;
        return Step::Error;
    }

    void streamRows() override { m_streamed = true; }
    void declareLong() override { m_declaredLong = true; }
    // A query a cursor may be declared for (SELECT, VALUES, TABLE, a WITH
    // that writes nothing).
    void setCursorable(bool can) { m_cursorable = can; }

    void reset() override
    {
        dropStream();
        m_copy = false;
        m_longRun = false;
        m_result = Result();
        m_ran = false;
        m_ok = false;
        m_row = -1;
    }

    bool failed() const override { return m_ran && !m_ok; }

    int parameterCount() const override { return m_params; }
    // A statement's columns come with its answer: asking runs it.
    int columnCount() const override
    {
        const_cast<PgStatement*>(this)->ensureRun();
        return m_types.size();
    }
    QString columnName(int c) const override
    {
        const_cast<PgStatement*>(this)->ensureRun();
        return m_names.value(c);
    }
    QString declaredType(int c) const override;
    Value value(int c) const override;
    RawItem raw(int c) const override;

    QByteArray bytes(int c) const override
    {
        const char* p = m_copy ? m_cells[size_t(c)].p : pq().PQgetvalue(m_result.r, m_row, c);
        const int n = m_copy ? m_cells[size_t(c)].n : pq().PQgetlength(m_result.r, m_row, c);
        if (!p)
            return {};
        return m_types.at(c) == kBytea ? byteaOfText(p, n) : QByteArray(p, n);
    }

    bool isNull(int c) const override
    {
        return m_copy ? m_cells[size_t(c)].p == nullptr : pq().PQgetisnull(m_result.r, m_row, c);
    }
    bool readOnly() const override { return m_readOnly; }
    ErrorInfo error() const override { return m_error; }

    // The items that run it as bound: those of a run now, or (queue) a copy
    // of the values, for a write that goes with a later round trip.
    void items(std::vector<Item>& out, bool queue = false, int step = 0, const QString& refused = QString())
    {
        fillNow();
        if ((m_c->locking || m_c->beginPending) && m_c->lockFirst.isEmpty())
            m_c->lockFirst = m_text.left(120);
        if (m_named && !m_named->parsed && !m_named->parseQueued) {
            Item p;
            p.send = [named = m_named, text = m_text, types = m_typesKnown ? m_paramTypes : QVector<Oid>()](PGconn* c) {
                return pq().PQsendPrepare(c, named->name.constData(), text.constData(), int(types.size()),
                                          types.isEmpty() ? nullptr : types.constData());
            };
            p.take = [named = m_named](Result&&, const ErrorInfo* e) {
                named->parseQueued = false;
                named->parsed = !e;
            };
            p.step = step;
            p.unit = queue;
            p.write = queue;
            m_named->parseQueued = true;
            out.push_back(std::move(p));
        }
        const bool copying = m_streamed && !queue && m_after.isEmpty() && m_cursorable && !m_named && copyable();
        std::optional<Columns> kept = copying && !m_learn ? keptColumns(typesKey()) : std::nullopt;
        // One an earlier process learnt, or its caller knows long, is
        // described in the same trip: its columns as the server gives them
        // now, its parameters' types where they are learnt. Known long by
        // its caller, a folder that has learnt nothing (a new PC) does not
        // read it first by a cursor whose batches the server sends one
        // FETCH at a time.
        const bool described = copying && !kept && (m_declaredLong || LongReads::learnt(typesKey()));
        if ((m_learn || described) && !queue)
            learnItems(out, described);
        Item x;
        x.step = step;
        x.unit = queue;
        x.write = queue;
        x.refused = refused;
        if (copying) {
            if (kept || described) {
                // A read its reader took past a cursor's first batch before:
                // a COPY of it, which the server may plan with workers and
                // sends as it goes (a cursor's statement is planned serial
                // and sent as each FETCH asks). Its values are written into
                // the text as literals of their bound types, quoted by
                // libpq; its columns as the cursor's answer described them,
                // or the description ahead of it. Values of types still to
                // learn go as text: one meant for a number fails it, and the
                // read runs again with the types (runAgainIfTaught).
                m_c->readStreamAhead();
                auto s = std::make_shared<Stream>();
                s->copy = true;
                s->text = m_text;
                s->readyBytes = LongReads::rowBytes(typesKey(), longReadValues());
                m_longRun = true;
                if (kept)
                    m_copyColumns = std::move(*kept);
                else
                    m_copyColumns = Columns();
                m_opening = s;
                x.rows = s;
                x.send = [this](PGconn* c) {
                    const QByteArray sql = copyText(c);
                    return !sql.isEmpty()
                        && pq().PQsendQueryParams(c, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
                };
                x.take = [this](Result&& r, const ErrorInfo* e) { took(std::move(r), e); };
                out.push_back(std::move(x));
                return;
            }
        }
        if (m_streamed && !queue && m_after.isEmpty() && m_cursorable && !m_named) {
            // Declared and its first batch fetched in the same trip; outside
            // a transaction, in one of its own: held, that the same trip
            // commits (no COMMIT of its own after its answer), unless the
            // text ran past its first batch before (a hold would store its
            // rest on the server as the trip commits): then its COMMIT
            // follows its last batch unwaited for.
            m_c->readStreamAhead();
            auto s = std::make_shared<Stream>();
            s->cursor = "rt_cursor_" + QByteArray::number(++m_c->counter);
            s->text = m_text;
            s->guest = m_c->ownOpen > 0;
            const bool apart =
                !s->guest && m_c->conn && !m_c->beginPending && pq().PQtransactionStatus(m_c->conn) == PQTRANS_IDLE;
            s->held = apart && !m_c->longReads.contains(m_text);
            s->own = apart && !s->held;
            if (s->own)
                ++m_c->ownOpen;
            if (apart)
                out.push_back(Connection::plain("BEGIN"));
            Item d;
            d.step = step;
            d.send = [this,
                      text = "DECLARE " + s->cursor + " NO SCROLL CURSOR " + (s->held ? "WITH HOLD " : "") + "FOR "
                          + m_text](PGconn* c) { return sendBound(c, &text); };
            out.push_back(std::move(d));
            m_opening = s;
            x.rows = s;
            x.send = [fetch = "FETCH FORWARD " + QByteArray::number(kCursorBatch) + " FROM " + s->cursor](PGconn* c) {
                return pq().PQsendQueryParams(c, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            };
            x.take = [this](Result&& r, const ErrorInfo* e) { took(std::move(r), e); };
            out.push_back(std::move(x));
            // In a segment of its own: after a failed batch it rolls back;
            // its own failure (a later row's, met as it keeps them) comes
            // after the batch (Connection::read).
            if (s->held) {
                Item commit = Connection::plain("COMMIT");
                commit.quiet = true;
                out.push_back(std::move(commit));
            }
            return;
        }
        if (!queue) {
            x.send = [this](PGconn* c) { return sendBound(c); };
            x.take = [this](Result&& r, const ErrorInfo* e) { took(std::move(r), e); };
            out.push_back(std::move(x));
            return;
        }
        // The values as they are now: the statement may run again before.
        // Their texts in one copy, not one allocation each: a document's
        // lines bind thousands of values.
        struct Frozen {
            std::string texts;
            std::vector<QByteArray> held;
            std::vector<qint64> at; // in texts; -1 null; below -1 held, -2 - its place
            std::vector<int> lengths, formats;
        };
        const int n = int(m_args.size());
        auto f = std::make_shared<Frozen>();
        f->texts = m_texts;
        f->at.resize(size_t(n));
        f->lengths.resize(size_t(n));
        f->formats.resize(size_t(n));
        bool binary = false;
        for (int i = 0; i < n; ++i) {
            const Arg& a = m_args[size_t(i)];
            if (a.null) {
                f->at[size_t(i)] = -1;
            } else if (a.held) {
                f->at[size_t(i)] = -2 - qint64(f->held.size());
                f->held.push_back(a.own);
                f->lengths[size_t(i)] = int(a.own.size());
            } else {
                f->at[size_t(i)] = qint64(a.at);
                f->lengths[size_t(i)] = a.size;
            }
            f->formats[size_t(i)] = a.binary ? 1 : 0;
            binary = binary || a.binary;
        }
        x.send = [named = m_named, text = m_text, types = m_typesKnown ? m_paramTypes : QVector<Oid>(), f, binary,
                  n](PGconn* c) {
            QVarLengthArray<const char*, 16> v(n);
            for (int i = 0; i < n; ++i) {
                const qint64 at = f->at[size_t(i)];
                v[i] = at == -1 ? nullptr : at < -1 ? f->held[size_t(-2 - at)].constData() : f->texts.data() + at;
            }
            const int* format = binary ? f->formats.data() : nullptr;
            return named
                ? pq().PQsendQueryPrepared(c, named->name.constData(), n, v.data(), f->lengths.data(), format, 0)
                : pq().PQsendQueryParams(c, text.constData(), n, types.isEmpty() ? nullptr : types.constData(),
                                         v.data(), f->lengths.data(), format, 0);
        };
        x.take = [](Result&&, const ErrorInfo*) {};
        out.push_back(std::move(x));
    }

    // Run together with others (Engine::runTogether): its answer comes
    // with theirs, or (the connection is gone) its failure.
    void ranWith(std::optional<ErrorInfo> failure = std::nullopt)
    {
        m_ran = true;
        m_ok = false;
        if (failure)
            m_error = *failure;
    }

    // Run again, bound by the types its answer taught, when a blank it sent
    // as text was meant for a number or a date (no value there).
    void runAgainIfTaught()
    {
        if (!m_rebind)
            return;
        m_rebind = false;
        const QList<Value> params = std::move(m_learnParams);
        m_learnParams.clear();
        m_ok = bind(params) && alive() && run();
        m_ran = true;
    }

private:
    QByteArray typesKey() const { return m_c->where + '\n' + m_text; }
    QByteArray longReadKey() const override { return m_longRun ? typesKey() : QByteArray(); }
    // The values the statement is bound to, as one text: a long read's rows
    // are made ready for the values they were read with, not for a shorter
    // read of the same text.
    QByteArray longReadValues() const override
    {
        QByteArray out;
        for (const Arg& a : m_args) {
            if (a.null) {
                out += '\x01';
                continue;
            }
            const QByteArray v = a.held ? a.own : QByteArray(m_texts.data() + a.at, a.size);
            out += QByteArray::number(v.size()) + ':' + v;
        }
        return out;
    }

    bool alive()
    {
        if (m_c->conn)
            return true;
        m_error = m_c->errorOf(nullptr);
        return false;
    }

    bool ensureRun()
    {
        if (!m_ran) {
            m_ran = true;
            m_ok = alive() && run();
        }
        return m_ok;
    }

    // Whether its parameters' types may come with its first answer rather
    // than in a round trip of their own: a read, no bytes to bind, and no
    // unit open that a failing statement would end.
    bool mayLearnTypes(const QList<Value>& params) const
    {
        if (m_c->conn)
            m_c->settleEnds();
        if (!m_readOnly || !m_c->conn || m_c->beginPending || m_c->locking
            || pq().PQtransactionStatus(m_c->conn) != PQTRANS_IDLE)
            return false;
        return std::none_of(params.cbegin(), params.cend(), [](const Value& v) { return v.type() == Type::Blob; });
    }

    // The parse and describe that go before the statement's own run in the
    // same round trip; the types are kept as describe() keeps them.
    // columns: the answer's columns too, for a COPY after it in the trip.
    void learnItems(std::vector<Item>& out, bool columns = false)
    {
        m_learn = false;
        const QByteArray name = m_named ? m_named->name : QByteArray();
        if (!m_named) {
            Item p;
            p.send = [text = m_text](PGconn* c) { return pq().PQsendPrepare(c, "", text.constData(), 0, nullptr); };
            out.push_back(std::move(p));
        }
        Item x;
        x.send = [name](PGconn* c) { return pq().PQsendDescribePrepared(c, name.constData()); };
        x.take = [this, columns](Result&& r, const ErrorInfo* e) {
            if (e || !r.r)
                return;
            if (columns) {
                Columns c;
                for (int i = 0, nf = pq().PQnfields(r.r); i < nf; ++i) {
                    c.types << pq().PQftype(r.r, i);
                    c.mods << pq().PQfmod(r.r, i);
                    c.fromTable << (pq().PQftable(r.r, i) != InvalidOid);
                    c.names << QString::fromUtf8(pq().PQfname(r.r, i));
                }
                keepColumns(typesKey(), c);
                m_copyColumns = std::move(c);
            }
            const int np = pq().PQnparams(r.r);
            if (np != m_paramTypes.size())
                return;
            for (int i = 0; i < np; ++i)
                m_paramTypes[i] = pq().PQparamtype(r.r, i);
            m_typesKnown = true;
            keepTypes(typesKey(), m_paramTypes);
            for (qsizetype i = 0; i < m_learnParams.size(); ++i) {
                const Value& v = m_learnParams.at(i);
                const Oid t = m_paramTypes.value(int(i));
                if (v.type() == Type::String && !m_textParams.value(i) && v.asString().trimmed().isEmpty()
                    && !isTextType(t, m_c->citext) && t != kBytea)
                    m_rebind = true;
            }
            if (!m_rebind)
                m_learnParams.clear();
        };
        out.push_back(std::move(x));
    }

    // Asks the server for the parameters' types (one round trip, with the
    // prepare of a kept statement). False with the error kept.
    bool describe()
    {
        std::vector<Item> items;
        const QByteArray name = m_named ? m_named->name : QByteArray();
        if (!m_named || (!m_named->parsed && !m_named->parseQueued)) {
            Item p;
            p.send = [this, name](PGconn* c) {
                return pq().PQsendPrepare(c, name.constData(), m_text.constData(), 0, nullptr);
            };
            if (m_named) {
                m_named->parseQueued = true;
                p.take = [named = m_named](Result&&, const ErrorInfo* e) {
                    named->parseQueued = false;
                    named->parsed = !e;
                };
            }
            items.push_back(std::move(p));
        }
        Result d;
        std::optional<ErrorInfo> bad;
        Item x;
        x.send = [name](PGconn* c) { return pq().PQsendDescribePrepared(c, name.constData()); };
        x.take = [&](Result&& r, const ErrorInfo* e) {
            if (e)
                bad = *e;
            else
                d = std::move(r);
        };
        items.push_back(std::move(x));
        m_c->trip(std::move(items));
        if (bad || !d.r) {
            m_error = bad ? *bad : m_c->errorOf(nullptr);
            return false;
        }
        const int np = pq().PQnparams(d.r);
        m_paramTypes.resize(np);
        for (int i = 0; i < np; ++i)
            m_paramTypes[i] = pq().PQparamtype(d.r, i);
        m_typesKnown = true;
        keepTypes(typesKey(), m_paramTypes);
        return true;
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

    // The runtime's clock, for a statement that reads it.
    void fillNow()
    {
        if (m_nowParam > 0 && m_nowParam <= int(m_args.size())) {
            const QDateTime n = rt::now();
            Arg& a = m_args[size_t(m_nowParam - 1)];
            a.clear();
            a.hold(momentText(n.date(), n.time(), true));
        }
    }

    // text: another statement's text that takes its values (a cursor's
    // DECLARE), sent unnamed.
    bool sendBound(PGconn* c, const QByteArray* text = nullptr)
    {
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
        if (m_named && !text)
            return pq().PQsendQueryPrepared(c, m_named->name.constData(), n, values.data(), lengths.data(), format, 0);
        // Not kept: the unnamed statement, parsed, bound and run at once.
        return pq().PQsendQueryParams(c, (text ? *text : m_text).constData(), n,
                                      m_typesKnown ? m_paramTypes.constData() : nullptr, values.data(), lengths.data(),
                                      format, 0);
    }

    void took(Result&& r, const ErrorInfo* e)
    {
        if (e) {
            m_error = *e;
            m_ok = false;
            return;
        }
        m_ok = true;
        const ExecStatusType status = pq().PQresultStatus(r.r);
        if (m_opening && m_opening->copy) {
            const std::shared_ptr<Stream> s = std::move(m_opening);
            m_c->changes = 0;
            if (status != PGRES_COPY_OUT || m_c->stream != s) {
                m_error = {1, QStringLiteral("A COPY's rows came where none was read")};
                m_ok = false;
                return;
            }
            if (pq().PQnfields(r.r) != m_copyColumns.types.size()) {
                // Not the columns kept (the schema changed): read by its
                // cursor again (run), which learns them anew.
                forgetColumns(typesKey());
                m_stream = s;
                dropStream();
                m_copyStale = true;
                m_ok = false;
                return;
            }
            m_types = m_copyColumns.types;
            m_mods = m_copyColumns.mods;
            m_fromTable = m_copyColumns.fromTable;
            m_names = m_copyColumns.names;
            m_stream = s;
            m_copy = true;
            m_row = -1;
            return;
        }
        // Its cursor's first batch: the rest (or how the stream ended)
        // come with its steps. A read changes no rows.
        m_c->changes = m_opening ? 0 : std::strtoll(pq().PQcmdTuples(r.r), nullptr, 10);
        if (m_opening && status == PGRES_TUPLES_OK)
            m_stream = std::move(m_opening);
        m_opening.reset();
        if (status == PGRES_TUPLES_OK && pq().PQnfields(r.r) > 0) {
            // The columns come with the answer.
            if (m_types.isEmpty()) {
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
    }

    bool run()
    {
        m_c->changes = 0;
        m_ok = false;
        std::vector<Item> one;
        items(one);
        m_c->trip(std::move(one));
        if (m_copyStale) {
            m_copyStale = false;
            std::vector<Item> again;
            items(again);
            m_c->trip(std::move(again));
        }
        if (m_rebind) {
            runAgainIfTaught();
            return m_ok;
        }
        if (!m_ok)
            return false;
        for (const QString& more : std::as_const(m_after)) {
            const QByteArray sql = more.toUtf8();
            Result a(m_c->exec(sql.constData()));
            if (pg::failed(a.r)) {
                m_error = m_c->errorOf(a.r);
                m_ok = false;
                return false;
            }
        }
        return true;
    }

    // Values a COPY's text can carry: text, not bytes.
    bool copyable() const
    {
        return std::none_of(m_args.cbegin(), m_args.cend(), [](const Arg& a) { return a.binary; });
    }

    QByteArray copyText(PGconn* c)
    {
        const QByteArray body = inlineParams(m_text, [&](int number) -> QByteArray {
            if (number < 1 || number > int(m_args.size()))
                return {};
            const Arg& a = m_args[size_t(number - 1)];
            if (a.null)
                return QByteArrayLiteral("NULL");
            const char* p = a.held ? a.own.constData() : m_texts.data() + a.at;
            const size_t n = a.held ? size_t(a.own.size()) : size_t(a.size);
            char* quoted = pq().PQescapeLiteral(c, p ? p : "", p ? n : 0);
            if (!quoted)
                return {};
            QByteArray literal(quoted);
            pq().PQfreemem(quoted);
            const QByteArray type = m_typesKnown ? typeName(m_paramTypes.value(number - 1), m_c->citext) : QByteArray();
            return type.isEmpty() ? literal : "CAST(" + literal + " AS " + type + ")";
        });
        return body.isEmpty() ? body : "COPY (" + body + ") TO STDOUT";
    }

    // The COPY's next row, its items split in place: tab-separated, \N
    // for none, backslash escapes undone, each ended by a 0 byte as
    // libpq's values are.
    Step copyStep()
    {
        if (m_stream && m_c->nextCopyRow(*m_stream, m_line)) {
            if (splitLine()) {
                ++m_row;
                return Step::Row;
            }
            m_error = {1, QStringLiteral("A row of the server's answer has other columns than its statement")};
            m_ok = false;
            dropStream();
            return Step::Error;
        }
        const std::optional<ErrorInfo> failure = m_stream ? m_stream->failure : std::nullopt;
        m_stream.reset();
        m_copy = false;
        if (!failure)
            return Step::Done;
        m_error = *failure;
        m_ok = false;
        return Step::Error;
    }

    bool splitLine()
    {
        const size_t columns = size_t(m_types.size());
        m_cells.resize(columns);
        char* s = m_line.data();
        const size_t len = m_line.size();
        size_t i = 0;
        for (size_t col = 0;; ++col) {
            if (col >= columns)
                return false;
            if (i + 1 < len + 1 && s[i] == '\\' && i + 1 < len && s[i + 1] == 'N'
                && (i + 2 == len || s[i + 2] == '\t')) {
                m_cells[col] = {nullptr, 0};
                i += 2;
            } else {
                char* start = s + i;
                char* w = start;
                while (i < len && s[i] != '\t') {
                    if (s[i] != '\\' || i + 1 >= len) {
                        *w++ = s[i++];
                        continue;
                    }
                    const char e = s[i + 1];
                    i += 2;
                    switch (e) {
                    case 'b': *w++ = '\b'; break;
                    case 'f': *w++ = '\f'; break;
                    case 'n': *w++ = '\n'; break;
                    case 'r': *w++ = '\r'; break;
                    case 't': *w++ = '\t'; break;
                    case 'v': *w++ = '\v'; break;
                    default:
                        if (e >= '0' && e <= '7') {
                            int v = e - '0';
                            for (int k = 0; k < 2 && i < len && s[i] >= '0' && s[i] <= '7'; ++k)
                                v = v * 8 + (s[i++] - '0');
                            *w++ = char(v);
                        } else {
                            *w++ = e;
                        }
                    }
                }
                m_cells[col] = {start, int(w - start)};
                *w = '\0';
            }
            if (i >= len)
                return col + 1 == columns;
            ++i; // the tab
        }
    }

    // The rest of its answer, off the connection as its steps ask.
    void dropStream()
    {
        if (m_stream)
            m_c->dropStream(*m_stream);
        m_stream.reset();
    }

    std::shared_ptr<Connection> m_c;
    QByteArray m_text;
    bool m_streamed = false;
    bool m_declaredLong = false;
    bool m_cursorable = false;
    std::shared_ptr<Stream> m_stream;
    std::shared_ptr<Stream> m_opening; // its run's, until its answer
    int m_params = 0;
    int m_nowParam = 0;
    bool m_dml = true;
    QStringList m_after;
    bool m_readOnly = false;
    QVector<bool> m_textParams; // cast to text by the statement itself
    std::shared_ptr<Named> m_named;

    QVector<Oid> m_paramTypes;
    bool m_typesKnown = false;
    // Its types to be learnt with its next run (the values it was bound
    // with kept), and to run again by them.
    bool m_learn = false;
    bool m_rebind = false;
    QList<Value> m_learnParams;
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
    // Read by COPY: the row's line, its items in it.
    bool m_copy = false;
    bool m_copyKept = false;
    // This run read by COPY or past a cursor's first batch.
    bool m_longRun = false;
    bool m_copyStale = false;
    Columns m_copyColumns;
    std::string m_line;
    struct Cell {
        const char* p;
        int n;
    };
    std::vector<Cell> m_cells;
    int m_row = -1;
    bool m_ran = false;
    bool m_ok = false;
    ErrorInfo m_error;
};

// As SQLite reports a table's column: its schema's type.
QString declaredTypeOf(Oid t, int mod)
{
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

QString PgStatement::declaredType(int c) const
{
    const_cast<PgStatement*>(this)->ensureRun();
    // An expression has none.
    if (!m_fromTable.value(c))
        return QString();
    return declaredTypeOf(m_types.at(c), m_mods.at(c));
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
    if (isNull(c))
        return Value();
    const char* p = m_copy ? m_cells[size_t(c)].p : pq().PQgetvalue(m_result.r, m_row, c);
    const int n = m_copy ? m_cells[size_t(c)].n : pq().PQgetlength(m_result.r, m_row, c);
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
    const char* p;
    int n;
    if (m_copy) {
        p = m_cells[size_t(c)].p;
        n = m_cells[size_t(c)].n;
        if (!p) {
            r.kind = RawItem::Null;
            return r;
        }
    } else {
        const LibPq& q = pq();
        p = q.PQgetvalue(m_result.r, m_row, c);
        n = q.PQgetlength(m_result.r, m_row, c);
        // Only an empty item may be null: the third call only for those.
        if (n == 0 && q.PQgetisnull(m_result.r, m_row, c)) {
            r.kind = RawItem::Null;
            return r;
        }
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

} // namespace rt::sqlengine::pgstatement
