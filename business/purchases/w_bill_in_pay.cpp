/*
 * Records a payment to one supplier, whose key arrives as the opening message's string. Opening
 * first queues its reads together, then fills the lists, shows the supplier's name and debt and
 * proposes a number. Saving collects the fields into one entry, checks it and hands it to the
 * payment book, which returns the number finally stored. The supplier's key and name are kept from
 * the opening, so the save uses them without reading the supplier again.
 */
#include "business/purchases/w_bill_in_pay.h"

#include "business/accounts/entry_chain.h"
#include "business/accounts/payment_book.h"
#include "business/documents/document_editor.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

using rt::Decimal;
using rt::Value;

namespace {

using namespace rt::ctl;

constexpr unsigned kLabel = AlignRight;

// The group box below the rest.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 23, 32, 2615, 1000},
    {Text, "st_2", "供应商：", 14, 168, 407, 64, 0, kLabel},
    {Text, "st_supp", "", 430, 160, 1000, 88},
    {Text, "st_qk", "欠款总额：", 1435, 168, 384, 64, 0, kLabel},
    {Text, "st_qkze", "", 1828, 160, 680, 88},
    {Text, "senddate_t", "付款日期：", 14, 340, 407, 64, 0, kLabel},
    {Date, "dp_date", "", 430, 324, 581, 100, 10},
    {Text, "billno_t", "NO：", 1445, 340, 375, 64, 0, kLabel},
    // Never reached by Tab.
    {Edit, "sle_billno", "", 1828, 324, 680, 100, 0, DisplayOnly | ClickFocus},
    {Text, "paytype_t", "付款方式：", 14, 524, 407, 64, 0, kLabel},
    {DropDown, "ddlb_paytype", "", 430, 508, 581, 100, 20, Sorted},
    {Text, "st_1", "付款金额：", 1435, 524, 384, 64, 0, kLabel},
    {Masked, "em_paymoney", "###,###,##0.00", 1828, 512, 680, 92, 30, AllowNegative | AlignRight | SelectOnFocus},
    {Text, "salesmanname_t", "经办人：", 14, 696, 407, 64, 0, kLabel},
    {DropDown, "ddlb_ywy", "", 430, 680, 581, 100, 40},
    {Text, "rem_t", "备注：", 14, 868, 407, 64, 0, kLabel},
    {Edit, "sle_rem", "", 430, 852, 2078, 92, 50, SelectOnFocus},
    {Button, "cb_ok", "确定(&O)", 1522, 1080, 480, 112, 60},
    {Button, "cb_cancel", "取消(&C)", 2043, 1080, 480, 112, 70},
    {Grid, "dw_dict", "dw_dict_list", 247, 1080, 485, 120, 0, Hidden},
    {Grid, "dw_ywy", "dw_ywy_list", 818, 1080, 485, 120, 0, Hidden},
};

// The supplier the opener names: its key, "" without one.
QString openedSupplier()
{
    const Value parm = rt::message().stringParm;
    return parm.isNull() ? QString() : parm.toString();
}

// Used both for the read ahead and for the real read in open; one source keeps statement and
// parameters identical, so the early answer can be matched to the later request.
rt::Transaction::Query supplierRead(const QString& suppId)
{
    return {QStringLiteral("SELECT SuppName, AccMoney FROM T_Supplier WHERE SuppID = ?"), {Value(suppId)}};
}

} // namespace

const rt::EventTable<w_bill_in_pay>& w_bill_in_pay::userEvents()
{
    static const rt::EventTable<w_bill_in_pay> table{{"ue_save", &w_bill_in_pay::ue_save},
                                                     {"ue_close", &w_bill_in_pay::ue_close}};
    return table;
}

w_bill_in_pay::w_bill_in_pay()
{
    setTitle(QStringLiteral("付款管理"));
    setFixedSizeUnits(2683, 1300);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // Each bind name must equal a name in kControls; a control added there needs its own bind
    // before the code below can use its pointer.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_2", st_2)
        .bind("st_supp", st_supp)
        .bind("st_qk", st_qk)
        .bind("st_qkze", st_qkze)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("billno_t", billno_t)
        .bind("sle_billno", sle_billno)
        .bind("paytype_t", paytype_t)
        .bind("ddlb_paytype", ddlb_paytype)
        .bind("st_1", st_1)
        .bind("em_paymoney", em_paymoney)
        .bind("salesmanname_t", salesmanname_t)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel)
        .bind("dw_dict", dw_dict)
        .bind("dw_ywy", dw_ywy);
    cb_ok->onClicked = [this] { ue_save(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
    // Same order as the tab numbers in kControls, 10 to 60: date, payment method, amount, handler,
    // remark, OK.
    bizcore::accounts::chainEntry(dp_date, ddlb_paytype, em_paymoney, ddlb_ywy, sle_rem, cb_ok);
}

void w_bill_in_pay::openingReads(rt::ReadAhead& ahead)
{
    // The dictionary key "0002" must be the one open passes to fillEntryLists, or the lists read
    // ahead are not the ones shown.
    bizcore::accounts::entryListsAhead(*dw_dict, QStringLiteral("0002"), *dw_ywy, ahead);
    const rt::Transaction::Query supplier = supplierRead(openedSupplier());
    ahead.add(supplier.sql, supplier.params);
}

void w_bill_in_pay::open()
{
    setTitle(f_lang(title()));
    // billno_t is left out, so its "NO：" stays the same in every language.
    for (rt::StaticText* s : {st_2, st_qk, senddate_t, paytype_t, st_1, salesmanname_t, rem_t})
        s->setText(f_lang(s->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    // The payment is dated today unless the user picks another day.
    dp_date->setValue(rt::now());
    fu_getno();

    rt::Transaction& t = rt::sqlca();
    // No handler preselected.
    bizcore::accounts::fillEntryLists(*dw_dict, QStringLiteral("0002"), *ddlb_paytype, *dw_ywy, *ddlb_ywy);

    is_suppid = openedSupplier();
    is_suppname.clear();
    Decimal owed;
    QList<Value> row;
    const rt::Transaction::Query supplier = supplierRead(is_suppid);
    // 0 means a row was read. Without a supplier, or when the read fails, the window still opens,
    // with an empty name. A null name or debt is taken as empty or 0, so 1234.5 shows as "1234.50"
    // and a null debt as "0.00".
    if (t.selectInto(supplier.sql, supplier.params, row) == 0 && row.size() == 2) {
        is_suppname = row.at(0).isNull() ? QString() : row.at(0).toString();
        owed = row.at(1).isNull() ? Decimal(0) : row.at(1).toDecimal();
    }
    st_supp->setText(is_suppname);
    st_qkze->setText(rt::format(Value(owed), QStringLiteral("########0.00")));
    dp_date->setFocus();
}

int w_bill_in_pay::fu_getno()
{
    sle_billno->setText(bizcore::PaymentBook::propose(bizcore::PaymentEntry::Kind::SupplierPayment, rt::now()));
    return 1;
}

void w_bill_in_pay::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Asks for confirmation, fills the entry, then checks in order: amount, number, handler, negative
// amount. Each failed check puts the focus on its field and returns with the window open, so
// nothing typed is lost and nothing has been stored.
void w_bill_in_pay::ue_save()
{
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定所有数据都正确了吗？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        != 1)
        return;
    // Read once, so the entry's time and the time of day in billDate agree. With 3 May picked and
    // the clock at 14:20 on 5 May, billDate is 3 May 14:20 while at stays 5 May 14:20.
    const QDateTime now = rt::now();
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::SupplierPayment;
    e.partnerId = is_suppid;
    e.partnerName = is_suppname; // as read when the window opened
    e.at = now;
    // The day the user picked is the payment's date.
    e.billDate = QDateTime(dp_date->value().toDate(), now.time());
    // Year and month come from the globals and not from the picked day, so choosing a day in
    // another month does not change them.
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = ddlb_ywy->text();
    e.payType = ddlb_paytype->text();
    e.rem = sle_rem->text().trimmed();
    e.amount = em_paymoney->decimal();
    e.recordedBy = gs_username;

    // Refreshes the number on screen, which may have been proposed long before. It is not copied
    // into e; the number stored comes back from the save.
    fu_getno();
    if (e.amount.isZero()) {
        say(QStringLiteral("实付金额不能等于0！"));
        em_paymoney->setFocus();
        return;
    }
    if (sle_billno->text().isEmpty()) {
        say(QStringLiteral("单号不能为空！"));
        sle_billno->setFocus();
        return;
    }
    // The handler list opens with nothing chosen, so this catches a user who skipped it.
    if (e.salesman.isEmpty()) {
        say(QStringLiteral("经办人不能为空！"));
        ddlb_ywy->setFocus();
        return;
    }
    // Money flowing back from the supplier is recorded only when meant.
    if (e.amount.sign() < 0
        && rt::messageBox(gs_msgtitle, QStringLiteral("付款金额为负数，您确定要保存吗？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 2)
            != 1) {
        // Reached on any answer but the first button. The question preselects the second, unlike
        // the confirmation at the start, so pressing Enter does not store a negative payment.
        em_paymoney->setFocus();
        return;
    }

    const bizcore::StoreOutcome w = bizcore::PaymentBook::save(e);
    if (!w.ok) {
        // f_log has shown the database's text; the save's says which step.
        say(w.message);
        return;
    }
    // Replaces the proposal with the number the payment was really stored under, which can differ.
    sle_billno->setText(w.billNo);
    rt::close(this);
}

void w_bill_in_pay::ue_close() { rt::close(this); }
