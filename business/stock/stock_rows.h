#pragma once

#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace bizcore {

// A stock row to make. A rebuilt key's rows (no address) are those of the
// colours and sizes its lines name (newStockRowsQuery), each holding its
// names from the product and its cost, prices and origin from the key's
// newest purchase line, else delivery line; an address's (the till's, the
// repair desk's) row the colour, size, cost and price it moved, stamped.
struct NewStockRow {
    rt::Value ck, pid;
    QString ph;
    rt::Decimal quantity;
    struct Address {
        QString colour, size;
        rt::Decimal cost, price;
        QDateTime stamp;
    };
    std::optional<Address> address;
    // A key that has rows already: rows only of its colours and sizes that
    // have none and whose lines leave something, of this colour and size
    // alone (as a line names it) where `named`, else of every one its lines
    // name. Each holds its own lines; the quantity is not used.
    struct Lacking {
        bool named = false;
        QString colour, size;
    };
    std::optional<Lacking> lacking = std::nullopt;
};

// The one statement that makes stock rows: every new T_Store row is written
// by it. A rebuilt key gets a row for each colour and size its lines leave
// something of (a line whose colour and size are each empty or the
// product's own is the product's), the product's alone where they leave nothing; its lowest row
// (the product's where made) holds what the others leave of the quantity,
// the others their own lines. firstKey is a scalar expression giving the
// first row's key, keys of as many rows as `rows` taken ahead: each key's
// first row takes one in order, a key's further rows keys after them (where
// the server gives keys, taken by the statement). Without firstKey the
// statement takes all its rows' keys itself (a server that gives keys). With
// skipTaken a row whose key another session wrote meanwhile is left out
// instead of failing. The names come from the shop's own product of the
// code, within a shop its own lines. Colours and sizes compare without
// case; a row stands for the product's where each of its colour and size
// is empty or the product's own, as a line does.
// A statement of lacking rows alone takes their keys after the largest
// where the server gives none (firstKey not needed).
rt::Transaction::Query newStockRowsQuery(rt::Transaction& t, const QList<NewStockRow>& rows,
                                         const std::optional<rt::Transaction::Query>& firstKey, bool skipTaken,
                                         const brix::ShopScope& shop);

// The journal's 'insert' rows of the stock rows a unit made for keys that
// had rows already: each key's rows keyed after `after`, the largest it
// held before (rows made since take larger keys), the journal's keys
// taken by the statement. Nothing when no key has a row past its mark.
struct MadeAfter {
    rt::Value ck, pid;
    QString ph;
    qint64 after = 0;
};
rt::Transaction::Query madeStockRowsJournal(rt::Transaction& t, const QList<MadeAfter>& keys,
                                            const brix::ShopScope& shop);

// The colour and size a line or a row stands for, in small letters: the
// product's own (pcolour, psize) where each of its own is empty or the
// product's, else its own.
std::pair<QString, QString> standsFor(const QString& colour, const QString& size, const QString& pcolour,
                                      const QString& psize);
// Whether a line of that colour and size moves a key's row of rowColour and
// rowSize where the key has no other (lineRowSql's rule for one row).
bool movesRow(const QString& colour, const QString& size, const QString& rowColour, const QString& rowSize,
              const QString& pcolour, const QString& psize);
// standsFor as SQL: the colour (part 0) or size (part 1) that the texts c
// and s stand for, py and ps the product's.
QString standsSql(const QString& c, const QString& s, const QString& py, const QString& ps, int part);
// The key's row a line of colour c and size s (texts, never null) moves, as
// a scalar expression (null: none): the lowest row that stands for what the
// line stands for; else, unless the line stands for the product's own
// colour and size where the product has one, the lowest row whose colour
// and size the line names or leaves empty (a note's line of a colour and
// no size, a line naming none). rows: a relation of the key's rows with
// columns iid, ry, rz (their colour and size as texts).
QString lineRowSql(const QString& rows, const QString& c, const QString& s, const QString& py, const QString& ps);

} // namespace bizcore
