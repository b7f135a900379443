#pragma once

#include "runtime/core/value.h"
#include "runtime/dw/layout.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace rt {

namespace detail {
class KeptAggregate;
enum class AggregateKind;
}

class Expression;

// Where an expression is evaluated while a page is drawn: the page it is on
// and the rows its aggregates cover (a group's rows in group bands, all rows
// elsewhere). Rows count from 1; lastRow 0 means "up to the last row".
struct RenderScope {
    int page = 1;
    int pageCount = 1;
    int firstRow = 1;
    int lastRow = 0;
    // The detail rows of the page being drawn, for FOR PAGE aggregates;
    // without a page (onPage false) they have no rows to answer from.
    bool onPage = false;
    int pageFirstRow = 1;
    int pageLastRow = 0;
    int pagesAcross = 1; // pagecountacross()
};

// What the band renderer draws from: a layout and its rows. A data store
// implements it over its primary buffer; tests over a few rows in memory.
// Rows and columns count from 1.
class RenderSource {
public:
    virtual ~RenderSource();

    virtual const Layout& layout() const = 0;
    virtual int rowCount() const = 0;
    virtual Value item(int row, int column) const = 0;
    // A column's sum, count or average over its rows first..last folded
    // from their stored items, where the source holds them; false: fold
    // the items' values instead.
    virtual bool foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const
    {
        (void)kind, (void)column, (void)first, (void)last, (void)out;
        return false;
    }
    virtual int currentRow() const { return 0; }

    // The text column `column` shows on a row: the display value of its
    // code table ("disp TAB data / …") when it has one, else the item under
    // the display format (a null item shows as "").
    virtual QString itemText(int row, int column, const QString& format) const;

    // A computed field by name on a row; null for an unknown name or a
    // failing expression.
    virtual Value computed(const QString& name, int row, const RenderScope& scope) const;

    // Any expression of the layout (property expressions, visible, compute
    // expressions) on a row. Null on failure, with the reason in *error.
    virtual Value evaluate(const QString& expression, int row, const RenderScope& scope,
                           QString* error = nullptr) const;

    // Whether `row` begins a new group of `level`: the first row, or a row
    // where any by-column of that level or of an outer level differs from
    // the row before.
    virtual bool isGroupStart(int level, int row) const;

    // describe('…') inside expressions.
    virtual QString describe(const QString& path) const { return layout().describe(path); }

    // Keeps aggregate values (a footer's sum(x for all)) from one paint to
    // the next. Only for an owner that calls rowChanged() whenever an item
    // changes and dropCaches() whenever the rows change.
    void setKeepAggregates(bool keep)
    {
        m_keepAggregates = keep;
        m_aggregates.clear();
    }
    bool keepsAggregates() const { return m_keepAggregates; }
    void dropCaches() { m_aggregates.clear(); }
    // An item of the row changed: kept aggregates over the row follow it.
    void rowChanged(int row);

protected:
    // itemText for the column's display object o (may be null).
    QString codeTableText(int row, int column, const LayoutObject* o, const QString& format) const;

private:
    friend class ScopedContext;
    struct AggregateKey {
        const void* node;
        int first, last;
        bool operator==(const AggregateKey&) const = default;
    };
    friend size_t qHash(const AggregateKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, quintptr(k.node), k.first, k.last);
    }
    bool m_keepAggregates = false;
    struct KeptValue {
        Value value;
        std::shared_ptr<detail::KeptAggregate> kept; // null: dropped on a change
    };
    mutable QHash<AggregateKey, KeptValue> m_aggregates; // rows of the source

private:
    const Expression* compiled(const QString& text, QString* error) const;
    mutable QHash<QString, std::shared_ptr<const std::optional<Expression>>> m_expressions;
    mutable int m_depth = 0; // computed fields that name each other
};

// Splits a code table "disp TAB data / disp TAB data /" into pairs. A "/",
// tab or backslash behind a backslash is part of its entry; any other
// backslash is a character of its own.
QList<QPair<QString, QString>> codeTableEntries(const QString& values);
// The code table of these (display, data) pairs, each "/", tab and
// backslash inside an entry behind a backslash: names that hold them are
// entries as they are.
QString codeTableValues(const QList<QPair<QString, QString>>& entries);

} // namespace rt
