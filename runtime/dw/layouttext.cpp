/*
 * Reads and writes the text form of layout attributes. LayoutReader moves one cursor, m_pos,
 * through the text: readAttributes takes name=value pairs, hands each value to readValue, which
 * passes on to readQuoted or readList, and stores the result in an AttributeList. A failing read
 * returns false up the chain while the reader keeps the first error. The free functions convert
 * single values: "~" escapes in both directions, the split of "default TAB expression" at its
 * first TAB, and parsing to flags and numbers.
 */
#include "runtime/dw/layouttext.h"

#include <cmath>
#include <limits>

namespace rt {

using namespace Qt::StringLiterals;

int AttributeList::indexOf(QStringView name) const
{
    // Case folding keeps the length, so a length apart is no match.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name.size() == name.size() && m_items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The pointer goes straight into the item list, so it must not be kept across set or remove, which
// can move or drop items.
const LayoutAttribute* AttributeList::find(QStringView name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

// Gives the value whole, with any TAB and expression still in it; text() gives just the trimmed
// part before the TAB.
QString AttributeList::value(QStringView name, const QString& fallback) const
{
    const LayoutAttribute* a = find(name);
    return a ? a->value : fallback;
}

// The fallback serves twice: when the attribute is missing and when its value does not parse.
// number and integer work the same way.
bool AttributeList::flag(QStringView name, bool fallback) const
{
    const LayoutAttribute* a = find(name);
    return a ? parseFlag(a->value).value_or(fallback) : fallback;
}

qreal AttributeList::number(QStringView name, qreal fallback) const
{
    const LayoutAttribute* a = find(name);
    return a ? parseNumber(a->value).value_or(fallback) : fallback;
}

int AttributeList::integer(QStringView name, int fallback) const
{
    const LayoutAttribute* a = find(name);
    return a ? parseInteger(a->value).value_or(fallback) : fallback;
}

QString AttributeList::text(QStringView name, const QString& fallback) const
{
    const LayoutAttribute* a = find(name);
    return a ? propertyDefault(a->value).trimmed() : fallback;
}

// An existing attribute keeps its place and the spelling of its name; only value and quote change.
// A repeated name therefore leaves one entry that holds the last value.
void AttributeList::set(const QString& name, const QString& value, Quote quote)
{
    const int i = indexOf(name);
    if (i >= 0) {
        m_items[i].value = value;
        m_items[i].quote = quote;
    } else {
        m_items.append(LayoutAttribute{name, value, quote});
    }
}

bool AttributeList::remove(QStringView name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    m_items.removeAt(i);
    return true;
}

// Order counts, the case of names does not. Of the quoting only list against non-list matters: x=5
// equals x="5", but x=(5) equals neither, although its value is also 5.
bool AttributeList::operator==(const AttributeList& o) const
{
    if (m_items.size() != o.m_items.size())
        return false;
    for (int i = 0; i < m_items.size(); ++i) {
        const LayoutAttribute& a = m_items[i];
        const LayoutAttribute& b = o.m_items[i];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.value != b.value)
            return false;
        if ((a.quote == Quote::List) != (b.quote == Quote::List))
            return false;
    }
    return true;
}

QString SyntaxError::message() const
{
    return QStringLiteral("line %1, column %2: expected %3").arg(line).arg(column).arg(expected);
}

QString unescapeLayoutText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A "~" at the very end has nothing to escape and stays as it is.
        if (c != u'~' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        switch (n.unicode()) {
        case u'"':
        case u'\'':
        case u'~': out += n; break;
        case u't':
        case u'T': out += u'\t'; break;
        case u'r':
        case u'R': out += u'\r'; break;
        case u'n':
        case u'N': out += u'\n'; break;
        // Unknown pairs are kept whole, so "~x" stays "~x" and no text is lost.
        default:
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

// Only the given quote is escaped; the other kind passes unchanged, since it cannot end the text.
// For either quote character unescapeLayoutText gives the original back.
QString escapeLayoutText(QStringView text, QChar quote)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'~' || c == quote) {
            out += u'~';
            out += c;
        } else if (c == u'\t') {
            out += u"~t";
        } else if (c == u'\r') {
            out += u"~r";
        } else if (c == u'\n') {
            out += u"~n";
        } else {
            out += c;
        }
    }
    return out;
}

// Tells whether readValue would read the text back unchanged without quotes. Blanks outside
// parentheses would end it and unbalanced parentheses would mislead the depth count, while a
// leading "(" would make it a list: "f(x)" may stand bare, "(1)" and "a b" may not.
static bool canStandBare(const QString& v)
{
    if (v.isEmpty())
        return false;
    int depth = 0;
    for (const QChar c : v) {
        if (c.isSpace() || c == u'=' || c == u'\'' || c == u'"' || c == u'~' || c == u','
            || c.category() == QChar::Other_Control)
            return false;
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return false;
    }
    return depth == 0 && v.at(0) != u'(';
}

QString writeLayoutValue(const QString& value, Quote quote)
{
    switch (quote) {
    // List contents go out as they are, so the value must already be valid list text, such as the
    // form readList produces.
    case Quote::List: return u'(' + value + u')';
    case Quote::Single: return u'\'' + escapeLayoutText(value, u'\'') + u'\'';
    case Quote::None:
        // Quote::None is a wish, not a promise: "a b" or an empty value falls through and is
        // written in double quotes.
        if (canStandBare(value))
            return value;
        [[fallthrough]];
    case Quote::Double: break;
    }
    return u'"' + escapeLayoutText(value, u'"') + u'"';
}

QString quoteLiteral(const QString& userText)
{
    // Double quotes are escaped too, so the literal also survives inside a
    // double-quoted layout value.
    QString out = QStringLiteral("'");
    for (const QChar c : userText) {
        if (c == u'~' || c == u'\'' || c == u'"') {
            out += u'~';
            out += c;
        } else if (c == u'\t') {
            out += u"~t";
        } else if (c == u'\r') {
            out += u"~r";
        } else if (c == u'\n') {
            out += u"~n";
        } else {
            out += c;
        }
    }
    out += u'\'';
    return out;
}

// Looks for nothing but a TAB, so a values list that parts display and data by TAB also passes;
// rt::schema::canHoldExpression tells which attributes can have an expression at all.
bool isPropertyExpression(QStringView value) { return value.contains(u'\t'); }

// For "0 TAB if(a > 1, 1, 0)" this gives "0" and propertyExpression gives the rest. Without a TAB
// the whole value is the default and the expression is empty.
QString propertyDefault(const QString& value)
{
    const qsizetype tab = value.indexOf(u'\t');
    return tab < 0 ? value : value.left(tab);
}

QString propertyExpression(const QString& value)
{
    const qsizetype tab = value.indexOf(u'\t');
    return tab < 0 ? QString() : value.mid(tab + 1);
}

std::optional<bool> parseFlag(const QString& value)
{
    // Works on a view of the part before the TAB, which spares the copy that propertyDefault would
    // make.
    const qsizetype tab = value.indexOf(u'\t');
    const QStringView v = QStringView(value).left(tab < 0 ? value.size() : tab).trimmed();
    if (v == u"1" || v.compare(u"yes", Qt::CaseInsensitive) == 0 || v.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (v == u"0" || v.compare(u"no", Qt::CaseInsensitive) == 0 || v.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<int> parseInteger(const QString& value)
{
    const std::optional<qreal> n = parseNumber(value);
    if (!n)
        return std::nullopt;
    // Drops the fraction toward zero: "12.9" gives 12 and "-12.9" gives -12. The range is checked
    // while the number is still a qreal, because converting one that does not fit to int is
    // undefined. As truncation comes first, "2147483647.5" is still accepted.
    const qreal whole = std::trunc(*n);
    if (whole < qreal(std::numeric_limits<int>::min()) || whole > qreal(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(whole);
}

std::optional<qreal> parseNumber(const QString& value)
{
    const qsizetype tab = value.indexOf(u'\t');
    const QStringView v = QStringView(value).left(tab < 0 ? value.size() : tab).trimmed();
    // Whole numbers, what layouts mostly hold (places, sizes, colours), are
    // read on each paint: they go without the general conversion.
    if (!v.isEmpty() && v.size() <= 16) {
        const bool sign = v.front() == u'-' || v.front() == u'+';
        qint64 whole = 0;
        qsizetype i = sign ? 1 : 0;
        for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i)
            whole = whole * 10 + (v[i].unicode() - u'0');
        if (i == v.size() && i > qsizetype(sign)) {
            const qreal n = qreal(whole);
            return v.front() == u'-' ? -n : n;
        }
    }
    bool ok = false;
    const qreal n = v.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

void LayoutReader::skipSpace()
{
    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
        ++m_pos;
}

bool LayoutReader::take(QChar c)
{
    if (peek() != c)
        return false;
    ++m_pos;
    return true;
}

// Always returns false, so a caller can fail and return in one statement. The first error wins,
// because the innermost one is nearest to the cause. A negative position means the current one.
bool LayoutReader::fail(const QString& expected, int position)
{
    if (m_failed)
        return false;
    m_failed = true;
    const int p = qBound(0, position < 0 ? m_pos : position, int(m_text.size()));
    m_error.position = p;
    m_error.expected = expected;
    m_error.line = 1;
    int lineStart = 0;
    for (int i = 0; i < p; ++i) {
        if (m_text.at(i) == u'\n') {
            ++m_error.line;
            lineStart = i + 1;
        }
    }
    m_error.column = p - lineStart + 1;
    return false;
}

// A dot does not end a word, so "header.height" is read as one name.
static bool endsWord(QChar c)
{
    return c.isSpace() || c == u'=' || c == u'(' || c == u')' || c == u'\'' || c == u'"' || c == u',' || c == u';';
}

// Does not move when it starts on a character that ends words; callers must treat the empty result
// as a failure or they would loop in place.
QString LayoutReader::readWord()
{
    const int start = m_pos;
    while (m_pos < m_text.size() && !endsWord(m_text.at(m_pos)))
        ++m_pos;
    return m_text.mid(start, m_pos - start);
}

// The cursor must stand on the opening quote, whichever kind it is, and ends up after the closing
// one. *out is set only on success.
bool LayoutReader::readQuoted(QString* out)
{
    const int start = m_pos;
    const QChar q = m_text.at(m_pos++);
    const int from = m_pos;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        // Steps over the "~" and the character after it together, so an escaped quote does not
        // close the text.
        if (c == u'~' && m_pos + 1 < m_text.size()) {
            m_pos += 2;
            continue;
        }
        if (c == q) {
            *out = unescapeLayoutText(QStringView(m_text).mid(from, m_pos - from));
            ++m_pos;
            return true;
        }
        ++m_pos;
    }
    // Reports where the text began, since the cursor is at the end of the input by now and would
    // not help to find the unclosed quote.
    return fail(QStringLiteral("the closing %1 of the text begun here").arg(q), start);
}

bool LayoutReader::readValue(LayoutAttribute* out, bool stopAtParen)
{
    const QChar c = peek();
    if (c == u'\'' || c == u'"') {
        out->quote = c == u'\'' ? Quote::Single : Quote::Double;
        return readQuoted(&out->value);
    }
    if (c == u'(') {
        ++m_pos;
        out->quote = Quote::List;
        return readList(&out->value);
    }
    // A bare value ends at a blank, or at a ")" that belongs to the enclosing list, but only
    // outside its own parentheses: if(a > 1, 2, 3) is one value despite the blanks.
    const int start = m_pos;
    int depth = 0;
    while (m_pos < m_text.size()) {
        const QChar d = m_text.at(m_pos);
        if (d.isSpace() && depth == 0)
            break;
        if (d == u')' && depth == 0 && stopAtParen)
            break;
        if (d == u'(') {
            ++depth;
        } else if (d == u')') {
            --depth;
        } else if ((d == u'\'' || d == u'"') && depth > 0) {
            // Read just to get past it, so that a ")" inside quotes is not counted. The value is
            // cut from the source below and keeps its quotes and escapes.
            QString ignored;
            if (!readQuoted(&ignored))
                return false;
            continue;
        }
        ++m_pos;
    }
    if (depth > 0)
        return fail(QStringLiteral("')'"));
    if (m_pos == start)
        return fail(QStringLiteral("a value"));
    out->quote = Quote::None;
    out->value = m_text.mid(start, m_pos - start);
    return true;
}

// Called with the cursor just past the "("; consumes the matching ")". The contents are rebuilt
// with uniform spacing, so that lists differing only in blanks give the same text.
bool LayoutReader::readList(QString* canonical)
{
    enum Kind { Start, Word, Text, List, Comma, Equals };
    Kind prev = Start;
    QString out;
    auto append = [&](const QString& token, Kind kind) {
        // A blank goes between tokens except before a comma, around "=" and between a word and its
        // list: "a ,b = char( 10 )" becomes "a, b=char(10)".
        const bool blank =
            prev != Start && prev != Equals && kind != Comma && kind != Equals && !(kind == List && prev == Word);
        if (blank)
            out += u' ';
        out += token;
        prev = kind;
    };
    const int open = m_pos - 1;
    for (;;) {
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("')' closing the list begun here"), open);
        const QChar c = peek();
        if (c == u')') {
            ++m_pos;
            *canonical = out;
            return true;
        }
        if (c == u'(') {
            ++m_pos;
            QString inner;
            if (!readList(&inner))
                return false;
            append(u'(' + inner + u')', List);
        } else if (c == u'\'' || c == u'"') {
            QString text;
            if (!readQuoted(&text))
                return false;
            // Decoded and then escaped again, so a raw TAB inside the quotes comes out as "~t".
            append(writeLayoutValue(text, c == u'\'' ? Quote::Single : Quote::Double), Text);
        } else if (c == u',') {
            ++m_pos;
            append(QStringLiteral(","), Comma);
        } else if (c == u'=') {
            ++m_pos;
            append(QStringLiteral("="), Equals);
        } else {
            const QString w = readWord();
            // A character such as ";" starts no token and gives an empty word; without this exit
            // the loop would never move on.
            if (w.isEmpty())
                return fail(QStringLiteral("a list item"));
            append(w, Word);
        }
    }
}

// Stops on the closing ")" without consuming it, so the caller has to step over it. If positions
// is given, it must match out entry by entry from the start, as index i in one is used for the
// other.
bool LayoutReader::readAttributes(AttributeList* out, QList<AttributeList>* columns, QList<int>* positions)
{
    for (;;) {
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("')'"));
        if (peek() == u')')
            return true;
        const int start = m_pos;
        const QString key = readWord();
        if (key.isEmpty())
            return fail(QStringLiteral("an attribute name"));
        skipSpace();
        if (!take(u'='))
            return fail(QStringLiteral("'=' after '%1'").arg(key));
        skipSpace();
        // Column definitions may repeat, so they are collected separately instead of overwriting
        // each other in out. The nested call passes no columns, which makes a "column=(" inside
        // one an ordinary list value.
        if (columns && peek() == u'(' && key.compare(u"column", Qt::CaseInsensitive) == 0) {
            ++m_pos;
            AttributeList column;
            if (!readAttributes(&column))
                return false;
            ++m_pos; // the ')' readAttributes stopped at
            columns->append(column);
            continue;
        }
        LayoutAttribute a;
        if (!readValue(&a))
            return false;
        if (positions) {
            // Has to run before set: afterwards the key would always be found. A repeated key
            // updates its position, just as set replaces its value.
            const int i = out->indexOf(key);
            if (i >= 0)
                (*positions)[i] = start;
            else
                positions->append(start);
        }
        out->set(key, a.value, a.quote);
    }
}

std::optional<TextAssignment> readTextAssignment(const QString& command)
{
    LayoutReader r(command);
    r.skipSpace();
    TextAssignment a;
    a.start = r.position();
    a.path = r.readWord();
    const qsizetype dot = a.path.indexOf(u'.');
    // Splits at the first dot, so "a.b.text" is refused: what follows that dot is "b.text", not
    // "text".
    if (dot <= 0 || QStringView(a.path).mid(dot + 1).compare(u"text", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (qsizetype i = 0; i < dot; ++i) {
        const QChar c = a.path.at(i);
        if (!c.isLetterOrNumber() && c != u'_')
            return std::nullopt;
    }
    r.skipSpace();
    if (!r.take(u'='))
        return std::nullopt;
    r.skipSpace();
    if (r.peek() != u'\'' && r.peek() != u'"')
        return std::nullopt;
    if (!r.readValue(&a.value, false))
        return std::nullopt;
    r.skipSpace();
    // Anything after the closing quote, such as a second assignment, makes this a different
    // command.
    if (!r.atEnd())
        return std::nullopt;
    a.object = a.path.left(dot);
    return a;
}

} // namespace rt
