// SQLite through its own interface: the declared column types, the exact
// stored text of numbers and the rows-affected count that the transaction
// object reports, without a QVariant per value. The file is opened as Qt's
// driver opened it (read-write, made if missing only when asked, extended
// result codes), without loading the driver's plugin at every start.

#include "runtime/sql/database_check.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/moment_text.h"
#include "runtime/sql/sqlite_support.h"

#include <QFileInfo>
#include <QSet>
#include <QStringConverter>

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <thread>
#include <cmath>

namespace rt::sqlengine {

ColumnKind columnKind(const QString& declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnKind::Any;
    if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP")))
        return ColumnKind::DateTime;
    if (t.startsWith(QLatin1String("DATE")))
        return ColumnKind::Date;
    if (t.startsWith(QLatin1String("TIME")))
        return ColumnKind::Time;
    if (t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("MONEY"))
        || t.contains(QLatin1String("CURRENCY")))
        return ColumnKind::Decimal;
    if (t.startsWith(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return ColumnKind::Boolean;
    if (t.contains(QLatin1String("INT")))
        return ColumnKind::Long;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("MEMO")))
        return ColumnKind::String;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")))
        return ColumnKind::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return ColumnKind::Double;
    return ColumnKind::Any;
}

namespace {

class SqliteStatement;

// Shared by the engine and its statements so that a statement outliving its
// connection finds the handle gone instead of dangling.
struct Connection {
    sqlite3* db = nullptr;
    QSet<SqliteStatement*> live;
    int lockWaitMs = kLockWaitMs;
    std::chrono::steady_clock::time_point waitingSince;
};

// SQLite's own busy handler sleeps up to 100 ms between its looks at the
// lock: another process that takes it again at once, unit after unit, then
// keeps a waiter out for the whole wait. This one looks every millisecond
// until the wait is over.
int waitForLock(void* connection, int count)
{
    auto* c = static_cast<Connection*>(connection);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        c->waitingSince = now;
    if (now - c->waitingSince >= std::chrono::milliseconds(c->lockWaitMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

ErrorInfo errorOf(sqlite3* db)
{
    if (!db)
        return {SQLITE_MISUSE, QStringLiteral("Not connected to a database")};
    return {sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
}

// Decimals go in as what keeps them exact: whole numbers as integers, up to
// 15 significant digits as doubles (they read back as the same digits), and
// longer ones as their text.
int bindDecimal(sqlite3_stmt* st, int i, const Decimal& d)
{
    // Most figures are short (a quantity, a price): their trailing zeros
    // go in machine arithmetic, the figure straight from its parts, with
    // no wide division and no text. A double's quotient of two exact
    // doubles is the nearest double, as the text's parse gives it.
    if (d.coefficient() >= INT64_MIN && d.coefficient() <= INT64_MAX) {
        qint64 c = qint64(d.coefficient());
        int s = d.scale();
        while (s > 0 && c % 10 == 0) {
            c /= 10;
            --s;
        }
        if (s == 0)
            return sqlite3_bind_int64(st, i, c);
        constexpr qint64 kExact = 999999999999999; // 15 digits
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (c >= -kExact && c <= kExact && s < int(std::size(kTens)))
            return sqlite3_bind_double(st, i, double(c) / kTens[s]);
    }
    if (d.isInteger()) {
        const Decimal whole = d.truncate(0);
        if (whole.coefficient() >= INT64_MIN && whole.coefficient() <= INT64_MAX)
            return sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(whole.coefficient()));
    }
    const Decimal n = d.normalized();
    __int128 c = n.coefficient() < 0 ? -n.coefficient() : n.coefficient();
    int digits = 0;
    while (c > 0) {
        c /= 10;
        ++digits;
    }
    if (digits <= 15)
        return sqlite3_bind_double(st, i, n.toDouble());
    const QByteArray text = n.toString().toUtf8();
    return sqlite3_bind_text(st, i, text.constData(), text.size(), SQLITE_TRANSIENT);
}

int bindMoment(sqlite3_stmt* st, int i, QDate d, QTime t)
{
    char buf[kMomentBytes];
    if (writeMoment(buf, d, t) < 0) {
        const QByteArray text =
            (d.toString(QStringLiteral("yyyy-MM-dd ")) + t.toString(QStringLiteral("hh:mm:ss"))).toUtf8();
        return sqlite3_bind_text(st, i, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
    return sqlite3_bind_text(st, i, buf, kMomentBytes, SQLITE_TRANSIENT);
}

int bindText(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray b = s.toUtf8();
    return sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<Connection> conn, sqlite3_stmt* st) : m_conn(std::move(conn)), m_st(st)
    {
        m_conn->live.insert(this);
        const int n = sqlite3_column_count(m_st);
        m_kinds.reserve(n);
        for (int i = 0; i < n; ++i)
            m_kinds.append(columnKind(QString::fromUtf8(sqlite3_column_decltype(m_st, i))));
    }

    ~SqliteStatement() override
    {
        finalize();
        m_conn->live.remove(this);
    }

    void finalize()
    {
        if (m_st)
            sqlite3_finalize(m_st);
        m_st = nullptr;
    }

    bool bind(const QList<Value>& params) override
    {
        if (!alive())
            return false;
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        const int expected = sqlite3_bind_parameter_count(m_st);
        if (params.size() != expected) {
            m_error = {
                SQLITE_RANGE,
                QStringLiteral("The statement takes %1 parameters, %2 were given").arg(expected).arg(params.size())};
            return false;
        }
        // Texts and moments are written into the statement's own bytes,
        // which stay until the next bind: SQLite reads them where they are
        // instead of copying each into a buffer of its own.
        qsizetype room = 0;
        for (const Value& v : params) {
            if (v.type() == Type::String)
                room += m_utf8.requiredSpace(v.asString().size());
            else if (v.type() == Type::Date || v.type() == Type::DateTime)
                room += kMomentBytes;
        }
        if (m_bytes.size() < room)
            m_bytes.resize(room);
        m_free = m_bytes.data();
        for (int i = 0; i < params.size(); ++i) {
            if (bindOne(i + 1, params.at(i)) != SQLITE_OK) {
                m_error = errorOf(m_conn->db);
                return false;
            }
        }
        return true;
    }

    bool bindTextBytes(int index, const QByteArray& utf8) override
    {
        if (!alive())
            return false;
        if (sqlite3_bind_text(m_st, index + 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
            m_error = errorOf(m_conn->db);
            return false;
        }
        return true;
    }

    Step step() override
    {
        if (!alive())
            return Step::Error;
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return Step::Row;
        if (rc == SQLITE_DONE)
            return Step::Done;
        m_error = errorOf(m_conn->db);
        // The error stays readable after the reset that releases the statement's locks.
        sqlite3_reset(m_st);
        return Step::Error;
    }

    void reset() override
    {
        if (m_st)
            sqlite3_reset(m_st);
    }

    int parameterCount() const override { return m_st ? sqlite3_bind_parameter_count(m_st) : 0; }
    int columnCount() const override { return m_kinds.size(); }

    QString columnName(int c) const override
    {
        return m_st ? QString::fromUtf8(sqlite3_column_name(m_st, c)) : QString();
    }

    QString declaredType(int c) const override
    {
        return m_st ? QString::fromUtf8(sqlite3_column_decltype(m_st, c)) : QString();
    }

    bool isNull(int c) const override { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }

    QByteArray bytes(int c) const override
    {
        const void* p = sqlite3_column_blob(m_st, c);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_st, c));
    }

    Value value(int c) const override;
    RawItem raw(int c) const override;

    bool readOnly() const override { return m_st && sqlite3_stmt_readonly(m_st); }
    ErrorInfo error() const override { return m_error; }

private:
    bool alive()
    {
        if (m_st && m_conn->db)
            return true;
        m_error = errorOf(nullptr);
        return false;
    }

    int bindOne(int i, const Value& v)
    {
        switch (v.type()) {
        case Type::Null: return sqlite3_bind_null(m_st, i);
        case Type::Boolean: return sqlite3_bind_int(m_st, i, v.asBool() ? 1 : 0);
        case Type::Long: return sqlite3_bind_int64(m_st, i, v.asLong());
        case Type::Decimal: return bindDecimal(m_st, i, v.asDecimal());
        case Type::Double: return sqlite3_bind_double(m_st, i, v.asDouble());
        case Type::String: {
            char* start = m_free;
            m_free = m_utf8.appendToBuffer(start, v.asString());
            return sqlite3_bind_text(m_st, i, start, int(m_free - start), SQLITE_STATIC);
        }
        case Type::Date: return bindMomentAt(i, v.asDate(), QTime(0, 0));
        case Type::Time: return bindText(m_st, i, v.asTime().toString(QStringLiteral("hh:mm:ss")));
        case Type::DateTime: return bindMomentAt(i, v.asDateTime().date(), v.asDateTime().time());
        case Type::Blob: {
            const QByteArray& b = v.asBlob();
            return sqlite3_bind_blob(m_st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        }
        }
        return SQLITE_MISUSE;
    }

    int bindMomentAt(int i, QDate d, QTime t)
    {
        char* start = m_free;
        const int n = writeMoment(start, d, t);
        if (n < 0)
            return bindMoment(m_st, i, d, t);
        m_free += n;
        return sqlite3_bind_text(m_st, i, start, n, SQLITE_STATIC);
    }

    std::shared_ptr<Connection> m_conn;
    sqlite3_stmt* m_st;
    QList<ColumnKind> m_kinds;
    ErrorInfo m_error;
    QStringEncoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_bytes; // the bound texts, as SQLite reads them
    char* m_free = nullptr;
};

Value textValue(sqlite3_stmt* st, int c)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return Value(QString::fromUtf8(p, sqlite3_column_bytes(st, c)));
}

// Decimal::fromDouble without its trip through text for the magnitudes
// money and quantities have: the same fifteen significant digits, trailing
// zeros removed. Other magnitudes go the general way.
Decimal decimalOfDouble(double v)
{
    const double a = std::fabs(v);
    if (!(a >= 1e-10 && a < 1e15))
        return Decimal::fromDouble(v);
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    // [-]d.dddddddddddddde±xx
    const char* p = buf;
    const char* end = res.ptr;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (end - p < 18 || p[1] != '.' || p[16] != 'e')
        return Decimal::fromDouble(v);
    int64_t c = p[0] - '0';
    for (int k = 2; k < 16; ++k)
        c = c * 10 + (p[k] - '0');
    int exponent = 0;
    for (const char* q = p + 18; q < end; ++q)
        exponent = exponent * 10 + (*q - '0');
    if (p[17] == '-')
        exponent = -exponent;
    int scale = 14 - exponent;
    while (scale > 0 && c % 10 == 0) {
        c /= 10;
        --scale;
    }
    return Decimal::fromParts(negative ? -c : c, scale);
}

Value decimalOfReal(double d) { return Value(decimalOfDouble(d)); }

Value SqliteStatement::value(int c) const
{
    const int storage = sqlite3_column_type(m_st, c);
    if (storage == SQLITE_NULL)
        return Value();
    switch (m_kinds.at(c)) {
    case ColumnKind::Any: break;
    case ColumnKind::Long:
        if (storage == SQLITE_INTEGER)
            return Value(static_cast<int64_t>(sqlite3_column_int64(m_st, c)));
        if (storage == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(m_st, c);
            if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
                return Value(static_cast<int64_t>(d));
            return decimalOfReal(d);
        }
        if (storage == SQLITE_TEXT) {
            const Value text = textValue(m_st, c);
            bool ok = false;
            const qint64 n = text.asString().trimmed().toLongLong(&ok);
            if (ok)
                return Value(static_cast<int64_t>(n));
            if (auto d = Decimal::parse(text.asString()))
                return Value(*d);
            return text;
        }
        break;
    case ColumnKind::Decimal:
        if (storage == SQLITE_INTEGER)
            return Value(Decimal(static_cast<int64_t>(sqlite3_column_int64(m_st, c))));
        if (storage == SQLITE_FLOAT)
            return decimalOfReal(sqlite3_column_double(m_st, c));
        if (storage == SQLITE_TEXT) {
            const Value text = textValue(m_st, c);
            if (auto d = Decimal::parse(text.asString()))
                return Value(*d);
            return text;
        }
        break;
    case ColumnKind::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value(sqlite3_column_double(m_st, c));
        if (storage == SQLITE_TEXT) {
            const Value text = textValue(m_st, c);
            bool ok = false;
            const double d = text.asString().trimmed().toDouble(&ok);
            return ok ? Value(d) : text;
        }
        break;
    case ColumnKind::String:
        // Numbers in a text column read as the text SQLite gives them; bytes
        // written through a blob update read as their UTF-8 text.
        return textValue(m_st, c);
    case ColumnKind::Date:
    case ColumnKind::DateTime:
    case ColumnKind::Time:
        if (storage == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
            const int n = sqlite3_column_bytes(m_st, c);
            if (m_kinds.at(c) == ColumnKind::Date) {
                const QDate d = parseIsoDate(p, n);
                if (d.isValid())
                    return Value(d);
            } else if (m_kinds.at(c) == ColumnKind::DateTime) {
                const QDateTime dt = parseIsoDateTime(p, n);
                if (dt.isValid())
                    return Value(dt);
            } else {
                const QTime t = parseIsoTime(p, n);
                if (t.isValid())
                    return Value(t);
            }
            return Value(QString::fromUtf8(p, n));
        }
        break;
    case ColumnKind::Boolean:
        if (storage == SQLITE_INTEGER)
            return Value(sqlite3_column_int64(m_st, c) != 0);
        break;
    case ColumnKind::Blob: return Value::blob(bytes(c));
    }
    switch (storage) {
    case SQLITE_INTEGER: return Value(static_cast<int64_t>(sqlite3_column_int64(m_st, c)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(m_st, c));
    case SQLITE_TEXT: return textValue(m_st, c);
    default: return Value::blob(bytes(c));
    }
}

// The cases of value() that need no QString, QDateTime or parse of a number
// text; everything else is Other and goes through value().
RawItem SqliteStatement::raw(int c) const
{
    RawItem r;
    const int storage = sqlite3_column_type(m_st, c);
    if (storage == SQLITE_NULL) {
        r.kind = RawItem::Null;
        return r;
    }
    auto text = [&] {
        r.kind = RawItem::Text;
        r.text = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        r.size = sqlite3_column_bytes(m_st, c);
    };
    switch (m_kinds.at(c)) {
    case ColumnKind::Any:
        if (storage == SQLITE_INTEGER) {
            r.kind = RawItem::Long;
            r.i = sqlite3_column_int64(m_st, c);
        } else if (storage == SQLITE_FLOAT) {
            r.kind = RawItem::Double;
            r.d = sqlite3_column_double(m_st, c);
        } else if (storage == SQLITE_TEXT) {
            text();
        }
        break;
    case ColumnKind::Long:
        if (storage == SQLITE_INTEGER) {
            r.kind = RawItem::Long;
            r.i = sqlite3_column_int64(m_st, c);
        }
        break;
    case ColumnKind::Decimal:
        if (storage == SQLITE_INTEGER) {
            r.kind = RawItem::Decimal;
            r.dec = Decimal(static_cast<int64_t>(sqlite3_column_int64(m_st, c)));
        } else if (storage == SQLITE_FLOAT) {
            r.kind = RawItem::Decimal;
            r.dec = decimalOfDouble(sqlite3_column_double(m_st, c));
        }
        break;
    case ColumnKind::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            r.kind = RawItem::Double;
            r.d = sqlite3_column_double(m_st, c);
        }
        break;
    case ColumnKind::String: text(); break;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        if (storage == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
            const int n = sqlite3_column_bytes(m_st, c);
            QDate d;
            QTime t;
            if (m_kinds.at(c) == ColumnKind::Date) {
                d = parseIsoDate(p, n);
                if (d.isValid()) {
                    r.kind = RawItem::Date;
                    r.i = d.toJulianDay();
                }
            } else if (parseIsoMoment(p, n, &d, &t)) {
                r.kind = RawItem::DateTime;
                r.i = d.toJulianDay();
                r.ms = t.msecsSinceStartOfDay();
            }
        }
        break;
    default: break;
    }
    return r;
}

// A statement that writes several rows (a set's stock rows in one UPDATE)
// keeps, to undo itself alone, a copy of the pages it changes: past 64 KB by
// default in a temporary file made, written and deleted again with every
// such unit. They stay in memory, in small pieces freed at the statement's
// end (a limit would make its first piece that large, taken afresh for
// every unit). Said once, before the library's first connection: later it
// is refused.
void keepStatementJournalsInMemory()
{
    static const bool said = [] { return sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1) == SQLITE_OK; }();
    (void)said;
}

int lineAt(const QByteArray& text, int offset)
{
    int i = offset;
    while (i < text.size() && QChar::isSpace(static_cast<unsigned char>(text.at(i))))
        ++i;
    return text.left(i).count('\n') + 1;
}

class SqliteEngine final : public Engine {
public:
    SqliteEngine() : m_conn(std::make_shared<Connection>()) {}
    ~SqliteEngine() override { close(); }

    bool open(const QString& target, bool create) override
    {
        close();
        // The driver would make a missing file; a connect must find it.
        if (!create && !QFileInfo(target).isFile()) {
            m_error = {SQLITE_CANTOPEN, QStringLiteral("Database file not found: %1").arg(target)};
            return false;
        }
        keepStatementJournalsInMemory();
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(target.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)
                                           | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            m_error = {rc, QStringLiteral("%1 Error opening database")
                           .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)))};
            sqlite3_close(db);
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        m_conn->db = db;
        m_conn->lockWaitMs = kLockWaitMs;
        sqlite3_busy_handler(m_conn->db, waitForLock, m_conn.get());
        sqlite3_exec(m_conn->db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
        // SQLite's default page cache (2 MB) is smaller than what one unit
        // of work touches in a database of some years (a list deleting 200
        // documents changes index pages all over their tables): the cache
        // then spills changed pages to the file, syncing the journal, in the
        // middle of the unit. Pages are only taken as they are used.
        sqlite3_exec(m_conn->db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
        if (!registerSqliteFunctions(m_conn->db)) {
            m_error = errorOf(m_conn->db);
            close();
            return false;
        }
        // Random bytes or a damaged header would otherwise connect and fail
        // only at the first statement, looking like an empty database.
        if (!create) {
            if (ErrorInfo e = checkSqliteFile(m_conn->db); !e.text.isEmpty()) {
                m_error = e;
                close();
                return false;
            }
        }
        return true;
    }

    void close() override
    {
        // Qt's close fails while statements of ours are open on the handle.
        for (SqliteStatement* s : std::as_const(m_conn->live))
            s->finalize();
        // A statement still held elsewhere keeps the file open until it goes.
        sqlite3_close_v2(m_conn->db);
        m_conn->db = nullptr;
    }

    bool isOpen() const override { return m_conn->db != nullptr; }
    void* nativeHandle() const override { return m_conn->db; }

    std::unique_ptr<Statement> prepare(const QString& sql, QString* tail) override
    {
        if (tail)
            tail->clear();
        if (!m_conn->db) {
            m_error = errorOf(nullptr);
            return nullptr;
        }
        const QByteArray text = adaptToSqlite(sql.toUtf8());
        sqlite3_stmt* st = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(m_conn->db, text.constData(), text.size(), &st, &rest) != SQLITE_OK) {
            m_error = errorOf(m_conn->db);
            return nullptr;
        }
        if (!st) {
            m_error = {SQLITE_MISUSE, QStringLiteral("No statement to run")};
            return nullptr;
        }
        if (tail && rest)
            *tail = QString::fromUtf8(rest, text.constData() + text.size() - rest);
        return std::make_unique<SqliteStatement>(m_conn, st);
    }

    bool executeScript(const QString& script, int* failedLine) override
    {
        if (!m_conn->db) {
            m_error = errorOf(nullptr);
            return false;
        }
        const QByteArray text = adaptToSqlite(script.toUtf8());
        const char* begin = text.constData();
        const char* end = begin + text.size();
        const char* p = begin;
        while (p < end) {
            sqlite3_stmt* st = nullptr;
            const char* rest = nullptr;
            int rc = sqlite3_prepare_v2(m_conn->db, p, int(end - p), &st, &rest);
            if (rc == SQLITE_OK && st) {
                do
                    rc = sqlite3_step(st);
                while (rc == SQLITE_ROW);
                if (rc == SQLITE_DONE)
                    rc = SQLITE_OK;
                if (rc != SQLITE_OK)
                    m_error = errorOf(m_conn->db);
                sqlite3_finalize(st);
            } else if (rc != SQLITE_OK) {
                m_error = errorOf(m_conn->db);
            }
            if (rc != SQLITE_OK) {
                if (failedLine)
                    *failedLine = lineAt(text, int(p - begin));
                return false;
            }
            if (!rest || rest == p)
                break;
            p = rest;
        }
        return true;
    }

    bool run(const char* sql)
    {
        if (!m_conn->db) {
            m_error = errorOf(nullptr);
            return false;
        }
        if (sqlite3_exec(m_conn->db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            m_error = errorOf(m_conn->db);
            return false;
        }
        return true;
    }

    bool beginWrite() override { return run("BEGIN IMMEDIATE"); }
    void setLockWait(int ms) override
    {
        m_conn->lockWaitMs = ms;
        if (m_conn->db)
            sqlite3_busy_handler(m_conn->db, waitForLock, m_conn.get());
    }
    bool commit() override { return run("COMMIT"); }
    bool rollback() override { return run("ROLLBACK"); }
    bool inTransaction() const override { return m_conn->db && !sqlite3_get_autocommit(m_conn->db); }
    qint64 changes() const override { return m_conn->db ? sqlite3_changes64(m_conn->db) : 0; }
    ErrorInfo error() const override { return m_error; }

private:
    std::shared_ptr<Connection> m_conn;
    ErrorInfo m_error;
};

} // namespace

std::unique_ptr<Engine> createSqliteEngine() { return std::make_unique<SqliteEngine>(); }

} // namespace rt::sqlengine
