/*
 * Registers the drawer's and the members' windows under the names by which they are opened as
 * text; w_pos_accend, for one, opens w_pos_case_list and w_pos_xjcr_list that way, so a name
 * changed here must be changed at its openers too.
 */
#include "pos/cash/register_cash.h"

#include "pos/cash/cash_lists.h"
#include "pos/cash/w_pos_accend.h"
#include "pos/cash/w_pos_accset.h"
#include "pos/cash/w_pos_xjcr.h"
#include "pos/members/members.h"
#include "runtime/app/classregistry.h"

namespace pos {

void registerCash(rt::Registrar& r)
{
    r.window<w_pos_xjcr>(QStringLiteral("w_pos_xjcr"));
    r.window<w_pos_accend>(QStringLiteral("w_pos_accend"));
    r.window<w_pos_accset>(QStringLiteral("w_pos_accset"));
    r.window<w_pos_xjcr_list>(QStringLiteral("w_pos_xjcr_list"));
    r.window<w_pos_case_list>(QStringLiteral("w_pos_case_list"));
    r.window<w_pos_accend_rpt>(QStringLiteral("w_pos_accend_rpt"));
    r.window<w_pos_hycz>(QStringLiteral("w_pos_hycz"));
    r.window<w_pos_hyjf>(QStringLiteral("w_pos_hyjf"));
    r.window<w_pos_hk>(QStringLiteral("w_pos_hk"));
    r.window<w_pos_jfdh>(QStringLiteral("w_pos_jfdh"));
    r.window<w_pos_hycz_list>(QStringLiteral("w_pos_hycz_list"));
}

} // namespace pos
