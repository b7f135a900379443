/*
 * Evaluates a layout's expressions over its rows and turns stored items into shown text.
 * evaluate() takes an expression from the compile cache and runs it in a ScopedContext, which
 * counts rows from the scope's first row and maps them back to source rows; a computed field met
 * on the way returns through computed() into evaluate(). Kept aggregates are stored in the source
 * under source row numbers, so contexts with different scopes can share them. rowChanged() patches
 * or drops the ones that cover a changed row.
 */
#include "runtime/dw/rendersource.h"

#include "runtime/core/format.h"
#include "runtime/dw/aggregate.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/expression_p.h"

#include <QRegularExpression>

namespace rt {

// The expression context of one evaluation: the source's rows, narrowed to
// the scope's rows so that aggregates in a group band cover that group.
class ScopedContext : public ExpressionContext {
public:
    ScopedContext(const RenderSource& s, const RenderScope& scope) : m_s(s), m_scope(scope)
    {
        const int rows = s.rowCount();
        // A scope of rows 4 to 6 gives three local rows, 1 to 3. An empty source leaves m_first at
        // 1 and m_last at 0, so rowCount() is 0.
        m_first = std::clamp(scope.firstRow, 1, std::max(rows, 1));
        m_last = scope.lastRow <= 0 ? rows : std::min(scope.lastRow, rows);
    }

    // The result may be zero or negative for a source row before the scope: with m_first 4, row 2
    // becomes -1, and item() adds the 3 back.
    int toLocal(int row) const { return row - m_first + 1; }

    int columnNumber(const QString& name) const override { return m_s.layout().columnNumber(name); }
    int columnCount() const override { return m_s.layout().columnCount(); }
    int rowCount() const override { return std::max(0, m_last - m_first + 1); }
    Value item(int row, int column) const override
    {
        // The bounds are those of the whole source, not of the narrowed rows, because page and
        // group aggregates ask for local rows outside the scope.
        const int r = row + m_first - 1;
        if (r < 1 || r > m_s.rowCount() || column < 1 || column > columnCount())
            return Value();
        return m_s.item(r, column);
    }
    bool foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const override
    {
        // A range that leaves the source returns false, so the caller folds the values one by one
        // through item().
        const int a = first + m_first - 1, b = last + m_first - 1;
        return a >= 1 && b <= m_s.rowCount() && column >= 1 && column <= columnCount()
            && m_s.foldColumn(kind, column, a, b, out);
    }
    bool hasComputed(const QString& name) const override
    {
        const LayoutObject* o = m_s.layout().object(name);
        return o && o->kind == u"compute";
    }
    Value computed(const QString& name, int row) const override
    {
        // The scope goes along unchanged, so aggregates inside the computed field cover the same
        // rows as those of the expression that names it.
        return m_s.computed(name, row + m_first - 1, m_scope);
    }
    int currentRow() const override { return m_s.currentRow(); }
    bool aggregateRows(AggregateScope scope, int level, int row, int* first, int* last) const override
    {
        // Group and page ranges are worked out here from the source; other scopes are left to the
        // base class, which sees the narrowed rows.
        if (scope == AggregateScope::Group)
            return groupRows(level, row, first, last);
        if (scope != AggregateScope::Page)
            return ExpressionContext::aggregateRows(scope, level, row, first, last);
        if (!m_scope.onPage)
            return false;
        // The page's rows may lie outside a group band's narrowed rows;
        // item() and computed() reach them through the same offset.
        const int a = std::max(m_scope.pageFirstRow, 1);
        // In a band narrowed from row 4, page rows 5 to 9 become local rows 2 to 6. A page without
        // rows gets a last row one below the first, which is an empty range.
        const int b = std::min(m_scope.pageLastRow, m_s.rowCount());
        *first = toLocal(a);
        *last = b >= a ? toLocal(b) : *first - 1;
        return true;
    }
    int page() const override { return m_scope.page; }
    int pageCount() const override { return m_scope.pageCount; }
    int pageCountAcross() const override { return std::max(1, m_scope.pagesAcross); }
    QString describe(const QString& path) const override { return m_s.describe(path); }
    bool cachedAggregate(const void* node, int first, int last, Value* value) const override
    {
        if (!m_s.m_keepAggregates)
            return false;
        // The key holds source rows. Local rows would make the first rows of two different groups
        // look like the same range.
        const auto it = m_s.m_aggregates.constFind({node, first + m_first - 1, last + m_first - 1});
        if (it == m_s.m_aggregates.constEnd())
            return false;
        *value = it.value().value;
        return true;
    }
    void keepAggregate(const void* node, int first, int last, const Value& value,
                       std::shared_ptr<detail::KeptAggregate> kept) const override
    {
        if (m_s.m_keepAggregates)
            m_s.m_aggregates.insert({node, first + m_first - 1, last + m_first - 1}, {value, std::move(kept)});
    }
    bool keepsAggregateRows() const override { return m_s.m_keepAggregates; }

private:
    // FOR GROUP n: the rows of the level-n group that holds the row, found
    // through the source's group breaks (outside the narrowed rows too).
    bool groupRows(int level, int row, int* first, int* last) const
    {
        // False means the layout has no such group level; a row outside the source is still
        // answered, with an empty range.
        const Layout& l = m_s.layout();
        if (!l.group(level))
            return false;
        const int rows = m_s.rowCount();
        const int r = row + m_first - 1;
        if (r < 1 || r > rows) {
            *first = 1;
            *last = 0;
            return true;
        }
        int a = r, b = r;
        // Walks outwards from the row to the nearest breaks. With groups starting at rows 1, 4 and
        // 8, row 5 gives 4 to 7. The work grows with the size of the group.
        while (a > 1 && !m_s.isGroupStart(level, a))
            --a;
        while (b < rows && !m_s.isGroupStart(level, b + 1))
            ++b;
        *first = toLocal(a);
        *last = toLocal(b);
        return true;
    }

    const RenderSource& m_s;
    RenderScope m_scope;
    int m_first = 1;
    int m_last = 0;
};

namespace {

bool sameValue(const Value& a, const Value& b)
{
    // Null equals only null, so a run of null by-values forms one group of its own.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return Value::order(a, b) == 0;
}

} // namespace

RenderSource::~RenderSource() = default;

QList<QPair<QString, QString>> codeTableEntries(const QString& values)
{
    QList<QPair<QString, QString>> out;
    QString display, data;
    bool inData = false, any = false;
    // Closes the entry being read. An entry without a tab serves as both display and data, and an
    // empty stretch between two slashes adds nothing: "Yes TAB 1/No/" gives (Yes, 1) and (No, No).
    auto end = [&] {
        if (any)
            out.append({display, inData ? data : display});
        display.clear();
        data.clear();
        inData = any = false;
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        QChar c = values.at(i);
        if (c == u'/') {
            end();
            continue;
        }
        any = true;
        // Only the first tab separates; a later one in the same entry falls through and becomes
        // part of the data.
        if (c == u'\t' && !inData) {
            inData = true;
            continue;
        }
        if (c == u'\\' && i + 1 < values.size()
            && (values.at(i + 1) == u'/' || values.at(i + 1) == u'\t' || values.at(i + 1) == u'\\'))
            c = values.at(++i);
        (inData ? data : display) += c;
    }
    // The last entry needs no closing slash. After one, nothing has been read and this call adds
    // no pair.
    end();
    return out;
}

QString codeTableValues(const QList<QPair<QString, QString>>& entries)
{
    // Escapes exactly the characters that codeTableEntries() unescapes, so the pairs survive a
    // round trip. The backslash has to be among them, or one at the end of an entry would swallow
    // the separator.
    auto escaped = [](const QString& text) {
        QString out;
        for (const QChar c : text) {
            if (c == u'/' || c == u'\t' || c == u'\\')
                out += u'\\';
            out += c;
        }
        return out;
    };
    QString out;
    for (const auto& [display, data] : entries)
        out += escaped(display) + u'\t' + escaped(data) + u'/';
    return out;
}

QString RenderSource::itemText(int row, int column, const QString& format) const
{
    return codeTableText(row, column, layout().columnObject(column), format);
}

QString RenderSource::codeTableText(int row, int column, const LayoutObject* o, const QString& format) const
{
    const Value v = item(row, column);
    const Layout& l = layout();
    QString values;
    // The column's own table wins; the display object's is used only when the column has none.
    if (column >= 1 && column <= l.columnCount())
        values = l.columns().at(column - 1).value(u"values");
    if (values.isEmpty() && o)
        values = o->attrs.value(u"values");
    if (!values.isEmpty() && !values.contains(u'/') && !values.contains(u'\t'))
        values.clear(); // not a code table
    if (!values.isEmpty()) {
        // A null item is looked up as empty text, so an entry with empty data supplies the display
        // for null.
        const QString text = v.isNull() ? QString() : v.toString();
        for (const auto& [display, data] : codeTableEntries(values)) {
            if (data == text)
                return display;
            // 1 and 1.00 are one code of a numeric column.
            if (v.isNumber() && !data.isEmpty() && sameValue(v, Value(data).toDecimal()))
                return display;
        }
    }
    // Reached without a code table and also when no entry matches, so an unknown code shows as the
    // item itself.
    return rt::format(v, format.isEmpty() ? QStringLiteral("[general]") : format);
}

// Failures are cached too, as an empty optional, so a bad expression is compiled once and only
// that first call receives the compiler's reason. The shared pointer keeps the returned address
// valid when the hash grows.
const Expression* RenderSource::compiled(const QString& text, QString* error) const
{
    auto it = m_expressions.find(text);
    if (it == m_expressions.end()) {
        QString why;
        auto e = std::make_shared<const std::optional<Expression>>(Expression::compile(text, &why));
        it = m_expressions.insert(text, e);
        if (!*e && error)
            *error = why;
    }
    return it.value()->has_value() ? &**it.value() : nullptr;
}

Value RenderSource::evaluate(const QString& expression, int row, const RenderScope& scope, QString* error) const
{
    const Expression* e = compiled(expression, error);
    if (!e) {
        if (error && error->isEmpty())
            *error = QStringLiteral("expression does not compile");
        return Value();
    }
    // "for all" keeps an aggregate on every row inside a group band too.
    static const QRegularExpression forAll(QStringLiteral("\\bfor\\s+all\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The widened scope holds for the whole expression: other aggregates written beside the "for
    // all" one lose the band's narrowing as well.
    RenderScope s = scope;
    if (expression.contains(forAll)) {
        s.firstRow = 1;
        s.lastRow = 0;
    }
    ScopedContext context(*this, s);
    // The row is converted by the context just built, since widening changes the offset: source
    // row 5 is local row 2 in a scope from row 4, but 5 once the scope is widened.
    return e->evaluate(context, context.toLocal(row), error);
}

Value RenderSource::computed(const QString& name, int row, const RenderScope& scope) const
{
    const LayoutObject* o = layout().object(name);
    if (!o || o->kind != u"compute")
        return Value();
    // Two computed fields that name each other would recurse for ever.
    if (m_depth > 32)
        return Value();
    // Counts nesting, not calls, and is shared by all computed fields of this source. Each call
    // must therefore undo its step before it returns.
    ++m_depth;
    const Value v = evaluate(o->attrs.value(u"expression"), row, scope);
    --m_depth;
    return v;
}

void RenderSource::rowChanged(int row)
{
    if (m_aggregates.isEmpty())
        return;
    const RenderScope whole;
    // With this scope local and source rows coincide, so row is passed on unconverted below.
    const ScopedContext context(*this, whole); // its rows are the source's
    for (auto it = m_aggregates.begin(); it != m_aggregates.end();) {
        const AggregateKey& k = it.key();
        if (row < k.first || row > k.last) {
            ++it;
            continue;
        }
        KeptValue& kept = it.value();
        const auto* node = static_cast<const Expression::Node*>(k.node);
        Value v;
        // Evaluates the aggregate's argument again for this row and swaps it in at its offset: for
        // a range of 4 to 9, row 6 is offset 2. If there is no kept state, or either step fails,
        // the entry is erased and the next use computes it afresh.
        if (kept.kept && detail::evaluateNode(*node->args[0], context, row, &v)
            && kept.kept->replace(size_t(row - k.first), v)) {
            kept.value = kept.kept->result();
            ++it;
        } else {
            it = m_aggregates.erase(it);
        }
    }
}

bool RenderSource::isGroupStart(int level, int row) const
{
    if (row <= 1)
        return true;
    if (row > rowCount())
        return false;
    const Layout& l = layout();
    for (const LayoutGroup& g : l.groups()) {
        // A change in an outer level also breaks the inner ones, so levels up to the asked one are
        // compared. Only neighbouring rows are looked at: equal values that are not adjacent form
        // separate groups.
        if (g.level > level)
            continue;
        for (const QString& by : g.by) {
            const int c = l.columnNumber(by);
            if (c > 0 && !sameValue(item(row, c), item(row - 1, c)))
                return true;
        }
    }
    return false;
}

} // namespace rt
