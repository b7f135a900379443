#include "updater/core/package_list.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/layoutregistry.h"

#include <QFileInfo>

namespace upd {

void registerLayouts()
{
    static const bool done = [] {
        rt::LayoutRegistry::instance().loadLibrary(QStringLiteral("updater"));
        return true;
    }();
    (void)done;
}

PackageRow packageRow(const rt::DataStore& list, int row)
{
    return {list.getItemString(row, QStringLiteral("url")).trimmed(),
            list.getItemString(row, QStringLiteral("filename")).trimmed(),
            list.getItemString(row, QStringLiteral("filepath")).trimmed(),
            list.getItemString(row, QStringLiteral("ver")).trimmed()};
}

QList<PackageRow> packageRows(const rt::DataStore& list)
{
    QList<PackageRow> rows;
    for (int r = 1; r <= list.rowCount(); ++r)
        rows.append(packageRow(list, r));
    return rows;
}

void appendRow(rt::DataStore& list, const PackageRow& row)
{
    const int r = list.insertRow(0);
    list.setItem(r, QStringLiteral("url"), row.url);
    list.setItem(r, QStringLiteral("filename"), row.fileName);
    list.setItem(r, QStringLiteral("filepath"), row.filePath);
    list.setItem(r, QStringLiteral("ver"), row.ver);
}

int loadList(rt::DataStore& list, const QString& path)
{
    list.reset();
    if (!QFileInfo(path).isFile())
        return -1;
    const int n = list.importFile(path);
    return n < 0 ? -1 : list.rowCount();
}

bool saveList(const rt::DataStore& list, const QString& path)
{
    return list.saveAs(path, rt::DataStore::SaveAsType::Text, false) == 1;
}

QString repeatedFileName(const QList<PackageRow>& rows)
{
    for (int b = 1; b < rows.size(); ++b)
        for (int a = 0; a < b; ++a)
            if (rows.at(a).fileName.compare(rows.at(b).fileName, Qt::CaseInsensitive) == 0)
                return QStringLiteral("第%1行和第%2行的文件名都是“%3”").arg(a + 1).arg(b + 1).arg(rows.at(b).fileName);
    return {};
}

int findFileName(const rt::DataStore& list, const QString& name)
{
    for (int r = 1; r <= list.rowCount(); ++r)
        if (list.getItemString(r, QStringLiteral("filename")).trimmed() == name)
            return r;
    return 0;
}

} // namespace upd
