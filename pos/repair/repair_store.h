#pragma once

#include "business/documents/document_store.h"
#include "runtime/core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace bizcore {
struct PaymentEntry;
struct PaymentWritten;
} // namespace bizcore

// The repair desk's orders: a head in T_Bill_Wx, its lines in
// T_BillWxDetail, keyed by GUID texts, numbered by month within the shop
// (NumberRule::repair), payments in T_BillOutPay under the order's shown
// number. Every write is one unit of work of the shop data service's
// connection; a refusal leaves the database and the proposed number as they
// were. No operation log is written.
namespace pos {

// A payment taken for an order, as the receipt window answered it.
struct RepairPayment {
    rt::Decimal amount;
    QString payTypeName; // the way's list item: its name in the first 20 characters
    QString rem;
    QString salesman; // the handler (经办人)
};

// Where and when an order's payment row is written.
struct RepairPaymentAt {
    QString custId, showNo, ck, recordedBy;
    QDateTime at, billDate; // NDate, BillDate
    int year = 0, month = 0;
    // Within a save of two trips: the row's key taken with the order's, and
    // the customer's name, address and telephone where the same save adds it.
    qint64 iid = 0;
    std::optional<QStringList> customer;
};

// One device booked in, as the intake form read it (texts trimmed where the
// form trims them).
struct RepairIntake {
    QDate sendDate; // the intake date: period, quarter, NDate, SendDate
    QDateTime now;  // BillDate and the date in BillStatus
    QString custId; // "": the phone, else a code from the clock
    QString custName, address, linkMan, tel, ck, config, orderNo, rem;
    QString rem1, rem2, rem3, rem5, rem6, rem7, rem8, rem9, rem12;
    rt::Decimal advance; // YfMoney: what the payment recorded, else as typed
    std::optional<RepairPayment> payment;
    QString recordedBy; // RcdMan: the user's name
};

class RepairStore {
    // A delete's lines of the order: store, product, colour, size, batch,
    // quantity, whether the shop holds the product (1) and the lowest
    // stock row of the address (null for none).
    static rt::Transaction::Query removalLinesRead(const rt::Value& iid, const brix::ShopScope& shop);
    // A delete's own writes, queued with its commit before head and lines
    // go: the stored lines' parts back into their store, the order's
    // payment rows removed. False refuses the delete.
    static bool takeBackPartsAndPayments(bizcore::DeleteContext& c);

public:
    // The repair kind of the document store.
    static bizcore::DocumentStoreSpec spec();
    // …as saveIntake saves an intake, before its steps are added, and as
    // takePayment stores a payment's row (entry outlives the store's settings made of it).
    static bizcore::DocumentStoreSpec intakeSpec(const RepairIntake& intake);
    static bizcore::DocumentStoreSpec receiptSpec(const bizcore::PaymentEntry& entry);
    // The BillNO of an order's payment rows.
    static QString paymentKey(const QString& showNo) { return showNo; }
    // Which of the codes are products the shop holds (lower-cased): only
    // their lines move stock; a service or a code the save made is none.
    // False when the read fails.
    static bool heldProducts(QStringList codes, const brix::ShopScope& shop, QSet<QString>& held);
    // The same as a read to send with a save's others, and its answer.
    static rt::Transaction::Query heldProductsRead(QStringList codes, const brix::ShopScope& shop);
    static QSet<QString> heldFrom(const rt::RowSet& answer);
    // A line of no product the shop holds (a service, labour) has no cost:
    // InPrice 0 (and InMoney 0 where the line stores it), the profit its
    // whole amount, whichever window wrote it.
    // A part's cost for a user who may not see it: the store's stock row of
    // that address, else the product's; 0 when neither holds one.
    static rt::Decimal stockCost(const QString& store, const QStringList& key, const brix::ShopScope& shop);
    // The same for the addresses (product, colour, size, batch) of every
    // line at once: a read to send with a save's others, and its answer by
    // address.
    static rt::Transaction::Query costsRead(const QString& store, const QList<QStringList>& keys,
                                            const brix::ShopScope& shop);
    static QHash<QStringList, rt::Decimal> costsFrom(const QList<QStringList>& keys, const rt::RowSet& answer);
    static void writeServiceProfit(rt::RowWriter& line, const rt::Decimal& billMoney, bool withInMoney);
    // One payment row of an order: the receipt under the order's shown
    // number with the amount in its way's till column and PayFlag 0, so
    // that the recorder's drawer and takings count it as the till's.
    static bizcore::PaymentEntry paymentEntry(const RepairPaymentAt& where, const RepairPayment& payment);
    // …written inside a save of the store, with its commit; the customer
    // joins the save's totals.
    static bizcore::PaymentWritten writePayment(bizcore::SaveContext& c, const RepairPaymentAt& where,
                                                const RepairPayment& payment);

    // Writes head, placeholder line, a customer the shop lacks (by code) and
    // the advance's payment row together. The outcome names the key, the
    // numbers and the customer code used.
    bizcore::StoreOutcome saveIntake(const RepairIntake& intake) const;
    // Removes an order's head, lines and payment rows and gives its lines'
    // stock back, in one unit (the caller's, when one is open).
    bizcore::StoreOutcome remove(const QString& iid) const;
    // Its reads, sent ahead with others (the list's question): the stored
    // head and its lines, each line's product and stock row with it.
    static void removeAhead(rt::ReadAhead& ahead, const QString& iid);
    // What the shop's payment rows of these orders received, together;
    // nullopt when the read fails. Its read, to send ahead.
    static std::optional<rt::Decimal> received(const QStringList& iids);
    static rt::Transaction::Query receivedRead(const QStringList& iids);

    // The list's commands on one order of the shop, each one unit; false
    // with the database's text (or the refusal) in error.
    // Progress: BillStatus, and for a pick-up ("已领机") Rem10 too.
    bool setProgress(const QString& iid, const QString& progress, QString* error = nullptr) const;
    // Pick-up: refused when the stored progress already holds "已领机".
    enum class PickUp { Done, Already, Failed };
    PickUp pickUp(const QString& iid, const QDate& day, QString* error = nullptr) const;
    // A payment answered by the receipt window: its row (writePayment,
    // recorded by the user) under the order's shown number, PayMoney raised
    // by it and, when it covers what the stored order still owes, IsSk
    // "已结账"; the customer's totals planned. One unit of two round trips:
    // custId is the customer the desk shows for the order, whose totals are
    // read with the lock; a stored order of another customer is refused as
    // changed.
    bool takePayment(const QString& iid, const QString& custId, const RepairPayment& payment, const QDateTime& at,
                     QString* error = nullptr) const;
};

} // namespace pos
