#pragma once

// The rows one save stored, read back and inserted again raw: the limit a
// save is held against is the same rows written with nothing else, not
// rows of a few columns that a shop's document never has.

#include "bench/bench_ab.h"
#include "runtime/core/clock.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace benchdb {

// A column's place in names, without regard to case; -1 where it is not.
inline qsizetype columnAt(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

struct SavedTable {
    QString table;
    QStringList columns; // those the save gave a value; the others stay null
    QList<QList<rt::Value>> rows;
    QString insertSql;
};

// Every row of the tables whose BillNO is `number`, each with the columns the
// save gave a value to (in any of the table's rows).
inline QList<SavedTable> savedRows(rt::Transaction& t, const QStringList& tables, const QString& number)
{
    QList<SavedTable> out;
    for (const QString& table : tables) {
        rt::RowSet rs;
        if (t.select(QStringLiteral("SELECT * FROM %1 WHERE BillNO = ? ORDER BY IID").arg(table), {rt::Value(number)},
                     rs)
                != 0
            || rs.rowCount() == 0)
            return {};
        SavedTable s;
        s.table = table;
        QList<int> kept;
        for (int c = 1; c <= rs.columnCount(); ++c) {
            bool any = false;
            for (int r = 1; r <= rs.rowCount() && !any; ++r)
                any = !rs.value(r, c).isNull();
            if (any) {
                kept << c;
                s.columns << rs.columnNames().at(c - 1);
            }
        }
        for (int r = 1; r <= rs.rowCount(); ++r) {
            QList<rt::Value> row;
            for (int c : kept)
                row << rs.value(r, c);
            s.rows << row;
        }
        s.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, s.columns.join(QStringLiteral(", ")),
                               QStringList(s.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        out << s;
    }
    return out;
}

// Inserts the rows again, one statement per row as a save's raw work would:
// each table's keys from `key` on, its number (and shown number) `number`,
// where it has a product column, line i's product `product(i)`, and where
// `partnerColumn` is given and a table has it, the partner `partner`.
inline bool insertAgain(rt::Transaction& t, const QList<SavedTable>& saved, qint64 key, const QString& number,
                        const std::function<QString(int)>& product, const QString& partnerColumn = {},
                        const QString& partner = {})
{
    for (const SavedTable& s : saved) {
        const qsizetype iid = columnAt(s.columns, QStringLiteral("IID"));
        const qsizetype no = columnAt(s.columns, QStringLiteral("BillNO"));
        const qsizetype shown = columnAt(s.columns, QStringLiteral("ShowNO"));
        const qsizetype pid = columnAt(s.columns, QStringLiteral("ProductID"));
        const qsizetype code = partnerColumn.isEmpty() ? -1 : columnAt(s.columns, partnerColumn);
        for (int i = 0; i < s.rows.size(); ++i) {
            QList<rt::Value> row = s.rows.at(i);
            if (iid >= 0)
                row[iid] = key + i;
            if (no >= 0)
                row[no] = number;
            if (shown >= 0)
                row[shown] = number;
            if (pid >= 0)
                row[pid] = product(i);
            if (code >= 0)
                row[code] = partner;
            if (t.execute(s.insertSql, row) != 0)
                return false;
        }
    }
    return true;
}

// Whether the rows stored under `number` hold what `saved` holds, but for
// the columns insertAgain replaces: the columns left out default to null.
inline bool storedAgainAlike(rt::Transaction& t, const QList<SavedTable>& saved, const QString& number,
                             const QString& partnerColumn = {})
{
    QStringList replaced{QStringLiteral("iid"), QStringLiteral("billno"), QStringLiteral("showno"),
                         QStringLiteral("productid")};
    if (!partnerColumn.isEmpty())
        replaced << partnerColumn.toLower();
    for (const SavedTable& s : saved) {
        rt::RowSet rs;
        if (t.select(QStringLiteral("SELECT * FROM %1 WHERE BillNO = ? ORDER BY IID").arg(s.table), {rt::Value(number)},
                     rs)
                != 0
            || rs.rowCount() != s.rows.size())
            return false;
        for (int r = 1; r <= rs.rowCount(); ++r)
            for (int c = 1; c <= rs.columnCount(); ++c) {
                const QString name = rs.columnNames().at(c - 1);
                if (replaced.contains(name.toLower()))
                    continue;
                const qsizetype at = columnAt(s.columns, name);
                const rt::Value want = at >= 0 ? s.rows.at(r - 1).at(at) : rt::Value();
                if (rs.value(r, c).isNull() != want.isNull()
                    || (!want.isNull() && rs.value(r, c).toString() != want.toString()))
                    return false;
            }
    }
    return true;
}

// An editor's lines of `layout` as the save benches fill them: product i,
// one of it at 2.5.
inline std::unique_ptr<rt::DataStore> editorLines(const QString& layout, int count,
                                                  const std::function<QString(int)>& product)
{
    auto lines = std::make_unique<rt::DataStore>();
    lines->setDataObject(layout);
    for (int i = 0; i < count; ++i) {
        const int r = lines->insertRow(0);
        lines->setItem(r, QStringLiteral("productid"), product(i));
        lines->setItem(r, QStringLiteral("productname"), QStringLiteral("商品"));
        lines->setItem(r, QStringLiteral("amount"), rt::Decimal(1));
        lines->setItem(r, QStringLiteral("price"), rt::Decimal::fromParts(25, 1));
        lines->setItem(r, QStringLiteral("billmoney"), rt::Decimal::fromParts(25, 1));
    }
    return lines;
}

// What a bench does beside the raw rows: `after`, in the round's
// transaction after the rows, with their number; `undo`, untimed in the
// release's transaction after the rows went, puts back what `after` made of
// them (the figures a rebuild wrote), so that the next round's rebuild meets
// figures without them, as a save's does. Left as the round wrote them, the
// same rows inserted again would have that rebuild find its figures stored
// already, and write nothing.
// Where the save's partner follows the serial, as its products do, the raw
// rows take the round's one too (`partner()`, in `partnerColumn`): always
// the first save's, they would meet the same partner's pages, kept in the
// cache, where each save meets another's.
struct RawWork {
    std::function<bool(const QString& number)> after;
    std::function<bool()> undo;
    QString partnerColumn;
    std::function<QString()> partner;
};

// The raw side of a save's pair (bench_ab.h): per round one document's
// saved rows inserted again in one transaction (numbered RAW<serial>), with
// `more` doing whatever else the bench writes beside them. Each round's rows
// are checked to hold what the save stored and go again untimed, with what
// `more` wrote from them, so that the save's next round meets the database
// as the save left it: kept, they would be documents of today for the save's
// products, stores and partner, read by its recalculation as the month's
// movements.
inline benchab::Side insertAgainSide(rt::Transaction& t, const QList<SavedTable>& rows, int tables, int& serial,
                                     int lines, const std::function<QString(int)>& product, const RawWork& more = {})
{
    auto keyOf = [lines](int n) { return qint64(50000000) + qint64(n) * lines; };
    benchab::Side s;
    s.round = [&t, &rows, tables, &serial, product, more, keyOf]() -> QString {
        if (rows.size() != tables)
            return QStringLiteral("no saved rows to insert again");
        ++serial;
        rt::UnitOfWork unit(t);
        const QString number = QStringLiteral("RAW%1").arg(serial);
        const QString partner = more.partner ? more.partner() : QString();
        if (!insertAgain(t, rows, keyOf(serial), number, product, more.partnerColumn, partner)
            || (more.after && !more.after(number))
            || !unit.commit())
            return t.sqlErrText().isEmpty() ? QStringLiteral("the raw rows were not stored") : t.sqlErrText();
        return {};
    };
    s.release = [&t, &rows, &serial, keyOf, undo = more.undo, column = more.partnerColumn]() -> QString {
        if (!storedAgainAlike(t, rows, QStringLiteral("RAW%1").arg(serial), column))
            return QStringLiteral("the rows inserted again differ from the saved ones");
        rt::UnitOfWork unit(t);
        for (const SavedTable& saved : rows)
            t.execute(QStringLiteral("DELETE FROM %1 WHERE IID >= ? AND IID < ?").arg(saved.table),
                      {keyOf(serial), keyOf(serial + 1)});
        if (undo && !undo())
            return t.sqlErrText().isEmpty() ? QStringLiteral("the raw rows' figures were not put back") : t.sqlErrText();
        return unit.commit() ? QString() : t.sqlErrText();
    };
    return s;
}

// A save (A) against its rows raw (B), in the pairs of bench_ab.h. `ready`
// makes, untimed, the lines and head one save of the editor holds and hands
// back that save (an outcome with ok, message and billNo); `name` keys the
// growth between sizes; the first save,
// made before the pairs, gives the rows B inserts again. `serial` moves on
// before each round of either side (the products of line i follow it).
template <typename Outcome>
void saveAgainstRows(benchmark::State& state, const std::string& name, rt::Transaction& t, const QStringList& tables,
                     int& serial, int lines, const std::function<QString(int)>& product,
                     const std::function<std::function<Outcome()>()>& ready, const RawWork& more = {})
{
    ++serial;
    rt::advanceClock(1);
    const Outcome first = ready()();
    const QList<SavedTable> rows = first.ok ? savedRows(t, tables, first.billNo) : QList<SavedTable>{};
    benchab::Side raw = insertAgainSide(t, rows, int(tables.size()), serial, lines, product, more);
    benchab::Side save = benchab::madeSide([&serial, &ready] {
        ++serial;
        const std::function<Outcome()> work = ready();
        return std::function<QString()>([work] {
            const Outcome o = work();
            return o.ok ? QString() : (o.message.isEmpty() ? QStringLiteral("the save failed") : o.message);
        });
    });
    // Each round is a save of its own second, as a shop's saves are.
    for (benchab::Side* side : {&save, &raw})
        side->prepare = [before = side->prepare] {
            rt::advanceClock(1);
            if (before)
                before();
        };
    benchab::compare(state, name, save, raw);
}

// A stored document, as a change's pair stores one untimed before each round.
struct StoredDoc {
    qint64 iid = 0;
    QString billNo; // "" when it was not stored
};

// A change of a stored document (an edit, a delete: A) against the same
// change raw (B), in the pairs of bench_ab.h. Before each round of either
// side, untimed, `serial` moves on, `store` saves a new document of that
// serial's products, and `serial` moves on again, so that an edit's lines
// are other products than the ones they replace. A: `ready(doc)` hands back
// the change. B, in one transaction: the document's rows in `removed` go by
// its number, the rows the first change stored in `inserted` come again
// (each table's keys above its largest, read untimed; its number the
// document's; line i's product `product(i)`), then `more` (the bare rebuild
// of the old and the new keys, the rules' other work). Neither side undoes
// its round: each leaves the database as the change leaves it.
template <typename Outcome>
void changeAgainstRows(benchmark::State& state, const std::string& name, rt::Transaction& t,
                       const QStringList& removed, const QStringList& inserted, int& serial,
                       const std::function<QString(int)>& product, const std::function<StoredDoc()>& store,
                       const std::function<std::function<Outcome()>(const StoredDoc&)>& ready,
                       const RawWork& more = {})
{
    auto stored = std::make_shared<StoredDoc>();
    auto storeOne = [&serial, store, stored] {
        rt::advanceClock(1);
        ++serial;
        *stored = store();
        ++serial;
        rt::advanceClock(1);
    };
    storeOne();
    QList<SavedTable> rows;
    if (!stored->billNo.isEmpty()) {
        const Outcome first = ready(*stored)();
        if (first.ok && !inserted.isEmpty())
            rows = savedRows(t, inserted, stored->billNo);
    }
    const bool haveRows = inserted.isEmpty() || rows.size() == inserted.size();

    benchab::Side change;
    auto work = std::make_shared<std::function<Outcome()>>();
    change.prepare = [storeOne, stored, ready, work] {
        storeOne();
        *work = stored->billNo.isEmpty() ? nullptr : ready(*stored);
    };
    change.round = [work]() -> QString {
        if (!*work)
            return QStringLiteral("the document to change was not stored");
        const Outcome o = (*work)();
        return o.ok ? QString() : (o.message.isEmpty() ? QStringLiteral("the change failed") : o.message);
    };
    change.release = [work] {
        *work = nullptr;
        return QString();
    };

    benchab::Side raw;
    auto keys = std::make_shared<QList<qint64>>();
    raw.prepare = [&t, storeOne, stored, rows, keys] {
        storeOne();
        keys->clear();
        for (const SavedTable& s : rows) {
            rt::RowSet rs;
            t.select(QStringLiteral("SELECT COALESCE(MAX(IID), 0) + 1 FROM %1").arg(s.table), {}, rs);
            *keys << (rs.rowCount() ? rs.value(1, 1).toLong() : 1);
        }
    };
    raw.round = [&t, removed, rows, haveRows, stored, keys, product, more]() -> QString {
        if (!haveRows || stored->billNo.isEmpty())
            return QStringLiteral("no stored document or changed rows to write raw");
        rt::UnitOfWork unit(t);
        for (const QString& table : removed)
            if (t.execute(QStringLiteral("DELETE FROM %1 WHERE BillNO = ?").arg(table), {rt::Value(stored->billNo)})
                != 0)
                return t.sqlErrText();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!insertAgain(t, {rows.at(i)}, keys->at(i), stored->billNo, product))
                return t.sqlErrText().isEmpty() ? QStringLiteral("the raw rows were not stored") : t.sqlErrText();
        if ((more.after && !more.after(stored->billNo)) || !unit.commit())
            return t.sqlErrText().isEmpty() ? QStringLiteral("the raw change was not stored") : t.sqlErrText();
        return {};
    };
    benchab::compare(state, name, change, raw);
}

} // namespace benchdb
