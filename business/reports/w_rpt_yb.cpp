/*
 * Hands ReportWindow the settings of the monthly sales report and registers the window.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per delivery month.
class w_rpt_yb final : public ReportWindow {
public:
    w_rpt_yb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品销售月报");
        s.layout = QStringLiteral("dw_rpt_yb");
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),     QStringLiteral("c_month_t"), QStringLiteral("amount_t"),
                        QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"), QStringLiteral("t_unit"),
                        QStringLiteral("lr_t")};
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A, nmonth A"));
        return s;
    }
};

} // namespace

// The class sits in an unnamed namespace, so other sources cannot name it: they reach the window
// through this function and the registered string, which must match the name it is opened by.
void register_w_rpt_yb(rt::Registrar& r) { r.window<w_rpt_yb>(QStringLiteral("w_rpt_yb")); }

} // namespace bizcore
