#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <functional>

// The two hidden stock maintenance runs of the stock query, behind the
// maintenance code typed into its name field.

namespace bizcore {

// A key a recount takes: store, product and batch as the stock table holds
// them (its colours and sizes are the key's rows).
struct RecountKey {
    rt::Value ck, pid, ph;
};

// The maintenance code: a setting of System.ini with the code the system has
// always used as its default.
QString stockMaintenanceCode();

// Progress: called with (done, total) before each key; may be empty.
using StockProgress = std::function<void(int done, int total)>;

// Recomputes the stock rows of the keys (f_store each) in one unit of work.
// False when a key failed; nothing of the run is kept then, and failure says
// which call failed.
bool recountStock(const QList<RecountKey>& keys, QString& failure, const StockProgress& progress = {});

// Rebuilds the stock table: every key that T_Store or a document line holds
// is recomputed in one unit of work. Rows are updated in place, so the
// columns only the product editor writes stay; keys whose documents sum to
// nothing go, as f_store removes them. A failure leaves T_Store as before.
bool reorganiseStock(QString& failure, const StockProgress& progress = {});

} // namespace bizcore
