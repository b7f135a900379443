#include "business/stock/kept_balances.h"
#include "business/stock/stock.h"
#include "business/stock/writer_p.h"
#include "common/shop_scope.h"
#include "runtime/app/sourceanchor.h"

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

// Run alone on a server, the partner's row is locked before its totals are
// summed: the figures written are absolute, and a writer that held the row
// meanwhile would otherwise be overwritten with sums read before its
// commit. Inside a unit the caller's lock and plan decide.
bool lockPartnerAlone(rt::Transaction& t, const QString& table, const QString& column, const Value& code)
{
    if (!t.onServer() || t.inUnitOfWork())
        return true;
    const brix::ShopScope shop = brix::shopScope(t);
    rt::RowSet rows;
    return t.select(QStringLiteral("SELECT IID FROM %1 WHERE %2 = CAST(? AS CITEXT)%3 ORDER BY IID FOR UPDATE")
                        .arg(table, column, shop.andCond()),
                    shop.bound({code}), rows)
        != -1;
}

} // namespace

TARVO_DEFINES(f_custacc);
bool f_custacc(const Value& ls_custid) { return bizcore::detail::rebuildCustomer(ls_custid, QDateTime()); }

bool bizcore::detail::rebuildCustomer(const Value& ls_custid, const QDateTime& changedFrom, int laterStep)
{
    rt::Transaction& t = rt::sqlca();
    QList<Decimal> totals;
    if (!lockPartnerAlone(t, QStringLiteral("T_Customer"), QStringLiteral("CustID"), ls_custid)
        || !keptCustomerTotals(t, ls_custid, changedFrom, totals) || totals.size() != 5) {
        rollbackAlone(t);
        return false;
    }
    const qint64 ll_sellnum = Value(totals.at(0)).toLong();
    const Decimal lde_sellmoney = totals.at(1);
    const Decimal lde_paymoney = totals.at(2) + totals.at(3);
    const Decimal lde_fpmoney = totals.at(4);
    const Decimal lde_accmoney = lde_sellmoney - lde_paymoney;
    // Sums of exact figures of two places: written as they are, by a text
    // made once.
    const brix::ShopScope shop = brix::shopScope(t);
    static const QString update[2] = {
        QStringLiteral("UPDATE T_Customer SET SellNum = ?, SellMoney = ?, PayMoney = ?, AccMoney = ?, FpMoney = ? "
                       "WHERE CustID = ?"),
        update[0] + brix::ShopScope{true, {}}.andCond()};
    const QList<Value> params =
        shop.bound({ll_sellnum, lde_sellmoney, lde_paymoney, lde_accmoney, lde_fpmoney, ls_custid});
    if (laterStep > 0)
        t.executeLater(update[shop.active ? 1 : 0], params, laterStep);
    else
        t.execute(update[shop.active ? 1 : 0], params);
    return settleTotals(t);
}

bool bizcore::recountCustomers(const QList<Value>& codes)
{
    rt::Transaction& t = rt::sqlca();
    // One unit for them all: on a server two round trips inside the lock
    // whatever their number, where each alone took eight.
    if (t.hasAddedTable(bizcore::detail::keptPartnerTable)
        && rt::UnitOfWork::run(t, [&] { return bizcore::detail::rebuildCustomers(t, codes, 1); }))
        return true;
    bool all = true;
    for (const Value& c : codes)
        all = f_custacc(c) && all;
    return all;
}

TARVO_DEFINES(f_suppacc);
bool f_suppacc(const Value& ls_suppid) { return bizcore::detail::rebuildSupplier(ls_suppid, QDateTime()); }

bool bizcore::detail::rebuildSupplier(const Value& ls_suppid, const QDateTime& changedFrom, int laterStep)
{
    rt::Transaction& t = rt::sqlca();
    QList<Decimal> totals;
    if (!lockPartnerAlone(t, QStringLiteral("T_Supplier"), QStringLiteral("SuppID"), ls_suppid)
        || !keptSupplierTotals(t, ls_suppid, changedFrom, totals) || totals.size() != 4) {
        rollbackAlone(t);
        return false;
    }
    const qint64 ll_sellnum = Value(totals.at(0)).toLong();
    const Decimal lde_sellmoney = totals.at(1);
    const Decimal lde_paymoney = totals.at(2) + totals.at(3);
    const Decimal lde_accmoney = lde_sellmoney - lde_paymoney;
    const brix::ShopScope shop = brix::shopScope(t);
    static const QString update[2] = {
        QStringLiteral("UPDATE T_Supplier SET SellNum = ?, SellMoney = ?, PayMoney = ?, AccMoney = ? WHERE SuppID = ?"),
        update[0] + brix::ShopScope{true, {}}.andCond()};
    const QList<Value> params = shop.bound({ll_sellnum, lde_sellmoney, lde_paymoney, lde_accmoney, ls_suppid});
    if (laterStep > 0)
        t.executeLater(update[shop.active ? 1 : 0], params, laterStep);
    else
        t.execute(update[shop.active ? 1 : 0], params);
    return settleTotals(t);
}
