#include "business/stock/reorganise.h"

#include "business/stock/kept_balances.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "runtime/core/profile.h"
#include "runtime/sql/transaction.h"

#include <algorithm>

namespace bizcore {

QString stockMaintenanceCode()
{
    return rt::profileString(QStringLiteral("System.ini"), QStringLiteral("Store"), QStringLiteral("MaintenanceCode"),
                             QStringLiteral("71430"));
}

namespace {

// The keys rebuilt as one set a part at a time (a few statements a part,
// not a key at a time), each counted from nothing, their rows locked before
// they are summed; the parts inside one unit.
bool runKeys(const QList<RecountKey>& keys, QString& failure, const StockProgress& progress)
{
    rt::Transaction& t = rt::sqlca();
    rt::UnitOfWork unit(t);
    if (unit.failed()) {
        failure = t.sqlErrText();
        return false;
    }
    constexpr int part = 1000;
    const int total = int(keys.size());
    for (int at = 0; at < total; at += part) {
        if (progress)
            progress(at, total);
        RecalcSet set;
        for (int i = at; i < std::min(total, at + part); ++i)
            set.addStock(keys.at(i).ck, keys.at(i).pid, keys.at(i).ph);
        if (!set.run()) {
            failure = set.failure() + QStringLiteral(": ") + t.sqlErrText();
            return false; // leaving the unit rolls every key back
        }
    }
    if (progress)
        progress(total, total);
    if (!unit.commit()) {
        failure = t.sqlErrText();
        return false;
    }
    return true;
}

} // namespace

bool recountStock(const QList<RecountKey>& keys, QString& failure, const StockProgress& progress)
{
    return runKeys(keys, failure, progress);
}

bool reorganiseStock(QString& failure, const StockProgress& progress)
{
    rt::Transaction& t = rt::sqlca();
    // Every key a stock row or a stock line names, once each; a null batch
    // is the empty one, as f_store stores it. Of a repair order's lines only
    // parts count: a service line's code is no product and holds no stock.
    static const QString keysSql = QStringLiteral("SELECT Ck, PID, COALESCE(Ph, '') FROM T_Store "
                                                  "UNION SELECT Ck, ProductID, COALESCE(Ph, '') FROM T_BillDetail "
                                                  "UNION SELECT Ck, ProductID, COALESCE(Ph, '') FROM T_BillInDetail "
                                                  "UNION SELECT Ck, ProductID, COALESCE(Ph, '') FROM T_BillDbDetail "
                                                  "UNION SELECT Drck, ProductID, COALESCE(Ph, '') FROM T_BillDbDetail "
                                                  "UNION SELECT Ck, ProductID, COALESCE(Ph, '') FROM T_BillSyDetail "
                                                  "UNION SELECT Ck, ProductID, COALESCE(Ph, '') FROM T_BillPdDetail "
                                                  "UNION SELECT w.Ck, w.ProductID, COALESCE(w.Ph, '') FROM "
                                                  "T_BillWxDetail w WHERE EXISTS (SELECT 1 FROM T_Product p "
                                                  "WHERE p.ProductID = w.ProductID)");
    rt::UnitOfWork unit(t);
    // On a server every key in the trip that takes the lock and the commit's:
    // a write that fails names the keys it wrote, as the rebuild's calls.
    if (!unit.failed() && t.onServer() && t.hasAddedTable(detail::keptStockTable)) {
        detail::QueuedKeys queued;
        QList<detail::StockChange> keys;
        const bool read = detail::rebuildEveryStock(t, keysSql, queued, keys);
        // The keys read, not a batch's store-level one it adds.
        const int total = int(
            std::count_if(keys.cbegin(), keys.cend(), [](const detail::StockChange& k) { return !k.existingOnly; }));
        if (read && progress)
            progress(0, total);
        if (!read || !unit.commit()) {
            QStringList calls;
            const QList<int> failed = queued.keysOf(t.failedStep());
            for (qsizetype i = 0; i < failed.size() && i < 8; ++i) {
                const detail::StockChange& k = keys.at(failed.at(i));
                calls << QStringLiteral("f_store(%1, %2, %3)").arg(k.ck.toString(), k.pid.toString(), k.ph);
            }
            if (failed.size() > 8)
                calls << QStringLiteral("…");
            failure = (calls.isEmpty() ? QString() : calls.join(QStringLiteral(", ")) + QStringLiteral(": "))
                + t.sqlErrText();
            return false;
        }
        if (progress)
            progress(total, total);
        return true;
    }
    rt::RowSet rs;
    if (unit.failed() || t.select(keysSql, {}, rs) != 0) {
        failure = t.sqlErrText();
        return false;
    }
    QList<RecountKey> keys;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        if (rs.value(r, 1).isNull() || rs.value(r, 2).isNull())
            continue;
        keys.append({rs.value(r, 1), rs.value(r, 2), rs.value(r, 3)});
    }
    // The inner unit joins this one: the read and the rebuild are one.
    return runKeys(keys, failure, progress) && unit.commit();
}

} // namespace bizcore
