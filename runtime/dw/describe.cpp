/*
 * Answers textual property queries against a layout. A request is cut into items at blanks outside
 * quotes and parentheses, each item is answered separately, and the answers are joined by newlines
 * in the order asked. An item is either an evaluate call, handed to the layout's evaluator, or a
 * dotted path whose head picks the layout itself or goes through resolve(), which yields an object
 * index and a column number. A "!" stands for a request that cannot be answered, a "?" for a known
 * property without a value.
 */
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layoutschema.h"

namespace rt {

using namespace Qt::StringLiterals;

// Takes "#n" for a column by number, or a name, where an object wins over a column of the same
// name. When no object shows the column, t->object keeps the value Target() gave it, which
// describeObject() tests as object < 0.
bool Layout::resolve(QStringView ref, Target* t) const
{
    *t = Target();
    if (ref.startsWith(u'#')) {
        const QStringView digits = ref.mid(1);
        if (!schema::isWholeNumber(digits) || digits.startsWith(u'-') || digits.startsWith(u'+'))
            return false;
        // A number too large for int converts to 0 and so fails the range check too.
        const int n = digits.toInt();
        if (n < 1 || n > m_columns.size())
            return false;
        t->column = n;
    } else {
        const int i = objectIndex(ref);
        if (i >= 0) {
            t->object = i;
            const int id = m_objects[i].columnId();
            t->column = id >= 1 && id <= m_columns.size() ? id : 0;
            return true;
        }
        t->column = columnNumber(ref);
        if (t->column == 0)
            return false;
    }
    // Several objects may show one column; the first in m_objects order is taken.
    for (int i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].columnId() == t->column) {
            t->object = i;
            break;
        }
    }
    return true;
}

namespace {

// A property expression answers with its quotes, as the layout holds it;
// plain values answer bare.
QString answer(const QString& value) { return isPropertyExpression(value) ? u'"' + value + u'"' : value; }

QString answer(QStringView attr, const QString& value)
{
    return schema::canHoldExpression(attr) ? answer(value) : value;
}

} // namespace

// Quotes, escapes and parentheses stay in the items: a.x evaluate('b c', 1) gives a.x and
// evaluate('b c', 1). A blank request gives an empty list.
QStringList DataStore::describeItems(const QString& request)
{
    QStringList items;
    QString cur;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < request.size(); ++i) {
        const QChar c = request[i];
        if (!quote.isNull()) {
            cur += c;
            // A tilde keeps the character after it from closing the quote; both are copied, so the
            // escape is still there for whoever reads the item.
            if (c == u'~' && i + 1 < request.size())
                cur += request[++i];
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray ')' takes depth below zero; the blank test uses <= 0 so that items are still
            // separated after it.
            --depth;
        } else if (c.isSpace() && depth <= 0) {
            if (!cur.isEmpty())
                items.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.isEmpty())
        items.append(cur);
    return items;
}

QString Layout::describe(const QString& request) const
{
    const QStringList items = DataStore::describeItems(request);
    if (items.isEmpty())
        return QStringLiteral("!");
    QStringList answers;
    for (const QString& item : items)
        answers.append(describeOne(item));
    return answers.join(u'\n');
}

QString Layout::describeOne(const QString& path) const
{
    // The parenthesis is required so that a path whose head merely begins with this word, such as
    // evaluate_1.x, is still looked up as an object.
    if (path.startsWith(u"evaluate", Qt::CaseInsensitive) && QStringView(path).mid(8).trimmed().startsWith(u'('))
        return describeEvaluate(path);
    const qsizetype dot = path.indexOf(u'.');
    // Both sides of the first dot must be non-empty: ".x" and "a." are refused, "a.b.c" gives "a"
    // and "b.c".
    if (dot <= 0 || dot == path.size() - 1)
        return QStringLiteral("!");
    const QString head = path.left(dot);
    const QString rest = path.mid(dot + 1);
    if (head.compare(QLatin1String(rootName), Qt::CaseInsensitive) == 0)
        return describeRoot(rest);
    Target t;
    if (!resolve(head, &t))
        return QStringLiteral("!");
    return describeObject(t, rest);
}

// The whole item is checked before the evaluator runs: a missing quote, comma or row, text after
// the closing parenthesis, or no evaluator set all give "!".
QString Layout::describeEvaluate(const QString& request) const
{
    LayoutReader r(request);
    r.readWord();
    r.skipSpace();
    r.take(u'(');
    r.skipSpace();
    const QChar q = r.peek();
    if (q != u'\'' && q != u'"')
        return QStringLiteral("!");
    LayoutAttribute expr;
    if (!r.readValue(&expr))
        return QStringLiteral("!");
    r.skipSpace();
    if (!r.take(u','))
        return QStringLiteral("!");
    r.skipSpace();
    const QString row = r.readWord();
    r.skipSpace();
    if (!r.take(u')') || !schema::isWholeNumber(row))
        return QStringLiteral("!");
    r.skipSpace();
    if (!r.atEnd() || !m_evaluator)
        return QStringLiteral("!");
    return m_evaluator(expr.value, row.toInt());
}

QString Layout::describeRoot(const QString& path) const
{
    const QString p = path.toLower();
    if (p == u"syntax")
        return syntax();
    if (p == u"syntax.modified")
        return m_modified ? QStringLiteral("yes") : QStringLiteral("no");
    if (p == u"objects") {
        QStringList names;
        for (const LayoutObject& o : m_objects)
            names.append(o.name());
        return names.join(u'\t');
    }
    if (p == u"column.count")
        return QString::number(m_columns.size());
    if (p.startsWith(u"table.")) {
        QString attr = p.mid(6);
        if (!schema::isTableProperty(attr))
            return QStringLiteral("!");
        if (attr == u"select")
            attr = QStringLiteral("retrieve");
        const LayoutAttribute* a = m_table.find(attr);
        // An empty stored value counts as none here, whereas the bands and groups below answer a
        // stored attribute even when it is empty.
        return a && !a->value.isEmpty() ? answer(a->value) : QStringLiteral("?");
    }
    const QStringList parts = p.split(u'.');
    if (parts.size() == 2
        && (parts[0] == u"header" || parts[0] == u"detail" || parts[0] == u"summary" || parts[0] == u"footer")) {
        if (!schema::isBandAttribute(parts[1]))
            return QStringLiteral("!");
        const LayoutBand* b = band(parts[0]);
        const LayoutAttribute* a = b ? b->attrs.find(parts[1]) : nullptr;
        if (a)
            return answer(a->value);
        // Height is the one band attribute with a default: it answers 0 when the band is absent or
        // has none set.
        return parts[1] == u"height" ? QStringLiteral("0") : QStringLiteral("?");
    }
    if (parts.size() == 3 && (parts[0] == u"header" || parts[0] == u"trailer")) {
        if (!schema::isWholeNumber(parts[1]) || !schema::isBandAttribute(parts[2]))
            return QStringLiteral("!");
        const LayoutGroup* g = group(parts[1].toInt());
        if (!g)
            return QStringLiteral("!");
        // A group keeps header and trailer attributes in one list, so header.2.height looks up
        // header.height in group 2.
        const LayoutAttribute* a = g->attrs.find(QString(parts[0] + u'.' + parts[2]));
        if (a)
            return answer(a->value);
        return parts[2] == u"height" ? QStringLiteral("0") : QStringLiteral("?");
    }
    if (const LayoutAttribute* a = m_root.find(p))
        return answer(a->value);
    if (schema::isRootProperty(p))
        return schema::rootDefault(p);
    return QStringLiteral("!");
}

// With t.object < 0 the column's definition alone answers, so t.column must then be valid.
// Otherwise the object answers, and a shown column falls back on its definition.
QString Layout::describeObject(const Target& t, const QString& path) const
{
    const QString a = path.toLower();
    if (t.object < 0) {
        // A column the layout does not show.
        const AttributeList& col = m_columns[t.column - 1];
        if (a == u"type")
            return QStringLiteral("column");
        if (a == u"name")
            return col.value(u"name");
        if (a == u"id")
            return QString::number(t.column);
        if (a == u"coltype")
            return col.value(u"type", QStringLiteral("?"));
        if (a == u"attributes")
            return schema::attributeNames(u"column").join(u'\t');
        if (schema::isGeometryAttribute(a))
            return QString();
        if (const LayoutAttribute* x = col.find(a); x && a != u"type")
            return x->value;
        return schema::isKnownAttribute(u"column", a) ? QStringLiteral("?") : QStringLiteral("!");
    }
    const LayoutObject& o = m_objects[t.object];
    if (a == u"type")
        return o.kind;
    if (a == u"attributes") {
        // Schema names come first, then what this object carries beyond them; comparing without
        // case keeps an attribute found in both from being listed twice.
        QStringList names = schema::attributeNames(o.kind);
        for (const LayoutAttribute& x : o.attrs.items()) {
            if (!names.contains(x.name, Qt::CaseInsensitive))
                names.append(x.name);
        }
        return names.join(u'\t');
    }
    if (o.kind == u"column") {
        if (a == u"coltype")
            return t.column ? m_columns[t.column - 1].value(u"type", QStringLiteral("?")) : QStringLiteral("?");
        // A table column attribute set on the object itself wins over the column's definition,
        // which is consulted just when the object has none.
        if (schema::isTableColumnAttribute(a) && !o.attrs.contains(a)) {
            const LayoutAttribute* x = t.column ? m_columns[t.column - 1].find(a) : nullptr;
            return x ? x->value : QStringLiteral("?");
        }
    }
    if (const LayoutAttribute* x = o.attrs.find(a))
        return answer(a, x->value);
    return schema::isKnownAttribute(o.kind, a) ? schema::objectDefault(a) : QStringLiteral("!");
}

} // namespace rt
