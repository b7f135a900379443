#include "pos/cash/register_cash.h"
#include "pos/registration.h"
#include "pos/till/register_till.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/loadnotes.h"

#include <vector>

namespace pos {

void registerCheckout(rt::Registrar& r);
void registerRepair(rt::Registrar& r);
void registerDesk(rt::Registrar& r);

namespace {

// The till classes and layouts of the first edition that the networked one
// registers under the same names: first-edition callers reach bizcore's,
// networked ones ask for "pos::…". Both registering them is by design.
const rt::SharedNames sharedWithBizcore(
    "pos", "bizcore",
    {"w_pos_js", "m_pos", "w_barcode_print", "w_pos_re_print", "w_pos_paylist", "w_pos_rpt", "w_pos_hk", "w_pos_hycz",
     "w_pos_hycz_list", "w_pos_hyjf", "w_print_set", "w_pos_sl", "w_pos_th", "f_poskey", "w_cust_select", "w_pos_zk",
     "w_pos_qd", "dw_barcode_list", "dw_cust_jf_list", "dw_pos_paylist"});

std::vector<RegisterFn>& blocks()
{
    static std::vector<RegisterFn> all;
    return all;
}

} // namespace

Registration::Registration(RegisterFn fn) { blocks().push_back(fn); }

void registerAll(rt::Registrar& r)
{
    registerCash(r);
    registerCheckout(r);
    registerRepair(r);
    registerDesk(r);
    registerTill(r);
    for (RegisterFn fn : blocks())
        fn(r);
}

} // namespace pos

// The library's own entry point: without one, the loader would find the
// entry point of the library it links (bizcore) and register that again.
// The shop data service is reached by its C++ names only; the windows
// register through POS_REGISTER.
TARVO_REGISTER(r) { pos::registerAll(r); }
