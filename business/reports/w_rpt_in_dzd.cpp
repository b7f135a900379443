#include "business/reports/statement_report.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The suppliers' statement of account.
class w_rpt_in_dzd final : public StatementReport {
public:
    w_rpt_in_dzd() : StatementReport(Side::Suppliers) {}
};

} // namespace

void register_w_rpt_in_dzd(rt::Registrar& r) { r.window<w_rpt_in_dzd>(QStringLiteral("w_rpt_in_dzd")); }

} // namespace bizcore
