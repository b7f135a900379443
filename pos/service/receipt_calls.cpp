#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "runtime/sql/transaction.h"

namespace pos {

bool ShopDataService::markSalePrinted(const QString& billNo, QString* error) const
{
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope();
    const int rc = t.execute(QStringLiteral("UPDATE T_Bill SET IsPrint = ? WHERE BillNO = ?%1").arg(shop.andCond()),
                             shop.bound({QStringLiteral("已打印"), billNo}));
    if (rc == 0 && t.commit() == 0)
        return true;
    if (error)
        *error = rc == 100 ? QStringLiteral("单据不存在！") : t.sqlErrText();
    t.rollback();
    return false;
}

} // namespace pos
