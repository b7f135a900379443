// Rows read elsewhere into a data store in one pass.

#include "runtime/dw/datastore_p.h"

#include "runtime/sql/transaction.h"

#include <algorithm>

namespace rt {

// Both appendRows overloads pair source columns with this store's columns by name, dropping those
// it lacks, and pass appendFilled a callback that writes one row's paired items. appendFilled
// builds all n rows in a batch of its own, then moves the batch to the end of the primary buffer
// and tells of one change.
int DataStore::appendFilled(int n, const std::vector<int>& filled, const std::function<void(DataRow&, int)>& fill)
{
    if (!m_layout)
        return -1;
    const int columns = columnCount();
    // The initial values once, for every row; filled columns need none.
    const DataRow initial = newRow();
    // Columns whose initial value is null are left out too, since a new row's items start null.
    std::vector<int> rest;
    for (int c = 0; c < columns; ++c)
        if (!initial.cell(c).isNull() && std::find(filled.begin(), filled.end(), c) == filled.end())
            rest.push_back(c);
    // Declared before the rows, so that on leaving it is released after the batch is destroyed.
    struct ArenaRef {
        RowArena* arena = RowArena::create();
        ~ArenaRef() { arena->release(); }
    } arena;
    Rows added;
    added.reserve(size_t(std::max(n, 0)));
    for (int r = 0; r < n; ++r) {
        DataRow& row = added.emplace_back(*arena.arena, columns);
        for (int c : rest) {
            const Cell& init = initial.cell(c);
            if (init.isString())
                row.putText(c, init.text());
            else
                row.put(c, Cell(init));
        }
        fill(row, r);
    }
    Rows& primary = m_data->buffers.primary;
    rt::insertRows(primary, primary.size(), std::move(added));
    // 0 means no current row; a current row already set keeps its place, as rows are only added
    // behind it.
    if (m_currentRow == 0 && !primary.empty())
        m_currentRow = 1;
    changed(Change::Rows);
    return std::max(n, 0);
}

int DataStore::appendRows(const RowSet& rows)
{
    std::vector<std::pair<int, int>> at; // set column (1-based) -> item (0-based)
    std::vector<int> filled;
    for (int c = 1; c <= rows.columnCount(); ++c)
        if (const int to = columnNumber(rows.columnNames().at(c - 1)); to > 0) {
            // Set column 3 matching store column 5 is kept as (3, 4).
            at.emplace_back(c, to - 1);
            filled.push_back(to - 1);
        }
    return appendFilled(rows.rowCount(), filled, [&](DataRow& row, int r) {
        for (const auto& [from, to] : at)
            putItem(row, to, rows.value(r + 1, from), m_types[size_t(to)]);
    });
}

int DataStore::appendRows(const DataStore& from)
{
    std::vector<std::pair<int, int>> at; // item of from -> item of this store (both 0-based)
    std::vector<int> filled;
    for (int c = 1; c <= from.columnCount(); ++c)
        if (const int to = columnNumber(from.columnName(c)); to > 0) {
            at.emplace_back(c - 1, to - 1);
            filled.push_back(to - 1);
        }
    const Rows& source = from.m_data->buffers.primary;
    // From this store itself too: the rows go in after all are made.
    const int n = int(source.size());
    return appendFilled(n, filled, [&](DataRow& row, int r) {
        const DataRow& src = source[size_t(r)];
        for (const auto& [f, to] : at) {
            // A row may hold fewer items than its store has columns.
            if (f >= src.size())
                continue;
            const Cell& cell = src.cell(f);
            const ColumnType& t = m_types[size_t(to)];
            // The item stays null rather than taking the column's initial value, because a paired
            // column is in filled and so was skipped there.
            if (cell.isNull())
                continue;
            // Text is written into the new row's own memory; decimals, even from a decimal column,
            // go through columnCell with this store's column type.
            if (cell.isString() && t.type == Type::String)
                row.putText(to, cell.text());
            else if (cell.type() == t.type && t.type != Type::Decimal)
                row.put(to, Cell(cell));
            else
                row.put(to, columnCell(cell.value(), t));
        }
    });
}

} // namespace rt
