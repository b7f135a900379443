#pragma once

// The rows one save stored, read back and inserted again raw: the limit a
// save is held against is the same rows written with nothing else, not
// rows of a few columns that a shop's document never has.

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
// and where it has a product column, line i's product `product(i)`.
inline bool insertAgain(rt::Transaction& t, const QList<SavedTable>& saved, qint64 key, const QString& number,
                        const std::function<QString(int)>& product)
{
    for (const SavedTable& s : saved) {
        const qsizetype iid = columnAt(s.columns, QStringLiteral("IID"));
        const qsizetype no = columnAt(s.columns, QStringLiteral("BillNO"));
        const qsizetype shown = columnAt(s.columns, QStringLiteral("ShowNO"));
        const qsizetype pid = columnAt(s.columns, QStringLiteral("ProductID"));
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
            if (t.execute(s.insertSql, row) != 0)
                return false;
        }
    }
    return true;
}

// Whether the rows stored under `number` hold what `saved` holds, but for
// the columns insertAgain replaces: the columns left out default to null.
inline bool storedAgainAlike(rt::Transaction& t, const QList<SavedTable>& saved, const QString& number)
{
    const QStringList replaced{QStringLiteral("iid"), QStringLiteral("billno"), QStringLiteral("showno"),
                               QStringLiteral("productid")};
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

// The timed loop of a raw bench: one document's saved rows inserted again
// per iteration, in one transaction (numbered RAW<serial>), with `more`
// doing whatever else the bench writes beside them; the last one is then
// checked to hold what the save stored. The rows inserted go again after
// the loop, untimed: the save timed next on the database meets it as this
// bench found it. Left there, they would be hundreds of documents of today
// for the save's products, stores and partner, read by its recalculation as
// the month's movements, and the more of them the faster the inserts ran.
inline void timeInsertAgain(benchmark::State& state, rt::Transaction& t, const QList<SavedTable>& rows, int tables,
                            int& serial, int lines, const std::function<QString(int)>& product,
                            const std::function<bool(const QString& number)>& more = {})
{
    if (rows.size() != tables) {
        state.SkipWithError("no saved rows to insert again");
        return;
    }
    const int first = serial + 1;
    auto removeInserted = [&] {
        if (serial < first)
            return;
        rt::UnitOfWork unit(t);
        for (const SavedTable& s : rows)
            t.execute(QStringLiteral("DELETE FROM %1 WHERE IID >= ? AND IID < ?").arg(s.table),
                      {qint64(50000000) + qint64(first) * lines, qint64(50000000) + qint64(serial + 1) * lines});
        unit.commit();
    };
    for (auto _ : state) {
        ++serial;
        rt::UnitOfWork unit(t);
        const QString number = QStringLiteral("RAW%1").arg(serial);
        if (!insertAgain(t, rows, qint64(50000000) + qint64(serial) * lines, number, product) || (more && !more(number))
            || !unit.commit()) {
            state.SkipWithError(qPrintable(t.sqlErrText()));
            return;
        }
    }
    if (!storedAgainAlike(t, rows, QStringLiteral("RAW%1").arg(serial)))
        state.SkipWithError("the rows inserted again differ from the saved ones");
    removeInserted();
}

} // namespace benchdb
