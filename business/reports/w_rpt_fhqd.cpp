#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The shipping list: one row per note, under the sender's mobile number.
class w_rpt_fhqd final : public ReportWindow {
public:
    w_rpt_fhqd() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("发货清单");
        s.layout = QStringLiteral("dw_rpt_fhqd");
        s.shopsRead = true;
        s.rowsByShop = true;
        s.translated = {QStringLiteral("t_title")};
        return s;
    }
};

} // namespace

void register_w_rpt_fhqd(rt::Registrar& r) { r.window<w_rpt_fhqd>(QStringLiteral("w_rpt_fhqd")); }

} // namespace bizcore
