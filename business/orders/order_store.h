#pragma once

#include "business/documents/command_unit.h"
#include "business/documents/document_store.h"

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

// Storing and deleting a sales order without a window: the database side of
// the order editor's ue_save and ue_del, so that tests, the demo check and
// later callers run the same unit. Each call is one unit of work on sqlca:
// it commits as a whole or leaves the database as it was.
namespace bizcore::orders {

// The order as the editor's head holds it.
struct OrderHead {
    bool isNew = true;           // ii_isnew
    bool numberTyped = false;    // ii_iseditno
    qint64 iid = 0;              // sle_iid of a stored order
    std::optional<qint64> stamp; // the change stamp the editor loaded
    QString billNo, showNo;      // sle_billno, sle_showno (a new, untyped number is proposed again)
    QDate sendDate;              // dp_date
    QString custId, custName;    // trimmed
    QString address;             // as typed
    QString salesman;            // ddlb_ywy, untrimmed
    QString ck;                  // ddlb_ck, untrimmed
    QString payType, payTypeName;
    QString linkMan, orderNo, tel, rem; // trimmed
    QString rems[15];                   // Rem1..Rem15, trimmed
    QString prodText;                   // is_prodtext: "修改前|…" of a loaded order
};

struct OrderSaved : StoreOutcome {
    QDateTime nDate, sendDate;
};

// The sales order's configuration of the document store.
DocumentStoreSpec storeSpec();
// …as saveOrder saves one, before its steps are added.
DocumentStoreSpec saveSpec();

// Checks and saves an order. lines is the editor's detail grid (layout
// dw_bill_dd_det) without its blank lines; generated product codes are
// written into it and taken back when the save fails. columns are the line
// column settings (TableFlag "6"). now is the moment of the save: a new
// order's NDate, the clock date its number takes and the generated codes.
OrderSaved saveOrder(const OrderHead& head, rt::DataStore& lines, const QList<LineColumn>& columns,
                     const QDateTime& now);

// Deletes the stored order of key iid, head and lines by its stored number,
// and logs it. Nothing else is rebuilt: an order moves no stock.
StoreOutcome deleteOrder(qint64 iid);
// The reads deleteOrder makes, added to ahead (a list's trip that takes the lock).
void deleteOrderAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid);

// The orders of numbers billNos marked complete (IsOK 1) in one unit of the
// shop's, their writes with its commit; each guarded: an order no longer
// stored refuses them all with DocumentStore::removedText().
CommandOutcome completeOrders(const QStringList& billNos);

// The quarter of a working month: 1 to 4, 0 for a month outside 1..12.
int quarterOf(int month);

} // namespace bizcore::orders
