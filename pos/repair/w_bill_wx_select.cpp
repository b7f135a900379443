#include "pos/repair/w_bill_wx_select.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/dw/datastore.h"

namespace pos {

namespace {

brix::PagedPicker::Geometry itemGeometry()
{
    brix::PagedPicker::Geometry g;
    g.gbY = 1640;
    g.lineY = 1728;
    g.pageY = 1724;
    g.ticks = true;
    g.buttonsY = 1420;
    return g;
}

} // namespace

w_bill_wx_select::w_bill_wx_select()
    : PagedPicker(QStringLiteral("项目选择"), QStringLiteral("dw_dict_item_select"), itemGeometry())
{
}

void w_bill_wx_select::beforeRetrieve(const QString&) { setTitle(f_lang(title())); }

bool w_bill_wx_select::fillRows(rt::DataStore& rows, const QString& dictName)
{
    rows.reset();
    if (!gds_dict)
        return true;
    // The dictionary's name is compared as a value, never written into an
    // expression (every reader of the cache sets its own filter).
    gds_dict->setFilter(QString());
    gds_dict->filter();
    QStringList names;
    for (int r = 1; r <= gds_dict->rowCount(); ++r)
        if (gds_dict->getItemString(r, QStringLiteral("DictName")) == dictName
            && !gds_dict->getItemString(r, QStringLiteral("Name")).isEmpty())
            names << gds_dict->getItemString(r, QStringLiteral("Name")).trimmed();
    for (const QString& name : names) {
        const int row = rows.insertRow(0);
        rows.setItem(row, QStringLiteral("dictname"), name);
        rows.setItem(row, QStringLiteral("checkit"), 0);
    }
    return true;
}

} // namespace pos
