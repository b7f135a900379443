#pragma once

// What the recalculation set (recalcset.cpp) shares with the batch a
// list's delete runs in (recalc_batch.cpp).

#include "business/stock/recalcset.h"

namespace bizcore::detail::recalc {

struct Tables {
    const char* head;
    const char* lines;   // nullptr: no stock lines
    const char* partner; // head column of the partner code; nullptr: none
    bool supplier = false;
};

Tables tablesOf(DocKind kind);

} // namespace bizcore::detail::recalc
