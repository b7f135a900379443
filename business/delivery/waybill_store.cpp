/*
 * Queues a waybill's delete in a shop unit and turns a failure into a text for the caller.
 */
#include "business/delivery/waybill_store.h"

#include "business/documents/document_store.h"
#include "common/shop_unit.h"
#include "runtime/sql/transaction.h"

namespace bizcore::waybill {

bool deleteWaybill(qint64 iid, QString* message)
{
    // Part of the list's unit: the write waits there with its text.
    const QString failed = QStringLiteral("快递删除没有成功！");
    brix::ShopUnit unit(rt::sqlca());
    unit.failing({}, 0, failed);
    // On failure a refusal's own text wins; otherwise the fixed text is joined with the database
    // error. *message is untouched on success.
    if (unit.run([&](brix::ShopUnit& u) {
            return u.later(QStringLiteral("DELETE FROM T_Bill_Exp WHERE IID = ?"), {rt::Value(iid)}, 1,
                           DocumentStore::removedText());
        }))
        return true;
    *message = unit.refused() ? unit.refusal() : failed + rt::sqlca().sqlErrText();
    return false;
}

} // namespace bizcore::waybill
