#pragma once

// A list's delete, its 作废 and the delivery note's own 删除 as one shop's
// unit: the documents' reads in the trip that takes the lock, their writes
// kept in the unit until all are read, their stock and totals collected by
// the unit (UnitWrites) and rebuilt once for them all, every write (and the
// re-read after) with the commit.

#include "runtime/sql/transaction.h"

#include <QString>

#include <functional>

namespace brix {
class ShopUnit;
}

namespace rt {
class ReadAhead;
}

namespace bizcore {

// Documents deleted together. Each callback runs again with every attempt
// of the unit (it is retried as a save is), so it keeps nothing from the
// one before.
struct Removal {
    std::function<void(brix::ShopUnit&, rt::ReadAhead&)> reads; // the documents' removeAhead
    std::function<bool(brix::ShopUnit&, QString*)> check;       // on what the reads found; may be empty
    std::function<bool(brix::ShopUnit&, QString*)> remove;      // the removes, their writes through the unit
    std::function<void(rt::ReadAhead&)> afterwards;             // read with the commit; may be empty
    QString failedText;                                         // a rebuild's failure, its reason appended
    std::function<QString(const QString&)> commitFailed;
    // The documents the removal would leave as they were, counted ("%1" the
    // shop's condition): what settles a lost commit answer. Unset, a lost
    // answer stays unknown.
    std::function<rt::Transaction::Query()> remaining;
};

// How a removal ended. AnswerLost: everything was sent with the commit and
// the connection went before its answer came, and settling it (remaining
// asked under the shop's lock, the removal made once more where it stored
// nothing) found no server in time. A lost answer settled is Removed or
// Failed, and recorded for the window to tell (tellLostAnswer).
enum class RemovalOutcome { Removed, Refused, Failed, AnswerLost };

// *message is the text to show unless Removed ("" where nothing is to be
// said). after holds what afterwards read: made before, it serves the
// re-read that follows the call.
RemovalOutcome removeTogether(const Removal& r, rt::ReadAhead& after, QString* message);

} // namespace bizcore
