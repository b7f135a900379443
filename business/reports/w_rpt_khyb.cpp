/*
 * A window made of settings only: spec() fills them for the customer-by-month sales report and the
 * ReportWindow base works from them.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per customer name and month.
class w_rpt_khyb final : public ReportWindow {
public:
    // spec() runs before the base is constructed, so it has to stay static and can use no member
    // of the window.
    w_rpt_khyb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("客户分类月报");
        s.layout = QStringLiteral("dw_rpt_khyb");
        s.shopsRead = true;
        s.rowsByShop = true;
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("custname_t"),  QStringLiteral("c_month_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A, nmonth A"));
        return s;
    }
};

} // namespace

void register_w_rpt_khyb(rt::Registrar& r) { r.window<w_rpt_khyb>(QStringLiteral("w_rpt_khyb")); }

} // namespace bizcore
