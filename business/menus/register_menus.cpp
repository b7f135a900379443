#include "business/menus/m_bill_list.h"
#include "business/menus/m_bill_wlz.h"
#include "business/menus/m_pos.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The document lists', the current accounts' and the till's menus, by name
// for the windows' menuname (the editor's m_bill registers with its window).
void registerMenus(rt::Registrar& r)
{
    r.menu<m_bill_list>(QStringLiteral("m_bill_list"));
    r.menu<m_bill_wlz>(QStringLiteral("m_bill_wlz"));
    r.menu<m_bill_in_wlz>(QStringLiteral("m_bill_in_wlz"));
    r.menu<m_pos>(QStringLiteral("m_pos"));
}

} // namespace bizcore
