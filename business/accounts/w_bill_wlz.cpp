/*
 * Sets up the shared AccountList window for customers and adds the commands that act on its
 * current row. The constructor hands the base a list description and the customer side's names,
 * then adds a hidden receipt grid. The commands pass the base's dw_bill to the shared account
 * helpers; printing alone checks the row here.
 */
#include "business/accounts/w_bill_wlz.h"

#include "business/accounts/account_commands.h"
#include "business/accounts/receipt_print.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

namespace {

// A free function, because its result is needed before the base class is constructed.
bizcore::DocumentListSpec customerAccount()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("往来账查询");
    s.menu = QStringLiteral("m_bill_wlz");
    s.listLayout = QStringLiteral("dw_bill_wlz");
    s.dateColumn = QStringLiteral("ndate");
    s.dateRange = true;
    s.dateRangeCaption = QStringLiteral("开单日期：");
    // The balance runs from row to row, so sorting by a heading would break its sequence.
    s.headerSort = false;
    s.shortSetCol = true;
    return s;
}

} // namespace

const rt::EventTable<w_bill_wlz>& w_bill_wlz::userEvents()
{
    static const rt::EventTable<w_bill_wlz> table{{"ue_print", &w_bill_wlz::ue_print},
                                                  {"ue_view", &w_bill_wlz::ue_view},
                                                  {"ue_sk", &w_bill_wlz::ue_sk},
                                                  {"ue_sj", &w_bill_wlz::ue_sj}};
    return table;
}

w_bill_wlz::w_bill_wlz()
    : AccountList(customerAccount(),
                  {bizcore::AccountLedger::Side::Customer, bizcore::PartnerSearch::customers(),
                   QStringLiteral("dw_cust"), QStringLiteral("客户:"), "sle_cust", "sle_custid", "dw_cust"})
{
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // Second names for the controls of the base, which exist once its constructor has run; both
    // pointers lead to the same control.
    sle_cust = sle_partner;
    sle_custid = sle_partnerid;
    dw_cust = dw_partner;
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Grid, "dw_sj", "dw_wlz_sj", 1842, 880, 686, 400, 0, Hidden | NoFocus},
    };
    rt::ControlSet(this, client(), controls).bind("dw_sj", dw_sj);
}

void w_bill_wlz::ue_view()
{
    bizcore::accounts::viewRow(*dw_bill, QStringLiteral("销售"), QStringLiteral("w_bill_edit"));
}

void w_bill_wlz::ue_sk()
{
    bizcore::accounts::payRow(*dw_bill, QStringLiteral("custid"), QStringLiteral("w_bill_pay"));
}

void w_bill_wlz::ue_sj() { bizcore::accounts::designReceipt(); }

void w_bill_wlz::ue_print()
{
    const int row = dw_bill->getRow();
    // The row is tested first, so an empty list is never read. A delivery note ("销售") returns
    // without a message; only a "收款" row has a receipt to print.
    if (row < 1 || dw_bill->getItemString(row, QStringLiteral("billtype")) != QStringLiteral("收款"))
        return;
    bizcore::accounts::printReceipt(dw_bill->getItemString(row, QStringLiteral("billno")), dw_sj->dataStore());
}
