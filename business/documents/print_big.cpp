/*
 * Converts a print grid in place in two steps: one walk over the layout collects text names and
 * column numbers, then the texts are rewritten through modify and the cells through setItem, so it
 * reaches only rows already in the grid when it is called.
 */
#include "business/documents/print_big.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"
#include "runtime/platform/traditional/traditional.h"

namespace bizcore {

int setBig(rt::DataStore& grid)
{
    const rt::Layout* layout = grid.layout();
    if (!layout)
        return 1;
    // The names first: modifying a text replaces the layout's objects.
    QStringList texts;
    QList<int> columns;
    for (const rt::LayoutObject& o : layout->objects()) {
        const QString name = o.name();
        if (name.isEmpty() || grid.describe(name + QStringLiteral(".Visible")) != u"1")
            continue;
        // A ColType such as "char(20)" passes on its first four letters in either case; a column
        // whose name gives no positive number falls back on its layout id.
        if (o.kind == u"text")
            texts << name;
        else if (o.kind == u"column" && grid.describe(name + QStringLiteral(".ColType")).left(4).toLower() == u"char")
            columns << (grid.columnNumber(name) > 0 ? grid.columnNumber(name) : o.columnId());
    }
    for (const QString& name : std::as_const(texts)) {
        const QString text = grid.describe(name + QStringLiteral(".Text"));
        const QString big = rt::toTraditional(text);
        if (big != text)
            grid.modify(name + QStringLiteral(".Text=") + rt::writeLayoutValue(big, rt::Quote::Single));
    }
    for (const int column : std::as_const(columns)) {
        // Neither the name nor the layout gave a usable number, so there are no cells to address.
        if (column <= 0)
            continue;
        for (int r = 1; r <= grid.rowCount(); ++r) {
            const rt::Value v = grid.getItem(r, column);
            if (v.isNull())
                continue;
            const QString text = v.toString();
            const QString big = rt::toTraditional(text);
            // Only a cell whose text the conversion changes is written; the rest keep their value
            // untouched.
            if (big != text)
                grid.setItem(r, column, rt::Value(big));
        }
    }
    return 1;
}

} // namespace bizcore
