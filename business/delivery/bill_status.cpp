#include "business/delivery/bill_status.h"

#include "business/documents/document_removal.h"
#include "business/documents/document_store.h"
#include "business/documents/lost_answer.h"
#include "business/stock/recalcset.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "runtime/sql/transaction.h"

using rt::Value;

namespace bizcore::delivery {

namespace {

// A command unit's outcome, its failure worded as the list shows it.
CommandOutcome worded(CommandOutcome o, const QString& failure)
{
    if (o.kind == CommandOutcome::Kind::Failed)
        o.reason = failure;
    return o;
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

CommandOutcome changeState(const QString& billNo, const StateChange& c)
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
    CommandUnit unit;
    unit.work = [&](brix::ShopUnit& u) {
        u.failing(c.failure);
        return u.later(sql, params, 1, c.refusal, [billNo] { return goneText(billNo); });
    };
    // Settled by whether the note shows the change.
    unit.done = [change] { return change; };
    unit.doneCount = 1;
    return worded(runCommand(unit), c.failure);
}

CommandOutcome signBack(const QString& billNo, const QString& status)
{
    CommandUnit unit;
    unit.work = [&](brix::ShopUnit& u) {
        u.failing(QStringLiteral("签回没有成功！"));
        return u.later(QStringLiteral("UPDATE T_Bill SET BillStatus = ? WHERE BillNO = ?%1"),
                       {Value(status), Value(billNo)}, 1, DocumentStore::removedText());
    };
    unit.done = [&] {
        return rt::Transaction::Query{
            QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE BillNO = ? AND BillStatus = ?%1"),
            {Value(billNo), Value(status)}};
    };
    unit.doneCount = 1;
    const CommandOutcome o = runCommand(unit);
    return worded(o, QStringLiteral("签回没有成功！") + o.reason);
}

CommandOutcome cancelBill(qint64 iid, const QString& billNo)
{
    const QString failed = QStringLiteral("作废没有成功，请重试！");
    rt::Transaction& t = rt::sqlca();
    const Value key(iid);
    const brix::ShopScope shop = brix::shopScope(t);
    // The voided note leaves the stock and its customer's totals as a
    // deleted one does: its state, its lines' keys and customer and the
    // unit's plan over its lines read in the trip that takes the lock, the
    // marks and figures written with the commit.
    const rt::Transaction::Query head{
        QStringLiteral("SELECT IsCancel, IsCheck FROM T_Bill WHERE IID = ?") + shop.andCond(), shop.bound({key})};
    RecalcSet keys;
    const QList<rt::Transaction::Query> cancelReads = keys.storedReads(DocKind::Delivery, QStringLiteral("IID"), key);
    Removal voiding;
    voiding.reads = [&](brix::ShopUnit& u, rt::ReadAhead& ahead) {
        ahead.add(head.sql, head.params);
        for (const rt::Transaction::Query& q : cancelReads)
            ahead.add(q.sql, q.params);
        UnitWrites::of(u).removes(DocKind::Delivery, QStringLiteral("IID"), key);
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
        UnitWrites::of(u).set().addStoredRead(DocKind::Delivery, stored);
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
    // Told as a 作废 by the list, never as the delete the removal records.
    const LostAnswer lost = takeLostAnswer().answer;
    using Kind = CommandOutcome::Kind;
    switch (outcome) {
    case RemovalOutcome::Removed: return {.kind = Kind::Done, .lost = lost};
    case RemovalOutcome::Refused: return {.kind = Kind::Refused, .refusal = why.isEmpty() ? failed : why, .lost = lost};
    case RemovalOutcome::Failed: break;
    case RemovalOutcome::AnswerLost: return {.kind = Kind::NotKnown, .lost = LostAnswer::NotKnown};
    }
    // Every other failure says the same.
    return {.kind = Kind::Failed, .reason = failed, .lost = lost};
}

} // namespace bizcore::delivery
