/*
 * Carries out modify commands, whose clauses set properties or create and destroy objects and
 * columns of a Layout. Layout::modify reads clause after clause with a LayoutReader and hands each
 * to assign, create, destroy or destroyColumn, which answer with an error text, empty for success.
 * assign splits the path and passes it on to assignRoot or assignObject; checkValue tests values
 * bound for display objects. Several clauses run on a copy that replaces the layout once the last
 * has succeeded, so a failing command leaves nothing half done. During a command m_accepted points
 * to the expressions already found valid.
 */
#include "runtime/dw/layout.h"

#include "runtime/core/limits.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layoutschema.h"

namespace rt {

using namespace Qt::StringLiterals;

namespace {

// Object names: no blank, comma, quote, full stop or bracket, so that they
// stand bare in layout text and in property paths.
bool isValidName(const QString& name)
{
    // An empty name has no character for the loop below to refuse, so it is turned down here.
    if (name.isEmpty() || name.startsWith(u'#'))
        return false;
    for (const QChar c : name) {
        // The test follows Unicode and takes one QChar at a time: 'städte' passes, but a letter
        // outside the basic plane arrives as two surrogates, neither of them a letter, and is
        // refused.
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'-'))
            return false;
    }
    return true;
}

// Narrower than parseFlag: 1, 0, true and false are refused, and so is a property expression,
// because the whole value is compared.
bool isYesNo(const QString& v)
{
    return v.compare(u"yes", Qt::CaseInsensitive) == 0 || v.compare(u"no", Qt::CaseInsensitive) == 0;
}

QString unknownProperty(const QString& path) { return QStringLiteral("unknown property '%1'").arg(path); }

} // namespace

// An empty result means success; an error text begins with the 1-based column in the command. A
// blank command succeeds without a change.
QString Layout::modify(const QString& command)
{
    // One text assignment (a page label kept up to date) fails before it
    // changes anything: it needs no working copy of the whole layout.
    if (const std::optional<TextAssignment> one = readTextAssignment(command)) {
        QSet<QString> accepted;
        // The set lives in this block, so the pointer is taken back before returning, after a
        // failed assignment too.
        m_accepted = &accepted;
        const QString error = assign(one->path, one->value);
        m_accepted = nullptr;
        return error.isEmpty() ? QString() : QStringLiteral("Column %1: %2").arg(one->start + 1).arg(error);
    }
    // Each clause sees the effect of those before it, as they share this copy: in 'create
    // text(name=t_a) t_a.x=10' the second clause finds t_a.
    Layout work = *this;
    QSet<QString> accepted;
    work.m_accepted = &accepted;
    LayoutReader r(command);
    for (;;) {
        r.skipSpace();
        if (r.atEnd())
            break;
        const int start = r.position();
        // Errors of meaning are reported at this offset, which create moves to the attribute that
        // failed. Syntax errors use the reader's own position instead.
        int at = start;
        const QString word = r.readWord();
        QString error;
        // What an expression may name changes with these clauses: what was
        // accepted before them is checked again after them.
        const bool renames = word.compare(u"create", Qt::CaseInsensitive) == 0
            || word.compare(u"destroy", Qt::CaseInsensitive) == 0 || word.endsWith(u".name", Qt::CaseInsensitive);
        if (renames)
            accepted.clear();
        if (word.isEmpty()) {
            r.fail(QStringLiteral("a property assignment, create or destroy"));
        } else if (word.compare(u"create", Qt::CaseInsensitive) == 0) {
            r.skipSpace();
            const QString kind = r.readWord();
            r.skipSpace();
            if (kind.isEmpty()) {
                r.fail(QStringLiteral("an object kind after 'create'"));
            } else if (!r.take(u'(')) {
                r.fail(QStringLiteral("'(' after 'create %1'").arg(kind));
            } else {
                AttributeList attrs;
                QList<int> positions;
                if (r.readAttributes(&attrs, nullptr, &positions)) {
                    // readAttributes stops at the closing bracket without consuming it; left
                    // there, it would be read as the start of the next clause.
                    r.take(u')');
                    error = work.create(kind, attrs, positions, &at);
                }
            }
        } else if (word.compare(u"destroy", Qt::CaseInsensitive) == 0) {
            r.skipSpace();
            const QString name = r.readWord();
            if (name.isEmpty()) {
                r.fail(QStringLiteral("an object name after 'destroy'"));
            } else if (name.compare(u"column", Qt::CaseInsensitive) == 0) {
                // After destroy, 'column' is a keyword whatever the objects are called: 'destroy
                // column city' removes the table column, 'destroy city' just the display object.
                r.skipSpace();
                const QString column = r.readWord();
                if (column.isEmpty())
                    r.fail(QStringLiteral("a column name after 'destroy column'"));
                else
                    error = work.destroyColumn(column);
            } else {
                error = work.destroy(name);
            }
        } else {
            r.skipSpace();
            if (!r.take(u'=')) {
                r.fail(QStringLiteral("'=' after '%1'").arg(word));
            } else {
                r.skipSpace();
                LayoutAttribute value;
                // No bracket encloses a clause, so a ')' does not end a bare value here as it does
                // inside a statement.
                if (r.readValue(&value, false))
                    error = work.assign(word, value);
            }
        }
        // create checks its expressions before the new object is in the layout, so what it
        // accepted is dropped as well.
        if (renames)
            accepted.clear();
        if (r.failed())
            return QStringLiteral("Column %1: expected %2").arg(r.error().position + 1).arg(r.error().expected);
        if (!error.isEmpty())
            return QStringLiteral("Column %1: %2").arg(at + 1).arg(error);
    }
    // The set ends with this call; without the reset the layout would keep a dangling pointer to
    // it.
    work.m_accepted = nullptr;
    *this = std::move(work);
    return QString();
}

QString Layout::assign(const QString& path, const LayoutAttribute& value)
{
    // Only the first full stop splits, so the rest may hold more of them: 'x.header.1.height'
    // gives the head 'x' and the rest 'header.1.height'.
    const qsizetype dot = path.indexOf(u'.');
    if (dot <= 0 || dot == path.size() - 1)
        return unknownProperty(path);
    const QString head = path.left(dot);
    const QString rest = path.mid(dot + 1);
    if (head.compare(QLatin1String(rootName), Qt::CaseInsensitive) == 0)
        return assignRoot(rest, value);
    Target t;
    if (!resolve(head, &t))
        return QStringLiteral("unknown object '%1'").arg(head);
    return assignObject(t, rest, value);
}

QString Layout::assignRoot(const QString& path, const LayoutAttribute& v)
{
    // Paths are compared and stored in lower case, while messages quote them as written.
    const QString p = path.toLower();
    const Quote quote = v.quote == Quote::List ? Quote::List : v.quote;
    if (p == u"syntax.modified") {
        if (!isYesNo(v.value))
            return QStringLiteral("'%1' needs yes or no").arg(path);
        // This sets the flag itself instead of raising it, so the place in a command counts: a
        // successful assignment after 'syntax.modified=no' turns it on again.
        m_modified = parseFlag(v.value).value_or(false);
        return QString();
    }
    if (p == u"syntax" || p == u"objects" || p == u"column.count")
        return QStringLiteral("'%1' cannot be changed").arg(path);
    if (p.startsWith(u"table.")) {
        QString attr = p.mid(6);
        if (!schema::isTableProperty(attr))
            return unknownProperty(path);
        // Both names lead to one stored attribute, so a layout never gets a select beside its
        // retrieve from here.
        if (attr == u"select")
            attr = QStringLiteral("retrieve");
        m_table.set(attr, v.value, quote == Quote::None ? Quote::Double : quote);
        m_hasTable = true;
        m_modified = true;
        return QString();
    }
    const QStringList parts = p.split(u'.');
    if (parts.size() >= 2 && schema::isBandAttribute(parts.last())) {
        const QString attr = parts.last();
        // The default of a property expression is tested but the whole value is stored: '80', a
        // TAB and an expression pass as 80.
        if (attr == u"height"
            && (!schema::isWholeNumber(propertyDefault(v.value)) || propertyDefault(v.value).toInt() < 0))
            return QStringLiteral("a band height needs a whole number of 0 or more, not '%1'").arg(v.value);
        if (attr == u"color" && !schema::isWholeNumber(propertyDefault(v.value)))
            return QStringLiteral("a colour needs a number, not '%1'").arg(v.value);
        if (parts.size() == 2
            && (parts[0] == u"header" || parts[0] == u"detail" || parts[0] == u"summary" || parts[0] == u"footer")) {
            bandFor(parts[0]).attrs.set(attr, v.value, quote);
            m_modified = true;
            return QString();
        }
        if (parts.size() == 3 && (parts[0] == u"header" || parts[0] == u"trailer") && schema::isWholeNumber(parts[1])) {
            for (LayoutGroup& g : m_groups) {
                // 'header.1.height' is kept in the group of level 1 as 'header.height', the name
                // layoutBandHeight reads.
                if (g.level == parts[1].toInt()) {
                    g.attrs.set(parts[0] + u'.' + attr, v.value, quote);
                    m_modified = true;
                    return QString();
                }
            }
            return QStringLiteral("no group level %1").arg(parts[1]);
        }
    }
    // A property the schema does not know can be changed when the layout already carries it, but
    // not added.
    if (!schema::isRootProperty(p) && !m_root.contains(p))
        return unknownProperty(path);
    if (schema::isRootNumeric(p) && !schema::isWholeNumber(v.value))
        return QStringLiteral("'%1' needs a whole number, not '%2'").arg(path, v.value);
    if (schema::isRootYesNo(p) && !isYesNo(v.value))
        return QStringLiteral("'%1' needs yes or no, not '%2'").arg(path, v.value);
    m_root.set(p, v.value, quote);
    m_modified = true;
    return QString();
}

QString Layout::checkBand(const QString& band) const
{
    const QString b = band.toLower();
    if (b == u"header" || b == u"detail" || b == u"summary" || b == u"footer" || b == u"foreground"
        || b == u"background")
        return QString();
    // A group band needs its group: 'trailer.2' passes when the layout has a group of level 2.
    const qsizetype dot = b.indexOf(u'.');
    if (dot > 0) {
        const QString head = b.left(dot);
        const QString level = b.mid(dot + 1);
        if ((head == u"header" || head == u"trailer") && schema::isWholeNumber(level) && group(level.toInt()))
            return QString();
    }
    return QStringLiteral("unknown band '%1'").arg(band);
}

// The kind must come in lower case, since it is compared as it stands; the attribute name is
// folded here.
QString Layout::checkValue(const QString& kind, const QString& attr, const QString& value) const
{
    const QString a = attr.toLower();
    if (schema::isNumericAttribute(a) && !schema::isWholeNumber(propertyDefault(value)))
        return QStringLiteral("'%1' needs a whole number, not '%2'").arg(attr, value);
    if (a == u"band")
        return checkBand(value);
    QString expr;
    // A compute's expression is the whole value; other attributes hold one after the TAB, so of
    // '0', a TAB and 'if(a > 1, 1, 0)' the last part is checked.
    if (kind == u"compute" && a == u"expression")
        expr = value;
    else if (schema::canHoldExpression(a) && isPropertyExpression(value))
        expr = propertyExpression(value);
    if (!expr.isEmpty() && !(m_accepted && m_accepted->contains(expr))) {
        QString why;
        if (m_checker)
            why = m_checker(expr);
        else
            Expression::compile(expr, &why);
        if (!why.isEmpty())
            return QStringLiteral("invalid expression in '%1': %2").arg(attr, why);
        // Remembered by its text after it has passed, so a command that gives twenty objects the
        // same expression checks it once.
        if (m_accepted)
            m_accepted->insert(expr);
    }
    return QString();
}

QString Layout::assignObject(const Target& t, const QString& path, const LayoutAttribute& v)
{
    const QString a = path.toLower();
    const QString kind = t.object >= 0 ? m_objects[t.object].kind : QStringLiteral("column");
    if (a == u"type" || a == u"attributes" || a == u"coltype" || a == u"id")
        return QStringLiteral("'%1' cannot be changed").arg(path);
    if (!schema::isKnownAttribute(kind, a))
        return QStringLiteral("unknown attribute '%1' of a %2").arg(path, kind);
    // A table column's attribute is written to the display object if that already carries it,
    // otherwise to the column itself. Other attributes need a display object.
    const bool onObject = t.object >= 0
        && !(kind == u"column" && schema::isTableColumnAttribute(a) && !m_objects[t.object].attrs.contains(a));
    if (!onObject) {
        if (t.column == 0 || !schema::isTableColumnAttribute(a))
            return QStringLiteral("column '%1' has no display object").arg(columnName(t.column));
        m_columns[t.column - 1].set(a, v.value, v.quote);
        m_modified = true;
        return QString();
    }
    LayoutObject& o = m_objects[t.object];
    if (a == u"name") {
        if (!isValidName(v.value))
            return QStringLiteral("'%1' is no valid object name").arg(v.value);
        const int other = objectIndex(v.value);
        const int col = columnNumber(v.value);
        // An object may keep its own name, and a column object may bear the name of the column it
        // shows: with id 3 it can be called like column 3, but not like column 4.
        if ((other >= 0 && other != t.object) || (col != 0 && col != o.columnId()))
            return QStringLiteral("the name '%1' is taken").arg(v.value);
    }
    if (const QString why = checkValue(o.kind, a, v.value); !why.isEmpty())
        return why;
    const LayoutAttribute* existing = o.attrs.find(a);
    o.attrs.set(existing ? existing->name : a, v.value, v.quote);
    // Objects are held in the written order already; only these four have
    // a place of their own (and an empty tag is dropped).
    if (a == u"name" || a == u"visible" || a == u"tag" || a == u"band")
        normalizeObject(&o);
    m_modified = true;
    return QString();
}

QString Layout::create(const QString& kindText, AttributeList attrs, const QList<int>& positions, int* at)
{
    const QString kind = kindText.toLower();
    if (!isLayoutObjectKind(kind))
        return QStringLiteral("unknown object kind '%1'").arg(kindText);
    // positions runs parallel to attrs, so a bad attribute is reported where it stands; errors
    // found after this loop keep the start of the clause.
    for (int i = 0; i < attrs.size(); ++i) {
        const LayoutAttribute& x = attrs.items()[i];
        QString why;
        if (!schema::isKnownAttribute(kind, x.name) || x.name.compare(u"type", Qt::CaseInsensitive) == 0
            || x.name.compare(u"attributes", Qt::CaseInsensitive) == 0)
            why = QStringLiteral("unknown attribute '%1' of a %2").arg(x.name, kind);
        else
            why = checkValue(kind, x.name, x.value);
        if (!why.isEmpty()) {
            if (i < positions.size())
                *at = positions[i];
            return why;
        }
    }
    // For other kinds this stays 0, so that a name shared with any column counts as taken below.
    int id = 0;
    if (kind == u"column") {
        const QString idText = attrs.value(u"id");
        id = schema::isWholeNumber(idText) ? idText.toInt() : 0;
        if (id < 1 || id > m_columns.size())
            return QStringLiteral("a column object needs the id of a table column (1 to %1)").arg(m_columns.size());
    }
    QString name = attrs.value(u"name");
    if (name.isEmpty()) {
        // A nameless column object takes its column's name while no object has it; a second one
        // for the same column gets a free name made from the kind.
        name = (id && objectIndex(columnName(id)) < 0) ? columnName(id) : freeName(kind);
        attrs.set(QStringLiteral("name"), name);
    }
    if (!isValidName(name))
        return QStringLiteral("'%1' is no valid object name").arg(name);
    const int col = columnNumber(name);
    if (objectIndex(name) >= 0 || (col != 0 && col != id))
        return QStringLiteral("the name '%1' is taken").arg(name);
    if (m_objects.size() >= MaxLayoutObjects)
        return limitExceeded(u"the new object", MaxLayoutObjects, u"objects of a layout");
    LayoutObject o;
    o.kind = kind;
    o.attrs = attrs;
    normalizeObject(&o);
    m_objects.append(o);
    m_modified = true;
    return QString();
}

// Removes the display object alone: a table column it showed stays, and so do the ids of the
// others.
QString Layout::destroy(const QString& name)
{
    const int i = objectIndex(name);
    if (i < 0)
        return QStringLiteral("no object '%1'").arg(name);
    m_objects.removeAt(i);
    m_modified = true;
    return QString();
}

QString Layout::destroyColumn(const QString& name)
{
    int n = columnNumber(name);
    if (n == 0) {
        // The column may be named by its display object.
        const int i = objectIndex(name);
        n = i >= 0 ? m_objects[i].columnId() : 0;
    }
    if (n < 1 || n > m_columns.size())
        return QStringLiteral("no column '%1'").arg(name);
    m_columns.removeAt(n - 1);
    // Objects refer to columns by number. When column 2 of 4 goes, objects with id 2 go with it,
    // id 3 becomes 2 and id 4 becomes 3; otherwise they would point at the wrong column. Running
    // backwards keeps removeAt from shifting objects not yet visited.
    for (int i = m_objects.size() - 1; i >= 0; --i) {
        const int id = m_objects[i].columnId();
        if (id == n)
            m_objects.removeAt(i);
        else if (id > n)
            m_objects[i].attrs.set(QStringLiteral("id"), QString::number(id - 1));
    }
    m_modified = true;
    return QString();
}

} // namespace rt
