#pragma once

#include "runtime/core/value.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rt {

// The type a layout column declares: char(n)/string → String, long/int/ulong
// → Long, decimal(n) → Decimal with n places, number/real → Double, date,
// datetime, time, blob.
struct ColumnType {
    Type type = Type::String;
    int scale = -1; // decimal places of decimal(n); -1 when not given

    static ColumnType parse(const QString& declared);
};

// The value converted to the column's type. Null stays null. With strict, a
// text that does not read as the type gives nullopt (setItem, import);
// without, it gives the type's zero (values from the database). An empty
// text gives null for every type but String.
std::optional<Value> toColumnType(const Value& v, const ColumnType& type, bool strict);

class Cell;
// The cell toColumnType(v, type, false) makes, as items read from a database
// go into a column; numbers of another kind or scale are converted without
// an rt::Value between.
Cell columnCell(const Value& v, const ColumnType& type);
// The same of a decimal: rounded to the column's places, or the number its
// column's kind holds.
Cell columnCell(const Decimal& d, const ColumnType& type);

class DataRow;
class RowArena;

// One item of a row, held in 16 bytes: 100,000 rows of 20 columns must fit
// well under 100 MB, which rt::Value (48 bytes, plus a QString header per
// text) would not. Texts are one allocation of their UTF-16 code units, or
// lie in the memory of the row that holds the cell (see DataRow); decimals
// whose coefficient needs more than 64 bits live on the heap.
class Cell {
public:
    Cell() noexcept { m_u.i = 0; }
    explicit Cell(const Value& v);
    explicit Cell(const Decimal& d);
    // The items a retrieve reads in parts, without an rt::Value between:
    // each makes the cell that Cell(Value(...)) of the same value makes.
    static Cell ofLong(int64_t v);
    static Cell ofDouble(double v);
    static Cell ofDate(int64_t julianDay);
    static Cell ofDateTime(int64_t julianDay, int msecsOfDay);
    // Text from UTF-8; nullopt for bytes that are not plain well-formed
    // UTF-8 (a byte-order mark, invalid or non-character sequences), which
    // the caller reads through QString instead.
    static std::optional<Cell> ofUtf8(const char* text, int size);
    Cell(const Cell& o);
    Cell(Cell&& o) noexcept;
    Cell& operator=(const Cell& o);
    Cell& operator=(Cell&& o) noexcept;
    ~Cell() { release(); }

    Value value() const;
    bool isNull() const { return m_tag == Null; }
    Type type() const;
    bool isString() const { return m_tag == String; }
    bool isLong() const { return m_tag == Long; }
    // The number of a Long item; meaningless for other kinds.
    int64_t longValue() const { return m_u.i; }
    // A decimal item's number into *out; false for the other kinds.
    bool decimal(Decimal* out) const;
    // A decimal item held in 64 bits: its coefficient and scale; false for
    // the other kinds and larger decimals.
    bool smallDecimal(int64_t* coefficient, int* scale) const
    {
        if (m_tag != SmallDecimal)
            return false;
        *coefficient = m_u.i;
        *scale = m_scale;
        return true;
    }
    // A Long, Date, Time or DateTime item as one number in the order of its
    // kind (a moment's day and milliseconds together), and that kind; false
    // for the other kinds. For a sort, without a Value for each item.
    bool ordinal(int64_t* number, Type* kind) const
    {
        switch (m_tag) {
        case Long: *kind = Type::Long; break;
        case Date: *kind = Type::Date; break;
        case Time: *kind = Type::Time; break;
        case DateTime: *kind = Type::DateTime; break;
        default: return false;
        }
        *number = m_u.i;
        return true;
    }
    // The characters of a text item, without a copy; empty for other kinds.
    QStringView text() const { return m_tag == String ? QStringView(m_u.s, qsizetype(m_size)) : QStringView(); }

private:
    friend class DataRow;
    enum Tag : uint8_t { Null, Bool, Long, SmallDecimal, BigDecimal, Double, String, Date, Time, DateTime, Blob };
    // A text whose units belong to its row's memory: a String with m_scale
    // set. Moving keeps it so; copying gives the copy its own units.
    static constexpr uint8_t Borrowed = 1;
    bool ownsMemory() const
    {
        return (m_tag == String && m_size && m_scale != Borrowed) || m_tag == BigDecimal || m_tag == Blob;
    }
    bool isBorrowed() const { return m_tag == String && m_scale == Borrowed; }
    static Cell borrowedText(char16_t* units, uint32_t size);
    // The UTF-16 length of well-formed UTF-8, or -1 (see ofUtf8).
    static int64_t utf16Length(const char* text, int size);
    static void decodeUtf8(const char* text, int size, char16_t* out);
    // Decodes into out (room for size units) while checking as utf16Length
    // does: the units written, or -1.
    static int64_t decodeChecked(const char* text, int size, char16_t* out);
    void release() noexcept;
    void copyFrom(const Cell& o);

    Tag m_tag = Null;
    uint8_t m_scale = 0;
    uint32_t m_size = 0;
    union {
        int64_t i;
        double d;
        char16_t* s;
        Decimal* dec;
        QByteArray* blob;
    } m_u;
};

// Row status as the runtime reports it.
enum class RowStatus : uint8_t {
    NotModified,  // retrieved (or updated) and unchanged since
    DataModified, // retrieved and changed: update() writes an UPDATE
    New,          // inserted and untouched: update() skips it
    NewModified,  // inserted and given values (or imported): update() writes an INSERT
};

enum class Buffer : uint8_t { Primary, Filter, Delete };

// The memory of the rows one retrieve reads: their items and their texts,
// cut from a few large blocks. Each row holds a reference; the blocks go when
// the last of them does, so letting go of a retrieve's rows frees no item
// one by one.
class RowArena {
public:
    static RowArena* create() { return new RowArena; }
    // Room for items (8-byte aligned) or for a text's code units (2-byte
    // aligned: a year's texts rounded each to 8 bytes held tens of
    // megabytes more than their units).
    void* allocate(size_t bytes) { return take(bytes, 8); }
    char16_t* allocateUnits(size_t units) { return static_cast<char16_t*>(take(units * sizeof(char16_t), 2)); }
    // Gives back the end of the latest allocation (at p, of bytes) that its
    // caller did not use up: kept bytes from its start.
    void shrinkLatest(void* p, size_t bytes, size_t kept);
    void retain() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    size_t bytes() const { return m_bytes; }

    // The blocks a long list's arena left for the next one, and how long
    // they wait for it once no arena took or left any (for tests).
    static size_t keptBytes();
    static void setKeptFor(int msecs);
    // Blocks made ready for a long read's rows to come, a slice a call,
    // toward bytes kept; false once kept (LongReads::readier).
    static bool readyFor(qint64 bytes);

private:
    RowArena() = default;
    ~RowArena();
    void* take(size_t bytes, size_t align);
    std::atomic<long> m_refs{1};
    std::vector<char*> m_blocks;
    std::vector<char*> m_fullBlocks; // of the largest size, which the next arena can take
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_blockSize = 4096;
    size_t m_bytes = 0;
};

// One row: its items, its status and, for items changed since the last
// retrieval or update, the flag and the value they had then.
//
// The items lie in one block: in a RowArena for retrieved rows, or in the
// row's own allocation, which for a copy also holds the copy's texts. Only
// items given later (a text set over a retrieved one, a big decimal, a
// blob) hold allocations of their own, and only a row holding such items
// visits its items when it goes.
class DataRow {
public:
    DataRow() = default;
    explicit DataRow(int columns, RowStatus status = RowStatus::NotModified);
    // A row of null items in the arena's memory.
    DataRow(RowArena& arena, int columns);
    DataRow(DataRow&& o) noexcept { steal(o); }
    // A swap: inserting or erasing near the front of a buffer shifts every
    // row after it, and a shift then costs a few stores per row. What this
    // row held goes with the other.
    DataRow& operator=(DataRow&& o) noexcept
    {
        swap(o);
        return *this;
    }
    void swap(DataRow& o) noexcept
    {
        std::swap(m_cells, o.m_cells);
        std::swap(m_size, o.m_size);
        std::swap(m_status, o.m_status);
        std::swap(m_flags, o.m_flags);
        std::swap(m_arena, o.m_arena);
        std::swap(m_changes, o.m_changes);
    }
    friend void swap(DataRow& a, DataRow& b) noexcept { a.swap(b); }
    ~DataRow() { destroy(); }
    // A copy in one allocation of its own, texts included.
    DataRow clone() const;
    // This row in memory of its own, leaving any arena: for rows that go to
    // another store, so they keep no other retrieve's memory alive.
    void detach();

    int size() const { return int(m_size); }
    // Asks the processor to load the items: passes over many rows (filter,
    // sort keys) touch rows whose items lie anywhere on the heap.
    void prefetch() const
    {
        if (m_size) {
            __builtin_prefetch(m_cells);
            __builtin_prefetch(m_cells + m_size - 1);
        }
    }
    const Cell& cell(int c) const { return m_cells[c]; } // 0-based
    Value value(int c) const { return m_cells[c].value(); }
    // Sets an item, keeping the value it had before the first change and
    // marking the item and the row modified (also when the value is the same:
    // the runtime's setItem always marks).
    void set(int c, Cell cell);
    // Sets an item without touching any status (retrieve, reset of values).
    void put(int c, Cell cell)
    {
        if (cell.ownsMemory())
            m_flags |= OwningItems;
        m_cells[c] = std::move(cell);
    }
    // Sets a text item from UTF-8 in the row's arena (else in its own
    // allocation), as put(c, *Cell::ofUtf8(...)) would; false, changing
    // nothing, where Cell::ofUtf8 gives nullopt.
    bool putUtf8(int c, const char* text, int size);
    // Sets a text item in the row's arena (else in its own allocation), as
    // put(c, Cell(Value(text))) would.
    void putText(int c, QStringView text);

    RowStatus status() const { return m_status; }
    void setStatus(RowStatus s);
    bool itemModified(int c) const;
    void setItemModified(int c, bool on);
    // The value as of the last retrieval or update.
    Value original(int c) const;
    // Everything is as retrieved: status NotModified, no flags, no originals.
    void clearChanges();
    // Rearranges the items after the layout's columns changed: map[i] is the
    // old index of new column i, or -1 for a new column.
    void remap(const std::vector<int>& map);
    // What tells this row from every other of the process, whatever its
    // items say and wherever it moves (sort, filter, other buffers); a copy
    // is another row. Given when first asked, so that a retrieve pays nothing.
    uint64_t identity() const;
    bool hasIdentity(uint64_t id) const { return id != 0 && m_changes && m_changes->id == id; }

private:
    // What few rows have, beside the row: a year's list holds a record a
    // row, and every word of it is megabytes.
    struct Changes {
        std::vector<uint64_t> flags;
        std::vector<std::pair<int, Cell>> originals;
        uint64_t id = 0; // identity(); 0 until asked
    };
    enum Flag : uint8_t {
        OwnBlock = 1,    // m_cells is this row's own allocation
        OwningItems = 2, // some item may hold an allocation of its own
    };
    // A row of n items in one new allocation, with room for the texts of
    // the given items, which are copied in (nullptr gives a null item).
    static DataRow packed(const Cell* const* from, size_t n);
    void steal(DataRow& o) noexcept
    {
        m_cells = o.m_cells;
        m_size = o.m_size;
        m_status = o.m_status;
        m_flags = o.m_flags;
        m_arena = o.m_arena;
        m_changes = std::move(o.m_changes);
        o.m_cells = nullptr;
        o.m_size = 0;
        o.m_flags = 0;
        o.m_arena = nullptr;
    }
    void destroy() noexcept;
    // The changes forgotten, the identity kept.
    void forgetChanges() noexcept;

    Cell* m_cells = nullptr;
    uint32_t m_size = 0;
    RowStatus m_status = RowStatus::NotModified;
    uint8_t m_flags = 0;
    RowArena* m_arena = nullptr; // a reference held, for items in its memory
    mutable std::unique_ptr<Changes> m_changes;
};

// The rows of a buffer in order, as a vector holds them, with room kept on
// the side where rows come and go: a row inserted or discarded at the top
// moves no others, one in the middle moves the shorter side. A row holds no
// pointer into itself, so rows move by their bytes, not one by one.
class Rows {
public:
    using value_type = DataRow;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = DataRow&;
    using const_reference = const DataRow&;
    using iterator = DataRow*;
    using const_iterator = const DataRow*;

    Rows() = default;
    Rows(Rows&& o) noexcept { take(o); }
    Rows& operator=(Rows&& o) noexcept
    {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { release(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }
    DataRow* data() { return m_slots + m_head; }
    const DataRow* data() const { return m_slots + m_head; }
    iterator begin() { return data(); }
    iterator end() { return data() + m_size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_size; }
    DataRow& operator[](size_t i) { return data()[i]; }
    const DataRow& operator[](size_t i) const { return data()[i]; }
    DataRow& front() { return data()[0]; }
    const DataRow& front() const { return data()[0]; }
    DataRow& back() { return data()[m_size - 1]; }
    const DataRow& back() const { return data()[m_size - 1]; }

    void reserve(size_t n);
    void clear();
    void resize(size_t n);
    void push_back(DataRow&& row) { emplace_back(std::move(row)); }
    template <class... Args> DataRow& emplace_back(Args&&... args)
    {
        DataRow* slot = openGap(m_size, 1);
        return *new (slot) DataRow(std::forward<Args>(args)...);
    }
    void pop_back() { erase(end() - 1, end()); }
    iterator insert(const_iterator at, DataRow&& row);
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    void swap(Rows& o) noexcept
    {
        std::swap(m_slots, o.m_slots);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_head, o.m_head);
        std::swap(m_size, o.m_size);
    }
    friend void swap(Rows& a, Rows& b) noexcept { a.swap(b); }

    // Room for k rows before row at; the k slots are unbuilt: each gets a
    // row built into it (placement new) before anything else is done.
    DataRow* openGap(size_t at, size_t k);

private:
    void take(Rows& o) noexcept
    {
        m_slots = std::exchange(o.m_slots, nullptr);
        m_capacity = std::exchange(o.m_capacity, 0);
        m_head = std::exchange(o.m_head, 0);
        m_size = std::exchange(o.m_size, 0);
    }
    void release() noexcept;
    // capacity slots, the rows first in them.
    void growAtBack(size_t capacity);

    DataRow* m_slots = nullptr; // m_capacity slots, built from m_head on for m_size
    size_t m_capacity = 0;
    size_t m_head = 0;
    size_t m_size = 0;
};

void insertRows(Rows& rows, size_t at, Rows&& added);
void insertRows(Rows& rows, size_t at, DataRow&& added);
void eraseRows(Rows& rows, size_t first, size_t last);

// The three buffers of a data window.
struct DataBuffers {
    Rows primary;
    Rows filtered;
    Rows deleted;

    Rows& of(Buffer b) { return b == Buffer::Primary ? primary : b == Buffer::Filter ? filtered : deleted; }
    const Rows& of(Buffer b) const { return const_cast<DataBuffers*>(this)->of(b); }
    void clear()
    {
        primary.clear();
        filtered.clear();
        deleted.clear();
    }
};

} // namespace rt
