#include "business/accounts/payment_book.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/repair/repair_store.h"
#include "runtime/sql/transaction.h"

using bizcore::SaveContext;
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

bizcore::DocumentStoreSpec RepairStore::receiptSpec(const bizcore::PaymentEntry& entry)
{
    bizcore::DocumentStoreSpec s = bizcore::PaymentBook::spec(entry);
    s.together = true;
    s.planPartner = true;
    // Its number is the order's, read with the lock.
    s.numbers.typed = true;
    return s;
}

bool RepairStore::takePayment(const QString& iid, const QString& custId, const RepairPayment& payment,
                              const QDateTime& at, QString* error) const
{
    // The receipt's save by the store, in two trips inside the shop's lock:
    // with the lock the order, its customer's row and kept totals (the
    // customer the desk shows) and the row's key; every write and the
    // planned totals with the commit.
    RepairPaymentAt where;
    where.custId = custId;
    where.recordedBy = gs_username;
    where.at = at;
    where.year = at.date().year();
    where.month = at.date().month();
    bizcore::PaymentEntry entry = paymentEntry(where, payment);
    bizcore::DocumentStoreSpec s = receiptSpec(entry);
    s.logText = [](const SaveContext&) { return QString(); };
    // What fails says the database's text, or the totals' own.
    s.failure = [](const QString&, const QString& why) { return why; };
    s.recalcFailed = [](const SaveContext&, const bizcore::RecalcSet& totals) { return totals.failure(); };
    const QString kOrder = QStringLiteral("order"), kCustomer = QStringLiteral("customer");
    s.reads = [&](SaveContext& c) {
        return QList<bizcore::SaveRead>{
            {QStringLiteral("order"),
             {QStringLiteral("SELECT CustID, ShowNO, Ck FROM T_Bill_Wx WHERE IID = ?") + c.shop.andCond(),
              c.shop.bound({iid})},
             0,
             kOrder},
            {QStringLiteral("partner"),
             {QStringLiteral("SELECT CustName, Address, Tel FROM T_Customer WHERE CustID = ?") + c.shop.andCond(),
              c.shop.bound({custId})},
             0,
             kCustomer}};
    };
    s.checkHead = [&](SaveContext& c) {
        const rt::RowSet& order = c.answer(kOrder);
        if (order.rowCount() != 1 || order.value(1, 1).toString().trimmed().compare(custId, Qt::CaseInsensitive) != 0)
            return c.refuse(bizcore::DocumentStore::changedText());
        where.showNo = order.value(1, 2).toString();
        where.ck = order.value(1, 3).toString();
        // A code no customer row holds is written with an empty name.
        const rt::RowSet& customer = c.answer(kCustomer);
        const QList<Value> row = customer.rowCount() > 0 ? customer.row(1) : QList<Value>{};
        where.customer = QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
        entry = paymentEntry(where, payment);
        c.billNo = entry.billNo;
        return true;
    };
    // Settled from the stored amounts, read in the same statement.
    s.afterLines = [&](SaveContext& c) {
        c.unit.failing(QStringLiteral("order"));
        return c.unit.later(QStringLiteral("UPDATE T_Bill_Wx SET IsSk = CASE WHEN BillMoney - YfMoney - "
                                           "COALESCE(PayMoney, 0) <= ? THEN ? ELSE IsSk END, PayMoney = "
                                           "COALESCE(PayMoney, 0) + ? WHERE IID = ?%1"),
                            {Value(payment.amount), QStringLiteral("已结账"), Value(payment.amount), iid}, 1,
                            bizcore::DocumentStore::changedText());
    };
    const bizcore::StoreOutcome saved = bizcore::DocumentStore(s).save(bizcore::PaymentBook::document(entry));
    return saved.ok || failed(error, saved.message);
}

} // namespace pos
