#pragma once

// New objects of the design page: the names they get, the statement that
// creates each kind with its default attributes, the undo labels, and the
// test a column total makes of the selection. All pure.

#include "runtime/dw/layout.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace designer {

// The kinds a create item arms the page with.
bool isPlacedKind(const QString& kind);
// Kinds that are one object made by one statement (not columns, groups,
// nor the computed field and picture that the property window completes).
bool isPlainKind(const QString& kind);

// The word of generated names: "line" for lineh, linev and linex.
QString nameWord(const QString& kind);
// word_n, n drawn from random (1 to 32765) until no object or column of the
// layout bears the name (nor one of taken).
QString freeName(const rt::Layout& layout, const QString& word, const std::function<int()>& random,
                 const QStringList& taken = {});
// A column's own name, or name_n as above when it is taken.
QString freeColumnName(const rt::Layout& layout, const QString& column, const std::function<int()>& random,
                       const QStringList& taken = {});

// The create statement of a kind at x, y of a band; "" for a kind that is
// not made so. column: the column a total adds up.
QString createStatement(const QString& kind, const QString& name, int x, int y,
                        const QString& band = QStringLiteral("detail"), const QString& column = QString());
// The create statement of one data column.
QString columnStatement(int id, const QString& name, int x, int y, const QString& band = QStringLiteral("detail"));

// The undo label of a kind ("创建文本对象", …); the object's name follows it.
QString undoLabel(const QString& kind);
inline const QString ColumnLabel = QStringLiteral("创建数据列对象");
// The title a refused new object is reported under (its name follows).
inline const QString NewObjectTitle = QStringLiteral("新建对象");

// What a date and a page number show.
inline const QString DateExpression = QStringLiteral("today()");
inline const QString DateFormat = QStringLiteral("YYYY年M月D日");
inline const QString PageExpression = QStringLiteral("'共 ' + pageCount() + ' 页 第 ' + page() + ' 页'");

// The table column a total adds up: that of the one selected object, when it
// is a column whose type begins with int, dec, lon or rea (any case); ""
// otherwise.
QString totalsColumn(const rt::Layout& layout, const QStringList& selection);

} // namespace designer
