/*
 * Collects the registrations of the report windows: one function per window, declared here by hand
 * and then run in turn with the registrar that the library's TARVO_REGISTER block hands in. A new
 * report window needs both lines. A call whose function is defined nowhere fails at linking, while
 * a declaration without its call builds quietly and leaves that window unregistered from here.
 */
#include "runtime/app/classregistry.h"

namespace bizcore {

// Name, namespace and parameter type must agree with the definition: any difference declares
// another function, which the compiler accepts and the linker then cannot find.
void register_w_rpt_rb(rt::Registrar& r);
void register_w_rpt_jb(rt::Registrar& r);
void register_w_rpt_nb(rt::Registrar& r);
void register_w_rpt_car(rt::Registrar& r);
void register_w_rpt_fhqd(rt::Registrar& r);
void register_w_rpt_khrb(rt::Registrar& r);
void register_w_rpt_khjb(rt::Registrar& r);
void register_w_rpt_khyb(rt::Registrar& r);
void register_w_rpt_khnb(rt::Registrar& r);
void register_w_rpt_spjb(rt::Registrar& r);
void register_w_rpt_spnb(rt::Registrar& r);
void register_w_rpt_ywy(rt::Registrar& r);
void register_w_rpt_yb(rt::Registrar& r);
void register_w_rpt_spyb(rt::Registrar& r);
void register_w_rpt_sprb(rt::Registrar& r);
void register_w_rpt_spxs(rt::Registrar& r);
void register_w_rpt_yszk(rt::Registrar& r);
void register_w_rpt_yfzk(rt::Registrar& r);
void register_w_rpt_dzd(rt::Registrar& r);
void register_w_rpt_in_dzd(rt::Registrar& r);
void register_w_rpt_crhzb(rt::Registrar& r);
void register_w_rpt_dzd_hkdz(rt::Registrar& r);

// The sales, balance and product reports, the statements and the in/out
// summary, the payment reconciliation.
void registerReports(rt::Registrar& r)
{
    register_w_rpt_rb(r);
    register_w_rpt_jb(r);
    register_w_rpt_nb(r);
    register_w_rpt_car(r);
    register_w_rpt_fhqd(r);
    register_w_rpt_khrb(r);
    register_w_rpt_khjb(r);
    register_w_rpt_khyb(r);
    register_w_rpt_khnb(r);
    register_w_rpt_spjb(r);
    register_w_rpt_spnb(r);
    register_w_rpt_ywy(r);
    register_w_rpt_yb(r);
    register_w_rpt_spyb(r);
    register_w_rpt_sprb(r);
    register_w_rpt_spxs(r);
    register_w_rpt_yszk(r);
    register_w_rpt_yfzk(r);
    register_w_rpt_dzd(r);
    register_w_rpt_in_dzd(r);
    register_w_rpt_crhzb(r);
    register_w_rpt_dzd_hkdz(r);
}

} // namespace bizcore
