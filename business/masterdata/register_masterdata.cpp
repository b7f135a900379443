/*
 * Binds window names to their classes in the registrar, so that other code can open a window by a
 * string, as the customer list does with "w_cust_edit". The strings have to match what callers
 * pass, because the compiler cannot check them.
 */
#include "business/masterdata/w_cust.h"
#include "business/masterdata/w_cust_edit.h"
#include "business/masterdata/w_cust_select.h"
#include "business/masterdata/w_fhtx.h"
#include "business/masterdata/w_prodtype_select.h"
#include "business/masterdata/w_product.h"
#include "business/masterdata/w_product_edit.h"
#include "business/masterdata/w_product_find.h"
#include "business/masterdata/w_supp_select.h"
#include "business/masterdata/w_wlz_cust_select.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// Products, customers and the pickers most windows open by name.
void registerMasterdata(rt::Registrar& r)
{
    r.window<w_cust>(QStringLiteral("w_cust"));
    r.window<w_cust_edit>(QStringLiteral("w_cust_edit"));
    r.window<w_cust_select>(QStringLiteral("w_cust_select"));
    r.window<w_supp_select>(QStringLiteral("w_supp_select"));
    r.window<w_wlz_cust_select>(QStringLiteral("w_wlz_cust_select"));
    r.window<w_fhtx>(QStringLiteral("w_fhtx"));
    r.window<w_product>(QStringLiteral("w_product"));
    r.window<w_product_edit>(QStringLiteral("w_product_edit"));
    r.window<w_product_find>(QStringLiteral("w_product_find"));
    // This class has no include of its own name above; its definition comes in with one of the
    // other headers, so removing an include that looks unrelated can break this line.
    r.window<w_product_find_kc>(QStringLiteral("w_product_find_kc"));
    r.window<w_prodtype_select>(QStringLiteral("w_prodtype_select"));
}

} // namespace bizcore
