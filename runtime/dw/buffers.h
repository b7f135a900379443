#pragma once

#include "runtime/core/value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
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

// One item of a row, held in 16 bytes: 100,000 rows of 20 columns must fit
// well under 100 MB, which rt::Value (48 bytes, plus a QString header per
// text) would not. Texts are one allocation of their UTF-16 code units;
// decimals whose coefficient needs more than 64 bits live on the heap.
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
    // The characters of a text item, without a copy; empty for other kinds.
    QStringView text() const
    {
        return m_tag == String ? QStringView(m_u.s, qsizetype(m_size)) : QStringView();
    }

private:
    enum Tag : uint8_t { Null, Bool, Long, SmallDecimal, BigDecimal, Double, String, Date, Time, DateTime, Blob };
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

// One row: its items, its status and, for items changed since the last
// retrieval or update, the flag and the value they had then.
class DataRow {
public:
    DataRow() = default;
    explicit DataRow(int columns, RowStatus status = RowStatus::NotModified) : m_cells(columns), m_status(status) {}
    DataRow(DataRow&&) noexcept = default;
    DataRow& operator=(DataRow&&) noexcept = default;
    DataRow clone() const;

    int size() const { return int(m_cells.size()); }
    // Asks the processor to load the items: passes over many rows (filter,
    // sort keys) touch rows whose items lie anywhere on the heap.
    void prefetch() const
    {
        if (!m_cells.empty()) {
            __builtin_prefetch(m_cells.data());
            __builtin_prefetch(m_cells.data() + m_cells.size() - 1);
        }
    }
    const Cell& cell(int c) const { return m_cells[c]; } // 0-based
    Value value(int c) const { return m_cells[c].value(); }
    // Sets an item, keeping the value it had before the first change and
    // marking the item and the row modified (also when the value is the same:
    // the runtime's setItem always marks).
    void set(int c, Cell cell);
    // Sets an item without touching any status (retrieve, reset of values).
    void put(int c, Cell cell) { m_cells[c] = std::move(cell); }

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

private:
    struct Changes {
        std::vector<uint64_t> flags;
        std::vector<std::pair<int, Cell>> originals;
    };
    std::vector<Cell> m_cells;
    RowStatus m_status = RowStatus::NotModified;
    std::unique_ptr<Changes> m_changes;
};

using Rows = std::vector<DataRow>;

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
