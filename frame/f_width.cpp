#include "frame/f_width.h"

#include "client/globals.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/datawindow.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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

// The widths the lists that keep a user's widths were shipped with before
// their figures were widened. A width kept at one of these is the layout's
// as it was shipped, saved as the window closed, not one the user chose: it
// gives way to the layout's own, as a seeded setting still as shipped does.
struct FormerWidth {
    const char* layout;
    const char* column;
    int width;
};
constexpr FormerWidth kFormerWidths[] = {
    {"dw_product_brow", "zl", 180},        {"dw_product_brow", "inprice", 220}, {"dw_product_brow", "price", 220},
    {"dw_product_brow", "price2", 220},    {"dw_product_brow", "price3", 220},  {"dw_product_brow", "price4", 220},
    {"dw_product_brow", "price5", 220},    {"dw_product_brow", "bzs", 180},     {"dw_product_brow", "maxnum", 220},
    {"dw_product_brow", "minnum", 220},    {"dw_barcode_list", "price", 220},   {"dw_barcode_list", "amount", 180},
    {"dw_bill_wx_brow", "billmoney", 260},
};

bool isFormerShippedWidth(const QString& layoutName, const QString& column, const QString& width)
{
    // A program's own copy of a layout ("pos::dw_barcode_list") was shipped as the other.
    const QString layout = layoutName.section(QStringLiteral("::"), -1);
    bool number = false;
    const int w = width.trimmed().toInt(&number);
    return number && std::any_of(std::begin(kFormerWidths), std::end(kFormerWidths), [&](const FormerWidth& f) {
               return layout.compare(QLatin1String(f.layout), Qt::CaseInsensitive) == 0
                   && column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0 && w == f.width;
           });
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
        if (!identifier.match(col).hasMatch() || isFormerShippedWidth(layoutName, col, width))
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
