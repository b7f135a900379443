/*
 * Runs the receipt form for one customer, from the opening parameter to the answer left for the
 * caller. The customer's key comes from the shared message object, first to queue the opening
 * reads and again in open(), which fills the lists, the name and the number. Saving gathers the
 * form into a payment entry and checks it. The entry then goes to PaymentBook, or, for a caller
 * that wants only an answer, its values go into m_result and nothing is stored. Both ways end in
 * close(), which passes m_result on; it starts as cancelled, so leaving without a save reports a
 * cancel.
 */
#include "business/accounts/w_bill_pay.h"

#include "business/accounts/entry_chain.h"
#include "business/accounts/payment_book.h"
#include "business/documents/document_editor.h"
#include "business/documents/lost_answer.h"
#include "business/masterdata/w_wlz_cust_select.h"
#include "business/stock/recalcset.h"
#include "business/till/till_records.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

#include <optional>

using rt::Decimal;
using rt::Value;

namespace {

using namespace rt::ctl;

constexpr unsigned kLabel = AlignRight;
// Negative amounts can be typed because ue_save accepts them after a second question.
constexpr unsigned kMoney = AllowNegative | AlignRight | SelectOnFocus;

// In the form's order, so that it stacks as designed (the group box below).
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 23, 32, 2615, 1412},
    {PictureButton, "pb_find", "Preview!", 2391, 156, 110, 96, 20},
    {Edit, "sle_paybillno", "", 402, 852, 690, 100, 50},
    {Masked, "em_invmoney", "###,###,###.00", 1819, 1156, 690, 92, 90, kMoney},
    {Text, "st_7", "发票金额：", 1435, 1164, 384, 64, 0, kLabel},
    {Edit, "sle_invno", "", 402, 1156, 690, 100, 60},
    {Text, "st_6", "发票号码：", 37, 1164, 384, 68, 0, kLabel},
    {Edit, "sle_bank", "", 402, 1000, 690, 100, 110},
    {Text, "st_5", "支票银行：", 37, 1008, 384, 64, 0, kLabel},
    {Date, "dp_zprq", "", 1819, 848, 690, 100, 30},
    {Text, "st_4", "支票日期：", 1435, 864, 384, 68, 0, kLabel},
    {Text, "st_3", "支票号码：", 37, 860, 384, 64, 0, kLabel},
    {Text, "st_supp", "", 393, 160, 1979, 88},
    {Text, "st_2", "客户名称：", 14, 168, 407, 64, 0, kLabel},
    {Grid, "dw_ywy", "dw_ywy_list", 818, 1528, 485, 120, 0, Hidden},
    {Grid, "dw_dict", "dw_dict_list", 247, 1528, 485, 120, 0, Hidden},
    {Button, "cb_cancel", "取消(&C)", 2043, 1536, 480, 112, 130},
    {Button, "cb_ok", "确定(&O)", 1522, 1536, 480, 112, 120},
    {Masked, "em_paymoney", "###,###,###.00", 1819, 520, 690, 92, 70, kMoney},
    {Text, "st_1", "收款金额：", 1435, 520, 384, 64, 0, kLabel},
    {DropDown, "ddlb_ywy", "", 411, 692, 581, 100, 80},
    {DropDown, "ddlb_paytype", "", 411, 520, 581, 100, 40, Sorted},
    {Text, "rem_t", "备 注：", 37, 1308, 384, 64, 0, kLabel},
    {Edit, "sle_rem", "", 411, 1296, 2098, 92, 100, SelectOnFocus},
    {Text, "paytype_t", "收款方式：", 50, 524, 384, 64, 0, kLabel},
    {Text, "salesmanname_t", "经办人：", 37, 692, 384, 64, 0, kLabel},
    {Date, "dp_date", "", 407, 324, 581, 100, 10},
    {Text, "senddate_t", "收款日期：", 14, 340, 407, 64, 0, kLabel},
    {Edit, "sle_billno", "", 1819, 324, 690, 100, 0, DisplayOnly | ClickFocus},
    {Text, "billno_t", "NO：", 1445, 340, 375, 64, 0, kLabel},
};

} // namespace

const rt::EventTable<w_bill_pay>& w_bill_pay::userEvents()
{
    // Built on the first call and shared by every window of the class.
    static const rt::EventTable<w_bill_pay> table{{"ue_save", &w_bill_pay::ue_save},
                                                  {"ue_close", &w_bill_pay::ue_close}};
    return table;
}

w_bill_pay::w_bill_pay()
{
    setTitle(QStringLiteral("收款管理"));
    setFixedSizeUnits(2683, 1812);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // The member pointers are null until bound here, so the handlers and the Enter chain below
    // must come after it.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("pb_find", pb_find)
        .bind("sle_paybillno", sle_paybillno)
        .bind("em_invmoney", em_invmoney)
        .bind("st_7", st_7)
        .bind("sle_invno", sle_invno)
        .bind("st_6", st_6)
        .bind("sle_bank", sle_bank)
        .bind("st_5", st_5)
        .bind("dp_zprq", dp_zprq)
        .bind("st_4", st_4)
        .bind("st_3", st_3)
        .bind("st_supp", st_supp)
        .bind("st_2", st_2)
        .bind("dw_ywy", dw_ywy)
        .bind("dw_dict", dw_dict)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok)
        .bind("em_paymoney", em_paymoney)
        .bind("st_1", st_1)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("ddlb_paytype", ddlb_paytype)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem)
        .bind("paytype_t", paytype_t)
        .bind("salesmanname_t", salesmanname_t)
        .bind("dp_date", dp_date)
        .bind("senddate_t", senddate_t)
        .bind("sle_billno", sle_billno)
        .bind("billno_t", billno_t);
    pb_find->setDisabledName(QStringLiteral("Preview!"));
    pb_find->onClicked = [this] { pb_find_clicked(); };
    cb_cancel->onClicked = [this] { ue_close(); };
    cb_ok->onClicked = [this] { ue_save(); };
    // The cheque date and the invoice amount join the Enter chain.
    bizcore::accounts::chainEntry(dp_date, ddlb_paytype, em_paymoney, ddlb_ywy, sle_rem, cb_ok);
    // Enter in these two joins the chain midway: the cheque date goes to the payment way, the
    // invoice amount to the salesman.
    bizcore::accounts::enterMovesFocus(dp_zprq, ddlb_paytype);
    rt::enterMovesFocus(em_invmoney, ddlb_ywy);
}

namespace {

// The customer the opener names.
QString openedCustomer()
{
    // Callers of the networked edition hand "key,amount": the key is what
    // stands before the comma. The till hands (code, name) apart, so that a
    // code may hold a comma.
    if (const ReceiptAnswerOnly* a = rt::message().object<ReceiptAnswerOnly>())
        return a->custId;
    // An object goes before the text; the text is cut at its first comma, so "C01,250.00" gives
    // "C01", "C01" stays whole and a null text gives an empty key.
    if (const st_parm* member = rt::message().object<st_parm>())
        return member->value01;
    const Value parm = rt::message().stringParm;
    return parm.isNull() ? QString() : parm.toString().section(u',', 0, 0);
}

// Used for both the queued read and the read in open(), so the two have the same text and values.
// The customer's value comes first in the list because its "?" stands before the shop's condition.
rt::Transaction::Query customerNameRead(const QString& custId)
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT CustName FROM T_Customer WHERE CustID = ?") + shop.andCond(),
            shop.bound({Value(custId)})};
}

} // namespace

void w_bill_pay::confineToShop()
{
    // The shop's payment ways, salesmen and customers alone.
    const brix::ShopScope shop = brix::shopScope();
    // Both openingReads() and open() come through here; the flag keeps the shop's condition from
    // being added again once both lists have it.
    if (!m_confined)
        m_confined = shop.confine(dw_dict->dataStore()) && shop.confine(dw_ywy->dataStore());
}

void w_bill_pay::openingReads(rt::ReadAhead& ahead)
{
    // The lists must be confined before their reads are queued, or the queued reads would lack the
    // shop's condition.
    confineToShop();
    bizcore::accounts::entryListsAhead(*dw_dict, QStringLiteral("0002"), *dw_ywy, ahead);
    const rt::Transaction::Query name = customerNameRead(openedCustomer());
    ahead.add(name.sql, name.params);
}

void w_bill_pay::open()
{
    // Forgets the result of an earlier opening, so that a cancel now cannot return an old amount.
    m_result = ReceiptEntryResult();
    std::optional<ReceiptAnswerOnly> ask;
    // Copied by value, since the pointer leads into the shared message object, which other windows
    // also fill.
    if (const ReceiptAnswerOnly* a = rt::message().object<ReceiptAnswerOnly>())
        ask = *a;
    m_answerOnly = ask.has_value();
    m_callerNo = ask ? ask->billNo.trimmed() : QString();
    setTitle(f_lang(title()));
    for (rt::StaticText* s : {st_2, senddate_t, paytype_t, st_1, salesmanname_t, st_3, st_4, st_5, st_6, st_7, rem_t})
        s->setText(f_lang(s->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    const QDateTime now = rt::now();
    dp_date->setValue(now);
    dp_zprq->setValue(now);
    // Needs m_callerNo from above, which decides between the caller's number and a proposed one.
    fu_getno();

    rt::Transaction& t = rt::sqlca();
    confineToShop();
    bizcore::accounts::fillEntryLists(*dw_dict, QStringLiteral("0002"), *ddlb_paytype, *dw_ywy, *ddlb_ywy);

    is_custid = openedCustomer();
    QList<Value> row;
    is_custname.clear();
    const rt::Transaction::Query name = customerNameRead(is_custid);
    // A customer not found or a null name leaves is_custname empty, which the caller's own name
    // may then fill.
    if (t.selectInto(name.sql, name.params, row) == 0 && !row.isEmpty() && !row.first().isNull())
        is_custname = row.first().toString();
    // A customer the caller is about to add is not stored yet.
    if (ask && is_custname.isEmpty())
        is_custname = ask->custName;
    st_supp->setText(is_custname);
    if (ask && !ask->amount.isZero())
        em_paymoney->setValue(Value(ask->amount));
    // The way the caller already took the money in, not the list's first.
    if (ask && !ask->payType.trimmed().isEmpty())
        for (int i = 1; i <= ddlb_paytype->totalItems(); ++i)
            if (ddlb_paytype->text(i).left(20).trimmed() == ask->payType.trimmed()) {
                ddlb_paytype->setText(ddlb_paytype->text(i));
                break;
            }
    dp_date->setFocus();
}

// Shows the caller's number when there is one, otherwise a newly proposed receipt number. The
// result is 1 in both cases.
int w_bill_pay::fu_getno()
{
    if (!m_callerNo.isEmpty()) {
        sle_billno->setText(m_callerNo);
        return 1;
    }
    sle_billno->setText(bizcore::PaymentBook::propose(bizcore::PaymentEntry::Kind::Receipt, rt::now()));
    return 1;
}

// Lets the user pick unpaid items of the customer and takes their total as the amount. No answer,
// a cancel or a total of 0 puts 0.00 in the box, replacing an amount typed before; ue_save refuses
// that amount.
void w_bill_pay::pb_find_clicked()
{
    // Cleared first, so that an object left from earlier is not taken for this dialog's answer.
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_wlz_cust_select"), Value(is_custid), this);
    const UnpaidPickResult* pick = rt::message().object<UnpaidPickResult>();
    if (!pick || pick->cancelled || pick->total.isZero())
        em_paymoney->setText(QStringLiteral("0.00"));
    else
        em_paymoney->setValue(Value(pick->total));
}

void w_bill_pay::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Asks for confirmation, reads the form once into an entry, then checks amount, number and
// salesman in that order. A refusal puts the focus on the field concerned and leaves the window
// open with its input.
void w_bill_pay::ue_save()
{
    if (rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("您确定所有数据都正确了吗？")), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        != 1)
        return;
    // One reading of the clock serves both times: the 5th picked and saved at 14:30 gives a bill
    // date of the 5th at 14:30, while e.at keeps today's date.
    const QDateTime now = rt::now();
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::Receipt;
    e.partnerId = is_custid;
    e.partnerName = is_custname; // as read when the window opened
    e.at = now;
    e.billDate = QDateTime(dp_date->value().toDate(), now.time());
    // Year and month come from the program's globals, not from the picked date, so picking a day
    // in another month does not change them.
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = ddlb_ywy->text();
    e.payType = ddlb_paytype->text();
    e.rem = sle_rem->text().trimmed();
    e.amount = em_paymoney->decimal();
    e.recordedBy = gs_username;
    e.chequeNo = sle_paybillno->text();
    // A cheque date means something only beside a cheque number.
    if (!e.chequeNo.trimmed().isEmpty())
        e.chequeDate = Value(QDateTime(dp_zprq->value().toDate(), QTime(0, 0)));
    e.bank = sle_bank->text();
    e.invoiceNo = sle_invno->text();
    e.invoiceMoney = em_invmoney->decimal();

    // Refreshes the number on show. The entry does not carry it: the number really stored comes
    // back from the save.
    fu_getno();
    if (e.amount.isZero()) {
        say(f_lang(QStringLiteral("实付金额不能等于0！")));
        em_paymoney->setFocus();
        return;
    }
    if (sle_billno->text().isEmpty()) {
        say(f_lang(QStringLiteral("单号不能为空！")));
        sle_billno->setFocus();
        return;
    }
    if (e.salesman.isEmpty()) {
        say(f_lang(QStringLiteral("经办人不能为空！")));
        ddlb_ywy->setFocus();
        return;
    }
    // Zero has been refused above, so only amounts such as -50.00 bring this question; any answer
    // but Yes returns to the amount.
    if (e.amount.sign() < 0
        && rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("收款金额为负数，您确定要保存吗？")), rt::Icon::Question,
                          rt::Buttons::YesNo, 2)
            != 1) {
        em_paymoney->setFocus();
        return;
    }

    // The caller stores the payment itself, so the form leaves after the same checks as a real
    // save. Cheque and invoice fields are not part of this answer, and billNo stays empty.
    if (m_answerOnly) {
        m_result.cancelled = false;
        m_result.amount = e.amount;
        m_result.payType = e.payType;
        m_result.rem = e.rem;
        m_result.salesman = e.salesman;
        rt::close(this);
        return;
    }
    const bizcore::StoreOutcome w = bizcore::PaymentBook::save(e);
    // A lost answer the save settled is told, stored or not known yet.
    const bool told = bizcore::tellLostAnswer();
    if (!w.ok) {
        // f_log has shown the database's text; the save's says which step.
        if (!told)
            say(w.message);
        return;
    }
    // The stored number replaces the proposal, from which it may differ.
    sle_billno->setText(w.billNo);
    m_result.cancelled = false;
    m_result.amount = e.amount;
    m_result.billNo = w.billNo;
    rt::close(this);
}

void w_bill_pay::ue_close() { rt::close(this); }

// Empties the message of whatever it still holds, then leaves the result object in it even after a
// cancel. The number slot is filled only after a save, so a caller should test "cancelled" before
// it uses the amount.
void w_bill_pay::close()
{
    rt::message().clear();
    if (!m_result.cancelled)
        rt::message().doubleParm = Value(m_result.amount);
    rt::message().setObject(m_result);
}
