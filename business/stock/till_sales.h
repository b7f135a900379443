#pragma once

#include <QString>

// How a till sale counts in a customer's account. A till sale is a T_Bill
// row with IsPos = 1: it stores YsMoney 0, books what it was paid both in
// its head PayMoney and in T_BillOutPay rows of its BillNO, and keeps the
// credit part in QkMoney. Counting it like a delivery note would book every
// payment twice, so its amount due is its credit alone and neither of its
// payments counts: a cash sale leaves the account as it was, a credit sale
// raises it by the credit. Every reader of customer accounts uses this rule.
namespace bizcore::tillsale {

// What the note of alias b (a T_Bill row) adds to the amount due.
inline QString due(const QString& b)
{
    return QStringLiteral("(CASE WHEN %1.IsPos = 1 THEN COALESCE(%1.QkMoney, 0) ELSE COALESCE(%1.YsMoney, 0) END)")
        .arg(b);
}

// What was paid on the note of alias b itself.
inline QString paidOnNote(const QString& b)
{
    return QStringLiteral("(CASE WHEN %1.IsPos = 1 THEN 0 ELSE COALESCE(%1.PayMoney, 0) END)").arg(b);
}

// True for a T_BillOutPay row of alias p that is a receipt, not the payment
// of a till sale of its own shop (shops repeat numbers; no shop is no shop).
inline QString isReceipt(const QString& p)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM T_Bill tb WHERE tb.BillNO = %1.BillNO AND tb.IsPos = 1 "
                          "AND COALESCE(tb.RegID, '') = COALESCE(%1.RegID, ''))")
        .arg(p);
}

// True for a T_BillOutPay row of alias p that a customer paid: a receipt,
// neither a till sale's payment nor a row of the till's cash drawer (cash
// in, cash out, the shift's hand-in).
inline QString isCustomerPayment(const QString& p)
{
    return QStringLiteral("COALESCE(%1.PayFlag, 0) NOT IN (1, 2, 3) AND ").arg(p) + isReceipt(p);
}

} // namespace bizcore::tillsale
