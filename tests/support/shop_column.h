#pragma once

#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/text_fit.h"

#include <QString>
#include <QStringList>

namespace tarvo::test {

// Each row's shop as a layout's shop column (regid) draws it, with
// " clipped" after it when the column is narrower than its text.
inline QStringList shopsDrawn(rt::DataStore& ds)
{
    const rt::DataStoreRenderSource drawn(ds);
    const int column = ds.columnNumber(QStringLiteral("regid"));
    const int width = ds.describe(QStringLiteral("regid.width")).toInt();
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        const QString text = drawn.itemText(r, column, QString());
        out << (rt::figureTextUnits(ds, QStringLiteral("regid"), {text}) > width ? text + QStringLiteral(" clipped")
                                                                                 : text);
    }
    return out;
}

} // namespace tarvo::test
