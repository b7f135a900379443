#pragma once

#include "business/documents/document_store.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace brix {
class ShopUnit;
}

namespace rt {
class DataStore;
}

// Storing and deleting a delivery note: the database side of the editor's
// ue_save and ue_del, without the window, so that the import and the tests
// run the same unit. Each call is one unit of work on sqlca: it commits as a
// whole or leaves the database exactly as it was.
namespace bizcore::delivery {

// One line column setting of T_Bill_Col (TableFlag "2") that the save reads.
using LineColumn = bizcore::LineColumn;

// The note as the editor's header holds it after its totals ran.
struct BillHead {
    bool isNew = true;           // ii_isnew
    bool numberTyped = false;    // ii_iseditno
    qint64 iid = 0;              // sle_iid of a stored note
    std::optional<qint64> stamp; // the change stamp the editor loaded
    QString billNo, showNo;      // sle_billno, sle_showno (a new, untyped number is proposed again)
    QDate date;                  // dp_date
    QString custId, custName;    // trimmed
    QString address;
    QString salesman; // ddlb_ywy, untrimmed
    QString ck;       // ddlb_ck, untrimmed
    QString payType, payTypeName;
    QString linkMan, orderNo, tel, rem;
    QString rems[15]; // Rem1..Rem15, trimmed
    rt::Decimal zk, zkMoney, yfMoney, payMoney, qkMoney, preArrears, sumArrears;
    QString prodText;     // is_prodtext: "修改前|…" of a loaded note
    QStringList orderNos; // BillNO of each row of dw_dd_d
    // The grid's rows as the user left them, blank ones too, for the line
    // limit (option 39); -1: not limited.
    int gridRows = -1;
};

struct SaveResult {
    bool ok = false;
    QString message;        // what to show when !ok ("" when something else already showed it)
    bool translate = false; // the message passes through f_lang
    QString focus;          // "sle_cust" when the focus moves there
    int markRow = 0;        // the line to make current and highlight
    qint64 iid = 0;         // the head's key
    QString billNo, showNo; // as stored
    QString custId;         // as stored (a generated code for a new customer)
    // The number handed in was taken by another note since (StoreOutcome::numberTaken).
    bool numberTaken = false;
    QDateTime nDate, sendDate;
    qint64 waybillIid = 0; // the waybill written, 0 for none
    bool wroteWaybill = false;
};

// The delivery note's configuration of the document store, for callers
// that store notes their own way (the tests of the store).
DocumentStoreSpec storeSpec();

// Runs the checks and the save of a note. lines is the editor's detail grid
// (layout dw_bill_det) after blank lines were dropped; generated product
// codes are written into it. columns are the line column settings in their
// order. now is the moment of the save (the clock in tests).
SaveResult saveBill(const BillHead& head, rt::DataStore& lines, const QList<LineColumn>& columns, const QDateTime& now);

struct DeleteResult {
    bool ok = false;
    QString message;
    QString billNo;
};

// Who deletes: the list's failures name the step by a number ("删除送货单失败！2",
// "删除快递单失败！"), the editor's say "删除送货单失败！" for every table.
enum class DeletedFrom { List, Editor };

// The kind's spec of a delete from there.
DocumentStoreSpec deleteSpec(DeletedFrom from);
// …of the list's copy (复制) and of the spreadsheet import, before their
// own steps are added.
DocumentStoreSpec copySpec();
DocumentStoreSpec importSpec();

// Deletes the stored note of key iid with its lines and waybill, takes its
// arrears out of the customer's later notes and rebuilds stock and totals.
DeleteResult deleteBill(qint64 iid, DeletedFrom from = DeletedFrom::List);
// Its reads, sent ahead with others (a list's question): inside the unit
// they are answered without a trip.
void deleteAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid, DeletedFrom from = DeletedFrom::List);

// The courier waybill of a stored note, as the editor's save writes it:
// the sender from options 12 to 19 (options as f_getoptions read them), the
// receiver from the customer's record and the note. Runs on sqlca inside
// the caller's unit of work.
struct WaybillOf {
    qint64 billIid = 0;
    rt::Value nDate;
    QString custId, custName; // the note's
    QString linkMan, address, tel, rem;
    QString goods;   // " A B": a blank before each line's product name
    rt::Value packs; // the lines' whole quantities summed; null: none
    rt::Decimal billMoney;
    // A customer missing from T_Customer: false refuses the waybill; true
    // writes it with the note's customer name and no address details.
    bool customerOptional = false;
    // The waybill of a note copied in the list: the receiver's telephone is
    // the customer's Tel, and no cash to collect (AgenFee, AgenFeeCn).
    bool copied = false;
    QList<rt::Value> kept; // what the waybill window filled into an earlier waybill
    // The customer's row as read ahead (CustName, Province, City, Town,
    // PhoneNO, ZipCode, Tel; empty: none); unset: read here.
    std::optional<QList<rt::Value>> customer;
    // The waybill's key taken ahead (0: the database's, read back after),
    // and the unit whose commit the row then goes with (nullptr: now).
    qint64 iid = 0;
    brix::ShopUnit* unit = nullptr;
};
// The new waybill's key, or -1 with the database's text in *error.
qint64 writeWaybill(const WaybillOf& note, const QHash<QString, QString>& options, QString* error);

// "########0.00", the editor's money format.
QString money(const rt::Decimal& d);

} // namespace bizcore::delivery
