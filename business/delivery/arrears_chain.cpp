/*
 * Keeps the running arrears of a customer's later delivery notes in step when an earlier note
 * changes or leaves. For an edited note, laterThanNote supplies the later rows and carriedForward
 * turns them into absolute figures from a new balance. For a removed note no balance is needed:
 * the remaining functions subtract one amount from whatever the later notes hold, either row by
 * row or in a single statement.
 */
#include "business/delivery/arrears_chain.h"

#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

using rt::Decimal;
using rt::Value;

namespace bizcore::delivery::arrears {

namespace {

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// An empty list still answers true, as retrieve then gives 0; false means a missing customer or
// moment, or a read that failed.
bool later(rt::DataStore& ds, const QString& custId, const QDateTime& after)
{
    if (custId.isEmpty() || !after.isValid())
        return false;
    if (ds.setDataObject(QStringLiteral("dw_bill_out_qk")) != 1)
        return false;
    ds.setTransObject(rt::sqlca());
    return ds.retrieve(custId, after) >= 0;
}

} // namespace

rt::Transaction::Query laterThanNote(const QString& custId, const Value& noteKey, const brix::ShopScope& shop)
{
    // dw_bill_out_qk's rows after the moment the stored note holds.
    const QString after = QStringLiteral("(SELECT h.NDate FROM T_Bill h WHERE h.IID = ?%1)").arg(shop.andCond("h"));
    QList<Value> params{custId, noteKey};
    shop.bind(params);
    // Both halves of the UNION test the customer and contain the %1 subquery, so the same values
    // are bound twice, in the order of the question marks. If the stored note has no NDate, the
    // comparisons are unknown and no rows come back.
    params << custId << noteKey;
    shop.bind(params);
    return {QStringLiteral("SELECT b.BillNO, b.NDate, b.QkMoney, 0 FROM T_Bill b WHERE b.CustID = CAST(? AS CITEXT) "
                           "AND b.NDate > %1 UNION ALL SELECT p.BillNO, p.NDate, 0, p.PayMoney FROM T_BillOutPay p "
                           "WHERE p.CustID = CAST(? AS CITEXT) AND p.NDate > %1 AND NOT EXISTS (SELECT 1 FROM T_Bill "
                           "tb WHERE tb.BillNO = p.BillNO AND tb.IsPos = 1 AND COALESCE(tb.RegID, '') = "
                           "COALESCE(p.RegID, '')) ORDER BY 2")
                .arg(after),
            params};
}

QList<rt::Transaction::Query> carriedForward(const rt::RowSet& later, const Decimal& start)
{
    QList<rt::Transaction::Query> writes;
    Decimal balance = start;
    // Relies on the rows being in NDate order. From 100, a receipt of 30 brings the balance to 70;
    // a following note of 50 then gets PreArrears 70 and SumArrears 120, and the next row starts
    // from 120.
    for (int r = 1; r <= later.rowCount(); ++r) {
        const Decimal pay = dec(later.value(r, 4));
        if (!pay.isZero()) {
            balance -= pay;
            continue;
        }
        const Decimal sum = balance + dec(later.value(r, 3));
        writes.append({QStringLiteral("UPDATE T_Bill SET PreArrears = ?, SumArrears = ? WHERE BillNO = ?%1"),
                       {balance, sum, later.value(r, 1)}});
        balance = sum;
    }
    return writes;
}

// COALESCE lets a null figure count as 0: taking out 40 leaves -40, where a plain subtraction
// would leave null.
rt::Transaction::Query takenOut(const QString& custId, const QDateTime& after, const Decimal& amount)
{
    // The notes dw_bill_out_qk lists after the moment, each losing the amount.
    return {QStringLiteral("UPDATE T_Bill SET PreArrears = COALESCE(PreArrears, 0) - ?, SumArrears = "
                           "COALESCE(SumArrears, 0) - ? WHERE CustID = CAST(? AS CITEXT) AND NDate > ?%1"),
            {amount, amount, custId, after}};
}

bool takeOut(const QString& custId, const QDateTime& after, const Decimal& amount)
{
    rt::DataStore ds;
    // A false from later can also mean there was no customer or moment, so only an SQL code of -1
    // is passed on as a failure.
    if (!later(ds, custId, after))
        return rt::sqlca().sqlCode() != -1;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        if (!dec(ds.getItem(r, QStringLiteral("paymoney"))).isZero())
            continue;
        // Relative: the note's arrears lose the amount whatever they hold now.
        if (rt::sqlca().execute(QStringLiteral("UPDATE T_Bill SET PreArrears = COALESCE(PreArrears, 0) - ?, "
                                               "SumArrears = COALESCE(SumArrears, 0) - ? WHERE BillNO = ?"),
                                {amount, amount, ds.getItemString(r, QStringLiteral("billno"))})
            == -1)
            return false;
    }
    return true;
}

// IN tests membership, so a number that both halves list loses the amount once.
rt::Transaction::Query takeOutStatement(const QString& custId, const QDateTime& after, const Decimal& amount)
{
    // The notes dw_bill_out_qk lists after the moment: its receipts without
    // money name their number too.
    return {QStringLiteral(
                "UPDATE T_Bill SET PreArrears = COALESCE(PreArrears, 0) - ?, SumArrears = COALESCE(SumArrears, 0) - "
                "? WHERE BillNO IN (SELECT b.BillNO FROM T_Bill b WHERE b.CustID = ? AND b.NDate > ? UNION ALL "
                "SELECT p.BillNO FROM T_BillOutPay p WHERE p.CustID = ? AND p.NDate > ? AND COALESCE(p.PayMoney, 0) = "
                "0 AND NOT EXISTS (SELECT 1 FROM T_Bill tb WHERE tb.BillNO = p.BillNO AND tb.IsPos = 1 AND "
                "COALESCE(tb.RegID, '') = COALESCE(p.RegID, '')))"),
            {Value(amount), Value(amount), Value(custId), Value(after), Value(custId), Value(after)}};
}

} // namespace bizcore::delivery::arrears
