#pragma once

#include "business/documents/document_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace brix {
class ShopUnit;
}

namespace rt {
class DataStore;
}

// Storing and deleting a quotation without a window: the database side of
// the quotation editor's save and the quotation list's delete, so that
// tests, the demo check and later callers run the same unit. Each call is
// one unit of work on sqlca: it commits as a whole or leaves the database as
// it was. A quotation moves no stock, changes no customer total and adds no
// customer or product row.
namespace bizcore::quotations {

// The quotation as the editor's head holds it.
struct QuotationHead {
    bool isNew = true;           // ii_isnew
    qint64 iid = 0;              // sle_iid of a quotation saved in this window
    std::optional<qint64> stamp; // the change stamp the editor loaded
    QString billNo, showNo;      // sle_billno, sle_showno (a new number is proposed again)
    QDate sendDate;              // dp_date
    QString custId, custName;    // trimmed
    QString salesman;            // ddlb_ywy, untrimmed
    QString rem;                 // trimmed
    // The money boxes, for the paid check only; a null one passes it.
    rt::Value payable, discount, paid;
};

struct QuotationSaved : StoreOutcome {
    QDateTime nDate, sendDate;
};

// The quotation's configuration of the document store.
DocumentStoreSpec storeSpec();
// …as saveQuotation saves one, before its steps are added.
DocumentStoreSpec saveSpec();

// Checks and saves a quotation. lines is the editor's grid (layout
// dw_bill_bj_det) without its blank lines; generated product codes are
// written into it and taken back when the save fails. now is the moment of
// the save: NDate and BillDate, the clock month its number takes and the
// generated codes.
QuotationSaved saveQuotation(const QuotationHead& head, rt::DataStore& lines, const QDateTime& now);

// Deletes the stored quotation of key iid, head and lines by its number,
// inside the caller's unit of work when there is one. No log entry.
StoreOutcome deleteQuotation(qint64 iid);
// The reads deleteQuotation makes, added to ahead (a list's trip that takes the lock).
void deleteQuotationAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid);

// Σ Amount and Σ BillMoney of the lines (a missing value counts 0).
struct LineTotals {
    rt::Decimal amount, money;
};
LineTotals lineTotals(const rt::DataStore& lines, int count);

} // namespace bizcore::quotations
