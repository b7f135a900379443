#pragma once

#include "runtime/core/value.h"

#include <QString>
#include <memory>
#include <optional>

namespace rt {

class Cell;
namespace detail {
class KeptAggregate;
enum class AggregateKind;
}

// The rows an aggregate covers: FOR ALL, FOR GROUP n, FOR PAGE.
enum class AggregateScope { All, Group, Page };

// What an expression reads: the rows of a data window and the state of
// the page being drawn. Rows and columns count from 1.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // Column number by name (without regard to case); 0 when unknown.
    virtual int columnNumber(const QString& name) const = 0;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual Value item(int row, int column) const = 0;
    // The stored item itself where the context holds cells (a data store):
    // passes over many rows read it without making a Value. nullptr: read
    // item() instead.
    virtual const Cell* cell(int row, int column) const { return nullptr; }
    // Every stored item of a row at once, in column order (columnCount()
    // of them), where the context keeps them side by side; nullptr: ask
    // cell() for each.
    virtual const Cell* rowCells(int row) const { return nullptr; }
    // A column's sum, count or average over rows first..last folded from
    // its stored items (detail::foldCells), where the context holds them;
    // false: fold its values instead.
    virtual bool foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const
    {
        (void)kind, (void)column, (void)first, (void)last, (void)out;
        return false;
    }
    // Computed fields by name, evaluated on a row.
    virtual bool hasComputed(const QString& name) const { return false; }
    virtual Value computed(const QString& name, int row) const { return Value(); }
    virtual int currentRow() const { return 0; }
    virtual int page() const { return 1; }
    virtual int pageCount() const { return 1; }
    virtual int pageCountAcross() const { return 1; }
    // The rows [first, last] that an aggregate of the scope covers when
    // evaluated on a row (level: the group level). By default FOR ALL covers
    // every row and the others are refused (they need groups and pages).
    virtual bool aggregateRows(AggregateScope scope, int level, int row, int* first, int* last) const
    {
        if (scope != AggregateScope::All)
            return false;
        *first = 1;
        *last = rowCount();
        return true;
    }
    // describe('path') inside an expression.
    virtual QString describe(const QString& path) const { return QStringLiteral("!"); }
    // A context whose rows stay as they are between evaluations may keep
    // aggregate values: the aggregate `node` over rows [first, last] (this
    // context's numbering). False: not kept (compute it).
    virtual bool cachedAggregate(const void* node, int first, int last, Value* value) const { return false; }
    // kept, when given, follows a change of one row (keepsAggregateRows()).
    virtual void keepAggregate(const void* node, int first, int last, const Value& value,
                               std::shared_ptr<detail::KeptAggregate> kept) const
    {
    }
    virtual bool keepsAggregateRows() const { return false; }
};

// The layout expression language: parsed once, evaluated per row.
// Operators + - * / ^, unary -, = <> < > <= >=, AND OR NOT, LIKE (% and _,
// case-sensitive), IN (…); texts in single or double quotes with ~
// escapes; numbers; dates and datetimes written bare (2017-12-01,
// 2017-12-01 08:30:00); columns by name or #n; computed fields by name;
// if(), case(x WHEN v THEN r … ELSE e), aggregates sum/count/max/min/avg
// (x FOR ALL | FOR GROUP n | FOR PAGE; without FOR: all rows), getrow(), currentrow(), page(), pagecount(),
// pagecountacross(), rgb(), bitmap(), describe(); the runtime's built-ins;
// and the registered global functions. Null follows rt::Value's rules.
struct SyntaxError;

class Expression {
public:
    struct Node;

    // nullopt and the reason in *error when the text does not parse.
    static std::optional<Expression> compile(const QString& text, QString* error = nullptr);
    // The same, with where it failed (line and column in the text) and what
    // was expected there in *where.
    static std::optional<Expression> compile(const QString& text, QString* error, SyntaxError* where);

    // The value on a row; on a failure (unknown name, division by zero, a
    // failing function) null, with the reason in *error. Never throws.
    Value evaluate(const ExpressionContext& context, int row, QString* error = nullptr) const;

    const QString& text() const { return m_text; }
    // The parsed tree (nullptr before a compile); see expression_p.h.
    const Node* rootNode() const { return m_root.get(); }

private:
    QString m_text;
    std::shared_ptr<const Node> m_root;
};

} // namespace rt
