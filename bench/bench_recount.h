#pragma once

// Stock rows, partner totals and their kept balances as the full recount
// writes them, which every database has once it ran; then ANALYZE, as a
// shop's database has statistics. For benches that link bizcore.

#include "business/stock/recalcset.h"
#include "runtime/sql/transaction.h"

#include <QtGlobal>

#include <initializer_list>

namespace benchdb {

inline void recountStored(const QString& file, std::initializer_list<bizcore::DocKind> kinds)
{
    rt::Transaction& recount = rt::sqlca();
    recount.connect(file);
    bizcore::RecalcSet all;
    for (const bizcore::DocKind kind : kinds)
        all.addEveryStored(kind);
    if (!all.run())
        qFatal("recount failed: %s", qPrintable(all.failure()));
    recount.execute(QStringLiteral("ANALYZE"));
    recount.disconnect();
}

} // namespace benchdb
