/*
 * Describes the customer-by-quarter sales report in a ReportSpec and leaves its running to
 * ReportWindow; the register function makes the window known by name.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per customer name and quarter.
class w_rpt_khjb final : public ReportWindow {
public:
    w_rpt_khjb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("客户分类季报");
        s.layout = QStringLiteral("dw_rpt_khjb");
        s.shopsRead = true;
        s.rowsByShop = true;
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("custname_t"),  QStringLiteral("c_month_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"), QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        // The key names the period alone, so two customers' rows of the same quarter tie and their
        // order is not settled here.
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A, jd A"));
        return s;
    }
};

} // namespace

void register_w_rpt_khjb(rt::Registrar& r) { r.window<w_rpt_khjb>(QStringLiteral("w_rpt_khjb")); }

} // namespace bizcore
