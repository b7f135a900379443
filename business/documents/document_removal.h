#pragma once

#include <QString>

#include <functional>

namespace rt {
class ReadAhead;
}

namespace bizcore {

// Documents deleted together, as one unit: every document's reads in the
// trip that takes the shop's lock, their stock and totals rebuilt once for
// them all, every write (and the re-read after) with the commit.
struct Removal {
    std::function<void(rt::ReadAhead&)> reads;      // the documents' removeAhead
    std::function<bool(QString*)> check;            // on what the reads found; may be empty
    std::function<bool(QString*)> remove;           // the removes themselves
    std::function<void(rt::ReadAhead&)> afterwards; // read with the commit; may be empty
    QString failedText;                             // a rebuild's failure, its reason appended
    std::function<QString(const QString&)> commitFailed;
};

// False with *message the text to show ("" where nothing is to be said).
// after holds what afterwards read: made before, it serves the re-read that
// follows the call.
bool removeTogether(const Removal& r, rt::ReadAhead& after, QString* message);

} // namespace bizcore
