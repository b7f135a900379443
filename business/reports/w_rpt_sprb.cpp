/*
 * Fills the ReportSpec of the product-by-day sales report for ReportWindow and registers the
 * window.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per product name and delivery day, with the lines' weight.
class w_rpt_sprb final : public ReportWindow {
public:
    w_rpt_sprb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品分类日报");
        s.layout = QStringLiteral("dw_rpt_sprb");
        // rowsByShop is left at its default, as in the other product reports; the reports by
        // customer and by salesman set it.
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("productname_t"), QStringLiteral("billdate_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"),   QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        // Year, month, day in that order keep 31 December 2023 ahead of 1 January 2024.
        s.sortKeys.insert(QStringLiteral("billdate"), QStringLiteral("nyear A, nmonth A, nday A"));
        return s;
    }
};

} // namespace

void register_w_rpt_sprb(rt::Registrar& r) { r.window<w_rpt_sprb>(QStringLiteral("w_rpt_sprb")); }

} // namespace bizcore
