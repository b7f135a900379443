/*
 * Shows the intake form for a repair and stores its entries as one order. The constructor builds
 * the controls from a table and wires keys and clicks, open fills the two lists, and ue_save
 * gathers the fields, has an advance confirmed by the receipt window and hands everything to
 * RepairStore. Child windows answer through the shared message, so it is cleared before each is
 * opened and read straight afterwards. A refused save leaves the form open with its entries; a
 * successful one closes it with the key of the stored order.
 */
#include "pos/repair/w_bill_wx_reg.h"

#include "business/accounts/entry_chain.h"
#include "business/accounts/w_bill_pay.h"
#include "business/documents/number_service.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "pos/repair/repair_store.h"
#include "pos/repair/repair_texts.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <algorithm>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

using namespace rt::ctl;

constexpr unsigned kLabel = AlignRight;
// The labels with the link look are the ones given a click handler in the constructor. Keep the
// two in step, or a label looks clickable and does nothing.
constexpr unsigned kLink = AlignRight | LinkLook;
constexpr unsigned kField = SelectOnFocus;

// Three columns of label and field, the rows from the top; two controls lie
// beyond the right edge, out of sight.
const rt::ControlRow kControls[] = {
    {Text, "custname_t", "客户", 20, 48, 300, 64, 0, kLink},
    {Edit, "sle_custname", "", 330, 36, 1000, 88, 50, kField},
    {Text, "linkman_t", "送修人", 1380, 48, 300, 64, 0, kLabel},
    {Edit, "sle_linkman", "", 1690, 36, 1000, 88, 70, kField},
    {Text, "tel_t", "联系电话", 2740, 48, 300, 64, 0, kLabel},
    {Edit, "sle_tel", "", 3050, 36, 1120, 88, 80, kField},
    {Text, "ck_t", "门店", 20, 180, 300, 64, 0, kLabel},
    {DropDown, "ddlb_ck", "", 330, 168, 1000, 88, 100},
    {Text, "address_t", "客户地址", 1380, 180, 300, 64, 0, kLabel},
    {Edit, "sle_address", "", 1690, 168, 2480, 88, 60, kField},
    {Text, "rem1_t", "品牌型号", 20, 312, 300, 64, 0, kLabel},
    {Edit, "sle_rem1", "", 330, 300, 1000, 88, 150, kField},
    {Text, "orderno_t", "序列号", 1380, 312, 300, 64, 0, kLabel},
    {Edit, "sle_orderno", "", 1690, 300, 1000, 88, 130, kField},
    {Text, "rem8_t", "购买日期", 2740, 312, 300, 64, 0, kLabel},
    {Edit, "sle_rem8", "", 3050, 300, 1120, 88, 180, kField},
    {Text, "st_1", "产品配置", 20, 444, 300, 64, 0, kLabel},
    {Edit, "sle_config", "", 330, 432, 1000, 88, 160, kField},
    {Text, "rem5_t", "产品颜色", 1380, 444, 300, 64, 0, kLabel},
    {Edit, "sle_rem5", "", 1690, 432, 1000, 88, 230, kField},
    {Text, "senddate_t", "送修日期", 2740, 444, 300, 64, 0, kLabel},
    {Date, "dp_date", "", 3050, 432, 1120, 88, 90},
    {Text, "rem12_t", "备用机", 20, 576, 300, 64, 0, kLink},
    {Edit, "sle_rem12", "", 330, 564, 1000, 88, 350, kField},
    {Text, "rem7_t", "随机附件", 1380, 576, 300, 64, 0, kLabel},
    {Edit, "sle_rem7", "", 1690, 564, 1000, 88, 310, kField},
    {Text, "rem9_t", "保修", 2740, 576, 300, 64, 0, kLink},
    {Edit, "sle_rem9", "", 3050, 564, 1120, 88, 220, kField},
    {Text, "rem6_t", "外观说明", 20, 708, 300, 64, 0, kLink},
    {Edit, "sle_rem6", "", 330, 696, 3840, 88, 260, kField},
    {Text, "rem3_t", "故障描述", 20, 840, 300, 64, 0, kLink},
    {MultiEdit, "mle_rem3", "", 330, 828, 3840, 240, 370},
    {Text, "rem2_t", "送修状态", 20, 1120, 300, 64, 0, kLink},
    {Edit, "sle_rem2", "", 330, 1108, 1000, 88, 380, kField},
    {Text, "st_2", "收款金额", 1380, 1120, 300, 64, 0, kLabel},
    {Edit, "sle_yfmoney", "", 1690, 1108, 1000, 88, 380, kField},
    {Text, "paytype_t", "付款方式", 2740, 1120, 300, 64, 0, kLabel},
    {DropDown, "ddlb_paytype", "", 3050, 1108, 1120, 88, 100},
    {Text, "rem_t", "备注说明", 20, 1252, 300, 64, 0, kLabel},
    {MultiEdit, "mle_rem", "", 330, 1240, 3840, 240, 370},
    {Button, "cb_ok", "保存", 2960, 1540, 480, 112, 480},
    {Button, "cb_close", "关闭", 3500, 1540, 480, 112, 480},
    {Edit, "sle_cust", "", 20, 1540, 400, 88, 30, Hidden | SelectOnFocus},
    {Edit, "sle_billno", "", 450, 1540, 400, 88, 0, Hidden | DisplayOnly},
    {Edit, "sle_showno", "", 4297, 36, 600, 88, 0, DisplayOnly | NoFocus},
    {Grid, "dw_cust", "dw_cust", 4297, 168, 600, 400, 470},
    {Grid, "dw_bill_m", "", 900, 1540, 400, 88, 0, Hidden},
};

// A field holding nothing but blanks comes out empty, so the check for a missing customer name
// catches it too.
QString trimmed(const rt::SingleLineEdit* e) { return e->text().trimmed(); }

} // namespace

const rt::EventTable<w_bill_wx_reg>& w_bill_wx_reg::userEvents()
{
    // The table is built on the first call and shared by all later windows of this class.
    static const rt::EventTable<w_bill_wx_reg> table{{"ue_save", &w_bill_wx_reg::ue_save},
                                                     {"ue_close", &w_bill_wx_reg::ue_close}};
    return table;
}

w_bill_wx_reg::w_bill_wx_reg()
{
    setTitle(QStringLiteral("接件登记"));
    // The controls placed at x 4297 stay out of sight only while the width remains below that;
    // widening the form would bring them into view.
    setFixedSizeUnits(4233, 1768);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // The names bound here must match those in kControls. The wiring below uses the pointers
    // without testing them, so each control it touches has to be bound first.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("custname_t", custname_t)
        .bind("sle_custname", sle_custname)
        .bind("linkman_t", linkman_t)
        .bind("sle_linkman", sle_linkman)
        .bind("tel_t", tel_t)
        .bind("sle_tel", sle_tel)
        .bind("ck_t", ck_t)
        .bind("ddlb_ck", ddlb_ck)
        .bind("address_t", address_t)
        .bind("sle_address", sle_address)
        .bind("rem1_t", rem1_t)
        .bind("sle_rem1", sle_rem1)
        .bind("orderno_t", orderno_t)
        .bind("sle_orderno", sle_orderno)
        .bind("rem8_t", rem8_t)
        .bind("sle_rem8", sle_rem8)
        .bind("st_1", st_1)
        .bind("sle_config", sle_config)
        .bind("rem5_t", rem5_t)
        .bind("sle_rem5", sle_rem5)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("rem12_t", rem12_t)
        .bind("sle_rem12", sle_rem12)
        .bind("rem7_t", rem7_t)
        .bind("sle_rem7", sle_rem7)
        .bind("rem9_t", rem9_t)
        .bind("sle_rem9", sle_rem9)
        .bind("rem6_t", rem6_t)
        .bind("sle_rem6", sle_rem6)
        .bind("rem3_t", rem3_t)
        .bind("mle_rem3", mle_rem3)
        .bind("rem2_t", rem2_t)
        .bind("sle_rem2", sle_rem2)
        .bind("st_2", st_2)
        .bind("sle_yfmoney", sle_yfmoney)
        .bind("paytype_t", paytype_t)
        .bind("ddlb_paytype", ddlb_paytype)
        .bind("rem_t", rem_t)
        .bind("mle_rem", mle_rem)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close)
        .bind("sle_cust", sle_cust)
        .bind("sle_billno", sle_billno)
        .bind("sle_showno", sle_showno)
        .bind("dw_cust", dw_cust)
        .bind("dw_bill_m", dw_bill_m);

    // The Enter chain: the form's rows from the customer down to the
    // amount, and from the payment way over the remark to 保存.
    using bizcore::accounts::enterMovesFocus;
    // The calls qualified with rt start from single-line fields. The unqualified ones start from a
    // list, a date or a multi-line field. A new field has to be linked from its predecessor and to
    // its successor, or Enter skips it.
    rt::enterMovesFocus(sle_custname, sle_linkman);
    rt::enterMovesFocus(sle_linkman, sle_tel);
    rt::enterMovesFocus(sle_tel, ddlb_ck);
    enterMovesFocus(ddlb_ck, sle_address);
    rt::enterMovesFocus(sle_address, sle_rem1);
    rt::enterMovesFocus(sle_rem1, sle_orderno);
    rt::enterMovesFocus(sle_orderno, sle_rem8);
    rt::enterMovesFocus(sle_rem8, sle_config);
    rt::enterMovesFocus(sle_config, sle_rem5);
    rt::enterMovesFocus(sle_rem5, dp_date);
    enterMovesFocus(dp_date, sle_rem12);
    rt::enterMovesFocus(sle_rem12, sle_rem7);
    rt::enterMovesFocus(sle_rem7, sle_rem9);
    rt::enterMovesFocus(sle_rem9, sle_rem6);
    rt::enterMovesFocus(sle_rem6, mle_rem3);
    // The chain passes over sle_rem2: Enter leads from the fault description straight to the
    // amount, and the state is filled by its label's picker or by going to the field.
    enterMovesFocus(mle_rem3, sle_yfmoney);
    // From the amount on to its payment way, so that the keyboard reaches 保存.
    rt::enterMovesFocus(sle_yfmoney, ddlb_paytype);
    enterMovesFocus(ddlb_paytype, mle_rem);
    enterMovesFocus(mle_rem, cb_ok);

    cb_ok->onClicked = [this] { ue_save(); };
    cb_close->onClicked = [this] { ue_close(); };
    custname_t->onClicked = [this] { custname_t_clicked(); };
    // The first argument is the name of a dictionary, which need not equal the label: 外观说明 picks
    // from 外观.
    rem2_t->onClicked = [this] { pick(QStringLiteral("送修状态"), sle_rem2); };
    rem12_t->onClicked = [this] { pick(QStringLiteral("备用机"), sle_rem12); };
    rem9_t->onClicked = [this] { pick(QStringLiteral("保修"), sle_rem9); };
    rem6_t->onClicked = [this] { pick(QStringLiteral("外观"), sle_rem6); };
    rem3_t->onClicked = [this] { pick(QStringLiteral("故障描述"), mle_rem3); };
}

void w_bill_wx_reg::open()
{
    setTitle(f_lang(title()));
    // The date starts at the present moment; numbering and saving take only its day.
    dp_date->setValue(rt::now());
    // Pairs the text fields with columns of T_Bill_Wx. Control and label do not always agree:
    // sle_orderno, labelled 序列号, belongs to OrderNO. The call stands ahead of the dictionary test,
    // so it runs even without a dictionary.
    limitToColumns(QStringLiteral("T_Bill_Wx"),
                   {{sle_custname, "CustName"}, {sle_linkman, "LinkMan"}, {sle_tel, "Tel"}, {sle_address, "Address"},
                    {sle_config, "Config"},     {sle_orderno, "OrderNO"}, {mle_rem, "Rem"},  {sle_rem1, "Rem1"},
                    {sle_rem2, "Rem2"},         {mle_rem3, "Rem3"},       {sle_rem5, "Rem5"}, {sle_rem6, "Rem6"},
                    {sle_rem7, "Rem7"},         {sle_rem8, "Rem8"},       {sle_rem9, "Rem9"}, {sle_rem12, "Rem12"}});
    // Without the dictionary both lists stay empty, the stores included, and the focus is not set
    // here.
    if (!gds_dict)
        return;
    // The stores in the cache's order, the ways by code.
    for (const QString& store : ShopSession::stores())
        ddlb_ck->addItem(store);
    QList<std::pair<QString, QString>> ways;
    for (int r = 1; r <= gds_dict->rowCount(); ++r) {
        const QString dict = gds_dict->getItemString(r, QStringLiteral("DictName")).trimmed();
        const QString name = gds_dict->getItemString(r, QStringLiteral("Name"));
        // Only named entries of the payment dictionary are taken. Its name was trimmed above, so
        // padding in the cache does not hide an entry.
        if (!name.isEmpty() && dict == QStringLiteral("支付方式"))
            ways.append({gds_dict->getItemString(r, QStringLiteral("Code")), name});
    }
    // Codes compare as text, so "10" comes before "2". The stable sort keeps entries with equal
    // codes in dictionary order.
    std::stable_sort(ways.begin(), ways.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& way : ways)
        ddlb_paytype->addItem(way.second);
    // Items count from 1, so the first store and the first payment way are preset; an empty list
    // gives empty text.
    ddlb_ck->setText(ddlb_ck->totalItems() > 0 ? ddlb_ck->text(1) : QString());
    ddlb_paytype->setText(ddlb_paytype->totalItems() > 0 ? ddlb_paytype->text(1) : QString());
    sle_custname->setFocus();
}

// Runs on each activation, so the global points here again after a child window has been in front.
void w_bill_wx_reg::activate() { gv_window = this; }

// Shows a proposed number for the day chosen on the form, not for today. A failed proposal blanks
// both fields, so no stale number stays. ue_save does not use this method: it asks for its own
// proposal and later shows the stored numbers.
int w_bill_wx_reg::fu_getno()
{
    const bizcore::ProposedNumber p =
        bizcore::NumberService::propose(bizcore::NumberRule::repair(), dp_date->value().toDate());
    sle_billno->setText(p.ok ? p.billNo : QString());
    sle_showno->setText(p.ok ? p.showNo : QString());
    return 1;
}

void w_bill_wx_reg::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

void w_bill_wx_reg::custname_t_clicked()
{
    // With the message emptied, a selection window that is cancelled or cannot be opened reads as
    // no choice.
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_cust_select"), Value(QString()), this);
    const Value chosen = rt::message().stringParm;
    const QString code = chosen.isNull() ? QString() : chosen.toString();
    if (!code.isEmpty()) {
        // Exactly the chosen code; a customer gone meanwhile leaves the fields.
        const Rows found = ShopDataService().repairCustomer(code);
        // A failed query is reported, while a query that finds nobody passes silently; in both
        // cases the fields stay as they were.
        if (!found.ok)
            say(found.error);
        else if (found.found()) {
            auto text = [&](const char* column) { return found.first(QString::fromLatin1(column)).toString(); };
            // The hidden field keeps the customer's code for ue_save and stays empty for a
            // customer typed by hand. All five fields are replaced together, so details of a
            // previous choice do not mix with the new one.
            sle_cust->setText(text("CustID"));
            sle_custname->setText(text("CustName"));
            sle_address->setText(text("Address"));
            sle_tel->setText(text("Tel"));
            sle_linkman->setText(text("LinkMan"));
        }
    }
    sle_custname->setFocus();
}

// The target is passed as a plain widget because the fault description is a multi-line field and
// the others are single-line ones.
void w_bill_wx_reg::pick(const QString& dictName, QWidget* field) { pickRepairText(dictName, field, this); }

void w_bill_wx_reg::ue_save()
{
    // The day is read once, so the order and the number proposed for its receipt use the same
    // date.
    const QDate day = dp_date->value().toDate();
    RepairIntake in;
    in.sendDate = day;
    in.now = rt::now();
    in.custId = trimmed(sle_cust);
    in.custName = trimmed(sle_custname);
    // The address and the store are handed over as they stand; the other text fields are trimmed.
    in.address = sle_address->text();
    in.linkMan = trimmed(sle_linkman);
    in.tel = trimmed(sle_tel);
    in.ck = ddlb_ck->text();
    in.config = trimmed(sle_config);
    in.orderNo = trimmed(sle_orderno);
    in.rem = mle_rem->text().trimmed();
    in.rem1 = trimmed(sle_rem1);
    in.rem2 = trimmed(sle_rem2);
    in.rem3 = mle_rem3->text().trimmed();
    in.rem5 = trimmed(sle_rem5);
    in.rem6 = trimmed(sle_rem6);
    in.rem7 = trimmed(sle_rem7);
    in.rem8 = trimmed(sle_rem8);
    in.rem9 = trimmed(sle_rem9);
    in.rem12 = trimmed(sle_rem12);
    in.recordedBy = gs_username;
    // The intake has no salesman: the default one becomes none, even when a
    // check then refuses the order.
    gs_ywy.clear();
    // Text that is empty or cannot be read as a number counts as 0, so it opens no receipt: "50"
    // asks for a payment of 50, "abc" for none.
    const std::optional<Decimal> typed = Decimal::parse(sle_yfmoney->text().trimmed());
    in.advance = typed ? *typed : Decimal(0);
    // The name is checked ahead of the receipt, so nobody confirms a payment for an order that
    // would be refused at once.
    if (in.custName.isEmpty()) {
        say(f_lang(QStringLiteral("客户名称不能为空！")));
        sle_cust->setFocus();
        return;
    }

    // The advance is answered before anything is written, and written with
    // the order; a cancelled receipt takes none.
    if (in.advance.sign() > 0) {
        // The receipt shows the number the order, and so its payment, is to
        // be stored under.
        const bizcore::ProposedNumber no = bizcore::NumberService::propose(bizcore::NumberRule::repair(), day);
        rt::message().clear();
        // The payer is identified by customer code, or by telephone when there is no code. If no
        // number could be proposed, the payment key is built from an empty string.
        rt::openWithObject(
            QStringLiteral("w_bill_pay"),
            std::any(ReceiptAnswerOnly{in.custId.isEmpty() ? in.tel : in.custId, in.custName, in.advance,
                                       RepairStore::paymentKey(no.ok ? no.showNo : QString()), ddlb_paytype->text()}),
            this);
        // A window that leaves no result is treated like a cancelled one.
        const ReceiptEntryResult* paid = rt::message().object<ReceiptEntryResult>();
        if (paid && !paid->cancelled) {
            // The receipt's amount replaces the typed one: 100 on the form and 80 on the receipt
            // store 80. Advance and payment take the same value, so they cannot disagree.
            in.advance = paid->amount;
            in.payment = RepairPayment{paid->amount, paid->payType, paid->rem, paid->salesman};
        } else {
            // Cancelling the receipt does not cancel the intake: the order is still saved, with an
            // advance of 0.
            in.advance = Decimal(0);
        }
    }

    // After a refusal the user can correct the form and save again. The advance is then read
    // afresh from its field, so the receipt is asked for again.
    const bizcore::StoreOutcome o = RepairStore().saveIntake(in);
    if (!o.ok) {
        // The store says whether its message is a text to translate; any other message is shown
        // unchanged.
        say(o.translate ? f_lang(o.message) : o.message);
        if (!o.focus.isEmpty())
            sle_cust->setFocus();
        return;
    }
    // Code and numbers come from what the store saved, not from the form or the earlier proposal,
    // because a customer new to the shop had no code here.
    sle_cust->setText(o.partnerId);
    sle_billno->setText(o.billNo);
    sle_showno->setText(o.showNo);
    // The opener learns which order was stored (the list shows its page).
    rt::closeWithReturn(this, Value(o.key));
}

// Closes without handing a key to the opener.
void w_bill_wx_reg::ue_close() { rt::close(this); }

} // namespace pos
