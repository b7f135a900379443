#pragma once

// What a change rebuilds: RecalcSet gathers the stock keys and partners'
// totals it touches and rebuilds each once, planned ahead where it can;
// UnitWrites gathers them across the documents one unit removes, and
// writes them through that unit before its commit.

#include "business/stock/kept_balances.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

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
    // A null batch is the empty one. With the date of the line that moved
    // (the document's date), the key's rebuild starts from the kept balance
    // before it; without one (or a null date), from nothing. A key added
    // again keeps the earliest date.
    void addStock(const rt::Value& ck, const rt::Value& pid, const rt::Value& ph);
    void addStock(const rt::Value& ck, const rt::Value& pid, const rt::Value& ph, const rt::Value& date);
    // A line of that colour and size (as written): a key that has rows then
    // gets a row of it, should it lack one, without every colour and size of
    // the key's lines being summed. A key added without one may have moved
    // any of them.
    void addStock(const rt::Value& ck, const rt::Value& pid, const rt::Value& ph, const rt::Value& date,
                  const rt::Value& colour, const rt::Value& size);
    // With the date of the document or payment that changed (a null date:
    // from nothing, as without one).
    void addCustomer(const rt::Value& custid);
    void addSupplier(const rt::Value& suppid);
    void addCustomer(const rt::Value& custid, const rt::Value& date);
    void addSupplier(const rt::Value& suppid, const rt::Value& date);

    // The shop whose documents addStored and addEveryStored read (the
    // session's unless set); the rebuild itself works on what the
    // connection may see of the shop (a chain's file holds one shop).
    void setShop(const brix::ShopScope& shop)
    {
        m_shop = shop;
        m_shopSet = true;
    }
    // The stored document of that number as the database holds it now:
    // the keys of all its lines (stock false: none), with their dates, and its partner.
    void addStored(DocKind kind, const QString& billNo, bool stock = true);
    // addStored's reads of the stored document by its head's key, to send
    // with another trip of the caller's unit (before anything is deleted),
    // and their answers taken as addStored takes its own. lineSums: the
    // stock read's rows carry what each took (SUM(Amount)) and a name
    // (MIN(ProductName)) too, by product, batch, colour and size, so that a
    // stock test of the stored copy reads them from it (StoredLine).
    QList<rt::Transaction::Query> storedReads(DocKind kind, const QString& keyColumn, const rt::Value& key,
                                              bool stock = true, bool lineSums = false) const;
    // The columns of the stock read's rows (1-based): a line's store,
    // product, batch, the earliest date, how many lines have none, colour,
    // size; with lineSums the quantity and name.
    enum StoredLine { Store = 1, Product, Batch, FirstDate, Undated, Colour, Size, Quantity, Name };
    void addStoredRead(DocKind kind, const QList<rt::RowSet>& answers, bool stock = true);
    // Every stored document of a kind.
    void addEveryStored(DocKind kind);
    // Lines of a data store with columns productid, ck and ph (drck for a
    // transfer): shown, filtered and deleted rows alike, so that a removed
    // line's stock is rebuilt too. The grid's dates need not be those
    // written, so these keys are rebuilt from nothing.
    void addLines(DocKind kind, const rt::DataStore& lines);

    bool isEmpty() const { return m_stock.isEmpty() && m_customers.list.isEmpty() && m_suppliers.list.isEmpty(); }
    int stockCount() const { return int(m_stock.size()); }
    int customerCount() const { return int(m_customers.list.size()); }
    int supplierCount() const { return int(m_suppliers.list.size()); }

    // Everything another set holds, with its dates.
    void add(const RecalcSet& other);

    // f_store for every key (a few statements for them all, not one run
    // per key), then f_custacc and f_suppacc for every partner, in one unit
    // of work on sqlca (the caller's, when one is open). Stops
    // at the first failure, which fails the unit: false, and failure() says
    // which call failed. In a unit of its own, one lost because another
    // client held the lock past the wait is run again (UnitOfWork::run).
    bool run();
    QString failure() const { return m_failure; }
    // A customer's totals planned ahead (detail::plannedCustomerRead): the
    // read to send before the change writes anything, within the unit that
    // runs the set, its answer handed to planCustomer. run() then writes
    // the totals of that customer without reading the written rows back,
    // where the plan holds (else it rebuilds as without one). Empty: the
    // database keeps no totals to plan from.
    static detail::CustomerPlan customerPlanRead(const rt::Value& custid);
    void planCustomer(const detail::CustomerPlan& read, const rt::RowSet& answer);
    // A supplier's the same way (detail::plannedSupplierRead).
    static detail::CustomerPlan supplierPlanRead(const rt::Value& suppid);
    void planSupplier(const detail::CustomerPlan& read, const rt::RowSet& answer);
    // The stock planned ahead the same way (detail::plannedStockRead): the
    // keys a change's new lines will add in each of stores (a batch's
    // store-level key too), read in its first round trip. run() writes the
    // keys the plan holds for without reading the written lines back, their
    // journal rows keyed from journalKey on (0: keys taken as they are
    // written).
    // loaded: the lines' loaded values too (an edit), as stockKeysOf's.
    static detail::StockPlan stockPlanRead(const QStringList& stores, const rt::DataStore& lines, int productColumn,
                                           int batchColumn, bool loaded = false);
    void planStock(const detail::StockPlan& read, const rt::RowSet& answer, qint64 journalKey);
    // Keys of products the change adds (codes it generated after the plan
    // was read) planned with it as holding nothing; none without a plan.
    void planFreshStock(const QList<detail::StockChange>& keys);
    // The line tables whose columns a planned key's update names (their
    // colour and size): read with the plan where the connection lacks them.
    static QStringList stockLineTables();
    // The partners' totals written with the unit's commit
    // (rt::Transaction::executeLater, failing as step) instead of waited
    // for; their reads still wait. 0: waited for.
    void setLaterStep(int step) { m_laterStep = step; }
    // The caller's unit locked every stock row the set will write
    // (detail::lockedStockRead in its first trip): run() locks none again.
    void setStockLocked(bool locked) { m_stockLocked = locked; }
    // The stock keys a change's new lines move in stores (a batch's
    // store-level key too), as stockPlanRead names them; loaded: the keys of
    // the lines as the editor loaded them too (shown, filtered and deleted).
    static QList<detail::StockChange> stockKeysOf(const QStringList& stores, const rt::DataStore& lines,
                                                  int productColumn, int batchColumn, bool loaded = false);

    // Every key and partner the set holds planned at once, for a caller
    // whose changes are queued and whose reads were all made (a batch of
    // deletes): the keys' stock rows locked, their plan and the partners'
    // plans, to send as one trip (on a server; none on a file), then their
    // answers handed to planned(), after which run() writes every figure
    // the plans hold for with the commit (setLaterStep) and rebuilds the
    // rest as without them. Each partner has its kept figures after the
    // change voided first (voidPartnersLater, queued ahead of the reads),
    // so that its plan starts from the kept figures the change leaves,
    // whatever the change's month.
    QList<rt::Transaction::Query> planReads();
    // planReads over the lines of stored documents a change takes away,
    // found by their heads' keys, for a caller that sends them with the
    // documents' own reads, before it knows their keys: the rows of their
    // lines locked and the stock plan of the keys the server finds there.
    // The partners' totals are then written by the server with the
    // commit, nothing read for them (detail::rebuildCustomerAtCommit).
    QList<rt::Transaction::Query> planReadsOf(const QList<detail::StockLockLines>& stored);
    void planned(const QList<rt::RowSet>& answers);
    bool voidPartnersLater(int step);
    // The first key of the planned stock's journal rows (0: taken as written).
    void planStockJournal(qint64 key) { m_journalKey = key; }
    // The stock keys the set rebuilds: its own, and the store-level key of
    // each batch.
    QList<detail::StockChange> changes() const;

private:
    int m_laterStep = 0;
    bool m_stockLocked = false;
    struct StockKey {
        rt::Value ck, pid;
        QString ph;
        QDateTime since;    // the earliest line date; invalid: from nothing
        QString id;         // its key in m_stockSeen
        bool named = false; // variants are every colour and size its lines moved
        QList<std::pair<QString, QString>> variants;
    };
    void addKey(const rt::Value& ck, const rt::Value& pid, const rt::Value& ph, const QDateTime& since,
                const std::pair<QString, QString>* variant = nullptr);
    void addKeyOf(const StockKey& k);
    // grouped: the keys summed by the server, as a read of many documents'
    // lines wants; else one document's lines as they are.
    void collect(DocKind kind, const QString& where, const QList<rt::Value>& params, bool stock, bool grouped);
    static QList<rt::Transaction::Query> collectQueries(DocKind kind, const QString& where,
                                                        const QList<rt::Value>& params, bool stock,
                                                        bool lineSums, bool grouped);
    void collected(DocKind kind, const QList<rt::RowSet>& answers, bool stock);
    brix::ShopScope shop() const { return m_shopSet ? m_shop : brix::shopScope(); }
    brix::ShopScope m_shop;
    bool m_shopSet = false;
    QList<StockKey> m_stock;
    QHash<QString, int> m_stockSeen; // key text -> index in m_stock
    detail::StockPlan m_stockPlan;
    rt::RowSet m_stockAnswer;
    qint64 m_journalKey = 0;

    // Customers and suppliers are rebuilt alike, each side by its own
    // functions (Side): a side's partners, in the order first added.
    struct Side;
    static const Side kCustomers, kSuppliers;
    struct Partner {
        rt::Value code;
        QDateTime since; // invalid: from nothing
    };
    struct Plan {
        detail::CustomerPlan read;
        rt::RowSet answer;
    };
    struct Partners {
        explicit Partners(const Side* of) : side(of) {}
        const Side* side;
        QList<Partner> list;
        QHash<QString, int> seen;   // code in small letters -> index in list
        QHash<QString, Plan> plans; // by code
        // planReads' plans, in the order read; the codes (in small letters)
        // whose kept figures after the change voidPartnersLater voided.
        QList<detail::CustomerPlan> asked;
        QSet<QString> voided;
        void add(const rt::Value& code, const QDateTime& since);
        void plan(const detail::CustomerPlan& read, const rt::RowSet& answer);
    };
    Partners m_customers{&kCustomers}, m_suppliers{&kSuppliers};
    bool rebuildPartners(const Partners& partners, bool plans, bool atCommit);

    // planReads: how many reads of each (0 or 1 lock and stock, a plan per
    // partner).
    bool m_askedLock = false;
    bool m_askedLines = false;       // planReadsOf: the lock covers the documents' keys only
    bool m_partnersAtCommit = false; // planReadsOf's partners
    detail::StockPlan m_askedStock;
    QString m_failure;
};

// What the parts of one shop's unit hand over to be written once, before
// its commit: the RecalcSet of what they moved (a save's, rebuilt at its
// own step: rebuildNow), their journal and log rows,
// the stock keys to lock and the checks decided after that lock. Kept by
// the outermost brix::ShopUnit (of(unit): a document deleted within a
// list's unit hands its part to the list's), written by it after the work
// (write): on a server the plan read in one trip (or ahead, with the
// documents' reads) and every row with the commit; on a file, where writes
// ran at once, the rebuild, journal and log rows then.
//
//   unit.run([&](brix::ShopUnit& u) {
//       u.keepWrites();
//       for (...) DocumentStore(spec).remove(iid); // its part handed to u's collector
//       return true;                               // u writes what was collected
//   });
class UnitWrites : public brix::UnitCollector {
public:
    UnitWrites() = default;
    UnitWrites(const UnitWrites&) = delete;
    UnitWrites& operator=(const UnitWrites&) = delete;

    // The outermost unit's, made on first use.
    static UnitWrites& of(brix::ShopUnit& unit) { return unit.collector<UnitWrites>(); }
    RecalcSet& set() { return m_set; }
    // What the rebuild's failure says (its step's text in the unit): the
    // first document's own; none given, the caller's failing() text.
    void failingAs(const QString& text)
    {
        if (m_failing.isEmpty())
            m_failing = text;
    }
    // The kept documents' writes sent, then the rebuild, journal and log
    // rows queued with the unit's commit (run at once on a file). False when
    // the unit is lost: a check's refusal is the unit's (ShopUnit::refuse), a
    // write's failure its step's, a rebuild that failed at once failure().
    bool write(brix::ShopUnit& unit) override;
    QString failure() const { return m_set.failure(); }
    // The set written now, at the step of the unit's work where a save's
    // order puts its rebuild (before its log and what follows), its plans
    // read by the save itself: with the commit (withCommit, on a server)
    // or waited for. Written, nothing of it is left for write(); false when
    // it failed at once (set().failure() says why).
    bool rebuildNow(brix::ShopUnit& unit, bool withCommit);
    // On a server inside a unit, the rows go with the commit, their reads in
    // the planned trip: a journal row (f_upload's) and a log row (f_log's),
    // in the order given. On a file write() writes them at once.
    bool writesLater() const;
    void journal(const QString& table, QLatin1String type, qint64 id);
    void log(const QString& text);
    // The partners handed over are rebuilt by the server with the commit,
    // nothing read for them, where the set moves no stock: a delete whose
    // reads went before anything named them keeps its trips inside the lock.
    void partnersAtCommit() { m_partnersAtCommit = true; }
    // A test (a delete's stock test) decided on reads sent in the planned
    // trip, after the stock rows are locked, so that it counts what is
    // committed (on a file, before the rebuild): a refusal text refuses
    // the unit with it.
    using Decision = std::function<std::optional<QString>(const QList<rt::RowSet>&)>;
    void check(const QList<rt::Transaction::Query>& reads, Decision decide);

    // A stored document the unit takes away (a delete's, a void's), by its
    // head's key (stock false: its stock is not rebuilt). On a server the
    // plan then reads over the documents' stored lines
    // (RecalcSet::planReadsOf), so that readAhead can send it with the
    // documents' own reads, before their keys are known.
    void removes(DocKind kind, const QString& keyColumn, const rt::Value& key, bool stock = true);
    // A check's read (check()'s, the same text and values) that readAhead
    // sends after the plan's lock of the stock rows.
    void readAfterLock(const rt::Transaction::Query& q);
    // The plan's reads of the documents removes() named, the reads after
    // its lock and the log's, added to ahead, which the caller sends inside
    // its unit with the documents' reads: the trip that takes the shop's
    // lock then holds every read of the unit, and write() sends nothing
    // before the commit. Nothing on a file or outside a unit.
    void readAhead(rt::ReadAhead& ahead);
    // readAhead sent the batch's reads: a check's are then those it was given.
    bool readsAhead() const { return m_readAhead; }

private:
    struct Journal {
        QString table;
        QLatin1String type;
        qint64 id;
    };
    QList<Journal> m_journal;
    struct Check {
        QList<rt::Transaction::Query> reads;
        Decision decide;
    };
    QList<Check> m_checks;
    QList<detail::StockLockLines> m_removed;
    QList<rt::Transaction::Query> m_afterLock;
    // readAhead's: the plan's reads (the rest follow them).
    bool m_readAhead = false;
    QList<rt::Transaction::Query> m_aheadPlan;
    bool runReadAhead(brix::ShopUnit& unit);
    bool runPlanned(brix::ShopUnit& unit);
    bool decideChecks(brix::ShopUnit& unit, const QList<rt::RowSet>& answers, qsizetype at);
    bool writePlanned(brix::ShopUnit& unit, qint64 key);
    QStringList m_logs;
    RecalcSet m_set;
    QString m_failing;
    bool m_partnersAtCommit = false;
};

} // namespace bizcore
