/*
 * Registers the till's dialog and report windows with the runtime's registrar, pairing each class
 * with a text name. registerTillDialogs keeps no state of its own and has an effect through the
 * registrar it is given.
 */
#include "business/till/w_pos_hk.h"
#include "business/till/w_pos_hycz.h"
#include "business/till/w_pos_hycz_list.h"
#include "business/till/w_pos_hyjf.h"
#include "business/till/w_pos_paylist.h"
#include "business/till/w_pos_qd.h"
#include "business/till/w_pos_re_print.h"
#include "business/till/w_pos_rpt.h"
#include "business/till/w_pos_sk.h"
#include "business/till/w_pos_sl.h"
#include "business/till/w_pos_th.h"
#include "business/till/w_pos_zdzk.h"
#include "business/till/w_pos_zk.h"
#include "business/till/w_print_set.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The till's dialogs, member services and till reports.
void registerTillDialogs(rt::Registrar& r)
{
    // The text is a plain literal that the compiler does not compare with the class beside it. A
    // renamed window therefore needs both changed, together with any code that opens it by that
    // text.
    r.window<w_pos_sk>(QStringLiteral("w_pos_sk"));
    r.window<w_pos_sl>(QStringLiteral("w_pos_sl"));
    r.window<w_pos_zk>(QStringLiteral("w_pos_zk"));
    r.window<w_pos_zdzk>(QStringLiteral("w_pos_zdzk"));
    r.window<w_pos_th>(QStringLiteral("w_pos_th"));
    r.window<w_pos_qd>(QStringLiteral("w_pos_qd"));
    r.window<w_print_set>(QStringLiteral("w_print_set"));
    r.window<w_pos_hyjf>(QStringLiteral("w_pos_hyjf"));
    r.window<w_pos_hycz>(QStringLiteral("w_pos_hycz"));
    r.window<w_pos_hk>(QStringLiteral("w_pos_hk"));
    r.window<w_pos_hycz_list>(QStringLiteral("w_pos_hycz_list"));
    r.window<w_pos_paylist>(QStringLiteral("w_pos_paylist"));
    r.window<w_pos_rpt>(QStringLiteral("w_pos_rpt"));
    // A new dialog of this group needs its include above as well as its line here, since the
    // template needs the class itself.
    r.window<w_pos_re_print>(QStringLiteral("w_pos_re_print"));
}

} // namespace bizcore
