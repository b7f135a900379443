#include "runtime/dw/buffers.h"
#include "runtime/sql/long_reads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rt {

ColumnType ColumnType::parse(const QString& declared)
{
    const QString t = declared.trimmed().toLower();
    ColumnType c;
    const auto open = t.indexOf(u'(');
    const QString base = (open < 0 ? t : t.left(open)).trimmed();
    if (base == u"decimal" || base == u"dec" || base == u"numeric") {
        c.type = Type::Decimal;
        if (open >= 0) {
            bool ok = false;
            const int n = t.mid(open + 1).chopped(t.endsWith(u')') ? 1 : 0).section(u',', -1).trimmed().toInt(&ok);
            if (ok && n >= 0 && n <= Decimal::MaxScale)
                c.scale = n;
        }
    } else if (base == u"long" || base == u"ulong" || base == u"int" || base == u"integer" || base == u"uint") {
        c.type = Type::Long;
    } else if (base == u"number" || base == u"real" || base == u"double") {
        c.type = Type::Double;
    } else if (base == u"date") {
        c.type = Type::Date;
    } else if (base == u"datetime" || base == u"timestamp") {
        c.type = Type::DateTime;
    } else if (base == u"time") {
        c.type = Type::Time;
    } else if (base == u"blob") {
        c.type = Type::Blob;
    } else {
        c.type = Type::String; // char(n), string, varchar(n), …
    }
    return c;
}

namespace {

std::optional<Decimal> textNumber(const QString& s) { return Decimal::parse(s); }

} // namespace

std::optional<Value> toColumnType(const Value& v, const ColumnType& type, bool strict)
{
    if (v.isNull())
        return Value();
    if (type.type == Type::String)
        return v.isString() ? v : Value(v.toString());
    if (type.type == Type::Blob)
        return v.type() == Type::Blob ? v : Value::blob(v.toBlob());

    QString text;
    if (v.isString()) {
        text = v.asString().trimmed();
        if (text.isEmpty())
            return Value();
    }
    switch (type.type) {
    case Type::Long:
        switch (v.type()) {
        case Type::Long: return v;
        case Type::Boolean: return Value(int64_t(v.asBool() ? 1 : 0));
        case Type::Decimal: return Value(v.asDecimal().round(0).toInt64());
        case Type::Double: {
            const double d = v.asDouble();
            if (!std::isfinite(d))
                return strict ? std::nullopt : std::optional<Value>(Value(int64_t(0)));
            return Value(int64_t(std::llround(d)));
        }
        case Type::String:
            if (auto d = textNumber(text))
                return Value(d->round(0).toInt64());
            break;
        default: break;
        }
        return strict ? std::nullopt : std::optional<Value>(Value(int64_t(0)));
    case Type::Decimal: {
        std::optional<Decimal> d;
        switch (v.type()) {
        case Type::Long: d = Decimal(v.asLong()); break;
        case Type::Boolean: d = Decimal(v.asBool() ? 1 : 0); break;
        case Type::Decimal: d = v.asDecimal(); break;
        case Type::Double: d = Decimal::fromDouble(v.asDouble()); break;
        case Type::String: d = textNumber(text); break;
        default: break;
        }
        if (!d)
            return strict ? std::nullopt : std::optional<Value>(Value(Decimal(0)));
        if (type.scale >= 0 && d->scale() != type.scale)
            d = d->round(type.scale);
        return Value(*d);
    }
    case Type::Double:
        switch (v.type()) {
        case Type::Double: return v;
        case Type::Long:
        case Type::Decimal:
        case Type::Boolean: return Value(v.toDouble());
        case Type::String: {
            if (auto d = textNumber(text))
                return Value(d->toDouble());
            // A double's own text form ("1e+38"), as saveAs writes it.
            bool ok = false;
            const double x = text.toDouble(&ok);
            if (ok && std::isfinite(x))
                return Value(x);
            break;
        }
        default: break;
        }
        return strict ? std::nullopt : std::optional<Value>(Value(0.0));
    case Type::Date: {
        QDate d;
        if (v.type() == Type::Date)
            return v;
        if (v.type() == Type::DateTime)
            d = v.asDateTime().date();
        else if (v.isString()) {
            d = Value(text).toDate();
            if (!d.isValid())
                d = Value(text).toDateTime().date();
        }
        if (!d.isValid())
            return strict ? std::nullopt : std::optional<Value>(Value());
        return Value(d);
    }
    case Type::DateTime: {
        QDateTime dt;
        if (v.type() == Type::DateTime)
            return v;
        if (v.type() == Type::Date)
            dt = QDateTime(v.asDate(), QTime(0, 0));
        else if (v.isString())
            dt = Value(text).toDateTime();
        if (!dt.isValid())
            return strict ? std::nullopt : std::optional<Value>(Value());
        return Value(dt);
    }
    case Type::Time: {
        QTime t;
        if (v.type() == Type::Time)
            return v;
        if (v.type() == Type::DateTime)
            t = v.asDateTime().time();
        else if (v.isString()) {
            t = Value(text).toTime();
            if (!t.isValid())
                t = Value(text).toDateTime().time();
        }
        if (!t.isValid())
            return strict ? std::nullopt : std::optional<Value>(Value());
        return Value(t);
    }
    default: return v;
    }
}

Cell columnCell(const Decimal& d, const ColumnType& type)
{
    switch (type.type) {
    case Type::Decimal: {
        const int from = d.scale(), to = type.scale;
        if (to < 0 || from == to)
            return Cell(d);
        // More places of a coefficient that stays in 64 bits: a product, not
        // Decimal::round's 128-bit bounds.
        static constexpr int64_t kPow10[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000};
        const __int128 c = d.coefficient();
        if (to > from && to - from <= 18) {
            const int64_t up = kPow10[to - from];
            const int64_t limit = std::numeric_limits<int64_t>::max() / up;
            if (c <= limit && c >= -limit)
                return Cell(Decimal::fromParts(c * up, to));
        }
        return Cell(d.round(to));
    }
    case Type::Long: return Cell::ofLong(d.round(0).toInt64());
    case Type::Double: return Cell::ofDouble(d.toDouble());
    default: return Cell(toColumnType(Value(d), type, false).value_or(Value()));
    }
}

Cell columnCell(const Value& v, const ColumnType& type)
{
    const Type kind = v.type();
    if (kind == Type::Null)
        return Cell();
    if (kind == type.type && kind != Type::Decimal)
        return Cell(v);
    switch (kind) {
    case Type::Decimal: return columnCell(v.asDecimal(), type);
    case Type::Long:
        if (type.type == Type::Decimal)
            return columnCell(Decimal(v.asLong()), type);
        if (type.type == Type::Double)
            return Cell::ofDouble(double(v.asLong()));
        break;
    default: break;
    }
    return Cell(toColumnType(v, type, false).value_or(Value()));
}

// --- Cell ---------------------------------------------------------------

namespace {
constexpr int64_t msPerDay = 86400000;
}

Cell::Cell(const Value& v)
{
    m_u.i = 0;
    switch (v.type()) {
    case Type::Null: break;
    case Type::Boolean:
        m_tag = Bool;
        m_u.i = v.asBool() ? 1 : 0;
        break;
    case Type::Long:
        m_tag = Long;
        m_u.i = v.asLong();
        break;
    case Type::Decimal: *this = Cell(v.asDecimal()); break;
    case Type::Double:
        m_tag = Double;
        m_u.d = v.asDouble();
        break;
    case Type::String: {
        const QString& s = v.asString();
        m_tag = String;
        m_size = uint32_t(s.size());
        if (m_size) {
            m_u.s = new char16_t[m_size];
            std::memcpy(m_u.s, s.utf16(), m_size * sizeof(char16_t));
        }
        break;
    }
    case Type::Date:
        m_tag = Date;
        m_u.i = v.asDate().toJulianDay();
        break;
    case Type::Time:
        m_tag = Time;
        m_u.i = v.asTime().msecsSinceStartOfDay();
        break;
    case Type::DateTime: {
        const QDateTime& dt = v.asDateTime();
        m_tag = DateTime;
        m_u.i = dt.date().toJulianDay() * msPerDay + dt.time().msecsSinceStartOfDay();
        break;
    }
    case Type::Blob:
        m_tag = Blob;
        m_u.blob = new QByteArray(v.asBlob());
        break;
    }
}

Cell::Cell(const Decimal& d)
{
    const __int128 c = d.coefficient();
    if (c >= std::numeric_limits<int64_t>::min() && c <= std::numeric_limits<int64_t>::max()) {
        m_tag = SmallDecimal;
        m_u.i = int64_t(c);
    } else {
        m_tag = BigDecimal;
        m_u.dec = new Decimal(d);
    }
    m_scale = uint8_t(d.scale());
}

Cell Cell::ofLong(int64_t v)
{
    Cell c;
    c.m_tag = Long;
    c.m_u.i = v;
    return c;
}

Cell Cell::ofDouble(double v)
{
    Cell c;
    c.m_tag = Double;
    c.m_u.d = v;
    return c;
}

Cell Cell::ofDate(int64_t julianDay)
{
    Cell c;
    c.m_tag = Date;
    c.m_u.i = julianDay;
    return c;
}

Cell Cell::ofDateTime(int64_t julianDay, int msecsOfDay)
{
    Cell c;
    c.m_tag = DateTime;
    c.m_u.i = julianDay * msPerDay + msecsOfDay;
    return c;
}

namespace {

// The code point of the well-formed sequence at p[i] (advancing i), or -1
// for anything QString::fromUtf8 might read otherwise.
int32_t nextCodePoint(const unsigned char* p, int n, int& i)
{
    const unsigned char b = p[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    int len;
    uint32_t cp, least;
    if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    if (i + len > n)
        return -1;
    for (int k = 1; k < len; ++k) {
        const unsigned char cb = p[i + k];
        if ((cb & 0xC0) != 0x80)
            return -1;
        cp = cp << 6 | (cb & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF)
        || (cp & 0xFFFE) == 0xFFFE)
        return -1;
    i += len;
    return int32_t(cp);
}

} // namespace

int64_t Cell::utf16Length(const char* text, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return -1;
    int64_t units = 0;
    for (int i = 0; i < size;) {
        const int32_t cp = nextCodePoint(p, size, i);
        if (cp < 0)
            return -1;
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

void Cell::decodeUtf8(const char* text, int size, char16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < size;) {
        const int32_t cp = nextCodePoint(p, size, i);
        if (cp >= 0x10000) {
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *out++ = char16_t(cp);
        }
    }
}

int64_t Cell::decodeChecked(const char* text, int size, char16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return -1;
    char16_t* const start = out;
    int i = 0;
    while (i < size) {
        // Plain ASCII eight bytes at a time: codes, numbers and most names.
        while (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                out[k] = char16_t(p[i + k]);
            out += 8;
            i += 8;
        }
        if (i >= size)
            break;
        const int32_t cp = nextCodePoint(p, size, i);
        if (cp < 0)
            return -1;
        if (cp >= 0x10000) {
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *out++ = char16_t(cp);
        }
    }
    return out - start;
}

std::optional<Cell> Cell::ofUtf8(const char* text, int size)
{
    const int64_t units = utf16Length(text, size);
    if (units < 0)
        return std::nullopt;
    Cell c;
    c.m_tag = String;
    c.m_size = uint32_t(units);
    if (units == 0)
        return c;
    c.m_u.s = new char16_t[units];
    decodeUtf8(text, size, c.m_u.s);
    return c;
}

Cell Cell::borrowedText(char16_t* units, uint32_t size)
{
    Cell c;
    c.m_tag = String;
    c.m_scale = Borrowed;
    c.m_size = size;
    c.m_u.s = units;
    return c;
}

void Cell::release() noexcept
{
    switch (m_tag) {
    case String:
        if (m_scale != Borrowed)
            delete[] m_u.s;
        break;
    case BigDecimal: delete m_u.dec; break;
    case Blob: delete m_u.blob; break;
    default: break;
    }
    m_tag = Null;
    m_scale = 0;
    m_u.i = 0;
    m_size = 0;
}

void Cell::copyFrom(const Cell& o)
{
    m_tag = o.m_tag;
    m_scale = o.m_scale;
    m_size = o.m_size;
    switch (o.m_tag) {
    case String:
        m_scale = 0; // a copy owns its units
        m_u.s = nullptr;
        if (m_size) {
            m_u.s = new char16_t[m_size];
            std::memcpy(m_u.s, o.m_u.s, m_size * sizeof(char16_t));
        }
        break;
    case BigDecimal: m_u.dec = new Decimal(*o.m_u.dec); break;
    case Blob: m_u.blob = new QByteArray(*o.m_u.blob); break;
    default: m_u = o.m_u; break;
    }
}

Cell::Cell(const Cell& o) { copyFrom(o); }

Cell::Cell(Cell&& o) noexcept : m_tag(o.m_tag), m_scale(o.m_scale), m_size(o.m_size), m_u(o.m_u)
{
    o.m_tag = Null;
    o.m_scale = 0;
    o.m_size = 0;
    o.m_u.i = 0;
}

Cell& Cell::operator=(const Cell& o)
{
    if (this != &o) {
        release();
        copyFrom(o);
    }
    return *this;
}

Cell& Cell::operator=(Cell&& o) noexcept
{
    if (this != &o) {
        release();
        m_tag = o.m_tag;
        m_scale = o.m_scale;
        m_size = o.m_size;
        m_u = o.m_u;
        o.m_tag = Null;
        o.m_scale = 0;
        o.m_size = 0;
        o.m_u.i = 0;
    }
    return *this;
}

Value Cell::value() const
{
    switch (m_tag) {
    case Null: return Value();
    case Bool: return Value(m_u.i != 0);
    case Long: return Value(m_u.i);
    case SmallDecimal: return Value(Decimal::fromParts(m_u.i, m_scale));
    case BigDecimal: return Value(*m_u.dec);
    case Double: return Value(m_u.d);
    case String: return Value(m_size ? QString(reinterpret_cast<const QChar*>(m_u.s), qsizetype(m_size)) : QString());
    case Date: return Value(QDate::fromJulianDay(m_u.i));
    case Time: return Value(QTime::fromMSecsSinceStartOfDay(int(m_u.i)));
    case DateTime: {
        int64_t day = m_u.i / msPerDay;
        int64_t ms = m_u.i % msPerDay;
        if (ms < 0) {
            ms += msPerDay;
            --day;
        }
        return Value(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms))));
    }
    case Blob: return Value::blob(*m_u.blob);
    }
    return Value();
}

bool Cell::decimal(Decimal* out) const
{
    if (m_tag == SmallDecimal)
        *out = Decimal::fromParts(m_u.i, m_scale);
    else if (m_tag == BigDecimal)
        *out = *m_u.dec;
    else
        return false;
    return true;
}

Type Cell::type() const
{
    switch (m_tag) {
    case Null: return Type::Null;
    case Bool: return Type::Boolean;
    case Long: return Type::Long;
    case SmallDecimal:
    case BigDecimal: return Type::Decimal;
    case Double: return Type::Double;
    case String: return Type::String;
    case Date: return Type::Date;
    case Time: return Type::Time;
    case DateTime: return Type::DateTime;
    case Blob: return Type::Blob;
    }
    return Type::Null;
}

// --- RowArena -----------------------------------------------------------

namespace {
// Blocks below malloc's mmap threshold: they come back to the heap on free
// and the next retrieve reuses them without faulting pages in again.
constexpr size_t kMaxArenaBlock = 64 * 1024;
// An arena this large holds a long list, which its next refresh reads again.
constexpr size_t kLongList = 16u << 20;

// The blocks of the long lists just let go, for the next retrieve to take.
// A refresh of a year's list drops a gigabyte of rows and reads as much
// again; handed to the heap, those pages went back to the system, and came
// again as fresh pages, each faulted in (a sixth of the read). They go
// back once no arena took or left a block for a few seconds, and the heap's
// free pages with them.
class KeptBlocks {
public:
    static KeptBlocks& instance()
    {
        static KeptBlocks* kept = new KeptBlocks; // outlives every arena
        return *kept;
    }

    char* take()
    {
        const std::lock_guard lock(m_mutex);
        if (m_blocks.empty())
            return nullptr;
        m_used.restart();
        char* b = m_blocks.back();
        m_blocks.pop_back();
        return b;
    }

    // Takes the blocks where an event loop can give them back later;
    // frees them at once where none runs.
    void keep(std::vector<char*>& blocks)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            for (char* b : blocks)
                ::operator delete(b);
            return;
        }
        bool arm = false;
        {
            const std::lock_guard lock(m_mutex);
            m_blocks.insert(m_blocks.end(), blocks.begin(), blocks.end());
            m_used.restart();
            arm = !std::exchange(m_armed, true);
        }
        if (arm)
            QMetaObject::invokeMethod(
                app, [this] { giveBackWhenQuiet(); }, Qt::QueuedConnection);
    }

    size_t bytes()
    {
        const std::lock_guard lock(m_mutex);
        return m_blocks.size() * kMaxArenaBlock;
    }

    // A slice of blocks toward bytes kept, their pages faulted in now: a
    // long read's rows then fill memory that is there. False once that
    // much is kept.
    bool ready(qint64 bytes)
    {
        constexpr int kSlice = 32; // 2 MB, well under a millisecond
        if (!QCoreApplication::instance() || qint64(this->bytes()) >= bytes)
            return false;
        std::vector<char*> made;
        made.reserve(kSlice);
        for (int i = 0; i < kSlice; ++i) {
            char* b = static_cast<char*>(::operator new(kMaxArenaBlock));
            for (size_t at = 0; at < kMaxArenaBlock; at += 4096)
                static_cast<volatile char*>(b)[at] = 0;
            made.push_back(b);
        }
        keep(made);
        return qint64(this->bytes()) < bytes;
    }

    // A long list that fills has blocks made ready ahead of it on a thread
    // of their own, so that its rows fill memory that is there: a process's
    // first read of a year, a gigabyte of fresh pages faulted in as its rows
    // came, took a sixth longer than a later one. What is ready stays within
    // kAhead, taken by the list or gone as kept blocks go; none is made once
    // no long list is left.
    void startFilling()
    {
        m_filling.fetch_add(1);
        wantAhead();
    }
    void endFilling()
    {
        m_filling.fetch_sub(1);
        const std::lock_guard slice(m_slice); // the one being made, done
    }
    void wantAhead()
    {
        if (m_filling.load() == 0 || !QCoreApplication::instance() || bytes() >= kAhead / 2)
            return;
        {
            const std::lock_guard lock(m_wakeLock);
            m_due = true;
            if (!std::exchange(m_helping, true))
                std::thread([this] { readyAhead(); }).detach();
        }
        m_wake.notify_one();
    }

    std::atomic<int> keepFor{5000};

private:
    static constexpr qint64 kAhead = 32 << 20;

    [[noreturn]] void readyAhead()
    {
        for (;;) {
            {
                std::unique_lock lock(m_wakeLock);
                m_wake.wait(lock, [this] { return m_due; });
                m_due = false;
            }
            for (;;) {
                const std::lock_guard slice(m_slice);
                if (m_filling.load() == 0 || !ready(kAhead))
                    break;
            }
        }
    }

    void giveBackWhenQuiet()
    {
        std::vector<char*> gone;
        {
            const std::lock_guard lock(m_mutex);
            const qint64 quiet = m_used.elapsed();
            if (quiet < keepFor && !m_blocks.empty()) {
                QTimer::singleShot(int(keepFor - quiet) + 1, [this] { giveBackWhenQuiet(); });
                return;
            }
            gone.swap(m_blocks);
            m_armed = false;
        }
        for (char* b : gone)
            ::operator delete(b);
            // The heap keeps what it was given back wherever anything still
            // lives above it: a year's rows (their cells, their blocks) would
            // stay the process's with no window open. Now that the long lists
            // are gone, their free pages go back to the system.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    std::mutex m_mutex;
    std::vector<char*> m_blocks;
    QElapsedTimer m_used;
    bool m_armed = false;
    std::atomic<int> m_filling{0}; // long lists alive
    std::mutex m_slice;            // held while a slice is made ahead
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_helping = false;
};
} // namespace

size_t RowArena::keptBytes() { return KeptBlocks::instance().bytes(); }

bool RowArena::readyFor(qint64 bytes) { return KeptBlocks::instance().ready(bytes); }

namespace {
[[maybe_unused]] const bool g_readies = (LongReads::setReadier(&RowArena::readyFor), true);
} // namespace

void RowArena::setKeptFor(int msecs) { KeptBlocks::instance().keepFor = msecs; }

RowArena::~RowArena()
{
    if (m_bytes >= kLongList)
        KeptBlocks::instance().endFilling();
    for (char* b : m_blocks)
        ::operator delete(b);
    if (m_bytes >= kLongList) {
        KeptBlocks::instance().keep(m_fullBlocks);
        return;
    }
    for (char* b : m_fullBlocks)
        ::operator delete(b);
}

void RowArena::shrinkLatest(void* p, size_t bytes, size_t kept)
{
    // Only the latest allocation of the current block can shrink.
    if (static_cast<char*>(p) + bytes == m_next)
        m_next = static_cast<char*>(p) + kept;
}

namespace {
// An arena's bytes grown by a block's: past kLongList it holds a long list,
// ahead of which blocks are made ready from then on.
void grow(size_t& arenaBytes, size_t bytes)
{
    const bool wasLong = arenaBytes >= kLongList;
    arenaBytes += bytes;
    if (!wasLong && arenaBytes >= kLongList)
        KeptBlocks::instance().startFilling();
    else if (wasLong)
        KeptBlocks::instance().wantAhead();
}
} // namespace

void* RowArena::take(size_t bytes, size_t align)
{
    bytes = (bytes + align - 1) & ~(align - 1);
    char* at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m_next) + align - 1) & ~uintptr_t(align - 1));
    if (!m_next || at > m_end || size_t(m_end - at) < bytes) {
        if (bytes > kMaxArenaBlock / 4) {
            // A long text has a block of its own; the current one goes on.
            char* b = static_cast<char*>(::operator new(bytes));
            m_blocks.push_back(b);
            grow(m_bytes, bytes);
            return b;
        }
        // Blocks grow from 4 KB; a request may exceed the block size of the moment.
        const size_t size = std::max(m_blockSize, (bytes + 7) & ~size_t(7));
        char* b = nullptr;
        if (size == kMaxArenaBlock) {
            b = KeptBlocks::instance().take();
            if (!b)
                b = static_cast<char*>(::operator new(size));
            m_fullBlocks.push_back(b);
        } else {
            b = static_cast<char*>(::operator new(size));
            m_blocks.push_back(b);
        }
        grow(m_bytes, size);
        m_end = b + size;
        m_blockSize = std::min(m_blockSize * 2, kMaxArenaBlock);
        at = b;
    }
    m_next = at + bytes;
    return at;
}

// --- DataRow ------------------------------------------------------------

DataRow::DataRow(int columns, RowStatus status) : m_size(uint32_t(std::max(columns, 0))), m_status(status)
{
    if (m_size) {
        m_cells = static_cast<Cell*>(::operator new(m_size * sizeof(Cell)));
        std::uninitialized_default_construct_n(m_cells, m_size);
        m_flags = OwnBlock;
    }
}

DataRow::DataRow(RowArena& arena, int columns) : m_size(uint32_t(std::max(columns, 0)))
{
    if (m_size) {
        m_cells = static_cast<Cell*>(arena.allocate(m_size * sizeof(Cell)));
        std::uninitialized_default_construct_n(m_cells, m_size);
    }
    arena.retain();
    m_arena = &arena;
}

void DataRow::destroy() noexcept
{
    // Originals may be texts in this row's memory: they go first.
    m_changes.reset();
    if (m_flags & OwningItems)
        std::destroy_n(m_cells, m_size);
    if (m_flags & OwnBlock)
        ::operator delete(m_cells);
    if (m_arena)
        m_arena->release();
    m_cells = nullptr;
    m_size = 0;
    m_flags = 0;
    m_arena = nullptr;
}

DataRow DataRow::packed(const Cell* const* from, size_t n)
{
    size_t units = 0;
    for (size_t i = 0; i < n; ++i) {
        if (from[i] && from[i]->isString())
            units += from[i]->m_size;
    }
    DataRow r;
    if (n == 0)
        return r;
    r.m_size = uint32_t(n);
    r.m_cells = static_cast<Cell*>(::operator new(n * sizeof(Cell) + units * sizeof(char16_t)));
    r.m_flags = OwnBlock;
    auto* text = reinterpret_cast<char16_t*>(r.m_cells + n);
    for (size_t i = 0; i < n; ++i) {
        const Cell* c = from[i];
        if (c && c->isString() && c->m_size) {
            std::memcpy(text, c->m_u.s, c->m_size * sizeof(char16_t));
            new (r.m_cells + i) Cell(Cell::borrowedText(text, c->m_size));
            text += c->m_size;
        } else if (c) {
            new (r.m_cells + i) Cell(*c);
            if (r.m_cells[i].ownsMemory())
                r.m_flags |= OwningItems;
        } else {
            new (r.m_cells + i) Cell();
        }
    }
    return r;
}

DataRow DataRow::clone() const
{
    std::vector<const Cell*> from(m_size);
    for (uint32_t i = 0; i < m_size; ++i)
        from[i] = m_cells + i;
    DataRow r = packed(from.data(), from.size());
    r.m_status = m_status;
    if (m_changes) {
        r.m_changes = std::make_unique<Changes>(*m_changes);
        r.m_changes->id = 0; // a copy is another row
    }
    return r;
}

void DataRow::detach()
{
    if (m_arena) {
        const uint64_t id = m_changes ? m_changes->id : 0;
        *this = clone();
        if (id) {
            if (!m_changes)
                m_changes = std::make_unique<Changes>();
            m_changes->id = id;
        }
    }
}

uint64_t DataRow::identity() const
{
    static std::atomic<uint64_t> next{0};
    if (!m_changes)
        m_changes = std::make_unique<Changes>();
    if (m_changes->id == 0)
        m_changes->id = next.fetch_add(1, std::memory_order_relaxed) + 1;
    return m_changes->id;
}

bool DataRow::putUtf8(int c, const char* text, int size)
{
    if (!m_arena || size == 0) {
        std::optional<Cell> cell = Cell::ofUtf8(text, size);
        if (!cell)
            return false;
        put(c, std::move(*cell));
        return true;
    }
    // One pass into room for the longest decoding (a unit per byte); what
    // it did not need goes back to the arena.
    const size_t room = size_t(size) * sizeof(char16_t);
    char16_t* out = m_arena->allocateUnits(size_t(size));
    const int64_t units = Cell::decodeChecked(text, size, out);
    if (units < 0) {
        m_arena->shrinkLatest(out, room, 0);
        return false;
    }
    m_arena->shrinkLatest(out, room, size_t(units) * sizeof(char16_t));
    m_cells[c] = units ? Cell::borrowedText(out, uint32_t(units)) : *Cell::ofUtf8(text, 0);
    return true;
}

void DataRow::putText(int c, QStringView text)
{
    if (!m_arena || text.isEmpty()) {
        put(c, Cell(Value(text.toString())));
        return;
    }
    const size_t bytes = size_t(text.size()) * sizeof(char16_t);
    char16_t* out = m_arena->allocateUnits(size_t(text.size()));
    std::memcpy(out, text.utf16(), bytes);
    m_cells[c] = Cell::borrowedText(out, uint32_t(text.size()));
}

void DataRow::set(int c, Cell cell)
{
    const bool isNew = m_status == RowStatus::New || m_status == RowStatus::NewModified;
    if (!isNew && !itemModified(c)) {
        if (!m_changes)
            m_changes = std::make_unique<Changes>();
        m_changes->originals.emplace_back(c, std::move(m_cells[c]));
    }
    if (cell.ownsMemory())
        m_flags |= OwningItems;
    m_cells[c] = std::move(cell);
    setItemModified(c, true);
    m_status = isNew ? RowStatus::NewModified : RowStatus::DataModified;
}

void DataRow::setStatus(RowStatus s)
{
    m_status = s;
    if (s == RowStatus::NotModified || s == RowStatus::New)
        forgetChanges();
}

void DataRow::forgetChanges() noexcept
{
    if (m_changes && m_changes->id) {
        m_changes->flags.clear();
        m_changes->originals.clear();
    } else {
        m_changes.reset();
    }
}

bool DataRow::itemModified(int c) const
{
    if (!m_changes || size_t(c / 64) >= m_changes->flags.size())
        return false;
    return (m_changes->flags[c / 64] >> (c % 64)) & 1u;
}

void DataRow::setItemModified(int c, bool on)
{
    if (!on && !m_changes)
        return;
    if (!m_changes)
        m_changes = std::make_unique<Changes>();
    auto& f = m_changes->flags;
    if (f.size() <= size_t(c / 64))
        f.resize(c / 64 + 1, 0);
    if (on)
        f[c / 64] |= uint64_t(1) << (c % 64);
    else {
        f[c / 64] &= ~(uint64_t(1) << (c % 64));
        auto& o = m_changes->originals;
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it->first == c) {
                o.erase(it);
                break;
            }
        }
    }
}

Value DataRow::original(int c) const
{
    if (m_changes) {
        for (const auto& [col, cell] : m_changes->originals) {
            if (col == c)
                return cell.value();
        }
    }
    return m_cells[c].value();
}

void DataRow::clearChanges()
{
    m_status = RowStatus::NotModified;
    forgetChanges();
}

void DataRow::remap(const std::vector<int>& map)
{
    std::vector<const Cell*> from(map.size(), nullptr);
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] >= 0 && map[i] < int(m_size))
            from[i] = m_cells + map[i];
    }
    DataRow r = packed(from.data(), from.size());
    r.m_status = m_status;
    std::unique_ptr<Changes> old = std::move(m_changes);
    if (old) {
        for (size_t i = 0; i < map.size(); ++i) {
            const int from = map[i];
            if (from < 0 || size_t(from / 64) >= old->flags.size() || !((old->flags[from / 64] >> (from % 64)) & 1u))
                continue;
            r.setItemModified(int(i), true);
            // A copy: the original may lie in the memory this row lets go of.
            for (const auto& [col, cell] : old->originals) {
                if (col == from)
                    r.m_changes->originals.emplace_back(int(i), Cell(cell));
            }
        }
        old.reset();
    }
    *this = std::move(r);
}

// --- shifting rows ----------------------------------------------------------

static_assert(std::is_nothrow_move_constructible_v<DataRow>);
static_assert(sizeof(void*) != 8 || sizeof(DataRow) <= 32, "a row's record is paid once per row of a year's list");
static_assert(alignof(DataRow) <= alignof(std::max_align_t));

namespace {

DataRow* allocateSlots(size_t n)
{
    void* p = std::malloc(n * sizeof(DataRow));
    if (!p)
        throw std::bad_alloc();
    return static_cast<DataRow*>(p);
}

} // namespace

void Rows::release() noexcept
{
    std::destroy(begin(), end());
    std::free(m_slots);
    m_slots = nullptr;
    m_capacity = m_head = m_size = 0;
}

void Rows::growAtBack(size_t capacity)
{
    // The rows to the front of their slots, then the slots grown where they
    // lie: a long list's slots are mapped pages, which the system moves
    // instead of copying, so that growing never holds the old slots and the
    // new at once (a year's rows held both, 42 and 84 MB, at the last
    // growth), and the room not yet used takes no memory.
    if (m_head > 0 && m_size > 0)
        std::memmove(static_cast<void*>(m_slots), static_cast<const void*>(data()), m_size * sizeof(DataRow));
    m_head = 0;
    void* p = std::realloc(static_cast<void*>(m_slots), capacity * sizeof(DataRow));
    if (!p)
        throw std::bad_alloc();
    m_slots = static_cast<DataRow*>(p);
    m_capacity = capacity;
}

void Rows::reserve(size_t n)
{
    if (n <= m_capacity - m_head)
        return;
    // Room at the back, as a vector reserves it.
    growAtBack(n);
}

void Rows::clear()
{
    std::destroy(begin(), end());
    m_size = 0;
    m_head = 0;
}

void Rows::resize(size_t n)
{
    if (n < m_size) {
        erase(begin() + n, end());
        return;
    }
    const size_t k = n - m_size;
    DataRow* slot = openGap(m_size, k);
    for (size_t i = 0; i < k; ++i)
        new (slot + i) DataRow();
}

DataRow* Rows::openGap(size_t at, size_t k)
{
    at = std::min(at, m_size);
    if (k == 0)
        return data() + at;
    const size_t back = m_capacity - m_head - m_size;
    const size_t before = at, after = m_size - at;
    // The shorter side moves, into the room on its side.
    if (before < after && m_head >= k) {
        DataRow* base = data();
        std::memmove(static_cast<void*>(base - k), static_cast<const void*>(base), before * sizeof(DataRow));
        m_head -= k;
        m_size += k;
        return data() + at;
    }
    if (before >= after && back >= k) {
        DataRow* base = data();
        std::memmove(static_cast<void*>(base + at + k), static_cast<const void*>(base + at), after * sizeof(DataRow));
        m_size += k;
        return data() + at;
    }
    // No room on that side: the rows move once into slots whose room lies
    // where they come from (all before for the top, all after for the end,
    // shared between), in as many slots where at least half the rows' number
    // is left over, else in twice as many. Rows that keep coming at the same
    // side then move no others.
    const size_t n = m_size + k;
    const size_t capacity =
        m_capacity >= n + m_size / 2 ? m_capacity : std::max<size_t>({16, 2 * m_capacity, n + n / 2});
    const size_t spare = capacity - n;
    const size_t head = m_size == 0 ? 0 : size_t(double(spare) * double(after) / double(m_size));
    if (after == 0) {
        // Rows coming at the end (a retrieve's): the room all after them.
        growAtBack(capacity);
        m_size = n;
        return data() + at;
    }
    DataRow* fresh = allocateSlots(capacity);
    DataRow* old = data();
    if (before > 0)
        std::memcpy(static_cast<void*>(fresh + head), static_cast<const void*>(old), before * sizeof(DataRow));
    if (after > 0)
        std::memcpy(static_cast<void*>(fresh + head + at + k), static_cast<const void*>(old + at),
                    after * sizeof(DataRow));
    std::free(m_slots);
    m_slots = fresh;
    m_capacity = capacity;
    m_head = head;
    m_size = n;
    return data() + at;
}

Rows::iterator Rows::insert(const_iterator at, DataRow&& row)
{
    DataRow* slot = openGap(size_t(at - begin()), 1);
    new (slot) DataRow(std::move(row));
    return slot;
}

Rows::iterator Rows::erase(const_iterator firstIt, const_iterator lastIt)
{
    const size_t first = size_t(firstIt - begin()), last = size_t(lastIt - begin());
    if (first >= last)
        return begin() + first;
    const size_t k = last - first;
    DataRow* base = data();
    std::destroy(base + first, base + last);
    // The shorter side closes the gap; its slots become room.
    if (first < m_size - last) {
        std::memmove(static_cast<void*>(base + k), static_cast<const void*>(base), first * sizeof(DataRow));
        m_head += k;
    } else {
        std::memmove(static_cast<void*>(base + first), static_cast<const void*>(base + last),
                     (m_size - last) * sizeof(DataRow));
    }
    m_size -= k;
    if (m_size == 0)
        m_head = 0;
    return begin() + first;
}

void insertRows(Rows& rows, size_t at, Rows&& added)
{
    const size_t k = added.size();
    if (k == 0)
        return;
    // Into no rows (a filter from all rows, or back to all): the rows are
    // taken whole, not moved one by one.
    if (rows.size() == 0) {
        rows = std::move(added);
        return;
    }
    DataRow* slot = rows.openGap(at, k);
    for (size_t i = 0; i < k; ++i)
        new (slot + i) DataRow(std::move(added[i]));
    added.clear();
}

void insertRows(Rows& rows, size_t at, DataRow&& added) { new (rows.openGap(at, 1)) DataRow(std::move(added)); }

void eraseRows(Rows& rows, size_t first, size_t last)
{
    last = std::min(last, rows.size());
    if (first >= last)
        return;
    rows.erase(rows.begin() + first, rows.begin() + last);
}

} // namespace rt
