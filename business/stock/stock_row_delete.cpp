#include "business/stock/stock_row_delete.h"

#include "common/shop_unit.h"

namespace bizcore {

CommandOutcome deleteEmptyStockRow(const QString& iid)
{
    CommandUnit c;
    // It goes with the commit, in the trip that takes the lock.
    c.work = [&](brix::ShopUnit& u) {
        return u.later(QStringLiteral("DELETE FROM T_Store WHERE IID = ? AND COALESCE(Amount, 0) = 0%1"),
                       {rt::Value(iid)}, 1);
    };
    c.done = [&] {
        return rt::Transaction::Query{QStringLiteral("SELECT COUNT(*) FROM T_Store WHERE IID = ?%1"), {rt::Value(iid)}};
    };
    c.doneCount = 0;
    return runCommand(c);
}

} // namespace bizcore
