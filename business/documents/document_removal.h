#pragma once

// A list's delete, its 作废 and the delivery note's own 删除 as one shop's
// unit: the documents' reads in the trip that takes the lock, their writes
// kept in the unit until all are read, their stock and totals rebuilt once
// for them all, every write (and the re-read after) with the commit.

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
    std::function<void(rt::ReadAhead&)> reads;             // the documents' removeAhead
    std::function<bool(QString*)> check;                   // on what the reads found; may be empty
    std::function<bool(brix::ShopUnit&, QString*)> remove; // the removes, their writes through the unit
    std::function<void(rt::ReadAhead&)> afterwards;        // read with the commit; may be empty
    QString failedText;                                    // a rebuild's failure, its reason appended
    std::function<QString(const QString&)> commitFailed;
};

// How a removal ended. AnswerLost: everything was sent with the commit and
// the connection went before its answer came, so whether it is stored is
// not known (the message says the connection's loss).
enum class RemovalOutcome { Removed, Refused, Failed, AnswerLost };

// *message is the text to show unless Removed ("" where nothing is to be
// said). after holds what afterwards read: made before, it serves the
// re-read that follows the call.
RemovalOutcome removeTogether(const Removal& r, rt::ReadAhead& after, QString* message);

} // namespace bizcore
