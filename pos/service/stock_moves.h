#pragma once

#include "business/documents/document_store.h"
#include "pos/service/shop_data_service.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace pos {

// Stock moved by address within a save's two round trips: the row of each
// address (the lowest key, as adjustStock finds it) read with the save's
// first reads, then every such row moved in one statement queued with the
// commit, guarded to change exactly those rows; an address without a row
// yet gets one from adjustStock. A missing colour, size or batch is the
// empty one; quantities are summed per address (its parts matched without
// case, as the server matches them), and a net 0 moves nothing.
class StockMoves {
public:
    void add(const StockChange& change);
    bool isEmpty() const;
    // The read, for the save's first trip; none when nothing moves. Row n,
    // the n-th moving address: n, its count of rows, its lowest key, the
    // stock of all its rows and of the lowest.
    std::optional<rt::Transaction::Query> read(const brix::ShopScope& shop) const;
    // The row of the read's answer that holds change's address; 0 when it
    // moves nothing.
    int rowOf(const StockChange& change) const;
    // The address's stock in the read's answer (its rows together).
    static rt::Decimal onHand(const rt::RowSet& answer, int row);

    struct Write {
        QString step;
        // What a row changed meanwhile refuses the save with; refusalNow,
        // where given, says it instead once the save is rolled back ("":
        // refusal).
        QString refusal;
        std::function<QString()> refusalNow;
        // Only these products move (codes in small letters); null: all.
        const QSet<QString>* products = nullptr;
        // Takes leave no address below zero, as read: a login outside the
        // shop's lock that took stock meanwhile refuses the save.
        bool noneBelowZero = false;
        // The moved keys' kept balances removed (lines dated before them).
        bool voidKept = true;
        // What a row made for an address failing says, before adjustStock's
        // reason; unset: refusal.
        std::function<QString(const QString&)> madeFailure;
    };
    // An address's stock rows as a read found them: how many, the lowest's
    // key and stock, the stock of them all.
    struct Rows {
        qint64 count = 0;
        rt::Value low;
        rt::Decimal lowAmount, total;
    };
    // Each moving address's rows (as rowOf numbers them) in read()'s answer.
    QList<Rows> rowsIn(const rt::RowSet& answer) const;
    // The moves, from the read's answer, queued with the save's commit.
    // False when the save is refused.
    bool write(bizcore::SaveContext& c, const rt::RowSet& answer, const Write& how) const;
    // The same from rows a read of the caller's found (a delete's read of its
    // stored lines), queued with the delete's commit.
    bool write(bizcore::DeleteContext& c, const QList<Rows>& rows, const Write& how) const;

private:
    bool write(brix::ShopUnit& unit, const brix::ShopScope& shop, QString& failedStep,
               const std::function<bool(const QString&)>& refuse, const QList<Rows>& rows, const Write& how) const;
    QMap<QStringList, StockChange> m_moves; // store, product, colour, size, batch
    QList<QStringList> moving() const;
    static QStringList keyOf(const StockChange& change);
};

// A recount of stock starts from the kept balances of its key (the stock
// at each month's start): lines dated before them that moved stock as they
// were saved, as a repair order's parts do, leave them wrong. The statement
// that removes the moved keys' kept balances (the batch's and its
// store-level key's), so that their next recount counts from the lines;
// none when nothing moved.
std::optional<rt::Transaction::Query> keptStockVoid(const QList<StockChange>& moved, const brix::ShopScope& shop);

} // namespace pos
