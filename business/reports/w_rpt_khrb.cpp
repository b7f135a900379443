/*
 * Supplies ReportWindow with the title, layout, translated headings and sort of the
 * customer-by-day sales report, and registers the window.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per customer name and delivery day.
class w_rpt_khrb final : public ReportWindow {
public:
    w_rpt_khrb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("客户分类日报");
        s.layout = QStringLiteral("dw_rpt_khrb");
        s.shopsRead = true;
        s.rowsByShop = true;
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("custname_t"),  QStringLiteral("billdate_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        // The date is ordered by its three parts, largest first: 31 January comes before 1
        // February, while nday ahead of nmonth would turn them round.
        s.sortKeys.insert(QStringLiteral("billdate"), QStringLiteral("nyear A, nmonth A, nday A"));
        return s;
    }
};

} // namespace

void register_w_rpt_khrb(rt::Registrar& r) { r.window<w_rpt_khrb>(QStringLiteral("w_rpt_khrb")); }

} // namespace bizcore
