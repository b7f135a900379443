#include "business/menus/m_bill_bj_list.h"
#include "business/menus/m_bill_db_edit.h"
#include "business/menus/m_bill_db_list.h"
#include "business/menus/m_bill_dd.h"
#include "business/menus/m_bill_dd_edit.h"
#include "business/menus/m_bill_dd_list.h"
#include "business/menus/m_bill_exp.h"
#include "business/menus/m_bill_exp_list.h"
#include "business/menus/m_bill_in_edit.h"
#include "business/menus/m_bill_in_list.h"
#include "business/menus/m_bill_list.h"
#include "business/menus/m_bill_pjdy.h"
#include "business/menus/m_bill_set.h"
#include "business/menus/m_bill_sy_list.h"
#include "business/menus/m_bill_wlz.h"
#include "business/menus/m_cust.h"
#include "business/menus/m_djsj.h"
#include "business/menus/m_pos.h"
#include "business/menus/m_product.h"
#include "business/menus/m_rpt.h"
#include "business/menus/m_xs_fp.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The module windows' menus, by name for the windows' menuname (the
// delivery editor's m_bill, the supplier and stock menus register with
// their windows).
void registerMenus(rt::Registrar& r)
{
    r.menu<m_bill_list>(QStringLiteral("m_bill_list"));
    r.menu<m_bill_wlz>(QStringLiteral("m_bill_wlz"));
    r.menu<m_bill_in_wlz>(QStringLiteral("m_bill_in_wlz"));
    r.menu<m_pos>(QStringLiteral("m_pos"));
    r.menu<m_xs_fp>(QStringLiteral("m_xs_fp"));
    r.menu<m_bill_dd_list>(QStringLiteral("m_bill_dd_list"));
    r.menu<m_bill_dd>(QStringLiteral("m_bill_dd"));
    // No window carries these two; they are there for one that names them.
    r.menu<m_bill_dd_edit>(QStringLiteral("m_bill_dd_edit"));
    r.menu<m_bill_bj_edit>(QStringLiteral("m_bill_bj_edit"));
    r.menu<m_bill_bj_list>(QStringLiteral("m_bill_bj_list"));
    r.menu<m_bill_exp>(QStringLiteral("m_bill_exp"));
    r.menu<m_bill_in_list>(QStringLiteral("m_bill_in_list"));
    r.menu<m_bill_in_edit>(QStringLiteral("m_bill_in_edit"));
    r.menu<m_bill_db_list>(QStringLiteral("m_bill_db_list"));
    r.menu<m_bill_sy_list>(QStringLiteral("m_bill_sy_list"));
    r.menu<m_bill_exp_list>(QStringLiteral("m_bill_exp_list"));
    r.menu<m_bill_db_edit>(QStringLiteral("m_bill_db_edit"));
    r.menu<m_rpt>(QStringLiteral("m_rpt"));
    r.menu<m_rpt_dzd>(QStringLiteral("m_rpt_dzd"));
    r.menu<m_rpt_in_dzd>(QStringLiteral("m_rpt_in_dzd"));
    r.menu<m_djsj>(QStringLiteral("m_djsj"));
    r.menu<m_bill_set>(QStringLiteral("m_bill_set"));
    r.menu<m_product>(QStringLiteral("m_product"));
    r.menu<m_cust>(QStringLiteral("m_cust"));
    r.menu<m_bill_pjdy>(QStringLiteral("m_bill_pjdy"));
}

} // namespace bizcore
