#pragma once

#include "business/documents/document_store.h"
#include "business/stock/stock_moves.h"
#include "pos/repair/repair_order_rules.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace rt {
class DataStore;
}

namespace pos {

// A whole new repair order as the editor hands it over: head fields, the
// payment way's list item, and the parts grid (ProductID, ProductName,
// ProductType, GG, Unit, Ys, Size, Ph, Amount, InPrice, Price, BillMoney,
// Lr, Rem, SortID by name; rows without a product name are not lines, a
// line without a code gets a clock code).
struct RepairOrder {
    QDate date;             // numbering, period, quarter, NDate
    QDateTime now;          // BillDate
    QString billNo, showNo; // typed (numberTyped) or proposed
    bool numberTyped = false;
    QString custId, custName, address, linkMan, tel, ck, orderNo, rem;
    std::array<QString, 14> rems; // Rem1 .. Rem14
    QString salesman;             // SalesmanID: the desk's salesman
    QString payWay;               // the list's item: the name in its first 20 characters
    QString recordedBy;           // RcdMan
    rt::DataStore* lines = nullptr;
    // The user may not see costs: a part's cost comes from its stock row of
    // the order's store, else the product.
    bool costHidden = false;
    // The line settings fu_setdw laid the grid out by: their required
    // columns must hold a value.
    QList<bizcore::LineColumn> columns;
};

// Stores a new order in one unit: number by the editor's rule (proposed again
// inside the unit unless typed), head with its states, lines, the parts out
// of the order's store through StockMoves summed per address, and the
// payment row of what was received (none on credit) with PayMoney and IsSk
// agreeing; a refusal or failure leaves nothing.
bizcore::StoreOutcome saveRepairOrder(const RepairOrder& order);

// A new order's save as the steps of its unit (saveRepairOrder), for the
// document store to run in two round trips: the lines it takes before
// anything is read (taken), what it reads with the lock (reads), what it
// decides on the answers (number, customerCode, heldAndCosts), what it
// writes with the commit (head, line, stock, payment).
class RepairOrderSave {
public:
    explicit RepairOrderSave(const RepairOrder& in) : m_in(in) {}

    // The number and the name, then the grid's rows that are lines, their
    // total, payment and parts: the refusal where one fails.
    std::optional<bizcore::StoreOutcome> taken();
    // The store's spec of the save, its hooks bound to this save.
    bizcore::DocumentStoreSpec spec();
    bizcore::StoredDocument document();

private:
    // ---- reads
    QList<bizcore::SaveRead> reads(bizcore::SaveContext& c);
    // ---- decisions
    bool number(bizcore::SaveContext& c);
    bool customerCode(bizcore::SaveContext& c);
    bool heldAndCosts(bizcore::SaveContext& c);
    // ---- writes
    bool head(bizcore::SaveContext& c);
    bool line(bizcore::SaveContext& c, int row, rt::RowWriter& line);
    bool stock(bizcore::SaveContext& c);
    bool payment(bizcore::SaveContext& c);

    const RepairOrder& m_in;
    rt::DataStore m_lines; // the grid's rows that are lines
    rt::Decimal m_total;
    RepairPaymentRow m_pay;
    brix::ShopScope m_shop = brix::shopScope();
    QString m_custId;
    // The parts leave the order's store, one change per stock address.
    bizcore::StockMoves m_stock;
    QStringList m_codes;
    QList<QStringList> m_costed; // the lines' addresses, for a cost the user may not see
    // What the reads found.
    QSet<QString> m_held; // the lines' products the shop holds (lower case)
    QHash<QStringList, rt::Decimal> m_costs;
};

} // namespace pos
