#pragma once

// Stock moved by address (store, product, colour, size, batch) rather than
// rebuilt from the documents: the chain's till, its repair desk and a
// return's exchange. It takes a unit and the rows a read found, never a
// kind's save or delete, so that it needs nothing of the document store.

#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brix {
class ShopUnit;
}

namespace bizcore {

// One stock row's address and its change: store, product, colour, size,
// batch, and a signed quantity. Cost and price go into a row made for it.
struct StockMove {
    QString store, productId, colour, size, batch;
    rt::Decimal quantity;
    rt::Decimal cost, price;
};

// The statement that makes the address's row, holding the move's quantity,
// colour, size, cost and price, the rest as a rebuilt key's row
// (newStockRowsQuery): where the server gives keys so it takes its key
// itself (keyed), else its key is taken now (none when that fails).
// StockMoves makes its rows by it.
std::optional<rt::Transaction::Query> newStockRow(rt::Transaction& t, const StockMove& move,
                                                  const brix::ShopScope& shop, bool* keyed = nullptr);

// Stock moved by address within a save's two round trips: the row of each
// address (the lowest key) read with the save's
// first reads, then every such row moved in one statement queued with the
// commit, guarded to change exactly those rows; an address without a row
// yet gets its row with the commit too (newStockRow; a file makes it at
// once). A missing colour, size or batch is the
// empty one; quantities are summed per address (its parts matched without
// case, as the server matches them), and a net 0 moves nothing. The chain's
// till and repair desk move their stock so; every other kind's is rebuilt
// from the documents (RecalcSet), which agrees with these moves.
class StockMoves {
public:
    void add(const StockMove& change);
    bool isEmpty() const;
    // The read, for the save's first trip; none when nothing moves. Row n,
    // the n-th moving address: n, its count of rows, its lowest key, the
    // stock of all its rows and of the lowest.
    std::optional<rt::Transaction::Query> read(const brix::ShopScope& shop) const;
    // The row of the read's answer that holds change's address; 0 when it
    // moves nothing.
    int rowOf(const StockMove& change) const;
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
        // What a row made for an address at once (on a file) failing
        // says, before the database's reason; unset: refusal. A row made
        // with the commit fails as step.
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
    // How a row made at once (on a file) failing refuses the caller's work:
    // the step it failed as (Write::step) and what it says. Unset: the unit
    // refuses with it (ShopUnit::refuse).
    using Refuse = std::function<bool(const QString& step, const QString& text)>;
    // The moves queued with the commit of the unit, from each moving
    // address's rows as a read found them: rowsIn of read()'s answer in the
    // unit's first trip, or a caller's own read of its stored lines
    // (rowsOf). False when the work is refused.
    bool write(brix::ShopUnit& unit, const QList<Rows>& rows, const Write& how, const Refuse& refuse = {}) const;
    // An address's rows as columns of a caller's read of a row naming it
    // (alias's store and product columns, its Ys, Size and Ph): how many, the
    // lowest's key, the stock of them all, the lowest's; its values go
    // before the read's own. rowsAt takes them from the read's row, from
    // its 0-based column first on.
    static rt::Transaction::Query rowsColumns(const QString& alias, const QString& store, const QString& product,
                                              const brix::ShopScope& shop);
    static Rows rowsAt(const QList<rt::Value>& row, int first);
    // The moving addresses' rows (as rowOf numbers them) from rows found
    // per change.
    QList<Rows> rowsOf(const QList<std::pair<StockMove, Rows>>& found) const;

private:
    QMap<QStringList, StockMove> m_moves; // store, product, colour, size, batch
    QList<QStringList> moving() const;
    static QStringList keyOf(const StockMove& change);
};

// A recount of stock starts from the kept balances of its key (the stock
// at each month's start): lines dated before them that moved stock as they
// were saved, as a repair order's parts do, leave them wrong. The statement
// that removes the moved keys' kept balances (the batch's and its
// store-level key's), so that their next recount counts from the lines;
// none when nothing moved.
std::optional<rt::Transaction::Query> keptStockVoid(const QList<StockMove>& moved, const brix::ShopScope& shop);

} // namespace bizcore
