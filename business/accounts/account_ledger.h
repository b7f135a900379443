#pragma once

#include "runtime/core/decimal.h"

#include <QDateTime>
#include <QString>

namespace rt {
class DataStore;
class ReadAhead;
} // namespace rt

namespace bizcore {

// A partner's current account: its documents and payments of a period in
// the order recorded, with the balance after each row.
//
// Customers: a delivery note adds what is due on it less what was paid with
// it (till sales by the till rule: only their credit counts), a receipt
// takes its amount off; voided notes, till payment rows and the networked
// cash rows are left out. Suppliers: a purchase adds its amount less
// discount less what was paid with it, a payment takes its amount off.
// A missing amount counts as 0 (and shows blank).
//
// The partner is either a chosen code (matched exactly) or typed text that
// the partner's name contains (% and _ act as wildcards). Both accounts
// start from the balance of the same movements before the period, carried
// as a first row of kind "期初" (a customer's with its opening receivable
// Yszk): for a chosen partner in every period, for name text when
// something moved before. For a chosen partner and a period reaching
// today, the closing balance is its AccMoney (+ Yszk for a customer).
class AccountLedger {
public:
    enum class Side { Customer, Supplier };

    struct Query {
        QDateTime start;   // inclusive
        QDateTime end;     // inclusive
        QString partnerId; // chosen code; "" for the name filter
        QString nameText;  // contained in the name when no code is chosen
    };

    struct Totals {
        int documents = 0;   // rows but the opening one
        rt::Decimal opening; // the partner's balance before the period
        rt::Decimal billMoney, payMoney, yhMoney;
        rt::Decimal closing; // opening + bill - discount - paid
    };

    static QString layout(Side side);
    // The retrieve text of the side's layout.
    static QString movementsSql(Side side);

    // Retrieves the data store (given the side's layout when it has none) on
    // sqlca and writes the running balance; the row count, or -1 when the
    // query failed.
    static int retrieve(rt::DataStore& ds, Side side, const Query& q, Totals* totals = nullptr);
    // That retrieve's read, added to ahead (none for an empty period).
    static void retrieveAhead(rt::DataStore& ds, Side side, const Query& q, rt::ReadAhead& ahead);
    // The running balance into qkmoney, in one pass from the first row; the totals.
    static Totals runBalance(rt::DataStore& ds);
    // The statement without a window.
    static Totals statement(Side side, const Query& q, int* rows = nullptr);
};

} // namespace bizcore
