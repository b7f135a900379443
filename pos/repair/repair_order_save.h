#pragma once

#include "business/documents/document_store.h"
#include "runtime/core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>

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
    QDate date;    // numbering, period, quarter, NDate
    QDateTime now; // BillDate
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

} // namespace pos
