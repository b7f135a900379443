#pragma once

#include "business/documents/document_store.h"
#include "business/documents/number_service.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace bizcore {

class RecalcSet;

// The one writer of money rows: a customer receipt (T_BillOutPay, "SK"), a
// supplier payment (T_BillInPay, "FK") or an invoice issued to a customer
// (T_BillOutFp, its number typed from the paper invoice). It writes inside the caller's unit
// of work and commits nothing; the caller runs the RecalcSet it was handed
// (the partner is added to it), logs, and commits once.
//
// Numbers are the kind's letters, the calendar month of `at` as yyyymm and a
// serial of four digits: one above the greatest serial among that month's
// numbers of the kind (other rows of the table do not count), wider past
// 9999, and moved on while a stored row already holds it. An invoice keeps
// the number typed, as typed, even one recorded before.
struct PaymentEntry {
    enum class Kind { Receipt, SupplierPayment, Invoice };
    Kind kind = Kind::Receipt;

    QString partnerId;  // CustID / SuppID, as given (an unknown key is stored too)
    QDateTime at;       // NDate and the numbering month
    QDateTime billDate; // BillDate; null: `at`
    int year = 0;       // NYear, NMonth: the working period
    int month = 0;
    QString salesman; // SalesmanName
    QString payType;  // PayTypeName, cut to 20 characters and trimmed
    QString rem;
    rt::Decimal amount; // PayMoney; never 0
    QString recordedBy; // RcdMan
    QString billNo;     // invoices: the number typed; a receipt for a document: its key (a
                        // repair order's shown number), else "" for a number of the kind's own
    // Receipts only: cheque and invoice.
    QString chequeNo;
    rt::Value chequeDate; // PayBillDate; null when there is no cheque
    QString bank;
    QString invoiceNo;
    rt::Decimal invoiceMoney;
    // The partner's name as the window read it when it opened; none: read
    // from the master row at saving.
    std::optional<QString> partnerName;
    // Within a save of few trips: a key taken with the save's others (0:
    // the table's next), the partner's name, address and telephone as the
    // caller holds them (a partner the same save adds: none read), and the
    // row queued with the commit as that step (0: waited for). A receipt
    // for a document only.
    qint64 iid = 0;
    std::optional<QStringList> partnerRow;
    int laterStep = 0;
    // Columns of the caller's own, written in the same row (a till's record
    // of how the amount was received).
    QList<std::pair<QString, rt::Value>> columns;
};

struct PaymentWritten {
    bool ok = false;
    qint64 iid = 0;
    QString billNo;
    QString error; // the database's text when !ok
};

class PaymentBook {
public:
    static NumberRule rule(PaymentEntry::Kind kind);
    static NumberSettings numbering();
    // The quarter of a month: 1 for 1–3 … 4 for 10–12.
    static int quarter(int month);

    // The number a new row of that moment would take now (a proposal; the
    // write takes its own).
    static QString propose(PaymentEntry::Kind kind, const QDateTime& at);

    // Inserts one row: key, number, the partner's name copied from its
    // master row (a receipt also its address and telephone; a supplier
    // payment leaves them empty). The partner joins recalc.
    static PaymentWritten write(const PaymentEntry& entry, RecalcSet& recalc);

    // The whole save through the document store, in one unit of work: the
    // row, the partner's totals, the log "新增付款单：" + number, one commit.
    // A failure says "数据保存没有成功3！" (the row) or "…4！" (totals, log)
    // with the database's text; step "log" when f_log showed its own.
    // An invoice raises the customer's FpMoney by its amount (a missing
    // total counts as 0) and is refused with "…4！" when no customer row has
    // its key; the customer's totals are then rebuilt all the same, which
    // gives the same FpMoney.
    static StoreOutcome save(const PaymentEntry& entry);
    // That save's spec and document, for a kind whose own rules go with the
    // row in the same unit (its reads, checks and writes added as hooks):
    // the hooks read entry, which must outlive the save.
    static DocumentStoreSpec spec(const PaymentEntry& entry);
    static StoredDocument document(const PaymentEntry& entry);
};

} // namespace bizcore
