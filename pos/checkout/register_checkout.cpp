#include "pos/checkout/w_pos_pay.h"
#include "pos/checkout/w_pos_logo.h"
#include "pos/checkout/w_pos_re_print.h"
#include "pos/checkout/w_pos_rem.h"
#include "pos/checkout/w_print_set.h"
#include "pos/checkout/w_spys.h"
#include "pos/checkout/w_wav.h"

#include "runtime/app/classregistry.h"

namespace pos {

// The till's F5 opens the checkout by this name with its st_pos.
void registerCheckout(rt::Registrar& r)
{
    r.window<w_pos_pay>(QStringLiteral("w_pos_pay"), rt::OpenMode::NewInstance);
    // Not the first edition's checkout of this name: that one stays the
    // first edition's till's, this one is reached as "pos::w_pos_js".
    r.window<w_pos_js>(QStringLiteral("w_pos_js"), rt::OpenMode::NewInstance);
    r.window<w_pos_re_print>(QStringLiteral("w_pos_re_print"));
    r.window<w_print_set>(QStringLiteral("w_print_set"));
    r.window<w_pos_logo>(QStringLiteral("w_pos_logo"));
    r.window<w_pos_rem>(QStringLiteral("w_pos_rem"));
    r.window<w_spys>(QStringLiteral("w_spys"));
    r.window<w_wav>(QStringLiteral("w_wav"));
}

} // namespace pos
