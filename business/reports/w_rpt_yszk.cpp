#include "business/reports/balance_report.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The customers who owe.
class w_rpt_yszk final : public BalanceReport {
public:
    w_rpt_yszk() : BalanceReport(Side::Customers) {}
};

} // namespace

void register_w_rpt_yszk(rt::Registrar& r) { r.window<w_rpt_yszk>(QStringLiteral("w_rpt_yszk")); }

} // namespace bizcore
