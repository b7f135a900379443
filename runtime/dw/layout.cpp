/*
 * Reads layout text into the Layout model, writes the model back as text, and provides the lookups
 * and object moves that work on it. Parsing runs one LayoutReader over the statements, stops at
 * the first failure, and only then checks names, fills in absent ones and normalizes the objects.
 * Writing goes through the small text builders and puts statements in a fixed order, whatever
 * order they were read in. The order of m_objects is the stacking order, with the last object in
 * front, so code that reorders the list changes what covers what.
 */
#include "runtime/dw/layout.h"

#include "runtime/core/limits.h"
#include "runtime/dw/layoutschema.h"

#include <algorithm>

namespace rt {

using namespace Qt::StringLiterals;

namespace {

const QString kEol = QStringLiteral("\r\n");

// Compares case-sensitively, so the caller passes the keyword already in lower case. A band
// statement with another name, such as foreground(…), is not taken here and ends up among the
// statements kept as written.
bool isFixedBand(QStringView k) { return k == u"header" || k == u"detail" || k == u"summary" || k == u"footer"; }

// Items of a canonical list text: quoted texts unescaped, words as written,
// nested lists as their inner text; commas and blanks separate.
QStringList listItems(const QString& canonical)
{
    QStringList items;
    LayoutReader r(canonical);
    for (;;) {
        r.skipSpace();
        while (r.take(u','))
            r.skipSpace();
        // A fault in the list text ends the loop without reporting it: the caller gets the items
        // read up to that point.
        if (r.atEnd() || r.failed())
            break;
        LayoutAttribute a;
        if (!r.readValue(&a, false))
            break;
        // A bare value runs to the next blank; "a,b" still is two items.
        if (a.quote == Quote::None && a.value.contains(u',')) {
            for (const QString& p : a.value.split(u',', Qt::SkipEmptyParts))
                items.append(p);
        } else {
            items.append(a.value);
        }
    }
    return items;
}

QString attributesText(const AttributeList& list)
{
    QString out;
    for (const LayoutAttribute& a : list.items()) {
        if (!out.isEmpty())
            out += u' ';
        // A property expression is written in double quotes whatever quote it was held with; only
        // lists keep their own form.
        const Quote q = (a.quote != Quote::List && isPropertyExpression(a.value)) ? Quote::Double : a.quote;
        out += a.name + u'=' + writeLayoutValue(a.value, q);
    }
    return out;
}

QString objectText(const LayoutObject& o)
{
    // Sorts the attributes into the written order itself, so it also serves an object that
    // normalizeObject has not seen. Without the attributes, visible becomes 1 and band becomes
    // detail.
    QString out = o.kind + u'(';
    QString rest;
    QString name, visible = QStringLiteral("1"), tag, band = QStringLiteral("detail");
    AttributeList others;
    for (const LayoutAttribute& a : o.attrs.items()) {
        if (a.name.compare(u"name", Qt::CaseInsensitive) == 0)
            name = a.value;
        else if (a.name.compare(u"visible", Qt::CaseInsensitive) == 0)
            visible = a.value;
        else if (a.name.compare(u"tag", Qt::CaseInsensitive) == 0)
            tag = a.value;
        else if (a.name.compare(u"band", Qt::CaseInsensitive) == 0)
            band = a.value;
        else
            others.items().append(a);
    }
    out += u"name="_s + writeLayoutValue(name, Quote::None);
    out += u" visible="_s + writeLayoutValue(visible, Quote::Double);
    // An empty tag is left out, so tag="" and no tag at all give the same text.
    if (!tag.isEmpty())
        out += u" tag="_s + writeLayoutValue(tag, Quote::Double);
    out += u" band="_s + writeLayoutValue(band, Quote::None);
    if (!others.isEmpty())
        out += u' ' + attributesText(others);
    out += u')';
    return out;
}

QString groupText(const LayoutGroup& g)
{
    QStringList by;
    for (const QString& c : g.by)
        by.append(writeLayoutValue(c, Quote::Double));
    const AttributeList& a = g.attrs;
    // The level is filled in first; the five texts then go through one arg call, which replaces %2
    // to %6 in a single pass. Chained calls would take a "%5" inside a column name for a
    // placeholder.
    QString out =
        QStringLiteral("group(level=%1 header.height=%2 trailer.height=%3 by=(%4) header.color=%5 trailer.color=%6 ")
            .arg(g.level)
            .arg(writeLayoutValue(a.value(u"header.height", QStringLiteral("0")), Quote::None),
                 writeLayoutValue(a.value(u"trailer.height", QStringLiteral("0")), Quote::None), by.join(u' '),
                 writeLayoutValue(a.value(u"header.color", QStringLiteral("536870912")), Quote::Single),
                 writeLayoutValue(a.value(u"trailer.color", QStringLiteral("536870912")), Quote::Single));
    const QString sort = a.value(u"sort");
    if (!sort.isEmpty())
        out += u" sort="_s + writeLayoutValue(sort, Quote::Double);
    AttributeList others;
    // What was written above is skipped here by name, without regard to case, or it would appear
    // twice. A new attribute given a fixed place must join this list too.
    for (const LayoutAttribute& x : a.items()) {
        static const QStringList written = {QStringLiteral("header.height"), QStringLiteral("trailer.height"),
                                            QStringLiteral("header.color"), QStringLiteral("trailer.color"),
                                            QStringLiteral("sort")};
        if (!written.contains(x.name, Qt::CaseInsensitive))
            others.items().append(x);
    }
    if (!others.isEmpty())
        out += u' ' + attributesText(others);
    out += u" )";
    return out;
}

} // namespace

// The parser's choice hangs on this list: a keyword found here becomes a LayoutObject that can be
// looked up and moved, while an unknown one is not refused but kept as a LayoutStatement with its
// body unread.
bool isLayoutObjectKind(QStringView kind)
{
    static const QStringList kinds = {
        QStringLiteral("text"),     QStringLiteral("column"),    QStringLiteral("compute"),
        QStringLiteral("line"),     QStringLiteral("rectangle"), QStringLiteral("roundrectangle"),
        QStringLiteral("ellipse"),  QStringLiteral("bitmap"),    QStringLiteral("report"),
        QStringLiteral("groupbox"), QStringLiteral("button"),    QStringLiteral("graph"),
        QStringLiteral("ole"),      QStringLiteral("tableblob"), QStringLiteral("barcode"),
    };
    for (const QString& k : kinds) {
        if (kind.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int LayoutObject::columnId() const
{
    // The kind is compared exactly, relying on it being held in lower case. The answer 0 can't
    // clash with a column, as those count from 1.
    if (kind != u"column")
        return 0;
    const LayoutAttribute* id = attrs.find(u"id");
    if (!id)
        return 0;
    // Asked for every column of every pass over the objects: a plain number
    // is read without the general parse, anything else as before.
    const QString& v = id->value;
    // Nine digits reach at most 999999999, which fits an int, so the loop can't overflow; longer
    // texts go to parseInteger. For "12", n goes from 0 to 1 and then to 1 * 10 + 2 = 12.
    if (!v.isEmpty() && v.size() <= 9) {
        int n = 0;
        for (const QChar c : v) {
            if (c < u'0' || c > u'9')
                return parseInteger(v).value_or(0);
            n = n * 10 + (c.unicode() - u'0');
        }
        return n;
    }
    return parseInteger(v).value_or(0);
}

void normalizeObject(LayoutObject* o)
{
    // This is a reference to the object's own list, so the new order is built in a separate list
    // and assigned only at the end.
    const AttributeList& in = o->attrs;
    const int name = in.indexOf(u"name");
    const int visible = in.indexOf(u"visible");
    const int tag = in.indexOf(u"tag");
    const int band = in.indexOf(u"band");
    AttributeList out;
    out.items().append({QStringLiteral("name"), name >= 0 ? in.items()[name].value : QString(), Quote::None});
    out.items().append(
        {QStringLiteral("visible"), visible >= 0 ? in.items()[visible].value : QStringLiteral("1"), Quote::Double});
    if (tag >= 0 && !in.items()[tag].value.isEmpty())
        out.items().append({QStringLiteral("tag"), in.items()[tag].value, Quote::Double});
    out.items().append(
        {QStringLiteral("band"), band >= 0 ? in.items()[band].value : QStringLiteral("detail"), Quote::None});
    // The four indexes are -1 for absent attributes and then match no i, so the rest is copied in
    // its written order.
    for (int i = 0; i < in.size(); ++i) {
        if (i != name && i != visible && i != tag && i != band)
            out.items().append(in.items()[i]);
    }
    o->attrs = out;
}

// As a friend of Layout it fills the private members directly, which leaves a freshly parsed
// layout not marked as modified.
class LayoutParser {
public:
    static std::optional<Layout> run(const QString& text, SyntaxError* error);
};

std::optional<Layout> LayoutParser::run(const QString& text, SyntaxError* error)
{
    Layout l;
    LayoutReader r(text);
    // Texts saved by Windows editors may begin with a byte-order mark.
    if (text.startsWith(QChar(0xFEFF)))
        r.setPosition(1);
    // Runs parallel to m_objects: entry i is where object i's statement begins. Both lists must be
    // appended together, as the name check below uses it to place its error.
    QList<int> objectStarts;
    bool any = false;
    while (!r.failed()) {
        r.skipSpace();
        while (r.take(u';'))
            r.skipSpace();
        if (r.atEnd())
            break;
        const int start = r.position();
        const QString word = r.readWord();
        if (word.isEmpty()) {
            r.fail(QStringLiteral("a statement"));
            break;
        }
        // Keywords are matched in lower case, but the word as written is kept for error texts and
        // for statements carried along unread.
        const QString k = word.toLower();
        r.skipSpace();
        // The one statement without parentheses: "release 9;" needs its semicolon, while after
        // other statements semicolons are optional and skipped.
        if (k == u"release") {
            const QString n = r.readWord();
            if (n.isEmpty()) {
                r.fail(QStringLiteral("a release number"));
                break;
            }
            r.skipSpace();
            if (!r.take(u';')) {
                r.fail(QStringLiteral("';'"));
                break;
            }
            l.m_release = n;
            any = true;
            continue;
        }
        if (!r.take(u'(')) {
            r.fail(QStringLiteral("'(' after '%1'").arg(word));
            break;
        }
        if (k == QLatin1String(Layout::rootName)) {
            AttributeList a;
            if (!r.readAttributes(&a))
                break;
            for (const LayoutAttribute& x : a.items())
                l.m_root.set(x.name, x.value, x.quote);
        } else if (isFixedBand(k)) {
            AttributeList a;
            if (!r.readAttributes(&a))
                break;
            // bandFor returns the band already there, so a repeated band statement adds to it
            // instead of making a second one.
            LayoutBand& b = l.bandFor(k);
            for (const LayoutAttribute& x : a.items())
                b.attrs.set(x.name, x.value, x.quote);
        } else if (k == u"table") {
            if (!r.readAttributes(&l.m_table, &l.m_columns))
                break;
            // Checked after the columns were read, hence ">" here and ">=" for objects, which are
            // checked before appending. Both let exactly the maximum through.
            if (l.m_columns.size() > MaxLayoutColumns) {
                r.fail(QStringLiteral("at most %1 columns (the limit of a layout)").arg(MaxLayoutColumns), start);
                break;
            }
            // Remembered apart from the contents so that syntax() still writes a table statement
            // that held nothing.
            l.m_hasTable = true;
        } else if (k == u"group") {
            AttributeList a;
            if (!r.readAttributes(&a))
                break;
            LayoutGroup g;
            const QString level = a.value(u"level");
            // Refuses a missing level, 0, and a number too big for int, for which toInt() gives 0.
            // Levels may come in any order.
            if (!schema::isWholeNumber(level) || level.toInt() < 1) {
                r.fail(QStringLiteral("a group level number"), start);
                break;
            }
            g.level = level.toInt();
            if (l.group(g.level)) {
                r.fail(QStringLiteral("a group level not defined before"), start);
                break;
            }
            // The level and by list live in their own members; they are removed from the
            // attributes so that groupText does not write them a second time.
            g.by = listItems(a.value(u"by"));
            a.remove(u"level");
            a.remove(u"by");
            // The written group form always carries both heights and colours.
            const std::pair<const char*, const char*> fixed[] = {{"header.height", "0"},
                                                                 {"trailer.height", "0"},
                                                                 {"header.color", "536870912"},
                                                                 {"trailer.color", "536870912"}};
            // Each of the four is moved over with its default, so a group written without
            // header.height equals one written with header.height=0.
            for (const auto& [attr, fallback] : fixed) {
                const QString n = QString::fromLatin1(attr);
                g.attrs.set(n, a.value(n, QString::fromLatin1(fallback)));
                a.remove(n);
            }
            if (!a.value(u"sort").isEmpty())
                g.attrs.set(QStringLiteral("sort"), a.value(u"sort"), Quote::Double);
            a.remove(u"sort");
            g.attrs.items().append(a.items());
            l.m_groups.append(g);
        } else if (isLayoutObjectKind(k)) {
            LayoutObject o;
            o.kind = k;
            if (!r.readAttributes(&o.attrs))
                break;
            if (l.m_objects.size() >= MaxLayoutObjects) {
                r.fail(QStringLiteral("at most %1 objects (the limit of a layout)").arg(MaxLayoutObjects), start);
                break;
            }
            l.m_objects.append(o);
            objectStarts.append(start);
        } else {
            LayoutStatement s;
            s.keyword = word;
            if (!r.readList(&s.body))
                break;
            l.m_statements.append(s);
            any = true;
            continue;
        }
        r.take(u')');
        any = true;
    }
    if (!r.failed() && !any)
        r.fail(QStringLiteral("a layout statement"));
    // Names must be unique; an object written without one gets a free name.
    for (int i = 0; i < l.m_objects.size() && !r.failed(); ++i) {
        const QString name = l.m_objects[i].name();
        if (name.isEmpty())
            continue;
        for (int j = 0; j < i; ++j) {
            if (l.m_objects[j].name().compare(name, Qt::CaseInsensitive) == 0) {
                r.fail(QStringLiteral("an object name not used before ('%1')").arg(name), objectStarts[i]);
                break;
            }
        }
    }
    if (r.failed()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    // Runs after the duplicate check, when the written names are all known, so a made-up name
    // gives way to them. Each name is set before the next object's turn: two unnamed texts become
    // text_1 and text_2.
    for (LayoutObject& o : l.m_objects) {
        if (o.name().isEmpty())
            o.attrs.set(QStringLiteral("name"), l.freeName(o.kind));
        normalizeObject(&o);
    }
    return l;
}

std::optional<Layout> Layout::parse(const QString& text, SyntaxError* error) { return LayoutParser::run(text, error); }

QString Layout::syntax() const
{
    QString out;
    if (!m_release.isEmpty())
        out += u"release "_s + m_release + u';' + kEol;
    out += QLatin1String(rootName) + u'(' + attributesText(m_root) + u')' + kEol;
    for (const LayoutBand& b : m_bands)
        out += b.name + u'(' + attributesText(b.attrs) + u')' + kEol;
    // Columns are written in list order, because their place is their number: column objects refer
    // to it by id.
    if (m_hasTable || !m_columns.isEmpty()) {
        QStringList parts;
        for (const AttributeList& c : m_columns)
            parts.append(u"column=("_s + attributesText(c) + u')');
        if (!m_table.isEmpty())
            parts.append(attributesText(m_table));
        out += u"table("_s + parts.join(u' ') + u')' + kEol;
    }
    for (const LayoutGroup& g : m_groups)
        out += groupText(g) + kEol;
    for (const LayoutStatement& s : m_statements)
        out += s.keyword + u'(' + s.body + u')' + kEol;
    for (const LayoutObject& o : m_objects)
        out += objectText(o) + kEol;
    return out;
}

bool Layout::operator==(const Layout& o) const
{
    // The modified flag, the evaluator, the checker and m_hasTable take no part. The order of the
    // lists does, so equal objects stacked differently make unequal layouts.
    return m_release == o.m_release && m_root == o.m_root && m_bands == o.m_bands && m_table == o.m_table
        && m_columns == o.m_columns && m_groups == o.m_groups && m_statements == o.m_statements
        && m_objects == o.m_objects;
}

const LayoutBand* Layout::band(QStringView name) const
{
    for (const LayoutBand& b : m_bands) {
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

// Adds the band when it is absent. The reference points into m_bands, so don't hold it across
// another call that may append.
LayoutBand& Layout::bandFor(const QString& name)
{
    for (LayoutBand& b : m_bands) {
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return b;
    }
    m_bands.append(LayoutBand{name.toLower(), {}});
    return m_bands.last();
}

int Layout::columnNumber(QStringView name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const LayoutAttribute* a = m_columns[i].find(u"name");
        const QStringView n = a ? QStringView(a->value) : QStringView();
        // The size test is a cheap way to reject most names before the slower comparison. The
        // third column sits at i = 2 and answers 3.
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

QString Layout::columnName(int n) const
{
    return n >= 1 && n <= m_columns.size() ? m_columns[n - 1].value(u"name") : QString();
}

QString Layout::columnType(int n) const
{
    return n >= 1 && n <= m_columns.size() ? m_columns[n - 1].value(u"type") : QString();
}

QList<RetrievalArgument> Layout::arguments() const
{
    QList<RetrievalArgument> out;
    const LayoutAttribute* a = m_table.find(u"arguments");
    if (!a)
        return out;
    // Splits twice: ("id", Number), ("d", date) first gives two inner texts, then each gives its
    // name and type, here id with number and d with date. An argument written without a type gets
    // an empty one.
    for (const QString& item : listItems(a->value)) {
        const QStringList parts = listItems(item);
        if (!parts.isEmpty())
            out.append({parts.value(0), parts.value(1).toLower()});
    }
    return out;
}

const LayoutGroup* Layout::group(int level) const
{
    for (const LayoutGroup& g : m_groups) {
        if (g.level == level)
            return &g;
    }
    return nullptr;
}

int Layout::objectIndex(QStringView name) const
{
    for (int i = 0; i < m_objects.size(); ++i) {
        const LayoutAttribute* a = m_objects[i].attrs.find(u"name");
        const QStringView n = a ? QStringView(a->value) : QStringView();
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const LayoutObject* Layout::object(QStringView name) const
{
    const int i = objectIndex(name);
    // Points into m_objects, so it holds only until the list is next changed.
    return i < 0 ? nullptr : &m_objects[i];
}

const LayoutObject* Layout::columnObject(int n) const
{
    // Expects n to be 1 or more, since objects of other kinds answer 0 as their column id.
    for (const LayoutObject& o : m_objects) {
        if (o.columnId() == n)
            return &o;
    }
    return nullptr;
}

QString Layout::freeName(const QString& kind) const
{
    for (int n = 1;; ++n) {
        const QString name = kind + u'_' + QString::number(n);
        // Table columns count as taken too, because a path may name either an object or a column.
        // With text_1 in use, a new text gets text_2.
        if (objectIndex(name) < 0 && columnNumber(name) == 0)
            return name;
    }
}

int Layout::moveForeTaggedToForeground()
{
    int moved = 0;
    for (LayoutObject& o : m_objects) {
        if (o.attrs.value(u"tag").compare(u"fore", Qt::CaseInsensitive) != 0)
            continue;
        // Without its tag the object is not found again, so a second call returns 0. Its place in
        // the stacking order stays the same.
        o.attrs.remove(u"tag");
        o.attrs.set(QStringLiteral("band"), QStringLiteral("foreground"));
        ++moved;
    }
    if (moved)
        m_modified = true;
    return moved;
}

QString Layout::reinsert(const LayoutObject& object, int index)
{
    const QString kind = object.kind.toLower();
    if (!isLayoutObjectKind(kind))
        return QStringLiteral("unknown object kind '%1'").arg(object.kind);
    // Only objects are searched, as a column's display object may bear the name of its table
    // column.
    if (objectIndex(object.name()) >= 0 || object.name().isEmpty())
        return QStringLiteral("the name '%1' is taken").arg(object.name());
    if (const QString why = checkBand(object.band()); !why.isEmpty())
        return why;
    const int id = object.columnId();
    if (kind == u"column" && (id < 1 || id > m_columns.size()))
        return QStringLiteral("no column %1").arg(id);
    LayoutObject o = object;
    normalizeObject(&o);
    // With four objects, -3 is clamped to 0 and 99 to 4, which appends. The checks all come before
    // this line, so a refusal leaves the layout untouched.
    m_objects.insert(std::clamp<qsizetype>(index, 0, m_objects.size()), o);
    m_modified = true;
    return QString();
}

QString objectStatement(const LayoutObject& object) { return objectText(object); }

int Layout::setPosition(const QString& object, const QString& band, bool toFront)
{
    const int i = objectIndex(object);
    // Must come before takeAt, or an unknown band would cost the layout its object.
    if (i < 0 || !checkBand(band).isEmpty())
        return -1;
    LayoutObject o = m_objects.takeAt(i);
    o.attrs.set(QStringLiteral("band"), band.toLower());
    // Front and back are those of the whole list, not just of the objects in the same band.
    if (toFront)
        m_objects.append(o);
    else
        m_objects.prepend(o);
    m_modified = true;
    return 1;
}

} // namespace rt
