#include "frame/f_width.h"

#include "client/globals.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/datawindow.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// From the program folder the client started in, whatever the current
// folder is now.
QString widthFile(const QString& layoutName)
{
    const QString relative = QStringLiteral("Style\\") + layoutName + QStringLiteral(".txt");
    if (gs_path.isEmpty())
        return rt::resolvePath(relative);
    return rt::resolvePath(QDir(gs_path).filePath(QStringLiteral("Style/") + layoutName + QStringLiteral(".txt")));
}

bool isWidth(const QString& answer)
{
    // "?" the layout gives no width; "" a column without a display object;
    // "!" no such object.
    return !answer.isEmpty() && answer != QLatin1String("?") && answer != QLatin1String("!");
}

int saveWidths(rt::DataStore& grid, const std::function<QString(const QString&)>& describe)
{
    // A grid without a layout has no name to keep widths under.
    if (!grid.hasLayout() || grid.dataObject().isEmpty())
        return 1;
    rt::DataStore widths;
    widths.setDataObject(QStringLiteral("dw_Dwstyle"));
    const int columns = describe(QStringLiteral("RizaZarori.Column.Count")).toInt();
    for (int i = 1; i <= columns; ++i) {
        const QString name = describe(QStringLiteral("#%1.Name").arg(i));
        const QString width = describe(name + QStringLiteral(".Width"));
        if (name.isEmpty() || !isWidth(width))
            continue;
        const int row = widths.insertRow(0);
        widths.setItem(row, QStringLiteral("col"), rt::Value(name));
        widths.setItem(row, QStringLiteral("colwidth"), rt::Value(width));
    }
    const QString path = widthFile(grid.dataObject());
    // A missing folder is made: the user's widths must not be dropped silently.
    if (QDir().mkpath(QFileInfo(path).absolutePath()))
        widths.saveAs(path, rt::DataStore::SaveAsType::Text, false);
    return 1;
}

int restoreWidths(const QString& layoutName, const std::function<void(const QString&)>& modify)
{
    if (layoutName.isEmpty())
        return 0;
    rt::DataStore widths;
    widths.setDataObject(QStringLiteral("dw_Dwstyle"));
    widths.importFile(widthFile(layoutName));
    if (widths.rowCount() < 1)
        return 0;
    for (int row = 1; row <= widths.rowCount(); ++row) {
        const QString col = widths.getItemString(row, QStringLiteral("col"));
        const QString width = widths.getItemString(row, QStringLiteral("colwidth"));
        // The file is text anyone can edit: a line is one width of one
        // column, never a further command.
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!identifier.match(col).hasMatch())
            continue;
        modify(col + QStringLiteral(".Width=") + rt::writeLayoutValue(width, rt::Quote::Single));
    }
    return 1;
}

} // namespace

int f_getwidth(rt::DataStore& dw_list)
{
    return saveWidths(dw_list, [&](const QString& r) { return dw_list.describe(r); });
}

int f_getwidth(rt::DataWindow& dw_list)
{
    return saveWidths(dw_list.dataStore(), [&](const QString& r) { return dw_list.describe(r); });
}

int f_setwidth(rt::DataStore& dw_list)
{
    return restoreWidths(dw_list.dataObject(), [&](const QString& c) { dw_list.modify(c); });
}

int f_setwidth(rt::DataWindow& dw_list)
{
    return restoreWidths(dw_list.dataObject(), [&](const QString& c) { dw_list.modify(c); });
}
