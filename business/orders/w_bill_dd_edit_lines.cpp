// The head and the lines of the order editor: the Enter order of the head,
// the customer lookup, the typed number, and what the base's line entry
// reads of the order.

#include "business/orders/w_bill_dd_edit.h"

#include "business/documents/document_loader.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;
namespace load = bizcore::load;

namespace {

// Turns a figure into text with two decimals and no thousands separator, so 1234.5 gives
// "1234.50". A null counts as zero and gives "0.00", so the totals in showCustomer leave no gap.
QString moneyText(const Value& v)
{
    return rt::format(Value(v.isNull() ? Decimal(0) : v.toDecimal()), QStringLiteral("########0.00"));
}

} // namespace

// Answers which widget follows `from` in the Enter order, without moving the focus itself.
// wireHeader hands it to the chain of each field, so the order lives here alone.
QWidget* w_bill_dd_edit::nextField(QWidget* from) const
{
    // A custom field that is switched off hands on to the remark, not to
    // the custom field after it.
    auto custom = [this](int k) -> QWidget* {
        // k = 0 is the order number and k = 1 to 15 are the custom fields, whose arrays start at
        // 0. Each has an edit and a drop-down, and the visible one of the two is taken.
        QWidget* e = k == 0 ? static_cast<QWidget*>(sle_orderno) : sle_rems[k - 1];
        QWidget* d = k == 0 ? static_cast<QWidget*>(ddlb_orderno) : ddlb_rems[k - 1];
        return firstVisible({e, d}, sle_rem);
    };
    const std::pair<QWidget*, QWidget*> fixed[] = {
        {sle_custname, sle_address}, {sle_address, sle_linkman}, {sle_linkman, sle_tel},  {sle_tel, dp_date},
        {dp_date, ddlb_ck},          {ddlb_ck, ddlb_ywy},        {ddlb_ywy, ddlb_paytype}};
    for (const auto& [f, to] : fixed)
        if (from == f)
            return to;
    if (from == ddlb_paytype)
        return custom(0);
    if (from == sle_orderno || from == ddlb_orderno)
        return custom(1);
    // Either widget of a pair leads on: from sle_rems[2], n is 3 and custom(4) looks at index 3.
    // The last one, n = 15, has no successor and goes to the remark.
    for (int n = 1; n <= 15; ++n)
        if (from == sle_rems[n - 1] || from == ddlb_rems[n - 1])
            return n == 15 ? sle_rem : custom(n + 1);
    if (from == sle_rem)
        return dw_det;
    // Reached by a widget outside the order, such as sle_cust, whose Enter runs the lookup
    // instead.
    return nullptr;
}

void w_bill_dd_edit::wireHeader()
{
    sle_cust->onKey = [this](int key, int) {
        if (key == 13)
            sle_cust_enter();
    };
    pb_search->onClicked = [this] { pb_search_clicked(); };
    sle_showno->onModified = [this] { sle_showno_modified(); };
    QList<QWidget*> fields{sle_custname, sle_address, sle_linkman,  sle_tel,     dp_date,
                           ddlb_ck,      ddlb_ywy,    ddlb_paytype, sle_orderno, ddlb_orderno};
    for (int n = 0; n < 15; ++n)
        fields << sle_rems[n] << ddlb_rems[n];
    // `f` is captured by value, so each handler keeps its own field. The successor is worked out
    // when the handler asks, so it follows the visibility of that moment.
    for (QWidget* f : std::as_const(fields))
        chain(f, [this, f] { return nextField(f); });
    // The remark leads into the grid, with a first line when it has none.
    chain(
        sle_rem, [this] { return nextField(sle_rem); },
        [this] {
            sle_cust->setFocus(Qt::OtherFocusReason);
            // Only an empty grid gets a line; passing the remark again adds no second one.
            if (dw_det->rowCount() == 0)
                dw_det->insertRow(0);
        });
}

void w_bill_dd_edit::sle_showno_modified()
{
    // ue_save reads this flag: while it is 0 on a new order, the shown number goes to
    // tellStoredNumber for comparison. A successful save sets it back to 0.
    ii_iseditno = 1;
    // The typed number loses the prefix and suffix only where it starts and
    // ends with all of them.
    sle_billno->setText(bizcore::NumberService::fromShown(sle_showno->text(),
                                                          bizcore::NumberSettings::read(bizcore::NumberRule::order())));
}

// Looks the typed text up among the rows of dw_cust. One match is taken at once, several open the
// picker with the text, and none leaves the code empty and moves on to the name.
void w_bill_dd_edit::sle_cust_enter()
{
    const QString text = sle_cust->text().trimmed();
    dw_cust->setFilter(customerSearchFilter(text, CustomerSearch::Order));
    dw_cust->filter();
    const int n = dw_cust->rowCount();
    QString code;
    if (n == 1)
        code = dw_cust->getItemString(1, QStringLiteral("custid"));
    if (n > 1 && brix::windowClassOrSay(QStringLiteral("w_cust_select"))) {
        // The message is shared between windows, so an answer left from an earlier one must go
        // before the picker opens, or it could be read as this choice.
        rt::message().clear();
        rt::openWithParm(QStringLiteral("w_cust_select"), Value(text), this);
        const Value answer = rt::message().stringParm;
        code = answer.isNull() ? QString() : answer.toString();
    }
    // showCustomer also ends on the name field, so the focus lands there whether or not a customer
    // was found.
    if (code.isEmpty() || !showCustomer(code, true))
        sle_custname->setFocus(Qt::OtherFocusReason);
}

// Opens the picker without a search text. Unlike the Enter lookup, it shows the labels
// untranslated.
void w_bill_dd_edit::pb_search_clicked()
{
    if (!brix::windowClassOrSay(QStringLiteral("w_cust_select")))
        return;
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_cust_select"), Value(QString()), this);
    const Value answer = rt::message().stringParm;
    const QString code = answer.isNull() ? QString() : answer.toString();
    if (code.isEmpty() || !showCustomer(code, false))
        sle_custname->setFocus(Qt::OtherFocusReason);
}

// Fills the head from one customer, taken from dw_cust or else from the table. False means nothing
// was found and the head fields are untouched.
bool w_bill_dd_edit::showCustomer(const QString& code, bool translateLabels)
{
    // The order matters: the values are read back by position, 0 to 4 for the head fields and 5 to
    // 8 for the totals. A new column belongs at the end.
    static const QStringList kColumns{"CustID",    "CustName", "Address",  "Tel", "LinkMan",
                                      "SellMoney", "PayMoney", "AccMoney", "Yszk"};
    QList<Value> c;
    // Replaces the search filter that sle_cust_enter set, so row 1 is the customer with this code.
    dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), code));
    dw_cust->filter();
    if (dw_cust->rowCount() > 0) {
        for (const QString& col : kColumns)
            c << dw_cust->getItem(1, col);
    } else if (rt::sqlca().selectInto(QStringLiteral("SELECT ") + kColumns.join(QStringLiteral(", "))
                                          + QStringLiteral(" FROM T_Customer WHERE CustID = ?"),
                                      {code}, c)
                   != 0
               || c.size() != kColumns.size()) {
        // A customer recorded after the editor opened is read from its table.
        return false;
    }
    auto text = [&](int k) { return c.at(k).isNull() ? QString() : c.at(k).toString(); };
    sle_cust->setText(text(0));
    sle_custname->setText(text(1));
    sle_address->setText(text(2));
    sle_tel->setText(text(3));
    sle_linkman->setText(text(4));
    fu_js();
    auto label = [&](const char* t) {
        const QString s = QString::fromUtf8(t);
        return translateLabels ? f_lang(s) : s;
    };
    const load::CustomerTotals totals = load::customerTotals(c.at(5), c.at(6), c.at(7), c.at(8));
    st_msg->setText(label("客户信息：") + text(1) + u' ' + label("累计应收金额：") + moneyText(Value(totals.billed))
                    + QStringLiteral("  ") + label("累计实收金额：") + moneyText(Value(totals.received))
                    + QStringLiteral("  ") + label("累计欠款金额：") + moneyText(Value(totals.owed)));
    sle_custname->setFocus(Qt::OtherFocusReason);
    return true;
}

void w_bill_dd_edit::wireLines() { wireLineEntry(); }

// Read from the field at each call, so a change in the head counts from the next call on.
QString w_bill_dd_edit::lineStore() const { return ddlb_ck->text(); }

QString w_bill_dd_edit::linePartner() const { return sle_cust->text(); }
