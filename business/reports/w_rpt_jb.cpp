/*
 * Sets up the quarterly sales window by handing a filled ReportSpec to ReportWindow, which does
 * the rest, and registers the window under its name.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The quarterly sales: one row per quarter of the delivery dates.
class w_rpt_jb final : public ReportWindow {
public:
    w_rpt_jb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品销售季报");
        s.layout = QStringLiteral("dw_rpt_jb");
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),     QStringLiteral("c_month_t"), QStringLiteral("amount_t"),
                        QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"), QStringLiteral("t_unit"),
                        QStringLiteral("lr_t")};
        // Year before quarter: 2023 quarter 4 comes before 2024 quarter 1, where jd alone would
        // put the 2024 row first.
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A, jd A"));
        return s;
    }
};

} // namespace

void register_w_rpt_jb(rt::Registrar& r) { r.window<w_rpt_jb>(QStringLiteral("w_rpt_jb")); }

} // namespace bizcore
