/*
 * Configures ReportWindow for the daily sales, with a separator of its own besides the usual
 * title, layout, headings and sort, and registers the window.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The daily sales: one row per delivery day.
class w_rpt_rb final : public ReportWindow {
public:
    w_rpt_rb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品销售日报");
        s.layout = QStringLiteral("dw_rpt_rb");
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),     QStringLiteral("billdate_t"), QStringLiteral("amount_t"),
                        QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"),  QStringLiteral("t_unit"),
                        QStringLiteral("lr_t")};
        s.separator = QStringLiteral(" - ");
        // Keyed by the column's name, billdate, not by its heading billdate_t; a column renamed in
        // the layout has to be renamed here too.
        s.sortKeys.insert(QStringLiteral("billdate"), QStringLiteral("nyear A, nmonth A, nday A"));
        return s;
    }
};

} // namespace

void register_w_rpt_rb(rt::Registrar& r) { r.window<w_rpt_rb>(QStringLiteral("w_rpt_rb")); }

} // namespace bizcore
