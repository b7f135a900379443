/*
 * Describes the invoicing status report to the shared ReportWindow and supplies its single
 * argument, the text of the customer box. Recording an invoice opens a dialog for the current
 * row's customer and then reads the report again.
 */
#include "business/accounts/w_xs_fp.h"

#include "runtime/app/classregistry.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

const rt::EventTable<w_xs_fp>& w_xs_fp::userEvents()
{
    static const rt::EventTable<w_xs_fp> table{{"ue_new", &w_xs_fp::ue_new}};
    return table;
}

// Static, since the constructor calls it to build the base before the object itself exists.
bizcore::ReportSpec w_xs_fp::specOf()
{
    bizcore::ReportSpec s;
    s.title = QStringLiteral("开票情况");
    s.layout = QStringLiteral("dw_rpt_fpqk");
    s.translated = {QStringLiteral("t_title"),   QStringLiteral("t_unit"),      QStringLiteral("custname_t"),
                    QStringLiteral("address_t"), QStringLiteral("linkman_t"),   QStringLiteral("tel_t"),
                    QStringLiteral("t_4"),       QStringLiteral("sellmoney_t"), QStringLiteral("accmoney_t"),
                    QStringLiteral("c_qpje_t"),  QStringLiteral("t_sum"),       QStringLiteral("t_date")};
    s.menu = QStringLiteral("m_xs_fp");
    s.periodShown = false;
    s.productShown = false;
    s.customerFilter = false;
    s.productFilter = false;
    s.refreshOnTake = false;
    s.captionSorts = false;
    s.namesUser = false;
    return s;
}

w_xs_fp::w_xs_fp() : ReportWindow(specOf())
{
    using namespace rt::ctl;
    // The customer box alone, where the period would stand.
    static const rt::ControlRow controls[] = {
        {Text, "st_kh", "客户名称：", 37, 240, 384, 76, 0, Inherited | AlignLeft, 12},
        {Edit, "sle_cust", "", 393, 224, 1015, 104, 0, Inherited | KeepFont},
    };
    // Nothing is bound here: the rows are marked Inherited, and sle_cust, which arguments() reads,
    // is a member of the base.
    rt::ControlSet(this, client(), controls);
}

// The name as typed, bound: the layout appends the "%".
QList<rt::Value> w_xs_fp::arguments() const { return {rt::Value(sle_cust->text())}; }

void w_xs_fp::ue_new()
{
    // An empty report gives a row below 1, and no dialog opens. Otherwise the row's customer key
    // travels as the text parameter that w_xs_fp_edit reads back from the message.
    const int row = dw_rpt->getRow();
    if (row < 1)
        return;
    rt::openWithParm(QStringLiteral("w_xs_fp_edit"), rt::Value(dw_rpt->getItemString(row, QStringLiteral("custid"))),
                     this);
    // The dialog says nothing of what it stored: the report is read again.
    ue_refresh();
}
