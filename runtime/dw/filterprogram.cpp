#include "runtime/dw/filterprogram.h"

#include "runtime/core/error.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/expression_p.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

namespace rt {

namespace {

using Node = Expression::Node;

std::atomic<bool> g_enabled{true};

// Three-valued truth as Value's logical operators use it.
enum class Tri : uint8_t { False, True, Null };

Tri triOf(const Value& v) { return v.isNull() ? Tri::Null : (v.toBool() ? Tri::True : Tri::False); }

// The interpreter failed on a part: the whole expression is null.
struct Failed {};

// One text step on the way from a column to a compared text.
struct TextStep {
    enum Kind { Lower, Left } kind = Lower;
    qint64 count = 0; // Left
};

// What an item evaluates to: null, a text (viewed in place or in a buffer),
// or any other value.
struct Got {
    bool null = true;
    bool text = false;
    QStringView view;
    const Value* value = &own; // a literal's own value, or own
    Value own;

    void set(Value v)
    {
        own = std::move(v);
        value = &own;
    }
    Value asValue() const { return null ? Value() : text ? Value(view.toString()) : *value; }
};

// A character whose lower case QChar alone does not give as QString gives it.
bool lowersSpecially(QChar c) { return c.isSurrogate() || c.unicode() == 0x130; }

QStringView lowered(QStringView v, QString& out)
{
    // Most stored texts are already in lower case (codes, spellings): they
    // are read where they lie, as QString::toLower() would share them.
    const QChar* const s0 = v.data();
    const qsizetype n = v.size();
    qsizetype first = 0;
    for (; first < n; ++first) {
        const char16_t u = s0[first].unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                break;
        } else if (lowersSpecially(QChar(u)) || QChar::toLower(u) != u) {
            break;
        }
    }
    if (first == n)
        return v;
    for (qsizetype i = first; i < n; ++i) {
        if (s0[i].unicode() >= 0x80 && lowersSpecially(s0[i])) {
            out = v.toString().toLower();
            return out;
        }
    }
    // v may lie in out itself (a second lower()): same length, in place.
    const bool inPlace = v.data() == out.constData() && v.size() == out.size();
    if (!inPlace)
        out.resize(v.size());
    QChar* d = out.data();
    const QChar* s = inPlace ? d : v.data();
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t u = s[i].unicode();
        d[i] = u < 0x80 ? QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u) : QChar(QChar::toLower(u));
    }
    return QStringView(out.constData(), v.size());
}

struct Operand {
    enum Kind { Literal, Column, Text, Pos, Interp } kind = Literal;
    Value literal;
    int column = 0;              // Column, and the source of Text and Pos
    std::vector<TextStep> steps; // Text and Pos: from the column outwards
    QString needle;              // Pos
    qint64 start = 1;            // Pos
    const Node* node = nullptr;  // Interp
    mutable QString source, work;

    bool staticText() const { return kind == Text || (kind == Literal && literal.isString()); }

    // The column's item; a text is viewed where it lies.
    void read(const ExpressionContext& c, int row, Got& g) const
    {
        if (const Cell* cell = c.cell(row, column)) {
            if (cell->isNull()) {
                g.null = true;
                return;
            }
            g.null = false;
            if (cell->isString()) {
                g.text = true;
                g.view = cell->text();
            } else {
                g.text = false;
                g.set(cell->value());
            }
            return;
        }
        g.set(c.item(row, column));
        g.null = g.own.isNull();
        g.text = g.own.isString();
        if (g.text)
            g.view = g.own.asString();
    }

    // The column read as text and taken through the steps.
    bool textOf(const ExpressionContext& c, int row, Got& g) const
    {
        read(c, row, g);
        if (g.null)
            return false;
        if (!g.text) {
            source = g.value->toString();
            g.view = source;
            g.text = true;
        }
        g.view = stepped(g.view);
        return true;
    }

    // A text taken through the steps.
    QStringView stepped(QStringView v) const
    {
        for (const TextStep& s : steps) {
            if (s.kind == TextStep::Left)
                v = v.left(s.count <= 0 ? 0 : s.count);
            else
                v = lowered(v, work);
        }
        return v;
    }

    void eval(const ExpressionContext& c, int row, Got& g) const
    {
        switch (kind) {
        case Literal:
            g.null = literal.isNull();
            g.text = literal.isString();
            g.value = &literal;
            if (g.text)
                g.view = literal.asString();
            return;
        case Column: read(c, row, g); return;
        case Text: textOf(c, row, g); return;
        case Pos: {
            if (!textOf(c, row, g))
                return;
            const QStringView t = g.view;
            int64_t at = 0;
            if (start >= 1 && start <= t.size() && !needle.isEmpty())
                at = t.indexOf(needle, start - 1, Qt::CaseSensitive) + 1;
            g.text = false;
            g.set(Value(at));
            return;
        }
        case Interp: {
            Value v;
            if (!detail::evaluateNode(*node, c, row, &v))
                throw Failed{};
            g.null = v.isNull();
            g.text = v.isString();
            g.set(std::move(v));
            if (g.text)
                g.view = g.own.asString();
            return;
        }
        }
    }
};

// A LIKE pattern without '_' is its texts between the '%': the first one a
// prefix, the last one a suffix, the others found in order between them
// (the leftmost place of each leaves the most room for the rest). '%x%',
// the search windows' shape, is a plain search for x.
struct LikePattern {
    enum Shape : uint8_t { General, Exact, Contains, Parts } shape = General;
    QString pattern;
    std::vector<QString> parts;

    explicit LikePattern(QString p = QString()) : pattern(std::move(p))
    {
        if (pattern.contains(u'_'))
            return;
        for (const QStringView part : QStringView(pattern).split(u'%'))
            parts.push_back(part.toString());
        shape = parts.size() == 1                                                   ? Exact
            : parts.size() == 3 && parts.front().isEmpty() && parts.back().isEmpty() ? Contains
                                                                                     : Parts;
    }

    bool matches(QStringView t) const
    {
        switch (shape) {
        case General: return detail::likeMatch(t, pattern);
        case Exact: return t.size() == parts.front().size() && (t.isEmpty() || t == QStringView(parts.front()));
        case Contains: {
            const QString& x = parts[1];
            return x.isEmpty() || (t.size() >= x.size() && t.indexOf(x) >= 0);
        }
        case Parts: break;
        }
        const QString& first = parts.front();
        const QString& last = parts.back();
        // Compared as texts: startsWith() denies an empty start to an empty
        // item without characters.
        if (t.size() < first.size() + last.size() || (!first.isEmpty() && t.first(first.size()) != QStringView(first))
            || (!last.isEmpty() && t.last(last.size()) != QStringView(last)))
            return false;
        qsizetype from = first.size();
        const qsizetype end = t.size() - last.size();
        for (size_t i = 1; i + 1 < parts.size(); ++i) {
            const QString& part = parts[i];
            if (part.isEmpty())
                continue;
            const qsizetype at = t.sliced(from, end - from).indexOf(part);
            if (at < 0)
                return false;
            from += at + part.size();
        }
        return true;
    }
};

struct Pred {
    // TextCompare and TextLike: a column's text (through its steps) against
    // a text literal, the stored characters read in place. LongCompare: a
    // column against a whole-number literal, a stored whole number compared
    // as it lies.
    // IsNull: whether a column's item is null, read where it lies.
    enum Kind { And, Or, Not, Like, Compare, In, Interp, TextCompare, TextLike, LongCompare, IsNull } kind = Interp;
    Node::Op op = Node::Eq;
    bool negated = false;
    int a = -1;              // Not
    std::vector<int> kids;   // And, Or: a chain of one operator as one list
    std::vector<char> rest;  // And, Or: whether kids[i] or one after it may fail
    Operand left, right;
    std::vector<Value> list; // In
    const Node* node = nullptr;
    bool mayFail = false;
    Operand source;           // TextCompare, TextLike, LongCompare
    int slot = -1;            // TextCompare, TextLike: the source's place in columns
    bool literalLeft = false; // TextCompare, LongCompare: 'x' < column
    QString text;             // TextCompare: the literal
    int64_t number = 0;       // LongCompare: the literal
    LikePattern match;        // TextLike
};

} // namespace

struct FilterProgram::Impl {
    std::vector<Pred> preds;
    int root = -1;
    bool anyCompiled = false;
    bool anyInterp = false;   // some part runs through the interpreter
    bool anyLong = false;     // some part reads a whole number in place
    std::vector<int> columns; // read in place by the text tests

    int reads(int column)
    {
        const auto at = std::find(columns.begin(), columns.end(), column);
        if (at != columns.end())
            return int(at - columns.begin());
        columns.push_back(column);
        return int(columns.size()) - 1;
    }

    // --- building ------------------------------------------------------------

    static bool isBuiltin(const Node& n, const char16_t* name)
    {
        return n.kind == Node::Builtin && n.builtin == findBuiltin(name);
    }

    static int columnOf(const Node& n, const ExpressionContext& names)
    {
        if (n.kind == Node::ColumnRef)
            return n.column >= 1 && n.column <= names.columnCount() ? n.column : 0;
        if (n.kind == Node::Name)
            return names.columnNumber(n.name);
        return 0;
    }

    // A column taken through lower() and left(x, n): the column and the steps.
    static bool textSource(const Node& n, const ExpressionContext& names, Operand& o)
    {
        if (const int col = columnOf(n, names)) {
            o.column = col;
            return true;
        }
        if (isBuiltin(n, u"lower") && n.args.size() == 1) {
            if (!textSource(*n.args[0], names, o))
                return false;
            o.steps.push_back({TextStep::Lower, 0});
            return true;
        }
        if (isBuiltin(n, u"left") && n.args.size() == 2 && n.args[1]->kind == Node::Literal
            && n.args[1]->value.type() == Type::Long) {
            if (!textSource(*n.args[0], names, o))
                return false;
            const int64_t k = n.args[1]->value.asLong();
            o.steps.push_back({TextStep::Left, k > INT_MAX ? INT_MAX : k < INT_MIN ? INT_MIN : k});
            return true;
        }
        return false;
    }

    Operand operand(const Node& n, const ExpressionContext& names)
    {
        Operand o;
        if (n.kind == Node::Literal) {
            o.kind = Operand::Literal;
            o.literal = n.value;
            return o;
        }
        if (const int col = columnOf(n, names)) {
            o.kind = Operand::Column;
            o.column = col;
            anyCompiled = true;
            return o;
        }
        if (isBuiltin(n, u"pos") && (n.args.size() == 2 || n.args.size() == 3)) {
            const Node& needle = *n.args[1];
            const bool startOk =
                n.args.size() == 2 || (n.args[2]->kind == Node::Literal && n.args[2]->value.type() == Type::Long);
            if (needle.kind == Node::Literal && !needle.value.isNull() && startOk && textSource(*n.args[0], names, o)) {
                o.kind = Operand::Pos;
                o.needle = needle.value.isString() ? needle.value.asString() : needle.value.toString();
                if (n.args.size() == 3) {
                    const int64_t s = n.args[2]->value.asLong();
                    o.start = s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : s;
                }
                anyCompiled = true;
                return o;
            }
            o = Operand();
        }
        if (textSource(n, names, o) && !o.steps.empty()) {
            o.kind = Operand::Text;
            anyCompiled = true;
            return o;
        }
        o = Operand();
        o.kind = Operand::Interp;
        o.node = &n;
        anyInterp = true;
        return o;
    }

    static bool isTextSource(const Operand& o) { return o.kind == Operand::Column || o.kind == Operand::Text; }
    static bool textLiteral(const Operand& o) { return o.kind == Operand::Literal && o.literal.isString(); }
    static bool longLiteral(const Operand& o) { return o.kind == Operand::Literal && o.literal.type() == Type::Long; }

    int add(Pred p)
    {
        preds.push_back(std::move(p));
        return int(preds.size()) - 1;
    }

    int predicate(const Node& n, const ExpressionContext& names)
    {
        Pred p;
        switch (n.kind) {
        case Node::Binary:
            if (n.op == Node::And || n.op == Node::Or) {
                p.kind = n.op == Node::And ? Pred::And : Pred::Or;
                for (const auto& arg : n.args) {
                    const int k = predicate(*arg, names);
                    if (preds[size_t(k)].kind == p.kind)
                        p.kids.insert(p.kids.end(), preds[size_t(k)].kids.begin(), preds[size_t(k)].kids.end());
                    else
                        p.kids.push_back(k);
                }
                p.rest.assign(p.kids.size() + 1, 0);
                for (size_t k = p.kids.size(); k-- > 0;)
                    p.rest[k] = p.rest[k + 1] || preds[size_t(p.kids[k])].mayFail;
                p.mayFail = p.rest[0];
                return add(std::move(p));
            }
            if (n.op >= Node::Eq && n.op <= Node::Ge) {
                p.kind = Pred::Compare;
                p.op = n.op;
                p.left = operand(*n.args[0], names);
                p.right = operand(*n.args[1], names);
                const bool ordered = n.op != Node::Eq && n.op != Node::Ne;
                p.mayFail = p.left.kind == Operand::Interp || p.right.kind == Operand::Interp
                    || (ordered && !(p.left.staticText() && p.right.staticText()));
                const bool leftText = textLiteral(p.right) && isTextSource(p.left);
                const bool rightText = textLiteral(p.left) && isTextSource(p.right);
                if (leftText || rightText) {
                    p.kind = Pred::TextCompare;
                    p.literalLeft = rightText;
                    p.source = rightText ? p.right : p.left;
                    p.text = (rightText ? p.left : p.right).literal.asString();
                    p.slot = reads(p.source.column);
                }
                const bool leftLong = longLiteral(p.right) && p.left.kind == Operand::Column;
                const bool rightLong = longLiteral(p.left) && p.right.kind == Operand::Column;
                if (leftLong || rightLong) {
                    p.kind = Pred::LongCompare;
                    p.literalLeft = rightLong;
                    p.source = rightLong ? p.right : p.left;
                    p.number = (rightLong ? p.left : p.right).literal.asLong();
                    anyLong = true;
                }
                return add(std::move(p));
            }
            break;
        case Node::Not:
            p.kind = Pred::Not;
            p.a = predicate(*n.args[0], names);
            p.mayFail = preds[p.a].mayFail;
            return add(std::move(p));
        case Node::Like:
            p.kind = Pred::Like;
            p.negated = n.negated;
            p.left = operand(*n.args[0], names);
            p.right = operand(*n.args[1], names);
            p.mayFail = p.left.kind == Operand::Interp || p.right.kind == Operand::Interp;
            if (isTextSource(p.left) && textLiteral(p.right)) {
                p.kind = Pred::TextLike;
                p.source = p.left;
                p.match = LikePattern(p.right.literal.asString());
                p.slot = reads(p.source.column);
            }
            return add(std::move(p));
        case Node::Builtin:
            if (isBuiltin(n, u"isnull") && n.args.size() == 1) {
                if (const int col = columnOf(*n.args[0], names)) {
                    p.kind = Pred::IsNull;
                    p.source.column = col;
                    p.slot = reads(col);
                    p.node = &n;
                    anyCompiled = true;
                    return add(std::move(p));
                }
            }
            break;
        case Node::In: {
            bool literals = true;
            for (size_t i = 1; i < n.args.size(); ++i)
                literals = literals && n.args[i]->kind == Node::Literal;
            if (!literals)
                break;
            p.kind = Pred::In;
            p.negated = n.negated;
            p.left = operand(*n.args[0], names);
            for (size_t i = 1; i < n.args.size(); ++i)
                p.list.push_back(n.args[i]->value);
            p.mayFail = p.left.kind == Operand::Interp;
            return add(std::move(p));
        }
        default: break;
        }
        p.kind = Pred::Interp;
        p.node = &n;
        p.mayFail = true;
        anyInterp = true;
        return add(std::move(p));
    }

    // --- evaluating ----------------------------------------------------------

    // What a test reads a row's items from: its cells where they lie (or
    // nullptr: through the context), and the kept texts, if any.
    struct Row {
        const Cell* cells = nullptr;
        const KeptTexts* texts = nullptr;
    };

    // The source's text as kept: the span, or nullptr where the row itself
    // is read.
    static const TextSpan* keptSpan(const Pred& p, const Row& r)
    {
        if (!r.texts)
            return nullptr;
        const TextSpan* s = r.texts->spans + r.texts->places[p.slot];
        return s->size == TextSpan::FromRow ? nullptr : s;
    }

    static bool textEqual(const Got& a, QStringView b) { return a.view.size() == b.size() && a.view == b; }

    // The general paths stand apart: their values would otherwise weigh on
    // the frame of every test a row goes through.
    [[gnu::noinline]] Tri compare(const Pred& p, const ExpressionContext& c, int row) const
    {
        Got a, b;
        p.left.eval(c, row, a);
        p.right.eval(c, row, b);
        if (a.null || b.null)
            return Tri::Null;
        if (a.text && b.text) {
            const int k = a.view.compare(b.view, Qt::CaseSensitive);
            bool r = false;
            switch (p.op) {
            case Node::Eq: r = k == 0; break;
            case Node::Ne: r = k != 0; break;
            case Node::Lt: r = k < 0; break;
            case Node::Le: r = k <= 0; break;
            case Node::Gt: r = k > 0; break;
            case Node::Ge: r = k >= 0; break;
            default: break;
            }
            return r ? Tri::True : Tri::False;
        }
        const Value x = a.asValue(), y = b.asValue();
        try {
            switch (p.op) {
            case Node::Eq: return triOf(Value::equal(x, y));
            case Node::Ne: return triOf(Value::notEqual(x, y));
            case Node::Lt: return triOf(Value::less(x, y));
            case Node::Le: return triOf(Value::lessEqual(x, y));
            case Node::Gt: return triOf(Value::greater(x, y));
            case Node::Ge: return triOf(Value::greaterEqual(x, y));
            default: break;
            }
        } catch (const RuntimeError&) {
            throw Failed{};
        }
        return Tri::Null;
    }

    static bool holds(Node::Op op, int k)
    {
        switch (op) {
        case Node::Eq: return k == 0;
        case Node::Ne: return k != 0;
        case Node::Lt: return k < 0;
        case Node::Le: return k <= 0;
        case Node::Gt: return k > 0;
        case Node::Ge: return k >= 0;
        default: return false;
        }
    }

    // The source's stored text, or nullptr where the item is no text (or
    // not stored) and the general path decides. null: the item is null.
    static const Cell* storedCell(const Pred& p, const Row& r, const ExpressionContext& c, int row)
    {
        const Cell* cell = sourceCell(p, r, c, row);
        return cell && (cell->isString() || cell->isNull()) ? cell : nullptr;
    }

    // The source column's item where it lies, or nullptr where not stored.
    static const Cell* sourceCell(const Pred& p, const Row& r, const ExpressionContext& c, int row)
    {
        return r.cells ? r.cells + (p.source.column - 1) : c.cell(row, p.source.column);
    }

    // The source's stored text, from the kept texts or the row: false where
    // the general path decides; null: the item is null.
    static bool storedText(const Pred& p, const Row& r, const ExpressionContext& c, int row, bool& null,
                           QStringView& text)
    {
        if (const TextSpan* s = keptSpan(p, r)) {
            null = s->size == TextSpan::Null;
            if (!null)
                text = QStringView(r.texts->pool + s->offset, qsizetype(s->size));
            return true;
        }
        const Cell* cell = storedCell(p, r, c, row);
        if (!cell)
            return false;
        null = cell->isNull();
        text = cell->text();
        return true;
    }

    Tri textCompare(const Pred& p, const Row& items, const ExpressionContext& c, int row) const
    {
        bool null = false;
        QStringView stored;
        if (!storedText(p, items, c, row, null, stored))
            return compare(p, c, row);
        if (null)
            return Tri::Null;
        const QStringView v = p.source.stepped(stored);
        bool r;
        if (p.op == Node::Eq || p.op == Node::Ne) {
            r = (v.size() == p.text.size() && v == QStringView(p.text)) == (p.op == Node::Eq);
        } else {
            const int k = v.compare(p.text, Qt::CaseSensitive);
            r = holds(p.op, p.literalLeft ? -k : k);
        }
        return r ? Tri::True : Tri::False;
    }

    Tri longCompare(const Pred& p, const Row& r, const ExpressionContext& c, int row) const
    {
        const Cell* cell = sourceCell(p, r, c, row);
        if (!cell || !(cell->isLong() || cell->isNull()))
            return compare(p, c, row);
        if (cell->isNull())
            return Tri::Null;
        const int64_t v = cell->longValue();
        const int k = v < p.number ? -1 : v > p.number ? 1 : 0;
        return holds(p.op, p.literalLeft ? -k : k) ? Tri::True : Tri::False;
    }

    Tri isNull(const Pred& p, const Row& r, const ExpressionContext& c, int row) const
    {
        if (const TextSpan* s = keptSpan(p, r))
            return s->size == TextSpan::Null ? Tri::True : Tri::False;
        if (const Cell* cell = sourceCell(p, r, c, row))
            return cell->isNull() ? Tri::True : Tri::False;
        return interp(p, c, row);
    }

    Tri textLike(const Pred& p, const Row& r, const ExpressionContext& c, int row) const
    {
        bool null = false;
        QStringView stored;
        if (!storedText(p, r, c, row, null, stored))
            return like(p, c, row);
        if (null)
            return Tri::Null;
        return p.match.matches(p.source.stepped(stored)) != p.negated ? Tri::True : Tri::False;
    }

    [[gnu::noinline]] Tri like(const Pred& p, const ExpressionContext& c, int row) const
    {
        Got a, b;
        p.left.eval(c, row, a);
        p.right.eval(c, row, b);
        if (a.null || b.null)
            return Tri::Null;
        const QString at = a.text ? QString() : a.value->toString();
        const QString bt = b.text ? QString() : b.value->toString();
        const bool m = detail::likeMatch(a.text ? a.view : QStringView(at), b.text ? b.view : QStringView(bt));
        return m != p.negated ? Tri::True : Tri::False;
    }

    [[gnu::noinline]] Tri in(const Pred& p, const ExpressionContext& c, int row) const
    {
        Got a;
        p.left.eval(c, row, a);
        if (a.null)
            return Tri::Null;
        Value av;
        bool haveValue = false;
        bool sawNull = false;
        for (const Value& e : p.list) {
            if (e.isNull()) {
                sawNull = true;
                continue;
            }
            bool equal;
            if (a.text && e.isString()) {
                equal = textEqual(a, e.asString());
            } else {
                if (!haveValue) {
                    av = a.asValue();
                    haveValue = true;
                }
                try {
                    equal = Value::equal(av, e).toBool();
                } catch (const RuntimeError&) {
                    throw Failed{};
                }
            }
            if (equal)
                return p.negated ? Tri::False : Tri::True;
        }
        if (sawNull)
            return Tri::Null;
        return p.negated ? Tri::True : Tri::False;
    }

    // A chain of AND (or of OR) in one pass. Once the answer is decided
    // the rest is skipped unless some part of it may fail, which would make
    // the whole expression null.
    Tri junction(const Pred& p, const Row& r, const ExpressionContext& c, int row) const
    {
        const Tri decided = p.kind == Pred::And ? Tri::False : Tri::True;
        Tri acc = p.kind == Pred::And ? Tri::True : Tri::False;
        for (size_t k = 0; k < p.kids.size(); ++k) {
            if (acc == decided && !p.rest[k])
                return decided;
            // A search's chain of LIKE tests skips the dispatch of eval(),
            // whose frame outweighs the test itself.
            const Pred& kid = preds[size_t(p.kids[k])];
            const Tri t = kid.kind == Pred::TextLike ? textLike(kid, r, c, row) : eval(p.kids[k], r, c, row);
            if (t == decided)
                acc = decided;
            else if (t == Tri::Null && acc != decided)
                acc = Tri::Null;
        }
        return acc;
    }

    [[gnu::noinline]] static Tri interp(const Pred& p, const ExpressionContext& c, int row)
    {
        Value v;
        if (!detail::evaluateNode(*p.node, c, row, &v))
            throw Failed{};
        return triOf(v);
    }

    Tri eval(int i, const Row& r, const ExpressionContext& c, int row) const
    {
        const Pred& p = preds[size_t(i)];
        switch (p.kind) {
        case Pred::TextLike: return textLike(p, r, c, row);
        case Pred::TextCompare: return textCompare(p, r, c, row);
        case Pred::LongCompare: return longCompare(p, r, c, row);
        case Pred::IsNull: return isNull(p, r, c, row);
        case Pred::And:
        case Pred::Or: return junction(p, r, c, row);
        case Pred::Not: {
            const Tri a = eval(p.a, r, c, row);
            return a == Tri::Null ? Tri::Null : a == Tri::True ? Tri::False : Tri::True;
        }
        case Pred::Like: return like(p, c, row);
        case Pred::Compare: return compare(p, c, row);
        case Pred::In: return in(p, c, row);
        case Pred::Interp: return interp(p, c, row);
        }
        return Tri::Null;
    }
};

FilterProgram::FilterProgram() : m_impl(std::make_unique<Impl>()) {}
FilterProgram::FilterProgram(FilterProgram&&) noexcept = default;
FilterProgram& FilterProgram::operator=(FilterProgram&&) noexcept = default;
FilterProgram::~FilterProgram() = default;

std::optional<FilterProgram> FilterProgram::build(const Expression& expression, const ExpressionContext& names)
{
    const Node* root = expression.rootNode();
    if (!root)
        return std::nullopt;
    FilterProgram p;
    p.m_impl->root = p.m_impl->predicate(*root, names);
    if (!p.m_impl->anyCompiled)
        return std::nullopt;
    return p;
}

bool FilterProgram::rowByRow() const { return !m_impl->anyInterp; }

const std::vector<int>& FilterProgram::textColumns() const { return m_impl->columns; }

bool FilterProgram::readsCells() const { return m_impl->anyLong; }

bool FilterProgram::passes(const ExpressionContext& context, int row) const
{
    return passes(context, row, context.rowCells(row));
}

bool FilterProgram::passes(const ExpressionContext& context, int row, const Cell* cells) const
{
    return run(context, row, cells, nullptr);
}

bool FilterProgram::passes(const ExpressionContext& context, int row, const Cell* cells, const KeptTexts& texts) const
{
    return run(context, row, cells, &texts);
}

bool FilterProgram::run(const ExpressionContext& context, int row, const Cell* cells, const KeptTexts* texts) const
{
    try {
        return m_impl->eval(m_impl->root, {cells, texts}, context, row) == Tri::True;
    } catch (const Failed&) {
        return false;
    } catch (const RuntimeError&) {
        return false; // an item the context could not read: the interpreter's answer is null
    }
}

void setFilterProgramsEnabled(bool on) { g_enabled = on; }
bool filterProgramsEnabled() { return g_enabled; }

} // namespace rt
