#include "business/reports/balance_report.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"

namespace bizcore {

ReportSpec BalanceReport::specOf(Side side)
{
    const bool customers = side == Side::Customers;
    ReportSpec s;
    s.title = customers ? QStringLiteral("应收账款") : QStringLiteral("应付账款");
    s.layout = customers ? QStringLiteral("dw_rpt_yszk") : QStringLiteral("dw_rpt_yfzk");
    s.translated = {
        QStringLiteral("t_title"),     customers ? QStringLiteral("custname_t") : QStringLiteral("suppname_t"),
        QStringLiteral("address_t"),   QStringLiteral("linkman_t"),
        QStringLiteral("tel_t"),       QStringLiteral("sellnum_t"),
        QStringLiteral("sellmoney_t"), QStringLiteral("accmoney_t"),
        QStringLiteral("t_unit")};
    s.periodShown = false;
    s.productShown = false;
    s.partners = customers ? ReportSpec::Partners::Customers : ReportSpec::Partners::Suppliers;
    s.refreshOnTake = false;
    s.translateFrame = false;
    // One row per partner of a shop, each with its shop: never a sum by code.
    s.shopsRead = true;
    return s;
}

BalanceReport::BalanceReport(Side side) : ReportWindow(specOf(side))
{
    const bool customers = side == Side::Customers;
    using namespace rt::ctl;
    // The partner box alone, where the period would stand.
    const rt::ControlRow controls[] = {
        {Text, "st_kh", customers ? "客户名称:" : "供应商:", 32, 240, customers ? 352 : 293, 76, 0,
         Inherited | AlignRight, 12},
        {Edit, "sle_cust", "", customers ? 393 : 325, 224, 1015, 104, 0, Inherited | KeepFont},
    };
    rt::ControlSet(this, client(), controls);
}

// The name box as typed: blanks typed are part of the name's beginning.
QList<rt::Value> BalanceReport::arguments() const
{
    const QString typed = sle_cust->text();
    return {rt::Value(typed.isEmpty() ? QStringLiteral("") : typed)};
}

void BalanceReport::ue_refresh()
{
    // On a chain the suppliers' rows name their shop.
    report::matchShops(dw_rpt->dataStore());
    ReportWindow::ue_refresh();
}

void BalanceReport::reportReads(rt::ReadAhead& ahead)
{
    // The statement as the refresh reads it.
    report::matchShops(dw_rpt->dataStore());
    ReportWindow::reportReads(ahead);
}

} // namespace bizcore
