#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace rt {

// How a value stands in layout text. List is a parenthesised value kept as
// its canonical one-line inner text (arguments=(("a", number)), by=(...)).
enum class Quote : uint8_t { None, Single, Double, List };

struct LayoutAttribute {
    QString name;
    QString value; // unescaped; for Quote::List the canonical inner text
    Quote quote = Quote::None;
};

// Attributes of one statement in their written order. Names match without
// regard to case; a name keeps the spelling it was first written with.
class AttributeList {
public:
    int indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    const LayoutAttribute* find(QStringView name) const;
    QString value(QStringView name, const QString& fallback = QString()) const;

    // Typed readers: what layout text means by a value, read the one way
    // everywhere (see parseFlag, parseNumber). They read the default of a
    // property expression, without the blanks around it; a missing
    // attribute, or a value of another kind, gives the fallback.
    bool flag(QStringView name, bool fallback = false) const;
    qreal number(QStringView name, qreal fallback = 0) const;
    // The number as an int, its fraction cut off (see parseInteger).
    int integer(QStringView name, int fallback = 0) const;
    QString text(QStringView name, const QString& fallback = QString()) const;
    // Replaces the value in place, or appends the attribute.
    void set(const QString& name, const QString& value, Quote quote = Quote::None);
    bool remove(QStringView name);

    bool isEmpty() const { return m_items.isEmpty(); }
    int size() const { return m_items.size(); }
    const QList<LayoutAttribute>& items() const { return m_items; }
    QList<LayoutAttribute>& items() { return m_items; }

    // Same names (without regard to case) with the same values in the same
    // order; the quoting does not count ('6' is 6).
    bool operator==(const AttributeList& o) const;

private:
    QList<LayoutAttribute> m_items;
};

// A syntax error in layout text or in a modify command: where (1-based line
// and column) and what was expected there.
struct SyntaxError {
    int line = 0;
    int column = 0;
    int position = 0; // 0-based offset into the text
    QString expected;
    QString message() const; // "line 3, column 14: expected ')'"
};

// The ~ escapes of quoted values: ~" ~' ~t ~r ~n ~~. An unknown escape is
// kept as written.
QString unescapeLayoutText(QStringView text);
// Escapes ~, the given quote character, TAB, CR and LF so that the value
// stays on one line.
QString escapeLayoutText(QStringView text, QChar quote);
// The value as it is written after "name=": quoted and escaped for Single
// and Double, bare for None when it can stand bare (else double-quoted),
// parenthesised for List.
QString writeLayoutValue(const QString& value, Quote quote);

// A quoted, escaped text literal for expressions (filters, finds) built
// from what a user typed: "O'Brien" gives 'O~'Brien'.
QString quoteLiteral(const QString& userText);

// Property expressions: a value "default TAB expression".
bool isPropertyExpression(QStringView value);
QString propertyDefault(const QString& value);
QString propertyExpression(const QString& value);

// A flag as layout text writes it: yes/no, true/false (any case), 1/0.
// Reads the default of a property expression; nullopt for anything else.
std::optional<bool> parseFlag(const QString& value);
// A finite decimal number ("12", "-3.5", " 7 "); nullopt for anything else.
// Reads the default of a property expression.
std::optional<qreal> parseNumber(const QString& value);
// The same number as an int, its fraction cut off; nullopt for a number no
// int holds. Layouts are files users import and edit: every number read
// from one as an integer goes through here.
std::optional<int> parseInteger(const QString& value);

// Reads the tokens of layout text and modify commands. Positions are
// offsets into the whole text, so errors in a part of a command report
// the column in the command.
class LayoutReader {
public:
    explicit LayoutReader(const QString& text, int position = 0) : m_text(text), m_pos(position) {}

    int position() const { return m_pos; }
    void setPosition(int p) { m_pos = p; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    void skipSpace();
    bool take(QChar c);

    // A name: up to a blank, '=', '(', ')', a quote or a comma.
    QString readWord();
    // The value after "name=": quoted, a parenthesised list, or bare (a
    // bare value may carry one balanced group: char(20)). stopAtParen ends
    // a bare value at ')' (inside statements).
    bool readValue(LayoutAttribute* out, bool stopAtParen = true);
    // name=value pairs up to the closing ')' (not consumed). When columns
    // is given, "column=(…)" entries are read as nested attribute lists.
    // positions, when given, receives where each attribute of out begins.
    bool readAttributes(AttributeList* out, QList<AttributeList>* columns = nullptr, QList<int>* positions = nullptr);
    // A parenthesised list after its '(' up to and including its ')',
    // returned as canonical one-line text.
    bool readList(QString* canonical);

    bool failed() const { return m_failed; }
    const SyntaxError& error() const { return m_error; }
    bool fail(const QString& expected, int position = -1);

private:
    bool readQuoted(QString* out);

    const QString& m_text;
    int m_pos = 0;
    bool m_failed = false;
    SyntaxError m_error;
};

// A modify command that is exactly one quoted text assignment,
// "t_page.text='第3页,共9页'": the object's name, where the clause begins
// and the value read. Anything else (more clauses, another property, a bare
// value, a name that is not one word) gives nullopt.
struct TextAssignment {
    QString object;
    QString path; // "t_page.text", as written
    int start = 0;
    LayoutAttribute value;
};
std::optional<TextAssignment> readTextAssignment(const QString& command);

} // namespace rt
