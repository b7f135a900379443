#pragma once

// Internals shared by the data store's source files.

#include "runtime/dw/aggregate.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/filtertexts.h"
#include "runtime/dw/layout.h"

#include <QHash>
#include <optional>
#include <vector>

namespace rt {

// What shareData shares: the rows and the filter that chooses among them,
// and who shows them (told of every change).
struct DataStore::Shared {
    DataBuffers buffers;
    QString filterText;
    std::optional<Expression> filter;
    std::vector<DataStore*> members;
    // Every change of these rows, told or not, counted before any filter
    // pass over the changed rows: the kept texts rest on it.
    quint64 changes = 0;
    FilterTexts filterTexts;
    // Columns every inserted row carries beside the layout's (setInsertValue).
    QList<std::pair<QString, Value>> insertValues;
};

struct DataStore::Compiled {
    struct Compute {
        QString name;
        QString band;
        std::optional<Expression> expr;
    };
    struct SortKey {
        int column = 0; // a plain column: read directly
        std::optional<Expression> expr;
        bool descending = false;
    };
    std::vector<Compute> computes;
    QHash<QString, int> byName; // lower-case name → computes index
    std::vector<SortKey> sort;
    mutable int depth = 0; // computed fields reading computed fields
    // Names as expressions spell them → column number (0 unknown) or
    // computes index (-1 unknown): expressions look names up on every row.
    mutable QHash<QString, int> columnLookup;
    mutable QHash<QString, int> computeLookup;
    // Each column's name in small letters → the first column of that name:
    // a name spelt otherwise is found without comparing it with every column.
    QHash<QString, int> columnsByLower;

    int computeIndex(const QString& name) const
    {
        const auto it = computeLookup.constFind(name);
        if (it != computeLookup.cend())
            return *it;
        const int i = byName.value(name.trimmed().toLower(), -1);
        computeLookup.insert(name, i);
        return i;
    }
};

// Expressions over a list of rows of a data store (its primary buffer, or
// all rows while a filter is applied).
class DataStoreContext : public ExpressionContext {
public:
    // The rows' shared state, for the store's free functions.
    static DataStore::Shared& shared(DataStore& ds) { return *ds.m_data; }

    DataStoreContext(const DataStore& ds, const Rows& rows) : m_ds(ds), m_rows(rows), m_columns(ds.columnCount()) {}
    int columnNumber(const QString& name) const override { return m_ds.columnNumber(name); }
    int columnCount() const override { return m_ds.columnCount(); }
    int rowCount() const override { return int(m_rows.size()); }
    Value item(int row, int column) const override
    {
        if (row < 1 || row > int(m_rows.size()) || column < 1 || column > m_rows[row - 1].size())
            return Value();
        return m_rows[row - 1].value(column - 1);
    }
    const Cell* cell(int row, int column) const override
    {
        if (row < 1 || row > int(m_rows.size()) || column < 1 || column > m_rows[row - 1].size())
            return nullptr;
        return &m_rows[row - 1].cell(column - 1);
    }
    bool foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const override
    {
        return first >= 1 && column >= 1
            && detail::foldCells(kind, m_rows, size_t(first - 1), size_t(last - 1), column - 1, out);
    }
    const Cell* rowCells(int row) const override
    {
        if (row < 1 || row > int(m_rows.size()))
            return nullptr;
        const DataRow& r = m_rows[row - 1];
        return r.size() > 0 && r.size() >= m_columns ? &r.cell(0) : nullptr;
    }
    bool hasComputed(const QString& name) const override;
    Value computed(const QString& name, int row) const override;
    int currentRow() const override { return m_ds.getRow(); }
    int pageCountAcross() const override { return m_ds.pagesAcross(); }
    // FOR GROUP n: the rows between the group breaks around the row; FOR
    // PAGE: the rows the renderer said the current page shows.
    bool aggregateRows(AggregateScope scope, int level, int row, int* first, int* last) const override;
    QString describe(const QString& path) const override { return m_ds.describe(path); }

private:
    const DataStore& m_ds;
    const Rows& m_rows;
    int m_columns; // the layout's, as the context was made
};

// A value read from a database into an item of a retrieved row: as
// columnCell, a text in the row's memory.
inline void putItem(DataRow& row, int c, const Value& v, const ColumnType& t)
{
    if (v.isString() && t.type == Type::String)
        row.putText(c, v.asString());
    else
        row.put(c, columnCell(v, t));
}

// Quoted field of tab text: "…" with quotes doubled, when the value holds a
// tab, a line end or starts with a quote.
QString tabField(const QString& text);

} // namespace rt
