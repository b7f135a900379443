/*
 * Sets up the supplier side of the current account window on top of AccountList. The constructor
 * hands the base a list description and the supplier search, then adds a hidden grid for printing.
 * Commands arrive by event name through the userEvents() table, and viewing and paying pass the
 * bill grid on to shared account functions.
 */
#include "business/accounts/w_bill_in_wlz.h"

#include "business/accounts/account_commands.h"
#include "business/documents/list_number.h"
#include "business/documents/print_big.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

namespace {

bizcore::DocumentListSpec supplierAccount()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("往来账查询");
    s.menu = QStringLiteral("m_bill_in_wlz");
    s.listLayout = QStringLiteral("dw_bill_in_wlz");
    s.dateColumn = QStringLiteral("ndate");
    s.dateRange = true;
    s.dateRangeCaption = QStringLiteral("开单日期：");
    s.headerSort = false;
    s.shortSetCol = true;
    return s;
}

} // namespace

const rt::EventTable<w_bill_in_wlz>& w_bill_in_wlz::userEvents()
{
    // Built once and shared by every instance, as it holds member pointers and no object. A
    // handler missing from the table has no event name here.
    static const rt::EventTable<w_bill_in_wlz> table{{"ue_view", &w_bill_in_wlz::ue_view},
                                                     {"ue_pay", &w_bill_in_wlz::ue_pay},
                                                     {"ue_print", &w_bill_in_wlz::ue_print},
                                                     {"ue_del", &w_bill_in_wlz::ue_del},
                                                     {"ue_new", &w_bill_in_wlz::ue_new}};
    return table;
}

w_bill_in_wlz::w_bill_in_wlz()
    : AccountList(supplierAccount(),
                  {bizcore::AccountLedger::Side::Supplier, bizcore::PartnerSearch::suppliers(),
                   QStringLiteral("dw_supp"), QStringLiteral("供应商："), "sle_supp", nullptr, "dw_supp"})
{
    // Clears just the maximized flag and keeps the other window state bits.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // These are second names for the base's partner box and grid, not new widgets, so either name
    // reaches the same object.
    sle_supp = sle_partner;
    dw_supp = dw_partner;
    // Parented to client(), so Qt deletes it with that widget. It stays hidden and out of the
    // focus order.
    dw_print = new rt::DataWindow(client());
    dw_print->setObjectName(QStringLiteral("dw_print"));
    dw_print->setDataObject(QStringLiteral("dw_bill_in_print"));
    dw_print->setFocusPolicy(Qt::NoFocus);
    dw_print->hide();
}

void w_bill_in_wlz::open()
{
    // The base opens first, so a caption set below is not overwritten by it; with gs_menuname
    // empty, the title stays as the base left it.
    AccountList::open();
    // The title is the desk entry's caption that opened the window.
    if (!gs_menuname.isEmpty())
        setTitle(f_lang(gs_menuname));
}

void w_bill_in_wlz::ue_view()
{
    bizcore::accounts::viewRow(*dw_bill, QStringLiteral("进货"), QStringLiteral("w_bill_in_edit"));
}

void w_bill_in_wlz::ue_pay()
{
    // Here suppid names the grid column that holds the partner's key.
    bizcore::accounts::payRow(*dw_bill, QStringLiteral("suppid"), QStringLiteral("w_bill_in_pay"));
}

int w_bill_in_wlz::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    // Both numbers come back through the reference parameters, and the shared function's status is
    // passed on unchanged.
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}

QString w_bill_in_wlz::fu_gbtobig(const QString& ls_src) { return rt::toTraditional(ls_src); }

// Acts on the hidden print grid's data store, not on the bill list the user sees.
int w_bill_in_wlz::fu_setbig() { return bizcore::setBig(dw_print->dataStore()); }
