// The one unit a list's delete, its 作废 and the delivery note's own 删除
// run as, and the one place its outcome is told.

#include "business/documents/document_removal.h"

#include "business/documents/document_store.h"
#include "business/documents/lost_answer.h"
#include "business/stock/recalcset.h"
#include "common/shop_unit.h"
#include "runtime/sql/transaction.h"

namespace bizcore {

namespace {

RemovalOutcome removeOnce(const Removal& r, rt::ReadAhead& after, QString* message)
{
    rt::Transaction& t = rt::sqlca();
    // The last attempt's: what its work said (a refusal or a document's
    // failure, "" where a step showed its own box), whether it failed in
    // the trip that takes the lock. A unit whose lock was refused as it
    // began ran no work at all: unsaid.
    QString said;
    bool workSaid = false, unsaid = true;
    brix::ShopUnit unit(t);
    const bool ok = unit.run([&](brix::ShopUnit& u) {
        said.clear();
        workSaid = unsaid = false;
        // Joined to the unit only to learn whether it failed, and to take
        // its failure as the status before the failure is worded.
        rt::UnitOfWork joined(t);
        const auto attempt = [&] {
            // Every document's writes wait in the unit until the last is
            // read: each document's reads, sent ahead, stay answered.
            u.keepWrites();
            UnitWrites& collected = UnitWrites::of(u);
            rt::ReadAhead locked(t);
            if (r.reads)
                r.reads(u, locked);
            collected.readAhead(locked);
            locked.send();
            if (joined.failed()) {
                unsaid = true;
                return false;
            }
            if ((r.check && !r.check(u, &said)) || !r.remove(u, &said)) {
                workSaid = true;
                return false;
            }
            // The rebuild the unit writes next says the documents' own
            // text when it fails, else this.
            u.failing(r.failedText);
            if (r.afterwards) {
                r.afterwards(after);
                after.sendWithCommit();
            }
            return true;
        };
        const bool done = attempt();
        joined.commit();
        return done;
    });
    if (ok)
        return RemovalOutcome::Removed;
    RemovalOutcome outcome = RemovalOutcome::Failed;
    QString text;
    if (unit.refused()) {
        text = unit.refusal();
        outcome = RemovalOutcome::Refused;
    } else if (workSaid) {
        text = said;
    } else if (unit.stepFailed()) {
        // A write queued with the commit: its step's own text.
        if (!unit.failureSays().isEmpty())
            text = unit.failureSays() + DocumentStore::failureText();
        else if (!unit.failedStep().isEmpty())
            text = unit.failedStep();
        else
            text = r.commitFailed ? r.commitFailed(DocumentStore::failureText())
                                  : r.failedText + DocumentStore::failureText();
    } else if (unit.commitSent()) {
        text =
            r.commitFailed ? r.commitFailed(DocumentStore::failureText()) : r.failedText + DocumentStore::failureText();
    } else if (!unsaid) {
        // The work's own failure, or the collected rebuild's after it.
        text = unit.failure();
    }
    if (unit.answerLost())
        outcome = RemovalOutcome::AnswerLost;
    // A step that left its text empty has said why itself (f_log).
    if (outcome != RemovalOutcome::Refused && (unsaid || !text.isEmpty())
        && (!DocumentStore::heldText().isEmpty() || DocumentStore::connectionLost()))
        text = DocumentStore::deleteFailedText(text, r.failedText);
    *message = text;
    return outcome;
}

// Whether the documents are gone, asked under the shop's lock: a commit
// still under way on the broken connection is waited for, not missed.
Settling::Found removedBy(const Removal& r)
{
    qint64 left = -1;
    brix::ShopUnit unit(rt::sqlca());
    const bool asked = unit.run([&](brix::ShopUnit& u) {
        const rt::Transaction::Query q = r.remaining();
        const int at = u.read(q.sql, q.params);
        if (!u.send())
            return false;
        left = u.first(at).value(0).toLong();
        return true;
    });
    if (!asked)
        return Settling::Found::NoServer;
    return left == 0 ? Settling::Found::Stored : Settling::Found::NotStored;
}

} // namespace

RemovalOutcome removeTogether(const Removal& r, rt::ReadAhead& after, QString* message)
{
    // The window tells what this removal settled, nothing an earlier unit left.
    forgetLostAnswer();
    const RemovalOutcome first = removeOnce(r, after, message);
    if (first != RemovalOutcome::AnswerLost || !r.remaining)
        return first;
    RemovalOutcome again = first;
    QString said = *message;
    Settling s;
    s.stored = [&] { return removedBy(r); };
    s.again = [&] {
        again = removeOnce(r, after, &said);
        switch (again) {
        case RemovalOutcome::Removed: return Settling::Made::Stored;
        case RemovalOutcome::AnswerLost: return Settling::Made::Lost;
        case RemovalOutcome::Refused: return Settling::Made::Failed;
        case RemovalOutcome::Failed: break;
        }
        // Broken before its commit went: nothing of it stored, tried again.
        return DocumentStore::connectionLost() ? Settling::Made::NoServer : Settling::Made::Failed;
    };
    const LostAnswer answer = settle(s);
    recordLostAnswer(LostUnit::Delete, answer);
    switch (answer) {
    case LostAnswer::WasStored:
    case LostAnswer::StoredNow: message->clear(); return RemovalOutcome::Removed;
    case LostAnswer::Failed: *message = said; return again;
    case LostAnswer::None:
    case LostAnswer::NotKnown: break;
    }
    // Not known yet: the window tells that, never the driver's text of why.
    message->clear();
    return RemovalOutcome::AnswerLost;
}

} // namespace bizcore
