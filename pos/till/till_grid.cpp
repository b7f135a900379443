/*
 * Fills the till's grids and turns their cells into plain numbers and texts, so that the window's
 * sums need no null checks.
 */
#include "pos/till/till_grid.h"

#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"

namespace pos {

void fillByName(rt::DataStore& grid, const Rows& answer) { appendRows(answer, grid); }

void fillByName(rt::DataStore& grid, const rt::DataStore& from)
{
    grid.appendRows(from);
    grid.resetUpdate();
}

rt::Decimal decimalOf(const rt::Value& v)
{
    if (v.isNull())
        return rt::Decimal(0);
    if (v.isNumber())
        return v.toDecimal();
    // Text " 8.50 " gives 8.50, "abc" gives 0.
    return rt::Decimal::parse(v.toString().trimmed()).value_or(rt::Decimal(0));
}

QString textOf(const rt::Value& v) { return v.isNull() ? QString() : v.toString(); }

QString redemptionMark() { return QStringLiteral("(积分兑换)"); }

bool isRedemption(const rt::DataStore& lines, int row)
{
    // Rows count from 1; the range test comes first, so row 0 or one past the end reads no cell.
    return row >= 1 && row <= lines.rowCount()
        && lines.getItemString(row, QStringLiteral("productname")).contains(redemptionMark());
}

} // namespace pos
