#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

namespace pos {

bool ShopDataService::markSalePrinted(const QString& billNo, QString* error) const
{
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope();
    // The mark goes with its commit, one round trip on a server; a sale the
    // shop does not have fails the unit there.
    constexpr int kMark = 1;
    rt::UnitOfWork unit(t);
    t.executeLater(QStringLiteral("UPDATE T_Bill SET IsPrint = ? WHERE BillNO = ?%1").arg(shop.andCond()),
                   shop.bound({QStringLiteral("已打印"), billNo}), kMark, 1);
    if (unit.commit())
        return true;
    if (error)
        *error = t.failedStep() == kMark && t.sqlDBCode() == rt::sqlengine::kCodeRefused
            ? QStringLiteral("单据不存在！")
            : t.sqlErrText();
    return false;
}

Rows ShopDataService::tillSales(const QString& store, int count) const
{
    const brix::ShopScope shop = brix::shopScope();
    QList<rt::Value> params{store};
    shop.bind(params);
    params << qMax(count, 0);
    Rows out;
    rt::Transaction& t = rt::sqlca();
    // As recentSales: the conditions a CASE, so that without statistics the
    // shop's sales are walked by date and the walk stops at the count.
    out.ok = t.select(QStringLiteral("SELECT IID, BillNO, ShowNO, BillMoney FROM T_Bill WHERE "
                                     "CASE WHEN Ck = ? AND IsPos = 1 THEN 1 = 1 ELSE 1 = 0 END%1 "
                                     "ORDER BY NDate DESC, BillNO DESC LIMIT ?")
                          .arg(shop.andCond()),
                      params, out.rows)
        == 0;
    if (!out.ok)
        out.error = t.sqlErrText();
    return out;
}

bool ShopDataService::hasRight(const QString& rightId, QString* error) const
{
    if (gs_userid == QLatin1String("admin"))
        return true;
    const brix::ShopScope shop = brix::shopScope();
    QList<rt::Value> row;
    rt::Transaction& t = rt::sqlca();
    const int rc = t.selectInto(
        QStringLiteral("SELECT COUNT(*) FROM T_Sys_User_Right WHERE LoginID = ? AND RightID = ?%1").arg(shop.andCond()),
        shop.bound({gs_userid, rightId}), row);
    if (rc != 0 || row.isEmpty() || row.first().isNull()) {
        if (error)
            *error = t.sqlErrText();
        return false;
    }
    return row.first().toLong() > 0;
}

void appendRows(const Rows& answer, rt::DataStore& grid)
{
    grid.appendRows(answer.rows);
    grid.resetUpdate();
}

void copyRows(const Rows& answer, rt::DataStore& grid)
{
    grid.reset();
    appendRows(answer, grid);
}

} // namespace pos
