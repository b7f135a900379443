#include "business/delivery/bill_status.h"

#include "business/documents/document_removal.h"
#include "business/documents/document_store.h"
#include "business/documents/lost_answer.h"
#include "business/stock/recalcset.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "runtime/sql/transaction.h"

#include <functional>

using rt::Value;

namespace bizcore::delivery {

namespace {

// Whether the note shows what the command wrote (q counts it), asked under
// the shop's lock: a commit still under way on the broken connection is
// waited for, not missed.
Settling::Found showsChange(const rt::Transaction::Query& q)
{
    qint64 found = 0;
    brix::ShopUnit unit(rt::sqlca());
    const bool asked = unit.run([&](brix::ShopUnit& u) {
        const int at = u.read(q.sql, q.params);
        if (!u.send())
            return false;
        found = u.first(at).value(0).toLong();
        return true;
    });
    if (!asked)
        return Settling::Found::NoServer;
    return found > 0 ? Settling::Found::Stored : Settling::Found::NotStored;
}

// One attempt: *lost when all of it went with the commit and the
// connection went before the answer came.
using Attempt = std::function<StatusResult(bool* lost)>;

StatusResult settled(const Attempt& once, const rt::Transaction::Query& change, const QString& command)
{
    bool lost = false;
    StatusResult r = once(&lost);
    if (!lost)
        return r;
    Settling s;
    s.stored = [&] { return showsChange(change); };
    s.again = [&] {
        bool lostAgain = false;
        r = once(&lostAgain);
        if (r.done())
            return Settling::Made::Stored;
        if (lostAgain)
            return Settling::Made::Lost;
        if (r.outcome == StatusOutcome::Refused)
            return Settling::Made::Failed;
        return DocumentStore::connectionLost() ? Settling::Made::NoServer : Settling::Made::Failed;
    };
    switch (settle(s)) {
    case LostAnswer::WasStored:
    case LostAnswer::StoredNow: return {StatusOutcome::Done, {}};
    case LostAnswer::Failed: return r;
    case LostAnswer::None:
    case LostAnswer::NotKnown: break;
    }
    return {StatusOutcome::NotKnown, notKnownText(command)};
}

// A unit whose one guarded write goes with the commit; failed words what
// else failed.
StatusResult runOnce(const std::function<bool(brix::ShopUnit&)>& work, const std::function<QString()>& failed,
                     bool* lost)
{
    bool ranThrough = false;
    brix::ShopUnit unit(rt::sqlca());
    if (unit.run([&](brix::ShopUnit& u) { return ranThrough = work(u); }))
        return {StatusOutcome::Done, {}};
    *lost = ranThrough && DocumentStore::connectionLost();
    if (unit.refused())
        return {StatusOutcome::Refused, unit.refusal()};
    return {StatusOutcome::Failed, failed()};
}

// After a guard refused: the note gone says so ("" when it is there).
QString goneText(const QString& billNo)
{
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope(t);
    rt::RowSet left;
    if (t.select(QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE BillNO = ?") + shop.andCond(), shop.bound({billNo}),
                 left)
            == 0
        && left.rowCount() == 1 && left.value(1, 1).toLong() == 0)
        return DocumentStore::removedText();
    return {};
}

} // namespace

QString notKnownText(const QString& command)
{
    return QStringLiteral("%1时网络中断，还无法查明单据是否已%1：请刷新单据列表查看后再决定是否重新%1。").arg(command);
}

StatusResult changeState(const QString& billNo, const StateChange& c)
{
    const QString col = c.column;
    const bool approves = !c.approver.isNull();
    QList<Value> params{Value(c.target)};
    if (approves)
        params << c.approver;
    params << Value(billNo) << Value(c.target);
    // The note as the list showed it: there, and not holding the target.
    const QString sql = QStringLiteral("UPDATE T_Bill SET ") + col + QStringLiteral(" = ?")
        + (approves ? QStringLiteral(", CheckMan = ?") : QString()) + QStringLiteral(" WHERE BillNO = ? AND (") + col
        + QStringLiteral(" IS NULL OR ") + col + QStringLiteral(" <> ?)%1");
    rt::Transaction::Query change{
        QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE BillNO = ? AND ") + col + QStringLiteral(" = ?")
            + (approves ? QStringLiteral(" AND CheckMan = ?") : QString()) + QStringLiteral("%1"),
        {Value(billNo), Value(c.target)}};
    if (approves)
        change.params << c.approver;
    const auto work = [&](brix::ShopUnit& u) {
        u.failing(c.failure);
        return u.later(sql, params, 1, c.refusal, [billNo] { return goneText(billNo); });
    };
    return settled(
        [&](bool* lost) {
            return runOnce(
                work, [&] { return c.failure; }, lost);
        },
        change, c.command);
}

StatusResult signBack(const QString& billNo, const QString& status)
{
    const auto work = [&](brix::ShopUnit& u) {
        u.failing(QStringLiteral("签回没有成功！"));
        return u.later(QStringLiteral("UPDATE T_Bill SET BillStatus = ? WHERE BillNO = ?%1"),
                       {Value(status), Value(billNo)}, 1, DocumentStore::removedText());
    };
    const auto failed = [] { return QStringLiteral("签回没有成功！") + DocumentStore::failureText(); };
    return settled([&](bool* lost) { return runOnce(work, failed, lost); },
                   {QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE BillNO = ? AND BillStatus = ?%1"),
                    {Value(billNo), Value(status)}},
                   QStringLiteral("签回"));
}

StatusResult cancelBill(qint64 iid, const QString& billNo)
{
    const QString failed = QStringLiteral("作废没有成功，请重试！");
    rt::Transaction& t = rt::sqlca();
    const Value key(iid);
    const brix::ShopScope shop = brix::shopScope(t);
    // The voided note leaves the stock and its customer's totals as a
    // deleted one does: its state, its lines' keys and customer and the
    // batch's plan over its lines read in the trip that takes the lock, the
    // marks and figures written with the commit.
    const rt::Transaction::Query head{
        QStringLiteral("SELECT IsCancel, IsCheck FROM T_Bill WHERE IID = ?") + shop.andCond(), shop.bound({key})};
    RecalcSet keys;
    const QList<rt::Transaction::Query> cancelReads = keys.storedReads(DocKind::Delivery, QStringLiteral("IID"), key);
    Removal voiding;
    voiding.reads = [&](rt::ReadAhead& ahead) {
        ahead.add(head.sql, head.params);
        for (const rt::Transaction::Query& q : cancelReads)
            ahead.add(q.sql, q.params);
        RecalcBatch::current()->removes(DocKind::Delivery, QStringLiteral("IID"), key);
    };
    voiding.remove = [&](brix::ShopUnit& u, QString*) {
        rt::RowSet state;
        if (t.select(head.sql, head.params, state) != 0)
            return false;
        if (state.rowCount() == 0)
            return u.refuse(DocumentStore::removedText());
        if (state.value(1, 1).toLong() == 1)
            return u.refuse(QStringLiteral("该单据已经作废，不能重复作废！"));
        if (state.value(1, 2).toString() == QStringLiteral("已审核"))
            return u.refuse(QStringLiteral("该单据已经审核，请取消审核后再作废！"));
        QList<rt::RowSet> stored;
        for (const rt::Transaction::Query& q : cancelReads) {
            stored.append(rt::RowSet());
            if (t.select(q.sql, q.params, stored.last()) != 0)
                return false;
        }
        RecalcBatch::current()->set().addStoredRead(DocKind::Delivery, stored);
        u.failing(failed);
        return u.later(QStringLiteral("UPDATE T_Bill SET IsCancel = 1 WHERE BillNO = ?%1"), {billNo}, 1, failed)
            && u.later(QStringLiteral("UPDATE T_BillDetail SET IsCancel = 1 WHERE BillNO = ?%1"), {billNo});
    };
    voiding.failedText = failed;
    // Settled by whether the note is voided: gone, it is not.
    voiding.remaining = [key] {
        return rt::Transaction::Query{
            QStringLiteral("SELECT 1 - COUNT(*) FROM T_Bill WHERE IID = ? AND IsCancel = 1%1"), {key}};
    };
    QString why;
    rt::ReadAhead after(t);
    const RemovalOutcome outcome = removeTogether(voiding, after, &why);
    // Told here as a 作废, never as the delete the removal records.
    (void)takeLostAnswer();
    switch (outcome) {
    case RemovalOutcome::Removed: return {StatusOutcome::Done, {}};
    case RemovalOutcome::Refused: return {StatusOutcome::Refused, why.isEmpty() ? failed : why};
    case RemovalOutcome::Failed: break;
    case RemovalOutcome::AnswerLost: return {StatusOutcome::NotKnown, notKnownText(QStringLiteral("作废"))};
    }
    // Every other failure says the same.
    return {StatusOutcome::Failed, failed};
}

} // namespace bizcore::delivery
