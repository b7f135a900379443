/*
 * Configures ReportWindow for the yearly sales through one ReportSpec and registers the resulting
 * window by name.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The yearly sales: one row per year of the delivery dates.
class w_rpt_nb final : public ReportWindow {
public:
    w_rpt_nb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品销售年报");
        s.layout = QStringLiteral("dw_rpt_nb");
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),     QStringLiteral("c_month_t"), QStringLiteral("amount_t"),
                        QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"), QStringLiteral("t_unit"),
                        QStringLiteral("lr_t")};
        // One row stands for one year, so nyear alone settles the order; the finer reports add jd,
        // nmonth or nday after it.
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A"));
        return s;
    }
};

} // namespace

void register_w_rpt_nb(rt::Registrar& r) { r.window<w_rpt_nb>(QStringLiteral("w_rpt_nb")); }

} // namespace bizcore
