#include "business/reports/statement_report.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The customers' statement of account.
class w_rpt_dzd final : public StatementReport {
public:
    w_rpt_dzd() : StatementReport(Side::Customers) {}
};

} // namespace

void register_w_rpt_dzd(rt::Registrar& r) { r.window<w_rpt_dzd>(QStringLiteral("w_rpt_dzd")); }

} // namespace bizcore
