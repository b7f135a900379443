/*
 * Turns ReportWindow into the product-by-year sales report by its settings alone and registers it
 * for opening by name.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per product name and year, with the lines' weight.
class w_rpt_spnb final : public ReportWindow {
public:
    w_rpt_spnb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品分类年报");
        s.layout = QStringLiteral("dw_rpt_spnb");
        s.shopsRead = true;
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("productname_t"), QStringLiteral("c_month_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"),   QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        // Products sold in the same year tie under this key: it puts 2023 before 2024 but says
        // nothing of the order within 2024.
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A"));
        return s;
    }
};

} // namespace

void register_w_rpt_spnb(rt::Registrar& r) { r.window<w_rpt_spnb>(QStringLiteral("w_rpt_spnb")); }

} // namespace bizcore
