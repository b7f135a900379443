#pragma once

#include <QDate>

namespace rt {
class DataStore;
}

// The reports whose rows are made here rather than retrieved: the product ×
// day table and the in/out summary.
namespace bizcore::report {

// Whether two dates of the period have the same day number, and so would
// share one of the table's day columns.
bool sharesADayColumn(const QDate& start, const QDate& end);

// The lines of dw_rpt_spxs_data (in date order) folded into the rows of
// dw_rpt_spxs: one row per product code (found by a hash, codes without
// regard to case), named by its first line, its quantity of each day in the
// day's column, the total quantity and amount and the average price. Lines
// of several shops (their regid): a code is each shop's own product, one row
// with another shop's of that code only where its first line names it alike.
// No lines: one row of zeros.
void foldDayTable(const rt::DataStore& lines, rt::DataStore& table);

// The deliveries (dw_rpt_crhzb_data) and purchases (dw_rpt_sprk_data) of a
// period merged by product code into the rows of dw_rpt_crhzb, in code
// order, named from the product list (dw_rpt_crhzb_product).
void mergeInOut(const rt::DataStore& deliveries, const rt::DataStore& purchases, const rt::DataStore& products,
                rt::DataStore& summary);

} // namespace bizcore::report
