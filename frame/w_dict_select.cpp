/*
 * Hands the paged picker its data object and the positions it sets in the geometry.
 */
#include "frame/w_dict_select.h"

namespace {

brix::PagedPicker::Geometry dictGeometry()
{
    brix::PagedPicker::Geometry g;
    g.gbY = 1352;
    g.lineY = 1440;
    g.pageY = 1436;
    return g;
}

} // namespace

w_dict_select::w_dict_select() : PagedPicker(QString(), QStringLiteral("frame::dw_dict_select"), dictGeometry()) {}
