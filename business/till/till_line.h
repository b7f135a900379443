#pragma once

#include "runtime/core/value.h"

namespace rt {
class DataStore;
}

namespace bizcore {

// The derived values of one till sale line: cost, amount, profit, points and
// commission, from its quantity, prices and the modes it carries from its
// product. Exact decimals; only cost and amount are rounded (to cents). A
// null input leaves null every result that depends on it; an unknown or
// empty mode gives 0.
struct TillLine {
    enum class Edition {
        First,     // points and commission exact; commission modes 1-3
        Networked, // quantity and prices worked at 2 places, points whole,
                   // commission at 6 places; commission mode 4 is the markup
    };

    rt::Value amount, inPrice, price, storePrice; // storePrice: the markup mode only
    rt::Value jffs, jfbl, tcfs, tcbl;

    rt::Value inMoney, billMoney, lr, jf, tcMoney; // the results

    void compute(Edition edition = Edition::First);

    // Reads a grid row's inputs (points rate in jfbl, or dwjf for the
    // networked grid), computes, and writes InMoney, BillMoney, Jf, Lr and
    // TcMoney back. False, touching nothing, for a row outside the grid.
    static bool applyRow(rt::DataStore& lines, int row, Edition edition = Edition::First);
};

} // namespace bizcore
