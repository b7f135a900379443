/*
 * Holds what sets the product-by-month sales report apart, its ReportSpec, while the behaviour
 * comes from ReportWindow; the window is registered by name at the end.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per product name and month, with the lines' weight.
class w_rpt_spyb final : public ReportWindow {
public:
    w_rpt_spyb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品分类月报");
        s.layout = QStringLiteral("dw_rpt_spyb");
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("productname_t"), QStringLiteral("c_month_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"),   QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        // With nmonth first, January 2024 would come before December 2023; nyear ahead of it keeps
        // the months in calendar order.
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A, nmonth A"));
        return s;
    }
};

} // namespace

void register_w_rpt_spyb(rt::Registrar& r) { r.window<w_rpt_spyb>(QStringLiteral("w_rpt_spyb")); }

} // namespace bizcore
