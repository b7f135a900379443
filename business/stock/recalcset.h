#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QSet>
#include <QString>

namespace rt {
class DataStore;
}

namespace bizcore {

// The document kinds whose stock lines or partner totals a change touches.
enum class DocKind {
    Delivery,        // T_Bill / T_BillDetail (till sales included): customer
    Purchase,        // T_BillIn / T_BillInDetail: supplier
    Transfer,        // T_BillDb / T_BillDbDetail: sending and receiving store
    Loss,            // T_BillSy / T_BillSyDetail
    Stocktaking,     // T_BillPd / T_BillPdDetail
    Receipt,         // T_BillOutPay: customer
    SupplierPayment, // T_BillInPay: supplier
    Invoice,         // T_BillOutFp: customer
};

// Everything one document change has to rebuild. A save or delete collects
// the stored version before it touches it and the new version it writes,
// then runs the set once inside its unit of work:
//
//   bizcore::RecalcSet r;
//   r.addStored(bizcore::DocKind::Delivery, billNo); // before the delete
//   ... delete and insert ...
//   r.addLines(bizcore::DocKind::Delivery, dw_detail);
//   r.addCustomer(newCustomer);
//   if (!r.run()) ... the unit is lost: report r.failure()
//
// Keys and partners are kept once each, in the order first added.
class RecalcSet {
public:
    // A null batch is the empty one.
    void addStock(const rt::Value& ck, const rt::Value& pid, const rt::Value& ph);
    void addCustomer(const rt::Value& custid);
    void addSupplier(const rt::Value& suppid);

    // The stored document of that number as the database holds it now:
    // the keys of all its lines and its partner.
    void addStored(DocKind kind, const QString& billNo);
    // Every stored document of a kind.
    void addEveryStored(DocKind kind);
    // Lines of a data store with columns productid, ck and ph (drck for a
    // transfer): shown, filtered and deleted rows alike, so that a removed
    // line's stock is rebuilt too.
    void addLines(DocKind kind, const rt::DataStore& lines);

    bool isEmpty() const { return m_stock.isEmpty() && m_customers.isEmpty() && m_suppliers.isEmpty(); }
    int stockCount() const { return int(m_stock.size()); }
    int customerCount() const { return int(m_customers.size()); }
    int supplierCount() const { return int(m_suppliers.size()); }

    // f_store for every key, then f_custacc and f_suppacc for every partner,
    // in one unit of work on sqlca (the caller's, when one is open). Stops
    // at the first failure, which fails the unit: false, and failure() says
    // which call failed. In a unit of its own, one lost because another
    // client held the lock past the wait is run again (UnitOfWork::run).
    bool run();
    QString failure() const { return m_failure; }

private:
    struct StockKey {
        rt::Value ck, pid;
        QString ph;
    };
    void collect(DocKind kind, const QString& where, const QList<rt::Value>& params);
    static void addPartner(QList<rt::Value>& list, QSet<QString>& seen, const rt::Value& code);

    QList<StockKey> m_stock;
    QSet<QString> m_stockSeen;
    QList<rt::Value> m_customers, m_suppliers;
    QSet<QString> m_customersSeen, m_suppliersSeen;
    QString m_failure;
};

} // namespace bizcore
