#pragma once

#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace bizcore {

// A stock row to make. A rebuilt key's row (no address) takes its colour and
// size from the product and its cost, prices and origin from the key's
// newest purchase line, else delivery line; an address's (the till's, the
// repair desk's) the colour, size, cost and price it moved, stamped.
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
};

// The one statement that makes stock rows: every new T_Store row is written
// by it. firstKey is a scalar expression giving the first row's key (the
// others follow it in the order of rows); with skipTaken a row whose key
// another session wrote meanwhile is left out instead of failing. The names
// come from the shop's own product of the code, within a shop its own lines.
rt::Transaction::Query newStockRowsQuery(const QList<NewStockRow>& rows, const rt::Transaction::Query& firstKey,
                                         bool skipTaken, const brix::ShopScope& shop);

} // namespace bizcore
