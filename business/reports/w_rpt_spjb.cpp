/*
 * Gives ReportWindow the settings of the product-by-quarter sales report and registers the window;
 * no reading or drawing is done here.
 */
#include "business/reports/report_window.h"
#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

// The sales per product name and quarter, with the lines' weight.
class w_rpt_spjb final : public ReportWindow {
public:
    w_rpt_spjb() : ReportWindow(spec()) {}

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品分类季报");
        s.layout = QStringLiteral("dw_rpt_spjb");
        s.shopsRead = true;
        // These are names of texts in the layout dw_rpt_spjb, so a heading added or renamed there
        // needs the same change in this list.
        s.translated = {QStringLiteral("t_title"),  QStringLiteral("productname_t"), QStringLiteral("c_month_t"),
                        QStringLiteral("amount_t"), QStringLiteral("billmoney_t"),   QStringLiteral("inmoney_t"),
                        QStringLiteral("t_unit"),   QStringLiteral("lr_t")};
        s.sortKeys.insert(QStringLiteral("c_month"), QStringLiteral("nyear A, jd A"));
        return s;
    }
};

} // namespace

void register_w_rpt_spjb(rt::Registrar& r) { r.window<w_rpt_spjb>(QStringLiteral("w_rpt_spjb")); }

} // namespace bizcore
