#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per delivery vehicle of the notes; its texts stay as the layout has them.
class w_rpt_car final : public ReportWindow {
public:
    w_rpt_car() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("销售报表(送货车号)");
        s.layout = QStringLiteral("dw_rpt_car");
        // A car's number is the vehicle's, whichever shop sent it: one row
        // across the chain.
        s.shopsRead = true;
        s.labelWidth = 229;
        s.boxShift = 9;
        s.dateLabelX = 23;
        s.dateLabelWidth = 229;
        return s;
    }
};

} // namespace

void register_w_rpt_car(rt::Registrar& r) { r.window<w_rpt_car>(QStringLiteral("w_rpt_car")); }

} // namespace bizcore
