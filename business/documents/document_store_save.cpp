// A save as one unit and its lost commit answer: the attempts a save makes
// (retried by its unit), what an attempt wrote under when its commit's
// answer went with the connection, and the settling of that by the head's
// key or change stamp (bizcore::settle).

#include "business/documents/document_store.h"
#include "business/documents/document_store_p.h"
#include "business/documents/lost_answer.h"

#include "common/shop_unit.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <memory>

namespace bizcore {

using namespace storeparts;
using rt::Value;

// What a save's attempt wrote under when its commit answer was lost.
struct DocumentStore::LostSave {
    bool lost = false;
    Value key;                   // the head's
    std::optional<qint64> stamp; // an edit's new change stamp
};

StoreOutcome DocumentStore::save(const StoredDocument& doc) const
{
    // Inside a caller's unit the caller's commit decides: it was not this one.
    const bool outermost = !db().inUnitOfWork();
    if (outermost && m_spec.settlesLostAnswer)
        forgetLostAnswer();
    if (StoreOutcome refused; !checkedFirst(doc, refused))
        return refused;
    LostSave lost;
    StoreOutcome o = attempt(doc, &lost);
    if (!lost.lost || !m_spec.settlesLostAnswer || !outermost)
        return o;
    return settleLostSave(doc, std::move(lost), std::move(o));
}

StoreOutcome DocumentStore::attempt(const StoredDocument& doc, LostSave* lost) const
{
    // Codes the line check writes into the caller's lines go again unless the save commits.
    QList<std::pair<int, Value>> generated;
    StoreOutcome result;
    bool ran = false;
    // The last attempt's, for a queued write that fails with the commit.
    std::unique_ptr<SaveContext> last;
    brix::ShopUnit unit(db(), shopOf(m_spec));
    const bool ok = unit.run([&](brix::ShopUnit& u) {
        ran = true;
        last = std::make_unique<SaveContext>(m_spec, doc, u);
        SaveContext& c = *last;
        const bool done = saveOnce(c);
        generated += c.generated;
        result = c.out;
        return done;
    });
    if (ok)
        return result;
    // A queued write failed or was refused (with the commit, at once on a
    // file, or with a later statement): the unit's outcome, told once.
    if (ran && last && unit.stepFailed()) {
        last->out = {};
        last->stepFailed();
        result = last->out;
    }
    for (auto it = generated.crbegin(); it != generated.crend(); ++it)
        doc.lines->setItem(it->first, m_spec.lineProductColumn, it->second);
    if (!ran || result.ok)
        failedWhole(result, ran);
    // The trip that carried the writes went, and the connection with it:
    // whether the commit stored is not known.
    result.answerLost = unit.answerLost();
    if (lost && last && unit.answerLost()) {
        const SaveContext& c = *last;
        lost->key = m_spec.textKeys ? Value(c.key) : Value(c.iid);
        lost->lost = m_spec.textKeys ? !c.key.isEmpty() : c.iid > 0;
        // An edit rewrites its head under the same key: only the stamp it
        // wrote tells it, and a head without one cannot be told.
        if (c.stored && c.storedRow.contains(kStamp.toLower()))
            lost->stamp = c.storedValue(kStamp).toLong() + 1;
        else if (c.stored)
            lost->lost = false;
    }
    return result;
}

namespace {

// Whether the head a lost commit wrote is stored, asked under the shop's
// lock: a commit still under way on a broken connection is waited for, not
// missed. Stored, out is its outcome as the save would have answered.
Settling::Found storedBy(const DocumentStoreSpec& s, const Value& key, const std::optional<qint64>& stamp,
                         StoreOutcome& out)
{
    const QString none = QStringLiteral("NULL");
    const QStringList cols{s.numberColumn, s.shownColumn.isEmpty() ? none : s.shownColumn,
                           s.partner != PartnerSide::None && !s.partnerColumn.isEmpty() ? s.partnerColumn : none,
                           stamp ? QStringLiteral("COALESCE(%1, 0)").arg(kStamp) : none};
    QList<Value> row;
    brix::ShopUnit unit(db(), shopOf(s));
    const bool asked = unit.run([&](brix::ShopUnit& u) {
        const int at = u.read(QStringLiteral("SELECT %2 FROM %3 WHERE %4 = ?%1")
                                  .arg(QStringLiteral("%1"), cols.join(QStringLiteral(", ")), s.headTable, s.keyColumn),
                              {key});
        if (!u.send())
            return false;
        row = u.first(at);
        return true;
    });
    if (!asked)
        return Settling::Found::NoServer;
    if (row.isEmpty() || (stamp && row.value(3).toLong() != *stamp))
        return Settling::Found::NotStored;
    out = {};
    out.ok = true;
    if (s.textKeys)
        out.key = key.toString();
    else
        out.iid = key.toLong();
    out.billNo = text(row.value(0));
    out.showNo = text(row.value(1));
    out.partnerId = text(row.value(2));
    return Settling::Found::Stored;
}

} // namespace

// The commit's answer was lost: asked by what the attempt wrote under, the
// stored document is the answer, else it is saved once more (bizcore::settle).
StoreOutcome DocumentStore::settleLostSave(const StoredDocument& doc, LostSave lost, StoreOutcome failed) const
{
    StoreOutcome found;
    StoreOutcome again = failed;
    Settling s;
    s.stored = [&] { return storedBy(m_spec, lost.key, lost.stamp, found); };
    s.again = [&] {
        LostSave next;
        again = attempt(doc, &next);
        if (again.ok)
            return Settling::Made::Stored;
        if (!next.lost)
            return Settling::Made::Failed;
        lost = std::move(next);
        return Settling::Made::Lost;
    };
    const LostAnswer answer = bizcore::settle(s);
    recordLostAnswer(m_spec.lostUnit, answer);
    StoreOutcome out = answer == LostAnswer::WasStored || (answer == LostAnswer::StoredNow && !again.ok) ? found
        : answer == LostAnswer::NotKnown                                                                 ? failed
                                                                                                         : again;
    out.lostAnswer = answer;
    // Not known yet: the user hears that, never the driver's text of why.
    if (answer == LostAnswer::NotKnown) {
        out.ok = false;
        out.message = lostAnswerText(m_spec.lostUnit, answer);
        out.translate = true;
    }
    return out;
}

} // namespace bizcore
