#pragma once

// A command on stored documents that is not their save (a purchase marked
// paid, orders marked complete, a stock row cleared): one shop's unit whose
// guarded writes go with its commit, settled as every unit is where the
// commit's answer was lost, by counting under the shop's lock the rows its
// commit would have left. The stores run it; their windows tell the outcome.

#include "business/documents/lost_answer.h"
#include "runtime/sql/transaction.h"

#include <QString>

#include <functional>

namespace brix {
class ShopUnit;
}

namespace bizcore {

struct CommandUnit {
    // The writes through the unit, each with its one-row guard; run again
    // with each attempt, so it keeps nothing from the one before.
    std::function<bool(brix::ShopUnit&)> work;
    // Rows counted ("%1" the shop's condition): done when the count is
    // doneCount (the rows as its commit leaves them).
    std::function<rt::Transaction::Query()> done;
    qint64 doneCount = 0;
};

struct CommandOutcome {
    enum class Kind { Done, Refused, Failed, NotKnown };
    Kind kind = Kind::Failed;
    QString refusal; // Refused: the guard's text
    QString reason;  // Failed: the database's
    // A lost commit answer and what settling it found (None where none was
    // lost); Done or NotKnown is told with tellLostAnswer before the outcome.
    LostAnswer lost = LostAnswer::None;
    bool done() const { return kind == Kind::Done; }
};

CommandOutcome runCommand(const CommandUnit& c);

} // namespace bizcore
