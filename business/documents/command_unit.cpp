// A command's unit run once, and again where settling its lost commit
// answer found nothing stored.

#include "business/documents/command_unit.h"

#include "business/documents/document_store.h"
#include "common/shop_unit.h"

namespace bizcore {

namespace {

// lost: everything went with the commit and the connection went before
// its answer came.
CommandOutcome runOnce(const CommandUnit& c, bool* lost)
{
    brix::ShopUnit unit(rt::sqlca());
    const bool ok = unit.run([&](brix::ShopUnit& u) { return c.work(u); });
    *lost = false;
    CommandOutcome out;
    if (ok) {
        out.kind = CommandOutcome::Kind::Done;
    } else if (unit.refused()) {
        // A refusal is the guard's decision, so lost stays false and runCommand returns it without
        // settling.
        out.kind = CommandOutcome::Kind::Refused;
        out.refusal = unit.refusal();
    } else {
        out.reason = DocumentStore::failureText();
        *lost = unit.answerLost();
    }
    return out;
}

Settling::Found doneBy(const CommandUnit& c)
{
    // Stays at -1 until the count has been read. A unit that did not run through answers NoServer,
    // so no missing answer is taken for a count of 0.
    qint64 count = -1;
    brix::ShopUnit unit(rt::sqlca());
    const bool asked = unit.run([&](brix::ShopUnit& u) {
        const rt::Transaction::Query q = c.done();
        const int at = u.read(q.sql, q.params);
        if (!u.send())
            return false;
        count = u.first(at).value(0).toLong();
        return true;
    });
    if (!asked)
        return Settling::Found::NoServer;
    // Needs the exact count: with doneCount 1, a count of 1 means stored, while 0 or 2 means not
    // stored.
    return count == c.doneCount ? Settling::Found::Stored : Settling::Found::NotStored;
}

} // namespace

CommandOutcome runCommand(const CommandUnit& c)
{
    bool lost = false;
    CommandOutcome out = runOnce(c, &lost);
    if (!lost)
        return out;
    Settling s;
    s.stored = [&] { return doneBy(c); };
    s.again = [&] {
        // Overwrites out, so a final Failed carries the refusal or reason of the latest attempt.
        out = runOnce(c, &lost);
        if (out.done())
            return Settling::Made::Stored;
        // Tested before the kind, because a lost answer also leaves the kind at Failed.
        if (lost)
            return Settling::Made::Lost;
        // Broken before its commit went: nothing of it stored, tried again.
        return out.kind == CommandOutcome::Kind::Failed && DocumentStore::connectionLost() ? Settling::Made::NoServer
                                                                                           : Settling::Made::Failed;
    };
    const LostAnswer answer = settle(s);
    switch (answer) {
    case LostAnswer::WasStored:
    case LostAnswer::StoredNow: out = {.kind = CommandOutcome::Kind::Done}; break;
    // Keeps out as the last attempt left it, whereas the other cases replace it and drop its
    // texts.
    case LostAnswer::Failed: break;
    case LostAnswer::None:
    case LostAnswer::NotKnown: out = {.kind = CommandOutcome::Kind::NotKnown}; break;
    }
    // Set after the switch, since the assignments there reset lost to None.
    out.lost = answer;
    return out;
}

} // namespace bizcore
