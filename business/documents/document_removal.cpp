#include "business/documents/document_removal.h"

#include "business/documents/document_store.h"
#include "business/stock/recalcset.h"
#include "runtime/sql/transaction.h"

namespace bizcore {

bool removeTogether(const Removal& r, rt::ReadAhead& after, QString* message)
{
    rt::Transaction& t = rt::sqlca();
    const auto commitFailed = [&](const QString& reason) {
        return r.commitFailed ? r.commitFailed(reason) : r.failedText + reason;
    };
    bool ok = true;
    {
        rt::UnitOfWork unit(t);
        RecalcBatch batch;
        rt::ReadAhead locked(t);
        if (r.reads)
            r.reads(locked);
        batch.readAhead(locked);
        locked.send();
        ok = !unit.failed();
        // Failed in the trip that takes the lock: no step has said why.
        const bool unsaid = !ok;
        if (ok && r.check)
            ok = r.check(message);
        if (ok)
            ok = r.remove(message);
        if (ok && !batch.run()) {
            ok = false;
            if (batch.failedAsCommit())
                *message = commitFailed(DocumentStore::failureText());
            else
                *message = batch.failureText().isEmpty() ? r.failedText + batch.failure() : batch.failureText();
        }
        if (ok && r.afterwards) {
            r.afterwards(after);
            after.sendWithCommit();
        }
        if (ok && !unit.commit()) {
            ok = false;
            // A write the batch held says its own failure.
            const QString own = batch.heldFailure();
            *message = own.isEmpty() ? commitFailed(DocumentStore::failureText()) : own;
        }
        // A failed unit's own failure as the status (a read sent ahead
        // leaves the status as it was before it): rolled back here.
        if (!ok && unit.failed())
            unit.commit();
        // Told while the unit still knows whether it lost its connection; a
        // step that left its text empty has said why itself (f_log).
        if (!ok && (unsaid || !message->isEmpty())
            && (!DocumentStore::heldText().isEmpty() || DocumentStore::connectionLost()))
            *message = DocumentStore::deleteFailedText(*message, r.failedText);
    } // a unit left without its commit is rolled back whole
    return ok;
}

} // namespace bizcore
