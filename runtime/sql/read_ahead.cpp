// Reads of an opening sent together ahead of the code that makes them.

#include "runtime/sql/transaction_p.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace rt {

ReadAhead* ReadAhead::current(Transaction& t) { return t.d->ahead; }

bool ReadAhead::waiting() const
{
    return std::any_of(m_answers.cbegin(), m_answers.cend(), [](const Answer& a) { return !a.read; });
}

ReadAhead::ReadAhead(Transaction& t) : m_t(t), m_outer(t.d->ahead), m_scope(t.d->scope()) { t.d->ahead = this; }

ReadAhead::~ReadAhead()
{
    // Objects end in reverse order of their making; any other order leaves
    // the outer ones answering.
    if (m_t.d->ahead != this)
        return;
    m_t.d->ahead = m_outer;
    // Within an outer one the answers serve as long as it lives; one that
    // waits for a commit keeps only its own.
    if (m_outer && !m_outer->m_afterCommit && !m_outer->m_nextTrip && m_outer->m_scope == m_scope)
        for (Answer& a : m_answers)
            if (a.read)
                m_outer->m_answers.append(std::move(a));
}

void ReadAhead::add(const QString& sql, const QList<Value>& params)
{
    // Once each, and not again what an outer one holds; but a read waiting
    // for the next commit is added even where an outer answer came with an
    // earlier trip (sendWithNextTrip: a list's re-read with a modal
    // editor's opening), since the commit's writes let that answer go.
    const auto earlierTrip = [&] {
        for (const ReadAhead* r = m_outer; r; r = r->m_outer)
            if (r->m_nextTrip)
                for (const Answer& a : r->m_answers)
                    if (a.read && a.query.sql == sql && a.query.params == params)
                        return true;
        return false;
    };
    if (find(sql, params) && !(m_afterCommit && earlierTrip()))
        return;
    for (const Answer& a : std::as_const(m_answers))
        if (a.query.sql == sql && a.query.params == params)
            return;
    m_answers.append({{sql, params}, RowSet(), false});
}

bool ReadAhead::send()
{
    // Read in another scope than its own, it would answer with rows its
    // reads do not see: each goes by itself.
    if (m_scope != m_t.d->scope())
        return false;
    // An opening's learnt reads not yet sent go in the same trip.
    if (OpeningReads* o = m_t.d->opening;
        o && o->m_pending && m_t.d->unitDepth == 0 && o->m_ahead.get() != this && o->m_ahead->m_scope == m_scope) {
        for (const Answer& a : std::as_const(m_answers))
            if (!a.read)
                o->m_ahead->add(a.query.sql, a.query.params);
        const bool sent = o->sendNow();
        // Answered there, or each by itself as a failed send leaves them.
        m_answers.removeIf([](const Answer& a) { return !a.read; });
        return sent;
    }
    QList<Transaction::Query> queries;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < m_answers.size(); ++i)
        if (!m_answers.at(i).read) {
            queries << m_answers.at(i).query;
            at << i;
        }
    if (queries.isEmpty())
        return true;
    // What outer ones wait to send with this trip goes in it.
    QList<std::pair<ReadAhead*, qsizetype>> riding;
    for (ReadAhead* r = m_outer; r; r = r->m_outer)
        if (r->m_nextTrip && r->m_scope == m_scope)
            for (qsizetype i = 0; i < r->m_answers.size(); ++i)
                if (Answer& a = r->m_answers[i]; !a.read && a.withNextTrip) {
                    a.withNextTrip = false;
                    queries << a.query;
                    riding.append({r, i});
                }
    const int code = m_t.d->code;
    const int dbCode = m_t.d->dbCode;
    const QString text = m_t.d->errText;
    QList<RowSet> rows;
    if (m_t.selectManyOnce(queries, rows) == -1) {
        // A read of the opening then fails by itself, with its own text.
        m_t.d->code = code;
        m_t.d->dbCode = dbCode;
        m_t.d->errText = text;
        for (qsizetype i = at.size() - 1; i >= 0; --i)
            m_answers.removeAt(at.at(i));
        return false;
    }
    for (qsizetype i = 0; i < at.size(); ++i) {
        Answer& a = m_answers[at.at(i)];
        a.rows = std::move(rows[i]);
        a.read = true;
    }
    for (qsizetype i = 0; i < riding.size(); ++i) {
        Answer& a = riding.at(i).first->m_answers[riding.at(i).second];
        a.rows = std::move(rows[at.size() + i]);
        a.read = true;
    }
    return true;
}

void ReadAhead::sendWithCommit()
{
    if (m_t.d->unitDepth == 0) {
        send();
        return;
    }
    for (Answer& a : m_answers)
        if (!a.read)
            a.withCommit = true;
}

void ReadAhead::sendWithNextCommit()
{
    m_afterCommit = true;
    for (Answer& a : m_answers)
        if (!a.read)
            a.withCommit = true;
}

void ReadAhead::sendWithNextTrip()
{
    m_nextTrip = true;
    for (Answer& a : m_answers)
        if (!a.read)
            a.withNextTrip = true;
}

bool Transaction::engineCommit()
{
    struct Riding {
        ReadAhead* ahead;
        qsizetype at;
        std::shared_ptr<Statement> statement;
    };
    std::vector<Riding> riding;
    for (ReadAhead* r = d->ahead; r; r = r->m_outer)
        for (qsizetype i = 0; i < r->m_answers.size(); ++i)
            if (const ReadAhead::Answer& a = r->m_answers.at(i); !a.read && (a.withCommit || r->m_afterCommit))
                riding.push_back({r, i, nullptr});
    if (riding.empty())
        return d->engine->commit();
    // The reads are none of the unit's: one that fails fails no unit.
    const bool failed = d->unitFailed;
    const QString failure = d->unitFailure;
    const int failureCode = d->unitFailureCode, step = d->failedStep;
    const auto theUnits = qScopeGuard([&] {
        d->unitFailed = failed;
        d->unitFailure = failure;
        d->unitFailureCode = failureCode;
        d->failedStep = step;
    });
    // A read that cannot be prepared goes to the server by itself later.
    // A text asked twice (an option by another key) reads the second time in
    // a statement of its own: the kept one holds one binding.
    std::vector<Statement*> reads;
    QSet<QString> seen;
    for (Riding& r : riding) {
        const Transaction::Query& q = r.ahead->m_answers.at(r.at).query;
        if (seen.contains(q.sql)) {
            r.statement = d->engine->prepare(q.sql, nullptr);
            if (r.statement && !r.statement->bind(q.params))
                r.statement.reset();
        } else {
            seen.insert(q.sql);
            r.statement = d->prepare(q.sql, q.params);
        }
        if (r.statement)
            reads.push_back(r.statement.get());
    }
    const bool committed = d->engine->commitThenRead(reads);
    for (Riding& r : riding) {
        ReadAhead::Answer& a = r.ahead->m_answers[r.at];
        a.withCommit = false;
        if (!r.statement)
            continue;
        if (committed && d->readRows(*r.statement, a.rows) != -1)
            a.read = true;
        else
            r.statement->reset();
    }
    // Those not answered are let go, last first so that places hold.
    for (auto it = riding.rbegin(); it != riding.rend(); ++it)
        if (!it->ahead->m_answers.at(it->at).read)
            it->ahead->m_answers.removeAt(it->at);
    return committed;
}

const RowSet* ReadAhead::find(const QString& sql, const QList<Value>& params) const
{
    // What an opening read outside a unit answers nothing inside one: the
    // unit reads under its lock.
    const bool inUnit = m_t.d->unitDepth > 0;
    for (const ReadAhead* r = this; r; r = r->m_outer) {
        if ((inUnit && r->m_opening) || r->m_scope != m_t.d->scope())
            continue;
        for (const Answer& a : r->m_answers)
            if (a.read && a.query.sql == sql && a.query.params == params)
                return &a.rows;
    }
    return nullptr;
}

const RowSet* Transaction::answeredAhead(const QString& sql, const QList<Value>& params)
{
    // A scope's reads are its own: neither learnt nor sent with others.
    if (d->opening && d->unitDepth == 0 && d->opening->m_ahead->m_scope == d->scope()) {
        d->opening->note(sql, params);
        d->opening->sendPending(sql, params);
    }
    if (!d->ahead)
        return nullptr;
    const RowSet* rows = d->ahead->find(sql, params);
    if (rows)
        d->ok(rows->rowCount());
    return rows;
}

void Transaction::dropAnswersAhead()
{
    // Those waiting for the commit are read after what the unit writes.
    for (ReadAhead* r = d->ahead; r; r = r->m_outer)
        r->m_answers.removeIf(
            [r](const ReadAhead::Answer& a) { return a.read || !(a.withCommit || r->m_afterCommit); });
    // What an opening read last time after as many writes, sent again.
    for (OpeningReads* o = d->opening; o; o = o->m_outer)
        o->afterWrite();
}

} // namespace rt

// ---- Openings that learn their reads ----------------------------------------

namespace rt {

namespace {

// Past these an opening's reads are not sent ahead: a read answered with
// more rows than a window shows at once is read by its cursor as it comes,
// and a loop's reads are not worth a pipeline of their own.
constexpr int kLearntReads = 200;
constexpr int kLearntRows = 2000;
// Openings kept: one per class, and per parameter it is opened with.
constexpr int kLearntOpenings = 400;
// Past these writes an opening learns no more: a loop's, not an opening's.
constexpr int kLearntPhases = 8;
// A read no opening made is kept for as many openings more.
constexpr int kLearntAge = 1;

struct Learnt {
    QString file;
    bool loaded = false;
    QHash<QString, QList<OpeningReads::Read>> reads;
    QSet<QString> tooBig; // texts whose answer was past kLearntRows
};

Learnt& learnt()
{
    static Learnt l;
    return l;
}

// The small settings tables' whole reads a fresh opening sends first.
QStringList& wholeReads()
{
    static QStringList l;
    return l;
}

// Those whose text or values are the session's, by name.
QMap<QString, std::function<Transaction::Query()>>& wholeQueries()
{
    static QMap<QString, std::function<Transaction::Query()>> m;
    return m;
}

// A value the file keeps exactly as it was bound, so that a read made again
// with it matches; others (numbers with a fraction, bytes) are not kept.
std::optional<QJsonValue> toJson(const Value& v)
{
    switch (v.type()) {
    case Type::Null: return QJsonValue(QJsonObject{{QStringLiteral("t"), QStringLiteral("n")}});
    case Type::Boolean:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("b")}, {QStringLiteral("v"), v.asBool()}};
    case Type::Long:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("l")},
                           {QStringLiteral("v"), QString::number(v.asLong())}};
    case Type::String:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("s")}, {QStringLiteral("v"), v.asString()}};
    case Type::Date:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("d")},
                           {QStringLiteral("v"), v.asDate().toString(Qt::ISODate)}};
    case Type::Time:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("h")},
                           {QStringLiteral("v"), v.asTime().toString(Qt::ISODateWithMs)}};
    case Type::DateTime:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("dt")},
                           {QStringLiteral("v"), v.asDateTime().toString(Qt::ISODateWithMs)}};
    case Type::Decimal:
        return QJsonObject{{QStringLiteral("t"), QStringLiteral("m")}, {QStringLiteral("v"), v.asDecimal().toString()}};
    default: return std::nullopt;
    }
}

std::optional<Value> fromJson(const QJsonValue& j)
{
    const QJsonObject o = j.toObject();
    const QString t = o.value(QStringLiteral("t")).toString();
    const QJsonValue v = o.value(QStringLiteral("v"));
    if (t == QLatin1String("n"))
        return Value();
    if (t == QLatin1String("b") && v.isBool())
        return Value(v.toBool());
    if (t == QLatin1String("l")) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? std::optional<Value>(Value(n)) : std::nullopt;
    }
    if (t == QLatin1String("s") && v.isString())
        return Value(v.toString());
    if (t == QLatin1String("d")) {
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? std::optional<Value>(Value(d)) : std::nullopt;
    }
    if (t == QLatin1String("h")) {
        const QTime h = QTime::fromString(v.toString(), Qt::ISODateWithMs);
        return h.isValid() ? std::optional<Value>(Value(h)) : std::nullopt;
    }
    if (t == QLatin1String("dt")) {
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        return dt.isValid() ? std::optional<Value>(Value(dt)) : std::nullopt;
    }
    if (t == QLatin1String("m")) {
        const std::optional<Decimal> m = Decimal::parse(v.toString());
        return m ? std::optional<Value>(Value(*m)) : std::nullopt;
    }
    return std::nullopt;
}

void load()
{
    Learnt& l = learnt();
    if (l.loaded)
        return;
    l.loaded = true;
    if (l.file.isEmpty())
        return;
    QFile f(l.file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // A damaged file teaches nothing: each opening then learns afresh.
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject openings = root.value(QStringLiteral("openings")).toObject();
    for (auto it = openings.begin(); it != openings.end(); ++it) {
        QList<OpeningReads::Read> reads;
        for (const QJsonValue& r : it.value().toArray()) {
            const QJsonObject o = r.toObject();
            OpeningReads::Read read{{o.value(QStringLiteral("sql")).toString(), {}},
                                    o.value(QStringLiteral("phase")).toInt(),
                                    o.value(QStringLiteral("age")).toInt()};
            bool whole = OpeningReads::learnable(read.query.sql) && read.phase >= 0 && read.phase <= kLearntPhases
                && read.age >= 0 && read.age <= kLearntAge;
            for (const QJsonValue& p : o.value(QStringLiteral("params")).toArray()) {
                const std::optional<Value> v = fromJson(p);
                whole = whole && v.has_value();
                if (v)
                    read.query.params << *v;
            }
            for (const QJsonValue& p : o.value(QStringLiteral("places")).toArray())
                read.places << p.toInt(-1);
            whole = whole && (read.places.isEmpty() || read.places.size() == read.query.params.size());
            if (whole && reads.size() < kLearntReads)
                reads << read;
        }
        l.reads.insert(it.key(), reads);
    }
    for (const QJsonValue& t : root.value(QStringLiteral("tooBig")).toArray())
        l.tooBig.insert(t.toString());
}

void save()
{
    const Learnt& l = learnt();
    if (l.file.isEmpty())
        return;
    QJsonObject openings;
    for (auto it = l.reads.begin(); it != l.reads.end(); ++it) {
        QJsonArray reads;
        for (const OpeningReads::Read& r : it.value()) {
            QJsonArray params;
            bool whole = true;
            for (const Value& v : r.query.params) {
                const std::optional<QJsonValue> j = toJson(v);
                whole = whole && j.has_value();
                if (j)
                    params << *j;
            }
            QJsonObject o{{QStringLiteral("sql"), r.query.sql}, {QStringLiteral("params"), params}};
            if (r.phase > 0)
                o.insert(QStringLiteral("phase"), r.phase);
            if (r.age > 0)
                o.insert(QStringLiteral("age"), r.age);
            if (!r.places.isEmpty()) {
                QJsonArray places;
                for (const int at : r.places)
                    places << at;
                o.insert(QStringLiteral("places"), places);
            }
            if (whole)
                reads << o;
        }
        openings.insert(it.key(), reads);
    }
    QJsonArray tooBig;
    for (const QString& t : l.tooBig)
        tooBig << t;
    QSaveFile f(l.file);
    // Not kept, the next process learns again: no opening fails for it.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("openings"), openings}, {QStringLiteral("tooBig"), tooBig}})
                    .toJson(QJsonDocument::Compact));
        f.commit();
    }
}

bool sameRead(const OpeningReads::Read& a, const OpeningReads::Read& b)
{
    return a.phase == b.phase && a.query.sql == b.query.sql && a.query.params == b.query.params && a.places == b.places;
}

// The same but for the values bound at a place: those are the opening's.
bool sameForm(const OpeningReads::Read& a, const OpeningReads::Read& b)
{
    if (a.phase != b.phase || a.age != b.age || a.query.sql != b.query.sql || a.places != b.places
        || a.query.params.size() != b.query.params.size())
        return false;
    for (qsizetype i = 0; i < a.query.params.size(); ++i)
        if (a.places.value(i, -1) < 0 && !(a.query.params.at(i) == b.query.params.at(i)))
            return false;
    return true;
}

} // namespace

OpeningReads::OpeningReads(Transaction& t, const QString& key) : OpeningReads(t, key, {}) {}

OpeningReads::OpeningReads(Transaction& t, const QString& key, const QList<Value>& values)
    : m_t(t), m_outer(t.d->opening), m_key(key), m_values(values)
{
    t.d->opening = this;
    m_ahead = std::make_unique<ReadAhead>(t);
    m_ahead->m_opening = true;
    // Inside a scope the reads see its setting, which the file does not keep.
    m_learning = t.d->scopes.isEmpty();
    if (!t.isConnected() || t.d->unitDepth > 0 || !m_learning)
        return;
    load();
    const auto was = learnt().reads.constFind(key);
    if (was != learnt().reads.constEnd()) {
        m_learnt = *was;
    } else {
        // Nothing learnt yet: the settings tables it may look up go with its
        // first trip, each whole; what it learns keeps those it read.
        for (const QString& sql : std::as_const(wholeReads()))
            if (!learnt().tooBig.contains(sql))
                m_ahead->add(sql, {});
        m_pending = !wholeReads().isEmpty();
        for (const auto& read : std::as_const(wholeQueries())) {
            const Transaction::Query q = read ? read() : Transaction::Query{};
            if (q.sql.isEmpty() || learnt().tooBig.contains(q.sql))
                continue;
            m_ahead->add(q.sql, q.params);
            m_pending = true;
        }
    }
    // Each learnt place bound with this opening's value there.
    for (Read& r : m_learnt)
        for (qsizetype i = 0; i < r.places.size() && i < r.query.params.size(); ++i)
            if (const int at = r.places.at(i); at >= 0 && at < m_values.size())
                r.query.params[i] = m_values.at(at);
    for (const Read& r : std::as_const(m_learnt))
        if (r.phase == 0)
            m_ahead->add(r.query.sql, r.query.params);
    m_pending =
        m_pending || std::any_of(m_learnt.cbegin(), m_learnt.cend(), [](const Read& r) { return r.phase == 0; });
}

void OpeningReads::declare(const std::function<void(ReadAhead&)>& reads)
{
    if (!reads || !m_t.isConnected() || m_t.d->unitDepth > 0 || !m_t.d->scopes.isEmpty())
        return;
    reads(*m_ahead);
    m_pending = m_pending
        || std::any_of(m_ahead->m_answers.cbegin(), m_ahead->m_answers.cend(),
                       [](const ReadAhead::Answer& a) { return !a.read && !a.withCommit; });
}

const RowSet* OpeningReads::whole(Transaction& t, const QString& sql) { return whole(t, sql, {}); }

const RowSet* OpeningReads::whole(Transaction& t, const QString& sql, const QList<Value>& params)
{
    OpeningReads* o = t.d->opening;
    if (!o || !t.isConnected() || t.d->unitDepth > 0 || !t.d->scopes.isEmpty() || o->m_ahead->m_scope != t.d->scope())
        return nullptr;
    const RowSet* rows = t.d->ahead ? t.d->ahead->find(sql, params) : nullptr;
    // Only where the opening holds it back (fresh, or learnt): else the
    // lookups read as they did, no trip of the table's own.
    if (!rows
        && std::any_of(o->m_ahead->m_answers.cbegin(), o->m_ahead->m_answers.cend(), [&](const ReadAhead::Answer& a) {
               return !a.read && a.query.sql == sql && a.query.params == params;
           })) {
        o->sendNow();
        rows = o->m_ahead->find(sql, params);
    }
    // Learnt as a read of its own, so that a later opening sends it first.
    if (rows)
        o->note(sql, params);
    return rows;
}

void OpeningReads::setWholeReads(const QStringList& sqls) { wholeReads() = sqls; }

void OpeningReads::setWholeRead(const QString& name, const std::function<Transaction::Query()>& read)
{
    wholeQueries().insert(name, read);
}

void OpeningReads::afterWrite()
{
    if (m_phaseRead) {
        ++m_phase;
        m_phaseRead = false;
    }
    if (m_phase > kLearntPhases) {
        m_learning = false;
        m_pending = false;
        return;
    }
    arm();
}

void OpeningReads::arm()
{
    // Read after the write's commit where it comes before them (a save's
    // own), else with the first of them: either way after what it wrote.
    for (const Read& r : std::as_const(m_learnt))
        if (r.phase == m_phase)
            m_ahead->add(r.query.sql, r.query.params);
    m_pending = false;
    for (ReadAhead::Answer& a : m_ahead->m_answers)
        if (!a.read) {
            a.withCommit = true;
            m_pending = true;
        }
}

void OpeningReads::sendPending(const QString& sql, const QList<Value>& params)
{
    if (!m_pending)
        return;
    // With the opening's first read, learnt or not: that read's trip.
    if (learnable(sql))
        m_ahead->add(sql, params);
    sendNow();
}

bool OpeningReads::sendNow()
{
    m_pending = false;
    if (!m_ahead->send())
        return false;
    for (const ReadAhead::Answer& a : std::as_const(m_ahead->m_answers))
        if (a.read && a.rows.rowCount() > kLearntRows)
            learnt().tooBig.insert(a.query.sql);
    return true;
}

OpeningReads::~OpeningReads()
{
    if (m_t.d->opening == this)
        m_t.d->opening = m_outer;
    Learnt& l = learnt();
    QList<Read> made;
    for (const Read& r : std::as_const(m_made))
        if (!l.tooBig.contains(r.query.sql))
            made << r;
    // What the last opening made and this one did not, kept a while.
    if (m_learning)
        for (const Read& r : std::as_const(m_learnt))
            if (r.age < kLearntAge && made.size() < kLearntReads && !l.tooBig.contains(r.query.sql)
                && std::none_of(made.cbegin(), made.cend(), [&](const Read& m) { return sameRead(m, r); }))
                made << Read{r.query, r.phase, r.age + 1, r.places};
    const auto was = l.reads.constFind(m_key);
    const bool changed = was == l.reads.constEnd() || was->size() != made.size()
        || !std::equal(made.begin(), made.end(), was->begin(),
                       [](const Read& a, const Read& b) { return sameForm(a, b); });
    if (changed && !m_key.isEmpty()) {
        if (!l.reads.contains(m_key) && l.reads.size() >= kLearntOpenings) {
            // A class's own opening outlasts one of a parameter.
            auto gone = l.reads.begin();
            for (auto it = l.reads.begin(); it != l.reads.end(); ++it)
                if (it.key().contains(u'|')) {
                    gone = it;
                    break;
                }
            l.reads.erase(gone);
        }
        l.reads.insert(m_key, made);
        save();
    }
    m_ahead.reset();
}

void OpeningReads::setFile(const QString& path)
{
    Learnt& l = learnt();
    if (l.file == path)
        return;
    l.file = path;
    l.loaded = false;
    l.reads.clear();
    l.tooBig.clear();
}

QString OpeningReads::file() { return learnt().file; }

OpeningReads* OpeningReads::current(Transaction& t) { return t.d->opening; }

void OpeningReads::giveUp()
{
    // An empty key is never kept.
    m_learning = false;
    m_key.clear();
}

void OpeningReads::forget()
{
    Learnt& l = learnt();
    l.loaded = false;
    l.reads.clear();
    l.tooBig.clear();
}

bool OpeningReads::learnable(const QString& sql)
{
    const QString s = sql.trimmed();
    if (!s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
        && !s.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
        return false;
    // A read that locks, moves a counter or writes on the way is the code's
    // to send when it means to.
    static const QRegularExpression moves(
        QStringLiteral(R"(\b(FOR\s+(UPDATE|SHARE|NO\s+KEY|KEY)|NEXTVAL|SETVAL|PG_ADVISORY\w*|INSERT|UPDATE|DELETE|)"
                       R"(MERGE|f_next\w*|f_getkey|f_log\w*|random|clock_timestamp|pg_sleep)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Nor a read that names a password: its values would be kept in the file.
    static const QRegularExpression secret(QStringLiteral("pwd|passw|secret|口令|密码"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !moves.match(s).hasMatch() && !secret.match(s).hasMatch();
}

void OpeningReads::note(const QString& sql, const QList<Value>& params)
{
    m_phaseRead = true;
    if (!m_learning || m_made.size() >= kLearntReads || !learnable(sql))
        return;
    Read read{{sql, params}, m_phase, 0, {}};
    // A null or empty value is no thing's own.
    if (!m_values.isEmpty()) {
        bool placed = false;
        for (const Value& v : params) {
            const qsizetype at = v.isNull() || (v.isString() && v.toString().isEmpty()) ? -1 : m_values.indexOf(v);
            read.places << int(at);
            placed = placed || at >= 0;
        }
        if (!placed)
            read.places.clear();
    }
    if (std::none_of(m_made.cbegin(), m_made.cend(), [&](const Read& r) { return sameRead(r, read); }))
        m_made.append(read);
}

void OpeningReads::keep(const QString& sql, const QList<Value>& params, const RowSet& rows)
{
    if (!m_learning || !learnable(sql) || rows.rowCount() > kLearntRows || m_ahead->find(sql, params))
        return;
    m_ahead->m_answers.append({{sql, params}, rows, true});
}

} // namespace rt
