#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace rt {
class RowSet;
class Transaction;
} // namespace rt

// Kept balances. Stock: the quantity of a store, product and batch summed
// over every line dated before the start of a month, one row per closed
// month that had movements (and one at the start of the current month), in
// T_StoreKept. A rebuild starts from the latest kept balance and adds the
// lines dated since, so its cost follows the recent movements, not the
// history; it writes the kept balances of the months it summed on its way.
//
// Every figure stays rebuilt from the lines: a change of a line dated D
// deletes the key's kept balances after D (and those of its store-level key,
// which counts every batch), and the rebuild sums from the one before. A
// change whose date is not known, and the full recount, start from nothing
// and write the key's kept balances afresh.
//
// Partners (T_PartnerKept): a customer's or supplier's totals over the
// documents and payments dated before a month's start, kept and rebuilt
// the same way.
namespace bizcore::detail {

inline const QString keptStockTable = QStringLiteral("T_StoreKept");

// The statements that create the table and the line indexes its sums read
// (db/schema.sql holds the same ones).
const QStringList& keptStockSchema();

// The quantity of the key (a null or empty batch: the store-level key,
// every batch counted). changedFrom: the earliest date of a line changed
// since the key was last rebuilt; null: from nothing. Inside the caller's
// unit (or alone, left pending for the caller to settle); false when a
// statement failed. *stockRow: the key of its T_Store row, 0 when none.
bool keptStockQuantity(rt::Transaction& t, const rt::Value& ck, const rt::Value& pid, const QString& ph,
                       const QDateTime& changedFrom, rt::Decimal& quantity, qint64* stockRow = nullptr);
// One key of a set rebuild: changedFrom as for keptStockQuantity.
// existingOnly: a key without a stock row gets none (the store-level row of
// a batch that moved, which only some products have).
// variantsNamed: the colours and sizes (as the lines write them) of every
// line the change adds or takes away are `variants`; else any colour and
// size of the key's lines may have changed. A key that has rows gets a row
// for each of those colours and sizes without one whose lines leave
// something.
struct StockChange {
    rt::Value ck, pid;
    QString ph;
    QDateTime changedFrom;
    bool existingOnly = false;
    bool variantsNamed = false;
    QList<std::pair<QString, QString>> variants = {};
};
// What a read found of a key's rows: the largest row's key (-1: not
// read), the colour and size of its one row (of several: not known) and
// the product's own (known: read).
struct HeldRows {
    qint64 row = 0; // the key's first stock row, negated when it has several; 0: none
    qint64 largest = -1;
    bool known = false;
    QString colour, size, pcolour, psize;
};
// keptStockQuantity for many keys in a number of statements that does not
// grow with theirs: the kept balances the changes void deleted in one, the
// latest kept balances, stock rows and movements since read in one, the new
// kept balances written in one. quantities and stockRows follow keys;
// *severalRows too: whether the key has more than one stock row.
bool keptStockQuantities(rt::Transaction& t, const QList<StockChange>& keys, QList<rt::Decimal>& quantities,
                         QList<qint64>& stockRows, QList<bool>* severalRows = nullptr, QList<HeldRows>* held = nullptr);
// " WHERE …" of a key's T_Store rows; parameters store, product, batch, batch.
const QString& stockRowWhere();

// Writes quantity to the key's stock rows: first a row for each colour and
// size of its lines that moves none of them and leaves something
// (journalled as made), then each row the lines that move it and the
// lowest the rest of quantity.
bool writeStockRows(rt::Transaction& t, const rt::Value& ck, const rt::Value& pid, const QString& ph,
                    const rt::Decimal& quantity);

inline const QString keptPartnerTable = QStringLiteral("T_PartnerKept");
const QStringList& keptPartnerSchema();

// A customer's totals from the kept ones: notes, what is due on them, what
// was paid with them, receipts, invoices. A supplier's: purchases, what is
// due, paid with them, payments. changedFrom as for stock.
bool keptCustomerTotals(rt::Transaction& t, const rt::Value& custid, const QDateTime& changedFrom,
                        QList<rt::Decimal>& totals);
bool keptSupplierTotals(rt::Transaction& t, const rt::Value& suppid, const QDateTime& changedFrom,
                        QList<rt::Decimal>& totals);
// The sum of BillMoney over every note of the code (cancelled ones too),
// kept by month as the customer's totals are (Side 'B') and voided with
// them: what the till's Sales adds to without reading every earlier note.
bool keptNoteMoney(rt::Transaction& t, const rt::Value& custid, rt::Decimal& money);
// f_custacc and f_suppacc from the kept totals before changedFrom; with
// laterStep the totals' write goes with the unit's commit as that step
// (rt::Transaction::executeLater).
bool rebuildCustomer(const rt::Value& custid, const QDateTime& changedFrom, int laterStep = 0);
bool rebuildSupplier(const rt::Value& suppid, const QDateTime& changedFrom, int laterStep = 0);
// rebuildCustomer from nothing for every customer of codes at once, in the
// caller's unit, in statements whose number does not grow with theirs: on a
// server their rows locked and every one's movements by month read in one
// trip, their kept rows and totals written with the unit's commit as
// laterStep (0: at once). The same totals and kept rows as each one's
// rebuild. Codes equal but for case count once. False when the read failed
// or a write failed at once.
bool rebuildCustomers(rt::Transaction& t, const QList<rt::Value>& codes, int laterStep);

// A customer's totals planned ahead of a change dated in the current
// month (a till's sale): read before anything of it is written, under the
// same lock as its writes (in its first round trip), then written by
// rebuildCustomerPlanned without reading the written rows back: the
// months before stand kept, and the server adds this month's movements as
// the totals' update runs. The same totals and kept rows as
// rebuildCustomer. An empty read: nothing kept to plan from.
struct CustomerPlan {
    rt::Value code;
    QDate month; // the month's start the read stands at
    QString sql;
    QList<rt::Value> params;
};
CustomerPlan plannedCustomerRead(rt::Transaction& t, const rt::Value& custid);
enum class Planned { Done, Failed, NotHeld };
// The plan's answer written (laterStep as rebuildCustomer's). NotHeld: the
// change or the clock is not in the plan's month, or a kept row stands
// after its start: rebuildCustomer is what does it.
// voided: the kept rows after changedFrom (all of them without it) were
// deleted before the plan was read, so that it holds for a change of any
// date (a delete of an earlier month's note).
Planned rebuildCustomerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                               const QDateTime& changedFrom, int laterStep = 0, bool voided = false);
// A supplier's totals planned the same way (a purchase).
CustomerPlan plannedSupplierRead(rt::Transaction& t, const rt::Value& suppid);
Planned rebuildSupplierPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                               const QDateTime& changedFrom, int laterStep = 0, bool voided = false);
// A partner's totals written by the server alone with the change's
// statements, nothing read before: its kept rows after the change (from
// the month's start on, for a change of the month) deleted, the month's
// start kept again from the row left and the movements since, the totals
// updated from it. For a change whose plan could only be read before its
// writes run (a list's delete, its removes going with the commit).
Planned rebuildCustomerAtCommit(rt::Transaction& t, const rt::Value& custid, const QDateTime& changedFrom,
                                int laterStep);
Planned rebuildSupplierAtCommit(rt::Transaction& t, const rt::Value& suppid, const QDateTime& changedFrom,
                                int laterStep);

// Stock keys planned ahead of a change dated in the current month, as a
// customer's totals are: each key's latest kept balance, its stock rows and
// its movements since before this month's start, read under the change's
// lock before anything of it is written (in its first round trip). The
// rebuild then writes the kept balances of the months passed and the stock
// row, the server adding this month's movements (the change's among them)
// as the row's update runs: the same stock, kept rows and journal as
// rebuildStocks, without a read after the change's writes.
struct StockPlan {
    QList<StockChange> keys; // store, product and batch each; the dates are the change's (none: the answer's)
    // Keys of products the change adds (a code it generates): nothing kept,
    // no stock row and no line but its own, planned without a read.
    QList<StockChange> fresh;
    QDate month;
    QString sql;
    QList<rt::Value> params;
};
StockPlan plannedStockRead(rt::Transaction& t, const QList<StockChange>& keys);
// The keys of keys the plan holds for (read, each line dated from the
// plan's month on, no kept balance after its start, a stock row or no row
// wanted) written from its answer, with laterStep as rebuildCustomer's, the
// journal's rows keyed from journalKey on (0: taken now); they leave keys,
// the rest are rebuildStocks'. False when a statement failed.
bool rebuildStocksPlanned(rt::Transaction& t, const StockPlan& plan, const rt::RowSet& answer, QList<StockChange>& keys,
                          qint64 journalKey, int laterStep);

// The stock rows a change will write, locked on a server before anything
// sums them (an empty query on a file, whose write lock keeps every other
// writer out): the keys' rows (a batch's store-level key named as a key of
// its own), and with `stored` the rows of a stored document's lines, found
// by its head's key. Sent first in the trip that takes the shop's lock, it
// waits for a writer outside the lock (a tool, f_store run alone, a relative
// change of the owner's) to commit, so that every statement after it, the
// checks' reads and the sums of the writes, runs on what that writer
// committed, and none of the writes waits on a row with a stale snapshot.
struct StockLockLines {
    QString headTable, keyColumn, lineTable, numberColumn;
    QStringList storeColumns; // the line columns naming a store the line moves
    rt::Value key;
    QList<rt::Value> keys; // several documents', in key's stead
};
struct StockLockRead {
    QString sql;
    QList<rt::Value> params;
};
StockLockRead lockedStockRead(rt::Transaction& t, const QList<StockChange>& keys,
                              const StockLockLines* stored = nullptr);
// The same for the lines of documents of several kinds.
StockLockRead lockedStockRead(rt::Transaction& t, const QList<StockChange>& keys, const QList<StockLockLines>& stored);
// plannedStockRead of the keys the stored documents' lines move (a
// batch's store-level key too), found by the server from their lines, so
// that it goes in the trip that reads the documents: the plan's keys are
// then those its answer names.
// keys: a change's own keys besides (an edit's new lines), planned with
// those the server finds there.
StockPlan plannedStockReadOf(rt::Transaction& t, const QList<StockLockLines>& stored,
                             const QList<StockChange>& keys = {});

// lockedStockRead of keys run; false when it failed.
bool lockStockRows(rt::Transaction& t, const QList<StockChange>& keys);

// The start of the month of a moment: the date a kept balance stands at.
QDateTime monthStart(const QDateTime& moment);

// f_store with the rebuild starting from the kept balance before
// changedFrom (null: from nothing, as f_store).
bool rebuildStock(const rt::Value& ck, const rt::Value& pid, const rt::Value& ph, const QDateTime& changedFrom);
// rebuildStock for every key, the existing stock rows updated and journalled
// in a few statements for them all. Inside the caller's unit of work; false
// with *failed the index of the key (the first of those a failed statement
// covered) and *covered the indexes of all of them.
// On a server the keys' rows are locked first (lockedStockRead), unless
// the caller's unit locked them already (locked).
bool rebuildStocks(const QList<StockChange>& keys, int* failed, QList<int>* covered = nullptr, bool locked = false);
// Statements queued with a unit's commit (rt::Transaction::executeLater),
// each under a step of its own that names the keys it writes: a failure
// with the commit says which (failedStep()).
struct QueuedKeys {
    int first = 1;
    QList<QList<int>> covered;
    int step(const QList<int>& keys)
    {
        covered.append(keys);
        return first + int(covered.size()) - 1;
    }
    QList<int> keysOf(int step) const { return covered.value(step - first); }
};
// Its writes of the keys' rows from their quantities and stock rows (the
// first row's key, 0 for none; several: the key has more than one), with
// their journal rows; queued: each with the unit's commit, nothing read
// where the server takes keys in a statement.
// held: what was read of each key's rows (lacksRows).
bool writeStockFigures(rt::Transaction& t, const QList<StockChange>& keys, const QList<rt::Decimal>& quantities,
                       const QList<qint64>& rows, const QList<bool>& several, const QList<HeldRows>& held,
                       QueuedKeys* queued, int* failed, QList<int>* covered);
// Whether a key that has rows may lack one for a colour and size its
// change names: any may where the change names none or the key has several
// rows; of one row, a colour and size that does not stand for the row's.
bool lacksRows(const StockChange& k, bool several, const HeldRows& held);
// Every key of the stock (every stock row's and every line's, a batch's
// store-level key too) rebuilt from nothing in the caller's unit, on a
// server in its trip that takes the lock and the commit's: the stock rows
// locked, the keys, their rows and the lines' movements by month read in
// one trip, every kept balance, row and journal row written with the
// commit under queued's steps. keysSql: the keys' read. False when a read
// failed or a write could not be queued; keys: what was rebuilt.
bool rebuildEveryStock(rt::Transaction& t, const QString& keysSql, QueuedKeys& queued, QList<StockChange>& keys);

} // namespace bizcore::detail
