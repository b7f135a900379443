/*
 * Sets up the sales-by-salesman report as a ReportSpec for ReportWindow and registers the window.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per salesman name, every line counted.
class w_rpt_ywy final : public ReportWindow {
public:
    w_rpt_ywy() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("销售报表(业务员)");
        s.layout = QStringLiteral("dw_rpt_ywy");
        s.shopsRead = true;
        s.rowsByShop = true;
        s.translated = {QStringLiteral("t_title"),     QStringLiteral("salesmanname_t"), QStringLiteral("amount_t"),
                        QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"),      QStringLiteral("t_unit"),
                        QStringLiteral("lr_t")};
        // No sortKeys entry is made: the listed headings hold no day, month, quarter or year
        // column, the kind the period reports order by its number parts.
        return s;
    }
};

} // namespace

void register_w_rpt_ywy(rt::Registrar& r) { r.window<w_rpt_ywy>(QStringLiteral("w_rpt_ywy")); }

} // namespace bizcore
