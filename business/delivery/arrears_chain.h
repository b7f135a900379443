#pragma once

#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The arrears chain of a customer: every delivery note carries the arrears
// before it (PreArrears) and after it (SumArrears = PreArrears + QkMoney) in
// NDate order, receipts lowering the balance between notes. Both functions
// read the customer's notes and receipts dated after a moment through
// dw_bill_out_qk (till payments are no receipts there) and write on sqlca
// without committing: they run inside the caller's unit of work. A missing
// amount counts as 0. False when an update failed (the error is on sqlca).
namespace bizcore::delivery::arrears {

// The customer's notes and receipts after the stored note of key (its
// NDate), as dw_bill_out_qk lists them (billno, ndate, qkmoney, paymoney),
// read before the save writes anything: with its first reads.
rt::Transaction::Query laterThanNote(const QString& custId, const rt::Value& noteKey, const brix::ShopScope& shop);

// The writes that recompute the later notes of such a read from a balance
// on: what the save of an edited note does from its new accumulated
// arrears. Each takes the shop's condition at %1, bound after its values.
QList<rt::Transaction::Query> carriedForward(const rt::RowSet& later, const rt::Decimal& balance);

// takeOut's change as one statement of the notes themselves (the shop's
// condition at %1, bound last), for a save to send with its commit.
rt::Transaction::Query takenOut(const QString& custId, const QDateTime& after, const rt::Decimal& amount);

// Lowers both arrears of every later note by amount: what removing a note
// (deleting it, or moving it to another customer) does.
bool takeOut(const QString& custId, const QDateTime& after, const rt::Decimal& amount);
// takeOut as one statement over the same notes, for a unit that queues its
// writes with its commit and reads nothing inside the lock for it.
rt::Transaction::Query takeOutStatement(const QString& custId, const QDateTime& after, const rt::Decimal& amount);

} // namespace bizcore::delivery::arrears
