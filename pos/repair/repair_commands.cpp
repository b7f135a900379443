#include "business/accounts/payment_book.h"
#include "business/stock/recalcset.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "pos/repair/repair_store.h"
#include "runtime/sql/transaction.h"

using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

const QString kCollected = QStringLiteral("已领机");

bool failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool RepairStore::setProgress(const QString& iid, const QString& progress, QString* error) const
{
    const brix::ShopScope shop = brix::shopScope();
    const bool collected = progress.contains(kCollected);
    bool done = false;
    const bool ok = rt::UnitOfWork::run(db(), [&] {
        const int rc = db().execute(
            (collected ? QStringLiteral("UPDATE T_Bill_Wx SET BillStatus = ?, Rem10 = ? WHERE IID = ?")
                       : QStringLiteral("UPDATE T_Bill_Wx SET BillStatus = ? WHERE IID = ?"))
                + shop.andCond(),
            shop.bound(collected ? QList<Value>{progress, progress.left(10), iid} : QList<Value>{progress, iid}));
        done = rc == 0 && db().sqlNRows() == 1;
        return done;
    });
    return (ok && done) || failed(error, db().sqlErrText());
}

RepairStore::PickUp RepairStore::pickUp(const QString& iid, const QDate& day, QString* error) const
{
    const brix::ShopScope shop = brix::shopScope();
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    int changed = -1;
    // The test is in the update itself: a second desk's pick-up finds it done.
    const bool ok = rt::UnitOfWork::run(db(), [&] {
        const int rc = db().execute(QStringLiteral("UPDATE T_Bill_Wx SET BillStatus = ?, Rem10 = ? WHERE IID = ? "
                                                   "AND (BillStatus IS NULL OR BillStatus NOT LIKE ?)")
                                        + shop.andCond(),
                                    shop.bound({date + u' ' + kCollected, date, iid, u'%' + kCollected + u'%'}));
        // 100: no row matched, the order is collected already.
        if (rc != 0 && rc != 100)
            return false;
        changed = rc == 0 ? int(db().sqlNRows()) : 0;
        return true;
    });
    if (!ok) {
        failed(error, db().sqlErrText());
        return PickUp::Failed;
    }
    return changed == 1 ? PickUp::Done : PickUp::Already;
}

bool RepairStore::takePayment(const QString& iid, const QString& custId, const RepairPayment& payment,
                              const QDateTime& at, QString* error) const
{
    const brix::ShopScope shop = brix::shopScope();
    const QString kPay = QStringLiteral("T_BillOutPay");
    QString why;
    brix::ShopUnit unit(db(), shop);
    const bool ok = unit.run([&](brix::ShopUnit& u) {
        // With the lock: the order, its customer's row and kept totals, the
        // row's key; every write with the commit.
        const int order = u.read(QStringLiteral("SELECT CustID, ShowNO, Ck FROM T_Bill_Wx WHERE IID = ?%1"), {iid});
        const int customer =
            u.read(QStringLiteral("SELECT CustName, Address, Tel FROM T_Customer WHERE CustID = ?%1"), {custId});
        const bizcore::detail::CustomerPlan plan = bizcore::RecalcSet::customerPlanRead(Value(custId));
        const int planned = plan.sql.isEmpty() ? -1 : u.read(rt::Transaction::Query{plan.sql, plan.params});
        u.keys(kPay);
        u.writes({kPay});
        if (!u.send()) {
            why = db().sqlErrText();
            return false;
        }
        const QList<Value> stored = u.first(order);
        if (stored.isEmpty() || stored.value(0).toString().trimmed().compare(custId, Qt::CaseInsensitive) != 0)
            return u.refuse(bizcore::DocumentStore::changedText());
        RepairPaymentAt where;
        where.custId = stored.value(0).toString();
        where.showNo = stored.value(1).toString();
        where.ck = stored.value(2).toString();
        where.recordedBy = gs_username;
        where.at = at;
        where.year = at.date().year();
        where.month = at.date().month();
        where.iid = u.key(kPay);
        const QList<Value> row = u.first(customer);
        where.customer = QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
        u.failing(QStringLiteral("payment"));
        where.laterStep = u.queued(2);
        // The customer's totals: the unit's, planned from the kept figures.
        bizcore::RecalcSet totals;
        totals.setShop(shop);
        u.failing(QStringLiteral("totals"));
        totals.setLaterStep(u.queued());
        if (planned >= 0)
            totals.planCustomer(plan, u.answer(planned));
        const bizcore::PaymentWritten w = writePayment(where, payment, totals);
        if (!w.ok) {
            why = w.error;
            return false;
        }
        // Settled from the stored amounts, read in the same statement.
        if (!u.later(QStringLiteral("UPDATE T_Bill_Wx SET IsSk = CASE WHEN BillMoney - YfMoney - COALESCE(PayMoney, "
                                    "0) <= ? THEN ? ELSE IsSk END, PayMoney = COALESCE(PayMoney, 0) + ? WHERE IID = "
                                    "?%1"),
                     {Value(payment.amount), QStringLiteral("已结账"), Value(payment.amount), iid}, 1,
                     bizcore::DocumentStore::changedText()))
            return false;
        if (!totals.run()) {
            why = totals.failure();
            return false;
        }
        return true;
    });
    if (ok)
        return true;
    return failed(error, unit.refused() ? unit.refusal() : (why.isEmpty() ? db().sqlErrText() : why));
}

} // namespace pos
