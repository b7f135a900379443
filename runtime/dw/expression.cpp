/*
 * Compiles expression text into a tree and evaluates that tree for a row. The lexer turns the
 * whole text into tokens, the recursive-descent parser builds nodes from them and bounds their
 * depth, and the evaluator walks the nodes against an ExpressionContext that supplies items,
 * computed fields, paging and kept aggregates. Lexer and parser fail by throwing CompileError,
 * which compile() turns into an empty optional; errors during evaluation become a null value or
 * false at evaluate() and evaluateNode(). Columns, names and library functions are resolved during
 * evaluation, so one compiled expression can serve different contexts.
 */
#include "runtime/dw/expression.h"
#include "runtime/dw/expression_p.h"

#include "runtime/core/builtins.h"
#include "runtime/core/error.h"
#include "runtime/core/functionhook.h"
#include "runtime/dw/aggregate.h"
#include "runtime/dw/layouttext.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <vector>

namespace rt {

namespace {

using Node = Expression::Node;

// text is filled for numbers, identifiers and symbols; value for numbers, quoted text, temporals
// and column references. Error messages show value when text is empty.
struct Token {
    enum Kind { End, Number, Text, Temporal, Ident, ColumnRef, Symbol } kind = End;
    QString text;
    Value value;
    int position = 0;
};

// Thrown by the lexer and the parser and caught in compile(). The message in why counts positions
// from 1, hence the + 1 wherever one is built.
struct CompileError {
    QString why;
    int position = 0; // 0-based, into the expression's text
    QString expected; // what was expected there, as SyntaxError says it
};

// Thrown when the context cannot supply a name, column, function or aggregate scope. evaluate()
// passes why on, evaluateNode() drops it.
struct EvalError {
    QString why;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }

bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Holds a reference to the text, which must outlive the lexer; the tokens own copies of what they
// need.
class Lexer {
public:
    explicit Lexer(const QString& text) : m_text(text) {}

    // The list ends with exactly one End token, positioned at the text's length. The parser
    // depends on it to look at the current token without checking bounds.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                ++m_pos;
            Token t;
            t.position = m_pos;
            if (m_pos >= m_text.size()) {
                out.push_back(t);
                return out;
            }
            const QChar c = m_text.at(m_pos);
            if (c == u'\'' || c == u'"') {
                t.kind = Token::Text;
                t.value = Value(readQuoted(c));
            } else if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
                // After an arithmetic operator "2000-10-05" stays arithmetic:
                // users write sums like price*2000-10-05.
                const bool afterArithmetic =
                    !out.empty() && out.back().kind == Token::Symbol && QStringView(u"+-*/^").contains(out.back().text);
                // In price*2000-10-05 the operators before 2000, 10 and 05 make each a number,
                // while after '=', '(' or ',' the same characters form one date. readTemporal()
                // leaves m_pos alone when it fails, so readNumber() starts at the same character.
                if (afterArithmetic || !readTemporal(&t))
                    readNumber(&t);
            } else if (c == u'#') {
                ++m_pos;
                const int start = m_pos;
                while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                    ++m_pos;
                if (m_pos == start)
                    throw CompileError{
                        QStringLiteral("position %1: expected a column number after '#'").arg(t.position + 1),
                        t.position, QStringLiteral("a column number after '#'")};
                t.kind = Token::ColumnRef;
                // No column count is known at this stage; the evaluator checks the range when the
                // reference is read.
                t.value = Value(int64_t(QStringView(m_text).mid(start, m_pos - start).toLongLong()));
            } else if (isIdentStart(c)) {
                const int start = m_pos;
                while (m_pos < m_text.size() && isIdentPart(m_text.at(m_pos)))
                    ++m_pos;
                // Keywords, true and false, function names and column names all come out as Ident;
                // the parser tells them apart by where they stand.
                t.kind = Token::Ident;
                t.text = m_text.mid(start, m_pos - start);
            } else {
                static const QStringList two = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("!=")};
                const QString pair = m_text.mid(m_pos, 2);
                t.kind = Token::Symbol;
                // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
                // Folding "!=" into "<>" leaves the parser one spelling to know.
                if (two.contains(pair)) {
                    t.text = pair == u"!=" ? QStringLiteral("<>") : pair;
                    m_pos += 2;
                } else if (QStringView(u"+-*/^=<>(),").contains(c)) {
                    t.text = c;
                    ++m_pos;
                } else {
                    throw CompileError{QStringLiteral("position %1: unexpected '%2'").arg(m_pos + 1).arg(c), m_pos,
                                       QStringLiteral("an operator or the end")};
                }
            }
            out.push_back(t);
        }
    }

private:
    // Entered with m_pos on the opening quote and left just behind the closing one. An unclosed
    // text is reported at its opening quote, since the end of the input would not show where it
    // began.
    QString readQuoted(QChar q)
    {
        const int start = m_pos++;
        const int from = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u'~' && m_pos + 1 < m_text.size()) {
                // Skipping the tilde together with its follower keeps an escaped quote from ending
                // the text; the escapes are resolved afterwards on the raw piece.
                m_pos += 2;
                continue;
            }
            if (c == q) {
                const QString raw = m_text.mid(from, m_pos - from);
                ++m_pos;
                return unescapeLayoutText(raw);
            }
            ++m_pos;
        }
        throw CompileError{QStringLiteral("position %1: the text begun here has no closing %2").arg(start + 1).arg(q),
                           start, QStringLiteral("the closing %1 of the text begun here").arg(q)};
    }

    // 2017-12-01, 2017-12-01 08:30[:00], 08:30[:00] (month and day of two digits)
    bool readTemporal(Token* t)
    {
        // \G ties the match to m_pos, so a date further on is not picked up. The look-ahead
        // refuses a match that runs on: 2017-12-011 is not cut to a date but read as numbers and
        // minus signs.
        static const QRegularExpression re(QStringLiteral(
            "\\G(?:(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?|(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)(?![\\w.:])"));
        const QRegularExpressionMatch m = re.match(m_text, m_pos);
        if (!m.hasMatch())
            return false;
        if (m.capturedLength(1) > 0) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // An impossible date is no error: 2017-13-01 falls back to arithmetic, 2017 - 13 - 1 =
            // 2003.
            if (!d.isValid())
                return false;
            if (m.capturedLength(4) > 0) {
                // Seconds left out are captured as empty text, which converts to 0.
                const QTime tm(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
                if (!tm.isValid())
                    return false;
                t->value = Value(QDateTime(d, tm));
            } else {
                t->value = Value(d);
            }
        } else {
            const QTime tm(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
            if (!tm.isValid())
                return false;
            t->value = Value(tm);
        }
        t->kind = Token::Temporal;
        m_pos = m.capturedEnd(0);
        return true;
    }

    // The spelling decides the type: 12 becomes an int64, 12.5 a Decimal, and 1e3 or 1.5e3 a
    // double, since an exponent outranks a point. An integer too long for 64 bits is tried as a
    // Decimal before it is refused.
    void readNumber(Token* t)
    {
        const int start = m_pos;
        bool point = false, exponent = false;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'.') {
            point = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text.at(m_pos) == u'e' || m_text.at(m_pos) == u'E')) {
            int p = m_pos + 1;
            if (p < m_text.size() && (m_text.at(p) == u'+' || m_text.at(p) == u'-'))
                ++p;
            // p looks ahead while m_pos waits: without a digit after the 'e' and its sign nothing
            // is consumed, so 2em is the number 2 followed by the name em.
            if (p < m_text.size() && m_text.at(p).isDigit()) {
                exponent = true;
                m_pos = p;
                while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                    ++m_pos;
            }
        }
        const QString s = m_text.mid(start, m_pos - start);
        t->kind = Token::Number;
        t->text = s;
        if (exponent) {
            t->value = Value(s.toDouble());
        } else if (point) {
            const std::optional<Decimal> d = Decimal::parse(s);
            if (!d)
                throw CompileError{QStringLiteral("position %1: number '%2' is too large").arg(start + 1).arg(s), start,
                                   QStringLiteral("a smaller number")};
            t->value = Value(*d);
        } else {
            bool ok = false;
            const qlonglong v = s.toLongLong(&ok);
            if (ok) {
                t->value = Value(int64_t(v));
            } else {
                const std::optional<Decimal> d = Decimal::parse(s);
                if (!d)
                    throw CompileError{QStringLiteral("position %1: number '%2' is too large").arg(start + 1).arg(s),
                                       start, QStringLiteral("a smaller number")};
                t->value = Value(*d);
            }
        }
    }

    const QString& m_text;
    int m_pos = 0;
};

// Matches without regard to case. Quoted text has the kind Text, so 'and' in quotes is not taken
// for the keyword.
bool isKeyword(const Token& t, const char16_t* word)
{
    return t.kind == Token::Ident && t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token& t, const char16_t* s) { return t.kind == Token::Symbol && t.text == QStringView(s); }

// Functions the engine answers itself, with their argument counts.
struct SpecialFunction {
    const char16_t* name;
    int minArgs;
    int maxArgs;
};
// Names must be in lower case, since findSpecial() compares exactly with a name the parser has
// lowered. They are looked up before the builtins and so hide one of the same name. Each needs an
// answer in Evaluator::special(), which returns null for a name it does not handle.
constexpr SpecialFunction kSpecials[] = {
    {u"getrow", 0, 0},          {u"currentrow", 0, 0}, {u"page", 0, 0},   {u"pagecount", 0, 0},
    {u"pagecountacross", 0, 0}, {u"rgb", 3, 3},        {u"bitmap", 1, 1}, {u"describe", 1, 1},
};

const SpecialFunction* findSpecial(const QString& lower)
{
    for (const SpecialFunction& s : kSpecials) {
        if (lower == QStringView(s.name))
            return &s;
    }
    return nullptr;
}

// One method per level of precedence, loosest first: or, and, not, comparison, sum, product, sign,
// power, primary. Each starts on its first token and leaves m_i on the first one it did not use.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_t(std::move(tokens)) {}

    // Tokens left over are an error, so "a b" is refused at b instead of being read as a.
    NodePtr run()
    {
        NodePtr n = parseOr();
        if (cur().kind != Token::End)
            fail(QStringLiteral("an operator or the end"));
        return n;
    }

private:
    const Token& cur() const { return m_t[m_i]; }
    const Token& next() { return m_t[m_i++]; }

    // Describes the current token as the one found, so callers must have m_i on the offending
    // token.
    [[noreturn]] void fail(const QString& expected) const
    {
        const Token& t = cur();
        const QString found = t.kind == Token::End
            ? QStringLiteral("the end")
            : QStringLiteral("'%1'").arg(t.text.isEmpty() ? t.value.toString() : t.text);
        throw CompileError{
            QStringLiteral("position %1: expected %2, found %3").arg(t.position + 1).arg(expected, found), t.position,
            expected};
    }

    void expectSymbol(const char16_t* s)
    {
        if (!isSymbol(cur(), s))
            fail(QStringLiteral("'%1'").arg(QString::fromUtf16(s)));
        ++m_i;
    }

    // Evaluating and destroying a tree recurse once per level, and so does
    // parsing per nested parenthesis, NOT or sign: bounded, so that no text
    // (a user's, or one from a file) can exhaust the stack.
    static constexpr int kMaxNesting = 400;
    // A chain such as 1+1+1 adds a level of height per operator without nesting the parser,
    // because the tree so far becomes the left operand. Nesting alone would not bound it.
    static constexpr int kMaxHeight = 1000;

    // Counts a level for as long as the guard lives, including when an exception unwinds the
    // parser.
    struct Deeper {
        explicit Deeper(Parser& p) : m_p(p)
        {
            if (++m_p.m_nesting > kMaxNesting) {
                // A destructor does not run for an object whose constructor threw, so the
                // increment is undone here.
                --m_p.m_nesting;
                m_p.tooDeep();
            }
        }
        ~Deeper() { --m_p.m_nesting; }
        Parser& m_p;
    };

    [[noreturn]] void tooDeep() const
    {
        throw CompileError{QStringLiteral("position %1: the expression is nested too deeply").arg(cur().position + 1),
                           cur().position, QStringLiteral("fewer brackets within each other")};
    }

    // Records the node's height once its children are in place.
    void seal(Node& n) const
    {
        // Reads the children's heights, so it must run after the last child is attached. Literals,
        // names and column references have no children; they are not sealed and keep the height a
        // Node starts with.
        int h = 0;
        for (const NodePtr& a : n.args)
            h = std::max(h, a->height);
        for (const auto& [values, result] : n.branches) {
            for (const NodePtr& v : values)
                h = std::max(h, v->height);
            h = std::max(h, result->height);
        }
        if (n.otherwise)
            h = std::max(h, n.otherwise->height);
        n.height = h + 1;
        if (n.height > kMaxHeight)
            tooDeep();
    }

    NodePtr binary(Node::Op op, NodePtr a, NodePtr b) const
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        seal(*n);
        return n;
    }

    // The entry for each complete subexpression: brackets, arguments, IN items and the parts of
    // CASE all start again here, at the loosest operator.
    NodePtr parseOr()
    {
        const Deeper guard(*this);
        NodePtr a = parseAnd();
        while (isKeyword(cur(), u"or")) {
            ++m_i;
            a = binary(Node::Or, a, parseAnd());
        }
        return a;
    }

    NodePtr parseAnd()
    {
        NodePtr a = parseNot();
        while (isKeyword(cur(), u"and")) {
            ++m_i;
            a = binary(Node::And, a, parseNot());
        }
        return a;
    }

    // NOT binds looser than a comparison: not a = b is not (a = b).
    NodePtr parseNot()
    {
        if (isKeyword(cur(), u"not")) {
            ++m_i;
            const Deeper guard(*this);
            auto n = std::make_shared<Node>();
            n->kind = Node::Not;
            n->args = {parseNot()};
            seal(*n);
            return n;
        }
        return parseComparison();
    }

    // Takes at most one comparison: in a = b = c the second '=' is left over and the caller
    // refuses it. Comparing a comparison's result needs brackets.
    NodePtr parseComparison()
    {
        NodePtr a = parseAdditive();
        // Symbols are compared as whole tokens, so "<" standing before "<=" in this table does no
        // harm.
        static const std::pair<const char16_t*, Node::Op> ops[] = {{u"=", Node::Eq}, {u"<>", Node::Ne},
                                                                   {u"<", Node::Lt}, {u"<=", Node::Le},
                                                                   {u">", Node::Gt}, {u">=", Node::Ge}};
        for (const auto& [s, op] : ops) {
            if (isSymbol(cur(), s)) {
                ++m_i;
                return binary(op, a, parseAdditive());
            }
        }
        bool negated = false;
        // NOT is taken here just when LIKE or IN follows. Looking one token ahead stays in bounds
        // because the End token comes after any NOT.
        if (isKeyword(cur(), u"not") && (isKeyword(m_t[m_i + 1], u"like") || isKeyword(m_t[m_i + 1], u"in"))) {
            negated = true;
            ++m_i;
        }
        if (isKeyword(cur(), u"like")) {
            ++m_i;
            auto n = std::make_shared<Node>();
            n->kind = Node::Like;
            n->negated = negated;
            n->args = {a, parseAdditive()};
            seal(*n);
            return n;
        }
        if (isKeyword(cur(), u"in")) {
            ++m_i;
            auto n = std::make_shared<Node>();
            n->kind = Node::In;
            n->negated = negated;
            // The tested value is args[0] and the list follows from index 1, the layout on which
            // the evaluator relies.
            n->args = {a};
            expectSymbol(u"(");
            // At least one item is required: for "in ()" parsePrimary() fails on the ')'. The loop
            // condition itself steps over each comma.
            do {
                n->args.push_back(parseOr());
            } while (isSymbol(cur(), u",") && (++m_i, true));
            expectSymbol(u")");
            seal(*n);
            return n;
        }
        return a;
    }

    NodePtr parseAdditive()
    {
        NodePtr a = parseMultiplicative();
        for (;;) {
            if (isSymbol(cur(), u"+")) {
                ++m_i;
                a = binary(Node::Add, a, parseMultiplicative());
            } else if (isSymbol(cur(), u"-")) {
                ++m_i;
                // The result so far becomes the left operand, so equal ranks group from the left:
                // 8-3-2 is (8-3)-2 = 3.
                a = binary(Node::Sub, a, parseMultiplicative());
            } else {
                return a;
            }
        }
    }

    NodePtr parseMultiplicative()
    {
        NodePtr a = parseUnary();
        for (;;) {
            if (isSymbol(cur(), u"*")) {
                ++m_i;
                a = binary(Node::Mul, a, parseUnary());
            } else if (isSymbol(cur(), u"/")) {
                ++m_i;
                a = binary(Node::Div, a, parseUnary());
            } else {
                return a;
            }
        }
    }

    // -2^2 is -(2^2).
    NodePtr parseUnary()
    {
        // An operand passes both parseOr() and this guard, so each pair of brackets costs two
        // levels. With the limit at 400, a value within 199 pairs uses 2 + 2*199 = 400 levels and
        // parses; one more pair is refused.
        const Deeper guard(*this); // signs and powers nest through here
        if (isSymbol(cur(), u"-")) {
            ++m_i;
            auto n = std::make_shared<Node>();
            n->kind = Node::Negate;
            n->args = {parseUnary()};
            seal(*n);
            return n;
        }
        if (isSymbol(cur(), u"+")) {
            ++m_i;
            return parseUnary();
        }
        return parsePower();
    }

    NodePtr parsePower()
    {
        NodePtr a = parsePrimary();
        // 2 ^ -1 takes the sign; 2 ^ 3 ^ 2 is 2 ^ (3 ^ 2).
        if (isSymbol(cur(), u"^")) {
            ++m_i;
            // Returning to parseUnary() instead of looping gives both the sign and the grouping
            // from the right, and counts the level in its guard.
            a = binary(Node::Pow, a, parseUnary());
        }
        return a;
    }

    NodePtr parsePrimary()
    {
        // The reference stays valid while m_i moves on, because m_t is not changed after
        // construction.
        const Token& t = cur();
        auto n = std::make_shared<Node>();
        switch (t.kind) {
        case Token::Number:
        case Token::Text:
        case Token::Temporal:
            ++m_i;
            n->kind = Node::Literal;
            n->value = t.value;
            return n;
        case Token::ColumnRef:
            ++m_i;
            n->kind = Node::ColumnRef;
            n->column = int(t.value.asLong());
            return n;
        case Token::Ident: break;
        case Token::Symbol:
            if (isSymbol(t, u"(")) {
                ++m_i;
                NodePtr inner = parseOr();
                expectSymbol(u")");
                return inner;
            }
            // fail() does not return, so control does not run on into the End case.
            fail(QStringLiteral("a value"));
        case Token::End: fail(QStringLiteral("a value"));
        }
        // A '(' after the identifier makes it a call; without one, even sum or case is a plain
        // name.
        ++m_i;
        if (!isSymbol(cur(), u"(")) {
            if (t.text.compare(u"true", Qt::CaseInsensitive) == 0
                || t.text.compare(u"false", Qt::CaseInsensitive) == 0) {
                n->kind = Node::Literal;
                n->value = Value(t.text.compare(u"true", Qt::CaseInsensitive) == 0);
                return n;
            }
            // A keyword standing where an operand belongs is an error. ALL, PAGE, GROUP and CASE
            // are not in this list and remain usable as names.
            for (const char16_t* k : {u"and", u"or", u"not", u"like", u"in", u"for", u"when", u"then", u"else"}) {
                if (t.text.compare(QStringView(k), Qt::CaseInsensitive) == 0) {
                    // Steps back so that fail() reports the keyword and not the token after it.
                    --m_i;
                    fail(QStringLiteral("a value"));
                }
            }
            n->kind = Node::Name;
            n->name = t.text;
            return n;
        }
        ++m_i; // (
        // Function names are lowered for the comparisons below and for the lookup during
        // evaluation. Plain names, above, keep their spelling, and messages use t.text as written.
        n->name = t.text.toLower();
        if (n->name == u"case")
            return parseCase(n);
        std::vector<NodePtr> args;
        bool forAll = false;
        if (!isSymbol(cur(), u")")) {
            for (;;) {
                args.push_back(parseOr());
                if (isKeyword(cur(), u"for")) {
                    ++m_i;
                    if (isKeyword(cur(), u"all")) {
                        n->scope = AggregateScope::All;
                    } else if (isKeyword(cur(), u"page")) {
                        n->scope = AggregateScope::Page;
                    } else if (isKeyword(cur(), u"group")) {
                        ++m_i;
                        // The level must be a whole number from 1 up; one written with a point was
                        // read as a Decimal and is refused.
                        if (cur().kind != Token::Number || cur().value.type() != rt::Type::Long
                            || cur().value.toLong() < 1)
                            fail(QStringLiteral("a group level after FOR GROUP"));
                        n->scope = AggregateScope::Group;
                        n->level = int(cur().value.toLong());
                    } else {
                        fail(QStringLiteral("ALL, GROUP or PAGE after FOR"));
                    }
                    ++m_i;
                    // Set for any FOR clause, not ALL alone. The clause also ends the argument
                    // list, so a comma after it is refused.
                    forAll = true;
                    break;
                }
                if (!isSymbol(cur(), u","))
                    break;
                ++m_i;
            }
        }
        // Counted from 1 and pointing at the function's name; the errors below refer to the name,
        // not to an argument.
        const int at = t.position + 1;
        expectSymbol(u")");
        n->args = std::move(args);
        // The arguments are complete, so one call here covers each kind of function chosen below.
        seal(*n);
        const int count = int(n->args.size());
        auto arity = [&](int lo, int hi) {
            if (count < lo || count > hi)
                throw CompileError{QStringLiteral("position %1: %2() takes %3 arguments, not %4")
                                       .arg(at)
                                       .arg(t.text)
                                       .arg(lo == hi ? QString::number(lo) : QStringLiteral("%1 to %2").arg(lo).arg(hi))
                                       .arg(count),
                                   at - 1,
                                   QStringLiteral("%1 arguments of %2()")
                                       .arg(lo == hi ? QString::number(lo) : QStringLiteral("%1 to %2").arg(lo).arg(hi))
                                       .arg(t.text)};
        };
        // max and min are aggregates with a single argument or with FOR; max(a, b) goes on to the
        // lookups below. max(a, b for all) counts as an aggregate and then fails the check for one
        // argument.
        const bool aggregateName = n->name == u"sum" || n->name == u"count" || n->name == u"avg"
            || ((n->name == u"max" || n->name == u"min") && (count == 1 || forAll));
        if (aggregateName) {
            arity(1, 1);
            n->kind = Node::Aggregate;
            return n;
        }
        if (forAll)
            throw CompileError{QStringLiteral("position %1: FOR belongs to sum, count, max, min or avg").arg(at),
                               at - 1, QStringLiteral("sum, count, max, min or avg before FOR")};
        if (n->name == u"if") {
            arity(3, 3);
            n->kind = Node::If;
            return n;
        }
        if (const SpecialFunction* s = findSpecial(n->name)) {
            arity(s->minArgs, s->maxArgs);
            n->kind = Node::Special;
            return n;
        }
        // The node keeps this pointer and eval() calls through it, so the entry found must outlive
        // the expression.
        if (const BuiltinFunction* b = findBuiltin(n->name)) {
            arity(b->minArgs, b->maxArgs);
            n->kind = Node::Builtin;
            n->builtin = b;
            return n;
        }
        // Registered by a library, possibly after this expression was compiled.
        n->kind = Node::Global;
        // A misspelt function name therefore compiles and is reported as unknown when it is
        // evaluated. The argument count is not checked either.
        return n;
    }

    // Entered behind "case(", for the form case(x when 1, 2 then a else b). At least one WHEN is
    // required and ELSE may be missing. Branches are kept in the order written, which decides
    // which one wins.
    NodePtr parseCase(std::shared_ptr<Node> n)
    {
        n->kind = Node::Case;
        n->args = {parseOr()};
        while (isKeyword(cur(), u"when")) {
            ++m_i;
            std::vector<NodePtr> values;
            do {
                values.push_back(parseOr());
            } while (isSymbol(cur(), u",") && (++m_i, true));
            if (!isKeyword(cur(), u"then"))
                fail(QStringLiteral("THEN"));
            ++m_i;
            n->branches.emplace_back(std::move(values), parseOr());
        }
        if (n->branches.empty())
            fail(QStringLiteral("WHEN"));
        if (isKeyword(cur(), u"else")) {
            ++m_i;
            n->otherwise = parseOr();
        }
        expectSymbol(u")");
        seal(*n);
        return n;
    }

    std::vector<Token> m_t;
    // Index of the current token; it is not moved beyond the End token.
    size_t m_i = 0;
    int m_nesting = 0;
};

// Made anew for each evaluate() or evaluateNode() call. Within it, an aggregate evaluates its
// argument through the same instance with other row numbers, so columns already looked up are
// shared by all those rows.
class Evaluator {
public:
    Evaluator(const ExpressionContext& c) : m_c(c) {}

    // Recurses once per level of the tree, to a depth that kMaxHeight bounds. Errors leave as
    // exceptions through all levels.
    Value eval(const Node& n, int row) const
    {
        switch (n.kind) {
        case Node::Literal: return n.value;
        case Node::ColumnRef:
            if (n.column < 1 || n.column > m_c.columnCount())
                throw EvalError{QStringLiteral("no column #%1").arg(n.column)};
            return m_c.item(row, n.column);
        case Node::Name: {
            // A column wins over a computed field of the same name. columnOf() gives 0 when the
            // name is no column.
            if (const int col = columnOf(n))
                return m_c.item(row, col);
            if (m_c.hasComputed(n.name))
                return m_c.computed(n.name, row);
            throw EvalError{QStringLiteral("unknown name '%1'").arg(n.name)};
        }
        case Node::Negate: return -eval(*n.args[0], row);
        case Node::Not: return Value::logicalNot(eval(*n.args[0], row));
        case Node::Binary: return binary(n, row);
        case Node::Like: {
            const Value a = eval(*n.args[0], row);
            const Value p = eval(*n.args[1], row);
            // A null on either side makes the result null, for NOT LIKE as well.
            if (a.isNull() || p.isNull())
                return Value();
            // Comparing with negated flips the result for NOT LIKE: a match, true, gives true !=
            // true, which is false.
            return Value(detail::likeMatch(a.toString(), p.toString()) != n.negated);
        }
        case Node::In: {
            const Value a = eval(*n.args[0], row);
            if (a.isNull())
                return Value();
            // A match settles the answer at once and the remaining items are not evaluated.
            // Without a match, a single null comparison makes the result null, for IN and NOT IN
            // alike, because that item might have been equal.
            bool sawNull = false;
            for (size_t i = 1; i < n.args.size(); ++i) {
                const Value e = Value::equal(a, eval(*n.args[i], row));
                if (e.isNull())
                    sawNull = true;
                else if (e.toBool())
                    return Value(!n.negated);
            }
            return sawNull ? Value() : Value(n.negated);
        }
        // args holds condition, then, else. Just the chosen side is evaluated, so an error in the
        // other does not surface.
        case Node::If: return eval(*n.args[eval(*n.args[0], row).toBool() ? 1 : 2], row);
        case Node::Case: {
            const Value subject = eval(*n.args[0], row);
            for (const auto& [values, result] : n.branches) {
                for (const NodePtr& v : values) {
                    // The first equal value wins, and neither later values nor the results of
                    // other branches are evaluated. Without a match and without ELSE the result is
                    // null.
                    if (Value::equal(subject, eval(*v, row)).toBool())
                        return eval(*result, row);
                }
            }
            return n.otherwise ? eval(*n.otherwise, row) : Value();
        }
        case Node::Aggregate: return aggregate(n, row);
        case Node::Special: return special(n, row);
        case Node::Builtin: return n.builtin->call(arguments(n, row));
        case Node::Global: {
            // Looked up on each evaluation, so a function registered after compiling is found.
            const GlobalFunction* f = findGlobalFunction(n.name);
            if (!f)
                throw EvalError{QStringLiteral("unknown function '%1'").arg(n.name)};
            return (*f)(arguments(n, row));
        }
        }
        return Value();
    }

private:
    // A name's column, looked up once per evaluation: an aggregate reads
    // its names on every row of its scope.
    int columnOf(const Node& n) const
    {
        // Keyed by the node's address, so two mentions of one name take two of the eight slots.
        // When they are full, further names are looked up each time. A 0 for "no column" is
        // remembered too.
        for (int i = 0; i < m_known; ++i) {
            if (m_columns[size_t(i)].first == &n)
                return m_columns[size_t(i)].second;
        }
        const int column = m_c.columnNumber(n.name);
        if (m_known < int(m_columns.size()))
            m_columns[size_t(m_known++)] = {&n, column};
        return column;
    }

    QList<Value> arguments(const Node& n, int row) const
    {
        QList<Value> out;
        for (const NodePtr& a : n.args)
            out.append(eval(*a, row));
        return out;
    }

    // Both operands are evaluated before the operator is chosen, for AND and OR as well, so an
    // error on the right surfaces whatever the left gives.
    Value binary(const Node& n, int row) const
    {
        const Value a = eval(*n.args[0], row);
        const Value b = eval(*n.args[1], row);
        switch (n.op) {
        case Node::Add: return a + b;
        case Node::Sub: return a - b;
        case Node::Mul: return a * b;
        case Node::Div: return a / b;
        case Node::Pow: return Value::power(a, b);
        case Node::Eq: return Value::equal(a, b);
        case Node::Ne: return Value::notEqual(a, b);
        case Node::Lt: return Value::less(a, b);
        case Node::Le: return Value::lessEqual(a, b);
        case Node::Gt: return Value::greater(a, b);
        case Node::Ge: return Value::greaterEqual(a, b);
        case Node::And: return Value::logicalAnd(a, b);
        case Node::Or: return Value::logicalOr(a, b);
        }
        return Value();
    }

    // Over the rows of its scope; nulls are left out.
    Value aggregate(const Node& n, int row) const
    {
        int first = 1, last = 0;
        // The context turns scope, level and row into a range of rows, both ends included.
        // Starting from 1 and 0 makes the range empty until it is filled in.
        if (!m_c.aggregateRows(n.scope, n.level, row, &first, &last))
            throw EvalError{n.scope == AggregateScope::Page
                                ? QStringLiteral("FOR PAGE needs the page being drawn")
                                : QStringLiteral("FOR GROUP %1 needs the groups of the rows").arg(n.level)};
        Value kept;
        // Results are kept by node and row range, so rows that share a scope can share one fold.
        // Each path through aggregateOver() hands its result over under the same key.
        if (m_c.cachedAggregate(&n, first, last, &kept))
            return kept;
        return aggregateOver(n, first, last);
    }

    Value aggregateOver(const Node& n, int first, int last) const
    {
        const detail::AggregateKind kind = detail::aggregateKind(n.name);
        // A column's own items folded from their cells (a year's list sums
        // 1.6 million of them at its first paint); kept without its rows'
        // values, since folding again is as cheap as adjusting.
        if (const Node& arg = *n.args[0]; arg.kind == Node::Name && first <= last) {
            Value v;
            // column > 0 leaves computed fields to the general paths below, which also take over
            // when foldColumn() declines.
            if (const int column = columnOf(arg); column > 0 && m_c.foldColumn(kind, column, first, last, &v)) {
                m_c.keepAggregate(&n, first, last, v, nullptr);
                return v;
            }
        }
        // Holding a value for every row is done just when the context asks for it and a change of
        // one row can alter no other row's value.
        if (m_c.keepsAggregateRows() && rowLocal(*n.args[0])) {
            std::vector<Value> values;
            // Rows 3 to 7 give 5. For an empty scope the difference may fall below 0, which must
            // be caught before the conversion to size_t.
            values.reserve(size_t(std::max(0, last - first + 1)));
            for (int r = first; r <= last; ++r)
                values.push_back(eval(*n.args[0], r));
            auto kept = std::make_shared<detail::KeptAggregate>(kind, std::move(values));
            // The result is read first, since the next statement moves kept away.
            const Value v = kept->result();
            m_c.keepAggregate(&n, first, last, v, std::move(kept));
            return v;
        }
        // Adds up without storing the rows' values; the null pointer passed below tells the
        // context that none are held.
        detail::AggregateFold fold(kind);
        for (int r = first; r <= last; ++r)
            fold.add(eval(*n.args[0], r));
        const Value v = fold.result();
        m_c.keepAggregate(&n, first, last, v, nullptr);
        return v;
    }

    // Whether the node's value on a row depends on that row's items only,
    // so that a kept aggregate over it follows a change of one row.
    bool rowLocal(const Node& n) const
    {
        // An aggregate reads other rows, a special function may depend on the page or the current
        // row, and nothing is known about what a registered function reads.
        switch (n.kind) {
        case Node::Aggregate:
        case Node::Special:
        case Node::Global: return false;
        // A computed field, column number 0, may itself contain an aggregate, so it does not count
        // as local.
        case Node::Name: return m_c.columnNumber(n.name) != 0;
        default: break;
        }
        // Literals and column references have no children and come out as local; operators and
        // builtin calls are local if all their operands are.
        for (const NodePtr& a : n.args) {
            if (a && !rowLocal(*a))
                return false;
        }
        for (const auto& [values, result] : n.branches) {
            for (const NodePtr& a : values) {
                if (a && !rowLocal(*a))
                    return false;
            }
            if (result && !rowLocal(*result))
                return false;
        }
        return !n.otherwise || rowLocal(*n.otherwise);
    }

    // The functions without arguments answer from the row or the context before arguments() is
    // called. The names tested must agree with kSpecials.
    Value special(const Node& n, int row) const
    {
        if (n.name == u"getrow")
            return Value(int64_t(row));
        if (n.name == u"currentrow")
            return Value(int64_t(m_c.currentRow()));
        if (n.name == u"page")
            return Value(int64_t(m_c.page()));
        if (n.name == u"pagecount")
            return Value(int64_t(m_c.pageCount()));
        if (n.name == u"pagecountacross")
            return Value(int64_t(m_c.pageCountAcross()));
        const QList<Value> a = arguments(n, row);
        if (n.name == u"rgb") {
            for (const Value& v : a) {
                if (v.isNull())
                    return Value();
            }
            auto part = [](const Value& v) { return std::clamp<int64_t>(v.toLong(), 0, 255); };
            // Red takes the lowest byte: rgb(255, 128, 0) is 255 + 256*128 = 33023. Parts outside
            // 0 to 255 are clamped before, so rgb(300, -5, 0) gives 255.
            return Value(part(a[0]) + 256 * part(a[1]) + 65536 * part(a[2]));
        }
        if (n.name == u"bitmap")
            return a[0].isNull() ? Value() : Value(a[0].toString());
        if (n.name == u"describe")
            return a[0].isNull() ? Value() : Value(m_c.describe(a[0].toString()));
        return Value();
    }

    // Held by reference; the context must outlive the evaluator.
    const ExpressionContext& m_c;
    // Written from const methods, so one instance must not be used by two threads at once.
    mutable std::array<std::pair<const Node*, int>, 8> m_columns{};
    mutable int m_known = 0;
};

} // namespace

std::optional<Expression> Expression::compile(const QString& text, QString* error)
{
    return compile(text, error, nullptr);
}

// error and where may each be null. Neither is touched on success, so callers must test the
// optional and not the message.
std::optional<Expression> Expression::compile(const QString& text, QString* error, SyntaxError* where)
{
    try {
        Lexer lexer(text);
        Parser parser(lexer.run());
        Expression e;
        e.m_root = parser.run();
        e.m_text = text;
        return e;
    } catch (const CompileError& e) {
        if (error)
            *error = e.why;
        if (where) {
            *where = {};
            where->position = int(std::clamp<qsizetype>(e.position, 0, text.size()));
            where->expected = e.expected;
            where->line = 1;
            qsizetype lineStart = 0;
            for (qsizetype i = 0; i < where->position; ++i)
                if (text.at(i) == u'\n') {
                    ++where->line;
                    lineStart = i + 1;
                }
            where->column = int(where->position - lineStart) + 1;
        }
    }
    return std::nullopt;
}

namespace detail {

// % any run of characters, _ one character; everything else literal and
// case-sensitive. Iterative with one backtrack point, so no pattern makes it
// slow.
bool likeMatch(QStringView text, QStringView pattern)
{
    // starP is the last % met and starT the text position from which the pattern behind it was
    // last tried. For "aab" against "%ab" the try at 0 fails on the second a; starT moves to 1,
    // and "ab" then matches to the end.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // A % in the pattern must not be used up by a % in the text, or it would lose its meaning
        // as a wildcard.
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            // The % first stands for no characters and takes one more at each failure. An earlier
            // % need not be revisited, because this one can absorb whatever a longer run there
            // would have skipped.
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // A % left at the end matches the empty rest, so "abc" fits "abc%".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

// Evaluates a single node for callers that need to know just whether it worked. *out is set either
// way; null together with true is a genuine result, null with false a failure.
bool evaluateNode(const Expression::Node& node, const ExpressionContext& context, int row, Value* out)
{
    try {
        *out = Evaluator(context).eval(node, row);
        return true;
    } catch (const EvalError&) {
    } catch (const RuntimeError&) {
    }
    *out = Value();
    return false;
}

} // namespace detail

// A null result may be a value or a failure. error is written on failure and not cleared on
// success, so a caller that tells them apart must pass in an empty string.
Value Expression::evaluate(const ExpressionContext& context, int row, QString* error) const
{
    if (!m_root) {
        if (error)
            *error = QStringLiteral("no expression");
        return Value();
    }
    try {
        // Each call gets a fresh evaluator, so no column lookup is carried over from one context
        // to another.
        return Evaluator(context).eval(*m_root, row);
    } catch (const EvalError& e) {
        if (error)
            *error = e.why;
    } catch (const RuntimeError& e) {
        if (error)
            *error = e.message();
    }
    return Value();
}

} // namespace rt
