// Retrieval, filter, sort, find and groups of the data store.

#include "runtime/dw/datastore_p.h"
#include "runtime/dw/expression_p.h"
#include "runtime/dw/filterprogram.h"

#include "runtime/core/textfile.h"
#include "runtime/sql/transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace rt {

namespace {

// A probe row of nulls shows whether an expression names only what exists:
// an unknown name is an evaluation error even when every item is null.
bool namesResolve(const DataStore& ds, const Expression& e, int columns)
{
    Rows probe;
    probe.emplace_back(columns);
    const DataStoreContext ctx(ds, probe);
    QString why;
    e.evaluate(ctx, 1, &why);
    return why.isEmpty();
}

// The column (from 1) a sort key's expression is a built-in of, alone: its
// value is that column's item's (rand() aside, which differs each time); 0
// for any other expression.
int textFunctionColumn(const DataStore& ds, const Expression& e)
{
    const Expression::Node* n = e.rootNode();
    if (!n || n->kind != Expression::Node::Builtin || n->args.size() != 1 || n->name == u"rand")
        return 0;
    const Expression::Node& arg = *n->args[0];
    if (arg.kind == Expression::Node::ColumnRef)
        return arg.column >= 1 && arg.column <= ds.columnCount() ? arg.column : 0;
    return arg.kind == Expression::Node::Name ? ds.columnNumber(arg.name) : 0;
}

bool isSimpleName(const QString& w)
{
    static const QRegularExpression re(QStringLiteral("^(#\\d+|[A-Za-z_$\\x{80}-\\x{FFFF}][\\w$]*)$"));
    return re.match(w).hasMatch();
}

bool isDirection(const QString& w)
{
    return w.compare(u"a", Qt::CaseInsensitive) == 0 || w.compare(u"d", Qt::CaseInsensitive) == 0;
}

// "col A, col2 D", "BillDate,BillNO,IID", "billno A sortid D", "a A, b D, ".
QList<std::pair<QString, bool>> splitSortKeys(const QString& text)
{
    QList<std::pair<QString, bool>> keys;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Commas inside parentheses or quotes belong to an expression key.
    QStringList parts;
    int depth = 0;
    QChar quote;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts.append(text.mid(from, i - from));
            from = i + 1;
        }
    }
    parts.append(text.mid(from));
    for (const QString& part : parts) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const QStringList words = item.split(blanks, Qt::SkipEmptyParts);
        if (std::all_of(words.begin(), words.end(), isSimpleName)) {
            bool directed = true;
            for (const QString& w : words) {
                if (isDirection(w) && !directed) {
                    keys.last().second = w.compare(u"d", Qt::CaseInsensitive) == 0;
                    directed = true;
                } else {
                    keys.append({w, false});
                    directed = false;
                }
            }
        } else if (words.size() > 1 && isDirection(words.last())) {
            keys.append({item.left(item.lastIndexOf(words.last())).trimmed(),
                         words.last().compare(u"d", Qt::CaseInsensitive) == 0});
        } else {
            keys.append({item, false});
        }
    }
    return keys;
}

// How many rows ahead a pass over the rows asks for their items.
constexpr size_t kPrefetchAhead = 8;

// Moves the rows whose keep mark equals `which` out, in order, into the
// rows returned (count of them), and closes the others up where they lie.
Rows takeMarked(Rows& rows, const std::vector<char>& keep, bool which, size_t count)
{
    Rows taken;
    taken.reserve(count);
    size_t stay = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (bool(keep[i]) == which) {
            taken.push_back(std::move(rows[i]));
        } else {
            if (stay != i)
                rows[stay] = std::move(rows[i]);
            ++stay;
        }
    }
    rows.erase(rows.begin() + std::ptrdiff_t(stay), rows.end());
    return taken;
}

// Texts numbered as they come, each distinct one once, then ranked in
// GB2312 code order (equal codes equal ranks). A column of names repeats a
// few thousand of them over any number of rows; a pass over a year's rows
// numbers each text while its characters are in cache, and keeps no view
// of it.
class TextRanks {
public:
    // The text's number, from 1.
    uint32_t add(QStringView t)
    {
        // A document's lines lie together, each with its document's number.
        if (m_lastId && t == m_distinct[m_lastId - 1])
            return m_lastId;
        if ((m_distinct.size() + 1) * 2 > m_slots.size())
            grow();
        const uint64_t h = hash(t);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
            const uint32_t id = m_slots[at];
            if (id == 0) {
                m_distinct.push_back(t);
                m_hashes.push_back(h);
                m_slots[at] = m_lastId = uint32_t(m_distinct.size());
                return m_lastId;
            }
            if (m_hashes[id - 1] == h && m_distinct[id - 1] == t)
                return m_lastId = id;
        }
    }

    // The rank of each number (index number - 1), from 1.
    std::vector<uint32_t> ranks() const
    {
        std::vector<uint32_t> rankOf(m_distinct.size());
        if (std::all_of(m_distinct.begin(), m_distinct.end(), [](QStringView t) {
                return std::all_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() < 0x80; });
            })) {
            // ASCII is its own code (a year's note numbers): the texts
            // compared as they lie, none made again as its code's bytes.
            std::vector<uint32_t> order(m_distinct.size());
            std::iota(order.begin(), order.end(), 0u);
            std::sort(order.begin(), order.end(),
                      [&](uint32_t a, uint32_t b) { return m_distinct[a].compare(m_distinct[b]) < 0; });
            for (size_t j = 0; j < order.size(); ++j)
                rankOf[order[j]] = uint32_t(j + 1);
            return rankOf;
        }
        const std::vector<QByteArray> keys = gbKeys(m_distinct);
        std::vector<uint32_t> order(m_distinct.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        uint32_t rank = 0;
        for (size_t j = 0; j < order.size(); ++j) {
            if (j == 0 || keys[order[j]] != keys[order[j - 1]])
                ++rank;
            rankOf[order[j]] = rank;
        }
        return rankOf;
    }

private:
    // A plain FNV-1a over the code units: measured several times faster
    // here than Qt's string hash.
    static uint64_t hash(QStringView t)
    {
        uint64_t h = 1469598103934665603ull;
        for (QChar c : t)
            h = (h ^ c.unicode()) * 1099511628211ull;
        return h;
    }

    void grow()
    {
        std::vector<uint32_t> table(std::max<size_t>(m_slots.size() * 2, 1024), 0);
        const size_t mask = table.size() - 1;
        for (uint32_t id = 1; id <= m_distinct.size(); ++id) {
            size_t at = size_t(m_hashes[id - 1]) & mask;
            while (table[at])
                at = (at + 1) & mask;
            table[at] = id;
        }
        m_slots = std::move(table);
    }

    std::vector<uint32_t> m_slots; // numbers, 0 for a free slot
    std::vector<QStringView> m_distinct;
    std::vector<uint64_t> m_hashes;
    uint32_t m_lastId = 0;
};

// The values of one sort key over all rows. Keys of one kind (the usual
// case) are kept in a flat array of that kind and compare without going
// through rt::Value; texts compare by their GB2312 codes, as the runtime
// sorted them, through their ranks.
class KeyColumn {
public:
    // A column's items straight from their cells: texts are ranked without
    // a copy of any of them.
    static std::optional<KeyColumn> ofTextCells(const Rows& rows, int column)
    {
        const size_t n = rows.size();
        KeyColumn k;
        k.m_kind = Type::String;
        k.m_rank.resize(n);
        k.m_null.resize(n);
        TextRanks ranks;
        for (size_t i = 0; i < n; ++i) {
            // The items of a row further on, then the characters of a nearer one.
            if (i + kPrefetchAhead * 2 < n)
                rows[i + kPrefetchAhead * 2].prefetch();
            if (i + kPrefetchAhead < n) {
                const Cell& ahead = rows[i + kPrefetchAhead].cell(column);
                if (ahead.isString())
                    __builtin_prefetch(ahead.text().data());
            }
            const Cell& c = rows[i].cell(column);
            if (c.isNull()) {
                k.m_null[i] = 1;
                continue;
            }
            if (!c.isString())
                return std::nullopt;
            k.m_rank[i] = ranks.add(c.text());
        }
        const std::vector<uint32_t> rankOf = ranks.ranks();
        for (size_t i = 0; i < n; ++i) {
            if (!k.m_null[i])
                k.m_rank[i] = rankOf[k.m_rank[i] - 1];
        }
        return k;
    }

    // A column of numbers, dates, times or moments, all of one kind, from
    // their cells as one number each: no Value is made, and none compared.
    static std::optional<KeyColumn> ofOrdinalCells(const Rows& rows, int column)
    {
        const size_t n = rows.size();
        KeyColumn k;
        k.m_kind = Type::Long;
        k.m_long.resize(n);
        k.m_null.resize(n);
        std::optional<Type> kind;
        for (size_t i = 0; i < n; ++i) {
            if (i + kPrefetchAhead < n)
                rows[i + kPrefetchAhead].prefetch();
            const Cell& c = rows[i].cell(column);
            if (c.isNull()) {
                k.m_null[i] = 1;
                continue;
            }
            Type t = Type::Null;
            if (!c.ordinal(&k.m_long[i], &t) || (kind && *kind != t))
                return std::nullopt;
            kind = t;
        }
        return k;
    }

    // A function of one column of texts alone (long(regid): codes in their
    // order as numbers), evaluated once per distinct text rather than once
    // a row: the texts repeat, a list's shops or stores are few.
    static std::optional<KeyColumn> ofTextFunction(const Rows& rows, int column, const Expression& e,
                                                   const DataStoreContext& ctx)
    {
        const size_t n = rows.size();
        TextRanks texts;
        std::vector<std::optional<Value>> ofText(1); // [0]: a null's
        std::vector<uint32_t> ids(n);
        bool longs = true;
        for (size_t i = 0; i < n; ++i) {
            if (i + kPrefetchAhead < n)
                rows[i + kPrefetchAhead].prefetch();
            const Cell& c = rows[i].cell(column);
            if (!c.isNull() && !c.isString())
                return std::nullopt;
            const uint32_t id = c.isNull() ? 0 : texts.add(c.text());
            if (id >= ofText.size())
                ofText.resize(id + 1);
            if (!ofText[id]) {
                ofText[id] = e.evaluate(ctx, int(i) + 1);
                longs = longs && ofText[id]->type() == Type::Long;
            }
            ids[i] = id;
        }
        if (longs) {
            // Whole numbers, none null (codes as numbers): a plain key.
            KeyColumn k;
            k.m_kind = Type::Long;
            k.m_null.assign(n, 0);
            k.m_long.resize(n);
            for (size_t i = 0; i < n; ++i)
                k.m_long[i] = ofText[ids[i]]->asLong();
            return k;
        }
        std::vector<Value> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = *ofText[ids[i]];
        return KeyColumn(std::move(values));
    }

    explicit KeyColumn(std::vector<Value> values)
    {
        const size_t n = values.size();
        m_null.resize(n);
        Type kind = Type::Null;
        bool mixed = false;
        for (size_t i = 0; i < n; ++i) {
            const Value& v = values[i];
            m_null[i] = v.isNull();
            if (v.isNull())
                continue;
            if (kind == Type::Null)
                kind = v.type();
            else if (v.type() != kind)
                mixed = true;
        }
        m_kind = mixed ? Type::Null : kind;
        switch (m_kind) {
        case Type::Long:
            m_long.resize(n);
            for (size_t i = 0; i < n; ++i)
                m_long[i] = m_null[i] ? 0 : values[i].asLong();
            return;
        case Type::Double:
            m_number.resize(n);
            for (size_t i = 0; i < n; ++i)
                m_number[i] = m_null[i] ? 0 : values[i].asDouble();
            return;
        case Type::Decimal:
            m_decimal.resize(n);
            for (size_t i = 0; i < n; ++i) {
                if (!m_null[i])
                    m_decimal[i] = values[i].asDecimal();
            }
            return;
        default: break;
        }
        if (m_kind == Type::String || mixed) {
            // Texts rank among themselves; in a mixed key only text meets text.
            TextRanks ranks;
            m_rank.assign(n, 0);
            for (size_t i = 0; i < n; ++i) {
                if (values[i].isString())
                    m_rank[i] = ranks.add(values[i].asString());
            }
            const std::vector<uint32_t> rankOf = ranks.ranks();
            for (size_t i = 0; i < n; ++i) {
                if (m_rank[i])
                    m_rank[i] = rankOf[m_rank[i] - 1];
            }
            if (m_kind == Type::String)
                return;
        }
        m_values = std::move(values);
    }

    int compare(size_t a, size_t b) const
    {
        if (m_null[a] || m_null[b])
            return m_null[a] == m_null[b] ? 0 : (m_null[a] ? -1 : 1);
        switch (m_kind) {
        case Type::Long: {
            const int64_t x = m_long[a], y = m_long[b];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Type::Double: {
            const double x = m_number[a], y = m_number[b];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Type::Decimal: {
            const auto c = m_decimal[a] <=> m_decimal[b];
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case Type::String: return sign(m_rank[a], m_rank[b]);
        default:
            if (m_values[a].isString() && m_values[b].isString())
                return sign(m_rank[a], m_rank[b]);
            return Value::order(m_values[a], m_values[b]);
        }
    }

    // A text key's ranks (null 0), whose order is the key's; else null.
    const std::vector<uint32_t>* ranks() const { return m_kind == Type::String ? &m_rank : nullptr; }

    // A key of whole numbers or ranks, none null: its items compared as
    // they lie, without the kinds' and nulls' tests.
    struct Plain {
        const int64_t* longs = nullptr;
        const uint32_t* ranks = nullptr;
        bool descending = false;
    };
    std::optional<Plain> plain(bool descending) const
    {
        if (std::find(m_null.begin(), m_null.end(), char(1)) != m_null.end())
            return std::nullopt;
        if (m_kind == Type::Long)
            return Plain{m_long.data(), nullptr, descending};
        if (m_kind == Type::String)
            return Plain{nullptr, m_rank.data(), descending};
        return std::nullopt;
    }

private:
    KeyColumn() = default;
    static int sign(uint32_t x, uint32_t y) { return x < y ? -1 : (x > y ? 1 : 0); }
    std::vector<Value> m_values; // only for keys of mixed kinds (and dates, times, ...)
    std::vector<char> m_null;
    std::vector<uint32_t> m_rank; // texts
    std::vector<int64_t> m_long;
    std::vector<double> m_number;
    std::vector<Decimal> m_decimal;
    Type m_kind = Type::Null;
};

} // namespace

// --- retrieval ----------------------------------------------------------------

namespace {

// A number argument bound as its declared type says, the same for every
// engine: a whole-number type takes whole numbers only, and a number no
// integer column can hold is compared as the number it is (a server would
// otherwise read it as the column's type and refuse it where a file
// matches nothing). False with why for what does not fit.
bool bindNumber(const Value& a, const QString& type, Value* bound, QString* placeholder, QString* why)
{
    const bool whole = type == u"long" || type == u"integer" || type == u"ulong";
    std::optional<Value> number = toColumnType(a, ColumnType::parse(QStringLiteral("decimal")), true);
    if (a.isString() && a.asString().trimmed().isEmpty())
        number = Value(Decimal(0)); // the runtime's number of an empty text
    if (!number) {
        *why = QStringLiteral("takes a number, not \"%1\"").arg(a.toString());
        return false;
    }
    const Decimal d = number->asDecimal();
    const bool integral = d.isInteger();
    const Decimal w = d.round(0);
    const bool in64 = integral && w.coefficient() <= INT64_MAX && w.coefficient() >= INT64_MIN;
    if (whole && !(in64 && (type != u"ulong" || d.sign() >= 0))) {
        *why = QStringLiteral("takes a whole number, not \"%1\"").arg(a.toString());
        return false;
    }
    const bool in32 = in64 && w.coefficient() <= INT32_MAX && w.coefficient() >= INT32_MIN;
    if (in64)
        *bound = Value(w.toInt64());
    else
        *bound = a.isNumber() ? a : *number;
    if (!in32)
        *placeholder = whole ? QStringLiteral("CAST(? AS BIGINT)") : QStringLiteral("CAST(? AS NUMERIC)");
    return true;
}

} // namespace

bool DataStore::bindRetrieve(const QString& sql, const QList<Value>& args, QString* outSql, QList<Value>* params,
                             QString* error) const
{
    const QList<RetrievalArgument> declared = m_layout->arguments();
    qsizetype nextParam = 0;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A literal or quoted name: ":x" inside it is text.
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            out += QStringView(sql).mid(i, std::min(j, n - 1) - i + 1);
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', i);
            const qsizetype end = eol < 0 ? n : eol;
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == u'?' && !m_selectParams.isEmpty()) {
            if (nextParam >= m_selectParams.size()) {
                *error = QStringLiteral("the SELECT has more placeholders than values");
                return false;
            }
            params->append(m_selectParams.at(nextParam++));
            out += u'?';
            continue;
        }
        if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int index = -1;
            for (int k = 0; k < declared.size(); ++k) {
                if (declared[k].name.compare(name, Qt::CaseInsensitive) == 0)
                    index = k;
            }
            if (index < 0) {
                *error = QStringLiteral("the SELECT names the argument :%1 that the layout does not declare").arg(name);
                return false;
            }
            const Value a = args.value(index);
            const QString type = declared[index].type;
            Value bound = a;
            QString placeholder = QStringLiteral("?");
            if (a.isNull()) {
                bound = Value();
            } else if (type.startsWith(u"string") || type.startsWith(u"char")) {
                bound = Value(a.toString());
            } else if (type == u"date" || type == u"datetime" || type == u"time") {
                bound = toColumnType(a, ColumnType::parse(type), false).value_or(Value());
            } else if (type == u"number" || type == u"decimal" || type == u"long" || type == u"integer"
                       || type == u"ulong" || type == u"real") {
                QString why;
                if (!bindNumber(a, type, &bound, &placeholder, &why)) {
                    *error = QStringLiteral("the argument :%1 (%2) %3").arg(declared[index].name, type, why);
                    return false;
                }
            }
            params->append(bound);
            out += placeholder;
            i = j - 1;
            continue;
        }
        out += c;
    }
    *outSql = out;
    return true;
}

void DataStore::preview(const QString& sql, const QList<Value>& params) const
{
    if (m_preview)
        m_preview(sql, params);
}

// A source's rows as retrieved rows: each source column (1-based) into its
// store column (0-based), items into their cells directly where they can.
Rows DataStore::readRows(RowSource& source, const std::vector<std::pair<int, int>>& at)
{
    const int columns = columnCount();
    Rows rows;
    // The rows' items and texts in one arena: this retrieve's rows go (the
    // next retrieve, a reset) without an allocation freed per item.
    struct ArenaRef {
        RowArena* arena = RowArena::create();
        ~ArenaRef() { arena->release(); }
    } arena;
    // The source may wait, and what runs meanwhile may replace the rows or
    // the layout these rows were to fit.
    const quint64 replacements = m_replacements;
    while (source.next() && m_replacements == replacements) {
        DataRow row(*arena.arena, columns);
        for (const auto& [from, c] : at) {
            const ColumnType& t = m_types[size_t(c)];
            const RawItem raw = source.raw(from);
            // Items go into their cells directly, converted to the column's
            // kind where they are numbers or moments of another; the rest
            // through a Value.
            switch (raw.kind) {
            case RawItem::Null: continue;
            case RawItem::Long:
                if (t.type == Type::Long) {
                    row.put(c, Cell::ofLong(raw.i));
                    continue;
                }
                if (t.type == Type::Decimal) {
                    row.put(c, columnCell(Decimal(raw.i), t));
                    continue;
                }
                if (t.type == Type::Double) {
                    row.put(c, Cell::ofDouble(double(raw.i)));
                    continue;
                }
                break;
            case RawItem::Decimal:
                if (t.type == Type::Decimal || t.type == Type::Long || t.type == Type::Double) {
                    row.put(c, columnCell(raw.dec, t));
                    continue;
                }
                break;
            case RawItem::Double:
                if (t.type == Type::Double) {
                    row.put(c, Cell::ofDouble(raw.d));
                    continue;
                }
                break;
            case RawItem::Text:
                if (t.type == Type::String) {
                    if (row.putUtf8(c, raw.text, raw.size))
                        continue;
                }
                break;
            case RawItem::Date:
                if (t.type == Type::Date) {
                    row.put(c, Cell::ofDate(raw.i));
                    continue;
                }
                break;
            case RawItem::DateTime:
                if (t.type == Type::DateTime) {
                    row.put(c, Cell::ofDateTime(raw.i, raw.ms));
                    continue;
                }
                if (t.type == Type::Date) {
                    row.put(c, Cell::ofDate(raw.i));
                    continue;
                }
                break;
            default: break;
            }
            putItem(row, c, source.value(from), t);
        }
        rows.push_back(std::move(row));
    }
    if (m_replacements == replacements)
        source.readerHeld(qint64(arena.arena->bytes()));
    return rows;
}

void DataStore::takeRetrieved(Rows&& rows)
{
    ++m_replacements;
    DataBuffers& b = m_data->buffers;
    b.clear();
    b.primary = std::move(rows);
    ++m_data->changes; // before the filter pass over the new rows
    m_currentRow = 0;
    ++m_quiet;
    filter();
    sort();
    --m_quiet;
    clampCurrentRow();
    changed(Change::Rows);
}

int DataStore::retrieveFrom(RowSource& source)
{
    if (!m_layout)
        return -1;
    std::vector<std::pair<int, int>> at;
    for (int c = 1; c <= source.columnCount(); ++c)
        if (const int to = columnNumber(source.columnName(c)); to > 0)
            at.emplace_back(c, to - 1);
    const quint64 replacements = ++m_replacements;
    Rows rows = readRows(source, at);
    if (m_replacements == replacements)
        takeRetrieved(std::move(rows));
    return rowCount();
}

int DataStore::retrieve(const QList<Value>& args)
{
    m_lastError.clear();
    if (!m_layout || !m_trans) {
        m_lastError = m_layout ? QStringLiteral("no transaction object") : QStringLiteral("no layout");
        return -1;
    }
    QString sql;
    QList<Value> params;
    if (!bindRetrieve(getSQLSelect(), args, &sql, &params, &m_lastError))
        return -1;
    preview(sql, params);
    if (const RowSet* ahead = m_trans->answeredAhead(sql, params)) {
        RowSetSource source(*ahead);
        const int read = std::min(columnCount(), ahead->columnCount());
        std::vector<std::pair<int, int>> at;
        for (int c = 0; c < read; ++c)
            at.emplace_back(c + 1, c);
        takeRetrieved(readRows(source, at));
        return rowCount();
    }
    // What runs during the waits below may replace the layout and with it
    // the transaction object: this read keeps its own.
    Transaction& trans = *m_trans;
    const quint64 replacements = ++m_replacements;
    Cursor cursor = m_longRetrieve ? trans.queryLong(sql, params) : trans.query(sql, params);
    if (m_replacements != replacements) {
        // Superseded while its first answer was awaited.
        cursor.close();
        return rowCount();
    }
    if (!cursor.isValid()) {
        m_lastError = trans.sqlErrText();
        return -1;
    }
    const int read = std::min(columnCount(), cursor.columnCount());
    std::vector<std::pair<int, int>> at;
    for (int c = 0; c < read; ++c)
        at.emplace_back(c + 1, c);
    Rows rows = readRows(cursor, at);
    if (m_replacements != replacements) {
        cursor.close();
        return rowCount();
    }
    if (trans.sqlCode() == -1) {
        m_lastError = trans.sqlErrText();
        return -1;
    }
    cursor.close();
    takeRetrieved(std::move(rows));
    return rowCount();
}

bool DataStore::readAhead(ReadAhead& ahead, const QList<Value>& args)
{
    QString sql;
    QList<Value> params;
    QString error;
    if (!m_layout || !m_trans || !bindRetrieve(getSQLSelect(), args, &sql, &params, &error))
        return false;
    ahead.add(sql, params);
    return true;
}

bool DataStore::retrieveQuery(const QList<Value>& args, QString* sql, QList<Value>* params)
{
    m_lastError.clear();
    if (!m_layout) {
        m_lastError = QStringLiteral("no layout");
        return false;
    }
    if (!bindRetrieve(getSQLSelect(), args, sql, params, &m_lastError))
        return false;
    preview(*sql, *params);
    return true;
}

int DataStore::retrieveFrom(const RowSet& rows)
{
    if (!m_layout)
        return -1;
    ++m_quiet;
    reset();
    appendRows(rows);
    m_currentRow = 0;
    filter();
    sort();
    --m_quiet;
    clampCurrentRow();
    changed(Change::Rows);
    return rowCount();
}

QString DataStore::getSQLSelect() const { return m_layout ? m_layout->retrieveText() : QString(); }

int DataStore::setSQLSelect(const QString& sql, const QList<Value>& params)
{
    if (setSQLSelect(sql) != 1)
        return -1;
    m_selectParams = params;
    return 1;
}

int DataStore::setSQLSelect(const QString& sql)
{
    if (!m_layout || sql.trimmed().isEmpty())
        return -1;
    m_selectParams.clear();
    const bool modified = m_layout->isModified();
    const QString answer =
        m_layout->modify(QStringLiteral("rizazarori.table.select=") + writeLayoutValue(sql, Quote::Double));
    m_layout->setModified(modified);
    return answer.isEmpty() ? 1 : -1;
}

// --- filter -----------------------------------------------------------------

int DataStore::setFilter(const QString& expression)
{
    std::optional<Expression> e;
    if (!expression.trimmed().isEmpty()) {
        e = Expression::compile(expression);
        if (!e || !namesResolve(*this, *e, columnCount()))
            return -1;
    }
    m_data->filterText = expression.trimmed().isEmpty() ? QString() : expression;
    m_data->filter = std::move(e);
    if (m_layout && m_layout->table().value(u"filter") != m_data->filterText) {
        // Describe of the table's filter answers the filter in force.
        const bool modified = m_layout->isModified();
        m_layout->modify(QStringLiteral("rizazarori.table.filter=")
                         + writeLayoutValue(m_data->filterText, Quote::Double));
        m_layout->setModified(modified);
    }
    return 1;
}

QString DataStore::filterText() const { return m_data->filterText; }

int DataStore::filter()
{
    DataBuffers& b = m_data->buffers;
    FilterTexts& kept = m_data->filterTexts;
    // Each pass is told next as one change: the kept texts stand at the
    // count it gives.
    const quint64 now = m_data->changes;
    if (!m_data->filter) {
        const bool held = kept.begin(now, b.primary, b.filtered);
        insertRows(b.primary, b.primary.size(), std::move(b.filtered));
        if (held)
            kept.showAll();
        kept.passed(now + 1, held);
        clampCurrentRow();
        changed(Change::Rows);
        return 1;
    }
    std::optional<FilterProgram> program;
    if (filterProgramsEnabled()) {
        const DataStoreContext names(*this, b.primary);
        program = FilterProgram::build(*m_data->filter, names);
    }
    if (program && program->rowByRow()) {
        filterInPlace(*program);
        clampCurrentRow();
        changed(Change::Rows);
        return 1;
    }
    // Every row, hidden ones included; shown rows keep their order and rows
    // that return follow them.
    kept.begin(now, b.primary, b.filtered);
    Rows all = std::move(b.primary);
    all.reserve(all.size() + b.filtered.size());
    std::move(b.filtered.begin(), b.filtered.end(), std::back_inserter(all));
    b.primary.clear();
    b.filtered.clear();
    std::vector<char> keep(all.size());
    {
        const DataStoreContext ctx(*this, all);
        for (size_t i = 0; i < all.size(); ++i) {
            if (i + kPrefetchAhead < all.size())
                all[i + kPrefetchAhead].prefetch();
            keep[i] = program ? program->passes(ctx, int(i) + 1) : m_data->filter->evaluate(ctx, int(i) + 1).toBool();
        }
    }
    // The smaller part moves to a buffer of its own; the larger one closes
    // up where it lies, sparing a second buffer of every row.
    const size_t n = all.size();
    const size_t shown = size_t(std::count(keep.begin(), keep.end(), char(1)));
    const bool shownMove = shown <= n - shown;
    Rows moved = takeMarked(all, keep, shownMove, shownMove ? shown : n - shown);
    b.primary = std::move(shownMove ? moved : all);
    b.filtered = std::move(shownMove ? all : moved);
    kept.passed(now + 1, false);
    clampCurrentRow();
    changed(Change::Rows);
    return 1;
}

// The shown rows are those of the primary buffer that pass, then those of
// the filter buffer that pass; the hidden ones keep the same order. Each
// buffer is asked where it lies and only rows that change buffers move: a
// search typed again over a filtered list moves next to nothing.
void DataStore::filterInPlace(const FilterProgram& program)
{
    DataBuffers& b = m_data->buffers;
    const std::vector<int>& texts = program.textColumns();
    FilterTexts& kept = m_data->filterTexts;
    const quint64 now = m_data->changes;
    bool held = kept.begin(now, b.primary, b.filtered);
    bool useKept = held && !texts.empty() && kept.covers(texts);
    if (!texts.empty() && !useKept && kept.unchangedSince(now)) {
        const DataStoreContext ofPrimary(*this, b.primary), ofFiltered(*this, b.filtered);
        held = useKept = kept.read(b.primary, ofPrimary, b.filtered, ofFiltered, texts, held);
    }
    const std::vector<int> places = useKept ? kept.placesOf(texts) : std::vector<int>();
    const bool cellsToo = program.readsCells();
    std::vector<char> shownOfPrimary, shownOfFiltered;
    // Moves out the rows whose answer is `out` and closes up the others.
    const auto split = [&](Rows& rows, bool out, std::vector<char>& keep) {
        const DataStoreContext ctx(*this, rows);
        const size_t n = rows.size();
        keep.resize(n);
        size_t leavingCount = 0;
        if (useKept) {
            const bool filteredBuffer = &rows == &b.filtered;
            for (size_t i = 0; i < n; ++i) {
                const int row = int(i) + 1;
                keep[i] = program.passes(ctx, row, cellsToo ? ctx.rowCells(row) : nullptr,
                                         kept.row(filteredBuffer, i, places.data()));
                leavingCount += bool(keep[i]) == out;
            }
            return takeMarked(rows, keep, out, leavingCount);
        }
        for (size_t i = 0; i < n; ++i) {
            // Rows a retrieve ago are mostly out of the cache: the items of a
            // row further on, then the characters of a nearer one, are asked
            // for while this one is tested.
            if (i + kPrefetchAhead * 2 < n)
                rows[i + kPrefetchAhead * 2].prefetch();
            if (i + kPrefetchAhead < n) {
                const DataRow& ahead = rows[i + kPrefetchAhead];
                for (const int c : texts) {
                    if (c <= ahead.size() && ahead.cell(c - 1).isString())
                        __builtin_prefetch(ahead.cell(c - 1).text().data());
                }
            }
            keep[i] = program.passes(ctx, int(i) + 1, ctx.rowCells(int(i) + 1));
            leavingCount += bool(keep[i]) == out;
        }
        return takeMarked(rows, keep, out, leavingCount);
    };
    Rows hidden = split(b.primary, false, shownOfPrimary);
    Rows shown = split(b.filtered, true, shownOfFiltered);
    insertRows(b.primary, b.primary.size(), std::move(shown));
    insertRows(b.filtered, 0, std::move(hidden));
    if (held)
        kept.split(shownOfPrimary, shownOfFiltered);
    // filter() tells of the pass next, as one change.
    kept.passed(now + 1, held);
}

// --- sort -------------------------------------------------------------------

int DataStore::setSort(const QString& keys)
{
    std::vector<Compiled::SortKey> compiled;
    for (const auto& [text, descending] : splitSortKeys(keys)) {
        Compiled::SortKey k;
        k.descending = descending;
        k.column = columnNumber(text);
        if (k.column == 0) {
            k.expr = Expression::compile(text);
            if (!k.expr || !namesResolve(*this, *k.expr, columnCount()))
                return -1;
        }
        compiled.push_back(std::move(k));
    }
    m_sortText = keys;
    m_compiled->sort = std::move(compiled);
    return 1;
}

QString DataStore::sortText() const { return m_sortText; }

bool DataStore::applySortKeys(Rows& rows) const
{
    const auto& keys = m_compiled->sort;
    if (keys.empty() || rows.size() < 2)
        return true;
    const size_t n = rows.size(), k = keys.size();
    std::vector<std::optional<KeyColumn>> columns(k);
    // A column of texts, or of whole numbers, dates or moments of one kind,
    // is read from its cells; the other keys (decimals, mixed kinds,
    // expressions) as values, every key of a row at once while the row's
    // items are in cache.
    std::vector<size_t> asValues;
    for (size_t j = 0; j < k; ++j) {
        if (keys[j].column) {
            columns[j] = KeyColumn::ofTextCells(rows, keys[j].column - 1);
            if (!columns[j])
                columns[j] = KeyColumn::ofOrdinalCells(rows, keys[j].column - 1);
        } else if (const int of = keys[j].expr ? textFunctionColumn(*this, *keys[j].expr) : 0) {
            const DataStoreContext ctx(*this, rows);
            columns[j] = KeyColumn::ofTextFunction(rows, of - 1, *keys[j].expr, ctx);
        }
        if (!columns[j])
            asValues.push_back(j);
    }
    if (!asValues.empty()) {
        std::vector<std::vector<Value>> values(asValues.size(), std::vector<Value>(n));
        const DataStoreContext ctx(*this, rows);
        for (size_t r = 0; r < n; ++r) {
            if (r + kPrefetchAhead < n)
                rows[r + kPrefetchAhead].prefetch();
            for (size_t v = 0; v < asValues.size(); ++v) {
                const auto& key = keys[asValues[v]];
                values[v][r] = key.column ? rows[r].value(key.column - 1) : key.expr->evaluate(ctx, int(r) + 1);
            }
        }
        for (size_t v = 0; v < asValues.size(); ++v)
            columns[asValues[v]].emplace(std::move(values[v]));
    }
    std::vector<uint32_t> order(n);
    if (const std::vector<uint32_t>* ranks = k == 1 ? columns[0]->ranks() : nullptr) {
        // One text key: rank and row in one word, so that a plain sort is a
        // stable one.
        const bool descending = keys[0].descending;
        std::vector<uint64_t> packed(n);
        for (size_t i = 0; i < n; ++i) {
            const uint64_t rank = descending ? ~(*ranks)[i] : (*ranks)[i];
            packed[i] = (rank << 32) | i;
        }
        std::sort(packed.begin(), packed.end());
        for (size_t i = 0; i < n; ++i)
            order[i] = uint32_t(packed[i]);
    } else if (std::vector<KeyColumn::Plain> plain; [&] {
                   for (size_t j = 0; j < k; ++j) {
                       const std::optional<KeyColumn::Plain> p = columns[j]->plain(keys[j].descending);
                       if (!p)
                           return false;
                       plain.push_back(*p);
                   }
                   return true;
               }()) {
        // Every key numbers or ranks without a null (a list's dates, codes
        // and keys): the sort's comparisons go straight to them.
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            for (const KeyColumn::Plain& p : plain) {
                if (p.longs) {
                    const int64_t x = p.longs[a], y = p.longs[b];
                    if (x != y)
                        return p.descending ? x > y : x < y;
                } else {
                    const uint32_t x = p.ranks[a], y = p.ranks[b];
                    if (x != y)
                        return p.descending ? x > y : x < y;
                }
            }
            return false;
        });
    } else {
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            for (size_t j = 0; j < k; ++j) {
                const int c = columns[j]->compare(a, b);
                if (c != 0)
                    return keys[j].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // The keys go before the rows move, and the rows move in place, along
    // the order's cycles: a year's list is sorted within little more than
    // its own memory.
    columns.clear();
    constexpr uint32_t kPlaced = UINT32_MAX;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i; order[j] != kPlaced;) {
            const size_t k = order[j];
            order[j] = kPlaced;
            if (k == i)
                break;
            rows[j].swap(rows[k]);
            j = k;
        }
    }
    return true;
}

int DataStore::sort()
{
    if (!applySortKeys(m_data->buffers.primary))
        return -1;
    changed(Change::Rows);
    return 1;
}

// --- find and groups ----------------------------------------------------------

int DataStore::find(const QString& expression, int start, int end) const
{
    const std::optional<Expression> e = Expression::compile(expression);
    if (!e || !namesResolve(*this, *e, columnCount()))
        return -1;
    const Rows& rows = m_data->buffers.primary;
    const int n = int(rows.size());
    if (n == 0)
        return 0;
    const DataStoreContext ctx(*this, rows);
    const int step = start <= end ? 1 : -1;
    start = std::clamp(start, 1, n);
    end = std::clamp(end, 1, n);
    if ((step > 0 && start > end) || (step < 0 && start < end))
        return 0;
    for (int r = start;; r += step) {
        QString why;
        if (e->evaluate(ctx, r, &why).toBool())
            return r;
        if (r == end)
            break;
    }
    return 0;
}

int DataStore::groupCalc() { return m_layout && !m_layout->groups().isEmpty() ? 1 : -1; }

// 0-based columns of the by lists of the levels up to level: a break of an
// outer group also breaks the inner ones. Empty for an unknown level.
std::vector<int> DataStore::groupColumns(int level) const
{
    std::vector<int> by;
    if (!m_layout || !m_layout->group(level))
        return by;
    for (const LayoutGroup& g : m_layout->groups()) {
        if (g.level > level)
            continue;
        for (const QString& name : g.by) {
            QString n = name;
            n.remove(u'"');
            if (const int c = columnNumber(n.trimmed()))
                by.push_back(c - 1);
        }
    }
    return by;
}

namespace {

// Whether row r (1-based, r >= 2) begins a new group over the columns.
bool breaksBefore(const Rows& rows, int r, const std::vector<int>& by)
{
    for (int c : by) {
        if (Value::order(rows[r - 1].value(c), rows[r - 2].value(c)) != 0)
            return true;
    }
    return false;
}

} // namespace

int DataStore::findGroupChange(int row, int level) const
{
    if (!m_layout || !m_layout->group(level))
        return -1;
    const std::vector<int> by = groupColumns(level);
    const Rows& rows = m_data->buffers.primary;
    for (int r = std::max(row, 1); r <= int(rows.size()); ++r) {
        if (r == 1 || breaksBefore(rows, r, by))
            return r;
    }
    return 0;
}

void DataStore::setPageRows(int first, int last)
{
    m_pageFirst = first;
    m_pageLast = last;
}

bool DataStoreContext::aggregateRows(AggregateScope scope, int level, int row, int* first, int* last) const
{
    const int n = int(m_rows.size());
    switch (scope) {
    case AggregateScope::All: return ExpressionContext::aggregateRows(scope, level, row, first, last);
    case AggregateScope::Page:
        if (m_ds.m_pageFirst < 1)
            return false;
        *first = m_ds.m_pageFirst;
        *last = std::min(m_ds.m_pageLast, n);
        return true;
    case AggregateScope::Group: {
        if (!m_ds.m_layout || !m_ds.m_layout->group(level))
            return false;
        if (row < 1 || row > n) {
            // No rows, or a row outside them: nothing to aggregate.
            *first = 1;
            *last = 0;
            return true;
        }
        const std::vector<int> by = m_ds.groupColumns(level);
        int a = row, b = row;
        while (a > 1 && !breaksBefore(m_rows, a, by))
            --a;
        while (b < n && !breaksBefore(m_rows, b + 1, by))
            ++b;
        *first = a;
        *last = b;
        return true;
    }
    }
    return false;
}

} // namespace rt
