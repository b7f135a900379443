/*
 * Computes column aggregates in three ways that are meant to agree. The plain fold takes values
 * one at a time in row order and defines the result. A second path reads a range of stored cells
 * and adds whole numbers and decimals directly, giving up where it meets any other kind of item.
 * The third keeps the values of all rows and corrects the result when one row changes, going back
 * to the plain fold when the correction could differ from it in value, type or scale.
 */
#include "runtime/dw/aggregate.h"

#include "runtime/dw/buffers.h"

#include <exception>

namespace rt::detail {

// Names are matched exactly, in lower case. Any name not tested here gives Sum, so "sum" and "Max"
// end alike.
AggregateKind aggregateKind(QStringView name)
{
    if (name == u"count")
        return AggregateKind::Count;
    if (name == u"avg")
        return AggregateKind::Avg;
    if (name == u"max")
        return AggregateKind::Max;
    if (name == u"min")
        return AggregateKind::Min;
    return AggregateKind::Sum;
}

void AggregateFold::add(const Value& v)
{
    if (v.isNull())
        return;
    ++m_count;
    if (m_kind == AggregateKind::Count)
        return;
    // The first non-null value is taken as it stands, not added to zero, so the sum of a single
    // text is that text. For Max and Min the strict comparisons below keep the earlier of two
    // equal values.
    if (m_acc.isNull())
        m_acc = v;
    else if (m_kind == AggregateKind::Max)
        m_acc = Value::order(v, m_acc) > 0 ? v : m_acc;
    else if (m_kind == AggregateKind::Min)
        m_acc = Value::order(v, m_acc) < 0 ? v : m_acc;
    else
        m_acc = m_acc + v;
}

// With no non-null values, Count and Sum give a Long 0, while Avg, Max and Min give null.
Value AggregateFold::result() const
{
    switch (m_kind) {
    case AggregateKind::Count: return Value(m_count);
    case AggregateKind::Sum: return m_acc.isNull() ? Value(int64_t(0)) : m_acc;
    case AggregateKind::Avg: return m_count == 0 ? Value() : m_acc / Value(m_count);
    default: return m_acc;
    }
}

// On a false return nothing has been written to out. Count also stops at an item that is neither
// null, whole number nor decimal, although it needs no sum.
bool foldCells(AggregateKind kind, const Rows& rows, size_t first, size_t last, int column, Value* out)
{
    if (kind == AggregateKind::Max || kind == AggregateKind::Min || first > last || last >= rows.size() || column < 0)
        return false;
    // The running sum as the fold keeps it: a whole number until a decimal
    // joins or it leaves int64, then a decimal. Decimals of one scale add
    // their coefficients as Decimal does for operands of one scale, held
    // here well inside its bounds; any other step is Decimal's own.
    enum class Acc { None, Long, Decimal } acc = Acc::None;
    int64_t whole = 0;
    Decimal sum;
    __int128 coef = 0; // sum's, while fast
    int scale = -1;    // of coef; -1: sum holds it
    // One more int64 on top of a total within 1e37 cannot overflow __int128, whose limit is about
    // 1.7e38, so checking after the addition is enough.
    constexpr __int128 kFastBound = __int128(1000000000000000000LL) * 10000000000000000000ULL; // 1e37
    // Moves the running coefficient into sum and ends the fast state. It must run before sum is
    // read or added to, since sum is stale while scale is 0 or more.
    const auto settle = [&] {
        if (scale >= 0) {
            sum = Decimal::fromParts(coef, scale);
            scale = -1;
        }
    };
    int64_t count = 0;
    for (size_t r = first; r <= last; ++r) {
        const DataRow& row = rows[r];
        if (column >= row.size())
            return false;
        const Cell* c = &row.cell(column);
        if (c->isNull())
            continue;
        int64_t small = 0;
        int smallScale = 0;
        const bool isSmall = c->smallDecimal(&small, &smallScale);
        Decimal d;
        const bool isDecimal = isSmall || c->decimal(&d);
        if (!isDecimal && !c->isLong())
            return false;
        ++count;
        if (kind == AggregateKind::Count)
            continue;
        // Same scale, so only coefficients are added: 1.50 and 2.25 are 150 and 225 at scale 2,
        // giving 375, which settles as 3.75.
        if (isSmall && acc == Acc::Decimal && scale == smallScale) {
            coef += small;
            // Past the bound the fast state ends for good, because scale is set only when the
            // first number is a small decimal. Later items go through Decimal's own addition.
            if (coef > kFastBound || coef < -kFastBound)
                settle();
            continue;
        }
        if (isSmall)
            d = Decimal::fromParts(small, smallScale);
        if (!isDecimal) {
            const int64_t l = c->longValue();
            if (acc == Acc::None) {
                acc = Acc::Long;
                whole = l;
            } else if (acc == Acc::Long) {
                int64_t r2 = 0;
                if (__builtin_add_overflow(whole, l, &r2)) {
                    acc = Acc::Decimal;
                    sum = Decimal(whole) + Decimal(l);
                } else {
                    whole = r2;
                }
            } else {
                settle();
                sum = sum + Decimal(l);
            }
        } else if (acc == Acc::None) {
            acc = Acc::Decimal;
            sum = d;
            if (isSmall) {
                coef = small;
                scale = smallScale;
            }
        } else if (acc == Acc::Long) {
            acc = Acc::Decimal;
            sum = Decimal(whole) + d;
        } else {
            settle();
            sum = sum + d;
        }
    }
    // A column that ended in the fast state still has its total only in coef.
    settle();
    const Value total = acc == Acc::None ? Value() : acc == Acc::Long ? Value(whole) : Value(sum);
    switch (kind) {
    case AggregateKind::Count: *out = Value(count); break;
    case AggregateKind::Sum: *out = total.isNull() ? Value(int64_t(0)) : total; break;
    default: *out = count == 0 ? Value() : total / Value(count); break;
    }
    return true;
}

namespace {

// Doubles are left out because floating-point addition rounds: subtracting one again need not
// restore the earlier sum.
bool exactNumber(const Value& v) { return v.type() == Type::Long || v.type() == Type::Decimal; }

// Whether order() compares the two as the fold would without doubt.
bool comparable(const Value& a, const Value& b) { return (a.isNumber() && b.isNumber()) || a.type() == b.type(); }

} // namespace

KeptAggregate::KeptAggregate(AggregateKind kind, std::vector<Value> values) : m_kind(kind), m_values(std::move(values))
{
    refold();
}

// Rebuilds the result and all bookkeeping from m_values, so counters left half adjusted by a
// failed adjustment do not matter.
void KeptAggregate::refold()
{
    AggregateFold fold(m_kind);
    for (const Value& v : m_values)
        fold.add(v);
    m_result = fold.result();
    m_count = m_others = m_decimals = 0;
    m_scales.fill(0);
    m_absLongs = 0;
    m_sum = Value(int64_t(0));
    const bool summing = m_kind == AggregateKind::Sum || m_kind == AggregateKind::Avg;
    for (const Value& v : m_values) {
        count(v, 1);
        // m_sum is complete only while m_others is 0. adjustSum relies on it under that same
        // condition, and a change made while m_others is above 0 leads to a refold that rebuilds
        // it.
        if (summing && exactNumber(v) && m_others == 0)
            m_sum = m_sum + v;
    }
}

void KeptAggregate::count(const Value& v, int delta)
{
    if (v.isNull())
        return;
    m_count += delta;
    if (v.type() == Type::Long) {
        const int64_t x = v.asLong();
        // The value is widened before it is negated, since the negative of INT64_MIN does not fit
        // int64.
        m_absLongs += delta * (x < 0 ? -__int128(x) : __int128(x));
    } else if (v.type() == Type::Decimal) {
        m_decimals += delta;
        m_scales[std::clamp(v.asDecimal().scale(), 0, int(m_scales.size()) - 1)] += delta;
    } else {
        m_others += delta;
    }
}

bool KeptAggregate::replace(size_t index, const Value& v)
{
    if (index >= m_values.size())
        return false;
    const Value old = m_values[index];
    // Stored before any adjustment, because refold reads m_values and must see the new value.
    m_values[index] = v;
    try {
        bool adjusted = false;
        switch (m_kind) {
        case AggregateKind::Count:
            count(old, -1);
            count(v, 1);
            m_result = Value(m_count);
            adjusted = true;
            break;
        case AggregateKind::Sum:
        case AggregateKind::Avg: adjusted = adjustSum(old, v); break;
        default: adjusted = adjustExtreme(old, v); break;
        }
        if (!adjusted)
            refold();
        return true;
    } catch (const std::exception&) {
    } catch (...) {
    }
    return false;
}

bool KeptAggregate::adjustSum(const Value& old, const Value& v)
{
    // Tested before the counters move: m_others must describe the state in which m_sum was built.
    const bool exact = m_others == 0 && (old.isNull() || exactNumber(old)) && (v.isNull() || exactNumber(v));
    count(old, -1);
    count(v, 1);
    if (!exact)
        return false;
    if (!old.isNull())
        m_sum = m_sum - old;
    if (!v.isNull())
        m_sum = m_sum + v;
    if (m_decimals == 0) {
        // Only Longs: the fold stays in Long unless a running total could
        // leave int64, where it goes on in Decimal.
        if (m_absLongs > __int128(INT64_MAX) || m_sum.type() != Type::Long)
            return false;
    } else {
        // Longs and Decimals: the fold's total has the largest scale of them.
        int scale = int(m_scales.size()) - 1;
        // Subtracting does not lower the scale. With 1.50 and 2.5 the sum is 4.00; once 1.50
        // becomes 1.5, no value of scale 2 remains and the sum is brought to 4.0.
        while (scale > 0 && m_scales[scale] == 0)
            --scale;
        m_sum = Value(m_sum.toDecimal().round(scale));
    }
    m_result = sumResult();
    return true;
}

Value KeptAggregate::sumResult() const
{
    if (m_count == 0)
        return m_kind == AggregateKind::Avg ? Value() : Value(int64_t(0));
    return m_kind == AggregateKind::Avg ? m_sum / Value(m_count) : m_sum;
}

bool KeptAggregate::adjustExtreme(const Value& old, const Value& v)
{
    const Value& acc = m_result;
    if (acc.isNull())
        return false; // no values before: the fold of the one value now
    // A value equal to the extreme counts as holding it, since only a fold can tell whether
    // another row has the same value or what comes next.
    if (!old.isNull() && (!comparable(old, acc) || Value::order(old, acc) == 0))
        return false; // the changed row held the extreme
    if (v.isNull())
        return true;
    if (!comparable(v, acc))
        return false;
    const int c = Value::order(v, acc);
    // Equal values can differ in type or scale, such as 1.5 and 1.50, and the fold keeps the one
    // from the earlier row.
    if (c == 0)
        return false; // which of the equal values comes first decides
    // True for Max with a larger value and for Min with a smaller one. Ties must be gone by now,
    // as for Min a c of 0 would also pass.
    if ((m_kind == AggregateKind::Max) == (c > 0))
        m_result = v;
    return true;
}

} // namespace rt::detail
