#pragma once

// What the kept balances' rebuilds (kept_balances.cpp, kept_partners.cpp,
// kept_stock_set.cpp) share with each other, with the stock planned ahead
// of a change (stock_plan.cpp) and with the recalculation set (recalcset.cpp).

#include "business/stock/kept_balances.h"
#include "business/stock/stock_rows.h"
#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace bizcore::detail::kept {

// The line tables that move stock, with the store column each moves and
// its sign: a transfer's line adds to its target store and takes from its
// source; a cancelled delivery line moves nothing.
struct MovementArm {
    const char* table;
    const char* storeColumn;
    const char* sign;
    bool cancellable;
    // `zero`: the value compared with, 0 or an expression worth 0.
    QString notCancelled(const char* alias, const char* zero = "0") const
    {
        return cancellable
            ? QStringLiteral(" AND COALESCE(%1IsCancel, 0) = %2").arg(QLatin1String(alias), QLatin1String(zero))
            : QString();
    }
};
inline constexpr MovementArm kMovementArms[] = {
    {"T_BillInDetail", "Ck", "", false},
    {"T_BillDetail", "Ck", "-", true},
    {"T_BillDbDetail", "DrCk", "", false},
    {"T_BillDbDetail", "Ck", "-", false},
    {"T_BillSyDetail", "Ck", "", false},
    {"T_BillPdDetail", "Ck", "", false},
    // The parts a repair order takes: its saves move them out of the store
    // as they are saved, so a recount that left them out would put them back.
    {"T_BillWxDetail", "Ck", "-", false},
};
inline constexpr int kArmCount = int(std::size(kMovementArms));

// Keys of a set per statement: well inside either engine's bound values.
inline constexpr int kSetChunk = 200;

// What a kept table holds: the key's columns, the figures' columns and the
// decimal places each figure keeps.
struct KeptShape {
    QString table;
    QStringList keyColumns;
    QStringList figureColumns;
    QList<int> scales;
};

QString text(const rt::Value& v);
// A key column's bound mark, cast to the column's own type: a blank of no
// type (the office's RegID, a key without batch) costs a server a round
// trip of its own to learn the type, inside the shop's lock.
QString keyMark(const QString& column);
// "c = mark AND …" over the shape's key, each column after prefix.
QString keyCond(const KeptShape& shape, const QString& prefix = {});
// "mark, …": the key's marks, as a row of values.
QString keyMarks(const KeptShape& shape);
// A stock key as one text: store as written, product and batch without
// regard to case, as the database compares them.
QString stockKeyText(const rt::Value& ck, const rt::Value& pid, const QString& ph);

// What a read finds of a key's rows (HeldRows), as two columns: its first
// row's key (negated when it has several) and its largest with the colour
// and size of a key's one row, in one look at its rows; the product's
// colour and size; the key's columns those of alias (ck, pid,
// ph), the product's those of the alias product, which heldProductJoin
// joins after the key's table. Bound: heldRowsBind's, in the join's place.
QString heldRowsColumns(const QString& alias, const QString& product);
QString heldProductJoin(const QString& alias, const QString& product, const brix::ShopScope& shop);
void heldRowsBind(QList<rt::Value>& params, const brix::ShopScope& shop);
HeldRows heldRowsAt(const rt::RowSet& rows, int row, int first);

// The key's movements (by month or summed), from a date on or all of them.
QString buildMovements(bool batch, const QString& from, bool months);
// The key's movements of every colour and size.
QString variantMovementsSql(rt::Transaction& t, bool batch);
// The kept rows to write and the totals from a base and its months since.
void planKept(const QDate& current, const QDateTime& base, const QMap<QDate, QList<rt::Decimal>>& months,
              QList<rt::Decimal>& totals, QList<std::pair<QDate, QList<rt::Decimal>>>& writes);
QDateTime keptDate(const rt::Value& v);
// One row of movements summed by month into its month, or into sums.
void addMonthRow(const KeptShape& shape, const rt::RowSet& rows, int r, int at, QList<rt::Decimal>& sums,
                 QMap<QDate, QList<rt::Decimal>>& months);

// The latest kept row's date in a read with the movements since it (the
// read's ld, see latestKeptCte).
inline const QString kLatestKept = QStringLiteral("(SELECT d FROM ld)");
// "WITH ld AS (…) ": the key's latest kept row, its date as d; parameters the key's.
QString latestKeptCte(const KeptShape& shape);

// The rebuild shared by every kept table. movements(since, byMonth) gives
// the query of the key's movements (then one sum per figure) from `since`
// on or (invalid) all of them, by year and month or (not byMonth) in one
// row of null year and month, and its parameters. clearAlso: keys whose
// kept rows count the same movements and go with the key's. extra: a
// scalar subquery read in the same statement as the latest kept row, into
// *extraOut. recent: a sum per figure (r1, r2, …) of the movements since
// the latest kept row, read in that statement too ("SUM(…) AS r1, … FROM
// (…) x", the latest kept date as kLatestKept); when the latest is the
// current month's start and stays, no other read is needed.
struct Recent {
    QString sums;
    QList<rt::Value> params;
};
using Movements = std::function<std::pair<QString, QList<rt::Value>>(const QDateTime& since, bool byMonth)>;
bool keptFigures(rt::Transaction& t, const KeptShape& shape, const QList<rt::Value>& key,
                 const QList<QList<rt::Value>>& clearAlso, const QDateTime& changedFrom, const Movements& movements,
                 QList<rt::Decimal>& totals, const QString& extra = {}, const QList<rt::Value>& extraParams = {},
                 rt::Value* extraOut = nullptr, const Recent& recent = {});
// The kept rows planKept gives, in one statement (with laterStep, with the
// unit's commit as that step).
bool writeKept(rt::Transaction& t, const KeptShape& shape, const QList<rt::Value>& key,
               const QList<std::pair<QDate, QList<rt::Decimal>>>& writes, int laterStep = 0);

// A statement's text that follows from a few counts, which a save
// builds for every change: made once per thread and count.
template <typename Key, typename Make> QString keptText(QHash<Key, QString>& texts, const Key& key, const Make& make)
{
    auto it = texts.constFind(key);
    if (it != texts.cend())
        return *it;
    if (texts.size() >= 256)
        texts.clear();
    return *texts.insert(key, make());
}

} // namespace bizcore::detail::kept

namespace bizcore::detail {

// The statement that writes stock rows for keys (those of `which`) that
// have none, with quantities, a row for each colour and size their lines
// name (newStockRowsQuery; f_store.cpp). first: the rows' keys, taken
// ahead; 0: taken by the statement, which leaves out a row another session
// wrote meanwhile.
// The rows of a key of several stock rows (a colour and size each its
// own) set to what writeStockRows gives them for the key's quantity, in one
// statement the server sums each colour and size's lines in.
rt::Transaction::Query variantRowsUpdate(rt::Transaction& t, const StockChange& k, const rt::Decimal& quantity);
rt::Transaction::Query newStockRowsQuery(rt::Transaction& t, const QList<StockChange>& keys, const QList<int>& which,
                                         const QList<rt::Decimal>& quantities, qint64 first);
// The rows a key that has rows may lack (bizcore::newStockRowsQuery's):
// of each colour and size its change names, else of every one its lines name.
QList<bizcore::NewStockRow> lackingRows(const StockChange& k);

// The keys of the journal rows (T_UploadData) one statement inserts with a
// unit's commit, row n (from 1) keyed m.k + n where m is "(SELECT <base> AS
// k) m": from given on where the caller took them ahead (given > 0), else
// taken by the statement itself where the server makes keys so (nothing
// read before the commit), else read now (stock_plan.cpp). None when that
// read fails.
struct JournalKeys {
    QString base;            // the key before the first
    QList<rt::Value> params; // base's
};
std::optional<JournalKeys> journalKeys(rt::Transaction& t, int count, qint64 given = 0);
// The journal's rows of stock keys in one statement: each key's row (0: a
// row the same unit inserted, found by its key), "insert", else "delete"
// where the key holds nothing, else "update".
rt::Transaction::Query stockJournalQuery(rt::Transaction& t, const QList<std::pair<qint64, StockChange>>& journal,
                                         const JournalKeys& keyed);

} // namespace bizcore::detail
