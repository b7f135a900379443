#include "business/masterdata/w_supp.h"
#include "business/masterdata/w_supp_edit.h"
#include "business/menus/m_supp.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// Suppliers and salesmen: the two lists, their editors and menus.
void registerSuppliers(rt::Registrar& r)
{
    r.window<w_supp>(QStringLiteral("w_supp"));
    r.window<w_supp_edit>(QStringLiteral("w_supp_edit"));
    r.window<w_sale>(QStringLiteral("w_sale"));
    r.window<w_sale_edit>(QStringLiteral("w_sale_edit"));
    r.menu<m_supp>(QStringLiteral("m_supp"));
    r.menu<m_tool>(QStringLiteral("m_tool"));
}

} // namespace bizcore
