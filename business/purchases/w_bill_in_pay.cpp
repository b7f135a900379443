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
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

using bizcore::accounts::enterMovesFocus;
using bizcore::accounts::label;
using bizcore::accounts::placed;
using rt::Decimal;
using rt::Value;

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
    QWidget* c = client();

    st_2 = label(c, "st_2", QStringLiteral("供应商："), 14, 168, 407, 64);
    st_supp = placed(new rt::StaticText(QString(), c), "st_supp", 430, 160, 1000, 88);
    st_qk = label(c, "st_qk", QStringLiteral("欠款总额："), 1435, 168, 384, 64);
    st_qkze = placed(new rt::StaticText(QString(), c), "st_qkze", 1828, 160, 680, 88);
    senddate_t = label(c, "senddate_t", QStringLiteral("付款日期："), 14, 340, 407, 64);
    dp_date = placed(new rt::DatePicker(c), "dp_date", 430, 324, 581, 100);
    billno_t = label(c, "billno_t", QStringLiteral("NO："), 1445, 340, 375, 64);
    sle_billno = placed(new rt::SingleLineEdit(c), "sle_billno", 1828, 324, 680, 100);
    sle_billno->setDisplayOnly(true);
    sle_billno->setFocusPolicy(Qt::ClickFocus); // never reached by Tab
    paytype_t = label(c, "paytype_t", QStringLiteral("付款方式："), 14, 524, 407, 64);
    ddlb_paytype = placed(new rt::DropDownListBox(c), "ddlb_paytype", 430, 508, 581, 100);
    ddlb_paytype->setSorted(true);
    st_1 = label(c, "st_1", QStringLiteral("付款金额："), 1435, 524, 384, 64);
    em_paymoney = placed(new rt::MaskedEdit(QStringLiteral("###,###,##0.00"), c), "em_paymoney", 1828, 512, 680, 92);
    em_paymoney->setAllowNegative(true);
    em_paymoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    salesmanname_t = label(c, "salesmanname_t", QStringLiteral("经办人："), 14, 696, 407, 64);
    ddlb_ywy = placed(new rt::DropDownListBox(c), "ddlb_ywy", 430, 680, 581, 100);
    rem_t = label(c, "rem_t", QStringLiteral("备注："), 14, 868, 407, 64);
    sle_rem = placed(new rt::SingleLineEdit(c), "sle_rem", 430, 852, 2078, 92);
    gb_1 = placed(new rt::GroupBox(QString(), c), "gb_1", 23, 32, 2615, 1000);
    gb_1->lower();
    cb_ok = placed(new rt::CommandButton(QStringLiteral("确定(&O)"), c), "cb_ok", 1522, 1080, 480, 112);
    cb_ok->onClicked = [this] { ue_save(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_cancel = placed(new rt::CommandButton(QStringLiteral("取消(&C)"), c), "cb_cancel", 2043, 1080, 480, 112);
    cb_cancel->onClicked = [this] { rt::close(this); };
    dw_dict = placed(new rt::DataWindow(c), "dw_dict", 247, 1080, 485, 120);
    dw_dict->setDataObject(QStringLiteral("dw_dict_list"));
    dw_dict->hide();
    dw_ywy = placed(new rt::DataWindow(c), "dw_ywy", 818, 1080, 485, 120);
    dw_ywy->setDataObject(QStringLiteral("dw_ywy_list"));
    dw_ywy->hide();

    em_paymoney->setSelectOnFocus(true);
    sle_rem->setSelectOnFocus(true);
    enterMovesFocus(dp_date, ddlb_paytype);
    enterMovesFocus(ddlb_paytype, em_paymoney);
    rt::enterMovesFocus(em_paymoney, ddlb_ywy);
    enterMovesFocus(ddlb_ywy, sle_rem);
    rt::enterMovesFocus(sle_rem, cb_ok);
    QWidget* order[] = {dp_date, ddlb_paytype, em_paymoney, ddlb_ywy, sle_rem, cb_ok, cb_cancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void w_bill_in_pay::open()
{
    setTitle(f_lang(title()));
    for (rt::StaticText* s : {st_2, st_qk, senddate_t, paytype_t, st_1, salesmanname_t, rem_t})
        s->setText(f_lang(s->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    // The payment is dated today unless the user picks another day.
    dp_date->setValue(rt::now());
    fu_getno();

    rt::Transaction& t = rt::sqlca();
    dw_dict->setTransObject(t);
    dw_dict->retrieve(QStringLiteral("0002"));
    ddlb_paytype->reset();
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddlb_paytype->addItem(bizcore::DocumentEditor::payTypeEntry(dw_dict->getItemString(r, QStringLiteral("name")),
                                                                    dw_dict->getItemString(r, QStringLiteral("code"))));
    ddlb_paytype->setText(ddlb_paytype->totalItems() > 0 ? ddlb_paytype->text(1) : QString());
    dw_ywy->setTransObject(t);
    dw_ywy->retrieve();
    ddlb_ywy->reset();
    ddlb_ywy->addItem(QString());
    for (int r = 1; r <= dw_ywy->rowCount(); ++r)
        ddlb_ywy->addItem(dw_ywy->getItemString(r, QStringLiteral("name")));
    ddlb_ywy->selectItem(1); // no handler preselected

    const Value parm = rt::message().stringParm;
    is_suppid = parm.isNull() ? QString() : parm.toString();
    is_suppname.clear();
    Decimal owed;
    QList<Value> row;
    if (t.selectInto(QStringLiteral("SELECT SuppName, AccMoney FROM T_Supplier WHERE SuppID = ?"), {Value(is_suppid)},
                     row)
            == 0
        && row.size() == 2) {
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

void w_bill_in_pay::ue_save()
{
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定所有数据都正确了吗？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        != 1)
        return;
    const QDateTime now = rt::now();
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::SupplierPayment;
    e.partnerId = is_suppid;
    e.at = now;
    // The day the user picked is the payment's date.
    e.billDate = QDateTime(dp_date->value().toDate(), now.time());
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = ddlb_ywy->text();
    e.payType = ddlb_paytype->text();
    e.rem = sle_rem->text().trimmed();
    e.amount = em_paymoney->decimal();
    e.recordedBy = gs_username;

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
        em_paymoney->setFocus();
        return;
    }

    const bizcore::StoreOutcome w = bizcore::PaymentBook::save(e);
    if (!w.ok) {
        // f_log has shown the database's text; the dialog says which step.
        say(w.step == QLatin1String("log") ? QStringLiteral("数据保存没有成功4！") : w.message);
        return;
    }
    sle_billno->setText(w.billNo);
    rt::close(this);
}

void w_bill_in_pay::ue_close() { rt::close(this); }
