#include "business/stock/stock.h"
#include "business/stock/till_sales.h"
#include "business/stock/writer_p.h"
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
bool f_custacc(const Value& ls_custid)
{
    rt::Transaction& t = rt::sqlca();
    QList<Value> notes;
    t.selectInto(
        QStringLiteral("SELECT COUNT(*), SUM(%1), SUM(%2) FROM T_Bill b "
                       "WHERE b.CustID = ? AND COALESCE(b.IsCancel, 0) = 0")
            .arg(bizcore::tillsale::due(QStringLiteral("b")), bizcore::tillsale::paidOnNote(QStringLiteral("b"))),
        {ls_custid}, notes);
    const qint64 ll_sellnum = notes.size() == 3 ? notes.at(0).toLong() : 0;
    const Decimal lde_sellmoney = exactSum(notes.size() == 3 ? notes.at(1) : Value(), 2);
    Decimal lde_paymoney = exactSum(notes.size() == 3 ? notes.at(2) : Value(), 2);
    const Decimal lde_paymoney2 =
        exactSum(selectValue(t,
                             QStringLiteral("SELECT SUM(p.PayMoney) FROM T_BillOutPay p WHERE p.CustID = ? AND %1")
                                 .arg(bizcore::tillsale::isReceipt(QStringLiteral("p"))),
                             {ls_custid}),
                 2);
    const Decimal lde_fpmoney = exactSum(
        selectValue(t, QStringLiteral("SELECT SUM(PayMoney) FROM T_BillOutFp WHERE CustID = ?"), {ls_custid}), 2);
    lde_paymoney += lde_paymoney2;
    const Decimal lde_accmoney = lde_sellmoney - lde_paymoney;
    rt::RowWriter totals(t, QStringLiteral("T_Customer"));
    totals.set("SellNum", ll_sellnum).set("SellMoney", lde_sellmoney).set("PayMoney", lde_paymoney);
    totals.set("AccMoney", lde_accmoney).set("FpMoney", lde_fpmoney).where("CustID", ls_custid);
    totals.update();
    return settleTotals(t);
}

TARVO_DEFINES(f_suppacc);
bool f_suppacc(const Value& ls_suppid)
{
    rt::Transaction& t = rt::sqlca();
    QList<Value> bills;
    t.selectInto(QStringLiteral("SELECT COUNT(*), SUM(YfMoney), SUM(PayMoney) FROM T_BillIn WHERE SuppID = ?"),
                 {ls_suppid}, bills);
    const qint64 ll_sellnum = bills.size() == 3 ? bills.at(0).toLong() : 0;
    const Decimal lde_sellmoney = exactSum(bills.size() == 3 ? bills.at(1) : Value(), 2);
    Decimal lde_paymoney = exactSum(bills.size() == 3 ? bills.at(2) : Value(), 2);
    lde_paymoney += exactSum(
        selectValue(t, QStringLiteral("SELECT SUM(PayMoney) FROM T_BillInPay WHERE SuppID = ?"), {ls_suppid}), 2);
    const Decimal lde_accmoney = lde_sellmoney - lde_paymoney;
    rt::RowWriter totals(t, QStringLiteral("T_Supplier"));
    totals.set("SellNum", ll_sellnum).set("SellMoney", lde_sellmoney).set("PayMoney", lde_paymoney);
    totals.set("AccMoney", lde_accmoney).where("SuppID", ls_suppid);
    totals.update();
    return settleTotals(t);
}
