#include "business/stock/kept_balances.h"
#include "business/stock/stock.h"
#include "business/stock/writer_p.h"
#include "common/shop_scope.h"
#include "runtime/app/sourceanchor.h"
#include "runtime/sql/row_writer.h"

using rt::Decimal;
using rt::Value;
using namespace bizcore::detail;

namespace {

// A code without a master row (a walk-in partner) updates nothing: status
// 100, which is no failure here, so the sale it belongs to is not refused.
bool settleTotals(rt::Transaction& t)
{
    if (t.sqlCode() == -1) {
        rollbackAlone(t);
        return false;
    }
    commitAlone(t);
    return true;
}

} // namespace

TARVO_DEFINES(f_custacc);
bool f_custacc(const Value& ls_custid) { return bizcore::detail::rebuildCustomer(ls_custid, QDateTime()); }

bool bizcore::detail::rebuildCustomer(const Value& ls_custid, const QDateTime& changedFrom)
{
    rt::Transaction& t = rt::sqlca();
    QList<Decimal> totals;
    if (!keptCustomerTotals(t, ls_custid, changedFrom, totals) || totals.size() != 5) {
        rollbackAlone(t);
        return false;
    }
    const qint64 ll_sellnum = Value(totals.at(0)).toLong();
    const Decimal lde_sellmoney = totals.at(1);
    const Decimal lde_paymoney = totals.at(2) + totals.at(3);
    const Decimal lde_fpmoney = totals.at(4);
    const Decimal lde_accmoney = lde_sellmoney - lde_paymoney;
    rt::RowWriter row(t, QStringLiteral("T_Customer"));
    row.set("SellNum", ll_sellnum).set("SellMoney", lde_sellmoney).set("PayMoney", lde_paymoney);
    row.set("AccMoney", lde_accmoney).set("FpMoney", lde_fpmoney).where("CustID", ls_custid);
    brix::shopScope(t).where(row);
    row.update();
    return settleTotals(t);
}

TARVO_DEFINES(f_suppacc);
bool f_suppacc(const Value& ls_suppid) { return bizcore::detail::rebuildSupplier(ls_suppid, QDateTime()); }

bool bizcore::detail::rebuildSupplier(const Value& ls_suppid, const QDateTime& changedFrom)
{
    rt::Transaction& t = rt::sqlca();
    QList<Decimal> totals;
    if (!keptSupplierTotals(t, ls_suppid, changedFrom, totals) || totals.size() != 4) {
        rollbackAlone(t);
        return false;
    }
    const qint64 ll_sellnum = Value(totals.at(0)).toLong();
    const Decimal lde_sellmoney = totals.at(1);
    const Decimal lde_paymoney = totals.at(2) + totals.at(3);
    const Decimal lde_accmoney = lde_sellmoney - lde_paymoney;
    rt::RowWriter row(t, QStringLiteral("T_Supplier"));
    row.set("SellNum", ll_sellnum).set("SellMoney", lde_sellmoney).set("PayMoney", lde_paymoney);
    row.set("AccMoney", lde_accmoney).where("SuppID", ls_suppid);
    brix::shopScope(t).where(row);
    row.update();
    return settleTotals(t);
}
