#pragma once

#include "runtime/core/decimal.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QString>

// The arrears chain of a customer: every delivery note carries the arrears
// before it (PreArrears) and after it (SumArrears = PreArrears + QkMoney) in
// NDate order, receipts lowering the balance between notes. Both functions
// read the customer's notes and receipts dated after a moment through
// dw_bill_out_qk (till payments are no receipts there) and write on sqlca
// without committing: they run inside the caller's unit of work. A missing
// amount counts as 0. False when an update failed (the error is on sqlca).
namespace bizcore::delivery::arrears {

// Recomputes the later notes from a balance on: what the save of an edited
// note does from its new accumulated arrears.
bool carryForward(const QString& custId, const QDateTime& after, const rt::Decimal& balance);

// Lowers both arrears of every later note by amount: what removing a note
// (deleting it, or moving it to another customer) does.
bool takeOut(const QString& custId, const QDateTime& after, const rt::Decimal& amount);
// takeOut as one statement over the same notes, for a unit that queues its
// writes with its commit and reads nothing inside the lock for it.
rt::Transaction::Query takeOutStatement(const QString& custId, const QDateTime& after, const rt::Decimal& amount);

} // namespace bizcore::delivery::arrears
