#include "runtime/app/classregistry.h"

namespace bizcore {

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

// The period, customer and product sales reports.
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
}

} // namespace bizcore
