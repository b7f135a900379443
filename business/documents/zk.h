#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

// The two scales a discount is stored in: the delivery documents write
// tenths of the full price (9 = the customer pays 90 %), the till and the
// customer record a price factor (0.9). Every reader that meets both goes
// through these: a value in (0, 1] is a factor, one in (1, 10] is tenths;
// a larger value counts as 10 tenths, a negative one or none as no discount.
namespace bizcore::zk {

inline rt::Decimal asTenths(const rt::Value& zk)
{
    if (zk.isNull())
        return rt::Decimal(0);
    const rt::Decimal z = zk.toDecimal();
    if (z <= rt::Decimal(0))
        return rt::Decimal(0);
    if (z <= rt::Decimal(1))
        return z * rt::Decimal(10);
    return z > rt::Decimal(10) ? rt::Decimal(10) : z;
}

// The same discount as a price factor; 1 (full price) for none.
inline rt::Decimal asFactor(const rt::Value& zk)
{
    const rt::Decimal t = asTenths(zk);
    return t.isZero() ? rt::Decimal(1) : t / rt::Decimal(10);
}

} // namespace bizcore::zk
