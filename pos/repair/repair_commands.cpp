#include "business/accounts/payment_book.h"
#include "business/stock/recalcset.h"
#include "client/globals.h"
#include "common/shop_scope.h"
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

bool RepairStore::takePayment(const QString& iid, const RepairPayment& payment, const QDateTime& at,
                              QString* error) const
{
    const brix::ShopScope shop = brix::shopScope();
    QString why;
    const bool ok = rt::UnitOfWork::run(db(), [&] {
        QList<Value> order;
        if (db().selectInto(QStringLiteral("SELECT CustID, ShowNO, Ck FROM T_Bill_Wx WHERE IID = ?") + shop.andCond(),
                            shop.bound({iid}), order)
            != 0) {
            why = db().sqlErrText();
            return false;
        }
        RepairPaymentAt where;
        where.custId = order.value(0).toString();
        where.showNo = order.value(1).toString();
        where.ck = order.value(2).toString();
        where.recordedBy = gs_username;
        where.at = at;
        where.year = at.date().year();
        where.month = at.date().month();
        bizcore::RecalcSet totals;
        totals.setShop(shop);
        const bizcore::PaymentWritten w = writePayment(where, payment, totals);
        if (!w.ok) {
            why = w.error;
            return false;
        }
        // Settled from the stored amounts, read in the same statement.
        if (db().execute(QStringLiteral("UPDATE T_Bill_Wx SET IsSk = CASE WHEN BillMoney - YfMoney - "
                                        "COALESCE(PayMoney, 0) <= ? THEN ? ELSE IsSk END, PayMoney = "
                                        "COALESCE(PayMoney, 0) + ? WHERE IID = ?")
                             + shop.andCond(),
                         shop.bound({Value(payment.amount), QStringLiteral("已结账"), Value(payment.amount), iid}))
                != 0
            || db().sqlNRows() != 1) {
            why = db().sqlErrText();
            return false;
        }
        if (!totals.run()) {
            why = totals.failure();
            return false;
        }
        return true;
    });
    return ok || failed(error, why.isEmpty() ? db().sqlErrText() : why);
}

} // namespace pos
