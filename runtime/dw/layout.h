#pragma once

#include "runtime/dw/layouttext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rt {

// One object statement: text, column, compute, line, …
struct LayoutObject {
    QString kind;        // lower case: "text", "column", …
    AttributeList attrs; // name, visible, [tag,] band first, then the rest in written order

    QString name() const { return attrs.value(u"name"); }
    QString band() const { return attrs.value(u"band", QStringLiteral("detail")); }
    int columnId() const; // id= of a column object, 0 for others
    bool operator==(const LayoutObject& o) const { return kind == o.kind && attrs == o.attrs; }
};

struct LayoutBand {
    QString name; // header, detail, summary, footer
    AttributeList attrs;
    bool operator==(const LayoutBand& o) const { return name == o.name && attrs == o.attrs; }
};

struct LayoutGroup {
    int level = 0;
    QStringList by;      // column names of the by list
    AttributeList attrs; // header.height, trailer.height, header.color, trailer.color, sort, …
    bool operator==(const LayoutGroup& o) const { return level == o.level && by == o.by && attrs == o.attrs; }
};

// A statement kept as written (data rows, export templates and other
// entries the engine carries without reading them).
struct LayoutStatement {
    QString keyword;
    QString body; // canonical inner text
    bool operator==(const LayoutStatement& o) const = default;
};

struct RetrievalArgument {
    QString name;
    QString type; // string, number, date, datetime, time, …
    bool operator==(const RetrievalArgument& o) const = default;
};

// The parsed layout: the model behind describe and modify. Object, column
// and property names match without regard to case; rows and column numbers
// count from 1.
class Layout {
public:
    static constexpr auto rootName = "rizazarori";

    // Reads layout text (LF or CR LF line ends, attributes in any order).
    static std::optional<Layout> parse(const QString& text, SyntaxError* error = nullptr);

    // The layout as text: one statement per line, CR LF line ends, object
    // attributes name, visible, tag (when not empty), band, then the rest.
    QString syntax() const;

    // Answers one or more blank-separated property paths (several answers
    // are joined by LF). "!" unknown object or path, "?" no value, "" for
    // the position and size of a column without display object. Values
    // answer as held, without the quotes they were written in; a property
    // expression answers "default TAB expression" in double quotes.
    QString describe(const QString& request) const;

    // Applies a run of clauses: name.path=value, create kind(…), destroy
    // name, destroy column name. "" when everything was applied; otherwise
    // an error text "Column N: …" (N: 1-based position of the fault in the
    // command) and nothing of the run is applied: callers that ignore the
    // answer never leave a layout half changed.
    QString modify(const QString& command);

    // Moves an object into a band and to the front (true) or back of the
    // stacking order. 1 or -1.
    int setPosition(const QString& object, const QString& band, bool toFront);
    // Puts an object back at a place of the stacking order (0 = backmost;
    // past the end = frontmost): what undoing its removal needs, so that it
    // comes back where it stood. "" or why not (name taken, unknown band,
    // kind or column); nothing changes then.
    QString reinsert(const LayoutObject& object, int index);
    // Where an object stands in the stacking order; -1 when none has the name.
    int objectPosition(QStringView name) const { return objectIndex(name); }

    // ---- groups (levels count from 1, the outermost first) ----
    // Adds an innermost level grouping by columns of the table: bands of
    // height 0, no colour of their own (536870912), no sort. The new level,
    // or 0 with the reason in *error (no column, an unknown column).
    int addGroup(const QStringList& by, QString* error = nullptr);
    // Removes level n with every object of its header and trailer; deeper
    // levels move up one, their bands and objects renumbered. "" or why not
    // (an n out of range).
    QString removeGroup(int level);
    // A level's by list (columns of the table, at least one) and its sort
    // keys ("a A, b D"; "" for none). "" or why not.
    QString setGroupBy(int level, const QStringList& by);
    QString setGroupSort(int level, const QString& sort);

    // Objects tagged "fore" go to the foreground band and lose the tag (the
    // model's form of rt::moveForeTaggedToForeground). Returns how many.
    int moveForeTaggedToForeground();

    // evaluate('expr', row) inside describe goes here; without one the
    // answer is "!".
    using Evaluator = std::function<QString(const QString& expression, int row)>;
    void setEvaluator(Evaluator e) { m_evaluator = std::move(e); }
    // Checks an expression given to modify or create; an empty answer
    // accepts it, else the answer is the reason. Without one the
    // expression must compile (rt::Expression).
    using ExpressionChecker = std::function<QString(const QString& expression)>;
    void setExpressionChecker(ExpressionChecker c) { m_checker = std::move(c); }

    bool isModified() const { return m_modified; }
    void setModified(bool m) { m_modified = m; }

    // The model.
    QString release() const { return m_release; }
    const AttributeList& root() const { return m_root; }
    const QList<LayoutBand>& bands() const { return m_bands; }
    const LayoutBand* band(QStringView name) const;
    const AttributeList& table() const { return m_table; }
    const QList<AttributeList>& columns() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    int columnNumber(QStringView name) const; // 0 when absent
    QString columnName(int n) const;
    QString columnType(int n) const;
    QString retrieveText() const { return m_table.value(u"retrieve"); }
    QList<RetrievalArgument> arguments() const;
    const QList<LayoutGroup>& groups() const { return m_groups; }
    const LayoutGroup* group(int level) const;
    const QList<LayoutStatement>& statements() const { return m_statements; }
    const QList<LayoutObject>& objects() const { return m_objects; }
    const LayoutObject* object(QStringView name) const;
    // The display object of column n (the first column object with its id).
    const LayoutObject* columnObject(int n) const;

    // Same content; quoting and spelling of attribute names do not count.
    bool operator==(const Layout& o) const;

private:
    // What a path's object part names: a layout object, a table column, or
    // both (a column and its display object).
    struct Target {
        int object = -1; // index into m_objects; -1 for a column without display object
        int column = 0;  // table column number; 0 when the target is no column
    };
    bool resolve(QStringView ref, Target* t) const;
    QString describeOne(const QString& path) const;
    QString describeRoot(const QString& path) const;
    QString describeObject(const Target& t, const QString& path) const;
    QString describeEvaluate(const QString& request) const;

    QString assign(const QString& path, const LayoutAttribute& value);
    QString assignRoot(const QString& path, const LayoutAttribute& value);
    QString assignObject(const Target& t, const QString& path, const LayoutAttribute& value);
    // *at: where in the command the fault lies, when it lies in one attribute.
    QString create(const QString& kind, AttributeList attrs, const QList<int>& positions, int* at);
    QString destroy(const QString& name);
    QString destroyColumn(const QString& name);
    QString checkBand(const QString& band) const;
    QString checkValue(const QString& kind, const QString& attr, const QString& value) const;
    QString freeName(const QString& kind) const;
    int objectIndex(QStringView name) const;
    LayoutBand& bandFor(const QString& name);

    QString m_release;
    AttributeList m_root;
    QList<LayoutBand> m_bands;
    AttributeList m_table;
    QList<AttributeList> m_columns;
    bool m_hasTable = false;
    QList<LayoutGroup> m_groups;
    QList<LayoutStatement> m_statements;
    QList<LayoutObject> m_objects;
    bool m_modified = false;
    Evaluator m_evaluator;
    ExpressionChecker m_checker;
    // While modify runs: expressions already accepted by the run, so that
    // a run tinting every column checks its one expression once.
    QSet<QString>* m_accepted = nullptr;

    friend class LayoutParser;
};

// One object's statement as the layout text writes it ("text(name=… )").
QString objectStatement(const LayoutObject& object);

// Puts an object's attributes in the written order (name, visible, tag,
// band, the rest) and drops an empty tag.
void normalizeObject(LayoutObject* object);

bool isLayoutObjectKind(QStringView kind);

} // namespace rt
