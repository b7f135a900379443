#pragma once

// Aggregates of the layout language (sum, count, avg, max, min over rows),
// folded once or kept and adjusted when one row changes.

#include "runtime/core/value.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace rt {
class Rows;
}

namespace rt::detail {

enum class AggregateKind { Sum, Count, Avg, Max, Min };
AggregateKind aggregateKind(QStringView name);

// The fold over values in row order; nulls are left out. add() throws what
// the arithmetic throws (a text added to a number).
class AggregateFold {
public:
    explicit AggregateFold(AggregateKind kind) : m_kind(kind) {}
    void add(const Value& v);
    Value result() const;

private:
    AggregateKind m_kind;
    Value m_acc;
    int64_t m_count = 0;
};

// The sum, count or average of the stored items of a column (0-based) over
// rows first..last (0-based, inclusive), as AggregateFold gives it for their
// values, type and scale included, without a value made per item. False
// for max and min and where a row lacks the column or an item is neither
// null, a whole number nor a decimal: the caller folds values instead.
// Throws as AggregateFold::add.
bool foldCells(AggregateKind kind, const Rows& rows, size_t first, size_t last, int column, Value* out);

// An aggregate kept with its argument's value on each of its rows. A change
// of one row adjusts sum, count and avg in place, and min and max unless the
// row held the extreme; whatever the adjustment cannot be sure of (texts,
// doubles, ties, an overflow) is folded again from the kept values, so the
// result is always the fold's.
class KeptAggregate {
public:
    // Throws as AggregateFold::add.
    KeptAggregate(AggregateKind kind, std::vector<Value> values);
    const Value& result() const { return m_result; }
    // The value at index (0 = the first row) is now v. False when the
    // aggregate now fails; it is then to be dropped.
    bool replace(size_t index, const Value& v);

private:
    void refold();
    void count(const Value& v, int delta);
    bool adjustSum(const Value& old, const Value& v);
    bool adjustExtreme(const Value& old, const Value& v);
    Value sumResult() const;

    AggregateKind m_kind;
    std::vector<Value> m_values;
    Value m_result;
    // For sum and avg; m_sum is the sum of the Long and Decimal values.
    Value m_sum;
    int64_t m_count = 0;
    int64_t m_others = 0; // neither Long nor Decimal: folded again
    int64_t m_decimals = 0;
    std::array<int64_t, 29> m_scales{}; // Decimal values per scale
    __int128 m_absLongs = 0;
};

} // namespace rt::detail
