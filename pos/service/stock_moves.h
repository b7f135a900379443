#pragma once

#include "business/documents/document_store.h"
#include "pos/service/shop_data_service.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

namespace pos {

// Stock moved by address within a save's two round trips: the row of each
// address (the lowest key, as adjustStock finds it) read with the save's
// first reads, then every such row moved in one statement queued with the
// commit, guarded to change exactly those rows; an address without a row
// yet gets one from adjustStock. A missing colour, size or batch is the
// empty one; quantities are summed per address, and a net 0 moves nothing.
class StockMoves {
public:
    void add(const StockChange& change);
    bool isEmpty() const;
    // The read, for the save's first trip; none when nothing moves.
    std::optional<rt::Transaction::Query> read(const brix::ShopScope& shop) const;
    // The moves, from the read's answer, queued as step with the save's
    // commit; a row changed meanwhile refuses the save with refusal. False
    // when the save is refused (refusal and why: what adjustStock said).
    // With products, only theirs move (codes in small letters).
    bool write(bizcore::SaveContext& c, const rt::RowSet& answer, const QString& step, const QString& refusal,
               const QSet<QString>* products = nullptr) const;

private:
    QMap<QStringList, StockChange> m_moves; // store, product, colour, size, batch
    QList<QStringList> moving() const;
};

// A recount of stock starts from the kept balances of its key (the stock
// at each month's start): lines dated before them that moved stock as they
// were saved, as a repair order's parts do, leave them wrong. The statement
// that removes the moved keys' kept balances (the batch's and its
// store-level key's), so that their next recount counts from the lines;
// none when nothing moved.
std::optional<rt::Transaction::Query> keptStockVoid(const QList<StockChange>& moved, const brix::ShopScope& shop);

} // namespace pos
