#pragma once

#include "business/documents/command_unit.h"
#include "business/documents/document_store.h"
#include "runtime/core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace brix {
class ShopUnit;
}

namespace rt {
class DataStore;
}

// Storing a purchase (goods received from a supplier, or returned to it
// with negative quantities): the database side of the purchase editor's
// ue_save without the window, so that the demo, the lists and the tests run
// the same unit. It is the purchase's configuration of the document store:
// one unit of work that numbers the purchase (by the clock's date), checks
// its lines, replaces a stored copy, writes head and lines, adds the
// products and the supplier the master data lacks, rebuilds stock and the
// supplier's totals and logs; a refusal or failure leaves the database, the
// number and the caller's lines as they were.
namespace bizcore::purchase {

// The purchase as the editor's head holds it.
struct PurchaseHead {
    bool isNew = true;           // ii_isnew
    qint64 iid = 0;              // sle_iid of a stored purchase
    std::optional<qint64> stamp; // the change stamp the editor loaded
    QString billNo, showNo;      // sle_billno, sle_showno (a new purchase is numbered again)
    QDate date;                  // dp_date
    QString suppId, suppName;    // trimmed
    QString salesman;            // ddlb_ywy, untrimmed
    QString ck;                  // ddlb_ck, untrimmed
    QString payType, payTypeName;
    QString rem, inBillNo; // trimmed
    QString rems[15];      // Rem1..Rem15, trimmed
    rt::Decimal payMoney, yhMoney;
};

// The purchase's configuration of the document store (T_BillIn and
// T_BillInDetail), for the callers that store purchases their own way.
DocumentStoreSpec storeSpec();
// …as savePurchase saves one, before its steps are added, and as
// deletePurchase deletes one.
DocumentStoreSpec saveSpec();
DocumentStoreSpec deleteSpec();

// Checks and saves a purchase. lines is the editor's detail grid (layout
// dw_bill_in_det) after blank lines were dropped; generated product codes
// are written into it and taken back on failure. columns are the line
// column settings (TableFlag "4") in their order; now the moment of the save.
StoreOutcome savePurchase(const PurchaseHead& head, rt::DataStore& lines, const QList<LineColumn>& columns,
                          const QDateTime& now);

// The stored purchase of key iid with its lines, stock and supplier totals
// rebuilt from what remains, in one unit of work (joining the caller's);
// nothing is logged. Fails with "删除进货单失败3！" (head, or a purchase no
// longer stored), "…4！" (lines) or "删除进货单失败！2" (the totals).
StoreOutcome deletePurchase(qint64 iid);
// That delete's reads, to send ahead in the trip that takes the lock (the
// list's, several purchases together): the head by its change stamp, its
// lines' keys, its supplier and the plan over its lines.
void deleteAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid);

// The purchase of number billNo marked paid (IsSk "已付款"), in one unit of
// the shop's; its guard refuses one marked meanwhile ("该单据已经收款，不能重复
// 收款！", alreadyPaid) or no longer stored ("付款没有成功，请重试！").
struct PaidOutcome {
    CommandOutcome unit;
    bool alreadyPaid = false;
};
PaidOutcome payPurchase(const QString& billNo);

// The quarter of a working month (1..12), 0 for anything else.
int quarterOf(int month);

} // namespace bizcore::purchase
