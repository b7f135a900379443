#include "business/reports/balance_report.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The suppliers the firm owes.
class w_rpt_yfzk final : public BalanceReport {
public:
    w_rpt_yfzk() : BalanceReport(Side::Suppliers) {}
};

} // namespace

void register_w_rpt_yfzk(rt::Registrar& r) { r.window<w_rpt_yfzk>(QStringLiteral("w_rpt_yfzk")); }

} // namespace bizcore
