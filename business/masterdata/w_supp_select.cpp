/*
 * Sets up the supplier picker on top of PagedPicker: the constructor supplies title, DataWindow
 * name and layout, and searchFilter() turns the typed text into a condition.
 */
#include "business/masterdata/w_supp_select.h"

#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"

namespace {

brix::PagedPicker::Geometry supplierGeometry()
{
    brix::PagedPicker::Geometry g;
    g.gbY = 1352;
    g.lineY = 1440;
    g.pageY = 1436;
    return g;
}

} // namespace

w_supp_select::w_supp_select()
    : PagedPicker(QStringLiteral("供应商选择"), QStringLiteral("dw_supp"), supplierGeometry())
{
    rt::moveUnits(st_msg, 192, 1440);
}

// Typing "Ab" looks for names like Ab% or spell codes like %ab%. Both values go into one arg()
// call, so a "%2" inside the typed text is not taken for a placeholder.
QString w_supp_select::searchFilter(const QString& parm) const
{
    // Pinyin codes are stored in either case: compared in small letters.
    return QStringLiteral("(SuppName Like %1) OR (Lower(Spell) Like %2)")
        .arg(rt::quoteLiteral(parm + u'%'), rt::quoteLiteral(u'%' + parm.toLower() + u'%'));
}
