#pragma once

// The property window without a window: what it shows for the thing it is
// opened on (an object, a band's bar, the layout, or the column chooser),
// which form and rows, and the change it hands back, structured, with the
// command that applies it. The window works on a copy of the document; the
// document applies a change as one step. All pure but applyChange.

#include "designer/model/document.h"

#include <QMap>
#include <optional>

namespace designer {

inline const QString ChooserName = QStringLiteral("sz__addcolumn");
inline const QString ButtonMark = QStringLiteral("rbutton_");

enum class PropertyMode { Chooser, GroupHeader, Band, Layout, Object };

// One row of the property grid (the attributes that take a value or an
// expression as text).
struct PropertyRow {
    QString path;    // background.color, visible, x, …
    QString display; // 背景色, …
    QString value;   // as the layout holds it, one quote off each end
    rt::Quote quote = rt::Quote::None;
};

// A column of the chooser and group lists.
struct ColumnRow {
    int id = 0;
    QString name;
    bool onLayout = true; // (sort list: ascending)
};

struct PropertySetup {
    QString target; // the opening name without "rbutton_"
    PropertyMode mode = PropertyMode::Object;
    QString type; // the object's kind ("" for bars, the layout, the chooser)
    QString band; // bars: the band (header, header.1, …)
    int groupLevel = 0;
    // The basic form and what the kind changes on it.
    QString form;
    bool textHidden = false;
    bool alignmentProtected = false;
    // The form's columns the object has, with their values.
    QMap<QString, QString> basic;
    QList<PropertyRow> rows;
    // Pages shown (tabpage_1 … tabpage_6) and the caption of page 4.
    QStringList pages;
    QString groupPageCaption = QStringLiteral("分组数据");
    // Chooser and group lists.
    QList<ColumnRow> columns;
    QList<ColumnRow> by;
    QList<ColumnRow> sort;
};

PropertySetup propertySetup(const Document& document, const QString& mouse);

// The columns of a basic form in order, and the marker each carries.
QStringList formColumns(const QString& form);
QString formMarker(const QString& form, const QString& column);
// A form column's attribute path ("pen_style" is "pen.style").
QString columnPath(const QString& column);

// The name check of the basic form: "" accepted, else the message.
QString checkObjectName(const Document& working, const QString& current, const QString& name);
inline const QString NameCharsText = QStringLiteral("名称中不能有空格,逗号,引号!");
inline const QString NameRepeatedText = QStringLiteral("名称不允许重复!");
inline const QString BadExpressionText = QStringLiteral("表达式非法!");
inline const QString ExpressionOkText = QStringLiteral("校验正确。");
inline const QString BadFilterText = QStringLiteral("过滤表达式非法!");
inline const QString FileMissingText = QStringLiteral("指定文件未找到。");
// The colour "带区透明" of the colour list, stored as no colour of its own.
constexpr int BandTransparentChoice = 12632255;

// What the window hands back.
struct PropertyChange {
    struct Assignment {
        QString path;
        QString value;
        rt::Quote quote = rt::Quote::None;
        bool operator==(const Assignment&) const = default;
    };
    QList<Assignment> assignments;
    QString rename;
    std::optional<QString> visible;
    std::optional<QStringList> by;
    std::optional<QString> sort; // "a A, b D"
    bool isEmpty() const { return assignments.isEmpty() && rename.isEmpty() && !visible && !by && !sort; }
};

// The change from the edits: the basic form's changed columns (column →
// value) in form order, then the grid's changed rows (index → value; empty
// ones skipped), the group lists when given.
PropertyChange buildChange(const PropertySetup& setup, const QMap<QString, QString>& changedColumns,
                           const QMap<int, QString>& changedRows, const std::optional<QList<ColumnRow>>& by = {},
                           const std::optional<QList<ColumnRow>>& sort = {});

// The modify command of a change's assignments and visibility on its target
// (rename last, so that the others still name the object). Values are
// quoted and escaped by the layout text's rules, so no quote or ~ in a value
// ends it.
QString changeCommand(const PropertySetup& setup, const PropertyChange& change);
// One row tried alone: its clause on the target ("" or the engine's error).
QString rowClause(const PropertySetup& setup, const QString& path, const QString& value, rt::Quote quote);
// The check of an expression on the target of a working document: the
// expression set on a copy; "" accepted, else the reason.
QString checkExpression(const Document& working, const QString& target, const QString& path, const QString& expression);
// The refusal of an expression the check refused (BadExpressionText, or
// the refusal given), with the line, column and what was expected where
// the text does not parse.
QString badExpressionText(const QString& expression, const QString& refusal = BadExpressionText);
// The layout's filter as it stands ("" for none).
QString layoutFilter(const Document& d);
// Sets the layout's filter ("" removes it) as one step, when it is an
// expression over the layout's columns; false, and nothing changed, when not.
bool setLayoutFilter(Document& d, const QString& filter);

// Applies a change as one step: the command, then the group's by list and
// sort, all or nothing; a rename keeps the object selected and its undo
// entries follow it. Not recorded for undo. False when refused (shown under
// "系统提示").
bool applyChange(Document& document, const PropertySetup& setup, const PropertyChange& change);

// The 41 functions of the expression builder: label, inserted text.
struct FunctionRow {
    QString label;
    QString text;
};
const QList<FunctionRow>& expressionFunctions();
// Where the caret goes after text was inserted at p (0-based) of the whole
// edit text: the first "#x" inside it, else between its parentheses.
// Returns the selection start and length (length 0: a caret).
std::pair<int, int> caretAfterInsert(const QString& whole, int p, const QString& inserted);

} // namespace designer
